#pragma once
// The engraving machine's spindle, dust extraction, oil spray and last-layer settings; OK stores
// them in memory (the file follows with the next save). Opens the vacuum zone dialog and the
// large-machine dialog.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgEngravingSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 585;

    explicit CDlgEngravingSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void SetLanguageTexts();
    // The track bar moved: its value / 100 in static 2024.
    void OnHScroll();
    void OnMultiAreaClicked();
    void OnZoneSettings();
    void OnLargeMachineSettings();

    int m_iDelayTime = 0;
    int m_iVacumeDelayTime = 0;
    int m_bStartOnce = 0;
    int m_bEnableOilPort = 0;
    double m_dFoucusHeight = 0.0;
    double m_dLastDepthDis = 0.0;
    int m_dLastDepthFeed = 0;
    int m_bMultiArea_router = 0;
    int m_bMultiArea_router432 = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void ShowFeed();
    void ApplyMultiArea();

    CNewMotionCard* m_pCard;
};

// Opens the engraving settings modally on the card (the document's command
// ID_ENGRAVING_MACHINE on gear machines); true after OK.
bool RunEngravingSetting(QWidget* parent, CNewMotionCard* card);
