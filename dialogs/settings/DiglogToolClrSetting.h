#pragma once
// The four drawing colours of one cutter type and the relative depths of colours 2 to 4; OK stores
// them in the parameter set (not in the file). A depth above the material thickness or below 0
// is stored as 1.0.
#include "dialogs/settings/SettingsDialog.h"

class CButtonST;
class CNewMotionCard;

class CDiglogToolClrSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 662;
    // The swatches of colours 1 to 4.
    static constexpr int kSwatches[4] = {1489, 1490, 1491, 1492};

    explicit CDiglogToolClrSetting(QWidget* parent, CNewMotionCard* card);

    void SetToolKind(int type) { m_iToolKind = type; }
    COLORREF GetColor(int index) const { return m_crColor[index]; }
    // "R%d G%d B%d".
    static CString ColorTooltip(COLORREF colour);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // A click on swatch index 0 to 3.
    void OnColorButton(int index);
    CButtonST* Swatch(int index) const { return m_pSwatch[index]; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void SetLanguageTexts();
    void PaintSwatch(int index);

    CNewMotionCard* m_pCard;
    int m_iToolKind = -1;
    COLORREF m_crColor[4]{};
    double m_dThickness = 0.0;
    double m_dDepth[4]{1.0, 0.0, 0.0, 0.0};
    CButtonST* m_pSwatch[4]{};
};
