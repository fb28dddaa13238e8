/*
 * Carries a device link over Qt sockets behind an interface of Windows-style codes and notices. An
 * iSocket is a TCP client, a TCP listener or a UDP endpoint: Create makes the socket, then Connect
 * or Listen decides the role of a stream. Each connection the listener accepts is wrapped in an
 * nSocket, which waits in a pending list until AddConnection moves it to the listed ones. Arriving
 * data is announced to the owner by a notice, and the owner answers with a receive call that takes
 * one portion and announces the rest. Link and connection changes also go to the panel through
 * OnLinkMessage.
 */
#include "serial/core/iSocket.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cerrno>
#include <iterator>

#include "base/LangFormat.h"
#include "base/Log.h"
#include "platform/mfc/MessageBox.h"
#include "serial/core/UcomBase.h"

namespace {

// The most bytes one receive call takes from a stream; what remains is announced by another
// notice. It is also the size limit for a single datagram.
constexpr qint64 kReadLimit = 4086;
constexpr int kConnectTimeoutMs = 10000;
constexpr std::size_t kDatagramQueueLimit = 256;
// What Qt may read ahead of the owner on a connection: beyond it the peer waits (the kernel's flow
// control), so a peer that streams faster than the owner reads cannot fill the memory.
constexpr qint64 kSocketReadAhead = 256 * 1024;

constexpr int kTextReadError = 3063;
constexpr int kTextConnectFailed = 3064;
constexpr int kTextUnknownCode = 3076;

// The Windows socket code of a Qt socket error; errors without one keep the system's code.
int WinsockCodeOf(QAbstractSocket::SocketError error, int systemCode) {
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return kWsaConnRefused;
        case QAbstractSocket::SocketTimeoutError:
            return kWsaTimedOut;
        // The numbers returned here are looked up again by ConnectFailReason: a NetworkError
        // becomes 10051, the sixth entry of its table, and so text 3065 + 5 = 3070.
        case QAbstractSocket::NetworkError:
            return 10051;
        case QAbstractSocket::AddressInUseError:
            return 10048;
        case QAbstractSocket::SocketAddressNotAvailableError:
            return 10049;
        case QAbstractSocket::HostNotFoundError:
            return 10014;
        default:
            return systemCode != 0 ? systemCode : static_cast<int>(error);
    }
}

// UnknownSocketError is also what a Qt socket reports before any error was recorded, so
// ReadOnClosed gives 0 for a closed socket without an error.
bool IsPeerClose(QAbstractSocket::SocketError error) {
    // Qt reads a reset by the peer as its close as well.
    return error == QAbstractSocket::RemoteHostClosedError || error == QAbstractSocket::UnknownSocketError;
}

// A connected socket that fails: the read error's box once for the link, however many notices were
// queued, shown after the socket's own handler has returned.
void ReportReadError(QAbstractSocket::SocketError error, bool& shown) {
    if (IsPeerClose(error) || shown)
        return;
    // Set before the box is scheduled, so that a second error arriving in the meantime does not
    // schedule another. The timer hangs on the application and captures nothing, so the box still
    // appears if the link is deleted first.
    shown = true;
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [] { AfxMessageBox(ruviri::FormatLangText(kTextReadError)); });
}

// A read on a closed socket: 0 when the peer closed it, -1 when it failed.
int ReadOnClosed(QAbstractSocket* socket, bool& shown) {
    const QAbstractSocket::SocketError error = socket->error();
    if (IsPeerClose(error))
        return 0;
    ReportReadError(error, shown);
    return -1;
}

}  // namespace

CString ConnectFailReason(int code) {
    // The reasons in the order of their texts.
    static constexpr int kCodes[] = {10014, 10022, 10039, 10048, 10049, 10051,
                                     10055, 10056, 10057, 10060, 10061};
    constexpr int kFirstReasonText = 3065;
    constexpr int kNotConnected = 10057;
    for (int i = 0; i < static_cast<int>(std::size(kCodes)); ++i) {
        // The position in the table selects the text, so codes and texts must stay in step. Code
        // 10061 is at index 10 and gives text 3075; a code missing from the table falls through to
        // the text that shows the number itself.
        if (kCodes[i] != code)
            continue;
        CString text = ruviri::FormatLangText(kFirstReasonText + i);
        // This reason has always ended its box with a line break.
        if (code == kNotConnected)
            text += "\n";
        return text;
    }
    return ruviri::FormatLangText(kTextUnknownCode, code);
}

// ---- nSocket ----

nSocket::nSocket(ISocketPanel* panel, LinkNoticeTarget* notify) : m_hPanel(panel), m_hNotify(notify) {}

nSocket::~nSocket() {
    // OnAccept removed the socket's parent, so this object is responsible for its deletion. The
    // handlers capture this, which is why they are disconnected before abort can emit anything.
    if (m_pSocket != nullptr) {
        // May run inside one of the socket's own signals: cut it loose and let Qt delete it.
        QObject::disconnect(m_pSocket, nullptr, nullptr, nullptr);
        m_pSocket->abort();
        m_pSocket->deleteLater();
    }
}

void nSocket::Attach(QTcpSocket* socket) {
    m_pSocket = socket;
    socket->setReadBufferSize(kSocketReadAhead);
    QObject::connect(socket, &QTcpSocket::readyRead, [this] { OnReceive(); });
    QObject::connect(socket, &QTcpSocket::disconnected, [this] { OnClose(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        ReportReadError(error, m_bReadErrorShown);
    });
    // The first writable notice of a fresh connection: right after the accept returns.
    QTimer::singleShot(0, socket, [this, alive = std::weak_ptr<bool>(m_alive)] {
        // The socket can outlive this object, because the destructor leaves its deletion to the
        // event loop. A live socket therefore does not prove that this is still valid; the weak
        // pointer does.
        if (!alive.expired())
            OnSend();
    });
}

void nSocket::UpdatePeerName() {
    if (m_pSocket != nullptr)
        m_strPeer.Format("%s:%d", m_pSocket->peerAddress().toString().toUtf8().constData(),
                         static_cast<int>(m_pSocket->peerPort()));
}

void nSocket::NotifyPanel(bool open) {
    if (m_hPanel != nullptr)
        m_hPanel->OnLinkMessage(open ? kPanelClientOpen : kPanelClientClosed, m_nSerial);
}

// At most one data notice is outstanding per connection. ReceiveText clears the flag, so the owner
// has to answer a notice with a read or later data stays unannounced. The serial number lets it
// find the connection through FindConnection.
void nSocket::PostDataNotice() {
    if (m_bNoticeQueued)
        return;
    m_bNoticeQueued = true;
    PostLinkNotice(m_hNotify, kNoticeClientData, m_nSerial);
}

void nSocket::OnReceive() {
    PostDataNotice();
}

// Runs once from the timer set in Attach. The peer name is filled in before the panel is told, so
// the panel can already show it.
void nSocket::OnSend() {
    TRACE("Frist Sub Send\n");
    UpdatePeerName();
    NotifyPanel(true);
}

// Can run twice for one close: first from the disconnected signal while bytes are still unread,
// then from ReceiveText after the last of them was taken.
void nSocket::OnClose() {
    // Bytes that came before the close still reach the owner; the panel hears of the close once
    // they are taken.
    if (m_pSocket != nullptr && m_pSocket->bytesAvailable() > 0) {
        m_bPeerClosed = true;
        PostDataNotice();
        return;
    }
    if (m_bClosedNotified)
        return;
    // Set before the call, since this object may be gone when NotifyPanel returns; no member may
    // be touched after it.
    m_bClosedNotified = true;
    NotifyPanel(false);  // the panel deletes this connection
}

// Returns the number of bytes taken, 0 after a close by the peer, or -1 when nothing is waiting or
// the link failed. With 10000 bytes buffered, three calls return 4086, 4086 and 1828, the first
// two each posting a notice for the next.
int nSocket::ReceiveText(CString& text) {
    // Cleared first, otherwise the PostDataNotice below would find the flag set and post nothing.
    m_bNoticeQueued = false;
    if (m_pSocket == nullptr)
        return -1;
    if (m_pSocket->bytesAvailable() > 0) {
        const QByteArray bytes = m_pSocket->read(kReadLimit);
        text = CString(bytes.constData(), static_cast<int>(bytes.size()));
        if (m_pSocket->bytesAvailable() > 0)
            PostDataNotice();
        else if (m_bPeerClosed)
            QTimer::singleShot(0, m_pSocket, [this, alive = std::weak_ptr<bool>(m_alive)] {
                // The close is handled from the event loop rather than directly, because the panel
                // deletes this connection in response and the call above still has to return its
                // bytes.
                if (!alive.expired())
                    OnClose();
            });
        return static_cast<int>(bytes.size());
    }
    if (m_pSocket->state() == QAbstractSocket::ConnectedState)
        return -1;  // would block
    return ReadOnClosed(m_pSocket, m_bReadErrorShown);
}

int nSocket::Send(const CString& text) {
    if (m_pSocket == nullptr || m_pSocket->state() != QAbstractSocket::ConnectedState)
        return -1;
    // The result counts bytes accepted into Qt's write buffer, not bytes the peer has received.
    // The explicit length keeps zero bytes in the data.
    return static_cast<int>(m_pSocket->write(text.GetString(), text.GetLength()));
}

void nSocket::Close() {
    // Closed by the server: no close notice comes back from the connection.
    m_bClosedNotified = true;
    if (m_pSocket != nullptr) {
        // abort discards whatever is still waiting to be written. The pointer stays set so that
        // the destructor can delete the socket.
        QObject::disconnect(m_pSocket, nullptr, nullptr, nullptr);
        m_pSocket->abort();
    }
}

// ---- iSocket ----

iSocket::iSocket() {
    m_connectTimer.setSingleShot(true);
    // A timeout ends the attempt through OnConnect like any other failure, so the owner sees one
    // kind of result.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_pTcp != nullptr)
            m_pTcp->abort();
        OnConnect(kWsaTimedOut);
    });
}

// Neither call informs the owner or the panel, so destroying the link produces no closed notice.
iSocket::~iSocket() {
    CloseAllConnections();
    Close();
}

void iSocket::SetWindows(ISocketPanel* panel, LinkNoticeTarget* notify) {
    m_hPanel = panel;
    m_hNotify = notify;
}

// The state is stored before anyone is told, so a panel that asks from inside OnLinkMessage sees
// the new value.
void iSocket::SetLinkState(BOOL linked) {
    m_bLinked = linked ? 1 : 0;
    PostLinkNotice(m_hNotify, linked ? kNoticeNetOpened : kNoticeNetClosed, 0);
    if (m_hPanel != nullptr)
        m_hPanel->OnLinkMessage(linked ? kPanelLinkUp : kPanelLinkDown, 0);
}

// Closes the previous sockets and resets the per-link state, but leaves accepted connections and
// the peer set by SetPeer in place. A datagram socket is bound here; for a stream the port is
// merely remembered for Listen.
BOOL iSocket::Create(UINT port, int type) {
    Close();
    m_nType = type;
    m_nLocalPort = port;
    m_nLastError = 0;
    m_bNoticeQueued = false;
    m_bPeerClosed = false;
    m_bReadErrorShown = false;
    m_datagrams.clear();
    m_nDroppedDatagrams = 0;
    if (type == kSockDgram) {
        m_pUdp = new QUdpSocket(this);
        if (!m_pUdp->bind(QHostAddress::AnyIPv4, static_cast<quint16>(port),
                          QAbstractSocket::DontShareAddress)) {
            m_nLastError = WinsockCodeOf(m_pUdp->error(), errno);
            // No signal is connected yet, so the socket can be deleted at once instead of through
            // deleteLater.
            delete m_pUdp;
            m_pUdp = nullptr;
            return FALSE;
        }
        connect(m_pUdp, &QUdpSocket::readyRead, this, [this] { OnReceive(); });
        return TRUE;
    }
    if (type != kSockStream)
        return FALSE;
    // A stream socket is the client until Listen makes it the listener.
    {
        m_pTcp = new QTcpSocket(this);
        m_pTcp->setReadBufferSize(kSocketReadAhead);
        connect(m_pTcp, &QTcpSocket::connected, this, [this] { OnConnect(0); });
        connect(m_pTcp, &QTcpSocket::readyRead, this, [this] { OnReceive(); });
        connect(m_pTcp, &QTcpSocket::disconnected, this, [this] { OnClose(); });
        connect(m_pTcp, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // Read first, before another call can overwrite errno.
            const int system = errno;
            // The same signal serves two phases: while connecting it ends the attempt, afterwards
            // it reports a broken link.
            if (m_bConnecting)
                OnConnect(WinsockCodeOf(error, system));
            else
                ReportReadError(error, m_bReadErrorShown);
        });
    }
    return TRUE;
}

// Needs the stream socket made by Create. TRUE means the attempt has started; its outcome arrives
// later in OnConnect.
BOOL iSocket::Connect(const CString& address, UINT port) {
    if (m_pTcp == nullptr)
        return FALSE;
    const QHostAddress host(QString::fromUtf8(address.GetString()));
    // Must be set before any result can come in, because OnConnect ignores calls while it is
    // false.
    m_bConnecting = true;
    // The address has to be numeric, as no name lookup takes place. The port check comes before
    // the cast to 16 bits, which would turn 70000 into 4464. The failure is reported from the
    // event loop, after this call has returned.
    if (host.isNull() || port > 65535) {
        QTimer::singleShot(0, this, [this] { OnConnect(10014); });
        return FALSE;
    }
    m_connectTimer.start(kConnectTimeoutMs);
    m_pTcp->connectToHost(host, static_cast<quint16>(port));
    return TRUE;
}

BOOL iSocket::Listen(int backlog, const QHostAddress& address) {
    // Create prepared a client socket; it is dropped because a listener uses a QTcpServer instead.
    if (m_pTcp != nullptr) {
        disconnect(m_pTcp, nullptr, this, nullptr);
        m_pTcp->deleteLater();
        m_pTcp = nullptr;
    }
    m_pServer = new QTcpServer(this);
    m_pServer->setMaxPendingConnections(backlog);
    // Without an address the server listens on the loopback interface, where just programs on the
    // same machine can reach it.
    const QHostAddress on = address.isNull() ? QHostAddress(QHostAddress::LocalHost) : address;
    if (!m_pServer->listen(on, static_cast<quint16>(m_nLocalPort))) {
        m_nLastError = WinsockCodeOf(m_pServer->serverError(), errno);
        delete m_pServer;
        m_pServer = nullptr;
        return FALSE;
    }
    connect(m_pServer, &QTcpServer::newConnection, this, [this] { OnAccept(); });
    return TRUE;
}

// Serves the client role. With a listener m_pTcp is null and the result is -1; accepted
// connections are written through nSocket::Send.
int iSocket::Send(const CString& text) {
    if (m_pTcp == nullptr || m_pTcp->state() != QAbstractSocket::ConnectedState)
        return -1;
    return static_cast<int>(m_pTcp->write(text.GetString(), text.GetLength()));
}

int iSocket::SendTo(const CString& text, UINT port, const CString& address) {
    const QHostAddress host(QString::fromUtf8(address.GetString()));
    if (m_pUdp == nullptr || host.isNull() || port > 65535)
        return -1;
    return static_cast<int>(m_pUdp->writeDatagram(QByteArray(text.GetString(), text.GetLength()), host,
                                                  static_cast<quint16>(port)));
}

// The peer is the filter DrainDatagrams applies to senders; while the address is null, no sender
// is filtered out.
void iSocket::SetPeer(const CString& address, UINT port) {
    m_peerAddress = QHostAddress(QString::fromUtf8(address.GetString()));
    m_nPeerPort = static_cast<quint16>(port);
}

// Asks whichever socket exists. When there is none, FALSE is returned and both output arguments
// keep their values.
BOOL iSocket::GetSockName(CString& address, UINT& port) const {
    const QAbstractSocket* socket = m_pTcp != nullptr ? static_cast<const QAbstractSocket*>(m_pTcp) : m_pUdp;
    if (socket != nullptr) {
        address = CString(socket->localAddress().toString().toStdString());
        port = socket->localPort();
        return TRUE;
    }
    if (m_pServer != nullptr) {
        address = CString(m_pServer->serverAddress().toString().toStdString());
        port = m_pServer->serverPort();
        return TRUE;
    }
    return FALSE;
}

// Leaves m_bLinked and the accepted connections alone and tells nobody, so callers add
// SetLinkState or CloseAllConnections where needed. Each socket is disconnected before it is
// closed; otherwise its own signal would lead back into OnClose.
void iSocket::Close() {
    m_connectTimer.stop();
    m_bConnecting = false;
    // Close may run inside a signal of the socket it closes: Qt deletes it later.
    if (m_pTcp != nullptr) {
        disconnect(m_pTcp, nullptr, this, nullptr);
        m_pTcp->abort();
        m_pTcp->deleteLater();
        m_pTcp = nullptr;
    }
    if (m_pServer != nullptr) {
        disconnect(m_pServer, nullptr, this, nullptr);
        m_pServer->close();
        m_pServer->deleteLater();
        m_pServer = nullptr;
    }
    if (m_pUdp != nullptr) {
        disconnect(m_pUdp, nullptr, this, nullptr);
        m_pUdp->close();
        m_pUdp->deleteLater();
        m_pUdp = nullptr;
    }
}

void iSocket::PostDataNotice() {
    // The flag is cleared by ReceiveText and ReceiveTextFrom, so a burst of signals gives one
    // notice until the owner reads.
    if (m_bNoticeQueued)
        return;
    m_bNoticeQueued = true;
    PostLinkNotice(m_hNotify, kNoticeNetData, 0);
}

void iSocket::OnReceive() {
    if (m_pUdp != nullptr)
        DrainDatagrams();
    else
        PostDataNotice();
}

void iSocket::DrainDatagrams() {
    // Qt signals readyRead again only once the socket was read after the last signal, and it also
    // signals with nothing left to read: every notice reads until nothing is pending, and reads
    // once even then, so that the socket is marked read and the next datagram is signalled.
    do {
        const QNetworkDatagram datagram = m_pUdp->receiveDatagram(kReadLimit);
        // In a do-while loop, continue jumps to the condition below, so a failed read ends the
        // loop once nothing is pending.
        if (!datagram.isValid())
            continue;
        const QHostAddress sender = datagram.senderAddress();
        const auto senderPort = static_cast<quint16>(datagram.senderPort());
        // Only the named peer answers for the device.
        if (!m_peerAddress.isNull() &&
            (!sender.isEqual(m_peerAddress, QHostAddress::TolerantConversion) || senderPort != m_nPeerPort)) {
            TRACE("UDP datagram from %s:%d dropped\n", sender.toString().toUtf8().constData(),
                  static_cast<int>(senderPort));
            continue;
        }
        // With 256 datagrams queued, the next one pushes out the oldest and the queue stays at
        // 256. The log entry is written for the first loss alone; Create resets the counter.
        if (m_datagrams.size() >= kDatagramQueueLimit) {
            // A peer that sends faster than the owner takes: the oldest go.
            m_datagrams.pop_front();
            if (m_nDroppedDatagrams++ == 0)
                WriteLog("error - the UDP link drops datagrams that arrive faster than they are read");
        }
        m_datagrams.push_back({datagram.data(), sender, senderPort});
    } while (m_pUdp->hasPendingDatagrams());
    if (!m_datagrams.empty())
        PostDataNotice();
}

void iSocket::OnAccept() {
    // Several connections may be waiting when the signal is handled, so all of them are taken.
    while (m_pServer != nullptr && m_pServer->hasPendingConnections()) {
        QTcpSocket* accepted = m_pServer->nextPendingConnection();
        TRACE("On Accept:%d\n", 0);
        if (accepted == nullptr)
            break;
        // Comes before m_bLinked is set, since DropConnections clears it. If two peers wait at
        // once, the second pass closes the connection the first pass has just put in m_pending.
        if (m_bSinglePeer)
            DropConnections();
        m_bLinked = 1;
        auto connection = std::make_unique<nSocket>(m_hPanel, m_hNotify);
        connection->SetSelf(connection.get());
        connection->SetSerial(m_nNextSerial++);
        // The accepted socket is a child of the server and would be deleted with it; from here on
        // the nSocket owns it.
        accepted->setParent(nullptr);
        connection->Attach(accepted);
        // Stored before the notice goes out, so that the owner can find the new connection when it
        // reacts.
        m_pending.push_back(std::move(connection));
        PostLinkNotice(m_hNotify, kNoticeClientAccepted, 0);
    }
}

void iSocket::OnConnect(int code) {
    // A connection, an error and the timeout can all report one attempt; the first to arrive
    // clears the flag and the others end here.
    if (!m_bConnecting)
        return;
    m_bConnecting = false;
    m_connectTimer.stop();
    if (code == 0) {
        SetLinkState(TRUE);
        return;
    }
    m_nLastError = code;
    SetLinkState(FALSE);
    // The socket is gone before the box opens, so events handled while it is shown meet no
    // half-open connection.
    Close();
    const CString text = ruviri::FormatLangText(kTextConnectFailed, ConnectFailReason(code));
    AfxMessageBox(text.GetString());
}

void iSocket::OnClose() {
    if (m_pTcp != nullptr && m_pTcp->bytesAvailable() > 0) {
        // What the peer sent before it closed still reaches the owner; the link goes down after.
        m_bPeerClosed = true;
        PostDataNotice();
        return;
    }
    FinishPeerClose();
}

void iSocket::FinishPeerClose() {
    m_bPeerClosed = false;
    // SetLinkState clears m_bLinked, so a repeated call finds it 0 and the owner hears of one
    // close once. Close precedes the notification, because otherwise it would also remove a socket
    // created in response to it.
    const bool wasLinked = m_bLinked != 0;
    Close();
    if (wasLinked)
        SetLinkState(FALSE);
}

// Works like nSocket::ReceiveText for the client socket, but also records kWsaWouldBlock when the
// link is up and nothing is waiting.
int iSocket::ReceiveText(CString& text) {
    m_bNoticeQueued = false;
    if (m_pTcp == nullptr)
        return -1;
    if (m_pTcp->bytesAvailable() > 0) {
        const QByteArray bytes = m_pTcp->read(kReadLimit);
        text = CString(bytes.constData(), static_cast<int>(bytes.size()));
        if (m_pTcp->bytesAvailable() > 0)
            PostDataNotice();
        else if (m_bPeerClosed)
            QTimer::singleShot(0, this, [this, tcp = m_pTcp] {
                // Only for the socket whose peer closed, not for one made since.
                if (m_pTcp == tcp && m_bPeerClosed)
                    FinishPeerClose();
            });
        return static_cast<int>(bytes.size());
    }
    if (m_pTcp->state() == QAbstractSocket::ConnectedState) {
        m_nLastError = kWsaWouldBlock;
        return -1;
    }
    // The error has to be read before FinishPeerClose, which releases the socket.
    const int result = ReadOnClosed(m_pTcp, m_bReadErrorShown);
    FinishPeerClose();
    return result;
}

// Takes one whole datagram per call and names its sender in from; returns -1 with an empty sender
// when the queue is empty.
int iSocket::ReceiveTextFrom(CString& text, CString& from) {
    m_bNoticeQueued = false;
    // This posts a notice whenever the queue is not empty, even if the call below takes the last
    // datagram. The owner must therefore expect a later call to find nothing and return -1.
    if (m_pUdp != nullptr)
        DrainDatagrams();
    if (m_datagrams.empty()) {
        from.Format("\n【From: %s:%d】\n", "", 0);
        return -1;
    }
    const Datagram datagram = std::move(m_datagrams.front());
    m_datagrams.pop_front();
    text = CString(datagram.bytes.constData(), static_cast<int>(datagram.bytes.size()));
    from.Format("\n【From: %s:%d】\n", datagram.sender.toString().toUtf8().constData(),
                static_cast<int>(datagram.port));
    if (!m_datagrams.empty())
        PostDataNotice();
    return static_cast<int>(datagram.bytes.size());
}

// Moves ownership from the pending list to the listed connections. A pointer that is not pending
// changes nothing.
void iSocket::AddConnection(nSocket* connection) {
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->get() == connection) {
            m_connections.push_back(std::move(*it));
            m_pending.erase(it);
            return;
        }
    }
}

void iSocket::RemoveConnection(nSocket* connection) {
    for (auto* list : {&m_connections, &m_pending}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->get() != connection)
                continue;
            // Worked out before the erase, which destroys the connection and leaves the caller's
            // pointer dangling. Removing a pending connection does not change m_bLinked.
            const bool last = list == &m_connections && m_connections.size() == 1;
            list->erase(it);
            if (last)
                m_bLinked = 0;
            return;
        }
    }
}

void iSocket::DropConnections() {
    for (auto& connection : m_pending)
        connection->Close();
    m_pending.clear();
    // Each listed one leaves the panel's list, which removes it here.
    while (!m_connections.empty()) {
        nSocket* connection = m_connections.front().get();
        // Close suppresses the connection's own close report, so the panel is told explicitly
        // below. The log entry comes before that, while the peer name still exists.
        connection->Close();
        WriteLog(("The connection from " + std::string(connection->m_strPeer.GetString()) +
                  " was replaced by a new one: the link serves one peer")
                     .c_str());
        if (m_hPanel != nullptr)
            connection->NotifyPanel(false);
        // The panel may have deleted the connection by now, so the pointer is compared but not
        // followed. If it is still listed it is removed here, which guarantees that the loop
        // advances.
        if (!m_connections.empty() && m_connections.front().get() == connection)
            m_connections.erase(m_connections.begin());
    }
    m_bLinked = 0;
}

void iSocket::CloseAllConnections() {
    m_bLinked = 0;
    // The lists are emptied into a local one first, so lookups during the closing find nothing.
    // The connections are destroyed when the function returns, without a message to the panel.
    std::vector<std::unique_ptr<nSocket>> closing = std::move(m_connections);
    m_connections.clear();
    for (auto& connection : m_pending)
        closing.push_back(std::move(connection));
    m_pending.clear();
    for (auto& connection : closing)
        connection->Close();
}

// The index counts listed connections; pending ones cannot be reached this way.
nSocket* iSocket::GetConnection(int index) const {
    if (index < 0 || index >= GetConnectionCount())
        return nullptr;
    return m_connections[static_cast<std::size_t>(index)].get();
}

// Searches the pending list too, because data can be announced before AddConnection was called. A
// notice for a connection already removed gives null.
nSocket* iSocket::FindConnection(LPARAM serial) const {
    for (const auto* list : {&m_connections, &m_pending}) {
        for (const auto& connection : *list) {
            if (connection->GetSerial() == serial)
                return connection.get();
        }
    }
    return nullptr;
}
