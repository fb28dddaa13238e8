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
#include "platform/halcon/CallRecorder.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/ImageTraceEdges.h"

namespace {

// Draws a disc, a turned rectangle and an ellipse of known geometry, runs
// CImageTrace::ExtractLinesAndCircles on them and measures how far the resulting polylines lie
// from the calculated outlines. Polylines come back with y upwards, so PointsOf turns them into
// columns and rows before anything is measured, and ShapeOf then decides which drawn shape a
// contour is compared with. Tests on bad input start from a tracer that already holds a marker
// polyline, which tells a list left alone from one replaced by an empty result. Failures inside
// the extraction are looked up in the log file, and the operator calls are observed through a
// recorder callback.
constexpr int kWidth = 800, kHeight = 600;
constexpr double kPi = 3.14159265358979323846;

// The three shapes in rows and columns (y down), with their outlines as functions.
struct Shapes {
    // The sizes keep the shapes apart and inside the 800 x 600 picture: the disc covers columns 50
    // to 250, the rectangle about 287 to 573 in rows 52 to 298, the ellipse columns 440 to 740 in
    // rows 350 to 530. The gaps stay well above the union distance of 10 pixels, so contours of
    // different shapes are not joined.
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
    // Half-degree steps on a radius of 100 put neighbouring points about 0.87 pixel apart.
    for (int k = 0; k < 720; ++k)
        points.push_back(s.disc +
                         s.discRadius * cv::Point2d(std::cos(k * kPi / 360), std::sin(k * kPi / 360)));
    return points;
}

// The unit vectors u and v run along the long and the short side, with y down: for 25 degrees u is
// about (0.91, -0.42), to the right and up on the screen. The corners are listed in order round
// the outline, as RectangleOutline and cv::fillPoly join neighbours in the list; another order
// would make the sides cross.
std::vector<cv::Point2d> RectangleCorners(const Shapes& s) {
    const double a = s.rectangleAngle * kPi / 180;
    const cv::Point2d u(std::cos(a), -std::sin(a)), v(-std::sin(a), -std::cos(a));
    return {s.rectangle + u * s.halfLength1 + v * s.halfLength2,
            s.rectangle - u * s.halfLength1 + v * s.halfLength2,
            s.rectangle - u * s.halfLength1 - v * s.halfLength2,
            s.rectangle + u * s.halfLength1 - v * s.halfLength2};
}

std::vector<cv::Point2d> RectangleOutline(const Shapes& s) {
    const std::vector<cv::Point2d> corners = RectangleCorners(s);
    std::vector<cv::Point2d> points;
    // The steps are 240 / 400 = 0.6 pixel on the long sides and 160 / 400 = 0.4 on the short ones.
    // A side stops one step before its end, since the next side starts with that corner.
    for (int k = 0; k < 4; ++k)
        for (int t = 0; t < 400; ++t)
            points.push_back(corners[k] + (corners[(k + 1) % 4] - corners[k]) * (t / 400.0));
    return points;
}

std::vector<cv::Point2d> EllipseOutline(const Shapes& s) {
    std::vector<cv::Point2d> points;
    for (int k = 0; k < 1440; ++k) {
        // Quarter-degree steps of the parameter: neighbouring points are at most 150 * pi / 720,
        // about 0.65 pixel, apart.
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
    // The halves convert between pixel centres of the two sizes: small pixel 150 covers big pixels
    // 600 to 603, whose middle is 601.5 = 150.5 * 4 - 0.5. Without them the drawn shapes would be
    // shifted by 1.5 big pixels, about 0.4 small ones, more than the 0.3 allowed for the fitted
    // circle's centre.
    auto fixed = [&](cv::Point2d p) {
        // Big-picture coordinates of a small-picture point, in 1/16 pixel.
        return cv::Point(int(std::lround(((p.x + 0.5) * kScale - 0.5) * (1 << kShift))),
                         int(std::lround(((p.y + 0.5) * kScale - 0.5) * (1 << kShift))));
    };
    // With a shift, OpenCV reads the radius in the same fixed-point units as the centre, so 100
    // pixels become 100 * 4 * 16 = 6400.
    cv::circle(big, fixed(s.disc), int(std::lround(s.discRadius * kScale * (1 << kShift))), cv::Scalar(220),
               -1, cv::LINE_8, kShift);
    std::vector<cv::Point> corners;
    for (const cv::Point2d& c : RectangleCorners(s))
        corners.push_back(fixed(c));
    cv::fillPoly(big, std::vector<std::vector<cv::Point>>{corners}, cv::Scalar(220), cv::LINE_8, kShift);
    cv::ellipse(big, fixed(s.ellipse),
                cv::Size(int(std::lround(s.radius1 * kScale * (1 << kShift))),
                         int(std::lround(s.radius2 * kScale * (1 << kShift)))),
                0, 0, 360, cv::Scalar(220), -1, cv::LINE_8, kShift);
    cv::Mat small;
    // Averages 4 x 4 big pixels into one, so a pixel cut by an outline gets a grey between 20 and
    // 220 according to the share covered. That grey carries the position of the edge inside the
    // pixel, which the tight bounds of the fit test depend on.
    cv::resize(big, small, {kWidth, kHeight}, 0, 0, cv::INTER_AREA);
    if (channels == 3)
        cv::cvtColor(small, small, cv::COLOR_GRAY2BGR);
    return small;
}

// Parameters that crop to the whole picture and leave shape fitting unset. A test on a picture of
// another size has to pass that size, or set the crop itself.
PictureRecognitionParameters EdgeParameters(int width = kWidth, int height = kHeight) {
    PictureRecognitionParameters para;
    para.m_dCrop_Left = 0;
    // The crop's top is measured with y upwards, so the picture's height stands for row 0.
    para.m_dCrop_top = height;
    para.m_dCrop_width = width;
    para.m_dCrop_height = height;
    para.m_thread_value = 60;
    para.m_dalpha = 1.0;
    // The extraction works with multiples of this distance: 5 gives a union distance of 10 and a
    // shortest contour length of 20, as the tests further down check.
    para.m_dUnionAdjacentContoursXld_MaxDistAbs = 5;
    para.m_bContour_close = true;
    // Despite its name this acts as a lower bound: contours with a smaller outer radius are
    // dropped unless the selections are skipped.
    para.m_dSelectContoursXld_maximum_extent = 20;
    // No offset, as an offset would move the contours away from the outlines they are measured
    // against.
    para.m_dOffsetDis = 0;
    return para;
}

// The polyline's vertices back in rows and columns.
std::vector<cv::Point2d> PointsOf(const CPolyline* polyline, double height = kHeight) {
    // Undoes the flip of the y axis with row = height - y, so the height has to be that of the
    // traced picture and not of the crop.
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

// Takes the smallest distance from p to the polygon's sides, with the last point joined to the
// first. That closing side counts even if the points came from an open polyline. An empty polygon
// gives 1e300, so a comparison with a bound fails instead of passing unnoticed.
double DistanceToPolygon(const cv::Point2d& p, const std::vector<cv::Point2d>& polygon) {
    double best = 1e300;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const cv::Point2d a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const cv::Point2d ab = b - a;
        // The projection of p is clamped to the ends of the side. Two equal neighbouring points
        // have no direction, and t = 0 then measures to the point itself instead of dividing zero
        // by zero.
        const double t = ab.dot(ab) > 0 ? std::clamp((p - a).dot(ab) / ab.dot(ab), 0.0, 1.0) : 0;
        best = std::min(best, cv::norm(p - (a + ab * t)));
    }
    return best;
}

// Symmetric Hausdorff distance between a contour and a densely sampled outline.
double Hausdorff(const std::vector<cv::Point2d>& contour, const std::vector<cv::Point2d>& outline) {
    // Both directions are needed. From contour to outline alone, a contour that covers just a part
    // of the shape would pass; from outline to contour alone, one with a stray spike would.
    double worst = 0;
    for (const cv::Point2d& p : contour)
        worst = std::max(worst, DistanceToPolygon(p, outline));
    for (const cv::Point2d& q : outline)
        worst = std::max(worst, DistanceToPolygon(q, contour));
    return worst;
}

// The mean of the vertices, not of the area: it matches a shape's centre only where the vertices
// are spread evenly round it. No points give (0, 0), as the divisor is kept at 1 or more.
cv::Point2d Mean(const std::vector<cv::Point2d>& points) {
    cv::Point2d sum(0, 0);
    for (const cv::Point2d& p : points)
        sum += p;
    return sum / double(std::max<std::size_t>(1, points.size()));
}

// Which of the three shapes the contour belongs to: the one whose centre is nearest its mean.
int ShapeOf(const std::vector<cv::Point2d>& points, const Shapes& s) {
    // The result 0, 1 or 2 stands for disc, rectangle and ellipse, the order used by the outline
    // and seen arrays and by the values of m_iSpecifyShape in the fit test. The nearest shape is
    // returned however far away it is, so callers still have to check the distance.
    const cv::Point2d m = Mean(points);
    const double d[3] = {cv::norm(m - s.disc), cv::norm(m - s.rectangle), cv::norm(m - s.ellipse)};
    return int(std::min_element(d, d + 3) - d);
}

// Reads the log from its start on each call, so entries of earlier steps may be in the text as
// well; callers search it for one message. A file that cannot be opened gives an empty text.
std::string LogText() {
    std::ifstream file(ruviri::LogFilePath(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A tracer holding one marker polyline, to see whether the list was replaced.
struct MarkedTracer {
    // The struct itself does not delete the marker after handing the pointer to the tracer's list.
    CImageTrace trace;
    CPolyline* marker = new CPolyline;
    MarkedTracer() {
        marker->AddVertexXYZ(1, 2, 0);
        marker->AddVertexXYZ(3, 4, 0);
        trace.m_vecPolylines.push_back(marker);
    }
    // Compares the address and does not read through the marker, which may no longer be in the
    // list.
    bool Untouched() const {
        return trace.m_vecPolylines.size() == 1 && trace.m_vecPolylines.front() == marker;
    }
};

TEST(ImageTraceEdgesTest, ContoursFollowTheOutlinesWithinAPixel) {
    const Shapes shapes;
    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        CImageTrace trace;
        const PictureRecognitionParameters para = EdgeParameters();
        // The last argument false leaves the selections on; the filter test passes true to skip
        // them.
        trace.ExtractLinesAndCircles(DrawShapes(shapes, channels), &para, false);
        ASSERT_EQ(trace.m_vecPolylines.size(), 3u);
        const std::vector<cv::Point2d> outlines[3] = {DiscOutline(shapes), RectangleOutline(shapes),
                                                      EllipseOutline(shapes)};
        bool seen[3] = {false, false, false};
        for (CPolyline* polyline : trace.m_vecPolylines) {
            EXPECT_TRUE(polyline->IsClosed());
            const std::vector<cv::Point2d> points = PointsOf(polyline);
            const int shape = ShapeOf(points, shapes);
            // Three polylines and three flags that must all be set mean one contour for each
            // shape; without the flags, two contours on one shape would pass.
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
        // 0 asks for circles, 1 for rectangles and 2 for ellipses. The fit is applied to whatever
        // contours were found, so the number of polylines stays three in all three runs, and just
        // the one matching shape is compared with its drawn size.
        para.m_iSpecifyShape = 0;
        trace.ExtractLinesAndCircles(picture, &para, false);
        ASSERT_EQ(trace.m_vecPolylines.size(), 3u);
        int discs = 0;
        for (CPolyline* polyline : trace.m_vecPolylines) {
            const std::vector<cv::Point2d> points = PointsOf(polyline);
            // Every contour becomes a circle: all vertices at one distance from their mean.
            const cv::Point2d centre = Mean(points);
            // The smallest and the largest distance from the mean: a spread under 0.05 pixel shows
            // that the vertices lie on a circle, and the middle of the two serves as its radius.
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
            // Four corners, because PointsOf has removed the repeated closing vertex; the side
            // loop below relies on this count for its wrap-around.
            ASSERT_EQ(points.size(), 4u);
            EXPECT_LE(cv::norm(Mean(points) - shapes.rectangle), 0.5);
            double best = 1e300;
            for (int k = 0; k < 4; ++k) {
                const cv::Point2d side = points[(k + 1) % 4] - points[k];
                // The minus sign turns y upwards, so that the angle runs counter-clockwise on the
                // screen like rectangleAngle.
                double angle = std::atan2(-side.y, side.x) * 180 / kPi;
                // Folds the deviation into -45 to 45 degrees, as sides at right angles count
                // alike. A side at 115.2 gives 115.2 - 25 + 765 = 855.2, of which fmod by 90
                // leaves 45.2, so the deviation is 0.2. Adding 720 keeps the dividend positive,
                // since std::fmod takes over its sign.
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
            // The farthest and the nearest vertex from the centre stand for the two half axes.
            // This works whichever way the fitted ellipse is turned, but needs vertices close to
            // the ends of both axes.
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

CBox3D Box(double minX, double maxX, double minY, double maxY) {
    CBox3D box;
    box.Set(minX, maxX, minY, maxY, 0, 0);
    return box;
}

TEST(ImageTraceEdgesTest, NestingCountsAndTheirFilters) {
    // A frame, a box inside it, a box touching the frame's edge from inside, two equal boxes apart.
    const std::vector<CBox3D> boxes = {Box(0, 100, 0, 100), Box(10, 20, 10, 20), Box(0, 30, 50, 100),
                                       Box(200, 250, 0, 50), Box(200, 250, 0, 50)};
    // The frame is in no box, itself not counted. The box touching the frame's edge still counts
    // as enclosed, and the two equal boxes enclose each other, so they get 1 although nothing else
    // surrounds them.
    EXPECT_EQ(CountEnclosingBoxes(boxes), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_TRUE(CountEnclosingBoxes({}).empty());

    // Two separate rules are tested. The need flag skips contours enclosed by none; the extract
    // flag skips those enclosed at least outMostContour times, so with 2 a count of 1 stays and 2
    // goes. With both flags clear the counts do not matter, as the last case shows with 5.
    struct Case {
        const char* name;
        bool needOutMost;
        int extractOutMost;
        int outMostContour;
        int enclosing;
        bool skipped;
    };
    const Case cases[] = {
        {"no filter", false, 0, 0, 0, false},
        {"need outmost, isolated", true, 0, 0, 0, true},
        {"need outmost, inside a frame", true, 0, 0, 1, false},
        {"outmost 1, enclosed once (equal boxes)", false, 1, 1, 1, true},
        {"outmost 1, enclosed by none", false, 1, 1, 0, false},
        {"outmost 2, enclosed once", false, 1, 2, 1, false},
        {"outmost 2, enclosed twice", false, 1, 2, 2, true},
        {"outmost flag clear", false, 0, 1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureRecognitionParameters para;
        para.m_bNeedOutMost = c.needOutMost;
        para.m_bExtractOutMost = c.extractOutMost;
        para.m_iOutMostContour = c.outMostContour;
        EXPECT_EQ(IsSkippedByNesting(c.enclosing, para), c.skipped);
    }
}

// A thick bright frame with a disc in its hole, and an isolated disc beside it.
cv::Mat FramePicture() {
    // The frame's bars are 60 pixels wide and its hole spans columns 110 to 289. The enclosing
    // counts are 0 for the outer outline, 1 for the hole's, 2 for the disc inside and 0 for the
    // isolated disc.
    cv::Mat picture(400, 700, CV_8UC1, cv::Scalar(20));
    cv::rectangle(picture, cv::Rect(50, 50, 300, 300), cv::Scalar(220), -1);
    cv::rectangle(picture, cv::Rect(110, 110, 180, 180), cv::Scalar(20), -1);
    cv::circle(picture, {200, 200}, 40, cv::Scalar(220), -1, cv::LINE_AA);
    cv::circle(picture, {550, 200}, 60, cv::Scalar(220), -1, cv::LINE_AA);
    return picture;
}

TEST(ImageTraceEdgesTest, FiltersOfTheExtraction) {
    const cv::Mat frame = FramePicture();
    struct Case {
        const char* name;
        std::function<void(PictureRecognitionParameters&)> set;
        std::size_t count;
    };
    // The need and the outmost-only case both expect 2, but they keep opposite halves: the first
    // drops the two outlines with a count of 0, the second keeps just those.
    const Case cases[] = {
        // Frame outside and inside, the disc in the hole, the isolated disc.
        {"all outlines", [](PictureRecognitionParameters&) {}, 4},
        // The frame's outer outline and the isolated disc lie in no other box.
        {"need outmost", [](PictureRecognitionParameters& p) { p.m_bNeedOutMost = true; }, 2},
        {"outmost only",
         [](PictureRecognitionParameters& p) {
             p.m_bExtractOutMost = 1;
             p.m_iOutMostContour = 1;
         },
         2},
        // The smallest outer radius kept: the hole's disc (40) goes, the isolated disc (60) stays.
        {"outer radius 50",
         [](PictureRecognitionParameters& p) { p.m_dSelectContoursXld_maximum_extent = 50; }, 3},
        {"outer radius 50, selections skipped",
         [](PictureRecognitionParameters& p) { p.m_dSelectContoursXld_maximum_extent = 50; }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureRecognitionParameters para = EdgeParameters(frame.cols, frame.rows);
        c.set(para);
        CImageTrace trace;
        // The case's name decides the last argument: a name containing "skipped" turns the
        // selections off. The two radius cases differ in nothing else, so renaming them changes
        // what is tested.
        trace.ExtractLinesAndCircles(frame, &para, std::string(c.name).find("skipped") != std::string::npos);
        EXPECT_EQ(trace.m_vecPolylines.size(), c.count);
    }
}

TEST(ImageTraceEdgesTest, UnionsGetTwiceTheDistanceAndShortContoursGo) {
    using ruviri::halcon::HTuple;
    // Collects the reported operators with their arguments in the order of the calls; the
    // comparison at the end covers the order and the number of calls too.
    std::vector<std::pair<std::string, std::vector<HTuple>>> calls;
    ruviri::halcon::SetCallRecorder([&](const std::string& name, const std::vector<HTuple>& arguments) {
        calls.emplace_back(name, arguments);
    });
    const Shapes shapes;
    CImageTrace trace;
    const PictureRecognitionParameters para = EdgeParameters();
    trace.ExtractLinesAndCircles(DrawShapes(shapes), &para, false);
    // Removes the recorder before the test ends, because the callback holds a reference to the
    // local vector.
    ruviri::halcon::SetCallRecorder({});
    // The union distance of 5 appears as 10 in the first three unions, and the lower limit of 20
    // for the contour length is four times that distance. The cocircular union does not receive
    // the distance.
    const std::vector<std::pair<std::string, std::vector<HTuple>>> expected = {
        {"UnionCollinearContoursXld", {10.0, 1, 2, 0.1, "attr_keep"}},
        {"UnionAdjacentContoursXld", {10.0, 1.0, "attr_keep"}},
        {"UnionCotangentialContoursXld", {10.0, 1.0, 0.785398, 25, 10, 2, "attr_forget"}},
        {"UnionCocircularContoursXld", {0.5, 0.1, 0.2, 30, 10, 10, "true", 1}},
        {"SelectContoursXld", {"contour_length", 20.0, 100000, -0.5, 0.5}},
        {"SelectContoursXld", {"closed", 20.0, 5, -0.5, 0.5}},
    };
    EXPECT_EQ(calls, expected);
}

TEST(ImageTraceEdgesTest, ShortestContourIsFourTimesTheUnionDistance) {
    // Bright squares of 5 and 9 pixels: outlines of about 16 and 32 pixels.
    cv::Mat picture(100, 200, CV_8UC1, cv::Scalar(20));
    picture(cv::Rect(40, 40, 5, 5)).setTo(220);
    picture(cv::Rect(140, 40, 9, 9)).setTo(220);
    // Distances of 5, 2 and 10 give shortest lengths of 20, 8 and 40: the first keeps just the
    // outline of 32, the second keeps both, the third none.
    for (const auto& [maxDist, count] : {std::pair{5.0, 1u}, std::pair{2.0, 2u}, std::pair{10.0, 0u}}) {
        SCOPED_TRACE(maxDist);
        PictureRecognitionParameters para = EdgeParameters(picture.cols, picture.rows);
        para.m_dUnionAdjacentContoursXld_MaxDistAbs = maxDist;
        CImageTrace trace;
        // The selections are skipped, since an outer radius of at least 20 would remove both small
        // squares whatever their length.
        trace.ExtractLinesAndCircles(picture, &para, true);
        EXPECT_EQ(trace.m_vecPolylines.size(), count);
    }
}

TEST(ImageTraceEdgesTest, CropOutsideThePictureIsClampedAndOpenOutlinesComeFirst) {
    const Shapes shapes;
    const cv::Mat picture = DrawShapes(shapes);
    // Returns points and closed flags as two lists with matching positions. They are copies,
    // because the tracer is gone when the lambda returns.
    auto extract = [&](double left, double top, double width, double height) {
        PictureRecognitionParameters para = EdgeParameters();
        para.m_dCrop_Left = left;
        para.m_dCrop_top = top;
        para.m_dCrop_width = width;
        para.m_dCrop_height = height;
        CImageTrace trace;
        trace.ExtractLinesAndCircles(picture, &para, true);
        std::vector<std::vector<cv::Point2d>> result;
        for (CPolyline* polyline : trace.m_vecPolylines)
            result.push_back(PointsOf(polyline));
        std::vector<bool> closed;
        for (CPolyline* polyline : trace.m_vecPolylines)
            closed.push_back(polyline->IsClosed());
        return std::pair{result, closed};
    };
    // Rows 0 .. 400 and columns 0 .. 500: the disc whole, the rectangle and the ellipse cut.
    const auto inside = extract(0, kHeight, 500, 400);
    // Equal results need the left and top edges to be clamped before the width and height are
    // applied. Clipping the rectangle -100.7 to 399.3 instead would end at column 399 and miss the
    // ellipse, which starts at column 440.
    const auto outside = extract(-100.7, kHeight + 100, 500, 400);  // clamped to the same rectangle
    ASSERT_EQ(inside.first.size(), 3u);
    EXPECT_EQ(inside.first, outside.first);
    // The cut outlines stay open and come first; the disc is closed and last.
    EXPECT_EQ(inside.second, (std::vector<bool>{false, false, true}));
    // The disc ends at column 250 and row 260, inside the crop, so it is the one outline that can
    // close.
    EXPECT_EQ(ShapeOf(inside.first.back(), shapes), 0);
}

// A bright left half: one straight edge, whose points lie on a line.
cv::Mat HalfPlane() {
    // Columns 0 to 199 are bright, so the edge lies halfway between the centres of columns 199 and
    // 200, at 199.5.
    cv::Mat picture(300, 400, CV_8UC1, cv::Scalar(20));
    picture.colRange(0, 200).setTo(220);
    return picture;
}

TEST(ImageTraceEdgesTest, FailedFitLeavesTheListAndIsLogged) {
    MarkedTracer marked;
    PictureRecognitionParameters para = EdgeParameters(400, 300);
    // A top of 250 with a height of 200 selects rows 50 to 250 of the 300, so the edge crosses the
    // crop from top to bottom as one open line.
    para.m_dCrop_top = 250;
    para.m_dCrop_height = 200;
    para.m_bSpecifyShape = true;
    para.m_iSpecifyShape = 0;
    // The straight edge gives no circle.
    marked.trace.ExtractLinesAndCircles(HalfPlane(), &para, true);
    EXPECT_TRUE(marked.Untouched());
    EXPECT_NE(LogText().find("ExtractLinesAndCircles: FitCircleContourXld"), std::string::npos);
    // An unknown shape keeps the contour itself.
    para.m_iSpecifyShape = 7;
    marked.trace.ExtractLinesAndCircles(HalfPlane(), &para, true);
    ASSERT_EQ(marked.trace.m_vecPolylines.size(), 1u);
    const std::vector<cv::Point2d> line = PointsOf(marked.trace.m_vecPolylines.front(), 300);
    ASSERT_GE(line.size(), 2u);
    for (const cv::Point2d& p : line)
        EXPECT_NEAR(p.x, 199.5, 0.05);
}

TEST(ImageTraceEdgesTest, BadInputLeavesTheListOrFindsNothing) {
    const Shapes shapes;
    const cv::Mat shapesPicture = DrawShapes(shapes);
    cv::Mat deep;
    // Scales by 256, so 220 becomes 56320, which still fits into 16 bits.
    shapesPicture.convertTo(deep, CV_16U, 256);
    struct Case {
        const char* name;
        cv::Mat picture;
        std::function<void(PictureRecognitionParameters&)> set;
        bool untouched;  // the list keeps the marker; otherwise it holds count polylines
        std::size_t count;
    };
    const double nan = std::nan("");
    // Two outcomes are told apart: a picture of an unsupported kind is refused and the list stays,
    // while a readable picture with an unusable crop is processed and gives an empty list.
    const Case cases[] = {
        {"empty picture", cv::Mat(), [](PictureRecognitionParameters&) {}, true, 0},
        {"16-bit picture", deep, [](PictureRecognitionParameters&) {}, true, 0},
        {"two-channel picture", cv::Mat(100, 100, CV_8UC2, cv::Scalar(0, 0)),
         [](PictureRecognitionParameters&) {}, true, 0},
        {"NaN crop", shapesPicture,
         [&](PictureRecognitionParameters& p) {
             p.m_dCrop_Left = nan;
             p.m_dCrop_top = nan;
             p.m_dCrop_width = nan;
             p.m_dCrop_height = nan;
         },
         false, 0},
        {"negative crop", shapesPicture,
         [](PictureRecognitionParameters& p) {
             p.m_dCrop_width = -300;
             p.m_dCrop_height = -200;
         },
         false, 0},
        {"0 x 0 crop", shapesPicture,
         [](PictureRecognitionParameters& p) {
             p.m_dCrop_width = 0;
             p.m_dCrop_height = 0;
         },
         false, 0},
        {"20000 x 20000 crop", shapesPicture,
         [](PictureRecognitionParameters& p) {
             // Clamped to the picture this is the whole of it, so the three shapes are found as
             // usual.
             p.m_dCrop_Left = -20000;
             p.m_dCrop_top = 20000;
             p.m_dCrop_width = 40000;
             p.m_dCrop_height = 40000;
         },
         false, 3},
        {"1 x 1 picture", cv::Mat(1, 1, CV_8UC1, cv::Scalar(255)), [](PictureRecognitionParameters&) {},
         false, 0},
        {"huge values", shapesPicture,
         [](PictureRecognitionParameters& p) {
             // Converting 1e300 to an int is undefined in C++, so such values have to be limited
             // while they are still doubles.
             p.m_dCrop_Left = 1e300;
             p.m_dCrop_width = -1e300;
             p.m_dOffsetDis = 1e300;
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkedTracer marked;
        PictureRecognitionParameters para = EdgeParameters();
        c.set(para);
        marked.trace.ExtractLinesAndCircles(c.picture, &para, false);
        if (c.untouched)
            EXPECT_TRUE(marked.Untouched());
        else
            EXPECT_EQ(marked.trace.m_vecPolylines.size(), c.count);
    }
    EXPECT_NE(LogText().find("ExtractLinesAndCircles: MatToHObject"), std::string::npos);
}

TEST(ImageTraceEdgesTest, TenThousandTinyBlobsFinishQuickly) {
    // 3 x 3 blobs 16 pixels apart: their edge loops lie farther apart than the union distance of 10.
    cv::Mat picture(1600, 1600, CV_8UC1, cv::Scalar(20));
    // The blobs cover 3 of 16 pixels, which leaves gaps of 13, and the last one ends at pixel 1592
    // inside the picture. The 10,000 separate contours all pass through the union steps, where
    // comparing them in pairs would mean about 50 million pairs.
    for (int row = 0; row < 100; ++row)
        for (int column = 0; column < 100; ++column)
            picture(cv::Rect(column * 16 + 6, row * 16 + 6, 3, 3)).setTo(220);
    PictureRecognitionParameters para = EdgeParameters(1600, 1600);
    CImageTrace trace;
    const auto start = std::chrono::steady_clock::now();
    trace.ExtractLinesAndCircles(picture, &para, false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The blobs are smaller than the smallest outer radius: nothing is kept.
    EXPECT_TRUE(trace.m_vecPolylines.empty());
    // A loose bound, meant to catch a running time that grows out of proportion and not to measure
    // speed.
    EXPECT_LT(seconds, 20.0);
}

}  // namespace
