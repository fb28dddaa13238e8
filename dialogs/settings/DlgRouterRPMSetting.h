#pragma once
// The voltage and speed range of the router spindle; OK stores them in memory (the file follows
// at the next save).
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgRouterRPMSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 622;
    // The analog output of the spindle speed.
    static constexpr int kSpindleChannel = 11;
    // "%s: the minimum %s lies above the maximum %s.", the row and the two values.
    static constexpr int kTextMinimumAboveMaximum = 2913;

    explicit CDlgRouterRPMSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CNewMotionCard* m_pCard;
    double m_dMinimalVol = 0.0;
    double m_dMaximalVol = 0.0;
    int m_iMinimalRpm = 0;
    int m_iMaximalRpm = 0;
};

// The router speed button of the job-option panel: runs the dialog and, after IDOK, takes the
// panel's speed position (0 to 100) as the router speed ratio, shows the spindle speed through
// the panel services and sets the spindle's analog output. Returns IDOK or IDCANCEL.
int RunRouterSpeedSetting(CNewMotionCard& card, int speedPosition, QWidget* parent = nullptr);
