/*
 * Checks regions made of an outer contour and holes, the boxes around points, and the collection
 * and typed wrappers that hold such regions. Most tests start from a 100 by 100 square with a 20
 * by 20 hole, whose area of 9600 and eight vertices make lost or doubled parts easy to spot.
 * Conversions put the contour before its holes, and transforms must reach both. The expected
 * values also fix the less obvious rules: who owns an edge, how fractions become integers, and
 * that output lists are appended to.
 */
#include <gtest/gtest.h>

#include "slic3r/BoundingBox.h"
#include "slic3r/ExPolygon.h"
#include "slic3r/ExPolygonCollection.h"
#include "slic3r/TypedRegion.h"
#include "tests/slic3r/Shapes.h"

namespace {

using slic3r_test::Square;

using Slic3r::ExPolygon;
using Slic3r::Line;
using Slic3r::Point;
using Slic3r::Pointf;
using Slic3r::Points;
using Slic3r::Polygon_;
using Slic3r::Polygons;
constexpr double kPi = Slic3r::kPi;

// A square of side 100 with a clockwise square hole from (40, 40) to (60, 60).
ExPolygon SquareWithHole() {
    // Square runs counter-clockwise, so it is reversed into a hole. That makes (40, 60) the hole's
    // first point, which later tests rely on.
    Polygon_ hole = Square(40, 40, 20);
    hole.reverse();
    return ExPolygon(Square(0, 0, 100), Polygons{hole});
}

TEST(SlicerRegion, PolygonsLinesAreaAndValidity) {
    const ExPolygon region = SquareWithHole();
    const Polygons polygons = region;
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].points, region.contour.points);
    EXPECT_EQ(static_cast<Polygons>(ExPolygon(Square(0, 0, 1))).size(), 1u);
    const Slic3r::Lines lines = region.lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], Line(Point(0, 100), Point(0, 0)));
    EXPECT_EQ(lines[4].a, region.holes[0].points[0]);
    EXPECT_TRUE(ExPolygon().lines().empty());
    EXPECT_EQ(region.vertices().size(), 8u);
    EXPECT_DOUBLE_EQ(region.area(), 10000 - 400);
    EXPECT_TRUE(region.is_valid());
    ExPolygon wrong_hole = region;
    // Turning the hole counter-clockwise, the same way round as the contour, is enough to make the
    // region invalid.
    wrong_hole.holes[0].reverse();
    EXPECT_FALSE(wrong_hole.is_valid());
    EXPECT_EQ(region.contour_box().max, Point(100, 100));
}

TEST(SlicerRegion, ContainmentWithHoles) {
    const ExPolygon region = SquareWithHole();
    struct Case {
        Point p;
        bool contains, boundary;
    };
    // The even-odd rule is half-open: the hole keeps its lower and left edges, so its upper right
    // corner belongs to the region.
    const Case cases[] = {
        {Point(20, 20), true, false}, {Point(50, 50), false, false},  {Point(40, 50), false, true},
        {Point(0, 50), true, true},   {Point(150, 50), false, false}, {Point(60, 60), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(region.contains(c.p), c.contains) << c.p.to_wkt();
        EXPECT_EQ(region.on_boundary(c.p), c.boundary) << c.p.to_wkt();
        // contains_b adds the boundary to the half-open rule: (40, 50) on the hole's left edge
        // fails contains but passes here.
        EXPECT_EQ(region.contains_b(c.p), c.contains || c.boundary) << c.p.to_wkt();
    }
    EXPECT_TRUE(region.contains(Line(Point(10, 10), Point(90, 10))));
    // Both ends are in the region, but the middle crosses the hole, so testing the end points
    // alone would not do.
    EXPECT_FALSE(region.contains(Line(Point(10, 50), Point(90, 50))));
    EXPECT_FALSE(region.contains(Line(Point(50, 50), Point(150, 50))));
    EXPECT_TRUE(
        region.contains(Slic3r::Polyline_Slic3R(Points{Point(10, 10), Point(90, 10), Point(90, 90)})));
}

TEST(SlicerRegion, TransformsApplyToContourAndHoles) {
    ExPolygon region = SquareWithHole();
    region.rotate(kPi / 2);
    EXPECT_EQ(region.contour.points[1], Point(0, 100));
    // A quarter turn counter-clockwise takes (x, y) to (-y, x), so the hole's (40, 60) goes to
    // (-60, 40).
    EXPECT_EQ(region.holes[0].points[0], Point(-60, 40));
    region.rotate(-kPi / 2, Point(0, 0));
    EXPECT_EQ(region.contour.points, SquareWithHole().contour.points);
    region.scale(2);
    region.translate(1, -1);
    // Scaling comes first: (40, 60) becomes (80, 120), then the shift gives (81, 119).
    EXPECT_EQ(region.holes[0].points[0], Point(81, 119));

    ExPolygon nearly_vertical(
        Polygon_(Points{Point(0, 0), Point(10, 0), Point(10, 1), Point(10, 10), Point(0, 10)}));
    nearly_vertical.holes.push_back(Polygon_(Points{Point(2, 2), Point(2, 3), Point(2, 8), Point(8, 8)}));
    // Of two neighbours with the same x and 1 apart, the earlier one goes: (10, 0) in the contour
    // and (2, 2) in the hole. Points 5 or 9 apart stay, and a limit of 0 removes nothing.
    nearly_vertical.drop_vertical_neighbours(1);
    EXPECT_EQ(nearly_vertical.contour.points,
              (Points{Point(0, 0), Point(10, 1), Point(10, 10), Point(0, 10)}));
    EXPECT_EQ(nearly_vertical.holes[0].points, (Points{Point(2, 3), Point(2, 8), Point(8, 8)}));
    ExPolygon unchanged(
        Polygon_(Points{Point(0, 0), Point(10, 0), Point(10, 1), Point(10, 10), Point(0, 10)}));
    unchanged.drop_vertical_neighbours(0);
    EXPECT_EQ(unchanged.contour.points.size(), 5u);
    // Here (10, 1) goes because it lies on the edge from (10, 0) to (10, 10), whatever its
    // distance to either.
    unchanged.drop_collinear_points();
    EXPECT_EQ(unchanged.contour.points.size(), 4u);
}

TEST(SlicerRegion, SimplifiedKeepsTheArea) {
    ExPolygon noisy(
        Polygon_(Points{Point(0, 0), Point(50, 1), Point(100, 0), Point(100, 100), Point(0, 100)}));
    // The dent at (50, 1) is only 1 deep, within the tolerance of 2. Dropping it raises the area
    // from 9950 to the full 10000.
    const Slic3r::ExPolygons simple = noisy.simplified(2);
    ASSERT_EQ(simple.size(), 1u);
    EXPECT_DOUBLE_EQ(simple[0].area(), 10000);
    EXPECT_EQ(simple[0].contour.points.size(), 4u);
    // The list starts with one element to show that results are added behind what is there. The
    // polygon form adds contour and hole separately, hence 1 + 2 = 3.
    Slic3r::ExPolygons appended(1);
    SquareWithHole().simplified(1, &appended);
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_DOUBLE_EQ(appended[1].area(), 9600);
    Polygons polygons(1);
    SquareWithHole().simplified_polygons(1, &polygons);
    EXPECT_EQ(polygons.size(), 3u);
}

TEST(SlicerRegion, TriangulatesContourAndHolesBySweep) {
    const ExPolygon region = SquareWithHole();
    // The empty polygon at index 0 must survive, so the checks below start at index 1.
    Polygons triangles(1);
    ASSERT_TRUE(region.triangulate(&triangles));
    ASSERT_GT(triangles.size(), 1u);
    double area = 0;
    for (std::size_t i = 1; i < triangles.size(); ++i) {
        ASSERT_EQ(triangles[i].points.size(), 3u);
        // A positive area means the triangle runs counter-clockwise.
        EXPECT_GT(triangles[i].area(), 0);
        EXPECT_FALSE(region.holes[0].contains(triangles[i].centroid()));
        area += triangles[i].area();
    }
    // A triangle left out or counted twice would move the sum away from 9600.
    EXPECT_DOUBLE_EQ(area, region.area());
    EXPECT_TRUE(triangles[0].points.empty());
}

TEST(SlicerBox, BuildsMergesAndMeasures) {
    const Slic3r::PointBox box(Points{Point(5, 5), Point(1, 7), Point(3, -2)});
    EXPECT_TRUE(box.defined);
    EXPECT_EQ(box.min, Point(1, -2));
    EXPECT_EQ(box.max, Point(5, 7));
    EXPECT_EQ(box.size(), Point(4, 9));
    // The exact middle is (-1.5, 2.5); integer boxes drop the fraction toward zero, giving -1 and
    // not -2.
    EXPECT_EQ(Slic3r::PointBox(Point(-3, 0), Point(0, 5)).center(), Point(-1, 2));
    EXPECT_TRUE(box.contains(Point(1, 7)));
    EXPECT_FALSE(box.contains(Point(0, 0)));
    // The radius is half the diagonal: sides 6 and 8 give 10, halved to 5.
    EXPECT_DOUBLE_EQ(Slic3r::PointBox(Point(0, 0), Point(6, 8)).radius(), 5);

    Slic3r::PointBox empty;
    EXPECT_FALSE(empty.defined);
    EXPECT_EQ(empty.min, Point(0, 0));
    // An undefined box reads as (0, 0), but that is no point of it: the first merge sets both
    // corners, or the minimum x would stay 0 here.
    empty.merge(Point(7, -7));
    EXPECT_TRUE(empty.defined);
    EXPECT_EQ(empty.min, Point(7, -7));
    empty.merge(box);
    EXPECT_EQ(empty.max, Point(7, 7));
    Slic3r::PointBox grown = box;
    grown.offset(2);
    EXPECT_EQ(grown.min, Point(-1, -4));
    // The minimum is (-1, -4) before this, and -0.5 is cut to 0.
    grown.scale(0.5);
    EXPECT_EQ(grown.min, Point(0, -2));
    // The fraction is cut from the sum, not from the shift: -2 + 1.5 = -0.5 gives 0, where a shift
    // cut to 1 beforehand would give -1.
    grown.translate(1.5, 1.5);
    EXPECT_EQ(grown.min, Point(1, 0));

    const Slic3r::PointBox lines(
        Slic3r::Lines{Line(Point(0, 0), Point(3, 9)), Line(Point(-1, 2), Point(4, 4))});
    EXPECT_EQ(lines.min, Point(-1, 0));
    EXPECT_EQ(lines.max, Point(4, 9));
    // The result is the upright box around the turned corners, so its sides swap from 10 by 20 to
    // 20 by 10.
    const Slic3r::PointBox turned = Slic3r::PointBox(Point(0, 0), Point(10, 20)).rotated(kPi / 2);
    EXPECT_EQ(turned.min, Point(-20, 0));
    EXPECT_EQ(turned.max, Point(0, 10));
    const Slic3r::PointBox about = Slic3r::PointBox(Point(0, 0), Point(10, 20)).rotated(kPi, Point(10, 20));
    EXPECT_EQ(about.min, Point(10, 20));
    EXPECT_EQ(about.max, Point(20, 40));
    EXPECT_EQ(box.polygon().points, (Points{Point(1, -2), Point(5, -2), Point(5, 7), Point(1, 7)}));

    Slic3r::PointfBox doubles(Pointf(0.5, 0.5), Pointf(1.5, 2.5));
    EXPECT_DOUBLE_EQ(doubles.center().x, 1);
    EXPECT_DOUBLE_EQ(doubles.center().y, 1.5);
    doubles.merge(std::vector<Pointf>{Pointf(-1, 0)});
    EXPECT_DOUBLE_EQ(doubles.min.x, -1);

    Slic3r::Pointf3Box space;
    space.merge(Slic3r::Pointf3(1, 2, 3));
    // The z range joins 3 from the point with -1 from the box, a size of 4; the offset then moves
    // the upper end from 3 to 4.
    space.merge(Slic3r::Pointf3Box(Slic3r::Pointf3(0, 5, -1), Slic3r::Pointf3(0, 6, 0)));
    EXPECT_DOUBLE_EQ(space.min.z, -1);
    EXPECT_DOUBLE_EQ(space.max.y, 6);
    EXPECT_DOUBLE_EQ(space.size().z, 4);
    space.offset(1);
    EXPECT_DOUBLE_EQ(space.max.z, 4);
}

TEST(SlicerExPolygonCollection, HandlesItsRegionsAsOne) {
    Slic3r::ExPolygonCollection collection(SquareWithHole());
    EXPECT_EQ(static_cast<Polygons>(collection).size(), 2u);
    EXPECT_EQ(collection.contours().size(), 1u);
    EXPECT_EQ(collection.holes().size(), 1u);
    EXPECT_EQ(static_cast<Points>(collection).size(), 8u);
    EXPECT_EQ(collection.lines().size(), 8u);

    const Point in_hole(50, 50);
    EXPECT_FALSE(collection.contains(in_hole));
    // Only the outer contours count here, so a point in a hole is accepted, unlike with contains.
    EXPECT_TRUE(collection.contour_contains(in_hole));
    EXPECT_FALSE(collection.contains_b(in_hole));
    EXPECT_TRUE(collection.contains_b(Point(40, 50)));
    EXPECT_TRUE(collection.contains(Line(Point(10, 10), Point(30, 10))));
    EXPECT_FALSE(Slic3r::ExPolygonCollection().contains(Point(0, 0)));

    collection.append(ExPolygon(Square(200, 0, 10)));
    EXPECT_TRUE(collection.contains(Point(205, 5)));
    // (200, 0) lies on the lower hull edge and (200, 10) falls inside, so neither appears among
    // the hull points.
    EXPECT_EQ(collection.convex_hull().points,
              (Points{Point(0, 0), Point(210, 0), Point(210, 10), Point(100, 100), Point(0, 100)}));
    collection.append(Slic3r::ExPolygons{ExPolygon(Square(300, 0, 10))});
    EXPECT_EQ(static_cast<Slic3r::ExPolygons&>(collection).size(), 3u);

    const double area_before = SquareWithHole().area();
    collection.simplify(0);
    EXPECT_DOUBLE_EQ(collection.expolygons[0].area(), area_before);
    collection.translate(10, 0);
    collection.scale(2);
    collection.rotate(kPi, Point(0, 0));
    // The second square spans x from 200 to 210; shifted it is 210 to 220, doubled 420 to 440, and
    // the half turn makes it -440 to -420. Its maximum x therefore comes from the former left
    // edge.
    EXPECT_EQ(collection.expolygons[1].contour.bounds().max, Point(-420, 0));
}

TEST(SlicerTypedRegion, KindTests) {
    using Slic3r::KindTest;
    struct Case {
        std::uint16_t kind;
        bool mask27, mask1or2, mask4, mask1, mask2, mask16;
    };
    // One shared bit is enough for a match: kind 2 passes Mask1Or2 without bit 1, and kind 3
    // passes Mask1 and Mask2 alike. Kind 4 is refused by Mask27, and kind 0 matches none of them.
    const Case cases[] = {
        {0, false, false, false, false, false, false}, {4, false, false, true, false, false, false},
        {8, true, false, false, false, false, false},  {3, true, true, false, true, true, false},
        {16, true, false, false, false, false, true},  {2, true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        const Slic3r::TypedRegion region(static_cast<Slic3r::RegionKind>(c.kind), SquareWithHole());
        EXPECT_EQ(region.HasKind(KindTest::Mask27), c.mask27) << c.kind;
        EXPECT_EQ(region.HasKind(KindTest::Mask1Or2), c.mask1or2) << c.kind;
        EXPECT_EQ(region.HasKind(KindTest::Mask4), c.mask4) << c.kind;
        EXPECT_EQ(region.HasKind(KindTest::Mask1), c.mask1) << c.kind;
        EXPECT_EQ(region.HasKind(KindTest::Mask2), c.mask2) << c.kind;
        EXPECT_EQ(region.HasKind(KindTest::Mask16), c.mask16) << c.kind;
    }
    const Slic3r::TypedRegion region(Slic3r::RegionKind{1} | Slic3r::RegionKind{4}, SquareWithHole());
    // Combining kinds keeps both bits, 1 | 4 = 5, and masking with 5 returns them unchanged.
    EXPECT_EQ(static_cast<std::uint16_t>(region.kind & Slic3r::RegionKind{5}), 5);
    EXPECT_DOUBLE_EQ(region.area(), 9600);
    EXPECT_EQ(static_cast<Polygons>(region).size(), 2u);
}

}  // namespace
