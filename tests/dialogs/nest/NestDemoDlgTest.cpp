/*
 * Tests the nesting dialog: how it turns groups of curves into parts and a sheet, lists and
 * previews them, and takes the operator's edits. The fixture supplies the machine parameters
 * through a reader function and collects message texts instead of showing boxes. A typical test
 * makes curves with Square or OpenLine, sends them through RunNest and then compares the part
 * list, the sheet list and the maps keyed by part id or name. RunNest keeps the order the dialog
 * needs: clear, set the part groups, set the sheet groups, build. The tests at the end cover the
 * free functions for grade names, rotation names and part colours.
 */
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>

#include <filesystem>
#include <memory>
#include <numbers>
#include <set>

#include "base/LangTable.h"
#include "controls/NumEdit.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "dialogs/nest/NestPartColor.h"
#include "dialogs/nest/PartViewWnd.h"
#include "machine/card/NewMotionCard.h"
#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using namespace ZavaDivedevuz;
using curve_test::Points;

// Owns the curves as well as the dialog. The groups handed to the dialog hold plain pointers into
// the curves vector, so the curves have to live as long as the dialog may use them.
class NestDemoDlgTest : public curve_test::CurveTest {
protected:
    // Sets the defaults that the expected values below refer to: a sheet of 2500 by 1250, four
    // copies of each part, rotation style 2 and three sheets.
    void SetUp() override {
        CurveTest::SetUp();
        m_previousHandler = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            m_messages.emplace_back(text);
            return IDOK;
        });
        para.m_dBinSize_len = 2500;
        para.m_dBinSize_width = 1250;
        para.m_iPartTotalSz = 4;
        para.m_iRotateType = 2;
        para.m_iMatTotalSz = 3;
        dialog = std::make_unique<NestDemoDlg>(nullptr, card);
        // The reader returns a copy of para at the time of the call, so a test can change para and
        // see the change in the next build.
        dialog->SetMachineParametersReader([this] { return para; });
        dialog->SetRunningState(1);
    }
    // The dialog goes first, while the message handler, the card and the curves it may refer to
    // still exist. The handler captures this fixture and must not outlast it.
    void TearDown() override {
        dialog.reset();
        ruviri::SetMessageBoxHandler(m_previousHandler);
        CurveTest::TearDown();
    }

    // Adds a closed square and returns a plain pointer to it. The pointer stays valid when the
    // vector grows, since the vector holds owning pointers and not the curves themselves. The name
    // goes into m_strLayer, where the build looks for the part name.
    CCompoundCurve* Square(double x, double y, double side, const char* name = "") {
        curves.push_back(
            curve_test::Polygon(Points{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}));
        curves.back()->m_strLayer = name;
        return curves.back().get();
    }
    // Two sides of a corner, deliberately not closed, so that the build finds no contour for a
    // part.
    CCompoundCurve* OpenLine(double x, double y) {
        curves.push_back(curve_test::Polygon(Points{{x, y}, {x + 10, y}, {x + 10, y + 10}}, false));
        return curves.back().get();
    }

    // The document's calling order of every nesting command.
    void RunNest(NestDemoDlg::CurveGroups&& groups) { RunNest(groups); }
    // The other overload lets a test pass a braced list and ends up here, because a named
    // parameter is an lvalue. The build takes over the part groups and leaves the caller's
    // container empty. With no sheet groups given, the sheet comes from the table size in the
    // parameters.
    void RunNest(NestDemoDlg::CurveGroups& groups) {
        NestDemoDlg::CurveGroups sheets;
        dialog->ClearTask();
        dialog->SetPartCurveGroups(groups);
        dialog->SetMatCurveGroups(sheets);
        dialog->BuildNestTask();
    }
    // Returns the names in list order, which is the order of the groups without those left out.
    std::vector<std::string> PartNames() const {
        std::vector<std::string> names;
        for (const NestPartPtr& nestPart : *dialog->m_pNestPartList) {
            names.push_back(nestPart->GetPart()->GetName());
        }
        return names;
    }

    MachineParameters para;
    CNewMotionCard card;
    std::unique_ptr<NestDemoDlg> dialog;
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    std::vector<std::string> m_messages;
    ruviri::MessageBoxHandler m_previousHandler;
};

// Without a part the sheet is still made, from the size and count in the parameters. Its grade of
// -1 is the one shown as "N/A".
TEST_F(NestDemoDlgTest, NoClosedContourGivesNoPartAndTheOneTableSizeSheet) {
    RunNest({{OpenLine(0, 0)}});
    EXPECT_TRUE(dialog->m_pNestPartList->empty());
    EXPECT_TRUE(m_messages.empty()) << "an open group is left out silently";
    ASSERT_EQ(dialog->m_pMatList->size(), 1u);
    const MatPtr mat = dialog->m_pMatList->front();
    EXPECT_EQ(mat->GetName(), "KRV_mat");
    // Checked with ASSERT because the static cast below does not test the type itself.
    ASSERT_EQ(mat->GetType(), Mat::kRectMat);
    const Rect2D& rect = std::static_pointer_cast<RectMat>(mat)->GetMatRect();
    EXPECT_EQ(rect.GetXMin(), 0);
    EXPECT_EQ(rect.GetYMin(), 0);
    EXPECT_EQ(rect.GetXMax(), 2500);
    EXPECT_EQ(rect.GetYMax(), 1250);
    EXPECT_EQ(mat->GetMatCount(), 3);
    EXPECT_EQ(mat->m_iGrade, -1);
}

// Names depend on the position of the group, counting groups that give no part. An empty name or
// "N/A" becomes KRV_Part_ with the position from one. A name already taken gets the position from
// zero: the second "N" is group 5 and becomes "N_5", although just three parts come before it.
TEST_F(NestDemoDlgTest, PartsGetUniqueNamesCountsStylesAndColours) {
    NestDemoDlg::CurveGroups groups;
    CCompoundCurve* naOnly = Square(0, 0, 10, "N/A");
    groups.push_back({naOnly});
    groups.push_back({Square(20, 0, 10)});
    groups.push_back({Square(40, 0, 10, "N")});
    groups.push_back({OpenLine(60, 0)});  // left out
    groups.push_back({});                 // skipped
    // An outer contour with a hole: one part of two curves.
    CCompoundCurve* outer = Square(80, 0, 30, "N");
    CCompoundCurve* hole = Square(90, 10, 5, "hole");
    // The region of the outer curve becomes the grade of the part, which is checked as 2 below.
    outer->m_iRegion = 2;
    groups.push_back({outer, hole});
    RunNest(groups);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(PartNames(), (std::vector<std::string>{"KRV_Part_1", "KRV_Part_2", "N", "N_5"}));
    EXPECT_EQ(naOnly->m_strLayer, "KRV_Part_1");
    EXPECT_EQ(hole->m_strLayer, "N_5") << "every curve of the group takes the part name";
    const NestPartPtr last = dialog->m_pNestPartList->back();
    EXPECT_EQ(last->GetNestCount(), 4);
    EXPECT_EQ(last->GetRotStyle(), 2);
    EXPECT_EQ(last->GetPriority().GetValue(), 10);
    EXPECT_EQ(last->m_iGrade, 2);
    EXPECT_EQ(dialog->m_pNestPartList->front()->m_iGrade, -1);
    // The numbers are running totals of items: the outer square ends at 4 and the hole, with four
    // more sides, at 8.
    EXPECT_EQ(dialog->m_mapPartItemGroups.at("N_5"), (std::vector<int>{4, 8}));
    EXPECT_EQ(dialog->m_mapPartColor.at(dialog->m_pNestPartList->front()->GetPart()->GetID()), 0x007FFFu);
    // The fourth colour of the cycle for the fourth part: the two groups left out in between did
    // not use up a colour.
    EXPECT_EQ(dialog->m_mapPartColor.at(last->GetPart()->GetID()), 0xFF7F00u);
    for (const NestPartPtr& nestPart : *dialog->m_pNestPartList) {
        EXPECT_EQ(dialog->m_mapNestedCount.at(nestPart->GetPart()->GetID()), 0);
        EXPECT_TRUE(nestPart->GetPart()->GetAncillaryData());
    }
    // False although each count above is 0. It turns true once ClearTask has emptied the lists, as
    // the rerun test shows.
    EXPECT_FALSE(dialog->NoPartNested());
}

// The fifth curve is already called "N_3", which the fourth one has just received. Its position 4
// is appended to the full name and gives "N_3_4".
TEST_F(NestDemoDlgTest, ATakenNameGrowsByTheIndexEachTime) {
    NestDemoDlg::CurveGroups groups;
    for (int i = 0; i < 4; ++i) {
        groups.push_back({Square(i * 20.0, 0, 10, "N")});
    }
    groups.push_back({Square(100, 0, 10, "N_3")});
    RunNest(groups);
    EXPECT_EQ(PartNames(), (std::vector<std::string>{"N", "N_1", "N_2", "N_3", "N_3_4"}));
}

// The curve is flagged as a circle, and the part must hold one arc instead of many short pieces.
// The sweep is compared exactly with two pi, so the contour closes without a gap, while centre and
// radius may differ by 0.01.
TEST_F(NestDemoDlgTest, ACircleCurveBecomesExactlyOneFullCircleItem) {
    curves.push_back(curve_test::Circle(50, 60, 20));
    CCompoundCurve* circle = curves.back().get();
    ASSERT_EQ(circle->m_bCircle, 1);
    RunNest({{circle}});
    ASSERT_EQ(dialog->m_pNestPartList->size(), 1u);
    const GeomItemListPtr items = dialog->m_pNestPartList->front()->GetPart()->GetGeomItemList();
    ASSERT_EQ(items->size(), 1u);
    const auto* arc = dynamic_cast<const ArcItem*>(items->front().get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetStartAngle(), 0);
    EXPECT_EQ(arc->GetSweepAngle(), 6.283185307179586);
    EXPECT_NEAR(arc->GetCenterPoint().X(), 50, 0.01);
    EXPECT_NEAR(arc->GetCenterPoint().Y(), 60, 0.01);
    EXPECT_NEAR(arc->GetRadius(), 20, 0.01);
}

// The first build writes the names it found back into the curves, so the second one meets "A",
// "A_1" and "KRV_Part_3", which no longer clash, and keeps them. The ids, in contrast, must be new
// each time.
TEST_F(NestDemoDlgTest, RerunningGivesTheSamePartsAndTheColourCycleGoesOn) {
    CCompoundCurve* a = Square(0, 0, 10, "A");
    CCompoundCurve* b = Square(20, 0, 10, "A");
    CCompoundCurve* c = Square(40, 0, 10);
    RunNest({{a}, {b}, {c}});
    const std::vector<std::string> first = PartNames();
    std::set<std::int64_t> firstIds;
    for (const NestPartPtr& nestPart : *dialog->m_pNestPartList) {
        firstIds.insert(nestPart->GetPart()->GetID());
    }
    const std::int64_t firstSheet = dialog->m_pMatList->front()->GetID();
    RunNest({{a}, {b}, {c}});
    EXPECT_EQ(PartNames(), first);
    EXPECT_EQ(first, (std::vector<std::string>{"A", "A_1", "KRV_Part_3"}));
    ASSERT_EQ(dialog->m_pNestPartList->size(), 3u);
    for (const NestPartPtr& nestPart : *dialog->m_pNestPartList) {
        EXPECT_EQ(firstIds.count(nestPart->GetPart()->GetID()), 0u) << "a part of the previous build";
    }
    // Three entries and not six: those of the previous build are gone from both maps.
    EXPECT_EQ(dialog->m_mapPartColor.size(), 3u);
    EXPECT_EQ(dialog->m_mapNestedCount.size(), 3u);
    ASSERT_EQ(dialog->m_pMatList->size(), 1u);
    EXPECT_NE(dialog->m_pMatList->front()->GetID(), firstSheet);
    // Colours 4 to 6 of the cycle.
    EXPECT_EQ(dialog->m_mapPartColor.at(dialog->m_pNestPartList->front()->GetPart()->GetID()), 0xFF7F00u);
    EXPECT_TRUE(dialog->m_vecPartCurveGroups.size() == 3u);
    dialog->ClearTask();
    EXPECT_TRUE(dialog->m_pNestPartList->empty());
    EXPECT_TRUE(dialog->m_pMatList->empty());
    EXPECT_TRUE(dialog->m_vecPartCurveGroups.empty());
    EXPECT_TRUE(dialog->NoPartNested());
}

// Equal sides must still give a rectangular sheet. A size of zero gives no sheet at all and one
// message.
TEST_F(NestDemoDlgTest, SheetSizes) {
    para.m_dBinSize_len = para.m_dBinSize_width = 1000;
    RunNest({});
    ASSERT_EQ(dialog->m_pMatList->size(), 1u);
    EXPECT_EQ(dialog->m_pMatList->front()->GetType(), Mat::kRectMat) << "a square is a rectangle";
    EXPECT_TRUE(m_messages.empty());

    // The texts are loaded before the build that fails, so that the comparison below is made with
    // a real text; the last check makes sure it is not empty.
    ruviri::LoadLanguageTexts(0);
    m_messages.clear();
    para.m_dBinSize_len = para.m_dBinSize_width = 0;
    RunNest({});
    EXPECT_TRUE(dialog->m_pMatList->empty());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], GetLangText(1102).str());
    EXPECT_FALSE(m_messages[0].empty());
}

// The dialog is never shown here, so isVisible would be false for all its controls. isVisibleTo
// asks whether a control would appear if the dialog did.
TEST_F(NestDemoDlgTest, DrawingModeHidesThePartEditingControls) {
    EXPECT_EQ(dialog->m_bDrawingMode, 1);
    for (const char* id :
         {"1014", "2026", "2027", "2028", "1010", "1008", "1013", "1003", "1011", "1012", "1015", "1016"}) {
        QWidget* control = dialog->findChild<QWidget*>(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_FALSE(control->isVisibleTo(dialog.get())) << id;
    }
    for (const char* id : {"1014", "1003", "1015", "1016", "1013"}) {
        EXPECT_FALSE(dialog->findChild<QWidget*>(id)->isEnabled()) << id;
    }
    for (const char* id :
         {"1000", "1001", "1005", "1006", "1007", "1009", "1859", "1860", "1002", "1004", "1021", "8022"}) {
        QWidget* control = dialog->findChild<QWidget*>(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isVisibleTo(dialog.get())) << id;
    }
}

TEST_F(NestDemoDlgTest, LanguageTextsReplaceTheCaptions) {
    ruviri::LoadLanguageTexts(0);
    dialog->UpdateLanguageTexts();
    EXPECT_EQ(dialog->findChild<QPushButton*>("1000")->text().toStdString(), GetLangText(749).str());
    EXPECT_EQ(dialog->findChild<QGroupBox*>("1859")->title().toStdString(), GetLangText(737).str());
}

// The folder is deleted first, so its existence afterwards proves that the call made it. The call
// returns the path of the task file but does not create the file.
TEST_F(NestDemoDlgTest, TheTempTaskFolderIsCreatedOnFirstUse) {
    const std::filesystem::path folder = ruviri::test::ProgramFolder() / "Files" / "NestingFileTemp";
    std::filesystem::remove_all(folder);
    CString path;
    dialog->GetTempTaskFile(path);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(path.str(), (folder / "Nesting_temp.xml").string());
    EXPECT_FALSE(std::filesystem::exists(path.str()));
}

// With a null dialog the command creates one, which the caller here takes into a unique_ptr. With
// an existing dialog it returns the same pointer and rebuilds the contents.
TEST_F(NestDemoDlgTest, TheNestCommandCreatesTheDialogOnceAndRebuildsItEveryTime) {
    NestDemoDlg::CurveGroups parts = {{Square(0, 0, 10, "P")}};
    NestDemoDlg::CurveGroups sheets;
    std::unique_ptr<NestDemoDlg> opened(NestDemoDlg::RunNestCommand(nullptr, parts, sheets, card));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_bDrawingMode, 1);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(parts.empty());
    EXPECT_TRUE(std::filesystem::is_directory(ruviri::test::ProgramFolder() / "Files" / "NestingFileTemp"));
    ASSERT_EQ(opened->m_pNestPartList->size(), 1u);
    // The first call emptied the container, so it is filled again. Braced lists are evaluated from
    // left to right: curves.back() is still the square "P" when it is read, before Square adds
    // "Q".
    parts = {{curves.back().get()}, {Square(20, 0, 10, "Q")}};
    EXPECT_EQ(NestDemoDlg::RunNestCommand(opened.get(), parts, sheets, card), opened.get());
    EXPECT_EQ(opened->m_pNestPartList->size(), 2u);
}

// --- The part and sheet lists --------------------------------------------------------------------

std::vector<std::string> RowTexts(const CGridListCtrlEx* list, int row) {
    // Column 0 is skipped, so entry 0 of the result is column 1. For the part list the entries are
    // number, name, grade, size, count, rotation style and nested count.
    std::vector<std::string> texts;
    for (int column = 1; column < list->GetColumnCount(); ++column)
        texts.push_back(list->GetItemText(row, column).toStdString());
    return texts;
}

// Row 0 holds the defaults, so the part with index i is in row i + 1. The open line leaves neither
// a row nor a gap in the numbering: "B" is number 2.
TEST_F(NestDemoDlgTest, TheListsShowTheDefaultsRowEveryPartAndTheSheet) {
    RunNest({{Square(0, 0, 50, "A")}, {OpenLine(60, 0)}, {Square(100, 0, 20, "B")}});
    const CGridListCtrlEx* parts = dialog->PartListCtrl();
    const std::string style = RotStyleShownName(2).GetString();
    ASSERT_EQ(parts->GetItemCount(), 3);
    EXPECT_EQ(RowTexts(parts, 0), (std::vector<std::string>{"", "", "N/A", "", "4", style, ""}));
    EXPECT_EQ(RowTexts(parts, 1),
              (std::vector<std::string>{"1", "A", "N/A", "50.0 * 50.0", "4", style, "0"}));
    EXPECT_EQ(RowTexts(parts, 2),
              (std::vector<std::string>{"2", "B", "N/A", "20.0 * 20.0", "4", style, "0"}));
    const CGridListCtrlEx* sheets = dialog->MatListCtrl();
    ASSERT_EQ(sheets->GetItemCount(), 1);
    EXPECT_EQ(RowTexts(sheets, 0),
              (std::vector<std::string>{"1", "KRV_mat", "N/A", "2500.000", "1250.000", "3"}));
    EXPECT_EQ(sheets->GetSelectedCount(), 1);

    // A rebuild replaces the rows; the defaults row stays and shows the current defaults.
    para.m_iPartTotalSz = 6;
    // The new count of 6 reaches the defaults row because the build reads the parameters again.
    RunNest({{Square(0, 0, 10, "C")}});
    ASSERT_EQ(parts->GetItemCount(), 2);
    EXPECT_EQ(parts->GetItemText(0, 5), "6");
    EXPECT_EQ(parts->GetItemText(1, 2), "C");
    EXPECT_EQ(sheets->GetItemCount(), 1);
}

// After a build the first part is shown without any click. Selecting row 2 shows the part with
// index 1, as row 0 belongs to the defaults.
TEST_F(NestDemoDlgTest, ThePartPreviewFollowsTheSelectedRow) {
    RunNest({{Square(0, 0, 50, "A")}, {Square(100, 0, 20, "B")}});
    CGridListCtrlEx* parts = dialog->PartListCtrl();
    const auto colourOf = [this](int index) {
        return static_cast<int>(
            dialog->m_mapPartColor.at((*dialog->m_pNestPartList)[index]->GetPart()->GetID()));
    };
    EXPECT_EQ(dialog->PartView()->GetColor(), colourOf(0));
    parts->SetItemState(2, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(dialog->PartView()->GetColor(), colourOf(1));
    // The defaults row alone shows nothing new.
    parts->SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
    // The statement before used row -1, which stands for all rows, to clear the selection. Row 0
    // has no part, so the preview keeps what it showed last.
    parts->SetItemState(0, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(dialog->PartView()->GetColor(), colourOf(1));
}

// Calls the end-of-edit handlers directly with row, column and text. An edit in row 0 goes to all
// parts, one in a later row to its own part.
TEST_F(NestDemoDlgTest, CellEditsChangeTheirPartOrEveryPartFromTheDefaultsRow) {
    MachineParameters written;
    dialog->SetMachineParametersWriter([&](const MachineParameters& p) { written = p; });
    RunNest({{Square(0, 0, 50, "A")}, {Square(100, 0, 20, "B")}});
    NestPartPtr a = (*dialog->m_pNestPartList)[0];
    NestPartPtr b = (*dialog->m_pNestPartList)[1];
    dialog->OnPartListEndEdit(1, 5, "7");
    dialog->OnPartListEndEdit(1, 3, "B");
    dialog->OnPartListEndEdit(1, 6, QString::fromUtf8(RotStyleToName(3).GetString()));
    dialog->OnPartListEndEdit(1, 2, "renamed");
    EXPECT_EQ(a->GetNestCount(), 7);
    EXPECT_EQ(a->m_iGrade, 1);
    EXPECT_EQ(a->GetRotStyle(), 3);
    EXPECT_EQ(a->GetPart()->GetName(), "renamed");
    // The map of item groups is keyed by name, so renaming a part must move its entry; otherwise a
    // lookup under the new name would fail.
    EXPECT_EQ(dialog->m_mapPartItemGroups.count("renamed"), 1u);
    EXPECT_EQ(dialog->m_mapPartItemGroups.count("A"), 0u);
    EXPECT_EQ(b->GetNestCount(), 4) << "an edit of one part leaves the others";
    dialog->OnPartListEndEdit(1, 5, "");
    EXPECT_EQ(a->GetNestCount(), 0) << "an empty count is 0";

    dialog->OnPartListEndEdit(0, 5, "9");
    dialog->OnPartListEndEdit(0, 3, "C");
    for (const NestPartPtr& part : {a, b}) {
        EXPECT_EQ(part->GetNestCount(), 9);
        EXPECT_EQ(part->m_iGrade, 2);
    }
    EXPECT_EQ(dialog->PartListCtrl()->GetItemText(2, 5), "9");
    // The default count also goes back to the machine parameters through the writer.
    EXPECT_EQ(written.m_iPartTotalSz, 9);

    // The sheet list has no defaults row, so row 0 is already the first sheet. Grades count from
    // "A" as 0, which makes "D" 3.
    dialog->OnMatListEndEdit(0, 3, "D");
    EXPECT_EQ(dialog->m_pMatList->front()->m_iGrade, 3);
}

// Types keys into a cell's own editor, as the operator does, and ends the edit.
void TypeIntoCell(CGridListCtrlEx* list, int row, int column, const char* keys) {
    // Goes through the delegate as the view does: create the editor, load the cell, change it,
    // write it back. Unlike a direct call of the handler, this also tests what the editor accepts
    // and whether the list reports the edit.
    const QModelIndex index = list->model()->index(row, column);
    QAbstractItemDelegate* delegate = list->itemDelegate();
    QWidget* editor = delegate->createEditor(list->viewport(), QStyleOptionViewItem(), index);
    ASSERT_NE(editor, nullptr);
    delegate->setEditorData(editor, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Emptied first, so the keys replace the old text instead of being added to it. Single key
        // clicks are needed because setText would bypass the filtering of typed characters.
        line->clear();
        QTest::keyClicks(line, keys);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentText(QString::fromUtf8(keys));
    }
    delegate->setModelData(editor, list->model(), index);
    delete editor;
}

TEST_F(NestDemoDlgTest, TheOperatorsCellEditsThroughTheListsEditors) {
    MachineParameters written = para;
    dialog->SetMachineParametersWriter([&](const MachineParameters& p) { written = p; });
    RunNest({{Square(0, 0, 50, "A")}, {Square(100, 0, 20, "B")}, {Square(200, 0, 30, "C")}});
    CGridListCtrlEx* parts = dialog->PartListCtrl();
    EXPECT_NE(qobject_cast<CNumEdit*>(parts->itemDelegate()->createEditor(
                  parts->viewport(), QStyleOptionViewItem(), parts->model()->index(1, 5))),
              nullptr)
        << "the count cells take digits only";
    // Typing 12 (a sign and a point are refused) in the defaults row's count.
    TypeIntoCell(parts, 0, 5, "-1.2");
    // Of the keys "-1.2" only the two digits get through, so the cell reads 12 and the same number
    // reaches the parameters and the parts.
    EXPECT_EQ(parts->GetItemText(0, 5), "12");
    EXPECT_EQ(written.m_iPartTotalSz, 12);
    for (const NestPartPtr& part : *dialog->m_pNestPartList)
        EXPECT_EQ(part->GetNestCount(), 12);
    // Grade C for every part; no default grade is kept anywhere.
    TypeIntoCell(parts, 0, 3, "C");
    for (const NestPartPtr& part : *dialog->m_pNestPartList)
        EXPECT_EQ(part->m_iGrade, 2);
    EXPECT_EQ(parts->GetItemText(3, 3), "C");
    // "N/A" for one part gives -1.
    TypeIntoCell(parts, 2, 3, "N/A");
    EXPECT_EQ((*dialog->m_pNestPartList)[1]->m_iGrade, -1);
    EXPECT_EQ((*dialog->m_pNestPartList)[0]->m_iGrade, 2);
    // A name another part has is accepted; both carry it.
    TypeIntoCell(parts, 2, 2, "A");
    // Only a build makes names unique; an edit by the operator is taken as typed.
    EXPECT_EQ((*dialog->m_pNestPartList)[1]->GetPart()->GetName(), "A");
    EXPECT_EQ((*dialog->m_pNestPartList)[0]->GetPart()->GetName(), "A");
    EXPECT_EQ(parts->GetItemText(2, 7), "0") << "never nested";
}

// Lowest means furthest down the list. With rows 0, 1 and 2 selected the preview shows row 2, the
// part with index 1, and adding row 3 moves it on to index 2.
TEST_F(NestDemoDlgTest, SeveralSelectedRowsShowTheLowestInThePreview) {
    RunNest({{Square(0, 0, 50, "A")}, {Square(100, 0, 20, "B")}, {Square(200, 0, 30, "C")}});
    CGridListCtrlEx* parts = dialog->PartListCtrl();
    const auto colourOf = [this](int index) {
        return static_cast<int>(
            dialog->m_mapPartColor.at((*dialog->m_pNestPartList)[index]->GetPart()->GetID()));
    };
    parts->SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
    for (const int row : {0, 1, 2})
        parts->SetItemState(row, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(dialog->PartView()->GetColor(), colourOf(1));
    parts->SetItemState(3, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    EXPECT_EQ(dialog->PartView()->GetColor(), colourOf(2));
}

// The names serve as cell texts and are read back after an edit, so a name that does not translate
// back would change the part.
TEST(NestListNames, GradesAndRotationStylesTranslateBothWays) {
    for (int grade = -1; grade < 6; ++grade)
        EXPECT_EQ(GradeFromName(GradeToName(grade)), grade);
    EXPECT_STREQ(GradeToName(9), "N/A");
    // Letters are compared with their case, so a small "a" is no grade and gives -1, as "N/A"
    // does.
    EXPECT_EQ(GradeFromName("a"), -1);
    EXPECT_EQ(GetGradeNames().size(), 7);
    for (int style = 0; style < 7; ++style)
        EXPECT_EQ(RotStyleFromName(RotStyleToName(style)), style);
    // The custom style is shown but not read back; any other text gives free rotation.
    EXPECT_EQ(RotStyleFromName(RotStyleToName(7)), 0);
    // The lists show the operator's half of a name, and it reads back the same.
    g_iLanguage = 1;
    EXPECT_STREQ(RotStyleShownName(1), "90 Increment");
    EXPECT_EQ(RotStyleFromName(RotStyleShownName(1)), 1);
    // The language is a global. It selects which half of the name is shown, while reading back
    // works with either half.
    g_iLanguage = 2;
    EXPECT_STREQ(RotStyleShownName(0), "自由转动");
    EXPECT_EQ(RotStyleFromName(RotStyleShownName(4)), 4);
    EXPECT_EQ(GetRotStyleNames()[6], QString::fromUtf8("固定270度"));
    g_iLanguage = 1;
    EXPECT_EQ(RotStyleFromName("free"), 0);
    EXPECT_STREQ(RotStyleToName(8), "");
    EXPECT_EQ(GetRotStyleNames().size(), 8);
}

// The caller keeps the position. Starting from -1 the first call moves it to 0 and returns the
// first colour, so a dialog that keeps its index carries on the cycle over several builds.
TEST(NextPartColor, TheCycleStartsAtOrangeAndWraps) {
    int index = -1;
    EXPECT_EQ(NextPartColor(index), 0x007FFFu);
    EXPECT_EQ(index, 0);
    // Moves the index from 0 to 8. The next call returns the tenth and last colour at index 9, and
    // the one after wraps to 0.
    for (int i = 0; i < 8; ++i) {
        NextPartColor(index);
    }
    EXPECT_EQ(NextPartColor(index), 0x32CD9Au);
    EXPECT_EQ(NextPartColor(index), 0x007FFFu);
    EXPECT_EQ(index, 0);
}

}  // namespace
