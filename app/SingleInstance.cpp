#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "base/Log.h"
#include "base/ProgramFolder.h"

namespace {

constexpr char kCloseRequest[] = "WM_CLOSE\n";
constexpr char kCopyDataPrefix[] = "WM_COPYDATA ";

// Local socket names are short on Linux: a hash of the key and the program folder.
QString InstanceName() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray(CSingleInstance::kInstanceKey));
    hash.addData(QByteArray(ruviri::ProgramFolder().c_str()));
    return "ruviri-" + QString::fromLatin1(hash.result().toHex().left(16));
}

}  // namespace

CSingleInstance::CSingleInstance(std::function<void()> closeRequested, QObject* parent)
    : QObject(parent), m_closeRequested(std::move(closeRequested)) {
    const QString name = InstanceName();
    m_strServerName = name;
    m_strLockPath = QDir::temp().filePath(name + ".lock");
}

CSingleInstance::~CSingleInstance() {
    Release();
}

bool CSingleInstance::Acquire(int waitMs) {
    Release();
    m_pLock = std::make_unique<QLockFile>(m_strLockPath);
    // A lock is stale only when its process is gone, never by age.
    m_pLock->setStaleLockTime(0);
    if (m_pLock->tryLock(0)) {
        Listen();
        return false;
    }
    AskRunningInstanceToClose();
    if (!m_pLock->tryLock(waitMs)) {
        WriteLog(" The running instance did not close; this instance starts beside it.");
    }
    Listen();
    return true;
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
    // A socket file left by an instance that crashed would block the name.
    QLocalServer::removeServer(m_strServerName);
    if (!m_pServer->listen(m_strServerName)) {
        WriteLog(" The instance socket could not be opened; a later instance cannot close this one.");
        return;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
}

void CSingleInstance::AskRunningInstanceToClose() {
    QLocalSocket socket;
    socket.connectToServer(m_strServerName);
    if (!socket.waitForConnected(2000)) {
        return;
    }
    socket.write(kCloseRequest);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
}

void CSingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        auto readRequests = [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(2 * kMaxCopyDataBytes + 64);
                if (line == kCloseRequest && m_closeRequested) {
                    m_closeRequested();
                } else if (line.startsWith(kCopyDataPrefix) && line.endsWith('\n') && m_copyData) {
                    m_copyData(QByteArray::fromHex(line.mid(sizeof kCopyDataPrefix - 1).trimmed()));
                }
            }
            // A line without its end within the bound is not a request: drop the connection.
            if (socket->bytesAvailable() > 2 * kMaxCopyDataBytes + 64) {
                socket->abort();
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
