/*
 * Drives a CTreeCtrlEx with simulated clicks and key presses and checks which items are selected,
 * which one has the focus and which notices were sent. The fixture builds a fixed tree, shows it
 * and records the notices in vectors; a test brings the tree into a state, calls Reset to forget
 * the notices so far, acts, and compares names and counts. Selection and focus are checked apart
 * because the focus item can be deselected. Many results also depend on the anchor, the item from
 * which a Shift range starts, which SelectItem does not move but clicks do.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "controls/TreeCtrlEx.h"

namespace {

// A tree of eight visible items in a shown window:
//   A, B, P (P1, P2 (P2a)), C, D, E
class TreeTest : public ::testing::Test {
protected:
    // Order matters: items exist before their children are inserted, the tree is expanded and
    // shown before positions are asked for, and it has the focus before keys are sent. The notices
    // are connected only after that, so those caused by showing and focusing are not recorded.
    void SetUp() override {
        tree.resize(240, 320);
        const char* top[] = {"A", "B", "P", "C", "D", "E"};
        for (const char* name : top) {
            items[name] = tree.InsertItem(name);
        }
        items["P1"] = tree.InsertItem("P1", items["P"]);
        items["P2"] = tree.InsertItem("P2", items["P"]);
        items["P2a"] = tree.InsertItem("P2a", items["P2"]);
        tree.expandAll();
        quintptr data = 1;
        // The map iterates in name order, so the data runs from 1 for A to 5 for E, then P 6, P1
        // 7, P2 8 and P2a 9: distinct and never 0.
        for (auto& [name, item] : items) {
            tree.SetItemData(item, data++);
        }
        tree.show();
        QApplication::setActiveWindow(&tree);
        tree.setFocus();
        QCoreApplication::processEvents();
        // The notice is copied, so a test can read it after the signal has returned.
        QObject::connect(&tree, &CTreeCtrlEx::selChanged, [this](const TreeNotify& n) {
            changed.push_back(n);
            order.push_back("selChanged");
        });
        QObject::connect(&tree, &CTreeCtrlEx::selChanging,
                         [this](const TreeNotify& n) { changing.push_back(n); });
        QObject::connect(&tree, &CTreeCtrlEx::beginDrag, [this](const TreeNotify& n) { drags.push_back(n); });
        QObject::connect(&tree, &CTreeCtrlEx::keyDown, [this](int key, unsigned) {
            if (key != Qt::Key_Shift && key != Qt::Key_Control) {  // the modifier presses of keyClick
                keys.push_back(key);
            }
        });
        QObject::connect(&tree, &CTreeCtrlEx::rClick, [this](const QPoint&) {
            order.push_back("rClick");
            // Taken while the notice is being delivered, so a test can tell whether the selection
            // was already updated when the listener heard of the right click.
            selectedAtRClick = Selected();
        });
        // Taking the focus made the first item the focus item; start with none.
        EXPECT_EQ(Focus(), "A");
        tree.SelectItem(nullptr);
        Reset();
    }

    // The point is in viewport coordinates, which is why the clicks go to the viewport and not to
    // the tree. The item must be visible: one inside a collapsed branch has no rectangle to click.
    QPoint Centre(const char* name) { return tree.visualItemRect(items[name]).center(); }
    void Click(const char* name, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, mods, Centre(name));
    }
    // Keys go to the tree itself, which holds the keyboard focus, unlike mouse events.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&tree, key, mods); }
    // Forgets the recorded notices only. Selection, focus, anchor and selectedAtRClick stay as
    // they are.
    void Reset() {
        changed.clear();
        changing.clear();
        drags.clear();
        keys.clear();
        order.clear();
    }
    // A null item becomes "-", so "no focus item" can be compared like a name.
    std::string Name(QTreeWidgetItem* item) const { return item ? item->text(0).toStdString() : "-"; }
    // Selected visible items in display order.
    std::string Selected() const {
        std::string out;
        for (QTreeWidgetItem* item = tree.GetFirstSelectedItem(); item;
             item = tree.GetNextSelectedItem(item)) {
            out += (out.empty() ? "" : ",") + Name(item);
        }
        return out;
    }
    // Qt places the label editor as a QLineEdit inside the viewport. Visibility is checked too,
    // since a closed editor can exist for a while until its deferred deletion.
    bool Editing() const {
        QLineEdit* editor = tree.viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    }
    // GetSelectedItem gives the focus item, which need not be selected: after a Ctrl+click on the
    // focus item it is deselected and still returned.
    std::string Focus() const { return Name(tree.GetSelectedItem()); }

    CTreeCtrlEx tree;
    // The tree owns the items and these are plain pointers. An entry whose item was deleted must
    // not be used again.
    std::map<std::string, QTreeWidgetItem*> items;
    std::vector<TreeNotify> changed, changing, drags;
    std::vector<int> keys;
    // selChanged and rClick share this list, so their relative order can be checked.
    std::vector<std::string> order;
    std::string selectedAtRClick;
};

TEST_F(TreeTest, PlainClickSelectsOneItemWithOneNotice) {
    Click("B");
    EXPECT_EQ(Selected(), "B");
    EXPECT_EQ(Focus(), "B");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].itemNew.hItem, items["B"]);
    EXPECT_EQ(changed[0].itemNew.mask,
              CTreeCtrlEx::TVIF_HANDLE | CTreeCtrlEx::TVIF_STATE | CTreeCtrlEx::TVIF_PARAM);
    EXPECT_TRUE(changed[0].itemNew.state & CTreeCtrlEx::TVIS_SELECTED);
    EXPECT_EQ(changed[0].itemNew.lParam, tree.GetItemData(items["B"]));
    EXPECT_EQ(changed[0].itemOld.mask, 0u);  // no focus item before

    Reset();
    Click("D");
    EXPECT_EQ(Selected(), "D");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].itemOld.hItem, items["B"]);
    // The old item is reported in its state after the change: B has already lost its selected bit.
    EXPECT_FALSE(changed[0].itemOld.state & CTreeCtrlEx::TVIS_SELECTED);

    // A plain click on the one selected item: deferred to the button-up, still one notice.
    Reset();
    Click("D");
    EXPECT_EQ(Selected(), "D");
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(TreeTest, CtrlClickToggles) {
    Click("A");
    Click("C", Qt::ControlModifier);
    Click("E", Qt::ControlModifier);
    EXPECT_EQ(Selected(), "A,C,E");
    EXPECT_EQ(Focus(), "E");
    // A selected item that is not the focus item: deselected, focus and the rest kept.
    Reset();
    // At this point A, C and E are selected with the focus on E, so the click only takes C out.
    Click("C", Qt::ControlModifier);
    EXPECT_EQ(Selected(), "A,E");
    EXPECT_EQ(Focus(), "E");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].itemNew.hItem, items["C"]);
    EXPECT_EQ(changed[0].itemOld.mask, 0u);  // no old item after a Ctrl+click
    // The parent hears of the toggle beforehand, with the click point.
    ASSERT_FALSE(changing.empty());
    EXPECT_EQ(changing[0].action, CTreeCtrlEx::TVC_BYMOUSE);
    EXPECT_EQ(changing[0].itemNew.hItem, items["C"]);
    EXPECT_EQ(changing[0].ptDrag, Centre("C"));
    // The focus item itself: deselected, the focus stays on it.
    Reset();
    Click("E", Qt::ControlModifier);
    EXPECT_EQ(Selected(), "A");
    EXPECT_EQ(Focus(), "E");
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(TreeTest, ShiftClickSelectsARange) {
    Click("B");
    Reset();
    Click("D", Qt::ShiftModifier);
    // The range counts rows on display, so the expanded branch between B and D comes along with
    // its children: seven items.
    EXPECT_EQ(Selected(), "B,P,P1,P2,P2a,C,D");
    EXPECT_EQ(Focus(), "D");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].itemOld.hItem, items["B"]);
    // The anchor stays at B: a range the other way.
    Reset();
    Click("A", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "A,B");
    EXPECT_EQ(Focus(), "A");
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(TreeTest, ShiftClickWithoutAnchorStartsAtTheFocusItem) {
    tree.SelectItem(items["C"]);  // focus without an anchor
    Reset();
    // SelectItem gave C the focus but no anchor, so the range starts at C instead.
    Click("E", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "C,D,E");
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(TreeTest, AnchorOfADeletedItemSelectsToTheLastItem) {
    Click("A");
    // Deleting the item takes it out of the tree, but the anchor had been set on it by the click.
    delete items["A"];
    Reset();
    Click("C", Qt::ShiftModifier);
    // With its anchor gone the range does not reach back to where A was: it runs from the clicked
    // C down to the last item. The focus still goes to C.
    EXPECT_EQ(Selected(), "C,D,E");
    EXPECT_EQ(Focus(), "C");
}

TEST_F(TreeTest, CollapseClearsTheSelectionInside) {
    // Focus outside the branch: no notice.
    Click("P1");
    Click("P2a", Qt::ControlModifier);
    Click("E", Qt::ControlModifier);
    EXPECT_EQ(tree.GetSelectedCount(), 3u);
    Reset();
    tree.collapseItem(items["P"]);
    // P1 and P2a were inside the branch and lose their selection, which takes the count from 3 to
    // 1.
    EXPECT_EQ(tree.GetSelectedCount(), 1u);
    EXPECT_EQ(Selected(), "E");
    EXPECT_TRUE(changed.empty());
    tree.expandItem(items["P"]);
    EXPECT_EQ(Selected(), "E");  // the bits stay cleared, also at depth

    // Focus inside: it moves to the collapsed item, one notice.
    Click("P1");
    Click("P2", Qt::ControlModifier);
    Click("A", Qt::ControlModifier);
    Click("P2", Qt::ControlModifier);
    // Brings the focus back into the branch with A still selected. The click before this one found
    // P2 selected but without the focus, so it only deselected it; this one selects P2 again and
    // gives it the focus. Selected are now A, P1 and P2.
    Click("P2", Qt::ControlModifier);
    EXPECT_EQ(Focus(), "P2");
    Reset();
    // By the mouse on the branch button.
    const QRect rect = tree.visualItemRect(items["P"]);
    // The branch button lies in the indentation just left of the item's rectangle. Half an
    // indentation to the left hits its middle: with an indentation of 20 that is 10 pixels.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rect.left() - tree.indentation() / 2, rect.center().y()));
    ASSERT_FALSE(items["P"]->isExpanded());
    // P1 and P2 are cleared, and P is selected because it took over the focus.
    EXPECT_EQ(Selected(), "A,P");
    EXPECT_EQ(Focus(), "P");
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(TreeTest, DragOfAMultipleSelectionKeepsIt) {
    Click("A");
    Click("C", Qt::ControlModifier);
    Click("D", Qt::ControlModifier);
    Reset();
    // A press on an item of a multiple selection must not reduce the selection yet, because it may
    // be the start of a drag. That decision waits for a move or the release.
    QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::NoModifier, Centre("C"));
    QTest::mouseMove(tree.viewport(), Centre("C") + QPoint(1, 1));  // inside the drag rectangle
    EXPECT_TRUE(drags.empty());
    // Goes beyond the start distance and so begins the drag. The next move, on to E, must not send
    // a second notice.
    QTest::mouseMove(tree.viewport(), Centre("C") + QPoint(0, QApplication::startDragDistance() + 3));
    QTest::mouseMove(tree.viewport(), Centre("E"));
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, Centre("E"));
    ASSERT_EQ(drags.size(), 1u);
    // The notice names the item that was pressed, not the one under the pointer when the drag
    // began.
    EXPECT_EQ(drags[0].itemNew.hItem, items["C"]);
    EXPECT_EQ(Selected(), "A,C,D");
    EXPECT_TRUE(changed.empty());

    // The same press released without moving reduces the selection to that item.
    Reset();
    Click("C");
    EXPECT_EQ(Selected(), "C");
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_TRUE(drags.empty());

    // No drag notice with the no-drag style.
    tree.ModifyStyle(0, CTreeCtrlEx::TVS_DISABLEDRAGDROP);
    QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::NoModifier, Centre("C"));
    QTest::mouseMove(tree.viewport(), Centre("E"));
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, Centre("E"));
    EXPECT_TRUE(drags.empty());
}

TEST_F(TreeTest, RightClickSelectsOnlyWithoutAMultipleSelection) {
    Click("A");
    Click("C", Qt::ControlModifier);
    Click("D", Qt::ControlModifier);
    Reset();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, Centre("E"));
    // With several items selected, a right click on an unselected item changes neither selection
    // nor focus, so a command on the whole selection stays possible.
    EXPECT_EQ(Selected(), "A,C,D");
    EXPECT_EQ(Focus(), "D");
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(selectedAtRClick, "A,C,D");

    // Leaves a single selected item, the case in which the right click does move the selection.
    Click("B");
    Reset();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, Centre("E"));
    EXPECT_EQ(Selected(), "E");
    EXPECT_EQ(Focus(), "E");
    EXPECT_EQ(selectedAtRClick, "E");
    // The selection changes before the right click is reported, so a listener that opens a menu
    // already sees E selected.
    EXPECT_EQ(order, (std::vector<std::string>{"selChanged", "rClick"}));
}

TEST_F(TreeTest, DownOnTheLastItemClearsAMultipleSelection) {
    Click("D");
    Click("E", Qt::ControlModifier);
    Reset();
    // E is the last item and has the focus, so Down has no target. Both selected items are cleared
    // while the focus stays.
    Key(Qt::Key_Down);
    EXPECT_EQ(tree.GetSelectedCount(), 0u);
    EXPECT_EQ(Focus(), "E");
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(keys.empty());  // nothing to move to: no default processing
}

TEST_F(TreeTest, ArrowKeysMoveTheFocusAndShiftExtends) {
    Click("B");
    Reset();
    Key(Qt::Key_Down);
    EXPECT_EQ(Selected(), "P");
    EXPECT_EQ(Focus(), "P");
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].action, CTreeCtrlEx::TVC_BYKEYBOARD);
    // The key is reported to the listener as well as moving the focus.
    EXPECT_EQ(keys, std::vector<int>{Qt::Key_Down});

    // The anchor is now P.
    Reset();
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "P,P1,P2");
    EXPECT_EQ(Focus(), "P2");
    // One notice for each step: first to P1, then to P2.
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1].itemNew.hItem, items["P2"]);
    EXPECT_EQ(keys.size(), 2u);

    // Moving back into the range drops the old focus item.
    Reset();
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "P,P1");
    EXPECT_EQ(Focus(), "P1");
    EXPECT_EQ(changed.size(), 1u);

    // Shift+Up past the anchor selects the range above it.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    // The first Shift+Up went from P1 to the anchor P and left only P selected. This one goes on
    // to B, so the range is B to P.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "B,P");
    EXPECT_EQ(Focus(), "B");

    // Shift+Up at the top: no item to move to, no notice, but the key notice.
    Click("A");
    Reset();
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(keys, std::vector<int>{Qt::Key_Up});
    EXPECT_EQ(Selected(), "A");
}

TEST_F(TreeTest, ShiftPageDownSelectsFromTheAnchor) {
    Click("B");
    Reset();
    Key(Qt::Key_PageDown, Qt::ShiftModifier);
    // All rows fit into the window, so one page down from B reaches the last item.
    EXPECT_EQ(Focus(), "E");
    EXPECT_EQ(Selected(), "B,P,P1,P2,P2a,C,D,E");
    EXPECT_EQ(changed.size(), 1u);
    Reset();
    Key(Qt::Key_PageUp);
    // Without Shift the page key drops the range and selects only the item it lands on.
    EXPECT_EQ(Selected(), "A");
    EXPECT_EQ(Focus(), "A");
}

TEST_F(TreeTest, OtherKeysGoToTheTreeItself) {
    Click("C");
    Reset();
    Key(Qt::Key_Home);
    EXPECT_EQ(Focus(), "A");
    // Home is not one of the arrow or page keys above, yet it too ends with one selected item, the
    // focus on it and a single notice.
    EXPECT_EQ(Selected(), "A");
    EXPECT_EQ(changed.size(), 1u);
    Key(Qt::Key_End);
    EXPECT_EQ(Selected(), "E");
}

TEST_F(TreeTest, QueriesWalkTheTree) {
    using T = CTreeCtrlEx;
    EXPECT_EQ(tree.GetNextItem(nullptr, T::TVGN_ROOT), items["A"]);
    EXPECT_EQ(tree.GetNextItem(items["P1"], T::TVGN_NEXT), items["P2"]);
    EXPECT_EQ(tree.GetNextItem(items["P1"], T::TVGN_PREVIOUS), nullptr);
    EXPECT_EQ(tree.GetNextItem(items["P2a"], T::TVGN_PARENT), items["P2"]);
    EXPECT_EQ(tree.GetNextItem(items["P"], T::TVGN_CHILD), items["P1"]);
    EXPECT_EQ(tree.GetNextItem(nullptr, T::TVGN_FIRSTVISIBLE), items["A"]);
    EXPECT_EQ(tree.GetNextItem(nullptr, T::TVGN_LASTVISIBLE), items["E"]);
    // P2a is the last item of its branch, so the next one is found by climbing two levels, past P2
    // and P, to C.
    EXPECT_EQ(tree.GetNextItem(items["P2a"], T::TVGN_NEXTVISIBLE), items["C"]);
    EXPECT_EQ(tree.GetNextItem(items["P2a"], T::TVGN_EX_ALL), items["C"]);
    tree.collapseItem(items["P"]);
    EXPECT_EQ(tree.GetNextItem(items["P"], T::TVGN_NEXTVISIBLE), items["C"]);
    // The plain walk goes into the collapsed branch, where the visible walk above skips from P to
    // C.
    EXPECT_EQ(tree.GetNextItem(items["P"], T::TVGN_EX_ALL), items["P1"]);  // visible or not
    EXPECT_EQ(tree.GetNextItem(items["E"], T::TVGN_EX_ALL), nullptr);

    // Depth-first from a start item, going on past its subtree; data compared in 32 bits.
    tree.SetItemData(items["P2a"], 0x100000077ull);
    tree.SetItemData(items["D"], 0x77);
    EXPECT_EQ(tree.FindItemByData(0x77), items["P2a"]);
    // The start item itself is part of the search. Starting at C, below, leaves P2a behind and
    // finds D.
    EXPECT_EQ(tree.FindItemByData(0x77, items["P2a"]), items["P2a"]);
    EXPECT_EQ(tree.FindItemByData(0x77, items["C"]), items["D"]);
    EXPECT_EQ(tree.FindItemByData(0x12345), nullptr);

    // Selection walks see only visible items.
    tree.expandItem(items["P"]);
    // Sets only the selected bit named by the mask, so both items can be selected without clicks
    // or a focus change.
    tree.SetItemState(items["P1"], T::TVIS_SELECTED, T::TVIS_SELECTED);
    tree.SetItemState(items["C"], T::TVIS_SELECTED, T::TVIS_SELECTED);
    EXPECT_EQ(tree.GetPrevSelectedItem(items["E"]), items["C"]);
    EXPECT_EQ(tree.GetPrevSelectedItem(items["P1"]), nullptr);
    tree.collapseItem(items["P"]);
    // Collapsing hides P1 and clears its selection, so only C is counted.
    EXPECT_EQ(tree.GetSelectedCount(), 1u);
}

TEST_F(TreeTest, AddItemToSelectionAndSelectRange) {
    tree.SelectItem(items["B"]);
    EXPECT_TRUE(tree.AddItemToSelection(items["D"]));
    EXPECT_EQ(Selected(), "B,D");
    EXPECT_EQ(Focus(), "D");
    // With true the call only adds: an item that is already selected is refused and stays
    // selected.
    EXPECT_FALSE(tree.AddItemToSelection(items["D"], true));
    EXPECT_EQ(Selected(), "B,D");
    // With false the call deselects the item. D was also the focus item, so the tree is left
    // without one.
    EXPECT_TRUE(tree.AddItemToSelection(items["D"], false));
    EXPECT_EQ(Selected(), "B");
    EXPECT_EQ(Focus(), "-");
    // The anchor set by AddItemToSelection is D.
    tree.SelectItem(items["E"]);
    // E has the focus but the anchor is still D, so the range is C to D and not C to E.
    Click("C", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "C,D");

    // Range in either order; the second item gets the focus; other items are deselected.
    EXPECT_TRUE(tree.SelectRange(items["E"], items["P2"]));
    EXPECT_EQ(Selected(), "P2,P2a,C,D,E");
    EXPECT_EQ(Focus(), "P2");
    tree.collapseItem(items["P"]);
    QTreeWidgetItem* hidden = items["P1"];
    // An item in a collapsed branch is not on display and cannot bound a range.
    EXPECT_FALSE(tree.SelectRange(hidden, hidden));
    tree.DeselectAll();
    EXPECT_EQ(tree.GetSelectedCount(), 0u);
}

TEST_F(TreeTest, LabelEditWaitsForTheDoubleClickTime) {
    tree.ModifyStyle(0, CTreeCtrlEx::TVS_EDITLABELS);
    Click("C");
    Click("D", Qt::ControlModifier);
    Reset();
    // C and D are selected with the focus on D. The release reduces the selection to D, and no
    // selChanged is sent because the focus item stays the same and the click counts as a request
    // to edit.
    Click("D");  // the focus item's label
    EXPECT_EQ(Selected(), "D");
    EXPECT_TRUE(changed.empty());
    // The editor must not open at once, since a second click could still make this a double-click.
    EXPECT_FALSE(Editing());
    QTRY_VERIFY_WITH_TIMEOUT(Editing(), 3000);
    // The open editor holds the keyboard focus, so Escape is sent there and not to the tree.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!Editing());

    // A double-click opens the item instead.
    Click("P");
    tree.SelectItem(items["P"]);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, Centre("P"));
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, Centre("P"));
    // P was expanded, so the double-click closes it.
    EXPECT_FALSE(items["P"]->isExpanded());
    // Waits a little longer than the double-click time, so an edit still pending from the first
    // click would have opened by now.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(Editing());
}

}  // namespace
