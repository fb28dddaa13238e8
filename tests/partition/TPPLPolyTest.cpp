/*
 * Pins down the polygon class and the geometric predicates that partitioning builds on, using
 * small integer coordinates whose results can be worked out by hand. The polygon tests follow
 * storage, hole flag and point order through allocation, copying, reversal and release. The
 * predicate tests concentrate on the borderline answers: collinear points, points on an edge,
 * shared end points and ties. The partition tests rely on exactly these answers, so changing one
 * here shifts what counts there as convex, monotone or crossing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "partition/TPPLPartition.h"
#include "tests/partition/PartitionTestUtil.h"

namespace {

using partition_test::Points;
using partition_test::Poly;
using P = PartitionPoint;

TEST(TPPLPolyTest, NewAndReleasedPolygonsAreEmpty) {
    TPPLPoly fresh;
    TPPLPoly released = Poly({{0, 0}, {1, 0}, {0, 1}}, true);
    // Starts from a filled polygon with the hole flag set, so that each check below would notice
    // something left behind.
    released.Release();
    for (const TPPLPoly* poly : {&fresh, &released}) {
        EXPECT_EQ(poly->GetCount(), 0);
        EXPECT_EQ(poly->PointData(), nullptr);
        EXPECT_FALSE(poly->HoleFlag());
        EXPECT_EQ(poly->Orientation(), 0);
    }
}

TEST(TPPLPolyTest, AllocateClearsTheHoleFlag) {
    TPPLPoly poly;
    poly.SetHoleFlag(true);
    poly.Allocate(4);
    EXPECT_EQ(poly.GetCount(), 4);
    EXPECT_FALSE(poly.HoleFlag());
    ASSERT_NE(poly.PointData(), nullptr);
    // The points lie in one block in index order; the Points helper copies them through PointData
    // and depends on that.
    EXPECT_EQ(&poly.At(3), poly.PointData() + 3);
}

TEST(TPPLPolyTest, CopiesAreIndependent) {
    TPPLPoly source = Poly({{0, 0}, {1, 0}, {0, 1}}, true);
    TPPLPoly copy(source);
    TPPLPoly assigned;
    assigned = source;
    // Changed only after both copies exist, so a copy sharing the source's storage would show (9,
    // 9) below.
    source.At(0) = {9, 9};
    for (const TPPLPoly* poly : {&copy, &assigned}) {
        EXPECT_EQ(poly->GetCount(), 3);
        EXPECT_TRUE(poly->HoleFlag());
        EXPECT_EQ(poly->At(0), (P{0, 0}));
        EXPECT_NE(poly->PointData(), source.PointData());
    }
    // Assigning a polygon to itself must keep its points; an assignment that released the old
    // storage first would have nothing left to copy.
    TPPLPoly& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.GetCount(), 3);
    EXPECT_EQ(assigned.At(1), (P{1, 0}));
}

TEST(TPPLPolyTest, MakeTriangleAndReverse) {
    TPPLPoly poly;
    poly.SetHoleFlag(true);
    poly.MakeTriangle({0, 0}, {2, 0}, {0, 2});
    EXPECT_FALSE(poly.HoleFlag());
    EXPECT_EQ(poly.Orientation(), 1);
    poly.Reverse();
    // The given order is kept and no point is held in place, so reversing makes the last corner
    // the first.
    EXPECT_EQ(Points(poly), (std::vector<P>{{0, 2}, {2, 0}, {0, 0}}));
    EXPECT_EQ(poly.Orientation(), -1);
}

TEST(TPPLPolyTest, OrientReversesOnlyTheOtherOrientation) {
    const TPPLPoly ccw = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const TPPLPoly cw = Poly({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Points on one line have no orientation to correct, so Orient must leave them as they are.
    const TPPLPoly flat = Poly({{0, 0}, {1, 1}, {2, 2}});

    TPPLPoly poly = cw;
    poly.Orient(1);
    // The whole sequence is turned round, so the ring now starts at the former last point (1, 0).
    EXPECT_EQ(Points(poly), (std::vector<P>{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    for (const TPPLPoly* unchanged : {&ccw, &flat}) {
        poly = *unchanged;
        poly.Orient(1);
        EXPECT_EQ(Points(poly), Points(*unchanged));
    }
    poly = ccw;
    poly.Orient(-1);
    EXPECT_EQ(poly.Orientation(), -1);
}

TEST(TPPLPartitionPredicates, Turns) {
    EXPECT_TRUE(TPPLPartition::IsLeftTurn({0, 0}, {1, 0}, {1, 1}));
    EXPECT_FALSE(TPPLPartition::IsRightTurn({0, 0}, {1, 0}, {1, 1}));
    EXPECT_TRUE(TPPLPartition::IsRightTurn({0, 0}, {1, 0}, {1, -1}));
    // Collinear points turn neither way, which is why IsConvex can allow them by testing for right
    // turns only.
    EXPECT_FALSE(TPPLPartition::IsLeftTurn({0, 0}, {1, 1}, {2, 2}));
    EXPECT_FALSE(TPPLPartition::IsRightTurn({0, 0}, {1, 1}, {2, 2}));
}

// Corners and edges count as inside: (2, 2) lies on the slanted side x + y = 4, while (3, 3) with
// sum 6 is beyond it.
TEST(TPPLPartitionPredicates, InTriangleIsClosed) {
    const P a{0, 0}, b{4, 0}, c{0, 4};
    EXPECT_TRUE(TPPLPartition::InTriangle(a, b, c, {1, 1}));
    EXPECT_TRUE(TPPLPartition::InTriangle(a, b, c, a));
    EXPECT_TRUE(TPPLPartition::InTriangle(a, b, c, {2, 0}));
    EXPECT_TRUE(TPPLPartition::InTriangle(a, b, c, {2, 2}));
    EXPECT_FALSE(TPPLPartition::InTriangle(a, b, c, {3, 3}));
    EXPECT_FALSE(TPPLPartition::InTriangle(a, b, c, {-1, 1}));
}

TEST(TPPLPartitionPredicates, InVertexConeOfConvexAndReflexCorners) {
    // Convex corner at (0, 0) of a counter-clockwise square: the cone is the quadrant x > 0, y > 0.
    EXPECT_TRUE(TPPLPartition::InVertexCone({0, 1}, {0, 0}, {1, 0}, {1, 1}));
    EXPECT_FALSE(TPPLPartition::InVertexCone({0, 1}, {0, 0}, {1, 0}, {-1, 1}));
    // A point on a side of the cone is outside, so a ring edge never passes for a diagonal.
    EXPECT_FALSE(TPPLPartition::InVertexCone({0, 1}, {0, 0}, {1, 0}, {1, 0}));
    // Reflex corner of a counter-clockwise ring: everything but the quadrant x > 0, y > 0.
    EXPECT_TRUE(TPPLPartition::InVertexCone({1, 0}, {0, 0}, {0, 1}, {-1, 1}));
    EXPECT_TRUE(TPPLPartition::InVertexCone({1, 0}, {0, 0}, {0, 1}, {-1, -1}));
    EXPECT_TRUE(TPPLPartition::InVertexCone({1, 0}, {0, 0}, {0, 1}, {1, -1}));
    EXPECT_FALSE(TPPLPartition::InVertexCone({1, 0}, {0, 0}, {0, 1}, {1, 1}));
}

TEST(TPPLPartitionPredicates, SegmentsCross) {
    struct Case {
        P p11, p12, p21, p22;
        bool cross;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},    // proper crossing
        {{0, 0}, {1, 0}, {1, 0}, {2, 1}, false},   // shared end point
        {{0, 0}, {2, 0}, {1, 0}, {2, 0}, false},   // overlap along a line, sharing an end point
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, true},    // T-shaped touch
        {{0, 0}, {3, 0}, {1, 0}, {2, 0}, true},    // collinear overlap without a shared end point
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false},   // parallel apart
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false},  // apart
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TPPLPartition::SegmentsCross(c.p11, c.p12, c.p21, c.p22), c.cross)
            << c.p11 << c.p12 << " against " << c.p21 << c.p22;
        // Swapping the two segments must not change the answer.
        EXPECT_EQ(TPPLPartition::SegmentsCross(c.p21, c.p22, c.p11, c.p12), c.cross);
    }
}

TEST(TPPLPartitionPredicates, BelowOrdersByYThenX) {
    EXPECT_TRUE(TPPLPartition::IsBelow({5, 0}, {0, 1}));
    EXPECT_TRUE(TPPLPartition::IsBelow({0, 1}, {1, 1}));
    EXPECT_FALSE(TPPLPartition::IsBelow({1, 1}, {0, 1}));
    // The order is strict: a point is not below itself, so IsYMonotone also refuses a chain that
    // repeats a point.
    EXPECT_FALSE(TPPLPartition::IsBelow({1, 1}, {1, 1}));
}

TEST(TPPLPartitionPredicates, Measures) {
    // The zero vector has no direction and comes back as zero instead of being divided by its
    // length 0.
    EXPECT_EQ(TPPLPartition::UnitVector({0, 0}), (P{0, 0}));
    const P u = TPPLPartition::UnitVector({3, -4});
    // The length of (3, -4) is 5, so the parts are 3/5 and -4/5.
    EXPECT_DOUBLE_EQ(u.x, 0.6);
    EXPECT_DOUBLE_EQ(u.y, -0.8);
    EXPECT_DOUBLE_EQ(TPPLPartition::PointDistance({1, 1}, {4, 5}), 5.0);
}

}  // namespace
