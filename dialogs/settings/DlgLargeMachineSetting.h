#pragma once
// The ports and X gap of large machines with a switchable X drive; OK stores them in memory (the
// file follows with the next save). "go" moves the X drive by the stored gap.
#include "dialogs/settings/LargeMachinePortDialog.h"

class CDlgLargeMachineSetting : public CLargeMachinePortDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 778;

    explicit CDlgLargeMachineSetting(QWidget* parent, CNewMotionCard* card);
};
