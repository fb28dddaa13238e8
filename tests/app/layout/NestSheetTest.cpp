// The sheets of the sheet job and the job itself: the step-and-repeat fill of a sheet, its DXF
// file, showing it as the document's job, and the job's sheet files in the results folder.
#include "app/layout/NestSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "base/ProgramFolder.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/nestkernel/NestFacade.h"
#include "tests/app/AppTestSupport.h"

using app_test::MakeRectangle;
using app_test::MessageBoxRecorder;
namespace fs = std::filesystem;

namespace {

using Corners = std::vector<std::pair<double, double>>;

// Keeps the order of the sheet's list, so a comparison checks the order of placing as well as the
// positions. Only the lower left corner of each box is compared, and exactly.
Corners CornersOf(const std::vector<CCompoundCurve*>& curves) {
    Corners corners;
    for (CCompoundCurve* curve : curves) {
        const CBox3D box = curve->GetBoundingRect(true);
        corners.emplace_back(box.m_dMinX, box.m_dMinY);
    }
    return corners;
}

// Deletes the curves but leaves their pointers in the sheet's list, so nothing may read the
// sheet's curves after this call.
void FreeSheetCurves(CNestSheet& sheet) {
    for (CCompoundCurve* curve : sheet.GetCurves()) {
        delete curve;
    }
}

// A folder that cannot be opened gives an empty set: with the error code the iterator starts at
// its end instead of throwing.
std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The fixture owns the curves in m_group, which are only the pattern to fill with. The sheet holds
// copies of them, which each test frees itself.
class NestSheetFill : public ::testing::Test {
protected:
    ~NestSheetFill() override {
        for (CCompoundCurve* curve : m_group) {
            delete curve;
        }
    }
    CBox3D Box() const { return CRuviRIDoc::GetCurvesExtents(m_group); }
    std::vector<CCompoundCurve*> m_group;
};

TEST_F(NestSheetFill, StepsOfZeroAreTheBoxAndCellsFollowTheFillOrder) {
    // The part lies away from the origin: its copies start at the sheet's corner.
    m_group = {MakeRectangle(100, 200, 110, 205)};
    // With dirPreference 1 the cells go up a column before the next column starts; with 0 they go
    // along a row first. The value left is the count asked for less the copies placed.
    struct Case {
        int dirPreference;
        int count;
        Corners corners;
        int left;
        bool full;
    };
    const Case cases[] = {
        // 3 columns of 10 and 2 rows of 5 fit the 30 x 10 sheet.
        {1, 0, {{0, 0}, {0, 5}, {10, 0}, {10, 5}, {20, 0}, {20, 5}}, -6, true},
        {0, 0, {{0, 0}, {10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}}, -6, true},
        {1, 3, {{0, 0}, {0, 5}, {10, 0}}, 0, false},
        {0, 4, {{0, 0}, {10, 0}, {20, 0}, {0, 5}}, 0, false},
        // More than the sheet holds: all six cells and the rest is left.
        {0, 10, {{0, 0}, {10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}}, 4, true},
    };
    for (const Case& c : cases) {
        CNestSheet sheet(30.0, 10.0, c.dirPreference, 0.0);
        EXPECT_EQ(sheet.GetCopies(), 1);
        EXPECT_FALSE(sheet.IsFull());
        // A count of 0 sets no limit: six copies fit, so the result is 0 - 6 = -6. With 10 asked
        // for, 10 - 6 = 4 are left. When the count runs out before the room does, the result is 0
        // and the sheet is not full.
        const int left = sheet.FillWithGroup(m_group, Box(), 0, c.count, 0.0, 0.0, 0.0, 0.0);
        EXPECT_EQ(left, c.left) << c.dirPreference << " " << c.count;
        EXPECT_EQ(sheet.IsFull(), c.full) << c.dirPreference << " " << c.count;
        EXPECT_EQ(CornersOf(sheet.GetCurves()), c.corners) << c.dirPreference << " " << c.count;
        EXPECT_EQ(sheet.GetCurveCount(), static_cast<int>(c.corners.size()));
        FreeSheetCurves(sheet);
    }
}

TEST_F(NestSheetFill, ALaterGroupUsesTheRoomTheEarlierOneLeft) {
    // Gap 1 on a 30 x 10 sheet: the first group takes one cell; the second goes on beside it in
    // its column (or row), then beyond that strip, never over the first.
    struct Case {
        int dirPreference;
        Corners corners;
    };
    // Column case: the first part ends at y = 5, so with the gap the second group starts at y = 6
    // and ends at 10, the sheet's edge. The next column starts at 10 + 1 = 11. Row case: a part at
    // x = 11 ends at 21 and another 10 would pass 30, so the next row starts at 5 + 1 = 6. Within
    // the second group the zero steps are the bare box, without the gap: 4 up in the column case,
    // 10 along in the row case.
    const Case cases[] = {
        {1, {{0, 0}, {0, 6}, {11, 0}, {11, 4}}},
        {0, {{0, 0}, {11, 0}, {0, 6}, {10, 6}}},
    };
    for (const Case& c : cases) {
        CNestSheet sheet(30.0, 10.0, c.dirPreference, 1.0);
        std::vector<CCompoundCurve*> first{MakeRectangle(0, 0, 10, 5)};
        EXPECT_EQ(sheet.FillWithGroup(first, CRuviRIDoc::GetCurvesExtents(first), 0, 1, 0, 0, 0, 0), 0);
        // The placed copy does not depend on its pattern, so the pattern can go before the corners
        // are read.
        delete first.front();
        m_group = {MakeRectangle(0, 0, 10, 4)};
        EXPECT_EQ(sheet.FillWithGroup(m_group, Box(), 0, 3, 0.0, 0.0, 0.0, 0.0), 0);
        EXPECT_EQ(CornersOf(sheet.GetCurves()), c.corners) << c.dirPreference;
        FreeSheetCurves(sheet);
        delete m_group.front();
        // Without this the fixture's destructor would delete the same curve again after the last
        // case.
        m_group.clear();
    }
}

// With the pair argument set to 1 a cell takes both curves and counts as two parts. Three parts
// are therefore one pair at x = 0 and 12, then a cell at 24 that gets only the first curve of the
// group.
TEST_F(NestSheetFill, TheLastCopyOfAPairIsThePartAlone) {
    m_group = {MakeRectangle(0, 0, 10, 5), MakeRectangle(12, 0, 22, 5)};
    CNestSheet sheet(100.0, 5.0, 0, 0.0);
    EXPECT_EQ(sheet.FillWithGroup(m_group, Box(), 1, 3, 24.0, 7.0, 100.0, 100.0), 0);
    const Corners expected{{0, 0}, {12, 0}, {24, 0}};
    EXPECT_EQ(CornersOf(sheet.GetCurves()), expected);
    EXPECT_FALSE(sheet.IsFull());
    FreeSheetCurves(sheet);
}

// A step of zero stands for the box size, so the steps refused here are a negative one and NaN.
// NaN compares false with every number, which means a check such as step <= 0 alone would not
// catch it. The whole count comes back as left.
TEST_F(NestSheetFill, NothingIsPlacedForStepsThatDoNotAdvance) {
    m_group = {MakeRectangle(0, 0, 10, 5)};
    CNestSheet sheet(30.0, 10.0, 0, 0.0);
    EXPECT_EQ(sheet.FillWithGroup(m_group, Box(), 0, 5, -1.0, 5.0, 0.0, 0.0), 5);
    EXPECT_EQ(sheet.FillWithGroup(m_group, Box(), 0, 5, std::nan(""), 5.0, 0.0, 0.0), 5);
    EXPECT_EQ(sheet.GetCurveCount(), 0);
    // Full says that the last fill ran out of places, not that the sheet holds anything: here it
    // is set with no curve placed.
    EXPECT_TRUE(sheet.IsFull());
}

// Works in a folder of its own below the program folder, emptied before and removed after each
// test, so that the file lists compared hold nothing from an earlier run.
class NestSheetFiles : public ::testing::Test {
protected:
    NestSheetFiles() : m_folder(fs::path(ruviri::ProgramFolder()) / "sheet_files") {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    ~NestSheetFiles() override { fs::remove_all(m_folder); }

    // A sheet of two rectangles.
    static void Fill(CNestSheet& sheet) {
        std::vector<CCompoundCurve*> group{MakeRectangle(0, 0, 10, 5)};
        CBox3D box = group.front()->GetBoundingRect(false);
        sheet.FillWithGroup(group, box, 0, 2, 0.0, 0.0, 0.0, 0.0);
        delete group.front();
    }

    fs::path m_folder;
};

TEST_F(NestSheetFiles, TheSheetIsWrittenAsLinesAndTheDeleteFlagFreesItsCurves) {
    CNestSheet sheet(100.0, 100.0, 0, 0.0);
    Fill(sheet);
    const std::string path = (m_folder / "KRVNest_0-1-2.dxf").string();
    MessageBoxRecorder boxes;
    EXPECT_TRUE(sheet.SaveAsDxf(path, true));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(sheet.GetCurveCount(), 0);
    // Only the sheet file: the temporary file was renamed over it.
    EXPECT_EQ(FilesIn(m_folder), std::set<std::string>{"KRVNest_0-1-2.dxf"});
    ZavaDivedevuz::ImpDataPtr drawing = ZavaDivedevuz::NestFacade::ExtractGeomItems(path);
    ASSERT_TRUE(drawing);
    // Two rectangles of four lines each make 8 items.
    EXPECT_EQ(drawing->GetAllGeomItems()->size(), 8u);
}

TEST_F(NestSheetFiles, ASheetThatCannotBeWrittenSaysSoWithAWarning) {
    CNestSheet sheet(100.0, 100.0, 0, 0.0);
    Fill(sheet);
    std::vector<std::pair<std::string, UINT>> shown;
    ruviri::MessageBoxHandler previous =
        ruviri::SetMessageBoxHandler([&](const char* text, UINT flags, UINT) {
            shown.emplace_back(text, flags);
            return IDOK;
        });
    // The folder "missing" is not created, so the file cannot be opened for writing there.
    const std::string path = (m_folder / "missing" / "KRVNest_0-1-2.dxf").string();
    EXPECT_FALSE(sheet.SaveAsDxf(path, false));
    // The handler writes into the local list by reference, so it has to be taken out before that
    // list goes out of scope.
    ruviri::SetMessageBoxHandler(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Fail to save the sheet.");
    // The mask picks the icon bits out of the flags, so the buttons asked for do not matter here.
    EXPECT_EQ(shown[0].second & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_FALSE(fs::exists(path));
    // Without the delete flag the curves stay with the sheet.
    EXPECT_EQ(sheet.GetCurveCount(), 2);
    FreeSheetCurves(sheet);
}

// Runs the whole job on a document and a card. Rotation is off, the gap is 0 and there is one
// layer, so the number of copies on a sheet follows from the sizes each test sets. The results
// folder is the one the document itself uses, removed before and after each test.
class NestSheetJob : public ::testing::Test {
protected:
    NestSheetJob() : m_results(CRuviRIDoc::GetNestedResultsFolder().GetString()) {
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
        m_card.m_Para.m_bAllowRotation = 0;
        m_card.m_Para.m_bEnableCross = 0;
        m_card.m_Para.m_iNestLayers = 1;
        m_card.m_Para.m_dNestGap = 0.0;
        m_card.m_Para.m_bDirPreference = 0;
        fs::remove_all(m_results);
    }
    ~NestSheetJob() override {
        // The global pointer is cleared while the card still exists, since the members are
        // destroyed only after this body has run.
        g_pMotionCard = nullptr;
        // This also removes a plain file standing under the folder's name, which one of the tests
        // puts there.
        fs::remove_all(m_results);
    }

    // The stored index has to be the curve's position in the document's list, which AppendCurve
    // returns.
    CCompoundCurve* AddToJob(CCompoundCurve* curve) {
        curve->BuildAreaPath();
        curve->m_pDoc = &m_doc;
        curve->m_iIndex = m_doc.AppendCurve(curve);
        return curve;
    }
    // An edit on the job, so the undo history names its curves.
    void EditJob(CCompoundCurve* curve) {
        m_doc.RecordMoveVertex(curve, 0, 1.0, 1.0);
        // A failing ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(m_doc.m_UndoStack.CanUndo());
    }

    // Members are destroyed in reverse order, so the document goes first and the card it was given
    // outlives it.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
    fs::path m_results;
};

TEST_F(NestSheetJob, AnEmptyPartListDoesNothing) {
    CCompoundCurve* kept = AddToJob(MakeRectangle(0, 0, 10, 10));
    // A value the job would not set by itself: finding it unchanged afterwards shows that the
    // progress was not touched.
    g_dNestProgress = 0.5;
    m_doc.NestPartsOnSheets();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0], kept);
    EXPECT_EQ(g_bNestIdle, 1);
    EXPECT_EQ(g_dNestProgress, 0.5);
    EXPECT_FALSE(fs::exists(m_results));
}

// Two columns reach 12.2 + 10 = 22.2 of 25 and two rows reach 7.2 + 5 = 12.2 of 13; a third column
// would need 34.4. The file name carries the sheet's number, its copy count and its curve count,
// here 0-3-4. The old sheet file must be gone afterwards.
TEST_F(NestSheetJob, APartNeedingMoreThanASheetHoldsWritesOneSheetWithItsCopyCount) {
    // 10 x 5 at steps 12.2 x 7.2: 2 x 2 copies on the 25 x 13 sheet. Twelve copies are three
    // sheets of the same layout.
    m_card.m_Para.m_dBinSize_len = 25.0;
    m_card.m_Para.m_dBinSize_width = 13.0;
    CCompoundCurve* other = AddToJob(MakeRectangle(-50, -50, -40, -40));
    CCompoundCurve* part = AddToJob(MakeRectangle(100, 100, 110, 105));
    part->m_nQuantity = 12;
    EditJob(other);
    fs::create_directories(m_results);
    std::ofstream(m_results / "KRVNest_7-1-1.dxf") << "old";
    m_doc.m_vecSheetParts.push_back(part);

    m_doc.NestPartsOnSheets();

    EXPECT_EQ(FilesIn(m_results), (std::set<std::string>{"KRVNest_0-3-4.dxf", "a.io"}));
    EXPECT_TRUE(m_doc.m_vecSheetParts.empty());
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    // The sheet is the job now: its four copies, numbered, on one page.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_iIndex, i);
        EXPECT_NE(m_doc.m_arrCurves[i], part);
        EXPECT_NE(m_doc.m_arrCurves[i], other);
    }
    ASSERT_EQ(m_doc.m_arrPages.size(), 1u);
    EXPECT_EQ(m_doc.m_arrPages[0]->GetCount(), 4);
    EXPECT_EQ(g_bNestIdle, 1);
    EXPECT_DOUBLE_EQ(g_dNestProgress, 1.0);
    // With the history empty, undo must leave the new job alone, as the recorded move named a
    // curve of the replaced one.
    m_doc.OnUndo();
}

TEST_F(NestSheetJob, TheFirstSheetBecomesTheJobAndTheOthersAreFreedOnceSaved) {
    // A part with a hole never repeats a sheet: four copies (eight curves) fit a sheet, the
    // other two go onto a second one.
    m_card.m_Para.m_dBinSize_len = 50.0;
    m_card.m_Para.m_dBinSize_width = 50.0;
    CCompoundCurve* outer = AddToJob(MakeRectangle(0, 0, 20, 20));
    CCompoundCurve* hole = AddToJob(MakeRectangle(5, 5, 15, 15));
    // No contour tree is built here, so the link between hole and outline is set by hand in both
    // directions.
    hole->m_pParent = outer;
    outer->m_aHoles = {hole};
    outer->m_nQuantity = 6;
    EditJob(hole);
    // Only the outline is listed; its hole comes along through m_aHoles, which is why four copies
    // make eight curves.
    m_doc.m_vecSheetParts.push_back(outer);

    m_doc.NestPartsOnSheets();

    EXPECT_EQ(FilesIn(m_results), (std::set<std::string>{"KRVNest_0-1-8.dxf", "KRVNest_1-1-4.dxf", "a.io"}));
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 8);
    ZavaDivedevuz::ImpDataPtr second =
        ZavaDivedevuz::NestFacade::ExtractGeomItems((m_results / "KRVNest_1-1-4.dxf").string());
    ASSERT_TRUE(second);
    // The two remaining copies are four rectangles, so 4 x 4 = 16 lines.
    EXPECT_EQ(second->GetAllGeomItems()->size(), 16u);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(NestSheetJob, APartLargerThanTheSheetIsPlacedNowhereAndStaysInTheJob) {
    m_card.m_Para.m_dBinSize_len = 20.0;
    m_card.m_Para.m_dBinSize_width = 20.0;
    CCompoundCurve* part = AddToJob(MakeRectangle(0, 0, 30, 10));
    part->m_nQuantity = 2;
    m_doc.m_vecSheetParts.push_back(part);
    m_doc.NestPartsOnSheets();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0], part);
    // Where it was: the pitch search measured it centred on the origin.
    const CBox3D box = part->GetBoundingRect(true);
    // Compared with a tolerance, because moving the part to the origin and back can leave a
    // rounding error.
    EXPECT_NEAR(box.m_dMinX, 0.0, 1e-9);
    EXPECT_NEAR(box.m_dMaxY, 10.0, 1e-9);
    EXPECT_FALSE(fs::exists(m_results));
    EXPECT_EQ(g_bNestIdle, 1);
}

TEST_F(NestSheetJob, ASheetFileThatCannotBeWrittenIsReportedAndTheJobGoesOn) {
    m_card.m_Para.m_dBinSize_len = 25.0;
    m_card.m_Para.m_dBinSize_width = 13.0;
    // A file where the results folder belongs.
    fs::create_directories(m_results.parent_path());
    std::ofstream(m_results) << "in the way";
    CCompoundCurve* part = MakeRectangle(0, 0, 10, 5);
    part->BuildAreaPath();
    // Four copies fit the first sheet and two go onto a second, so two files fail and two messages
    // appear. The first sheet still becomes the job, with its four curves.
    part->m_nQuantity = 6;
    m_doc.m_vecSheetParts.push_back(part);
    MessageBoxRecorder boxes;
    m_doc.NestPartsOnSheets();
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Fail to save the sheet.", "Fail to save the sheet."}));
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    EXPECT_EQ(g_bNestIdle, 1);
}

TEST_F(NestSheetJob, TheCardsWorkerRunsTheJobOnlyWithADocument) {
    EXPECT_EQ(RunDocumentTask(nullptr, CardDocumentTask::NestPartsOnSheets), 0);
    // The result tells whether there was a document, not whether anything was placed: the part
    // list is still empty here.
    EXPECT_EQ(RunDocumentTask(&m_doc, CardDocumentTask::NestPartsOnSheets), 1);
    m_card.m_Para.m_dBinSize_len = 25.0;
    m_card.m_Para.m_dBinSize_width = 13.0;
    CCompoundCurve* part = MakeRectangle(0, 0, 10, 5);
    part->BuildAreaPath();
    m_doc.m_vecSheetParts.push_back(part);
    m_card.m_pDoc = &m_doc;
    EXPECT_EQ(RunDocumentTask(m_card.m_pDoc, CardDocumentTask::NestPartsOnSheets), 1);
    EXPECT_TRUE(m_doc.m_vecSheetParts.empty());
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    // The document is destroyed before the card, which must not keep a pointer to it.
    m_card.m_pDoc = nullptr;
}

TEST(NestSheetShow, ShowingASheetReplacesTheJobAndForgetsTheHistory) {
    CRuviRIDoc doc;
    CCompoundCurve* old = MakeRectangle(0, 0, 10, 10);
    old->m_iIndex = doc.AppendCurve(old);
    doc.RecordMoveVertex(old, 0, 1.0, 1.0);
    doc.RebuildPages();

    CNestSheet sheet(100.0, 100.0, 0, 0.0);
    std::vector<CCompoundCurve*> group{MakeRectangle(0, 0, 10, 5)};
    CBox3D box = group.front()->GetBoundingRect(false);
    sheet.FillWithGroup(group, box, 0, 3, 0.0, 0.0, 0.0, 0.0);
    delete group.front();
    sheet.ShowInDocument(doc);
    ASSERT_EQ(doc.m_arrCurves.GetSize(), 3);
    for (INT_PTR i = 0; i < 3; ++i) {
        // The document takes over the sheet's own curves, not copies of them, so this test does
        // not free them through the sheet.
        EXPECT_EQ(doc.m_arrCurves[i], sheet.GetCurves()[static_cast<size_t>(i)]);
        EXPECT_EQ(doc.m_arrCurves[i]->m_iIndex, i);
    }
    ASSERT_EQ(doc.m_arrPages.size(), 1u);
    EXPECT_EQ(doc.m_arrPages[0]->GetCount(), 3);
    // The new curves have their layer records.
    ASSERT_FALSE(doc.m_arrLayers.empty());
    for (INT_PTR i = 0; i < 3; ++i) {
        EXPECT_GE(doc.m_arrCurves[i]->m_iLayer, 0);
        EXPECT_LT(doc.m_arrCurves[i]->m_iLayer, static_cast<int>(doc.m_arrLayers.size()));
    }
    EXPECT_FALSE(doc.m_UndoStack.CanUndo());
    doc.OnUndo();

    // An empty sheet leaves an empty job with one empty page.
    CNestSheet empty;
    empty.ShowInDocument(doc);
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 0);
    ASSERT_EQ(doc.m_arrPages.size(), 1u);
    EXPECT_EQ(doc.m_arrPages[0]->GetCount(), 0);
}

}  // namespace
