#include <QApplication>

#include "app/AppKeyFilter.h"
#include "app/BasicViewLink.h"
#include "app/RuviRIApp.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "ui/Application.h"
#include "ui/MainFrame.h"
#include "view/GLFormat.h"
#include "view/RuviRIView.h"
#include "vision/camera/CameraDialogInstall.h"

int main(int argc, char** argv) {
    ruviri::InstallDefaultGLFormat();
    QApplication app(argc, argv);
    ruviri::InitApplicationProcess(app);
    ruviri::InitMachineCard();
    // The language texts of the current setting are loaded before the first window, so every
    // window has its captions; the main view takes this over when it exists.
    ruviri::LoadLanguageTexts(g_iLanguage);
    WriteLog(GetLangText(1280));

    CMainFrame frame;
    // The document reaches this frame's view through a basic link until the view takes its requests.
    CBasicViewLink view([&frame] { return CSize(frame.View()->width(), frame.View()->height()); },
                        [&frame] { frame.View()->update(); });
    CRuviRIApp theApp;
    DocumentTemplate documentTemplate;
    documentTemplate.createFrame = [&view](CRuviRIDoc&) { return &view; };
    documentTemplate.showMaximized = [&frame] { frame.showMaximized(); };
    documentTemplate.closeMainWindow = [&frame] { frame.close(); };
    if (!theApp.InitInstance(documentTemplate)) {
        return 1;
    }
    // The one camera window of the main view: created hidden, shown by the runs and the operator.
    InstallCameraDialog();
    CAppKeyFilter keyFilter(theApp);
    ruviri::InstallCardJogHook(theApp);
    const int result = app.exec();
    UninstallCameraDialog();
    theApp.ExitInstance();
    return result;
}
