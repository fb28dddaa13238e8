// The card side of registering a job with the head camera before a page is cut: the camera is
// brought over the first printed mark, the camera window finds the marks and fits the job onto
// them; for a sheet cut on both sides the capture window asks the operator to place and turn the
// sheet while the camera registers it by its corner and edges.
//
// Everything here runs on the cutting thread and waits for the operator by polling the windows'
// flags, which the user-interface thread sets.
#include "machine/card/io/CardCameraRegistration.h"

#include <cmath>
#include <utility>

#include "base/Log.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/win/TimeSource.h"

namespace ruviri {

namespace {
CardRegistrationHooks g_registrationHooks;
}  // namespace

CardRegistrationHooks SetCardRegistrationHooks(CardRegistrationHooks hooks) {
    return std::exchange(g_registrationHooks, std::move(hooks));
}

const CardRegistrationHooks& GetCardRegistrationHooks() {
    return g_registrationHooks;
}

}  // namespace ruviri

namespace {

constexpr int kCameraHead = 3;
constexpr int kTextRegistrationFailed = 660;
constexpr std::uint32_t kOperatorPollMs = 500;
// The capture window is looked at a little after each half second.
constexpr std::uint32_t kCapturePollMs = 510;
constexpr std::uint32_t kSearchSettleMs = 100;
constexpr std::uint32_t kStoredMarkSettleMs = 1000;
constexpr std::uint32_t kMoveSettleMs = 200;
// How long the camera's first picture over a mark the top camera located may take.
constexpr std::uint32_t kFirstPictureWaitMs = 3000;
constexpr int kSearchTries = 4;
constexpr double kSearchShiftMm = 2.0;
// The camera's fast working speed for moves that see nothing on the way.
constexpr double kFastRatioMode = 5.0;
// Focus heights beyond this (mm) are no setting.
constexpr double kMaxFocusHeight = 400.0;

const ruviri::CardRegistrationHooks& Hooks() {
    return ruviri::GetCardRegistrationHooks();
}

bool Stopped(const CNewMotionCard& card) {
    return g_bStopRequest != 0 || card.m_bStopMotion[0] != 0;
}

bool OnTable(const MachineParameters& p, double x, double y) {
    return x >= 0 && y >= 0 && x <= p.m_dTableSizeX && y <= p.m_dTableSizeY;
}

// The distance from p to the line through a and b (a and b distinct).
double DistanceToLine(const CDot& p, const CDot& a, const CDot& b) {
    const double dx = b.m_dX - a.m_dX, dy = b.m_dY - a.m_dY;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0.0)
        return std::hypot(p.m_dX - a.m_dX, p.m_dY - a.m_dY);
    const double t = ((p.m_dX - a.m_dX) * dx + (p.m_dY - a.m_dY) * dy) / length2;
    return std::hypot(p.m_dX - (a.m_dX + t * dx), p.m_dY - (a.m_dY + t * dy));
}

// The camera's confirm and cancel while the operator places it: true confirmed, false cancelled
// or the run stopped.
bool WaitForOperator(const CNewMotionCard& card) {
    const auto& hooks = Hooks();
    for (;;) {
        const int answer = hooks.pollCamera ? hooks.pollCamera() : -1;
        if (answer > 0)
            return true;
        if (answer < 0 || Stopped(card))
            return false;
        Sleep(kOperatorPollMs);
    }
}

bool Search() {
    return Hooks().searchStep && Hooks().searchStep();
}

}  // namespace

bool CNewMotionCard::RegisterMarksWithCamera(int firstMarkMode, bool locateOnly, bool option) {
    const auto& hooks = Hooks();
    const MachineParameters& p = m_Para;
    m_bMarksMappedJob = false;
    if (!hooks.prepareMarks || !hooks.evaluateMarks || !hooks.showCamera) {
        ShowAndLogRunError(kTextRegistrationFailed);
        return false;
    }
    if (locateOnly) {
        if (!hooks.prepareMarks(1))
            return false;
        const bool reuse = std::exchange(m_bReuseMarks, 0) != 0;
        return hooks.evaluateMarks(reuse, option, m_vecRegistrationCorners);
    }

    if (p.m_bIsGearMachine) {
        double focus = p.m_dFoucusHeight;
        if (focus < 0 || focus > kMaxFocusHeight)
            focus = 0;
        MoveAxis3To(focus - p.m_dbinThickness - p.m_dMaterialThickness);
    }
    if (!hooks.showCamera()) {
        ShowAndLogRunError(kTextRegistrationFailed);
        return false;
    }
    const auto moveCamera = [this](double x, double y, int settle) {
        return MoveToPoint(1, kCameraHead, 0, CPoint3D(x, y, 0.0), settle) != 0;
    };
    const auto resetRatio = [&] {
        if (hooks.resetRatio)
            hooks.resetRatio();
    };

    bool searched = false;
    CPoint3D reference;
    const bool hasReference = hooks.referencePosition && hooks.referencePosition(reference);
    if ((firstMarkMode > 0 || m_iCurrentPage > 1) && hasReference) {
        if (m_iCurrentPage <= 1) {
            if (g_bStopRequest)
                return false;
            resetRatio();
            CPoint3D mark;
            if (!hooks.expectedFirstMark || !hooks.expectedFirstMark(mark))
                return false;
            // The drawn mark stands at its offset from the reference on the sheet.
            const double x = reference.m_dX + mark.m_dX, y = reference.m_dY + mark.m_dY;
            moveCamera(x, y, 1);
            searched = true;
            for (int attempt = 1; attempt <= kSearchTries; ++attempt) {
                if (g_bStopRequest || m_bStopMotion[0])
                    return false;
                if (hooks.pollCamera && hooks.pollCamera() < 0)
                    return false;
                Sleep(kSearchSettleMs);
                if (Search())
                    break;
                moveCamera(x + kSearchShiftMm * attempt, y, 1);
            }
        } else {
            const std::size_t index = static_cast<std::size_t>(m_iCurrentPage - 2);
            if (index < m_vecPageMarkOffsets.size()) {
                const CPoint3D& offset = m_vecPageMarkOffsets[index];
                moveCamera(offset.m_dX + reference.m_dX - p.m_dTableOriginX,
                           offset.m_dY + reference.m_dY - p.m_dTableOriginY, 1);
                searched = true;
                if (g_bStopRequest || m_bStopMotion[0])
                    return false;
                if (hooks.pollCamera && hooks.pollCamera() < 0)
                    return false;
                Sleep(kSearchSettleMs);
                Search();
            }
        }
    }

    if (!searched) {
        CPoint3D stored;
        if (p.m_bStartTopCameraLocation && m_bTopCameraLocated) {
            // The top camera has seen the marks on the sheet: the head camera goes straight to the
            // first one where the located marks put it, and finds it there.
            CPoint3D first;
            CPoint3D target;
            const bool matched = hooks.expectedFirstMark && hooks.expectedFirstMark(first) &&
                                 MatchFirstMarkWithTopCamera(first, target);
            if (!matched || !OnTable(p, target.m_dX, target.m_dY) ||
                !moveCamera(target.m_dX, target.m_dY, 0)) {
                ShowAndLogRunError(kTextRegistrationFailed);
                return false;
            }
            Sleep(kMoveSettleMs);
            if (hooks.resetMarks)
                hooks.resetMarks();
            // No operator looks at the picture here: the camera's frames after the move are waited
            // for a little, so that a camera slower than the settle time still sees the mark.
            for (std::uint32_t waited = 0;
                 waited < kFirstPictureWaitMs && !Stopped(*this) && hooks.marksFound && !hooks.marksFound();
                 waited += kSearchSettleMs) {
                // The camera's frames come on its own clock, not the machine's.
                const ruviri::win::WaitScope waiting;
                ruviri::win::SleepSteady(kSearchSettleMs);
            }
        } else if (hooks.storedFirstMark && hooks.storedFirstMark(stored)) {
            if (g_bStopRequest)
                return false;
            resetRatio();
            if (stored.m_dX < 0 || stored.m_dX >= p.m_dTableSizeX || stored.m_dY < 0 ||
                stored.m_dY >= p.m_dTableSizeY)
                return false;
            moveCamera(stored.m_dX, stored.m_dY, 1);
            Sleep(kStoredMarkSettleMs);
        } else if (std::exchange(m_bStartFromCurrentPosition, 0) != 0) {
            UpdatePositions();
            CPoint3D here(g_ptMachinePos.m_dX, g_ptMachinePos.m_dY, 0.0);
            ApplyHeadOffset(kCameraHead, here, 0);
            const double x = here.m_dX + p.m_dFirstLocationPt_X, y = here.m_dY + p.m_dFirstLocationPt_Y;
            if (!OnTable(p, x, y))
                return false;
            if (!moveCamera(x, y, 0)) {
                ShowAndLogRunError(kTextRegistrationFailed);
                return false;
            }
            Sleep(kMoveSettleMs);
            if (hooks.resetMarks)
                hooks.resetMarks();
        } else if (!WaitForOperator(*this)) {
            return false;
        }
    }

    // Evaluation of the marks the camera holds.
    if (!hooks.marksFound || !hooks.marksFound())
        return false;
    if (p.m_bIsGearMachine)
        MoveAxis3To(0.0);
    if (!hooks.prepareMarks(0))
        return false;
    const bool reuse = std::exchange(m_bReuseMarks, 0) != 0;
    if (!hooks.evaluateMarks(reuse, option, m_vecRegistrationCorners))
        return false;
    m_bMarksMappedJob = true;
    if (hooks.hideCamera)
        hooks.hideCamera();
    EnableAxes(1);
    return p.m_bEnablePulseStepFunction == 0;
}

bool CNewMotionCard::WaitForCaptureDialog(bool reverse) {
    const auto& hooks = Hooks();
    if (!hooks.showCapturePanel || !hooks.pollCapturePanel || !hooks.showCamera || !hooks.captureSheetEdges ||
        !hooks.showCapturePanel(reverse)) {
        ShowAndLogRunError(kTextRegistrationFailed);
        return false;
    }
    for (;;) {
        const int answer = hooks.pollCapturePanel();
        if (answer > 0)
            break;
        // A stop of the run ends the wait as the window's Cancel does.
        if (answer < 0 || Stopped(*this))
            return false;
        Sleep(kCapturePollMs);
    }
    const auto hide = [&] {
        if (hooks.hideCamera)
            hooks.hideCamera();
    };
    if (!hooks.showCamera()) {
        ShowAndLogRunError(kTextRegistrationFailed);
        return false;
    }
    if (!hooks.captureSheetEdges(reverse)) {
        hide();
        return false;
    }
    if (reverse) {
        const bool fitted = hooks.fitAndApplyReverse && hooks.fitAndApplyReverse();
        if (hooks.clearComputedFront)
            hooks.clearComputedFront();
        if (!fitted) {
            hide();
            return false;
        }
    } else {
        // The camera goes aside so that the sheet can be turned.
        if (hooks.setRatio)
            hooks.setRatio(kFastRatioMode);
        UpdatePositions();
        MoveToPoint(1, kCameraHead, 0, CPoint3D(m_Para.m_dReverCaptureAvoidDis, g_ptMachinePos.m_dY, 0.0), 2);
    }
    hide();
    return true;
}

bool CNewMotionCard::MoveCameraToJobOrigin() {
    const auto& hooks = Hooks();
    if (hooks.resetRatio)
        hooks.resetRatio();
    const MachineParameters& p = m_Para;
    const double a = p.m_dReverseCaptureDirDis_X, b = p.m_dReverseCaptureDirDis_Y;
    if (a < 0 || a > p.m_dTableSizeX || b < 0 || b > p.m_dTableSizeY)
        return false;
    if (!hooks.setReverseReference)
        return false;
    return hooks.setReverseReference(m_JobBox.m_dMinX - a, m_JobBox.m_dMinY - b);
}

bool CNewMotionCard::MeasureReverseCornerDistances() {
    const auto& hooks = Hooks();
    CDot corner;
    if (m_vecRegistrationCorners.size() < 4 || !hooks.sheetCorner || !hooks.sheetCorner(corner))
        return false;
    const std::vector<CDot>& c = m_vecRegistrationCorners;
    m_Para.m_dReverseCaptureDirDis_X = DistanceToLine(corner, c[0], c[1]);
    m_Para.m_dReverseCaptureDirDis_Y = DistanceToLine(corner, c[0], c[3]);
    return true;
}

int CNewMotionCard::RegisterPageBeforeCut(PageRegistration& page) {
    const MachineParameters& p = m_Para;
    const bool hasMarks = !m_arrJobCurves[3].empty();
    bool traced = false;
    if (p.m_bEnableReverseCaptureFun) {
        page.byReverse = false;
        if (!hasMarks) {
            if (!MoveCameraToJobOrigin())
                return 0;
            // The drawn coordinates are kept from here on and come back at the page's end.
            page.used = true;
            if (!WaitForCaptureDialog(true))
                return 0;
        } else {
            const CBox3D& box = m_JobBox;
            m_vecRegistrationCorners = {
                CDot(box.m_dMinX, box.m_dMinY, 0.0), CDot(box.m_dMinX, box.m_dMaxY, 0.0),
                CDot(box.m_dMaxX, box.m_dMaxY, 0.0), CDot(box.m_dMaxX, box.m_dMinY, 0.0)};
            const bool registered = RegisterMarksWithCamera(0, false, false);
            if (registered || m_bMarksMappedJob)
                page.used = true;
            const bool measured =
                registered && WaitForCaptureDialog(false) && MeasureReverseCornerDistances();
            m_vecRegistrationCorners.clear();
            if (!measured || !WaitForCaptureDialog(true))
                return 0;
        }
        page.used = true;
        page.byReverse = true;
        return ComputeJobExtents(traced) ? 1 : 0;
    }
    if (!hasMarks)
        return 2;
    page.used = true;
    const int mode = m_iFirstMarkMode != 0 ? m_iFirstMarkMode : m_iRegistrationMode;
    if (RegisterMarksWithCamera(mode, false, false)) {
        m_iRegistrationFailures = 0;
        return ComputeJobExtents(traced) ? 1 : 0;
    }
    // A registration that mapped the job before it failed still leaves it to be put back.
    page.used = m_bMarksMappedJob;
    if (m_iFirstMarkMode != 0 && p.m_bContinueAfterFail && p.m_iMachineType == 4 &&
        ++m_iRegistrationFailures < 3)
        return -1;
    return 0;
}

bool CNewMotionCard::CheckCameraRegistration() {
    const auto& hooks = Hooks();
    const bool marks = !m_arrJobCurves[3].empty();
    const bool reverse = m_Para.m_bEnableReverseCaptureFun != 0;
    if (!marks && !reverse)
        return true;
    bool available = static_cast<bool>(hooks.showCamera);
    if (marks)
        available = available && hooks.prepareMarks && hooks.evaluateMarks;
    if (reverse)
        available = available && hooks.showCapturePanel && hooks.pollCapturePanel && hooks.captureSheetEdges;
    if (!available)
        ShowAndLogRunError(kTextRegistrationFailed);
    return available;
}

bool CNewMotionCard::LocatePageMarks() {
    const auto& hooks = Hooks();
    if (!hooks.prepareMarks) {
        ShowAndLogRunError(kTextRegistrationFailed);
        return false;
    }
    return hooks.prepareMarks(0);
}

void CNewMotionCard::EndPageRegistration(const PageRegistration& page) {
    const auto& hooks = Hooks();
    if (page.byReverse && hooks.closeCapturePanel)
        hooks.closeCapturePanel();
    // The page was cut where the sheet lies: the job keeps its drawn coordinates for the next.
    if (page.used && hooks.restoreJob)
        hooks.restoreJob();
}
