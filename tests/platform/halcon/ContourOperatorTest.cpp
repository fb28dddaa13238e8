/*
 * Runs contour operators on small inputs whose results can be worked out by hand, or compares them
 * with OpenCV. Most tests wrap a list of points or a drawn picture in an HObject, let one operator
 * write into an output HObject or HTuple, then read the points or numbers back and compare. Points
 * are held as (column, row), while the operators take and return row before column, so the order
 * flips at each call. The tests share no state, and the random ones seed their own generator,
 * which makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"
#include "tests/platform/halcon/Pictures.h"

namespace ruviri::halcon::test {
namespace {

using Points = std::vector<cv::Point2d>;  // x = column, y = row

// The size check comes first because the loop indexes both lists by the length of actual. An
// ASSERT leaves just this helper, not the calling test, so a test that indexes the points itself
// afterwards needs its own ASSERT on the size.
void ExpectPoints(const Points& actual, const Points& expected, double tolerance = 1e-9) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

TEST(ContourOperatorTest, BorderOfADarkRectangleRunsAlongThePixelEdges) {
    cv::Mat picture(40, 40, CV_8UC1, cv::Scalar(255));
    cv::rectangle(picture, cv::Rect(5, 10, 20, 10), cv::Scalar(0), cv::FILLED);  // rows 10..19, columns 5..24
    HObject contours;
    GenContourRegionXld(DarkRegion(picture), &contours, "border");
    ASSERT_EQ(contours.CountObj(), 1);
    EXPECT_TRUE(contours.Xlds().front().closed);
    // Pixel centres lie on whole coordinates, so a pixel reaches half a unit to either side:
    // columns 5..24 give the edges 4.5 and 24.5, rows 10..19 give 9.5 and 19.5. The start corner
    // is repeated at the end, hence five points for four corners. The enclosed area is then 20 *
    // 10 = 200, the pixel count.
    ExpectPoints(PointsOf(contours), {{4.5, 9.5}, {24.5, 9.5}, {24.5, 19.5}, {4.5, 19.5}, {4.5, 9.5}});
    HTuple area, row, column, row1, column1, row2, column2;
    AreaCenterXld(contours, &area, &row, &column);
    EXPECT_DOUBLE_EQ(area.D(), 200);
    EXPECT_DOUBLE_EQ(row.D(), 14.5);
    EXPECT_DOUBLE_EQ(column.D(), 14.5);
    SmallestRectangle1Xld(contours, &row1, &column1, &row2, &column2);
    EXPECT_EQ((HTuple{row1.D(), column1.D(), row2.D(), column2.D()}), (HTuple{9.5, 4.5, 19.5, 24.5}));
}

TEST(ContourOperatorTest, BorderEnclosesEveryPixelOfEachPart) {
    cv::Mat picture(120, 120, CV_8UC1, cv::Scalar(255));
    DrawDisc(picture, 40.3, 40.7, 25, 0);
    cv::rectangle(picture, cv::Rect(80, 80, 20, 20), cv::Scalar(0), cv::FILLED);
    cv::rectangle(picture, cv::Rect(85, 85, 5, 5), cv::Scalar(255),
                  cv::FILLED);               // a hole: not part of the border
    picture.at<std::uint8_t>(100, 100) = 0;  // touches the square's corner: the same part
    HObject region = DarkRegion(picture), parts, contours;
    // The parts are needed for the disc's pixel count, which is not known beforehand. Comparing
    // parts.Regions()[0] with area[0] relies on Connection and the border operator listing the
    // parts in the same order, disc first.
    Connection(region, &parts);
    GenContourRegionXld(region, &contours, "border");
    ASSERT_EQ(contours.CountObj(), 2);
    HTuple area, row, column;
    AreaCenterXld(contours, &area, &row, &column);
    // The disc's border encloses exactly its pixel squares; the square's encloses its hole as well.
    EXPECT_DOUBLE_EQ(area[0].D(), static_cast<double>(parts.Regions()[0].Area()));
    // The square covers 400 pixels and the pixel at its corner adds one. The 25 pixels of the hole
    // are not subtracted, since the border follows the outer outline alone.
    EXPECT_DOUBLE_EQ(area[1].D(), 20 * 20 + 1);
    for (const cv::Point2d& p : contours.Xlds()[0].points) {
        // Halves are exact in binary floating point, so an exact comparison is right here. Another
        // fraction would mean that the border left the pixel edges.
        EXPECT_EQ(std::fabs(p.x - std::floor(p.x)), 0.5);
        EXPECT_EQ(std::fabs(p.y - std::floor(p.y)), 0.5);
    }
}

TEST(ContourOperatorTest, SkeletonBranchesEndAtJunctions) {
    cv::Mat mask = cv::Mat::zeros(40, 40, CV_8UC1);
    for (int c = 5; c <= 30; ++c)
        mask.at<std::uint8_t>(10, c) = 255;  // the bar of a T
    for (int r = 11; r <= 30; ++r)
        mask.at<std::uint8_t>(r, 18) = 255;  // its stem
    mask.at<std::uint8_t>(35, 5) = 255;
    mask.at<std::uint8_t>(35, 6) = 255;  // a two-pixel spur, dropped by the filter
    HObject skeleton = HObject::FromRegions({detail::RegionFromMask(mask)});
    HObject contours;
    // The minimum of 3 removes the spur of two pixels and keeps the branches of 13, 12 and 20
    // points: columns 5..17, columns 19..30 and rows 11..30. Lowering it to 2 further down lets
    // the spur back in, so a length equal to the limit is kept.
    GenContoursSkeletonXld(skeleton, &contours, 3, "filter");
    ASSERT_EQ(contours.CountObj(), 3);
    const std::vector<HXld>& branches = contours.Xlds();
    // The crossing is a cluster of four junction pixels, (10, 17), (10, 18), (10, 19) and (11, 18); each
    // branch ends at the junction pixel it meets, and the branches are ordered by their first point.
    ExpectPoints({branches[0].points.front(), branches[0].points.back()}, {{5, 10}, {17, 10}});
    ExpectPoints({branches[1].points.front(), branches[1].points.back()}, {{19, 10}, {30, 10}});
    ExpectPoints({branches[2].points.front(), branches[2].points.back()}, {{18, 11}, {18, 30}});
    EXPECT_EQ(branches[0].points.size(), 13u);
    EXPECT_EQ(branches[2].points.size(), 20u);
    GenContoursSkeletonXld(skeleton, &contours, 2, "filter");
    EXPECT_EQ(contours.CountObj(), 4);  // and the spur; junction pixels side by side make no branch

    // A ring has no ends: one closed contour.
    cv::Mat ringPicture(60, 60, CV_8UC1, cv::Scalar(255));
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 60; ++c)
            if (std::fabs(std::hypot(r - 30.0, c - 30.0) - 20) <= 2.5)
                ringPicture.at<std::uint8_t>(r, c) = 0;
    HObject ringSkeleton;
    Skeleton(DarkRegion(ringPicture), &ringSkeleton);
    GenContoursSkeletonXld(ringSkeleton, &contours, 4, "filter");
    ASSERT_EQ(contours.CountObj(), 1);
    EXPECT_TRUE(contours.Xlds().front().closed);
    // Each skeleton pixel becomes one point, and the first is repeated to close the ring, which
    // accounts for the extra one.
    EXPECT_EQ(contours.Xlds().front().points.size(), ringSkeleton.Regions().front().Area() + 1);
}

TEST(ContourOperatorTest, SmoothingLeavesAStraightContourStraightAndCalmsNoise) {
    // The extra offset (0.4, 0.2) points along the line's own direction (2, 1), so the columns run
    // 3, 5.4, 7.8, 9 with uneven gaps but no sideways deviation. Smoothing has to return each
    // point in its place; one that slid points along the line to even out the gaps would fail.
    Points line;
    for (int i = 0; i < 30; ++i)
        line.emplace_back(3 + 2.0 * i + (i % 3) * 0.4,
                          7 + 1.0 * i + (i % 3) * 0.2);  // uneven steps, one line
    HObject smoothed;
    SmoothContoursXld(ContourOf(line), &smoothed, 11);
    const Points out = PointsOf(smoothed);
    ExpectPoints(out, line, 1e-9);

    // The rows alternate between 9 and 11, and a plain mean of five neighbours is 9.8 or 10.2,
    // well inside the bound of 0.5. The loop leaves out two points at either end, where a window
    // of five does not fit around the point.
    Points zigzag;
    for (int i = 0; i < 40; ++i)
        zigzag.emplace_back(i, 10 + (i % 2 ? 1 : -1));
    SmoothContoursXld(ContourOf(zigzag), &smoothed, 5);
    const Points calm = PointsOf(smoothed);
    EXPECT_EQ(calm.front(), zigzag.front());  // the ends stay
    EXPECT_EQ(calm.back(), zigzag.back());
    for (std::size_t i = 2; i + 2 < calm.size(); ++i)
        EXPECT_LT(std::fabs(calm[i].y - 10), 0.5);

    // A closed square keeps its closing point and its centre.
    Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    SmoothContoursXld(ContourOf(square, true), &smoothed, 3);
    const Points round = PointsOf(smoothed);
    // The closing point must remain a copy of the first after both have been smoothed, and the
    // count must not change. A window that treated the two as free ends or as separate points
    // could pull them apart.
    ASSERT_EQ(round.size(), 5u);
    EXPECT_EQ(round.front(), round.back());
}

TEST(ContourOperatorTest, RamerPolygonMatchesOpenCvOnAnOpenCurve) {
    // One generator serves all tolerances, so each round tests a different curve while the whole
    // sequence stays repeatable. The expected polygon comes from OpenCV in the same run, so the
    // test does not depend on the exact noise values a standard library yields.
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(0, 0.4);
    for (double tolerance : {0.3, 0.5, 1.0, 2.0, 5.0}) {
        SCOPED_TRACE(tolerance);
        Points curve;
        for (int i = 0; i < 300; ++i)
            // Values a float holds exactly, so that both sides compute on the same points.
            curve.emplace_back(float(i * 0.7), float(50 + 30 * std::sin(i * 0.05) + noise(generator)));
        HObject polygon;
        GenPolygonsXld(ContourOf(curve), &polygon, "ramer", tolerance);
        std::vector<cv::Point2f> input(curve.begin(), curve.end()), expected;
        // The last argument false tells OpenCV that the curve is open. With a closed curve it
        // would choose its own starting points, and the two ends would no longer be sure to
        // survive.
        cv::approxPolyDP(input, expected, tolerance, false);
        const Points actual = PointsOf(polygon);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3);
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3);
        }
        EXPECT_EQ(actual.front(), curve.front());
        EXPECT_EQ(actual.back(), curve.back());
    }
}

TEST(ContourOperatorTest, LineCrossingsCountASharedVertexOnce) {
    const HObject square = ContourOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
    const HObject diamond = ContourOf({{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}}, true);
    // The line is given row first, the expected crossings column first. They are listed in the
    // order the contour meets them, not along the line: for the square the side at column 10 comes
    // before the side at column 0, although the line starts at column -5.
    struct Case {
        std::string name;
        const HObject* contour;
        double row1, column1, row2, column2;
        Points expected;  // (column, row)
    };
    const std::vector<Case> cases = {
        {"through the middle", &square, 5, -5, 5, 20, {{10, 5}, {0, 5}}},
        {"through two vertices", &diamond, 5, -1, 5, 11, {{10, 5}, {0, 5}}},
        {"through the closing vertex", &diamond, 0, 0, 0, 20, {{5, 0}}},
        // The edge on the line gives nothing; the contour arrives on the line at its closing vertex.
        {"along an edge", &square, 0, -3, 0, 3, {{0, 0}}},
        {"missing it", &square, 20, 0, 20, 1, {}},
        {"a diagonal", &square, 0, 0, 10, 10, {{10, 10}, {0, 0}}},
    };
    // A vertex counts for the edge that arrives at it. On the diagonal, the first edge of the
    // square leaves (0, 0) without a crossing, the second arrives at (10, 10), and the last one
    // arrives at (0, 0), so the start vertex is reported last and just once.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HTuple rows, columns;
        IntersectionLineContourXld(*test.contour, test.row1, test.column1, test.row2, test.column2, &rows,
                                   &columns);
        Points actual;
        for (Hlong i = 0; i < rows.Length(); ++i)
            actual.emplace_back(columns[i].D(), rows[i].D());
        ExpectPoints(actual, test.expected);
    }
}

TEST(ContourOperatorTest, SelectShapeXldByArea) {
    const HObject small = ContourOf({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}, true);
    const HObject large =
        ContourOf({{0, 0}, {0, 30}, {30, 30}, {30, 0}, {0, 0}}, true);  // the other orientation
    HObject both = HObject::FromXlds({small.Xlds().front(), large.Xlds().front()});
    HObject selected;
    // The areas are 9 and 900. The large square runs the other way round, so its signed area has
    // the opposite sign; it passes the lower bound of 100 only if the sign is dropped.
    SelectShapeXld(both, &selected, "area", "and", 100, 999999999);
    ASSERT_EQ(selected.CountObj(), 1);
    EXPECT_EQ(selected.Xlds().front().points[1], cv::Point2d(0, 30));
    SelectShapeXld(both, &selected, "area", "and", 9, 900);  // bounds included
    EXPECT_EQ(selected.CountObj(), 2);
}

TEST(ContourOperatorTest, SegmentContoursCutsAtCorners) {
    Points corner;
    // The second and third loops start at 1 so that the corner points (50, 0) and (50, 40) are not
    // doubled. The contour has 51 + 40 + 30 = 121 points on three straight sides, one expected
    // piece for each.
    for (int i = 0; i <= 50; ++i)
        corner.emplace_back(i, 0);
    for (int i = 1; i <= 40; ++i)
        corner.emplace_back(50, i);
    for (int i = 1; i <= 30; ++i)
        corner.emplace_back(50 - i, 40);
    HObject segments;
    SegmentContoursXld(ContourOf(corner), &segments, "lines", 8, 4, 2);
    ASSERT_EQ(segments.CountObj(), 3);
    EXPECT_EQ(segments.Xlds()[0].points.front(), cv::Point2d(0, 0));
    EXPECT_NEAR(segments.Xlds()[0].points.back().x, 50, 2);
    EXPECT_EQ(segments.Xlds()[2].points.back(), cv::Point2d(20, 40));
    // Neighbouring pieces share their break point, and the original points are kept.
    EXPECT_EQ(segments.Xlds()[0].points.back(), segments.Xlds()[1].points.front());
}

TEST(ContourOperatorTest, UnionJoinsNearestEndsWithinBothLimits) {
    auto piece = [](double from, double to) {
        HXld xld;
        for (double x = from; x <= to; x += 1)
            xld.points.emplace_back(x, 5);
        return xld;
    };
    // This piece runs from 39 down to 20, so its end nearest to the first piece is its last point.
    // The union has to compare both ends of a contour and turn one round when joining.
    HXld reversed = piece(20, 39);
    std::reverse(reversed.points.begin(), reversed.points.end());
    const HObject pieces = HObject::FromXlds({piece(0, 18), reversed, piece(45, 80), piece(200, 260)});
    HObject joined;
    // The gaps are 2 (18 to 20), 6 (39 to 45) and 120 (80 to 200). With a limit of 10 the first
    // three pieces become one contour and the last stays alone. The sum 19 + 20 + 36 shows that no
    // points are added in the gaps.
    UnionAdjacentContoursXld(pieces, &joined, 10, 1, "attr_keep");
    ASSERT_EQ(joined.CountObj(), 2);
    const HXld& first = joined.Xlds()[0];
    EXPECT_EQ(first.points.size(), 19u + 20u + 36u);
    EXPECT_TRUE(first.points.front() == cv::Point2d(0, 5) || first.points.front() == cv::Point2d(80, 5));
    // Points are kept as they are: the sequence is monotone along x.
    const bool increasing = first.points.front().x < first.points.back().x;
    for (std::size_t i = 1; i < first.points.size(); ++i)
        EXPECT_EQ(first.points[i].x > first.points[i - 1].x, increasing);

    // The relative limit: a gap of 7 against contours of length 4 and 5 stays open with factor 1.
    UnionAdjacentContoursXld(HObject::FromXlds({piece(0, 4), piece(11, 16)}), &joined, 10, 1, "attr_keep");
    EXPECT_EQ(joined.CountObj(), 2);
    // Factor 2 allows at least 2 * 4 = 8, whichever of the two lengths is taken, and the gap of 7
    // fits. With factor 1 the limit was at most 5. The absolute limit of 10 holds in both calls,
    // so the factor alone decides.
    UnionAdjacentContoursXld(HObject::FromXlds({piece(0, 4), piece(11, 16)}), &joined, 10, 2, "attr_keep");
    EXPECT_EQ(joined.CountObj(), 1);
}

TEST(ContourOperatorTest, TukeyLineFitIgnoresOutliers) {
    std::mt19937 generator(99);
    std::normal_distribution<double> noise(0, 0.3);
    std::uniform_real_distribution<double> wild(-40, 40);
    for (double degrees : {0.0, 17.0, 45.0, 89.0, 133.0}) {
        SCOPED_TRACE(degrees);
        const double angle = degrees * std::numbers::pi / 180;
        Points points;
        for (int i = 0; i < 200; ++i) {
            const double t = i * 1.5;
            // The outliers lie between -20 and 60 off the line, 20 on average, so they pull to one
            // side and do not cancel out. Averaged over all points that is a shift of about 4,
            // which an unweighted fit would show. Point 0 is not an outlier, which the check of
            // the begin point below depends on.
            const double off = (i % 5 == 2) ? wild(generator) + 20 : noise(generator);  // 20 % outliers
            points.emplace_back(100 + t * std::cos(angle) - off * std::sin(angle),
                                100 + t * std::sin(angle) + off * std::cos(angle));
        }
        HTuple rowBegin, columnBegin, rowEnd, columnEnd, nr, nc, dist;
        FitLineContourXld(ContourOf(points), "tukey", -1, 0, 10, 3, &rowBegin, &columnBegin, &rowEnd,
                          &columnEnd, &nr, &nc, &dist);
        // The direction from begin to end follows the order of the points, so angles up to 133
        // degrees compare directly without folding by half a turn. An error of 0.1 degrees is
        // about half a pixel over the length of 298.5.
        const double fitted = std::atan2(rowEnd.D() - rowBegin.D(), columnEnd.D() - columnBegin.D());
        double error = std::fabs(fitted - angle) * 180 / std::numbers::pi;
        EXPECT_LT(error, 0.1);
        // Both ends must satisfy nr * row + nc * column = dist, and the normal must have length 1,
        // which makes dist a true distance from the origin.
        EXPECT_NEAR(nr.D() * rowBegin.D() + nc.D() * columnBegin.D(), dist.D(), 1e-9);
        EXPECT_NEAR(nr.D() * rowEnd.D() + nc.D() * columnEnd.D(), dist.D(), 1e-9);
        EXPECT_NEAR(std::hypot(nr.D(), nc.D()), 1, 1e-12);
        // Begin is the first point projected on the line.
        EXPECT_NEAR(std::hypot(columnBegin.D() - 100, rowBegin.D() - 100), 0, 1.0);
    }
}

}  // namespace
}  // namespace ruviri::halcon::test
