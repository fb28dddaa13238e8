#pragma once
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeWidget>

// One item as a tree notice describes it.
struct TreeNotifyItem {
    unsigned mask = 0;  // which of the fields below are filled (CTreeCtrlEx::TVIF_*)
    QTreeWidgetItem* hItem = nullptr;
    unsigned state = 0;   // all state bits (CTreeCtrlEx::TVIS_*)
    quintptr lParam = 0;  // item data
};

// The content of a tree notice: action, old and new item, and the point of a drag.
struct TreeNotify {
    unsigned action = 0;  // CTreeCtrlEx::TVC_*
    TreeNotifyItem itemOld;
    TreeNotifyItem itemNew;
    QPoint ptDrag;
};

// The program's tree control: a tree in which several items can be selected at once with
// the usual gestures (Ctrl+click toggles, Shift+click and Shift+arrows select a range).
//
// An item is selected when it has the selected bit; the bits are kept in the view's
// selection model so that the view paints them, while every gesture that changes them is
// handled here (the view's own selection gestures are switched off). The tree's single
// selection, the focus item, is the view's current item: moving it clears the selected bit
// of the old focus item and sets it on the new one. Only visible items (not inside a
// collapsed branch) take part in the selection walks.
//
// Notices that the parent of a tree receives are signals here, with the same meaning and
// count: selChanging, selChanged, beginDrag, keyDown and rClick.
class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    // Navigation codes of GetNextItem.
    static constexpr unsigned TVGN_ROOT = 0x0;
    static constexpr unsigned TVGN_NEXT = 0x1;
    static constexpr unsigned TVGN_PREVIOUS = 0x2;
    static constexpr unsigned TVGN_PARENT = 0x3;
    static constexpr unsigned TVGN_CHILD = 0x4;
    static constexpr unsigned TVGN_FIRSTVISIBLE = 0x5;
    static constexpr unsigned TVGN_NEXTVISIBLE = 0x6;
    static constexpr unsigned TVGN_PREVIOUSVISIBLE = 0x7;
    static constexpr unsigned TVGN_DROPHILITE = 0x8;
    static constexpr unsigned TVGN_CARET = 0x9;
    static constexpr unsigned TVGN_LASTVISIBLE = 0xA;
    static constexpr unsigned TVGN_EX_ALL = 15;  // next item of the whole tree, depth first

    // Item state bits.
    static constexpr unsigned TVIS_SELECTED = 0x0002;
    static constexpr unsigned TVIS_EXPANDED = 0x0020;
    static constexpr unsigned TVIS_STATEIMAGEMASK = 0xF000;  // 1 unchecked, 2 checked (<< 12)

    // Filled fields of a notice item.
    static constexpr unsigned TVIF_PARAM = 0x0004;
    static constexpr unsigned TVIF_STATE = 0x0008;
    static constexpr unsigned TVIF_HANDLE = 0x0010;

    // Actions of a notice.
    static constexpr unsigned TVC_UNKNOWN = 0x0;
    static constexpr unsigned TVC_BYMOUSE = 0x1;
    static constexpr unsigned TVC_BYKEYBOARD = 0x2;

    // Styles.
    static constexpr unsigned TVS_HASBUTTONS = 0x0001;
    static constexpr unsigned TVS_HASLINES = 0x0002;
    static constexpr unsigned TVS_LINESATROOT = 0x0004;
    static constexpr unsigned TVS_EDITLABELS = 0x0008;
    static constexpr unsigned TVS_DISABLEDRAGDROP = 0x0010;
    static constexpr unsigned WS_VISIBLE = 0x10000000;
    static constexpr unsigned WS_EX_CLIENTEDGE = 0x00000200;

    // Hit-test results.
    static constexpr unsigned TVHT_NOWHERE = 0x0001;
    static constexpr unsigned TVHT_ONITEMICON = 0x0002;
    static constexpr unsigned TVHT_ONITEMLABEL = 0x0004;
    static constexpr unsigned TVHT_ONITEMINDENT = 0x0008;
    static constexpr unsigned TVHT_ONITEMBUTTON = 0x0010;
    static constexpr unsigned TVHT_ONITEMRIGHT = 0x0020;
    static constexpr unsigned TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;

    // The item data of GetItemData and FindItemByData sits in column 0 under this role.
    static constexpr int kItemDataRole = Qt::UserRole;

    explicit CTreeCtrlEx(QWidget* parent = nullptr);
    ~CTreeCtrlEx() override;

    bool Create(unsigned dwStyle, const QRect& rect, QWidget* pParentWnd, unsigned nID);
    bool CreateEx(unsigned dwExStyle, unsigned dwStyle, const QRect& rect, QWidget* pParentWnd, unsigned nID);
    unsigned GetStyle() const { return m_dwStyle; }
    void ModifyStyle(unsigned dwRemove, unsigned dwAdd);

    // Selection queries and operations.
    unsigned GetSelectedCount() const;
    QTreeWidgetItem* GetFirstSelectedItem() const;
    QTreeWidgetItem* GetNextSelectedItem(QTreeWidgetItem* hItem) const;
    QTreeWidgetItem* GetPrevSelectedItem(QTreeWidgetItem* hItem) const;
    QTreeWidgetItem* GetNextItem(QTreeWidgetItem* hItem, unsigned nCode) const;
    QTreeWidgetItem* FindItemByData(quintptr dwData, QTreeWidgetItem* hStartAtItem = nullptr) const;
    bool AddItemToSelection(QTreeWidgetItem* hItem, bool bKeep = true);
    bool SelectRange(QTreeWidgetItem* hFromItem, QTreeWidgetItem* hToItem);
    void DeselectAll();
    void SelectByClick(QTreeWidgetItem* hClickedItem, Qt::KeyboardModifiers nFlags, const QPoint& point);

    // The ordinary tree operations that the selection works through.
    QTreeWidgetItem* InsertItem(const QString& text, QTreeWidgetItem* hParent = nullptr);
    bool SelectItem(QTreeWidgetItem* hItem);
    QTreeWidgetItem* GetSelectedItem() const { return currentItem(); }
    QTreeWidgetItem* GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    QTreeWidgetItem* GetNextVisibleItem(QTreeWidgetItem* hItem) const {
        return GetNextItem(hItem, TVGN_NEXTVISIBLE);
    }
    QTreeWidgetItem* GetPrevVisibleItem(QTreeWidgetItem* hItem) const {
        return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE);
    }
    unsigned GetItemState(QTreeWidgetItem* hItem, unsigned nStateMask) const;
    bool SetItemState(QTreeWidgetItem* hItem, unsigned nState, unsigned nStateMask);
    quintptr GetItemData(QTreeWidgetItem* hItem) const;
    bool SetItemData(QTreeWidgetItem* hItem, quintptr dwData);
    QTreeWidgetItem* HitTest(const QPoint& pt, unsigned* pFlags = nullptr) const;
    void EditLabel(QTreeWidgetItem* hItem);

signals:
    void selChanging(const TreeNotify& notify);
    void selChanged(const TreeNotify& notify);
    void beginDrag(const TreeNotify& notify);
    void keyDown(int key, unsigned flags);
    void rClick(const QPoint& point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void OnLButtonDown(QMouseEvent* event);
    void OnRButtonDown(QMouseEvent* event);
    void OnItemCollapsed(QTreeWidgetItem* hItem);
    // The tree's own processing of a key that this control does not handle itself.
    void DefaultKey(QKeyEvent* event);
    // The tree's own focus move: notices around it, the selected bit follows the focus.
    void MoveFocus(QTreeWidgetItem* hItem, unsigned action);
    void FocusMoved(QTreeWidgetItem* hOld, QTreeWidgetItem* hNew, unsigned action, bool bSetFocus);
    void SetFocusItem(QTreeWidgetItem* hItem);
    void PassSelChanged(const TreeNotify& notify);
    void SendSelChanged(QTreeWidgetItem* hNewItem, QTreeWidgetItem* hOldItem, bool bWithOld);
    bool IsSelected(QTreeWidgetItem* hItem) const;
    void SetSelectedBit(QTreeWidgetItem* hItem, bool bSelected);
    TreeNotifyItem Describe(QTreeWidgetItem* hItem) const;
    QTreeWidgetItem* FirstVisibleItem() const;
    QTreeWidgetItem* ClickedItem() const;

    bool m_bDeferredSelect = false;
    QPoint m_ptButtonDown;
    QTreeWidgetItem* m_hClickedItem = nullptr;
    QPersistentModelIndex m_clickedIndex;      // tells whether m_hClickedItem still exists
    QTreeWidgetItem* m_hAnchorItem = nullptr;  // only compared, never dereferenced
    bool m_bNotifySelChanged = true;
    bool m_bLabelEditPending = false;
    int m_nLabelEditTimer = 0;

    unsigned m_dwStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
    bool m_bSettingFocus = false;             // the focus is being moved by this control
    unsigned m_nDefaultAction = TVC_UNKNOWN;  // action of a focus move by the view itself
};
