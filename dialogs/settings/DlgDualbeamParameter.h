#pragma once
// Which cutters of each beam of a dual-beam machine take part; OK stores the choice of each beam
// (0 none, 1 first, 2 second, 3 both) and sets the card object's run-time beam flags.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgDualbeamParameter : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 521;

    explicit CDlgDualbeamParameter(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CNewMotionCard* m_pCard;
    // Boxes 1183 and 1185 (beam 1), 1184 and 1186 (beam 2).
    int m_bBeam1First = 0;
    int m_bBeam1Second = 0;
    int m_bBeam2First = 0;
    int m_bBeam2Second = 0;
};
