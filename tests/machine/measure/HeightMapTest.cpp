// The height map: the grid, interpolation, outlier replacement, the range check and its files.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/LangTable.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/IniFile.h"
#include "platform/mfc/MessageBox.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

// A 3 x 3 grid at step 10 from (0, 0); heights row by row.
CHeightMap Grid(const double (&z)[3][3]) {
    CHeightMap map;
    map.m_Para.m_ixCount = map.m_Para.m_iyCount = 3;
    map.m_Para.m_dSizeX = map.m_Para.m_dSizeY = 20;
    map.Resize(3, 3);
    map.SetStep(10, 10);
    // The first index runs along x and the second along y, so z[1][2] is the height at (10, 20)
    // and each inner brace holds one x column. The step of 10 is the size 20 divided by the 2 gaps
    // between 3 points.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            map.SetPoint(i, j, CPoint3D(10.0 * i, 10.0 * j, z[i][j]));
    return map;
}

TEST(HeightMap, InterpolatesRelativeToTheFirstPoint) {
    const double z[3][3] = {{2, 4, 6}, {3, 5, 7}, {8, 8, 8}};
    const CHeightMap map = Grid(z);
    struct Case {
        double x, y, expected;
    };
    // Each expected value has the first point's height, 2, taken off. Outside the grid the slope
    // of the nearest cell carries on: along y = 0 the heights are 2, 3, 8, so x = -10 gives 2 - 1
    // = 1 and x = 30 gives 8 + 5 = 13.
    const Case cases[] = {
        {0, 0, 0},                            // the first point
        {10, 20, 7 - 2},                      // a grid point
        {20, 20, 8 - 2},                      // the far corner
        {5, 5, (2 + 4 + 3 + 5) / 4.0 - 2},    // a cell centre
        {15, 15, (5 + 7 + 8 + 8) / 4.0 - 2},  // another cell centre
        {-10, 0, 1 - 2},                      // before the grid: column 0 extrapolated
        {30, 0, 13 - 2},                      // beyond it: column 1 extrapolated
    };
    for (const Case& c : cases)
        EXPECT_NEAR(map.InterpolateZ(c.x, c.y), c.expected, 1e-12) << c.x << " " << c.y;
}

TEST(HeightMap, PointsOutsideTheGrid) {
    const double z[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    CHeightMap map = Grid(z);
    // Valid indices are 0 to 2, so 3 is the first one outside. The stored heights are all 1, which
    // tells the zero point returned here from a real grid point.
    const CPoint3D outside = map.GetPoint(3, 0);
    EXPECT_EQ(outside.m_dX, 0);
    EXPECT_EQ(outside.m_dY, 0);
    EXPECT_EQ(outside.m_dZ, 0);
    EXPECT_EQ(map.GetPoint(0, -1).m_dZ, 0);
    // A write outside the grid has to be dropped. All nine points are read back afterwards because
    // a wrong index could land on a neighbour: in a flat row-by-row store (0, 3) would be the
    // place of (1, 0).
    map.SetPoint(-1, 0, CPoint3D(5, 5, 9));
    map.SetPoint(0, 3, CPoint3D(5, 5, 9));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(map.GetPoint(i, j).m_dZ, 1);
    // An empty grid interpolates nothing.
    EXPECT_EQ(CHeightMap().InterpolateZ(5, 5), 0);
}

TEST(HeightMap, OutliersTakeTheirNeighboursHeightAndTheRangeIsChecked) {
    CHeightMap map;
    // The three points left unset have height 0, so the 10 at (1, 1) stands out and is replaced by
    // 0.
    map.Resize(2, 2);
    map.SetPoint(1, 1, CPoint3D(10, 10, 10));
    map.NormalizeHeights();
    EXPECT_EQ(map.GetPoint(1, 1).m_dZ, 0);

    std::vector<std::string> boxes;
    ruviri::SetMessageBoxHandler([&](const char* text, UINT, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    // The limit is inclusive: heights from 0 to 5.0 pass without a message, while 5.01 fails and
    // shows exactly one box. An empty map counts as in range.
    map.SetPoint(1, 1, CPoint3D(10, 10, 5.0));
    EXPECT_EQ(map.CheckHeightRange(), 1);
    map.SetPoint(1, 1, CPoint3D(10, 10, 5.01));
    EXPECT_EQ(map.CheckHeightRange(), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(CHeightMap().CheckHeightRange(), 1);
    // The handler holds a reference to the local list of boxes, so it must be taken out before the
    // test returns.
    ruviri::SetMessageBoxHandler(nullptr);
}

TEST(HeightMap, TheFileRoundTrip) {
    CHeightMap map;
    map.m_Para.m_StartXPos = 12.5;
    map.m_Para.m_StartYPos = -3;
    map.m_Para.m_ixCount = 3;
    map.m_Para.m_iyCount = 2;
    map.m_Para.m_dSizeX = 40;
    map.m_Para.m_dSizeY = 10;
    map.m_Para.m_bStartHeightMap = 1;
    map.m_Para.m_bDisplayHeightMap = 1;
    map.m_Para.m_bStartTemporaryHeightMap = 0;
    map.m_Para.m_bHeightMapMeasureMode = 1;
    map.m_Para.m_comboPort4HeightMode = 3;
    map.m_Para.m_dHeights = {{0, 0}, {0, 0}, {0, 0}};
    map.BuildGridFromRecord();
    // The point lies where the record puts index (2, 1): x = 12.5 + 2 * 40 / 2 = 52.5 and y = -3 +
    // 1 * 10 / 1 = 7. The height is set only in the grid, so finding 0.75 in the loaded record
    // shows that saving takes heights from the grid.
    map.SetPoint(2, 1, CPoint3D(52.5, 7, 0.75));
    map.SaveFile(true);

    CHeightMap loaded;
    loaded.LoadFile(true);
    EXPECT_EQ(loaded.m_Para.m_StartXPos, 12.5);
    EXPECT_EQ(loaded.m_Para.m_StartYPos, -3);
    EXPECT_EQ(loaded.m_Para.m_ixCount, 3);
    EXPECT_EQ(loaded.m_Para.m_iyCount, 2);
    EXPECT_EQ(loaded.m_Para.m_dSizeX, 40);
    EXPECT_EQ(loaded.m_Para.m_bStartHeightMap, 1);
    EXPECT_EQ(loaded.m_Para.m_bHeightMapMeasureMode, 1);
    EXPECT_EQ(loaded.m_Para.m_comboPort4HeightMode, 3);
    ASSERT_EQ(loaded.m_Para.m_dHeights.size(), 3u);
    EXPECT_EQ(loaded.m_Para.m_dHeights[2][1], 0.75);
    loaded.BuildGridFromRecord();
    EXPECT_EQ(loaded.GetPoint(2, 1).m_dX, 52.5);
    EXPECT_EQ(loaded.GetPoint(2, 1).m_dZ, 0.75);

    // Without the write-complete section the record is the defaults.
    CIniFile ini(HeightMapFilePath(true));
    // The whole file is read first so that writing it back loses only the deleted section. The
    // saved count 3 and start 12.5 are still there, yet loading must give 10 and 0.
    ASSERT_TRUE(ini.ReadFile());
    ini.DeleteKey("KRV_HEIGHTMAP");
    ASSERT_TRUE(ini.WriteFile());
    CHeightMap damaged;
    damaged.LoadFile(true);
    EXPECT_EQ(damaged.m_Para.m_ixCount, 10);
    EXPECT_EQ(damaged.m_Para.m_StartXPos, 0);
    EXPECT_EQ(damaged.m_Para.m_dHeights.size(), 10u);
    std::filesystem::remove(HeightMapFilePath(true).GetString());
}

class LiftClamp : public card_test::MotionFixture {};

// The height above the first point is added to the depth: 5 + (1 - 0) = 6. The depth is set to 5
// again before each later call, so the expected values share one starting point.
TEST_F(LiftClamp, CompensationAddsTheInterpolatedHeight) {
    const double z[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    CHeightMap main = Grid(z);
    main.m_Para.m_bStartHeightMap = 1;
    g_pHeightMap[0] = &main;
    double depth = 5;
    EXPECT_DOUBLE_EQ(card.ClampLiftTarget(0, depth, CPoint3D(10, 10, 0), 1), 6);
    // The local map when the main map says so.
    const double local[3][3] = {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}};
    CHeightMap other = Grid(local);
    g_pHeightMap[1] = &other;
    main.m_Para.m_bStartTemporaryHeightMap = 1;
    depth = 5;
    EXPECT_DOUBLE_EQ(card.ClampLiftTarget(0, depth, CPoint3D(10, 10, 0), 1), 7);
    // The main map's switch decides first: with it off nothing is added, although the local map is
    // still selected.
    main.m_Para.m_bStartHeightMap = 0;
    depth = 5;
    EXPECT_DOUBLE_EQ(card.ClampLiftTarget(0, depth, CPoint3D(10, 10, 0), 1), 5);
    // The global slots point at maps on this test's stack and must be emptied before those go out
    // of scope.
    g_pHeightMap[0] = g_pHeightMap[1] = nullptr;
}

}  // namespace
