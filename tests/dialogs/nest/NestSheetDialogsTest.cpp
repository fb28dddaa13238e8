// The sheet dialog, the quick nesting settings and the sheet commands of the nesting task dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <memory>

#include "base/LangTable.h"
#include "controls/NumEdit.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "dialogs/nest/DlgQuickNest.h"
#include "dialogs/nest/MaterialDlg.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"
#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using namespace ZavaDivedevuz;

// Installs a message box handler that records each text and answers IDOK, so a refusal can be
// checked by its message and no test waits for a click. Fixtures that override SetUp or TearDown
// have to call these versions too.
class MessageRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        // SetMessageBoxHandler hands back the handler it replaces, which TearDown needs. The
        // lambda captures this, so it must not stay installed after the fixture is gone.
        m_previousHandler = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            messages.emplace_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        ruviri::SetMessageBoxHandler(m_previousHandler);
        // The display unit is a global that the inch test sets to 1; without this reset the tests
        // after it would show and read inches.
        g_iDisplayUnit = 0;
    }
    std::vector<std::string> messages;
    ruviri::MessageBoxHandler m_previousHandler;
};

// The corners span x 10 to 310 and y 20 to 220, so the bounding box is 300 x 200 and does not
// start at the origin. Code that took the largest coordinate for the extent would give 310 x 220.
Polygon2DPtr Triangle() {
    std::vector<Point2D> points{Point2D(10, 20), Point2D(310, 20), Point2D(110, 220)};
    return std::make_shared<Polygon2D>(points);
}

using MaterialDialog = MessageRecorder;

// accept() writes into the same shared sheet that SetMat was given, so the checks look at mat
// itself.
TEST_F(MaterialDialog, ARectangleSheetIsEditedInPlace) {
    auto mat = std::make_shared<RectMat>("S", Rect2D(0, 1000, 0, 500), 3);
    MaterialDlg dialog;
    dialog.SetMat(mat);
    EXPECT_EQ(dialog.NameEdit()->text(), "S");
    EXPECT_EQ(dialog.WidthEdit()->text(), "1000.0000");
    EXPECT_EQ(dialog.HeightEdit()->text(), "500.0000");
    EXPECT_EQ(dialog.CountEdit()->text(), "3");
    EXPECT_TRUE(dialog.WidthEdit()->isEnabled());
    dialog.NameEdit()->setText("Steel");
    dialog.WidthEdit()->setText("1200.5");
    dialog.CountEdit()->setText("7");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(mat->GetName(), "Steel");
    // A new width moves only the upper edge: the lower one stays at 0 and the upper one becomes
    // 1200.5.
    EXPECT_EQ(mat->GetMatRect().GetXMin(), 0.0);
    EXPECT_DOUBLE_EQ(mat->GetMatRect().GetWidth(), 1200.5);
    // The height was not touched, but it still makes the trip through its text: "500.0000" has to
    // read back as 500.
    EXPECT_DOUBLE_EQ(mat->GetMatRect().GetHeight(), 500.0);
    EXPECT_EQ(mat->GetMatCount(), 7);
}

// The edits show the bounding box of the polygon for information and are disabled, because a width
// and a height cannot describe its outline. accept() takes over the name and the count and leaves
// the polygon alone.
TEST_F(MaterialDialog, APolygonSheetShowsItsBoxButChangesOnlyNameAndCount) {
    auto mat = std::make_shared<PolyMat>("T", Triangle(), 1);
    MaterialDlg dialog;
    dialog.SetMat(mat);
    EXPECT_EQ(dialog.WidthEdit()->text(), "300.0000");
    EXPECT_EQ(dialog.HeightEdit()->text(), "200.0000");
    EXPECT_FALSE(dialog.WidthEdit()->isEnabled());
    EXPECT_FALSE(dialog.HeightEdit()->isEnabled());
    dialog.NameEdit()->setText("Offcut");
    dialog.CountEdit()->setText("2");
    dialog.accept();
    EXPECT_EQ(mat->GetName(), "Offcut");
    EXPECT_EQ(mat->GetMatCount(), 2);
    EXPECT_EQ(mat->GetMatPolygon()->GetBoundaryRect().GetWidth(), 300.0);
}

// 1000 mm is 39.37007... inch; cut after four decimals that shows 39.3700, where rounding would
// show 39.3701. accept() stores what the edit shows and not the size the sheet came with, so
// confirming without any change takes about 0.002 mm off the sheet.
TEST_F(MaterialDialog, InchShowsTheTruncatedSizeAndStoresItBack) {
    g_iDisplayUnit = 1;
    auto mat = std::make_shared<RectMat>("S", Rect2D(0, 1000, 0, 1000), 1);
    MaterialDlg dialog;
    dialog.SetMat(mat);
    EXPECT_EQ(dialog.WidthEdit()->text(), "39.3700");
    dialog.accept();
    // 39.37 x 25.400000000102 and 39.37 x 25.4 differ by about 4e-9, which is more than the
    // tolerance of 1e-9. The check therefore pins the conversion factor itself, not just its
    // rounded value.
    EXPECT_NEAR(mat->GetMatRect().GetWidth(), 39.37 * 25.400000000102, 1e-9);
    EXPECT_NEAR(mat->GetMatRect().GetWidth(), 999.998, 1e-3);
}

TEST_F(MaterialDialog, AnEmptyEditOrASheetWithoutAreaIsRefusedAndTheDialogStaysOpen) {
    struct Case {
        int field;  // width, height, count
        const char* text;
        int message;
    };
    // The first three cases empty one edit each. The last two are valid numbers that give a zero
    // and a negative side, which is refused with a different text.
    const Case cases[] = {
        {0, "", MaterialDlg::kTextNotANumber}, {1, "", MaterialDlg::kTextNotANumber},
        {2, "", MaterialDlg::kTextNotANumber}, {0, "0", MaterialDlg::kTextNoArea},
        {1, "-5", MaterialDlg::kTextNoArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.text + "'");
        auto mat = std::make_shared<RectMat>("S", Rect2D(0, 1000, 0, 500), 3);
        MaterialDlg dialog;
        dialog.SetMat(mat);
        // The order has to match the field numbers of Case.
        CNumEdit* edits[] = {dialog.WidthEdit(), dialog.HeightEdit(), dialog.CountEdit()};
        edits[c.field]->setText(c.text);
        // A valid new name beside the faulty number: if accept() stored the fields while reading
        // them, the name would already be changed when the number is refused.
        dialog.NameEdit()->setText("changed");
        messages.clear();
        // A QDialog starts with result 0, which also means Rejected. -1 is neither Rejected nor
        // Accepted, so finding it unchanged shows that the dialog was not closed in either way.
        dialog.setResult(-1);
        dialog.accept();
        EXPECT_EQ(dialog.result(), -1) << "not closed";
        // Comparing the whole vector also proves that just one box appeared.
        EXPECT_EQ(messages, (std::vector<std::string>{GetLangText(c.message).GetString()}));
        EXPECT_EQ(mat->GetName(), "S") << "nothing changed";
        EXPECT_EQ(mat->GetMatRect().GetWidth(), 1000.0);
        EXPECT_EQ(mat->GetMatCount(), 3);
    }
}

TEST_F(MaterialDialog, CancelLeavesTheSheet) {
    auto mat = std::make_shared<RectMat>("S", Rect2D(0, 1000, 0, 500), 3);
    MaterialDlg dialog;
    dialog.SetMat(mat);
    dialog.NameEdit()->setText("changed");
    dialog.reject();
    EXPECT_EQ(mat->GetName(), "S");
}

// Gives the quick nesting dialog a parameter record that it reads on opening and writes on
// accept().
class QuickNestDialog : public MessageRecorder {
protected:
    void SetUp() override {
        MessageRecorder::SetUp();
        // The bin size differs from the table size below, so a test can tell a stored value (1200,
        // 800) from a maximum (2500, 1600).
        record.m_dBinSize_len = 1200;
        record.m_dBinSize_width = 800;
        record.m_iPartTotalSz = 5;
        record.m_dNestGap = 2.5;
        record.m_iNestLayers = 2;
        record.m_dTableSizeX = 2500;
        record.m_dTableSizeY = 1600;
    }
    template <class T>
    T* Control(QWidget& dialog, int id) {
        // The controls carry their numeric id as object name. findChild returns null when the name
        // or the type does not fit, and the tests dereference the result at once, so both have to
        // be right.
        return dialog.findChild<T*>(QString::number(id));
    }
    MachineParameters record;
};

TEST_F(QuickNestDialog, OkStoresEveryValueAndCancelNone) {
    {
        CDlgQuickNest dialog(nullptr, record);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("快速排版"));
        EXPECT_EQ(Control<QLineEdit>(dialog, 1383)->text(), "1200");
        EXPECT_EQ(Control<QLineEdit>(dialog, 1386)->text(), "2.5");
        EXPECT_TRUE(Control<QRadioButton>(dialog, 1054)->isChecked());
        // One real number, one whole number and one check box are changed, and reject() must keep
        // all three out of the record.
        Control<QLineEdit>(dialog, 1383)->setText("1500");
        Control<QLineEdit>(dialog, 1387)->setText("4");
        Control<QCheckBox>(dialog, 1187)->setChecked(true);
        dialog.reject();
        EXPECT_EQ(record.m_dBinSize_len, 1200.0);
        EXPECT_EQ(record.m_iNestLayers, 2);
        EXPECT_EQ(record.m_bEnableCross, 0);
    }
    // A second dialog on the still unchanged record. Each edit gets a value that differs from the
    // stored one, so a field that was not written back would show.
    CDlgQuickNest dialog(nullptr, record);
    Control<QLineEdit>(dialog, 1383)->setText("1500");
    Control<QLineEdit>(dialog, 1384)->setText("900.5");
    Control<QLineEdit>(dialog, 1385)->setText("12");
    Control<QLineEdit>(dialog, 1386)->setText("3");
    Control<QLineEdit>(dialog, 1387)->setText("4");
    Control<QCheckBox>(dialog, 1186)->setChecked(true);
    Control<QCheckBox>(dialog, 1187)->setChecked(true);
    // Checking 1055 releases 1054, since radio buttons of a group exclude each other; the choice
    // is stored as 1.
    Control<QRadioButton>(dialog, 1055)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(record.m_dBinSize_len, 1500.0);
    EXPECT_EQ(record.m_dBinSize_width, 900.5);
    EXPECT_EQ(record.m_iPartTotalSz, 12);
    EXPECT_EQ(record.m_dNestGap, 3.0);
    EXPECT_EQ(record.m_iNestLayers, 4);
    EXPECT_EQ(record.m_bAllowRotation, 1);
    EXPECT_EQ(record.m_bEnableCross, 1);
    EXPECT_EQ(record.m_bDirPreference, 1);
}

// Follows the boxes 1183 and 1184, which tie length and width to the table size, and 1185, which
// only locks the quantity. A maximum is taken at the click that sets a box, not when the dialog
// opens with the box already set.
TEST_F(QuickNestDialog, TheMaximumBoxes) {
    record.m_bBinSize_len_Max = 1;
    CDlgQuickNest dialog(nullptr, record);
    // Opened with the box set: the stored length, not the machine's maximum, in a disabled edit.
    EXPECT_EQ(Control<QLineEdit>(dialog, 1383)->text(), "1200");
    EXPECT_FALSE(Control<QLineEdit>(dialog, 1383)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(dialog, 1384)->isEnabled());
    // Clearing the box keeps the value and enables the edit; setting it again takes the maximum.
    Control<QCheckBox>(dialog, 1183)->click();
    EXPECT_TRUE(Control<QLineEdit>(dialog, 1383)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(dialog, 1383)->text(), "1200");
    Control<QCheckBox>(dialog, 1183)->click();
    // The length takes m_dTableSizeX; the width further down takes m_dTableSizeY, 1600.
    EXPECT_EQ(Control<QLineEdit>(dialog, 1383)->text(), "2500");
    EXPECT_FALSE(Control<QLineEdit>(dialog, 1383)->isEnabled());
    Control<QCheckBox>(dialog, 1184)->click();
    EXPECT_EQ(Control<QLineEdit>(dialog, 1384)->text(), "1600");
    Control<QCheckBox>(dialog, 1184)->click();
    // Clearing the box does not bring back the 800 from before; the maximum stays as an editable
    // value.
    EXPECT_EQ(Control<QLineEdit>(dialog, 1384)->text(), "1600");
    EXPECT_TRUE(Control<QLineEdit>(dialog, 1384)->isEnabled());
    // The quantity box only disables the quantity.
    Control<QCheckBox>(dialog, 1185)->click();
    EXPECT_FALSE(Control<QLineEdit>(dialog, 1385)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(dialog, 1385)->text(), "5");
    Control<QCheckBox>(dialog, 1185)->click();
    EXPECT_TRUE(Control<QLineEdit>(dialog, 1385)->isEnabled());
    EXPECT_EQ(record.m_dBinSize_len, 1200.0) << "nothing stored before OK";
}

TEST_F(QuickNestDialog, ANonNumericValueKeepsTheDialogOpen) {
    CDlgQuickNest dialog(nullptr, record);
    // 1383 accepts fractions, so its bad text has a letter o between the digits. 1385 and 1387
    // hold whole numbers, for which "2.5" is already refused.
    for (const int id : {1383, 1385, 1387}) {
        SCOPED_TRACE(id);
        Control<QLineEdit>(dialog, id)->setText(id == 1383 ? "12o0" : "2.5");
        messages.clear();
        dialog.setResult(-1);
        dialog.accept();
        EXPECT_EQ(dialog.result(), -1);
        EXPECT_EQ(messages,
                  (std::vector<std::string>{GetLangText(CDlgQuickNest::kTextNotANumber).GetString()}));
        // Puts a valid value back. Otherwise the next round would be refused because of this field
        // and say nothing about its own.
        Control<QLineEdit>(dialog, id)->setText(id == 1383 ? "1200" : "5");
    }
    EXPECT_EQ(record.m_dBinSize_len, 1200.0);
}

// The sheet commands on the task dialog's sheet list.
class SheetCommands : public MessageRecorder {
protected:
    // Connects the task dialog to the fixture: the parameters come from and go to para, and a
    // callback takes the place of the sheet dialog, so a command runs to its end without a modal
    // window.
    void SetUp() override {
        MessageRecorder::SetUp();
        para.m_dBinSize_len = 2500;
        para.m_dBinSize_width = 1250;
        para.m_iMatTotalSz = 2;
        dialog = std::make_unique<NestDemoDlg>(nullptr, card);
        // Reader and writer work on the same para, so what one command stores is what the next one
        // starts from.
        dialog->SetMachineParametersReader([this] { return para; });
        dialog->SetMachineParametersWriter([this](const MachineParameters& p) { para = p; });
        dialog->SetRunningState(1);
        // Plays the operator. With an answer set, the answer edits the sheet and the dialog counts
        // as confirmed; without one the sheet stays as it was and the dialog counts as cancelled.
        dialog->SetMaterialDialogRunner([this](const MatPtr& mat) {
            opened.push_back(mat);
            if (answer)
                answer(mat);
            return answer ? IDOK : IDCANCEL;
        });
    }
    void TearDown() override {
        // The dialog has to go first, while the message handler and the members its callbacks use
        // are still there.
        dialog.reset();
        MessageRecorder::TearDown();
    }
    CGridListCtrlEx* Sheets() { return dialog->MatListCtrl(); }
    void Select(std::initializer_list<int> rows) {
        // Index -1 addresses all rows, so an earlier selection never adds to the new one and an
        // empty list leaves nothing selected.
        Sheets()->SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
        for (const int row : rows)
            Sheets()->SetItemState(row, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    }

    MachineParameters para;
    CNewMotionCard card;
    std::unique_ptr<NestDemoDlg> dialog;
    // Holds shared pointers, so a sheet that a cancelled dialog dropped can still be examined.
    std::vector<MatPtr> opened;
    std::function<void(const MatPtr&)> answer;
};

// The first sheet starts from the parameters (2500 x 1250, 2 pieces) and is confirmed as 1500 x
// 700 with 4. The second must start from those confirmed values, which travel through para.
TEST_F(SheetCommands, AddRectMaterialRemembersWhatTheDialogConfirmed) {
    answer = [](const MatPtr& mat) {
        auto rect = std::static_pointer_cast<RectMat>(mat);
        rect->GetMatRect().SetXMax(1500);
        rect->GetMatRect().SetYMax(700);
        rect->SetMatCount(4);
    };
    dialog->OnAddRectMaterial();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->GetName(), "New Material");
    EXPECT_EQ(para.m_dBinSize_len, 1500.0);
    answer = nullptr;  // the second dialog is cancelled: it only shows what it started with
    dialog->OnAddRectMaterial();
    ASSERT_EQ(opened.size(), 2u);
    const auto second = std::static_pointer_cast<RectMat>(opened[1]);
    EXPECT_EQ(second->GetMatRect().GetWidth(), 1500.0);
    EXPECT_EQ(second->GetMatRect().GetHeight(), 700.0);
    EXPECT_EQ(second->GetMatCount(), 4);
    ASSERT_EQ(dialog->m_pMatList->size(), 1u) << "a cancelled dialog adds nothing";
    ASSERT_EQ(Sheets()->GetItemCount(), 1);
    // The list shows sizes with three decimals, the sheet dialog with four. Column 4 is the width,
    // 5 the height and 6 the count.
    EXPECT_EQ(Sheets()->GetItemText(0, 4), "1500.000");
    EXPECT_EQ(Sheets()->GetItemText(0, 6), "4");
    EXPECT_EQ(dialog->m_pMatList->front()->m_iGrade, -1);
}

TEST_F(SheetCommands, EditNeedsExactlyOneSheetAndRefreshesItsRow) {
    answer = [](const MatPtr& mat) { mat->SetName("Edited"); };
    dialog->OnAddRectMaterial();
    dialog->OnAddRectMaterial();
    // Drops the two sheets recorded while adding, so that an empty vector below means the edit
    // opened no dialog.
    opened.clear();
    Select({0, 1});
    dialog->OnEditMaterial();
    EXPECT_EQ(messages, (std::vector<std::string>{GetLangText(NestDemoDlg::kTextEditOneSheet).GetString()}));
    EXPECT_TRUE(opened.empty());
    // No selection is refused just like two selected rows.
    Select({});
    messages.clear();
    dialog->OnEditMaterial();
    EXPECT_EQ(messages.size(), 1u);

    answer = [](const MatPtr& mat) {
        mat->SetName("Big");
        std::static_pointer_cast<RectMat>(mat)->GetMatRect().SetXMax(3000);
        mat->SetMatCount(9);
    };
    Select({1});
    messages.clear();
    dialog->OnEditMaterial();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Sheets()->GetItemText(1, 2), "Big");
    EXPECT_EQ(Sheets()->GetItemText(1, 4), "3000.000");
    EXPECT_EQ(Sheets()->GetItemText(1, 6), "9");
    // Editing a rectangle updates the defaults for the next new sheet as well, here from 2500 to
    // 3000.
    EXPECT_EQ(para.m_dBinSize_len, 3000.0);
    EXPECT_EQ(para.m_iMatTotalSz, 9);
}

TEST_F(SheetCommands, APolygonSheetIsNamedFirstAndKeepsItsSize) {
    auto polygon = std::make_shared<PolyMat>("T", Triangle(), 1);
    // The sheet list and the list control are filled separately: AddMatRow shows a sheet, while
    // the commands also need it in m_pMatList.
    dialog->m_pMatList->push_back(polygon);
    dialog->AddMatRow(polygon);
    EXPECT_EQ(Sheets()->GetItemText(0, 4), "300.000") << "the polygon's box";
    EXPECT_EQ(Sheets()->GetItemText(0, 5), "200.000");
    answer = [](const MatPtr& mat) {
        mat->SetName("Offcut");
        mat->SetMatCount(3);
    };
    // No Select call comes before this; the row just added already serves as the one sheet to
    // edit.
    dialog->OnEditMaterial();
    EXPECT_EQ(messages, (std::vector<std::string>{GetLangText(NestDemoDlg::kTextPolygonSheet).GetString()}));
    EXPECT_EQ(opened.size(), 1u) << "the dialog opens after the message";
    EXPECT_EQ(Sheets()->GetItemText(0, 2), "Offcut");
    EXPECT_EQ(Sheets()->GetItemText(0, 6), "3");
    EXPECT_EQ(para.m_dBinSize_len, 2500.0) << "a polygon's size is no new sheet's";
}

TEST_F(SheetCommands, DeleteRenumbersAndSelectsTheLastRow) {
    // An empty answer still confirms, because the runner only looks at whether one is set.
    answer = [](const MatPtr&) {};
    for (int i = 0; i < 4; ++i)
        dialog->OnAddRectMaterial();
    // Rows 0 and 2 go, so the sheets once at 1 and 3 remain and move up to 0 and 1. The ID tells
    // that the right ones survived, which the renumbered first column cannot.
    const std::int64_t second = (*dialog->m_pMatList)[1]->GetID();
    Select({0, 2});
    dialog->OnDeleteMaterial();
    ASSERT_EQ(Sheets()->GetItemCount(), 2);
    EXPECT_EQ(Sheets()->GetItemText(0, 1), "1");
    EXPECT_EQ(Sheets()->GetItemText(1, 1), "2");
    ASSERT_EQ(dialog->m_pMatList->size(), 2u);
    EXPECT_EQ((*dialog->m_pMatList)[0]->GetID(), second);
    EXPECT_EQ(Sheets()->GetSelectedCount(), 1);
    // The search starts before the first row, so the result 1 means that row 0 is not selected.
    EXPECT_EQ(Sheets()->GetNextSelectedItem(-1), 1);

    // With no row left there is nothing to select, and the step that selects the last row has to
    // cope with that.
    Select({0, 1});
    dialog->OnDeleteMaterial();
    EXPECT_EQ(Sheets()->GetItemCount(), 0);
    EXPECT_EQ(Sheets()->GetSelectedCount(), 0);
    EXPECT_TRUE(dialog->m_pMatList->empty());
}

TEST_F(SheetCommands, ConfigOpensTheQuickNestSettings) {
    int runs = 0;
    // The runner replaces the modal settings dialog, which would otherwise block the click.
    dialog->SetQuickNestDialogRunner([&] {
        ++runs;
        return IDCANCEL;
    });
    dialog->findChild<QPushButton*>("1005")->click();
    EXPECT_EQ(runs, 1);
}

}  // namespace
