#pragma once
// The bridge values of a round seal part: the layout (one, two or three bridges, or a T), the
// bridge width, the fillet radius and the distance of off-centre bridges from the middle. The seal
// part dialog creates it once as a hidden modeless child on its own record and shows it while the
// bridge option is set; OK writes the record and its file and hides the window, Escape and the
// close box only hide it. The controls are filled at creation only, so a later showing shows the
// values as last edited here. Values are stored as typed (no unit conversion).
#include "dialogs/settings/SettingsDialog.h"
#include "geometry/records/SealPartPara.h"

class CDlgSealAddBridgeInfo : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 679;
    static constexpr int kLayoutList = 1577;
    static constexpr int kWidthEdit = 1383;
    static constexpr int kRadiusEdit = 1384;
    static constexpr int kDistanceEdit = 1385;

    static constexpr int kCaptionText = 1336;
    static constexpr int kWidthLabelText = 1337;
    static constexpr int kRadiusLabelText = 1338;
    static constexpr int kLayoutLabelText = 1341;
    static constexpr int kDistanceLabelText = 1342;
    static constexpr int kOkText = 460;

    CDlgSealAddBridgeInfo(CSealPartPara* pSealPartPara, QWidget* parent);

    BOOL OnInitDialog() override;
    void SetTexts();
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CSealPartPara* m_pSealPartPara;
    double m_dWidth = 0.0;
    double m_dRadius = 0.0;
    double m_dDistance = 0.0;
};
