#include "dialogs/settings/PlotLink.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "base/LangTable.h"
#include "base/Log.h"
#include "dialogs/settings/PlotLinkProtocol.h"

namespace fs = std::filesystem;

namespace plotlink {

namespace {

void LogLine(const QString& text) {
    WriteLog((" " + text).toUtf8().constData());
}

constexpr int kTextCancel = 229;
// How often the user-interface thread looks whether the wait has ended.
constexpr int kWaitLookMs = 10;

// The process's state letter in /proc/<pid>/stat ("Z" once it has ended), or 0 when it is gone.
char ProcessState(int processId) {
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return 0;
    // The name in parentheses may hold spaces and parentheses: the state follows the last ")".
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size())
        return 0;
    return text[close + 2];
}

}  // namespace

bool ProcessExists(int processId) {
    if (processId <= 0)
        return false;
    const char state = ProcessState(processId);
    return state != 0 && state != 'Z' && state != 'X';
}

bool WaitInTheWindow(const std::function<bool()>& over, const QString& text, QWidget* parent,
                     const QObject* owner) {
    if (over())
        return true;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        while (!over())
            QThread::msleep(kWaitLookMs);
        return true;
    }
    // On the heap and watched: a parent that goes while the window answers takes the progress
    // window with it.
    const QPointer<QProgressDialog> progress =
        new QProgressDialog(text, QString::fromUtf8(GetLangText(kTextCancel).GetString()), 0, 0, parent);
    progress->setObjectName(QStringLiteral("PlotLinkWait"));
    progress->setWindowTitle(text);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->hide();
    bool cancelled = false;
    bool ended = false;
    QEventLoop loop;
    QObject::connect(progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    // The one who waits has gone: nobody is left to take what the wait finds.
    if (owner != nullptr)
        QObject::connect(owner, &QObject::destroyed, &loop, [&] {
            cancelled = true;
            loop.quit();
        });
    QTimer look;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (cancelled || (progress != nullptr && progress->wasCanceled())) {
            cancelled = true;
            loop.quit();
        } else if (over()) {
            ended = true;
            loop.quit();
        } else if (progress != nullptr && !progress->isVisible() && clock.elapsed() >= kWaitWindowDelayMs) {
            progress->show();
        }
    });
    look.start(kWaitLookMs);
    // The loop also ends when the program quits: the wait then counts as cancelled.
    loop.exec();
    delete progress.data();
    return ended && !cancelled;
}

bool WaitBesideTheWindow(const std::function<bool(const std::atomic<bool>& cancelled)>& wait,
                         const QString& text, QWidget* parent, const QObject* owner) {
    // The thread has ended when this returns: a cancel sets the flag, and the join waits for wait
    // to look at it.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
        result = wait(cancelled);
        done = true;
    });
    const bool waited = WaitInTheWindow([&done] { return done.load(); }, text, parent, owner);
    cancelled = !waited;
    worker.join();
    return waited && result;
}

bool IsOwnPlotProcess(int processId, const QString& programPath) {
    if (processId <= 0 || programPath.isEmpty())
        return false;
    const fs::path folder = "/proc/" + std::to_string(processId);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || status.st_uid != ::getuid())
        return false;
    std::error_code error;
    const fs::path exe = fs::read_symlink(folder / "exe", error);
    if (error)
        return false;
    const fs::path program = fs::canonical(fs::path(programPath.toStdString()), error);
    if (error)
        return false;
    return fs::equivalent(exe, program, error) && !error;
}

bool EndPlotProcess(int processId, const QString& programPath, int waitMs) {
    if (!IsOwnPlotProcess(processId, programPath)) {
        LogLine(QStringLiteral("The process %1 is not this user's plot program %2: it is left running")
                    .arg(processId)
                    .arg(programPath));
        return false;
    }
    // The end the plot program has no say in, as when a window-less copy must make way.
    if (::kill(static_cast<pid_t>(processId), SIGKILL) != 0) {
        LogLine(QStringLiteral("The plot program (process %1) could not be ended").arg(processId));
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (ProcessExists(processId)) {
        if (clock.elapsed() > waitMs) {
            LogLine(QStringLiteral("The plot program (process %1) did not end").arg(processId));
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

}  // namespace plotlink

CPlotLinkChannel::CPlotLinkChannel(QObject* parent) : QObject(parent) {}

CPlotLinkChannel::~CPlotLinkChannel() {
    Disconnect();
}

bool CPlotLinkChannel::Connect(qint64 processId, int waitMs, QWidget* parent) {
    Disconnect();
    m_processId = processId;
    const QString name = plotlink::SocketName(processId);
    // Each try connects without blocking; the window's events go on between the looks at it.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QLocalSocket> socket;
    bool connected = false;
    // The tries' sockets belong to this call until one connects: the channel may go meanwhile.
    auto attempt = [&] {
        socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(name);
    };
    attempt();
    QElapsedTimer sinceTry;
    sinceTry.start();
    auto over = [&] {
        if (socket->state() == QLocalSocket::ConnectingState)
            socket->waitForConnected(0);
        if (socket->state() == QLocalSocket::ConnectedState) {
            connected = true;
            return true;
        }
        // A try still connecting is given its 200 ms.
        if (socket->state() == QLocalSocket::ConnectingState && sinceTry.elapsed() < 200)
            return false;
        if (clock.elapsed() >= waitMs || !plotlink::ProcessExists(static_cast<int>(processId)))
            return true;
        if (sinceTry.elapsed() >= 20) {
            attempt();
            sinceTry.restart();
        }
        return false;
    };
    const QPointer<CPlotLinkChannel> alive(this);
    const bool waited = plotlink::WaitInTheWindow(
        over, QString::fromUtf8(GetLangText(plotlink::kTextWaitingForProgram).GetString()), parent, this);
    if (alive == nullptr || !waited || !connected)
        return false;
    socket->setParent(this);
    m_pSocket = socket.release();
    connect(m_pSocket, &QLocalSocket::readyRead, this, [this] { OnReadyRead(); });
    connect(m_pSocket, &QLocalSocket::disconnected, this, [this] { m_buffer.clear(); });
    return true;
}

void CPlotLinkChannel::Disconnect() {
    if (m_pSocket == nullptr)
        return;
    m_pSocket->disconnect(this);
    m_pSocket->abort();
    delete m_pSocket;
    m_pSocket = nullptr;
    m_buffer.clear();
}

bool CPlotLinkChannel::IsConnected() const {
    return m_pSocket != nullptr && m_pSocket->state() == QLocalSocket::ConnectedState;
}

bool CPlotLinkChannel::Send(std::int32_t message, const QByteArray& data) {
    if (!IsConnected())
        return false;
    const QByteArray frame = plotlink::Frame(message, data);
    if (m_pSocket->write(frame) != frame.size())
        return false;
    // Sent, not posted: the caller goes on once the plot program has the whole frame.
    while (m_pSocket->bytesToWrite() > 0)
        if (!m_pSocket->waitForBytesWritten(1000))
            return false;
    return true;
}

void CPlotLinkChannel::OnReadyRead() {
    if (m_pSocket == nullptr)
        return;
    m_buffer += m_pSocket->readAll();
    for (;;) {
        bool ok = true;
        const std::optional<plotlink::Message> message = plotlink::TakeFrame(m_buffer, ok);
        if (!ok) {
            WriteLog(" The plot program sent a frame larger than any it may send: the link was closed");
            QMetaObject::invokeMethod(
                this, [this] { Disconnect(); }, Qt::QueuedConnection);
            return;
        }
        if (!message)
            return;
        if (message->message == plotlink::kMessageCopyData && m_status)
            m_status(message->data);
    }
}
