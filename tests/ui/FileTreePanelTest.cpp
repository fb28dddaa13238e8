// The file tree panel on a fixture "Machined Files" folder: the age groups, the folder watch,
// open, import and delete, and the job codes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "controls/TreeCtrlEx.h"
#include "geometry/curve/CompoundCurve.h"
#include "io/import/DrawingImport.h"
#include "machine/card/NewMotionCard.h"
#include "tests/ui/LeftPanelsTestSupport.h"
#include "ui/Application.h"
#include "ui/DlgLeft2.h"
#include "ui/MachinedFiles.h"

namespace fs = std::filesystem;
using std::chrono::days;
using std::chrono::hours;

namespace {

// Runs a CDlgLeft2 over real files in a folder that SetUp empties. A test first writes the files,
// parameters and windows it needs, then calls Make, since the panel reads the folder when it is
// made. From there it selects tree items or enters a code, calls the panel's handlers, and reads
// the outcome from the disk, from doc through Job, and from the message texts collected in boxes.
// The tree may be rebuilt by a handler, so items are looked up again by name before the next
// selection.
class FileTreePanel : public panel_test::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        root = ruviri::test::ProgramFolder() / "Machined Files";
        fs::remove_all(root);
        fs::create_directories(root);
        // The windows are program-wide, so they are emptied on both sides of a test: none inherits
        // the hooks of the one before it.
        SetFileTreeWindows({});
    }
    void TearDown() override {
        // The panel was given doc and card, so it goes first, while both still exist and before
        // the base fixture is taken down.
        panel.reset();
        SetFileTreeWindows({});
        // Reset here and not at the end of the test that sets it, because a failed ASSERT leaves a
        // test early and the global would then block opening in the next one.
        g_bDwgExtracting = 0;
        PanelFixture::TearDown();
    }

    // Kept out of SetUp so that a test can prepare the folder, or remove it, before the panel sees
    // it.
    void Make() {
        panel = std::make_unique<CDlgLeft2>(nullptr, card);
        panel->SetDocument(&doc);
    }

    // The tree as group -> item texts.
    std::vector<std::vector<std::string>> Groups() const {
        // A group without files gives an empty inner list and is not skipped, so the outer index
        // is the group's index in the tree.
        std::vector<std::vector<std::string>> groups;
        CTreeCtrlEx* tree = panel->Tree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            std::vector<std::string> names;
            for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
                names.push_back(tree->topLevelItem(g)->child(i)->text(0).toStdString());
            groups.push_back(names);
        }
        return groups;
    }

    // Searches the groups in tree order and returns the first match, or null when no item has that
    // text. The pointer belongs to the tree and must not be kept across a rebuild.
    QTreeWidgetItem* ItemNamed(const char* name) const {
        CTreeCtrlEx* tree = panel->Tree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
                if (tree->topLevelItem(g)->child(i)->text(0) == name)
                    return tree->topLevelItem(g)->child(i);
        return nullptr;
    }

    // Needs at least one item, and none may be null: front() of an empty list is undefined. The
    // first item replaces the old selection, then the list is added to it.
    void Select(std::vector<QTreeWidgetItem*> items) {
        CTreeCtrlEx* tree = panel->Tree();
        tree->DeselectAll();
        tree->SelectItem(items.front());
        for (QTreeWidgetItem* item : items)
            tree->AddItemToSelection(item);
    }

    fs::path root;
    // The job as the last open left it: its name and its number of curves.
    std::pair<std::string, int> Job() const {
        return {doc.m_strFileName.GetString(), panel_test::LiveCurves(doc)};
    }

    CRuviRIDoc doc;
    // Declared after doc, so it is also destroyed before doc if TearDown has not released it.
    std::unique_ptr<CDlgLeft2> panel;
};

// The ages sit on both sides of the limits at 7, 30 and 365 days. For example, 6 days 23 hours
// still counts as 6 whole days and stays in the first group, while exactly 7 days falls into the
// second.
TEST_F(FileTreePanel, GroupsTheFilesByAgeNewestFirst) {
    panel_test::WriteAged(root / "week.dxf", days(6) + hours(23));
    panel_test::WriteAged(root / "today.krv", hours(1));
    panel_test::WriteAged(root / "seven.plt", days(7));
    panel_test::WriteAged(root / "month.pdf", days(29));
    panel_test::WriteAged(root / "thirty.dxf", days(30));
    panel_test::WriteAged(root / "year.ai", days(364));
    panel_test::WriteAged(root / "older.dxf", days(365));
    // At one hour old this would stand in the first group if it were listed. The expected groups
    // lack it, as its name has no drawing extension.
    panel_test::WriteAged(root / "tsk_1", hours(1));
    Make();
    EXPECT_EQ(Groups(), (std::vector<std::vector<std::string>>{{"today.krv", "week.dxf"},
                                                               {"seven.plt", "month.pdf"},
                                                               {"thirty.dxf", "year.ai"},
                                                               {"older.dxf"}}));
    CTreeCtrlEx* tree = panel->Tree();
    EXPECT_EQ(tree->topLevelItem(0)->text(0), panel_test::QText(107));
    EXPECT_EQ(tree->topLevelItem(3)->text(0), panel_test::QText(110));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
}

TEST_F(FileTreePanel, AFileWrittenIntoTheFolderAppearsWithoutARestart) {
    Make();
    // The first group must exist even with an empty folder, otherwise the index itself would be
    // invalid.
    EXPECT_TRUE(Groups()[0].empty());
    ruviri::test::WriteFileBytes(root / "arrived.dxf", "x");
    // The wait runs the event loop, which the folder watch needs to deliver its change. It ends as
    // soon as the item appears, and fails after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ItemNamed("arrived.dxf") != nullptr; }, 5000));
}

TEST_F(FileTreePanel, AFolderMadeLaterIsFollowedToo) {
    // SetUp has already made the folder, so it is removed again before the panel is made.
    fs::remove_all(root);
    Make();
    ruviri::test::WriteFileBytes(root / "first.krv", "x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ItemNamed("first.krv") != nullptr; }, 5000));
}

TEST_F(FileTreePanel, OpenAndImportReachTheDocument) {
    panel_test::WriteJobFile(root / "job.krv", 2);
    panel_test::WriteAged(root / "notes.txt", days(1));
    // Forty days puts the job in the third group, so its later place at the head of the first
    // group can come only from the open. The file system takes file_clock times, hence the
    // conversion.
    fs::last_write_time(root / "job.krv",
                        std::chrono::file_clock::from_sys(std::chrono::system_clock::now() - days(40)));
    Make();
    // Set beforehand so that the check below proves that opening clears it.
    doc.m_bBatchLoad = true;
    Select({ItemNamed("job.krv")});
    panel->OnOpenItem();
    EXPECT_EQ(Job(), (std::pair<std::string, int>{"job.krv", 2}));
    EXPECT_FALSE(doc.m_bBatchLoad);
    // Opening made it a file of today.
    const std::string path = (root / "job.krv").string();
    EXPECT_LT(WholeDaysBetween(FileWriteTime(path), std::time(nullptr)), 1);

    Select({ItemNamed("job.krv")});
    panel->OnImportItem();
    // Import adds to the job where open replaces it: the 2 curves already there and the file's 2
    // make 4.
    EXPECT_EQ(Job().second, 4);
    ASSERT_EQ(Groups()[0].front(), "job.krv");  // the tree was rebuilt: the file is of today now

    // Not an accepted extension: nothing happens.
    Select({ItemNamed("notes.txt")});
    panel->OnOpenItem();
    panel->OnImportItem();
    EXPECT_EQ(Job().second, 4);

    // While a drawing import runs, opening is refused with text 986.
    g_bDwgExtracting = 1;
    Select({ItemNamed("job.krv")});
    panel->OnOpenItem();
    // Had the open gone through, the job would have been replaced and the count would be back at
    // 2.
    EXPECT_EQ(Job().second, 4);
    EXPECT_TRUE(BoxShown(986));
}

TEST_F(FileTreePanel, DeleteRemovesOnlyTheSelectedFilesWithAnAcceptedExtension) {
    for (const char* name : {"a.dxf", "b.krv", "c.dwg", "d.txt", "keep.dxf"})
        panel_test::WriteAged(root / name, days(1));
    Make();
    // One selection mixes accepted and refused extensions, so a refused file must neither be
    // deleted nor stop the deletion of the others.
    Select({ItemNamed("a.dxf"), ItemNamed("b.krv"), ItemNamed("c.dwg"), ItemNamed("d.txt")});
    panel->OnDeleteItems(false);  // the menu's list has no ".dwg"
    EXPECT_FALSE(fs::exists(root / "a.dxf"));
    EXPECT_FALSE(fs::exists(root / "b.krv"));
    EXPECT_TRUE(fs::exists(root / "c.dwg"));
    EXPECT_TRUE(fs::exists(root / "d.txt"));
    EXPECT_TRUE(fs::exists(root / "keep.dxf"));
    // Checked without running the event loop: the handler itself has to update the tree, not the
    // folder watch.
    EXPECT_EQ(ItemNamed("a.dxf"), nullptr);
    EXPECT_NE(ItemNamed("c.dwg"), nullptr);

    // The Delete key's list takes ".dwg"; a group item deletes nothing.
    Select({ItemNamed("c.dwg")});
    QTest::keyClick(panel->Tree(), Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(root / "c.dwg"));
    panel->Tree()->DeselectAll();
    // This group holds keep.dxf, one day old, so a delete that reached through the group to its
    // files would show on the disk.
    panel->Tree()->SelectItem(panel->Tree()->topLevelItem(0));
    QTest::keyClick(panel->Tree(), Qt::Key_Delete);
    EXPECT_TRUE(fs::exists(root / "keep.dxf"));
    EXPECT_EQ(panel->Tree()->topLevelItemCount(), 4);
}

TEST_F(FileTreePanel, ANameLeadingOutOfTheFolderIsRefused) {
    ruviri::test::WriteFileBytes(ruviri::test::ProgramFolder() / "outside.dxf", "x");
    Make();
    // Inserted by hand, because listing the folder cannot yield such a name. Joined to root, it
    // would lead to the file just written beside the folder.
    QTreeWidgetItem* item = panel->Tree()->InsertItem("../outside.dxf", panel->Tree()->topLevelItem(0));
    Select({item});
    panel->OnDeleteItems(false);
    panel->OnOpenItem();
    EXPECT_TRUE(fs::exists(ruviri::test::ProgramFolder() / "outside.dxf"));
    EXPECT_EQ(Job().second, 0);
}

// The three job files hold 1, 2 and 3 curves, so the count in Job tells which of them a code
// opened.
TEST_F(FileTreePanel, CodesOpenWhatTheyName) {
    panel_test::WriteJobFile(root / "GeneralFiles" / "part7.krv", 1);
    const fs::path search = ruviri::test::ProgramFolder() / "jobs";
    fs::remove_all(search);
    panel_test::WriteJobFile(search / "2024" / "march" / "AB12.krv", 2);
    panel_test::WriteJobFile(root / "C3.krv", 3);
    card.m_Para.m_strOpenFilePath = search.string().c_str();
    int closed = 0;
    FileTreeWindows windows;
    windows.closeCamera = [&] { ++closed; };
    SetFileTreeWindows(windows);
    Make();

    panel->SetCode("KRVPath_part7.krv");
    // Return in the entry takes the same road as an operator's typing or a scanner; the later
    // codes call OpenByCode directly. After a successful open the field is empty.
    QTest::keyClick(panel->findChild<QLineEdit*>("1709"), Qt::Key_Return);
    EXPECT_EQ(Job(), (std::pair<std::string, int>{"part7.krv", 1}));
    EXPECT_STREQ(panel->GetCode(), "");

    // Blanks inside and around the code are dropped; the subfolders are searched.
    panel->SetCode(" AB 12.krv ");
    panel->OpenByCode();
    const std::string found = (search / "2024" / "march" / "AB12.krv").string();
    EXPECT_EQ(Job(), (std::pair<std::string, int>{found, 2}));
    // Counted over both opens so far, so the camera window is closed once and not per code.
    EXPECT_EQ(closed, 1);

    // The search folder has no such file, so the code is found in the panel's own folder instead.
    panel->SetCode("C3.krv");
    panel->OpenByCode();
    EXPECT_EQ(Job(), (std::pair<std::string, int>{(root / "C3.krv").string(), 3}));

    // A code naming nothing changes nothing and stays in the field, without a word.
    boxes.clear();  // the document without a view said "Can not Locate the View." above
    panel->SetCode("nothing_here");
    panel->OpenByCode();
    // Has the start of a seal part code but too few numbers, so it is treated as a name that is
    // not found and does not bring up the seal part message.
    panel->SetCode("Morvane_100_50");
    panel->OpenByCode();
    EXPECT_EQ(Job(), (std::pair<std::string, int>{(root / "C3.krv").string(), 3}));
    EXPECT_STREQ(panel->GetCode(), "Morvane_100_50");
    EXPECT_TRUE(boxes.empty());
}

// A typed or scanned code that is a path opens nothing, says so and stays in the field.
TEST_F(FileTreePanel, ACodeThatIsAPathIsRefused) {
    // The file really exists and has 4 curves, so a count of 0 shows a refusal and not a failed
    // search.
    panel_test::WriteJobFile(ruviri::test::ProgramFolder() / "outside.krv", 4);
    Make();
    const std::string path = (ruviri::test::ProgramFolder() / "outside.krv").string();
    for (const std::string& code : {path, std::string("../outside.krv")}) {
        SCOPED_TRACE(code);
        // Emptied for each code, so that the single message expected below belongs to this round.
        boxes.clear();
        panel->SetCode(code.c_str());
        QTest::keyClick(panel->findChild<QLineEdit*>("1709"), Qt::Key_Return);
        EXPECT_EQ(Job().second, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "The code " + code + " is a path, not a job code: nothing was opened.");
        EXPECT_EQ(std::string(panel->GetCode()), code);
    }
}

TEST_F(FileTreePanel, SealPartCodesNeedTheSealPartLibrary) {
    Make();
    panel->SetCode("Morvane_100_50_3_6_10_2");
    panel->OpenByCode();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], panel_test::Text(2423));
    EXPECT_STREQ(panel->GetCode(), "Morvane_100_50_3_6_10_2");

    // With the library: the job is emptied and the part placed at the table origin.
    card.m_Para.m_dTableOriginX = 12.0;
    card.m_Para.m_dTableOriginY = 34.0;
    std::vector<JobCode> placed;
    FileTreeWindows windows;
    windows.placeSealPart = [&](CRuviRIDoc&, CNewMotionCard& given, const JobCode& code, double x, double y) {
        EXPECT_EQ(&given, &card);
        placed.push_back(code);
        EXPECT_EQ(x, 12.0);
        EXPECT_EQ(y, 34.0);
    };
    SetFileTreeWindows(windows);
    // The refused code is still in the field, so it is not set again.
    panel->OpenByCode();
    ASSERT_EQ(placed.size(), 1u);
    // In 100_50_3_6_10_2 the fourth number is n, here 6, and the last is t, here 2.
    EXPECT_EQ(placed[0].n, 6);
    EXPECT_EQ(placed[0].t, 2.0);
}

TEST_F(FileTreePanel, TheMissingWindowsSaySo) {
    Make();
    panel->findChild<QPushButton*>("1707")->click();
    panel->findChild<QPushButton*>("1489")->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{panel_test::Text(2421), panel_test::Text(2422)}));
    // The search folder chooser sets the parameter.
    const QString chosen = QString::fromStdString((ruviri::test::ProgramFolder() / "jobs").string());
    const FolderChooser previous =
        SetFolderChooser([&](QWidget*, const QString&, const QString&) { return chosen; });
    panel->findChild<QPushButton*>("1710")->click();
    SetFolderChooser(previous);
    EXPECT_EQ(QString::fromUtf8(card.m_Para.m_strOpenFilePath.GetString()), chosen);
    EXPECT_EQ(panel->findChild<QLineEdit*>("1711")->text(), chosen);
}

// The code an information sheet prints, typed into the part-code entry, makes the round part
// again at the table origin through the seal part dialog's generator.
TEST_F(FileTreePanel, APrintedPartCodeMakesThePartAgain) {
    Make();
    // Points at the fixture's card only while the part is made, and is cleared before that card is
    // gone.
    g_pMotionCard = &card;
    card.m_Para.m_dTableOriginX = 12.0;
    card.m_Para.m_dTableOriginY = 34.0;
    ruviri::InstallSealPartDialogs();
    auto* entry = panel->findChild<QLineEdit*>("1709");
    // Read as outer diameter 100, hole circle 80, inner diameter 60, 4 holes of diameter 10,
    // thickness 2. The radii are therefore 50, 30 and 5, with the holes 40 from the centre. The
    // part's lower left corner lies at the origin (12, 34), so its centre is 50 further each way,
    // at (62, 84).
    entry->setText("Morvane_100.00_80.00_60.00_4_10.00_2.00");
    QTest::keyClick(entry, Qt::Key_Return);
    g_pMotionCard = nullptr;
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(doc.m_arrCurves.GetSize(), 6) << "outer, inner and four holes";
    std::vector<std::pair<double, double>> circles;  // (radius, distance of the centre from (62, 84))
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CBox3D box = doc.m_arrCurves[i]->GetBoundingRect(true);
        const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0 - 62.0;
        const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0 - 84.0;
        // Rounding absorbs small deviations of the bounding boxes, so the pairs can be compared
        // exactly.
        circles.emplace_back(std::round((box.m_dMaxX - box.m_dMinX) / 2.0), std::round(std::hypot(cx, cy)));
    }
    // Sorted by radius, then distance, so the check does not depend on the order in which the
    // curves were added.
    std::sort(circles.begin(), circles.end());
    EXPECT_EQ(circles,
              (std::vector<std::pair<double, double>>{{5, 40}, {5, 40}, {5, 40}, {5, 40}, {30, 0}, {50, 0}}));
    // The code's last number also becomes the card's material thickness.
    EXPECT_EQ(card.m_Para.m_dMaterialThickness, 2.0);
    SetFileTreeWindows({});
}

}  // namespace
