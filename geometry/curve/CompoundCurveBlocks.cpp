// What the cutting runs ask of a curve's machine blocks before a head cuts it: corner marks,
// bend slow-down, the swivel path of a trailing blade, a return pass, punch points and tape
// strokes.
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/settings/CurveSettings.h"

namespace {

// Code of the blocks these services make.
constexpr int kBlockCode = 1;
// The upright drag knife, the tool type that gets a return pass.
constexpr int kToolReturnPass = 1;
// The trailing blade swings round a corner in steps of this many degrees.
constexpr double kSwivelStep = 5.0;
// Block end points closer than this in x and in y are one point to the blade offset.
constexpr double kSamePoint = 0.001;
// Punch points lie this far apart along the path.
constexpr double kPunchSpacing = 10.0;
// A tape stroke whose direction lies strictly inside this range is run the other way.
constexpr double kTapeReverseFrom = 95.0;
constexpr double kTapeReverseTo = 265.0;

constexpr double kDegToRad = std::numbers::pi / 180.0;

// The direction of (dx, dy) in degrees in [0, 360); 0 for a null vector.
double Direction(double dx, double dy) {
    if (dx == 0.0 && dy == 0.0) {
        return 0.0;
    }
    double degrees = std::atan2(dy, dx) / kDegToRad;
    if (degrees < 0.0) {
        degrees += 360.0;
    }
    return degrees >= 360.0 ? degrees - 360.0 : degrees;
}

double Direction(const CPoint3D& from, const CPoint3D& to) {
    return Direction(to.m_dX - from.m_dX, to.m_dY - from.m_dY);
}

// The direction from one point to the next taken in (-180, 180].
double SignedDirection(const CPoint3D& from, const CPoint3D& to) {
    const double reversed = Direction(from, to) + 180.0;
    const double back = reversed >= 360.0 ? reversed - 360.0 : reversed;
    return back > 0.0 ? back - 180.0 : back + 180.0;
}

double IntoHalfTurn(double degrees) {
    if (degrees > 180.0) {
        return degrees - 360.0;
    }
    if (degrees < -180.0) {
        return degrees + 360.0;
    }
    return degrees;
}

// The unit vector from one point to the next; null for coincident points.
void UnitVector(const CPoint3D& from, const CPoint3D& to, double& ux, double& uy) {
    const double dx = to.m_dX - from.m_dX;
    const double dy = to.m_dY - from.m_dY;
    const double length = std::hypot(dx, dy);
    ux = length > 0.0 ? dx / length : 0.0;
    uy = length > 0.0 ? dy / length : 0.0;
}

// A copy of the block whose end point is moved to (x, y) in the plane.
PointSegment* CopyAt(const PointSegment* block, double x, double y, bool clearRapid) {
    auto* copy = new PointSegment(*block);
    copy->GetEndPoint()->m_dX = x;
    copy->GetEndPoint()->m_dY = y;
    if (clearRapid) {
        copy->SetRapid(false);
    }
    return copy;
}

int ToolOfHead(int head) {
    if (head < 0 || head >= 5) {
        return -1;
    }
    return ReadCurveSettings().m_iCurrentTool[head];
}

}  // namespace

void CCompoundCurve::AppendReturnPass() {
    if (m_nLayer == -1 || ToolOfHead(m_nLayer) != kToolReturnPass || m_bInclined != 0) {
        return;
    }
    const int n = static_cast<int>(m_vecBlocks.size());
    for (int i = n - 2; i >= 0; --i) {
        m_vecBlocks.push_back(new PointSegment(*m_vecBlocks[i]->GetEndPoint(), kBlockCode));
    }
}

int CCompoundCurve::MarkBlockCorners() {
    if (m_vecBlocks.empty()) {
        return 1;
    }
    CDotArray points;
    for (PointSegment* block : m_vecBlocks) {
        CPoint3D* end = block->GetEndPoint();
        end->m_nUser = 0;
        end->m_nVertexMark = 0;
        points.Add(new CDot(end->m_dX, end->m_dY, 0.0));
    }
    BuildRunLists(points);

    const int last = static_cast<int>(m_vecBlocks.size()) - 1;
    const auto mark = [this](int i) {
        if (i >= 0 && i < static_cast<int>(m_vecBlocks.size())) {
            m_vecBlocks[i]->GetEndPoint()->m_nUser = 1;
            m_vecBlocks[i]->GetEndPoint()->m_nVertexMark = 1;
        }
    };
    const RunPart& run = RunLists();
    for (INT_PTR k = 0; k < run.m_aiWork1.GetSize(); ++k) {
        const int s = run.m_aiWork1[k];
        const int e = run.m_aiWork2[k];
        if (run.m_aiWork3[k] == 1) {
            for (int i = s + 1; i <= e; ++i) {
                mark(i);
            }
        } else {
            mark(e);
        }
        // An open path ends there: no corner to slow down for.
        if (e == last && m_bClosed == 0) {
            m_vecBlocks[e]->GetEndPoint()->m_nUser = 0;
        }
    }
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        delete points[i];
    }
    return 1;
}

int CCompoundCurve::SetBlockCornerFactors() {
    const int n = static_cast<int>(m_vecBlocks.size());
    for (int i = 1; i + 1 < n; ++i) {
        const CPoint3D& before = *m_vecBlocks[i - 1]->GetEndPoint();
        CPoint3D& at = *m_vecBlocks[i]->GetEndPoint();
        const CPoint3D& after = *m_vecBlocks[i + 1]->GetEndPoint();
        at.m_dTurnFactor = 0.0;
        double turn = std::fabs(Direction(at, after) - Direction(before, at));
        if (turn > 180.0) {
            turn = 360.0 - turn;
        }
        at.SetTurnFactor(turn);
    }
    return 1;
}

bool CCompoundCurve::SetArcSpeedFactors(std::vector<PointSegment*>& blocks, double a, double b) {
    const int n = static_cast<int>(blocks.size());
    if (n == 0) {
        return false;
    }
    for (int i = 1; i + 1 < n; ++i) {
        blocks[i]->GetEndPoint()->m_dSpeedRatio = 1.0;
    }
    // The lowest acceleration is taken relative to the cutting speed: without a speed there is
    // no limit to pass, and every block keeps full speed.
    if (!(a > 0.0)) {
        return true;
    }
    const CurveSettings settings = ReadCurveSettings();
    const double maxRadius = settings.m_dMaxLen4DecArc;
    const double refRadius = settings.m_dRefR4DecArc;
    const double minFactor = settings.m_dMinAcc4DecArc / a;
    for (int i = 1; i + 1 < n; ++i) {
        const CPoint3D* p0 = blocks[i - 1]->GetEndPoint();
        CPoint3D* p1 = blocks[i]->GetEndPoint();
        const CPoint3D* p2 = blocks[i + 1]->GetEndPoint();
        const CDot d0(p0->m_dX, p0->m_dY, p0->m_dZ);
        const CDot d1(p1->m_dX, p1->m_dY, p1->m_dZ);
        const CDot d2(p2->m_dX, p2->m_dY, p2->m_dZ);
        double radius = 0.0;
        if (!d0.CircumRadius(&d1, &d2, radius)) {
            continue;
        }
        // The factor is meant for the short chords of a bend: a move longer than the bend's
        // radius (more than a sixth of a turn of that circle) meets the next at a corner, which
        // the look-ahead slows for, and runs at full speed.
        if (d0.DistanceTo(&d1) > radius) {
            continue;
        }
        p1->SetSpeedRatioByRadius(radius, maxRadius, refRadius, minFactor, a, b);
        if (i == n - 2 && d1.DistanceTo(&d2) <= radius) {
            blocks[n - 1]->GetEndPoint()->SetSpeedRatioByRadius(radius, maxRadius, refRadius, minFactor, a,
                                                                b);
        }
    }
    return true;
}

double CCompoundCurve::ApplyBladeOffset(std::vector<PointSegment*>& blocks, double e, double startAngle,
                                        bool noFirstSwivel) {
    for (int k = static_cast<int>(blocks.size()) - 1; k >= 1; --k) {
        const CPoint3D* p = blocks[k]->GetEndPoint();
        const CPoint3D* q = blocks[k - 1]->GetEndPoint();
        if (std::fabs(p->m_dX - q->m_dX) <= kSamePoint && std::fabs(p->m_dY - q->m_dY) <= kSamePoint) {
            delete blocks[k];
            blocks.erase(blocks.begin() + k);
        }
    }
    const int n = static_cast<int>(blocks.size());
    const double largeAngle = ReadCurveSettings().m_dLargeAngle;

    std::vector<PointSegment*> result;
    double lastDirection = 0.0;
    const auto at = [&](int k) -> const CPoint3D& { return *blocks[k]->GetEndPoint(); };
    for (int i = 0; i + 1 < n; ++i) {
        const CPoint3D& p = at(i);
        double outX = 0.0;
        double outY = 0.0;
        UnitVector(p, at(i + 1), outX, outY);
        const double beta = SignedDirection(p, at(i + 1));
        if (i == 0) {
            const double delta = IntoHalfTurn(beta - startAngle);
            const double step = delta < 0.0 ? -kSwivelStep : kSwivelStep;
            const double m = delta / step;
            if (!noFirstSwivel) {
                for (int j = 0; j < m - 1; ++j) {
                    const double angle = (startAngle + step * j) * kDegToRad;
                    result.push_back(
                        CopyAt(blocks[0], p.m_dX + e * std::cos(angle), p.m_dY + e * std::sin(angle), true));
                }
            }
            result.push_back(CopyAt(blocks[0], p.m_dX + e * outX, p.m_dY + e * outY, true));
        } else {
            double inX = 0.0;
            double inY = 0.0;
            UnitVector(at(i - 1), p, inX, inY);
            const double alpha = Direction(at(i - 1), p);
            const double delta = IntoHalfTurn(beta - alpha);
            const double step = delta < 0.0 ? -kSwivelStep : kSwivelStep;
            const double m = delta / step;
            if (std::fabs(delta) >= largeAngle) {
                // The blade tip swings round the corner point on a circle of radius e.
                result.push_back(CopyAt(blocks[i], p.m_dX + e * inX, p.m_dY + e * inY, true));
                for (int k = 1; k < m - 1; ++k) {
                    const double angle = (alpha + step * k) * kDegToRad;
                    result.push_back(
                        CopyAt(blocks[i], p.m_dX + e * std::cos(angle), p.m_dY + e * std::sin(angle), false));
                }
                result.push_back(CopyAt(blocks[i], p.m_dX + e * outX, p.m_dY + e * outY, false));
            } else {
                result.push_back(CopyAt(blocks[i], p.m_dX + e * (inX + outX) / 2.0,
                                        p.m_dY + e * (inY + outY) / 2.0, true));
            }
        }
        if (i == n - 2) {
            const CPoint3D& end = at(n - 1);
            result.push_back(CopyAt(blocks[n - 1], end.m_dX + e * outX, end.m_dY + e * outY, false));
            lastDirection = Direction(p, end);
        }
    }
    for (PointSegment* block : blocks) {
        delete block;
    }
    blocks = std::move(result);
    return lastDirection;
}

int CCompoundCurve::BuildPunchPoints(int /*head*/, double /*spacing*/, bool atCentre) {
    ClearCuttingPoints();
    if (atCentre) {
        CuttingPointStruct* point = AddCuttingPoint();
        point->nType = CuttingPointStruct::kPunch;
        point->pDot =
            new CDot((m_box.m_dMinX + m_box.m_dMaxX) / 2.0, (m_box.m_dMinY + m_box.m_dMaxY) / 2.0, 0.0);
        return 1;
    }
    CDotArray ends;
    for (PointSegment* block : m_vecBlocks) {
        ends.Add(new CDot(block->GetEndPoint()->m_dX, block->GetEndPoint()->m_dY, 0.0));
    }
    std::vector<CDot*> punches;
    ResampleDots(punches, ends, kPunchSpacing);
    for (CDot* dot : punches) {
        CuttingPointStruct* point = AddCuttingPoint();
        point->nType = CuttingPointStruct::kPunch;
        point->pDot = dot;
    }
    for (INT_PTR i = 0; i < ends.GetSize(); ++i) {
        delete ends[i];
    }
    return 1;
}

void CCompoundCurve::BuildTapeSegment(std::vector<CDot*>& out, double startExtension, double endExtension) {
    if (m_aVertices.GetSize() != 2) {
        return;
    }
    auto* copy = new CCompoundCurve();
    CopyMoved(copy, 0.0, 0.0, 0.0);
    const CDot* first = copy->m_aVertices[0];
    const CDot* second = copy->m_aVertices[1];
    const double direction = Direction(second->m_dX - first->m_dX, second->m_dY - first->m_dY);
    // Tape is laid left to right.
    if (direction > kTapeReverseFrom && direction < kTapeReverseTo) {
        copy->Reverse();
    }
    copy->ExtendStart(startExtension);
    copy->ExtendEnd(endExtension);
    for (INT_PTR i = 0; i < copy->m_aVertices.GetSize(); ++i) {
        out.push_back(new CDot(*copy->m_aVertices[i]));
    }
    delete copy;
}
