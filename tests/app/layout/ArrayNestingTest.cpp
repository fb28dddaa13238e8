// The array job: pairing mode, pitch search, the fill of the sheet's cells and the results
// folder's marker and clean-up.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/app/AppTestSupport.h"

using app_test::MakeRectangle;

namespace {

// Gives each test a document and a card that the global pointer and the document share, so
// parameters set on m_card.m_Para reach the code under test by either route.
class ArrayNesting : public ::testing::Test {
protected:
    ArrayNesting() {
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
    }
    // Clears the global so that it doesn't point at a destroyed card once the test ends.
    ~ArrayNesting() override { g_pMotionCard = nullptr; }

    static CCompoundCurve* Part(double minX, double minY, double maxX, double maxY) {
        CCompoundCurve* curve = MakeRectangle(minX, minY, maxX, maxY);
        curve->BuildAreaPath();
        return curve;
    }

    // Lists the lower left corners in document order, so comparing them checks the fill order as
    // well as the places.
    std::vector<std::pair<double, double>> Corners() const {
        std::vector<std::pair<double, double>> corners;
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            const CBox3D box = m_doc.m_arrCurves[i]->GetBoundingRect(true);
            corners.emplace_back(box.m_dMinX, box.m_dMinY);
        }
        return corners;
    }

    // Declared before m_doc so that it is destroyed after it; the document holds a pointer to this
    // card.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

TEST_F(ArrayNesting, PairingModeFromRotationAndCross) {
    struct Case {
        int rotation;
        int cross;
        int mode;
    };
    // Rotation alone gives 1 and cross alone gives 2; both together and neither share mode 3.
    for (const Case& c : {Case{1, 0, 1}, Case{0, 1, 2}, Case{1, 1, 3}, Case{0, 0, 3}}) {
        m_card.m_Para.m_bAllowRotation = c.rotation;
        m_card.m_Para.m_bEnableCross = c.cross;
        EXPECT_EQ(m_doc.PairingMode(), c.mode) << c.rotation << c.cross;
    }
}

TEST_F(ArrayNesting, ATurnedPairThatIsNotShorterKeepsThePlainSteps) {
    std::vector<CCompoundCurve*> group{Part(-5, -2.5, 5, 2.5)};
    CBox3D box = m_doc.GetCurvesExtents(group);
    double stepX = 0, stepY = 0, extraX = 0, extraY = 0;
    unsigned char pair = 0;
    ASSERT_EQ(m_doc.FindArrayPitch(group, box, 1, stepX, stepY, pair, extraX, extraY), 1);
    EXPECT_EQ(pair, 0);
    EXPECT_EQ(group.size(), 1u);
    // The part is 10 x 5, so each step is the part's size plus 2.2.
    EXPECT_NEAR(stepX, 12.2, 0.01);
    EXPECT_NEAR(stepY, 7.2, 0.01);
    // Four decimals at most.
    EXPECT_DOUBLE_EQ(stepX, std::trunc(stepX * 10000.0) / 10000.0);
    // No partner was added, so the group's one curve is all there is to free.
    delete group.front();
}

// The right triangle covers half of its 20 x 20 box, which leaves room for a turned copy in the
// other half. The search reports this with pair at 1 and adds the copy to the group behind the
// original.
TEST_F(ArrayNesting, ATurnedTrianglePairsInModeThree) {
    CCompoundCurve* triangle = app_test::MakeCurve({{-10, -10}, {10, -10}, {-10, 10}}, true);
    triangle->BuildAreaPath();
    std::vector<CCompoundCurve*> group{triangle};
    CBox3D box = m_doc.GetCurvesExtents(group);
    double stepX = 0, stepY = 0, extraX = 0, extraY = 0;
    unsigned char pair = 0;
    ASSERT_EQ(m_doc.FindArrayPitch(group, box, 3, stepX, stepY, pair, extraX, extraY), 1);
    EXPECT_EQ(pair, 1);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group.front(), triangle);
    EXPECT_GT(stepX, 0.0);
    // The search leaves both curves, the added one included, for the caller to delete.
    for (CCompoundCurve* curve : group) {
        delete curve;
    }
}

TEST_F(ArrayNesting, SevenCellsInColumnOrderFillTwoColumnsAndOneCell) {
    m_card.m_Para.m_bDirPreference = 1;
    std::vector<CCompoundCurve*> group{Part(0, 0, 10, 5)};
    const CBox3D box = m_doc.GetCurvesExtents(group);
    // 4 columns of 20 mm and 3 rows of 10 mm fit the 70 x 25 sheet.
    m_doc.FillArray(group, box, 0, 7, 70.0, 25.0, 20.0, 10.0, 0.0, 0.0, 0.0, 0.0);
    // The group comes back empty, so the test has no curve of its own left to delete.
    EXPECT_TRUE(group.empty());
    const std::vector<std::pair<double, double>> expected{{0, 0},   {0, 10},  {0, 20}, {20, 0},
                                                          {20, 10}, {20, 20}, {40, 0}};
    EXPECT_EQ(Corners(), expected);
    // Each curve's m_iIndex must match its position in the document's list.
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_iIndex, i);
    }
}

TEST_F(ArrayNesting, AHalfColumnHoldsOnlyThePartOfAPair) {
    std::vector<CCompoundCurve*> group{Part(0, 0, 10, 5), Part(12, 0, 22, 5)};
    const CBox3D box = m_doc.GetCurvesExtents(group);
    // One pair column of 24 mm fits the 30 mm sheet; 8 mm are left and the part needs 6.
    m_doc.FillArray(group, box, 1, 0, 30.0, 5.0, 24.0, 10.0, 6.0, 100.0, 0.0, 0.0);
    const std::vector<std::pair<double, double>> expected{{0, 0}, {12, 0}, {24, 0}};
    EXPECT_EQ(Corners(), expected);
    // The cell count is 4 while the document holds three curves, so the two numbers differ when a
    // half column is used.
    EXPECT_EQ(g_nArrayCells, 4);
}

TEST_F(ArrayNesting, AnEmptyPartListLeavesTheJob) {
    CCompoundCurve* curve = Part(0, 0, 10, 10);
    curve->m_iIndex = m_doc.AppendCurve(curve);
    m_doc.ArrayParts();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0], curve);
    // The idle flag must read 1 even when there was nothing to nest.
    EXPECT_EQ(g_bNestIdle, 1);
}

TEST_F(ArrayNesting, ArrayJobFillsTheBinAndFreesThePart) {
    m_card.m_Para.m_bTotalSz_Max = 1;
    m_card.m_Para.m_dBinSize_len = 50.0;
    m_card.m_Para.m_dBinSize_width = 20.0;
    CCompoundCurve* part = Part(100, 100, 110, 105);
    part->m_iIndex = m_doc.AppendCurve(part);
    // The part is now both in the document and in the list of parts to nest, as the same pointer.
    m_doc.m_vecArrayParts.push_back(part);
    m_doc.ArrayParts();
    // int((50 - 10) / 12.2 + 1) = 4 columns, int((20 - 5) / 7.2 + 1) = 3 rows.
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 12);
    EXPECT_EQ(g_nArrayCells, 12);
    EXPECT_TRUE(m_doc.m_vecArrayParts.empty());
    EXPECT_EQ(g_bNestIdle, 1);
    // The part was drawn at (100, 100), but the first cell starts at the origin.
    const CBox3D first = m_doc.m_arrCurves[0]->GetBoundingRect(true);
    EXPECT_NEAR(first.m_dMinX, 0.0, 1e-9);
    EXPECT_NEAR(first.m_dMinY, 0.0, 1e-9);
}

TEST_F(ArrayNesting, MarkerFileAndFolderCleanUpStayInsideTheFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("ruviri_nested_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path folder = root / "NestedResults";
    const fs::path outside = root / "keep.txt";
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "KRVNest_0-1-1.dxf") << "x";
    std::ofstream(folder / "sub" / "inner.dxf") << "x";
    std::ofstream(outside) << "x";
    // The link leads back to the parent folder, where keep.txt lies. A clean-up that followed it
    // would delete that file; the link itself must go.
    fs::create_directory_symlink(root, folder / "link");
    EXPECT_TRUE(CRuviRIDoc::WriteNestMarkerFile(CString(folder.string().c_str()), false));
    EXPECT_TRUE(fs::exists(folder / "a.io"));
    // The flag picks the marker's name: false writes a.io, true writes a.oi.
    EXPECT_TRUE(CRuviRIDoc::WriteNestMarkerFile(CString(folder.string().c_str()), true));
    EXPECT_TRUE(fs::exists(folder / "a.oi"));
    // A folder that doesn't exist makes the write report failure.
    EXPECT_FALSE(CRuviRIDoc::WriteNestMarkerFile(CString((root / "missing").string().c_str()), false));
    EXPECT_TRUE(CRuviRIDoc::DeleteFolderFiles(CString(folder.string().c_str())));
    // Files in subfolders are deleted, but the subfolders themselves stay.
    EXPECT_TRUE(fs::exists(folder / "sub"));
    EXPECT_FALSE(fs::exists(folder / "sub" / "inner.dxf"));
    EXPECT_FALSE(fs::exists(folder / "a.io"));
    EXPECT_FALSE(fs::exists(folder / "link"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(CRuviRIDoc::DeleteFolderFiles(""));
    EXPECT_TRUE(fs::exists(outside));
    // The checks above are all EXPECTs, so a failed one still lets the test reach this removal.
    fs::remove_all(root);
}

}  // namespace
