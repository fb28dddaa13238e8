#pragma once
// The arc speed table of the motion planning; OK stores the 12 values and writes the file.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgMachineMechanicsSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 619;

    explicit CDlgMachineMechanicsSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CNewMotionCard* m_pCard;
    double m_dMaxLen4DecArc = 0.0;
    double m_dR14Acc = 0.0;
    double m_dA114Acc = 0.0;
    double m_dR24Acc = 0.0;
    double m_dA124Acc = 0.0;
    double m_dR34Acc = 0.0;
    double m_dA134Acc = 0.0;
    double m_dRefR4DecArc = 0.0;
    double m_dMinAcc4DecArc = 0.0;
    int m_bAjustArcVel = 0;
    int m_bAjustArcAcc = 0;
    int m_bDisplyPrfVel = 0;
};
