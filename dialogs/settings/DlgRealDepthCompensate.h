#pragma once
// Shifts the cutting depth of head 1 by a value while a cut runs; any number of corrections can
// be applied before the dialog is closed.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgRealDepthCompensate : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 776;

    explicit CDlgRealDepthCompensate(QWidget* parent, CNewMotionCard* card);

    // "确定修改": asks, then moves the depth axis of head 1 by the value and shows 0 again.
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CNewMotionCard* m_pCard;
    double m_dCompensation = 0.0;
};

// Runs the dialog modally for the card (the left job panel's depth labels).
void RunDepthCompensation(QWidget* parent, CNewMotionCard* card);
