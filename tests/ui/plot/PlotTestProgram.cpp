// A small plot program for the tests of the plot link, never installed: the tests copy it to
// "Plot/Zerna.exe" of their program folder. It listens on the link's socket, opens a window
// (not with "--no-window"; RUVIRI_TEST_PLOT_WINDOW_DELAY_MS shows it that late), writes every frame it
// receives to "journal.txt" beside itself and answers the attach notice and each command with a status block:
// X 12.5, Y 34.25 (0 and 0 after a reset) and link state 1 after a start, 0 otherwise. With
// RUVIRI_TEST_PLOT_SHORT_STATUS set it sends an 8-byte block before the first status block.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtEndian>
#include <memory>

#include "dialogs/settings/PlotLinkProtocol.h"

namespace {

struct State {
    double x = 12.5;
    double y = 34.25;
    int linkState = 0;
    bool shortBlockPending = false;
    QLabel* label = nullptr;
};

void Journal(std::int32_t message, const QByteArray& data) {
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/journal.txt"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QByteArray::number(message) + ' ' + data.toHex() + '\n');
}

void Answer(QLocalSocket& socket, State& state, const plotlink::Message& message) {
    Journal(message.message, message.data);
    if (message.message == plotlink::kMessageCopyData &&
        message.data.size() == plotlink::kCommandRecordSize) {
        const auto code = qFromLittleEndian<std::int32_t>(message.data.constData());
        state.linkState = code == plotlink::kCommandStart ? 1 : 0;
        if (code == plotlink::kCommandReset)
            state.x = state.y = 0.0;
        if (state.label != nullptr)
            state.label->setText(QStringLiteral("Command %1").arg(code));
    } else if (message.message != plotlink::kMessageAttach) {
        return;
    }
    if (state.shortBlockPending) {
        state.shortBlockPending = false;
        socket.write(plotlink::Frame(plotlink::kMessageCopyData, QByteArray(8, '\x01')));
    }
    socket.write(plotlink::Frame(plotlink::kMessageCopyData,
                                 plotlink::StatusBlock(state.x, state.y, state.linkState)));
    socket.flush();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    State state;
    state.shortBlockPending = qEnvironmentVariableIsSet("RUVIRI_TEST_PLOT_SHORT_STATUS");
    QLocalServer server;
    const QString name = plotlink::SocketName(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(name))
        return 2;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, &state] {
                *buffer += socket->readAll();
                bool ok = true;
                while (const auto message = plotlink::TakeFrame(*buffer, ok))
                    Answer(*socket, state, *message);
                if (!ok)
                    socket->abort();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    std::unique_ptr<QWidget> window;
    if (!application.arguments().contains(QStringLiteral("--no-window"))) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Plot test program"));
        window->setStyleSheet(QStringLiteral("background: #2060a0; color: white; font-size: 24px"));
        auto* layout = new QVBoxLayout(window.get());
        state.label = new QLabel(QStringLiteral("Plot test program: waiting"), window.get());
        layout->addWidget(state.label);
        window->resize(400, 300);
        // RUVIRI_TEST_PLOT_WINDOW_DELAY_MS: the window shows that late, as a slow start's does.
        const int delay = qEnvironmentVariableIntValue("RUVIRI_TEST_PLOT_WINDOW_DELAY_MS");
        if (delay > 0)
            QTimer::singleShot(delay, window.get(), [&window] { window->show(); });
        else
            window->show();
    }
    return application.exec();
}
