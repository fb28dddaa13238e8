// Edge contours of the image tracer on drawn pictures with known outlines: accuracy of the contours and
// of the fitted shapes, the filters, the failures and bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <opencv2/imgproc.hpp>

#include "base/Log.h"
#include "vision/recognition/ImageTrace.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr double kPi = 3.14159265358979323846;

// The three shapes in rows and columns (y down), with their outlines as functions.
struct Shapes {
    cv::Point2d disc{150, 160};  // (column, row)
    double discRadius = 100;
    cv::Point2d rectangle{430, 175};
    double rectangleAngle = 25;  // degrees, counter-clockwise on the screen
    double halfLength1 = 120, halfLength2 = 80;
    cv::Point2d ellipse{590, 440};
    double radius1 = 150, radius2 = 90;
};

// Points on the true outlines, one pixel apart or closer.
std::vector<cv::Point2d> DiscOutline(const Shapes& s) {
    std::vector<cv::Point2d> points;
    for (int k = 0; k < 720; ++k)
        points.push_back(s.disc + s.discRadius * cv::Point2d(std::cos(k * kPi / 360), std::sin(k * kPi / 360)));
    return points;
}

std::vector<cv::Point2d> RectangleCorners(const Shapes& s) {
    const double a = s.rectangleAngle * kPi / 180;
    const cv::Point2d u(std::cos(a), -std::sin(a)), v(-std::sin(a), -std::cos(a));
    return {s.rectangle + u * s.halfLength1 + v * s.halfLength2, s.rectangle - u * s.halfLength1 + v * s.halfLength2,
            s.rectangle - u * s.halfLength1 - v * s.halfLength2, s.rectangle + u * s.halfLength1 - v * s.halfLength2};
}

std::vector<cv::Point2d> RectangleOutline(const Shapes& s) {
    const std::vector<cv::Point2d> corners = RectangleCorners(s);
    std::vector<cv::Point2d> points;
    for (int k = 0; k < 4; ++k)
        for (int t = 0; t < 400; ++t)
            points.push_back(corners[k] + (corners[(k + 1) % 4] - corners[k]) * (t / 400.0));
    return points;
}

std::vector<cv::Point2d> EllipseOutline(const Shapes& s) {
    std::vector<cv::Point2d> points;
    for (int k = 0; k < 1440; ++k) {
        const double t = k * kPi / 720;
        points.push_back(s.ellipse + cv::Point2d(s.radius1 * std::cos(t), s.radius2 * std::sin(t)));
    }
    return points;
}

// Bright shapes (220) on a dark background (20), drawn 4 times larger and reduced by area averaging,
// so that the outlines are anti-aliased. A pixel's centre is at its integer column and row.
cv::Mat DrawShapes(const Shapes& s, int channels = 1) {
    constexpr int kScale = 4, kShift = 4;
    cv::Mat big(kHeight * kScale, kWidth * kScale, CV_8UC1, cv::Scalar(20));
    auto fixed = [&](cv::Point2d p) {
        // Big-picture coordinates of a small-picture point, in 1/16 pixel.
        return cv::Point(int(std::lround(((p.x + 0.5) * kScale - 0.5) * (1 << kShift))),
                         int(std::lround(((p.y + 0.5) * kScale - 0.5) * (1 << kShift))));
    };
    cv::circle(big, fixed(s.disc), int(std::lround(s.discRadius * kScale * (1 << kShift))), cv::Scalar(220), -1,
               cv::LINE_8, kShift);
    std::vector<cv::Point> corners;
    for (const cv::Point2d& c : RectangleCorners(s))
        corners.push_back(fixed(c));
    cv::fillPoly(big, std::vector<std::vector<cv::Point>>{corners}, cv::Scalar(220), cv::LINE_8, kShift);
    cv::ellipse(big, fixed(s.ellipse),
                cv::Size(int(std::lround(s.radius1 * kScale * (1 << kShift))),
                         int(std::lround(s.radius2 * kScale * (1 << kShift)))),
                0, 0, 360, cv::Scalar(220), -1, cv::LINE_8, kShift);
    cv::Mat small;
    cv::resize(big, small, {kWidth, kHeight}, 0, 0, cv::INTER_AREA);
    if (channels == 3)
        cv::cvtColor(small, small, cv::COLOR_GRAY2BGR);
    return small;
}

PictureRecognitionParameters EdgeParameters(int width = kWidth, int height = kHeight) {
    PictureRecognitionParameters para;
    para.m_dCrop_Left = 0;
    para.m_dCrop_top = height;
    para.m_dCrop_width = width;
    para.m_dCrop_height = height;
    para.m_thread_value = 60;
    para.m_dalpha = 1.0;
    para.m_dUnionAdjacentContoursXld_MaxDistAbs = 5;
    para.m_bContour_close = true;
    para.m_dSelectContoursXld_maximum_extent = 20;
    para.m_dOffsetDis = 0;
    return para;
}

// The polyline's vertices back in rows and columns.
std::vector<cv::Point2d> PointsOf(const CPolyline* polyline, double height = kHeight) {
    std::vector<cv::Point2d> points;
    for (int i = 0; i < polyline->GetCount(); ++i) {
        const CPoint3D v = polyline->GetVertex(i);
        points.emplace_back(v.m_dX, height - v.m_dY);
    }
    // A closed polyline repeats its first vertex: left out, so that means are not pulled towards it.
    if (points.size() > 2 && cv::norm(points.front() - points.back()) < 1e-9)
        points.pop_back();
    return points;
}

double DistanceToPolygon(const cv::Point2d& p, const std::vector<cv::Point2d>& polygon) {
    double best = 1e300;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const cv::Point2d a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const cv::Point2d ab = b - a;
        const double t = ab.dot(ab) > 0 ? std::clamp((p - a).dot(ab) / ab.dot(ab), 0.0, 1.0) : 0;
        best = std::min(best, cv::norm(p - (a + ab * t)));
    }
    return best;
}

// Symmetric Hausdorff distance between a contour and a densely sampled outline.
double Hausdorff(const std::vector<cv::Point2d>& contour, const std::vector<cv::Point2d>& outline) {
    double worst = 0;
    for (const cv::Point2d& p : contour)
        worst = std::max(worst, DistanceToPolygon(p, outline));
    for (const cv::Point2d& q : outline)
        worst = std::max(worst, DistanceToPolygon(q, contour));
    return worst;
}

cv::Point2d Mean(const std::vector<cv::Point2d>& points) {
    cv::Point2d sum(0, 0);
    for (const cv::Point2d& p : points)
        sum += p;
    return sum / double(std::max<std::size_t>(1, points.size()));
}

// Which of the three shapes the contour belongs to: the one whose centre is nearest its mean.
int ShapeOf(const std::vector<cv::Point2d>& points, const Shapes& s) {
    const cv::Point2d m = Mean(points);
    const double d[3] = {cv::norm(m - s.disc), cv::norm(m - s.rectangle), cv::norm(m - s.ellipse)};
    return int(std::min_element(d, d + 3) - d);
}

std::string LogText() {
    std::ifstream file(ruviri::LogFilePath(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A tracer holding one marker polyline, to see whether the list was replaced.
struct MarkedTracer {
    CImageTrace trace;
    CPolyline* marker = new CPolyline;
    MarkedTracer() {
        marker->AddVertexXYZ(1, 2, 0);
        marker->AddVertexXYZ(3, 4, 0);
        trace.m_vecPolylines.push_back(marker);
    }
    bool Untouched() const { return trace.m_vecPolylines.size() == 1 && trace.m_vecPolylines.front() == marker; }
};

TEST(ImageTraceEdgesTest, ContoursFollowTheOutlinesWithinAPixel) {
    const Shapes shapes;
    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        CImageTrace trace;
        const PictureRecognitionParameters para = EdgeParameters();
        trace.ExtractLinesAndCircles(DrawShapes(shapes, channels), &para, false);
        ASSERT_EQ(trace.m_vecPolylines.size(), 3u);
        const std::vector<cv::Point2d> outlines[3] = {DiscOutline(shapes), RectangleOutline(shapes),
                                                      EllipseOutline(shapes)};
        bool seen[3] = {false, false, false};
        for (CPolyline* polyline : trace.m_vecPolylines) {
            EXPECT_TRUE(polyline->IsClosed());
            const std::vector<cv::Point2d> points = PointsOf(polyline);
            const int shape = ShapeOf(points, shapes);
            seen[shape] = true;
            EXPECT_LE(Hausdorff(points, outlines[shape]), 1.0) << "shape " << shape;
        }
        EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    }
}

TEST(ImageTraceEdgesTest, FittedShapesMatchTheDrawnOnes) {
    const Shapes shapes;
    const cv::Mat picture = DrawShapes(shapes);
    // Circle fits: the disc's centre and radius.
    {
        CImageTrace trace;
        PictureRecognitionParameters para = EdgeParameters();
        para.m_bSpecifyShape = true;
        para.m_iSpecifyShape = 0;
        trace.ExtractLinesAndCircles(picture, &para, false);
        ASSERT_EQ(trace.m_vecPolylines.size(), 3u);
        int discs = 0;
        for (CPolyline* polyline : trace.m_vecPolylines) {
            const std::vector<cv::Point2d> points = PointsOf(polyline);
            // Every contour becomes a circle: all vertices at one distance from their mean.
            const cv::Point2d centre = Mean(points);
            double low = 1e300, high = 0;
            for (const cv::Point2d& p : points) {
                low = std::min(low, cv::norm(p - centre));
                high = std::max(high, cv::norm(p - centre));
            }
            EXPECT_LT(high - low, 0.05);
            if (ShapeOf(points, shapes) == 0) {
                ++discs;
                EXPECT_LE(cv::norm(centre - shapes.disc), 0.3);
                EXPECT_NEAR((low + high) / 2, shapes.discRadius, 0.3);
            }
        }
        EXPECT_EQ(discs, 1);
    }
    // Rectangle fit: centre and angle of the turned rectangle.
    {
        CImageTrace trace;
        PictureRecognitionParameters para = EdgeParameters();
        para.m_bSpecifyShape = true;
        para.m_iSpecifyShape = 1;
        trace.ExtractLinesAndCircles(picture, &para, false);
        ASSERT_EQ(trace.m_vecPolylines.size(), 3u);
        int rectangles = 0;
        for (CPolyline* polyline : trace.m_vecPolylines) {
            std::vector<cv::Point2d> points = PointsOf(polyline);
            if (ShapeOf(points, shapes) != 1)
                continue;
            ++rectangles;
            ASSERT_EQ(points.size(), 4u);
            EXPECT_LE(cv::norm(Mean(points) - shapes.rectangle), 0.5);
            double best = 1e300;
            for (int k = 0; k < 4; ++k) {
                const cv::Point2d side = points[(k + 1) % 4] - points[k];
                double angle = std::atan2(-side.y, side.x) * 180 / kPi;
                angle = std::fmod(angle - shapes.rectangleAngle + 720.0 + 45.0, 90.0) - 45.0;
                best = std::min(best, std::fabs(angle));
            }
            EXPECT_LE(best, 0.5);
        }
        EXPECT_EQ(rectangles, 1);
    }
    // Ellipse fit: the two radii.
    {
        CImageTrace trace;
        PictureRecognitionParameters para = EdgeParameters();
        para.m_bSpecifyShape = true;
        para.m_iSpecifyShape = 2;
        trace.ExtractLinesAndCircles(picture, &para, false);
        ASSERT_EQ(trace.m_vecPolylines.size(), 3u);
        int ellipses = 0;
        for (CPolyline* polyline : trace.m_vecPolylines) {
            const std::vector<cv::Point2d> points = PointsOf(polyline);
            if (ShapeOf(points, shapes) != 2)
                continue;
            ++ellipses;
            double longest = 0, shortest = 1e300;
            const cv::Point2d centre = Mean(points);
            for (const cv::Point2d& p : points) {
                longest = std::max(longest, cv::norm(p - centre));
                shortest = std::min(shortest, cv::norm(p - centre));
            }
            EXPECT_NEAR(longest, shapes.radius1, 0.5);
            EXPECT_NEAR(shortest, shapes.radius2, 0.5);
        }
        EXPECT_EQ(ellipses, 1);
    }
}

}  // namespace
