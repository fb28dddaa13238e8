#include "dialogs/settings/PlotLink.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "base/Log.h"
#include "dialogs/settings/PlotLinkProtocol.h"

namespace fs = std::filesystem;

namespace plotlink {

namespace {

void LogLine(const QString& text) {
    WriteLog((" " + text).toUtf8().constData());
}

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

bool CPlotLinkChannel::Connect(qint64 processId, int waitMs) {
    Disconnect();
    m_processId = processId;
    const QString name = plotlink::SocketName(processId);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        auto* socket = new QLocalSocket(this);
        socket->connectToServer(name);
        if (socket->waitForConnected(200)) {
            m_pSocket = socket;
            break;
        }
        delete socket;
        if (clock.elapsed() >= waitMs || !plotlink::ProcessExists(static_cast<int>(processId)))
            return false;
        QThread::msleep(20);
    }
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
