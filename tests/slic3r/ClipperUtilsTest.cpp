/*
 * Checks the slicer's wrappers around the Clipper library: conversion, scaling, offsets, boolean
 * operations, clipping of open lines and simplification. Shapes are mostly axis-aligned squares
 * with integer corners, so the expected areas, lengths and boxes can be worked out by hand and
 * compared exactly. Solid outlines run counter-clockwise and holes clockwise, and the small
 * helpers below rely on that sign convention. Tests share no state, and where a result is indexed
 * after a size assertion, that assertion stops the test before a missing element is read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "slic3r/ClipperUtils.h"
#include "slic3r/TypedRegion.h"
#include "tests/slic3r/Shapes.h"

namespace {

using slic3r_test::Square;

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Slic3r::ExPolygons;
using Slic3r::Point;
using Slic3r::Points;
using Slic3r::Polygon_;
using Slic3r::Polygons;
using Slic3r::Polyline_Slic3R;
using Slic3r::Polylines;
using Slic3r::SafetyOffset;

// Takes its polygon by value, so the caller's copy keeps its direction. Reversing a
// counter-clockwise square turns it into a hole for the calls that read winding.
Polygon_ Reversed(Polygon_ polygon) {
    polygon.reverse();
    return polygon;
}

// Comparing boxes instead of point lists keeps the checks independent of the vertex at which
// Clipper starts an output ring.
Slic3r::PointBox BoxOf(const Path& path) {
    return Slic3r::ClipperPathToPolygon(path).bounds();
}

// Areas are signed, so a clockwise hole in a flat list subtracts from the outline around it. The
// sum is therefore the covered area, however the result is split into rings.
double TotalArea(const Polygons& polygons) {
    double total = 0;
    for (const Polygon_& p : polygons) {
        total += p.area();
    }
    return total;
}

TEST(SlicerClipper, ConversionsKeepPointsAndOrder) {
    const Polygon_ square = Square(-3, 4, 10);
    const Path path = Slic3r::MultiPointToClipperPath(square);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path[0], IntPoint(-3, 4));
    EXPECT_EQ(Slic3r::ClipperPathToPolygon(path).points, square.points);
    EXPECT_EQ(Slic3r::ClipperPathToPolyline(path).points, square.points);
    const Paths paths = Slic3r::PolygonsToClipperPaths({square, Square(0, 0, 1)});
    EXPECT_EQ(Slic3r::ClipperPathsToPolygons(paths)[1].points, Square(0, 0, 1).points);
    // Opening the ring at its first vertex repeats that vertex at the end, so the four corners
    // become a five-point polyline.
    EXPECT_EQ(Slic3r::ClipperPathsToPolylines(Slic3r::PolylinesToClipperPaths({square.open_at_first()}))[0]
                  .points.size(),
              5u);
}

TEST(SlicerClipper, ScalingTruncatesAndInflationGrowsByTenUnits) {
    Paths paths = {{IntPoint(-3, 3), IntPoint(5, -5)}};
    Slic3r::ScaleClipperPaths(paths, 0.5);
    // Truncation goes toward zero: -3 * 0.5 = -1.5 becomes -1, where rounding down would give -2.
    // Likewise 2.5 becomes 2 and -2.5 becomes -2.
    EXPECT_EQ(paths[0][0], IntPoint(-1, 1));
    EXPECT_EQ(paths[0][1], IntPoint(2, -2));

    Paths square = Slic3r::PolygonsToClipperPaths({Square(0, 0, 100)});
    Slic3r::InflateClipperPaths(square);
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(square[0].size(), 4u);
    EXPECT_EQ(BoxOf(square[0]).min, Point(-10, -10));
    EXPECT_EQ(BoxOf(square[0]).max, Point(110, 110));

    // Inflation grows the solid part, so the hole shrinks: its span of 30 to 70 becomes 40 to 60,
    // while the outer ring moves outward.
    Paths ring = Slic3r::PolygonsToClipperPaths({Square(0, 0, 100), Reversed(Square(30, 30, 40))});
    Slic3r::InflateClipperPaths(ring);
    ASSERT_EQ(ring.size(), 2u);
    // The hole is found by its orientation, since the order of the output rings is not something
    // this test depends on.
    const auto inner =
        std::find_if(ring.begin(), ring.end(), [](const Path& p) { return !ClipperLib::Orientation(p); });
    ASSERT_NE(inner, ring.end());
    EXPECT_EQ(BoxOf(*inner).min, Point(40, 40));
    EXPECT_EQ(BoxOf(*inner).max, Point(60, 60));
}

TEST(SlicerClipper, TreeNodesBecomeRegionsWithIslandsAfterTheirHoles) {
    // Outer square, a hole in it, and an island inside the hole.
    const Polygons rings = {Square(0, 0, 100), Reversed(Square(10, 10, 80)), Square(30, 30, 40)};
    const ExPolygons regions = Slic3r::ClipperPathsToExPolygons(Slic3r::PolygonsToClipperPaths(rings));
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].holes.size(), 1u);
    // The island is not added back here: it is a region of its own, with 40 * 40 = 1600, and the
    // first region is only the outer square less its hole.
    EXPECT_DOUBLE_EQ(regions[0].area(), 10000 - 6400);
    EXPECT_TRUE(regions[1].holes.empty());
    EXPECT_DOUBLE_EQ(regions[1].area(), 1600);
    EXPECT_EQ(Slic3r::CountPolygons(regions), 3u);
    const Polygons flat = Slic3r::ExPolygonsToPolygons(regions);
    ASSERT_EQ(flat.size(), 3u);
    // The flat list puts a region's holes straight after its contour, so index 1 is the hole of
    // the first region, still clockwise.
    EXPECT_TRUE(flat[1].is_clockwise());
}

TEST(SlicerClipper, OffsetsScaleRunAndScaleBack) {
    const Polygons square = {Square(0, 0, 100)};
    const Polygons grown = Slic3r::OffsetPolygons(square, 5, 1000, ClipperLib::jtMiter, 3);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].bounds().min, Point(-5, -5));
    EXPECT_EQ(grown[0].bounds().max, Point(105, 105));
    // The square is 100 wide, so moving every side inward by more than 50 leaves nothing; the
    // result is an empty list, not an inverted ring.
    const Polygons shrunk = Slic3r::OffsetPolygons(square, -60, 1000, ClipperLib::jtMiter, 3);
    EXPECT_TRUE(shrunk.empty());
    const Polygons rounded = Slic3r::OffsetPolygons(square, 10, 1000, ClipperLib::jtRound, 50);
    ASSERT_EQ(rounded.size(), 1u);
    EXPECT_GT(rounded[0].points.size(), 8u);
    // Mitred corners would give the full 120 by 120 square. Round joins cut the corners off, and
    // the arcs add points beyond the eight where straight sides meet them.
    EXPECT_LT(rounded[0].area(), 120 * 120);

    const ExPolygons ex = Slic3r::OffsetPolygonsEx({Square(0, 0, 100), Reversed(Square(40, 40, 20))}, 5, 1000,
                                                   ClipperLib::jtMiter, 3);
    ASSERT_EQ(ex.size(), 1u);
    ASSERT_EQ(ex[0].holes.size(), 1u);
    // The hole spans 40 to 60 and loses 5 on each side, so it starts at 45. Offsetting the regions
    // back by -5 then returns the outer edge from 105 to 100.
    EXPECT_EQ(ex[0].holes[0].bounds().min, Point(45, 45));
    EXPECT_EQ(Slic3r::OffsetExPolygonsEx(ex, -5, 1000, ClipperLib::jtMiter, 3)[0].contour.bounds().max,
              Point(100, 100));

    const Polygons band = Slic3r::OffsetPolylines({Polyline_Slic3R(Points{Point(0, 0), Point(100, 0)})}, 10,
                                                  1000, ClipperLib::jtMiter, 3);
    ASSERT_EQ(band.size(), 1u);
    // The line widens by 10 to both sides but keeps its length: x still runs from 0 to 100, so the
    // ends are cut flat and not extended.
    EXPECT_EQ(band[0].bounds().min, Point(0, -10));
    EXPECT_EQ(band[0].bounds().max, Point(100, 10));

    // Shrinking then growing back removes what is thinner than twice the first distance.
    const Polygon_ tailed(Points{Point(0, 0), Point(100, 0), Point(100, 45), Point(200, 45), Point(200, 60),
                                 Point(100, 60), Point(100, 100), Point(0, 100)});
    // The tail is 15 thick, from y = 45 to 60, and the inward step takes 10 from each side, so it
    // vanishes and cannot grow back. The body shrinks to 80 by 80 and returns to exactly 100 by
    // 100.
    const Polygons opened = Slic3r::Offset2Polygons({tailed}, -10, 10, 1000, ClipperLib::jtMiter, 3);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].bounds().max, Point(100, 100));
    EXPECT_DOUBLE_EQ(opened[0].area(), 10000);
    EXPECT_EQ(Slic3r::Offset2PolygonsEx({Square(0, 0, 100)}, -10, 10, 1000, ClipperLib::jtMiter, 3).size(),
              1u);

    // The offset result must carry over the kind of the surface it came from, besides the grown
    // outline.
    Slic3r::TypedRegion surface(Slic3r::RegionKind{4}, Slic3r::ExPolygon(Square(0, 0, 100)));
    const auto surfaces = Slic3r::OffsetSurface(surface, 5, 1000, ClipperLib::jtMiter, 3);
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_TRUE(surfaces[0].HasKind(Slic3r::KindTest::Mask4));
    EXPECT_DOUBLE_EQ(surfaces[0].area(), 110 * 110);
}

TEST(SlicerClipper, BooleansOfPolygons) {
    const Polygons a = {Square(0, 0, 100)};
    const Polygons b = {Square(50, 50, 100)};
    struct Case {
        ClipperLib::ClipType type;
        double area;
    };
    // The squares overlap in 50 by 50 = 2500. Hence the union is 20000 - 2500, the difference
    // 10000 - 2500, and the exclusive or 20000 - 2 * 2500.
    for (const Case& c : {Case{ClipperLib::ctIntersection, 2500}, Case{ClipperLib::ctUnion, 17500},
                          Case{ClipperLib::ctDifference, 7500}, Case{ClipperLib::ctXor, 15000}}) {
        EXPECT_DOUBLE_EQ(TotalArea(Slic3r::ClipPolygons(c.type, a, b, SafetyOffset::Off)), c.area) << c.type;
        // The region form of the same operation must cover the same area; here holes are already
        // subtracted within each region.
        double ex_area = 0;
        for (const Slic3r::ExPolygon& region : Slic3r::ClipPolygonsEx(c.type, a, b, SafetyOffset::Off)) {
            ex_area += region.area();
        }
        EXPECT_DOUBLE_EQ(ex_area, c.area) << c.type;
    }
    // The safety margin grows the clip, so the difference loses 10 more units on two sides.
    EXPECT_DOUBLE_EQ(TotalArea(Slic3r::ClipPolygons(ClipperLib::ctDifference, a, b, SafetyOffset::Inflate)),
                     100 * 100 - 60 * 60);
    EXPECT_DOUBLE_EQ(TotalArea(Slic3r::IntersectPolygons(a, b, SafetyOffset::Off)), 2500);

    // Two squares ten units apart merge when the union grows its subject.
    const Polygons apart = {Square(0, 0, 100), Square(110, 0, 100)};
    // The gap runs from x = 100 to 110. Growing both squares by 10 closes it, which leaves one
    // region.
    EXPECT_EQ(Slic3r::UnionToExPolygons(apart, SafetyOffset::Off).size(), 2u);
    EXPECT_EQ(Slic3r::UnionToExPolygons(apart, SafetyOffset::Inflate).size(), 1u);

    ClipperLib::PolyTree tree;
    Slic3r::ClipPolygonsToTree(ClipperLib::ctUnion, apart, {}, &tree, ClipperLib::pftNonZero,
                               SafetyOffset::Off);
    // Only top-level nodes are counted here, one for each separate square.
    EXPECT_EQ(tree.ChildCount(), 2);
    Slic3r::ClipPolygonsToTreeTwoPass(ClipperLib::ctDifference, a, b, &tree, ClipperLib::pftNonZero,
                                      SafetyOffset::Off);
    // The same tree is passed again; a count of 1 shows that the second call replaced the earlier
    // two nodes instead of adding to them.
    EXPECT_EQ(tree.ChildCount(), 1);
    const Paths paths = Slic3r::ClipPolygonsToPaths(ClipperLib::ctIntersection, a, b, ClipperLib::pftEvenOdd,
                                                    SafetyOffset::Off);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_DOUBLE_EQ(ClipperLib::Area(paths[0]), 2500);
}

TEST(SlicerClipper, ClipsPolylinesAndLines) {
    const Polygons clip = {Square(0, 0, 100)};
    // The line is 200 long and crosses the whole square: the middle 100 lies inside, and a piece
    // of 50 is left on either side, hence the two outside pieces below.
    const Polylines through = {Polyline_Slic3R(Points{Point(-50, 50), Point(150, 50)})};
    const Polylines inside =
        Slic3r::ClipPolylines(ClipperLib::ctIntersection, through, clip, SafetyOffset::Off);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_DOUBLE_EQ(inside[0].length(), 100);
    const Polylines outside = Slic3r::DiffPolylines(through, clip, SafetyOffset::Off);
    EXPECT_EQ(outside.size(), 2u);
    EXPECT_TRUE(Slic3r::DiffPolylines({Polyline_Slic3R(Points{Point(10, 10), Point(90, 90)})}, clip,
                                      SafetyOffset::Off)
                    .empty());
    // The margin grows the clip: a polyline that ends 5 units outside lies wholly inside then.
    EXPECT_TRUE(Slic3r::DiffPolylines({Polyline_Slic3R(Points{Point(50, 50), Point(105, 50)})}, clip,
                                      SafetyOffset::Inflate)
                    .empty());

    const Slic3r::Lines lines = Slic3r::ClipLines(
        ClipperLib::ctIntersection, {Slic3r::Line(Point(-50, 20), Point(150, 20))}, clip, SafetyOffset::Off);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].length(), 100);
}

TEST(SlicerClipper, OutlinePiecesThroughTheFirstVertexAreRejoined) {
    // The strip covers the square's first vertex (0, 0): the outline piece through it is one.
    const Polygons square = {Square(0, 0, 100)};
    const Polygons strip = {
        Polygon_(Points{Point(-10, -10), Point(30, -10), Point(30, 110), Point(-10, 110)})};
    // Cutting the closed outline open at (0, 0) would split the part inside the strip in two at
    // that vertex, one piece leaving it and one arriving. The call must join them again.
    const Polylines pieces =
        Slic3r::ClipPolygonsAsPolylines(ClipperLib::ctIntersection, square, strip, SafetyOffset::Off);
    ASSERT_EQ(pieces.size(), 1u);
    // The joined piece runs along 30 of the bottom side, the whole left side of 100 and 30 of the
    // top side.
    EXPECT_DOUBLE_EQ(pieces[0].length(), 30 + 100 + 30);
    EXPECT_NE(std::find(pieces[0].points.begin(), pieces[0].points.end(), Point(0, 0)),
              pieces[0].points.end());
}

TEST(SlicerClipper, UnionChainedPutsInnerRingsFirstInNearestOrder) {
    // The small far square is listed first on purpose: the expected order differs from the input
    // order, so a result that merely copied the input would fail.
    const Polygons rings = {Square(200, 0, 10), Square(0, 0, 100), Reversed(Square(10, 10, 80)),
                            Square(30, 30, 40)};
    const Polygons chained = Slic3r::UnionChained(rings, SafetyOffset::Off);
    ASSERT_EQ(chained.size(), 4u);
    // The first top-level node comes first with its island and hole before it; holes come back
    // reversed, so every ring is counter-clockwise.
    for (const Polygon_& ring : chained) {
        EXPECT_TRUE(ring.is_counter_clockwise());
    }
    EXPECT_DOUBLE_EQ(chained[0].area(), 1600);
    EXPECT_DOUBLE_EQ(chained[1].area(), 6400);
    EXPECT_DOUBLE_EQ(chained[2].area(), 10000);
    EXPECT_DOUBLE_EQ(chained[3].area(), 100);
}

TEST(SlicerClipper, SimplifyResolvesSelfIntersections) {
    // The two diagonals cross at (50, 50), which splits the outline into a left and a right
    // triangle that touch only there.
    const Polygon_ bow(Points{Point(0, 0), Point(100, 100), Point(100, 0), Point(0, 100)});
    const Polygons simple = Slic3r::SimplifyToPolygons({bow}, Slic3r::CollinearPoints::Drop);
    EXPECT_EQ(simple.size(), 2u);
    // The point (50, 0) lies on the straight bottom side. Dropping collinear points leaves the
    // four corners; preserving them keeps all five points.
    const Polygon_ with_collinear(
        Points{Point(0, 0), Point(50, 0), Point(100, 0), Point(100, 100), Point(0, 100)});
    EXPECT_EQ(Slic3r::SimplifyToPolygons({with_collinear}, Slic3r::CollinearPoints::Drop)[0].points.size(),
              4u);
    EXPECT_EQ(
        Slic3r::SimplifyToPolygons({with_collinear}, Slic3r::CollinearPoints::Preserve)[0].points.size(), 5u);
    EXPECT_EQ(Slic3r::SimplifyToExPolygons({bow}, Slic3r::CollinearPoints::Drop).size(), 2u);
    EXPECT_EQ(Slic3r::SimplifyToExPolygons({with_collinear}, Slic3r::CollinearPoints::Preserve)[0]
                  .contour.points.size(),
              5u);
}

}  // namespace
