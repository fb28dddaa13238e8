#pragma once
#include <QPoint>
#include <QTreeWidget>
#include <memory>
#include <vector>

class CImageList;
class QLabel;

// A report-style list in which the operator reorders rows by dragging them: one row or all
// selected rows at once, with a drag image of the dragged rows, a highlighted drop row, and
// automatic scrolling while the cursor is above or below the rows. The rows go after the
// last highlighted row. Every left button-up over the list is reported to the parent by
// buttonUp (the list's message WM_LIST_BUTTON_UP), after a drop and also when no drag took place.
class CDragDropListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr unsigned LVIS_FOCUSED = 0x0001;
    static constexpr unsigned LVIS_SELECTED = 0x0002;
    static constexpr unsigned LVIS_STATEIMAGEMASK = 0xF000;  // 1 unchecked, 2 checked (<< 12)
    static constexpr unsigned LVS_SINGLESEL = 0x0004;
    static constexpr unsigned LVS_EX_CHECKBOXES = 0x0004;
    static constexpr int kImageRole = Qt::UserRole + 1;  // image index of a row
    static constexpr int kItemDataRole = Qt::UserRole;   // item data of a row
    static constexpr int kScrollInterval = 100;          // ms per line of automatic scrolling

    explicit CDragDropListCtrl(QWidget* parent = nullptr);
    ~CDragDropListCtrl() override;

    // The ordinary list operations.
    unsigned GetStyle() const { return m_dwStyle; }
    void ModifyStyle(unsigned dwRemove, unsigned dwAdd);
    void SetExtendedStyle(unsigned dwExStyle);
    void SetImageList(const CImageList* pImageList);
    int InsertColumn(int nCol, const QString& heading, int nWidth = 100);
    int InsertItem(int nItem, const QString& text, int nImage = -1);
    int GetItemCount() const { return topLevelItemCount(); }
    bool SetItemText(int nItem, int nSubItem, const QString& text);
    QString GetItemText(int nItem, int nSubItem) const;
    bool SetItemData(int nItem, quintptr dwData);
    quintptr GetItemData(int nItem) const;
    bool SetItemImage(int nItem, int nImage);
    int GetItemImage(int nItem) const;
    bool SetCheck(int nItem, bool bCheck = true);
    bool GetCheck(int nItem) const;
    unsigned GetItemState(int nItem, unsigned nMask) const;
    bool SetItemState(int nItem, unsigned nState, unsigned nMask);
    int GetSelectedCount() const;
    bool DeleteItem(int nItem);
    bool DeleteAllItems();

signals:
    void buttonUp();  // WM_LIST_BUTTON_UP to the parent, both parameters 0

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    // The steps of a drag; ptAction is the viewport point where the drag began.
    void OnBeginDrag(const QPoint& ptAction);
    void HighlightDropTarget(int nRow);
    void RestorePrevTarget();
    void StartAutoScroll(int nDirection);
    void StopAutoScroll();
    // The drag image of all selected rows, or null; pHotSpot receives the cursor's offset in it.
    std::unique_ptr<QLabel> CreateMultiDragImage(QPoint* pHotSpot);
    void DropItems();

    std::vector<unsigned> m_aDragItems;
    int m_nDropIndex = -1;
    std::unique_ptr<QLabel> m_pDragImage;  // a window showing the image; set exactly while dragging
    int m_nPrevTarget = -1;
    unsigned m_nPrevTargetState = 0;
    unsigned m_dwSavedStyle = 0;
    int m_nScrollDir = 0;  // 0 none, 1 up, 2 down
    int m_nScrollTimer = 0;

private:
    QTreeWidgetItem* Row(int nItem) const;
    void RestoreSavedStyle();
    void ShowDragImage(bool bShow);

    unsigned m_dwStyle = 0;
    bool m_bCheckBoxes = false;
    const CImageList* m_pImageList = nullptr;
    QPoint m_ptHotSpot;
    QPoint m_ptCursor;     // last mouse point, viewport coordinates
    int m_nPressRow = -1;  // row under the left button-down, -1 when none
    QPoint m_ptPress;
};
