// Smooth runs of a point list: stretches drawn with many short edges and small turns, which the
// machine follows as one flowing curve instead of stopping at every vertex.
#include <cmath>
#include <numbers>
#include <vector>

#include "base/LangTable.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/settings/CurveSettings.h"
#include "platform/mfc/MessageBox.h"

namespace {

// An edge of a smooth run is at most this long (mm).
constexpr double kRunMaxEdge = 30.0;
// Neighbouring edges of a run differ by at most this factor, unless both are this short (mm).
constexpr double kRunEdgeRatio = 5.0;
constexpr double kRunEdgeFloor = 5.0;
// A run spans at least this many index steps.
constexpr int kRunMinSteps = 3;
// The tool type whose runs always use the 45 degree limit.
constexpr int kToolTangentialKnife = 8;
// Shown when the run starts and ends do not pair up.
constexpr int kTextRunAnalysisFailed = 1860;

constexpr int kStretchOrdinary = 1;
constexpr int kStretchSmooth = 2;

// One edge is much longer than its neighbour (and not merely both short).
bool EdgeJump(double f, double e) {
    return (e > kRunEdgeRatio * f && e > kRunEdgeFloor) || (f > kRunEdgeRatio * e && f > kRunEdgeFloor);
}

}  // namespace

void CCompoundCurve::FindSmoothRuns(const CDotArray& points, CArray<int, int>& starts,
                                    CArray<int, int>& ends) {
    const int n = static_cast<int>(points.GetSize());
    if (n <= 2) {
        return;
    }
    const CurveSettings settings = ReadCurveSettings();
    const int tool = m_nLayer >= 0 && m_nLayer < 5 ? settings.m_iCurrentTool[m_nLayer] : -1;
    const double maxAngle = tool == kToolTangentialKnife ? std::numbers::pi / 4.0
                                                         : settings.m_dLargeAngle * std::numbers::pi / 180.0;

    std::vector<double> lengths(n - 1);
    for (int k = 0; k + 1 < n; ++k) {
        lengths[k] = points[k]->DistanceTo(points[k + 1]);
    }
    std::vector<double> turns(n - 2);
    for (int k = 0; k + 2 < n; ++k) {
        turns[k] = TurnAngle(points[k], points[k + 1], points[k + 2]);
    }

    const INT_PTR firstNew = starts.GetSize();
    bool inRun = false;
    for (int k = 0; k <= n - 3; ++k) {
        const double a = std::fabs(turns[k]);
        const double f = lengths[k];
        const double e = lengths[k + 1];
        const bool last = k == n - 3;
        if (inRun) {
            if (e > kRunMaxEdge || a > maxAngle || EdgeJump(f, e)) {
                ends.Add(k + 1);
                inRun = false;
            } else if (last) {
                ends.Add(k + 2);
                inRun = false;
            }
        } else if (!last && f < kRunMaxEdge && a < maxAngle && e < kRunMaxEdge && !EdgeJump(f, e)) {
            starts.Add(k);
            inRun = true;
        }
    }

    // Runs too short to flow are left to the ordinary corners around them.
    for (INT_PTR i = starts.GetSize() - 1; i >= firstNew; --i) {
        if (i < ends.GetSize() && ends[i] - starts[i] < kRunMinSteps) {
            starts.RemoveAt(i);
            ends.RemoveAt(i);
        }
    }
}

void CCompoundCurve::BuildRunLists(const CDotArray& points) {
    RunPart& lists = RunLists();
    lists.m_aiWork1.RemoveAll();
    lists.m_aiWork2.RemoveAll();
    lists.m_aiWork3.RemoveAll();
    const int n = static_cast<int>(points.GetSize());

    CArray<int, int> starts;
    CArray<int, int> ends;
    FindSmoothRuns(points, starts, ends);
    if (starts.GetSize() != ends.GetSize()) {
        AfxMessageBox(GetLangText(kTextRunAnalysisFailed), MB_OK | MB_ICONERROR);
        return;
    }

    const auto addStretch = [&lists](int first, int last, int kind) {
        lists.m_aiWork1.Add(first);
        lists.m_aiWork2.Add(last);
        lists.m_aiWork3.Add(kind);
    };
    if (starts.GetSize() == 0) {
        if (n - 1 > 0) {
            addStretch(0, n - 1, kStretchOrdinary);
        }
        return;
    }
    int previousEnd = 0;
    for (INT_PTR i = 0; i < starts.GetSize(); ++i) {
        if (previousEnd < starts[i]) {
            addStretch(previousEnd, starts[i], kStretchOrdinary);
        }
        addStretch(starts[i], ends[i], kStretchSmooth);
        previousEnd = ends[i];
    }
    if (previousEnd < n - 1) {
        addStretch(previousEnd, n - 1, kStretchOrdinary);
    }
}
