#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "base/LangFormat.h"
#include "platform/camsim/CameraModel.h"
#include "vision/calibration/TopCameraCalibration.h"
#include "vision/calibration/ZoneCalibration.h"

namespace {

struct Lists {
    std::vector<CPoint3D*> found;
    std::vector<CDot*> input;
    ~Lists() {
        for (CPoint3D* p : found)
            delete p;
        for (CDot* d : input)
            delete d;
    }
};

// A square 0..10 given counter-clockwise and clockwise (y upward).
const cv::Point2f kSquareCcw[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// leftdown, leftup, rightup, rightdown: the order the zones keep.
const cv::Point2f kZoneOrder[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

}  // namespace

TEST(PointOrderingTest, QuadrilateralTest) {
    int e[4] = {7, 7, 7, 7};
    const auto& q = kSquareCcw;
    const auto& z = kZoneOrder;
    EXPECT_TRUE(IsPointInQuad(5, 5, q[0], q[1], q[2], q[3], e[0], e[1], e[2], e[3]));
    EXPECT_TRUE(IsPointInQuad(5, 5, z[0], z[1], z[2], z[3], e[0], e[1], e[2], e[3]));
    EXPECT_FALSE(IsPointInQuad(0, 0, q[0], q[1], q[2], q[3], e[0], e[1], e[2], e[3]));
    EXPECT_FALSE(IsPointInQuad(5, 0, z[0], z[1], z[2], z[3], e[0], e[1], e[2], e[3]));
    EXPECT_EQ(e[3], 0);  // on the bottom edge

    // In the zone order a negative value names the edge the point lies beyond.
    struct Case {
        int x, y;
        bool left, top, right, bottom;
    };
    const Case cases[] = {
        {-3, 5, true, false, false, false}, {13, 5, false, false, true, false},
        {5, 14, false, true, false, false}, {5, -2, false, false, false, true},
        {-1, 12, true, true, false, false}, {12, -4, false, false, true, true},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(IsPointInQuad(c.x, c.y, z[0], z[1], z[2], z[3], e[0], e[1], e[2], e[3]))
            << c.x << "," << c.y;
        EXPECT_EQ(e[0] < 0, c.left) << c.x << "," << c.y;
        EXPECT_EQ(e[1] < 0, c.top) << c.x << "," << c.y;
        EXPECT_EQ(e[2] < 0, c.right) << c.x << "," << c.y;
        EXPECT_EQ(e[3] < 0, c.bottom) << c.x << "," << c.y;
    }
    // The value is the truncated negative cross value: left edge (0,0)->(0,10), point (-3, 5).
    IsPointInQuad(-3, 5, z[0], z[1], z[2], z[3], e[0], e[1], e[2], e[3]);
    EXPECT_EQ(e[0], -30);

    std::vector<CPoint3D> points{{3, 1, 0}, {1, 3, 0}, {2, 2, 0}};
    std::sort(points.begin(), points.end(),
              [](const CPoint3D& a, const CPoint3D& b) { return ComparePointX(a, b); });
    EXPECT_EQ(points.front().m_dX, 1);
    std::sort(points.begin(), points.end(),
              [](const CPoint3D& a, const CPoint3D& b) { return ComparePointY(a, b); });
    EXPECT_EQ(points.front().m_dY, 1);
}

namespace {

constexpr int kColumns = 5, kRows = 4;
const cv::Size kPicture(6000, 4000);

// The marks of a 5 x 4 grid 100 mm apart as the simulated top camera sees them (picture
// coordinates, y upward), with their machine positions column by column.
void Photograph(const ruviri::camsim::PixelMap& view, Lists& lists) {
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            const cv::Point2d mm(800 + 100 * c, 450 + 100 * r);
            lists.input.push_back(new CDot(mm.x, mm.y, 0));
            const cv::Point2d px = view.ToPixel(mm);
            lists.found.push_back(new CPoint3D(px.x, kPicture.height - px.y, 0));
        }
}

}  // namespace

TEST(ZoneCalibrationTest, MapsThePhotographedGrid) {
    for (double k1 : {0.0, -0.12}) {
        SCOPED_TRACE(k1);
        ruviri::camsim::TopCameraModel model;
        model.heightMm = 1000;
        model.tiltXDeg = 3;
        model.tiltYDeg = -2;
        model.k1 = k1;
        const cv::Ptr<ruviri::camsim::PixelMap> view = model.View(kPicture);
        Lists lists;
        Photograph(*view, lists);
        std::vector<cv::Point2d> marks;
        for (const CPoint3D* p : lists.found)
            marks.emplace_back(p->m_dX, p->m_dY);
        // Found in any order.
        std::shuffle(lists.found.begin(), lists.found.end(), std::mt19937(5));

        CCameraCalidGrid grid;
        std::array<double, 9> perspective{};
        std::string message, detail;
        ASSERT_EQ(ComputeZoneCalibration(lists.found, lists.input, kColumns, kRows, grid, perspective,
                                         message, detail),
                  ZoneCalibrationResult::Success);
        EXPECT_EQ(message, "success!");
        EXPECT_TRUE(lists.found.empty());
        EXPECT_TRUE(lists.input.empty());
        ASSERT_EQ(grid.m_zones.size(), 4u);
        ASSERT_EQ(grid.m_zones[0].size(), 3u);
        // Sorted column by column: the first zone's left-down corner is the first mark.
        EXPECT_NEAR(grid.m_zones[0][0].m_pt_leftdown.x, marks[0].x, 1e-2);
        EXPECT_NEAR(grid.m_zones[0][0].m_pt_leftup.y, marks[1].y, 1e-2);

        for (std::size_t n = 0; n < marks.size(); ++n) {
            CPoint3D out;
            ASSERT_TRUE(PixelToMachine(grid, out, marks[n].x, marks[n].y));
            const double x = 800 + 100 * static_cast<int>(n / kRows),
                         y = 450 + 100 * static_cast<int>(n % kRows);
            EXPECT_NEAR(out.m_dX, x, 0.05);
            EXPECT_NEAR(out.m_dY, y, 0.05);
        }
        std::mt19937 random(17);
        std::uniform_real_distribution<double> mx(805, 1195), my(455, 745);
        double worst = 0;
        for (int n = 0; n < 200; ++n) {
            const cv::Point2d truth(mx(random), my(random));
            const cv::Point2d px = view->ToPixel(truth);
            CPoint3D out;
            ASSERT_TRUE(PixelToMachine(grid, out, px.x, kPicture.height - px.y));
            worst = std::max(worst, std::hypot(out.m_dX - truth.x, out.m_dY - truth.y));
        }
        EXPECT_LT(worst, 0.5);
    }
}

TEST(ZoneCalibrationTest, ZoneWalk) {
    ruviri::camsim::TopCameraModel model;
    model.heightMm = 1000;
    model.tiltXDeg = 4;
    const cv::Ptr<ruviri::camsim::PixelMap> view = model.View(kPicture);
    Lists lists;
    Photograph(*view, lists);
    const cv::Point2d first(lists.found[0]->m_dX, lists.found[0]->m_dY);
    const cv::Point2d second(lists.found[1]->m_dX, lists.found[1]->m_dY);
    CCameraCalidGrid grid;
    std::array<double, 9> perspective{};
    std::string message, detail;
    ASSERT_EQ(
        ComputeZoneCalibration(lists.found, lists.input, kColumns, kRows, grid, perspective, message, detail),
        ZoneCalibrationResult::Success);

    int i = -1, j = -1;
    // Left of the first column: the first column's zone.
    ASSERT_TRUE(FindZoneCell(grid, first.x - 300, (first.y + second.y) / 2, i, j));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
    // Every zone's centre is found from any first guess.
    for (int c = 0; c < kColumns - 1; ++c)
        for (int r = 0; r < kRows - 1; ++r) {
            const CCameraCalidPara& zone = grid.m_zones[c][r];
            const double x =
                (zone.m_pt_leftdown.x + zone.m_pt_leftup.x + zone.m_pt_rightup.x + zone.m_pt_rightdown.x) / 4;
            const double y =
                (zone.m_pt_leftdown.y + zone.m_pt_leftup.y + zone.m_pt_rightup.y + zone.m_pt_rightdown.y) / 4;
            ASSERT_TRUE(FindZoneCell(grid, x, y, i, j));
            EXPECT_EQ(i, c);
            EXPECT_EQ(j, r);
        }
    // Far outside the picture the walk ends in a corner zone.
    ASSERT_TRUE(FindZoneCell(grid, 1e7, 1e7, i, j));
    EXPECT_EQ(i, kColumns - 2);
    EXPECT_EQ(j, kRows - 2);

    // A point on a zone edge ends the walk in the zone it is tested in: an axis-aligned grid.
    CCameraCalidGrid square;
    square.m_icount_x = square.m_icount_y = 3;
    square.m_dsize_x = square.m_dsize_y = 20;
    square.m_zones.resize(2);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) {
            CCameraCalidPara zone;
            const float x = 10.0f * c, y = 10.0f * r;
            zone.m_pt_leftdown = {x, y};
            zone.m_pt_leftup = {x, y + 10};
            zone.m_pt_rightup = {x + 10, y + 10};
            zone.m_pt_rightdown = {x + 10, y};
            zone.m_perspective_mat = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
            square.m_zones[c].push_back(zone);
        }
    // x = 10 is on the first guess's left edge (column 1): the walk stops there.
    ASSERT_TRUE(FindZoneCell(square, 10, 5, i, j));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 0);

    // An empty grid finds nothing and maps nothing.
    CPoint3D out(5, 5, 5);
    EXPECT_FALSE(FindZoneCell(CCameraCalidGrid{}, 1, 1, i, j));
    EXPECT_FALSE(PixelToMachine(CCameraCalidGrid{}, out, 1, 1));
    EXPECT_EQ(out.m_dX, 0);
    EXPECT_EQ(out.m_dZ, 0);
    // A degenerate zone maps to the origin and says so.
    square.m_zones[0][0].m_perspective_mat = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(PixelToMachine(square, out, 5, 5));
    EXPECT_EQ(out.m_dX, 0);
    EXPECT_EQ(out.m_dY, 0);
    EXPECT_TRUE(PixelToMachine(square, out, 15, 15));
    EXPECT_NEAR(out.m_dX, 15, 1e-9);
}

TEST(ZoneCalibrationTest, RefusedGridsChangeNothing) {
    const auto grid2x2 = [](Lists& lists, int count) {
        for (int n = 0; n < count; ++n) {
            const int c = n / 2, r = n % 2;
            lists.found.push_back(new CPoint3D(100 + 1000 * c + 3 * r, 200 + 800 * r, 0));
            lists.input.push_back(new CDot(100.0 * c, 100.0 * r, 0));
        }
    };
    struct Case {
        const char* name;
        int found, input, nx, ny;
        ZoneCalibrationResult result;
        const char* message;
        const char* detail;
    };
    const Case cases[] = {
        {"missing point", 19, 20, 5, 4, ZoneCalibrationResult::CountMismatch, "failed,number is not matching",
         "find 19, input 20"},
        {"three points", 3, 3, 2, 2, ZoneCalibrationResult::TooFewPoints, "failed", ""},
        {"six as 4 x 2", 6, 6, 4, 2, ZoneCalibrationResult::ShapeMismatch, "failed", ""},
        {"one column", 4, 4, 1, 4, ZoneCalibrationResult::ShapeMismatch, "failed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists lists;
        grid2x2(lists, c.found);
        while (static_cast<int>(lists.input.size()) < c.input)
            lists.input.push_back(new CDot(0, 0, 0));
        CCameraCalidGrid grid;
        grid.m_icount_x = 7;
        std::array<double, 9> perspective{1, 2, 3, 4, 5, 6, 7, 8, 9};
        const auto before = perspective;
        std::string message, detail;
        EXPECT_EQ(
            ComputeZoneCalibration(lists.found, lists.input, c.nx, c.ny, grid, perspective, message, detail),
            c.result);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(static_cast<int>(lists.found.size()), c.found);
        EXPECT_EQ(grid.m_icount_x, 7);
        EXPECT_EQ(perspective, before);
    }

    // 2 x 2 gives one zone.
    {
        Lists lists;
        grid2x2(lists, 4);
        CCameraCalidGrid grid;
        std::array<double, 9> perspective{};
        std::string message, detail;
        ASSERT_EQ(ComputeZoneCalibration(lists.found, lists.input, 2, 2, grid, perspective, message, detail),
                  ZoneCalibrationResult::Success);
        ASSERT_EQ(grid.m_zones.size(), 1u);
        ASSERT_EQ(grid.m_zones[0].size(), 1u);
        CPoint3D out;
        ASSERT_TRUE(PixelToMachine(grid, out, 1103, 1000));
        EXPECT_NEAR(out.m_dX, 100, 1e-3);
        EXPECT_NEAR(out.m_dY, 100, 1e-3);
    }
    // Three collinear marks in one zone, and NaN found points: refused, lists kept.
    for (int fault = 0; fault < 2; ++fault) {
        Lists lists;
        for (int n = 0; n < 6; ++n) {
            const int c = n / 2, r = n % 2;
            lists.found.push_back(new CPoint3D(100 + 1000 * c, 200 + 800 * r, 0));
            lists.input.push_back(new CDot(100.0 * c, 100.0 * r, 0));
        }
        if (fault == 0) {
            // The first column's lower mark, this one and the upper mark of the second column
            // lie on one line.
            lists.found[2]->m_dX = 600;
            lists.found[2]->m_dY = 600;
        } else {
            lists.found[2]->m_dX = std::nan("");
        }
        CCameraCalidGrid grid;
        std::array<double, 9> perspective{};
        std::string message, detail;
        EXPECT_EQ(ComputeZoneCalibration(lists.found, lists.input, 3, 2, grid, perspective, message, detail),
                  ZoneCalibrationResult::ShapeMismatch)
            << fault;
        EXPECT_EQ(message, "failed");
        EXPECT_EQ(lists.found.size(), 6u);
        EXPECT_TRUE(grid.m_zones.empty());
    }
}

TEST(ZoneCalibrationTest, AdjustPreview) {
    EXPECT_EQ(RoundTableExtent(2460), 2500);
    EXPECT_EQ(RoundTableExtent(1549), 1500);
    EXPECT_EQ(AdjustPreviewRect(2460, 1550, kPicture), cv::Rect(0, 2400, 2500, 1600));
    EXPECT_EQ(AdjustPreviewRect(7000, 4500, kPicture), cv::Rect(0, 0, 6000, 4000));
    EXPECT_TRUE(AdjustPreviewRect(-10, 100, kPicture).empty());
    EXPECT_TRUE(AdjustPreviewRect(std::nan(""), 100, kPicture).empty());

    cv::Mat picture(400, 600, CV_8UC3, cv::Scalar(10, 20, 30));
    const std::array<double, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const cv::Mat preview = AdjustPreviewImage(picture, identity, 240, 150);
    EXPECT_EQ(preview.size(), cv::Size(200, 200));
    EXPECT_EQ(preview.type(), picture.type());
    EXPECT_EQ(preview.at<cv::Vec3b>(10, 10), cv::Vec3b(10, 20, 30));
    EXPECT_TRUE(AdjustPreviewImage(cv::Mat(), identity, 240, 150).empty());
}

TEST(ZoneCalibrationTest, AZoneWhoseMappingFoldsIsRefusedWithItsMessage) {
    struct Case {
        const char* name;
        std::vector<cv::Point2d> pixels;  // found, in the order the search gave them
        std::vector<cv::Point2d> mm;      // input, column by column
        bool refused;
    };
    const Case cases[] = {
        // The found marks are sorted into columns before they are paired: this bow-tie order of
        // the search is the sound zone that scales by 0.1.
        {"found in bow-tie order", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, {{0, 0}, {0, 10}, {10, 0}, {10, 10}},
         false},
        // The upper marks of the two columns given crosswise: the machine quadrilateral is a bow tie.
        {"input in bow-tie order", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
         true},
        // A square onto an arrow: no homography maps a convex zone onto a concave one without the
        // line at infinity passing through it, so its Jacobian changes sign inside the zone.
        {"folded inside", {{0, 0}, {0, 100}, {100, 0}, {100, 100}}, {{0, 0}, {0, 10}, {10, 0}, {3, 3}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists lists;
        for (const cv::Point2d& p : c.pixels)
            lists.found.push_back(new CPoint3D(p.x, p.y, 0));
        for (const cv::Point2d& m : c.mm)
            lists.input.push_back(new CDot(m.x, m.y, 0));
        CCameraCalidGrid grid;
        grid.m_icount_x = 7;
        std::array<double, 9> perspective{1, 2, 3, 4, 5, 6, 7, 8, 9};
        const auto before = perspective;
        std::string message, detail;
        const ZoneCalibrationResult result =
            ComputeZoneCalibration(lists.found, lists.input, 2, 2, grid, perspective, message, detail);
        if (c.refused) {
            EXPECT_EQ(result, ZoneCalibrationResult::FoldedZone);
            EXPECT_EQ(message, "failed,");
            EXPECT_EQ(detail, ruviri::FormatLangText(kZoneFoldsText, 1, 1).GetString());
            EXPECT_NE(detail.find("zone 1, 1"), std::string::npos) << detail;
            EXPECT_EQ(lists.found.size(), 4u);
            EXPECT_EQ(grid.m_icount_x, 7);
            EXPECT_TRUE(grid.m_zones.empty());
            EXPECT_EQ(perspective, before);
        } else {
            ASSERT_EQ(result, ZoneCalibrationResult::Success) << message << detail;
            CPoint3D out;
            ASSERT_TRUE(PixelToMachine(grid, out, 25, 75));
            EXPECT_NEAR(out.m_dX, 2.5, 1e-6);
            EXPECT_NEAR(out.m_dY, 7.5, 1e-6);
        }
    }
}
