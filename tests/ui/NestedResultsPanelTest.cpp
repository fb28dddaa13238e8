// The nested results panel on a fixture results folder: the listing, the folder watch, opening a
// result, deleting and copying results, and "all".
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <boost/make_shared.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "io/import/DrawingImport.h"
#include "tests/ui/LeftPanelsTestSupport.h"
#include "ui/DlgLeft5.h"

namespace fs = std::filesystem;
using std::chrono::minutes;

namespace {

// Each test gets an empty results folder and an empty copy target. The panel is not built in
// SetUp, so a test can first place the files that the panel should find.
class NestedResultsPanel : public panel_test::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // The panel is never told this path: Make passes only the card, and the tests rely on the
        // panel looking here by itself.
        folder = ruviri::test::ProgramFolder() / "Files" / "NestedResults";
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The lambda reads target when the panel asks, so assigning it just below is early enough.
        // It also holds this fixture's pointer, which is why TearDown must put the previous
        // chooser back.
        previousChooser = SetFolderChooser([this](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(target.string());
        });
        target = ruviri::test::ProgramFolder() / "copies";
        fs::remove_all(target);
        fs::create_directories(target);
    }
    void TearDown() override {
        // The panel goes first, while the document it was given and the base fixture's state still
        // exist.
        panel.reset();
        SetFolderChooser(previousChooser);
        // The flag is global to the process; left set, it would make later tests' opens be
        // refused.
        g_bDwgExtracting = 0;
        PanelFixture::TearDown();
    }
    // Files written before this call are in the first listing; files written after it appear only
    // through the folder watch or an explicit LoadResultList.
    void Make() {
        panel = std::make_unique<DlgLeft5>(nullptr, card);
        panel->SetDocument(&doc);
    }
    // Texts come in row order, so one comparison checks both content and sorting.
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < panel->List()->GetItemCount(); ++row)
            texts.push_back(panel->List()->GetItemText(row, column).toStdString());
        return texts;
    }
    void SelectOnly(std::vector<int> rows) {
        // Row -1 addresses every row. Clearing first matters because the panel selects a row by
        // itself after loading.
        panel->List()->SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
        for (int row : rows)
            panel->List()->SetItemState(row, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    }

    fs::path folder, target;
    CRuviRIDoc doc;
    FolderChooser previousChooser;
    // Declared after the document, so it is also destroyed before it.
    std::unique_ptr<DlgLeft5> panel;
};

TEST_F(NestedResultsPanel, ListsTheResultsNewestFirstWithTheirNumbers) {
    panel_test::WriteAged(folder / "A-2-3.dxf", minutes(30));
    panel_test::WriteAged(folder / "B-1-5.plt", minutes(5));
    panel_test::WriteAged(folder / "S 1-2-3.dxf", minutes(50));
    panel_test::WriteAged(folder / "sheet.dxf", minutes(1));
    panel_test::WriteAged(folder / "x.txt", minutes(1));
    panel_test::WriteAged(folder / ".K-1-1.dxf", minutes(1));
    Make();
    // Column 1 is a running row number, unrelated to the numbers in the name.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"B-1-5.plt", "A-2-3.dxf", "S 1-2-3.dxf"}));
    // Columns 4 and 5 show the last two numbers of the name: "S 1-2-3.dxf" gives 2 and 3.
    EXPECT_EQ(Column(4), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"5", "3", "3"}));
    EXPECT_EQ(Column(3)[0].size(), 19u);
    EXPECT_TRUE(panel->List()->isColumnHidden(0));
    // A freshly loaded list has its newest result selected, and nothing else.
    EXPECT_EQ(panel->List()->GetSelectedCount(), 1);
    EXPECT_EQ(panel->List()->GetNextSelectedItem(-1), 0);
}

TEST_F(NestedResultsPanel, FollowsTheFolder) {
    Make();
    EXPECT_EQ(panel->List()->GetItemCount(), 0);
    ruviri::test::WriteFileBytes(folder / "KRVNest_1-4-9.dxf", "x");
    // The wait keeps the event loop running, which the watch needs to deliver its change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->List()->GetItemCount() == 1; }, 5000));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"9"}));
}

TEST_F(NestedResultsPanel, AResultsFolderMadeLaterIsFollowedToo) {
    // SetUp made the folder, so it is removed before the panel is built and the watch has to begin
    // without it.
    fs::remove_all(folder);
    Make();
    ruviri::test::WriteFileBytes(folder / "KRVNest_2-1-1.dxf", "x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->List()->GetItemCount() == 1; }, 5000));
}

TEST_F(NestedResultsPanel, OpensTheFirstSelectedResultAsTheJob) {
    panel_test::WriteAged(folder / "A-2-3.dxf", minutes(30));
    panel_test::WritePlotFile(folder / "C-1-5.plt");
    Make();
    // Two curves tell the outcomes apart: 2 means untouched, 1 replaced by the plot, 3 appended
    // to.
    doc.AddCompoundCurve({new CLine(0, 0, 10, 0), new CLine(10, 0, 10, 10)}, -1, 0, false, 0);
    doc.AddCompoundCurve({new CLine(50, 0, 60, 0), new CLine(60, 0, 60, 10)}, -1, 0, false, 0);
    // The plot was written just now, so it sorts above the file aged 30 minutes; the steps below
    // rely on it being row 0.
    ASSERT_EQ(panel->List()->GetItemText(0, 2), "C-1-5.plt");
    // While a drawing import runs the open is refused with text 986.
    g_bDwgExtracting = 1;
    SelectOnly({0});
    panel->OnMenuOpen();
    EXPECT_EQ(panel_test::LiveCurves(doc), 2);
    EXPECT_TRUE(BoxShown(986));
    g_bDwgExtracting = 0;
    // The result replaces the job.
    panel->findChild<QPushButton*>("1971")->click();
    EXPECT_EQ(panel_test::LiveCurves(doc), 1);
    EXPECT_STREQ(doc.m_strFileName, "C-1-5.plt");
    // A result that cannot be read leaves the job as it is.
    ruviri::test::WriteFileBytes(folder / "C-1-5.plt", "not a plot at all");
    // The rewritten file is still the newest, so it is row 0 again after the reload.
    panel->LoadResultList(folder.string());
    SelectOnly({0});
    panel->OnMenuOpen();
    // The remaining curve is the one from the good read; an open that emptied the job before
    // failing would leave 0.
    EXPECT_EQ(panel_test::LiveCurves(doc), 1);
}

// By age the rows are C-1-3.plt, B-1-2.dxf and A-1-1.dxf, so selecting rows 0 and 2 leaves B out.
TEST_F(NestedResultsPanel, DeletesAndCopiesResults) {
    panel_test::WriteAged(folder / "A-1-1.dxf", minutes(3));
    panel_test::WriteAged(folder / "B-1-2.dxf", minutes(2));
    panel_test::WriteAged(folder / "C-1-3.plt", minutes(1));
    Make();
    // Copying two selected results puts both directly into the chosen folder.
    SelectOnly({0, 2});
    panel->OnMenuCopyTo();
    EXPECT_TRUE(fs::exists(target / "C-1-3.plt"));
    EXPECT_TRUE(fs::exists(target / "A-1-1.dxf"));
    EXPECT_FALSE(fs::exists(target / "B-1-2.dxf"));

    // Save as copies every DXF result with its subfolders.
    fs::create_directories(folder / "sheet2" / "empty");
    // The upper-case extension checks that DXF files are matched whatever their case.
    ruviri::test::WriteFileBytes(folder / "sheet2" / "D-1-1.DXF", "x");
    // The target is emptied so that files from the first copy cannot satisfy the checks below.
    fs::remove_all(target);
    fs::create_directories(target);
    panel->findChild<QPushButton*>("1973")->click();
    EXPECT_TRUE(fs::exists(target / "A-1-1.dxf"));
    EXPECT_TRUE(fs::exists(target / "B-1-2.dxf"));
    EXPECT_TRUE(fs::exists(target / "sheet2" / "D-1-1.DXF"));
    // A subfolder without any file is copied as well.
    EXPECT_TRUE(fs::is_directory(target / "sheet2" / "empty"));
    EXPECT_FALSE(fs::exists(target / "C-1-3.plt"));
    EXPECT_EQ(boxes.back(), "DONE");

    // The Delete key on the only selected row 0 of three leaves two rows, both selected.
    QTest::qWait(200);
    panel->LoadResultList(folder.string());
    // Three rows, not four: D-1-1.DXF lies in a subfolder, and the listing does not descend into
    // those.
    ASSERT_EQ(panel->List()->GetItemCount(), 3);
    SelectOnly({0});
    QTest::keyClick(panel->List(), Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(folder / "C-1-3.plt"));
    ASSERT_EQ(panel->List()->GetItemCount(), 2);
    EXPECT_EQ(panel->List()->GetSelectedCount(), 2);

    // "delete all" empties the folder and its subfolders, the folders stay.
    panel->findChild<QPushButton*>("1489")->click();
    EXPECT_EQ(panel->List()->GetItemCount(), 0);
    EXPECT_FALSE(fs::exists(folder / "A-1-1.dxf"));
    EXPECT_FALSE(fs::exists(folder / "sheet2" / "D-1-1.DXF"));
    EXPECT_TRUE(fs::is_directory(folder / "sheet2"));
}

// Imported parts are matched to rows by position: entry 0 belongs to row 0, the newest file, and
// entry 1 to row 1.
TEST_F(NestedResultsPanel, AllBuildsTheRowsPartsAndEmptiesTheJobFirst) {
    panel_test::WriteAged(folder / "A-1-1.dxf", minutes(2));
    panel_test::WriteAged(folder / "B-1-2.dxf", minutes(1));
    Make();
    // This curve only has to vanish, which shows that the job is emptied before anything is built.
    doc.AddCompoundCurve({new CLine(0, 0, 10, 0), new CLine(10, 0, 10, 10)}, -1, 0, false, 0);
    // With no part data "all" still empties the job.
    panel->OnBnClickedAll();
    EXPECT_EQ(panel_test::LiveCurves(doc), 0);
    // Row 0 has no entry's data, row 1 a part of one line; a third entry has no row.
    auto parts = boost::make_shared<ZavaDivedevuz::ImpDataList>();
    // A null entry must be passed over without stopping the rows after it.
    parts->push_back(nullptr);
    auto part = boost::make_shared<ZavaDivedevuz::ImpData>();
    auto item = boost::make_shared<ZavaDivedevuz::ImpLineArcItem>(boost::make_shared<ZavaDivedevuz::LineItem>(
        ZavaDivedevuz::Point2D(0, 0), ZavaDivedevuz::Point2D(5, 5)));
    item->SetLayerName("L1");
    item->SetCutCode(0);
    part->GetImpLineArcItemList()->push_back(item);
    parts->push_back(part);
    // The same part again as entry 2. With only two rows it must be ignored; building it too would
    // give two curves instead of one.
    parts->push_back(part);
    panel->SetImportedParts(parts);
    panel->OnBnClickedAll();
    ASSERT_EQ(panel_test::LiveCurves(doc), 1);
    EXPECT_STREQ(doc.m_arrCurves[0]->m_strLayer, "L1");
    // The item's cut code 0 ends up as the curve's layer number, and its layer name as the curve's
    // layer text.
    EXPECT_EQ(doc.m_arrCurves[0]->m_nLayer, 0);
}

}  // namespace
