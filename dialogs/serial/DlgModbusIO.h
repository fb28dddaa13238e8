#pragma once
// The COM port of the Modbus I/O device (kept in the application profile, "Config", "ComName",
// the same value as the coder's serial panel) and a test switch of one Modbus output.
#include <QDialog>

#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

class CNewMotionCard;
class QComboBox;
class QLabel;
class QPushButton;

class CDlgModbusIO : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 810 };
    CDlgModbusIO(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog();
    // Writes the selected port's name to the profile (1).
    void OnSave();
    // Save, then open the Modbus link on that port (3).
    void OnConnect();
    // Switches the selected output on or off (1489).
    void OnToggle();
    int DoModal();

    // 1 while the test output is on.
    int m_iTestState = 0;

private:
    // What the last button did or why it could not, under the buttons.
    void Tell(const CString& text);

    CNewMotionCard* m_pCard;
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pOutput = nullptr;
    QPushButton* m_pToggle = nullptr;
    QLabel* m_pStatus = nullptr;
};
