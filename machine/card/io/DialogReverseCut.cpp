// The sheet corner location, the re-registration of the job onto the measured corner and its
// restore, with the distance sensor of head 4.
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
#include "machine/card/io/ProbePoints.h"
#include "machine/measure/PointMeasure.h"
#include "platform/mfc/MessageBox.h"

namespace {

using namespace probe_points;

constexpr int kTextNotHomed = 418;
constexpr int kTextWidthTooSmall = 874;
constexpr const char* kLaterProbeFailed = "Failed！";

constexpr int kReferenceHead = 4;
constexpr int kStraightMove = 1;

// Sheets narrower than this are not located.
constexpr double kLeastWidth = 40.0;

}  // namespace

CDialogReverseCut::CDialogReverseCut(CNewMotionCard& card) : m_card(card) {}

// The lists hold raw pointers made with new, so their dots are freed by hand here.
CDialogReverseCut::~CDialogReverseCut() {
    DeleteDots(m_vecNominal);
    DeleteDots(m_vecMeasured);
}

// The message box is modal: the head moves back only after the operator has closed it. The fixed
// false result lets a caller end with return Fail(...).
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
    // A width of 45 gives 10 and 20, 50 gives 20 and 30, 600 gives 20 and 580, 1200 gives 20 and
    // 1000. The two distances thus differ by at least 10, which keeps the points for the edge
    // direction apart.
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
    // Any result other than 2 counts as no corner and becomes an empty optional.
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
    // (vy, -vx) stands at right angles to the edge e-d, so the single point b is enough for the
    // second edge. With e (20, 1), d (580, 1) and b (2, 20), across is (2, -2780) and the corner
    // is (2, 1).
    const CPoint3D across = Plus(b, 5.0 * vy, -5.0 * vx);
    return IntersectEdgeLines(e, d, b, across);
}

// Finds the corner from three probes, two on one edge and one on the other. Mode 1 only stores it
// in m_ptLocated; any other mode goes on to build the transform and move the job and the sheet
// rectangle.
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
    // With m at (0, 0) and a width of 600, h is (20, 0), g is (580, 0) and c is (0, 20).
    const CPoint3D h = Plus(m, nearDistance, 0.0);
    const CPoint3D g = Plus(m, farDistance, 0.0);
    const CPoint3D c = Plus(m, 0.0, nearDistance);

    m_card.UpdatePositions();
    // Read once before the first probe, since all three probes are given this one base value.
    m_dSensorBase = m_card.ReadAnalogSensor();
    m_card.UpdatePositions();
    const CPoint3D here = m_card.ReadMachinePosition();
    const CPoint3D p0(here.m_dX, here.m_dY, 0.0);

    // Each probe moves on from where the previous one left the head (on its target).
    CPoint3D e;
    // The steps are differences between probe points, so the order of the probes matters: for a
    // width of 600 they are (20, 0), (560, 0) and (-580, 20).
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

    // Dots of an earlier location must go first, or the new pairs would be added behind the old
    // ones.
    DeleteDots(m_vecNominal);
    DeleteDots(m_vecMeasured);
    const CPoint3D u = UnitFrom(e, d);
    const double along = std::hypot(h.m_dX - m.m_dX, h.m_dY - m.m_dY);
    m_vecNominal.Add(new CDot(m.m_dX, m.m_dY, 0.0));
    m_vecNominal.Add(new CDot(h.m_dX, h.m_dY, 0.0));
    m_vecMeasured.Add(new CDot(l.m_dX, l.m_dY, 0.0));
    // Placed at the same spacing as the nominal pair. For nominal (0, 0) and (20, 0), a corner at
    // (2, 1) and an edge along X, the measured pair is (2, 1) and (22, 1).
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
    // No half-built transform is kept: with the pointer null, TransformDot leaves dots unchanged
    // and RestoreJob refuses.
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
            // Must be read before the dots of curve 0 move; its centre before and after gives the
            // shift of the view.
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
                    // The copy has to be saved before the transform, otherwise RestoreCopy would
                    // bring back the moved position. A dot handled twice would lose its original
                    // in the same way.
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
    // The difference runs against the job's movement: a centre going from (100, 50) to (102, 51)
    // gives (-2, -1).
    doc->ShiftView(before.m_dX - after.m_dX, before.m_dY - after.m_dY);
    return true;
}

bool CDialogReverseCut::RestoreJob() {
    // The transform only shows here that a registration was prepared, which mode 1 does not do.
    // The old positions come from the saved copies, not from an inverse mapping.
    if (m_pTransform == nullptr)
        return false;
    return MoveJobVertices(true);
}
