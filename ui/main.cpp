#include <QApplication>

#include "app/AppKeyFilter.h"
#include "app/RuviRIApp.h"
#include "app/RuviRIDoc.h"
#include "app/SingleInstance.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/LibraryFileNotes.h"
#include "machine/NewMotionCard.h"
#include "machine/StartUpChecks.h"
#include "platform/mfc/MessageBox.h"
#include "ui/Application.h"
#include "ui/MainFrame.h"
#include "view/GLFormat.h"
#include "view/RuviRIView.h"
#include "vision/calibration/TopCameraHooks.h"
#include "vision/camera/CameraDialogInstall.h"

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

    // The main view opens the card and loads the language texts of the setting.
    CMainFrame frame;
    CRuviRIApp theApp;
    theApp.AdoptSingleInstance(std::move(instance));
    DocumentTemplate documentTemplate;
    documentTemplate.createFrame = [&frame](CRuviRIDoc&) -> CDocViewLink* { return frame.View(); };
    documentTemplate.showMaximized = [&frame] { frame.showMaximized(); };
    documentTemplate.closeMainWindow = [&frame] { return frame.close(); };
    if (!theApp.InitInstance(documentTemplate)) {
        return 1;
    }
    CRuviRIDoc* document = theApp.GetDocument();
    frame.SetDocumentCommandHandler([document](unsigned id) { return document->OnCmdMsg(id) != FALSE; });
    frame.SetApplicationCommandHandler([&theApp](unsigned id) { return theApp.OnCmdMsg(id) != FALSE; });
    theApp.SetCommandSink(&frame);
    // The top camera's calibration selects the job and starts the cut through the command routing.
    TopCameraHooks& topCamera = GetTopCameraHooks();
    topCamera.sendMainWindowCommand = [&theApp](unsigned id) {
        theApp.SendCommand(CommandTarget::MainFrame, id);
    };
    topCamera.sendBottomPanelCommand = [&theApp](unsigned id) {
        theApp.SendCommand(CommandTarget::BottomPanel, id);
    };
    if (CSingleInstance* instance = theApp.GetSingleInstance()) {
        instance->SetCopyDataHandler([&frame](const QByteArray& block) { frame.OnCopyData(block); });
    }
    // The one camera window of the main view: created hidden, shown by the runs and the operator.
    InstallCameraDialog();
    CAppKeyFilter keyFilter(theApp);
    ruviri::InstallCardJogHook(theApp);
    const int result = app.exec();
    UninstallCameraDialog();
    // The parameter files are written before the instance lock goes.
    card.Close();
    theApp.ExitInstance();
    return result;
}
