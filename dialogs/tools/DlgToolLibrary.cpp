/*
 * Changes the card's tool lists in place and keeps the lists, their saved file and the tree in
 * step. Add and edit run the tool edit dialog, refuse a taken name, change the list and save it,
 * and only then place the tool and rebuild the tree. Delete also saves before it touches the tree,
 * but removes just its own row. A failed save undoes the list change and ends the action. Rows are
 * turned back into list positions, so both must keep the same order.
 */
#include "dialogs/tools/DlgToolLibrary.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/LangTable.h"
#include "controls/TreeCtrlEx.h"
#include "dialogs/tools/DlgMillToolEdit.h"
#include "dialogs/tools/MillToolTree.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kAdd = 1489;
constexpr int kEdit = 1490;
constexpr int kDelete = 1491;

// Guards the index into the card's array of lists; the -1 that GetItemType gives for no selection
// fails here.
bool ValidType(int type) {
    return type >= 0 && type < kMillToolTypeCount;
}

// Returns the index of the first tool with this name, or -1. The entry at skipped is left out:
// with tools A and B, an edit of entry 1 that keeps the name B finds nothing, while a change to A
// finds 0. The default -1 equals no index, so the whole list is compared.
INT_PTR FindByName(const CMillToolInfoList& tools, const CString& name, INT_PTR skipped = -1) {
    for (INT_PTR i = 0; i < tools.GetSize(); ++i)
        if (i != skipped && tools[i].m_strName == name)
            return i;
    return -1;
}

}  // namespace

CDlgToolLibrary::CDlgToolLibrary(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("刀具库"));
    auto* layout = new QHBoxLayout(this);
    m_pTree = new CTreeCtrlEx(this);
    m_pTree->setObjectName(ControlName(kTree));
    m_pTree->setHeaderHidden(true);
    m_pTree->setMinimumSize(260, 300);
    layout->addWidget(m_pTree, 1);
    auto* column = new QVBoxLayout;
    // These captions are set again from the language table in OnInitDialog, by the same control
    // ids.
    QPushButton* add = AddButton(kAdd, QStringLiteral("添加刀具..."));
    QPushButton* edit = AddButton(kEdit, QStringLiteral("编辑刀具..."));
    QPushButton* remove = AddButton(kDelete, QStringLiteral("删除刀具"));
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    column->addWidget(add);
    column->addWidget(edit);
    column->addWidget(remove);
    column->addStretch();
    QPushButton* ok = AddOkButton(QStringLiteral("确定"));
    column->addWidget(ok);
    column->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(column);
    // A double-click on a tool edits it; on a type item the tree opens or closes it as usual.
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (GetItemLevel(item) == 1) {
            m_pTree->SelectItem(item);
            OnEdit();
        }
    });
}

BOOL CDlgToolLibrary::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    move(80, 250);
    BuildTree();
    SetMillToolTreeImages(*m_pTree);
    SetWindowText(GetLangText(1406));
    SetLangText(IDOK, 753);
    SetLangText(IDCANCEL, 754);
    SetLangText(kAdd, 1413);
    SetLangText(kEdit, 1414);
    SetLangText(kDelete, 1415);
    return TRUE;
}

void CDlgToolLibrary::BuildTree() {
    if (m_pCard == nullptr)
        return;
    BuildMillToolTree(*m_pTree, m_pCard->m_arrMillToolInfo, m_pCard->CopyMillToolLib(), PlaceMarks::Library);
}

void CDlgToolLibrary::PlaceTool(int place, int type, const CString& name) {
    if (place < 0 || place > kToolStationCount)
        return;
    // Type and name are written together because FindToolPlace matches a tool on both. m_pCard is
    // not tested here: the callers have already returned when it is null.
    m_pCard->ChangeMillToolLib([&](MillToolLibParameters& magazine) {
        if (place == 0) {
            magazine.m_CurrentToolIndex = type;
            magazine.m_CurrentToolName = name;
        } else {
            // Stations count from 1 and the arrays from 0, so place 4 writes index 3.
            magazine.m_toolStationToolIndex[place - 1] = type;
            magazine.m_toolStationToolName[place - 1] = name;
        }
    });
}

void CDlgToolLibrary::OnAdd() {
    if (m_pCard == nullptr)
        return;
    CDlgMillToolEdit edit(this);
    // A selected tool yields the type of its parent row, so the new tool starts with that type
    // whether a type or one of its tools is selected.
    const int selectedType = GetItemType(m_pTree->GetSelectedItem());
    if (ValidType(selectedType)) {
        CMillToolInfo start;
        start.m_iType = selectedType;
        edit.SetToolInfo(start);
    }
    edit.m_bEditMode = false;
    // Starts with no place; if it is still -1 when the dialog closes, PlaceTool leaves the
    // magazine alone.
    edit.m_iToolStation = -1;
    if (edit.DoModal() != IDOK)
        return;
    const CMillToolInfo tool = edit.GetToolInfo();
    // The type returned by the dialog picks the list below, so it is checked before it is used as
    // an index.
    if (!ValidType(tool.m_iType))
        return;
    CMillToolInfoList& tools = m_pCard->m_arrMillToolInfo[tool.m_iType];
    // Only the list of this type is searched: two types may each hold a tool of the same name.
    if (FindByName(tools, tool.m_strName) >= 0) {
        AfxMessageBox(GetLangText(kTextNameTaken), MB_OK);
        return;
    }
    CMillToolInfo added = tool;
    tools.Add(added);
    // A failed save was shown: the library keeps what its file holds, so the tree and the
    // magazine stay as they were.
    ruviri::OperatorSave asked;
    if (!SaveMillToolInfoLib(m_pCard->m_arrMillToolInfo)) {
        // Add appended the tool, so the last entry is the one to take back.
        tools.RemoveAt(tools.GetSize() - 1);
        return;
    }
    // The library is saved by now, so the magazine is not given a tool that its file lacks. The
    // tree is rebuilt afterwards because its place marks are read from the magazine.
    PlaceTool(edit.m_iToolStation, tool.m_iType, tool.m_strName);
    BuildTree();
}

void CDlgToolLibrary::OnEdit() {
    if (m_pCard == nullptr)
        return;
    QTreeWidgetItem* item = m_pTree->GetSelectedItem();
    const int type = GetItemType(item);
    const int position = GetItemPosition(item);
    if (GetItemLevel(item) != 1 || !ValidType(type))
        return;
    CMillToolInfoList& tools = m_pCard->m_arrMillToolInfo[type];
    if (position < 0 || position >= tools.GetSize())
        return;
    const CMillToolInfo& stored = tools[position];
    // The dialog works on a copy, so Cancel leaves the list entry as it was.
    CMillToolInfo record;
    record.m_iType = stored.m_iType;
    record.m_strName = stored.m_strName;
    record.m_dPara1 = stored.m_dPara1;
    record.m_dPara2 = stored.m_dPara2;
    CDlgMillToolEdit edit(this);
    edit.m_bEditMode = true;
    edit.SetToolInfo(record);
    // The magazine still knows the tool by its stored name, so the lookup uses that name and comes
    // before the edit.
    edit.m_iToolStation = FindToolPlace(m_pCard->CopyMillToolLib(), type, stored.m_strName);
    if (edit.DoModal() != IDOK)
        return;
    CMillToolInfo edited = edit.GetToolInfo();
    // A tool is identified by its type and name, and a milling run mounts it by that pair: a name
    // another tool of the type holds would make two tools one.
    if (FindByName(tools, edited.m_strName, position) >= 0) {
        AfxMessageBox(GetLangText(kTextNameTaken), MB_OK);
        return;
    }
    // Kept because the next line overwrites the entry, and a failed save has to put it back.
    const CMillToolInfo before = tools[position];
    tools[position] = edited;
    ruviri::OperatorSave asked;
    if (!SaveMillToolInfoLib(m_pCard->m_arrMillToolInfo)) {
        tools[position] = before;
        return;
    }
    // Carries a rename into the magazine: a tool D6 in station 3 that becomes D8 with its place
    // unchanged has D8 written to index 2.
    PlaceTool(edit.m_iToolStation, edited.m_iType, edited.m_strName);
    BuildTree();
}

void CDlgToolLibrary::OnDelete() {
    if (m_pCard == nullptr)
        return;
    QTreeWidgetItem* item = m_pTree->GetSelectedItem();
    const int type = GetItemType(item);
    const int position = GetItemPosition(item);
    if (GetItemLevel(item) != 1 || !ValidType(type))
        return;
    CMillToolInfoList& tools = m_pCard->m_arrMillToolInfo[type];
    // The last tool of a type stays.
    if (tools.GetSize() <= 1 || position < 0 || position >= tools.GetSize())
        return;
    CMillToolInfo removed = tools[position];
    tools.RemoveAt(position);
    ruviri::OperatorSave asked;
    if (!SaveMillToolInfoLib(m_pCard->m_arrMillToolInfo)) {
        // Put back at its old index, not at the end, so the list matches the untouched tree again.
        tools.InsertAt(position, removed);
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its parent. The later rows move up by one
    // just as the list entries did, so positions still agree without a rebuild.
    delete item;
}
