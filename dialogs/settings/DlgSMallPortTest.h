#pragma once
// The port test of the paper-cutting machine: the head outputs and the suction, lift and blowing
// outputs switched by hand. Every button reads its port from the machine parameter set when it is
// pressed; the boxes open unticked whatever the outputs are, and outputs stay as switched.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgSMallPortTest : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 667;

    explicit CDlgSMallPortTest(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void SetLanguageTexts();
    // Head buttons 1489..1491 (on) and 1492..1494 (off).
    void OnHeadButton(int id);
    // Port boxes 1183..1187.
    void OnPortBox(int id);

private:
    CNewMotionCard* m_pCard;
};

// Opens the port test modally on the card; the bottom control panel's tool-setting
// button calls it on the paper-cutting machine.
void RunSmallMachinePortTest(QWidget* parent, CNewMotionCard* card);
