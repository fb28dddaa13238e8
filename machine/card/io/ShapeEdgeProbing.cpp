// The edge points of discs, ellipses, rings and polygons lying on the table, probed with the
// distance sensor of head 4 from a start inside the shape.
#include <algorithm>
#include <cmath>
#include <set>

#include "machine/card/NewMotionCard.h"
#include "machine/card/io/DialogReverseCut.h"
#include "machine/card/io/ProbePoints.h"

namespace {

using namespace probe_points;

// The polygon walk: the length of a search along a side, the step beyond a found edge, and the
// distance inside a side at which the walk runs along it.
constexpr double kSearchLength = 1000.0;
constexpr double kStep = 30.0;
constexpr double kInset = 20.0;
// A new side counts as the first one again when its direction differs by less than this in x and y.
constexpr double kSameDirection = 0.1;
// The ring's outer edge is searched this far past its inner edge.
constexpr double kPastInnerEdge = 5.0;
// The ellipse's fifth probe runs toward this diagonal offset, not limited to the table.
constexpr double kDiagonal = 800.0;

// The left normal of a direction: the side the walk keeps the polygon on.
CPoint3D LeftOf(const CPoint3D& direction) {
    return CPoint3D(-direction.m_dY, direction.m_dX, 0.0);
}

}  // namespace

// --- Shape edge probing ---------------------------------------------------------------------------

bool CDialogReverseCut::ProbeCircle(const CPoint3D& start, bool& materialSide) {
    const CPoint3D p(start.m_dX, start.m_dY, 0.0);
    const MachineParameters& para = m_card.m_Para;
    const CPoint3D targets[3] = {CPoint3D(para.m_dTableSizeX, p.m_dY, 0.0), CPoint3D(0.0, p.m_dY, 0.0),
                                 CPoint3D(p.m_dX, para.m_dTableSizeY, 0.0)};
    CPoint3D found[3];
    for (int i = 0; i < 3; ++i) {
        bool side = false;
        if (!ProbeLine(p, targets[i], found[i], side))
            return Fail(kFirstProbeFailed, p);
        if (i == 0)
            materialSide = side;
        if (i < 2)
            MoveHead(p);
    }
    std::copy(std::begin(found), std::end(found), std::begin(m_ptCircle));
    return true;
}

bool CDialogReverseCut::ProbeEllipse(const CPoint3D& start, bool& materialSide) {
    const CPoint3D p(start.m_dX, start.m_dY, 0.0);
    const MachineParameters& para = m_card.m_Para;
    const CPoint3D targets[5] = {CPoint3D(para.m_dTableSizeX, p.m_dY, 0.0), CPoint3D(0.0, p.m_dY, 0.0),
                                 CPoint3D(p.m_dX, para.m_dTableSizeY, 0.0), CPoint3D(p.m_dX, 0.0, 0.0),
                                 Plus(p, kDiagonal, kDiagonal)};
    CPoint3D found[5];
    for (int i = 0; i < 5; ++i) {
        bool side = false;
        if (!ProbeLine(p, targets[i], found[i], side))
            return Fail(kFirstProbeFailed, p);
        if (i == 0)
            materialSide = side;
        if (i < 4)
            MoveHead(p);
    }
    std::copy(std::begin(found), std::end(found), std::begin(m_ptEllipse));
    return true;
}

bool CDialogReverseCut::ProbeRing(const CPoint3D& start, bool& materialSide) {
    materialSide = true;
    const CPoint3D p(start.m_dX, start.m_dY, 0.0);
    const MachineParameters& para = m_card.m_Para;
    struct Way {
        CPoint3D target;
        double dx, dy;
    };
    const Way ways[3] = {{CPoint3D(para.m_dTableSizeX, p.m_dY, 0.0), kPastInnerEdge, 0.0},
                         {CPoint3D(0.0, p.m_dY, 0.0), -kPastInnerEdge, 0.0},
                         {CPoint3D(p.m_dX, para.m_dTableSizeY, 0.0), 0.0, kPastInnerEdge}};
    CPoint3D inner[3];
    CPoint3D outer[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            MoveHead(p);
        bool side = false;
        if (!ProbeLine(p, ways[i].target, inner[i], side))
            return Fail(kFirstProbeFailed, p);
        const CPoint3D beyond = Plus(inner[i], ways[i].dx, ways[i].dy);
        MoveHead(beyond);
        if (!ProbeLine(beyond, ways[i].target, outer[i], side))
            return Fail(kFirstProbeFailed, beyond);
    }
    std::copy(std::begin(inner), std::end(inner), std::begin(m_ptRingInner));
    std::copy(std::begin(outer), std::end(outer), std::begin(m_ptRingOuter));
    return true;
}

CPoint3D CDialogReverseCut::TargetOnTable(const CPoint3D& d, const CPoint3D& direction, double length) const {
    const double sizeX = m_card.m_Para.m_dTableSizeX;
    const double sizeY = m_card.m_Para.m_dTableSizeY;
    // Shortens the length so that the target's coordinate on the axis stays within 0 to size.
    auto pull = [&](bool onX) {
        const double from = onX ? d.m_dX : d.m_dY;
        const double to = from + length * (onX ? direction.m_dX : direction.m_dY);
        const double size = onX ? sizeX : sizeY;
        if (to >= 0.0 && to <= size)
            return;
        const double border = to < 0.0 ? 0.0 : size;
        length *= std::fabs(from - border) / std::fabs(from - to);
    };
    pull(true);
    pull(false);
    pull(false);
    pull(true);
    return Along(d, direction, length);
}

bool CDialogReverseCut::TracePolygon(const CPoint3D& start, bool& materialSide) {
    m_vecPolygon.clear();
    std::vector<CPoint3D> sides;
    const CPoint3D p(start.m_dX, start.m_dY, 0.0);
    const double sizeY = m_card.m_Para.m_dTableSizeY;

    CPoint3D b;
    if (!ProbeLine(p, CPoint3D(p.m_dX, 0.0, 0.0), b, materialSide))
        return Fail(kFirstProbeFailed, p);
    CPoint3D d = Plus(b, kStep, -kInset);
    MoveHead(d);
    CPoint3D a;
    bool side = false;
    if (!ProbeLine(d, CPoint3D(b.m_dX + kStep, sizeY, 0.0), a, side))
        return Fail(kFirstProbeFailed, d);
    sides.push_back(b);
    const CPoint3D first = UnitFrom(b, a);
    CPoint3D w = first;
    d = Along(a, LeftOf(w), kInset);
    MoveHead(d);

    // Each round finds the next side: a point p on it straight ahead, a second point q on it by a
    // sweep about p, and, looking back from inside it, a point r of the side walked so far.
    for (int found = 1;; ++found) {
        if (found > kMaxPolygonSides)
            return Fail(kFirstProbeFailed, d);
        CPoint3D onNext;
        if (!ProbeLine(d, TargetOnTable(d, w, kSearchLength), onNext, side))
            return Fail(kFirstProbeFailed, d);
        const CPoint3D beyond = TargetOnTable(onNext, w, kStep);
        MoveHead(beyond);
        CPoint3D q;
        if (!m_card.ArcToEdgeAndBack(onNext, beyond, q))
            return Fail(kFirstProbeFailed, onNext);
        const CPoint3D next = UnitFrom(onNext, q);
        d = Along(q, LeftOf(next), kInset);
        MoveHead(d);
        CPoint3D r;
        const CPoint3D back(-next.m_dX, -next.m_dY, 0.0);
        if (!ProbeLine(d, TargetOnTable(d, back, kSearchLength), r, side))
            return Fail(kFirstProbeFailed, d);
        sides.push_back(r);
        if (std::fabs(next.m_dX - first.m_dX) < kSameDirection &&
            std::fabs(next.m_dY - first.m_dY) < kSameDirection)
            break;
        sides.push_back(onNext);
        w = next;
        MoveHead(d);
    }

    if (sides.empty() || sides.size() % 2 != 0)
        return false;
    const std::size_t count = sides.size() / 2;
    std::vector<CPoint3D> corners;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t following = (k + 1) % count;
        const std::optional<CPoint3D> corner = IntersectEdgeLines(
            sides[2 * k], sides[2 * k + 1], sides[2 * following], sides[2 * following + 1]);
        if (!corner)
            return false;
        corners.push_back(*corner);
    }
    m_vecPolygon = std::move(corners);
    return true;
}
