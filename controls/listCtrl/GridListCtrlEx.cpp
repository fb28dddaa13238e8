/*
 * Shows a table whose columns carry a trait that decides how their cells are edited. A double
 * click goes through EditCell to the view, which asks the delegate for an editor; the finished
 * text goes into the model and then out as endLabelEdit. The column data runs parallel to the
 * view's columns, so columns have to be added through InsertColumnTrait. Check changes arrive in
 * OnItemChanged by the view's change signal, where the state last seen in the row and the
 * m_bFilling flag hold back notices that are no check change.
 */
#include "controls/listCtrl/GridListCtrlEx.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "controls/NumEdit.h"

namespace {
// The check state a row last reported, so that only real changes become notices.
constexpr int kSeenCheckRole = Qt::UserRole + 7;
// The decimals a decimal cell lets in: more than any length or depth of the program needs.
constexpr int kDecimalCellDecimals = 15;
}  // namespace

// Paints the cells in the colours of the list's query and gives the editable columns their
// editors; a finished edit becomes the list's end-of-edit notice.
class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(CGridListCtrlEx* list) : QStyledItemDelegate(list), m_pList(list) {}

    // The base class fills in the normal look first, and the query then overrides it. The text
    // colour starts as the palette's, so a query that leaves it alone changes nothing; an unset
    // background stays invalid and is skipped.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        QColor text = option->palette.color(QPalette::Text);
        QColor back;
        if (m_pList->OnDisplayCellColor(index.row(), index.column(), text, back)) {
            option->palette.setColor(QPalette::Text, text);
            if (back.isValid())
                option->backgroundBrush = back;
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        switch (m_pList->GetColumnTrait(index.column())) {
            case CGridListCtrlEx::Trait::Combo: {
                auto* combo = new QComboBox(parent);
                combo->addItems(m_pList->GetColumnItems(index.column()));
                return combo;
            }
            case CGridListCtrlEx::Trait::Edit:
                return QStyledItemDelegate::createEditor(parent, option, index);
            case CGridListCtrlEx::Trait::Number:
            case CGridListCtrlEx::Trait::Decimal: {
                auto* edit = new CNumEdit(parent);
                // A decimal cell has no fixed number of decimals: it takes as many as are typed.
                if (m_pList->GetColumnTrait(index.column()) == CGridListCtrlEx::Trait::Number)
                    edit->SetFormat(0, false);
                else
                    edit->SetFormat(kDecimalCellDecimals, true);
                edit->SetFormatOnFocusLoss(false);
                edit->setFrame(false);
                return edit;
            }
            case CGridListCtrlEx::Trait::Text:
                break;
        }
        // Without an editor the view opens none, which keeps Text columns read-only.
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // findText gives -1 for a text that is not among the items; the editor then starts on
            // the first item, which is written to the cell if the edit is committed.
            combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        else
            return;
        // The model comes first, so a receiver of the notice already reads the new text from the
        // list. The notice is also sent when the text has not changed.
        model->setData(index, text);
        emit m_pList->endLabelEdit(index.row(), index.column(), text);
    }

private:
    CGridListCtrlEx* m_pList;
};

CGridListCtrlEx::CGridListCtrlEx(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // cells are edited by a double click
    setColumnCount(0);
    setItemDelegate(new GridCellDelegate(this));
    connect(this, &QTreeWidget::itemChanged, this, &CGridListCtrlEx::OnItemChanged);
}

int CGridListCtrlEx::InsertColumnTrait(int nCol, const QString& heading, int format, int width, Trait trait) {
    const int count = columnCount();
    nCol = std::clamp(nCol, 0, count);
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << headerItem()->text(i);
    labels.insert(nCol, heading);
    m_bFilling = true;
    setColumnCount(count + 1);
    setHeaderLabels(labels);
    for (int r = 0; r < GetItemCount(); ++r) {
        QTreeWidgetItem* row = Row(r);
        for (int c = count; c > nCol; --c)
            row->setText(c, row->text(c - 1));
        row->setText(nCol, QString());
    }
    m_bFilling = false;
    // Keeps the column data at the same index as the view's column; a shift between them would
    // give cells a neighbour's editor.
    m_columns.insert(m_columns.begin() + nCol, Column{trait, format, {}});
    const Qt::Alignment align = format == LVCFMT_CENTER  ? Qt::AlignHCenter
                                : format == LVCFMT_RIGHT ? Qt::AlignRight
                                                         : Qt::AlignLeft;
    headerItem()->setTextAlignment(nCol, align | Qt::AlignVCenter);
    setColumnWidth(nCol, width);
    // A width of 0 or less makes a hidden column that still holds texts and counts in the indexes.
    setColumnHidden(nCol, width <= 0);
    return nCol;
}

void CGridListCtrlEx::SetColumnItems(int nCol, const QStringList& items) {
    if (nCol >= 0 && nCol < static_cast<int>(m_columns.size()))
        m_columns[nCol].items = items;
}

QStringList CGridListCtrlEx::GetColumnItems(int nCol) const {
    return nCol >= 0 && nCol < static_cast<int>(m_columns.size()) ? m_columns[nCol].items : QStringList();
}

CGridListCtrlEx::Trait CGridListCtrlEx::GetColumnTrait(int nCol) const {
    return nCol >= 0 && nCol < static_cast<int>(m_columns.size()) ? m_columns[nCol].trait : Trait::Text;
}

void CGridListCtrlEx::SetColumnHeading(int nCol, const QString& heading) {
    if (nCol >= 0 && nCol < columnCount())
        headerItem()->setText(nCol, heading);
}

void CGridListCtrlEx::SetExtendedStyle(unsigned dwExStyle) {
    const bool checkBoxes = dwExStyle & LVS_EX_CHECKBOXES;
    m_bFilling = true;
    for (int i = 0; i < GetItemCount(); ++i) {
        QTreeWidgetItem* row = Row(i);
        row->setFlags(checkBoxes ? row->flags() | Qt::ItemIsUserCheckable
                                 : row->flags() & ~Qt::ItemIsUserCheckable);
        // Rows that already have a check state keep it. The seen state is set along with the new
        // one, so a box that appears does not count as a check change later.
        if (checkBoxes && row->data(0, Qt::CheckStateRole).isNull()) {
            row->setCheckState(0, Qt::Unchecked);
            row->setData(0, kSeenCheckRole, false);
        }
    }
    m_bFilling = false;
    m_dwExStyle = dwExStyle;
}

QTreeWidgetItem* CGridListCtrlEx::Row(int nItem) const {
    return nItem >= 0 && nItem < topLevelItemCount() ? topLevelItem(nItem) : nullptr;
}

int CGridListCtrlEx::InsertItem(int nItem, const QString& text) {
    if (columnCount() == 0)
        InsertColumn(0, QString());
    nItem = std::clamp(nItem, 0, GetItemCount());
    m_bFilling = true;
    auto* row = new QTreeWidgetItem;
    row->setText(0, text);
    const bool checkBoxes = m_dwExStyle & LVS_EX_CHECKBOXES;
    // The editable flag holds for the whole row; EditCell and the delegate decide by column.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                  (checkBoxes ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    if (checkBoxes) {
        row->setCheckState(0, Qt::Unchecked);
        row->setData(0, kSeenCheckRole, false);
    }
    // Alignment is taken from the header at this moment, so a row follows the columns that exist
    // when it is inserted.
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
        row->setTextAlignment(c, Qt::Alignment(headerItem()->textAlignment(c)));
    insertTopLevelItem(nItem, row);
    m_bFilling = false;
    return nItem;
}

bool CGridListCtrlEx::SetItemText(int nItem, int nSubItem, const QString& text) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row || nSubItem < 0 || nSubItem >= columnCount())
        return false;
    row->setText(nSubItem, text);
    return true;
}

QString CGridListCtrlEx::GetItemText(int nItem, int nSubItem) const {
    QTreeWidgetItem* row = Row(nItem);
    return row ? row->text(nSubItem) : QString();
}

// m_bFilling is not set here, so a change made by program is reported through checkChanged like a
// click; setting the state the row already has reports nothing.
bool CGridListCtrlEx::SetCheck(int nItem, bool bCheck) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row || !(m_dwExStyle & LVS_EX_CHECKBOXES))
        return false;
    row->setCheckState(0, bCheck ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool CGridListCtrlEx::GetCheck(int nItem) const {
    QTreeWidgetItem* row = Row(nItem);
    return row && row->checkState(0) == Qt::Checked;
}

void CGridListCtrlEx::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (m_bFilling || column != 0 || !(m_dwExStyle & LVS_EX_CHECKBOXES))
        return;
    // The change notice of a row comes for every change of its cells: only a check state that
    // differs from the last one seen is a check change.
    const bool checked = item->checkState(0) == Qt::Checked;
    // A row seen as unchecked and now checked differs once; a later text change in column 0 finds
    // both equal and ends here.
    if (item->data(0, kSeenCheckRole).toBool() == checked)
        return;
    // Storing the seen state is itself an item change and would call this method again; the flag
    // stops that. It is cleared before the notice, so check changes a receiver makes on other rows
    // are reported too.
    m_bFilling = true;
    item->setData(0, kSeenCheckRole, checked);
    m_bFilling = false;
    emit checkChanged(indexOfTopLevelItem(item), checked);
}

bool CGridListCtrlEx::DeleteItem(int nItem) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row)
        return false;
    delete row;
    return true;
}

bool CGridListCtrlEx::DeleteAllItems() {
    clear();
    return true;
}

unsigned CGridListCtrlEx::GetItemState(int nItem, unsigned nMask) const {
    QTreeWidgetItem* row = Row(nItem);
    if (!row)
        return 0;
    unsigned state = 0;
    if (row->isSelected())
        state |= LVIS_SELECTED;
    if (currentItem() == row)
        state |= LVIS_FOCUSED;
    return state & nMask;
}

// Only bits in nMask are touched, and focus can be given but not taken away. For row -1 with the
// focus bit the rows become current in turn, so the last one keeps it.
bool CGridListCtrlEx::SetItemState(int nItem, unsigned nState, unsigned nMask) {
    // Row -1 addresses every row, as the list control's state call does.
    if (nItem == -1) {
        for (int i = 0; i < GetItemCount(); ++i)
            SetItemState(i, nState, nMask);
        return true;
    }
    QTreeWidgetItem* row = Row(nItem);
    if (!row)
        return false;
    if (nMask & LVIS_SELECTED)
        row->setSelected(nState & LVIS_SELECTED);
    if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED))
        setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    return true;
}

int CGridListCtrlEx::GetSelectedCount() const {
    return static_cast<int>(selectedItems().size());
}

// Start with -1 and pass in the last result to walk through the selected rows; a result of -1 ends
// the walk.
int CGridListCtrlEx::GetNextSelectedItem(int nItem) const {
    for (int i = std::max(0, nItem + 1); i < GetItemCount(); ++i)
        if (Row(i)->isSelected())
            return i;
    return -1;
}

// The current row counts only if it is selected; otherwise the first selected row is used, or -1
// with none.
int CGridListCtrlEx::GetSelectionMark() const {
    QTreeWidgetItem* current = currentItem();
    if (current && current->isSelected())
        return indexOfTopLevelItem(current);
    return GetNextSelectedItem(-1);
}

bool CGridListCtrlEx::EnsureVisible(int nItem) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row)
        return false;
    scrollToItem(row);
    return true;
}

void CGridListCtrlEx::FitColumnsToWidth() {
    // Room for a vertical scroll bar is set aside even when none is shown, so its appearance does
    // not cover the last column.
    const int room =
        width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int total = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            total += columnWidth(c);
    // Columns are only narrowed, not widened. The test on total also keeps the division below from
    // a zero divisor.
    if (total <= room || total <= 0 || room <= 0)
        return;
    int left = room;
    int last = -1;
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        // Multiplying before dividing keeps the integer result useful: widths 70, 70, 70 in a room
        // of 100 give 70 * 100 / 210 = 33 each, and the 1 left over makes the last column 34.
        const int narrowed = columnWidth(c) * room / total;
        setColumnWidth(c, narrowed);
        left -= narrowed;
        last = c;
    }
    // What the rounding left goes to the last column, so the columns end at the list's edge.
    if (last >= 0 && left > 0)
        setColumnWidth(last, columnWidth(last) + left);
}

// By default cells keep their normal colours; an override has to return true for its colours to be
// used.
bool CGridListCtrlEx::OnDisplayCellColor(int, int, QColor&, QColor&) const {
    return false;
}

bool CGridListCtrlEx::EditCell(int nRow, int nCol) {
    QTreeWidgetItem* row = Row(nRow);
    if (!row || GetColumnTrait(nCol) == Trait::Text)
        return false;
    editItem(row, nCol);
    return true;
}

void CGridListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click that opens an editor ends here; rowDoubleClicked is left for cells that
    // EditCell refuses.
    if (index.isValid() && EditCell(index.row(), index.column())) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit rowDoubleClicked(index.row());
}

void CGridListCtrlEx::contextMenuEvent(QContextMenuEvent* event) {
    // The point is in screen coordinates, ready for a popup menu. Accepting the event keeps it
    // from going on to the parent widget.
    emit rightClicked(event->globalPos());
    event->accept();
}
