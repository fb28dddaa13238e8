/*
 * Checks the two searches of TPPLPartition for a best result on a single ring: the triangulation
 * with the smallest total diagonal length and the convex partition with the fewest pieces. Known
 * shapes are compared point by point, including the order of the pieces. Larger or awkward rings
 * are checked through properties instead, namely total area, piece count and convexity. Failing
 * calls must append nothing, which the marker polygon in the list shows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "partition/TPPLPartition.h"
#include "tests/partition/PartitionTestUtil.h"

namespace {

using partition_test::IsConvex;
using partition_test::Points;
using partition_test::Poly;
using partition_test::SignedArea;
using P = PartitionPoint;
using partition_test::kMarker;

// A bar one unit high with three teeth on top. The four inner corners (4, 1), (3, 1), (2, 1) and
// (1, 1) are reflex and lie on one line.
const TPPLPoly kComb =
    Poly({{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
// The plain search leaves a reflex corner at (-3.43, 4.68) in one of its pieces.
const TPPLPoly kEleven = Poly({{6.07, 5.4},
                               {2.62, 9.12},
                               {0.7, 9.12},
                               {-3.43, 4.68},
                               {-8.2, -0.41},
                               {-8.4, -2.17},
                               {-4.59, -3.26},
                               {-6.37, -5.3},
                               {-3.35, -4.61},
                               {2.6, -3.55},
                               {3, 0}});

// Keeps the order of polygons and of the points within them, so a comparison also fixes which
// corner a piece starts at.
std::vector<std::vector<P>> AllPoints(const TPPLPolyList& polys) {
    std::vector<std::vector<P>> all;
    for (const TPPLPoly& poly : polys)
        all.push_back(Points(poly));
    return all;
}

TEST(TriangulateMinWeight, KnownTriangulations) {
    struct Case {
        const char* name;
        TPPLPoly polygon;
        std::vector<std::vector<P>> triangles;
    };
    // In the square, apex 1 and apex 2 over the edge from point 0 to point 3 both cost a diagonal
    // of 4 x sqrt(2), and apex 1 is expected. In the pentagon the two diagonals that meet at (2,
    // 5) are each sqrt(29), about 5.39 long; the other three diagonals are longer, so no other
    // pair beats them.
    const Case cases[] = {
        {"triangle", Poly({{0, 0}, {3, 0}, {0, 2}}), {{{0, 0}, {3, 0}, {0, 2}}}},
        // Both diagonals weigh the same: the smaller apex index wins.
        {"square",
         Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
         {{{0, 0}, {4, 0}, {0, 4}}, {{4, 0}, {4, 4}, {0, 4}}}},
        {"pentagon",
         Poly({{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}}),
         {{{0, 0}, {2, 5}, {-1, 3}}, {{0, 0}, {4, 0}, {2, 5}}, {{4, 0}, {5, 3}, {2, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPPLPolyList out;
        ASSERT_EQ(TPPLPartition().TriangulateMinWeight(c.polygon, out), 1);
        EXPECT_EQ(AllPoints(out), c.triangles);
    }
}

TEST(TriangulateMinWeight, FewerThanThreePointsFail) {
    TPPLPolyList out{kMarker};
    EXPECT_EQ(TPPLPartition().TriangulateMinWeight(Poly({{0, 0}, {1, 0}}), out), 0);
    EXPECT_EQ(TPPLPartition().TriangulateMinWeight(TPPLPoly(), out), 0);
    EXPECT_EQ(out.size(), 1u);
}

TEST(TriangulateMinWeight, ClockwiseRingFailsWithNothingAppended) {
    TPPLPolyList out{kMarker};
    // The reflex corner of this clockwise ring, (2, 2), turns left, so the ring has one corner
    // that looks convex. It must be rejected all the same.
    EXPECT_EQ(TPPLPartition().TriangulateMinWeight(Poly({{0, 0}, {0, 4}, {4, 4}, {2, 2}, {4, 0}}), out), 0);
    EXPECT_EQ(out.size(), 1u);
}

TEST(TriangulateMinWeight, EdgeInLineWithADiagonalDoesNotBlockIt) {
    // (2, -1), (1, 0) and (0, 1) lie on one line; the diagonal between the first two stays usable.
    const TPPLPoly polygon = Poly({{0, 1},
                                   {-1, 2},
                                   {-1, 3},
                                   {-3, 1},
                                   {-6, 0},
                                   {0, -6},
                                   {1, -1},
                                   {8, -6},
                                   {2, -1},
                                   {7, -2},
                                   {10, -2},
                                   {1, 0}});
    TPPLPolyList out;
    // The ring's closing edge from (1, 0) to (0, 1) continues the diagonal that ends at (1, 0).
    // The two share just that point, so the edge must not count as a crossing.
    ASSERT_EQ(TPPLPartition().TriangulateMinWeight(polygon, out), 1);
    // Twelve points give 12 - 2 = 10 triangles.
    EXPECT_EQ(out.size(), 10u);
    EXPECT_DOUBLE_EQ(SignedArea(out), SignedArea(polygon));
}

TEST(PartitionConvexOptimal, KnownPartitions) {
    struct Case {
        const char* name;
        TPPLPoly polygon;
        std::vector<std::vector<P>> pieces;
    };
    // Pieces use the ring's own points and no new ones. In the comb the left tooth is therefore
    // cut off along the slanted diagonal from (0, 0) to (1, 1), as (0, 1) is not a point of the
    // ring. Three diagonals make four pieces, and the bar keeps (3, 1) and (2, 1) as straight
    // points.
    const Case cases[] = {
        {"triangle", Poly({{0, 0}, {3, 0}, {0, 2}}), {{{0, 0}, {3, 0}, {0, 2}}}},
        {"pentagon",
         Poly({{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}}),
         {{{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}}}},
        {"L shape",
         Poly({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}),
         {{{0, 0}, {1, 1}, {1, 2}, {0, 2}}, {{0, 0}, {2, 0}, {2, 1}, {1, 1}}}},
        // Collinear points stay inside a piece.
        {"comb",
         kComb,
         {{{0, 0}, {1, 1}, {1, 2}, {0, 2}},
          {{0, 0}, {5, 0}, {4, 1}, {3, 1}, {2, 1}, {1, 1}},
          {{3, 1}, {3, 2}, {2, 2}, {2, 1}},
          {{5, 0}, {5, 2}, {4, 2}, {4, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPPLPolyList out;
        ASSERT_EQ(TPPLPartition().PartitionConvexOptimal(c.polygon, out), 1);
        EXPECT_EQ(AllPoints(out), c.pieces);
    }
}

TEST(PartitionConvexOptimal, FewerPiecesThanMergingTheComb) {
    TPPLPolyList optimal;
    TPPLPolyList merged;
    ASSERT_EQ(TPPLPartition().PartitionConvexOptimal(kComb, optimal), 1);
    ASSERT_EQ(TPPLPartition().PartitionConvexByMerge(kComb, merged), 1);
    EXPECT_EQ(optimal.size(), 4u);
    // Merging triangles removes diagonals one after another and stops at 6 pieces here, which
    // shows that its result is convex but not always minimal.
    EXPECT_EQ(merged.size(), 6u);
}

TEST(PartitionConvexOptimal, EveryPieceIsConvex) {
    // In the second ring (3, 0) lies on the line from (4, -1) to (-1, 4), and in the third (0, 2)
    // lies on the left side. Both are the last point, next to point 0 across the closing edge.
    const TPPLPoly polygons[] = {
        kEleven,
        // A straight corner next to point 0 leaves the search without a split.
        Poly({{-1, 4}, {-1, 1}, {4, -1}, {3, 0}}),
        Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}),
    };
    for (const TPPLPoly& polygon : polygons) {
        TPPLPolyList out;
        ASSERT_EQ(TPPLPartition().PartitionConvexOptimal(polygon, out), 1);
        // Convex pieces alone would not reveal a gap or a piece emitted twice, so the total area
        // is compared as well.
        EXPECT_NEAR(SignedArea(out), SignedArea(polygon), 1e-9 * SignedArea(polygon));
        for (const TPPLPoly& piece : out)
            EXPECT_TRUE(IsConvex(piece)) << Points(piece).front();
    }
    TPPLPolyList out;
    ASSERT_EQ(TPPLPartition().PartitionConvexOptimal(kEleven, out), 1);
    // The loop above would accept any convex partition; the count pins the smallest one for this
    // ring.
    EXPECT_EQ(out.size(), 4u);
}

// Fewer than three points returns 1 without output. PartitionConvexByMerge hands such a polygon
// back instead, and TriangulateMinWeight returns 0, so callers cannot treat the three alike.
TEST(PartitionConvexOptimal, ShortPolygonsSucceedWithNothing) {
    TPPLPolyList out{kMarker};
    EXPECT_EQ(TPPLPartition().PartitionConvexOptimal(Poly({{0, 0}, {1, 0}}), out), 1);
    EXPECT_EQ(TPPLPartition().PartitionConvexOptimal(TPPLPoly(), out), 1);
    EXPECT_EQ(out.size(), 1u);
}

TEST(PartitionConvexOptimal, ClockwiseRingFailsWithNothingAppended) {
    TPPLPolyList out{kMarker};
    EXPECT_EQ(TPPLPartition().PartitionConvexOptimal(Poly({{0, 0}, {0, 4}, {4, 4}, {2, 2}, {4, 0}}), out), 0);
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace
