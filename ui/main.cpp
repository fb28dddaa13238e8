#include <QApplication>

#include "ui/Application.h"
#include "ui/MainFrame.h"
#include "view/GLFormat.h"

int main(int argc, char** argv) {
    ruviri::InstallDefaultGLFormat();
    QApplication app(argc, argv);
    ruviri::InitApplicationProcess(app);

    CMainFrame frame;
    frame.show();
    return app.exec();
}
