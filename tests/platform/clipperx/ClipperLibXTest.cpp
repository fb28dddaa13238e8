/*
 * Compares the ClipperLibX wrapper with the Clipper 6 library on the same integer polygons. Both
 * sides get a square and a triangle over its corner, run the same operation, and the results are
 * converted to one type and compared exactly. Further tests cover refused input, the independence
 * of copied clippers, and cleaning and signed area.
 */
#include <gtest/gtest.h>

#include <clipper.hpp>

#include "platform/clipperx/ClipperLibX.h"

namespace {

using ClipperLibX::IntPoint;
using ClipperLibX::Polygon;
using ClipperLibX::Polygons;

// Its corners run in the order that gives a positive area; the area test reverses them to get the
// negative one.
Polygon Square(long long x0, long long y0, long long side) {
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

ClipperLib::Path ToPath(const Polygon& poly) {
    ClipperLib::Path path;
    for (const IntPoint& p : poly) {
        path.emplace_back(p.X, p.Y);
    }
    return path;
}

Polygons FromPaths(const ClipperLib::Paths& paths) {
    Polygons polys;
    for (const ClipperLib::Path& path : paths) {
        Polygon poly;
        for (const ClipperLib::IntPoint& p : path) {
            poly.emplace_back(p.X, p.Y);
        }
        polys.push_back(poly);
    }
    return polys;
}

// A triangle that cuts the square's corner, so every operation has a distinct result.
const Polygon kSubject = Square(0, 0, 100);
// The overlap is the quadrilateral (50,50), (100,55), (100,100), (55,100) with an area of 2250.
// Under a fill rule that fills both shapes, the difference is therefore 7750 and the union 10000 +
// 4950 - 2250 = 12700.
const Polygon kClip = {{50, 50}, {150, 60}, {60, 150}};

TEST(ClipperLibX, ExecuteAgreesWithClipper6ForEveryOperationAndFillType) {
    const ClipperLibX::ClipType types[] = {ClipperLibX::ctIntersection, ClipperLibX::ctUnion,
                                           ClipperLibX::ctDifference, ClipperLibX::ctXor};
    const ClipperLibX::PolyFillType fills[] = {ClipperLibX::pftEvenOdd, ClipperLibX::pftNonZero,
                                               ClipperLibX::pftPositive, ClipperLibX::pftNegative};
    for (ClipperLibX::ClipType type : types) {
        for (ClipperLibX::PolyFillType fill : fills) {
            ClipperLibX::Clipper ours;
            ASSERT_TRUE(ours.AddPolygon(kSubject, ClipperLibX::ptSubject));
            ASSERT_TRUE(ours.AddPolygon(kClip, ClipperLibX::ptClip));
            Polygons solution;
            ASSERT_TRUE(ours.Execute(type, solution, fill, fill));

            ClipperLib::Clipper theirs;
            theirs.AddPath(ToPath(kSubject), ClipperLib::ptSubject, true);
            theirs.AddPath(ToPath(kClip), ClipperLib::ptClip, true);
            ClipperLib::Paths paths;
            // The casts pass the bare number on, so the wrapper's enumerators must keep the same
            // values as Clipper's. Reordering either enum would compare different operations.
            ASSERT_TRUE(theirs.Execute(static_cast<ClipperLib::ClipType>(type), paths,
                                       static_cast<ClipperLib::PolyFillType>(fill),
                                       static_cast<ClipperLib::PolyFillType>(fill)));
            // Equality includes the order of the polygons and the starting vertex, not just the
            // same area.
            EXPECT_EQ(solution, FromPaths(paths)) << "clip type " << type << ", fill " << fill;
        }
    }
}

TEST(ClipperLibX, RefusesDegenerateAndOutOfRangePolygons) {
    ClipperLibX::Clipper clipper;
    EXPECT_FALSE(clipper.AddPolygon({{0, 0}, {10, 0}}, ClipperLibX::ptSubject));
    EXPECT_FALSE(clipper.AddPolygon({{0, 0}, {10, 0}, {20, 0}}, ClipperLibX::ptSubject));
    // This is 2^62, one more than the largest coordinate Clipper 6 accepts.
    const long long huge = 0x4000000000000000LL;
    EXPECT_FALSE(clipper.AddPolygon({{0, 0}, {huge, 0}, {0, huge}}, ClipperLibX::ptSubject));
    EXPECT_FALSE(clipper.AddPolygons({}, ClipperLibX::ptClip));
    // One usable polygon is enough for true, while the empty list above gives false.
    EXPECT_TRUE(clipper.AddPolygons({{{0, 0}, {1, 0}}, kSubject}, ClipperLibX::ptSubject));

    // Starts with a polygon in it to show that Execute replaces the contents instead of appending.
    // The area of 10000 also shows that the refused polygons left nothing behind.
    Polygons solution{kClip};
    ASSERT_TRUE(clipper.Execute(ClipperLibX::ctUnion, solution));
    ASSERT_EQ(solution.size(), 1u);
    EXPECT_DOUBLE_EQ(ClipperLibX::Area(solution[0]), 10000.0);
}

TEST(ClipperLibX, CopiesAndClearKeepTheirOwnPolygons) {
    ClipperLibX::Clipper original;
    original.AddPolygon(kSubject, ClipperLibX::ptSubject);
    ClipperLibX::Clipper copy(original);
    copy.AddPolygon(kClip, ClipperLibX::ptClip);

    Polygons from_original, from_copy;
    ASSERT_TRUE(original.Execute(ClipperLibX::ctDifference, from_original));
    ASSERT_TRUE(copy.Execute(ClipperLibX::ctDifference, from_copy));
    ASSERT_EQ(from_original.size(), 1u);
    EXPECT_DOUBLE_EQ(ClipperLibX::Area(from_original[0]), 10000.0);
    // The triangle was added to the copy alone; if the two shared their polygons, the original
    // would lose the corner as well.
    EXPECT_LT(ClipperLibX::Area(from_copy[0]), 10000.0);

    ClipperLibX::Clipper assigned;
    assigned = copy;
    // Cleared after the assignment, so the next result shows whether assigned owns its polygons.
    copy.Clear();
    Polygons from_assigned, from_cleared;
    ASSERT_TRUE(assigned.Execute(ClipperLibX::ctDifference, from_assigned));
    EXPECT_EQ(from_assigned, from_copy);
    ASSERT_TRUE(copy.Execute(ClipperLibX::ctDifference, from_cleared));
    EXPECT_TRUE(from_cleared.empty());
}

TEST(ClipperLibX, CleaningAndAreaAgreeWithClipper6) {
    // The point (50,1) lies 1 unit off the bottom edge, within the distances 1.415 and 10 but not
    // within 0.5, so the loop covers both sides of the limit.
    const Polygon noisy = {{0, 0}, {50, 1}, {100, 0}, {100, 1}, {100, 100}, {0, 100}};
    for (double distance : {1.415, 0.5, 10.0}) {
        Polygon ours;
        ClipperLibX::CleanPolygon(noisy, ours, distance);
        ClipperLib::Path theirs = ToPath(noisy);
        ClipperLib::CleanPolygon(theirs, distance);
        EXPECT_EQ(ours, FromPaths({theirs})[0]) << distance;
    }
    Polygons cleaned;
    ClipperLibX::CleanPolygons({noisy, kSubject}, cleaned);
    ASSERT_EQ(cleaned.size(), 2u);
    EXPECT_EQ(cleaned[1], kSubject);

    Polygon clockwise(kSubject.rbegin(), kSubject.rend());
    EXPECT_DOUBLE_EQ(ClipperLibX::Area(kSubject), 10000.0);
    EXPECT_DOUBLE_EQ(ClipperLibX::Area(clockwise), -10000.0);
    EXPECT_DOUBLE_EQ(ClipperLibX::Area({{0, 0}, {1, 1}}), 0.0);
}

}  // namespace
