#pragma once
// The grid list: a report list whose columns each carry a trait that says how a cell is edited
// (plain text, a drop-down list of fixed items, an in-place edit line, or one that takes only
// a whole or a decimal number), with optional check
// boxes in the first column and a cell colour query that subclasses answer to paint single cells.
// The operations are those of the list control kit the panels and dialogs were written against:
// columns with their heading, alignment, width and trait, rows at the end, cell texts, check
// states, selection states, and the end-of-edit notice with the row, the column and the new text.
#include <QColor>
#include <QStringList>
#include <QTreeWidget>
#include <optional>
#include <vector>

class CGridListCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr unsigned LVIS_FOCUSED = 0x0001;
    static constexpr unsigned LVIS_SELECTED = 0x0002;
    static constexpr unsigned LVS_EX_CHECKBOXES = 0x0004;
    static constexpr unsigned LVS_EX_FULLROWSELECT = 0x0020;
    static constexpr unsigned LVNI_SELECTED = 0x0002;
    // Column alignment, as the list column formats give it.
    static constexpr int LVCFMT_LEFT = 0;
    static constexpr int LVCFMT_RIGHT = 1;
    static constexpr int LVCFMT_CENTER = 2;

    // How the cells of a column are edited.
    enum class Trait {
        Text,     // not editable
        Combo,    // a drop-down list of the column's items
        Edit,     // an in-place edit line
        Number,   // an in-place edit line of digits only: no sign, no point (a count)
        Decimal,  // an in-place edit line of a decimal number: digits, one point, a leading minus
    };

    explicit CGridListCtrlEx(QWidget* parent = nullptr);

    // The column goes at nCol (the others move right); its cells take the trait. A width of 0
    // hides the column, as the kit's hidden label column.
    int InsertColumnTrait(int nCol, const QString& heading, int format, int width, Trait trait = Trait::Text);
    int InsertColumn(int nCol, const QString& heading, int format = LVCFMT_LEFT, int width = 100) {
        return InsertColumnTrait(nCol, heading, format, width, Trait::Text);
    }
    // Narrows the shown columns in proportion so that together they fit the list's width less a
    // vertical scroll bar; columns that fit already keep their widths.
    void FitColumnsToWidth();
    // The items of a combo column, in key order.
    void SetColumnItems(int nCol, const QStringList& items);
    QStringList GetColumnItems(int nCol) const;
    Trait GetColumnTrait(int nCol) const;
    void SetColumnHeading(int nCol, const QString& heading);
    int GetColumnCount() const { return columnCount(); }

    unsigned GetExtendedStyle() const { return m_dwExStyle; }
    void SetExtendedStyle(unsigned dwExStyle);

    // Rows.
    int InsertItem(int nItem, const QString& text);
    int GetItemCount() const { return topLevelItemCount(); }
    bool SetItemText(int nItem, int nSubItem, const QString& text);
    QString GetItemText(int nItem, int nSubItem) const;
    bool SetCheck(int nItem, bool bCheck = true);
    bool GetCheck(int nItem) const;
    bool DeleteItem(int nItem);
    bool DeleteAllItems();

    // Selection.
    unsigned GetItemState(int nItem, unsigned nMask) const;
    bool SetItemState(int nItem, unsigned nState, unsigned nMask);
    int GetSelectedCount() const;
    // The first selected row after nItem (-1: from the top); -1 when none.
    int GetNextSelectedItem(int nItem) const;
    // The selected row, -1 when none is (the focus row when several are).
    int GetSelectionMark() const;
    bool EnsureVisible(int nItem);

    // The colour query of one cell: true when the colours were set (either may be left as it is).
    virtual bool OnDisplayCellColor(int nRow, int nCol, QColor& textColor, QColor& backColor) const;

    // Starts editing the cell as a double click on it would (nothing for a text column).
    bool EditCell(int nRow, int nCol);

signals:
    // An edit of a cell ended with the new text; the cell already holds it.
    void endLabelEdit(int row, int column, const QString& text);
    // The check box of a row was turned on or off (by the user or the code).
    void checkChanged(int row, bool checked);
    void rowDoubleClicked(int row);
    void rightClicked(const QPoint& globalPoint);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class GridCellDelegate;
    QTreeWidgetItem* Row(int nItem) const;
    void OnItemChanged(QTreeWidgetItem* item, int column);

    struct Column {
        Trait trait = Trait::Text;
        int format = LVCFMT_LEFT;
        QStringList items;
    };
    std::vector<Column> m_columns;
    unsigned m_dwExStyle = 0;
    bool m_bFilling = false;
};

// The kit's list with row groups; the program uses no groups, so it is the grid list itself.
using CGridListCtrlGroups = CGridListCtrlEx;
