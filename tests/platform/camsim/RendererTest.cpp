/*
 * Draws black shapes on a white table and measures them back from the rendered float picture,
 * mostly to about two hundredths of a pixel. A rendering test builds a scene, asks a camera model
 * for its map from table millimetres to pixels, renders through that map and compares the result
 * with where the same map puts the shape. The helpers turn a picture into darkness, so that blank
 * table weighs nothing and sums and moments belong to the mark alone. Other tests call the
 * rasteriser and the exposure step directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <random>

#include "platform/camsim/CameraModel.h"
#include "platform/camsim/Renderer.h"
#include "platform/camsim/Scene.h"

namespace {

using namespace ruviri::camsim;

constexpr double kPi = 3.14159265358979323846;

// Darkness (table minus picture) of the blue channel inside a window, as a float image.
cv::Mat Darkness(const cv::Mat& reflectance, cv::Rect window, double table = 255) {
    std::vector<cv::Mat> channels;
    cv::split(reflectance(window), channels);
    cv::Mat dark = table - channels[0];
    return dark;
}

// Weights each pixel by its darkness and adds the window's corner to return to picture
// coordinates, where whole numbers are pixel centres. The window must hold some darkness, since
// m00 is the divisor.
cv::Point2d Centroid(const cv::Mat& reflectance, cv::Rect window) {
    const cv::Moments m = cv::moments(Darkness(reflectance, window));
    return {window.x + m.m10 / m.m00, window.y + m.m01 / m.m00};
}

// Area centroid of a polygon.
cv::Point2d PolygonCentroid(const std::vector<cv::Point2d>& p) {
    // Shoelace sums: a ends up as twice the signed area, so the usual divisor of six areas is 3 *
    // a. For the unit square a is 2 and cx is 3, which gives 3 / 6 = 0.5. The sign cancels, so
    // either winding works, but an outline without area would divide by zero.
    double a = 0, cx = 0, cy = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const cv::Point2d& u = p[i];
        const cv::Point2d& v = p[(i + 1) % p.size()];
        const double cross = u.x * v.y - v.x * u.y;
        a += cross;
        cx += (u.x + v.x) * cross;
        cy += (u.y + v.y) * cross;
    }
    return {cx / (3 * a), cy / (3 * a)};
}

Scene WhiteTable() {
    Scene scene;
    scene.tableColor = {255, 255, 255};
    return scene;
}

TEST(RendererTest, DiscCentroidIsWhereTheHeadCameraPutsIt) {
    HeadCameraModel model;
    model.width = 256;
    model.height = 256;
    const HeadPose pose{100, 200, 0};
    const auto map = model.View(pose);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> offset(-1.0, 1.0);  // mm: +-20 px
    double worst = 0;
    for (int i = 0; i < 200; ++i) {
        Scene scene = WhiteTable();
        const cv::Point2d centre{100 + offset(rng), 200 + offset(rng)};
        scene.AddMark(MarkShape::Circle, centre, 4.0, {0, 0, 0});  // radius 40 px
        const cv::Mat picture = RenderReflectance(scene, *map);
        const cv::Point2d truth = map->ToPixel(centre);
        const cv::Rect window(static_cast<int>(truth.x) - 50, static_cast<int>(truth.y) - 50, 100, 100);
        const cv::Point2d found = Centroid(picture, window);
        worst = std::max(worst, std::hypot(found.x - truth.x, found.y - truth.y));
        // The area is the disc's: no size bias.
        EXPECT_NEAR(cv::sum(Darkness(picture, window))[0] / 255, kPi * 40 * 40, 0.5);
    }
    EXPECT_LT(worst, 0.02);
}

TEST(RendererTest, SquareEdgesAreWhereTheScenePutsThem) {
    HeadCameraModel model;
    model.width = 200;
    model.height = 200;
    // Without the mount's rotation the sides run along rows and columns, as the edge scans below
    // need.
    model.mountRotation = 0;
    const auto map = model.View({0, 0, 0});
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> offset(-0.5, 0.5);
    for (int i = 0; i < 50; ++i) {
        Scene scene = WhiteTable();
        const cv::Point2d centre{offset(rng), offset(rng)};
        scene.AddMark(MarkShape::Square, centre, 3.0, {0, 0, 0});  // 60 px
        const cv::Mat picture = RenderReflectance(scene, *map);
        const cv::Mat dark = Darkness(picture, {0, 0, 200, 200}) / 255;
        const cv::Point2d c = map->ToPixel(centre);
        const double left = c.x - 30, right = c.x + 30, top = c.y - 30, bottom = c.y + 30;
        const int row = static_cast<int>(c.y), col = static_cast<int>(c.x);
        int first = 0;
        while (dark.at<float>(row, first) <= 0)
            ++first;
        int last = 199;
        while (dark.at<float>(row, last) <= 0)
            --last;
        // Pixel i spans i - 0.5 to i + 0.5, and its coverage tells how far the square reaches into
        // it. A left edge at 69.7 covers 0.8 of pixel 70, and 70 + 0.5 - 0.8 is 69.7 again. The
        // right edge is measured from the pixel's other border.
        EXPECT_NEAR(first + 0.5 - dark.at<float>(row, first), left, 0.02);
        EXPECT_NEAR(last - 0.5 + dark.at<float>(row, last), right, 0.02);
        int firstRow = 0;
        while (dark.at<float>(firstRow, col) <= 0)
            ++firstRow;
        int lastRow = 199;
        while (dark.at<float>(lastRow, col) <= 0)
            --lastRow;
        EXPECT_NEAR(firstRow + 0.5 - dark.at<float>(firstRow, col), top, 0.02);
        EXPECT_NEAR(lastRow - 0.5 + dark.at<float>(lastRow, col), bottom, 0.02);
    }
}

TEST(RendererTest, DiscThroughTheTopCameraHomography) {
    TopCameraModel model;
    model.tiltXDeg = 4;
    model.tiltYDeg = -3;
    const cv::Size size(640, 480);
    const auto map = model.View(size);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> offset(-20, 20);
    const double radiusMm = 40 / map->PixelsPerMm(model.centre);
    double worst = 0;
    for (int i = 0; i < 200; ++i) {
        Scene scene = WhiteTable();
        const cv::Point2d centre = model.centre + cv::Point2d(offset(rng), offset(rng));
        scene.AddMark(MarkShape::Circle, centre, 2 * radiusMm, {0, 0, 0});
        const cv::Mat picture = RenderReflectance(scene, *map);
        // The truth: the centroid of the disc's outline mapped through the camera.
        std::vector<cv::Point2d> outline;
        // Under a tilt the centroid of the disc's image is not the image of its centre, so
        // ToPixel(centre) would be the wrong reference. With 4000 points the chords stay within
        // about 0.00001 px of the curve.
        for (int k = 0; k < 4000; ++k) {
            const double a = 2 * kPi * k / 4000;
            outline.push_back(map->ToPixel(centre + radiusMm * cv::Point2d(std::cos(a), std::sin(a))));
        }
        const cv::Point2d truth = PolygonCentroid(outline);
        const cv::Rect window(static_cast<int>(truth.x) - 55, static_cast<int>(truth.y) - 55, 110, 110);
        const cv::Point2d found = Centroid(picture, window);
        worst = std::max(worst, std::hypot(found.x - truth.x, found.y - truth.y));
    }
    EXPECT_LT(worst, 0.02);
}

TEST(RendererTest, BarCoverageSumsToItsWidth) {
    // Straight from the rasteriser and through a scene, at fractional positions.
    for (double x0 : {10.0, 10.25, 10.5, 10.731, 11.999}) {
        // A fractional shift only moves coverage between the two end columns, so the row sum stays
        // 40. Row 15 lies clear of the bar's top and bottom edges.
        const cv::Mat cov = Coverage({{{x0, 5}, {x0 + 40, 5}, {x0 + 40, 25}, {x0, 25}}}, {80, 30});
        EXPECT_NEAR(cv::sum(cov.row(15))[0], 40, 0.02) << x0;
    }
    HeadCameraModel model;
    model.width = 160;
    model.height = 64;
    model.mountRotation = 0;
    const auto map = model.View({0, 0, 0});
    for (double x : {0.0, 0.013, 0.0271, 0.04}) {
        Scene scene = WhiteTable();
        scene.AddPolygon({{x - 1, -1}, {x + 1, -1}, {x + 1, 1}, {x - 1, 1}}, {0, 0, 0});  // 40 x 40 px
        const cv::Mat picture = RenderReflectance(scene, *map);
        const cv::Mat dark = Darkness(picture, {0, 0, 160, 64}) / 255;
        EXPECT_NEAR(cv::sum(dark.row(32))[0], 40, 0.02) << x;
    }
}

TEST(RendererTest, ShapesLeavingThePictureAreClippedRight) {
    // A square half outside on every side covers exactly its inside part.
    const cv::Mat cov =
        Coverage({{{-10.5, -10.5}, {20.25, -10.5}, {20.25, 20.25}, {-10.5, 20.25}}}, {10, 10});
    EXPECT_NEAR(cv::sum(cov)[0], 100, 1e-6);
    // The raster begins at -0.5, half a pixel before the centre of column 0, so 4.5 + 0.5 = 5
    // columns remain. Rows 2 and 6 are half covered and rows 3 to 5 fully, which makes 4.
    const cv::Mat part = Coverage({{{-3, 2}, {4.5, 2}, {4.5, 6}, {-3, 6}}}, {10, 10});
    EXPECT_NEAR(cv::sum(part)[0], 5.0 * 4, 1e-6);  // columns -2.5 .. 5 of the raster, inside 0 .. 5
}

TEST(RendererTest, ExposureAndGainScaleGreyValues) {
    EXPECT_DOUBLE_EQ(ExposureFactor(3000, 10), 1.0);
    EXPECT_NEAR(ExposureFactor(6000, 10), 2.0, 1e-12);
    // Gain acts in decibels above 10: 10^(6/20) is about 1.9953.
    EXPECT_NEAR(ExposureFactor(3000, 16), 1.995, 1e-3);
    cv::Mat p(4, 4, CV_32FC3, cv::Scalar(200, 200, 200));
    Exposure e;
    e.exposureUs = 6000;
    e.noiseSigma = 0;
    ApplyExposure(p, e);
    EXPECT_FLOAT_EQ(p.at<cv::Vec3f>(0, 0)[0], 255);  // saturates
}

TEST(RendererTest, QrModulesJoinWithoutSeams) {
    HeadCameraModel model;
    model.width = 400;
    model.height = 400;
    model.mountRotation = 0;
    Scene scene = WhiteTable();
    std::string message;
    // At 20 px per mm, 0.025 mm is half a pixel, which puts the module edges on pixel borders
    // instead of pixel centres.
    ASSERT_TRUE(scene.AddQrCode("RUVIRI-123", {0.025, -0.025}, 0.4, 0, -1, message))
        << message;  // 8 px modules on pixel borders
    const cv::Mat picture = RenderReflectance(scene, *model.View({0, 0, 0}));
    // Every pixel is either paper or print: the module edges fall on pixel borders here.
    cv::Mat blue;
    cv::extractChannel(picture, blue, 0);
    int between = 0;
    for (int r = 0; r < blue.rows; ++r)
        for (int c = 0; c < blue.cols; ++c) {
            const float v = blue.at<float>(r, c);
            // Print counts up to 16 and paper from 249 on; a seam between two dark modules would
            // leave a grey in between.
            if (v > 16 && v < 249)
                ++between;
        }
    EXPECT_EQ(between, 0);
}

}  // namespace
