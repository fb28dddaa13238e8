#pragma once
// The choice of the user library group a seal part is stored in: the group names followed by
// "新添加..." (a new group). Choosing an entry or OK ends the dialog with the entry's index; the
// index equal to the number of names given means a new group.
#include <vector>

#include "dialogs/settings/SettingsDialog.h"

class CDlgAdd2LibNameSelectiopn : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 466;
    static constexpr int kNameCombo = 1576;
    static constexpr int kPromptLabel = 1859;

    CDlgAdd2LibNameSelectiopn(std::vector<CString> names, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelChange();
    int GetSelectedIndex() const { return m_iSelected; }

private:
    std::vector<CString> m_names;
    int m_iSelected = -1;
};
