// The seal part library dialog on library files of the tests' own: the tree as the readers fill
// it, the filter, a double-click into the record, the context menu, the user library commands with
// their rewritten file (also while a filter hides entries, and with a failing write), and the
// preview.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <iostream>

#include "dialogs/DialogSealPartLib.h"
#include "tests/dialogs/SealPartLibTestSupport.h"
#include "tests/machine/MachineTestSupport.h"

namespace {

using namespace seal_lib_test;

// Drives the seal part library dialog through its own controls and commands and compares up to
// three views of the same library: the tree, the lists in memory and the file read back from disk.
// A test writes library files first, then builds the dialog on the shared record and calls
// OnInitDialog, which reads the files and fills the tree. Message boxes land in boxes, while
// answers and yesNo must be loaded before the command that asks. A double-click writes into the
// record; the preview, the summary and a newly stored part read from it.
class DialogSealPartLibTest : public SealLibFixture {
protected:
    // Controls carry their numeric id as Qt object name, so the lookup turns the id into text.
    // Changing the text is enough to refilter the tree; no further call is needed.
    QLineEdit* FilterEdit(CDialogSealPartLib& dialog) {
        return dialog.findChild<QLineEdit*>(QString::number(CDialogSealPartLib::kFilterEdit));
    }
    // The dialog works on this object through a pointer, so a test sees a copied entry here and
    // can change values here between two pictures. It has to outlive the dialog.
    CSealPartPara record;
};

// Follows a library from file to tree and back. Names alone would hide lost sizes, so the last
// step compares the whole re-read library with the one in memory.
TEST_F(DialogSealPartLibTest, TreeShowsWhatTheReadersStoredAndSavesItBack) {
    // FOR_VOID is the placeholder entry: it stays in the library and in the file, but the tree
    // leaves it out. That is why the tree is expected to show "P1,P2" while Describe gives
    // "A[P1,P2,FOR_VOID]".
    WriteLib(SealLibKind::User, Lines({"USER_LIB_START"}) +
                                    Group("A", Entry("P1") + Entry("P2") + Entry("FOR_VOID")) +
                                    "USER_LIB_END");
    // Passing false leaves G2 open, so the file ends inside that group.
    WriteLib(SealLibKind::PartNumber,
             Group("G1", Entry("P1")) + Group("G2", Entry("P2") + Entry("P3"), false));
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    CTreeCtrlEx* tree = dialog.Tree();
    // An assertion rather than an expectation, because the next lines dereference the top-level
    // items. Item 0 is the standard library, item 1 the user library.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(Children(tree->topLevelItem(0)), "Part numbers,Classes");
    EXPECT_EQ(Children(Find(tree, {"User library"})), "A");
    EXPECT_EQ(Children(Find(tree, {"User library", "A"})), "P1,P2");
    EXPECT_EQ(Describe(dialog.UserLib()), "A[P1,P2,FOR_VOID]");
    // The part-number group that the end of the file cut off stays with its entries.
    EXPECT_EQ(Children(Find(tree, {"Standard library", "Part numbers"})), "G1,G2");
    EXPECT_EQ(Children(Find(tree, {"Standard library", "Part numbers", "G2"})), "P2,P3");
    // Without a filter the tree starts collapsed; the filter test relies on the same rule when the
    // text is erased.
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());

    // The placeholder must survive the rewrite although no tree item stands for it, so saving has
    // to work from the library in memory and not from the visible items.
    ASSERT_TRUE(dialog.SaveUserLib());
    EXPECT_EQ(UserFileAsRead(), "A[P1,P2,FOR_VOID]");
    CSealLib again;
    ReadSealLibFile(SealLibKind::User, UserFile(), again);
    EXPECT_EQ(again, dialog.UserLib());
}

// The filter matches a part of the name: "20" keeps DN20 and DN200 and drops DN25. H has no match
// and still appears as an empty group. Items are looked up by path again after each filter change
// instead of keeping a pointer across it.
TEST_F(DialogSealPartLibTest, FilterKeepsMatchingEntriesShowsEveryGroupAndExpands) {
    WriteLib(SealLibKind::Class, Group("G", Entry("DN20") + Entry("DN25") + Entry("DN200")) +
                                     Group("H", Entry("DN50")) + Lines({"CLASS_LIB_END"}));
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    CTreeCtrlEx* tree = dialog.Tree();
    FilterEdit(dialog)->setText("20");
    EXPECT_EQ(Children(Find(tree, {"Standard library", "Classes"})), "G,H");
    EXPECT_EQ(Children(Find(tree, {"Standard library", "Classes", "G"})), "DN20,DN200");
    EXPECT_EQ(Children(Find(tree, {"Standard library", "Classes", "H"})), "");
    EXPECT_TRUE(Find(tree, {"Standard library"})->isExpanded());
    EXPECT_TRUE(Find(tree, {"Standard library", "Classes", "G"})->isExpanded());
    // The library itself stays whole, and a filter of spaces shows everything, expanded.
    EXPECT_EQ(Describe(dialog.ClassLib()), "G[DN20,DN25,DN200]|H[DN50]");
    FilterEdit(dialog)->setText("  ");
    EXPECT_EQ(Children(Find(tree, {"Standard library", "Classes", "G"})), "DN20,DN25,DN200");
    EXPECT_TRUE(Find(tree, {"Standard library", "Classes", "H"})->isExpanded());
    // Erased: collapsed again.
    FilterEdit(dialog)->setText("");
    EXPECT_FALSE(Find(tree, {"Standard library"})->isExpanded());
    EXPECT_EQ(Children(Find(tree, {"Standard library", "Classes", "G"})), "DN20,DN25,DN200");
}

// A dropped entry must not shift the entries after it. If tree positions and library positions ran
// apart, choosing P3 would deliver the values of another entry.
TEST_F(DialogSealPartLibTest, EntryWithoutEndIsNotShownAndLaterItemsStayInStep) {
    // P2 closes with "END" instead of the usual end line, so the reader drops it. Its first size
    // is 1 and that of P3 is 7, which shows below whose values were copied.
    WriteLib(SealLibKind::User, Group("A", Entry("P1") + Entry("P2", {"1", "2", "3", "4", "5", "6"}, "END") +
                                               Entry("P3", {"7", "70", "6", "8", "50", "1"})));
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    CTreeCtrlEx* tree = dialog.Tree();
    EXPECT_EQ(Children(Find(tree, {"User library", "A"})), "P1,P3");
    ASSERT_EQ(boxes.size(), 1u);  // the reading names the file and what it left out
    EXPECT_NE(boxes[0].find(UserFile()), std::string::npos) << boxes[0];
    Select(tree, Find(tree, {"User library", "A", "P3"}));
    dialog.OnDblclkTree();
    // The record's name is put together from library, group and entry, here "User", "A" and "P3".
    EXPECT_EQ(record.m_name, "User-A-P3");
    EXPECT_EQ(record.m_circle_diameter_3, 7.0);
    EXPECT_EQ(record.m_circle_count, 6);
    // The first rewrite keeps the file as found beside it.
    const std::string asFound = ruviri::test::ReadFileBytes(UserFile());
    // The bytes were taken before this call because saving replaces the file.
    ASSERT_TRUE(dialog.SaveUserLib());
    EXPECT_EQ(ruviri::test::ReadFileBytes(UserFile() + ".bak"), asFound);
    // The rewritten file holds what the reader stored, so P2 is gone from it and remains only in
    // the .bak copy.
    EXPECT_EQ(UserFileAsRead(), "A[P1,P3]");
}

// Checks how an entry's six sizes spread over the record, and where the three libraries differ: a
// part number brings its own thickness, while class and user entries leave the record's thickness
// alone.
TEST_F(DialogSealPartLibTest, DoubleClickCopiesTheEntryIntoTheRecord) {
    // In order: inner diameter 20, outer 60, hole count 4, hole diameter 12, hole circle 45,
    // thickness 3. In the record they become m_circle_diameter_3, _1, m_circle_count,
    // m_circle_diameter, _2 and m_material_thickness.
    const Sizes sizes{"20", "60", "4", "12", "45", "3"};
    WriteLib(SealLibKind::PartNumber, Group("G", Entry("P", sizes)) + Lines({"PN_LIB_END"}));
    WriteLib(SealLibKind::Class, Group("G", Entry("P", sizes) + Entry("Z", {"1", "2", "0", "3", "4", "5"})));
    WriteLib(SealLibKind::User, Group("U", Entry("P", sizes)));
    // 8 differs from the 3 in the files, so the result tells whether the thickness was copied.
    record.m_material_thickness = 8;
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    // The real mouse event below needs a laid-out tree, since its position comes from the item's
    // rectangle.
    dialog.show();
    CTreeCtrlEx* tree = dialog.Tree();

    // A real double-click on the part-number entry.
    QTreeWidgetItem* pn = Find(tree, {"Standard library", "Part numbers", "G", "P"});
    Select(tree, pn);
    // Item views receive their mouse events on the viewport, so the event goes there and not to
    // the tree widget itself.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(pn).center());
    EXPECT_EQ(record.m_circle_count, 4);
    // The angle is not in the file; it follows from the count: 360 / 4 = 90.
    EXPECT_EQ(record.m_circle_angle, 90.0);
    EXPECT_EQ(record.m_circle_diameter, 12.0);
    EXPECT_EQ(record.m_circle_diameter_1, 60.0);
    EXPECT_EQ(record.m_circle_diameter_2, 45.0);
    EXPECT_EQ(record.m_circle_diameter_3, 20.0);
    EXPECT_EQ(record.m_material_thickness, 3.0);
    EXPECT_EQ(record.m_name, "PN-G-P");
    // Called directly instead of waiting for the timer; it brings the summary label up to date
    // with the record.
    dialog.OnTimer();
    EXPECT_EQ(dialog.findChild<QLabel*>("1778")->text().toStdString(),
              "D1:20.00 D2:60.00 n:4 L:12.00 K:45.00 T:3.00");

    // Put back to 8 because the part number has just set 3; otherwise the two checks below could
    // not tell "left alone" from "copied".
    record.m_material_thickness = 8;
    Select(tree, Find(tree, {"Standard library", "Classes", "G", "P"}));
    dialog.OnDblclkTree();
    EXPECT_EQ(record.m_material_thickness, 8.0);
    EXPECT_EQ(record.m_name, "CLASS-G-P");
    Select(tree, Find(tree, {"User library", "U", "P"}));
    dialog.OnDblclkTree();
    EXPECT_EQ(record.m_material_thickness, 8.0);
    EXPECT_EQ(record.m_name, "User-U-P");

    // No holes: the angle between holes stays as it was.
    Select(tree, Find(tree, {"Standard library", "Classes", "G", "Z"}));
    // Z has a hole count of 0, for which 360 / count has no value. The 90 still seen afterwards
    // comes from the entry copied before, while the other sizes are taken from Z.
    dialog.OnDblclkTree();
    EXPECT_EQ(record.m_circle_count, 0);
    EXPECT_EQ(record.m_circle_angle, 90.0);
    EXPECT_EQ(record.m_circle_diameter_3, 1.0);

    // Groups, library items and roots do nothing.
    const std::vector<std::vector<const char*>> others = {{"Standard library"},
                                                          {"Standard library", "Part numbers"},
                                                          {"Standard library", "Classes", "G"},
                                                          {"User library"},
                                                          {"User library", "U"}};
    // The name is reset in each round, and the diameter 1.0 is what Z left behind, so a copy from
    // any of these items would show in one of the two.
    for (const auto& path : others) {
        record.m_name = "unchanged";
        Select(tree, Find(tree, path));
        dialog.OnDblclkTree();
        EXPECT_EQ(record.m_name, "unchanged");
        EXPECT_EQ(record.m_circle_diameter_3, 1.0);
    }
}

// The menu belongs to the user library and its groups and entries; the standard library is not
// open to changes from here. Order and command numbers of the three actions are fixed by the test
// as well.
TEST_F(DialogSealPartLibTest, ContextMenuOnlyOnUserItems) {
    WriteLib(SealLibKind::PartNumber, Group("G", Entry("P")));
    WriteLib(SealLibKind::User, Group("U", Entry("P") + Entry("FOR_VOID")));
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    dialog.show();
    CTreeCtrlEx* tree = dialog.Tree();
    QMenu* menu = dialog.PopupMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->data().toInt(), 33200);
    EXPECT_EQ(menu->actions()[1]->data().toInt(), 33204);
    EXPECT_EQ(menu->actions()[2]->data().toInt(), 33203);
    EXPECT_EQ(menu->actions()[0]->text(), "Add customer group");
    // A path from the root down to the clicked item, and whether the menu is expected there.
    struct Case {
        std::vector<const char*> path;
        bool opens;
    };
    for (const Case& c : {Case{{"User library"}, true}, Case{{"User library", "U"}, true},
                          Case{{"User library", "U", "P"}, true}, Case{{"Standard library"}, false},
                          Case{{"Standard library", "Part numbers"}, false},
                          Case{{"Standard library", "Part numbers", "G"}, false},
                          Case{{"Standard library", "Part numbers", "G", "P"}, false}}) {
        SCOPED_TRACE(c.path.back());
        QTreeWidgetItem* item = Find(tree, c.path);
        Select(tree, item);
        // Visibility is checked as soon as the click returns, so the menu has to open without
        // blocking in an event loop of its own.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier,
                          tree->visualItemRect(item).center());
        EXPECT_EQ(menu->isVisible(), c.opens);
        // The same menu object serves all cases. Left open, it would make a following case that
        // expects no menu fail.
        menu->hide();
    }
}

// The operator's changes of the user library, each rewriting the file; run without a filter and
// with a filter that hides the entries named "Keep".
class UserLibrarySequence : public DialogSealPartLibTest,
                            public ::testing::WithParamInterface<const char*> {};

// One long run in which every step starts from the state the step before left, so steps cannot be
// reordered or dropped alone. Entries to be selected start with X and stay visible under the
// filter "X"; Keep1 is hidden in that run and must still reach the file after each rewrite.
TEST_P(UserLibrarySequence, EveryChangeIsInTheFileAndHiddenEntriesSurvive) {
    WriteLib(SealLibKind::User, Lines({"USER_LIB_START"}) +
                                    Group("A", Entry("Keep1") + Entry("X1") + Entry("FOR_VOID")) +
                                    Group("B", Entry("X2")) + "USER_LIB_END");
    // These values become the stored part. The outer diameter 50 and the thickness 1.5 are checked
    // below in the new entry.
    record.m_circle_diameter_3 = 15;
    record.m_circle_diameter_1 = 50;
    record.m_circle_count = 6;
    record.m_circle_diameter = 5;
    record.m_circle_diameter_2 = 35;
    record.m_material_thickness = 1.5;
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    FilterEdit(dialog)->setText(GetParam());
    CTreeCtrlEx* tree = dialog.Tree();
    // Compares memory and file after each change, so a command that updates only one of them fails
    // at its own step.
    auto inStep = [&](const char* expected) {
        EXPECT_EQ(Describe(dialog.UserLib()), expected);
        EXPECT_EQ(UserFileAsRead(), expected);
    };

    // A customer group with an empty name takes the text of line 522.
    Select(tree, Find(tree, {"User library", "A"}));
    // Each answer is a pair: whether the prompt was confirmed, and the text. Here it is confirmed
    // with nothing typed.
    answers.push_back({true, ""});
    dialog.OnAddGroup();
    EXPECT_EQ(prompts.back(), "Name of the new class:");
    EXPECT_EQ(Children(Find(tree, {"User library"})), "A,B,Unnamed");
    // A new group starts with the placeholder, so it is not empty in the file.
    inStep("A[Keep1,X1,FOR_VOID]|B[X2]|Unnamed[FOR_VOID]");
    // A cancelled prompt changes nothing.
    answers.push_back({false, "ignored"});
    dialog.OnAddGroup();
    inStep("A[Keep1,X1,FOR_VOID]|B[X2]|Unnamed[FOR_VOID]");

    // The seal part dialog stores the current part first in group A.
    dialog.AddPartToUserLib("X9", 0, "ignored", FALSE);
    // The 0 is the index of group A. With FALSE the part goes into an existing group and the group
    // name passed along is not used.
    inStep("A[X9,Keep1,X1,FOR_VOID]|B[X2]|Unnamed[FOR_VOID]");
    EXPECT_EQ(dialog.UserLib()[0].m_entries[0].m_strClassName, "A");
    EXPECT_EQ(dialog.UserLib()[0].m_entries[0].m_dD2, 50.0);
    EXPECT_EQ(dialog.UserLib()[0].m_entries[0].m_dT, 1.5);

    // Renaming an entry and a group to nothing.
    Select(tree, Find(tree, {"User library", "A", "X9"}));
    answers.push_back({true, ""});
    // An empty answer does not leave an empty name: an entry becomes "New " with a trailing space,
    // a group becomes "New".
    dialog.OnRename();
    EXPECT_EQ(prompts.back(), "Name of the new part:");
    inStep("A[New ,Keep1,X1,FOR_VOID]|B[X2]|Unnamed[FOR_VOID]");
    Select(tree, Find(tree, {"User library", "A"}));
    answers.push_back({true, ""});
    dialog.OnRename();
    inStep("New[New ,Keep1,X1,FOR_VOID]|B[X2]|Unnamed[FOR_VOID]");
    // Each entry repeats the name of its group, so renaming a group has to update all of them, the
    // placeholder included.
    for (const CSealLibEntry& entry : dialog.UserLib()[0].m_entries)
        EXPECT_EQ(entry.m_strClassName, "New");

    // Deleting the only entry of a group leaves the group with its placeholder; no question.
    Select(tree, Find(tree, {"User library", "B", "X2"}));
    // B came from the file without a placeholder. Removing X2 therefore has to add one, giving
    // B[FOR_VOID].
    dialog.OnDelete();
    EXPECT_EQ(Children(Find(tree, {"User library", "B"})), "");
    inStep("New[New ,Keep1,X1,FOR_VOID]|B[FOR_VOID]|Unnamed[FOR_VOID]");
    // The Delete key on the tree deletes the selected entry.
    Select(tree, Find(tree, {"User library", "New", "X1"}));
    // Goes through the key handling of the tree instead of calling OnDelete, so the wiring of the
    // key is tested too.
    QTest::keyClick(tree, Qt::Key_Delete);
    inStep("New[New ,Keep1,FOR_VOID]|B[FOR_VOID]|Unnamed[FOR_VOID]");
    EXPECT_TRUE(boxes.empty());

    // A group goes only after "Yes".
    Select(tree, Find(tree, {"User library", "B"}));
    // The replies are used in order: the first OnDelete gets No and the second Yes. B stays
    // selected after the refusal, so it needs no new selection.
    yesNo = {IDNO, IDYES};
    dialog.OnDelete();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Delete this group with all its entries?");
    inStep("New[New ,Keep1,FOR_VOID]|B[FOR_VOID]|Unnamed[FOR_VOID]");
    dialog.OnDelete();
    EXPECT_EQ(Children(Find(tree, {"User library"})), "New,Unnamed");
    inStep("New[New ,Keep1,FOR_VOID]|Unnamed[FOR_VOID]");

    // A fresh dialog reading the folder finds every change.
    CSealPartPara other;
    CDialogSealPartLib fresh(&other);
    fresh.OnInitDialog();
    EXPECT_EQ(Describe(fresh.UserLib()), "New[New ,Keep1,FOR_VOID]|Unnamed[FOR_VOID]");
    // The fresh dialog has no filter, so Keep1 is visible in both runs.
    EXPECT_EQ(Children(Find(fresh.Tree(), {"User library", "New"})), "New ,Keep1");
    CStringArray names;
    CDialogSealPartLib windowless(&other);
    // Works without OnInitDialog: the names come straight from the file and the return value is
    // their number.
    EXPECT_EQ(windowless.LoadUserLibNames(names), 2);
    EXPECT_EQ(names[0], "New");
    EXPECT_EQ(names[1], "Unnamed");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutFilter, UserLibrarySequence, ::testing::Values("", "X"),
                         [](const auto& info) {
                             // The first character of an empty parameter is the terminating zero,
                             // which selects "NoFilter".
                             return std::string(info.param[0] ? "FilterHidesKeep" : "NoFilter");
                         });

// No OnInitDialog is called here: the seal part dialog uses these two functions without showing
// the library. Each result is therefore checked in the file.
TEST_F(DialogSealPartLibTest, AddingThePartWithoutAWindow) {
    fs::remove(UserFile());
    record.m_circle_diameter_3 = 10;
    CDialogSealPartLib dialog(&record);
    CStringArray names;
    EXPECT_EQ(dialog.LoadUserLibNames(names), 0);
    EXPECT_TRUE(boxes.empty());  // no user library yet is normal
    // TRUE makes a new group of the given name, with the part in front of the placeholder.
    dialog.AddPartToUserLib("P9", 0, "Customer", TRUE);
    EXPECT_EQ(UserFileAsRead(), "Customer[P9,FOR_VOID]");
    // A group index outside the library adds nothing, but the file is still written.
    dialog.AddPartToUserLib("P8", 5, "Customer", FALSE);
    EXPECT_EQ(UserFileAsRead(), "Customer[P9,FOR_VOID]");
    dialog.AddPartToUserLib("P7", 0, "ignored", FALSE);
    EXPECT_EQ(UserFileAsRead(), "Customer[P7,P9,FOR_VOID]");
    // Without the folder the first part stored makes it.
    fs::remove_all(folder);
    CDialogSealPartLib another(&record);
    another.AddPartToUserLib("P1", 0, "New group", TRUE);
    EXPECT_EQ(UserFileAsRead(), "New group[P1,FOR_VOID]");
}

// Memory and file differ on purpose after a failed write: the old file stays byte for byte, and
// the operator's change waits in memory for the next successful write.
TEST_F(DialogSealPartLibTest, FailedWriteKeepsTheOldFileTellsAndKeepsTheChange) {
    WriteLib(SealLibKind::User,
             Lines({"USER_LIB_START"}) + Group("A", Entry("P1") + Entry("FOR_VOID")) + "USER_LIB_END");
    const std::string before = ruviri::test::ReadFileBytes(UserFile());
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    CTreeCtrlEx* tree = dialog.Tree();
    Select(tree, Find(tree, {"User library", "A", "P1"}));
    answers.push_back({true, "Renamed with a long name"});
    // The rewritten library is longer than 64 bytes, so the write fails partway. The limit covers
    // just this one call.
    WithFileSizeLimit(64, [&] { dialog.OnRename(); });
    EXPECT_EQ(ruviri::test::ReadFileBytes(UserFile()), before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(UserFile()), std::string::npos) << boxes[0];
    EXPECT_EQ(Describe(dialog.UserLib()), "A[Renamed with a long name,FOR_VOID]");
    // Once the disk takes it again, the next change writes everything.
    answers.push_back({true, "B"});
    dialog.OnAddGroup();
    EXPECT_EQ(UserFileAsRead(), "A[Renamed with a long name,FOR_VOID]|B[FOR_VOID]");
}

// Two dialogs are opened one after the other, yet one message is expected in total, so the fact
// that it was shown must outlast a single dialog.
TEST_F(DialogSealPartLibTest, MissingFolderLeavesTheTreeEmptyAndIsToldOnce) {
    fs::remove_all(folder);
    record.m_circle_diameter_1 = 60;
    for (int run = 0; run < 2; ++run) {
        CDialogSealPartLib dialog(&record);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
        FilterEdit(dialog)->setText("20");
        EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
        // The summary is built from the record, so it has text even when no library could be read.
        dialog.OnTimer();
        EXPECT_FALSE(dialog.findChild<QLabel*>("1778")->text().isEmpty());
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(folder.string()), std::string::npos) << boxes[0];
}

TEST_F(DialogSealPartLibTest, MissingStandardFileIsToldMissingUserFileIsNot) {
    WriteLib(SealLibKind::PartNumber, Group("G", Entry("P")));
    fs::remove(folder / "CLASS_LIB.txt");
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CLASS_LIB.txt"), std::string::npos) << boxes[0];
    // The Classes item is still there without its file; it just has no children.
    EXPECT_EQ(Children(Find(dialog.Tree(), {"Standard library", "Classes"})), "");
}

TEST_F(DialogSealPartLibTest, PreviewDrawsTheRoundPartOrOnlyTheFrame) {
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    auto* preview = dialog.findChild<QLabel*>("1777");
    // The picture is redrawn in OnTimer, so each look at it calls that first and sees the record's
    // current values.
    auto picture = [&] {
        dialog.OnTimer();
        return preview->pixmap().toImage();
    };
    const QColor face(0x90, 0xCB, 0xD2);
    record.m_iSealPartShape = 0;
    record.m_circle_diameter_1 = 100;
    record.m_circle_diameter_3 = 40;
    record.m_circle_diameter_2 = 70;
    record.m_circle_diameter = 10;
    record.m_circle_count = 4;
    record.m_circle_angle = 90;
    QImage image = picture();
    ASSERT_EQ(image.size(), preview->size());
    const int w = image.width();
    const int h = image.height();
    // Pixels per millimetre: the outer diameter of 100 fills the shorter side less 5 pixels at
    // each edge.
    const double s = (std::min(w, h) - 10) / 100.0;
    // Between the inner and the outer circle, away from the holes: the part's face.
    EXPECT_EQ(image.pixelColor(w / 2 + int(s * 42), h / 2 - int(s * 8)), face);
    // In the inner opening and in a hole (at 0 degrees): white.
    EXPECT_EQ(image.pixelColor(w / 2, h / 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(w / 2 + int(s * 35), h / 2), QColor(Qt::white));
    // The frame is black.
    EXPECT_EQ(image.pixelColor(0, h / 2), QColor(Qt::black));

    // The plus turns each lambda into a plain function pointer; the two would otherwise have
    // different types and could not share one list.
    for (auto change : {+[](CSealPartPara& p) { p.m_iSealPartShape = 1; },
                        +[](CSealPartPara& p) { p.m_circle_diameter_1 = 0; }}) {
        // Shape and outer diameter are restored first, so each round tests one reason for the
        // empty frame alone.
        record.m_iSealPartShape = 0;
        record.m_circle_diameter_1 = 100;
        change(record);
        image = picture();
        EXPECT_EQ(image.pixelColor(w / 2 + int(s * 42), h / 2 - int(s * 8)), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(0, h / 2), QColor(Qt::black));
    }
    // The summary still shows the round values.
    EXPECT_EQ(dialog.findChild<QLabel*>("1778")->text().toStdString(),
              "D1:40.00 D2:0.00 n:4 L:10.00 K:70.00 T:0.00");

    // A hole count from a damaged file does not stall the picture.
    record.m_circle_diameter_1 = 100;
    // Still fits in an int. The check is that picture() returns at all; nothing is expected of the
    // pixels.
    record.m_circle_count = 2000000000;
    picture();
}

// The font set on the label names Arial even where it is not installed. What is really drawn
// depends on the machine, so that part is printed and recorded instead of checked.
TEST_F(DialogSealPartLibTest, SummaryFontIsArialBold24OrItsSubstitute) {
    CDialogSealPartLib dialog(&record);
    dialog.OnInitDialog();
    const QFont font = dialog.findChild<QLabel*>("1778")->font();
    EXPECT_EQ(font.family(), "Arial");
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_TRUE(font.bold());
    const QFontInfo shown(font);
    std::cout << "summary font as shown: " << shown.family().toStdString() << ", " << shown.pixelSize()
              << " px" << (shown.bold() ? ", bold" : "") << "\n";
    RecordProperty("summary_font", shown.family().toStdString());
}

}  // namespace
