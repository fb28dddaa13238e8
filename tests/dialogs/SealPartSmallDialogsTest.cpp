// The cost details and the bridge settings of a seal part record: what they show, what OK writes
// into the record and its file, what Cancel and Escape leave alone; and pictures of the library
// dialog, the cost details and the bridge dialog in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/DialogSealPartCostInfo.h"
#include "dialogs/DialogSealPartLib.h"
#include "dialogs/DlgSealAddBridgeInfo.h"
#include "machine/parameters/SealPartParaFile.h"
#include "tests/dialogs/SealPartLibTestSupport.h"

namespace {

using namespace seal_lib_test;

// Drives the cost and bridge dialogs through widgets found by their control number and compares
// three places: the texts the edits show, the record in memory, and a second record loaded from
// the parameter file. The fixture removes that file before a test starts, so a file found later
// was written during the test. The cost dialog blocks in DoModal, so its steps are handed to
// WhenOpen beforehand; the bridge dialog is shown without blocking and is driven line by line.
// Refusals are read from boxes, the list of message texts.
class SealPartSmallDialogs : public SealLibFixture {
protected:
    void SetUp() override {
        SealLibFixture::SetUp();
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        // Tests take the existence of this file as proof of a save, so one left by an earlier test
        // has to go. Removing a path that does not exist is no error for fs::remove.
        fs::remove(ParaFile());
        // Fields that are not set here keep the record's own defaults; the first cost test expects
        // those to show as "0".
        record.m_circle_diameter_1 = 120;
        record.m_circle_count = 8;
        record.m_material_density = 7850;
        record.m_material_thickness = 2;
        record.m_material_cost = 3.5;
        record.m_oher_cost = 1;
        record.m_oher_cost_ratio = 0.25;
    }
    static std::string ParaFile() { return SealPartParaPath().GetString(); }
    // The object name of a control is its number. The number must belong to a line edit of this
    // dialog: findChild returns null otherwise, and the callers use the result at once.
    static QLineEdit* Edit(QWidget& dialog, int id) {
        return dialog.findChild<QLineEdit*>(QString::number(id));
    }
    // click() runs the connected handlers before it returns, so the record, the file and the boxes
    // can be checked on the next line.
    static void ClickOk(QWidget& dialog) { dialog.findChild<QPushButton*>("1")->click(); }

    // The dialogs get a pointer to this record and write into it. gtest builds a new fixture
    // object for each test, so edits do not carry over.
    CSealPartPara record;
};

TEST_F(SealPartSmallDialogs, CostDetailsShowTheValuesAndOkWritesAllButTheThickness) {
    CDialogSealPartCostInfo dialog(&record);
    std::vector<std::string> shown;
    dialog_test::WhenOpen([&](QDialog& open) {
        // Ten texts in control order: place i of the expected list is control 1383 + i. The "1" at
        // place 5 is therefore control 1388, the other cost, and "0.25" at place 9 is control
        // 1392, its ratio.
        for (int id = 1383; id <= 1392; ++id)
            shown.push_back(Edit(open, id)->text().toStdString());
        // Control 1384 shows the thickness. The 5 typed here has to be dropped on OK, so the
        // record still holds 2 below.
        Edit(open, 1384)->setText("5");
        Edit(open, 1385)->setText("4.25");
        Edit(open, 1392)->setText("0.5");
        ClickOk(open);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"7850", "2", "3.5", "0", "0", "1", "0", "0", "0", "0.25"}));
    EXPECT_EQ(record.m_material_thickness, 2.0);
    EXPECT_EQ(record.m_material_cost, 4.25);
    EXPECT_EQ(record.m_oher_cost_ratio, 0.5);
    // A fresh record, so that the values compared below can only come from the file or from its
    // own defaults, not from the record the dialog changed.
    CSealPartPara read;
    ASSERT_EQ(LoadSealPartPara(read, ParaFile().c_str()), SealPartFileState::Loaded);
    EXPECT_EQ(read.m_material_cost, 4.25);
    EXPECT_EQ(read.m_circle_diameter_1, 120.0);  // the seal part dialog's values go along
    EXPECT_EQ(ruviri::test::ReadFileBytes(ParaFile()).find("thickness"), std::string::npos);
}

// OK on a parameter file that cannot be written says so with the file, every time, and the
// dialog stays open.
TEST_F(SealPartSmallDialogs, CostDetailsOkOnAReadOnlyFileIsShownAndStaysOpen) {
    // The known content shows afterwards whether the failed save touched the file.
    ruviri::test::WriteFileBytes(ParaFile(), "old");
    // With replace the owner's read right is the only one left, so opening the file for writing
    // fails.
    fs::permissions(ParaFile(), fs::perms::owner_read, fs::perm_options::replace);
    CDialogSealPartCostInfo dialog(&record);
    dialog_test::WhenOpen([&](QDialog& open) {
        // The second attempt shows that a first failure neither silences the message nor lets the
        // dialog close. The boxes are emptied before each click, so the count of one belongs to
        // that click alone.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            boxes.clear();
            ClickOk(open);
            EXPECT_TRUE(open.isVisible()) << attempt;
            ASSERT_EQ(boxes.size(), 1u) << attempt;
            EXPECT_NE(boxes[0].find(ParaFile()), std::string::npos) << boxes[0];
        }
        // OK never closes the dialog here, so it has to be ended by hand or DoModal would not
        // return.
        open.reject();
    });
    EXPECT_NE(dialog.DoModal(), IDOK);
    EXPECT_EQ(ruviri::test::ReadFileBytes(ParaFile()), "old");
    // Write access is given back so that later tests can replace the file.
    fs::permissions(ParaFile(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(SealPartSmallDialogs, CostDetailsOkWithUnchangedValuesWritesTheMarker) {
    CDialogSealPartCostInfo dialog(&record);
    dialog_test::WhenOpen([&](QDialog& open) { ClickOk(open); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    CSealPartPara read;
    // No file existed before OK and no edit was touched, so Loaded proves that OK saves even when
    // nothing has changed.
    EXPECT_EQ(LoadSealPartPara(read, ParaFile().c_str()), SealPartFileState::Loaded);
    EXPECT_EQ(read.m_material_density, 7850.0);
}

TEST_F(SealPartSmallDialogs, CostDetailsCancelChangesNothing) {
    CDialogSealPartCostInfo dialog(&record);
    dialog_test::WhenOpen([&](QDialog& open) {
        Edit(open, 1383)->setText("1");
        // Button 2 is Cancel, the counterpart of button 1 in ClickOk.
        open.findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(record.m_material_density, 7850.0);
    EXPECT_FALSE(fs::exists(ParaFile()));
}

TEST_F(SealPartSmallDialogs, CostDetailsRefuseATextThatIsNoNumberNamingTheField) {
    CDialogSealPartCostInfo dialog(&record);
    bool stayedOpen = false;
    dialog_test::WhenOpen([&](QDialog& open) {
        // One good value before the refused one and one after it: 1383 is taken as 8000, "abc" in
        // 1387 stops the exchange, and the 9 in 1388 is never read, so the other cost stays 1.
        Edit(open, 1383)->setText("8000");
        Edit(open, 1387)->setText("abc");
        Edit(open, 1388)->setText("9");
        ClickOk(open);
        stayedOpen = open.isVisible();
        // This reject is what makes DoModal return IDCANCEL below; the refused OK left the dialog
        // open.
        open.reject();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.size(), 1u);
    // Language text 514 is the name of the field in control 1387; the message has to contain it.
    EXPECT_NE(boxes[0].find(GetLangText(514).GetString()), std::string::npos) << boxes[0];
    // The values before the refused one are taken and saved; the ones after it are not.
    EXPECT_EQ(record.m_material_density, 8000.0);
    EXPECT_EQ(record.m_oher_cost, 1.0);
    CSealPartPara read;
    ASSERT_EQ(LoadSealPartPara(read, ParaFile().c_str()), SealPartFileState::Loaded);
    EXPECT_EQ(read.m_material_density, 8000.0);
}

TEST_F(SealPartSmallDialogs, BridgeLayoutThreeOpensAsTAndOkWritesRecordAndFile) {
    record.m_bSealBridgeShape = 3;
    record.m_dSealBridgeWidth = 2;
    record.m_dSealBridgeRadius = 1;
    record.m_dSealBridgeDistance2Middle = 10;
    // Locals are destroyed in reverse order, so the dialog goes before the widget it was given as
    // owner.
    QWidget owner;
    CDlgSealAddBridgeInfo dialog(&record, &owner);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    auto* layout = dialog.findChild<QComboBox*>("1577");
    ASSERT_EQ(layout->count(), 4);
    // Checked before show(): the constructor alone fills the controls from the record, with layout
    // 3 selecting the entry T.
    EXPECT_EQ(layout->currentText(), "T");
    EXPECT_EQ(Edit(dialog, 1383)->text(), "2");
    EXPECT_EQ(Edit(dialog, 1385)->text(), "10");
    dialog.show();
    Edit(dialog, 1383)->setText("5");
    // The entry at index 1 is stored as layout 1, in the record and in the file.
    layout->setCurrentIndex(1);
    ClickOk(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(record.m_dSealBridgeWidth, 5.0);
    EXPECT_EQ(record.m_bSealBridgeShape, 1);
    CSealPartPara read;
    ASSERT_EQ(LoadSealPartPara(read, ParaFile().c_str()), SealPartFileState::Loaded);
    EXPECT_EQ(read.m_dSealBridgeWidth, 5.0);
    EXPECT_EQ(read.m_bSealBridgeShape, 1);
    // The save covers the whole record, so values this dialog does not show must reach the file
    // too.
    EXPECT_EQ(read.m_circle_diameter_1, 120.0);
    EXPECT_EQ(read.m_circle_count, 8);
}

TEST_F(SealPartSmallDialogs, BridgeEscapeHidesWithoutWritingAndLaterShowingsKeepTheEdits) {
    record.m_dSealBridgeWidth = 2;
    QWidget owner;
    CDlgSealAddBridgeInfo dialog(&record, &owner);
    dialog.show();
    Edit(dialog, 1383)->setText("7");
    // The key goes to the edit that was typed in, as it would for an operator, and must still hide
    // the window.
    QTest::keyClick(Edit(dialog, 1383), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(record.m_dSealBridgeWidth, 2.0);
    EXPECT_FALSE(fs::exists(ParaFile()));
    // Not filled again when shown again: the values as last edited here.
    record.m_dSealBridgeWidth = 3;
    dialog.show();
    EXPECT_EQ(Edit(dialog, 1383)->text(), "7");
    // A refused value keeps the window; the width before it is taken and saved, the distance
    // after it and the layout are not.
    record.m_bSealBridgeShape = 2;
    Edit(dialog, 1383)->setText("6");
    Edit(dialog, 1384)->setText("x");
    Edit(dialog, 1385)->setText("40");
    dialog.findChild<QComboBox*>("1577")->setCurrentIndex(0);
    ClickOk(dialog);
    EXPECT_TRUE(dialog.isVisible());
    // The Escape above raised no message, so the single box comes from the refused "x".
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(record.m_dSealBridgeWidth, 6.0);
    EXPECT_NE(record.m_dSealBridgeDistance2Middle, 40.0);
    EXPECT_EQ(record.m_bSealBridgeShape, 2);
    CSealPartPara read;
    ASSERT_EQ(LoadSealPartPara(read, ParaFile().c_str()), SealPartFileState::Loaded);
    EXPECT_EQ(read.m_dSealBridgeWidth, 6.0);
}

// Pictures for a person to look at: build/tests/screenshots/seal_*.png.
TEST_F(SealPartSmallDialogs, ScreenshotsInBothLanguages) {
    WriteLib(SealLibKind::PartNumber, Group("PN16", Entry("DN20", {"27", "105", "4", "14", "75", "2"}) +
                                                        Entry("DN25", {"34", "115", "4", "14", "85", "2"})) +
                                          Lines({"PN_LIB_END"}));
    WriteLib(SealLibKind::Class, Group("Flange", Entry("DN200", {"219", "340", "8", "22", "295", "3"})));
    WriteLib(SealLibKind::User, Group("Customer A", Entry("Pump seal") + Entry("FOR_VOID")) + "USER_LIB_END");
    // The same numbers as the DN20 entry above, 27, 105, 75, 14 and a count of 4; the angle of 90
    // is 360 / 4.
    record.m_circle_diameter_3 = 27;
    record.m_circle_diameter_1 = 105;
    record.m_circle_diameter_2 = 75;
    record.m_circle_diameter = 14;
    record.m_circle_count = 4;
    record.m_circle_angle = 90;
    for (const auto& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        dialog_test::LoadLanguage(language);
        // The dialog is shown and sized first, and the pending events are then worked off, so that
        // layout and painting are finished when the picture is taken.
        auto picture = [&](QWidget& dialog, const char* name) {
            dialog.show();
            dialog.adjustSize();
            QApplication::processEvents();
            EXPECT_FALSE(dialog.windowTitle().isEmpty());
            const std::string path =
                dialog_test::SaveScreenshot(dialog, std::string("seal_") + name + "_" + language.name);
            EXPECT_TRUE(fs::exists(path)) << path;
            dialog.hide();
        };
        {
            CDialogSealPartLib dialog(&record);
            // Without DoModal the start-up step has to be called by hand, here and for the cost
            // details. The bridge dialog needs no such call because its constructor fills it.
            dialog.OnInitDialog();
            Edit(dialog, 1383)->setText("DN2");
            // Calling the timer's handler directly spares the test from waiting for the timer
            // after the text was set.
            dialog.OnTimer();
            picture(dialog, "library");
        }
        {
            CDialogSealPartCostInfo dialog(&record);
            dialog.OnInitDialog();
            picture(dialog, "cost_details");
        }
        {
            QWidget owner;
            CDlgSealAddBridgeInfo dialog(&record, &owner);
            picture(dialog, "bridges");
        }
    }
}

}  // namespace
