/*
 * Shows the document's path groups as a list of numbered, tickable rows and lets the operator
 * reorder, edit, delete, extend, save and import them. The number in a row's first column, not the
 * row's position, ties it to its group in m_dequePathGroups, so a dragged row still names its
 * group until the list is refilled. Structural changes pass through EditPathGroups, which can
 * refuse while a cut runs, holds g_csPathGroups during the change and refills the list afterwards.
 * Ticking a row writes straight to its group, and selecting one moves the document's curve
 * selection. m_bFilling keeps a refill from being taken for operator input.
 */
#include "dialogs/toolpath/DlgPathList.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "app/card/PathFiles.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/SemaphoreLock.h"
#include "controls/ImageList.h"
#include "controls/LangQ.h"
#include "controls/listCtrl/DragDropListCtrl.h"
#include "machine/card/NewMotionCard.h"
#include "toolpath/PathGroup.h"
#include "dialogs/toolpath/DlgInfillPathParameter.h"
#include "dialogs/toolpath/PathIcons.h"

namespace {

constexpr int kTextCaption = 1405;
constexpr int kTextKindColumn = 1420;
constexpr int kTextContour = 1423;
constexpr int kTextInfill = 1424;
constexpr int kTextExit = 460;

// Empty until SetPathParameterRunner installs something; being a local static, it is constructed
// on first use and so does not depend on the initialisation order of other files.
PathParameterRunner& Runner() {
    static PathParameterRunner runner;
    return runner;
}

// A path file's curve numbers: the non-empty items between its commas.
int CurveItemCount(const CString& ids) {
    // An item starts at the first character after a comma or after the start, so empty places do
    // not count: "12,,7," gives 2, and an empty text gives 0. The items are not checked to be
    // numbers; a blank between commas counts too.
    int count = 0;
    bool inItem = false;
    for (const char c : std::string(ids.GetString())) {
        if (c == ',') {
            inItem = false;
        } else if (!inItem) {
            inItem = true;
            ++count;
        }
    }
    return count;
}

}  // namespace

// Hands back the runner that was in force, so a caller can put it back when done. An empty runner
// restores the modal dialog.
PathParameterRunner SetPathParameterRunner(PathParameterRunner runner) {
    PathParameterRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

// The runner's answer stands in for DoModal's: OnEditPath applies the values on IDOK and drops
// them on anything else.
int RunPathParameterDialog(CDlgInfillPathParameter& dialog) {
    if (Runner()) {
        return Runner()(dialog);
    }
    return dialog.DoModal();
}

CDlgPathList::CDlgPathList(CRuviRIDoc* document, CNewMotionCard& card, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_pDocument(document), m_card(card) {
    setObjectName(QString::number(kTemplate));
    CreateControls();
}

CDlgPathList::~CDlgPathList() = default;

// Looked up afresh on each call when no document was handed in, because the card's document is not
// stored here. The answer can be null, which callers must allow for.
CRuviRIDoc* CDlgPathList::Document() const {
    if (m_pDocument != nullptr) {
        return m_pDocument;
    }
    return DocumentOfCard(m_card);
}

void CDlgPathList::CreateControls() {
    auto* layout = new QHBoxLayout(this);
    m_pList = new CDragDropListCtrl(this);
    m_pList->setObjectName(QString::number(kListId));
    m_pList->setMinimumSize(210, 260);
    layout->addWidget(m_pList, 1);
    auto* buttons = new QVBoxLayout();
    const struct {
        int id;
        void (CDlgPathList::*handler)();
    } rows[] = {
        {kDeleteId, &CDlgPathList::OnDeletePath},  {kClearId, &CDlgPathList::OnClearPaths},
        {kEditId, &CDlgPathList::OnEditPath},      {kSaveId, &CDlgPathList::OnSavePaths},
        {kImportId, &CDlgPathList::OnImportPaths}, {kConfigureId, &CDlgPathList::OnConfigurePath},
    };
    for (const auto& row : rows) {
        auto* button = new QPushButton(this);
        // The control id as decimal text is the object name, and SetTexts finds the button again
        // by it.
        button->setObjectName(QString::number(row.id));
        // Without this, Enter in the dialog would press one of the buttons, and the first in the
        // column is the one that deletes.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, row.handler);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* exit = new QPushButton(this);
    exit->setObjectName(QString::number(IDOK));
    exit->setAutoDefault(false);
    // Exit carries the id IDOK but only hides the window; it neither accepts nor ends the dialog.
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);
    buttons->addWidget(exit);
    layout->addLayout(buttons);

    connect(m_pList, &CDragDropListCtrl::buttonUp, this, &CDlgPathList::OnListButtonUp);
    // itemChanged also fires when code sets a tick or a text. During a refill that would write
    // back to the groups row by row, so such signals are dropped.
    connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!m_bFilling) {
            OnRowChecked(m_pList->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
        }
    });
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) { OnSelectionChanged(selected); });
    // The list's own press handling keeps the view from pairing the clicks: the double click is
    // taken from the viewport.
    m_pList->viewport()->installEventFilter(this);
}

void CDlgPathList::SetTexts() {
    setWindowTitle(LangQ(kTextCaption));
    const struct {
        int id, text;
    } texts[] = {{kDeleteId, 1425}, {kClearId, 1426},     {kEditId, 1427},  {kSaveId, 1428},
                 {kImportId, 1429}, {kConfigureId, 1430}, {IDOK, kTextExit}};
    for (const auto& t : texts) {
        if (auto* button = findChild<QPushButton*>(QString::number(t.id))) {
            button->setText(LangQ(t.text));
        }
    }
}

BOOL CDlgPathList::OnInitDialog() {
    SetTexts();
    // The size must be settled before the move below, which uses width(). On a screen 1920 wide
    // starting at 0, a window 400 wide lands at x = 1920 - 400 - 300 = 1220, y = 250.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + area.width() - width() - 300, area.top() + 250);
    }
    m_pImageList = std::make_unique<CImageList>();
    m_pImageList->Create(16, 16, CImageList::ILC_MASK, 2, 1);
    // The only picture, so it has index 0, the image number Refresh gives to each row.
    m_pImageList->Add(PathPicture(745, 16));
    m_pList->SetImageList(m_pImageList.get());
    m_pList->SetExtendedStyle(CDragDropListCtrl::LVS_EX_CHECKBOXES);
    // The columns are inserted on the first run only. A later run finds them in place and just
    // renews the translated heading.
    if (m_pList->columnCount() < 2) {
        m_pList->InsertColumn(0, "#", 60);
        m_pList->InsertColumn(1, LangQ(kTextKindColumn), 140);
        m_pList->headerItem()->setTextAlignment(0, Qt::AlignCenter);
        m_pList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    } else {
        m_pList->headerItem()->setText(1, LangQ(kTextKindColumn));
    }
    Refresh();
    return TRUE;
}

bool CDlgPathList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pList->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnEditPath();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgPathList::closeEvent(QCloseEvent* event) {
    // The window lives as long as the path bar: closing only hides it.
    event->ignore();
    hide();
}

// Rebuilds the rows from the document and numbers them 0, 1, 2 in deque order, which makes row and
// number agree again after a drag or a delete. The rows are new items, so the former selection is
// lost. Without a document the list ends up empty. It takes g_csPathGroups itself.
void CDlgPathList::Refresh() {
    CRuviRIDoc* doc = Document();
    m_bFilling = true;
    m_pList->DeleteAllItems();
    if (doc != nullptr) {
        CSemaphoreLock lock(&g_csPathGroups);
        int row = 0;
        for (const PathGroup& group : doc->m_dequePathGroups) {
            m_pList->InsertItem(row, QString::asprintf("%d", row), 0);
            // A group of any type other than contour is shown as infill.
            m_pList->SetItemText(row, 1,
                                 LangQ(group.m_iPathType == kPathTypeContour ? kTextContour : kTextInfill));
            m_pList->topLevelItem(row)->setTextAlignment(0, Qt::AlignCenter);
            m_pList->topLevelItem(row)->setTextAlignment(1, Qt::AlignCenter);
            m_pList->SetCheck(row, group.m_bGenerated != 0);
            ++row;
        }
    }
    m_bFilling = false;
}

// Turns a row into an index of m_dequePathGroups through the number shown in it, or -1 when there
// is no document, no such row or no such group. The caller holds g_csPathGroups, since the index
// is good only as long as the deque stays unchanged.
int CDlgPathList::GroupOfRow(int row) const {
    CRuviRIDoc* doc = Document();
    if (doc == nullptr || row < 0 || row >= m_pList->GetItemCount()) {
        return -1;
    }
    bool ok = false;
    const int index = m_pList->GetItemText(row, 0).toInt(&ok);
    // The list may be older than the deque: a row numbered 4 is refused once only four groups are
    // left.
    if (!ok || index < 0 || index >= static_cast<int>(doc->m_dequePathGroups.size())) {
        return -1;
    }
    return index;
}

void CDlgPathList::OnSelectionChanged(const QItemSelection& selected) {
    if (m_bFilling) {
        return;
    }
    // The rows that have become selected; with several, the last one's curves stay selected.
    std::vector<int> rows;
    // The selection holds one index per column, so a row arrives twice: 1, 1, 3, 3 is reduced to
    // 1, 3 below.
    for (const QModelIndex& index : selected.indexes()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        OnRowSelected(row);
    }
}

// Replaces the document's curve selection with the input curves of the row's group. A null
// document needs no test of its own here, because GroupOfRow answers -1 for it before doc is used.
void CDlgPathList::OnRowSelected(int row) {
    CRuviRIDoc* doc = Document();
    CSemaphoreLock lock(&g_csPathGroups);
    const int index = GroupOfRow(row);
    if (index < 0) {
        return;
    }
    for (CEntity* entity : doc->GetSelectedEntities()) {
        entity->m_bSelected = 0;
    }
    for (INT_PTR i = 0; i < doc->m_arrCurves.GetSize(); ++i) {
        doc->m_arrCurves[i]->m_bSelected = 0;
        doc->m_arrCurves[i]->m_bCurveSelected = 0;
    }
    doc->m_arrSelKind.RemoveAll();
    doc->m_arrSelIndex.RemoveAll();
    for (CCompoundCurve* curve : doc->m_dequePathGroups[index].m_vecInputCurves) {
        // Curves deleted from the job since the group took them are not selected.
        for (INT_PTR i = 0; i < doc->m_arrCurves.GetSize(); ++i) {
            // The group's pointer is compared with the job's curves before anything is written
            // through it, as it may point to a curve that no longer exists.
            if (doc->m_arrCurves[i] == curve) {
                curve->m_bSelected = 1;
                curve->m_bCurveSelected = 1;
                // The kind and index arrays run in parallel: each selected curve adds one entry to
                // both, and they are emptied together above.
                doc->m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
                doc->m_arrSelIndex.Add(static_cast<int>(i));
                break;
            }
        }
    }
    doc->RefreshViews();
}

void CDlgPathList::OnRowChecked(int row, bool checked) {
    CRuviRIDoc* doc = Document();
    CSemaphoreLock lock(&g_csPathGroups);
    const int index = GroupOfRow(row);
    if (index < 0) {
        return;
    }
    // Only the flag changes; no paths are generated or freed by ticking. Refresh reads the same
    // flag back into the tick.
    doc->m_dequePathGroups[index].m_bGenerated = checked ? 1 : 0;
    doc->RefreshViews();
}

// Reads a finished drag back from the row numbers. With groups A, B, C and row 0 dragged to the
// end, the numbers read 1, 2, 0 and the deque becomes B, C, A; the refill then renumbers the rows
// 0, 1, 2.
void CDlgPathList::OnListButtonUp() {
    // Reordering frees no result, so it is not refused while a cut runs.
    EditPathGroups(false, [this](CRuviRIDoc& doc) {
        const int count = static_cast<int>(doc.m_dequePathGroups.size());
        // A row count that differs from the deque means the numbers cannot be a permutation of the
        // groups, so nothing is reordered.
        if (m_pList->GetItemCount() != count) {
            return false;
        }
        std::vector<int> order;
        std::vector<bool> taken(count, false);
        for (int row = 0; row < count; ++row) {
            bool ok = false;
            const int index = m_pList->GetItemText(row, 0).toInt(&ok);
            // A number twice would make two groups share (and later free twice) one result list.
            if (!ok || index < 0 || index >= count || taken[index]) {
                return false;
            }
            taken[index] = true;
            order.push_back(index);
        }
        // A release without a move keeps the rows, and with them the operator's selection.
        if (std::is_sorted(order.begin(), order.end())) {
            return false;
        }
        std::deque<PathGroup> reordered;
        for (int index : order) {
            reordered.push_back(doc.m_dequePathGroups[index]);
        }
        doc.m_dequePathGroups.swap(reordered);
        return true;
    });
}

// The common frame for changing the groups. The edit runs under g_csPathGroups and returns whether
// it changed anything; on false the list and views are left as they are. The result is also false
// without a document or when a running cut forbids the change.
bool CDlgPathList::EditPathGroups(bool refuseWhileCutting, const std::function<bool(CRuviRIDoc&)>& edit) {
    CRuviRIDoc* doc = Document();
    if (doc == nullptr) {
        return false;
    }
    // Asked before the lock is taken, so the message box does not hold up other users of the
    // groups while it waits for the operator.
    if (refuseWhileCutting && RefusedWhileCutting()) {
        return false;
    }
    {
        CSemaphoreLock lock(&g_csPathGroups);
        if (!edit(*doc)) {
            return false;
        }
    }
    // Outside the block above, because Refresh takes the same lock itself.
    Refresh();
    doc->RefreshViews();
    return true;
}

bool CDlgPathList::RefusedWhileCutting() {
    if (!m_card.HasCuttingThread(1)) {
        return false;
    }
    AfxMessageBox(GetLangText(kTextPathsInUse).GetString(), MB_OK | MB_ICONWARNING);
    return true;
}

// Collects the group indices of the ticked rows, or of the selected rows when ticked is false.
// They come back ascending and without repeats, which OnDeletePath relies on when it erases from
// the back. The caller holds g_csPathGroups, as for GroupOfRow.
std::vector<int> CDlgPathList::GroupsOfRows(bool ticked) const {
    std::vector<int> indices;
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        const bool picked = ticked ? m_pList->GetCheck(row)
                                   : m_pList->GetItemState(row, CDragDropListCtrl::LVIS_SELECTED) != 0;
        if (const int index = picked ? GroupOfRow(row) : -1; index >= 0) {
            indices.push_back(index);
        }
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

void CDlgPathList::OnEditPath() {
    CRuviRIDoc* doc = Document();
    // Asked here already, so that the operator does not fill in a dialog whose values would then
    // be refused. EditPathGroups asks again after it closes.
    if (doc == nullptr || RefusedWhileCutting()) {
        return;
    }
    // With several rows selected the topmost is edited. With none, row stays -1, GroupOfRow
    // answers -1 and the dialog is never run.
    int row = -1;
    for (int r = 0; r < m_pList->GetItemCount() && row < 0; ++r) {
        if (m_pList->GetItemState(r, CDragDropListCtrl::LVIS_SELECTED) != 0) {
            row = r;
        }
    }
    // The dialog works on a copy: the lock is not held while it is open, so a cut that starts
    // meanwhile does not wait for the operator.
    CDlgInfillPathParameter dialog(this, &m_card);
    std::uint64_t identity = 0;
    {
        CSemaphoreLock lock(&g_csPathGroups);
        const int index = GroupOfRow(row);
        if (index < 0) {
            return;
        }
        const PathGroup& group = doc->m_dequePathGroups[index];
        identity = group.m_uIdentity;
        dialog.m_bPathGroup = true;
        dialog.m_bEdit = true;
        dialog.m_bContour = group.m_iPathType == kPathTypeContour;
        dialog.m_PathGroup = group;
    }
    if (RunPathParameterDialog(dialog) != IDOK) {
        return;
    }
    // A cut started while the dialog was open reads the paths that the edit would replace. The list
    // may have changed meanwhile too: the edit goes to the group it was opened on, wherever that
    // stands now, and to none when that group is gone.
    EditPathGroups(true, [&](CRuviRIDoc& document) {
        // An index would go stale: if group 0 is removed while group 2 is being edited, the edited
        // group stands at 1, but its identity is the same.
        const auto found =
            std::find_if(document.m_dequePathGroups.begin(), document.m_dequePathGroups.end(),
                         [identity](const PathGroup& group) { return group.m_uIdentity == identity; });
        if (found == document.m_dequePathGroups.end()) {
            return false;
        }
        // The dialog's values must be in the group before GeneratePaths runs, or the paths would
        // be made from the old ones.
        dialog.GetGroupValues(*found);
        found->GeneratePaths(document);
        return true;
    });
}

void CDlgPathList::OnDeletePath() {
    EditPathGroups(true, [this](CRuviRIDoc& doc) {
        const std::vector<int> indices = GroupsOfRows(false);
        // Erasing from the back keeps the remaining indices valid. For 1 and 3, group 3 goes first
        // and 1 still names the right group; the other way round, the old group 3 would have moved
        // to 2.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
            doc.m_dequePathGroups[*it].ClearResults();
            doc.m_dequePathGroups.erase(doc.m_dequePathGroups.begin() + *it);
        }
        return true;
    });
}

void CDlgPathList::OnClearPaths() {
    EditPathGroups(true, [](CRuviRIDoc& doc) {
        doc.ClearPathGroups();
        return true;
    });
}

// Adds the curves selected in the document to each ticked group and generates its paths anew. The
// ticks choose the groups here, while deleting and editing go by the selected rows. With no curve
// selected the ticked groups are still regenerated.
void CDlgPathList::OnConfigurePath() {
    EditPathGroups(true, [this](CRuviRIDoc& doc) {
        const std::vector<int> indices = GroupsOfRows(true);
        const std::vector<CCompoundCurve*> selected = doc.GetSelectedCurves();
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
            PathGroup& group = doc.m_dequePathGroups[*it];
            std::vector<CCompoundCurve*>& curves = group.m_vecInputCurves;
            curves.insert(curves.end(), selected.begin(), selected.end());
            // unique drops only neighbouring repeats, so the sort must come first; a curve the
            // group already had is then kept once. The curves end up in address order, not in the
            // order they were picked.
            std::sort(curves.begin(), curves.end());
            curves.erase(std::unique(curves.begin(), curves.end()), curves.end());
            group.GeneratePaths(doc);
        }
        return true;
    });
}

// Not refused while a cut runs, unlike the edits: the groups are only copied here, under the lock.
void CDlgPathList::OnSavePaths() {
    CRuviRIDoc* doc = Document();
    if (doc == nullptr) {
        return;
    }
    // The file dialog is shown without the lock, on a copy of the groups.
    CPathGroupArray groups;
    {
        CSemaphoreLock lock(&g_csPathGroups);
        for (PathGroup& group : doc->m_dequePathGroups) {
            groups.Add(group);
        }
    }
    SavePathFile(*doc, groups);
}

void CDlgPathList::OnImportPaths() {
    // These outlive the edit so that the messages can be shown after EditPathGroups has released
    // the lock and refilled the list.
    int items = 0;
    int joined = 0;
    bool empty = false;
    // The import replaces the job, whose curves and paths a running cut reads.
    const bool read = EditPathGroups(true, [&](CRuviRIDoc& doc) {
        CPathGroupArray groups;
        // A refused or cancelled file answers 0 before the job is touched.
        if (LoadPathFile(doc, groups) != 1) {
            return false;
        }
        // Kept apart from items, which is also 0 when the file has groups that name no curves;
        // that case gives no message.
        empty = groups.GetSize() == 0;
        // The loader has replaced the job, and with it its groups: adopting none leaves the
        // emptied list consistent with the new curves.
        AdoptLoadedPathGroups(doc, groups);
        // Compares the curves the file names with those the adopted groups hold. Groups listing
        // "3,5,9" and "4" give 4 items; if the groups hold 3 curves, the warning below reports 1
        // as not found.
        for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
            items += CurveItemCount(groups[i].strinputCurvesIDs);
        }
        for (const PathGroup& group : doc.m_dequePathGroups) {
            joined += static_cast<int>(group.m_vecInputCurves.size());
        }
        return true;
    });
    if (!read) {
        return;
    }
    if (empty) {
        AfxMessageBox(GetLangText(kTextNoGroupInFile).GetString(), MB_OK | MB_ICONINFORMATION);
    } else if (items > joined) {
        AfxMessageBox(ruviri::FormatLangText(kTextCurvesNotFound, items - joined), MB_OK | MB_ICONWARNING);
    }
}
