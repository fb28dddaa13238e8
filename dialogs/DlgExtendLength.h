#pragma once
// The extend-length dialog: one signed length (positive lengthens, negative shortens) and the ends
// of the selected open curves it applies to. It opens with the values of its last confirmed use,
// which the extend command keeps in g_dLastExtendLength, g_bLastExtendStart and g_bLastExtendEnd.
// A length that is not a number keeps the dialog open with the number message.
#include "dialogs/settings/SettingsDialog.h"

class CDlgExtendLength : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 652;
    static constexpr int kStartCheck = 1183;
    static constexpr int kEndCheck = 1184;
    static constexpr int kLengthEdit = 1383;
    static constexpr int kLengthLabel = 1859;

    static constexpr int kCaptionText = 1190;
    static constexpr int kLengthLabelText = 1191;
    static constexpr int kStartText = 1192;
    static constexpr int kEndText = 1193;
    static constexpr int kOkText = 228;
    static constexpr int kCancelText = 229;

    explicit CDlgExtendLength(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void SetTexts();

    int m_bExtendStart = 0;
    int m_bExtendEnd = 0;
    double m_dExtendLength = 0.0;  // mm

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

namespace ruviri {
// Routes the extend command's dialog (RunExtendLengthDialog) to CDlgExtendLength.
void InstallExtendLengthDialog();
}  // namespace ruviri
