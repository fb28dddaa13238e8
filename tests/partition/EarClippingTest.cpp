/*
 * Checks the ear-clipping side of TPPLPartition: joining holes to their outer ring, cutting rings
 * into triangles, and merging triangles into convex pieces. The tests follow that order, and the
 * square with a square hole runs through all three steps. Results are appended to the caller's
 * list, so many tests start with a marker polygon in it and then check that it is still there or
 * count it in the size. Success is 1 and failure is 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "partition/TPPLPartition.h"
#include "tests/partition/PartitionTestUtil.h"

namespace {

using partition_test::Hole;
using partition_test::IsConvex;
using partition_test::Points;
using partition_test::Poly;
using partition_test::SignedArea;
using P = PartitionPoint;
using partition_test::kHoleCw;
using partition_test::kMarker;
using partition_test::kSquare4;

// Counter-clockwise, with a single reflex corner at (1, 1), so one diagonal from that corner is
// enough to make it convex.
const TPPLPoly kLShape = Poly({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});

TEST(BridgeHoles, ListWithoutHolesIsCopiedInOrder) {
    // The two-point polygon is there on purpose: without holes the list is copied as it is, with
    // no check that a ring is usable.
    const TPPLPolyList input{kSquare4, kLShape, Poly({{0, 0}, {1, 0}})};
    TPPLPolyList out{kMarker};
    ASSERT_EQ(TPPLPartition().BridgeHoles(input, out), 1);
    ASSERT_EQ(out.size(), 4u);
    // Steps over the marker, which stays in front of the three appended copies.
    auto it = std::next(out.begin());
    for (const TPPLPoly& poly : input)
        EXPECT_EQ(Points(*it++), Points(poly));
}

TEST(BridgeHoles, JoinsTheHoleAtItsRightmostPointToTheBestVisibleCorner) {
    TPPLPolyList out;
    ASSERT_EQ(TPPLPartition().BridgeHoles({kSquare4, kHoleCw}, out), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out.front().HoleFlag());
    // The bridge runs from (4, 4) to (3, 3), round the hole and back, so both of its ends appear
    // twice: 4 + 4 + 2 = 10 points. Seen from (3, 3), the corner (4, 4) lies 45 degrees off the +x
    // direction and (4, 0) about 72 degrees.
    EXPECT_EQ(
        Points(out.front()),
        (std::vector<P>{{0, 0}, {4, 0}, {4, 4}, {3, 3}, {3, 1}, {1, 1}, {1, 3}, {3, 3}, {4, 4}, {0, 4}}));
}

TEST(BridgeHoles, TwoHolesBecomeOneRing) {
    const TPPLPoly outer = Poly({{0, 0}, {10, 0}, {10, 4}, {0, 4}});
    const TPPLPoly left = Hole({{1, 1}, {1, 3}, {3, 3}, {3, 1}});
    const TPPLPoly right = Hole({{6, 1}, {6, 3}, {8, 3}, {8, 1}});
    TPPLPolyList out;
    ASSERT_EQ(TPPLPartition().BridgeHoles({outer, left, right}, out), 1);
    ASSERT_EQ(out.size(), 1u);
    // Each bridge adds two repeated points. It is walked once in each direction, so it adds no
    // area, and the clockwise holes subtract theirs.
    EXPECT_EQ(out.front().GetCount(), 4 + 4 + 4 + 2 * 2);
    EXPECT_DOUBLE_EQ(SignedArea(out.front()), 40 - 4 - 4);
}

TEST(BridgeHoles, HoleWithoutOuterPolygonFailsAndLeavesTheList) {
    TPPLPolyList out{kMarker};
    EXPECT_EQ(TPPLPartition().BridgeHoles({kHoleCw}, out), 0);
    // The hole lies right of the whole polygon: no outer point right of it.
    EXPECT_EQ(TPPLPartition().BridgeHoles({kSquare4, Hole({{5, 1}, {5, 3}, {6, 2}})}, out), 0);
    // Both failing calls used the same list; the marker with its single point is all it may hold.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().GetCount(), 1);
}

TEST(TriangulateEars, SquareWithHoleGivesEightTrianglesOfArea12) {
    TPPLPolyList out{kMarker};
    ASSERT_EQ(TPPLPartition().TriangulateEars({kSquare4, kHoleCw}, out), 1);
    // The marker has one point, so it must go before the loop below reads three points from every
    // entry.
    out.pop_front();
    // The bridged ring has 10 points, and a ring of n points gives n - 2 triangles.
    EXPECT_EQ(out.size(), 8u);
    EXPECT_DOUBLE_EQ(SignedArea(out), 12.0);
    for (const TPPLPoly& t : out)
        EXPECT_TRUE(TPPLPartition::IsLeftTurn(t.At(0), t.At(1), t.At(2)));
}

TEST(TriangulateEars, ClipsTheSharpestEarFirst) {
    // The corner at (0, 0) is the sharpest of this kite.
    const TPPLPoly kite = Poly({{0, 0}, {10, 1}, {11, 3}, {9, 4}});
    TPPLPolyList out;
    ASSERT_EQ(TPPLPartition().TriangulateEars(kite, out), 1);
    ASSERT_EQ(out.size(), 2u);
    // An ear is written as previous point, tip, next point. The tip (0, 0) has an angle of about
    // 18 degrees; once it is clipped, (9, 4) becomes the predecessor of (10, 1), which gives the
    // second triangle.
    EXPECT_EQ(Points(out.front()), (std::vector<P>{{9, 4}, {0, 0}, {10, 1}}));
    EXPECT_EQ(Points(out.back()), (std::vector<P>{{9, 4}, {10, 1}, {11, 3}}));
}

TEST(TriangulateEars, BadRingsFail) {
    struct Case {
        const char* name;
        TPPLPoly polygon;
    };
    const Case cases[] = {
        {"empty", TPPLPoly()},
        {"two points", Poly({{0, 0}, {1, 0}})},
        {"clockwise square", Poly({{0, 0}, {0, 1}, {1, 1}, {1, 0}})},
        {"bow-tie", Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPPLPolyList out;
        EXPECT_EQ(TPPLPartition().TriangulateEars(c.polygon, out), 0);
        // The list is not required to be empty here: ears may have been clipped before the search
        // ran dry. Whatever was appended must still be a proper left-turning triangle.
        for (const TPPLPoly& t : out)
            EXPECT_TRUE(TPPLPartition::IsLeftTurn(t.At(0), t.At(1), t.At(2)));
    }
    TPPLPolyList out{kMarker};
    EXPECT_EQ(TPPLPartition().TriangulateEars(Poly({{0, 0}, {1, 0}}), out), 0);
    EXPECT_EQ(TPPLPartition().TriangulateEars(TPPLPolyList{kHoleCw}, out), 0);
    EXPECT_EQ(out.size(), 1u);
}

TEST(UpdateRingVertex, EarNeedsAnEmptyTriangle) {
    // A square with a notch at (1, 2): the triangle at (4, 0) is empty, the one at (0, 0) is not.
    std::vector<RingVertex> ring(5);
    const P points[] = {{0, 0}, {4, 0}, {4, 4}, {1, 2}, {0, 4}};
    for (int i = 0; i < 5; ++i) {
        ring[i].point = points[i];
        ring[i].previous = &ring[(i + 4) % 5];
        ring[i].next = &ring[(i + 1) % 5];
    }
    TPPLPartition partition;
    partition.UpdateRingVertex(ring[1], ring.data(), 5);
    EXPECT_TRUE(ring[1].convex);
    EXPECT_TRUE(ring[1].ear);
    // The corner at (4, 0) is a right angle and the expected value is 0, so the field does not
    // hold the angle in radians or degrees.
    EXPECT_NEAR(ring[1].angle, 0.0, 1e-15);
    partition.UpdateRingVertex(ring[3], ring.data(), 5);
    EXPECT_FALSE(ring[3].convex);
    EXPECT_FALSE(ring[3].ear);
    // The triangle (0, 4), (0, 0), (4, 0) contains the points with x + y up to 4, and the notch at
    // (1, 2) has 3. The corner is therefore convex without being an ear.
    partition.UpdateRingVertex(ring[0], ring.data(), 5);
    EXPECT_TRUE(ring[0].convex);
    EXPECT_FALSE(ring[0].ear);
}

TEST(PartitionConvexByMerge, ConvexAndShortPolygonsPassUnchanged) {
    const TPPLPoly pentagon = Poly({{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}});
    // Short and empty polygons succeed and are handed back as they came, unlike in
    // TriangulateEars, which returns 0 for them.
    for (const TPPLPoly& poly : {pentagon, Poly({{0, 0}, {1, 0}}), TPPLPoly()}) {
        TPPLPolyList out{kMarker};
        ASSERT_EQ(TPPLPartition().PartitionConvexByMerge(poly, out), 1);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(Points(out.back()), Points(poly));
    }
}

TEST(PartitionConvexByMerge, LShapeGivesTwoPieces) {
    TPPLPolyList out;
    ASSERT_EQ(TPPLPartition().PartitionConvexByMerge(kLShape, out), 1);
    ASSERT_EQ(out.size(), 2u);
    // Both pieces share the diagonal from (0, 0) to the reflex corner (1, 1), and each has area
    // 1.5 of the total 3.
    EXPECT_EQ(Points(out.front()), (std::vector<P>{{0, 0}, {2, 0}, {2, 1}, {1, 1}}));
    EXPECT_EQ(Points(out.back()), (std::vector<P>{{0, 2}, {0, 0}, {1, 1}, {1, 2}}));
}

TEST(PartitionConvexByMerge, SquareWithHoleGivesConvexPieces) {
    TPPLPolyList out;
    ASSERT_EQ(TPPLPartition().PartitionConvexByMerge({kSquare4, kHoleCw}, out), 1);
    EXPECT_DOUBLE_EQ(SignedArea(out), 12.0);
    // Plain triangulation gives 8 triangles, so a smaller count shows that at least one diagonal
    // was removed by merging.
    EXPECT_LT(out.size(), 8u);
    for (const TPPLPoly& piece : out)
        EXPECT_TRUE(IsConvex(piece));
}

TEST(PartitionConvexByMerge, FailingTriangulationAppendsNothing) {
    TPPLPolyList out{kMarker};
    EXPECT_EQ(TPPLPartition().PartitionConvexByMerge(Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), out), 0);
    // This ring is clockwise, but its corner at (1, 1) turns left over an empty triangle. One ear
    // can thus be clipped before the triangulation fails, and that triangle must not reach the
    // caller's list.
    EXPECT_EQ(TPPLPartition().PartitionConvexByMerge(Poly({{0, 0}, {0, 2}, {1, 1}, {2, 2}, {2, 0}}), out), 0);
    EXPECT_EQ(TPPLPartition().PartitionConvexByMerge(TPPLPolyList{kHoleCw}, out), 0);
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace
