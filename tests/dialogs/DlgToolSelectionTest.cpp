// The cutter selection dialog: the result, the list's maintenance, the photos and the cutter file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "dialogs/settings/DlgToolSelection.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"

using namespace settings_test;
namespace fs = std::filesystem;

namespace {

// Exercises the cutter selection dialog against the card's cutter lists in memory, the photo files
// and the cutter file on disk. The fixture starts from an empty photo folder and three known
// entries in lists 0 and 7. Most tests call the dialog's handlers directly after OnInitDialog,
// while those about closing run it modally. An edit follows a fixed order: pick an item,
// OnToolEdit, type, then OnSavePicture to store the values in the list. The cutter file changes
// later, when OnOK succeeds.
class ToolSelection : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Photos are found by list type and position, so a file left by an earlier test would turn
        // up as the photo of a new entry.
        fs::remove_all(PhotoFolder());
        for (int type = 0; type < kCutterListCount; ++type) {
            card.m_arrCutterInfo[type].RemoveAll();
        }
        // List 7 shows the radius in its size field and list 0 the height, so both kinds are
        // filled. Entry i has height 10 + i and radius 1 + i, so entry 1 has 11 and 2 and the two
        // sizes cannot be confused.
        for (int type : {0, 7}) {
            for (int i = 0; i < 3; ++i) {
                CutterInfo entry;
                entry.m_strName.Format("tool%d_%d", type, i);
                entry.m_dToolIndex = type;
                entry.m_dToolHeight = 10.0 + i;
                entry.m_dToolRadius = 1.0 + i;
                card.m_arrCutterInfo[type].Add(entry);
            }
        }
    }
    static fs::path PhotoFolder() { return ruviri::test::ProgramFolder() / "Files" / "ToolPhotos"; }
    static void WritePicture(const fs::path& path, int width, int height) {
        fs::create_directories(path.parent_path());
        // cv::Mat takes rows before columns, so the height comes first.
        cv::Mat image(height, width, CV_8UC3, cv::Scalar(20, 40, 200));
        ASSERT_TRUE(cv::imwrite(path.string(), image));
    }
    // Answers the picture chooser with the file.
    static void ChoosePicture(const fs::path& file) {
        // The timer fires inside the chooser's own event loop, so this must be called before
        // OnImportPicture, which blocks. The path is captured by value because this function has
        // returned by then.
        QTimer::singleShot(0, [file] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->windowTitle(), CDlgToolSelection::kPictureTitle);
            EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
            EXPECT_TRUE(chooser->testOption(QFileDialog::ReadOnly));
            chooser->selectFile(QString::fromStdString(file.string()));
            // accept is protected in QFileDialog but public in QDialog, hence the cast; the call
            // still reaches the override.
            static_cast<QDialog*>(chooser)->accept();
        });
    }
    // Returns the card's own list, not a copy, so a test sees what the dialog stored in it.
    CCutterInfoList& List(int type) { return card.m_arrCutterInfo[type]; }
};

TEST_F(ToolSelection, OpeningWithNoPresetShowsTheFirstEntryAndTheResultWaitsForAClick) {
    CDlgToolSelection dialog(&List(0), nullptr, &card);
    // With -1 the dialog still highlights row 0 and fills the fields from it, but the result stays
    // -1 until an item is clicked. A caller can thus tell a choice from a mere display.
    dialog.SetSelIndex(-1);
    dialog.OnInitDialog();
    EXPECT_EQ(Shown(dialog, 1955), "tool0_0");
    EXPECT_EQ(Shown(dialog, 1954), "10");
    EXPECT_EQ(Shown(dialog, 1953), "#T136");
    EXPECT_EQ(dialog.GetList()->currentRow(), 0);
    EXPECT_EQ(dialog.GetSelIndex(), -1);
    dialog.OnItemClicked(2);
    EXPECT_EQ(dialog.GetSelIndex(), 2);
    EXPECT_EQ(Shown(dialog, 1955), "tool0_2");
    // A click beside all items changes nothing of the result.
    dialog.OnItemClicked(-1);
    EXPECT_EQ(dialog.GetSelIndex(), 2);
}

TEST_F(ToolSelection, TheRouterListEditsTheRadiusAndOtherListsTheHeight) {
    struct Case {
        int type;
        int unit;
        const char* label;
        const char* shown;
        double radius;
        double height;
    };
    // Entry 1: height 11, radius 2; "1" typed in each case.
    const Case cases[] = {
        {7, 0, "T598", "2", 1.0, 11.0},
        {0, 0, "T382", "11", 2.0, 1.0},
        {7, 1, "T598", "0.0787", 25.400000000102, 11.0},
    };
    // In millimetres, entry 1 shows radius 2 in list 7 and height 11 in list 0. In inches, radius
    // 2 shows as 0.0787, and a typed 1 is stored as 25.400000000102 mm. The size that the list
    // does not edit must come out unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.unit);
        // The seeding runs again for each case, since the previous one renamed entry 1 and changed
        // its size.
        SetUp();
        g_iDisplayUnit = c.unit;
        CDlgToolSelection dialog(&List(c.type), nullptr, &card);
        dialog.SetSelIndex(1);
        dialog.OnInitDialog();
        EXPECT_EQ(Item<QLabel>(dialog, 1860)->text(), c.label);
        EXPECT_EQ(Shown(dialog, 1954), c.shown);
        dialog.OnToolEdit();
        Type(dialog, 1954, "1");
        Type(dialog, 1955, "renamed");
        // Stores the name and the size although no picture was chosen.
        dialog.OnSavePicture();
        EXPECT_EQ(List(c.type)[1].m_strName, CString("renamed"));
        EXPECT_DOUBLE_EQ(List(c.type)[1].m_dToolRadius, c.radius);
        EXPECT_DOUBLE_EQ(List(c.type)[1].m_dToolHeight, c.height);
    }
}

TEST_F(ToolSelection, DeletingAnEntryMovesNoPhotoFile) {
    for (int i = 0; i < 3; ++i) {
        // The heights 10, 11 and 12 make the three files differ, so a renamed or swapped file
        // would show in the byte comparison.
        WritePicture(PhotoFolder() / ("0__" + std::to_string(i) + ".png"), 10 + i, 20);
    }
    std::vector<std::string> before;
    for (int i = 0; i < 3; ++i) {
        before.push_back(ruviri::test::ReadFileBytes(PhotoFolder() / ("0__" + std::to_string(i) + ".png")));
    }
    CDlgToolSelection dialog(&List(0), nullptr, &card);
    dialog.OnInitDialog();
    dialog.OnItemRightClicked(1);
    // The right click sets the item that Delete works on and opens the menu. The menu is closed
    // here and its action called directly.
    dialog.GetPopupMenu()->close();
    dialog.OnToolDelete();
    ASSERT_EQ(List(0).GetSize(), 2);
    EXPECT_EQ(List(0)[1].m_strName, CString("tool0_2"));
    // All three files stay, including the one at position 2, which no entry uses any more.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ruviri::test::ReadFileBytes(PhotoFolder() / ("0__" + std::to_string(i) + ".png")),
                  before[i]);
    }
    // The entry now at position 1 shows the photo of position 1.
    ASSERT_EQ(dialog.GetList()->count(), 2);
    EXPECT_EQ(dialog.GetList()->item(1)->text(), "tool0_2");
    // The item carries its photo path in the user role. The path comes from the position, so
    // tool0_2, moved up from 2 to 1, now points to 0__1.png.
    EXPECT_EQ(dialog.GetList()->item(1)->data(Qt::UserRole).toString().toStdString(),
              (PhotoFolder() / "0__1.png").string());
}

TEST_F(ToolSelection, AddSelectsTheNewItemButKeepsTheResultAndTheLastEntryStays) {
    CDlgToolSelection dialog(&List(0), nullptr, &card);
    dialog.SetSelIndex(1);
    dialog.OnInitDialog();
    dialog.OnToolAdd();
    ASSERT_EQ(List(0).GetSize(), 4);
    EXPECT_EQ(List(0)[3].m_strName, CString("default_-1"));
    // The new entry takes the type of the list it was added to as its tool index.
    EXPECT_EQ(List(0)[3].m_dToolIndex, 0);
    EXPECT_DOUBLE_EQ(List(0)[3].m_dToolRadius, 3.175);
    EXPECT_EQ(dialog.GetList()->currentRow(), 3);
    // The highlight moved to row 3, but the result is still the preset 1, because adding is not
    // choosing.
    EXPECT_EQ(dialog.GetSelIndex(), 1);

    // Removes two entries from position 1 on and leaves one, so the deletion below meets the last
    // entry and is refused with a message.
    List(7).RemoveAt(1, 2);
    CDlgToolSelection single(&List(7), nullptr, &card);
    single.OnInitDialog();
    single.OnItemRightClicked(0);
    single.GetPopupMenu()->close();
    single.OnToolDelete();
    EXPECT_EQ(List(7).GetSize(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(CDlgToolSelection::kTextLastEntry));
    // Edit and Delete beside all items do nothing.
    single.OnItemRightClicked(-1);
    single.GetPopupMenu()->close();
    single.OnToolEdit();
    // After a right click beside all items there is no entry to work on, so Edit does not enter
    // the editing state.
    EXPECT_FALSE(single.IsEditing());
}

TEST_F(ToolSelection, TheCloseBoxWhileEditingWarnsAndKeepsTheDialogOpen) {
    CDlgToolSelection dialog(&List(0), nullptr, &card);
    dialog_test::WhenOpen([&](QDialog& open) {
        dialog.OnItemRightClicked(0);
        dialog.GetPopupMenu()->close();
        dialog.OnToolEdit();
        // OK is blocked during an edit, so a half-typed entry cannot be confirmed.
        EXPECT_FALSE(Item<QWidget>(open, IDOK)->isEnabled());
        open.close();
        EXPECT_TRUE(open.isVisible());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Editing!!");
        // Clicks on the list are ignored while editing.
        dialog.OnItemClicked(2);
        EXPECT_EQ(dialog.GetSelIndex(), -1);
        // Saving ends the edit. The second close is therefore let through, and DoModal returns
        // IDCANCEL.
        dialog.OnSavePicture();
        open.close();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(ToolSelection, APictureIsStoredAsThePhotoOfItsPositionAndAnUnreadableOneIsNot) {
    const fs::path picture = ruviri::test::ProgramFolder() / "picture.jpg";
    WritePicture(picture, 30, 60);
    const fs::path broken = ruviri::test::ProgramFolder() / "broken.png";
    // The name ends in .png but the content is text, so the failure comes from reading the picture
    // and not from its extension.
    ruviri::test::WriteFileBytes(broken, "not a picture");

    CDlgToolSelection dialog(&List(7), nullptr, &card);
    dialog.OnInitDialog();
    dialog.OnItemClicked(2);
    dialog.OnToolEdit();
    ChoosePicture(picture);
    dialog.OnImportPicture();
    // Importing only remembers the chosen path; the photo file is written by OnSavePicture.
    EXPECT_EQ(std::string(dialog.GetPhotoPath().GetString()), picture.string());
    dialog.OnSavePicture();
    // The name is the list type, two underscores and the position, and the format is PNG even
    // though a JPEG was chosen.
    const fs::path photo = PhotoFolder() / "7__2.png";
    ASSERT_TRUE(fs::exists(photo));
    const cv::Mat stored = cv::imread(photo.string(), cv::IMREAD_COLOR);
    // The picture keeps its size of 30 x 60; it is not scaled to a thumbnail.
    EXPECT_EQ(stored.cols, 30);
    EXPECT_EQ(stored.rows, 60);
    EXPECT_FALSE(dialog.GetList()->item(2)->data(Qt::UserRole).toString().isEmpty());
    // An entry without a photo file has an empty path in its item.
    EXPECT_TRUE(dialog.GetList()->item(0)->data(Qt::UserRole).toString().isEmpty());

    dialog.OnItemClicked(1);
    dialog.OnToolEdit();
    ChoosePicture(broken);
    dialog.OnImportPicture();
    dialog.OnSavePicture();
    // Saving with an unreadable picture still ends the edit, but leaves no photo file behind.
    EXPECT_FALSE(fs::exists(PhotoFolder() / "7__1.png"));
    EXPECT_FALSE(dialog.IsEditing());
}

TEST_F(ToolSelection, OkWritesTheEditedListsToTheCutterFile) {
    CDlgToolSelection dialog(&List(0), nullptr, &card);
    dialog.OnInitDialog();
    dialog.OnItemClicked(0);
    dialog.OnToolEdit();
    Type(dialog, 1955, "edited");
    Type(dialog, 1954, "4.5");
    dialog.OnSavePicture();
    dialog.OnItemRightClicked(1);
    dialog.GetPopupMenu()->close();
    dialog.OnToolDelete();
    // Position 1 is tool0_2 by now, because the deletion moved it up. The result is the position
    // in the shortened list.
    dialog.OnItemClicked(1);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSelIndex(), 1);

    // The lists are read back into fresh arrays, so the checks see the file and not the card's
    // memory.
    CCutterInfoList fresh[kCutterListCount];
    LoadToolInfoFile(fresh);
    ASSERT_EQ(fresh[0].GetSize(), 2);
    EXPECT_EQ(fresh[0][0].m_strName, CString("edited"));
    EXPECT_DOUBLE_EQ(fresh[0][0].m_dToolHeight, 4.5);
    EXPECT_EQ(fresh[0][1].m_strName, CString("tool0_2"));
    // The file holds the other lists too: list 7 was not shown in this dialog and still has its
    // three entries.
    EXPECT_EQ(fresh[7].GetSize(), 3);
}

// OK on a cutter file that cannot be written says so, naming the file, and keeps the dialog open.
TEST_F(ToolSelection, OkOnACutterFileThatCannotBeWrittenIsShownAndStaysOpen) {
    namespace fs = std::filesystem;
    // The file has to exist with known bytes before it is made read-only, so that the comparison
    // at the end has something to compare.
    ASSERT_TRUE(SaveToolInfoFile(card.m_arrCutterInfo));
    const std::string before = ruviri::test::ReadFileBytes(ToolInfoFilePath());
    fs::permissions(ToolInfoFilePath(), fs::perms::owner_read, fs::perm_options::replace);
    CDlgToolSelection dialog(&List(0), nullptr, &card);
    dialog.OnInitDialog();
    // The second round shows that a failed OK can be tried again and reports the failure anew.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        boxes.clear();
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.size(), 1u) << attempt;
        EXPECT_NE(boxes[0].find(ToolInfoFilePath()), std::string::npos) << boxes[0];
    }
    EXPECT_EQ(ruviri::test::ReadFileBytes(ToolInfoFilePath()), before);
    // Write permission is given back so that later tests can write the file again.
    fs::permissions(ToolInfoFilePath(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(ToolSelection, CancelLeavesTheCutterFileAsItWas) {
    ASSERT_TRUE(SaveToolInfoFile(card.m_arrCutterInfo));
    const std::string before = ruviri::test::ReadFileBytes(ToolInfoFilePath());
    CDlgToolSelection dialog(&List(0), nullptr, &card);
    dialog_test::WhenOpen([&](QDialog& open) {
        dialog.OnItemClicked(1);
        dialog.OnToolEdit();
        Type(open, 1955, "changed");
        Type(open, 1954, "99");
        // Saving the edit and adding an entry change the lists in memory; the file is left to OK,
        // so Cancel has nothing to undo on disk.
        dialog.OnSavePicture();
        dialog.OnToolAdd();
        Click(open, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(ruviri::test::ReadFileBytes(ToolInfoFilePath()), before);
}

TEST_F(ToolSelection, ANonNumberInTheSizeFieldIsNamedAndKeepsEditing) {
    CDlgToolSelection dialog(&List(0), nullptr, &card);
    dialog.OnInitDialog();
    dialog.OnToolEdit();
    Type(dialog, 1954, "abc");
    Type(dialog, 1955, "never");
    dialog.OnSavePicture();
    EXPECT_TRUE(dialog.IsEditing());
    // The name was valid, yet it is not stored either: a bad size holds back the whole edit.
    EXPECT_EQ(List(0)[0].m_strName, CString("tool0_0"));
    ASSERT_EQ(boxes.size(), 1u);
    // The message ends with the label of the field at fault. For list 0 that is the height label,
    // T382.
    EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber) + "\nT382");
}

}  // namespace
