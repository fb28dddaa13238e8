/*
 * Shows the three seal part libraries as one tree, copies a chosen entry into the caller's seal
 * part record and lets the operator edit the user library. The first tree build of a run reads the
 * library files into memory; later builds filter what is in memory. Tree and libraries are tied
 * together by position: a group item sits at its group's index, and an entry item carries its
 * entry's index. A command therefore has to change the library and the tree in step before it
 * rewrites the user file. The preview and summary are refreshed from the record by a timer, so
 * handlers that change the record need not redraw anything. A caller without a window calls
 * LoadUserLibNames before AddPartToUserLib, because the constructor reads no library.
 */
#include "dialogs/DialogSealPartLib.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "controls/TreeCtrlEx.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"

namespace {

// CString text is taken as UTF-8 bytes; OnChangeFilter converts the other way with toUtf8, so the
// two have to stay a pair.
QString ToQ(const CString& text) {
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

QString LangText(int number) {
    return ToQ(GetLangText(number));
}

QColor FromColorRef(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The preview's colours as colour references: the pen red, the part's face blue-grey.
constexpr COLORREF kPreviewPen = 0x0000FF;
// A colour reference keeps red in its lowest byte, so 0xD2CB90 is red 0x90 (144), green 0xCB (203)
// and blue 0xD2 (210), not the order of a web colour.
constexpr COLORREF kPreviewFace = 0xD2CB90;
constexpr int kPreviewSide = 260;
// The preview is redrawn ten times a second: a hole count from a damaged library is not allowed
// to make each picture take seconds. More holes than this are not told apart on the screen anyway.
constexpr int kMostHolesDrawn = 3600;

// A coordinate of the preview as the drawing truncates it, held to a range the painter can take.
int Truncated(double value) {
    // Tested before the clamp, because std::clamp hands a NaN through and converting that to int
    // is undefined.
    if (!std::isfinite(value))
        return 0;
    // The cast cuts toward zero: 129.9 becomes 129 and -0.5 becomes 0.
    return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6));
}

// A circle as an ellipse in the box from (int(x - r), int(y - r)) to (int(x + r), int(y + r)).
void DrawCircle(QPainter& painter, double x, double y, double r) {
    const int left = Truncated(x - r);
    const int top = Truncated(y - r);
    const int right = Truncated(x + r);
    const int bottom = Truncated(y + r);
    // QRect built from two points includes both corners, hence the minus 1. With x = 130 and r =
    // 125 the box runs from 5 to 255; the corners 5 and 254 give a width of 250.
    painter.drawEllipse(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

// The prefix begins the record name that OnDblclkTree composes, so it tells from which library the
// part was taken.
const char* PrefixOf(SealLibKind kind) {
    switch (kind) {
        case SealLibKind::PartNumber:
            return "PN-";
        case SealLibKind::Class:
            return "CLASS-";
        case SealLibKind::User:
            return "User-";
    }
    return "";
}

// Position among the siblings, or among the top-level items when there is no parent. The item must
// not be null and must be in a tree, since a top-level item is looked up through its tree widget.
int ChildIndex(QTreeWidgetItem* item) {
    QTreeWidgetItem* parent = item->parent();
    return parent != nullptr ? parent->indexOfChild(item) : item->treeWidget()->indexOfTopLevelItem(item);
}

}  // namespace

// The record is kept as a pointer and is not deleted here, so it must outlive the dialog. Null is
// accepted: the handlers test for it. The whole layout is built even for callers that show no
// window, because UserRoot asks the tree widget without a null test.
CDialogSealPartLib::CDialogSealPartLib(CSealPartPara* pSealPartPara, QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_pSealPartPara(pSealPartPara) {
    // The folder of the program rather than of the executable as the operating system reports it:
    // in a normal start they are the same, and tests point the program folder elsewhere.
    m_szLibFolder = SealLibFolder().c_str();
    m_menuPopup = new QMenu(this);
    m_menuPopup->setObjectName(ControlName(kMenuResource));
    struct MenuItem {
        int command;
        int text;
    };
    // The order of these items matters: OnInitDialog sets their texts again by position from its
    // own list, while the command number stored in the action decides what runs.
    for (const MenuItem& item :
         {MenuItem{kCmdAddGroup, 2877}, MenuItem{kCmdRename, 2878}, MenuItem{kCmdDelete, 2879}}) {
        QAction* action = m_menuPopup->addAction(LangText(item.text));
        action->setData(item.command);
    }
    connect(m_menuPopup, &QMenu::triggered, this, [this](QAction* action) {
        switch (action->data().toInt()) {
            case kCmdAddGroup:
                OnAddGroup();
                break;
            case kCmdRename:
                OnRename();
                break;
            case kCmdDelete:
                OnDelete();
                break;
        }
    });
    BuildLayout();
}

CDialogSealPartLib::~CDialogSealPartLib() = default;

void CDialogSealPartLib::BuildLayout() {
    // The fixed texts in this method stand until OnInitDialog replaces them from the language
    // table.
    setWindowTitle(QString::fromUtf8("密封件数据库"));
    auto* filter = AddEdit(kFilterEdit);
    connect(filter, &QLineEdit::textChanged, this, [this] { OnChangeFilter(); });
    m_treeLib = new CTreeCtrlEx(this);
    m_treeLib->setObjectName(ControlName(kTreeControl));
    m_treeLib->setHeaderHidden(true);
    m_treeLib->setMinimumSize(280, 360);
    // Sends the tree's key presses through eventFilter first, which is how the Delete key reaches
    // OnDelete.
    m_treeLib->installEventFilter(this);
    connect(m_treeLib, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblclkTree(); });
    connect(m_treeLib, &CTreeCtrlEx::rClick, this, [this](const QPoint& point) { OnRclickTree(point); });

    QGroupBox* group = AddGroup(kPreviewGroup, QString::fromUtf8("预览"));
    m_pPreview = AddLabel(kPreviewControl, QString());
    m_pPreview->setFixedSize(kPreviewSide, kPreviewSide);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(m_pPreview, 0, Qt::AlignHCenter);
    // Below the preview, across the dialog: the summary's large font needs the room.
    m_pSummary = AddLabel(kSummaryControl, QString());

    QPushButton* ok = AddOkButton(QString::fromUtf8("确定"));
    ok->setDefault(true);
    QPushButton* cancel = AddCancelButton(QString::fromUtf8("取消"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QGridLayout(this);
    all->addWidget(filter, 0, 0);
    all->addWidget(m_treeLib, 1, 0);
    // The preview group spans the filter row and the tree row in the second column; the stretch
    // factors below give extra room to the tree.
    all->addWidget(group, 0, 1, 2, 1, Qt::AlignTop);
    all->addWidget(m_pSummary, 2, 0, 1, 2, Qt::AlignRight);
    all->addLayout(buttons, 3, 0, 1, 2);
    all->setColumnStretch(0, 1);
    all->setRowStretch(1, 1);

    // Created here but not started: OnInitDialog starts it once the controls are filled, and
    // hideEvent stops it.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kPreviewPeriodMs);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

BOOL CDialogSealPartLib::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    // Read once a run of the dialog; the filter later only changes what the tree shows.
    m_bLibrariesRead = false;
    // Reads the files, because the flag was just cleared, and shows all groups closed.
    BuildTree(CString(), false);
    m_treeLib->setIconSize(QSize(16, 16));

    QFont summaryFont(QStringLiteral("Arial"));
    summaryFont.setPixelSize(24);
    summaryFont.setBold(true);
    summaryFont.setStyleHint(QFont::SansSerif);
    m_pSummary->setFont(summaryFont);

    SetWindowText(GetLangText(kCaptionText));
    SetLangText(kPreviewGroup, kPreviewGroupText);
    SetLangText(IDOK, kOkText);
    SetLangText(IDCANCEL, kCancelText);
    const QList<QAction*> actions = m_menuPopup->actions();
    const int menuTexts[] = {kMenuAddGroupText, kMenuRenameText, kMenuDeleteText};
    // Bounded by both the text list and the number of actions, so a shorter menu is not indexed
    // past its end.
    for (int i = 0; i < 3 && i < actions.size(); ++i)
        actions[i]->setText(LangText(menuTexts[i]));
    UpdateData(FALSE);

    // Called once by hand so that the preview and summary are there at once rather than after the
    // first timer period.
    OnTimer();
    m_pTimer->start();
    SetBackgroundColor(kBackgroundColor);
    // The tree keeps its own colours, on white.
    QPalette white = m_treeLib->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_treeLib->setPalette(white);
    return TRUE;
}

void CDialogSealPartLib::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kFilterEdit, m_strFilter);
}

bool CDialogSealPartLib::LibraryFolderExists() const {
    std::error_code error;
    // The overload with an error code reports a path that cannot be examined as false instead of
    // throwing.
    return std::filesystem::is_directory(std::filesystem::path(m_szLibFolder.GetString()), error);
}

CString CDialogSealPartLib::UserLibPath() const {
    return m_szLibFolder + SealLibFileName(SealLibKind::User);
}

QTreeWidgetItem* CDialogSealPartLib::AddItem(const QString& text, QTreeWidgetItem* parent, int image) {
    QTreeWidgetItem* item = m_treeLib->InsertItem(text, parent);
    // Image 0 for the fixed items and the groups, image 1 for the entries.
    item->setIcon(0, style()->standardIcon(image == 0 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    return item;
}

void CDialogSealPartLib::BuildTree(const CString& filter, bool expand) {
    // Without the folder the tree is left as it is. The failed read is noted once a run: the flag
    // is set so that typing in the filter does not note it again with each character.
    if (!LibraryFolderExists()) {
        if (!m_bLibrariesRead) {
            NoteSealLibRead(SealLibKind::PartNumber, m_szLibFolder.GetString(), SealLibReadReport{});
            m_bLibrariesRead = true;
        }
        return;
    }
    // Clearing deletes the items, so no item pointer may be kept across a rebuild.
    m_treeLib->clear();
    // The order of these four insertions is relied on elsewhere: UserRoot takes top-level item 1,
    // and EntryOf takes child 0 of the standard root as the part-number library and child 1 as the
    // class library.
    QTreeWidgetItem* standard = AddItem(LangText(kStandardRootText), nullptr, 0);
    QTreeWidgetItem* partNumbers = AddItem(LangText(kPartNumberItemText), standard, 0);
    QTreeWidgetItem* classes = AddItem(LangText(kClassItemText), standard, 0);
    QTreeWidgetItem* user = AddItem(LangText(kUserRootText), nullptr, 0);
    if (!m_bLibrariesRead) {
        ReadPnLib(m_szLibFolder, partNumbers, filter);
        ReadClassLib(m_szLibFolder, classes, filter);
        ReadUserLib(m_szLibFolder, user, filter);
        m_bLibrariesRead = true;
    } else {
        ShowLibrary(SealLibKind::PartNumber, m_pnLib, partNumbers, filter);
        ShowLibrary(SealLibKind::Class, m_classLib, classes, filter);
        ShowLibrary(SealLibKind::User, m_userLib, user, filter);
    }
    if (expand) {
        for (QTreeWidgetItem* item = m_treeLib->GetRootItem(); item != nullptr;
             item = m_treeLib->GetNextItem(item, CTreeCtrlEx::TVGN_EX_ALL)) {
            if (item->childCount() > 0)
                item->setExpanded(true);
        }
    }
}

void CDialogSealPartLib::ReadLibrary(SealLibKind kind, CSealLib& library, QTreeWidgetItem* parent,
                                     const CString& filter) {
    // The folder and file name are joined without adding a separator, so the folder text has to
    // bring its own. UserLibPath joins them the same way.
    const std::string path = std::string(m_szLibFolder.GetString()) + SealLibFileName(kind);
    // The report is noted whatever the result, and the tree is then filled from what the library
    // holds. A null parent, as LoadUserLibNames passes, reads without touching the tree.
    const SealLibReadReport report = ReadSealLibFile(kind, path, library);
    NoteSealLibRead(kind, path, report);
    if (parent != nullptr)
        ShowLibrary(kind, library, parent, filter);
}

void CDialogSealPartLib::ShowLibrary(SealLibKind kind, const CSealLib& library, QTreeWidgetItem* parent,
                                     const CString& filter) {
    // takeChildren detaches the items and hands over their ownership, so they have to be deleted
    // here.
    for (QTreeWidgetItem* child : parent->takeChildren())
        delete child;
    // A group gets its item even when the filter hides all its entries. Skipping it would shift
    // the groups after it, and EntryOf, OnRename and OnDelete would then act on the wrong group.
    for (const CSealLibGroup& group : library) {
        QTreeWidgetItem* groupItem = AddItem(ToQ(group.m_strName), parent, 0);
        for (std::size_t i = 0; i < group.m_entries.size(); ++i) {
            if (!IsSealLibEntryShown(kind, group.m_entries[i], filter))
                continue;
            QTreeWidgetItem* entryItem = AddItem(ToQ(group.m_entries[i].m_strPartName), groupItem, 1);
            // The child position cannot serve as the index once entries are hidden: if the filter
            // passes just entry 2 of a group, its item is child 0 but stores 2.
            entryItem->setData(0, kEntryIndexRole, static_cast<int>(i));
        }
    }
}

// The folder given becomes the dialog's folder for all later reads and saves; this holds for the
// two methods below as well. BuildTree passes the member itself, which leaves it unchanged.
void CDialogSealPartLib::ReadPnLib(const CString& folder, QTreeWidgetItem* parent, const CString& filter) {
    m_szLibFolder = folder;
    ReadLibrary(SealLibKind::PartNumber, m_pnLib, parent, filter);
}

void CDialogSealPartLib::ReadClassLib(const CString& folder, QTreeWidgetItem* parent, const CString& filter) {
    m_szLibFolder = folder;
    ReadLibrary(SealLibKind::Class, m_classLib, parent, filter);
}

void CDialogSealPartLib::ReadUserLib(const CString& folder, QTreeWidgetItem* parent, const CString& filter) {
    m_szLibFolder = folder;
    ReadLibrary(SealLibKind::User, m_userLib, parent, filter);
}

bool CDialogSealPartLib::SaveUserLib() {
    const std::string path = UserLibPath().GetString();
    // The first part stored makes the folder, rather than losing the part.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(m_szLibFolder.GetString()), ignored);
    // Must come before the write, which replaces the file the copy is made from. If no copy can be
    // kept, nothing is written.
    if (!ruviri::KeepLibraryFileAsFound(path)) {
        // Writing now would lose what only the file as found still holds.
        ruviri::NoteLibraryFileSaveFailed(path, "the file as found could not be kept as .bak");
        return false;
    }
    std::string error;
    if (!WriteUserLibFile(m_userLib, path, &error)) {
        ruviri::NoteLibraryFileSaveFailed(path, error);
        return false;
    }
    return true;
}

int CDialogSealPartLib::LoadUserLibNames(CStringArray& names) {
    // The names are added in library order, so a position in this list is the group index that
    // AddPartToUserLib expects.
    names.RemoveAll();
    ReadLibrary(SealLibKind::User, m_userLib, nullptr, CString());
    for (const CSealLibGroup& group : m_userLib)
        names.Add(group.m_strName);
    return static_cast<int>(names.GetSize());
}

void CDialogSealPartLib::AddPartToUserLib(const CString& partName, int groupIndex, const CString& groupName,
                                          BOOL newGroup) {
    CSealLibEntry entry;
    entry.m_strClassName = groupName;
    entry.m_strPartName = partName;
    // The numbering of the record's diameters differs from the library's letters: D1 is
    // diameter_3, D2 is diameter_1, K is diameter_2 and L is the plain diameter. OnDblclkTree
    // applies the same pairing in reverse and OnTimer prints by it, so the three must change
    // together.
    if (m_pSealPartPara != nullptr) {
        entry.m_dD1 = m_pSealPartPara->m_circle_diameter_3;
        entry.m_dD2 = m_pSealPartPara->m_circle_diameter_1;
        entry.m_n = m_pSealPartPara->m_circle_count;
        entry.m_dL = m_pSealPartPara->m_circle_diameter;
        entry.m_dK = m_pSealPartPara->m_circle_diameter_2;
        entry.m_dT = m_pSealPartPara->m_material_thickness;
    }
    if (newGroup) {
        // A new group goes to the end, which leaves the indexes of the existing groups as they
        // are. The part comes first and the placeholder after it; groupIndex is not looked at.
        m_userLib.push_back(CSealLibGroup{groupName, {entry, MakeSealLibPlaceholder(groupName)}});
    } else if (groupIndex >= 0 && groupIndex < static_cast<int>(m_userLib.size())) {
        CSealLibGroup& group = m_userLib[static_cast<std::size_t>(groupIndex)];
        // For an existing group its own name wins over the groupName argument, so entry and group
        // agree. An index outside the library adds no entry.
        entry.m_strClassName = group.m_strName;
        group.m_entries.insert(group.m_entries.begin(), entry);
    }
    // A tree on show follows, so its items keep matching the stored entries.
    if (QTreeWidgetItem* user = UserRoot())
        ShowLibrary(SealLibKind::User, m_userLib, user,
                    m_strFilter.IsEmpty() ? CString() : CString(m_strFilter).Trim());
    SaveUserLib();
}

QTreeWidgetItem* CDialogSealPartLib::UserRoot() const {
    // Null until BuildTree has filled the tree, which is also the case when the dialog is used
    // without a window. Callers then change the library alone.
    return m_treeLib->topLevelItemCount() >= 2 ? m_treeLib->topLevelItem(1) : nullptr;
}

// Tells the kind of an item by its depth and root, not by its text. User entries lie two levels
// below their root, standard entries three, because the standard root has a library level in
// between. A standard group is as deep as a user entry but hangs under the other root, and so ends
// up as Other.
CDialogSealPartLib::ItemKind CDialogSealPartLib::KindOf(QTreeWidgetItem* item) const {
    if (item == nullptr)
        return ItemKind::Other;
    QTreeWidgetItem* user = UserRoot();
    QTreeWidgetItem* parent = item->parent();
    if (user != nullptr) {
        if (item == user)
            return ItemKind::UserRoot;
        if (parent == user)
            return ItemKind::UserGroup;
        if (parent != nullptr && parent->parent() == user && item->childCount() == 0)
            return ItemKind::UserEntry;
    }
    if (parent != nullptr && parent->parent() != nullptr && parent->parent()->parent() != nullptr &&
        parent->parent()->parent()->parent() == nullptr)
        return ItemKind::StandardEntry;
    return ItemKind::Other;
}

// Returns a pointer into the library itself, so writing through it changes the stored entry, and
// adding or erasing entries can make it invalid. The kind and group arguments are written only on
// success.
CSealLibEntry* CDialogSealPartLib::EntryOf(QTreeWidgetItem* item, SealLibKind* kind, CSealLibGroup** group) {
    CSealLib* library = nullptr;
    SealLibKind which = SealLibKind::User;
    switch (KindOf(item)) {
        case ItemKind::UserEntry:
            library = &m_userLib;
            break;
        case ItemKind::StandardEntry: {
            // Two levels above a standard entry is its library item, whose position under the
            // standard root selects the library.
            const int position = ChildIndex(item->parent()->parent());
            which = position == 0 ? SealLibKind::PartNumber : SealLibKind::Class;
            library = position == 0 ? &m_pnLib : position == 1 ? &m_classLib : nullptr;
            break;
        }
        default:
            break;
    }
    if (library == nullptr)
        return nullptr;
    // The group is found by item position and the entry by the stored index. Both are checked
    // against the library, so an item that no longer matches gives null.
    const int groupIndex = ChildIndex(item->parent());
    const QVariant data = item->data(0, kEntryIndexRole);
    if (!data.isValid() || groupIndex < 0 || groupIndex >= static_cast<int>(library->size()))
        return nullptr;
    CSealLibGroup& owner = (*library)[static_cast<std::size_t>(groupIndex)];
    const int entryIndex = data.toInt();
    if (entryIndex < 0 || entryIndex >= static_cast<int>(owner.m_entries.size()))
        return nullptr;
    if (kind != nullptr)
        *kind = which;
    if (group != nullptr)
        *group = &owner;
    return &owner.m_entries[static_cast<std::size_t>(entryIndex)];
}

void CDialogSealPartLib::OnDblclkTree() {
    SealLibKind kind = SealLibKind::User;
    CSealLibGroup* group = nullptr;
    const CSealLibEntry* entry = EntryOf(m_treeLib->GetSelectedItem(), &kind, &group);
    if (entry == nullptr || m_pSealPartPara == nullptr)
        return;
    CSealPartPara& para = *m_pSealPartPara;
    // The angle follows from the hole count: 8 holes give 360.0 / 8 = 45 degrees.
    para.m_circle_count = entry->m_n;
    // A hole count of 0 has no angle between holes: the angle stays as it was.
    if (entry->m_n != 0)
        para.m_circle_angle = 360.0 / entry->m_n;
    para.m_circle_diameter = entry->m_dL;
    para.m_circle_diameter_1 = entry->m_dD2;
    para.m_circle_diameter_2 = entry->m_dK;
    para.m_circle_diameter_3 = entry->m_dD1;
    // Entries of the class and user libraries leave the record's thickness as it was, although
    // AddPartToUserLib stores one.
    if (kind == SealLibKind::PartNumber)
        para.m_material_thickness = entry->m_dT;
    // The name is prefix, group and part: part "B" of class group "A" becomes "CLASS-A-B".
    para.m_name = CString(PrefixOf(kind)) + group->m_strName + "-" + entry->m_strPartName;
}

void CDialogSealPartLib::OnRclickTree(const QPoint& point) {
    // The menu depends on the selected item, not on the point clicked, and the commands look up
    // the selection again when they run.
    const ItemKind kind = KindOf(m_treeLib->GetFirstSelectedItem());
    if (kind != ItemKind::UserRoot && kind != ItemKind::UserGroup && kind != ItemKind::UserEntry)
        return;
    // popup returns at once; the chosen command arrives later through the triggered signal
    // connected in the constructor.
    m_menuPopup->popup(m_treeLib->viewport()->mapToGlobal(point));
}

void CDialogSealPartLib::OnAddGroup() {
    const PromptAnswer answer = PromptForText(GetLangText(kGroupNamePromptText));
    if (!answer.accepted)
        return;
    // Confirming an empty text still makes a group, under the language table's name for unnamed
    // groups; cancelling makes none.
    const CString name = answer.text.IsEmpty() ? GetLangText(kUnnamedGroupText) : answer.text;
    // Library group and tree item are both appended at the end, which keeps their positions equal.
    // The placeholder keeps the new group from being empty.
    m_userLib.push_back(CSealLibGroup{name, {MakeSealLibPlaceholder(name)}});
    if (QTreeWidgetItem* user = UserRoot())
        AddItem(ToQ(name), user, 0);
    SaveUserLib();
}

void CDialogSealPartLib::OnRename() {
    QTreeWidgetItem* item = m_treeLib->GetFirstSelectedItem();
    const ItemKind kind = KindOf(item);
    if (kind == ItemKind::UserEntry) {
        CSealLibEntry* entry = EntryOf(item);
        // Looked up before the prompt, so the operator is not asked for a name that has nowhere to
        // go.
        if (entry == nullptr)
            return;
        const PromptAnswer answer = PromptForText(GetLangText(kNewNamePromptText));
        if (!answer.accepted)
            return;
        entry->m_strPartName = answer.text.IsEmpty() ? CString("New ") : answer.text;
        // Just the item's text changes. With a filter set, the entry stays visible even if its new
        // name no longer passes, until the tree is next rebuilt.
        item->setText(0, ToQ(entry->m_strPartName));
        SaveUserLib();
    } else if (kind == ItemKind::UserGroup) {
        const int groupIndex = ChildIndex(item);
        if (groupIndex < 0 || groupIndex >= static_cast<int>(m_userLib.size()))
            return;
        const PromptAnswer answer = PromptForText(GetLangText(kNewNamePromptText));
        if (!answer.accepted)
            return;
        CSealLibGroup& group = m_userLib[static_cast<std::size_t>(groupIndex)];
        // Each entry carries a copy of its group's name, so the loop below has to pass the new
        // name on.
        group.m_strName = answer.text.IsEmpty() ? CString("New") : answer.text;
        for (CSealLibEntry& entry : group.m_entries)
            entry.m_strClassName = group.m_strName;
        item->setText(0, ToQ(group.m_strName));
        SaveUserLib();
    }
}

// An entry is deleted without a question, a whole group after a confirmation. Other items, such as
// the two roots and the standard entries, are left alone, which is why eventFilter can call this
// for whatever is selected.
void CDialogSealPartLib::OnDelete() {
    QTreeWidgetItem* item = m_treeLib->GetFirstSelectedItem();
    const ItemKind kind = KindOf(item);
    if (kind == ItemKind::UserEntry) {
        CSealLibGroup* group = nullptr;
        if (EntryOf(item, nullptr, &group) == nullptr)
            return;
        // Read while the item still exists; EntryOf has already checked it against the group's
        // size.
        const int entryIndex = item->data(0, kEntryIndexRole).toInt();
        // The group never becomes empty: its placeholder stays.
        if (group->m_entries.size() == 1)
            group->m_entries.push_back(MakeSealLibPlaceholder(group->m_strName));
        // Erased after the placeholder was added: a group with one entry grows to two and drops
        // back to one, so it is at no time empty.
        group->m_entries.erase(group->m_entries.begin() + entryIndex);
        // The group item is fetched first, because deleting the item also takes it out of its
        // parent.
        QTreeWidgetItem* groupItem = item->parent();
        delete item;
        // Entries behind the erased one have moved up by one, so their items must follow. With the
        // visible items holding 0, 2 and 5, deleting 2 leaves 0 and turns 5 into 4; hidden entries
        // have no item to correct.
        for (int i = 0; i < groupItem->childCount(); ++i) {
            QTreeWidgetItem* sibling = groupItem->child(i);
            const int index = sibling->data(0, kEntryIndexRole).toInt();
            if (index > entryIndex)
                sibling->setData(0, kEntryIndexRole, index - 1);
        }
        SaveUserLib();
    } else if (kind == ItemKind::UserGroup) {
        const int groupIndex = ChildIndex(item);
        if (groupIndex < 0 || groupIndex >= static_cast<int>(m_userLib.size()))
            return;
        if (AfxMessageBox(GetLangText(kDeleteGroupQuestionText), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // Group and item go together, so the later groups move up alike in library and tree.
        // Deleting the item deletes its entry items too, and the indexes in other groups stay
        // valid.
        m_userLib.erase(m_userLib.begin() + groupIndex);
        delete item;
        SaveUserLib();
    }
}

bool CDialogSealPartLib::eventFilter(QObject* watched, QEvent* event) {
    // The Delete key on the tree deletes the selected item; the key then goes on as usual.
    if (watched == m_treeLib && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDelete();
    }
    return CSettingsDialog::eventFilter(watched, event);
}

void CDialogSealPartLib::hideEvent(QHideEvent* event) {
    m_pTimer->stop();
    CSettingsDialog::hideEvent(event);
}

void CDialogSealPartLib::OnChangeFilter() {
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kFilterEdit));
    if (edit == nullptr)
        return;
    // The text is kept as typed, since DoDataExchange writes this member back to the edit.
    m_strFilter = CString(edit->text().toUtf8().constData());
    if (m_strFilter.IsEmpty()) {
        BuildTree(CString(), false);
        return;
    }
    // Trim works in place, so it is applied to a copy: " ab " filters by "ab". Text made of blanks
    // filters by nothing but still opens the tree, whereas an empty edit shows it closed.
    CString trimmed = m_strFilter;
    trimmed.Trim();
    BuildTree(trimmed, true);
}

void CDialogSealPartLib::OnTimer() {
    DrawPreview();
    if (m_pSealPartPara == nullptr)
        return;
    const CSealPartPara& para = *m_pSealPartPara;
    CString summary;
    summary.Format("D1:%.2f D2:%.2f n:%d L:%.2f K:%.2f T:%.2f", para.m_circle_diameter_3,
                   para.m_circle_diameter_1, para.m_circle_count, para.m_circle_diameter,
                   para.m_circle_diameter_2, para.m_material_thickness);
    const QString text = ToQ(summary);
    // Set only when it differs, which spares the label an update on each of the ten ticks a
    // second.
    if (m_pSummary->text() != text)
        m_pSummary->setText(text);
}

void CDialogSealPartLib::DrawPreview() {
    const int w = m_pPreview->width();
    const int h = m_pPreview->height();
    if (w <= 0 || h <= 0)
        return;
    // Drawn whole into an image and shown at once, so the control never shows half a picture.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(m_pPreview->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // A one-pixel pen draws on the far edge as well, so a 260 pixel control takes a rectangle of
    // 259 to show its full frame.
    painter.drawRect(0, 0, w - 1, h - 1);

    // Shape 0 is the one drawn here; with another shape or no record the picture is the empty
    // frame.
    const CSealPartPara* para = m_pSealPartPara;
    // A part without an outer diameter has no scale: only the frame is drawn.
    if (para != nullptr && para->m_iSealPartShape == 0 && std::isfinite(para->m_circle_diameter_1) &&
        para->m_circle_diameter_1 > 0.0) {
        // Pixels per unit of length, leaving 5 pixels free on each side: for a 260 pixel square
        // and an outer diameter of 100 it is 250 / 100 = 2.5, and the outer radius becomes 125
        // pixels.
        const double s = (std::min(w, h) - 10) / para->m_circle_diameter_1;
        const double cx = w / 2.0;
        const double cy = h / 2.0;
        painter.setPen(QPen(FromColorRef(kPreviewPen), 2, Qt::SolidLine));
        painter.setBrush(FromColorRef(kPreviewFace));
        // Drawn from the outside in, since each shape covers the one before: the face, then the
        // inner circle in white, then the holes with the same white brush.
        DrawCircle(painter, cx, cy, s * para->m_circle_diameter_1 / 2.0);
        painter.setBrush(Qt::white);
        DrawCircle(painter, cx, cy, s * para->m_circle_diameter_3 / 2.0);
        const double a = para->m_circle_angle * M_PI / 180.0;
        const double ring = s * para->m_circle_diameter_2 / 2.0;
        // A negative count passes the minimum unchanged and the loop then draws no hole.
        const int holes = std::min(para->m_circle_count, kMostHolesDrawn);
        // Hole i lies at i times the record's angle, starting at the right and going clockwise
        // because y grows downward. With 4 holes at 90 degrees, a centre of 130 and a ring radius
        // of 100, the centres are (230, 130), (130, 230), (30, 130) and (130, 30).
        for (int i = 0; i < holes; ++i) {
            DrawCircle(painter, cx + ring * std::cos(i * a), cy + ring * std::sin(i * a),
                       s * para->m_circle_diameter / 2.0);
        }
    }
    // Painting is finished before the image is turned into a pixmap.
    painter.end();
    m_pPreview->setPixmap(QPixmap::fromImage(image));
}
