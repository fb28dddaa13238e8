#pragma once
// How the segments of a divided round seal part are joined: a straight "line" joint or a
// "dovetail" joint, with the segment angles, the joint's lengths, tooth count and depth. The seal
// part dialog creates it once as a hidden modeless child on its own record and shows it while the
// division option is set. Preview writes the values into the record and asks the seal part
// dialog to redraw (previewRequested); OK also saves the record's file and hides the window;
// Escape and the close box only hide it.
#include "dialogs/settings/SettingsDialog.h"
#include "geometry/records/SealPartPara.h"

class CDlgSealConnection : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 560;
    static constexpr int kTypeCombo = 1576;
    static constexpr int kAngleGapEdit = 1383;
    static constexpr int kAngleStartEdit = 1384;
    static constexpr int kAngleEdit = 1385;
    static constexpr int kInitialLenEdit = 1386;
    static constexpr int kCountEdit = 1387;
    static constexpr int kDepthEdit = 1388;
    static constexpr int kAngleXEdit = 1389;
    static constexpr int kConnectLenEdit = 1390;
    static constexpr int kSingleOutputCheck = 1183;
    static constexpr int kPreviewButton = 1916;

    CDlgSealConnection(CSealPartPara* pSealPara, QWidget* parent);

    BOOL OnInitDialog() override;
    void SetTexts();
    void UpdateTypeControls();
    void OnBnClickedPreview();
    void OnOK() override;

    double m_dAngleGap = 0.0;
    double m_dAngleStart = 0.0;
    double m_dAngle = 0.0;
    double m_dInitialLen = 0.0;
    int m_nCount = 0;
    double m_dDepth = 0.0;
    double m_dAngleX = 0.0;
    double m_dConnectLen = 0.0;
    int m_bSingleOutput = 0;

signals:
    // The values were written into the record: the seal part dialog redraws its preview.
    void previewRequested();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Controls into the members and those with the combo's selection into the record; false
    // when an edit does not hold a number (told, the record unchanged).
    bool TakeIntoRecord();
    void EnableTypeFields();

    CSealPartPara* m_pSealPara;
};
