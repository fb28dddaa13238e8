#pragma once
// The ports, X gap and speeds of the large cutting machine; OK stores them in memory (the file
// follows with the next save). "go" moves the X drive by the stored gap.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgLargeCutMachineSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30141;

    explicit CDlgLargeCutMachineSetting(QWidget* parent = nullptr, CNewMotionCard* card = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnGo();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CNewMotionCard* m_pCard;
    double m_dGap = 0.0;
    int m_iDelay = 0;
    double m_dAngle = 0.0;
    double m_dMinimalVel = 0.0;
};
