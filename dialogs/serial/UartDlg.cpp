#include "dialogs/serial/UartDlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>

#include "app/AppProfile.h"
#include "base/LangFormat.h"
#include "base/Log.h"
#include "controls/LangQ.h"
#include "platform/mfc/MessageBox.h"
#include "serial/core/LinkSettings.h"
#include "dialogs/serial/LinkLamp.h"

// The port list, which tells the panel before it drops down.
class CPortComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;

protected:
    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

namespace {

// "The serial port %s was closed: the device is no longer there." (the port)
constexpr int kTextPortLost = 9404;
constexpr int kTextOpenPort = 3054;
constexpr int kTextClosePort = 3055;
constexpr int kTextPortNotValid = 3056;
constexpr int kTextPortNotOpened = 3057;

const char* const kBaudRates[] = {"1200",  "2400",  "4800",  "9600",  "14400",
                                  "19200", "38400", "56000", "57600", "115200"};
const char* const kDataBits[] = {"5", "6", "7", "8"};
const char* const kStopBits[] = {"1", "1.5", "2"};
const char* const kParities[] = {"none", "odd ", "even"};

QString Utf8(const CString& text) {
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

// Fills a settings list by inserting every entry at the front, last first, so its order never
// depends on sorting.
template <std::size_t N>
void FillFixedList(QComboBox* list, const char* const (&entries)[N]) {
    list->clear();
    for (std::size_t i = N; i-- > 0;)
        list->insertItem(0, QString::fromUtf8(entries[i]));
}

}  // namespace

CUartDlg::CUartDlg(QWidget* parent) : QDialog(parent, Qt::Widget) {
    setObjectName(QString::number(IDD));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    auto addRow = [&](int row, int label, QComboBox* list, int id) {
        list->setObjectName(QString::number(id));
        list->setMinimumWidth(110);
        auto* caption = new QLabel(this);
        SetLangText(caption, label);
        grid->addWidget(caption, row, 0);
        grid->addWidget(list, row, 1, 1, 2);
    };
    m_pPort = new CPortComboBox(this);
    m_pPort->onDropDown = [this] { OnDropDownPort(); };
    m_pBaud = new QComboBox(this);
    m_pDataBits = new QComboBox(this);
    m_pStopBits = new QComboBox(this);
    m_pParity = new QComboBox(this);
    addRow(0, 3049, m_pPort, 1005);
    addRow(1, 3050, m_pBaud, 1007);
    addRow(2, 3051, m_pDataBits, 1012);
    addRow(3, 3052, m_pStopBits, 1010);
    addRow(4, 3053, m_pParity, 1011);
    m_pLamp = new CLinkLamp(this);
    m_pLamp->setObjectName("1027");
    m_pOpen = new QPushButton(this);
    SetLangText(m_pOpen, kTextOpenPort);
    m_pOpen->setObjectName("1002");
    m_pOpen->setAutoDefault(false);
    grid->addWidget(m_pLamp, 5, 0, Qt::AlignCenter);
    grid->addWidget(m_pOpen, 5, 1, 1, 2);
    connect(m_pOpen, &QPushButton::clicked, this, [this] { ToggleOpen(); });
    connect(m_pLamp, &CLinkLamp::clicked, this, [this] { ToggleOpen(); });
    connect(m_pPort, &QComboBox::activated, this, [this](int index) { OnSelEndOkPort(index); });
}

CUartDlg::~CUartDlg() {
    m_uart.Close();
}

BOOL CUartDlg::OnInitDialog() {
    m_bOpen = 0;
    InitPortControls();
    LoadSettings();
    UpdatePortControls(false);
    m_uart.SetWindows(this, m_hNotify);
    return TRUE;
}

void CUartDlg::FillPortList() {
    m_ports = iUart::ListDevicePorts();
    m_pPort->clear();
    for (const CString& port : m_ports)
        m_pPort->addItem(Utf8(port));
    m_pPort->addItem(Utf8(RefreshPortsEntry()));
    m_pPort->setItemData(m_pPort->count() - 1, true, kRefreshEntryRole);
    m_pPort->setCurrentIndex(0);
}

bool CUartDlg::IsRefreshEntry(int index) const {
    return index >= 0 && m_pPort->itemData(index, kRefreshEntryRole).toBool();
}

void CUartDlg::InitPortControls() {
    FillPortList();
    FillFixedList(m_pBaud, kBaudRates);
    FillFixedList(m_pDataBits, kDataBits);
    FillFixedList(m_pStopBits, kStopBits);
    FillFixedList(m_pParity, kParities);
    m_pBaud->setCurrentIndex(m_pBaud->findText("115200"));
    m_pDataBits->setCurrentIndex(3);
    m_pStopBits->setCurrentIndex(0);
    m_pParity->setCurrentIndex(0);
}

void CUartDlg::LoadSettings() {
    const std::unique_ptr<QSettings> profile = OpenPanelProfile();
    const QString port = profile->value("Config/ComName", "NULL").toString();
    const QString bdse = profile->value("Config/BDSE", "NULL").toString();
    TRACE("ComName:%s BDSE:%s\n", port.toUtf8().constData(), bdse.toUtf8().constData());
    if (port == "NULL")
        return;
    // A port that is no longer there leaves entry 0; the line settings apply all the same.
    const int found = m_pPort->findText(port);
    if (found >= 0 && IsListedPort(CString(port.toStdString())))
        m_pPort->setCurrentIndex(found);
    const std::array<int, 4> indices = ParseBdse(bdse.toStdString());
    m_pBaud->setCurrentIndex(indices[0]);
    m_pDataBits->setCurrentIndex(indices[1]);
    m_pStopBits->setCurrentIndex(indices[2]);
    m_pParity->setCurrentIndex(indices[3]);
}

bool CUartDlg::IsListedPort(const CString& text) const {
    if (text.IsEmpty())
        return false;
    for (const CString& port : m_ports) {
        if (port == text)
            return true;
    }
    return false;
}

DCB CUartDlg::GetDcbFromControls() const {
    DCB dcb;
    dcb.BaudRate = static_cast<DWORD>(m_pBaud->currentText().toUInt());
    dcb.ByteSize = static_cast<BYTE>(m_pDataBits->currentText().toUInt());
    dcb.StopBits = static_cast<BYTE>(std::max(0, m_pStopBits->currentIndex()));
    dcb.Parity = static_cast<BYTE>(std::max(0, m_pParity->currentIndex()));
    return dcb;
}

void CUartDlg::ToggleOpen() {
    if (m_bOpen) {
        m_bOpen = 0;
        PostLinkNotice(m_hNotify, kNoticeUartClosed, 0);
        if (m_uart.IsOpen())
            m_uart.Close();
        UpdatePortControls(false);
        return;
    }
    if (m_uart.IsOpen())
        m_uart.Close();
    // Only a port of the list opens: the refresh entry, an empty list or a typed name does not.
    const CString port(m_pPort->currentText().toStdString());
    if (m_pPort->currentIndex() < 0 || IsRefreshEntry(m_pPort->currentIndex()) || !IsListedPort(port)) {
        AfxMessageBox(GetLangText(kTextPortNotValid));
        return;
    }
    m_uart.SetConfig(port, GetDcbFromControls());
    if (!m_uart.Open(true)) {
        AfxMessageBox(GetLangText(kTextPortNotOpened));
        return;
    }
    if (!m_uart.StartListener(m_uart.GetListenerParam())) {
        TRACE("Rx Listenner Thread Created Failed");
        return;
    }
    m_bOpen = 1;
    PostLinkNotice(m_hNotify, kNoticeUartOpened, 0);
    UpdatePortControls(true);
}

void CUartDlg::OnPortLost() {
    if (!m_bOpen)
        return;
    m_bOpen = 0;
    const CString port = m_uart.GetPortName();
    PostLinkNotice(m_hNotify, kNoticeUartClosed, 0);
    m_uart.Close();
    UpdatePortControls(false);
    // Once for the opening that was lost: the panel is closed now, and only the operator's next
    // opening can lose it again.
    const CString text = ruviri::FormatLangText(kTextPortLost, port);
    WriteLog((CString("error - ") + text).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

void CUartDlg::UpdatePortControls(bool open) {
    m_pLamp->SetBitmap(open ? CLinkLamp::kLit : CLinkLamp::kDark);
    SetLangText(m_pOpen, open ? kTextClosePort : kTextOpenPort);
    for (QComboBox* list : {static_cast<QComboBox*>(m_pPort), m_pBaud, m_pDataBits, m_pStopBits, m_pParity})
        list->setEnabled(!open);
}

void CUartDlg::OnSelEndOkPort(int index) {
    if (!IsRefreshEntry(index))
        return;
    FillPortList();
}

void CUartDlg::OnDropDownPort() {
    const int itemHeight = m_pPort->view()->sizeHintForRow(0) > 0 ? m_pPort->view()->sizeHintForRow(0) : 16;
    m_pPort->view()->setMinimumWidth(std::max(m_pPort->width(), itemHeight * m_pPort->count()));
}

void CUartDlg::SaveSettings() {
    const std::unique_ptr<QSettings> profile = OpenPanelProfile();
    profile->setValue("Config/ComName", m_pPort->currentText());
    const std::array<int, 4> indices = {m_pBaud->currentIndex(), m_pDataBits->currentIndex(),
                                        m_pStopBits->currentIndex(), m_pParity->currentIndex()};
    profile->setValue("Config/BDSE", QString::fromStdString(FormatBdse(indices)));
}

int CUartDlg::Send(const CString& data) {
    if (!m_bOpen)
        return -1;
    return m_uart.WriteOverlapped(data);
}

int CUartDlg::Receive(CString& data, CString& from, WPARAM code, LPARAM tag) {
    (void)from;
    (void)code;
    (void)tag;
    if (!m_bOpen)
        return -1;
    return m_uart.ReadOverlapped(data);
}

void CUartDlg::showEvent(QShowEvent* event) {
    // A panel kept across a change of language names its refresh entry in the new one.
    for (int i = 0; i < m_pPort->count(); ++i)
        if (IsRefreshEntry(i))
            m_pPort->setItemText(i, Utf8(RefreshPortsEntry()));
    QDialog::showEvent(event);
}

void CUartDlg::keyPressEvent(QKeyEvent* event) {
    // The embedded panel never closes itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
