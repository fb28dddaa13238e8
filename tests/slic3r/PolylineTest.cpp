/*
 * Checks open chains of points, plain and with widths, and lists of such chains, on small integer
 * coordinates whose results can be worked out by hand. Trimming, lengthening, simplifying and
 * shortcutting change a line in place, while sampling and outlining return new geometry and
 * splitting writes to two output lines. The collection tests then cover the search for the nearest
 * chain end and the ordering built from repeated nearest choices, where a chain may or may not be
 * turned round.
 */
#include <gtest/gtest.h>

#include "slic3r/ExPolygon.h"
#include "slic3r/Polygon.h"
#include "slic3r/PolylineCollection.h"

namespace {

using Slic3r::Point;
using Slic3r::Points;
using Slic3r::Polyline_Slic3R;
using Slic3r::Polylines;
using Slic3r::Reversal;

// Takes the points by value, so a braced list at the call becomes a temporary that is moved into
// the line.
Polyline_Slic3R Chain(Points points) {
    return Polyline_Slic3R(std::move(points));
}

TEST(SlicerPolyline, TrimAndLengthen) {
    struct Case {
        double distance;
        Points kept;
    };
    const Case cases[] = {
        {4, {Point(0, 0), Point(6, 0)}},
        {10, {Point(0, 0)}},
        {15, {}},
        {0, {Point(0, 0), Point(10, 0)}},
    };
    for (const Case& c : cases) {
        Polyline_Slic3R line = Chain({Point(0, 0), Point(10, 0)});
        line.trim_end(c.distance);
        EXPECT_EQ(line.points, c.kept) << c.distance;
    }
    Polyline_Slic3R bent = Chain({Point(0, 0), Point(10, 0), Point(10, 10)});
    // The last segment uses up 10 of the 13, and the other 3 are cut from the one before it, so
    // the end lands at x = 10 - 3 = 7.
    bent.trim_end(13);
    EXPECT_EQ(bent.points, (Points{Point(0, 0), Point(7, 0)}));
    Polyline_Slic3R front = Chain({Point(0, 0), Point(10, 0), Point(10, 10)});
    front.trim_start(12);
    EXPECT_EQ(front.points, (Points{Point(10, 2), Point(10, 10)}));

    Polyline_Slic3R longer = Chain({Point(0, 0), Point(10, 0)});
    // The end moves on along the direction of its own segment, from x = 10 to 15; the start moves
    // the opposite way, from 0 to -5.
    longer.lengthen_end(5);
    EXPECT_EQ(longer.points.back(), Point(15, 0));
    longer.lengthen_start(5);
    EXPECT_EQ(longer.points.front(), Point(-5, 0));
}

TEST(SlicerPolyline, SamplingSplittingAndStraightness) {
    // Samples lie at distances 0, 4 and 8. The end at 10 is no multiple of the step and is left
    // out, so the last sample need not be the end of the line.
    EXPECT_EQ(Chain({Point(0, 0), Point(10, 0)}).sample_every(4),
              (Points{Point(0, 0), Point(4, 0), Point(8, 0)}));
    EXPECT_EQ(Chain({Point(0, 0), Point(4, 0), Point(8, 0)}).sample_every(4),
              (Points{Point(0, 0), Point(4, 0), Point(8, 0)}));
    // The distance carries over the corner: 1 of the second step is spent before (3, 0) and 1
    // after it, giving (3, 1). The corner itself is not a sample.
    EXPECT_EQ(Chain({Point(0, 0), Point(3, 0), Point(3, 3)}).sample_every(2),
              (Points{Point(0, 0), Point(2, 0), Point(3, 1), Point(3, 3)}));

    // Starts with a point in it to show that splitting replaces what the output lines held.
    Polyline_Slic3R first = Chain({Point(9, 9)});
    Polyline_Slic3R second;
    // Both halves meet at the point passed in, not at its projection (5, 0) on the line, so the
    // result bends to reach (5, 1).
    Chain({Point(0, 0), Point(10, 0), Point(10, 10)}).split_at_nearest(Point(5, 1), &first, &second);
    EXPECT_EQ(first.points, (Points{Point(0, 0), Point(5, 1)}));
    EXPECT_EQ(second.points, (Points{Point(5, 1), Point(10, 0), Point(10, 10)}));
    Chain({Point(0, 0), Point(10, 0), Point(10, 10)}).split_at_nearest(Point(12, 6), &first, &second);
    EXPECT_EQ(first.points, (Points{Point(0, 0), Point(10, 0), Point(12, 6)}));
    EXPECT_EQ(second.points, (Points{Point(12, 6), Point(10, 10)}));
    Polyline_Slic3R untouched = Chain({Point(1, 1)});
    // An empty line has nothing to split, and the first output keeps its old point.
    Polyline_Slic3R().split_at_nearest(Point(0, 0), &untouched, &second);
    EXPECT_EQ(untouched.points, (Points{Point(1, 1)}));

    EXPECT_TRUE(Chain({Point(0, 0), Point(5, 0), Point(10, 0)}).is_straight());
    // Doubling back still counts as straight: only the distance from a common line matters, not
    // the direction of travel.
    EXPECT_TRUE(Chain({Point(0, 0), Point(5, 0), Point(2, 0)}).is_straight());
    EXPECT_FALSE(Chain({Point(0, 0), Point(5, 1), Point(10, 0)}).is_straight());
    EXPECT_TRUE(Chain({Point(3, 3)}).is_straight());
}

TEST(SlicerPolyline, ListsSegmentsAndText) {
    const Polyline_Slic3R line = Chain({Point(0, 0), Point(10, 0), Point(10, 5)});
    EXPECT_EQ(line.segments().size(), 2u);
    EXPECT_TRUE(Chain({Point(1, 1)}).segments().empty());
    EXPECT_EQ(line.end_point(), Point(10, 5));
    EXPECT_DOUBLE_EQ(line.length(), 15);
    EXPECT_EQ(line.to_line(), Slic3r::Line(Point(0, 0), Point(10, 5)));
    // Two points share x = -2; the one met first is returned.
    EXPECT_EQ(Chain({Point(3, 1), Point(-2, 5), Point(-2, 0)}).min_x_point(), Point(-2, 5));
    EXPECT_EQ(line.to_wkt(), "LINESTRING((0 0,10 0,10 5))");
    Polyline_Slic3R reduced = Chain({Point(0, 0), Point(5, 0), Point(10, 0)});
    reduced.simplify(1);
    EXPECT_EQ(reduced.points, (Points{Point(0, 0), Point(10, 0)}));
}

TEST(SlicerPolyline, ShortcutsStayInsideTheRegion) {
    // An L-shaped region: the path keeps the vertex it needs to get around the inner corner.
    const Slic3r::ExPolygon ell(Slic3r::Polygon_(
        Points{Point(0, 0), Point(100, 0), Point(100, 40), Point(40, 40), Point(40, 100), Point(0, 100)}));
    Polyline_Slic3R path = Chain({Point(10, 90), Point(10, 50), Point(20, 20), Point(50, 20), Point(90, 10)});
    // The direct way from (10, 90) to (90, 10) passes (40, 60), outside the region. From (10, 90)
    // to (50, 20) the path is at y = 37.5 when x = 40, just below the inner corner, so that vertex
    // must stay.
    path.shortcut_within(ell);
    EXPECT_EQ(path.points, (Points{Point(10, 90), Point(50, 20), Point(90, 10)}));

    Polyline_Slic3R inside = Chain({Point(10, 10), Point(20, 15), Point(30, 10), Point(35, 30)});
    inside.shortcut_within(Slic3r::ExPolygons{ell});
    EXPECT_EQ(inside.points, (Points{Point(10, 10), Point(35, 30)}));
}

TEST(SlicerPolyline, OutlineGrowsTheChainIntoAPolygon) {
    // The expected area is 100 long by 20 wide, 10 on either side, so the ends are not extended
    // past the two points.
    const Slic3r::Polygons outline =
        Chain({Point(0, 0), Point(100, 0)}).outline(10, 1000, ClipperLib::jtMiter, 3);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_NEAR(outline[0].area(), 2000, 1);
}

TEST(SlicerThickPolyline, SegmentsCarryTheirWidthsAndReverseWithThem) {
    Slic3r::ThickPolyline thick;
    thick.points = {Point(0, 0), Point(10, 0), Point(20, 0)};
    // Two widths per segment, not one per point: 2 ends the first segment and 3 starts the second,
    // though both belong to (10, 0). Reversing must turn points, widths and end flags together to
    // keep them matched.
    thick.width = {1, 2, 3, 4};
    thick.endpoints = {true, false};
    const Slic3r::ThickSegments segments = thick.thick_segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].a, Point(0, 0));
    EXPECT_EQ(segments[0].b, Point(10, 0));
    EXPECT_EQ(segments[0].start_width, 1);
    EXPECT_EQ(segments[0].end_width, 2);
    EXPECT_EQ(segments[1].start_width, 3);
    EXPECT_EQ(segments[1].end_width, 4);
    thick.reverse();
    EXPECT_EQ(thick.points.front(), Point(20, 0));
    EXPECT_EQ(thick.width, (std::vector<double>{4, 3, 2, 1}));
    EXPECT_EQ(thick.endpoints, (std::pair<bool, bool>{false, true}));
    EXPECT_TRUE(Slic3r::ThickPolyline().thick_segments().empty());
}

TEST(SlicerPolylineCollection, ChainsNearestEndFirst) {
    // The chain nearest the origin comes second, so merely keeping the input order fails the first
    // case.
    const Polylines list = {Chain({Point(10, 0), Point(20, 0)}), Chain({Point(0, 0), Point(5, 0)})};
    struct Case {
        Point start;
        Reversal reversal;
        std::vector<Points> order;
    };
    const Case cases[] = {
        {Point(0, 0), Reversal::Allowed, {{Point(0, 0), Point(5, 0)}, {Point(10, 0), Point(20, 0)}}},
        {Point(25, 0), Reversal::Allowed, {{Point(20, 0), Point(10, 0)}, {Point(5, 0), Point(0, 0)}}},
        {Point(25, 0), Reversal::Forbidden, {{Point(10, 0), Point(20, 0)}, {Point(0, 0), Point(5, 0)}}},
    };
    for (const Case& c : cases) {
        const Polylines chained = Slic3r::PolylineCollection::chain_from(list, c.start, c.reversal);
        ASSERT_EQ(chained.size(), c.order.size());
        for (std::size_t i = 0; i < chained.size(); ++i) {
            EXPECT_EQ(chained[i].points, c.order[i]) << c.start.to_wkt() << " #" << i;
        }
    }
    const Polylines from_first = Slic3r::PolylineCollection::chain(list, Reversal::Allowed);
    EXPECT_EQ(from_first.front().points, list.front().points);
    EXPECT_TRUE(Slic3r::PolylineCollection::chain({}, Reversal::Allowed).empty());
    // A list holding only an empty line gives an empty result, not one empty chain.
    EXPECT_TRUE(Slic3r::PolylineCollection::chain({Polyline_Slic3R()}, Reversal::Allowed).empty());
}

TEST(SlicerPolylineCollection, NearestEndKeepsTheEarlierCandidateOnTies) {
    std::vector<Slic3r::Chaining> ends(2);
    ends[0].start = Point(10, 0);
    ends[0].end = Point(-10, 0);
    ends[1].start = Point(0, 10);
    ends[1].end = Point(0, 0);
    // Ends are numbered in pairs, 2 * i for a start and 2 * i + 1 for an end, so 3 is the end of
    // the second entry, at distance 0.
    EXPECT_EQ(Slic3r::PolylineCollection::nearest_end_index(ends, Point(0, 0), Reversal::Allowed), 3);
    // Both starts are 10 away, and the tie goes to the lower index.
    EXPECT_EQ(Slic3r::PolylineCollection::nearest_end_index(ends, Point(0, 0), Reversal::Forbidden), 0);
    EXPECT_EQ(Slic3r::PolylineCollection::nearest_end_index(ends, Point(-9, 0), Reversal::Allowed), 1);
    // An empty list also gives 0, so the index alone does not tell that something was found.
    EXPECT_EQ(Slic3r::PolylineCollection::nearest_end_index({}, Point(0, 0), Reversal::Allowed), 0);

    const Polylines list = {Chain({Point(3, 0), Point(0, 9)}), Chain({Point(-2, 1), Point(-1, 5)})};
    EXPECT_EQ(Slic3r::PolylineCollection::min_x_point(list), Point(-2, 1));
    Polylines destination = {list[0]};
    Slic3r::PolylineCollection::append(&destination, list);
    EXPECT_EQ(destination.size(), 3u);
}

}  // namespace
