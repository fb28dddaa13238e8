/*
 * Checks the top camera calibration from the planned grid of marks to the corrected picture. The
 * small cases use a linear mapping that can be worked out by hand. CalibrateAgainstModel joins the
 * steps: it plans a grid, lets a camera model turn the marks into pixels, runs the calibration on
 * them and measures in millimetres how far the whole-image homography and the zone matrices miss
 * the true positions. The remaining tests cover corner offsets, cropping, frame rotation and file
 * names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <random>

#include "platform/camsim/CameraModel.h"
#include "vision/calibration/TopCameraCalibration.h"

namespace {

// Owned point lists as the calibration panel hands them over.
struct PointLists {
    // Both lists own their objects. RunGridCalibration empties them on success and leaves them as
    // they are on refusal, so the destructor frees whatever is still listed.
    std::vector<CPoint3D*> found;
    std::vector<CDot*> grid;
    PointLists() = default;
    // A copy would hold the same pointers and delete them a second time.
    PointLists(const PointLists&) = delete;
    ~PointLists() {
        for (CPoint3D* p : found)
            delete p;
        for (CDot* d : grid)
            delete d;
    }
};

// A grid of columns x rows points with spacing 100 mm from (100, 100): the grid dots in the
// panel's order and the found points at pixel = 2 * mm + (10, 20), in the given order of indices.
void FillLinearGrid(PointLists& lists, int columns, int rows, const std::vector<int>& order = {}) {
    // Points run column by column, so index = column * rows + row. With 3 rows, index 4 is column
    // 1, row 1: (200, 200) mm at pixel (410, 420). A given order must hold valid indices; it
    // rearranges the found points while the grid dots stay in place.
    std::vector<cv::Point2d> pixels;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const double x = 100 + 100.0 * c, y = 100 + 100.0 * r;
            lists.grid.push_back(new CDot(x, y, 0));
            pixels.emplace_back(2 * x + 10, 2 * y + 20);
        }
    std::vector<int> indices = order;
    if (indices.empty()) {
        indices.resize(pixels.size());
        std::iota(indices.begin(), indices.end(), 0);
    }
    for (int i : indices)
        lists.found.push_back(new CPoint3D(pixels[i].x, pixels[i].y, 0));
}

// m is a 3 x 3 matrix stored row by row. Dividing by w is what makes the mapping perspective; with
// a last row of 0, 0, 1 it is 1 and the mapping is affine.
cv::Point2d Apply(const std::array<double, 9>& m, cv::Point2d p) {
    const double w = m[6] * p.x + m[7] * p.y + m[8];
    return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

TEST(TopCameraGridPlanTest, LinesAndDotsFollowTheSpacing) {
    CalibrationGridPlan plan;
    // The arguments are spacing, width, left edge, height and bottom edge. 30 / 10 + 1 gives 4
    // columns from x = 5 to 35, and 20 / 10 + 1 gives 3 rows from y = 7 to 27.
    ASSERT_TRUE(PlanCalibrationGrid(10, 30, 5, 20, 7, plan));
    EXPECT_EQ(plan.columns, 4);
    EXPECT_EQ(plan.rows, 3);
    ASSERT_EQ(plan.vertical.size(), 4u);
    ASSERT_EQ(plan.horizontal.size(), 3u);
    // Consecutive lines alternate: the second vertical line runs downwards.
    EXPECT_EQ(plan.vertical[0].from, cv::Point2d(5, 7));
    EXPECT_EQ(plan.vertical[0].to, cv::Point2d(5, 27));
    EXPECT_EQ(plan.vertical[1].from, cv::Point2d(15, 27));
    EXPECT_EQ(plan.vertical[1].to, cv::Point2d(15, 7));
    EXPECT_EQ(plan.horizontal[1].from, cv::Point2d(35, 17));
    EXPECT_EQ(plan.horizontal[1].to, cv::Point2d(5, 17));
    ASSERT_EQ(plan.dots.size(), 12u);
    // Dots go up one column and then start the next at its lower end; unlike the lines they do not
    // alternate in direction.
    const std::vector<cv::Point2d> firstDots{{5, 7}, {5, 17}, {5, 27}, {15, 7}};
    EXPECT_EQ(std::vector<cv::Point2d>(plan.dots.begin(), plan.dots.begin() + 4), firstDots);
    EXPECT_EQ(plan.dots.back(), cv::Point2d(35, 27));
}

TEST(TopCameraGridPlanTest, DegenerateGridsAreRefused) {
    CalibrationGridPlan plan;
    EXPECT_FALSE(PlanCalibrationGrid(10, 9, 0, 20, 0, plan));  // W below the spacing: one column
    EXPECT_FALSE(PlanCalibrationGrid(10, 30, 0, 5, 0, plan));  // one row
    EXPECT_FALSE(PlanCalibrationGrid(0, 30, 0, 20, 0, plan));
    EXPECT_FALSE(PlanCalibrationGrid(-5, 30, 0, 20, 0, plan));
    EXPECT_FALSE(PlanCalibrationGrid(1e-9, 1e9, 0, 1e9, 0, plan));  // absurd counts
    // NaN makes every ordered comparison false, so a test such as spacing <= 0 alone would let it
    // through.
    EXPECT_FALSE(PlanCalibrationGrid(std::nan(""), 30, 0, 20, 0, plan));
    EXPECT_TRUE(plan.dots.empty());
}

// Type 0 gets head 0 whatever is asked, type 1 may have head 1, and types 2 and 5 may have head 2.
// A head outside the allowed ones, such as 3 or -1, becomes 0.
TEST(TopCameraGridPlanTest, HeadFallsBackByMachineType) {
    const struct {
        int type, head, expected;
    } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 2, 0}, {2, 2, 2}, {5, 2, 2}, {2, 3, 0}, {1, -1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AllowedCalibrationHead(c.type, c.head), c.expected) << c.type << " " << c.head;
}

TEST(TopCameraGridCalibrationTest, TwelvePointsGiveThreeByTwoZones) {
    PointLists lists;
    FillLinearGrid(lists, 4, 3);
    CCameraCalidGrid grid;
    std::array<double, 9> homography{};
    std::string message;
    ASSERT_EQ(RunGridCalibration(lists.found, lists.grid, 4, 3, kTopCameraFlipUsb, grid, homography, message),
              GridCalibrationResult::Success);
    EXPECT_EQ(message, "success!");
    EXPECT_TRUE(lists.found.empty());
    EXPECT_TRUE(lists.grid.empty());
    EXPECT_EQ(grid.m_icount_x, 4);
    EXPECT_EQ(grid.m_icount_y, 3);
    // Start and size are in pixels: the first point, 100 mm, lies at 2 * 100 + 10 = 210 and 2 *
    // 100 + 20 = 220, and the grid spans 2 * 300 by 2 * 200.
    EXPECT_DOUBLE_EQ(grid.m_dstart_x, 210);
    EXPECT_DOUBLE_EQ(grid.m_dstart_y, 220);
    EXPECT_DOUBLE_EQ(grid.m_dsize_x, 600);
    EXPECT_DOUBLE_EQ(grid.m_dsize_y, 400);
    ASSERT_EQ(grid.m_zones.size(), 3u);
    for (const auto& row : grid.m_zones)
        ASSERT_EQ(row.size(), 2u);
    // Zone (1, 0): corners leftdown (1,0), leftup (1,1), rightup (2,1), rightdown (2,0).
    const CCameraCalidPara& zone = grid.m_zones[1][0];
    EXPECT_FLOAT_EQ(zone.m_pt_leftdown.x, 410);
    EXPECT_FLOAT_EQ(zone.m_pt_leftdown.y, 220);
    EXPECT_FLOAT_EQ(zone.m_pt_leftup.y, 420);
    EXPECT_FLOAT_EQ(zone.m_pt_rightup.x, 610);
    EXPECT_FLOAT_EQ(zone.m_pt_rightdown.y, 220);
    ASSERT_TRUE(zone.m_perspective_mat.has_value());
    // A zone matrix maps pixels to millimetres without a flip: (510 - 10) / 2 = 250 and (320 - 20)
    // / 2 = 150, the middle of the zone.
    const cv::Point2d mm = Apply(*zone.m_perspective_mat, {510, 320});
    EXPECT_NEAR(mm.x, 250, 1e-6);
    EXPECT_NEAR(mm.y, 150, 1e-6);
    // The whole-image homography works between flipped points.
    const cv::Point2d flipped = Apply(homography, {510, kTopCameraFlipUsb - 320});
    // x is not flipped. y goes in as flip - y and comes out the same way, so it has to be
    // subtracted from the flip value once more before it is a position in millimetres.
    EXPECT_NEAR(flipped.x, 250, 1e-6);
    EXPECT_NEAR(kTopCameraFlipUsb - flipped.y, 150, 1e-6);
}

TEST(TopCameraGridCalibrationTest, RefusalsChangeNothing) {
    // In order: 11 found points against 12 dots; three points, too few for a homography, which
    // needs four; 5 * 3 = 15 instead of 12; and a single row, where the product fits but no zone
    // can be formed.
    const struct {
        int points, gridPoints, columns, rows;
        GridCalibrationResult result;
        const char* message;
    } cases[] = {
        {11, 12, 4, 3, GridCalibrationResult::CountMismatch,
         "failed,number is not matchingfind 11, input 12"},
        {3, 3, 3, 1, GridCalibrationResult::TooFewPoints, "failed"},
        {12, 12, 5, 3, GridCalibrationResult::ShapeMismatch, "failed"},
        {12, 12, 12, 1, GridCalibrationResult::ShapeMismatch, "failed"},
    };
    for (const auto& c : cases) {
        PointLists lists;
        // Laid out as a single row in each case, since these refusals depend on the counts and not
        // on the positions.
        FillLinearGrid(lists, c.gridPoints, 1);
        while (static_cast<int>(lists.found.size()) > c.points) {
            delete lists.found.back();
            lists.found.pop_back();
        }
        CCameraCalidGrid grid;
        // Marker values, here and in the homography, that would show a write made before the
        // refusal.
        grid.m_icount_x = 77;
        std::array<double, 9> homography{1, 2, 3, 4, 5, 6, 7, 8, 9};
        const std::array<double, 9> before = homography;
        std::string message;
        EXPECT_EQ(RunGridCalibration(lists.found, lists.grid, c.columns, c.rows, kTopCameraFlipActiveX, grid,
                                     homography, message),
                  c.result);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(static_cast<int>(lists.found.size()), c.points);
        EXPECT_EQ(static_cast<int>(lists.grid.size()), c.gridPoints);
        EXPECT_EQ(grid.m_icount_x, 77);
        EXPECT_EQ(homography, before);
    }
}

TEST(TopCameraGridCalibrationTest, FoundOrderAndFlipDoNotChangeTheZones) {
    auto zonesOf = [](const std::vector<int>& order, double flip) {
        PointLists lists;
        FillLinearGrid(lists, 4, 3, order);
        CCameraCalidGrid grid;
        std::array<double, 9> homography{};
        std::string message;
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
        // so cannot stand in a function that returns one.
        EXPECT_EQ(RunGridCalibration(lists.found, lists.grid, 4, 3, flip, grid, homography, message),
                  GridCalibrationResult::Success);
        return grid;
    };
    const CCameraCalidGrid reference = zonesOf({}, kTopCameraFlipUsb);
    std::vector<int> shuffled(12);
    std::iota(shuffled.begin(), shuffled.end(), 0);
    std::mt19937 random(5);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const CCameraCalidGrid& other :
         {zonesOf(shuffled, kTopCameraFlipUsb), zonesOf({}, kTopCameraFlipActiveX)}) {
        // Has to stop the test on a difference, since the loops below index both grids by the
        // reference's size.
        ASSERT_EQ(other.m_zones.size(), reference.m_zones.size());
        for (std::size_t i = 0; i < reference.m_zones.size(); ++i)
            for (std::size_t k = 0; k < reference.m_zones[i].size(); ++k) {
                const auto& a = *reference.m_zones[i][k].m_perspective_mat;
                const auto& b = *other.m_zones[i][k].m_perspective_mat;
                for (int v = 0; v < 9; ++v)
                    EXPECT_NEAR(a[v], b[v], 1e-9);
            }
    }
}

// The whole calibration against a top camera whose true table-to-pixel mapping is known: a
// 5 x 4 grid of marks 100 mm apart, found as the cross-point search gives them (y upward).
struct Residuals {
    // While points are being added, rmsMm holds the sum of squared distances; it becomes the RMS
    // after the division and square root at the end.
    double rmsMm = 0, maxMm = 0;
};
// Errors at the marks used for the fit, and at other points for both ways of mapping. pxPerMm is
// the scale at the model's centre, used to turn millimetres into pixels.
struct CalibrationRun {
    Residuals marks, heldOutWhole, heldOutZones;
    double pxPerMm = 0;
};

// Both mappings are judged in table millimetres against the positions fed into the model. The plan
// has 5 columns from x = 800 to 1200 and 4 rows from y = 450 to 750, which makes 4 x 3 zones.
CalibrationRun CalibrateAgainstModel(const ruviri::camsim::TopCameraModel& model, double flip) {
    const cv::Size size(1920, 1080);
    cv::Ptr<ruviri::camsim::PixelMap> view = model.View(size);
    CalibrationGridPlan plan;
    EXPECT_TRUE(PlanCalibrationGrid(100, 400, 800, 300, 450, plan));
    PointLists lists;
    for (const cv::Point2d& dot : plan.dots) {
        lists.grid.push_back(new CDot(dot.x, dot.y, 0));
        const cv::Point2d px = view->ToPixel(dot);
        // Picture rows count downwards and the calibration wants y upwards, so row 300 of 1080
        // becomes 780. The two mappings below must turn y the same way before they use the result.
        lists.found.push_back(new CPoint3D(px.x, size.height - px.y, 0));
    }
    // Puts the found points out of step with the dots, so the calibration has to pair them by
    // position and not by index.
    std::reverse(lists.found.begin(), lists.found.end());
    CCameraCalidGrid grid;
    std::array<double, 9> homography{};
    std::string message;
    EXPECT_EQ(
        RunGridCalibration(lists.found, lists.grid, plan.columns, plan.rows, flip, grid, homography, message),
        GridCalibrationResult::Success);

    // Turns y upwards, applies the flip the homography was fitted with, and takes the flip off the
    // result again.
    auto whole = [&](cv::Point2d pixel) {
        const double yUp = size.height - pixel.y;
        const cv::Point2d out = Apply(homography, {pixel.x, flip - yUp});
        return cv::Point2d(out.x, flip - out.y);
    };
    // Uses the first zone that holds the point; >= 0 counts its edges as inside, so a point on a
    // shared edge is not lost. A point outside all zones gets a far-off position, which spoils the
    // residual visibly instead of dropping out of it.
    auto zones = [&](cv::Point2d pixel) {
        const cv::Point2d p(pixel.x, size.height - pixel.y);
        for (const auto& row : grid.m_zones)
            for (const CCameraCalidPara& zone : row) {
                std::vector<cv::Point2f> quad{{zone.m_pt_leftdown.x, zone.m_pt_leftdown.y},
                                              {zone.m_pt_leftup.x, zone.m_pt_leftup.y},
                                              {zone.m_pt_rightup.x, zone.m_pt_rightup.y},
                                              {zone.m_pt_rightdown.x, zone.m_pt_rightdown.y}};
                if (cv::pointPolygonTest(quad, cv::Point2f(p), false) >= 0)
                    return Apply(*zone.m_perspective_mat, p);
            }
        return cv::Point2d(1e9, 1e9);
    };
    auto accumulate = [](Residuals& r, double d, int& n) {
        r.rmsMm += d * d;
        r.maxMm = std::max(r.maxMm, d);
        ++n;
    };
    CalibrationRun run;
    run.pxPerMm = view->PixelsPerMm(model.centre);
    int n = 0;
    for (const cv::Point2d& dot : plan.dots)
        accumulate(run.marks, cv::norm(whole(view->ToPixel(dot)) - dot), n);
    run.marks.rmsMm = std::sqrt(run.marks.rmsMm / n);
    // 30 held-out points inside the grid, away from the marks.
    std::mt19937 random(11);
    // Stays 10 mm inside the grid. Zone edges are straight lines between marks, so under
    // distortion a point right at the outer border could fall outside all zones.
    std::uniform_real_distribution<double> x(810, 1190), y(460, 740);
    // Each Residuals has its own counter, because accumulate raises the one it is given.
    int held = 0, heldZones = 0;
    for (int i = 0; i < 30; ++i) {
        const cv::Point2d truth(x(random), y(random));
        const cv::Point2d pixel = view->ToPixel(truth);
        accumulate(run.heldOutWhole, cv::norm(whole(pixel) - truth), held);
        accumulate(run.heldOutZones, cv::norm(zones(pixel) - truth), heldZones);
    }
    run.heldOutWhole.rmsMm = std::sqrt(run.heldOutWhole.rmsMm / held);
    run.heldOutZones.rmsMm = std::sqrt(run.heldOutZones.rmsMm / heldZones);
    return run;
}

// Prints the figures for a reader of the test log; the limits are checked by the callers.
void Report(const char* what, const CalibrationRun& run) {
    auto line = [&](const char* name, const Residuals& r) {
        std::printf("%s %s: RMS %.4f mm (%.4f px), max %.4f mm (%.4f px)\n", what, name, r.rmsMm,
                    r.rmsMm * run.pxPerMm, r.maxMm, r.maxMm * run.pxPerMm);
    };
    line("marks, whole-image homography", run.marks);
    line("held-out, whole-image homography", run.heldOutWhole);
    line("held-out, zone matrices", run.heldOutZones);
}

TEST(TopCameraGridCalibrationTest, WholeImageHomographyHoldsWithoutDistortion) {
    ruviri::camsim::TopCameraModel model;
    // Without lens distortion a flat table seen at an angle is still mapped exactly by one
    // homography, so the tilt must not add to the error.
    model.heightMm = 1000;
    model.tiltXDeg = 3;
    model.tiltYDeg = -2;
    for (double flip : {kTopCameraFlipUsb, kTopCameraFlipActiveX}) {
        const CalibrationRun run = CalibrateAgainstModel(model, flip);
        Report("no distortion", run);
        // Half a pixel in table units; at 2 pixels per millimetre it would be 0.25 mm.
        const double halfPixelMm = 0.5 / run.pxPerMm;
        EXPECT_LT(run.marks.maxMm, halfPixelMm);
        EXPECT_LT(run.heldOutWhole.maxMm, halfPixelMm);
    }
}

TEST(TopCameraGridCalibrationTest, ZonesBeatTheWholeImageUnderRadialDistortion) {
    ruviri::camsim::TopCameraModel model;
    model.heightMm = 1000;
    // Radial distortion bends straight lines, which a single homography cannot follow. Over the
    // small area of one zone the bend is slighter, so the zone matrices must come out ahead.
    model.k1 = -0.12;
    model.k2 = 0.02;
    const CalibrationRun run = CalibrateAgainstModel(model, kTopCameraFlipUsb);
    Report("radial distortion", run);
    EXPECT_LT(run.heldOutZones.rmsMm, run.heldOutWhole.rmsMm);
    EXPECT_LT(run.heldOutZones.maxMm, run.heldOutWhole.maxMm);
}

TEST(TopCameraCorrectionTest, CornerOffsetsMoveTheirOwnCorner) {
    TopCameraCornerOffsets none;
    const auto identity = CornerStretchMatrix(100, 80, none);
    EXPECT_LT(cv::norm(identity - cv::Mat::eye(3, 3, CV_64F)), 1e-9);

    TopCameraCornerOffsets rightTop;
    rightTop.m_iRightTop_x = 10;
    const auto targets = CornerStretchTargets(100, 80, rightTop);
    // The order is left top, right top, right bottom, left bottom. Corners are pixel positions, so
    // a 100 x 80 picture ends at (99, 79) and an offset of 10 gives 109.
    EXPECT_EQ(targets[0], cv::Point2f(0, 0));
    EXPECT_EQ(targets[1], cv::Point2f(109, 0));
    EXPECT_EQ(targets[2], cv::Point2f(99, 79));
    EXPECT_EQ(targets[3], cv::Point2f(0, 79));

    // The numbers fill the fields in declaration order, which by the results below is y before x,
    // except for the left bottom corner, where x comes first. Positive offsets push a corner
    // outwards.
    TopCameraCornerOffsets all{1, 2, 3, 4, 5, 6, 7, 8};
    const auto moved = CornerStretchTargets(100, 80, all);
    EXPECT_EQ(moved[0], cv::Point2f(-2, -1));   // x - LeftTop_x, y - LeftTop_y
    EXPECT_EQ(moved[1], cv::Point2f(103, -3));  // x + RightTop_x, y - RightTop_y
    EXPECT_EQ(moved[2], cv::Point2f(107, 86));  // x + RightBottom_x, y + RightBottom_y
    EXPECT_EQ(moved[3], cv::Point2f(-5, 85));   // x - LeftBottom_x, y + LeftBottom_y
}

TEST(TopCameraCorrectionTest, IdentityGivesTheBottomLeftPartUnchanged) {
    cv::Mat image(120, 160, CV_8UC3);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    const std::array<double, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The crop is measured from the lower edge: with 120 rows and a height of 70 it starts at row
    // 50. An exact match also shows that the identity matrix brings in no blur from interpolation.
    const cv::Mat corrected = CorrectTopCameraImage(image, identity, 100, 70, {});
    ASSERT_EQ(corrected.size(), cv::Size(100, 70));
    EXPECT_EQ(cv::norm(corrected, image(cv::Rect(0, 50, 100, 70)), cv::NORM_INF), 0.0);
    // Nothing to correct, or no part left: an empty picture.
    EXPECT_TRUE(CorrectTopCameraImage(cv::Mat(), identity, 100, 70, {}).empty());
    EXPECT_TRUE(CorrectTopCameraImage(image, identity, 0, 70, {}).empty());
    // A crop beyond the picture keeps the picture's own size.
    EXPECT_EQ(CorrectTopCameraImage(image, identity, 1e6, 1e6, {}).size(), image.size());
}

TEST(TopCameraFrameTest, RotationsAndChecks) {
    cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar(0, 0, 0));
    frame.at<cv::Vec3b>(0, 0) = {9, 9, 9};  // top-left marker
    // The second argument counts quarter turns clockwise. cv::Size gives width first while at()
    // takes the row first, so (0, 1079) is the right end of the top row.
    const cv::Mat quarter = RotateUsbFrame(frame, 1);
    EXPECT_EQ(quarter.size(), cv::Size(1080, 1920));
    EXPECT_EQ(quarter.at<cv::Vec3b>(0, 1079), cv::Vec3b(9, 9, 9));  // clockwise: top-left to top-right
    EXPECT_EQ(RotateUsbFrame(frame, 3).at<cv::Vec3b>(1919, 0), cv::Vec3b(9, 9, 9));
    EXPECT_EQ(RotateUsbFrame(frame, 2).at<cv::Vec3b>(1079, 1919), cv::Vec3b(9, 9, 9));
    EXPECT_EQ(RotateUsbFrame(frame, 0).size(), frame.size());
    // One pixel that is not black is enough; an empty picture, on the other hand, counts as all
    // zero.
    EXPECT_FALSE(IsAllZeroFrame(frame));
    EXPECT_TRUE(IsAllZeroFrame(cv::Mat::zeros(10, 10, CV_8UC3)));
    EXPECT_TRUE(IsAllZeroFrame(cv::Mat()));
    // Even a turn by 0 degrees gives a picture one pixel larger in both directions, so callers
    // cannot count on the input size.
    EXPECT_EQ(RotateImageByAngle(frame, 0, false).size(), cv::Size(1921, 1081));
    // The result has the size asked for although the frame is 16:9 and the target square.
    EXPECT_EQ(FitFrameIntoSize(frame, 400, 400).size(), cv::Size(400, 400));
}

TEST(TopCameraFrameTest, SaveNamesGetJpg) {
    // The name is left alone if it ends in the letters jpg in either case, with or without a dot
    // before them; otherwise .jpg is added behind what is there, so a.png becomes a.png.jpg.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"/tmp/a", "/tmp/a.jpg"},   {"/tmp/a.JPG", "/tmp/a.JPG"},     {"/tmp/b.jPg", "/tmp/b.jPg"},
                 {"/tmp/ajpg", "/tmp/ajpg"}, {"/tmp/a.png", "/tmp/a.png.jpg"}, {"", ".jpg"}};
    for (const auto& c : cases)
        EXPECT_EQ(WithJpgExtension(c.in), c.out);
}

}  // namespace
