#pragma once
// The TCP panel's sockets over Qt Network: iSocket is the panel's own socket (a TCP client, a TCP
// listener or a UDP socket) and keeps the connections the listener accepted; nSocket is one
// accepted connection. Both turn socket events into panel notices (delivered at once, on the
// user-interface thread where the sockets live) and "ONRECEIVE" notices posted to the owner.
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"
#include "serial/core/LinkNotice.h"

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// The panel notices (the panel window's WM_USER+2).
constexpr WPARAM kPanelLinkUp = 1;
constexpr WPARAM kPanelLinkDown = 2;
constexpr WPARAM kPanelClientOpen = 0x120004;
constexpr WPARAM kPanelClientClosed = 0x120005;

// The socket kinds of Create.
constexpr int kSockStream = 1;
constexpr int kSockDgram = 2;

// The Windows socket codes that the connect failure texts are known by.
constexpr int kWsaWouldBlock = 10035;
constexpr int kWsaTimedOut = 10060;
constexpr int kWsaConnRefused = 10061;

// The window a socket reports to; the TCP panel.
class ISocketPanel {
public:
    virtual ~ISocketPanel() = default;
    virtual LRESULT OnLinkMessage(WPARAM code, LPARAM tag) = 0;
};

// The reason text of a failed connect by its Windows socket code, in the operator's language (the
// code's number for a code without a text).
CString ConnectFailReason(int code);

class nSocket {
public:
    nSocket(ISocketPanel* panel, LinkNoticeTarget* notify);
    ~nSocket();
    nSocket(const nSocket&) = delete;
    nSocket& operator=(const nSocket&) = delete;

    void SetSelf(nSocket* self) { m_pSelf = self; }
    // The peer's "%s:%d".
    void UpdatePeerName();
    // Tells the panel the connection opened or closed.
    void NotifyPanel(bool open);
    // One read of at most 4086 bytes (see iSocket::ReceiveText).
    int ReceiveText(CString& text);
    int Send(const CString& text);
    void Close();

    // Takes over an accepted connection.
    void Attach(QTcpSocket* socket);
    // The connection's number: the lParam of its notices, looked up by the server when the owner
    // answers, so a notice of a connection closed meanwhile is recognised and dropped.
    LPARAM GetSerial() const { return m_nSerial; }
    void SetSerial(LPARAM serial) { m_nSerial = serial; }

    // The connection record.
    CString m_strPeer;
    nSocket* m_pSelf = nullptr;

private:
    void OnReceive();
    void OnSend();
    void OnClose();
    void PostDataNotice();

    ISocketPanel* m_hPanel;
    LinkNoticeTarget* m_hNotify;
    QTcpSocket* m_pSocket = nullptr;
    LPARAM m_nSerial = 0;
    bool m_bNoticeQueued = false;
    bool m_bPeerClosed = false;
    bool m_bClosedNotified = false;
    bool m_bReadErrorShown = false;
    // Deferred calls of this connection check that it still lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class iSocket : public QObject {
    Q_OBJECT
public:
    iSocket();
    ~iSocket() override;

    void SetWindows(ISocketPanel* panel, LinkNoticeTarget* notify);
    BOOL IsConnected() const { return m_bLinked; }
    void SetConnected(BOOL linked) { m_bLinked = linked ? 1 : 0; }
    // Stores the flag, posts 0x20001 or 0x20002 to the owner and tells the panel 1 or 2.
    void SetLinkState(BOOL linked);

    // The CAsyncSocket calls the panel makes: a socket of the kind (kSockStream, kSockDgram) on
    // the local port (0 any); a connect whose outcome arrives later (timed out after 10 s);
    // listening; sending; the local name; and closing.
    BOOL Create(UINT port, int type);
    BOOL Connect(const CString& address, UINT port);
    // Listens on the address (the loopback address when it is null) and the port of Create.
    BOOL Listen(int backlog = 5, const QHostAddress& address = QHostAddress());
    int Send(const CString& text);
    int SendTo(const CString& text, UINT port, const CString& address);
    BOOL GetSockName(CString& address, UINT& port) const;
    void Close();
    int GetLastError() const { return m_nLastError; }

    // The UDP link's peer: only its datagrams reach the owner.
    void SetPeer(const CString& address, UINT port);

    // One read of at most 4086 bytes: the count (the text becomes exactly those bytes), 0 when
    // the peer closed (the socket is closed), -1 when nothing waits or the read failed.
    int ReceiveText(CString& text);
    // One datagram of the peer (at most 4086 bytes); from becomes "\n【From: %s:%d】\n".
    // -1 when none waits.
    int ReceiveTextFrom(CString& text, CString& from);

    // A listener that serves one peer only (a device that speaks with one host): a new connection
    // replaces the one before, which is closed and leaves the panel's list.
    void SetSinglePeer(bool single) { m_bSinglePeer = single; }

    // The listed connections, in the order they reported themselves open.
    void AddConnection(nSocket* connection);
    void RemoveConnection(nSocket* connection);
    void CloseAllConnections();
    int GetConnectionCount() const { return static_cast<int>(m_connections.size()); }
    nSocket* GetConnection(int index) const;
    // A connection, listed or accepted but not yet open, by its serial number; null when closed.
    nSocket* FindConnection(LPARAM serial) const;

private:
    void OnReceive();
    // Takes every datagram the socket holds into m_datagrams.
    void DrainDatagrams();
    void OnAccept();
    void OnConnect(int code);
    void OnClose();
    void PostDataNotice();
    void FinishPeerClose();
    void DropConnections();

    BYTE m_bLinked = 0;
    ISocketPanel* m_hPanel = nullptr;
    LinkNoticeTarget* m_hNotify = nullptr;
    std::vector<std::unique_ptr<nSocket>> m_connections;
    // Accepted connections that have not reported themselves open yet.
    std::vector<std::unique_ptr<nSocket>> m_pending;
    LPARAM m_nNextSerial = 1;
    bool m_bSinglePeer = false;

    int m_nType = 0;
    UINT m_nLocalPort = 0;
    QTcpSocket* m_pTcp = nullptr;
    QTcpServer* m_pServer = nullptr;
    QUdpSocket* m_pUdp = nullptr;
    QTimer m_connectTimer;
    bool m_bConnecting = false;
    bool m_bNoticeQueued = false;
    bool m_bPeerClosed = false;
    bool m_bReadErrorShown = false;
    int m_nLastError = 0;
    QHostAddress m_peerAddress;
    quint16 m_nPeerPort = 0;
    // The peer's datagrams read from the socket and not yet taken by the owner (bounded).
    struct Datagram {
        QByteArray bytes;
        QHostAddress sender;
        quint16 port = 0;
    };
    std::deque<Datagram> m_datagrams;
    std::size_t m_nDroppedDatagrams = 0;
};
