// The sheet corner location, the re-registration of the job onto the measured corner and its
// restore, and the shape edge probes, all with the distance sensor of head 4.
#include "machine/card/io/DialogReverseCut.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/LangTable.h"
#include "base/SemaphoreLock.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/PointMeasure.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kTextNotHomed = 418;
constexpr int kTextWidthTooSmall = 874;
// The failure texts of the probes, as the operator has always seen them.
constexpr const char* kFirstProbeFailed = "Fail！";
constexpr const char* kLaterProbeFailed = "Failed！";

constexpr int kReferenceHead = 4;
constexpr int kStraightMove = 1;

// Sheets narrower than this are not located.
constexpr double kLeastWidth = 40.0;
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

CPoint3D Plus(const CPoint3D& a, double dx, double dy) {
    return CPoint3D(a.m_dX + dx, a.m_dY + dy, 0.0);
}

CPoint3D Along(const CPoint3D& a, const CPoint3D& direction, double length) {
    return Plus(a, direction.m_dX * length, direction.m_dY * length);
}

// The unit vector from a to b; zero for coincident points.
CPoint3D UnitFrom(const CPoint3D& a, const CPoint3D& b) {
    const double dx = b.m_dX - a.m_dX;
    const double dy = b.m_dY - a.m_dY;
    const double length = std::hypot(dx, dy);
    if (length <= 0.0)
        return CPoint3D(0.0, 0.0, 0.0);
    return CPoint3D(dx / length, dy / length, 0.0);
}

// The left normal of a direction: the side the walk keeps the polygon on.
CPoint3D LeftOf(const CPoint3D& direction) {
    return CPoint3D(-direction.m_dY, direction.m_dX, 0.0);
}

}  // namespace

CDialogReverseCut::CDialogReverseCut(CNewMotionCard& card) : m_card(card) {}

CDialogReverseCut::~CDialogReverseCut() {
    DeleteDots(m_vecNominal);
    DeleteDots(m_vecMeasured);
}

bool CDialogReverseCut::Fail(const char* text, const CPoint3D& back) {
    AfxMessageBox(text, MB_OK);
    MoveHead(back);
    return false;
}

void CDialogReverseCut::MoveHead(const CPoint3D& point) {
    m_card.MoveToPoint(1, kReferenceHead, 0, CPoint3D(point.m_dX, point.m_dY, 0.0), kStraightMove);
}

bool CDialogReverseCut::ProbeLine(const CPoint3D& start, const CPoint3D& target, CPoint3D& edge,
                                  bool& materialSide) {
    return m_card.LineToEdgeAndBack(CPoint3D(start.m_dX, start.m_dY, 0.0),
                                    CPoint3D(target.m_dX, target.m_dY, 0.0), edge, materialSide);
}

// --- Corner location ------------------------------------------------------------------------------

void CDialogReverseCut::ProbeDistances(double width, double& nearDistance, double& farDistance) {
    nearDistance = 20.0;
    farDistance = 40.0;
    if (width > 1000.0) {
        farDistance = 1000.0;
    } else if (width < 50.0) {
        nearDistance = 10.0;
        farDistance = 20.0;
    } else {
        farDistance = width - 20.0;
    }
}

std::optional<CPoint3D> CDialogReverseCut::IntersectEdgeLines(const CPoint3D& p1, const CPoint3D& p2,
                                                              const CPoint3D& p3, const CPoint3D& p4) {
    CPoint3D crossing;
    if (LineIntersection(&crossing, p1, p2, p3, p4) != 2)
        return std::nullopt;
    return CPoint3D(crossing.m_dX, crossing.m_dY, 0.0);
}

std::optional<CPoint3D> CDialogReverseCut::CornerFromEdges(const CPoint3D& e, const CPoint3D& d,
                                                           const CPoint3D& b) {
    const double vx = d.m_dX - e.m_dX;
    const double vy = d.m_dY - e.m_dY;
    // Two coincident edge points give no edge line: the two lines would be parallel.
    if (vx == 0.0 && vy == 0.0)
        return std::nullopt;
    const CPoint3D across = Plus(b, 5.0 * vy, -5.0 * vx);
    return IntersectEdgeLines(e, d, b, across);
}

bool CDialogReverseCut::LocateSheetCorner(double width, const CPoint3D& start, int mode) {
    if (!m_card.IsAxisHomed(1) || !m_card.IsAxisHomed(2)) {
        AfxMessageBox(GetLangText(kTextNotHomed), MB_OK);
        return false;
    }
    if (width < kLeastWidth) {
        AfxMessageBox(GetLangText(kTextWidthTooSmall), MB_OK);
        return false;
    }
    double nearDistance = 0.0;
    double farDistance = 0.0;
    ProbeDistances(width, nearDistance, farDistance);
    const CPoint3D m(start.m_dX, start.m_dY, 0.0);
    const CPoint3D h = Plus(m, nearDistance, 0.0);
    const CPoint3D g = Plus(m, farDistance, 0.0);
    const CPoint3D c = Plus(m, 0.0, nearDistance);

    m_card.UpdatePositions();
    m_dSensorBase = m_card.ReadAnalogSensor();
    m_card.UpdatePositions();
    const CPoint3D here = m_card.ReadMachinePosition();
    const CPoint3D p0(here.m_dX, here.m_dY, 0.0);

    // Each probe moves on from where the previous one left the head (on its target).
    CPoint3D e;
    if (!m_card.FindEdgeNear(p0, h.m_dX - m.m_dX, h.m_dY - m.m_dY, e, m_dSensorBase, true))
        return Fail(kFirstProbeFailed, p0);
    CPoint3D d;
    if (!m_card.FindEdgeNear(p0, g.m_dX - h.m_dX, g.m_dY - h.m_dY, d, m_dSensorBase, true))
        return Fail(kLaterProbeFailed, p0);
    CPoint3D b;
    if (!m_card.FindEdgeNear(p0, c.m_dX - g.m_dX, c.m_dY - g.m_dY, b, m_dSensorBase, false))
        return Fail(kLaterProbeFailed, p0);
    // Two lower-edge points in one place give no edge direction and so no corner.
    const std::optional<CPoint3D> corner = CornerFromEdges(e, d, b);
    if (!corner)
        return Fail(kLaterProbeFailed, p0);
    const CPoint3D l = *corner;

    MoveHead(l);
    if (mode == 1) {
        m_ptLocated = l;
        return true;
    }

    DeleteDots(m_vecNominal);
    DeleteDots(m_vecMeasured);
    const CPoint3D u = UnitFrom(e, d);
    const double along = std::hypot(h.m_dX - m.m_dX, h.m_dY - m.m_dY);
    m_vecNominal.Add(new CDot(m.m_dX, m.m_dY, 0.0));
    m_vecNominal.Add(new CDot(h.m_dX, h.m_dY, 0.0));
    m_vecMeasured.Add(new CDot(l.m_dX, l.m_dY, 0.0));
    const CPoint3D second = Along(l, u, along);
    m_vecMeasured.Add(new CDot(second.m_dX, second.m_dY, 0.0));
    if (!BuildTransform())
        return false;

    if (!MoveJobVertices(false))
        return false;
    // The sheet rectangle follows the sheet, corner by corner as they come.
    CBox3D& sheet = m_card.m_rcSheet;
    CDot low(sheet.m_dMinX, sheet.m_dMinY, 0.0);
    CDot high(sheet.m_dMaxX, sheet.m_dMaxY, 0.0);
    TransformDot(low);
    TransformDot(high);
    sheet.Set(low.m_dX, high.m_dX, low.m_dY, high.m_dY, 0.0, 0.0);
    return true;
}

bool CDialogReverseCut::BuildTransform() {
    if (m_vecMeasured.GetSize() < 2)
        return false;
    m_pTransform = std::make_unique<CPointMeasure>(&m_card);
    // The transform takes copies: the lists keep their dots for the life of this object.
    CDotArray nominal;
    CDotArray measured;
    for (INT_PTR i = 0; i < m_vecNominal.GetSize(); ++i)
        nominal.Add(new CDot(*m_vecNominal[i]));
    for (INT_PTR i = 0; i < m_vecMeasured.GetSize(); ++i)
        measured.Add(new CDot(*m_vecMeasured[i]));
    const bool reported = m_pTransform->ReportPoints(nominal, measured);
    DeleteDots(nominal);
    DeleteDots(measured);
    if (!reported || !m_pTransform->Compute()) {
        m_pTransform.reset();
        return false;
    }
    return true;
}

void CDialogReverseCut::TransformDot(CDot& dot) const {
    if (m_pTransform != nullptr)
        m_pTransform->MapPoint(dot);
}

bool CDialogReverseCut::MoveJobVertices(bool restore) {
    CCardDocument* doc = m_card.m_pDoc;
    if (doc == nullptr)
        return false;
    CCurveGroup* group = doc->GetCurrentCurveGroup();
    if (group == nullptr)
        return false;
    CPoint3D before;
    CPoint3D after;
    {
        // The projection display and the view read the vertices under the curve-list lock.
        std::optional<CSemaphoreLock> lock;
        if (CSemaphore* curveLists = doc->GetCurveListLock())
            lock.emplace(curveLists);
        for (int i = 0; i < group->GetCount(); ++i) {
            CCompoundCurve* curve = group->GetAt(i);
            if (curve == nullptr)
                continue;
            if (i == 0)
                before = curve->GetBoundingRect(true).GetCenterPoint();
            // A dot that a curve lists twice is moved once.
            std::set<CDot*> moved;
            for (INT_PTR k = 0; k < curve->m_aVertices.GetSize(); ++k) {
                CDot* dot = curve->m_aVertices[k];
                if (dot == nullptr || !moved.insert(dot).second)
                    continue;
                if (restore) {
                    dot->RestoreCopy();
                } else {
                    dot->SaveCopy();
                    TransformDot(*dot);
                }
            }
            const CBox3D box = curve->GetBoundingRect(true);
            if (i == 0)
                after = box.GetCenterPoint();
            curve->UpdateDirectionMarks();
        }
    }
    doc->ShiftView(before.m_dX - after.m_dX, before.m_dY - after.m_dY);
    return true;
}

bool CDialogReverseCut::RestoreJob() {
    if (m_pTransform == nullptr)
        return false;
    return MoveJobVertices(true);
}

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
