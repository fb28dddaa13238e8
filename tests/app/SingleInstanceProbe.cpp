// Takes the single instance of its program folder (RUVIRI_HOME) and runs until a later instance
// asks it to close. Reports to the status file named by its argument: "running other=<0|1>
// lock=<0|1>" once it runs, "closed" when it ends.
#include <QCoreApplication>
#include <QFile>

#include "app/SingleInstance.h"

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
    CSingleInstance instance([&app] { app.quit(); });
    const bool other = instance.Acquire(10000);
    Report(status, QByteArray("running other=") + (other ? "1" : "0") +
                       " lock=" + (instance.HoldsLock() ? "1" : "0"));
    const int result = app.exec();
    instance.Release();
    Report(status, "closed");
    return result;
}
