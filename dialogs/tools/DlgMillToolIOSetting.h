#pragma once
// The tool magazine's ports (nine lists "none", "1" ... "16") and the two spindle delays. Save
// stores them in the card's magazine set and writes "MillToolLib.ini"; OK only closes.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgMillToolIOSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 752;
    static constexpr int kSave = 1489;
    // The lists in the order of the set's port members, m_combo_GripperPort first.
    static constexpr int kPortLists[] = {1606, 1607, 1608, 1609, 1610, 1611, 1612, 1613, 1614};
    static constexpr int kPortCount = 9;

    explicit CDlgMillToolIOSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnSave();

private:
    CNewMotionCard* m_pCard;
};
