// The polyline's own members: building, closed state, orientation, clean-ups, transforms,
// Clipper conversion, containment, and the rectangle records.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/math/MinAreaRectangle.h"
#include "geometry/math/Rect3D.h"
#include "geometry/polyline/Polyline.h"
#include "tests/geometry/PolylineTestHelpers.h"

using polyline_test::Make;
using polyline_test::Points;
using polyline_test::XY;

namespace {

// Counter-clockwise and without the repeated first corner; passing true to Make adds it, so the
// closed square has five vertices.
const std::vector<XY> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// The rectangles here rely on sides left unset being 0: a runs from (0, 0) to (10, 4) although
// only its maxima are assigned.
TEST(Rect3DTest, OverlapCountsTouchingAndSidesAreMeasured) {
    CRect3D a;
    a.m_dMaxX = 10;
    a.m_dMaxY = 4;
    CRect3D edge;
    edge.m_dMinX = 10;
    edge.m_dMaxX = 20;
    edge.m_dMaxY = 4;
    // Built from a centre and half a side, this box spans 10 to 12 by 4 to 6, so it shares just
    // the point (10, 4) with a. Touching at one corner must still count as overlap.
    CRect3D corner(CPoint3D(11, 5, 0), 1.0);
    // Spans 11 to 13 by 6 to 8, which leaves a gap to a on both axes.
    CRect3D apart(CPoint3D(12, 7, 0), 1.0);
    EXPECT_TRUE(a.Overlaps(edge));
    EXPECT_TRUE(edge.Overlaps(a));
    EXPECT_TRUE(a.Overlaps(corner));
    EXPECT_FALSE(a.Overlaps(apart));
    EXPECT_TRUE(a.Overlaps(a));
    // A default rectangle is the single point at the origin, which is a corner of a.
    EXPECT_TRUE(CRect3D().Overlaps(a));
    EXPECT_DOUBLE_EQ(a.GetMinSide(), 4.0);

    const CRect3D square(CPoint3D(1, 2, 0), 0.5);
    EXPECT_DOUBLE_EQ(square.m_dMinX, 0.5);
    EXPECT_DOUBLE_EQ(square.m_dMaxX, 1.5);
    EXPECT_DOUBLE_EQ(square.m_dMinY, 1.5);
    EXPECT_DOUBLE_EQ(square.m_dMaxY, 2.5);
    CRect3D flat;
    flat.m_dMaxX = 7;
    EXPECT_DOUBLE_EQ(flat.GetMinSide(), 0.0);
}

// The two -1 values for the closed flag and the length mean that neither has been worked out:
// IsClosed and GetLength store their results there, as the tests below check.
TEST(PolylineTest, DefaultState) {
    CPolyline p;
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_EQ(p.m_nClosed, -1);
    EXPECT_DOUBLE_EQ(p.m_dOffset, 10.0);
    EXPECT_DOUBLE_EQ(p.m_dLength, -1.0);
    EXPECT_EQ(p.m_nSelVertex, -1);
    EXPECT_EQ(p.m_nColor, 255);
    EXPECT_FALSE(p.m_bBoxValid);
    EXPECT_EQ(p.m_pEdgeRects, nullptr);
    EXPECT_EQ(p.m_nInsetLevel, 0);
    EXPECT_FALSE(p.m_bRemove);
}

// IsClosed also stores its answer in m_nClosed, as 1 or 0. No vertices or a single one count as
// closed, a difference in z is ignored, and x and y must match exactly: ends 1e-12 apart are open.
TEST(PolylineTest, ClosedStateComparesXAndYOfTheEnds) {
    struct Case {
        std::vector<CPoint3D> pts;
        bool closed;
    } cases[] = {
        {{}, true},
        {{CPoint3D(1, 2, 3)}, true},
        {{CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), CPoint3D(0, 0, 5)}, true},
        {{CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), CPoint3D(0, 1e-12, 0)}, false},
    };
    for (const Case& c : cases) {
        CPolyline p;
        for (const CPoint3D& v : c.pts) {
            p.AddVertex(v);
        }
        EXPECT_EQ(p.IsClosed(), c.closed);
        EXPECT_EQ(p.m_nClosed, c.closed ? 1 : 0);
    }
}

TEST(PolylineTest, CloseAppendsTheFirstPointOnce) {
    auto p = Make({{1, 2}, {5, 2}, {5, 6}});
    p->m_pts[0]->m_dZ = 7;
    p->Close();
    ASSERT_EQ(p->GetCount(), 4);
    EXPECT_DOUBLE_EQ(p->m_pts[3]->m_dX, 1);
    // The closing vertex takes only x and y from the first one; its z is 0, not the 7 set above.
    EXPECT_DOUBLE_EQ(p->m_pts[3]->m_dZ, 0);
    EXPECT_EQ(p->m_nClosed, 0);
    // The ends now agree in x and y, so a second call adds nothing.
    p->Close();
    EXPECT_EQ(p->GetCount(), 4);
}

// The turn at the lowest vertex gives the direction. A false answer does not prove that the
// outline is clockwise, since too few vertices and a flat outline give false as well. The same
// triangle is decided once the repeated first point makes it four vertices.
TEST(PolylineTest, OrientationAtTheLowestVertex) {
    EXPECT_TRUE(Make(kSquare, true)->IsCounterClockwise());
    EXPECT_FALSE(Make({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true)->IsCounterClockwise());
    EXPECT_TRUE(Make({{0, 0}, {10, 0}, {5, 8}}, true)->IsCounterClockwise());
    // Three vertices are too few to decide.
    EXPECT_FALSE(Make({{0, 0}, {10, 0}, {5, 8}})->IsCounterClockwise());
    // The lowest vertex in the middle of a straight bottom edge: the next vertex decides.
    EXPECT_TRUE(Make({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true)->IsCounterClockwise());
    EXPECT_FALSE(Make({{5, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}}, true)->IsCounterClockwise());
    // All on one line: no vertex decides, and the walk ends.
    EXPECT_FALSE(Make({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true)->IsCounterClockwise());
}

TEST(PolylineTest, MakeClockwiseIgnoresTheClosedStateAndMakeCounterClockwiseNeedsIt) {
    // An open chain that turns left at its lowest vertex.
    auto open = Make({{0, 5}, {1, 0}, {5, 1}, {6, 6}});
    // The lowest vertex is (1, 0). The chain arrives by (1, -5) and leaves by (4, 1); the cross
    // product 1*1 - (-5)*4 = 21 is positive, a left turn.
    ASSERT_TRUE(open->IsCounterClockwise());
    open->MakeClockwise();
    EXPECT_EQ(Points(*open).front(), XY(6, 6));

    // The same chain reversed, so it turns right at (1, 0). Being open, it is left alone, and its
    // front stays (6, 6).
    auto openCw = Make({{6, 6}, {5, 1}, {1, 0}, {0, 5}});
    openCw->MakeCounterClockwise();
    EXPECT_EQ(Points(*openCw).front(), XY(6, 6));

    auto closedCw = Make({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
    closedCw->MakeCounterClockwise();
    EXPECT_TRUE(closedCw->IsCounterClockwise());
}

// Reverse swaps the coordinates between the vertex objects and leaves the pointers in their
// places. Code that holds a vertex pointer across the call therefore sees another position through
// it.
TEST(PolylineTest, ReverseMovesValuesAndKeepsTheVertexObjects) {
    auto p = Make({{1, 0}, {2, 0}, {3, 0}});
    CPoint3D* first = p->m_pts[0];
    first->m_nUser = 42;  // not taken by the point assignment, so it stays with the object
    p->Reverse();
    EXPECT_EQ(p->m_pts[0], first);
    EXPECT_DOUBLE_EQ(first->m_dX, 3);
    EXPECT_EQ(first->m_nUser, 42);
    EXPECT_EQ(Points(*p), (std::vector<XY>{{3, 0}, {2, 0}, {1, 0}}));
}

// In this closed list a negative index skips the repeated end vertex: with four entries, -1 gives
// 4 - 1 - 1 = 2, which is C, and -3 gives index 0.
TEST(PolylineTest, VertexAccessCountsNegativeIndicesFromTheEnd) {
    auto p = Make({{0, 0}, {1, 0}, {1, 1}}, true);  // A B C A
    EXPECT_DOUBLE_EQ(p->GetVertex(-1).m_dY, 1);     // C
    EXPECT_DOUBLE_EQ(p->GetVertex(1).m_dX, 1);      // B
    EXPECT_DOUBLE_EQ(p->GetVertex(-3).m_dX, 0);     // A
    EXPECT_DOUBLE_EQ(p->GetVertex(9).m_dX, 0);      // outside: a default point
    EXPECT_DOUBLE_EQ(p->GetStartPoint().m_dX, 0);
    EXPECT_DOUBLE_EQ(p->GetEndPoint().m_dY, 0);
    EXPECT_NEAR(p->GetLength(), 2 + std::sqrt(2.0), 1e-12);
    // GetLength leaves its result in m_dLength, replacing the initial -1.
    EXPECT_NEAR(p->m_dLength, 2 + std::sqrt(2.0), 1e-12);
}

TEST(PolylineTest, FirstAndLastVertexAreTheObjectsThemselves) {
    auto p = Make({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(p->GetFirstVertex(), p->m_pts[0]);
    EXPECT_EQ(p->GetLastVertex(), p->m_pts[2]);
    p->GetLastVertex()->SetXY(5, 6);  // a change through the pointer changes the polyline
    EXPECT_EQ(Points(*p).back(), (XY{5, 6}));
    auto single = Make({{2, 3}});
    EXPECT_EQ(single->GetFirstVertex(), single->GetLastVertex());
}

// The repeated end vertex cannot simply move along with the others. A B C D A turned to index 2
// becomes C D A B C: the old closing A goes and the new start C is repeated, so the count stays
// five.
TEST(PolylineTest, RotateClosedListRepeatsTheNewStart) {
    auto p = Make({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true);  // A B C D A
    CPolyline::RotateClosedList(p->m_pts, 2);
    EXPECT_EQ(Points(*p), (std::vector<XY>{{2, 0}, {3, 0}, {0, 0}, {1, 0}, {2, 0}}));
    // Index 0 is already the start and 5 is one past the last index, so both calls leave the start
    // where it was.
    CPolyline::RotateClosedList(p->m_pts, 0);
    CPolyline::RotateClosedList(p->m_pts, 5);
    EXPECT_EQ(Points(*p).front(), XY(2, 0));
}

// The limit is a squared length. The first edge, 1e-9 long, squares to 1e-18 and goes; the second,
// 1e-7 long, squares to about 1e-14, stays above 1e-16 and is kept.
TEST(PolylineTest, RemoveShortEdgesComparesSquaredLengths) {
    auto p = Make({{0, 0}, {1e-9, 0}, {1e-9 + 1e-7, 0}});
    p->RemoveShortEdges(1e-16);
    EXPECT_EQ(p->GetCount(), 2);
    auto q = Make({{0, 0}, {0.5, 0}, {2, 0}});
    // After (0.5, 0) is dropped, the next edge is measured from the kept (0, 0). That gives 2
    // squared, 4, rather than 1.5 squared.
    q->RemoveShortEdges(1.0);  // 0.25 < 1 goes, 4 stays
    EXPECT_EQ(Points(*q), (std::vector<XY>{{0, 0}, {2, 0}}));
}

// Vertices need not match exactly to count as duplicates: (1, 1e-9) goes as well. The earlier
// vertex of each pair stays.
TEST(PolylineTest, RemoveDuplicateVertices) {
    auto p = Make({{0, 0}, {0, 0}, {1, 0}, {1, 1e-9}, {1, 1}});
    p->RemoveDuplicateVertices();
    EXPECT_EQ(Points(*p), (std::vector<XY>{{0, 0}, {1, 0}, {1, 1}}));
}

// A vertex that does not turn the outline is removed. The square starts with six entries,
// including the repeated first one, and ends with five, still closed.
TEST(PolylineTest, RemoveDegenerateVertices) {
    auto square = Make({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    square->RemoveDegenerateVertices(1e-5);
    ASSERT_EQ(square->GetCount(), 5);
    EXPECT_TRUE(square->IsClosed());
    const auto pts = Points(*square);
    EXPECT_EQ(std::count(pts.begin(), pts.end(), XY(5, 0)), 0);

    // With no corner anywhere, nothing of the closed outline is left, so a caller must be ready
    // for an empty polyline.
    auto line = Make({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true);
    line->RemoveDegenerateVertices(1e-5);
    EXPECT_EQ(line->GetCount(), 0);

    // A spike (there and straight back) and a duplicate vertex go too.
    auto spike = Make({{0, 0}, {10, 0}, {10, 10}, {10, 10}, {5, 10}, {5, 20}, {5, 10}, {0, 10}}, true);
    spike->RemoveDegenerateVertices(1e-5);
    EXPECT_EQ(spike->GetCount(), 5);

    // The corner (2, 0) is only about 0.89 from the chord between (0, 0) and (2, 1), yet it stays
    // at tolerance 1.0. A corner is thus not dropped for being nearer to that chord than the
    // tolerance.
    for (double tolerance : {1e-5, 1.0}) {
        auto open = Make({{0, 0}, {1, 0}, {2, 0}, {2, 1}});
        open->RemoveDegenerateVertices(tolerance);
        EXPECT_EQ(Points(*open), (std::vector<XY>{{0, 0}, {2, 0}, {2, 1}}));
    }
}

// Clipper works on integers, at 10000 units to one here. Digits beyond that are cut off, not
// rounded: 1.23456 becomes 12345.6 and then 12345. The repeated end vertex is left out of the path
// and put back on the way in.
TEST(PolylineTest, ClipperConversionScalesTruncatesAndCloses) {
    auto p = Make({{0.00004, 1.23456}, {50, 0}, {50, 50}, {0.00004, 1.23456}});
    CPolyline::ClipperPath path;
    p->ToClipperPath(path);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[0].X, 0);
    EXPECT_EQ(path[0].Y, 12345);
    EXPECT_EQ(path[1].X, 500000);

    ClipperLib::Path square{{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
    CPolyline q;
    // A vertex already present shows that FromClipperPath replaces the contents instead of
    // appending.
    q.AddVertexXYZ(7, 7, 7);
    q.FromClipperPath(square);
    EXPECT_EQ(Points(q), (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_DOUBLE_EQ(q.m_pts[2]->m_dZ, 0.0);

    // An empty path has no first point to repeat, so the polyline ends up empty.
    q.FromClipperPath(ClipperLib::Path());
    EXPECT_EQ(q.GetCount(), 0);
}

TEST(PolylineTest, OffsetByClipperGrowsTheOutline) {
    auto p = Make(kSquare, true);
    p->OffsetByClipper(1.0);
    const CRect3D r = p->ComputeBoundingRect();
    // The tolerance leaves room for the integer grid, whose step is 0.0001.
    EXPECT_NEAR(r.m_dMinX, -1.0, 1e-3);
    EXPECT_NEAR(r.m_dMaxY, 11.0, 1e-3);
    EXPECT_TRUE(p->IsClosed());
}

TEST(PolylineTest, SquaredDistanceUsesOnlyTheCachedEdgesNearThePoint) {
    auto p = Make(kSquare, true);
    // The offset limits how far the search around a point reaches. The corner (10, 10) is within 2
    // of (11, 11) on each axis and gives 1 + 1 = 2. The point (5, 15) would give 25 but gets 1e19,
    // the value for no edge found, so callers must choose an offset that covers the distances they
    // need.
    p->m_dOffset = 2.0;
    p->BuildEdgeRects();
    EXPECT_DOUBLE_EQ(p->SquaredDistanceToEdges(CPoint3D(5, 1, 0)), 1.0);
    EXPECT_DOUBLE_EQ(p->SquaredDistanceToEdges(CPoint3D(11, 11, 0)), 2.0);
    // Five away from every edge, beyond the query square: none is measured.
    EXPECT_DOUBLE_EQ(p->SquaredDistanceToEdges(CPoint3D(5, 15, 0)), 1e19);
    p->FreeEdgeRects();
    EXPECT_EQ(p->m_pEdgeRects, nullptr);
}

// The z of the source is never carried over: its 3 becomes 0 without useZ and the passed 5 with
// it. The target also gets a determined closed flag, and the source's m_nPathMark is reset.
TEST(PolylineTest, CopyVerticesToSetsZAndTestsTheTarget) {
    auto p = Make(kSquare, true);
    p->m_pts[1]->m_dZ = 3;
    p->m_nPathMark = 1;
    for (bool useZ : {false, true}) {
        CPolyline target;
        p->CopyVerticesTo(&target, useZ, 5.0);
        ASSERT_EQ(target.GetCount(), 5);
        EXPECT_DOUBLE_EQ(target.m_pts[1]->m_dZ, useZ ? 5.0 : 0.0);
        EXPECT_EQ(target.m_nClosed, 1);
    }
    EXPECT_EQ(p->m_nPathMark, 0);
    // A null target is accepted and does nothing.
    p->CopyVerticesTo(nullptr, false, 0);
}

TEST(PolylineTest, BoundingBoxIsCachedUntilForced) {
    auto p = Make(kSquare, true);
    EXPECT_DOUBLE_EQ(p->GetBoundingRect(false).m_dMaxX, 10);
    EXPECT_TRUE(p->m_bBoxValid);
    // Writing to a vertex directly does not invalidate the cached box, so the next unforced call
    // still returns 10. Only forcing picks up the 20.
    p->m_pts[1]->m_dX = 20;
    EXPECT_DOUBLE_EQ(p->GetBoundingRect(false).m_dMaxX, 10);
    EXPECT_DOUBLE_EQ(p->GetBoundingRect(true).m_dMaxX, 20);
    // Move shifts the cached box together with the vertices, from 20 to 21, so no forced call is
    // needed afterwards.
    p->Move(1, 2);
    EXPECT_DOUBLE_EQ(p->m_box.m_dMaxX, 21);
    EXPECT_DOUBLE_EQ(p->m_box.m_dMinY, 2);
    EXPECT_EQ(CPolyline().ComputeBoundingRect().GetMinSide(), 0.0);
}

TEST(PolylineTest, ExtremesAndExtents) {
    auto p = Make({{3, -1}, {-2, 4}, {5, 2}});
    p->m_pts[2]->m_dZ = 9;
    p->ComputeExtremes();
    EXPECT_DOUBLE_EQ(p->m_dLeft, -2);
    EXPECT_DOUBLE_EQ(p->m_dRight, 5);
    EXPECT_DOUBLE_EQ(p->m_dBottom, -1);
    EXPECT_DOUBLE_EQ(p->m_dTop, 4);
    // In order of kind: smallest and largest x, then y, then z. The smallest z is 0 because only
    // the third vertex was raised.
    const double expected[] = {-2, 5, -1, 4, 0, 9};
    for (int kind = 0; kind < 6; ++kind) {
        EXPECT_DOUBLE_EQ(p->GetExtent(kind), expected[kind]) << kind;
    }
    // Without vertices the result is -1, which is also a possible coordinate, so check the count
    // first where that matters.
    EXPECT_DOUBLE_EQ(CPolyline().GetExtent(0), -1);
}

TEST(PolylineTest, TransformsOfTheVertices) {
    auto p = Make({{1, 0}, {2, 3}});
    // Positive angles turn counter-clockwise: (1, 0) lies at (0, -1) from the centre, turns to (1,
    // 0) and lands on (2, 1).
    p->RotateAbout(1, 1, std::numbers::pi / 2);
    EXPECT_NEAR(p->m_pts[0]->m_dX, 2, 1e-12);
    EXPECT_NEAR(p->m_pts[0]->m_dY, 1, 1e-12);
    p->Rotate(std::numbers::pi);
    EXPECT_NEAR(p->m_pts[0]->m_dX, -2, 1e-12);

    auto q = Make({{2, 4}});
    q->m_pts[0]->m_dZ = 5;
    // Distances from the centre are scaled: x is 1 + (2 - 1) * 2 = 3 and y is 1 + (4 - 1) * 3 =
    // 10. The z of 5 does not survive.
    q->ScaleAbout(CPoint3D(1, 1, 0), 2, 3);
    EXPECT_EQ(Points(*q).front(), XY(3, 10));
    EXPECT_DOUBLE_EQ(q->m_pts[0]->m_dZ, 0);

    // x becomes 3 + 1 = 4, and y is shifted and then taken from the height: 100 - (10 + 5) = 85.
    q->MoveAndFlipY(100, 1, 5);
    EXPECT_EQ(Points(*q).front(), XY(4, 85));
}

// The outline has a notch down to (5, 5), so (5, 8) is within the bounding box but outside the
// outline. A vertical line through x = 2 meets the edges at y 0 and 8, one on each side of y 5,
// and avoids the notch vertex that a horizontal ray would hit.
TEST(PolylineTest, ContainsPoint) {
    auto p = Make({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, true);
    EXPECT_TRUE(p->ContainsPoint(CPoint3D(5, 2, 0)));
    EXPECT_FALSE(p->ContainsPoint(CPoint3D(5, 8, 0)));
    EXPECT_FALSE(p->ContainsPoint(CPoint3D(15, 2, 0)));
    // Level with the notch vertex: the vertical ray decides.
    EXPECT_TRUE(p->ContainsPoint(CPoint3D(2, 5, 0)));
    EXPECT_FALSE(p->ContainsPoint(CPoint3D(-2, 5, 0)));
}

TEST(PolylineTest, AppendAndSetVertices) {
    auto p = Make({{0, 0}, {1, 1}}, true);
    // Fills the cached flag of p, which AppendFrom hands on to q.
    p->IsClosed();
    CPolyline q;
    q.AddVertexXYZ(9, 9, 9);
    q.AppendFrom(*p);
    EXPECT_EQ(q.GetCount(), 4);
    EXPECT_EQ(q.m_nClosed, 1);

    const double x[] = {1, 2};
    const double y[] = {3, 4};
    const double z[] = {5, 6};
    // SetVertices discards the four vertices present and returns the number it stored.
    EXPECT_EQ(q.SetVertices(x, y, z, 2), 2);
    EXPECT_EQ(Points(q), (std::vector<XY>{{1, 3}, {2, 4}}));
    EXPECT_DOUBLE_EQ(q.m_pts[1]->m_dZ, 6);

    q.AppendClipperPath(ClipperLib::Path{{10000, 20000}});
    EXPECT_EQ(Points(q).back(), XY(1, 2));
}

TEST(MinAreaRectangleTest, FindsATurnedRectangleLargerThanAnyFixedStart) {
    // A 400 x 200 rectangle turned by 30 degrees: its area is far above 250 x 250.
    const double a = std::numbers::pi / 6;
    std::vector<XY> corners;
    for (const auto& [u, v] : std::vector<XY>{{0, 0}, {400, 0}, {400, 200}, {0, 200}}) {
        corners.emplace_back(100 + u * std::cos(a) - v * std::sin(a), 50 + u * std::sin(a) + v * std::cos(a));
    }
    auto p = Make(corners, true);
    std::vector<CPoint3D*> r = p->GetMinAreaRectangle();
    ASSERT_EQ(r.size(), 4u);
    // Two opposite corners and the direction of a side determine a rectangle, so the area can be
    // checked whichever corner the result starts with.
    MinAreaRectangle::Rectangle rect;
    rect.first = PathPoint2D(r[0]->m_dX, r[0]->m_dY);
    rect.opposite = PathPoint2D(r[2]->m_dX, r[2]->m_dY);
    rect.direction = PathPoint2D(std::cos(a), std::sin(a));
    EXPECT_NEAR(MinAreaRectangle::Area(rect), 80000, 1.0);
    // Every corner of the answer is one of the outline's corners.
    for (CPoint3D* c : r) {
        const bool match = std::any_of(corners.begin(), corners.end(), [c](const XY& k) {
            return std::hypot(k.first - c->m_dX, k.second - c->m_dY) < 0.05;
        });
        EXPECT_TRUE(match) << c->m_dX << " " << c->m_dY;
        // The returned corners are separate objects that the caller must delete.
        delete c;
    }
    EXPECT_TRUE(Make({{0, 0}, {1, 0}, {1, 1}})->GetMinAreaRectangle().empty());
}

// No direction is set, and the default one runs along x. The first side therefore ends at (4, 0),
// the second at (0, 3), and the area is 4 * 3.
TEST(MinAreaRectangleTest, CornersOfAnAxisAlignedRecord) {
    MinAreaRectangle::Rectangle r;
    r.first = PathPoint2D(0, 0);
    r.opposite = PathPoint2D(4, 3);
    const PathPoint2D c1 = MinAreaRectangle::CornerOnFirstSide(r);
    const PathPoint2D c2 = MinAreaRectangle::CornerOnSecondSide(r);
    EXPECT_DOUBLE_EQ(c1.x, 4);
    EXPECT_DOUBLE_EQ(c1.y, 0);
    EXPECT_DOUBLE_EQ(c2.x, 0);
    EXPECT_DOUBLE_EQ(c2.y, 3);
    EXPECT_DOUBLE_EQ(MinAreaRectangle::Area(r), 12);
}

}  // namespace
