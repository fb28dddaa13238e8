/*
 * Lets the operator pick a serial port, open the card's Modbus link on it and switch one output by
 * hand. DoModal lists the ports and selects the one stored in the profile. Connect stores the
 * choice and then asks the card to open the link, and the toggle button sets or clears a bit
 * through the same card. Outcomes of connecting and toggling go to the status label, and failures
 * reported by the card also raise a message box. No button accepts the dialog, so leaving by Exit
 * gives IDCANCEL.
 */
#include "dialogs/serial/DlgModbusIO.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include "app/AppProfile.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/PortCombo.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "serial/core/iUart.h"

namespace {

constexpr int kTextModbusWriteFailed = 9401;
constexpr int kTextModbusConnectFailed = 9402;
constexpr int kTextModbusConnected = 9721;
constexpr int kTextSave = 326;
constexpr int kTextExit = 1442;
constexpr int kTextConnect = 9780;
constexpr int kTextOnOff = 89;
constexpr int kTextNoPortListed = 9722;
constexpr int kTextModbusOutputOn = 9723;
constexpr int kTextModbusOutputOff = 9724;
constexpr int kTextNoOutputSelected = 9725;

QString Text(int line) {
    const CString text = GetLangText(line);
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

}  // namespace

CDlgModbusIO::CDlgModbusIO(QWidget* parent, CNewMotionCard* card) : QDialog(parent), m_pCard(card) {
    setObjectName(QString::number(IDD));
    setWindowTitle("Modbus");
    auto* grid = new QGridLayout(this);
    m_pPort = new QComboBox(this);
    m_pPort->setObjectName("1005");
    m_pPort->setMinimumWidth(160);
    m_pOutput = MakePortCombo(this, 1591);
    auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Qt makes push buttons in a dialog auto-default; without this, Enter could press one of
        // them, for example Save.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* save = button(1, Text(kTextSave));
    QPushButton* connectButton = button(3, Text(kTextConnect));
    m_pToggle = button(1489, Text(kTextOnOff));
    QPushButton* exit = button(2, Text(kTextExit));
    grid->addWidget(new QLabel("COM", this), 0, 0);
    grid->addWidget(m_pPort, 0, 1);
    grid->addWidget(save, 0, 2);
    grid->addWidget(connectButton, 0, 3);
    grid->addWidget(new QLabel("IO", this), 1, 0);
    grid->addWidget(m_pOutput, 1, 1);
    grid->addWidget(m_pToggle, 1, 2);
    grid->addWidget(exit, 1, 3);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName("status");
    m_pStatus->setWordWrap(true);
    grid->addWidget(m_pStatus, 2, 0, 1, 4);
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(connectButton, &QPushButton::clicked, this, [this] { OnConnect(); });
    connect(m_pToggle, &QPushButton::clicked, this, [this] { OnToggle(); });
    connect(exit, &QPushButton::clicked, this, [this] { reject(); });
}

BOOL CDlgModbusIO::OnInitDialog() {
    // The fallback "NULL" stands for a profile without the key. It is looked up like a port name
    // and normally matches nothing.
    const QString stored = OpenPanelProfile()->value("Config/ComName", "NULL").toString();
    m_pPort->clear();
    for (const CString& port : iUart::ListDevicePorts())
        m_pPort->addItem(QString::fromUtf8(port.GetString(), port.GetLength()));
    const int index = m_pPort->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A stored port that is not listed falls back to the first one: with "COM7" stored and COM3
    // and COM4 present, findText gives -1 and COM3 is selected. With no ports the index stays -1
    // and the current text is empty, which OnConnect checks for.
    m_pPort->setCurrentIndex(index >= 0 ? index : (m_pPort->count() > 0 ? 0 : -1));
    return TRUE;
}

void CDlgModbusIO::OnSave() {
    const std::unique_ptr<QSettings> profile = OpenPanelProfile();
    profile->setValue("Config/ComName", m_pPort->currentText());
    // Writes the value out at once instead of leaving it to a later flush by QSettings.
    profile->sync();
}

void CDlgModbusIO::Tell(const CString& text) {
    m_pStatus->setText(QString::fromUtf8(text.GetString(), text.GetLength()));
}

void CDlgModbusIO::OnConnect() {
    // Saved before the attempt, so the choice is kept even when the link cannot be opened.
    OnSave();
    if (m_pCard == nullptr)
        return;
    if (m_pPort->currentText().isEmpty()) {
        Tell(GetLangText(kTextNoPortListed));
        return;
    }
    const QByteArray port = m_pPort->currentText().toUtf8();
    CString error;
    // On failure the card's reason in error is put into the message, which goes to the log, the
    // label and a box. Success is only logged and shown in the label.
    if (!m_pCard->ConnectModbus(CString(port.constData()), &error)) {
        const CString text = ruviri::FormatLangText(kTextModbusConnectFailed, error);
        WriteLog(CString("error - ") + text);
        Tell(text);
        AfxMessageBox(text, MB_OK);
        return;
    }
    const CString text = ruviri::FormatLangText(kTextModbusConnected, CString(port.constData()));
    WriteLog(text);
    Tell(text);
}

void CDlgModbusIO::OnToggle() {
    const int output = m_pOutput->currentIndex();
    // Output "none" writes nothing and only toggles the state.
    const bool on = m_iTestState == 0;
    if (output >= 1) {
        // A missing card counts as zero written and so takes the same failure path as a write that
        // was refused.
        const int written =
            m_pCard == nullptr ? 0
                               : (on ? m_pCard->ModbusSetBit(output, 0) : m_pCard->ModbusClearBit(output, 0));
        // A write that did not reach the device is not shown as switched.
        if (!written) {
            Tell(GetLangText(kTextModbusWriteFailed));
            AfxMessageBox(GetLangText(kTextModbusWriteFailed), MB_OK);
            return;
        }
        Tell(ruviri::FormatLangText(on ? kTextModbusOutputOn : kTextModbusOutputOff, output));
    } else {
        Tell(GetLangText(kTextNoOutputSelected));
    }
    // Reached after a successful write or with no output selected. A failed write returned
    // earlier, so the next press tries the same direction again.
    m_iTestState = on ? 1 : 0;
    m_pToggle->setText(Text(m_iTestState ? 364 : 363));
}

int CDlgModbusIO::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
