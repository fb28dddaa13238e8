#include "dialogs/serial/NetDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>

#include "app/AppProfile.h"
#include "controls/LangQ.h"
#include "platform/mfc/MessageBox.h"
#include "dialogs/serial/LinkLamp.h"

namespace {

constexpr int kTextConnect = 3041;
constexpr int kTextDisconnect = 3042;
constexpr int kTextProtocol = 3043;
constexpr int kTextDestinationPort = 3044;
constexpr int kTextLocalPort = 3045;
constexpr int kTextAllConnections = 3046;
constexpr int kTextNoNetworkPort = 3047;
constexpr int kTextCannotListen = 3048;

QString Utf8(const CString& text) {
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

// The four bytes of a dotted address text; false when it is not one.
bool ParseAddress(const QString& text, std::uint32_t& address) {
    const QStringList parts = text.trimmed().split('.');
    if (parts.size() != 4)
        return false;
    std::uint32_t value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint byte = part.toUInt(&ok);
        if (!ok || byte > 255)
            return false;
        value = (value << 8) | byte;
    }
    address = value;
    return true;
}

}  // namespace

CNetDlg::CNetDlg(QWidget* parent) : QDialog(parent, Qt::Widget) {
    setObjectName(QString::number(IDD));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    m_pProtocol = new QComboBox(this);
    m_pProtocol->setObjectName("1114");
    m_pProtocol->setEnabled(false);  // the operator works the panel as a TCP client
    m_pAddress = new QLineEdit(this);
    m_pAddress->setObjectName("1110");
    m_pAddress->setValidator(
        new QRegularExpressionValidator(QRegularExpression("^([0-9]{1,3}\\.){0,3}[0-9]{0,3}$"), m_pAddress));
    m_pAddress->setMinimumWidth(120);
    const auto portValidator = [this](QLineEdit* edit) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]{0,5}$"), edit));
        edit->setMaxLength(5);
        edit->setAlignment(Qt::AlignCenter);
        edit->installEventFilter(this);
    };
    m_pDestPort = new QLineEdit(this);
    m_pDestPort->setObjectName("1115");
    portValidator(m_pDestPort);
    m_pLocalPort = new QLineEdit(this);
    m_pLocalPort->setObjectName("1116");
    portValidator(m_pLocalPort);
    m_pClients = new QComboBox(this);
    m_pClients->setObjectName("1120");
    m_pLamp = new CLinkLamp(this);
    m_pLamp->setObjectName("1117");
    m_pLink = new QPushButton(this);
    SetLangText(m_pLink, kTextConnect);
    m_pLink->setObjectName("1118");
    m_pLink->setAutoDefault(false);
    m_pInfo = new QLabel("Info", this);
    m_pInfo->setObjectName("1119");

    auto* protocol = new QLabel(this);
    SetLangText(protocol, kTextProtocol);
    grid->addWidget(protocol, 0, 0);
    grid->addWidget(m_pProtocol, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("IP"), this), 1, 0);
    grid->addWidget(m_pAddress, 1, 1, 1, 2);
    auto* destination = new QLabel(this);
    SetLangText(destination, kTextDestinationPort);
    grid->addWidget(destination, 2, 0);
    grid->addWidget(m_pDestPort, 2, 1, 1, 2);
    m_pLocalPortLabel = new QLabel(this);
    SetLangText(m_pLocalPortLabel, kTextLocalPort);
    grid->addWidget(m_pLocalPortLabel, 3, 0);
    grid->addWidget(m_pLocalPort, 3, 1, 1, 2);
    grid->addWidget(m_pClients, 4, 0, 1, 3);
    grid->addWidget(m_pLamp, 5, 0, Qt::AlignCenter);
    grid->addWidget(m_pLink, 5, 1, 1, 2);
    grid->addWidget(m_pInfo, 6, 0, 1, 3);
    // Hidden in the template: the server-only controls and the info text.
    m_pLocalPortLabel->hide();
    m_pLocalPort->hide();
    m_pClients->hide();
    m_pInfo->hide();

    connect(m_pLink, &QPushButton::clicked, this, [this] { ToggleLink(); });
    connect(m_pLamp, &CLinkLamp::clicked, this, [this] { ToggleLink(); });
    connect(m_pClients, &QComboBox::activated, this, [this](int index) { OnSelChangeClient(index); });
}

CNetDlg::~CNetDlg() {
    // The sockets must not report to a panel that is going away.
    m_socket.SetWindows(nullptr, nullptr);
    m_socket.CloseAllConnections();
    m_socket.Close();
}

BOOL CNetDlg::OnInitDialog() {
    m_bOnline = 0;
    m_nClient = -1;
    InitProtocolList();
    LoadSettings();
    m_socket.SetWindows(this, m_hNotify);
    m_pClients->insertItem(0, LangQ(kTextAllConnections));
    m_pClients->setCurrentIndex(0);
    return TRUE;
}

void CNetDlg::InitProtocolList() {
    m_pProtocol->clear();
    for (const char* name : {"UDP", "TCP Server", "TCP Client"})
        m_pProtocol->insertItem(0, name);
    m_pProtocol->setCurrentIndex(0);
    m_pDestPort->setMaxLength(5);
    m_pLocalPort->setMaxLength(5);
}

void CNetDlg::LoadSettings() {
    const std::unique_ptr<QSettings> profile = OpenPanelProfile();
    const QString stored = profile->value("Config/netConfig", "NULL").toString();
    // "NULL" and any value that does not hold the four fields give the defaults.
    const NetConfig config = ParseNetConfig(stored.toStdString());
    SetAddress(config.address);
    m_pDestPort->setText(QString::number(config.destinationPort));
    m_pLocalPort->setText(QString::number(config.localPort));
    m_pProtocol->setCurrentIndex(config.protocol);
}

std::uint32_t CNetDlg::GetAddress() const {
    std::uint32_t address = 0;
    ParseAddress(m_pAddress->text(), address);
    return address;
}

void CNetDlg::SetAddress(std::uint32_t address) {
    m_pAddress->setText(QString::fromStdString(AddressText(address)));
}

void CNetDlg::ToggleLink() {
    if (m_bOnline) {
        m_bOnline = 0;
        m_socket.Close();
        // Every protocol's link flag goes down with the link, so IsOpen and Send say so at once.
        m_socket.SetConnected(FALSE);
        ClearClients();
        PostLinkNotice(m_hNotify, kNoticeNetClosed, 0);
        UpdateLinkControls(false);
        m_pInfo->setText(QString());
        return;
    }
    const int destinationPort = m_pDestPort->text().toInt();
    const int localPort = m_pLocalPort->text().toInt();
    m_nProtocol = SelectedProtocol();
    const CString address(AddressText(GetAddress()));
    if (m_nProtocol == kTcpClient) {
        if (!m_socket.Create(0, kSockStream)) {
            m_socket.Close();
            AfxMessageBox(GetLangText(kTextNoNetworkPort));
            return;
        }
        m_socket.Connect(address, static_cast<UINT>(destinationPort));
        m_nClient = -1;
    } else if (m_nProtocol == kTcpServer) {
        const QHostAddress listenOn = ListenAddress();
        if (!m_socket.Create(static_cast<UINT>(localPort), kSockStream) || !m_socket.Listen(5, listenOn)) {
            TRACE("Server Err:%d\n", m_socket.GetLastError());
            m_socket.Close();
            AfxMessageBox(GetLangText(kTextCannotListen));
            return;
        }
        m_nClient = 0;
        m_pInfo->setText(QString("Listen:%1:%2\n").arg(listenOn.toString()).arg(localPort));
    } else {
        // A UDP socket that cannot take its local port is refused like a client socket, rather
        // than reported linked while it can receive nothing.
        if (!m_socket.Create(static_cast<UINT>(localPort), kSockDgram)) {
            m_socket.Close();
            AfxMessageBox(GetLangText(kTextNoNetworkPort));
            return;
        }
        m_strPeerAddress = address;
        m_nPeerPort = static_cast<UINT>(destinationPort);
        m_socket.SetPeer(address, m_nPeerPort);
        PostLinkNotice(m_hNotify, kNoticeNetOpened, 0);
        m_socket.SetConnected(TRUE);
        m_nClient = -1;
    }
    m_bOnline = 1;
    UpdateLinkControls(true);
}

int CNetDlg::SelectedProtocol() const {
    return std::max(0, m_pProtocol->currentIndex());
}

QHostAddress CNetDlg::ListenAddress() const {
    const QHostAddress typed(QString::fromStdString(AddressText(GetAddress())));
    if (typed == QHostAddress(QHostAddress::AnyIPv4))
        return typed;
    for (const QHostAddress& own : QNetworkInterface::allAddresses())
        if (own.isEqual(typed, QHostAddress::TolerantConversion))
            return typed;
    return QHostAddress(QHostAddress::LocalHost);
}

void CNetDlg::UpdateLinkControls(bool online) {
    SetLangText(m_pLink, online ? kTextDisconnect : kTextConnect);
    m_pLamp->SetBitmap(online ? CLinkLamp::kLit : CLinkLamp::kDark);
    const int protocol = SelectedProtocol();
    m_pDestPort->setEnabled(!online && protocol == kTcpClient);
    m_pAddress->setEnabled(!online && (protocol == kTcpClient || protocol == kTcpServer));
    m_pLocalPort->setEnabled(!online && (protocol == kTcpServer || protocol == kUdp));
}

void CNetDlg::showEvent(QShowEvent* event) {
    if (m_pClients->count() > 0)
        m_pClients->setItemText(0, LangQ(kTextAllConnections));
    QDialog::showEvent(event);
}

void CNetDlg::ClearClients() {
    while (m_pClients->count() > 1)
        m_pClients->removeItem(1);
    m_socket.CloseAllConnections();
}

LRESULT CNetDlg::OnLinkMessage(WPARAM code, LPARAM tag) {
    switch (code) {
        case kPanelLinkUp: {
            m_bOnline = 1;
            CString address;
            UINT port = 0;
            m_socket.GetSockName(address, port);
            CString info;
            info.Format("Local:%s:%d\n", address.GetString(), static_cast<int>(port));
            m_pInfo->setText(Utf8(info));
            break;
        }
        case kPanelLinkDown:
            m_bOnline = 0;
            UpdateLinkControls(false);
            m_pInfo->setText(QString());
            break;
        case kPanelClientOpen:
            if (nSocket* connection = m_socket.FindConnection(tag)) {
                TRACE("Client Open:%s\n", connection->m_strPeer.GetString());
                AddClient(connection);
            }
            break;
        case kPanelClientClosed:
            if (nSocket* connection = m_socket.FindConnection(tag)) {
                TRACE("Client Close:%s\n", connection->m_strPeer.GetString());
                RemoveClient(connection);
            }
            break;
        default:
            break;
    }
    return 1;
}

void CNetDlg::AddClient(nSocket* connection) {
    m_socket.AddConnection(connection);
    m_pClients->addItem(Utf8(connection->m_strPeer));
    if (m_pClients->count() == 2)
        m_pClients->setCurrentIndex(1);
}

void CNetDlg::RemoveClient(nSocket* connection) {
    const int found = m_pClients->findText(Utf8(connection->m_strPeer));
    if (found > 0) {
        const int selected = m_pClients->currentIndex();
        m_pClients->removeItem(found);
        m_pClients->setCurrentIndex(found == selected ? selected - 1 : selected);
    }
    m_socket.RemoveConnection(connection);
}

void CNetDlg::OnSelChangeClient(int index) {
    if (m_nClient >= 0)
        m_nClient = index;
}

void CNetDlg::OnKillFocusPort(QLineEdit* edit) {
    const int value = edit->text().toInt();
    if (value < 0 || value > 65535)
        edit->setText("65535");
}

bool CNetDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == m_pDestPort || watched == m_pLocalPort))
        OnKillFocusPort(static_cast<QLineEdit*>(watched));
    return QDialog::eventFilter(watched, event);
}

int CNetDlg::Send(const CString& data) {
    if (!m_socket.IsConnected())
        return -1;
    if (m_nProtocol == kUdp)
        return m_socket.SendTo(data, m_nPeerPort, m_strPeerAddress);
    if (m_nClient == -1)
        return m_socket.Send(data);
    if (m_socket.GetConnectionCount() < m_nClient)
        return -1;
    if (m_nClient >= 1)
        return m_socket.GetConnection(m_nClient - 1)->Send(data);
    int sum = 0;
    for (int i = 0; i < m_socket.GetConnectionCount(); ++i)
        sum += m_socket.GetConnection(i)->Send(data);
    return sum;
}

int CNetDlg::Receive(CString& data, CString& from, WPARAM code, LPARAM tag) {
    if (!m_socket.IsConnected())
        return -1;
    if (NoticeSource(code) == kNoticeSourceClient) {
        // The notice names its connection by number: one closed meanwhile is gone from the list.
        nSocket* connection = m_socket.FindConnection(tag);
        if (connection == nullptr)
            return -1;
        from.Format("\n【From: %s】\n", connection->m_strPeer.GetString());
        return connection->ReceiveText(data);
    }
    if (m_nProtocol == kUdp)
        return m_socket.ReceiveTextFrom(data, from);
    return m_socket.ReceiveText(data);
}

void CNetDlg::SaveSettings() {
    NetConfig config;
    config.address = GetAddress();
    config.protocol = SelectedProtocol();
    config.destinationPort = m_pDestPort->text().toInt();
    config.localPort = m_pLocalPort->text().toInt();
    const std::unique_ptr<QSettings> profile = OpenPanelProfile();
    profile->setValue("Config/netConfig", QString::fromStdString(FormatNetConfig(config)));
}

void CNetDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
