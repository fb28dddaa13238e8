#pragma once
// The inkjet coder window: both link panels (TCP and serial) with one of them as the coder's
// link, the coder's answers as hex, its commands, a free-text print, and the coder's machine
// parameters. One window for the program's life, created hidden, shown by the document's
// command; the print run and the bottom panel read its coder-ready flag.
#include <QDialog>
#include <functional>
#include <vector>

#include "serial/core/CoderProtocol.h"
#include "serial/core/LinkNotice.h"

class CNetDlg;
class CUartDlg;
class CNewMotionCard;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimer;

class CDlgSerialCtrl : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 676 };
    // The link kinds of SetCurrentLink, the source part of the notice codes.
    static constexpr int kSerialLink = 0x10000;
    static constexpr int kNetLink = 0x20000;

    // The parameters come from and go to the card's machine parameter record.
    explicit CDlgSerialCtrl(QWidget* parent, CNewMotionCard* card);
    ~CDlgSerialCtrl() override;

    BOOL OnInitDialog();

    bool SendPrintLines(std::vector<CString> lines, int width, bool handshake) {
        return m_protocol.SendPrintLines(std::move(lines), width, handshake);
    }
    bool SendPrintText(const CString& text, int width, bool handshake) {
        return m_protocol.SendPrintText(text, width, handshake);
    }
    void SendStart() { m_protocol.SendStart(); }
    void SendStop() { m_protocol.SendStop(); }
    void SendClear() { m_protocol.SendClear(); }
    void SendQuery() { m_protocol.SendQuery(); }
    void SetCurrentLink(int kind);
    // Presses the open button of the serial panel ("m_iCommuType" non-zero) or the connect button
    // of the TCP panel, unless that link is already up.
    void OpenConfiguredLink();

    bool IsCoderReady() const { return m_protocol.IsCoderReady(); }
    CCoderProtocol& Protocol() { return m_protocol; }
    CNetDlg& NetPanel() { return *m_netPanel; }
    CUartDlg& UartPanel() { return *m_uartPanel; }
    // "喷码机已连接" while the coder is ready, "喷码机未连接" otherwise.
    QString ConnectedText() const;

    // The parameter table into the record (1493).
    void OnSave();
    // Moves the received hex text into the view.
    void FlushReceiveView();

signals:
    // The coder-ready flag changed; text is what the bottom panel shows for it.
    void ConnectedStateChanged(bool ready, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadParameters();
    void OnSend();
    void OnHeadHoming();
    void OnHeadHeight();
    void OnTabChanged(int index);

    CNewMotionCard* m_pCard;
    LinkNoticeTarget m_notify;
    CCoderProtocol m_protocol;
    CNetDlg* m_netPanel = nullptr;
    CUartDlg* m_uartPanel = nullptr;
    UcomBase* m_pLink = nullptr;

    QTabWidget* m_pTab = nullptr;
    QPlainTextEdit* m_pSendText = nullptr;
    QTextEdit* m_pReceived = nullptr;
    std::vector<QLineEdit*> m_edits;
    std::vector<QComboBox*> m_ports;
    QPushButton* m_pHeadHeight = nullptr;
    QTimer* m_pDisplayTimer = nullptr;
};

namespace ruviri {
// Runs the tool-setting window modally over the parent in the given mode (2: the print head's
// height); the program fills it at start-up. Empty: the coder window's head height button is
// disabled.
using ToolSettingWindowRunner = std::function<int(QWidget* parent, int mode)>;
void SetToolSettingWindowRunner(ToolSettingWindowRunner run);
const ToolSettingWindowRunner& GetToolSettingWindowRunner();

// The program's one coder window, made by CreateCoderWindow (hidden, without a parent) and null
// before; it also becomes the print run's coder.
CDlgSerialCtrl* CoderWindow();
CDlgSerialCtrl* CreateCoderWindow(CNewMotionCard* card);
// Ends the window (at the application's quit; tests call it).
void DestroyCoderWindow();
}  // namespace ruviri
