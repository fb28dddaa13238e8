#include "app/SingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include "base/Log.h"
#include "base/ProgramFolder.h"

namespace {

constexpr char kCopyDataPrefix[] = "WM_COPYDATA ";
// The longest line a request can be: a data block in hex and its prefix.
constexpr qint64 kMaxLineBytes = 2 * CSingleInstance::kMaxCopyDataBytes + 64;

// Local socket names are short on Linux: a hash of the key and the program folder.
QString InstanceName() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray(CSingleInstance::kInstanceKey));
    hash.addData(QByteArray(ruviri::ProgramFolder().c_str()));
    return "ruviri-" + QString::fromLatin1(hash.result().toHex().left(16));
}

// Empty when the folder is a real folder of this user that nobody else may enter; else why not.
QString PrivateFolderProblem(const QString& folder) {
    struct stat status {};
    const QByteArray path = QFile::encodeName(folder);
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return "not a folder: " + folder;
    if (status.st_uid != ::geteuid())
        return "the folder belongs to another user: " + folder;
    if ((status.st_mode & 077) != 0)
        return "other users may enter the folder: " + folder;
    return {};
}

// Empty when nothing is at the path or it is this user's own file (not a link); else why not.
QString OwnFileProblem(const QString& file) {
    struct stat status {};
    const QByteArray path = QFile::encodeName(file);
    if (::lstat(path.constData(), &status) != 0)
        return {};
    if (S_ISLNK(status.st_mode))
        return "a link is in the place of: " + file;
    if (status.st_uid != ::geteuid())
        return "the file belongs to another user: " + file;
    return {};
}

}  // namespace

CSingleInstance::CSingleInstance(std::function<bool()> closeRequested, QObject* parent)
    : QObject(parent), m_closeRequested(std::move(closeRequested)) {}

CSingleInstance::~CSingleInstance() {
    Release();
}

bool CSingleInstance::PrepareNames() {
    m_strProblem.clear();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        m_strProblem = "the user has no private runtime folder";
        return false;
    }
    m_strProblem = PrivateFolderProblem(folder);
    if (!m_strProblem.isEmpty())
        return false;
    const QString name = InstanceName();
    m_strLockPath = QDir(folder).filePath(name + ".lock");
    // A full path: the socket file lies in the private folder too, not in the shared /tmp.
    m_strServerName = QDir(folder).filePath(name + ".socket");
    m_strProblem = OwnFileProblem(m_strLockPath);
    if (m_strProblem.isEmpty())
        m_strProblem = OwnFileProblem(m_strServerName);
    return m_strProblem.isEmpty();
}

CSingleInstance::Outcome CSingleInstance::Acquire(int endWaitMs, int answerWaitMs) {
    Release();
    if (!PrepareNames()) {
        WriteLog((" the single-instance guard is off: " + m_strProblem.toStdString()).c_str());
        return Outcome::NoGuard;
    }
    m_pLock = std::make_unique<QLockFile>(m_strLockPath);
    // A lock is stale only when its process is gone, never by age.
    m_pLock->setStaleLockTime(0);
    if (m_pLock->tryLock(0)) {
        Listen();
        return Outcome::Alone;
    }
    if (m_pLock->error() == QLockFile::PermissionError) {
        m_strProblem = "the lock file cannot be written: " + m_strLockPath;
        WriteLog((" the single-instance guard is off: " + m_strProblem.toStdString()).c_str());
        m_pLock.reset();
        return Outcome::NoGuard;
    }
    const Answer answer = AskRunningInstanceToClose(answerWaitMs);
    if (answer == Answer::NoAnswer) {
        WriteLog(" the running instance did not answer the request to close; this instance ends");
        m_pLock.reset();
        return Outcome::NoAnswer;
    }
    if (answer != Answer::Closed) {
        // Running beside it would let each overwrite the other's parameter files.
        if (m_pLock->tryLock(0)) {
            Listen();
            return Outcome::TookOver;
        }
        WriteLog(" the running instance stays; this instance ends");
        m_pLock.reset();
        return Outcome::OtherStayed;
    }
    if (!m_pLock->tryLock(endWaitMs)) {
        WriteLog(" the running instance closed its window but did not end; this instance ends");
        m_pLock.reset();
        return Outcome::OtherStayed;
    }
    Listen();
    return Outcome::TookOver;
}

void CSingleInstance::Release() {
    if (m_pServer != nullptr) {
        m_pServer->close();
        delete m_pServer;
        m_pServer = nullptr;
    }
    if (m_pLock) {
        m_pLock->unlock();
        m_pLock.reset();
    }
}

bool CSingleInstance::HoldsLock() const {
    return m_pLock && m_pLock->isLocked();
}

void CSingleInstance::Listen() {
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by an instance that crashed would block the name; it is ours (checked).
    QLocalServer::removeServer(m_strServerName);
    if (!m_pServer->listen(m_strServerName)) {
        WriteLog(" The instance socket could not be opened; a later instance cannot close this one.");
        return;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
}

CSingleInstance::Answer CSingleInstance::AskRunningInstanceToClose(int answerWaitMs) {
    QLocalSocket socket;
    socket.connectToServer(m_strServerName);
    if (!socket.waitForConnected(2000)) {
        return Answer::Unreachable;
    }
    socket.write(kCloseRequest);
    socket.waitForBytesWritten(2000);
    // The answer comes once the running instance's window has closed or its operator cancelled;
    // that may take a while, but not for ever. A running instance that goes away without
    // answering ends the wait.
    QElapsedTimer waited;
    waited.start();
    QByteArray answer;
    bool gone = false;
    while (!answer.contains('\n') && answer.size() < 64) {
        const qint64 left = answerWaitMs - waited.elapsed();
        if (left <= 0)
            break;
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 1000)))) {
            if (socket.state() != QLocalSocket::ConnectedState) {
                gone = true;
                break;
            }
            continue;
        }
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    if (answer.startsWith(kClosedReply))
        return Answer::Closed;
    if (answer.contains('\n') || gone)
        return Answer::Cancelled;
    return Answer::NoAnswer;
}

bool CSingleInstance::CloseRequested() {
    if (m_closeRequested)
        return m_closeRequested();
    QCoreApplication::quit();
    return true;
}

qint64 CSingleInstance::TakeRequests(const QByteArray& bytes, const std::function<bool()>& onClose,
                                     const std::function<void(const QByteArray&)>& onCopyData,
                                     QByteArray& reply) {
    qint64 used = 0;
    while (used < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', used);
        if (end < 0)
            break;
        const QByteArray line = bytes.mid(used, end + 1 - used);
        if (line.size() > kMaxLineBytes)
            return -1;
        used = end + 1;
        if (line == kCloseRequest) {
            const bool closed = onClose ? onClose() : true;
            reply += closed ? kClosedReply : kCancelledReply;
        } else if (line.startsWith(kCopyDataPrefix) && onCopyData) {
            const QByteArray hex = line.mid(sizeof kCopyDataPrefix - 1).trimmed();
            onCopyData(QByteArray::fromHex(hex));
        }
    }
    // A line without its end within the bound is not a request.
    if (bytes.size() - used > kMaxLineBytes)
        return -1;
    return used;
}

void CSingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        auto pending = std::make_shared<QByteArray>();
        auto readRequests = [this, socket, pending] {
            *pending += socket->readAll();
            QByteArray reply;
            const qint64 used = TakeRequests(
                *pending, [this] { return CloseRequested(); },
                [this](const QByteArray& block) {
                    if (m_copyData)
                        m_copyData(block);
                },
                reply);
            if (used < 0) {
                socket->abort();
                return;
            }
            pending->remove(0, used);
            if (!reply.isEmpty()) {
                // The asking instance waits for this answer before it goes on or ends.
                socket->write(reply);
                socket->waitForBytesWritten(2000);
            }
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, readRequests);
        // The request may have arrived with the connection.
        readRequests();
    }
}

bool CSingleInstance::SendCopyData(const QString& serverName, const QByteArray& block) {
    if (block.size() > kMaxCopyDataBytes) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(2000)) {
        return false;
    }
    socket.write(QByteArray(kCopyDataPrefix) + block.toHex() + "\n");
    const bool written = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return written;
}
