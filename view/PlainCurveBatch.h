#pragma once
// The main view's fast road for large jobs: a compound curve whose picture in render mode is its
// chain alone (with its fill, for a closed curve of cutter 3), in one colour and at line width 1
// (not selected, no marks, labels, arrows or run marks), is drawn together with the other such
// curves of its colour from one vertex array with one call, instead of one call per curve. A curve
// with anything more is drawn by its own Draw. The curves of one colour are drawn together, so
// where curves of two colours overlap the later colour may differ from the page order.
// The tests compare both roads pixel for pixel; selection mode always uses the curves' own Draw,
// which keeps the per-curve pick names.
#include <map>
#include <vector>

#include "geometry/CompoundCurve.h"
#include "geometry/CurveSettings.h"

class PlainCurveBatch {
public:
    // Empties the arrays for a new frame; their memory stays for the next one.
    void Clear();
    // Takes the curve into the array of its colour when its picture is its plain chain; false when
    // the curve must draw itself. The caller holds g_csGlobal, as the curve's own colour choice does.
    bool Add(const CCompoundCurve& curve, const CurveDrawContext& view, const CurveSettings& settings);
    // One multiple line-strip draw per colour, with the context current.
    void Draw() const;
    std::size_t CurveCount() const { return m_nCurves; }

private:
    // The chains of one colour end to end, each drawn as its own strip as the curve draws it.
    struct Strips {
        float red = 1.0f, green = 1.0f, blue = 1.0f;
        std::vector<float> vertices;
        std::vector<int> firsts;
        std::vector<int> counts;
        // The fills of the closed curves of cutter 3: each its box centre, then its chain.
        std::vector<float> fanVertices;
        std::vector<int> fanFirsts;
        std::vector<int> fanCounts;
    };
    std::map<unsigned, Strips> m_byColour;
    // The colour of the curve before: the curves of a job come mostly in runs of one colour.
    unsigned m_uLastKey = 0;
    Strips* m_pLast = nullptr;
    std::size_t m_nCurves = 0;
};
