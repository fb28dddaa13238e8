/*
 * Checks that Boost.Polygon can work directly on the slicer's own geometry types, and that two
 * clipping shorthands give exact results. Library calls read and write single coordinates first,
 * then whole rings, then regions with holes, each result being compared with a shape worked out by
 * hand. The last test leaves Boost aside and calls the clipping helpers with their margin off.
 * Each test builds its own shapes, so the order of running does not matter.
 */
#include <gtest/gtest.h>

#include <boost/polygon/polygon.hpp>

#include "slic3r/BoostPolygon.h"
#include "slic3r/ClipperUtils.h"

namespace {

namespace bp = boost::polygon;
using Slic3r::Point;
using Slic3r::Points;
using Slic3r::Polygon_;

TEST(SlicerBoostPolygon, ReadsAndWritesPointsLinesAndPolygonsInPlace) {
    Point p(3, -4);
    EXPECT_EQ(bp::x(p), 3);
    EXPECT_EQ(bp::y(p), -4);
    bp::x(p, 8);
    bp::y(p, 9);
    EXPECT_EQ(p, Point(8, 9));
    bp::assign(p, bp::point_data<int>(-1, 2));
    EXPECT_EQ(p, Point(-1, 2));

    // The binding does not reorder the ends.
    const Slic3r::Line line(Point(5, 1), Point(0, 0));
    EXPECT_EQ(bp::low(line), Point(5, 1));
    EXPECT_EQ(bp::high(line), Point(0, 0));

    Polygon_ polygon;
    const std::vector<bp::point_data<int>> ring = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // The input ring repeats its first point at the end; the polygon stores the closing edge
    // implicitly, so five points become four.
    bp::set_points(polygon, ring.begin(), ring.end());
    EXPECT_EQ(polygon.points, (Points{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}));
    // An empty range must clear the four points left by the previous call.
    bp::set_points(polygon, ring.begin(), ring.begin());
    EXPECT_TRUE(polygon.points.empty());
}

TEST(SlicerBoostPolygon, WindingIsWorkedOutFromTheArea) {
    Polygon_ square(Points{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)});
    EXPECT_EQ(bp::area(square), 100);
    EXPECT_EQ(bp::winding(square), bp::COUNTERCLOCKWISE);
    square.reverse();
    EXPECT_EQ(bp::winding(square), bp::CLOCKWISE);

    // These corners run clockwise, as a hole's do; it covers 2 by 2, so the region keeps 100 - 4 =
    // 96.
    Polygon_ hole(Points{Point(4, 4), Point(4, 6), Point(6, 6), Point(6, 4)});
    const Slic3r::ExPolygon region(Polygon_(Points{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}),
                                   Slic3r::Polygons{hole});
    EXPECT_EQ(bp::area(region), 96);
    EXPECT_EQ(bp::size_holes(region), 1u);

    // A region decomposed into trapezoids by the library covers the same area.
    bp::polygon_set_data<Slic3r::coord_t> set;
    set.insert(region);
    std::vector<Polygon_> trapezoids;
    set.get_trapezoids(trapezoids);
    double area = 0;
    for (const Polygon_& t : trapezoids) {
        // The absolute value keeps the sum independent of the direction in which the library
        // writes each trapezoid.
        area += std::abs(t.area());
    }
    EXPECT_DOUBLE_EQ(area, 96);
}

TEST(SlicerBoostPolygon, ClippingShorthands) {
    const Polygon_ square(Points{Point(0, 0), Point(100, 0), Point(100, 100), Point(0, 100)});
    const Slic3r::Polylines inside = {Slic3r::Polyline_Slic3R(Points{Point(10, 10), Point(90, 90)})};
    EXPECT_TRUE(Slic3r::DiffPolylines(inside, {square}, Slic3r::SafetyOffset::Off).empty());
    const Slic3r::Polygons common = Slic3r::IntersectPolygons(
        {square}, {Polygon_(Points{Point(50, 50), Point(150, 50), Point(150, 150), Point(50, 150)})},
        Slic3r::SafetyOffset::Off);
    ASSERT_EQ(common.size(), 1u);
    EXPECT_DOUBLE_EQ(common[0].area(), 2500);
}

}  // namespace
