// The height map dialog on the simulated card in virtual time (its grid, list, units, probing run
// and files), and the system password change (checks, stored form, the prompt asked again).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "dialogs/settings/DlgHeightMap.h"
#include "dialogs/settings/DlgModifyPassword.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/SystemPassword.h"
#include "platform/win/TimeSource.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

namespace fs = std::filesystem;
using card_test::MotionFixture;
using card_test::Text;
using settings_test::Click;
using settings_test::Item;
using settings_test::Shown;
using settings_test::Type;

QString Cell(QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item != nullptr ? item->text() : QString("<none>");
}

// Swaps the two global map pointers for maps the test owns: g_pHeightMap[0] is the whole-table map
// and g_pHeightMap[1] the temporary one. The tests fill these maps, let the dialog work on them,
// and then compare the list cells with the map points. The globals must point back to the saved
// maps before the members are destroyed.
class HeightMapDialog : public MotionFixture {
protected:
    // The pointers are copied here because SetUp overwrites them; TearDown puts these two values
    // back.
    HeightMapDialog() : saved{g_pHeightMap[0], g_pHeightMap[1]} {}
    void SetUp() override {
        MotionFixture::SetUp();
        g_LangTable.SetTexts(card_test::NumberedTexts(9800));
        g_iDisplayUnit = 0;
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        // Both map files are removed first; one left by an earlier run would satisfy the check
        // that OK wrote it.
        for (bool main : {true, false})
            fs::remove(HeightMapFilePath(main).GetString());
        whole = CHeightMap();
        local = CHeightMap();
        g_pHeightMap[0] = &whole;
        g_pHeightMap[1] = &local;
        card.m_Para.m_dTableSizeX = 200.0;
        card.m_Para.m_dTableSizeY = 100.0;
        // The probing tests set their simulated distance sensor to channel 2 as well; the two
        // numbers have to agree for a run to read it.
        card.m_Para.m_iHeightPort = 2;
        g_bHeightMapChecking = 0;
    }
    // The workers are joined before anything is put back: a probing run still going would write
    // into the maps and the running flag while they change under it.
    void TearDown() override {
        card.JoinWorkers();
        g_bHeightMapChecking = 0;
        g_iDisplayUnit = 0;
        g_pHeightMap[0] = saved[0];
        g_pHeightMap[1] = saved[1];
        MotionFixture::TearDown();
    }
    // A whole-table grid of 3 x 2 over the 200 x 100 table with the heights given, [x][y].
    void Grid3x2(const std::vector<std::vector<double>>& heights) {
        whole.m_Para.m_ixCount = 3;
        whole.m_Para.m_iyCount = 2;
        whole.m_Para.m_dSizeX = 200.0;
        whole.m_Para.m_dSizeY = 100.0;
        // The outer vector runs over X and the inner one over Y, so three entries of two heights
        // match the 3 x 2 counts set above.
        whole.m_Para.m_dHeights = heights;
        whole.BuildGridFromRecord();
        // Three points span 200 mm in two steps and two points span 100 mm in one, which makes
        // both steps 100.
        whole.SetStep(100.0, 100.0);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    CHeightMap whole;
    CHeightMap local;
    CHeightMap* saved[2];
};

// Column 0 holds the row label, so X index i stands in column i + 1, and Y index j stands in row 1
// - j. Height 4.0 is given for X 0, Y 1 and appears at row 0, column 1; height 2.0 belongs to X 1,
// Y 0 and appears at row 1, column 2.
TEST_F(HeightMapDialog, TheListShowsTheGridWithTheHighestYOnTop) {
    Grid3x2({{1.0, 4.0}, {2.0, 5.0}, {3.0, 6.0}});
    CDlgHeightMap dialog(nullptr, &card);
    dialog.OnInitDialog();
    QTableWidget* list = dialog.HeightList();
    ASSERT_EQ(list->columnCount(), 4);
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << list->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, (QStringList{"#", "1", "2", "3"}));
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(Cell(list, 0, 0), "1");
    EXPECT_EQ(Cell(list, 1, 0), "2");
    // Row "1" holds Y index 1.
    EXPECT_EQ(Cell(list, 0, 1), "4.000");
    EXPECT_EQ(Cell(list, 0, 3), "6.000");
    EXPECT_EQ(Cell(list, 1, 2), "2.000");
    // The whole-table map spans the table and cannot be resized by hand.
    EXPECT_EQ(Shown(dialog, CDlgHeightMap::kSizeXEdit), "200");
    EXPECT_FALSE(Item<QLineEdit>(dialog, CDlgHeightMap::kSizeXEdit)->isEnabled());
}

// A new size moves the grid points but keeps what was measured: with 100 mm over three points the
// step is 100 / 2 = 50, point (2, 1) moves to X 100 and its height stays 6. A new count starts the
// whole grid again at zero.
TEST_F(HeightMapDialog, ApplyKeepsTheHeightsUnlessACountChanges) {
    Grid3x2({{1.0, 4.0}, {2.0, 5.0}, {3.0, 6.0}});
    CDlgHeightMap dialog(nullptr, &card);
    dialog.OnInitDialog();
    Type(dialog, CDlgHeightMap::kSizeXEdit, "100");
    dialog.OnApply();
    EXPECT_EQ(Shown(dialog, CDlgHeightMap::kStepXEdit), "50");
    EXPECT_EQ(whole.GetPoint(2, 1).m_dX, 100.0);
    EXPECT_EQ(whole.GetPoint(2, 1).m_dZ, 6.0);
    EXPECT_EQ(Cell(dialog.HeightList(), 0, 3), "6.000");

    // Four points need five columns with the label. Point (2, 1) exists in both the old and the
    // new grid, yet its 6.0 is gone as well, so heights are not carried over point by point.
    Type(dialog, CDlgHeightMap::kCountXEdit, "4");
    dialog.OnApply();
    ASSERT_EQ(dialog.HeightList()->columnCount(), 5);
    EXPECT_EQ(Cell(dialog.HeightList(), 0, 4), "0.000");
    EXPECT_EQ(whole.GetCountX(), 4);
    EXPECT_EQ(whole.GetPoint(2, 1).m_dZ, 0.0);
}

TEST_F(HeightMapDialog, CountsBelowTwoAndRebuildsDuringARunAreRefused) {
    Grid3x2({{1.0, 4.0}, {2.0, 5.0}, {3.0, 6.0}});
    CDlgHeightMap dialog(nullptr, &card);
    dialog.OnInitDialog();
    // The refused counts lie on both sides of the range: 1, 0 and -3 are too small, 1001 and
    // 100000 too large, and the same message answers both. The boxes are cleared for each count,
    // so exactly one message per try is proved, and the map keeps its two rows.
    for (const char* count : {"1", "0", "-3", "1001", "100000"}) {
        boxes.clear();
        Type(dialog, CDlgHeightMap::kCountYEdit, count);
        dialog.OnApply();
        ASSERT_EQ(boxes.size(), 1u) << count;
        EXPECT_NE(boxes[0].text.find(Text(CDlgHeightMap::kTextCountTooSmall)), std::string::npos) << count;
        EXPECT_EQ(whole.GetCountY(), 2) << count;
    }
    // A valid count goes back into the edit, so the refusals that follow can come only from the
    // running flag.
    Type(dialog, CDlgHeightMap::kCountYEdit, "2");
    boxes.clear();
    // The flag is set by hand and no worker runs. Apply, Refresh and OK each answer with the
    // probing message, which gives the three equal texts, and OK leaves the dialog unaccepted.
    g_bHeightMapChecking = 1;
    dialog.OnApply();
    dialog.OnRefresh();
    dialog.OnOK();
    EXPECT_EQ(Texts(), std::vector<std::string>(3, Text(CDlgHeightMap::kTextProbing)));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // A second start only says that a run is going on.
    boxes.clear();
    dialog.OnStartProbing();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Checking"});
    EXPECT_TRUE(card.m_workers.empty());
}

TEST_F(HeightMapDialog, InchShowsAndReadsBackTheSameHeights) {
    Grid3x2({{2.54, 0.0}, {0.0, 0.0}, {0.0, 0.0}});
    g_iDisplayUnit = 1;
    CDlgHeightMap dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(Cell(dialog.HeightList(), 1, 1), "0.100");
    dialog.HeightList()->item(0, 2)->setText("0.2");
    dialog.HeightList()->item(1, 3)->setText("not a number");
    dialog.OnTakeList();
    EXPECT_NEAR(dialog.HeightGrid()[0][0], 2.54, 1e-9);
    EXPECT_NEAR(dialog.HeightGrid()[1][1], 5.08, 1e-9);
    EXPECT_EQ(dialog.HeightGrid()[2][0], 0.0);
}

// The temporary map's record holds 7.0 everywhere, yet the list shows 0.000 after the switch: its
// size and counts are taken over, its old heights are not. Unlike the whole-table map, it lets the
// user edit the size.
TEST_F(HeightMapDialog, TheTemporaryMapStartsAtTheHeadWithZeroHeights) {
    Grid3x2({{1.0, 4.0}, {2.0, 5.0}, {3.0, 6.0}});
    local.m_Para.m_ixCount = 2;
    local.m_Para.m_iyCount = 2;
    local.m_Para.m_dSizeX = 30.0;
    local.m_Para.m_dSizeY = 20.0;
    local.m_Para.m_dHeights = {{7.0, 7.0}, {7.0, 7.0}};
    local.BuildGridFromRecord();
    CDlgHeightMap dialog(nullptr, &card);
    dialog.OnInitDialog();
    Click(dialog, CDlgHeightMap::kTemporaryMapCheck);
    EXPECT_EQ(dialog.ChosenMap(), &local);
    EXPECT_TRUE(Item<QLineEdit>(dialog, CDlgHeightMap::kSizeXEdit)->isEnabled());
    EXPECT_EQ(Shown(dialog, CDlgHeightMap::kSizeXEdit), "30");
    EXPECT_EQ(dialog.HeightList()->columnCount(), 3);
    EXPECT_EQ(Cell(dialog.HeightList(), 0, 1), "0.000");
}

TEST_F(HeightMapDialog, AProbingRunFillsTheGridAndOkWritesBothFiles) {
    ruviri::gts::DistanceSensor sensor;
    sensor.channel = 2;
    sensor.pulsesPerMmX = 1000.0;
    sensor.pulsesPerMmY = 1000.0;
    sim.SetDistanceSensor(sensor);
    // The plane's height is 1 + 0.01 x + 0.002 y, so each grid point has its own distance and a
    // swapped index shows. The sensor reads 50 minus that height: 49.0 at the origin and 46.8 at
    // (200, 100).
    sim.SetTablePlane(ruviri::gts::TablePlane{1.0, 0.01, 0.002});
    Grid3x2({{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}});
    // The temporary map gets a small grid of its own, as OK writes the files of both maps.
    local.Resize(2, 2);
    int refreshed = 0;
    // RunHeightMapDialog blocks until its dialog closes, so the steps to take inside it have to be
    // registered before the call.
    dialog_test::WhenOpen([&](QDialog& open) {
        auto& dialog = static_cast<CDlgHeightMap&>(open);
        Click(dialog, CDlgHeightMap::kStartButton);
        EXPECT_FALSE(card.m_workers.empty());
        // The run ends on its worker; its last refresh arrives through the event loop.
        for (int round = 0; round < 3000 && g_bHeightMapChecking != 0; ++round) {
            // Sleeping alone would leave the refreshes waiting in the queue; processEvents
            // delivers them to the list. The number of rounds is bounded, so a run that hangs
            // fails the test instead of blocking it.
            Sleep(10);
            QApplication::processEvents();
        }
        EXPECT_EQ(g_bHeightMapChecking.load(), 0) << "the run did not end";
        // The flag can fall shortly before the worker returns. Joining first and handling events
        // once more makes sure the last refresh has reached the list before the cells are
        // compared.
        card.JoinWorkers();
        QApplication::processEvents();
        // Every cell holds the sensor's distance to the plane at its grid point.
        QTableWidget* list = dialog.HeightList();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                const CPoint3D point = whole.GetPoint(i, j);
                const double expected = 50.0 - (1.0 + 0.01 * point.m_dX + 0.002 * point.m_dY);
                EXPECT_NEAR(point.m_dZ, expected, 0.01) << i << " " << j;
                EXPECT_NEAR(list->item(1 - j, i + 1)->text().toDouble(), expected, 0.01) << i << " " << j;
            }
        // Set as the last step before OK, so the check after the dialog proves that the callback
        // ran to its end.
        refreshed = 1;
        Click(dialog, IDOK);
    });
    EXPECT_EQ(RunHeightMapDialog(nullptr, &card), IDOK);
    EXPECT_EQ(refreshed, 1);
    // Neither map may keep the dialog as its notify window once it is closed, or a later message
    // would go to a destroyed window.
    EXPECT_EQ(whole.GetNotifyWindow(), nullptr);
    EXPECT_EQ(local.GetNotifyWindow(), nullptr);
    // Both files load back with the same heights.
    CHeightMap again;
    // LoadFile fills the record, and the counts and points follow from it only after
    // BuildGridFromRecord.
    again.LoadFile(true);
    again.BuildGridFromRecord();
    ASSERT_EQ(again.GetCountX(), 3);
    ASSERT_EQ(again.GetCountY(), 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(again.m_Para.m_dHeights[i][j], whole.GetPoint(i, j).m_dZ, 1e-9);
    EXPECT_TRUE(fs::exists(HeightMapFilePath(false).GetString()));
}

// The run goes along X before it takes the next Y, so a height at (4, 0) means that the first of
// 20 rows is complete. Stopping there leaves enough rows that (0, 19), the first point of the last
// row, must still be 0.
TEST_F(HeightMapDialog, StopEndsARunningProbe) {
    ruviri::gts::DistanceSensor sensor;
    sensor.channel = 2;
    sensor.pulsesPerMmX = 1000.0;
    sensor.pulsesPerMmY = 1000.0;
    sim.SetDistanceSensor(sensor);
    whole.m_Para.m_ixCount = 5;
    whole.m_Para.m_iyCount = 20;
    whole.m_Para.m_dSizeX = 200.0;
    whole.m_Para.m_dSizeY = 100.0;
    whole.BuildGridFromRecord();
    CDlgHeightMap dialog(nullptr, &card);
    dialog.OnInitDialog();
    dialog.OnApply();
    dialog.OnStartProbing();
    // Stopped once the first row is measured.
    for (int round = 0; round < 3000 && whole.GetPoint(4, 0).m_dZ == 0.0; ++round)
        Sleep(10);
    ASSERT_NE(whole.GetPoint(4, 0).m_dZ, 0.0) << "the run did not measure";
    dialog.OnStopProbing();
    // The stop is a request: the worker ends the run and lowers the flag itself, so the test waits
    // for it before it joins.
    for (int round = 0; round < 3000 && g_bHeightMapChecking != 0; ++round)
        Sleep(10);
    EXPECT_EQ(g_bHeightMapChecking.load(), 0);
    card.JoinWorkers();
    EXPECT_EQ(whole.GetPoint(0, 19).m_dZ, 0.0) << "the last row was measured after the stop";
}

TEST_F(HeightMapDialog, ScreenshotsInBothLanguages) {
    Grid3x2({{1.0, 4.0}, {2.0, 5.0}, {3.0, 6.0}});
    for (const auto& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        // The language is loaded before the dialogs are built, because they take their captions
        // from the language table.
        dialog_test::LoadLanguage(language);
        CDlgHeightMap heightMap(nullptr, &card);
        heightMap.OnInitDialog();
        heightMap.adjustSize();
        EXPECT_EQ(heightMap.windowTitle().toStdString(), GetLangText(572).GetString());
        dialog_test::SaveScreenshot(heightMap, std::string("height_map_") + language.name);
        CDlgModifyPassword password;
        password.OnInitDialog();
        Type(password, CDlgModifyPassword::kOldEdit, "typed");
        password.adjustSize();
        dialog_test::SaveScreenshot(password, std::string("modify_password_") + language.name);
    }
}

// --- The system password ------------------------------------------------------------------------

class PasswordDialog : public settings_test::SettingsFixture {};

// The old password must match in upper and lower case, and a trailing space makes the repeated
// text different. An empty stored password is matched by an empty edit, and an empty new one is
// accepted.
TEST_F(PasswordDialog, TheTypedTextsAreCheckedExactly) {
    struct Case {
        const char* inForce;  // as stored: hashed unless marked plain
        bool plain;
        const char* old;
        const char* fresh;
        const char* repeat;
        int message;
        bool accepted;
    };
    const Case cases[] = {
        {"Secret", false, "secret", "a", "a", CDlgModifyPassword::kTextWrongOld, false},
        {"Secret", false, "Secret", "abc", "abc ", CDlgModifyPassword::kTextNewDiffers, false},
        {"", true, "", "", "", CDlgModifyPassword::kTextChanged, true},
        {"Secret", false, "Secret", "n1", "n1", CDlgModifyPassword::kTextChanged, true},
        // A file written before hashing still holds the password itself.
        {"old", true, "old", "n2", "n2", CDlgModifyPassword::kTextChanged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inForce) + "/" + c.old + "/" + c.fresh);
        boxes.clear();
        CDlgModifyPassword dialog;
        // Rows marked plain hand over the text itself, the others its hash, so both stored forms
        // go through the same comparison.
        dialog.SetOldPassword(c.plain ? CString(c.inForce) : HashSystemPassword(c.inForce));
        dialog.OnInitDialog();
        for (int id :
             {CDlgModifyPassword::kOldEdit, CDlgModifyPassword::kNewEdit, CDlgModifyPassword::kRepeatEdit})
            EXPECT_EQ(Item<QLineEdit>(dialog, id)->echoMode(), QLineEdit::Password);
        Type(dialog, CDlgModifyPassword::kOldEdit, c.old);
        Type(dialog, CDlgModifyPassword::kNewEdit, c.fresh);
        Type(dialog, CDlgModifyPassword::kRepeatEdit, c.repeat);
        dialog.setResult(-1);
        dialog.OnOK();
        EXPECT_EQ(boxes, std::vector<std::string>{settings_test::Text(c.message)});
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        // The new password can be read only after an accepted change; after a refusal it is empty.
        EXPECT_EQ(std::string(dialog.GetNewPassword().GetString()), c.accepted ? c.fresh : "");
        // A refused try keeps what was typed for another one; a change leaves nothing behind.
        EXPECT_EQ(Shown(dialog, CDlgModifyPassword::kOldEdit).isEmpty(), c.accepted || *c.old == 0);
    }
}

TEST_F(PasswordDialog, AChangeStoresOnlyTheHashAndAsksForThePasswordAgain) {
    card.m_Para.m_strSystemPassword = HashSystemPassword("Secret");
    CRuviRIDoc doc;
    // Set beforehand to show that the change withdraws it: with the flag false, the next use has
    // to ask for the password again.
    doc.m_bPasswordGiven = true;
    dialog_test::WhenOpen([](QDialog& dialog) {
        Type(dialog, CDlgModifyPassword::kOldEdit, "Secret");
        Type(dialog, CDlgModifyPassword::kNewEdit, "Fresh-7");
        Type(dialog, CDlgModifyPassword::kRepeatEdit, "Fresh-7");
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(RunSystemPasswordChange(nullptr, card.m_Para, &doc));
    EXPECT_FALSE(doc.m_bPasswordGiven);
    EXPECT_TRUE(IsHashedSystemPassword(card.m_Para.m_strSystemPassword));
    ASSERT_TRUE(card.SaveParameters());
    // The raw bytes are searched, so the new password must not stand in any field of the file,
    // while the loaded value still matches it.
    const std::string bytes = FileBytes();
    EXPECT_EQ(bytes.find("Fresh-7"), std::string::npos);
    EXPECT_TRUE(SystemPasswordMatches(LoadedFromDisk().m_strSystemPassword, "Fresh-7"));

    // Cancel changes nothing.
    const CString before = card.m_Para.m_strSystemPassword;
    // Raised again, since the change above lowered it; only then does an untouched flag prove that
    // Cancel left it alone.
    doc.m_bPasswordGiven = true;
    dialog_test::WhenOpen([](QDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(RunSystemPasswordChange(nullptr, card.m_Para, &doc));
    EXPECT_EQ(card.m_Para.m_strSystemPassword, before);
    EXPECT_TRUE(doc.m_bPasswordGiven);
}

}  // namespace
