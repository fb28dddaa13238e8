#pragma once
// The roller material values of small machines: three members that the opener fills before the
// dialog opens and reads after OK; no machine parameter is touched here.
#include "dialogs/settings/SettingsDialog.h"

class CDlgRollerMaterialPara : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 681;

    explicit CDlgRollerMaterialPara(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    double m_dRollerWidth = 0.0;
    double m_dRollerFeedSpeed = 0.0;
    int m_iCheckPort = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
