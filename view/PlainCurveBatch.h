#pragma once
// The main view's fast road for large jobs: a compound curve whose picture in render mode is its
// chain alone, in one colour and at line width 1 (not selected, no marks, labels, arrows, fills or
// run marks), is drawn together with the other such curves of its colour from one line array with
// one call, instead of one call per curve. A curve with anything more is drawn by its own Draw.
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
    // One line array draw per colour.
    void Draw() const;
    std::size_t CurveCount() const { return m_nCurves; }

private:
    struct Lines {
        float red = 1.0f, green = 1.0f, blue = 1.0f;
        std::vector<float> vertices;
    };
    std::map<unsigned, Lines> m_byColour;
    std::size_t m_nCurves = 0;
};
