/*
 * Connects the head camera dialog to the card code through hooks and manages the dialog's
 * lifetime. The card side asks for the window, polls for the operator's confirmation and hides the
 * window again; showing and hiding are queued to the dialog's own thread. g_pCameraDlg is the
 * shared state: hooks read it on each call, and queued work compares it again before touching the
 * dialog. Installation loads the simulated cameras before the dialog is created.
 */
#include "dialogs/vision/camera/CameraDialogInstall.h"

#include <QMetaObject>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "platform/camsim/Simulation.h"
#include "vision/camera/CameraPoseSource.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "dialogs/vision/camera/DlgCameraRatioSetting.h"
#include "dialogs/vision/camera/DlgComfirmFirstPtCoord.h"

namespace {

// The kerf a test cut leaves in the simulated material, mm.
constexpr double kKerfMm = 0.3;

}  // namespace

void InstallHeadCameraHooks() {
    ruviri::CardCameraHooks hooks;
    hooks.showHeadCamera = [] {
        CDialogCamera* dialog = g_pCameraDlg;
        if (dialog == nullptr)
            return false;
        // Cleared here and not in the queued call, so a poll made right after this hook returns
        // cannot pick up an answer from an earlier showing.
        dialog->m_bDone = false;
        dialog->m_bClosed = false;
        QMetaObject::invokeMethod(
            dialog,
            [dialog] {
                // The dialog may have been replaced between queueing and running. Only the pointer
                // is compared, so a deleted dialog is not touched.
                if (dialog != g_pCameraDlg)
                    return;
                // Changing a window flag hides a visible window, so show() has to follow it.
                dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
                dialog->OnPreview();
                dialog->show();
                dialog->raise();
                dialog->activateWindow();
            },
            Qt::QueuedConnection);
        return true;
    };
    // Polled by the caller: -2 when there is no dialog or it was closed, 0 while nothing is
    // confirmed, 1 with the offsets in x and y, -1 when they could not be computed. Closing is
    // tested first and so wins over a confirmation.
    hooks.takeConfirmedCentre = [](double& x, double& y) {
        CDialogCamera* dialog = g_pCameraDlg;
        if (dialog == nullptr || dialog->m_bClosed)
            return -2;
        // The exchange reads and clears the flag in one step, so one confirmation is handed out
        // once and the next poll gives 0.
        if (!dialog->m_bDone.exchange(false))
            return 0;
        return dialog->ComputeMoveOffsets(x, y, false, false) ? 1 : -1;
    };
    hooks.hideHeadCamera = [] {
        CDialogCamera* dialog = g_pCameraDlg;
        if (dialog == nullptr)
            return;
        QMetaObject::invokeMethod(
            dialog,
            [dialog] {
                if (dialog != g_pCameraDlg)
                    return;
                dialog->setWindowFlag(Qt::WindowStaysOnTopHint, false);
                dialog->hide();
            },
            Qt::QueuedConnection);
    };
    hooks.showCut = [](int head, const std::vector<CPoint3D>& axisPath) {
        // The simulated tool cuts at its offset from the axes' reference point.
        auto& simulation = ruviri::camsim::Simulation::Instance();
        // With a tool offset of (20, -5), the axis point (100, 50) is cut at (120, 45).
        const cv::Point2d tool = simulation.ToolOffset(head);
        std::vector<cv::Point2d> table;
        table.reserve(axisPath.size());
        for (const CPoint3D& point : axisPath)
            table.emplace_back(point.m_dX + tool.x, point.m_dY + tool.y);
        simulation.AddCut(std::move(table), kKerfMm, false);
    };
    ruviri::SetCardCameraHooks(std::move(hooks));
}

void InstallCameraDialog(CNewMotionCard& card) {
    // The cameras of this machine are the simulated ones of the parameter folder's simulation
    // file; they must be there before the window opens the head camera.
    std::vector<std::string> messages;
    ruviri::camsim::Simulation::Instance().LoadConfiguration(ruviri::ProgramFolder() + g_strParameterFolder,
                                                             messages);
    for (const std::string& message : messages)
        WriteLog(message.c_str());
    InstallCameraPoseSource(&card);
    InstallHeadCameraHooks();
    // The lambda holds card by reference, so card must outlive this function pointer's use.
    g_pfnRestartCameraDialog = [&card] { RestartCameraDialog(card); };
    g_pfnCreateCameraRatioDialog = CreateCameraRatioDialog;
    g_pfnRunFirstPointDialog = RunFirstPointDialog;
    // A repeated install keeps the existing dialog and renews only the configuration and the
    // hooks.
    if (g_pCameraDlg == nullptr) {
        g_pCameraDlg = new CDialogCamera(card);
        g_pCameraDlg->hide();
    }
}

// The order matters: the hooks are emptied first so no new request comes through them, capture is
// stopped while the dialog is whole, and the global is nulled before the delete so that queued
// calls and hook callers do not find a dying dialog. Without a dialog only the hooks are emptied.
void UninstallCameraDialog() {
    ruviri::SetCardCameraHooks({});
    if (CDialogCamera* dialog = g_pCameraDlg) {
        dialog->StopCapture();
        g_pCameraDlg = nullptr;
        delete dialog;
    }
}

void RestartCameraDialog(CNewMotionCard& card) {
    // The old dialog is stopped and deleted before the new one is built, so the two never exist
    // together.
    UninstallCameraDialog();
    auto* dialog = new CDialogCamera(card);
    g_pCameraDlg = dialog;
    // Queued, so the preview starts from the event loop, after the window has been shown and
    // raised below.
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->OnPreview(); }, Qt::QueuedConnection);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
