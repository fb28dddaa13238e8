/*
 * Shows the card's tools in a two-level tree and copies the chosen one out. OnInitDialog fills the
 * tree; the OK button and a double-click on a tool both end in OnOK, which turns the selected row
 * back into a list entry. The caller reads m_bSelected and m_toolInfo after the dialog closes; the
 * card's lists are only read here.
 */
#include "dialogs/tools/DlgSelectMillTool.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/LangTable.h"
#include "controls/TreeCtrlEx.h"
#include "dialogs/tools/MillToolTree.h"
#include "machine/card/NewMotionCard.h"

CDlgSelectMillTool::CDlgSelectMillTool(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("刀具库"));
    auto* layout = new QVBoxLayout(this);
    m_pTree = new CTreeCtrlEx(this);
    m_pTree->setObjectName(ControlName(kTree));
    m_pTree->setHeaderHidden(true);
    m_pTree->setMinimumSize(260, 300);
    layout->addWidget(m_pTree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddOkButton(QStringLiteral("确定"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDoubleClick(item); });
}

BOOL CDlgSelectMillTool::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    // Without a card the tree stays empty, and OnOK then ends with no tool.
    if (m_pCard != nullptr)
        BuildMillToolTree(*m_pTree, m_pCard->m_arrMillToolInfo, m_pCard->CopyMillToolLib(),
                          PlaceMarks::Picker);
    SetMillToolTreeImages(*m_pTree);
    SetWindowText(GetLangText(1406));
    SetLangText(IDOK, 753);
    SetLangText(IDCANCEL, 754);
    return TRUE;
}

void CDlgSelectMillTool::OnOK() {
    m_bSelected = false;
    QTreeWidgetItem* item = m_pTree->GetSelectedItem();
    const int type = GetItemType(item);
    const int position = GetItemPosition(item);
    // Level 1 means the item has a parent, so position is at least 0 and only its upper bound
    // needs a check. The second tool under the third type gives type 2, position 1.
    if (m_pCard != nullptr && GetItemLevel(item) == 1 && type >= 0 && type < kMillToolTypeCount &&
        position < m_pCard->m_arrMillToolInfo[type].GetSize()) {
        const CMillToolInfo& tool = m_pCard->m_arrMillToolInfo[type][position];
        m_toolInfo.m_iType = tool.m_iType;
        m_toolInfo.m_strName = tool.m_strName;
        m_toolInfo.m_dPara1 = tool.m_dPara1;
        m_toolInfo.m_dPara2 = tool.m_dPara2;
        m_bSelected = true;
    }
    accept();
}

void CDlgSelectMillTool::OnDoubleClick(QTreeWidgetItem* item) {
    // On a type item the tree opens or closes it as usual and nothing is chosen.
    if (GetItemLevel(item) == 1) {
        // OnOK reads the tree's selection, not the clicked item, so the item is selected first.
        m_pTree->SelectItem(item);
        OnOK();
    }
}
