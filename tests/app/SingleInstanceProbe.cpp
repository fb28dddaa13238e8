// Starts as the application does (the single instance of its program folder, RUVIRI_HOME, with its
// document) and runs until a later instance asks it to close. Reports to the status file named by
// its argument: "running" once it runs, "closed" when it ends.
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include "app/RuviRIApp.h"
#include "app/document/BasicViewLink.h"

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
    // A second argument "cancel" makes this one answer close requests as an operator who cancelled.
    const bool cancel = argc > 2 && QByteArray(argv[2]) == "cancel";
    documentTemplate.closeMainWindow = [&app, cancel, status] {
        if (cancel) {
            Report(status, "cancelled");
            return false;
        }
        app.quit();
        return true;
    };
    if (!theApp.InitInstance(documentTemplate)) {
        Report(status, "ended");
        return 3;
    }
    Report(status, "running");
    const int result = app.exec();
    // What the program writes at its close (the parameter files) comes before the lock goes: a
    // later instance must not start before this line.
    QThread::msleep(300);
    Report(status, "closed");
    theApp.ExitInstance();
    return result;
}
