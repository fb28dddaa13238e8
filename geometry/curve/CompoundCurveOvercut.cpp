// Overcut avoidance at cut-in corners. A blade that runs into a corner against the material's
// outline cuts on past the corner's apex by its own length; so the closed tool path is cut in
// pieces that stop a set distance before every cut-in corner, and the stretch left is cut as a
// piece of its own from the corner back to the stop point (a back-cut). The next piece starts at
// the corner itself, which is thus only ever cut out of, never into.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/Log.h"
#include "geometry/curve/BladePoints.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Line.h"
#include "geometry/settings/MachinePointSettings.h"

namespace {

constexpr int kToolPot = 5;
constexpr int kBlockCode = 1;
constexpr int kStraightRun = 1;
constexpr int kSmoothRun = 2;

// The limits of the short-segment speed rule and what takes the place of one out of range.
constexpr double kSpeedRuleMax = 1000.0;
constexpr double kDefaultLengthLimit = 50.0;
constexpr double kDefaultScale = 5.0;
constexpr double kDefaultBase = 0.02;

// The split's working state: the path's points and corner marks, the piece under construction
// and where finished pieces and back-cuts go.
class Splitter {
public:
    Splitter(CCompoundCurve& curve, const CDotArray& path, const std::vector<int>& marks, bool deferred,
             double distance)
        : m_curve(curve), m_path(path), m_marks(marks), m_deferred(deferred), m_distance(distance) {}

    int Count() const { return static_cast<int>(m_path.GetSize()); }

    // The signed turn at i toward j, below zero where the path cuts into the material.
    bool IsCutIn(int i, int j) const {
        return m_marks[i] == 1 && m_curve.CornerTurn(m_path[i - 1], m_path[i], m_path[j]) < 0.0;
    }

    void Start(const CDot* point) {
        m_piece = new CCompoundCurve;
        Add(point->m_dX, point->m_dY);
    }
    void Add(double x, double y) {
        m_piece->m_vecBlocks.push_back(new PointSegment(CPoint3D(x, y, 0.0), kBlockCode));
    }
    void Add(const CDot* point) { Add(point->m_dX, point->m_dY); }
    void Finish() {
        if (m_piece != nullptr) {
            m_curve.RunLists().m_vecSubCurves.push_back(m_piece);
            m_piece = nullptr;
        }
    }
    void HandOver(CCompoundCurve* backCut) {
        CCompoundCurve::RunPart& run = m_curve.RunLists();
        (m_deferred ? run.m_vecDeferredBackCuts : run.m_vecSubCurves).push_back(backCut);
    }

    // Ends the piece d' before the corner at i (half the incoming segment when that is shorter
    // than 2d) and hands over the back-cut from the corner to the stop point.
    void StraightSplit(int i) {
        const CDot* prev = m_path[i - 1];
        const CDot* corner = m_path[i];
        const double length = prev->DistanceTo(corner);
        const double back = length < 2.0 * m_distance ? length / 2.0 : m_distance;
        const double alpha = CLine::GetDirectionAngle(prev, corner) * 2.0 * std::numbers::pi / 360.0;
        const double sx = corner->m_dX - back * std::cos(alpha);
        const double sy = corner->m_dY - back * std::sin(alpha);
        Add(sx, sy);
        Finish();
        auto* backCut = new CCompoundCurve;
        m_piece = backCut;
        Add(corner);
        Add(sx, sy);
        m_piece = nullptr;
        HandOver(backCut);
    }

    // Ends the piece inside the smooth run a..b so that the back-cut from the corner at b covers
    // at least d of the run (two vertices more than the walk reaches, for a clean start).
    void SmoothSplit(int a, int b) {
        int s = a + 1;
        double sum = 0.0;
        for (int i = b; i >= a + 1; --i) {
            sum += m_path[i]->DistanceTo(m_path[i - 1]);
            if (sum > m_distance) {
                s = i - 2;
                break;
            }
        }
        s = std::max(s, a + 1);
        for (int i = a + 1; i <= s; ++i) {
            Add(m_path[i]);
        }
        Finish();
        auto* backCut = new CCompoundCurve;
        m_piece = backCut;
        for (int i = b; i >= s; --i) {
            Add(m_path[i]);
        }
        m_piece = nullptr;
        HandOver(backCut);
    }

    void AddRange(int first, int last) {
        for (int i = first; i <= last; ++i) {
            Add(m_path[i]);
        }
    }

    void Straight(int a, int b) {
        const int last = Count() - 1;
        for (int i = a + 1; i <= b - 1; ++i) {
            if (IsCutIn(i, i + 1)) {
                StraightSplit(i);
                Start(m_path[i]);
            } else {
                Add(m_path[i]);
            }
        }
        if (b == last) {
            // Along the closed path the vertex after the closing vertex is vertex 1.
            if (IsCutIn(b, 1)) {
                StraightSplit(b);
            } else {
                Add(m_path[b]);
                Finish();
            }
        } else if (b + 2 <= last && IsCutIn(b, b + 2)) {
            // A smooth run follows: its first segment is too short to show the corner's turn, so
            // the turn is taken toward the vertex two places ahead.
            StraightSplit(b);
            Start(m_path[b]);
        } else {
            Add(m_path[b]);
        }
    }

    void Smooth(int a, int b) {
        const int last = Count() - 1;
        if (b == last) {
            // The closing vertex is examined as well, with its turn toward vertex 1 as at the end
            // of a straight run; nothing follows its back-cut.
            if (IsCutIn(b, 1)) {
                SmoothSplit(a, b);
            } else {
                AddRange(a + 1, b);
                Finish();
            }
            return;
        }
        bool cutIn = false;
        if (m_deferred) {
            cutIn = b + 2 < Count() && IsCutIn(b, b + 2);
        } else {
            cutIn = IsCutIn(b, b + 1);
        }
        if (cutIn) {
            SmoothSplit(a, b);
            Start(m_path[b]);
        } else {
            AddRange(a + 1, b);
        }
    }

    // Every run sequence ends at the closing vertex, which finishes the piece; a piece still
    // open would be a fault of the walk and is not cut.
    void Abandon() {
        delete m_piece;
        m_piece = nullptr;
    }

private:
    CCompoundCurve& m_curve;
    const CDotArray& m_path;
    const std::vector<int>& m_marks;
    bool m_deferred;
    double m_distance;
    CCompoundCurve* m_piece = nullptr;
};

// The run tables describe the path: consecutive runs from vertex 0 to the last vertex.
bool RunsCoverPath(const CCompoundCurve& curve, int count) {
    const CCompoundCurve::RunPart* lists = curve.RunListsIfMade();
    if (lists == nullptr) {
        return false;
    }
    const INT_PTR runs = lists->m_aiWork1.GetSize();
    if (runs == 0 || lists->m_aiWork2.GetSize() != runs || lists->m_aiWork3.GetSize() != runs) {
        return false;
    }
    int expectedStart = 0;
    for (INT_PTR r = 0; r < runs; ++r) {
        const int a = lists->m_aiWork1[r];
        const int b = lists->m_aiWork2[r];
        if (a != expectedStart || b <= a || b >= count) {
            return false;
        }
        const int kind = lists->m_aiWork3[r];
        if ((kind != kStraightRun && kind != kSmoothRun) || (kind == kSmoothRun && b - a < 3)) {
            return false;
        }
        expectedStart = b;
    }
    return expectedStart == count - 1;
}

void ReverseBlocks(CCompoundCurve* piece) {
    std::reverse(piece->m_vecBlocks.begin(), piece->m_vecBlocks.end());
}

}  // namespace

void CCompoundCurve::FreeSubCurves() {
    RunPart* run = RunListsIfMade();
    if (run == nullptr) {
        return;
    }
    for (auto it = run->m_vecSubCurves.rbegin(); it != run->m_vecSubCurves.rend(); ++it) {
        delete *it;
    }
    run->m_vecSubCurves.clear();
    for (CCompoundCurve* backCut : run->m_vecDeferredBackCuts) {
        delete backCut;
    }
    run->m_vecDeferredBackCuts.clear();
}

int CCompoundCurve::SplitForAvoidOverCut() {
    // 1. to 3.
    FreeSubCurves();
    if (m_bClosed == 0) {
        return 1;
    }
    CDotArray path;
    if (m_vecBlocks.empty() || !blade_points::ChainFromBlocks(m_vecBlocks, path)) {
        return 1;
    }
    std::vector<int> marks;
    marks.reserve(m_vecBlocks.size());
    for (const PointSegment* block : m_vecBlocks) {
        marks.push_back(block->GetEndPoint()->m_nUser);
    }
    const int count = static_cast<int>(path.GetSize());
    if (!RunsCoverPath(*this, count)) {
        // The curve is then cut whole, as without overcut avoidance.
        WriteLog((std::string("error - curve ") + std::to_string(m_nNumber) +
                  ": its run tables do not describe its tool path; it is cut without overcut avoidance")
                     .c_str());
        DeleteDots(path);
        return 1;
    }

    const MachinePointSettings settings = ReadMachinePointSettings();
    const bool deferred = settings.m_bAvoidOverCutType;
    Splitter split(*this, path, marks, deferred, settings.m_dAvoidOvercutDis);

    // 4. The runs in order, the first starting the first piece at vertex 0.
    split.Start(path[0]);
    const RunPart& lists = RunLists();
    for (INT_PTR r = 0; r < lists.m_aiWork1.GetSize(); ++r) {
        const int a = lists.m_aiWork1[r];
        const int b = lists.m_aiWork2[r];
        if (lists.m_aiWork3[r] == kStraightRun) {
            split.Straight(a, b);
        } else {
            split.Smooth(a, b);
        }
    }
    split.Abandon();
    DeleteDots(path);

    // 5. The back-cuts after all other pieces, the one made last first.
    RunPart& run = RunLists();
    for (auto it = run.m_vecDeferredBackCuts.rbegin(); it != run.m_vecDeferredBackCuts.rend(); ++it) {
        run.m_vecSubCurves.push_back(*it);
    }
    run.m_vecDeferredBackCuts.clear();

    // 6. Every piece is cut as the curve would be.
    for (CCompoundCurve* piece : run.m_vecSubCurves) {
        piece->m_nLayer = m_nLayer;
        piece->m_dSpeed1 = m_dSpeed1;            // total depth
        piece->m_dSpeed2 = m_dSpeed2;            // step depth
        piece->m_dSpeed3 = m_dSpeed3;            // last depth
        piece->m_dSpeed4 = m_dSpeed4;            // tool radius allowance
        piece->m_iPathParam2 = m_iPathParam2;    // compensation mode
        piece->m_dCutterValue = m_dCutterValue;  // cutting speed
        piece->m_iPathParam4 = m_iPathParam4;    // orientation inversion
    }

    // 7. A pot head that cuts backwards takes the pieces backwards.
    const int kind =
        m_nLayer >= 0 && m_nLayer < kMachinePointHeadCount ? settings.m_iCurrentTool[m_nLayer] : -1;
    if (kind == kToolPot && settings.m_bReversePotDirection != 0 && run.m_vecSubCurves.size() > 1) {
        for (CCompoundCurve* piece : run.m_vecSubCurves) {
            ReverseBlocks(piece);
        }
        const std::vector<CCompoundCurve*> pieces = run.m_vecSubCurves;
        run.m_vecSubCurves.clear();
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            run.m_vecSubCurves.push_back(*it);
        }
    }
    return 1;
}

int CCompoundCurve::SetShortSegmentSpeedFactor(CuttingPointStruct* record, double angleDegrees, double length,
                                               double /*unused*/, double divisor, double lengthLimit,
                                               double scale, double base) {
    if (!(lengthLimit > 0.0 && lengthLimit <= kSpeedRuleMax)) {
        lengthLimit = kDefaultLengthLimit;
    }
    if (!(scale > 0.0 && scale <= kSpeedRuleMax)) {
        scale = kDefaultScale;
    }
    if (!(base >= 0.0 && base <= kSpeedRuleMax)) {
        base = kDefaultBase;
    }
    if (record == nullptr) {
        return 1;
    }
    if (length == 0.0 || !(length < lengthLimit)) {
        record->dSpeedFactor = 1.0;
        return 1;
    }
    const double halfAngle = angleDegrees / 2.0 * std::numbers::pi / 180.0;
    const double factor = (base + (length / 2.0) / std::cos(halfAngle) / scale * 0.3) / divisor;
    record->dSpeedFactor = std::min(factor, 1.0);
    return 1;
}

bool CCompoundCurve::IntersectObstacle(CCompoundCurve* curve, CEntity* line, double& x, double& y) {
    return curve != nullptr && line != nullptr && curve->IntersectSegment(line, x, y);
}
