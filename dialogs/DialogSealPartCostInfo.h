#pragma once
// The cost details of a seal part: the material density, the four costs and their four weights
// of the seal part record, from which the seal part dialog computes its cost estimate. The
// material thickness is shown but never written back. OK writes the values into the record and
// saves the record's file at once; Cancel changes nothing. Values are typed as they are stored.
#include "dialogs/settings/SettingsDialog.h"
#include "geometry/records/SealPartPara.h"

class CDialogSealPartCostInfo : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 453;
    static constexpr int kFieldCount = 10;
    // The edits 1383 to 1392 in the order of kFields; 1384 is the thickness (shown only).
    static constexpr int kFirstEdit = 1383;
    static constexpr int kThicknessEdit = 1384;

    // Language texts: the caption, then the controls 1859 to 1867 in order.
    static constexpr int kCaptionText = 507;
    static constexpr int kLabelText = 508;
    static constexpr int kLabelCount = 9;
    static constexpr int kFirstLabel = 1859;
    static constexpr int kOkText = 362;
    static constexpr int kCancelText = 365;

    CDialogSealPartCostInfo(CSealPartPara* pSealPartPara, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CSealPartPara* m_pSealPartPara;
    double m_dValue[kFieldCount] = {};
};
