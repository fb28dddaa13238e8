#pragma once
// The ports, X gap and speeds of the large cutting machine; OK stores them in memory (the file
// follows with the next save). "go" moves the X drive by the stored gap.
#include "dialogs/settings/LargeMachinePortDialog.h"

class CDlgLargeCutMachineSetting : public CLargeMachinePortDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30141;

    explicit CDlgLargeCutMachineSetting(QWidget* parent, CNewMotionCard* card);
};
