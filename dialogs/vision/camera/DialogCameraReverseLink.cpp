#include "dialogs/vision/camera/DialogCameraReverseLink.h"

#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "machine/card/io/CardCameraRegistration.h"
#include "platform/win/TimeSource.h"
#include "view/RuviRIView.h"
#include "dialogs/vision/calibration/DlgReverseCapture.h"
#include "dialogs/vision/camera/DialogCamera.h"

namespace {

constexpr int kWindowWaitSteps = 500;
constexpr std::uint32_t kWindowWaitStepMs = 10;

// Runs the work on the window's thread and returns when it is done (or after a few seconds, when
// the window went before it could): the cutting thread needs the capture running before it looks
// for an edge. The wait sleeps, so a simulated clock goes on while the window thread works.
void OnWindowThread(QObject* window, std::function<void()> work) {
    if (QThread::currentThread() == window->thread()) {
        work();
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(
        window,
        [work = std::move(work), done] {
            work();
            *done = true;
        },
        Qt::QueuedConnection);
    for (int wait = 0; wait < kWindowWaitSteps && !*done; ++wait)
        Sleep(kWindowWaitStepMs);
}

void ShowOnTop(QWidget* window, bool onTop) {
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (onTop) {
        window->show();
        window->raise();
        window->activateWindow();
    } else {
        window->hide();
    }
}

}  // namespace

void InstallReverseCaptureLinks() {
    ViewWindowHooks viewHooks;
    viewHooks.createReverseCutCapture = [](QWidget* parent) -> QObject* {
        auto* window = new CDlgReverseCpature(parent);
        window->hide();
        return window;
    };
    SetViewWindowHooks(std::move(viewHooks));

    ruviri::CardRegistrationHooks hooks;
    hooks.showCamera = [] {
        CDialogCamera* camera = g_pCameraDlg;
        if (camera == nullptr)
            return false;
        camera->m_bReached = false;
        camera->m_bDone = false;
        camera->m_bClosed = false;
        OnWindowThread(camera, [camera] {
            if (!camera->CaptureThreadRuns())
                camera->OnPreview();
            ShowOnTop(camera, true);
        });
        return true;
    };
    hooks.hideCamera = [] {
        if (CDialogCamera* camera = g_pCameraDlg)
            QMetaObject::invokeMethod(
                camera, [camera] { ShowOnTop(camera, false); }, Qt::QueuedConnection);
    };
    hooks.pollCamera = [] {
        CDialogCamera* camera = g_pCameraDlg;
        if (camera == nullptr || camera->m_bClosed.exchange(false))
            return -1;
        if (camera->m_bReached.exchange(false))
            return 1;
        // "Done" stays set: the mark search takes the camera's position as the first mark.
        return camera->m_bDone.load() ? 1 : 0;
    };
    hooks.resetRatio = [] {
        if (CDialogCamera* camera = g_pCameraDlg)
            camera->CalcDefaultRatio();
    };
    hooks.setRatio = [](double mode) {
        if (CDialogCamera* camera = g_pCameraDlg)
            camera->CalcRatio(mode);
    };
    hooks.expectedFirstMark = [](CPoint3D& point) {
        CDialogCamera* camera = g_pCameraDlg;
        const CDot* mark = camera != nullptr ? camera->GetFirstExpectedMark() : nullptr;
        if (mark == nullptr)
            return false;
        point = CPoint3D(mark->m_dX, mark->m_dY, 0.0);
        return true;
    };
    hooks.storedFirstMark = [](CPoint3D& point) {
        CDialogCamera* camera = g_pCameraDlg;
        if (camera == nullptr || camera->m_pFirstPoint == nullptr)
            return false;
        point = CPoint3D(camera->m_pFirstPoint->m_dX, camera->m_pFirstPoint->m_dY, 0.0);
        return true;
    };
    // The camera keeps no reference position of its own: the first mark is reached by the stored
    // position, from where the head stands, or by the operator.
    hooks.referencePosition = [](CPoint3D&) { return false; };
    hooks.searchStep = [] {
        CDialogCamera* camera = g_pCameraDlg;
        double x = 0, y = 0;
        return camera != nullptr && camera->ComputeMoveOffsets(x, y, false, false);
    };
    hooks.marksFound = [] {
        CDialogCamera* camera = g_pCameraDlg;
        return camera != nullptr && (camera->m_bMarkFound.load() || camera->m_bDone.load());
    };
    // The marks found before the move are forgotten; the mark in view stays for the evaluation.
    hooks.resetMarks = [] {
        if (CDialogCamera* camera = g_pCameraDlg) {
            for (CDot* dot : camera->m_vecFoundMarks)
                delete dot;
            camera->m_vecFoundMarks.clear();
        }
    };
    hooks.prepareMarks = [](int) {
        CDialogCamera* camera = g_pCameraDlg;
        return camera != nullptr && camera->LocateMarks();
    };
    hooks.evaluateMarks = [](bool reuse, bool option, std::vector<CDot>& corners) {
        CDialogCamera* camera = g_pCameraDlg;
        if (camera == nullptr)
            return false;
        const bool keepFound = reuse && !camera->m_vecFoundMarks.empty() &&
                               camera->m_vecFoundMarks.size() == camera->m_vecExpectedMarks.size();
        if (!keepFound && !option && !camera->SearchMarks())
            return false;
        if (!camera->FitMarkTransform(option))
            return false;
        for (CDot& corner : corners)
            if (!camera->TransformMarkPoint(corner))
                return false;
        return camera->ApplyMarkTransform(false);
    };
    hooks.restoreJob = [] {
        if (CDialogCamera* camera = g_pCameraDlg)
            camera->RestoreJobOriginals();
    };
    hooks.captureSheetEdges = [](bool reverse) {
        CDialogCamera* camera = g_pCameraDlg;
        if (camera == nullptr)
            return false;
        const bool captured = camera->CaptureSheetEdges(reverse, false);
        camera->m_bEdgeMode = 0;
        return captured;
    };
    hooks.fitAndApplyReverse = [] {
        CDialogCamera* camera = g_pCameraDlg;
        return camera != nullptr && camera->FitReverseTransform() && camera->ApplyReverseTransform();
    };
    hooks.setReverseReference = [](double x, double y) {
        CDialogCamera* camera = g_pCameraDlg;
        if (camera == nullptr)
            return false;
        camera->SaveJobOriginals();
        return camera->SetReverseReferencePoints(x, y);
    };
    hooks.sheetCorner = [](CDot& corner) {
        CDialogCamera* camera = g_pCameraDlg;
        return camera != nullptr && camera->GetSheetCorner(corner);
    };
    hooks.clearComputedFront = [] {
        if (CDialogCamera* camera = g_pCameraDlg)
            camera->m_bFrontPtsComputed = false;
    };
    hooks.showCapturePanel = [](bool reverse) {
        CDlgReverseCpature* window = ReverseCaptureWindow();
        if (window == nullptr)
            return false;
        window->m_bConfirmed = false;
        window->m_bCancelled = false;
        OnWindowThread(window, [window, reverse] {
            window->SetSide(reverse ? 1 : 0);
            ShowOnTop(window, true);
        });
        return true;
    };
    hooks.pollCapturePanel = [] {
        CDlgReverseCpature* window = ReverseCaptureWindow();
        if (window == nullptr || window->m_bCancelled.exchange(false))
            return -1;
        return window->m_bConfirmed.exchange(false) ? 1 : 0;
    };
    hooks.closeCapturePanel = [] {
        if (CDlgReverseCpature* window = ReverseCaptureWindow())
            QMetaObject::invokeMethod(
                window, [window] { ShowOnTop(window, false); }, Qt::QueuedConnection);
    };
    ruviri::SetCardRegistrationHooks(std::move(hooks));
}

void UninstallReverseCaptureLinks() {
    ruviri::SetCardRegistrationHooks({});
}
