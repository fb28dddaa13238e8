/*
 * Offers list-control style calls over the top-level items of a tree widget and moves rows by
 * mouse without the view's own drag. A left press remembers row and point; once the cursor has
 * moved far enough, the selected rows are recorded and pictured in a floating window. While that
 * window exists a drag is running: mouse moves and the scroll timer shift the highlighted target
 * row, and the button-up drops the recorded rows after it. The highlight borrows the selection
 * itself, so a row's former state has to be put back before the next highlight and before the
 * drop.
 */
#include "controls/listCtrl/DragDropListCtrl.h"

#include <QApplication>
#include <QBitmap>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>

#include "controls/ImageList.h"

CDragDropListCtrl::CDragDropListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // one line is one row
    setDragEnabled(false);  // rows are moved by this control, not by the view's drag
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(0);
}

CDragDropListCtrl::~CDragDropListCtrl() {
    StopAutoScroll();
}

void CDragDropListCtrl::ModifyStyle(unsigned dwRemove, unsigned dwAdd) {
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    setSelectionMode((m_dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
}

// Changes the rows already present and leaves existing check marks alone; the flag stored at the
// end makes InsertItem do the same for later rows.
void CDragDropListCtrl::SetExtendedStyle(unsigned dwExStyle) {
    const bool checkBoxes = dwExStyle & LVS_EX_CHECKBOXES;
    for (int i = 0; i < GetItemCount(); ++i) {
        QTreeWidgetItem* row = Row(i);
        row->setFlags(checkBoxes ? row->flags() | Qt::ItemIsUserCheckable
                                 : row->flags() & ~Qt::ItemIsUserCheckable);
        if (checkBoxes && row->data(0, Qt::CheckStateRole).isNull()) {
            row->setCheckState(0, Qt::Unchecked);
        }
    }
    m_bCheckBoxes = checkBoxes;
}

// The image list is held by pointer and not owned, and later SetItemImage calls read it again, so
// it has to stay alive until it is replaced. Setting the stored indexes again rebuilds the icons.
void CDragDropListCtrl::SetImageList(const CImageList* pImageList) {
    m_pImageList = pImageList;
    if (m_pImageList) {
        setIconSize(m_pImageList->GetIconSize());
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        SetItemImage(i, GetItemImage(i));
    }
}

int CDragDropListCtrl::InsertColumn(int nCol, const QString& heading, int nWidth) {
    const int count = columnCount();
    nCol = std::clamp(nCol, 0, count);
    QStringList labels;
    for (int i = 0; i < count; ++i) {
        labels << headerItem()->text(i);
    }
    labels.insert(nCol, heading);
    setColumnCount(count + 1);
    setHeaderLabels(labels);
    // Rows keep their texts in their columns: move the texts right of the new column.
    for (int r = 0; r < GetItemCount(); ++r) {
        QTreeWidgetItem* row = Row(r);
        // Runs from right to left so that no text is overwritten before it is copied: with columns
        // A, B and a new column 1, B goes to column 2 first, then column 1 is emptied. Only texts
        // shift; image, item data and check mark stay in column 0.
        for (int c = count; c > nCol; --c) {
            row->setText(c, row->text(c - 1));
        }
        row->setText(nCol, QString());
    }
    setColumnWidth(nCol, nWidth);
    return nCol;
}

QTreeWidgetItem* CDragDropListCtrl::Row(int nItem) const {
    return nItem >= 0 && nItem < topLevelItemCount() ? topLevelItem(nItem) : nullptr;
}

int CDragDropListCtrl::InsertItem(int nItem, const QString& text, int nImage) {
    if (columnCount() == 0) {
        setColumnCount(1);
    }
    // Positions outside the list are pulled in: with 3 rows, 99 becomes 3 and -1 becomes 0. The
    // returned index is the one to use afterwards.
    nItem = std::clamp(nItem, 0, GetItemCount());
    auto* row = new QTreeWidgetItem(QStringList{text});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                  (m_bCheckBoxes ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    if (m_bCheckBoxes) {
        row->setCheckState(0, Qt::Unchecked);
    }
    insertTopLevelItem(nItem, row);
    SetItemImage(nItem, nImage);
    return nItem;
}

bool CDragDropListCtrl::SetItemText(int nItem, int nSubItem, const QString& text) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row || nSubItem < 0 || nSubItem >= std::max(1, columnCount())) {
        return false;
    }
    row->setText(nSubItem, text);
    return true;
}

QString CDragDropListCtrl::GetItemText(int nItem, int nSubItem) const {
    QTreeWidgetItem* row = Row(nItem);
    return row ? row->text(nSubItem) : QString();
}

bool CDragDropListCtrl::SetItemData(int nItem, quintptr dwData) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row) {
        return false;
    }
    row->setData(0, kItemDataRole, QVariant::fromValue(dwData));
    return true;
}

quintptr CDragDropListCtrl::GetItemData(int nItem) const {
    QTreeWidgetItem* row = Row(nItem);
    return row ? row->data(0, kItemDataRole).value<quintptr>() : 0;
}

bool CDragDropListCtrl::SetItemImage(int nItem, int nImage) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row) {
        return false;
    }
    // The index is kept beside the icon so that GetItemImage can return it and SetImageList can
    // rebuild the icon.
    row->setData(0, kImageRole, nImage);
    row->setIcon(0, m_pImageList ? QIcon(m_pImageList->GetImage(nImage)) : QIcon());
    return true;
}

int CDragDropListCtrl::GetItemImage(int nItem) const {
    QTreeWidgetItem* row = Row(nItem);
    const QVariant image = row ? row->data(0, kImageRole) : QVariant();
    return image.isValid() ? image.toInt() : -1;
}

bool CDragDropListCtrl::SetCheck(int nItem, bool bCheck) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row) {
        return false;
    }
    row->setCheckState(0, bCheck ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool CDragDropListCtrl::GetCheck(int nItem) const {
    QTreeWidgetItem* row = Row(nItem);
    return row && row->checkState(0) == Qt::Checked;
}

unsigned CDragDropListCtrl::GetItemState(int nItem, unsigned nMask) const {
    QTreeWidgetItem* row = Row(nItem);
    if (!row) {
        return 0;
    }
    unsigned state = 0;
    if (currentItem() == row) {
        state |= LVIS_FOCUSED;
    }
    if (selectionModel()->isSelected(indexFromItem(row))) {
        state |= LVIS_SELECTED;
    }
    // The check mark is reported as an image number from bit 12 up: 2 << 12 is 0x2000 for checked,
    // 1 << 12 is 0x1000 for unchecked, and a row without a check state adds nothing.
    if (!row->data(0, Qt::CheckStateRole).isNull()) {
        state |= (row->checkState(0) == Qt::Checked ? 2u : 1u) << 12;
    }
    return state & nMask;
}

// Only bits named in nMask are touched. Focus can be given to a row but not taken away here, and
// an image number of 0 leaves the check mark as it is; both still return true.
bool CDragDropListCtrl::SetItemState(int nItem, unsigned nState, unsigned nMask) {
    QTreeWidgetItem* row = Row(nItem);
    if (!row) {
        return false;
    }
    if (nMask & LVIS_SELECTED) {
        selectionModel()->select(
            indexFromItem(row),
            ((nState & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Rows);
    }
    if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED)) {
        selectionModel()->setCurrentIndex(indexFromItem(row), QItemSelectionModel::NoUpdate);
    }
    if (nMask & LVIS_STATEIMAGEMASK) {
        const unsigned image = (nState & LVIS_STATEIMAGEMASK) >> 12;
        if (image != 0) {
            row->setCheckState(0, image == 2 ? Qt::Checked : Qt::Unchecked);
        }
    }
    return true;
}

int CDragDropListCtrl::GetSelectedCount() const {
    int count = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItemState(i, LVIS_SELECTED)) {
            ++count;
        }
    }
    return count;
}

bool CDragDropListCtrl::DeleteItem(int nItem) {
    QTreeWidgetItem* row = Row(nItem);
    // Deleting null does nothing, and a tree item's destructor takes it out of the list. Rows
    // below move up by one index.
    delete row;
    return row != nullptr;
}

bool CDragDropListCtrl::DeleteAllItems() {
    clear();
    return true;
}

// ---- the drag ------------------------------------------------------------------------------

void CDragDropListCtrl::mousePressEvent(QMouseEvent* event) {
    m_ptCursor = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !m_pDragImage) {
        const QModelIndex index = indexAt(m_ptCursor);
        m_nPressRow = index.isValid() ? index.row() : -1;
        m_ptPress = m_ptCursor;
    }
    // The view updates the selection on the press, and OnBeginDrag later collects its rows from
    // that selection.
    QTreeWidget::mousePressEvent(event);
}

// Records the selection before the highlight starts to alter it. The indexes are gathered from top
// to bottom, and DropItems counts on that ascending order to keep the rows in sequence.
void CDragDropListCtrl::OnBeginDrag(const QPoint& ptAction) {
    m_nPrevTarget = -1;
    m_nPrevTargetState = 0;
    // A drop before any row is highlighted moves nothing; an index left from an earlier
    // drag would move the rows to a place the operator never pointed at.
    m_nDropIndex = -1;
    m_aDragItems.clear();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItemState(i, LVIS_SELECTED)) {
            m_aDragItems.push_back(static_cast<unsigned>(i));
        }
    }
    if (m_dwStyle & LVS_SINGLESEL) {
        // Several rows show as selected while the drop highlight moves.
        m_dwSavedStyle = m_dwStyle;
        ModifyStyle(LVS_SINGLESEL, 0);
    }
    if (!m_aDragItems.empty()) {
        m_pDragImage.reset();
        QPoint hotSpot;
        m_pDragImage = CreateMultiDragImage(&hotSpot);
        if (m_pDragImage) {
            m_ptHotSpot = hotSpot;
            m_pDragImage->move(viewport()->mapToGlobal(ptAction) - m_ptHotSpot);
            ShowDragImage(true);
        }
    }
    // Reached without an image when nothing is selected or when the selected rows are scrolled out
    // of sight.
    if (!m_pDragImage) {
        RestoreSavedStyle();  // no drag: single selection again at once
    }
}

// Copies the visible parts of the selected rows into one picture at their original distances. Rows
// at y 20 and 60, each 20 high, give bounds from 20 with height 60 and are drawn at y 0 and 40;
// the gap between them stays green and is masked out.
std::unique_ptr<QLabel> CDragDropListCtrl::CreateMultiDragImage(QPoint* pHotSpot) {
    QRect bounds;
    std::vector<QRect> rows;
    const QRect visible = viewport()->rect();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItemState(i, LVIS_SELECTED)) {
            // Rows scrolled out of the window have no picture to take.
            const QRect rect = visualItemRect(Row(i)).intersected(visible);
            if (!rect.isEmpty()) {
                rows.push_back(rect);
                bounds |= rect;
            }
        }
    }
    if (bounds.isEmpty()) {
        return nullptr;
    }
    QPixmap image(bounds.size());
    image.fill(QColor(0, 255, 0));
    {
        QPainter painter(&image);
        for (const QRect& rect : rows) {
            painter.drawPixmap(rect.topLeft() - bounds.topLeft(), viewport()->grab(rect));
        }
    }
    // The green background is transparent.
    image.setMask(image.createMaskFromColor(QColor(0, 255, 0), Qt::MaskInColor));
    // The window takes neither mouse input nor focus, so the list goes on receiving the moves and
    // the button-up.
    auto window =
        std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                              Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setPixmap(image);
    window->setMask(image.mask());
    window->resize(image.size());
    // The hot spot is the cursor's offset from the picture's corner: cursor (50, 70) and corner
    // (0, 20) give (50, 50). mouseMoveEvent subtracts it to keep the picture in place under the
    // cursor.
    if (pHotSpot) {
        *pHotSpot = m_ptCursor - bounds.topLeft();
    }
    return window;
}

void CDragDropListCtrl::ShowDragImage(bool bShow) {
    if (m_pDragImage) {
        m_pDragImage->setVisible(bShow);
    }
}

void CDragDropListCtrl::mouseMoveEvent(QMouseEvent* event) {
    m_ptCursor = event->position().toPoint();
    if (m_pDragImage) {
        const QPoint global = event->globalPosition().toPoint();
        m_pDragImage->move(global - m_ptHotSpot);
        // The target depends only on the cursor's height, wherever it is across the row.
        const QPoint probe(mapToGlobal(QPoint(0, 0)).x() + 8, global.y());
        // The image is out of the way while the window under the probe is looked up.
        const bool imageInTheWay = m_pDragImage->geometry().contains(probe);
        if (imageInTheWay) {
            ShowDragImage(false);
        }
        if (QApplication::widgetAt(probe) == viewport()) {
            const QModelIndex index = indexAt(QPoint(8, viewport()->mapFromGlobal(probe).y()));
            HighlightDropTarget(index.isValid() ? index.row() : -1);
        }
        if (m_ptCursor.y() < 0) {
            StartAutoScroll(1);
        } else if (m_ptCursor.y() >= viewport()->height()) {
            StartAutoScroll(2);
        } else {
            StopAutoScroll();
        }
        if (imageInTheWay) {
            ShowDragImage(true);
        }
        return;
    }
    StopAutoScroll();
    if (m_nPressRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        if ((m_ptCursor - m_ptPress).manhattanLength() > QApplication::startDragDistance()) {
            // Cleared first, so a press makes one attempt at a drag; if no image results, further
            // moves go to the view.
            m_nPressRow = -1;
            OnBeginDrag(m_ptPress);
        }
        return;  // a press on a row drags rows; it does not select by sweeping
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CDragDropListCtrl::HighlightDropTarget(int nRow) {
    if (nRow < 0 || nRow >= GetItemCount()) {
        return;
    }
    // Has to come before the state is read: when the same row is highlighted again, the highlight
    // would otherwise be saved as its former state and the row would stay selected after the drag.
    RestorePrevTarget();
    m_nPrevTargetState = GetItemState(nRow, LVIS_SELECTED);
    SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    m_nPrevTarget = nRow;
    m_nDropIndex = nRow;
    viewport()->repaint();
}

void CDragDropListCtrl::RestorePrevTarget() {
    if (m_nPrevTarget >= 0 && m_nPrevTarget < GetItemCount()) {
        SetItemState(m_nPrevTarget, m_nPrevTargetState, LVIS_SELECTED);
    }
}

void CDragDropListCtrl::StartAutoScroll(int nDirection) {
    // One timer serves both directions; if it already runs, only the direction changes.
    if (m_nScrollTimer == 0) {
        m_nScrollTimer = startTimer(kScrollInterval);
    }
    m_nScrollDir = nDirection;
}

void CDragDropListCtrl::StopAutoScroll() {
    if (m_nScrollTimer != 0) {
        killTimer(m_nScrollTimer);
    }
    m_nScrollTimer = 0;
    m_nScrollDir = 0;
}

void CDragDropListCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_nScrollTimer && m_nScrollTimer != 0 && m_pDragImage) {
        const bool up = m_nScrollDir == 1;
        // The cursor is outside the rows, so the target moves on by one instead of being looked
        // up. It stops at the ends: with 10 rows and target 9, HighlightDropTarget refuses 10 and
        // 9 stays.
        const int target = up ? m_nDropIndex - 1 : m_nDropIndex + 1;
        // The image is a window of its own: the list repaints under it without trails.
        verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                              : QAbstractSlider::SliderSingleStepAdd);
        HighlightDropTarget(target);
        return;
    }
    QTreeWidget::timerEvent(event);
}

void CDragDropListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    m_nPressRow = -1;
    const bool dragged = m_pDragImage != nullptr;
    if (dragged) {
        StopAutoScroll();
        m_pDragImage.reset();
        DropItems();
    }
    // Comes after DropItems, so a receiver finds the rows in their new order.
    emit buttonUp();
    // The button-up that ends a drag is no click: the view would reduce the selection to
    // the pressed row.
    if (!dragged) {
        QTreeWidget::mouseReleaseEvent(event);
    }
}

void CDragDropListCtrl::RestoreSavedStyle() {
    // A saved style is never 0, as it is stored only with LVS_SINGLESEL set, so 0 can mean that
    // nothing was saved. Only that bit returns; other style changes made during the drag survive.
    if (m_dwSavedStyle != 0) {
        ModifyStyle(0, m_dwSavedStyle & LVS_SINGLESEL);
        m_dwSavedStyle = 0;
    }
}

// Moves the recorded rows one at a time and corrects the remaining indexes after each move. Rows A
// B C D E with B and D dropped on E: insert is 5, B goes to 4 and D's index falls from 3 to 2,
// then D goes to 4, giving A C E B D.
void CDragDropListCtrl::DropItems() {
    RestorePrevTarget();
    m_nPrevTarget = -1;
    const int count = GetItemCount();
    if (m_nDropIndex >= 0) {
        int insert = m_nDropIndex + 1;  // the rows go after the last highlighted row
        if (insert < 0 || insert > count) {
            insert = count;
        }
        for (size_t k = 0; k < m_aDragItems.size(); ++k) {
            const int source = static_cast<int>(m_aDragItems[k]);
            if (source >= GetItemCount()) {
                continue;
            }
            // The whole row moves: every column's text (however long), image, item data,
            // check mark, selected and focused bits.
            const unsigned state = GetItemState(source, LVIS_SELECTED | LVIS_FOCUSED);
            // The row loses its selection and focus on leaving the view, so both were read
            // beforehand and are set again below.
            QTreeWidgetItem* row = takeTopLevelItem(source);
            // Taking out a row above the insert point shifts that point up by one: insert 5 and
            // source 1 give 4. For a source at or below it nothing shifts.
            const int target = insert <= source ? insert : insert - 1;
            insertTopLevelItem(target, row);
            if (state & LVIS_SELECTED) {
                SetItemState(target, LVIS_SELECTED, LVIS_SELECTED);
            }
            if (state & LVIS_FOCUSED) {
                SetItemState(target, LVIS_FOCUSED, LVIS_FOCUSED);
            }
            for (size_t j = k + 1; j < m_aDragItems.size(); ++j) {
                const int later = static_cast<int>(m_aDragItems[j]);
                if (insert > source && later > source && later < insert) {
                    --m_aDragItems[j];  // the source moved down past it
                } else if (insert <= source && later >= insert && later < source) {
                    ++m_aDragItems[j];  // the source moved up past it
                }
            }
            // After a move down the row sits at insert - 1, so insert already points behind it;
            // after a move up it sits at insert itself. Dropping B and D on A uses 1 for B, then 2
            // for D: A B D C E.
            if (insert <= source) {
                ++insert;  // the next dragged row follows this one
            }
        }
    }
    // Also reached when no target was highlighted, so single selection comes back in either case.
    RestoreSavedStyle();
}
