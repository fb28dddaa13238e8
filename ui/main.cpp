#include <QApplication>

#include "base/LangTable.h"
#include "base/Log.h"
#include "ui/Application.h"
#include "ui/MainFrame.h"
#include "view/GLFormat.h"

int main(int argc, char** argv) {
    ruviri::InstallDefaultGLFormat();
    QApplication app(argc, argv);
    ruviri::InitApplicationProcess(app);
    // The language texts of the current setting are loaded before the first window, so every
    // window has its captions; the main view takes this over when it exists.
    ruviri::LoadLanguageTexts(g_iLanguage);
    WriteLog(GetLangText(1280));

    CMainFrame frame;
    frame.show();
    return app.exec();
}
