/*
 * Drives CDynamicDraw through its kinds: a test sets the kind, gives it a first point and sizes or
 * fills a shape object, then turns the state into entities with BuildEntities and compares their
 * coordinates. Kinds 1 to 3 build straight from m_pFirstPoint, m_dLength, m_dHeight and m_dAngle.
 * Kinds 4 to 7 need CreateShapeObject first, then their points, then CloseShape before building.
 * Points and shape objects allocated here are handed to the draw state and not deleted by the
 * tests, while the built entities belong to the caller and are released by BuiltEntities.
 */
#include "geometry/polyline/DynamicDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/entities/Arc.h"
#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "geometry/entities/Line.h"
#include "geometry/polyline/Polyline.h"

namespace {

using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;

// Deletes the entities of a built list.
struct BuiltEntities {
    // The list holds raw pointers, so the unique_ptr frees just the array and the destructor has
    // to delete the entities first. The unique_ptr member also makes the struct non-copyable,
    // which rules out a second deletion of the same entities.
    std::unique_ptr<CEntityArray> list;
    explicit BuiltEntities(std::unique_ptr<CEntityArray> built) : list(std::move(built)) {}
    ~BuiltEntities() {
        for (INT_PTR i = 0; i < list->GetSize(); ++i)
            delete list->GetAt(i);
    }
    // Dereferences the list without a check, so BuildEntities has to return a list even when there
    // is nothing to draw.
    INT_PTR size() const { return list->GetSize(); }
    CEntity* operator[](INT_PTR i) const { return list->GetAt(i); }
};

// The start and end of every entity, which must all be lines with z 0.
std::vector<Segment> LineEnds(const BuiltEntities& built) {
    std::vector<Segment> ends;
    for (INT_PTR i = 0; i < built.size(); ++i) {
        const CLine* line = dynamic_cast<const CLine*>(built[i]);
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // vector. The failure is recorded here and the entity skipped, so the result is then
        // shorter than the list.
        EXPECT_NE(line, nullptr) << "entity " << i;
        if (line == nullptr)
            continue;
        EXPECT_EQ(line->m_pStartDot->GetZ(), 0.0);
        EXPECT_EQ(line->m_pEndDot->GetZ(), 0.0);
        ends.push_back({{line->m_pStartDot->GetX(), line->m_pStartDot->GetY()},
                        {line->m_pEndDot->GetX(), line->m_pEndDot->GetY()}});
    }
    return ends;
}

void AddVertices(CPolyline& polyline, const std::vector<std::pair<double, double>>& vertices) {
    // The points go into the polyline's pointer list and are not deleted here. Calling this again
    // appends, which the close test uses to grow a polyline of one vertex to three.
    for (const auto& [x, y] : vertices)
        polyline.m_pts.Add(new CPoint3D(x, y, 0.0));
}

TEST(DynamicDraw, NewStateIsIdle) {
    CDynamicDraw draw;
    EXPECT_EQ(draw.m_nDrawType, -1);
    EXPECT_EQ(draw.m_pFirstPoint, nullptr);
    EXPECT_EQ(draw.m_pCurPoint, nullptr);
    EXPECT_EQ(draw.m_pCtrlCurve, nullptr);
    EXPECT_EQ(draw.m_pPolyline, nullptr);
    EXPECT_EQ(draw.m_pBezier, nullptr);
    EXPECT_EQ(draw.m_dAngle, 0.0);
    EXPECT_EQ(draw.m_dLength, 0.0);
    EXPECT_EQ(draw.m_dHeight, 0.0);
    EXPECT_TRUE(draw.m_Points.empty());
    EXPECT_EQ(CDynamicDraw(4).m_nDrawType, 4);
}

TEST(DynamicDraw, RectangleRunsCounterClockwiseFromTheLowerLeft) {
    CDynamicDraw draw(2);
    draw.m_pFirstPoint = new CPoint3D(10, 20, 5);
    draw.m_dLength = 4;
    draw.m_dHeight = 2;
    const BuiltEntities built(draw.BuildEntities());
    // The first point is the centre: with length 4 and height 2 around (10, 20), x runs from 10 -
    // 2 = 8 to 12 and y from 20 - 1 = 19 to 21. The centre's z of 5 must not reach the lines,
    // which LineEnds checks.
    const std::vector<Segment> expected = {
        {{8, 19}, {12, 19}}, {{12, 19}, {12, 21}}, {{12, 21}, {8, 21}}, {{8, 21}, {8, 19}}};
    EXPECT_EQ(LineEnds(built), expected);
}

TEST(DynamicDraw, LineAtAnAngle) {
    // Angles are in degrees, counter-clockwise from the x axis. For 225 and length 2 the end is 2
    // * cos(225) = -1.414 in both coordinates. The ends are compared with a tolerance because the
    // cosine of a right angle does not come out as exactly 0 in floating point.
    const struct {
        double angle, length, endX, endY;
    } cases[] = {
        {90, 5, 0, 5},
        {0, 3, 3, 0},
        {225, 2, -std::sqrt(2.0), -std::sqrt(2.0)},
        {-90, 1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        CDynamicDraw draw(1);
        draw.m_pFirstPoint = new CPoint3D(0, 0, 0);
        draw.m_dAngle = c.angle;
        draw.m_dLength = c.length;
        const BuiltEntities built(draw.BuildEntities());
        const std::vector<Segment> ends = LineEnds(built);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].first, std::make_pair(0.0, 0.0));
        EXPECT_NEAR(ends[0].second.first, c.endX, 1e-12);
        EXPECT_NEAR(ends[0].second.second, c.endY, 1e-12);
    }
}

TEST(DynamicDraw, CircleIsOneCounterClockwiseFullArc) {
    CDynamicDraw draw(3);
    draw.m_pFirstPoint = new CPoint3D(1, 2, 9);
    draw.m_dLength = 3;
    const BuiltEntities built(draw.BuildEntities());
    ASSERT_EQ(built.size(), 1);
    // A circle is expected as a single arc entity with m_dLength as its radius, so LineEnds cannot
    // be used on it. The first point's z of 9 is dropped.
    const CArc* arc = dynamic_cast<const CArc*>(built[0]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_pCenter->GetX(), 1);
    EXPECT_EQ(arc->m_pCenter->GetY(), 2);
    EXPECT_EQ(arc->m_pCenter->GetZ(), 0);
    EXPECT_EQ(arc->m_dRadius, 3);
    EXPECT_EQ(arc->m_dStartAngle, 0);
    EXPECT_EQ(arc->m_dEndAngle, 360);
    EXPECT_EQ(arc->m_bClockwise, 0);
}

TEST(DynamicDraw, KindsWithoutAShapeBuildNothing) {
    // Values on both sides of the range 1 to 7. The first point and sizes are set so that the
    // empty result can come from nothing but the kind.
    for (int kind : {-1, 0, 8, 100, -7}) {
        SCOPED_TRACE(kind);
        CDynamicDraw draw(kind);
        draw.m_pFirstPoint = new CPoint3D(1, 1, 0);
        draw.m_dLength = 5;
        draw.m_dHeight = 5;
        draw.CreateShapeObject();
        EXPECT_EQ(draw.m_pCtrlCurve, nullptr);
        EXPECT_EQ(draw.m_pPolyline, nullptr);
        EXPECT_EQ(draw.m_pBezier, nullptr);
        EXPECT_EQ(BuiltEntities(draw.BuildEntities()).size(), 0);
    }
    // The simple shapes without a first point, the others without their shape object.
    for (int kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        CDynamicDraw draw(kind);
        draw.m_dLength = 5;
        // The temporary lives until the end of the statement, so the size is read before the list
        // is freed.
        EXPECT_EQ(BuiltEntities(draw.BuildEntities()).size(), 0);
    }
}

TEST(DynamicDraw, PolylineCloseAndBuild) {
    for (int kind : {6, 7}) {
        SCOPED_TRACE(kind);
        CDynamicDraw draw(kind);
        draw.CreateShapeObject();
        ASSERT_NE(draw.m_pPolyline, nullptr);

        AddVertices(*draw.m_pPolyline, {{0, 0}});
        // With a single vertex there is nothing to close: no repeat is added, and one point gives
        // no segment to build.
        draw.CloseShape();
        EXPECT_EQ(draw.m_pPolyline->m_pts.GetSize(), 1);
        EXPECT_EQ(BuiltEntities(draw.BuildEntities()).size(), 0);

        AddVertices(*draw.m_pPolyline, {{10, 0}, {10, 10}});
        draw.CloseShape();
        // Closing appends a copy of the first vertex, so the 1 + 2 vertices become 4 and yield 3
        // lines, the last one leading back to (0, 0).
        ASSERT_EQ(draw.m_pPolyline->m_pts.GetSize(), 4);
        EXPECT_EQ(draw.m_pPolyline->m_pts[3]->m_dX, 0);
        EXPECT_EQ(draw.m_pPolyline->m_pts[3]->m_dY, 0);
        const BuiltEntities built(draw.BuildEntities());
        const std::vector<Segment> expected = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 0}}};
        EXPECT_EQ(LineEnds(built), expected);
    }
}

TEST(DynamicDraw, ControlPointCurveCloseAndBuild) {
    CDynamicDraw draw(4);
    draw.CreateShapeObject();
    ASSERT_NE(draw.m_pCtrlCurve, nullptr);
    CKrvCtrlCurve& curve = *draw.m_pCtrlCurve;

    // One picked point: closing adds nothing but leaves the curve drawable.
    curve.m_vecPicked.emplace_back(0, 0, 0);
    draw.CloseShape();
    EXPECT_EQ(curve.m_vecPicked.size(), 1u);
    // m_bEditing has to be 1 after closing, both here with one point and below with a closed
    // curve.
    EXPECT_EQ(curve.m_bEditing, 1);

    curve.m_vecPicked.emplace_back(40, 0, 0);
    curve.m_vecPicked.emplace_back(40, 30, 0);
    draw.CloseShape();
    ASSERT_EQ(curve.m_vecPicked.size(), 4u);
    EXPECT_EQ(curve.m_vecPicked.back().m_dX, 0);
    EXPECT_EQ(curve.m_vecPicked.back().m_dY, 0);
    EXPECT_EQ(curve.m_bEditing, 1);
    // The computed curve must be there before BuildEntities is called, so closing is what fills
    // it. Stopping below two points also keeps the unsigned size() - 1 further down from wrapping
    // around.
    ASSERT_GE(curve.m_vecCurve.size(), 2u);

    const BuiltEntities built(draw.BuildEntities());
    const std::vector<Segment> ends = LineEnds(built);
    ASSERT_EQ(ends.size(), curve.m_vecCurve.size() - 1);
    for (size_t i = 0; i < ends.size(); ++i) {
        EXPECT_EQ(ends[i].first, std::make_pair(curve.m_vecCurve[i].m_dX, curve.m_vecCurve[i].m_dY));
        EXPECT_EQ(ends[i].second, std::make_pair(curve.m_vecCurve[i + 1].m_dX, curve.m_vecCurve[i + 1].m_dY));
    }
}

TEST(DynamicDraw, BezierChainCloseAndBuild) {
    CDynamicDraw draw(5);
    draw.CreateShapeObject();
    ASSERT_NE(draw.m_pBezier, nullptr);
    CKrvBezierCurves& chain = *draw.m_pBezier;
    EXPECT_FALSE(chain.m_bDrawable);

    // The four control points are set between BeginBezier and EndBezier, after which m_vecPoints
    // is filled. The chain starts at (0, 0) and ends at (30, 0), the two points given to
    // SetStartPoints; (10, 10) and (20, 10) shape the curve between them.
    chain.BeginBezier();
    chain.SetStartPoints(true, 0, 0);
    chain.SetEndPoints(true, 10, 10);
    chain.SetStartPoints(false, 30, 0);
    chain.SetEndPoints(false, 20, 10);
    chain.EndBezier();
    ASSERT_GE(chain.m_vecPoints.size(), 2u);

    draw.CloseShape();
    // EndBezier has produced the points, but the flag that was false after creation is expected to
    // be true once CloseShape has run.
    EXPECT_TRUE(chain.m_bDrawable);
    const BuiltEntities built(draw.BuildEntities());
    const std::vector<Segment> ends = LineEnds(built);
    ASSERT_EQ(ends.size(), chain.m_vecPoints.size() - 1);
    for (size_t i = 0; i < ends.size(); ++i) {
        EXPECT_EQ(ends[i].first, std::make_pair(chain.m_vecPoints[i].m_dX, chain.m_vecPoints[i].m_dY));
        EXPECT_EQ(ends[i].second,
                  std::make_pair(chain.m_vecPoints[i + 1].m_dX, chain.m_vecPoints[i + 1].m_dY));
    }
    EXPECT_EQ(ends.front().first, std::make_pair(0.0, 0.0));
    EXPECT_NEAR(ends.back().second.first, 30.0, 1e-9);
    EXPECT_NEAR(ends.back().second.second, 0.0, 1e-9);
}

TEST(DynamicDraw, PointsTakeXAndYOnly) {
    CDynamicDraw draw;
    draw.SetCurPoint(CPoint3D(1, 2, 3));
    // A second call overwrites the current point instead of collecting points, whereas AddPoint
    // appends to m_Points. Both set z to 0.
    draw.SetCurPoint(CPoint3D(4, 5, 6));
    ASSERT_NE(draw.m_pCurPoint, nullptr);
    EXPECT_EQ(draw.m_pCurPoint->m_dX, 4);
    EXPECT_EQ(draw.m_pCurPoint->m_dY, 5);
    EXPECT_EQ(draw.m_pCurPoint->m_dZ, 0);
    draw.AddPoint(CPoint3D(7, 8, 9));
    draw.AddPoint(CPoint3D(-1, -2, -3));
    ASSERT_EQ(draw.m_Points.size(), 2u);
    EXPECT_EQ(draw.m_Points[1]->m_dX, -1);
    EXPECT_EQ(draw.m_Points[1]->m_dZ, 0);
}

TEST(DynamicDraw, ResetKeepsTheShapesAndClearKeepsTheKind) {
    const auto fillPoints = [](CDynamicDraw& draw) {
        // Assigns the raw pointer directly, so the previous first point must already be gone. That
        // holds here because Reset leaves it null before the second call.
        draw.m_pFirstPoint = new CPoint3D(1, 1, 0);
        draw.SetCurPoint(CPoint3D(2, 2, 0));
        draw.AddPoint(CPoint3D(3, 3, 0));
    };
    const auto expectNoPoints = [](const CDynamicDraw& draw) {
        EXPECT_EQ(draw.m_pFirstPoint, nullptr);
        EXPECT_EQ(draw.m_pCurPoint, nullptr);
        EXPECT_TRUE(draw.m_Points.empty());
    };

    CDynamicDraw draw(6);
    fillPoints(draw);
    // The three shape objects are set by hand because CreateShapeObject makes just the one for the
    // current kind. This shows that Reset and Clear treat them alike, whatever the kind. The
    // pointers are saved to prove that Reset keeps the same objects and does not recreate them.
    draw.m_pCtrlCurve = new CKrvCtrlCurve();
    draw.m_pPolyline = new CPolyline();
    draw.m_pBezier = new CKrvBezierCurves();
    CKrvCtrlCurve* curve = draw.m_pCtrlCurve;
    CPolyline* polyline = draw.m_pPolyline;
    CKrvBezierCurves* chain = draw.m_pBezier;
    draw.Reset();
    EXPECT_EQ(draw.m_nDrawType, -1);
    expectNoPoints(draw);
    EXPECT_EQ(draw.m_pCtrlCurve, curve);
    EXPECT_EQ(draw.m_pPolyline, polyline);
    EXPECT_EQ(draw.m_pBezier, chain);

    draw.SetType(7);
    fillPoints(draw);
    draw.Clear();
    EXPECT_EQ(draw.m_nDrawType, 7);
    expectNoPoints(draw);
    EXPECT_EQ(draw.m_pCtrlCurve, nullptr);
    EXPECT_EQ(draw.m_pPolyline, nullptr);
    EXPECT_EQ(draw.m_pBezier, nullptr);
}

TEST(DynamicDraw, ShapeObjectsFollowTheKind) {
    CDynamicDraw draw(4);
    draw.CreateShapeObject();
    CKrvCtrlCurve* first = draw.m_pCtrlCurve;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_bEditing, 1);
    draw.CreateShapeObject();  // replaces the curve held
    // The new pointer is not compared with the first one, since the allocator may hand out the
    // same address again.
    EXPECT_NE(draw.m_pCtrlCurve, nullptr);
    EXPECT_EQ(draw.m_pPolyline, nullptr);

    // Creating and deleting work on the object of the current kind only.
    const struct {
        int kind;
        // Lambdas without captures convert to plain function pointers, which lets the table say
        // which member belongs to a kind. Kinds 6 and 7 share m_pPolyline.
        bool (*held)(const CDynamicDraw&);
    } kinds[] = {
        {5, [](const CDynamicDraw& d) { return d.m_pBezier != nullptr; }},
        {6, [](const CDynamicDraw& d) { return d.m_pPolyline != nullptr; }},
        {7, [](const CDynamicDraw& d) { return d.m_pPolyline != nullptr; }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        draw.SetType(k.kind);
        draw.CreateShapeObject();
        EXPECT_TRUE(k.held(draw));
        draw.DeleteShapeObject();
        EXPECT_FALSE(k.held(draw));
        // The curve made for kind 4 survives both the changes of kind and the deletions made under
        // the other kinds.
        EXPECT_NE(draw.m_pCtrlCurve, nullptr);
    }
    draw.SetType(4);
    draw.DeleteShapeObject();
    EXPECT_EQ(draw.m_pCtrlCurve, nullptr);
    draw.DeleteShapeObject();  // nothing held: nothing happens
    draw.SetType(-1);
    draw.DeleteShapeObject();
}

}  // namespace
