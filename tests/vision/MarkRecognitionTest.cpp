#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "vision/halcon/ShapeTemplate.h"

namespace {

constexpr int kShift = 4;  // sub-pixel bits of OpenCV's anti-aliased drawing
constexpr double kScale = 1 << kShift;

cv::Point Fixed(cv::Point2d p) {
    return {static_cast<int>(std::lround(p.x * kScale)), static_cast<int>(std::lround(p.y * kScale))};
}

// Draws a shape of nominal radius r (circle radius, half a square's side, a cross's arm) at a
// sub-pixel centre, anti-aliased. Pixel centres are at integer coordinates.
void DrawShape(cv::Mat& frame, int shape, cv::Point2d c, double r, cv::Scalar colour) {
    if (shape == 1) {
        // Exact pixel coverage of the axis-aligned square (pixel c spans c - 0.5 .. c + 0.5).
        const auto overlap = [](double lo, double hi, int c) {
            return std::max(0.0, std::min(hi, c + 0.5) - std::max(lo, c - 0.5));
        };
        for (int row = 0; row < frame.rows; ++row) {
            const double oy = overlap(c.y - r, c.y + r, row);
            if (oy <= 0)
                continue;
            for (int col = 0; col < frame.cols; ++col) {
                const double k = oy * overlap(c.x - r, c.x + r, col);
                if (k <= 0)
                    continue;
                for (int ch = 0; ch < frame.channels(); ++ch) {
                    uchar& v = frame.ptr<uchar>(row)[col * frame.channels() + ch];
                    v = cv::saturate_cast<uchar>(v * (1 - k) + colour[ch] * k);
                }
            }
        }
        return;
    }
    if (shape == 0) {
        cv::circle(frame, Fixed(c), static_cast<int>(std::lround(r * kScale)), colour, cv::FILLED,
                   cv::LINE_AA, kShift);
        return;
    }
    std::vector<cv::Point2d> corners;
    {
        const double a = r / 10;  // half the bar width
        corners = {{c.x - a, c.y - r}, {c.x + a, c.y - r}, {c.x + a, c.y - a}, {c.x + r, c.y - a},
                   {c.x + r, c.y + a}, {c.x + a, c.y + a}, {c.x + a, c.y + r}, {c.x - a, c.y + r},
                   {c.x - a, c.y + a}, {c.x - r, c.y + a}, {c.x - r, c.y - a}, {c.x - a, c.y - a}};
    }
    std::vector<cv::Point> fixed;
    for (const cv::Point2d& p : corners)
        fixed.push_back(Fixed(p));
    cv::fillPoly(frame, std::vector<std::vector<cv::Point>>{fixed}, colour, cv::LINE_AA, kShift);
}

cv::Mat Frame(int size, int shape, cv::Point2d c, double r, bool colour = false) {
    cv::Mat frame(size, size, colour ? CV_8UC3 : CV_8UC1, cv::Scalar::all(230));
    DrawShape(frame, shape, c, r, cv::Scalar::all(30));
    return frame;
}

enum class Disturbance { None, Noise, Blur, HalfExposure, DoubleExposure };

cv::Mat Disturb(const cv::Mat& frame, Disturbance d, std::mt19937& rng) {
    cv::Mat f;
    frame.convertTo(f, CV_32F);
    switch (d) {
        case Disturbance::None:
            break;
        case Disturbance::Noise: {
            cv::Mat noise(f.size(), f.type());
            cv::randn(noise, 0, 5);
            (void)rng;
            f += noise;
            break;
        }
        case Disturbance::Blur:
            cv::GaussianBlur(f, f, cv::Size(), 1.5);
            break;
        case Disturbance::HalfExposure:
            f *= 0.5;
            break;
        case Disturbance::DoubleExposure:
            f *= 2.0;
            break;
    }
    cv::Mat out;
    f.convertTo(out, CV_8U);
    return out;
}

struct Figures {
    double maxError = 0, meanError = 0;
    int misses = 0;
};

Figures Measure(int shape, int r, Disturbance d, int count = 100) {
    std::mt19937 rng(1234 + shape * 100 + r);
    std::uniform_real_distribution<double> jitter(-5, 5);
    cv::theRNG().state = 99;
    const int size = 3 * r + 60;
    Figures f;
    double sum = 0;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const cv::Point2d truth(size / 2.0 + jitter(rng), size / 2.0 + jitter(rng));
        const cv::Mat frame = Disturb(Frame(size, shape, truth, r), d, rng);
        double x = 0, y = 0, radius = 0;
        if (!CShapeTemplate::FindSingleMark(frame, r, 128, x, y, radius, 0.65, shape, false)) {
            ++f.misses;
            continue;
        }
        const double e = std::hypot(x - truth.x, y - truth.y);
        f.maxError = std::max(f.maxError, e);
        sum += e;
        ++found;
    }
    f.meanError = found ? sum / found : 0;
    return f;
}

TEST(MarkRecognition, SingleMarkAccuracyOnCleanFrames) {
    const char* names[] = {"circle", "square", "cross"};
    for (int shape = 0; shape < 3; ++shape) {
        // A square's smallest enclosing circle rests on its four corner pixels only, so its centre
        // moves in half-pixel steps per axis: up to 0.71 px from the truth, about 0.38 on average.
        const double maxAllowed[] = {0.6, 0.75, 0.8}, meanAllowed[] = {0.25, 0.45, 0.35};
        for (int r : {20, 30, 50, 80}) {
            const Figures f = Measure(shape, r, Disturbance::None);
            std::cout << names[shape] << " r " << r << ": max " << f.maxError << " mean " << f.meanError
                      << " misses " << f.misses << "\n";
            EXPECT_EQ(f.misses, 0) << names[shape] << " r " << r;
            EXPECT_LE(f.maxError, maxAllowed[shape]) << names[shape] << " r " << r;
            EXPECT_LE(f.meanError, meanAllowed[shape]) << names[shape] << " r " << r;
        }
    }
}

// Figures under disturbances are reported, with a loose bound only against gross failure.
TEST(MarkRecognition, SingleMarkFiguresUnderDisturbances) {
    const char* shapes[] = {"circle", "square", "cross"};
    const std::pair<Disturbance, const char*> cases[] = {{Disturbance::Noise, "noise sigma 5"},
                                                         {Disturbance::Blur, "blur sigma 1.5"},
                                                         {Disturbance::HalfExposure, "exposure halved"},
                                                         {Disturbance::DoubleExposure, "exposure doubled"}};
    for (const auto& [d, name] : cases) {
        for (int shape = 0; shape < 3; ++shape) {
            for (int r : {20, 50}) {
                const Figures f = Measure(shape, r, d, 30);
                std::cout << name << ", " << shapes[shape] << " r " << r << ": max " << f.maxError << " mean "
                          << f.meanError << " misses " << f.misses << "\n";
                EXPECT_LT(f.meanError, 2.0) << name << " " << shapes[shape] << " r " << r;
            }
        }
    }
}

TEST(MarkRecognition, RatioOutsideItsRangeCountsAs065) {
    // A circle of radius 17.5 passes the area test of q 0.65 (from 816 px) but not of q 0.9.
    const cv::Mat frame = Frame(200, 0, {100.3, 99.6}, 17.5);
    for (double q : {1.5, 0.0, -1.0, 0.65}) {
        double x = 0, y = 0, radius = 0;
        EXPECT_TRUE(CShapeTemplate::FindSingleMark(frame, 20, 128, x, y, radius, q, 0, false)) << q;
    }
    double x = 0, y = 0, radius = 0;
    EXPECT_FALSE(CShapeTemplate::FindSingleMark(frame, 20, 128, x, y, radius, 0.9, 0, false));
}

TEST(MarkRecognition, FinalSizeTestAcceptsRadii13To30point77ForR20) {
    // The area test alone passes 816 to 1932 px; a circle's radius then 16.1 to 24.8.
    const struct {
        double radius;
        bool found;
    } rows[] = {{12.0, false}, {16.5, true}, {20, true}, {23.5, true}, {26.5, false}};
    for (const auto& row : rows) {
        const cv::Mat frame = Frame(200, 0, {100, 100}, row.radius);
        double x = 0, y = 0, radius = -1;
        EXPECT_EQ(CShapeTemplate::FindSingleMark(frame, 20, 128, x, y, radius, 0.65, 0, false), row.found)
            << row.radius;
        if (row.found) {
            EXPECT_GE(radius, 13.0);
            EXPECT_LE(radius, 30.77);
        }
    }
}

TEST(MarkRecognition, TwoCirclesSingleFalseTwoMarkTrue) {
    cv::Mat frame(200, 300, CV_8UC3, cv::Scalar::all(230));
    DrawShape(frame, 0, {80.25, 100.5}, 20, cv::Scalar::all(30));
    DrawShape(frame, 0, {210.75, 90.25}, 20, cv::Scalar::all(30));
    double x = -7, y = -7, radius = -7;
    EXPECT_FALSE(CShapeTemplate::FindSingleMark(frame, 20, 128, x, y, radius, 0.65, 0, false));
    EXPECT_EQ(x, -7);
    std::vector<CPoint3D> centres{CPoint3D(1, 1, 1)};
    ASSERT_TRUE(CShapeTemplate::FindTwoCircleMarks(frame, 20, 128, centres, radius, 0.65, 0, false));
    ASSERT_EQ(centres.size(), 2u);
    if (centres[0].m_dX > centres[1].m_dX)
        std::swap(centres[0], centres[1]);
    EXPECT_NEAR(centres[0].m_dX, 80.25, 0.6);
    EXPECT_NEAR(centres[0].m_dY, 100.5, 0.6);
    EXPECT_NEAR(centres[1].m_dX, 210.75, 0.6);
    EXPECT_NEAR(centres[1].m_dY, 90.25, 0.6);
    EXPECT_NEAR(radius, 20.5, 1.0);
    // One circle: the list stays untouched.
    const cv::Mat one = Frame(200, 0, {100, 100}, 20, true);
    centres = {CPoint3D(1, 1, 1)};
    EXPECT_FALSE(CShapeTemplate::FindTwoCircleMarks(one, 20, 128, centres, radius, 0.65, 0, false));
    EXPECT_EQ(centres.size(), 1u);
}

TEST(MarkRecognition, CrossAmongCandidatesKeepsTheOneWithinAreaRSquared) {
    // A cross and a solid disc of the same outer radius: only the cross's area is at most r * r.
    cv::Mat frame(200, 320, CV_8UC1, cv::Scalar::all(230));
    DrawShape(frame, 2, {80.5, 100.25}, 30, cv::Scalar::all(30));
    DrawShape(frame, 0, {230, 100}, 30, cv::Scalar::all(30));
    double x = 0, y = 0, radius = 0;
    ASSERT_TRUE(CShapeTemplate::FindSingleMark(frame, 30, 128, x, y, radius, 0.65, 2, false));
    EXPECT_NEAR(x, 80.5, 0.8);
    EXPECT_NEAR(y, 100.25, 0.8);
}

TEST(MarkRecognition, DarkAndBrightSettings) {
    const cv::Mat dark = Frame(200, 0, {100, 100}, 20);
    cv::Mat bright(200, 200, CV_8UC1, cv::Scalar::all(30));
    DrawShape(bright, 0, {100, 100}, 20, cv::Scalar::all(230));
    double x = 0, y = 0, radius = 0;
    EXPECT_TRUE(CShapeTemplate::FindSingleMark(dark, 20, 128, x, y, radius, 0.65, 0, false));
    EXPECT_FALSE(CShapeTemplate::FindSingleMark(dark, 20, 128, x, y, radius, 0.65, 0, true));
    EXPECT_TRUE(CShapeTemplate::FindSingleMark(bright, 20, 128, x, y, radius, 0.65, 0, true));
    EXPECT_FALSE(CShapeTemplate::FindSingleMark(bright, 20, 128, x, y, radius, 0.65, 0, false));
    // No image at all: false, nothing thrown.
    EXPECT_FALSE(CShapeTemplate::FindSingleMark(cv::Mat(), 20, 128, x, y, radius, 0.65, 0, false));
}

// --- Dark area edge point ---------------------------------------------------------------------

// A frame dark left of a sub-pixel column, light right of it (exact pixel coverage).
cv::Mat EdgeFrame(int w, int h, double edgeColumn) {
    cv::Mat frame(h, w, CV_8UC3);
    for (int col = 0; col < w; ++col) {
        const double dark = std::clamp(edgeColumn - (col - 0.5), 0.0, 1.0);
        frame.col(col).setTo(cv::Scalar::all(220 * (1 - dark) + 25 * dark));
    }
    return frame;
}

TEST(DarkAreaEdge, EdgeAtSubPixelColumnWithin075) {
    for (double edge : {150.3, 200.5, 250.75, 301.1}) {
        const cv::Mat frame = EdgeFrame(480, 360, edge);
        double x = 0, y = 0;
        ASSERT_TRUE(CShapeTemplate::FindDarkAreaEdgePoint(frame, 100, x, y, false, 0)) << edge;
        // The pixel centre at column c covers c - 0.5 .. c + 0.5: the boundary of the dark pixels
        // lies at the pixel edge nearest the true crossing.
        EXPECT_NEAR(x, edge, 0.75) << edge;
        EXPECT_NEAR(y, 180, 2.0) << edge;
    }
}

TEST(DarkAreaEdge, SmallAreaIgnoredLeftAndRightAreas) {
    cv::Mat frame(300, 400, CV_8UC1, cv::Scalar::all(220));
    cv::rectangle(frame, cv::Rect(150, 100, 40, 40), cv::Scalar(20), cv::FILLED);  // too small
    double x = 0, y = 0;
    EXPECT_FALSE(CShapeTemplate::FindDarkAreaEdgePoint(frame, 100, x, y, false, 0));

    cv::Mat two(300, 400, CV_8UC1, cv::Scalar::all(220));
    cv::rectangle(two, cv::Rect(0, 0, 120, 300), cv::Scalar(20), cv::FILLED);
    cv::rectangle(two, cv::Rect(280, 0, 120, 300), cv::Scalar(20), cv::FILLED);
    ASSERT_TRUE(CShapeTemplate::FindDarkAreaEdgePoint(two, 100, x, y, false, 1));
    EXPECT_NEAR(x, 280, 1.0);
    ASSERT_TRUE(CShapeTemplate::FindDarkAreaEdgePoint(two, 100, x, y, false, 0));
    EXPECT_NEAR(x, 120, 1.0);
    // Combinations outside the table find nothing.
    EXPECT_FALSE(CShapeTemplate::FindDarkAreaEdgePoint(two, 100, x, y, true, 0));
    EXPECT_FALSE(CShapeTemplate::FindDarkAreaEdgePoint(two, 100, x, y, false, 3));
}

TEST(DarkAreaEdge, ASingleAreaIsTakenWhateverTheSide) {
    // One search direction serves both edges of a sheet corner: with one dark area the side
    // chooses nothing.
    cv::Mat top(300, 400, CV_8UC1, cv::Scalar::all(220));
    cv::rectangle(top, cv::Rect(0, 0, 400, 150), cv::Scalar(20), cv::FILLED);
    cv::Mat right(300, 400, CV_8UC1, cv::Scalar::all(220));
    cv::rectangle(right, cv::Rect(200, 0, 200, 300), cv::Scalar(20), cv::FILLED);
    for (int side : {0, 1, 2, 3}) {
        double x = 0, y = 0;
        ASSERT_TRUE(CShapeTemplate::FindDarkAreaEdgePoint(top, 100, x, y, true, side)) << side;
        EXPECT_NEAR(y, 150, 1.0) << side;
        ASSERT_TRUE(CShapeTemplate::FindDarkAreaEdgePoint(right, 100, x, y, false, side)) << side;
        EXPECT_NEAR(x, 200, 1.0) << side;
    }
}

TEST(DarkAreaEdge, VerticalPassWhenRowCrossingsHugTheBorder) {
    // Dark top half: the outline crosses the middle row only near the left and right borders.
    cv::Mat frame(300, 400, CV_8UC1, cv::Scalar::all(220));
    cv::rectangle(frame, cv::Rect(0, 0, 400, 150), cv::Scalar(20), cv::FILLED);
    double x = 0, y = 0;
    ASSERT_TRUE(CShapeTemplate::FindDarkAreaEdgePoint(frame, 100, x, y, true, 2));
    EXPECT_NEAR(y, 150, 1.0);
    EXPECT_NEAR(x, 200, 1.5);
}

TEST(DarkAreaEdge, NearCrossingsGiveTheirMidpointFarOnesTheFirst) {
    // Dark everywhere but a light slot from the top past the middle row: the middle row crosses
    // the outline at the slot's two sides (the crossings at the picture border are left out).
    for (int gap : {3, 30}) {
        cv::Mat frame(301, 400, CV_8UC1, cv::Scalar::all(20));
        cv::rectangle(frame, cv::Rect(280, 0, gap, 200), cv::Scalar(220), cv::FILLED);
        double x = 0, y = 0;
        ASSERT_TRUE(CShapeTemplate::FindDarkAreaEdgePoint(frame, 100, x, y, false, 0)) << gap;
        if (gap == 3)
            EXPECT_NEAR(x, 279.5 + gap / 2.0, 1.0);
        else
            EXPECT_TRUE(std::abs(x - 279.5) < 1.0 || std::abs(x - 309.5) < 1.0) << x;
    }
}

}  // namespace
