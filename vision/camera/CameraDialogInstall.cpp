/*
 * Connects the camera window to the program: it loads the simulated cameras, sets the pose source
 * and the dialog hooks, and creates, replaces or deletes the one window in g_pCameraDlg.
 */
#include "vision/camera/CameraDialogInstall.h"

#include <QMetaObject>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "machine/NewMotionCard.h"
#include "platform/camsim/Simulation.h"
#include "vision/camera/CameraPoseSource.h"
#include "vision/camera/DialogCamera.h"
#include "vision/camera/DlgCameraRatioSetting.h"
#include "vision/camera/DlgComfirmFirstPtCoord.h"

void InstallCameraDialog() {
    // The cameras of this machine are the simulated ones of the parameter folder's simulation
    // file; they must be there before the window opens the head camera.
    std::vector<std::string> messages;
    ruviri::camsim::Simulation::Instance().LoadConfiguration(ruviri::ProgramFolder() + g_strParameterFolder,
                                                             messages);
    for (const std::string& message : messages)
        WriteLog(message.c_str());
    InstallCameraPoseSource(g_pMotionCard);
    g_pfnRestartCameraDialog = [] { RestartCameraDialog(); };
    g_pfnCreateCameraRatioDialog = CreateCameraRatioDialog;
    g_pfnRunFirstPointDialog = RunFirstPointDialog;
    // A second call keeps the existing window, though it loads the configuration and sets the
    // hooks again.
    if (g_pCameraDlg == nullptr) {
        g_pCameraDlg = new CDialogCamera;
        g_pCameraDlg->hide();
    }
}

void UninstallCameraDialog() {
    if (CDialogCamera* dialog = g_pCameraDlg) {
        // Capture stops while the window still exists, and the global is cleared before the
        // delete, so that it never points to a destroyed window.
        dialog->StopCapture();
        g_pCameraDlg = nullptr;
        delete dialog;
    }
}

void RestartCameraDialog() {
    UninstallCameraDialog();
    auto* dialog = new CDialogCamera;
    g_pCameraDlg = dialog;
    // The preview is queued, so it starts from the event loop after this function has shown the
    // window. With the dialog as context, Qt drops the call if the window is deleted first.
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->OnPreview(); }, Qt::QueuedConnection);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
