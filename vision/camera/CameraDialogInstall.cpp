#include "vision/camera/CameraDialogInstall.h"

#include <QMetaObject>

#include "machine/NewMotionCard.h"
#include "vision/camera/CameraPoseSource.h"
#include "vision/camera/DialogCamera.h"

void InstallCameraDialog() {
    InstallCameraPoseSource(g_pMotionCard);
    g_pfnRestartCameraDialog = [] { RestartCameraDialog(); };
    if (g_pCameraDlg == nullptr) {
        g_pCameraDlg = new CDialogCamera;
        g_pCameraDlg->hide();
    }
}

void UninstallCameraDialog() {
    if (CDialogCamera* dialog = g_pCameraDlg) {
        dialog->StopCapture();
        g_pCameraDlg = nullptr;
        delete dialog;
    }
}

void RestartCameraDialog() {
    UninstallCameraDialog();
    auto* dialog = new CDialogCamera;
    g_pCameraDlg = dialog;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->OnPreview(); }, Qt::QueuedConnection);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
