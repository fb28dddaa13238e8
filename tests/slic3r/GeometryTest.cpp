/*
 * Checks the free geometry functions against answers that can be worked out by hand, plus one
 * randomised hull test that checks properties instead of stored results. Small tables hold inputs
 * beside expected outputs, and a loop feeds them through, usually streaming the input into the
 * failure message. Results often come back through an output pointer, and some tests reuse one
 * vector across calls, so what a call leaves in it matters to the next check. The circle and grid
 * tests also pin down how failure shows itself: NaN or (0, 0) for a fit, false for an arrangement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "slic3r/Geometry.h"

namespace {

using Slic3r::Point;
using Slic3r::Pointf;
using Slic3r::Points;
using Slic3r::Polygon_;
namespace G = Slic3r::Geometry;
constexpr double kPi = Slic3r::kPi;

// The comparison is between ordered lists, so the start vertex and the direction are fixed along
// with the set of corners. The table covers an inner point (5, 5), a point (5, 0) in the middle of
// an edge, three points on one line that shrink to their two ends, a repeated point and a single
// point.
TEST(SlicerGeometry, HullKeepsOnlyCornersCounterClockwiseFromTheLowestLeft) {
    struct Case {
        Points points;
        Points hull;
    };
    const Case cases[] = {
        {{Point(10, 10), Point(5, 5), Point(0, 10), Point(10, 0), Point(0, 0)},
         {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}},
        {{Point(0, 0), Point(5, 0), Point(10, 0), Point(10, 10), Point(0, 10)},
         {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}},
        {{Point(0, 0), Point(1, 0), Point(2, 0)}, {Point(0, 0), Point(2, 0)}},
        {{Point(3, 3), Point(3, 3), Point(1, 1)}, {Point(1, 1), Point(3, 3)}},
        {{Point(4, 4)}, {Point(4, 4)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G::convex_hull(c.points).points, c.hull) << Polygon_(c.points).to_wkt();
    }
    // The overload for several polygons makes one hull over the vertices of both. (1, 1) and (5,
    // 5) fall inside it: at x = 1 the edge from (5, 6) to (0, 0) is at y = 1.2, above the point.
    const Slic3r::Polygons two = {Polygon_(Points{Point(0, 0), Point(1, 0), Point(1, 1)}),
                                  Polygon_(Points{Point(5, 5), Point(6, 5), Point(5, 6)})};
    EXPECT_EQ(G::convex_hull(two).points, (Points{Point(0, 0), Point(1, 0), Point(6, 5), Point(5, 6)}));
}

TEST(SlicerGeometry, HullOfRandomPointsContainsThemAllAndIsConvex) {
    // The fixed seed makes runs repeatable. The distribution may map the numbers differently in
    // another standard library, which is why properties are checked and not particular points.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coordinate(-100000, 100000);
    for (int round = 0; round < 20; ++round) {
        Points points;
        for (int i = 0; i < 200; ++i) {
            points.emplace_back(coordinate(random), coordinate(random));
        }
        const Polygon_ hull = G::convex_hull(points);
        // The corner check below needs three different vertices; with two, (i + 2) % n would lead
        // back to i.
        ASSERT_GE(hull.points.size(), 3u);
        EXPECT_GT(hull.area(), 0);
        const std::size_t n = hull.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = hull.points[i];
            const Point& b = hull.points[(i + 1) % n];
            // Every corner turns left, and no point lies to the right of any hull edge.
            EXPECT_GT(hull.points[(i + 2) % n].double_signed_area(a, b), 0) << "corner " << i;
            for (const Point& p : points) {
                // Zero is allowed because the edge's own end points are among the points tested.
                // The assertion ends the test at the first stray point, sparing a message for each
                // remaining pair of point and edge.
                ASSERT_GE(p.double_signed_area(a, b), 0) << p.to_wkt() << " outside edge " << i;
            }
        }
    }
}

TEST(SlicerGeometry, OrdersByNearestNeighbour) {
    G::Indices order;
    G::order_by_nearest(Points{}, &order);
    EXPECT_TRUE(order.empty());
    // The answer holds indices into the input: from (0, 0) the nearest is (1, 0) at index 2, then
    // (10, 0) at index 1.
    G::order_by_nearest(Points{Point(0, 0), Point(10, 0), Point(1, 0)}, &order);
    EXPECT_EQ(order, (G::Indices{0, 2, 1}));
    // Empties the previous answer, so the next comparison sees indices from one call.
    order.clear();
    // Both (-5, 0) and (5, 0) are 5 away from the start, and the later one, index 1, wins. From
    // there (-5, 0) is 10 away and (20, 0) is 15, giving 1, 0, 2.
    G::order_by_nearest(Points{Point(-5, 0), Point(5, 0), Point(20, 0)}, &order, Point(0, 0));
    EXPECT_EQ(order, (G::Indices{1, 0, 2}));

    std::vector<std::string> names;
    G::order_by_nearest_items(Points{Point(0, 0), Point(9, 9), Point(1, 1)}, {"a", "b", "c"}, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
}

TEST(SlicerGeometry, AnglesAndParallelDirections) {
    struct Parallel {
        double a, b, tolerance;
        bool parallel;
    };
    // Opposite directions count as parallel. Even a tolerance of 0 leaves a little slack: 0.00005
    // passes and 0.0002 does not.
    for (const Parallel& c : {Parallel{0, kPi, 0, true}, Parallel{0, 0.0002, 0, false},
                              Parallel{0, 0.00005, 0, true}, Parallel{0, 0.1, 0.2, true}}) {
        EXPECT_EQ(G::directions_parallel(c.a, c.b, c.tolerance), c.parallel) << c.a << " " << c.b;
    }
    struct Degrees {
        double direction, degrees;
    };
    // The expected values follow two branches. Below pi it is 90 minus the angle, plus 180 if
    // negative: 90 - 135 = -45 becomes 135. From pi on it is the angle plus 90, so 180 gives 270.
    for (const Degrees& c : {Degrees{0, 90}, Degrees{kPi / 2, 0}, Degrees{3 * kPi / 4, 135},
                             Degrees{kPi, 270}, Degrees{3 * kPi / 2, 360}}) {
        EXPECT_NEAR(G::direction_to_degrees(c.direction), c.degrees, 1e-9) << c.direction;
    }
    EXPECT_DOUBLE_EQ(G::rad2deg(kPi / 2), 90);
    EXPECT_DOUBLE_EQ(G::deg2rad(180), kPi);
    EXPECT_DOUBLE_EQ(G::linear_map(5, 0, 10, 100, 200), 150);
}

TEST(SlicerGeometry, CircleFitFindsTheCentreOrGivesUpWithNaN) {
    Slic3r::Pointfs arc;
    // Twelve points 0.2 radians apart span 0 to 2.2 radians, about 126 degrees of a circle of
    // radius 25 around (30, -7). On such a partial arc the mean of the points is not the centre.
    for (int i = 0; i < 12; ++i) {
        const double a = 0.2 * i;
        arc.emplace_back(30 + 25 * std::cos(a), -7 + 25 * std::sin(a));
    }
    const Pointf center = G::circle_center_taubin(arc, 20);
    EXPECT_NEAR(center.x, 30, 1e-6);
    EXPECT_NEAR(center.y, -7, 1e-6);
    const Pointf from_range = G::circle_center_taubin(arc.begin(), arc.end(), 20);
    EXPECT_EQ(from_range.x, center.x);

    Points integer;
    for (const Pointf& p : arc) {
        // Scaling by ten before rounding keeps the rounding error small beside the radius of 250,
        // so the centre stays within 1 of (300, -70).
        integer.push_back(Point::FromDoubles(p.x * 10, p.y * 10));
    }
    const Point integer_center = G::circle_center_taubin(integer, 20);
    EXPECT_NEAR(static_cast<double>(integer_center.x), 300, 1);
    EXPECT_NEAR(static_cast<double>(integer_center.y), -70, 1);

    // With no Newton cycle the root stays 0.
    const Pointf rough = G::circle_center_taubin(arc, 0);
    EXPECT_TRUE(std::isfinite(rough.x));
    EXPECT_TRUE(std::isfinite(rough.y));

    // The first polynomial value is compared with 1e20, so the same scattered points diverge
    // once they are spread a hundred times wider; the integer form then gives (0, 0).
    const Slic3r::Pointfs scattered = {Pointf(0, 0), Pointf(10, 0), Pointf(3, 7), Pointf(9, 9),
                                       Pointf(0.5, 4)};
    const Pointf fitted = G::circle_center_taubin(scattered, 20);
    EXPECT_TRUE(std::isfinite(fitted.x));
    Slic3r::Pointfs wide;
    Points wide_integer;
    for (const Pointf& p : scattered) {
        wide.emplace_back(p.x * 100, p.y * 100);
        wide_integer.push_back(Point::FromDoubles(p.x * 100, p.y * 100));
    }
    const Pointf diverged = G::circle_center_taubin(wide, 20);
    // NaN compares unequal even to itself, so an equality check could not test for it.
    EXPECT_TRUE(std::isnan(diverged.x));
    EXPECT_TRUE(std::isnan(diverged.y));
    EXPECT_EQ(G::circle_center_taubin(wide_integer, 20), Point(0, 0));
}

TEST(SlicerGeometry, ArrangesPartsNearestTheCentreFirst) {
    Slic3r::Pointfs positions;
    ASSERT_TRUE(G::arrange_in_grid(1, Pointf(10, 10), 2, nullptr, &positions));
    EXPECT_EQ(positions.size(), 1u);
    EXPECT_DOUBLE_EQ(positions[0].x, 0);
    EXPECT_DOUBLE_EQ(positions[0].y, 0);

    ASSERT_TRUE(G::arrange_in_grid(4, Pointf(10, 10), 2, nullptr, &positions));
    ASSERT_EQ(positions.size(), 4u);
    for (const Pointf& p : positions) {
        // A 10 wide part plus a gap of 2 gives a pitch of 12. Cells may have negative coordinates,
        // and fmod then yields -0.0, which still equals 0.0.
        EXPECT_EQ(std::fmod(p.x, 12.0), 0.0);
        EXPECT_EQ(std::fmod(p.y, 12.0), 0.0);
    }

    Slic3r::PointfBox bed(Pointf(100, 50), Pointf(150, 100));
    ASSERT_TRUE(G::arrange_in_grid(3, Pointf(10, 10), 2, &bed, &positions));
    ASSERT_EQ(positions.size(), 3u);
    for (const Pointf& p : positions) {
        // Each position is the lower left corner of a part, so the part's size of 10 is added
        // before comparing with the far sides of the bed.
        EXPECT_GE(p.x, 100);
        EXPECT_GE(p.y, 50);
        EXPECT_LE(p.x + 10, 150);
        EXPECT_LE(p.y + 10, 100);
    }

    Slic3r::PointfBox small(Pointf(0, 0), Pointf(15, 15));
    // Two parts need 10 + 2 + 10 = 22 in a row, and the bed has 15. A failed call also clears the
    // three positions left by the call before.
    EXPECT_FALSE(G::arrange_in_grid(2, Pointf(10, 10), 2, &small, &positions));
    EXPECT_TRUE(positions.empty());
    EXPECT_FALSE(G::arrange_in_grid(0, Pointf(10, 10), 2, nullptr, &positions));
    EXPECT_FALSE(G::arrange_in_grid(1, Pointf(-1, 0), 0, nullptr, &positions));
}

}  // namespace
