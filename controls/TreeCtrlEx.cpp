#include "controls/TreeCtrlEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <cstdint>
#include <cstdlib>

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    // The selected bits are set by this control only; the view's own gestures select nothing.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setExpandsOnDoubleClick(false);  // the double-click handler toggles the item itself
    connect(this, &QTreeWidget::itemCollapsed, this, &CTreeCtrlEx::OnItemCollapsed);
}

CTreeCtrlEx::~CTreeCtrlEx() {
    if (m_nLabelEditTimer != 0) {
        killTimer(m_nLabelEditTimer);
    }
}

bool CTreeCtrlEx::Create(unsigned dwStyle, const QRect& rect, QWidget* pParentWnd, unsigned nID) {
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

bool CTreeCtrlEx::CreateEx(unsigned dwExStyle, unsigned dwStyle, const QRect& rect, QWidget* pParentWnd,
                           unsigned nID) {
    setParent(pParentWnd);
    setGeometry(rect);
    setObjectName(QString::number(nID));
    setFrameShape((dwExStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    ModifyStyle(~0u, dwStyle & ~WS_VISIBLE);
    setVisible((dwStyle & WS_VISIBLE) != 0);
    return true;
}

void CTreeCtrlEx::ModifyStyle(unsigned dwRemove, unsigned dwAdd) {
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    setRootIsDecorated((m_dwStyle & TVS_LINESATROOT) != 0);
}

// ---- items, bits and the focus --------------------------------------------------------------

QTreeWidgetItem* CTreeCtrlEx::InsertItem(const QString& text, QTreeWidgetItem* hParent) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    if (hParent) {
        hParent->addChild(item);
    } else {
        addTopLevelItem(item);
    }
    return item;
}

bool CTreeCtrlEx::IsSelected(QTreeWidgetItem* hItem) const {
    return hItem && selectionModel()->isSelected(indexFromItem(hItem));
}

void CTreeCtrlEx::SetSelectedBit(QTreeWidgetItem* hItem, bool bSelected) {
    if (!hItem || IsSelected(hItem) == bSelected) {
        return;
    }
    selectionModel()->select(indexFromItem(hItem),
                             (bSelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
}

unsigned CTreeCtrlEx::GetItemState(QTreeWidgetItem* hItem, unsigned nStateMask) const {
    if (!hItem) {
        return 0;
    }
    unsigned state = 0;
    if (IsSelected(hItem)) {
        state |= TVIS_SELECTED;
    }
    if (hItem->isExpanded()) {
        state |= TVIS_EXPANDED;
    }
    if (hItem->flags() & Qt::ItemIsUserCheckable) {
        state |= (hItem->checkState(0) == Qt::Checked ? 2u : 1u) << 12;
    }
    return state & nStateMask;
}

bool CTreeCtrlEx::SetItemState(QTreeWidgetItem* hItem, unsigned nState, unsigned nStateMask) {
    if (!hItem) {
        return false;
    }
    if (nStateMask & TVIS_SELECTED) {
        SetSelectedBit(hItem, (nState & TVIS_SELECTED) != 0);
    }
    if (nStateMask & TVIS_EXPANDED) {
        hItem->setExpanded((nState & TVIS_EXPANDED) != 0);
    }
    if (nStateMask & TVIS_STATEIMAGEMASK) {
        const unsigned image = (nState & TVIS_STATEIMAGEMASK) >> 12;
        if (image == 0) {
            hItem->setData(0, Qt::CheckStateRole, QVariant());
            hItem->setFlags(hItem->flags() & ~Qt::ItemIsUserCheckable);
        } else {
            hItem->setFlags(hItem->flags() | Qt::ItemIsUserCheckable);
            hItem->setCheckState(0, image == 2 ? Qt::Checked : Qt::Unchecked);
        }
    }
    return true;
}

quintptr CTreeCtrlEx::GetItemData(QTreeWidgetItem* hItem) const {
    return hItem ? hItem->data(0, kItemDataRole).value<quintptr>() : 0;
}

bool CTreeCtrlEx::SetItemData(QTreeWidgetItem* hItem, quintptr dwData) {
    if (!hItem) {
        return false;
    }
    hItem->setData(0, kItemDataRole, QVariant::fromValue(dwData));
    return true;
}

TreeNotifyItem CTreeCtrlEx::Describe(QTreeWidgetItem* hItem) const {
    TreeNotifyItem info;
    if (hItem) {
        info.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        info.hItem = hItem;
        info.state = GetItemState(hItem, ~0u);
        info.lParam = GetItemData(hItem);
    }
    return info;
}

void CTreeCtrlEx::SetFocusItem(QTreeWidgetItem* hItem) {
    m_bSettingFocus = true;
    if (hItem) {
        selectionModel()->setCurrentIndex(indexFromItem(hItem), QItemSelectionModel::NoUpdate);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    m_bSettingFocus = false;
}

void CTreeCtrlEx::MoveFocus(QTreeWidgetItem* hItem, unsigned action) {
    QTreeWidgetItem* old = currentItem();
    if (old == hItem) {
        SetSelectedBit(hItem, true);
        return;
    }
    FocusMoved(old, hItem, action, true);
}

void CTreeCtrlEx::FocusMoved(QTreeWidgetItem* hOld, QTreeWidgetItem* hNew, unsigned action, bool bSetFocus) {
    TreeNotify notify;
    notify.action = action;
    notify.itemOld = Describe(hOld);
    notify.itemNew = Describe(hNew);
    emit selChanging(notify);
    SetSelectedBit(hOld, false);
    if (bSetFocus) {
        SetFocusItem(hNew);
    }
    SetSelectedBit(hNew, true);
    notify.itemOld = Describe(hOld);
    notify.itemNew = Describe(hNew);
    PassSelChanged(notify);
}

bool CTreeCtrlEx::SelectItem(QTreeWidgetItem* hItem) {
    MoveFocus(hItem, TVC_UNKNOWN);
    return true;
}

void CTreeCtrlEx::PassSelChanged(const TreeNotify& notify) {
    // While the control changes the selection itself, the notices of its own focus moves
    // are swallowed; the parent gets the one the control sends afterwards.
    if (m_bNotifySelChanged) {
        emit selChanged(notify);
    }
}

void CTreeCtrlEx::SendSelChanged(QTreeWidgetItem* hNewItem, QTreeWidgetItem* hOldItem, bool bWithOld) {
    TreeNotify notify;
    notify.action = 0;
    notify.itemNew = Describe(hNewItem);
    if (bWithOld) {
        notify.itemOld = Describe(hOldItem);
    }
    emit selChanged(notify);
}

void CTreeCtrlEx::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeWidget::currentChanged(current, previous);
    if (m_bSettingFocus) {
        return;
    }
    // The view moved the focus by its own processing (keys, type-ahead, a removed item):
    // the selected bit follows as it does for every focus move.
    FocusMoved(itemFromIndex(previous), itemFromIndex(current), m_nDefaultAction, false);
}

QItemSelectionModel::SelectionFlags CTreeCtrlEx::selectionCommand(const QModelIndex&, const QEvent*) const {
    return QItemSelectionModel::NoUpdate;
}

// ---- walks -----------------------------------------------------------------------------------

QTreeWidgetItem* CTreeCtrlEx::FirstVisibleItem() const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (!topLevelItem(i)->isHidden()) {
            return topLevelItem(i);
        }
    }
    return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::GetNextItem(QTreeWidgetItem* hItem, unsigned nCode) const {
    auto sibling = [this](QTreeWidgetItem* item, int step) -> QTreeWidgetItem* {
        if (!item) {
            return nullptr;
        }
        if (QTreeWidgetItem* parent = item->parent()) {
            const int index = parent->indexOfChild(item) + step;
            return index >= 0 && index < parent->childCount() ? parent->child(index) : nullptr;
        }
        const int index = indexOfTopLevelItem(item) + step;
        return index >= 0 && index < topLevelItemCount() ? topLevelItem(index) : nullptr;
    };
    switch (nCode) {
        case TVGN_ROOT:
            return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
        case TVGN_NEXT:
            return sibling(hItem, 1);
        case TVGN_PREVIOUS:
            return sibling(hItem, -1);
        case TVGN_PARENT:
            return hItem ? hItem->parent() : nullptr;
        case TVGN_CHILD:
            if (!hItem) {
                return GetNextItem(nullptr, TVGN_ROOT);
            }
            return hItem->childCount() > 0 ? hItem->child(0) : nullptr;
        case TVGN_FIRSTVISIBLE:
            return itemAt(QPoint(0, 0));
        case TVGN_NEXTVISIBLE:
            return hItem ? itemBelow(hItem) : nullptr;
        case TVGN_PREVIOUSVISIBLE:
            return hItem ? itemAbove(hItem) : nullptr;
        case TVGN_CARET:
            return currentItem();
        case TVGN_LASTVISIBLE: {
            QTreeWidgetItem* last = FirstVisibleItem();
            while (QTreeWidgetItem* next = last ? itemBelow(last) : nullptr) {
                last = next;
            }
            return last;
        }
        case TVGN_EX_ALL: {
            if (!hItem) {
                return nullptr;
            }
            if (hItem->childCount() > 0) {
                return hItem->child(0);
            }
            for (QTreeWidgetItem* item = hItem; item; item = item->parent()) {
                if (QTreeWidgetItem* next = sibling(item, 1)) {
                    return next;
                }
            }
            return nullptr;
        }
        default:  // no drop highlight is kept
            return nullptr;
    }
}

unsigned CTreeCtrlEx::GetSelectedCount() const {
    unsigned count = 0;
    for (QTreeWidgetItem* item = FirstVisibleItem(); item; item = itemBelow(item)) {
        if (IsSelected(item)) {
            ++count;
        }
    }
    return count;
}

QTreeWidgetItem* CTreeCtrlEx::GetFirstSelectedItem() const {
    for (QTreeWidgetItem* item = FirstVisibleItem(); item; item = itemBelow(item)) {
        if (IsSelected(item)) {
            return item;
        }
    }
    return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::GetNextSelectedItem(QTreeWidgetItem* hItem) const {
    for (QTreeWidgetItem* item = hItem ? itemBelow(hItem) : nullptr; item; item = itemBelow(item)) {
        if (IsSelected(item)) {
            return item;
        }
    }
    return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::GetPrevSelectedItem(QTreeWidgetItem* hItem) const {
    for (QTreeWidgetItem* item = hItem ? itemAbove(hItem) : nullptr; item; item = itemAbove(item)) {
        if (IsSelected(item)) {
            return item;
        }
    }
    return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::FindItemByData(quintptr dwData, QTreeWidgetItem* hStartAtItem) const {
    const auto wanted = static_cast<std::uint32_t>(dwData);
    for (QTreeWidgetItem* item = hStartAtItem ? hStartAtItem : GetRootItem(); item;
         item = GetNextItem(item, TVGN_EX_ALL)) {
        if (static_cast<std::uint32_t>(GetItemData(item)) == wanted) {
            return item;
        }
    }
    return nullptr;
}

// ---- selection operations ---------------------------------------------------------------

bool CTreeCtrlEx::AddItemToSelection(QTreeWidgetItem* hItem, bool bKeep) {
    QTreeWidgetItem* focus = GetSelectedItem();
    if (hItem != focus) {
        SelectItem(hItem);
        m_hAnchorItem = hItem;
        if (focus) {
            SetSelectedBit(focus, true);
        }
        return true;
    }
    if (bKeep) {
        return false;
    }
    SelectItem(nullptr);
    return true;
}

bool CTreeCtrlEx::SelectRange(QTreeWidgetItem* hFromItem, QTreeWidgetItem* hToItem) {
    // Which of the two comes first among the visible items? The items are only compared:
    // an anchor whose item is gone matches nothing.
    QTreeWidgetItem* item = FirstVisibleItem();
    while (item && item != hFromItem && item != hToItem) {
        item = itemBelow(item);
    }
    if (!item) {
        return false;
    }
    const bool bReverse = item == hToItem && item != hFromItem;
    bool toFound = item == hToItem;
    for (QTreeWidgetItem* scan = item; !toFound && scan; scan = itemBelow(scan)) {
        toFound = scan == hToItem;
    }
    if (toFound) {
        SelectItem(hToItem);
    }
    QTreeWidgetItem* first = bReverse ? hToItem : hFromItem;
    QTreeWidgetItem* last = bReverse ? hFromItem : hToItem;
    bool bSelect = false;
    for (item = FirstVisibleItem(); item; item = itemBelow(item)) {
        if (item == first) {
            bSelect = true;
        }
        SetSelectedBit(item, bSelect);
        if (item == last) {
            bSelect = false;
        }
    }
    return true;
}

void CTreeCtrlEx::DeselectAll() {
    for (QTreeWidgetItem* item = FirstVisibleItem(); item; item = itemBelow(item)) {
        SetSelectedBit(item, false);
    }
}

void CTreeCtrlEx::SelectByClick(QTreeWidgetItem* hClickedItem, Qt::KeyboardModifiers nFlags,
                                const QPoint& point) {
    if (!hClickedItem) {
        return;
    }
    QTreeWidgetItem* hOldFocus = GetSelectedItem();
    m_bNotifySelChanged = false;
    bool bWithOld = true;
    if (nFlags & Qt::ShiftModifier) {
        if (!m_hAnchorItem) {
            m_hAnchorItem = GetSelectedItem();
        }
        SelectRange(m_hAnchorItem, hClickedItem);
    } else if (nFlags & Qt::ControlModifier) {
        bWithOld = false;
        const bool bItemWasSelected = IsSelected(hClickedItem);
        const bool bFocusWasSelected = IsSelected(hOldFocus);
        TreeNotify notify;
        notify.action = TVC_BYMOUSE;
        notify.itemNew = Describe(hClickedItem);
        notify.ptDrag = point;
        emit selChanging(notify);  // cannot veto the change
        if (bFocusWasSelected) {
            SetSelectedBit(hOldFocus, true);
        }
        if (bItemWasSelected) {
            SetSelectedBit(hClickedItem, false);  // the focus stays where it was
        } else {
            SelectItem(hClickedItem);
        }
        if (bFocusWasSelected && hOldFocus != hClickedItem) {
            SetSelectedBit(hOldFocus, true);
        }
        if (!m_hAnchorItem) {
            m_hAnchorItem = hClickedItem;
        }
    } else {
        DeselectAll();
        SelectItem(hClickedItem);
        m_hAnchorItem = hClickedItem;
    }
    m_bNotifySelChanged = true;
    SendSelChanged(hClickedItem, hOldFocus, bWithOld);
}

// ---- mouse -------------------------------------------------------------------------------

QTreeWidgetItem* CTreeCtrlEx::HitTest(const QPoint& pt, unsigned* pFlags) const {
    unsigned flags = TVHT_NOWHERE;
    QTreeWidgetItem* hit = nullptr;
    const QModelIndex index = indexAt(pt);
    if (index.isValid()) {
        hit = itemFromIndex(index);
        // The whole cell right of the indentation counts as the item, as the view paints it.
        const QRect cell = visualRect(index);
        if (cell.contains(pt)) {
            const bool hasIcon = !hit->icon(index.column()).isNull();
            const int iconRight = cell.left() + (hasIcon ? iconSize().width() + 4 : 0);
            flags =
                (hasIcon && index.column() == 0 && pt.x() < iconRight) ? TVHT_ONITEMICON : TVHT_ONITEMLABEL;
        } else if (pt.x() < cell.left()) {
            const int indentRight = cell.left();
            const bool onButton = hit->childCount() > 0 && pt.x() >= indentRight - indentation();
            flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        } else {
            flags = TVHT_ONITEMRIGHT;
        }
    }
    if (pFlags) {
        *pFlags = flags;
    }
    return hit;
}

QTreeWidgetItem* CTreeCtrlEx::ClickedItem() const {
    return m_clickedIndex.isValid() ? m_hClickedItem : nullptr;
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event);
    } else if (event->button() == Qt::RightButton) {
        OnRButtonDown(event);
    } else {
        QTreeWidget::mousePressEvent(event);
    }
}

void CTreeCtrlEx::OnLButtonDown(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const Qt::KeyboardModifiers nFlags = event->modifiers();
    unsigned hitFlags = 0;
    QTreeWidgetItem* item = HitTest(point, &hitFlags);
    const bool modifier = nFlags & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!modifier && (m_dwStyle & TVS_EDITLABELS) && (hitFlags & TVHT_ONITEMLABEL) && item &&
        item == GetSelectedItem()) {
        // Editing waits for the double-click time, so that a double-click does not edit.
        DeselectAll();
        SelectItem(item);
        m_bLabelEditPending = true;
        if (m_nLabelEditTimer != 0) {
            killTimer(m_nLabelEditTimer);
        }
        m_nLabelEditTimer = startTimer(QApplication::doubleClickInterval());
        return;
    }
    m_bLabelEditPending = false;
    if (item && (hitFlags & TVHT_ONITEM)) {
        setFocus(Qt::MouseFocusReason);
        m_hClickedItem = item;
        m_clickedIndex = indexFromItem(item);
        if (!IsSelected(item)) {
            SelectByClick(item, nFlags, point);
            m_bDeferredSelect = false;
        } else {
            // Wait for the button-up, so that a drag of a multiple selection keeps it.
            m_bDeferredSelect = true;
        }
        m_ptButtonDown = point;
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlEx::OnRButtonDown(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    unsigned hitFlags = 0;
    QTreeWidgetItem* item = HitTest(point, &hitFlags);
    if (item && (hitFlags & TVHT_ONITEM) && GetSelectedCount() < 2) {
        SelectItem(item);
    }
    // The view's own right-button processing would move the focus; the parent gets the
    // right-click notice (and the context menu event that follows the press).
    emit rClick(point);
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (m_bDeferredSelect) {
            SelectByClick(ClickedItem(), event->modifiers(), event->position().toPoint());
            m_bDeferredSelect = false;
        }
        m_hClickedItem = nullptr;
        m_clickedIndex = QPersistentModelIndex();
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (ClickedItem()) {
        const QPoint moved = point - m_ptButtonDown;
        const int dragSize = QApplication::startDragDistance();
        if (std::abs(moved.x()) > dragSize || std::abs(moved.y()) > dragSize) {
            m_bDeferredSelect = false;
            if (!(m_dwStyle & TVS_DISABLEDRAGDROP)) {
                TreeNotify notify;
                notify.itemNew = Describe(m_hClickedItem);
                notify.ptDrag = point;
                emit beginDrag(notify);
            }
            m_hClickedItem = nullptr;
            m_clickedIndex = QPersistentModelIndex();
        }
    }
    // With the left button down the view would select by dragging across items; only its
    // hover processing runs.
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
    }
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A double-click does not start the label edit that its first click asked for.
    m_bLabelEditPending = false;
    unsigned hitFlags = 0;
    QTreeWidgetItem* item = HitTest(event->position().toPoint(), &hitFlags);
    if (!item || !(hitFlags & TVHT_ONITEM)) {
        return;
    }
    emit doubleClicked(indexFromItem(item));
    if (item->childCount() > 0) {
        item->setExpanded(!item->isExpanded());
    }
}

void CTreeCtrlEx::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_nLabelEditTimer && m_nLabelEditTimer != 0) {
        killTimer(m_nLabelEditTimer);
        m_nLabelEditTimer = 0;
        if (m_bLabelEditPending) {
            EditLabel(GetSelectedItem());
        }
        m_bLabelEditPending = false;
        return;
    }
    QTreeWidget::timerEvent(event);
}

void CTreeCtrlEx::EditLabel(QTreeWidgetItem* hItem) {
    if (!hItem) {
        return;
    }
    hItem->setFlags(hItem->flags() | Qt::ItemIsEditable);
    editItem(hItem, 0);
}

void CTreeCtrlEx::OnItemCollapsed(QTreeWidgetItem* hItem) {
    for (QTreeWidgetItem* item = hItem->childCount() > 0 ? hItem->child(0) : nullptr; item;) {
        SetSelectedBit(item, false);
        // Next item depth first, staying inside the collapsed branch.
        if (item->childCount() > 0) {
            item = item->child(0);
            continue;
        }
        QTreeWidgetItem* next = nullptr;
        for (QTreeWidgetItem* up = item; up && up != hItem && !next; up = up->parent()) {
            QTreeWidgetItem* parent = up->parent();
            const int index = parent->indexOfChild(up) + 1;
            if (index < parent->childCount()) {
                next = parent->child(index);
            }
        }
        item = next;
    }
    // A focus item hidden by the collapse moves to the collapsed item.
    for (QTreeWidgetItem* up = currentItem() ? currentItem()->parent() : nullptr; up; up = up->parent()) {
        if (up == hItem) {
            SelectItem(hItem);
            break;
        }
    }
}

// ---- keys ----------------------------------------------------------------------------------

void CTreeCtrlEx::DefaultKey(QKeyEvent* event) {
    emit keyDown(event->key(), 0);
    m_nDefaultAction = TVC_BYKEYBOARD;
    QTreeWidget::keyPressEvent(event);
    m_nDefaultAction = TVC_UNKNOWN;
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (shift) {
                m_bNotifySelChanged = false;
                DefaultKey(event);
                SelectRange(m_hAnchorItem, GetSelectedItem());
                m_bNotifySelChanged = true;
                SendSelChanged(GetSelectedItem(), nullptr, false);
            } else {
                if (GetSelectedCount() > 1) {
                    DeselectAll();
                }
                DefaultKey(event);
                m_hAnchorItem = GetSelectedItem();
            }
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            QTreeWidgetItem* focus = GetSelectedItem();
            QTreeWidgetItem* target = nullptr;
            if (focus) {
                target = key == Qt::Key_Up ? GetPrevVisibleItem(focus) : GetNextVisibleItem(focus);
            }
            if (shift) {
                if (target) {
                    m_bNotifySelChanged = false;
                    const bool bTargetWasSelected = IsSelected(target);
                    const bool bFocusWasSelected = IsSelected(focus);
                    SelectItem(target);
                    // Moving back into a selected range only moves the focus, which drops the
                    // old focus item from the selection.
                    if (!bTargetWasSelected || !bFocusWasSelected) {
                        SelectRange(m_hAnchorItem, target);
                    }
                    m_bNotifySelChanged = true;
                    SendSelChanged(target, nullptr, false);
                }
                emit keyDown(key, 0);
                return;
            }
            if (GetSelectedCount() > 1) {
                DeselectAll();
            }
            if (target) {
                DefaultKey(event);
            }
            m_hAnchorItem = GetSelectedItem();
            return;
        }
        default:
            DefaultKey(event);
    }
}

void CTreeCtrlEx::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    viewport()->update();
}

void CTreeCtrlEx::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}
