#include <QApplication>

#include "app/SingleInstance.h"
#include "machine/StartUpChecks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"
#include "ui/Application.h"
#include "ui/MainWindowShell.h"
#include "view/GLFormat.h"
#include "dialogs/vision/camera/CameraDialogInstall.h"

int main(int argc, char** argv) {
    ruviri::InstallDefaultGLFormat();
    QApplication app(argc, argv);
    ruviri::InitApplicationProcess(app);
    // One copy per program folder, before any file is read: a running copy is asked to close and
    // has ended (its files written) before this one goes on; when it stays, this one ends.
    auto instance = std::make_unique<CSingleInstance>();
    switch (instance->Acquire()) {
        case CSingleInstance::Outcome::OtherStayed:
            AfxMessageBox(ruviri::TextOrBuiltin(2838).c_str(), MB_ICONWARNING);
            return 0;
        case CSingleInstance::Outcome::NoAnswer:
            AfxMessageBox(ruviri::TextOrBuiltin(2829).c_str(), MB_ICONWARNING);
            return 0;
        case CSingleInstance::Outcome::NoGuard:
            AfxMessageBox(
                (ruviri::TextOrBuiltin(2839) + "\n" + instance->GuardProblem().toStdString()).c_str(),
                MB_ICONWARNING);
            break;
        default:
            break;
    }
    ruviri::TidyProgramFolder();
    CNewMotionCard& card = ruviri::InitMachineCard();

    CMainWindowShell shell;
    if (!shell.Start(QApplication::arguments(), std::move(instance))) {
        return 1;
    }
    // The one camera window of the main view: created hidden, shown by the runs and the operator.
    InstallCameraDialog(card);
    const int result = app.exec();
    UninstallCameraDialog();
    // The parameter files are written before the instance lock goes.
    card.Close();
    shell.Exit();
    return result;
}
