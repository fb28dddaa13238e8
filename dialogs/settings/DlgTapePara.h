#pragma once
// The process values and ports of the taping head; OK stores them in memory (the file follows
// at the next save).
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgTapePara : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 771;

    explicit CDlgTapePara(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void SetLanguageTexts();

    CNewMotionCard* m_pCard;
    double m_dValue[7]{};
};
