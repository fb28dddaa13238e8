// Vertex editing at the pick point: picking and inserting, moving, deleting, box deletion and
// sharpening a rounded corner.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/polyline/Polyline.h"
#include "tests/geometry/PolylineTestHelpers.h"

using polyline_test::Make;
using polyline_test::Points;
using polyline_test::XY;

namespace {

const std::vector<XY> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

int Pick(CPolyline& p, double x, double y, double d, bool insert) {
    p.m_ptPick = CPoint3D(x, y, 0);
    return p.PickOrInsertVertex(d, insert);
}

TEST(PolylineEditTest, PickSelectsTheFirstNearVertex) {
    auto p = Make({{0, 0}, {1, 0}, {10, 0}});
    EXPECT_EQ(Pick(*p, 0.6, 0.1, 1.0, true), 1);
    EXPECT_EQ(p->m_nSelVertex, 0);  // within reach of vertices 0 and 1: the lower index
    EXPECT_EQ(Pick(*p, 9.5, 0, 1.0, true), 1);
    EXPECT_EQ(p->m_nSelVertex, 2);
    EXPECT_EQ(p->GetCount(), 3);

    auto lonely = Make({{0, 0}});
    EXPECT_EQ(Pick(*lonely, 0, 0, 1.0, true), 0);
}

TEST(PolylineEditTest, PickOnASegmentInsertsOrClearsTheSelection) {
    auto p = Make({{0, 0}, {10, 0}, {10, 10}});
    p->m_nSelVertex = 2;
    EXPECT_EQ(Pick(*p, 5, 0.3, 1.0, false), -1);
    EXPECT_EQ(p->m_nSelVertex, -1);
    EXPECT_EQ(p->GetCount(), 3);

    EXPECT_EQ(Pick(*p, 5, 0.3, 1.0, true), 1);
    EXPECT_EQ(p->m_nSelVertex, 1);
    EXPECT_EQ(Points(*p), (std::vector<XY>{{0, 0}, {5, 0.3}, {10, 0}, {10, 10}}));

    EXPECT_EQ(Pick(*p, 10.2, 6, 1.0, true), 1);
    EXPECT_EQ(p->m_nSelVertex, 3);
    EXPECT_EQ(Points(*p)[3], XY(10.2, 6));

    p->m_nSelVertex = 2;
    EXPECT_EQ(Pick(*p, 50, 50, 1.0, true), 0);
    EXPECT_EQ(p->m_nSelVertex, 2);  // unchanged
}

TEST(PolylineEditTest, PickOnTheClosingSegmentOfAnUnclosedRing) {
    // Open in fact, closed state not yet determined: the segment from the last vertex back to
    // vertex 0 counts, and a vertex put on it goes at the end.
    auto p = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(p->m_nClosed, -1);
    EXPECT_EQ(Pick(*p, 0.2, 5, 1.0, true), 1);
    EXPECT_EQ(p->m_nSelVertex, 4);
    EXPECT_EQ(Points(*p).back(), XY(0.2, 5));
}

TEST(PolylineEditTest, MovingTheFirstVertexOfAClosedPolylineMovesBothEnds) {
    auto p = Make(kSquare, true);
    p->IsClosed();
    p->m_nSelVertex = 4;
    p->m_ptPick = CPoint3D(-1, -2, 7);
    EXPECT_TRUE(p->MovePickedVertex());
    EXPECT_EQ(Points(*p).front(), XY(-1, -2));
    EXPECT_EQ(Points(*p).back(), XY(-1, -2));
    EXPECT_DOUBLE_EQ(p->m_pts[0]->m_dZ, 0);

    auto open = Make(kSquare);
    open->IsClosed();
    open->m_nSelVertex = 0;
    open->m_ptPick = CPoint3D(-1, -2, 0);
    EXPECT_TRUE(open->MovePickedVertex());
    EXPECT_EQ(Points(*open).back(), XY(0, 10));

    open->m_nSelVertex = 9;
    EXPECT_FALSE(open->MovePickedVertex());
    EXPECT_FALSE(open->DeletePickedVertex());
    open->m_nSelVertex = -1;
    EXPECT_FALSE(open->MovePickedVertex());
}

TEST(PolylineEditTest, DeletingTheFirstVertexOfAClosedPolylineOpensIt) {
    auto p = Make(kSquare, true);
    p->IsClosed();
    p->m_nSelVertex = 0;
    EXPECT_TRUE(p->DeletePickedVertex());
    EXPECT_EQ(Points(*p), (std::vector<XY>{{10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(p->m_nClosed, 0);
    EXPECT_EQ(p->m_nSelVertex, 0);

    p->m_nSelVertex = 1;
    EXPECT_TRUE(p->DeletePickedVertex());
    EXPECT_EQ(Points(*p), (std::vector<XY>{{10, 0}, {0, 10}}));
}

TEST(PolylineEditTest, BoxDeletion) {
    auto whole = Make(kSquare, true);
    EXPECT_TRUE(whole->DeleteVerticesInBox(-1, -1, 11, 11));
    EXPECT_EQ(whole->GetCount(), 0);

    // The box takes vertex 0 (and its repeat): the ring is closed again on the new first vertex.
    auto corner = Make(kSquare, true);
    EXPECT_TRUE(corner->DeleteVerticesInBox(1, 1, -1, -1));
    EXPECT_EQ(Points(*corner), (std::vector<XY>{{10, 0}, {10, 10}, {0, 10}, {10, 0}}));

    auto open = Make(kSquare);
    open->DeleteVerticesInBox(9, -1, 11, 11);
    EXPECT_EQ(Points(*open), (std::vector<XY>{{0, 0}, {0, 10}}));
}

// A closed 20 x 20 square whose corner at (20, 20) is rounded by a radius 4 arc, with a vertex
// on each straight edge before the arc.
std::unique_ptr<CPolyline> RoundedCornerSquare() {
    std::vector<XY> pts = {{0, 0}, {20, 0}, {20, 12}, {20, 16}};
    for (int i = 1; i < 4; ++i) {
        const double a = std::numbers::pi / 2 * i / 4;
        pts.emplace_back(16 + 4 * std::cos(a), 16 + 4 * std::sin(a));
    }
    pts.emplace_back(16, 20);
    pts.emplace_back(12, 20);
    pts.emplace_back(0, 20);
    return Make(pts, true);
}

TEST(PolylineEditTest, SharpenTurnsARoundedCornerIntoACorner) {
    auto p = RoundedCornerSquare();
    EXPECT_TRUE(p->SharpenCornerInBox(11, 11, 21, 21));
    EXPECT_EQ(Points(*p), (std::vector<XY>{{0, 0}, {20, 0}, {20, 12}, {20, 20}, {12, 20}, {0, 20}, {0, 0}}));

    // Two vertices of the arc only: nothing changes.
    auto q = RoundedCornerSquare();
    const auto before = Points(*q);
    EXPECT_TRUE(q->SharpenCornerInBox(19, 15, 21, 17.6));
    EXPECT_EQ(Points(*q), before);
}

TEST(PolylineEditTest, SharpenUsesTheRunWithTheLowestIndices) {
    // Two rounded corners in one box, apart at vertex 6. Walking down from the last vertex, the
    // gap empties the upper run and drops vertex 5, where it was found; the run 4 .. 1 is used.
    auto p = Make({{0, 0},
                   {6, 0},
                   {7, 0},
                   {8.5, 0.3},
                   {9.5, 1.5},
                   {10, 3},
                   {20, 5},
                   {10, 7},
                   {9.5, 8.5},
                   {8.5, 9.7},
                   {7, 10},
                   {0, 10}});
    EXPECT_TRUE(p->SharpenCornerInBox(5.5, -1, 11, 11));
    const auto pts = Points(*p);
    ASSERT_EQ(pts.size(), 11u);
    EXPECT_EQ(pts[1], XY(6, 0));
    EXPECT_NEAR(pts[2].first, 8.25, 1e-12);
    EXPECT_NEAR(pts[2].second, 0, 1e-12);
    EXPECT_EQ(pts[3], XY(9.5, 1.5));
    EXPECT_EQ(pts[7], XY(9.5, 8.5));  // the upper corner is left alone
}

}  // namespace
