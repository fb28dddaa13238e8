#pragma once
// Template shapes and scenes for the shape-matching tests: polygons drawn anti-aliased with sub-pixel
// vertices, so that the true pose of every placed shape is known exactly.
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace ruviri::halcon::test {

using Polygons = std::vector<std::vector<cv::Point2d>>;  // x = column, y = row

// An L-shaped part of 256 × 256 px with a square hole, its corner at (left, top).
inline Polygons LShape(double left, double top) {
    const std::vector<cv::Point2d> outline{{0, 0}, {110, 0}, {110, 146}, {256, 146}, {256, 256}, {0, 256}};
    const std::vector<cv::Point2d> hole{{30, 170}, {80, 170}, {80, 220}, {30, 220}};
    Polygons shape{outline, hole};
    for (auto& polygon : shape)
        for (auto& p : polygon)
            p += cv::Point2d(left, top);
    return shape;
}

// A calibration cross of two bars 24 px wide in a 256 × 256 box: the horizontal bar across the whole
// width at rows 100 .. 124, the vertical bar over all rows at columns 140 .. 164, so that the cross
// has no rotational symmetry. Its centre lines cross at (column 152, row 112) from (left, top).
inline Polygons CrossShape(double left, double top) {
    const std::vector<cv::Point2d> outline{{0, 100},   {140, 100}, {140, 0},   {164, 0},
                                           {164, 100}, {256, 100}, {256, 124}, {164, 124},
                                           {164, 256}, {140, 256}, {140, 124}, {0, 124}};
    Polygons shape{outline};
    for (auto& p : shape[0])
        p += cv::Point2d(left, top);
    return shape;
}

// The pose of a placed shape: the template point (refX, refY) goes to (x, y), turned by angle (radians,
// counter-clockwise on the screen).
struct Placement {
    double x = 0, y = 0, angle = 0;
};

inline cv::Point2d Place(const cv::Point2d& p, double refX, double refY, const Placement& at) {
    const double c = std::cos(at.angle), s = std::sin(at.angle);
    const double dx = p.x - refX, dy = p.y - refY;
    return {at.x + c * dx + s * dy, at.y - s * dx + c * dy};
}

inline Polygons Placed(const Polygons& shape, double refX, double refY, const Placement& at) {
    Polygons out = shape;
    for (auto& polygon : out)
        for (auto& p : polygon)
            p = Place(p, refX, refY, at);
    return out;
}

// Fills the polygons (even-odd, so a hole stays open) anti-aliased with 8 fractional bits.
inline void Fill(cv::Mat& picture, const Polygons& shape, int grey) {
    std::vector<std::vector<cv::Point>> fixedPoint;
    for (const auto& polygon : shape) {
        std::vector<cv::Point> points;
        for (const auto& p : polygon)
            points.emplace_back(static_cast<int>(std::lround(p.x * 256)),
                                static_cast<int>(std::lround(p.y * 256)));
        fixedPoint.push_back(points);
    }
    // Pixel centres at integers: OpenCV's fixed-point vertices address the same grid.
    cv::fillPoly(picture, fixedPoint, cv::Scalar(grey), cv::LINE_AA, 8);
}

// Gaussian noise of the given sigma added to the picture.
inline void AddNoise(cv::Mat& picture, double sigma, std::mt19937& random) {
    cv::Mat noise(picture.size(), CV_16S);
    cv::theRNG().state = random();
    cv::randn(noise, 0, sigma);
    cv::Mat wide;
    picture.convertTo(wide, CV_16S);
    wide += noise;
    wide.convertTo(picture, CV_8U);
}

// Clutter: discs, bars and triangles of random grey inside the rectangle.
inline void AddClutter(cv::Mat& picture, cv::Rect area, int count, std::mt19937& random) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        const cv::Point centre(area.x + static_cast<int>(u(random) * area.width),
                               area.y + static_cast<int>(u(random) * area.height));
        const int grey = 100 + static_cast<int>(u(random) * 140);
        const int size = 10 + static_cast<int>(u(random) * 40);
        switch (i % 3) {
            case 0:
                cv::circle(picture, centre, size, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
                break;
            case 1:
                cv::line(picture, centre, centre + cv::Point(size * 2, size / 2), cv::Scalar(grey), 6,
                         cv::LINE_AA);
                break;
            default: {
                const std::vector<cv::Point> triangle{centre, centre + cv::Point(size, 0),
                                                      centre + cv::Point(0, size)};
                cv::fillConvexPoly(picture, triangle, cv::Scalar(grey), cv::LINE_AA);
            }
        }
    }
}

}  // namespace ruviri::halcon::test
