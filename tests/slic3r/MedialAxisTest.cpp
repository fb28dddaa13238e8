/*
 * Builds simple outlines whose centre lines are known from geometry and checks the polylines,
 * widths and end flags that the medial axis gives for them. Most tests go through the region's own
 * operation with a maximum and a minimum width; two fill the builder's segments directly, which
 * lets them leave out the region or pass coordinates that are too large. An end flag is set at a
 * free end and clear where a branch meets others or a loop closes. Width lists are checked by a
 * shared helper, which expects two values for each segment.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "slic3r/ExPolygon.h"
#include "slic3r/MedialAxis.h"

namespace {

using Slic3r::ExPolygon;
using Slic3r::Point;
using Slic3r::Points;
using Slic3r::Polygon_;
using Slic3r::ThickPolyline;
using Slic3r::ThickPolylines;

ExPolygon Rectangle(Slic3r::coord_t length, Slic3r::coord_t width) {
    return ExPolygon(Polygon_(Points{Point(0, 0), Point(length, 0), Point(length, width), Point(0, width)}));
}

// The stem (width w, from y = 0 up to the bar) meets the bar (width w along the top) halfway.
ExPolygon TShape(Slic3r::coord_t w) {
    // Bar length and total height are both 5 w, so the stem runs from x = 2 w to 3 w, and its axis
    // at 2.5 w meets the bar's axis at y = 4.5 w.
    const Slic3r::coord_t span = 5 * w;
    const Slic3r::coord_t top = 5 * w;
    return ExPolygon(
        Polygon_(Points{Point(2 * w, 0), Point(3 * w, 0), Point(3 * w, top - w), Point(span, top - w),
                        Point(span, top), Point(0, top), Point(0, top - w), Point(2 * w, top - w)}));
}

// Each segment carries a width for its start and one for its end, so three points go with four
// widths. The size check must come first: on an empty list the unsigned subtraction below would
// wrap around. A failed assertion here leaves this helper, not the calling test.
void ExpectWidthsMatchPoints(const ThickPolylines& polylines) {
    for (const ThickPolyline& polyline : polylines) {
        ASSERT_GE(polyline.points.size(), 2u);
        EXPECT_EQ(polyline.width.size(), 2 * (polyline.points.size() - 1));
    }
}

TEST(SlicerMedialAxis, RectangleGivesOneCentreLineEndToEnd) {
    struct Case {
        double max_width, min_width;
    };
    // The rectangle is exactly 200 wide, so two of the cases sit on the upper limit and show that
    // it is inclusive.
    for (const Case& c : {Case{200, 140}, Case{300, 100}, Case{200, 0}}) {
        const ExPolygon rectangle = Rectangle(1000, 200);
        ThickPolylines polylines;
        rectangle.medial_axis(c.max_width, c.min_width, &polylines);
        ASSERT_EQ(polylines.size(), 1u) << c.max_width << " " << c.min_width;
        ThickPolyline line = polylines.front();
        // The direction in which the line is traced is not part of the result, so it is turned to
        // run from left to right before its ends are compared.
        if (line.points.front().x > line.points.back().x) {
            line.reverse();
        }
        // The line stops half a width from the short sides, at x = 200 / 2 = 100, where the
        // bisectors of two corners meet. The diagonals from there into the corners are left out.
        EXPECT_EQ(line.points.front(), Point(100, 100));
        EXPECT_EQ(line.points.back(), Point(900, 100));
        for (double w : line.width) {
            EXPECT_DOUBLE_EQ(w, 200);
        }
        EXPECT_TRUE(line.endpoints.first);
        EXPECT_TRUE(line.endpoints.second);
        ExpectWidthsMatchPoints(polylines);
    }
}

TEST(SlicerMedialAxis, WidthsOutsideTheRangeDropTheCentreLine) {
    // The same strip, 200 wide, lies above a maximum of 150 here and below a minimum of 250 in the
    // next call.
    ThickPolylines too_wide;
    Rectangle(1000, 200).medial_axis(150, 50, &too_wide);
    EXPECT_TRUE(too_wide.empty());
    ThickPolylines too_thin;
    Rectangle(1000, 200).medial_axis(1000, 250, &too_thin);
    EXPECT_TRUE(too_thin.empty());
    // A square's half-diagonals meet their segments at right angles and are longer than min_width.
    ThickPolylines square;
    Rectangle(200, 200).medial_axis(400, 100, &square);
    EXPECT_TRUE(square.empty());
}

TEST(SlicerMedialAxis, TShapeGivesThreeBranchesThatStopAtTheJunction) {
    const Slic3r::coord_t w = 200;
    ThickPolylines polylines;
    // The limits are 250 and 140. At (500, 875) the top side and both inner corners are 125 away,
    // which makes the width there 250, just the maximum; a lower limit would exclude that point.
    TShape(w).medial_axis(1.25 * w, 0.7 * w, &polylines);
    ASSERT_EQ(polylines.size(), 3u);
    ExpectWidthsMatchPoints(polylines);
    for (const ThickPolyline& branch : polylines) {
        // Each branch runs from a free end to the junction, where its flag stays clear.
        EXPECT_NE(branch.endpoints.first, branch.endpoints.second);
        // The unequal flags checked above mean that one end is free, so the other must be the
        // junction. The tolerance of half a width leaves room for (500, 875) beside the crossing
        // of the axes at (500, 900).
        const Point junction = branch.endpoints.first ? branch.points.back() : branch.points.front();
        EXPECT_NEAR(static_cast<double>(junction.x), 2.5 * w, 0.5 * w);
        EXPECT_NEAR(static_cast<double>(junction.y), 4.5 * w, 0.5 * w);
    }
}

TEST(SlicerMedialAxis, ThinRingClosesOnItselfWithoutFreeEnds) {
    // A square frame 40 units thick: its centre line is one closed loop.
    ExPolygon frame(Polygon_(Points{Point(0, 0), Point(400, 0), Point(400, 400), Point(0, 400)}));
    // The hole is listed clockwise, opposite to the outer contour.
    frame.holes.push_back(Polygon_(Points{Point(40, 40), Point(40, 360), Point(360, 360), Point(360, 40)}));
    ThickPolylines polylines;
    // Along the sides the width is 40. It grows towards each corner, up to about 47 at (23.4,
    // 23.4), where the two outer sides and the hole's corner are equally far away, so a maximum of
    // 60 admits the whole loop.
    frame.medial_axis(60, 20, &polylines);
    ASSERT_EQ(polylines.size(), 1u);
    ExpectWidthsMatchPoints(polylines);
    const ThickPolyline& loop = polylines.front();
    EXPECT_EQ(loop.points.front(), loop.points.back());
    EXPECT_FALSE(loop.endpoints.first);
    EXPECT_FALSE(loop.endpoints.second);
    EXPECT_GT(loop.points.size(), 8u);
    for (double width : loop.width) {
        EXPECT_GE(width, 40);
        EXPECT_LE(width, 60);
    }
}

TEST(SlicerMedialAxis, WithoutRegionEdgesOutsideItAreKept) {
    // A U whose bay (100 wide, 400 deep) lies outside the region: its centre line is found only
    // when no region is given to test against.
    const ExPolygon u(Polygon_(Points{Point(0, 0), Point(500, 0), Point(500, 600), Point(300, 600),
                                      Point(300, 200), Point(200, 200), Point(200, 600), Point(0, 600)}));
    // Filling the segments directly keeps everything but the region the same between the two
    // calls. The bay spans x = 200 to 300, so its centre line has x = 250 throughout, while the
    // arms of the U are 200 wide and exceed the maximum of 100.
    auto bay_centre_lines = [&](const ExPolygon* region) {
        Slic3r::Geometry::MedialAxis builder(100, 80, region);
        builder.lines = u.lines();
        Slic3r::Polylines polylines;
        builder.build(&polylines);
        return std::count_if(polylines.begin(), polylines.end(), [](const Slic3r::Polyline_Slic3R& p) {
            return std::all_of(p.points.begin(), p.points.end(), [](const Point& q) { return q.x == 250; });
        });
    };
    EXPECT_EQ(bay_centre_lines(&u), 0);
    EXPECT_EQ(bay_centre_lines(nullptr), 1);
}

TEST(SlicerMedialAxis, RefusesSitesTheVoronoiBuilderCannotTake) {
    Slic3r::Geometry::MedialAxis builder(1e12, 0, nullptr);
    // 1 << 40 is about 1.1e12, far outside 32 bits, and the shift needs the wide type because a
    // plain int could not hold it. The lines are 10 apart, which the width range would admit, so
    // the range does not explain the empty result.
    builder.lines = {Slic3r::Line(Point(0, 0), Point(Slic3r::coord_t{1} << 40, 0)),
                     Slic3r::Line(Point(0, 10), Point(100, 10))};
    ThickPolylines polylines;
    builder.build(&polylines);
    EXPECT_TRUE(polylines.empty());

    // Repeated vertices give zero-length segments; the region operation leaves them out.
    ExPolygon repeated(
        Polygon_(Points{Point(0, 0), Point(1000, 0), Point(1000, 0), Point(1000, 200), Point(0, 200)}));
    ThickPolylines from_region;
    repeated.medial_axis(200, 140, &from_region);
    EXPECT_EQ(from_region.size(), 1u);
}

}  // namespace
