#pragma once
// The TCP panel that a device dialog embeds: a TCP client, TCP server or UDP link made and broken
// with one button, the peer address and two ports kept in the application profile ("Config":
// "netConfig"), a lamp, the list of clients while it serves, and the link interface over its
// socket.
#include <QDialog>

#include "serial/core/LinkSettings.h"
#include "serial/core/UcomBase.h"
#include "serial/core/iSocket.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CLinkLamp;

class CNetDlg : public QDialog, public UcomBase, public ISocketPanel {
    Q_OBJECT
public:
    enum { IDD = 145 };
    enum Protocol { kTcpClient = 0, kTcpServer = 1, kUdp = 2 };

    explicit CNetDlg(QWidget* parent = nullptr);
    ~CNetDlg() override;

    void SetNotifyWindow(LinkNoticeTarget* notify) { m_hNotify = notify; }
    // Fills the protocol list, applies the stored settings and hands the windows to the socket.
    BOOL OnInitDialog();

    // Makes or breaks the link.
    void ToggleLink();
    // Writes "netConfig"; the panel never does so itself (the owner decides when).
    void SaveSettings();
    LRESULT OnLinkMessage(WPARAM code, LPARAM tag) override;

    int Send(const CString& data) override;
    int Receive(CString& data, CString& from, WPARAM code, LPARAM tag) override;
    int IsOpen() override { return m_socket.IsConnected() ? 1 : 0; }

    BYTE IsOnline() const { return m_bOnline; }
    // The protocol the panel shows (and links with at the next ToggleLink).
    int SelectedProtocol() const;
    // A server that serves one device: a new connection replaces the one before.
    void SetSinglePeer(bool single) { m_socket.SetSinglePeer(single); }
    // The address the server listens on: the address control's when it is one of this machine's
    // (or 0.0.0.0, every address, when the operator typed that), else the loopback address.
    QHostAddress ListenAddress() const;
    int GetClientTarget() const { return m_nClient; }
    iSocket& Socket() { return m_socket; }

protected:
    // The panel lives on across a change of language: its list's first entry takes the new text.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitProtocolList();
    void LoadSettings();
    void UpdateLinkControls(bool online);
    void ClearClients();
    void AddClient(nSocket* connection);
    void RemoveClient(nSocket* connection);
    void OnSelChangeClient(int index);
    void OnKillFocusPort(QLineEdit* edit);
    // The address control's value and its dotted text.
    std::uint32_t GetAddress() const;
    void SetAddress(std::uint32_t address);

    iSocket m_socket;
    BYTE m_bOnline = 0;
    int m_nClient = -1;
    int m_nProtocol = 0;
    LinkNoticeTarget* m_hNotify = nullptr;
    // The UDP peer, taken from the controls when the link is made (Send may run on the owner's
    // worker thread, which must not read the controls).
    CString m_strPeerAddress;
    UINT m_nPeerPort = 0;

    QComboBox* m_pProtocol = nullptr;
    QLineEdit* m_pAddress = nullptr;
    QLineEdit* m_pDestPort = nullptr;
    QLineEdit* m_pLocalPort = nullptr;
    QLabel* m_pLocalPortLabel = nullptr;
    QComboBox* m_pClients = nullptr;
    CLinkLamp* m_pLamp = nullptr;
    QPushButton* m_pLink = nullptr;
    QLabel* m_pInfo = nullptr;
};
