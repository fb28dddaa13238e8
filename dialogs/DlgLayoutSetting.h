#pragma once
// The array layout dialog of command ID_ARRAY: X and Y spacing (display unit), columns and rows, the
// absolute and crosswise choices, and the total size the entries give. OK lets the document make
// the copies of the curves it was opened with.
#include <vector>

#include "app/document/ArrayLayout.h"
#include "dialogs/settings/SettingsDialog.h"
#include "geometry/curve/CompoundCurve.h"

class CRuviRIDoc;

class CDlgLayoutSetting : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 504;
    static constexpr int kCountXEdit = 1384;
    static constexpr int kCountYEdit = 1385;
    static constexpr int kSpacingXEdit = 1386;
    static constexpr int kSpacingYEdit = 1387;
    static constexpr int kTotalXEdit = 1388;
    static constexpr int kTotalYEdit = 1389;
    static constexpr int kAbsoluteCheck = 1979;
    static constexpr int kCrosswiseCheck = 1183;
    static constexpr int kGroupBox = 1778;
    static constexpr int kSpacingLabel = 1861;
    static constexpr int kCountLabel = 1862;
    static constexpr int kTotalLabel = 1863;

    // The curves are not owned; the part size is the group box of the first one. OK makes the
    // copies in the document given.
    CDlgLayoutSetting(CRuviRIDoc& doc, const std::vector<CCompoundCurve*>& curves, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void SetTexts();
    void OnKillFocusCountX();
    void OnKillFocusSpacingX();
    void OnKillFocusCountY();
    void OnKillFocusSpacingY();
    void OnBnClickedCrosswise();

    double m_dSpacingX = 20.0;
    double m_dSpacingY = 20.0;
    int m_nCountX = 1;
    double m_dCountY = 1.0;
    std::vector<CCompoundCurve*> m_arrLayoutCurves;
    double m_dPartWidth = 0.0;
    double m_dPartHeight = 0.0;
    int m_bAbsolute = 0;
    double m_dTotalX = 0.0;
    double m_dTotalY = 0.0;
    int m_bCrosswise = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    ArrayLayoutParams Params() const;

    CRuviRIDoc& m_doc;
};

namespace ruviri {
// Routes the array command's dialog (g_pfnRunLayoutSetting) to CDlgLayoutSetting.
void InstallLayoutSettingDialog();
}  // namespace ruviri
