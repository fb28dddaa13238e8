// The camera window's part in cutting both sides of a sheet: instead of printed marks the sheet
// is registered by its corner and its two edges near it. Three edge points are captured on the
// front and three on the turned sheet, each side's corner is the foot of the perpendicular from
// the single point of one edge onto the line through the two points of the other, and the
// front-to-reverse transform (front y negated, since the turned sheet runs the other way in Y) is
// fitted on a frame of three points per side and applied to the job.
//
// Runs on the cutting run's worker thread; the window's buttons set m_bReached and m_bClosed.
#include <cmath>
#include <unordered_set>

#include "base/LangTable.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/records/MachinePosition.h"
#include "geometry/records/PointSegment.h"
#include "machine/card/CardDocument.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/measure/PointMeasure.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "dialogs/vision/camera/MarkLocating.h"

namespace {

constexpr int kCameraHead = 3;
constexpr int kTextNotFoundAskAgain = 1237;
constexpr int kTextCancelled = 403;
constexpr int kTextOffTable = 404;
constexpr int kOperatorPollMs = 500;
constexpr int kSettleMs = 100;
// The legs of the frame each side's transform is fitted on.
constexpr double kFrameLegMm = 100.0;
// The boxes of these routines stand above every window, as those of the mark search.
constexpr UINT kOnTop = MB_TOPMOST | MB_SETFOREGROUND;

void DeleteAll(std::vector<CDot*>& dots) {
    for (CDot* dot : dots)
        delete dot;
    dots.clear();
}

void Tell(const CString& text) {
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONINFORMATION | kOnTop);
}

bool OffTable(const MachineParameters& p, double x, double y) {
    return x < 0 || y < 0 || x > p.m_dTableSizeX || y > p.m_dTableSizeY;
}

void TellOffTable(double x, double y) {
    CString text;
    text.Format("x:%.3f \r\ny:%.3f", x, y);
    text += GetLangText(kTextOffTable);
    Tell(text);
}

// The three points of the corner rule: the single point p of one edge and the two points a, b
// of the other. With two points on the X edge (count 2) the single point is point 2.
struct CornerPoints {
    const CDot* p;
    const CDot* a;
    const CDot* b;
};

CornerPoints CornerRule(const std::vector<CDot*>& points, bool twoOnX) {
    if (twoOnX)
        return {points[2], points[0], points[1]};
    return {points[0], points[1], points[2]};
}

bool TwoOnX(const MachineParameters& p) {
    return p.m_dReverseCaptureCount_X == 2.0;
}

bool RunStopped() {
    return g_bLocatingAbort != 0 || g_bStopRequest != 0;
}

}  // namespace

double CDialogCamera::DistanceToLine(const CDot& p, const CDot& a, const CDot& b) {
    const CDot foot = FootOfPerpendicular(a, b, p);
    return std::hypot(p.m_dX - foot.m_dX, p.m_dY - foot.m_dY);
}

bool CDialogCamera::GetSheetCorner(CDot& corner) const {
    if (m_vecFrontEdgePoints.size() != 3)
        return false;
    const CornerPoints rule = CornerRule(m_vecFrontEdgePoints, TwoOnX(m_card.m_Para));
    corner = FootOfPerpendicular(*rule.a, *rule.b, *rule.p);
    return true;
}

bool CDialogCamera::SetReverseReferencePoints(double x, double y) {
    DeleteAll(m_vecFrontEdgePoints);
    const MachineParameters& p = m_card.m_Para;
    const double ux = p.m_dReverseCaptureUnitLen_X, uy = p.m_dReverseCaptureUnitLen_Y;
    // The X length is held against the table's Y size as well, as the edge capture holds it.
    if (ux < 0 || ux > p.m_dTableSizeX || uy < 0 || ux > p.m_dTableSizeY)
        return false;
    m_vecFrontEdgePoints.push_back(new CDot(x + ux, y, 0.0));
    if (TwoOnX(p)) {
        m_vecFrontEdgePoints.push_back(new CDot(x + 2 * ux, y, 0.0));
        m_vecFrontEdgePoints.push_back(new CDot(x, y + uy, 0.0));
    } else {
        m_vecFrontEdgePoints.push_back(new CDot(x, y + uy, 0.0));
        m_vecFrontEdgePoints.push_back(new CDot(x, y + 2 * uy, 0.0));
    }
    m_bFrontPtsComputed = true;
    return true;
}

bool CDialogCamera::CaptureSheetEdges(bool reverse, bool skip) {
    m_bEdgeMode = 1;
    std::vector<CDot*>& points = reverse ? m_vecReverseEdgePoints : m_vecFrontEdgePoints;
    DeleteAll(points);
    if (skip) {
        m_bEdgeMode = 0;
        return true;
    }
    const MachineParameters& p = m_card.m_Para;
    const double ux = p.m_dReverseCaptureUnitLen_X;
    const double uyStored = p.m_dReverseCaptureUnitLen_Y;
    // The turned sheet extends the other way in Y.
    const double uy = reverse ? -uyStored : uyStored;
    const double lx = p.m_dDisToLightX[kCameraHead], ly = p.m_dDisToLightY[kCameraHead];
    const bool twoOnX = TwoOnX(p);
    // Moves from where the camera stands, and the edge each point lies on (1: the edge along X,
    // whose rows the recognition compares).
    struct Step {
        double dx, dy;
        int axis;
    };
    const Step steps[3] = {
        {ux - lx, -ly, 1},
        twoOnX ? Step{ux, 0, 1} : Step{-ux, uy, 0},
        twoOnX ? Step{-2 * ux, uy, 0} : Step{0, uy, 0},
    };
    for (int i = 0; i < 3; ++i) {
        if (i == 0 && (ux - lx < 0 || ux - lx > p.m_dTableSizeX))
            return false;
        if (i == 1 && !twoOnX && (uyStored < 0 || ux - lx > p.m_dTableSizeY))
            return false;
        m_iEdgeAxis = steps[i].axis;
        double tx = 0, ty = 0;
        m_card.MoveHeadBy(kCameraHead, steps[i].dx, tx, steps[i].dy, ty);
        Sleep(kSettleMs);
        double x = 0, y = 0;
        while (!GetMarkPosition(x, y)) {
            if (p.m_bContinueAfterFail && p.m_iMachineType == 4)
                return false;
            if (AfxMessageBox(GetLangText(kTextNotFoundAskAgain).GetString(),
                              MB_YESNO | MB_ICONQUESTION | kOnTop) != IDYES) {
                Tell(GetLangText(kTextCancelled));
                return false;
            }
            m_bReached = false;
            for (;;) {
                if (m_bReached) {
                    m_bReached = false;
                    break;
                }
                // A stopped run ends the wait as closing the window does, so the worker never
                // waits for an operator who has already given up.
                if (m_bClosed || RunStopped()) {
                    m_bClosed = false;
                    Tell(GetLangText(kTextCancelled));
                    return false;
                }
                Sleep(kOperatorPollMs);
            }
        }
        // The camera's view of the edge, as the point under the light spot.
        CPoint3D point(m_dot.m_dX, m_dot.m_dY, 0.0);
        m_card.ApplyHeadOffset(kCameraHead, point, 0);
        if (OffTable(p, point.m_dX, point.m_dY)) {
            m_card.UpdatePositions();
            m_dot.m_dX = g_ptMachinePos.m_dX;
            m_dot.m_dY = g_ptMachinePos.m_dY;
            point = CPoint3D(m_dot.m_dX, m_dot.m_dY, 0.0);
            m_card.ApplyHeadOffset(kCameraHead, point, 0);
            if (OffTable(p, point.m_dX, point.m_dY)) {
                TellOffTable(point.m_dX, point.m_dY);
                return false;
            }
        }
        points.push_back(new CDot(point.m_dX, point.m_dY, 0.0));
    }
    m_bEdgeMode = 0;
    return true;
}

bool CDialogCamera::FitReverseTransform() {
    if (m_vecFrontEdgePoints.size() != m_vecReverseEdgePoints.size() || m_vecFrontEdgePoints.size() < 2)
        return false;
    // The corner rule takes three points a side: two points give no corner (and would be read
    // past their end).
    if (m_vecFrontEdgePoints.size() != 3)
        return false;
    const MachineParameters& p = m_card.m_Para;
    const auto checkOnTable = [&](const std::vector<CDot*>& points) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const CDot& dot = *points[i];
            if (OffTable(p, dot.m_dX, dot.m_dY)) {
                CString text;
                text.Format("x:%.3f \r\ny:%.3f\r\n%d", dot.m_dX, dot.m_dY, static_cast<int>(i) + 1);
                text += GetLangText(kTextOffTable);
                Tell(text);
                return false;
            }
        }
        return true;
    };
    if (!m_bFrontPtsComputed && !checkOnTable(m_vecFrontEdgePoints))
        return false;
    if (!checkOnTable(m_vecReverseEdgePoints))
        return false;

    delete m_pReverseTransform;
    m_pReverseTransform = new CPointMeasure(&m_card);
    const bool twoOnX = TwoOnX(p);
    // Corner C and the points 100 mm from it along each edge: towards a, and towards p.
    const auto frame = [&](const std::vector<CDot*>& points, CDot out[3]) {
        const CornerPoints rule = CornerRule(points, twoOnX);
        out[0] = FootOfPerpendicular(*rule.a, *rule.b, *rule.p);
        LegPointsAtDistance(out[0], *rule.a, *rule.p, kFrameLegMm, out[1], out[2]);
    };
    CDot front[3], back[3];
    frame(m_vecFrontEdgePoints, front);
    frame(m_vecReverseEdgePoints, back);
    CDotArray from, to;
    for (int i = 0; i < 3; ++i) {
        from.Add(new CDot(front[i].m_dX, -front[i].m_dY, 0.0));
        to.Add(new CDot(back[i].m_dX, back[i].m_dY, 0.0));
    }
    // Frames that give no transform (points of an edge on top of each other) fail the fit rather
    // than leave the job where the front lay while the run believes it registered.
    if (!m_pReverseTransform->ReportPoints(from, to) || !m_pReverseTransform->Compute()) {
        DeleteDots(from);
        DeleteDots(to);
        delete m_pReverseTransform;
        m_pReverseTransform = nullptr;
        return false;
    }
    return true;
}

bool CDialogCamera::TransformReversePoint(CDot& dot) {
    if (m_pReverseTransform == nullptr)
        return false;
    CDot mapped(dot.m_dX, -dot.m_dY, 0.0);
    if (!m_pReverseTransform->MapPoint(mapped))
        return false;
    // The transform works in the plane; the point keeps its height.
    dot.m_dX = mapped.m_dX;
    dot.m_dY = mapped.m_dY;
    return true;
}

bool CDialogCamera::ApplyReverseTransform() {
    if (m_pReverseTransform == nullptr)
        return false;
    CCardDocument* doc = m_card.m_pDoc;
    if (doc != nullptr) {
        if (CCurveGroup* group = doc->GetCurrentCurveGroup()) {
            for (int i = 0; i < group->GetCount(); ++i) {
                CCompoundCurve* curve = group->GetAt(i);
                if (curve == nullptr)
                    continue;
                curve->m_bReady = 0;
                // A closed chain may hold its first vertex twice as the same object: map it once.
                std::unordered_set<CDot*> done;
                for (INT_PTR k = 0; k < curve->m_aVertices.GetSize(); ++k) {
                    CDot* dot = curve->m_aVertices[k];
                    if (dot != nullptr && done.insert(dot).second)
                        TransformReversePoint(*dot);
                }
                curve->GetBoundingRect(true);
                curve->UpdateDirectionMarks();
                curve->GetBoundingRect(true);
                curve->m_bReady = 1;
            }
        }
        for (const auto& blocks : doc->GetActiveGCodeBlocks()) {
            for (PointSegment* block : blocks) {
                if (block == nullptr || block->GetEndPoint() == nullptr)
                    continue;
                CPoint3D* end = block->GetEndPoint();
                CDot copy(end->m_dX, end->m_dY, 0.0);
                if (TransformReversePoint(copy)) {
                    end->m_dX = copy.m_dX;
                    end->m_dY = copy.m_dY;
                }
            }
        }
    }
    delete m_pReverseTransform;
    m_pReverseTransform = nullptr;
    return true;
}
