// The polygon wrapper against bare Clipper on the same input, and its own settings: scale,
// cleaning, closing, z and the dropping of small results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "geometry/polyline/AzClipper.h"
#include "tests/geometry/PolylineTestHelpers.h"

namespace {

using polyline_test::Make;
using polyline_test::Points;
using polyline_test::XY;

// Takes over the polylines the wrapper appended.
std::vector<std::unique_ptr<CPolyline>> Own(std::vector<CPolyline*>& raw) {
    std::vector<std::unique_ptr<CPolyline>> owned;
    for (CPolyline* p : raw) {
        owned.emplace_back(p);
    }
    // Emptying the list leaves each polyline with one owner and lets the caller pass the same
    // vector to the next call. Pointers left behind would be deleted twice.
    raw.clear();
    return owned;
}

std::unique_ptr<CPolyline> MakeAt(const std::vector<XY>& points, double z) {
    auto p = Make(points, true);
    for (INT_PTR i = 0; i < p->m_pts.GetSize(); ++i) {
        p->m_pts[i]->m_dZ = z;
    }
    return p;
}

// The vertices of a closed polyline without the repeated last one, in integer units.
ClipperLib::Path UnitsOf(const CPolyline& polyline) {
    // The loop stops one short of the count to leave out the repeated closing vertex. Rounding is
    // needed here because a coordinate such as 1.2345 times 10000 may land just below the whole
    // number, and a cast would lose a unit.
    ClipperLib::Path path;
    for (int i = 0; i + 1 < polyline.GetCount(); ++i) {
        path.emplace_back(std::llround(polyline.m_pts[i]->m_dX * 10000),
                          std::llround(polyline.m_pts[i]->m_dY * 10000));
    }
    return path;
}

ClipperLib::Path ScaledPath(const std::vector<XY>& points) {
    ClipperLib::Path path;
    for (const auto& [x, y] : points) {
        // Casts instead of rounding, because the wrapper's own conversion truncates too; otherwise
        // bare Clipper could get input that differs by a unit.
        path.emplace_back(static_cast<ClipperLib::cInt>(x * 10000), static_cast<ClipperLib::cInt>(y * 10000));
    }
    return path;
}

const std::vector<XY> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Runs clockwise while the square runs counterclockwise, so Clipper takes the pair as an outline
// with a hole. Offsetting outward by 1 then shrinks the hole from 4 wide to 2.
const std::vector<XY> kHole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
const std::vector<XY> kEll = {{0, 0}, {20, 0}, {20, 5}, {6, 5}, {6, 15}, {0, 15}};
const std::vector<XY> kTriangle = {{5, -3}, {16, 4.5}, {2.25, 12.125}};

TEST(AzClipper, OffsetOfASquareMovesEveryCornerOutAlongBothEdges) {
    auto square = MakeAt(kSquare, 2.5);
    std::vector<CPolyline*> input{square.get()};
    std::vector<CPolyline*> raw;
    AzClipper::Offset(input, raw, 1.0, ClipperLibX::jtMiter, 0, true);
    const auto out = Own(raw);
    ASSERT_EQ(out.size(), 1u);
    const std::vector<XY> points = Points(*out[0]);
    // Four corners and the repeated first one. The corners are searched for rather than compared
    // by index, so the test does not depend on where the outline starts.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.front(), points.back());
    for (const XY& corner : std::vector<XY>{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}) {
        EXPECT_NE(std::find(points.begin(), points.end(), corner), points.end())
            << corner.first << ", " << corner.second;
    }
    for (INT_PTR i = 0; i < out[0]->m_pts.GetSize(); ++i) {
        // The output has to take its height from the input, since Clipper's own points carry only
        // x and y here.
        EXPECT_EQ(out[0]->m_pts[i]->m_dZ, 2.5);
    }
}

TEST(AzClipper, OffsetsAgreeWithBareClipper) {
    struct Case {
        std::vector<std::vector<XY>> outlines;
        double distance;
    };
    const Case cases[] = {
        {{kSquare, kHole}, 1.0}, {{kSquare, kHole}, -0.75}, {{kEll}, 2.0},
        {{kEll}, -1.5},          {{kTriangle}, 0.3},        {{kTriangle, kEll}, 4.0},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CPolyline>> owned;
        std::vector<CPolyline*> input;
        ClipperLib::Paths bare_input;
        for (const auto& outline : c.outlines) {
            owned.push_back(MakeAt(outline, 0));
            input.push_back(owned.back().get());
            bare_input.push_back(ScaledPath(outline));
            // The cleaning distance is in integer units: 10 units are 0.001 before the offset, and
            // 20 units are used on the result below. Both have to match the wrapper's settings for
            // the vertices to agree exactly.
            ClipperLib::CleanPolygon(bare_input.back(), 10);
        }
        std::vector<CPolyline*> raw;
        // The wrapper is asked for round joins while the bare run uses miter joins, so the
        // expected outlines have mitered corners whatever join type is passed.
        AzClipper::Offset(input, raw, c.distance, ClipperLibX::jtRound, 0, true);
        const auto out = Own(raw);

        // The arguments are the miter limit 2 and the arc tolerance 0.25. With a limit of 2, a
        // corner that would reach further than twice the distance is cut off.
        ClipperLib::ClipperOffset bare(2.0, 0.25);
        bare.AddPaths(bare_input, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths expected;
        // The distance needs the same scale as the points: 1.0 becomes 10000 units.
        bare.Execute(expected, c.distance * 10000);

        // Has to stop the test on a mismatch, because the loop below indexes expected by the size
        // of out.
        ASSERT_EQ(out.size(), expected.size()) << c.distance;
        for (std::size_t i = 0; i < out.size(); ++i) {
            ClipperLib::CleanPolygon(expected[i], 20);
            // Compares whole paths, so the start vertex and the direction must agree as well as
            // the shape.
            EXPECT_EQ(UnitsOf(*out[i]), expected[i]) << "outline " << i << " at distance " << c.distance;
        }
    }
}

TEST(AzClipper, OffsetSkipsOpenPolylines) {
    auto open = Make({{0, 0}, {10, 0}, {10, 10}});
    auto square = MakeAt(kSquare, 0);
    std::vector<CPolyline*> only_open{open.get()};
    std::vector<CPolyline*> raw;
    AzClipper::Offset(only_open, raw, 1.0, ClipperLibX::jtMiter, 0, true);
    EXPECT_TRUE(raw.empty());

    // An open polyline is passed over without spoiling the rest: the square alone gives the one
    // result.
    std::vector<CPolyline*> mixed{open.get(), square.get()};
    AzClipper::Offset(mixed, raw, 1.0, ClipperLibX::jtMiter, 0, true);
    // Own also empties raw, which the check after the next call relies on.
    EXPECT_EQ(Own(raw).size(), 1u);

    std::vector<CPolyline*> none;
    AzClipper::Offset(none, raw, 1.0, ClipperLibX::jtMiter, 0, true);
    EXPECT_TRUE(raw.empty());
}

// Outlines and distances that Clipper cannot hold give no output, without escaping exceptions
// or undefined conversions.
TEST(AzClipper, OffsetsOutsideClipperRangeGiveNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<XY> outline;
        double distance;
    };
    // In the last case the corners scale to 4e18, which is below Clipper's limit of about 4.61e18,
    // but the offset adds 1e18 and takes them to 5e18.
    const Case cases[] = {
        {"NaN vertex", {{0, 0}, {nan, 0}, {10, 10}, {0, 10}}, 1.0},
        {"vertex at 1e300", {{0, 0}, {1e300, 0}, {10, 10}, {0, 10}}, 1.0},
        {"vertex at -infinity", {{0, 0}, {10, 0}, {10, -inf}, {0, 10}}, 1.0},
        {"NaN distance", kSquare, nan},
        {"distance 1e300", kSquare, 1e300},
        {"distance -1e300", kSquare, -1e300},
        // In range, but the offset points are not: Clipper's range exception is caught.
        {"offset past the range", {{-4e14, -4e14}, {4e14, -4e14}, {4e14, 4e14}, {-4e14, 4e14}}, 1e14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outline = MakeAt(c.outline, 0);
        auto square = MakeAt(kSquare, 0);
        // A good square goes in ahead of each case. The output must still be empty, so one outline
        // that cannot be held makes the whole call give nothing rather than a partial result.
        std::vector<CPolyline*> input{square.get(), outline.get()};
        std::vector<CPolyline*> raw;
        EXPECT_NO_THROW(AzClipper::Offset(input, raw, c.distance, ClipperLibX::jtMiter, 0, true));
        EXPECT_TRUE(Own(raw).empty());
    }

    // The booleans refuse such an outline as Clipper refuses one; the conversions clamp.
    auto huge = MakeAt({{0, 0}, {1e300, 0}, {nan, 10}, {0, 10}}, 0);
    AzClipper clipper;
    // The refusal is reported by the return value, so callers have to check it before they
    // execute.
    EXPECT_FALSE(clipper.AddPolygon(huge.get(), ClipperLibX::ptSubject));
    std::vector<ClipperLib::IntPoint> path;
    AzClipper::MyPoly2HisPoly(huge.get(), path);
    for (const ClipperLib::IntPoint& p : path) {
        // The bound is Clipper's largest coordinate, 2^62 - 1. Casting 1e300 or NaN directly to an
        // integer would be undefined, so the conversion has to limit the value first.
        EXPECT_LE(std::llabs(p.X), 0x3FFFFFFFFFFFFFFFLL);
        EXPECT_LE(std::llabs(p.Y), 0x3FFFFFFFFFFFFFFFLL);
    }
}

TEST(AzClipper, ConversionsTruncateToTenThousandthsAndCloseTheOutline) {
    auto polyline = Make({{1.23456789, -1.23456789}, {5, 0}, {5, 5}}, true);
    std::vector<ClipperLibX::IntPoint> older;
    AzClipper::MyPoly2HisPoly(polyline.get(), older);
    ASSERT_EQ(older.size(), 3u);
    // 1.23456789 times 10000 is 12345.6789, which is cut to 12345. The negative value is cut
    // toward zero as well, to -12345.
    EXPECT_EQ(older[0], ClipperLibX::IntPoint(12345, -12345));
    // The vector starts with one point to show that this overload appends: three vertices make
    // four, and the first converted one is at index 1. Callers that reuse a vector must clear it
    // themselves.
    std::vector<ClipperLib::IntPoint> newer{ClipperLib::IntPoint(7, 7)};
    AzClipper::MyPoly2HisPoly(polyline.get(), newer);
    ASSERT_EQ(newer.size(), 4u);
    EXPECT_EQ(newer[1], ClipperLib::IntPoint(12345, -12345));

    CPolyline back;
    // Three points come back as four, because the first is repeated to close the outline, and the
    // given height goes to the vertices.
    AzClipper::HisPoly2MyPoly(older, &back, 3.0);
    const std::vector<XY> points = Points(back);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points[0].first, 1.2345);
    EXPECT_DOUBLE_EQ(points[0].second, -1.2345);
    EXPECT_EQ(points.back(), points.front());
    EXPECT_EQ(back.m_pts[1]->m_dZ, 3.0);

    std::vector<ClipperLibX::IntPoint> empty;
    CPolyline nothing;
    // An empty path has no first point to repeat, so the polyline stays empty.
    AzClipper::HisPoly2MyPoly(empty, &nothing, 0);
    EXPECT_EQ(nothing.GetCount(), 0);
    std::vector<ClipperLib::IntPoint> open_path;
    // An open polyline converts to nothing, in line with the way Offset skips it.
    AzClipper::MyPoly2HisPoly(Make({{0, 0}, {1, 0}, {1, 1}}).get(), open_path);
    EXPECT_TRUE(open_path.empty());
}

TEST(AzClipper, BooleansAgreeWithBareClipper) {
    const ClipperLibX::ClipType types[] = {ClipperLibX::ctIntersection, ClipperLibX::ctUnion,
                                           ClipperLibX::ctDifference, ClipperLibX::ctXor};
    auto subject = MakeAt(kEll, 1.5);
    auto clip = MakeAt(kTriangle, 1.5);
    for (ClipperLibX::ClipType type : types) {
        AzClipper clipper;
        ASSERT_TRUE(clipper.AddPolygon(subject.get(), ClipperLibX::ptSubject));
        ASSERT_TRUE(clipper.AddPolygon(clip.get(), ClipperLibX::ptClip));
        std::vector<CPolyline*> raw;
        // The last argument is false so that small results stay in and the counts can match bare
        // Clipper.
        ASSERT_TRUE(clipper.Execute(type, raw, ClipperLibX::pftNonZero, ClipperLibX::pftNonZero, false));
        const auto out = Own(raw);

        ClipperLib::Clipper bare;
        for (const auto& [points, role] :
             {std::pair{kEll, ClipperLib::ptSubject}, std::pair{kTriangle, ClipperLib::ptClip}}) {
            ClipperLib::Path path = ScaledPath(points);
            // 1.415 units is just over the diagonal of one unit square, so cleaning merges points
            // that are direct neighbours on the grid. The same distance is used on the results
            // below.
            ClipperLib::CleanPolygon(path, 1.415);
            bare.AddPath(path, role, true);
        }
        ClipperLib::Paths expected;
        // The cast relies on both libraries numbering their clip types in the same order.
        ASSERT_TRUE(bare.Execute(static_cast<ClipperLib::ClipType>(type), expected, ClipperLib::pftNonZero,
                                 ClipperLib::pftNonZero));
        ASSERT_EQ(out.size(), expected.size()) << type;
        for (std::size_t i = 0; i < out.size(); ++i) {
            ClipperLib::CleanPolygon(expected[i], 1.415);
            EXPECT_EQ(UnitsOf(*out[i]), expected[i]) << "clip type " << type << ", outline " << i;
            EXPECT_EQ(out[i]->m_pts[0]->m_dZ, 1.5);
            EXPECT_TRUE(out[i]->IsClosed());
        }
    }
}

TEST(AzClipper, DropsSmallResultsOnlyWhenAsked) {
    // 0.5 mm x 0.1 mm is 0.05 mm squared; 1 mm x 0.1 mm is 0.1 mm squared.
    struct Case {
        double width;
        bool drop;
        std::size_t kept;
    };
    // The area limit lies above 0.05 and no higher than 0.1, since the wider sliver is kept. The
    // third case repeats the smaller one with dropping off, which shows that the area alone does
    // not remove it.
    for (const Case& c : {Case{0.5, true, 0}, Case{1.0, true, 1}, Case{0.5, false, 1}}) {
        AzClipper clipper;
        auto sliver = Make({{0, 0}, {c.width, 0}, {c.width, 0.1}, {0, 0.1}}, true);
        ASSERT_TRUE(clipper.AddPolygon(sliver.get(), ClipperLibX::ptSubject));
        std::vector<CPolyline*> raw;
        ASSERT_TRUE(clipper.Execute(ClipperLibX::ctUnion, raw, ClipperLibX::pftNonZero,
                                    ClipperLibX::pftNonZero, c.drop));
        EXPECT_EQ(Own(raw).size(), c.kept) << c.width << " " << c.drop;
    }
}

TEST(AzClipper, ResultsThatCleaningLeavesWithTwoPointsAreNotReturned) {
    // The two squares overlap in a strip one unit high: a result that cleaning collapses.
    auto lower = Make(kSquare, true);
    auto upper = Make({{0, 9.9999}, {10, 9.9999}, {10, 20}, {0, 20}}, true);
    AzClipper clipper;
    ASSERT_TRUE(clipper.AddPolygon(lower.get(), ClipperLibX::ptSubject));
    ASSERT_TRUE(clipper.AddPolygon(upper.get(), ClipperLibX::ptClip));
    std::vector<CPolyline*> raw;
    // Execute still returns true: success means that the operation ran, not that there is an
    // outline to use.
    ASSERT_TRUE(clipper.Execute(ClipperLibX::ctIntersection, raw, ClipperLibX::pftNonZero,
                                ClipperLibX::pftNonZero, false));
    EXPECT_TRUE(raw.empty());

    // The same intersection without any cleaning gives one outline, which shows that the empty
    // result above comes from cleaning and not from squares that fail to overlap.
    ClipperLib::Clipper bare;
    bare.AddPath(ScaledPath(kSquare), ClipperLib::ptSubject, true);
    bare.AddPath(ScaledPath({{0, 9.9999}, {10, 9.9999}, {10, 20}, {0, 20}}), ClipperLib::ptClip, true);
    ClipperLib::Paths strip;
    ASSERT_TRUE(
        bare.Execute(ClipperLib::ctIntersection, strip, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
    EXPECT_EQ(strip.size(), 1u);
}

TEST(AzClipper, AddingStopsAtTheFirstRefusedOutline) {
    AzClipper clipper;
    EXPECT_FALSE(clipper.AddPolygon(nullptr, ClipperLibX::ptSubject));
    auto good = Make(kSquare, true);
    auto degenerate = Make({{0, 0}, {5, 0}}, true);
    auto other = Make(kTriangle, true);
    std::vector<CPolyline*> empty;
    // An empty list counts as success, while a null polygon above is refused.
    EXPECT_TRUE(clipper.AddPolygons(empty, ClipperLibX::ptSubject));
    // The outline with just two distinct points sits in the middle on purpose: the square before
    // it stays in the clipper, and the triangle after it is not reached.
    std::vector<CPolyline*> list{good.get(), degenerate.get(), other.get()};
    EXPECT_FALSE(clipper.AddPolygons(list, ClipperLibX::ptSubject));

    // Only the square went in; a copy of the wrapper carries it and the z along.
    AzClipper copy(clipper);
    std::vector<CPolyline*> raw;
    ASSERT_TRUE(
        copy.Execute(ClipperLibX::ctUnion, raw, ClipperLibX::pftNonZero, ClipperLibX::pftNonZero, false));
    const auto out = Own(raw);
    ASSERT_EQ(out.size(), 1u);
    // Four corners and the closing point. The triangle overlaps the square, so if it had been
    // added the union would have a different outline.
    EXPECT_EQ(out[0]->GetCount(), 5);
}

}  // namespace
