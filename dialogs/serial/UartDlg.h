#pragma once
// The serial port panel that a device dialog embeds: the system's ports and the line settings,
// one button that opens and closes the port and starts the driver's receive listener, a lamp,
// the settings kept in the application profile ("Config": "ComName", "BDSE"), and the link
// interface over the driver.
#include <QDialog>
#include <vector>

#include "serial/core/UcomBase.h"
#include "serial/core/iUart.h"

class QComboBox;
class QPushButton;
class CLinkLamp;
class CPortComboBox;

class CUartDlg : public QDialog, public UcomBase {
    Q_OBJECT
public:
    enum { IDD = 143 };
    // The item data role that marks the port list's refresh entry (true), whatever its text.
    static constexpr int kRefreshEntryRole = Qt::UserRole + 1;

    explicit CUartDlg(QWidget* parent = nullptr);
    ~CUartDlg() override;

    // The owner names its notify target before it creates the panel.
    void SetNotifyWindow(LinkNoticeTarget* notify) { m_hNotify = notify; }
    // Fills the lists, applies the stored settings and hands the windows to the driver.
    BOOL OnInitDialog();

    // Opens the port from the selected settings, or closes it.
    void ToggleOpen();
    // Writes "ComName" and "BDSE"; the panel never does so itself (the owner decides when).
    void SaveSettings();

    int Send(const CString& data) override;
    int Receive(CString& data, CString& from, WPARAM code, LPARAM tag) override;
    int IsOpen() override { return m_bOpen; }

    const iUart& Driver() const { return m_uart; }

public slots:
    // The listener found the device gone: the port is closed and the owner told so.
    void OnPortLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void InitPortControls();
    void FillPortList();
    void LoadSettings();
    void UpdatePortControls(bool open);
    void OnSelEndOkPort(int index);
    void OnDropDownPort();
    DCB GetDcbFromControls() const;
    bool IsListedPort(const CString& text) const;
    bool IsRefreshEntry(int index) const;

    iUart m_uart;
    BYTE m_bOpen = 0;
    LinkNoticeTarget* m_hNotify = nullptr;
    std::vector<CString> m_ports;

    CPortComboBox* m_pPort = nullptr;
    QComboBox* m_pBaud = nullptr;
    QComboBox* m_pDataBits = nullptr;
    QComboBox* m_pStopBits = nullptr;
    QComboBox* m_pParity = nullptr;
    QPushButton* m_pOpen = nullptr;
    CLinkLamp* m_pLamp = nullptr;
};
