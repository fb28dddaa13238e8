/*
 * Runs CSlic3rPathEngine over small regions and checks the zigzag polylines it produces. Simple
 * shapes are compared point by point, which pins down the order of the scan lines and the links
 * between them. The last test instead clips the fill against the region and its holes, and
 * measures its total length, for several spacings and angles. The Fill helper sets up a new engine
 * for each call, so no state passes from one case to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "slic3r/ClipperUtils.h"
#include "tests/slic3r/Shapes.h"
#include "toolpath/Slic3rPathEngine.h"

namespace {

using slic3r_test::ClockwiseSquare;
using slic3r_test::Square;

using Slic3r::ExPolygon;
using Slic3r::Point;
using Slic3r::Points;
using Slic3r::Polygon_;
using Slic3r::Polylines;
constexpr double kPi = Slic3r::kPi;

// The out parameter is taken by value and serves as the engine's output list, so a caller can pass
// in existing polylines and see whether they survive. By default it starts empty.
Polylines Fill(const ExPolygon& region, double spacing, double angle, Polylines out = {}) {
    CSlic3rPathEngine engine;
    engine.m_dLineSpacing = spacing;
    engine.m_dAngle = angle;
    engine.FillExPolygon(region, &out);
    return out;
}

TEST(Slic3rPathEngine, SquareGivesOneZigZagWithTheWayBackAlongTheRightSide) {
    // Scan lines fall at x = 0, 27000, 54000 and 81000; the next, 108000, would lie beyond the
    // square. The remaining strip is closed by going along y = 0 to x = 100000, up the right side
    // and back to x = 81000, ending one unit short of the top.
    const Polylines out = Fill(ExPolygon(Square(0, 0, 100000)), 27000, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].points,
              (Points{Point(0, 0), Point(0, 100000), Point(27000, 100000), Point(27000, 0), Point(54000, 0),
                      Point(54000, 100000), Point(81000, 100000), Point(81000, 0), Point(100000, 0),
                      Point(100000, 0), Point(100000, 99999), Point(100000, 99999), Point(81000, 99999)}));
}

TEST(Slic3rPathEngine, SquareWithHoleGoesAroundTheHolesLeftSide) {
    const ExPolygon region(Square(0, 0, 100000), {ClockwiseSquare(40000, 40000, 20000)});
    const Polylines out = Fill(region, 25000, 0);
    ASSERT_EQ(out.size(), 1u);
    const Points& points = out[0].points;
    // Gives the index of the first occurrence of a point. A point that is not in the path gets
    // points.size(), which can never pass as the smaller side of the comparisons below.
    const auto at = [&](const Point& p) {
        return std::find(points.begin(), points.end(), p) - points.begin();
    };
    // Up x = 50000 to the hole, around its left side and on up from the top of the hole.
    EXPECT_LT(at(Point(50000, 40000)), at(Point(40000, 40000)));
    EXPECT_LT(at(Point(40000, 40000)), at(Point(40000, 60000)));
    EXPECT_LT(at(Point(40000, 60000)), at(Point(50000, 60000)));
    EXPECT_LT(at(Point(50000, 60000)), at(Point(50000, 100000)));
    // The upper right corner of the hole must not appear, which rules out a detour around the
    // right side.
    EXPECT_EQ(std::count(points.begin(), points.end(), Point(60000, 60000)), 0);
    EXPECT_EQ(points.front(), Point(0, 0));
    EXPECT_EQ(points.back().x, 100000);
}

TEST(Slic3rPathEngine, NarrowRegionsAndWrongOrientationGiveNothing) {
    // The spacing of 120000 is wider than the 100000 square.
    EXPECT_TRUE(Fill(ExPolygon(Square(0, 0, 100000)), 120000, 0).empty());
    EXPECT_TRUE(Fill(ExPolygon(ClockwiseSquare(0, 0, 100000)), 10000, 0).empty());
    EXPECT_TRUE(Fill(ExPolygon(), 10000, 0).empty());
    // A spacing below one unit is outside the engine's range: nothing, and no division by zero.
    EXPECT_TRUE(Fill(ExPolygon(Square(0, 0, 100)), 0.5, 0).empty());
}

TEST(Slic3rPathEngine, TouchingVerticesMakeNoCrossing) {
    // The first and last scan lines only touch the diamond's left and right corners.
    const ExPolygon diamond(
        Polygon_(Points{Point(0, 50000), Point(50000, 0), Point(100000, 50000), Point(50000, 100000)}));
    // Lines at x = 0 and 100000 meet the diamond in a single corner and add nothing. The path
    // therefore starts on the line x = 25000, where the lower left edge is at y = 25000.
    const Polylines out = Fill(diamond, 25000, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].points.front(), Point(25000, 25000));
    // The middle line passes exactly through the bottom and top corners. Each must count as one
    // crossing, giving two points at x = 50000 and no duplicates.
    EXPECT_EQ(std::count_if(out[0].points.begin(), out[0].points.end(),
                            [](const Point& p) { return p.x == 50000; }),
              2);
}

TEST(Slic3rPathEngine, VerticalEdgeOnTheFirstScanLineGivesADegenerateFirstPolyline) {
    const Polylines out = Fill(ExPolygon(Square(0, 0, 100000)), 30000, kPi / 2);
    ASSERT_FALSE(out.empty());
    // All three points lie on the bottom edge y = 0: the path runs to x = 0 and doubles back to
    // one unit short of its start.
    EXPECT_EQ(out[0].points, (Points{Point(100000, 0), Point(0, 0), Point(99999, 0)}));
}

TEST(Slic3rPathEngine, EarlierPolylinesAndTheCallersRegionStayUnchanged) {
    const ExPolygon region(Square(0, 0, 100000), {ClockwiseSquare(40000, 40000, 20000)});
    const ExPolygon copy = region;
    const Slic3r::Polyline_Slic3R earlier(Points{Point(5, 5), Point(1000, 7)});
    const Polylines out = Fill(region, 10000, kPi / 4, Polylines{earlier});
    // More than one polyline proves that the engine added its fill after the earlier one, so the
    // next check is not met by an untouched list.
    ASSERT_GT(out.size(), 1u);
    EXPECT_EQ(out[0].points, earlier.points);
    EXPECT_EQ(region.contour.points, copy.contour.points);
    EXPECT_EQ(region.holes[0].points, copy.holes[0].points);
}

// Every fill line lies inside the region and none crosses a hole, at every angle and spacing;
// together the lines cover the region at the given spacing.
TEST(Slic3rPathEngine, FillStaysInsideTheRegionAndOutOfItsHoles) {
    const ExPolygon region(Square(0, 0, 100000),
                           {ClockwiseSquare(15000, 15000, 20000), ClockwiseSquare(55000, 50000, 30000)});
    // Rotation to the scan frame and back rounds each coordinate, so a point may move by a unit.
    constexpr float kMargin = 3;
    const Slic3r::Polygons grown_region =
        Slic3r::OffsetPolygons(static_cast<Slic3r::Polygons>(region), kMargin, 1, ClipperLib::jtMiter, 2);
    // The holes are given as Square outlines here rather than clockwise ones, and the negative
    // offset pulls their sides inwards. A line that runs along the edge of a hole, or strays over
    // it by rounding, then does not count as crossing it.
    const Slic3r::Polygons shrunk_holes = Slic3r::OffsetPolygons(
        {Square(15000, 15000, 20000), Square(55000, 50000, 30000)}, -kMargin, 1, ClipperLib::jtMiter, 2);
    struct Case {
        double spacing, angle;
    };
    // The angles go past a quarter turn and below zero, so the rotation is tried in both
    // directions.
    for (const Case& c : {Case{2500, 0}, Case{2500, kPi / 6}, Case{4000, kPi / 4}, Case{1500, kPi / 2},
                          Case{3300, 2.0}, Case{5000, -0.3}}) {
        const Polylines out = Fill(region, c.spacing, c.angle);
        ASSERT_FALSE(out.empty()) << c.spacing << " " << c.angle;
        // Whatever is left after subtracting the grown region lies outside it, so the difference
        // must be empty.
        EXPECT_TRUE(Slic3r::DiffPolylines(out, grown_region, Slic3r::SafetyOffset::Off).empty())
            << "outside the region at spacing " << c.spacing << ", angle " << c.angle;
        EXPECT_TRUE(
            Slic3r::ClipPolylines(ClipperLib::ctIntersection, out, shrunk_holes, Slic3r::SafetyOffset::Off)
                .empty())
            << "through a hole at spacing " << c.spacing << ", angle " << c.angle;
        double length = 0;
        for (const Slic3r::Polyline_Slic3R& polyline : out) {
            length += polyline.length();
        }
        // Parallel lines at spacing s covering an area A have a total length of about A / s. Here
        // the area is 1e10 - 4e8 - 9e8 = 8.7e9, so spacing 2500 gives 3.48e6 and the test asks for
        // more than 3.306e6. Missing scan lines would bring the length below that.
        EXPECT_GT(length, 0.95 * region.area() / c.spacing) << c.spacing << " " << c.angle;
    }
}

}  // namespace
