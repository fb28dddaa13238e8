#pragma once
// The robot arm's output and input port numbers. The opener sets both, runs the dialog and takes
// them back only after OK.
#include <QDialog>

#include "platform/mfc/Types.h"

class QComboBox;

class CDlgRobotArmIO : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 829 };
    explicit CDlgRobotArmIO(QWidget* parent = nullptr);

    // The values into the combos (FALSE) or back (TRUE).
    void UpdateData(BOOL save);
    BOOL OnInitDialog();
    int DoModal();

    int m_iOutputPort = 0;
    int m_iInputPort = 0;

private:
    QComboBox* m_pOutput = nullptr;
    QComboBox* m_pInput = nullptr;
};
