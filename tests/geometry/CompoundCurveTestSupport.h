#pragma once
// Helpers of the compound curve tests: curves built from segments the way the document builds
// them, controlled machine settings, and reading back what the writers wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveDocument.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Line.h"
#include "geometry/settings/CurveSettings.h"
#include "tests/support/TestSupport.h"

namespace curve_test {

using Points = std::vector<std::pair<double, double>>;

// Installs settings that a test can change at will, and restores the defaults after it.
class CurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetCurveSettingsReader([this] { return settings; });
        g_bNoDotCleanup = 0;
    }
    void TearDown() override {
        SetCurveSettingsReader({});
        g_bNoDotCleanup = 0;
    }
    CurveSettings settings;
};

// Builds a curve from the segments as the document does: Rebuild at the step, then the segments
// are freed and the list emptied.
inline std::unique_ptr<CCompoundCurve> BuildCurve(const std::vector<CEntity*>& segments, double step = 0.5,
                                                  RebuildSource source = RebuildSource::kJob) {
    auto curve = std::make_unique<CCompoundCurve>();
    for (CEntity* segment : segments) {
        curve->m_aSegments.Add(segment);
    }
    curve->Rebuild(step, source);
    curve->DeleteSegments();
    return curve;
}

// Line segments through the points in order; closed repeats the first point at the end.
inline std::vector<CEntity*> LineSegments(const Points& points, bool closed) {
    std::vector<CEntity*> segments;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        segments.push_back(
            new CLine(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second));
    }
    if (closed && points.size() > 2) {
        segments.push_back(new CLine(points.back().first, points.back().second, points.front().first,
                                     points.front().second));
    }
    return segments;
}

inline std::unique_ptr<CCompoundCurve> Polygon(const Points& points, bool closed = true,
                                               RebuildSource source = RebuildSource::kJob) {
    return BuildCurve(LineSegments(points, closed), 0.5, source);
}

// A full circle as one arc segment, the way the document builds a circle.
inline std::unique_ptr<CCompoundCurve> Circle(double cx, double cy, double r) {
    return BuildCurve({new CArc(cx, cy, 0, r, 0, 360)});
}

// A counter-clockwise rectangle with rounded corners, starting at the start of its bottom side.
inline std::vector<CEntity*> RoundedRectangleSegments(double x0, double y0, double w, double h, double r) {
    return {new CLine(x0 + r, y0, x0 + w - r, y0),         new CArc(x0 + w - r, y0 + r, 0, r, 270, 360),
            new CLine(x0 + w, y0 + r, x0 + w, y0 + h - r), new CArc(x0 + w - r, y0 + h - r, 0, r, 0, 90),
            new CLine(x0 + w - r, y0 + h, x0 + r, y0 + h), new CArc(x0 + r, y0 + h - r, 0, r, 90, 180),
            new CLine(x0, y0 + h - r, x0, y0 + r),         new CArc(x0 + r, y0 + r, 0, r, 180, 270)};
}

// Sets the vertex chain directly (no clean-up), with closure, box, direction and outline
// refreshed the way a rebuild refreshes them.
inline void SetChain(CCompoundCurve& curve, const Points& points) {
    DeleteDots(curve.m_aVertices);
    for (const auto& [x, y] : points) {
        curve.m_aVertices.Add(new CDot(x, y, 0));
    }
    curve.m_bLengthValid = 0;
    curve.m_bAreaValid = 0;
    curve.TestClosed();
    curve.GetBoundingRect(true);
    curve.m_bCCW = curve.IsCounterClockwiseOrOpen() ? 1 : 0;
    curve.BuildAreaPath();
    curve.UpdateDirectionMarks();
}

// The dot lies at (x, y) within the tolerance.
inline bool At(const CDot* dot, double x, double y, double tol = 1e-9) {
    return dot != nullptr && std::fabs(dot->m_dX - x) <= tol && std::fabs(dot->m_dY - y) <= tol;
}

inline Points Vertices(const CCompoundCurve& curve) {
    Points points;
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i) {
        points.emplace_back(curve.m_aVertices[i]->m_dX, curve.m_aVertices[i]->m_dY);
    }
    return points;
}

// Writes through a text file in the test program folder and gives back what was written.
template <class Writer>
std::string WriteToText(const std::string& name, Writer writer) {
    const std::filesystem::path path = ruviri::test::ProgramFolder() / name;
    {
        CStdioFile file(path.string().c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        writer(&file);
        file.Close();
    }
    return ruviri::test::ReadFileBytes(path);
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A document that records what the curve's edits hand it and performs nothing; it owns the dots
// of the recorded runs and the curves added to it.
class RecordingDocument : public CCurveDocument {
public:
    struct Replace {
        CCompoundCurve* curve = nullptr;
        std::vector<int> starts;
        std::vector<int> ends;
        std::vector<std::vector<CDot*>> runs;
    };
    struct Move {
        CCompoundCurve* curve;
        int index;
        double dx;
        double dy;
    };

    ~RecordingDocument() override { ClearReplaces(); }

    // Forgets the recorded replacements and frees their dots.
    void ClearReplaces() {
        for (Replace& replace : replaces) {
            for (auto& run : replace.runs) {
                for (CDot* dot : run) {
                    delete dot;
                }
            }
        }
        replaces.clear();
    }

    void RecordReplaceRuns(CCompoundCurve* curve, std::vector<int> runStarts, std::vector<int> runEnds,
                           std::vector<std::vector<CDot*>> runs) override {
        replaces.push_back({curve, std::move(runStarts), std::move(runEnds), std::move(runs)});
    }
    void RecordMoveVertex(CCompoundCurve* curve, int index, double dx, double dy) override {
        moves.push_back({curve, index, dx, dy});
    }
    bool GetLayerEntry(int layerIndex, bool& visible, COLORREF& colour) const override {
        const auto found = layers.find(layerIndex);
        if (found == layers.end()) {
            return false;
        }
        visible = found->second.first;
        colour = found->second.second;
        return true;
    }
    CCompoundCurve* AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset, bool circle,
                                     double radius) override {
        added.push_back(BuildCurve(segments));
        added.back()->m_nLayer = cutter;
        addedOffsets.push_back(offset);
        added.back()->m_bCircle = circle ? 1 : 0;
        added.back()->m_dRadius = radius;
        added.back()->m_pDoc = this;
        return added.back().get();
    }

    std::vector<Replace> replaces;
    std::vector<Move> moves;
    std::map<int, std::pair<bool, COLORREF>> layers;  // layer index: visible, colour
    std::vector<std::unique_ptr<CCompoundCurve>> added;
    std::vector<double> addedOffsets;
};

inline Points DotPoints(const std::vector<CDot*>& dots) {
    Points points;
    for (const CDot* dot : dots) {
        points.emplace_back(dot->m_dX, dot->m_dY);
    }
    return points;
}

}  // namespace curve_test
