#pragma once
// Which card inputs carry the operator panel's push buttons: seven port choices of the machine
// record, stored by OK only (the caller writes the parameter file).
#include <QDialog>

#include <vector>
#include "platform/mfc/Types.h"

class CNewMotionCard;
class QComboBox;

class CDlgInputIoSetting : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 813 };
    CDlgInputIoSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog();
    void OnOK();
    int DoModal();

private:
    CNewMotionCard* m_pCard;
    std::vector<QComboBox*> m_combos;
};
