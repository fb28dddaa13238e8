// The grid list kit: column traits and their editors, check notices, selection states and the
// per-row colours of the colour list.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTest>
#include <vector>

#include "controls/listCtrl/ImpDataColorListCtrl.h"

namespace {

// A colour list with three rows and four columns, one each for the combo and edit traits and two
// plain ones. Check and edit notices are recorded in the order they arrive.
class GridList : public ::testing::Test {
protected:
    void SetUp() override {
        list.InsertColumnTrait(0, "Pen", CGridListCtrlEx::LVCFMT_CENTER, 150);
        list.InsertColumnTrait(1, "Head", CGridListCtrlEx::LVCFMT_CENTER, 150, CGridListCtrlEx::Trait::Combo);
        list.SetColumnItems(1, {"1#", "2#", "3#", "Mark", "N/A"});
        list.InsertColumnTrait(2, "Process", CGridListCtrlEx::LVCFMT_CENTER, 150);
        list.InsertColumnTrait(3, "Note", CGridListCtrlEx::LVCFMT_LEFT, 80, CGridListCtrlEx::Trait::Edit);
        // Adds the check boxes to the styles already set instead of replacing them.
        list.SetExtendedStyle(list.GetExtendedStyle() | CGridListCtrlEx::LVS_EX_CHECKBOXES);
        for (int i = 0; i < 3; ++i) {
            // Inserting at the current count appends. The first column reads 1, 2, 3 for rows 0,
            // 1, 2.
            list.InsertItem(list.GetItemCount(), QString::number(i + 1));
            list.SetItemText(i, 1, "1#");
        }
        // Connected after the rows are filled, so both records start empty in each test.
        QObject::connect(&list, &CGridListCtrlEx::checkChanged, [this](int row, bool on) {
            checks.push_back({row, on});
        });
        QObject::connect(&list, &CGridListCtrlEx::endLabelEdit,
                         [this](int row, int column, const QString& text) {
                             edits.push_back({row, column, text});
                         });
        list.resize(600, 200);
        list.show();
        // The tests that grab the list and read pixels need it on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Runs the editor of a cell: the editor the column's trait gives, set to the text and committed.
    bool EditTo(int row, int column, const QString& text) {
        // Calls the delegate's steps in the order a view would, without opening the editor by
        // mouse or key: create, load from the cell, change, write back. Writing back is also what
        // brings the endLabelEdit notice the tests look for. Returns false if the column gives no
        // editor.
        const QModelIndex index = list.model()->index(row, column);
        QAbstractItemDelegate* delegate = list.itemDelegate();
        QStyleOptionViewItem option;
        QWidget* editor = delegate->createEditor(list.viewport(), option, index);
        if (editor == nullptr)
            return false;
        delegate->setEditorData(editor, index);
        // A combo box that cannot be typed into takes a text only if it is among its entries, so a
        // test must pass one of the column's items.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
        delegate->setModelData(editor, list.model(), index);
        // No view manages this editor, and it would otherwise stay on the viewport as its child.
        delete editor;
        return true;
    }

    struct Edit {
        int row, column;
        QString text;
        // Lets whole vectors of edits be compared in one expectation.
        bool operator==(const Edit&) const = default;
    };
    ImpDataColorListCtrl list;
    std::vector<std::pair<int, bool>> checks;
    std::vector<Edit> edits;
};

TEST_F(GridList, CheckNoticesComeOnlyForRealChanges) {
    // The return value tells that the row could be set, not that it changed: the second call with
    // true succeeds as well but adds no notice.
    EXPECT_TRUE(list.SetCheck(1, true));
    list.SetItemText(1, 2, "CUT");  // a change of another cell is no check notice
    EXPECT_TRUE(list.SetCheck(1, true));
    EXPECT_TRUE(list.SetCheck(1, false));
    EXPECT_EQ(checks, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
    EXPECT_TRUE(list.GetCheck(0) == false && list.GetCheck(1) == false);
}

TEST_F(GridList, EachTraitEditsItsOwnWay) {
    EXPECT_FALSE(EditTo(0, 0, "9"));  // a text column has no editor
    EXPECT_TRUE(EditTo(2, 1, "Mark"));
    EXPECT_TRUE(EditTo(1, 3, "note"));
    // The refused edit of the text column leaves no record, so two notices remain for three
    // attempts.
    EXPECT_EQ(edits, (std::vector<Edit>{{2, 1, "Mark"}, {1, 3, "note"}}));
    EXPECT_EQ(list.GetItemText(2, 1), "Mark");
    EXPECT_EQ(list.GetItemText(1, 3), "note");
    EXPECT_EQ(list.GetItemText(0, 0), "1");
}

TEST_F(GridList, SelectionStatesAndRowMinusOne) {
    EXPECT_EQ(list.GetSelectedCount(), 0);
    // Starting at -1 searches from the first row, and -1 comes back when nothing is selected.
    EXPECT_EQ(list.GetNextSelectedItem(-1), -1);
    // The first value is the new state and the second the mask of bits to change. State 0 with the
    // same mask, as used below, clears the selection.
    list.SetItemState(2, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(list.GetNextSelectedItem(-1), 2);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    // Row -1 addresses every row.
    list.SetItemState(-1, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 3);
    list.SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_TRUE(list.DeleteItem(0));
    // An index past the end is refused and removes nothing, so two of the three rows remain.
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_EQ(list.GetItemCount(), 2);
}

// Entry i of the colour list belongs to row i and applies to one column, which is column 2 until
// it is set otherwise. A false return means that the cell keeps its normal colours.
TEST_F(GridList, OnlyTheColouredColumnTakesTheRowColour) {
    QColor text, back;
    EXPECT_FALSE(list.OnDisplayCellColor(0, 2, text, back));  // no colour list: the kit's colours
    list.SetRowColors({RGB(255, 0, 0), RGB(0, 0, 255)});
    ASSERT_TRUE(list.OnDisplayCellColor(1, 2, text, back));
    EXPECT_EQ(back, QColor(0, 0, 255));
    EXPECT_FALSE(list.OnDisplayCellColor(1, 1, text, back));
    EXPECT_FALSE(list.OnDisplayCellColor(2, 2, text, back));  // a row beyond the list
    // The painted cell shows it (the style may shade it a little).
    const QImage shot = list.grab().toImage();
    const QRect cell = list.visualRect(list.model()->index(1, 2));
    // The grab shows the whole list with its header, so a viewport point must be mapped to the
    // list first. Three pixels in from the corner keeps clear of the cell's edge.
    const QColor painted = shot.pixelColor(list.viewport()->mapTo(&list, cell.topLeft() + QPoint(3, 3)));
    // Bounds instead of exact values, because the style may alter the shade. The cell has to be
    // clearly blue, with little red and green.
    EXPECT_GT(painted.blue(), 200);
    EXPECT_LT(painted.red(), 60);
    EXPECT_LT(painted.green(), 60);

    // Another coloured column leaves column 2 to the kit.
    list.SetColouredColumn(3);
    EXPECT_FALSE(list.OnDisplayCellColor(1, 2, text, back));
    EXPECT_TRUE(list.OnDisplayCellColor(1, 3, text, back));
}

// The text turns white or black depending on how bright the background looks.
TEST_F(GridList, ColouredCellTextReadsOnItsColour) {
    struct Case {
        COLORREF colour;
        QColor text;
    };
    // Pure blue and pure green have the same average of channels, 85, yet blue needs white text
    // and green black. A rule that weights the channels alike would fail here.
    for (const Case& c : {Case{RGB(0, 0, 0), Qt::white}, Case{RGB(0, 0, 255), Qt::white},
                          Case{RGB(128, 0, 128), Qt::white}, Case{RGB(255, 255, 255), Qt::black},
                          Case{RGB(255, 255, 0), Qt::black}, Case{RGB(0, 255, 0), Qt::black}}) {
        list.SetRowColors({c.colour});
        QColor text, back;
        ASSERT_TRUE(list.OnDisplayCellColor(0, 2, text, back));
        EXPECT_EQ(text, c.text) << back.name().toStdString();
    }
    // The painted text shows in the contrasting colour on a black cell.
    list.SetItemText(0, 2, "WWWWWWWW");
    list.SetRowColors({RGB(0, 0, 0)});
    const QImage shot = list.grab().toImage();
    const QRect cell = list.visualRect(list.model()->index(0, 2));
    // Counts the bright pixels of the cell. Its background is black, so they come from the white
    // text.
    int light = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (shot.pixelColor(list.viewport()->mapTo(&list, QPoint(x, y))).lightness() > 200)
                ++light;
    // A low limit, since smoothed glyph edges are darker than 200 and the font differs between
    // systems.
    EXPECT_GT(light, 10);
}

TEST_F(GridList, AWidthOfZeroHidesTheColumn) {
    // A separate list of the groups class, because the fixture's columns all have a width.
    CGridListCtrlGroups results;
    results.InsertColumnTrait(0, "", CGridListCtrlEx::LVCFMT_LEFT, 0);
    results.InsertColumnTrait(1, "No.", CGridListCtrlEx::LVCFMT_LEFT, 40);
    // The column still exists and keeps its index, so column 1 does not become column 0.
    EXPECT_TRUE(results.isColumnHidden(0));
    EXPECT_FALSE(results.isColumnHidden(1));
}

}  // namespace
