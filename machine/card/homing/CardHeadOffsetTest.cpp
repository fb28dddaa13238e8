// The head offset measurement with a test circle: the head cuts a small circle where the machine
// stands, the operator brings the head camera over it and confirms, and the difference between
// where the circle was meant to be and where the camera found it becomes the head's offset.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextMeasured = 638;
constexpr int kTextCircleTestNeedsCamera = 9263;
constexpr int kTextCircleTestCancelled = 9560;
constexpr int kTextCircleNotFound = 9561;
constexpr int kCameraHead = 3;
constexpr int kLightHead = 4;
// Chords of the cut circle: at the location mark radii the kerf stays within a few micrometres
// of the true circle.
constexpr int kCircleChords = 180;

// Whole hundredths of a millimetre, towards zero.
double TruncateToHundredths(double value) {
    return std::trunc(value * 100.0) / 100.0;
}

// The head's offsets as they were before the measurement zeroed them; put back on every way out
// that stores no new offset, so a stopped or cancelled test loses no calibration.
struct SavedOffsets {
    double x = 0, y = 0, routerX = 0, routerY = 0;
};

}  // namespace

int CNewMotionCard::CutTestCircle(int head) {
    MachineParameters& p = m_Para;
    if (head < 0 || head > kLightHead)
        return 0;
    const int tool = head < kLightHead ? p.m_iCurrentTool[head] : -1;
    if (head < kLightHead && !AnyToolOf(tool, {0, 2, 5, 7, 8, 10, 11, 12, 17}))
        return 0;
    // A copy: the wait below polls for long on this worker while the main window may install
    // other hooks.
    const ruviri::CardCameraHooks camera = ruviri::GetCardCameraHooks();
    // Without the camera window nobody could find the circle: nothing is cut.
    if (!camera.showHeadCamera || !camera.takeConfirmedCentre) {
        ShowAndLogRunError(kTextCircleTestNeedsCamera);
        return 0;
    }
    if (!TestCutHeadReady(head, true))
        return 0;

    const bool router = tool == 7;
    const int offsetHead = head == kLightHead ? kCameraHead : head;
    const SavedOffsets saved{p.m_dDisToLightX[offsetHead], p.m_dDisToLightY[offsetHead],
                             p.m_deccentricDis_X_router, p.m_deccentricDis_Y_router};
    // Gear machines lower the lift to the camera's focus once the circle is cut; every way out
    // brings it back and stops the suction.
    bool lifted = false;
    double liftBefore = 0.0;
    auto putBackLiftAndSuction = [&] {
        if (lifted)
            MoveAxis3To(liftBefore);
        lifted = false;
        StopSuction();
    };
    auto restore = [&] {
        putBackLiftAndSuction();
        p.m_dDisToLightX[offsetHead] = saved.x;
        p.m_dDisToLightY[offsetHead] = saved.y;
        if (router) {
            p.m_deccentricDis_X_router = saved.routerX;
            p.m_deccentricDis_Y_router = saved.routerY;
        }
    };
    p.m_dDisToLightX[offsetHead] = 0.0;
    p.m_dDisToLightY[offsetHead] = 0.0;
    if (router) {
        p.m_deccentricDis_X_router = 0.0;
        p.m_deccentricDis_Y_router = 0.0;
    }

    // The circle around where the machine stands, the head's (now zero) offset applied.
    UpdatePositions();
    CPoint3D centre = ReadMachinePosition();
    centre.m_dZ = 0.0;
    ApplyHeadOffset(head, centre, 0);
    const double radius = p.m_dLocationPtRadius > 0.0 ? p.m_dLocationPtRadius : 5.0;
    std::vector<CPoint3D> circle;
    circle.reserve(kCircleChords + 1);
    for (int i = 0; i <= kCircleChords; ++i) {
        const double angle = 2.0 * M_PI * i / kCircleChords;
        circle.emplace_back(centre.m_dX + radius * std::cos(angle), centre.m_dY + radius * std::sin(angle),
                            0.0);
    }
    g_bStopRequest = 0;
    if (!CutTestPath(head, circle) || g_bStopRequest) {
        restore();
        return 0;
    }
    if (camera.showCut) {
        std::vector<CPoint3D> axisPath = circle;
        for (CPoint3D& point : axisPath)
            ApplyHeadOffset(head, point, 0);
        camera.showCut(head, axisPath);
    }

    // Gear machines bring the camera's focus onto the material.
    if (p.m_bIsGearMachine) {
        liftBefore = GetAxisPos(3);
        lifted = true;
        const double focus = p.m_dFoucusHeight < 0.0 || p.m_dFoucusHeight > 400.0 ? 0.0 : p.m_dFoucusHeight;
        MoveAxis3To(focus - p.m_dMaterialThickness);
    }

    if (!camera.showHeadCamera()) {
        restore();
        ShowAndLogRunError(kTextCircleTestNeedsCamera);
        return 0;
    }
    double foundX = 0.0, foundY = 0.0;
    int answer = 0;
    {
        // The wait is the card's manual operation, so the test dialog's emergency stop ends it.
        ManualOperationScope manual(*this);
        while (answer != 1 && answer != -2) {
            if (!PollRunMessages(*this) || g_bStopRequest) {
                answer = -3;
                break;
            }
            answer = camera.takeConfirmedCentre(foundX, foundY);
            if (answer == -1)
                ShowAndLogRunError(kTextCircleNotFound);
            if (answer != 1)
                Sleep(100);
        }
    }
    if (answer != 1) {
        if (camera.hideHeadCamera)
            camera.hideHeadCamera();
        restore();
        if (answer == -2)
            WriteLog(GetLangText(kTextCircleTestCancelled).GetString());
        return 0;
    }
    if (camera.hideHeadCamera)
        camera.hideHeadCamera();
    putBackLiftAndSuction();

    const double dx = TruncateToHundredths(foundX - centre.m_dX);
    const double dy = TruncateToHundredths(foundY - centre.m_dY);
    if (head == kLightHead) {
        // The light pointer's offsets are the camera head's; the cutting heads keep their place
        // relative to the camera.
        const double shiftX = -dx - saved.x;
        const double shiftY = -dy - saved.y;
        p.m_dDisToLightX[kCameraHead] = -dx;
        p.m_dDisToLightY[kCameraHead] = -dy;
        for (int h = 0; h < kCameraHead; ++h) {
            p.m_dDisToLightX[h] += shiftX;
            p.m_dDisToLightY[h] += shiftY;
        }
    } else if (router) {
        p.m_deccentricDis_X_router = dx + p.m_dDisToLightX[kCameraHead] - saved.x;
        p.m_deccentricDis_Y_router = dy + p.m_dDisToLightY[kCameraHead] - saved.y;
        p.m_dDisToLightX[offsetHead] = saved.x;
        p.m_dDisToLightY[offsetHead] = saved.y;
    } else {
        p.m_dDisToLightX[head] = dx + p.m_dDisToLightX[kCameraHead];
        p.m_dDisToLightY[head] = dy + p.m_dDisToLightY[kCameraHead];
    }
    SaveParameters();
    AfxMessageBox(GetLangText(kTextMeasured), MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    return 1;
}
