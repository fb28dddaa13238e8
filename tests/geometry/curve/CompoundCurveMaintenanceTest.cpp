/*
 * Builds compound curves from small hand-computed shapes and checks the vertex chain they end up
 * with, together with what is derived from it: length, area, direction, box, circle flag, arrow
 * marks and draw coordinates. Many tests go through Polygon, Circle or BuildCurve, which hand back
 * a finished curve, while SetChain gives a chain to a curve the test owns. The start, direction
 * and small-segment rules read the fixture's settings, so a test sets these before the build or
 * call that uses them. Later tests change a finished curve, compare curves with each other, or
 * query points and lengths along the chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using curve_test::BuildCurve;
using curve_test::Circle;
using curve_test::CurveTest;
using curve_test::Points;
using curve_test::Polygon;
using curve_test::SetChain;
using curve_test::Vertices;

constexpr double kPi = std::numbers::pi;

// Places the corners at equal angle steps from phase, counter-clockwise for positive radii, and
// leaves out the closing point: 72 sides give steps of 5 degrees and a last corner at 355. Unequal
// rx and ry put the corners on an ellipse.
Points RegularPolygon(double cx, double cy, double rx, double ry, int sides, double phase = 0.0) {
    Points points;
    for (int i = 0; i < sides; ++i) {
        const double a = phase + 2 * kPi * i / sides;
        points.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    return points;
}

TEST_F(CurveTest, LineSegmentsBecomeTheirCornerChain) {
    struct Case {
        const char* name;
        Points points;
        bool closed;
        Points chain;
        double length;
        double area;
        int ccw;
    };
    // The numbers follow by hand: the triangle has sides 30, 40 and 50, so its length is 120 and
    // its area 30 * 40 / 2 = 600. The zig-zag is 10 + 5 + 10 = 25 long. A closed chain repeats its
    // first corner at the end, an open one does not.
    const Case cases[] = {
        {"counter-clockwise square",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         40,
         100,
         1},
        {"clockwise square",
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
         true,
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
         40,
         100,
         0},
        {"open zig-zag",
         {{0, 0}, {10, 0}, {10, 5}, {20, 5}},
         false,
         {{0, 0}, {10, 0}, {10, 5}, {20, 5}},
         25,
         0,
         1},
        {"triangle", {{0, 0}, {30, 0}, {0, 40}}, true, {{0, 0}, {30, 0}, {0, 40}, {0, 0}}, 120, 600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = Polygon(c.points, c.closed);
        EXPECT_EQ(Vertices(*curve), c.chain);
        EXPECT_EQ(curve->m_bClosed, c.closed ? 1 : 0);
        EXPECT_NEAR(curve->GetLength(), c.length, 1e-9);
        EXPECT_NEAR(curve->GetArea(), c.area, 1e-6);
        // The open zig-zag encloses nothing and still reports 1, so a set flag alone does not
        // prove a closed counter-clockwise curve.
        EXPECT_EQ(curve->m_bCCW, c.ccw);
        EXPECT_EQ(curve->m_bCircle, 0);
        EXPECT_EQ(curve->m_bReady, 1);
        EXPECT_EQ(curve->m_aSegments.GetSize(), 0);
        // The four marks are the dots of the direction arrow, two for each leg.
        EXPECT_EQ(curve->m_aMarks.GetSize(), 4);
        std::vector<float> drawn;
        curve->GetDrawCoords(drawn);
        // Each vertex takes three floats, so the closed square with its repeated corner gives 15.
        EXPECT_EQ(drawn.size(), 3 * c.chain.size());
    }
}

TEST_F(CurveTest, AnArcBuiltCircleIsRecognisedWithItsRadius) {
    auto curve = Circle(5, -3, 20);
    EXPECT_EQ(curve->m_bClosed, 1);
    EXPECT_EQ(curve->m_bCircle, 1);
    EXPECT_NEAR(curve->m_dRadius, 20, 0.01);
    // The exact values are about 125.66 for the length and 1256.64 for the area. The margins leave
    // room for the arc being replaced by short straight edges.
    EXPECT_NEAR(curve->GetLength(), 2 * kPi * 20, 0.05);
    EXPECT_NEAR(curve->GetArea(), kPi * 400, 1.0);
    EXPECT_EQ(curve->m_bCCW, 1);
    // The closing vertex was snapped exactly onto the first.
    EXPECT_TRUE(curve->GetFirstDot()->IsEqual(curve->GetLastDot()));
    EXPECT_NEAR(curve->m_centerDot.m_dX, 5, 0.01);
    EXPECT_NEAR(curve->m_centerDot.m_dY, -3, 0.01);
}

TEST_F(CurveTest, TheCircleTestNeedsASquareBoxAndCircleMeasures) {
    struct Case {
        const char* name;
        Points points;
        bool circle;
    };
    // The ellipses fail on their unequal boxes, 20 x 22 and 30 x 20. The square has an equal-sided
    // box, but its length 40 and area 100 do not fit a circle of diameter 10, which has about 31.4
    // and 78.5. The flat triangle covers a box of almost no height.
    const Case cases[] = {
        {"regular 72-gon", RegularPolygon(0, 0, 30, 30, 72), true},
        {"20 x 22 ellipse", RegularPolygon(0, 0, 10, 11, 72), false},
        {"30 x 20 ellipse", RegularPolygon(0, 0, 15, 10, 72), false},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"flat triangle", {{0, 0}, {10, 0}, {5, 0.0001}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Polygon(c.points)->m_bCircle, c.circle ? 1 : 0);
    }
    // The same corners without the closing edge still fill a square box, yet an open chain is not
    // taken for a circle.
    auto open = Polygon(RegularPolygon(0, 0, 30, 30, 72), false);
    EXPECT_FALSE(open->DetectCircle());
}

TEST_F(CurveTest, RoundedRectangleChainFollowsLinesAndArcs) {
    auto curve = BuildCurve(curve_test::RoundedRectangleSegments(0, 0, 120, 80, 10));
    EXPECT_EQ(curve->m_bClosed, 1);
    EXPECT_EQ(curve->m_bCircle, 0);
    EXPECT_EQ(curve->m_bCCW, 1);
    // Each of the four corners takes 10 off two sides, 80 in all, and the four quarter arcs add
    // one full circle: 400 - 80 + 62.83 = 382.83. The area loses a 10 x 10 square less a quarter
    // disc at each corner: 9600 - 85.84 = 9514.16.
    const double length = 2 * (120 + 80) - 8 * 10 + 2 * kPi * 10;
    EXPECT_NEAR(curve->GetLength(), length, 0.05);
    EXPECT_NEAR(curve->GetArea(), 120 * 80 - (4 - kPi) * 100, 0.5);
    // The chain starts where the bottom side leaves the corner arc, not at the corner of the box.
    EXPECT_TRUE(curve_test::At(curve->GetFirstDot(), 10, 0));
    const CBox3D box = curve->GetBoundingRect(false);
    EXPECT_NEAR(box.m_dMinX, 0, 1e-9);
    EXPECT_NEAR(box.m_dMaxY, 80, 1e-9);
}

TEST_F(CurveTest, NearlyClosedEndsSnapOnlyWithinTheDistance) {
    struct Case {
        Points chain;
        int closed;
    };
    // Gaps of 0.15 and 0.25 lie on either side of the snap distance. The last chain has a gap of
    // only 0.1 but just two vertices, and snapping them together would leave no curve, so it stays
    // open.
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0.15, 0}}, 1},
        {{{0, 0}, {10, 0}, {10, 10}, {0.25, 0}}, 0},
        {{{0, 0}, {0.1, 0}}, 0},
    };
    for (const Case& c : cases) {
        CCompoundCurve curve;
        SetChain(curve, c.chain);
        EXPECT_EQ(curve.m_bClosed, c.closed);
        if (c.closed == 1) {
            EXPECT_TRUE(curve_test::At(curve.GetLastDot(), 0, 0));
        }
    }
}

TEST_F(CurveTest, ClosureWithoutAChainComesFromTheSegments) {
    CCompoundCurve curve;
    // With neither vertices nor segments there is nothing to compare, and the curve counts as
    // open.
    curve.TestClosed();
    EXPECT_EQ(curve.m_bClosed, 0);
    // One segment: closed when its own ends are equal.
    curve.m_aSegments.Add(new CLine(3, 3, 3, 3));
    curve.TestClosed();
    EXPECT_EQ(curve.m_bClosed, 1);
    // The curve's destructor leaves its segments alive, so each set is freed here before the next
    // one is added.
    curve.DeleteSegments();
    curve.m_aSegments.Add(new CLine(3, 3, 3, 4));
    curve.TestClosed();
    EXPECT_EQ(curve.m_bClosed, 0);
    curve.DeleteSegments();
    // The first segment runs backwards: its end dot is where the curve starts.
    auto* first = new CLine(10, 0, 0, 0);
    // Run backwards, the first line goes from (0, 0) to (10, 0). The second then runs from (10, 0)
    // back to (0, 0), so start and end meet. Taken in its stored direction, the first line would
    // start at (10, 0) and the curve would look open.
    first->m_nOrientation = 0;
    curve.m_aSegments.Add(first);
    curve.m_aSegments.Add(new CLine(10, 0, 0, 0));
    curve.TestClosed();
    EXPECT_EQ(curve.m_bClosed, 1);
    curve.DeleteSegments();
}

TEST_F(CurveTest, TheBoxComesFromVerticesThenSegmentsAndIsCached) {
    CCompoundCurve curve;
    // An empty curve returns a zero box without marking it valid, so a box computed later is not
    // mistaken for a cached one.
    const CBox3D empty = curve.GetBoundingRect(true);
    EXPECT_EQ(curve.m_bExtentsValid, 0);
    EXPECT_EQ(empty.m_dMinX, 0);
    EXPECT_EQ(empty.m_dMaxX, 0);

    curve.m_aSegments.Add(new CLine(-4, 2, 6, 9));
    const CBox3D fromSegments = curve.GetBoundingRect(true);
    EXPECT_EQ(fromSegments.m_dMinX, -4);
    EXPECT_EQ(fromSegments.m_dMaxY, 9);
    EXPECT_EQ(curve.m_bExtentsValid, 1);
    curve.DeleteSegments();

    // Setting the chain already fills m_box, so the members can be read without calling
    // GetBoundingRect. The two lowest points here are at indexes 1 and 2.
    SetChain(curve, {{0, 5}, {3, 1}, {6, 1}, {8, 4}});
    EXPECT_EQ(curve.m_box.m_dMinY, 1);
    EXPECT_EQ(curve.m_box.m_dMaxX, 8);
    // The first of the equal lowest points wins; its index is stored plus one.
    EXPECT_EQ(curve.m_iLowestIndex, 2);
    EXPECT_EQ(curve.m_boxOriginal.m_dMaxX, 8);
    // A cached box is returned until a refresh is asked for.
    curve.m_aVertices[0]->m_dX = -50;
    EXPECT_EQ(curve.GetBoundingRect(false).m_dMinX, 0);
    // While the box lock list holds entries the original box stays.
    curve.m_aiBoxLock.Add(1);
    EXPECT_EQ(curve.GetBoundingRect(true).m_dMinX, -50);
    EXPECT_EQ(curve.m_boxOriginal.m_dMinX, 0);
}

TEST_F(CurveTest, AnOpenCurveHasNoCachedArea) {
    // Area and integer path exist for closed curves only. An open one answers 0 and leaves the
    // valid flag unset.
    auto curve = Polygon({{0, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_EQ(curve->GetArea(), 0);
    EXPECT_EQ(curve->m_bAreaValid, 0);
    EXPECT_TRUE(curve->m_pathArea.empty());
    EXPECT_TRUE(curve->GetIntegerPath().empty());
}

TEST_F(CurveTest, TheAreaPathRunsClockwiseWithoutTheClosingVertex) {
    // Path coordinates are integers at 10000 to the unit, with the fraction dropped: 1.00005
    // becomes 10000. A counter-clockwise chain is written from its last corner back to its first,
    // which turns it clockwise.
    auto ccw = Polygon({{0, 0}, {1.00005, 0}, {1, 1}, {0, 1}});
    const ClipperLib::Path expected = {{0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}};
    EXPECT_EQ(ccw->m_pathArea, expected);
    auto cw = Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // This square is clockwise already, so its corners keep their order.
    const ClipperLib::Path forward = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}};
    EXPECT_EQ(cw->m_pathArea, forward);
    EXPECT_EQ(cw->GetIntegerPath(), forward);
}

TEST_F(CurveTest, StartRuleTwoMovesTheStartToTheFirstSharpCorner) {
    settings.m_iStartPtType = 2;
    // The chain begins halfway along the bottom side, where it runs straight on, so (10, 0) is the
    // first real corner. The old start stays as an ordinary vertex and the new one is repeated at
    // the end, which makes six.
    auto square = Polygon({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    const Points expected = {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}, {10, 0}};
    EXPECT_EQ(Vertices(*square), expected);
    EXPECT_EQ(square->m_bClosed, 1);
    // After the move no start request is left over: the dot is null and the index is 0, the
    // position of the new start.
    EXPECT_EQ(square->m_pStartDot, nullptr);
    EXPECT_EQ(square->m_iStartIndex, 0);
    EXPECT_NEAR(square->GetArea(), 100, 1e-9);

    // A circle has no sharp corner to move to. Its start is found at the rightmost point, (20, 0).
    auto circle = Circle(0, 0, 20);
    EXPECT_NEAR(circle->GetFirstDot()->m_dX, 20, 1e-9);
    EXPECT_NEAR(circle->GetFirstDot()->m_dY, 0, 1e-9);
}

TEST_F(CurveTest, StartRuleOneStartsInTheMiddleOfTheFirstLongEdge) {
    settings.m_iStartPtType = 1;
    // The first edge is 20 long and the second 100, so the start goes to the middle of the second,
    // (20, 50). That point is inserted as a new vertex and also closes the chain, giving six
    // vertices for four corners.
    auto curve = Polygon({{0, 0}, {20, 0}, {20, 100}, {0, 100}});
    const Points expected = {{20, 50}, {20, 100}, {0, 100}, {0, 0}, {20, 0}, {20, 50}};
    EXPECT_EQ(Vertices(*curve), expected);
    // Without an edge longer than 50 mm the longest edge takes the start.
    auto small = Polygon({{0, 0}, {10, 0}, {10, 30}, {0, 30}});
    // Both 30 mm sides are the longest. The first of them, from (10, 0) to (10, 30), wins.
    EXPECT_TRUE(curve_test::At(small->GetFirstDot(), 10, 15));
    EXPECT_TRUE(curve_test::At(small->GetLastDot(), 10, 15));
    // An open curve keeps its start.
    auto open = Polygon({{0, 0}, {80, 0}, {80, 10}}, false);
    EXPECT_TRUE(curve_test::At(open->GetFirstDot(), 0, 0));
}

TEST_F(CurveTest, StartMovesPickTheBoxCornerOrAGivenPoint) {
    auto curve = Polygon({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_TRUE(curve_test::At(curve->GetFirstDot(), 10, 0));
    // The corner meant is the one with the smallest x and y of the box, here (0, 0).
    curve->StartAtBoxCorner();
    const Points expected = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(Vertices(*curve), expected);
    // The point need not lie on the curve. The nearest vertex is (10, 10), about 1.41 away, and it
    // becomes the start.
    const CDot point(9, 11, 0);
    curve->StartAtDot(&point);
    EXPECT_TRUE(curve_test::At(curve->GetFirstDot(), 10, 10));
    EXPECT_TRUE(curve_test::At(curve->GetLastDot(), 10, 10));
    // Moving the start to an existing vertex adds none: four corners and the closing one remain.
    EXPECT_EQ(curve->m_aVertices.GetSize(), 5);
    EXPECT_NEAR(curve->GetLength(), 40, 1e-9);

    auto open = Polygon({{0, 0}, {10, 0}, {10, 10}}, false);
    // An open curve has fixed ends, so the request leaves its chain alone.
    open->StartAtDot(&point);
    EXPECT_TRUE(curve_test::At(open->GetFirstDot(), 0, 0));
}

TEST_F(CurveTest, TheDirectionRuleReversesToTheWantedDirection) {
    // The first setting switches the rule on. The other two give the wanted m_bCCW value,
    // m_bOutDir for outer curves and m_bInDir for those with m_bOuter at 0.
    settings.m_bCustiomDir = 1;
    settings.m_bOutDir = 0;
    settings.m_bInDir = 1;
    auto outer = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    outer->ApplyDirectionRule();
    EXPECT_EQ(outer->m_bCCW, 0);
    // The reversed square keeps its start at (0, 0), so the change shows in the second vertex, (0,
    // 10) instead of (10, 0).
    EXPECT_TRUE(curve_test::At(outer->m_aVertices[1], 0, 10));

    auto hole = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The flag must be set before the rule is applied, since it decides which setting counts.
    hole->m_bOuter = 0;
    hole->ApplyDirectionRule();
    EXPECT_EQ(hole->m_bCCW, 1);

    settings.m_bCustiomDir = 0;
    outer->ApplyDirectionRule();
    EXPECT_EQ(outer->m_bCCW, 0);
}

TEST_F(CurveTest, ReverseFlipsTheChainAndTheDirectionFlag) {
    auto curve = Polygon({{0, 0}, {10, 0}, {10, 5}}, false);
    EXPECT_TRUE(curve->Reverse());
    EXPECT_TRUE(curve_test::At(curve->GetFirstDot(), 10, 5));
    EXPECT_EQ(curve->m_bCCW, 0);
    // The marks are rebuilt with the chain: the arrow's tip now sits on the new first edge, from
    // (10, 5) to (10, 0).
    EXPECT_TRUE(curve_test::At(curve->m_aMarks[1], 10, 2.5));
    CCompoundCurve empty;
    EXPECT_FALSE(empty.Reverse());
    EXPECT_EQ(empty.GetFirstDot(), nullptr);
    EXPECT_EQ(empty.GetLastDot(), nullptr);

    // From its first to its last vertex the curve heads up-left (135 degrees): it stays.
    auto left = Polygon({{10, 0}, {10, 10}, {0, 10}}, false);
    left->ReverseIfEndAngleLarge();
    EXPECT_TRUE(curve_test::At(left->GetFirstDot(), 10, 0));
    // Heading down-left (225 degrees): reversed.
    auto down = Polygon({{10, 10}, {10, 0}, {0, 0}}, false);
    down->ReverseIfEndAngleLarge();
    EXPECT_TRUE(curve_test::At(down->GetFirstDot(), 0, 0));
}

// The arrow's tip is the midpoint of its edge, both legs are 25 mm long and lie 10 degrees
// either side of the edge, behind the tip.
void ExpectArrowAlong(const CCompoundCurve& curve, double ax, double ay, double bx, double by) {
    // A failed ASSERT returns from this helper at once, so the marks below are not indexed when
    // there are too few. Marks 1 and 3 are the tip, stored once for each leg, and 0 and 2 are the
    // outer ends.
    ASSERT_EQ(curve.m_aMarks.GetSize(), 4);
    const double mx = (ax + bx) / 2;
    const double my = (ay + by) / 2;
    EXPECT_TRUE(curve_test::At(curve.m_aMarks[1], mx, my));
    EXPECT_TRUE(curve_test::At(curve.m_aMarks[3], mx, my));
    const double length = std::hypot(bx - ax, by - ay);
    // The edge must have a length above zero, or this division has no meaning.
    const double ux = (bx - ax) / length;
    const double uy = (by - ay) / length;
    for (int wing : {0, 2}) {
        const CDot* dot = curve.m_aMarks[wing];
        const double wx = dot->m_dX - mx;
        const double wy = dot->m_dY - my;
        EXPECT_NEAR(std::hypot(wx, wy), 25, 1e-9);
        // Behind the tip, at 10 degrees from the edge direction.
        EXPECT_NEAR(-(wx * ux + wy * uy) / 25, std::cos(10 * kPi / 180), 1e-9);
    }
}

TEST_F(CurveTest, TheDirectionArrowPointsAlongTheFirstEdgeInEveryQuadrant) {
    // Eight directions in steps of 45 degrees cover the four axes and the four quadrants between
    // them, where the signs of the edge components differ.
    const Points firstEdges = {{40, 0},  {30, 30},   {0, 40},  {-30, 30},
                               {-40, 0}, {-30, -30}, {0, -40}, {30, -30}};
    for (const auto& [bx, by] : firstEdges) {
        SCOPED_TRACE(::testing::Message() << bx << " " << by);
        CCompoundCurve curve;
        SetChain(curve, {{0, 0}, {bx, by}, {bx + 5, by + 7}});
        ExpectArrowAlong(curve, 0, 0, bx, by);
    }
}

TEST_F(CurveTest, AShortFirstEdgeTakesTheArrowToTheThirdVertex) {
    CCompoundCurve curve;
    // The first edge is only 0.5 long, so the arrow is laid from the first vertex to the third and
    // its tip is at (0, 20). With two vertices there is no third, and the short edge has to carry
    // it.
    SetChain(curve, {{0, 0}, {0.5, 0}, {0, 40}, {-10, 40}});
    ExpectArrowAlong(curve, 0, 0, 0, 40);
    CCompoundCurve two;
    SetChain(two, {{0, 0}, {0.5, 0}});
    ExpectArrowAlong(two, 0, 0, 0.5, 0);
}

TEST_F(CurveTest, CutterThreeGetsNoArrowButFreshDrawBuffers) {
    CCompoundCurve curve;
    // The layer must be set first, because SetChain already builds the marks.
    curve.m_nLayer = 3;
    SetChain(curve, {{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(curve.m_aMarks.GetSize(), 0);
    std::vector<float> drawn;
    curve.GetDrawCoords(drawn);
    // Three vertices at three floats each. Index 3 is the x of the second vertex.
    EXPECT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn[3], 10.0f);
    EXPECT_EQ(curve.m_bReady, 1);
}

TEST_F(CurveTest, BadSegmentListsGiveEmptyOrShortChainsWithoutFailing) {
    // A curve without segments still finishes its build and is marked ready, with zero length and
    // area.
    auto none = BuildCurve({});
    EXPECT_EQ(none->m_aVertices.GetSize(), 0);
    EXPECT_EQ(none->m_aMarks.GetSize(), 0);
    EXPECT_EQ(none->m_bReady, 1);
    EXPECT_EQ(none->GetLength(), 0);
    EXPECT_EQ(none->GetArea(), 0);

    auto zero = BuildCurve({new CLine(5, 5, 5, 5)});
    EXPECT_EQ(zero->m_aVertices.GetSize(), 1);
    // A chain of one vertex is open, although a lone segment with equal ends counts as closed
    // while there is no chain. Without an edge there is no arrow either.
    EXPECT_EQ(zero->m_bClosed, 0);
    EXPECT_EQ(zero->m_aMarks.GetSize(), 0);

    // Repeated and backtracking points are cleaned away.
    auto repeated = Polygon({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10.0005, 10}, {0, 10}});
    const Points cleaned = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(Vertices(*repeated), cleaned);
    EXPECT_NEAR(repeated->GetArea(), 100, 1e-9);

    // With the clean-up switched off the chain keeps every point.
    g_bNoDotCleanup = 1;
    // The point (5, 0) lies on the straight line between its neighbours and is still counted.
    auto kept = Polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_EQ(kept->m_aVertices.GetSize(), 4);
}

TEST_F(CurveTest, TheSmallSegmentFilterRunsOnlyOnImportedCurves) {
    settings.m_bFilterSmall = 1;
    settings.m_dSmallDis = 1.0;
    settings.m_dLargeAngle = 30;
    // A rectangle whose corner at (40, 0) is cut off by a 0.3 mm chamfer.
    const Points chamfered = {{0, 0}, {39.8, 0}, {40, 0.2}, {40, 20}, {0, 20}};
    // A normal build ignores the filter settings: five corners and the closing vertex make six.
    EXPECT_EQ(Polygon(chamfered)->m_aVertices.GetSize(), 6);
    // The chamfer is about 0.28 long, below the limit of 1.0, and turns by 45 degrees at each end,
    // above the 30 set. Its two ends give way to the point where the neighbouring sides meet, (40,
    // 0).
    auto filtered = Polygon(chamfered, true, RebuildSource::kImport);
    const Points sharp = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}};
    const Points result = Vertices(*filtered);
    ASSERT_EQ(result.size(), sharp.size());
    for (std::size_t i = 0; i < sharp.size(); ++i) {
        // The restored corner is computed, so it is compared within a tolerance and not for
        // equality.
        EXPECT_NEAR(result[i].first, sharp[i].first, 1e-9);
        EXPECT_NEAR(result[i].second, sharp[i].second, 1e-9);
    }
}

TEST_F(CurveTest, SameCurveTests) {
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The same square with a start in the middle of a side: one vertex more.
    auto shifted = Polygon({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    auto bigger = Polygon({{0, 0}, {10.01, 0}, {10.01, 10}, {0, 10}});
    EXPECT_TRUE(square->IsSameCurve(shifted.get()));
    EXPECT_FALSE(square->IsSameCurve(bigger.get()));
    // The layer is part of the comparison, so equal shapes on different layers differ.
    shifted->m_nLayer = 1;
    EXPECT_FALSE(square->IsSameCurve(shifted.get()));

    auto open = Polygon({{0, 0}, {10, 0}, {10, 10}}, false);
    auto reversed = Polygon({{10, 10}, {10, 0}, {0, 0}}, false);
    // This chain has the same ends, box and length 20 as the open one but passes through the
    // opposite corner, so those measures alone cannot decide.
    auto other = Polygon({{0, 0}, {0, 10}, {10, 10}}, false);
    EXPECT_TRUE(open->IsSameCurve(reversed.get()));
    EXPECT_FALSE(open->IsSameCurve(other.get()));
    EXPECT_FALSE(open->IsSameCurve(square.get()));
    EXPECT_FALSE(open->IsSameCurve(nullptr));

    // The same way with a vertex more, a hair off the line, is the same curve.
    auto detour = Polygon({{10, 10}, {10.0005, 5}, {10, 0}, {0, 0}}, false);
    EXPECT_TRUE(open->IsSameCurve(detour.get()));
    // The other half of the rectangle agrees in box, length and ends: with a vertex more it is
    // still another curve, and so is an L beside its mirror image of the same box and area.
    auto otherHalf = Polygon({{0, 0}, {0, 10}, {5, 10.0005}, {10, 10}}, false);
    EXPECT_FALSE(open->IsSameCurve(otherHalf.get()));
    EXPECT_FALSE(otherHalf->IsSameCurve(open.get()));
    auto ell = Polygon({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});
    auto mirrored = Polygon({{10, 0}, {10, 10}, {5, 10}, {5, 5}, {0, 5}, {0, 0}});
    // Both shapes have area 75, which makes sure that the refusal below comes from the outline.
    ASSERT_NEAR(ell->GetArea(), mirrored->GetArea(), 1e-9);
    EXPECT_FALSE(ell->IsSameCurve(mirrored.get()));
}

TEST_F(CurveTest, PointAtLengthWalksTheEdges) {
    auto curve = Polygon({{0, 0}, {10, 0}, {10, 10}}, false);
    double x = 0, y = 0, nx = 0, ny = 0;
    // The first edge uses up 10, and the other 5 lead up the second edge to (10, 5). With true the
    // normal is the edge vector turned left, (0, 10) to (-10, 0), and it keeps the length of the
    // edge.
    ASSERT_TRUE(curve->PointAtLength(15, true, x, y, nx, ny));
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_DOUBLE_EQ(nx, -10);
    EXPECT_DOUBLE_EQ(ny, 0);
    // So close to a vertex the point is the vertex itself, x = 0 and not 0.05. With false the
    // normal turns right: (10, 0) gives (0, -10).
    ASSERT_TRUE(curve->PointAtLength(0.05, false, x, y, nx, ny));
    EXPECT_EQ(x, 0);
    EXPECT_DOUBLE_EQ(ny, -10);
    x = 99;
    // The curve is only 20 long, so the call fails and leaves the output values untouched.
    EXPECT_FALSE(curve->PointAtLength(21, true, x, y, nx, ny));
    EXPECT_EQ(x, 99);
}

TEST_F(CurveTest, NearCornerFindsVerticesAndInscribedCircleCentres) {
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The corner (10, 10) is about 0.71 away, within the distance of 1.
    EXPECT_TRUE(square->IsNearCorner(9.5, 9.5, 1));
    // The centre of a circle of radius 2 touching both edges at a corner.
    EXPECT_TRUE(square->IsNearCorner(8, 2, 2));
    EXPECT_TRUE(square->IsNearCorner(2, 2, 2));
    EXPECT_FALSE(square->IsNearCorner(5, 3, 2));
}

TEST_F(CurveTest, SumLengthAddsToTheAccumulator) {
    auto curve = Polygon({{0, 0}, {3, 4}, {3, 10}}, false);
    double sum = 1;
    // The return value is the number of edges. Their lengths 5 and 6 are added to the 1 already
    // there, giving 12.
    EXPECT_EQ(curve->SumLength(sum), 2);
    EXPECT_DOUBLE_EQ(sum, 12);
    CCompoundCurve empty;
    EXPECT_EQ(empty.SumLength(sum), 0);
}

}  // namespace
