// Starts as the application does (the single instance of its program folder, RUVIRI_HOME, with its
// document) and runs until a later instance asks it to close. Reports to the status file named by
// its argument: "running" once it runs, "closed" when it ends.
#include <QCoreApplication>
#include <QFile>

#include "app/BasicViewLink.h"
#include "app/RuviRIApp.h"

namespace {

void Report(const QString& path, const QByteArray& line) {
    QFile file(path);
    if (file.open(QIODevice::Append)) {
        file.write(line + "\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    const QString status = QString::fromLocal8Bit(argv[1]);
    CBasicViewLink view([] { return CSize(800, 600); });
    CRuviRIApp theApp;
    DocumentTemplate documentTemplate;
    documentTemplate.createFrame = [&view](CRuviRIDoc&) { return &view; };
    documentTemplate.closeMainWindow = [&app] {
        app.quit();
        return true;
    };
    if (!theApp.InitInstance(documentTemplate)) {
        return 3;
    }
    Report(status, "running");
    const int result = app.exec();
    theApp.ExitInstance();
    Report(status, "closed");
    return result;
}
