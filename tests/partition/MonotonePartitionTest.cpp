/*
 * Checks the sweep side of TPPLPartition, which splits polygons with holes into y-monotone pieces
 * and triangulates them. The main test feeds each known shape to both SplitMonotone and
 * TriangulateBySweep and compares piece count, triangle count and area, while a later one drives
 * TriangulateMonotonePiece directly. Output is appended to the caller's list, and a failing call
 * must leave that list as it was. The marker polygon placed in the list beforehand makes both
 * visible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "partition/TPPLPartition.h"
#include "tests/partition/PartitionTestUtil.h"

namespace {

using partition_test::Hole;
using partition_test::IsYMonotone;
using partition_test::Points;
using partition_test::Poly;
using partition_test::SignedArea;
using P = PartitionPoint;
using partition_test::kHoleCw;
using partition_test::kMarker;
using partition_test::kSquare4;

// The reflex corner (0.62, 5.71) is a local low between two peaks and (2.12, -2.64) a local high
// between two valleys. Each needs a diagonal of its own, and two diagonals leave three pieces.
const TPPLPoly kHeptagon = Poly(
    {{3.83, 7.76}, {0.62, 5.71}, {-6.51, 6.5}, {-9.45, -0.99}, {-7.09, -6.49}, {2.12, -2.64}, {6.69, -5.41}});

struct SweepCase {
    const char* name;
    TPPLPolyList input;
    size_t pieces;
    // For one outer ring with h holes and n points in total this is n + 2h - 2. The square with a
    // hole gives 8 + 2 - 2 = 8, and the shape with two holes gives 10 + 4 - 2 = 12.
    size_t triangles;
    // Area of the outer rings less their holes. With two holes beside the left edge that is 85 - 6
    // - 0.6 = 78.4; the wrongly oriented hole counts as a ring of its own, so there it is 16 + 4 =
    // 20.
    double area;
};

TEST(SweepTriangulation, KnownShapes) {
    const SweepCase cases[] = {
        {"triangle", {Poly({{0, 0}, {2, 0}, {0, 2}})}, 1, 1, 2},
        {"square", {Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}, 1, 2, 1},
        {"square with hole", {kSquare4, kHoleCw}, 2, 8, 12},
        // Given counter-clockwise, the "hole" is a second outer ring despite its flag.
        {"hole of the wrong orientation", {kSquare4, Hole({{1, 1}, {3, 1}, {3, 3}, {1, 3}})}, 2, 4, 20},
        {"U shape", {Poly({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}})}, 2, 6, 7},
        {"notch from below", {Poly({{0, 0}, {1, 1}, {2, 0}, {2, 2}, {0, 2}})}, 2, 3, 3},
        // A diagonal's anchor must follow the ring it ends on for these pieces to come out separate.
        {"heptagon", {kHeptagon}, 3, 5, 145.8725},
        // A diagonal to the top of the left edge moves where that edge starts; the last merge corner
        // beside the edge must still be joined to its end.
        {"holes beside the left edge",
         {Poly({{0, 0}, {10, 3}, {10, 10}, {0, 10}}), Hole({{3, 8}, {4, 2}, {2, 2}}),
          Hole({{1.5, 6}, {1.8, 4}, {1.2, 4}})},
         3,
         12,
         78.4},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPPLPartition partition;
        TPPLPolyList pieces;
        ASSERT_EQ(partition.SplitMonotone(c.input, pieces), 1);
        EXPECT_EQ(pieces.size(), c.pieces);
        for (const TPPLPoly& piece : pieces) {
            EXPECT_TRUE(IsYMonotone(piece));
            // Pieces are plain outer polygons, even where the input contained rings flagged as
            // holes.
            EXPECT_FALSE(piece.HoleFlag());
        }
        TPPLPolyList triangles;
        ASSERT_EQ(partition.TriangulateBySweep(c.input, triangles), 1);
        EXPECT_EQ(triangles.size(), c.triangles);
        // The tolerance scales with the area, since the sum over many triangles carries rounding
        // error.
        EXPECT_NEAR(SignedArea(triangles), c.area, 1e-9 * c.area);
        for (const TPPLPoly& t : triangles) {
            EXPECT_EQ(t.GetCount(), 3);
            EXPECT_EQ(t.Orientation(), 1);
            EXPECT_FALSE(t.HoleFlag());
        }
    }
}

TEST(SweepTriangulation, SingleTriangleComesBackItself) {
    const TPPLPoly triangle = Poly({{0, 0}, {2, 0}, {1, 3}});
    TPPLPolyList out;
    ASSERT_EQ(TPPLPartition().TriangulateBySweep(triangle, out), 1);
    ASSERT_EQ(out.size(), 1u);
    // Points are compared in order, so the triangle must also start at the same corner as the
    // input.
    EXPECT_EQ(Points(out.front()), Points(triangle));
}

TEST(SweepTriangulation, EmptyListSucceedsWithNothing) {
    TPPLPolyList out;
    // No polygons at all is a success with no output, whereas a list holding one unusable ring
    // fails.
    EXPECT_EQ(TPPLPartition().TriangulateBySweep(TPPLPolyList{}, out), 1);
    EXPECT_EQ(TPPLPartition().SplitMonotone(TPPLPolyList{}, out), 1);
    EXPECT_TRUE(out.empty());
}

TEST(SweepTriangulation, AppendsWithoutEmptyingTheList) {
    TPPLPolyList out{kMarker};
    ASSERT_EQ(TPPLPartition().TriangulateBySweep(kSquare4, out), 1);
    // The marker plus the square's two triangles.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out.front().At(0), (P{7, 7}));
}

TEST(SweepTriangulation, BadRingsFailWithoutAppending) {
    // The second entry pairs a bow-tie with a usable triangle: one bad ring must fail the whole
    // list, with no triangles kept from the good one. In the last entry 1e308 * 10 overflows a
    // double to infinity.
    const TPPLPolyList cases[] = {
        {Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}})},  // bow-tie
        {Poly({{0, 0}, {4, 4}, {4, 0}, {0, 4}}),
         Poly({{1, 0}, {3, 0}, {2, 1}})},           // bow-tie beside a triangle
        {Poly({{0, 0}, {0, 4}, {4, 4}, {4, 0}})},   // clockwise outer ring
        {kHoleCw},                                  // a hole alone
        {Poly({{0, 0}, {1, 0}})},                   // two points
        {Poly({{0, 0}, {1, 0}, {0, 1e308 * 10}})},  // infinite coordinate
    };
    for (const TPPLPolyList& input : cases) {
        TPPLPolyList pieces{kMarker};
        TPPLPolyList triangles{kMarker};
        const int split = TPPLPartition().SplitMonotone(input, pieces);
        const int sweep = TPPLPartition().TriangulateBySweep(input, triangles);
        EXPECT_EQ(sweep, 0) << Points(input.front()).front();
        EXPECT_EQ(triangles.size(), 1u);
        EXPECT_EQ(split, 0);
        EXPECT_EQ(pieces.size(), 1u);
    }
}

TEST(SweepTriangulation, SelfCrossingRingsNeverOverrunTheTables) {
    // Rings that wind round several times would need more diagonals than the tables hold.
    for (int turns = 2; turns <= 5; ++turns) {
        const int n = 7 * turns;
        TPPLPoly star;
        star.Allocate(n);
        for (int i = 0; i < n; ++i) {
            // Since n is 7 * turns, the first term advances by a seventh of a turn per point
            // whatever turns is. The radius repeats every 2 points, so without the 0.1 drift
            // points 14 apart would coincide from three turns on.
            const double a = 2.0 * 3.141592653589793 * turns * i / n + 0.1 * i;
            const double r = (i % 2 == 0) ? 10.0 : 3.0;
            star.At(i) = {r * std::cos(a), r * std::sin(a)};
        }
        TPPLPolyList out;
        // The return value is left unchecked because either outcome is acceptable for a
        // self-crossing ring. What counts is that the call ends without overrunning its tables and
        // that anything it appended is a triangle.
        TPPLPartition().TriangulateBySweep(star, out);
        for (const TPPLPoly& t : out)
            EXPECT_EQ(t.GetCount(), 3);
    }
}

TEST(MonotonePiece, TriangulatesAMonotonePieceAndRejectsTheRest) {
    TPPLPartition partition;
    TPPLPolyList out{kMarker};
    // Fewer than three points is a failure here, and so is a piece with two separate low points,
    // such as (0, 0) and (2, 0) in the notched ring below.
    EXPECT_EQ(partition.TriangulateMonotonePiece(Poly({{0, 0}, {1, 0}}), out), 0);
    EXPECT_EQ(partition.TriangulateMonotonePiece(TPPLPoly(), out), 0);
    // A notch from below makes the lower chain climb.
    EXPECT_EQ(partition.TriangulateMonotonePiece(Poly({{0, 0}, {1, 1}, {2, 0}, {2, 2}, {0, 2}}), out), 0);
    EXPECT_EQ(out.size(), 1u);

    // A zig-zag on both chains exercises both stack branches.
    const TPPLPoly zigzag = Poly({{0, 10}, {-2, 8}, {-1, 6}, {-3, 4}, {0, 0}, {3, 3}, {1, 5}, {2, 7}});
    ASSERT_EQ(partition.TriangulateMonotonePiece(zigzag, out), 1);
    // The marker plus 8 - 2 = 6 triangles for the eight-point ring.
    EXPECT_EQ(out.size(), 1u + 6u);
    // The marker is no triangle, so it is dropped before the orientation of the entries is
    // checked.
    out.pop_front();
    EXPECT_NEAR(SignedArea(out), SignedArea(zigzag), 1e-12);
    for (const TPPLPoly& t : out)
        EXPECT_EQ(t.Orientation(), 1);
}

}  // namespace
