// A stand-in for the outside vision module: a program that runs without arguments until it is
// ended. Unless RUVIRI_STUB_NO_WINDOW is set it shows one top-level window and writes
// "<process id> <window id>" to the file RUVIRI_STUB_WINDOW_FILE names (what the X11 window lookup
// of the application would find).
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (std::getenv("RUVIRI_STUB_NO_WINDOW") != nullptr)
        return app.exec();
    QLabel window("vision module stub");
    window.setStyleSheet("background: rgb(40, 160, 60); color: white; font-size: 24px;");
    window.resize(320, 200);
    window.show();
    QTimer::singleShot(200, [&window] {
        if (const char* file = std::getenv("RUVIRI_STUB_WINDOW_FILE")) {
            QFile out(QString::fromUtf8(file) + ".part");
            if (out.open(QIODevice::WriteOnly)) {
                out.write(QByteArray::number(static_cast<qint64>(::getpid())) + " " +
                          QByteArray::number(static_cast<qulonglong>(window.winId())));
                out.close();
                // Renamed whole, so the reader never sees half a line.
                QFile::rename(QString::fromUtf8(file) + ".part",
                              QString::fromUtf8(file) + "." + QString::number(::getpid()));
            }
        }
    });
    return app.exec();
}
