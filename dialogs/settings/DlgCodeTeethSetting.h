#pragma once
// The tooth sizes of the size-mark teeth tool: width, height, spacing and the spacing of the half
// mark, whole millimetres. The caller sets the four members before the modal run and reads them
// after OK.
#include "dialogs/settings/SettingsDialog.h"

class CDlgCodeTeethSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 573;

    explicit CDlgCodeTeethSetting(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;

    int m_iTeethHeight = 0;
    int m_iTeethWidth = 0;
    int m_iTeethGap = 0;
    int m_iTeethGapHalf = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
