/*
 * Checks how a polyline's vertices, some carrying a bulge, are turned by ExpandBulges into a plain
 * run of points. Bulged edges become sampled arcs, straight runs lose duplicate and collinear
 * vertices, and a closed polyline ends on a copy of its first vertex. The call also settles the
 * closed flag and sets the start and end dots, which are null before it has produced a run. The
 * remaining tests pin down how little the general entity operations and the archive do with the
 * vertices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/entities/LWPolyLine.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::LoadObject;
using geometry_test::StoreObject;
using Points = std::vector<std::pair<double, double>>;

// The bulge describes the edge that leaves this vertex for the next one. On the last vertex it
// describes the closing edge.
struct Vertex {
    double x, y, bulge;
};

// The dots come from new and no test deletes them, so the polyline is treated as their owner.
void AddVertices(CLWPolyLine& polyline, const std::vector<Vertex>& vertices) {
    for (const auto& v : vertices) {
        CDot* dot = new CDot(v.x, v.y, 0);
        dot->SetBulge(v.bulge);
        polyline.m_Vertices.push_back(dot);
    }
}

// Keeps x and y alone, as plain pairs, so that whole runs can be compared exactly with ==.
Points VertexPoints(const CLWPolyLine& polyline) {
    Points points;
    for (const CDot* dot : polyline.m_Vertices) {
        points.emplace_back(dot->m_dX, dot->m_dY);
    }
    return points;
}

TEST(LWPolyLine, BulgeExpandsIntoAnArcOfItsRadiusAndDirection) {
    // A bulge is the tangent of a quarter of the arc's included angle. For 90 degrees that is
    // tan(22.5°), about 0.414; for a half circle it is tan(45°) = 1. The sign gives the direction,
    // positive being counter-clockwise.
    const double quarter = std::tan(std::acos(-1.0) / 8);  // a quarter turn
    // The bulged edge runs from (0, 0) to (10, 0). A half circle on it has radius 5 and centre (5,
    // 0). A quarter has radius 10 / sqrt(2), about 7.07, and centre (5, 5), so its middle lies at
    // y = 5 - 7.07 = -2.07. Counter-clockwise arcs pass below this chord.
    const struct {
        const char* name;
        double bulge;
        double radius, cx, cy;
        double midY;  // the arc's middle point lies at (5, midY)
        int arcPoints;
    } cases[] = {
        {"half circle counter-clockwise", 1, 5, 5, 0, -5, 121},
        {"half circle clockwise", -1, 5, 5, 0, 5, 121},
        {"quarter counter-clockwise", quarter, std::sqrt(50.0), 5, 5, 5 - std::sqrt(50.0), 61},
        {"quarter clockwise", -quarter, std::sqrt(50.0), 5, -5, std::sqrt(50.0) - 5, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLWPolyLine polyline;
        AddVertices(polyline, {{0, 0, c.bulge}, {10, 0, 0}, {10, 10, 0}});
        polyline.ExpandBulges();
        const auto& v = polyline.m_Vertices;
        // The arc takes one point per 1.5 degrees: 180 / 1.5 + 1 = 121 and 90 / 1.5 + 1 = 61. Its
        // last point stands for the second vertex, so the third vertex adds just one more.
        ASSERT_EQ(v.size(), static_cast<std::size_t>(c.arcPoints + 1));
        for (int i = 0; i < c.arcPoints; ++i) {
            EXPECT_NEAR(std::hypot(v[i]->m_dX - c.cx, v[i]->m_dY - c.cy), c.radius, 1e-9) << "point " << i;
        }
        EXPECT_NEAR(v[c.arcPoints / 2]->m_dX, 5, 1e-9);
        EXPECT_NEAR(v[c.arcPoints / 2]->m_dY, c.midY, 1e-9);
        // The end of the arc is compared exactly, since it has to be the vertex itself and not a
        // point computed from the angle.
        EXPECT_EQ(v[c.arcPoints - 1]->m_dX, 10);
        EXPECT_EQ(v[c.arcPoints - 1]->m_dY, 0);
        EXPECT_EQ(v.back()->m_dX, 10);
        EXPECT_EQ(v.back()->m_dY, 10);
        ASSERT_NE(polyline.GetStartDot(), nullptr);
        // The arc places its start on the circle from its angle: (0, 0) up to rounding.
        EXPECT_NEAR(polyline.GetStartDot()->m_dX, 0, 1e-12);
        EXPECT_NEAR(polyline.GetStartDot()->m_dY, 0, 1e-12);
        EXPECT_TRUE(polyline.GetEndDot()->IsAt(10, 10));
        EXPECT_EQ(polyline.m_bClosed, 0);
    }
}

TEST(LWPolyLine, StraightVerticesAreCleanedAndClosed) {
    // A closed flag appends a copy of the first vertex unless the run already ends there, and an
    // open run that ends where it starts becomes closed. A bulge on the repeated last vertex has
    // no edge left to bend, so no arc appears.
    const struct {
        const char* name;
        std::vector<Vertex> vertices;
        int closed;
        Points expected;
        int closedAfter;
    } cases[] = {
        {"collinear middle dropped",
         {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}},
         0,
         {{0, 0}, {10, 0}, {10, 5}},
         0},
        {"duplicate removed", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}, 0, {{0, 0}, {10, 0}}, 0},
        {"closing copy of the first",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         1,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
         1},
        {"already closed, bulge on the repeated last vertex",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 1}},
         1,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
         1},
        {"open but ending where it starts",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}},
         0,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLWPolyLine polyline;
        AddVertices(polyline, c.vertices);
        polyline.m_bClosed = c.closed;
        polyline.ExpandBulges();
        EXPECT_EQ(VertexPoints(polyline), c.expected);
        EXPECT_EQ(polyline.m_bClosed, c.closedAfter);
        ASSERT_NE(polyline.GetStartDot(), nullptr);
        EXPECT_TRUE(polyline.GetStartDot()->IsAt(c.expected.front().first, c.expected.front().second));
        EXPECT_TRUE(polyline.GetEndDot()->IsAt(c.expected.back().first, c.expected.back().second));
    }
}

TEST(LWPolyLine, ClosedPolylineBulgedBackToItsStart) {
    CLWPolyLine polyline;
    // The bulge sits on the last vertex, so it bends the closing edge from (10, 10) back to (0,
    // 0).
    AddVertices(polyline, {{0, 0, 0}, {10, 0, 0}, {10, 10, 1}});
    polyline.m_bClosed = 1;
    polyline.ExpandBulges();
    const auto& v = polyline.m_Vertices;
    ASSERT_GT(v.size(), 10u);
    EXPECT_TRUE(v.front()->IsAt(0, 0));
    EXPECT_TRUE(v.back()->IsAt(0, 0));
    EXPECT_EQ(polyline.m_bClosed, 1);
    // Counter-clockwise from (10, 10) to (0, 0): the half circle lies right of the chord.
    ASSERT_EQ(v.size(), 2u + 121u);
    // The arc starts at index 2, after the two straight vertices, and its middle is 60 points
    // further on. The centre is (5, 5) and the radius sqrt(50); halfway from 45 to 225 degrees is
    // 135 degrees, which gives (0, 10).
    EXPECT_NEAR(v[2 + 60]->m_dX, 0, 1e-9);
    EXPECT_NEAR(v[2 + 60]->m_dY, 10, 1e-9);
}

// Two bulge-1 vertices make a closed circle of two half arcs; each arc must end exactly on its
// vertices, not on points recomputed from its angles (which land 6e-16 off).
TEST(LWPolyLine, ClosedCircleOfTwoBulgesStartsOnItsVertexAndStaysClosed) {
    CLWPolyLine polyline;
    AddVertices(polyline, {{0, 0, 1}, {10, 0, 1}});
    polyline.m_bClosed = 1;
    polyline.ExpandBulges();
    const auto& v = polyline.m_Vertices;
    ASSERT_GT(v.size(), 100u);
    // Exact comparison is intended here, because a tolerance would hide an end that misses the
    // vertex by the last bits.
    EXPECT_EQ(v.front()->m_dX, 0.0);
    EXPECT_EQ(v.front()->m_dY, 0.0);
    EXPECT_EQ(v.back()->m_dX, 0.0);
    EXPECT_EQ(v.back()->m_dY, 0.0);
    EXPECT_EQ(polyline.m_bClosed, 1);
    // The joint is looked up by its coordinates, so the test does not depend on its index in the
    // run.
    const bool passesOther =
        std::any_of(v.begin(), v.end(), [](const CDot* d) { return d->m_dX == 10.0 && d->m_dY == 0.0; });
    EXPECT_TRUE(passesOther) << "the second vertex is a point of the run";
}

TEST(LWPolyLine, TooFewVerticesStayAsTheyAre) {
    CLWPolyLine empty;
    empty.ExpandBulges();
    EXPECT_TRUE(empty.m_Vertices.empty());
    EXPECT_EQ(empty.GetStartDot(), nullptr);
    EXPECT_EQ(empty.GetEndDot(), nullptr);

    CLWPolyLine single;
    AddVertices(single, {{3, 4, 0.5}});
    // One vertex has no edge to bend, so the vertex and its bulge stay and no start dot is made.
    single.ExpandBulges();
    ASSERT_EQ(single.m_Vertices.size(), 1u);
    EXPECT_TRUE(single.m_Vertices[0]->IsAt(3, 4));
    EXPECT_EQ(single.m_Vertices[0]->GetBulge(), 0.5);
    EXPECT_EQ(single.GetStartDot(), nullptr);
}

TEST(LWPolyLine, EntityInterfaceDoesLittle) {
    CLWPolyLine polyline;
    EXPECT_EQ(polyline.GetType(), 4);
    EXPECT_EQ(polyline.m_nOrientation, 1);
    AddVertices(polyline, {{0, 0, 0}, {10, 0, 0}});
    CDot loose(1, 1, 1);
    polyline.m_Dots.Add(&loose);  // not owned
    polyline.m_Points.Add(new CDot(2, 2, 2));

    polyline.Move(1, 2, 3);
    // Move leaves the vertices where they are. Dots in m_Dots shift in x and y but keep z, while
    // those in m_Points shift in z as well: (2, 2, 2) becomes (3, 4, 5).
    EXPECT_EQ(VertexPoints(polyline), (Points{{0, 0}, {10, 0}}));
    EXPECT_TRUE(loose.IsAt(2, 3));
    EXPECT_EQ(loose.m_dZ, 1);
    EXPECT_TRUE(polyline.m_Points[0]->IsAt(3, 4));
    EXPECT_EQ(polyline.m_Points[0]->m_dZ, 5);

    // The box stays at zero although the vertices reach x = 10, so it can't be used to find the
    // polyline.
    const CBox3D box = polyline.GetExtents();
    EXPECT_EQ(box.m_dMinX, 0);
    EXPECT_EQ(box.m_dMaxX, 0);
    EXPECT_EQ(box.m_dMaxY, 0);

    CDotArray chain;
    polyline.Discretize(1.0, &chain);
    EXPECT_TRUE(chain.IsEmpty());

    CDot centre(0, 0, 0);
    polyline.Scale(&centre, 2);
    // Scale empties the point list and leaves the vertices unscaled.
    EXPECT_TRUE(polyline.m_Points.IsEmpty());
    EXPECT_EQ(VertexPoints(polyline), (Points{{0, 0}, {10, 0}}));
    EXPECT_EQ(polyline.IsPrimitiveCurve(0, 0, 0), 0);
    // loose is a stack object declared after polyline and is destroyed before it, so its pointer
    // is taken out of the array first.
    polyline.m_Dots.RemoveAll();
}

TEST(LWPolyLine, ArchiveRecordIsEmpty) {
    CLWPolyLine polyline;
    AddVertices(polyline, {{0, 0, 0}, {10, 0, 0}});
    polyline.m_bClosed = 1;
    const auto bytes = StoreObject(&polyline);
    // The new-class tag, schema, name length and "CLWPolyLine", and nothing after it.
    EXPECT_EQ(bytes.size(), 2u + 2u + 2u + 11u);
    const auto loaded = LoadObject<CLWPolyLine>(bytes);
    ASSERT_NE(loaded, nullptr);
    // Neither the vertices nor the closed flag are in the record, so a loaded polyline comes back
    // empty and open.
    EXPECT_TRUE(loaded->m_Vertices.empty());
    EXPECT_EQ(loaded->m_bClosed, 0);
    EXPECT_EQ(loaded->GetType(), 4);
}

}  // namespace
