// Properties every procedure must keep on a table of valid polygons, and the convex partition against an
// exhaustive search on small random polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "partition/TPPLPartition.h"
#include "tests/partition/PartitionTestUtil.h"

namespace {

using partition_test::Hole;
using partition_test::IsConvex;
using partition_test::IsYMonotone;
using partition_test::Perimeter;
using partition_test::Poly;
using partition_test::SignedArea;

// The name goes into SCOPED_TRACE, so a failed check tells which polygon it belongs to.
struct Shape {
    const char* name;
    TPPLPolyList rings;  // outer ring first, then holes
};

// Outer rings run counter-clockwise and holes clockwise; the area checks depend on it, because a
// hole has to count as negative area. A new shape must keep that winding and must not cross
// itself.
std::vector<Shape> Shapes() {
    return {
        {"convex", {Poly({{0, 0}, {4, 0}, {6, 2}, {5, 5}, {1, 6}, {-1, 3}})}},
        {"concave", {Poly({{0, 0}, {6, 0}, {6, 5}, {4, 2}, {3, 6}, {1, 3}, {-1, 4}})}},
        {"comb",
         {Poly({{0, 0},
                {5, 0},
                {5, 2},
                {4, 2},
                {4, 1},
                {3, 1},
                {3, 2},
                {2, 2},
                {2, 1},
                {1, 1},
                {1, 2},
                {0, 2}})}},
        {"spiral",
         {Poly({{0, 0},
                {8, 0},
                {8, 8},
                {2, 8},
                {2, 3},
                {5, 3},
                {5, 5},
                {4, 5},
                {4, 4},
                {3, 4},
                {3, 7},
                {7, 7},
                {7, 1},
                {1, 1},
                {1, 9},
                {0, 9}})}},
        {"collinear points on an edge", {Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {1.5, 1}, {0, 2}})}},
        {"one hole", {Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), Hole({{1, 1}, {1, 3}, {3, 3}, {3, 1}})}},
        {"two holes",
         {Poly({{0, 0}, {10, 0}, {11, 3}, {10, 6}, {0, 6}, {-1, 3}}), Hole({{1, 1}, {2, 4}, {4, 2}}),
          Hole({{6, 2}, {6, 5}, {7, 4}, {9, 5}, {8, 1}})}},
    };
}

// Hole points count as well, as the triangle formula needs the points of all rings together.
int PointCount(const TPPLPolyList& rings) {
    int count = 0;
    for (const TPPLPoly& ring : rings)
        count += ring.GetCount();
    return count;
}

// Signed areas add up, so clockwise holes subtract themselves: the "one hole" shape gives 16 - 4 =
// 12, which is what its pieces must cover.
double Area(const TPPLPolyList& polys) {
    return SignedArea(polys);
}

// Sum of the interior diagonals of a triangulation: each is counted by the two triangles beside it.
double DiagonalLength(const TPPLPolyList& triangles, const TPPLPoly& polygon) {
    // The outline is counted once and each diagonal twice, so taking the perimeter off and halving
    // leaves the diagonals. A 4 by 4 square cut once has triangles of perimeter 8 + 4√2 each: (16
    // + 8√2 - 16) / 2 = 4√2.
    double total = 0.0;
    for (const TPPLPoly& t : triangles)
        total += Perimeter(t);
    return (total - Perimeter(polygon)) / 2.0;
}

// Count, area and winding work together: since each triangle must turn left, no negative area can
// hide an overlap in the sum. The tolerance is relative, so the area must be positive.
void ExpectTriangulation(const TPPLPolyList& triangles, int expectedCount, double area) {
    EXPECT_EQ(static_cast<int>(triangles.size()), expectedCount);
    EXPECT_NEAR(Area(triangles), area, 1e-9 * area);
    for (const TPPLPoly& t : triangles) {
        // The corners are read next, so a wrong count must stop here; it ends only this helper,
        // and the calling test goes on.
        ASSERT_EQ(t.GetCount(), 3);
        // IsLeftTurn is false for collinear points, so a flat triangle fails too, although it
        // would not disturb the area.
        EXPECT_TRUE(TPPLPartition::IsLeftTurn(t.At(0), t.At(1), t.At(2)));
    }
}

// Says nothing about how many pieces there are; callers compare the counts themselves.
void ExpectConvexPartition(const TPPLPolyList& pieces, double area) {
    EXPECT_NEAR(Area(pieces), area, 1e-9 * area);
    for (const TPPLPoly& piece : pieces)
        EXPECT_TRUE(IsConvex(piece));
}

TEST(PartitionProperties, EveryProcedureOnEveryShape) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const double area = Area(shape.rings);
        // With the "one hole" shape: 8 points and 1 hole give 8 + 2 - 2 = 8 triangles.
        const int holes = static_cast<int>(shape.rings.size()) - 1;
        // A triangulation of n points with h holes has n + 2h - 2 triangles.
        const int triangles = PointCount(shape.rings) + 2 * holes - 2;
        TPPLPartition partition;

        TPPLPolyList monotone;
        ASSERT_EQ(partition.SplitMonotone(shape.rings, monotone), 1);
        EXPECT_NEAR(Area(monotone), area, 1e-9 * area);
        for (const TPPLPoly& piece : monotone)
            EXPECT_TRUE(IsYMonotone(piece));

        TPPLPolyList sweep;
        ASSERT_EQ(partition.TriangulateBySweep(shape.rings, sweep), 1);
        ExpectTriangulation(sweep, triangles, area);

        TPPLPolyList ears;
        ASSERT_EQ(partition.TriangulateEars(shape.rings, ears), 1);
        ExpectTriangulation(ears, triangles, area);

        TPPLPolyList merged;
        ASSERT_EQ(partition.PartitionConvexByMerge(shape.rings, merged), 1);
        ExpectConvexPartition(merged, area);

        // The dynamic programmes take one ring: holes are bridged first.
        TPPLPolyList bridged;
        ASSERT_EQ(partition.BridgeHoles(shape.rings, bridged), 1);
        // front() below needs a list that is not empty, and the single-ring calls need all holes
        // joined into this one ring.
        ASSERT_EQ(bridged.size(), 1u);
        const TPPLPoly& ring = bridged.front();
        // The bridged ring touches itself along each bridge; the sweep takes it as it is.
        TPPLPolyList ringSweep;
        ASSERT_EQ(partition.TriangulateBySweep(ring, ringSweep), 1);
        // The expected count stays the same: a bridge repeats its two end points, so the "one
        // hole" ring has 10 points and 10 - 2 = 8 triangles.
        ExpectTriangulation(ringSweep, triangles, area);

        TPPLPolyList minWeight;
        ASSERT_EQ(partition.TriangulateMinWeight(ring, minWeight), 1);
        ExpectTriangulation(minWeight, triangles, area);
        TPPLPolyList ringEars;
        ASSERT_EQ(partition.TriangulateEars(ring, ringEars), 1);
        // Both results cut the same ring, so the same perimeter, bridges included, is taken off
        // each side and only the diagonals are compared. The small margin absorbs rounding when
        // both choose equally short ones.
        EXPECT_LE(DiagonalLength(minWeight, ring), DiagonalLength(ringEars, ring) + 1e-9);

        TPPLPolyList optimal;
        ASSERT_EQ(partition.PartitionConvexOptimal(ring, optimal), 1);
        ExpectConvexPartition(optimal, area);
        TPPLPolyList ringMerged;
        ASSERT_EQ(partition.PartitionConvexByMerge(ring, ringMerged), 1);
        // Merging only gives an upper bound, so equal counts pass; the exact minimum is checked by
        // the exhaustive test below.
        EXPECT_LE(optimal.size(), ringMerged.size());
        EXPECT_LE(optimal.size(), merged.size());
    }
}

// The fewest convex pieces by trying every usable diagonal; for small polygons only.
int FewestConvexPieces(const TPPLPoly& poly) {
    // Ends the recursion: a triangle is convex, and each split below leaves two rings with fewer
    // points than this one.
    if (IsConvex(poly))
        return 1;
    const int n = poly.GetCount();
    // The remainder of a negative number is negative in C++, so n is added before the second one:
    // at(-1) is the last point and at(n) the first.
    const auto at = [&poly, n](int i) -> const PartitionPoint& { return poly.At(((i % n) + n) % n); };
    // Higher than any real answer, since cutting into triangles already manages with n - 2 pieces.
    int best = n;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 2; j < n; ++j) {
            // Points 0 and n - 1 are neighbours through the closing edge, so this pair is an edge
            // and not a diagonal.
            if (i == 0 && j == n - 1)
                continue;
            // The diagonal must leave into the interior at both ends. The cone excludes its own
            // sides, so a diagonal running along an edge is refused as well.
            if (!TPPLPartition::InVertexCone(at(i - 1), at(i), at(i + 1), at(j)) ||
                !TPPLPartition::InVertexCone(at(j - 1), at(j), at(j + 1), at(i)))
                continue;
            bool crosses = false;
            // Edges that meet the diagonal at i or j share an end point with it and do not count
            // as crossing; a diagonal that passes through some other corner does.
            for (int k = 0; k < n && !crosses; ++k)
                crosses = TPPLPartition::SegmentsCross(at(i), at(j), at(k), at(k + 1));
            if (crosses)
                continue;
            // Both rings keep both ends of the diagonal. With n = 6, i = 1 and j = 4 the first
            // gets points 1, 2, 3, 4 and the second 4, 5, 0, 1.
            TPPLPoly first;
            first.Allocate(j - i + 1);
            for (int k = i; k <= j; ++k)
                first.At(k - i) = at(k);
            TPPLPoly second;
            second.Allocate(n - (j - i) + 1);
            for (int k = 0; k <= n - (j - i); ++k)
                second.At(k) = at(j + k);
            best = std::min(best, FewestConvexPieces(first) + FewestConvexPieces(second));
        }
    }
    return best;
}

// Star-shaped, so simple; coordinates on a 1/64 grid keep every predicate exact.
TPPLPoly RandomStar(std::mt19937& random, int n) {
    std::uniform_real_distribution<double> angle(0.0, 2.0 * 3.141592653589793);
    std::uniform_real_distribution<double> radius(1.0, 10.0);
    std::vector<double> angles(static_cast<size_t>(n));
    for (double& a : angles)
        a = angle(random);
    // Going through the angles in rising order walks the ring counter-clockwise around the origin.
    std::sort(angles.begin(), angles.end());
    TPPLPoly poly;
    poly.Allocate(n);
    for (int i = 0; i < n; ++i) {
        const double r = radius(random);
        poly.At(i) = {std::round(r * std::cos(angles[i]) * 64) / 64,
                      std::round(r * std::sin(angles[i]) * 64) / 64};
    }
    return poly;
}

// Filters the random rings, because rounding to the grid can make points coincide. Equal points
// need their own check: SegmentsCross does not report segments that share an end point, so a ring
// touching itself at a corner would pass.
bool IsSimpleCounterClockwise(const TPPLPoly& poly) {
    const int n = poly.GetCount();
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (poly.At(i) == poly.At(j))
                return false;
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (TPPLPartition::SegmentsCross(poly.At(i), poly.At((i + 1) % n), poly.At(j),
                                             poly.At((j + 1) % n)))
                return false;
        }
    }
    // This also drops rings whose points all lie on one line, which have orientation 0.
    return poly.Orientation() == 1;
}

TEST(PartitionProperties, OptimalConvexPartitionMatchesExhaustiveSearch) {
    std::mt19937 random(20240611);
    int tested = 0;
    while (tested < 300) {
        // Sizes run from 4 to 8 points. A rejected ring does not advance the counter, so the same
        // size is drawn again and each size gets 60 of the 300 polygons.
        const TPPLPoly poly = RandomStar(random, 4 + tested % 5);
        if (!IsSimpleCounterClockwise(poly))
            continue;
        ++tested;
        TPPLPolyList optimal;
        ASSERT_EQ(TPPLPartition().PartitionConvexOptimal(poly, optimal), 1);
        ExpectConvexPartition(optimal, SignedArea(poly));
        EXPECT_EQ(static_cast<int>(optimal.size()), FewestConvexPieces(poly)) << "polygon " << tested;
    }
}

}  // namespace
