/*
 * Exercises closed polygons, mostly on a small square whose area, corners and edges are easy to
 * follow. A polygon stores its vertices without repeating the first at the end, so many tests aim
 * at the wrap from the last vertex back to the first. Others fix orientation rules, the edges that
 * count as inside, and which vertices the clean-up and simplification steps remove. Expected lists
 * are compared in order, so a changed start vertex fails as surely as a missing point.
 */
#include <gtest/gtest.h>

#include "slic3r/Check.h"
#include "slic3r/Polygon.h"
#include "slic3r/Polyline.h"

namespace {

using Slic3r::Line;
using Slic3r::Point;
using Slic3r::Points;
using Slic3r::Polygon_;
constexpr double kPi = Slic3r::kPi;

// The vertices run counter-clockwise from the origin, so the area is positive. Other tests rely on
// this order when they compare results or reverse the square.
Polygon_ Square(Slic3r::coord_t side = 10) {
    return Polygon_(Points{Point(0, 0), Point(side, 0), Point(side, side), Point(0, side)});
}

TEST(SlicerPolygon, AreaSignFollowsOrientation) {
    struct Case {
        Points points;
        double area;
        bool ccw;
    };
    // Counter-clockwise lists have positive area and clockwise ones negative. Where the area is 0,
    // as with two points, none, or lobes that cancel, the polygon still counts as
    // counter-clockwise.
    const Case cases[] = {
        {Square().points, 100, true},
        {Points{Point(0, 10), Point(10, 10), Point(10, 0), Point(0, 0)}, -100, false},
        {Points{Point(0, 0), Point(10, 0)}, 0, true},
        {Points{}, 0, true},
        {Points{Point(0, 0), Point(4, 0), Point(0, 3)}, 6, true},
        // A figure eight: the two lobes cancel.
        {Points{Point(0, 0), Point(10, 10), Point(10, 0), Point(0, 10)}, 0, true},
    };
    for (const Case& c : cases) {
        const Polygon_ polygon(c.points);
        EXPECT_DOUBLE_EQ(polygon.area(), c.area) << polygon.to_wkt();
        EXPECT_EQ(polygon.is_counter_clockwise(), c.ccw) << polygon.to_wkt();
    }
    Polygon_ reversed = Square();
    reversed.reverse();
    EXPECT_TRUE(reversed.is_clockwise());
    // The return value says whether the order had to be changed. Reversing twice restores the
    // original list, start vertex included, so the second request to make it counter-clockwise
    // gives false.
    EXPECT_TRUE(reversed.make_counter_clockwise());
    EXPECT_EQ(reversed.points, Square().points);
    EXPECT_DOUBLE_EQ(reversed.area(), 100);
    EXPECT_FALSE(reversed.make_counter_clockwise());
    EXPECT_TRUE(reversed.make_clockwise());
    EXPECT_FALSE(Polygon_(Points{Point(0, 0), Point(1, 0)}).is_valid());
}

TEST(SlicerPolygon, ContainmentAndBoundaryOnEdgesAndVertices) {
    const Polygon_ square = Square();
    struct Case {
        Point p;
        bool contains;
        bool boundary;
    };
    // Points on the left and bottom edges are inside and those on the right and top edges are
    // outside, so (0, 4) is contained and (10, 4) is not. With such a rule two squares side by
    // side do not both claim a point on their shared edge. The boundary test has no such bias and
    // accepts all four edges and corners.
    const Case cases[] = {
        {Point(5, 5), true, false},  {Point(15, 5), false, false}, {Point(5, 0), true, true},
        {Point(10, 4), false, true}, {Point(0, 4), true, true},    {Point(5, 10), false, true},
        {Point(0, 0), true, true},   {Point(10, 10), false, true}, {Point(10, 0), false, true},
        {Point(0, 10), false, true}, {Point(-1, 5), false, false}, {Point(5, 11), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(square.contains(c.p), c.contains) << c.p.to_wkt();
        EXPECT_EQ(square.on_boundary(c.p), c.boundary) << c.p.to_wkt();
    }
    // A slanted edge: (5, 5) lies on it exactly, (5, 4) and (6, 5) do not.
    const Polygon_ triangle(Points{Point(0, 0), Point(10, 0), Point(0, 10)});
    EXPECT_TRUE(triangle.on_boundary(Point(5, 5)));
    EXPECT_FALSE(triangle.on_boundary(Point(5, 4)));
    // The slanted edge is x + y = 10: the sum 9 lies inside and 11 outside.
    EXPECT_TRUE(triangle.contains(Point(5, 4)));
    EXPECT_FALSE(triangle.contains(Point(6, 5)));
}

TEST(SlicerPolygon, SegmentsOpeningAndText) {
    const Polygon_ square = Square();
    const Slic3r::Lines lines = square.segments();
    ASSERT_EQ(lines.size(), 4u);
    // The last segment closes the ring, from the last vertex back to the first.
    EXPECT_EQ(lines.back(), Line(Point(0, 10), Point(0, 0)));
    // A walk round the ring finishes where it began, so the end point equals the first vertex, and
    // the length of 40 includes the closing edge.
    EXPECT_EQ(square.end_point(), Point(0, 0));
    EXPECT_DOUBLE_EQ(square.length(), 40);

    const Polygon_ tri(Points{Point(0, 0), Point(1, 0), Point(2, 2)});
    // Opening the ring repeats the chosen vertex at the end, so three vertices become four points
    // and no edge is lost.
    EXPECT_EQ(tri.open_at_index(1).points, (Points{Point(1, 0), Point(2, 2), Point(0, 0), Point(1, 0)}));
    EXPECT_EQ(tri.open_at_vertex(Point(2, 2)).points.front(), Point(2, 2));
    // A vertex that is not in the polygon gives an empty polyline.
    EXPECT_TRUE(tri.open_at_vertex(Point(9, 9)).points.empty());
    EXPECT_EQ(tri.index_of(Point(2, 2)), 2);
    EXPECT_EQ(tri.index_of(Point(3, 2)), -1);

    EXPECT_EQ(square.to_wkt(), "POLYGON((0 0,10 0,10 10,0 10))");
    EXPECT_EQ(square.to_bracket_text(), "[[0,0],[10,0],[10,10],[0,10]]");
    // Samples lie at 0, 15 and 30 along the perimeter. 15 is halfway up the right side and 30 is
    // the corner (0, 10); the next, 45, would pass the full length of 40.
    EXPECT_EQ(square.sample_every(15), (Points{Point(0, 0), Point(10, 5), Point(0, 10)}));
    EXPECT_EQ(Polygon_::FromPointfs({Slic3r::Pointf(1.9, -1.9)}).points, (Points{Point(1, -1)}));
}

TEST(SlicerPolygon, VerticalNeighboursGoBeforeTheWalkMovesOn) {
    struct Case {
        Points points;
        Slic3r::coord_t tolerance;
        Points kept;
    };
    const Points five = {Point(0, 0), Point(5, 0), Point(5, 1), Point(5, 10), Point(0, 10)};
    // Of two neighbours with equal x, the earlier goes if their y values differ by at most the
    // tolerance. With 1, (5, 0) goes because (5, 1) is 1 above it, and (5, 1) stays because (5,
    // 10) is 9 away. With 9 both go, so the limit is inclusive, and with 0 all five stay.
    const Case cases[] = {
        {five, 1, {Point(0, 0), Point(5, 1), Point(5, 10), Point(0, 10)}},
        {five, 0, five},
        {five, 9, {Point(0, 0), Point(5, 10), Point(0, 10)}},
        // The first point lies right below the last: the last one goes.
        {{Point(0, 1), Point(10, 1), Point(10, 10), Point(0, 2)},
         1,
         {Point(0, 1), Point(10, 1), Point(10, 10)}},
        // The first point lies right below the second: the first one goes.
        {{Point(0, 0), Point(0, 1), Point(10, 5)}, 1, {Point(0, 1), Point(10, 5)}},
    };
    for (const Case& c : cases) {
        Polygon_ polygon(c.points);
        polygon.drop_vertical_neighbours(c.tolerance);
        EXPECT_EQ(polygon.points, c.kept) << Polygon_(c.points).to_wkt() << " tolerance " << c.tolerance;
    }
}

TEST(SlicerPolygon, CollinearAndRepeatedPointsGo) {
    Polygon_ polygon(Points{Point(0, 0), Point(5, 0), Point(10, 0), Point(10, 10), Point(0, 10)});
    polygon.drop_collinear_points();
    EXPECT_EQ(polygon.points, Square().points);

    Polygon_ first_collinear(Points{Point(5, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0)});
    // The first vertex lies between its neighbours (0, 0) and (10, 0), the former being the last
    // in the list. It is found only by looking across the wrap, and the list then starts at (10,
    // 0).
    first_collinear.drop_collinear_points();
    EXPECT_EQ(first_collinear.points, (Points{Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0)}));

    Polygon_ clean = Square();
    clean.drop_collinear_points();
    EXPECT_EQ(clean.points, Square().points);

    Polygon_ repeated(Points{Point(1, 1), Point(1, 1), Point(2, 2), Point(1, 1)});
    EXPECT_TRUE(repeated.has_repeated_points());
    // Only equal points next to each other in the list are merged. The last (1, 1) stays although
    // it equals the first, and the repeat test agrees that none are left. The return value tells
    // whether something was removed.
    EXPECT_TRUE(repeated.remove_repeated_points());
    EXPECT_EQ(repeated.points, (Points{Point(1, 1), Point(2, 2), Point(1, 1)}));
    EXPECT_FALSE(repeated.has_repeated_points());
    EXPECT_FALSE(repeated.remove_repeated_points());
}

TEST(SlicerPolygon, DouglasPeuckerReduction) {
    using Slic3r::MultiPoint;
    // An inner point stays when it is farther from the chord between the ends than the tolerance:
    // here the distance is 0 and in the next case 3, against 1.
    EXPECT_EQ(MultiPoint::simplify_dp({Point(0, 0), Point(5, 0), Point(10, 0)}, 1),
              (Points{Point(0, 0), Point(10, 0)}));
    EXPECT_EQ(MultiPoint::simplify_dp({Point(0, 0), Point(5, 3), Point(10, 0)}, 1),
              (Points{Point(0, 0), Point(5, 3), Point(10, 0)}));
    // (6, 5) is farthest from the chord and splits the list. Against the two new chords, (3, 1) is
    // about 1.15 away and (8, 1) about 0.94, both within 2, so they go.
    EXPECT_EQ(MultiPoint::simplify_dp({Point(0, 0), Point(3, 1), Point(6, 5), Point(8, 1), Point(10, 0)}, 2),
              (Points{Point(0, 0), Point(6, 5), Point(10, 0)}));
    // A zero tolerance on a straight list neither recurses without end nor loses the ends.
    EXPECT_EQ(MultiPoint::simplify_dp({Point(0, 0), Point(5, 0), Point(10, 0)}, 0),
              (Points{Point(0, 0), Point(10, 0)}));

    Polygon_ ring(Points{Point(0, 0), Point(5, 1), Point(10, 0), Point(10, 10), Point(0, 10)});
    // (5, 1) is 1 away from the bottom edge and goes, while the real corners stay and the list
    // still starts at (0, 0).
    ring.simplify_in_place(2);
    EXPECT_EQ(ring.points, Square().points);
    const Slic3r::Polygons simple =
        Polygon_(Points{Point(0, 0), Point(5, 1), Point(10, 0), Point(10, 10), Point(0, 10)}).simplified(2);
    ASSERT_EQ(simple.size(), 1u);
    EXPECT_DOUBLE_EQ(simple[0].area(), 100);
}

// The handler is a bare function pointer, so the last report is kept in a static string that joins
// condition, source and number for one comparison.
struct LastCheck {
    static inline std::string text;
    static void Record(const char* condition, const char* source, int line) {
        text = std::string(condition) + " " + source + " " + std::to_string(line);
    }
};

TEST(SlicerPolygon, DouglasPeuckerOfOnePointReportsItsCheck) {
    const Slic3r::CheckHandler previous = Slic3r::SetCheckHandler(&LastCheck::Record);
    // A single point has no chord to measure against, so the check fires. The handler returns, and
    // the list then comes back unchanged.
    EXPECT_EQ(Slic3r::MultiPoint::simplify_dp({Point(3, 3)}, 1), (Points{Point(3, 3)}));
    // Puts the former handler back, as the setting outlives this test.
    Slic3r::SetCheckHandler(previous);
    EXPECT_EQ(LastCheck::text, "points.size() >= 2 slic3r\\MultiPoint 179");
}

TEST(SlicerPolygon, FansCentroidAndCorners) {
    Slic3r::Polygons triangles;
    // The triangles share the first vertex, so four vertices give two: one on each side of the
    // diagonal from (0, 0) to (10, 10).
    Square().fan_triangles(&triangles);
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[1].points, (Points{Point(0, 0), Point(10, 10), Point(0, 10)}));
    Polygon_ clockwise = Square();
    clockwise.reverse();
    Slic3r::Polygons none;
    // A clockwise outline adds nothing to the list, so orientation has to be settled before a fan
    // is built.
    clockwise.fan_triangles(&none);
    EXPECT_TRUE(none.empty());

    EXPECT_EQ(Square().centroid(), Point(5, 5));
    EXPECT_EQ(Polygon_(Points{Point(0, 0), Point(6, 0), Point(0, 6)}).centroid(), Point(2, 2));
    // These points enclose no area, so a formula that divides by the area would fail; the expected
    // (4, 0) is the mean of the three vertices.
    EXPECT_EQ(Polygon_(Points{Point(0, 0), Point(4, 0), Point(8, 0)}).centroid(), Point(4, 0));

    // An L: five convex corners, one concave one at (5, 5).
    const Polygon_ ell(
        Points{Point(0, 0), Point(10, 0), Point(10, 5), Point(5, 5), Point(5, 10), Point(0, 10)});
    // The argument is a limit on the angle inside the polygon. The five outer corners have 90
    // degrees and the inner one 270.
    EXPECT_EQ(ell.concave_vertices(kPi), (Points{Point(5, 5)}));
    EXPECT_EQ(ell.convex_vertices(kPi).size(), 5u);
    // The limits are inclusive: corners of exactly 90 degrees pass a limit of pi / 2, and in the
    // next check 270 degrees passes 3 pi / 2.
    EXPECT_EQ(ell.convex_vertices(kPi / 2).size(), 5u);
    EXPECT_EQ(ell.concave_vertices(3 * kPi / 2), (Points{Point(5, 5)}));
    const Polygon_ straight(Points{Point(0, 0), Point(5, 0), Point(10, 0), Point(10, 10), Point(0, 10)});
    // A vertex on a straight edge has an angle of exactly pi and is therefore listed among the
    // concave ones at that limit.
    EXPECT_EQ(straight.concave_vertices(kPi), (Points{Point(5, 0)}));
}

TEST(SlicerPolygon, RotationRoundsEveryPointFromItsOldCoordinates) {
    Polygon_ square = Square(1000);
    // Both new coordinates must come from the old pair. If x were overwritten first, (1000, 0)
    // would have x = 0 when y is worked out and end at (0, 0), not at (0, 1000).
    square.rotate(kPi / 2);
    EXPECT_EQ(square.points, (Points{Point(0, 0), Point(0, 1000), Point(-1000, 1000), Point(-1000, 0)}));
    Polygon_ around = Square(10);
    // Half a turn about its centre maps the square onto itself, but each vertex keeps its place in
    // the list, which now starts at (10, 10).
    around.rotate(kPi, Point(5, 5));
    EXPECT_EQ(around.points, (Points{Point(10, 10), Point(0, 10), Point(0, 0), Point(10, 0)}));
    Point crossing;
    // The line starts below the square and ends inside it, so the bottom edge is the one it
    // crosses.
    EXPECT_TRUE(Square().first_intersection(Line(Point(5, -5), Point(5, 5)), &crossing));
    EXPECT_EQ(crossing, Point(5, 0));
    EXPECT_FALSE(Square().first_intersection(Line(Point(20, -5), Point(20, 5)), &crossing));
    const Slic3r::PointBox box = Square().bounds();
    EXPECT_EQ(box.min, Point(0, 0));
    EXPECT_EQ(box.max, Point(10, 10));
}

}  // namespace
