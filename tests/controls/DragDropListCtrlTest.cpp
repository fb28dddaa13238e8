/*
 * Drives a list control whose selected rows can be dragged to another place, using synthetic mouse
 * events on its viewport. A press followed by a move beyond the drag distance starts a drag and
 * builds the drag image; later moves set the drop row and highlight it by selecting it; the
 * release moves the dragged rows behind the drop row and drops the image. Holding the mouse above
 * the rows starts a scroll timer. The tests compare the row order, the selection and the count of
 * button-up signals with what each gesture should leave.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "controls/ImageList.h"
#include "controls/listCtrl/DragDropListCtrl.h"

namespace {

// Opens the drag state for the checks.
class ListUnderTest : public CDragDropListCtrl {
public:
    using CDragDropListCtrl::m_nDropIndex;
    using CDragDropListCtrl::m_nScrollTimer;
    using CDragDropListCtrl::m_pDragImage;
};

// Holds the list, its image list and a count of buttonUp signals. A test calls Fill before any
// gesture, because Fill shows the list and connects the counter.
class ListTest : public ::testing::Test {
protected:
    // Gives each row values computed from its original number, so a moved row can be checked cell
    // by cell. Row 5 gets image 1, data 1005 and, as 5 % 3 is 2, a check mark.
    void Fill(int rows) {
        images.Create(16, 16, CImageList::ILC_COLOR24 | CImageList::ILC_MASK, 0, 1);
        for (QColor colour : {Qt::red, Qt::blue}) {
            QPixmap pixmap(16, 16);
            pixmap.fill(colour);
            images.Add(pixmap);
        }
        list.SetImageList(&images);
        list.SetExtendedStyle(CDragDropListCtrl::LVS_EX_CHECKBOXES);
        list.InsertColumn(0, "Index", 80);
        list.InsertColumn(1, "Name", 120);
        list.InsertColumn(2, "Note", 120);
        for (int i = 0; i < rows; ++i) {
            list.InsertItem(i, QString::number(i), i % 2);
            list.SetItemText(i, 1, QString("name %1").arg(i));
            // A long text in the last column travels whole.
            list.SetItemText(i, 2, QString("note %1 ").arg(i) + QString(300, QChar('x')));
            list.SetItemData(i, 1000 + i);
            list.SetCheck(i, i % 3 == 2);
        }
        // The list has to be shown and its events processed before visualItemRect gives positions
        // that the mouse events can use.
        list.resize(360, 260);
        list.show();
        QApplication::setActiveWindow(&list);
        QCoreApplication::processEvents();
        QObject::connect(&list, &CDragDropListCtrl::buttonUp, [this] { ++buttonUps; });
    }
    // Centre of a row in viewport coordinates, shifted sideways by dx. The row must exist, as
    // topLevelItem returns null beyond the last one.
    QPoint RowPoint(int row, int dx = 0) {
        return list.visualItemRect(list.topLevelItem(row)).center() + QPoint(dx, 0);
    }
    // Order of the rows by their first column, and the selected rows.
    std::string Order() const {
        std::string out;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            out += (i ? "," : "") + list.GetItemText(i, 0).toStdString();
        }
        return out;
    }
    // Includes the highlighted drop row during a drag, since the highlight is a selection too.
    std::string SelectedRows() const {
        std::string out;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemState(i, CDragDropListCtrl::LVIS_SELECTED)) {
                out += (out.empty() ? "" : ",") + std::to_string(i);
            }
        }
        return out;
    }
    void Press(int row) { QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(row)); }
    // Moves sideways by four pixels more than the platform's drag distance, so the drag begins
    // while the mouse is still on the pressed row and no other row has been touched.
    void StartDrag(int row) {
        Press(row);
        QTest::mouseMove(list.viewport(), RowPoint(row, QApplication::startDragDistance() + 4));
    }
    void MoveTo(const QPoint& point) { QTest::mouseMove(list.viewport(), point); }
    void Release(const QPoint& point) {
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    ListUnderTest list;
    CImageList images;
    int buttonUps = 0;
};

TEST_F(ListTest, TwoRowsDroppedOnTheFirstRowGoAfterIt) {
    Fill(8);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(2));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(5));
    ASSERT_EQ(SelectedRows(), "2,5");
    // The two clicks that made the selection have already been counted.
    buttonUps = 0;
    // The press has no modifier, yet row 2 must stay selected along with row 5, or the drag would
    // carry one row.
    StartDrag(5);
    ASSERT_NE(list.m_pDragImage, nullptr);
    // The image holds both rows, with the rows between them transparent.
    const QRect r2 = list.visualItemRect(list.topLevelItem(2));
    const QRect r5 = list.visualItemRect(list.topLevelItem(5));
    // The united rectangle runs from the top of row 2 to the bottom of row 5, so the image is four
    // rows high for two dragged rows.
    EXPECT_EQ(list.m_pDragImage->size(), (r2 | r5).size());
    MoveTo(RowPoint(3, 100));
    EXPECT_EQ(list.m_nDropIndex, 3);
    MoveTo(RowPoint(0, 150));
    EXPECT_EQ(list.m_nDropIndex, 0);
    EXPECT_EQ(SelectedRows(), "0,2,5");  // the drop highlight
    Release(RowPoint(0, 150));
    EXPECT_EQ(list.m_pDragImage, nullptr);
    EXPECT_EQ(Order(), "0,2,5,1,3,4,6,7");
    // Rows 2 and 5 now stand at 1 and 2, right behind row 0. The selection follows them and the
    // highlight on row 0 is gone.
    EXPECT_EQ(SelectedRows(), "1,2");
    EXPECT_EQ(buttonUps, 1);
    // Everything of a row travels with it.
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const int original = list.GetItemText(i, 0).toInt();
        EXPECT_EQ(list.GetItemText(i, 1), QString("name %1").arg(original));
        EXPECT_EQ(list.GetItemText(i, 2), QString("note %1 ").arg(original) + QString(300, QChar('x')));
        EXPECT_EQ(list.GetItemData(i), 1000u + original);
        EXPECT_EQ(list.GetCheck(i), original % 3 == 2) << original;
        EXPECT_EQ(list.GetItemImage(i), original % 2);
    }
}

TEST_F(ListTest, RowsMovedDown) {
    Fill(8);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(3));
    StartDrag(1);
    MoveTo(RowPoint(6));
    Release(RowPoint(6));
    // Rows 1 and 3 go behind row 6 and keep their order. Taking them out moves row 6 up to place
    // 4, so they land at 5 and 6.
    EXPECT_EQ(Order(), "0,2,4,5,6,1,3,7");
    EXPECT_EQ(SelectedRows(), "5,6");
}

// The drop row is the dragged row itself, so there is no other row to go behind.
TEST_F(ListTest, OneRowReleasedOverItselfStaysInPlace) {
    Fill(8);
    StartDrag(3);
    MoveTo(RowPoint(3, 60));
    Release(RowPoint(3, 60));
    EXPECT_EQ(Order(), "0,1,2,3,4,5,6,7");
    EXPECT_EQ(SelectedRows(), "3");
}

TEST_F(ListTest, ReleaseBelowTheRowsDropsAfterTheLastHighlightedRow) {
    Fill(4);  // the rows do not fill the window
    StartDrag(0);
    MoveTo(RowPoint(2));
    // A point 30 pixels under the last of the four rows, where no item lies.
    const QPoint below(40, list.visualItemRect(list.topLevelItem(3)).bottom() + 30);
    MoveTo(below);
    // Empty space does not change the drop row: row 2, highlighted last, stays the target, and row
    // 0 lands behind it and not behind row 3.
    EXPECT_EQ(list.m_nDropIndex, 2);
    Release(below);
    EXPECT_EQ(Order(), "1,2,0,3");
}

TEST_F(ListTest, DropWithoutAHighlightedRowMovesNothing) {
    Fill(8);
    StartDrag(4);
    // The one move so far only began the drag. No drop row has been set when the button comes up,
    // so the order stays, but the signal is still sent.
    Release(RowPoint(4, 20));
    EXPECT_EQ(Order(), "0,1,2,3,4,5,6,7");
    EXPECT_EQ(buttonUps, 1);
}

TEST_F(ListTest, PlainClickReportsTheButtonUp) {
    Fill(5);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    EXPECT_EQ(buttonUps, 1);
    EXPECT_EQ(SelectedRows(), "1");
    EXPECT_EQ(list.m_pDragImage, nullptr);
}

TEST_F(ListTest, SingleSelectionListMovesAndIsSingleSelectionAgain) {
    // Removes no style and adds single selection, before Fill shows the list.
    list.ModifyStyle(0, CDragDropListCtrl::LVS_SINGLESEL);
    Fill(6);
    StartDrag(1);
    // The dragged row and the highlighted drop row must be selected together, which single
    // selection does not permit, so the list is switched for the length of the drag.
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    MoveTo(RowPoint(4));
    EXPECT_EQ(SelectedRows(), "1,4");
    Release(RowPoint(4));
    EXPECT_EQ(Order(), "0,2,3,4,1,5");
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list.GetStyle() & CDragDropListCtrl::LVS_SINGLESEL);
}

TEST_F(ListTest, HoldingAboveTheRowsScrollsOneLineEvery100Ms) {
    Fill(40);
    list.scrollToItem(list.topLevelItem(20), QAbstractItemView::PositionAtTop);
    QScrollBar* bar = list.verticalScrollBar();
    const int top = bar->value();
    // Leaves room to scroll up more than the three lines awaited below.
    ASSERT_GT(top, 10);
    StartDrag(22);
    MoveTo(RowPoint(21));
    ASSERT_EQ(list.m_nDropIndex, 21);
    // The header lies above the viewport, so a point on it has a negative y in viewport
    // coordinates.
    const QPoint above(40, -list.header()->height() / 2);  // over the header
    QElapsedTimer clock;
    clock.start();
    MoveTo(above);
    EXPECT_NE(list.m_nScrollTimer, 0);
    EXPECT_EQ(list.m_nDropIndex, 21);  // the header is no row
    // Runs the event loop, so that the timer can fire, until the list has moved up three lines or
    // five seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() <= top - 3, 5000);
    const qint64 elapsed = clock.elapsed();
    // Three lines need three timer intervals; 30 ms are allowed for timer inaccuracy. This catches
    // scrolling that is too fast, not too slow.
    EXPECT_GE(elapsed, 3 * CDragDropListCtrl::kScrollInterval - 30);
    // The highlight moved up one row per line.
    EXPECT_EQ(list.m_nDropIndex, 21 - (top - bar->value()));
    // Back inside the rows: the scrolling stops.
    MoveTo(RowPoint(list.m_nDropIndex));
    EXPECT_EQ(list.m_nScrollTimer, 0);
    const int stopped = bar->value();
    // Longer than two scroll intervals, so a timer still running would show.
    QTest::qWait(250);
    EXPECT_EQ(bar->value(), stopped);
    Release(RowPoint(list.m_nDropIndex));
}

}  // namespace
