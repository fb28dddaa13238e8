#include <QApplication>

#include "ui/Application.h"
#include "ui/MainWindowShell.h"
#include "view/GLFormat.h"
#include "vision/camera/CameraDialogInstall.h"

int main(int argc, char** argv) {
    ruviri::InstallDefaultGLFormat();
    QApplication app(argc, argv);
    ruviri::InitApplicationProcess(app);
    ruviri::InitMachineCard();

    CMainWindowShell shell;
    if (!shell.Start(QApplication::arguments())) {
        return 1;
    }
    // The one camera window of the main view: created hidden, shown by the runs and the operator.
    InstallCameraDialog();
    const int result = app.exec();
    UninstallCameraDialog();
    shell.Exit();
    return result;
}
