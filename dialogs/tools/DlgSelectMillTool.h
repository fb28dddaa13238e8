#pragma once
// The milling tool picker: the card's tools as a tree by type; OK on a tool item hands the tool
// back (m_bSelected), OK on anything else ends with OK and no tool.
#include "dialogs/settings/SettingsDialog.h"
#include "machine/parameters/MillToolInfo.h"

class CNewMotionCard;
class CTreeCtrlEx;
class QTreeWidgetItem;

class CDlgSelectMillTool : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30138;
    static constexpr int kTree = 1776;

    explicit CDlgSelectMillTool(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;
    CTreeCtrlEx* Tree() const { return m_pTree; }

    bool m_bSelected = false;
    CMillToolInfo m_toolInfo;

private:
    void OnDoubleClick(QTreeWidgetItem* item);

    CNewMotionCard* m_pCard;
    CTreeCtrlEx* m_pTree = nullptr;
};
