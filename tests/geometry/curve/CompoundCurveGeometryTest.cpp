/*
 * Checks the geometry queries of a compound curve on small shapes whose answers can be worked out
 * by hand: turn angles, hover and start point picking, containment, fit on a table and the
 * proposal of a start corner. The picking tests follow the state a query leaves on the curve, such
 * as the hover or start index, as well as its return value. The last tests cover the point and
 * chain functions: circumscribed radius, segment crossing, Hermite samples and offset chains.
 * Those chains hold raw pointers, so each test deletes the dots it made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/polyline/DotChain.h"
#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using curve_test::At;
using curve_test::CurveTest;
using curve_test::Points;
using curve_test::Polygon;
using curve_test::SetChain;

constexpr double kPi = std::numbers::pi;

TEST(CurveTurns, TurnAnglesAreSignedByTheTurnSide) {
    const CDot a(0, 0, 0), b(10, 0, 0), left(10, 10, 0), right(10, -10, 0), ahead(20, 0, 0), back(0, 0.0, 0);
    EXPECT_NEAR(CCompoundCurve::TurnAngle(&a, &b, &left), kPi / 2, 1e-12);
    EXPECT_NEAR(CCompoundCurve::TurnAngle(&a, &b, &right), -kPi / 2, 1e-12);
    EXPECT_NEAR(CCompoundCurve::TurnAngle(&a, &b, &ahead), 0, 1e-12);
    // A full reversal may come out as plus or minus pi, both being the same turn, so the sign is
    // left out of the check.
    EXPECT_NEAR(std::fabs(CCompoundCurve::TurnAngle(&a, &b, &back)), kPi, 1e-12);
    EXPECT_TRUE(CCompoundCurve::IsLeftTurn(&a, &b, &left));
    // Going straight on counts as a left turn.
    EXPECT_TRUE(CCompoundCurve::IsLeftTurn(&a, &b, &ahead));
    EXPECT_FALSE(CCompoundCurve::IsLeftTurn(&a, &b, &right));
}

TEST(CurveTurns, CornerAnglesFollowTheCurveDirectionAndOuterFlag) {
    const CDot a(0, 0, 0), b(10, 0, 0), c(10, 10, 0);
    CCompoundCurve curve;
    // The two flags each flip the sign of the corner turn. This left turn is +90 degrees on a
    // counter-clockwise outer curve, -90 once m_bCCW is 0, and +90 again when m_bOuter is 0 as
    // well.
    curve.m_bCCW = 1;
    EXPECT_NEAR(curve.CornerTurn(&a, &b, &c), kPi / 2, 1e-12);
    EXPECT_NEAR(curve.CornerInterior(&a, &b, &c), kPi / 2, 1e-12);
    curve.m_bCCW = 0;
    EXPECT_NEAR(curve.CornerTurn(&a, &b, &c), -kPi / 2, 1e-12);
    curve.m_bOuter = 0;
    EXPECT_NEAR(curve.CornerTurn(&a, &b, &c), kPi / 2, 1e-12);
    // Two coincident points give no direction, and the result is exactly 0 for either function.
    EXPECT_EQ(curve.CornerTurn(&a, &a, &c), 0);
    EXPECT_EQ(curve.CornerInterior(&a, &b, &b), 0);

    double height = -1;
    double turn = -1;
    const CDot peak(5, 3, 0), end(10, 0, 0);
    // The height is the distance of the middle point from the line through the outer two: (5, 3)
    // lies 3 above the x axis.
    curve.CornerHeight(&a, &peak, &end, height, turn);
    EXPECT_NEAR(height, 3, 1e-12);
    EXPECT_GT(turn, 0);
    const CDot slanted(10, 10, 0), off(0, 10, 0);
    curve.CornerHeight(&a, &off, &slanted, height, turn);
    // (0, 10) is measured against the diagonal y = x, which gives 10 / sqrt(2), the same as
    // sqrt(50).
    EXPECT_NEAR(height, std::sqrt(50.0), 1e-12);
    curve.CornerHeight(&a, &a, &slanted, height, turn);
    // Both outputs are overwritten with 0, so values from the previous call do not linger.
    EXPECT_EQ(height, 0);
    EXPECT_EQ(turn, 0);
}

TEST_F(CurveTest, HoverPickSnapsToCentreVertexOrSegment) {
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    CDot out;
    struct Case {
        double x, y, tol;
        bool centre;
        bool found;
        double sx, sy;
        int index;
    };
    const Case cases[] = {
        {5.5, 5.5, 1, true, true, 5, 5, 7},     // the box centre, the index is kept
        {5.5, 5.5, 1, false, false, 0, 0, 7},   // no centre snap: nothing near
        {10.5, 0.2, 1, false, true, 10, 0, 2},  // vertex 1 ends the segment 0-1
        {11, 0, 1, false, false, 0, 0, 7},      // exactly the tolerance away: not near
        {5, 0.5, 1, false, true, 5, 0, 1},      // on the segment after vertex 0
        {9.6, 5, 1, false, true, 10, 5, 2},     // on the segment from vertex 1 to vertex 2
        {30, 30, 1, true, false, 0, 0, 7},      // outside the grown box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y);
        // Set again for every case, so that a 7 afterwards proves the index was left alone.
        square->m_iHoverIndex = 7;
        const CDot p(c.x, c.y, 0);
        EXPECT_EQ(square->HoverPick(&p, c.tol, &out, c.centre), c.found);
        EXPECT_EQ(square->m_bHoverValid, c.found ? 1 : 0);
        // On a segment the index is that of its end vertex; on a vertex it is one past that
        // vertex. Snapping to vertex 1 therefore gives 2, the same as a hit on the segment from 1
        // to 2. A centre snap or a miss changes nothing.
        EXPECT_EQ(square->m_iHoverIndex, c.index);
        // The snapped point is compared for hits alone; a miss promises nothing about it.
        if (c.found) {
            EXPECT_TRUE(At(&out, c.sx, c.sy));
            EXPECT_TRUE(At(&square->HoverDot(), c.sx, c.sy));
        }
    }
}

TEST_F(CurveTest, PickStartPointTakesASegmentPointOrTheNearestVertex) {
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const CDot onEdge(4, 0.3, 0);
    // The pick is 0.3 from the bottom edge, within the tolerance of 1, so it is dropped onto the
    // edge at (4, 0). The index is the end vertex of that edge.
    square->PickStartPoint(&onEdge, 1);
    ASSERT_NE(square->m_pStartDot, nullptr);
    EXPECT_TRUE(At(square->m_pStartDot, 4, 0));
    EXPECT_EQ(square->m_iStartIndex, 1);
    EXPECT_EQ(square->m_bStartReset, 0);

    const CDot far(30, 12, 0);
    // Nothing lies within the tolerance, so the nearest vertex is taken. m_bStartReset tells the
    // two outcomes apart: 0 for a point on a segment, 1 for this fallback.
    square->PickStartPoint(&far, 1);
    EXPECT_TRUE(At(square->m_pStartDot, 10, 10));
    EXPECT_EQ(square->m_iStartIndex, 2);
    EXPECT_EQ(square->m_bStartReset, 1);
    square->ResetStart();
    EXPECT_EQ(square->m_pStartDot, nullptr);
    EXPECT_EQ(square->m_bStartReset, 1);

    const CDot nearCorner(0.2, 9.9, 0);
    // The pick is 0.1 from the top edge and 0.2 from the left one, so it lands on the top edge at
    // (0.2, 10).
    square->PickStartPointAtCorner(&nearCorner);
    // Nearer to the edge before the corner vertex 3 than to the one after it.
    EXPECT_TRUE(At(square->m_pStartDot, 0.2, 10));
    EXPECT_EQ(square->m_iStartIndex, 3);
    EXPECT_EQ(square->m_bStartReset, 0);
}

TEST_F(CurveTest, ContainsPointAndHitTest) {
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(square->ContainsPoint(5, 5));
    // A point on the border counts as inside.
    EXPECT_TRUE(square->ContainsPoint(10, 5));
    EXPECT_FALSE(square->ContainsPoint(10.01, 5));
    const CDot inside(3, 3, 0);
    // The point is 3 from the nearest edge, far beyond the tolerance of 0.1: a closed curve is hit
    // anywhere in its area.
    EXPECT_TRUE(square->HitTest(&inside, 0.1));

    CCompoundCurve flat;
    // The path is set directly, without a chain. Two points enclose no area, so nothing can be
    // inside.
    flat.m_pathArea = {{0, 0}, {100000, 0}};
    EXPECT_FALSE(flat.ContainsPoint(5, 0));

    auto open = Polygon({{0, 0}, {10, 0}, {10, 10}}, false);
    // An open curve has no area to hit, so the same inner point misses and just the distance to an
    // edge counts.
    EXPECT_FALSE(open->HitTest(&inside, 0.5));
    const CDot nearEdge(5, 0.2, 0);
    EXPECT_TRUE(open->HitTest(&nearEdge, 0.5));
    EXPECT_EQ(open->m_bHoverValid, 1);
}

TEST_F(CurveTest, AreaTestsAgainstTheMachineTable) {
    auto curve = Polygon({{1, 1}, {10, 1}, {10, 10}});
    EXPECT_TRUE(curve->FitsInArea(20, 20));
    // The curve reaches x = 10, so a table of width 10 is too small: touching the border does not
    // fit.
    EXPECT_FALSE(curve->FitsInArea(10, 20));
    // Every ordered comparison with NaN is false, so the fit has to be stated as conditions that
    // must hold. Written as a search for a violation, it would accept a NaN width.
    EXPECT_FALSE(curve->FitsInArea(std::numeric_limits<double>::quiet_NaN(), 20));
    EXPECT_TRUE(curve->OverlapsArea(5, 5));
    // The curve starts at x = 1, where this table ends; a shared border is no overlap.
    EXPECT_FALSE(curve->OverlapsArea(1, 5));
    auto onAxis = Polygon({{1, 0}, {10, 0}, {10, 10}});
    // The same strictness applies at the origin side: a curve lying on the axis y = 0 does not
    // fit.
    EXPECT_FALSE(onAxis->FitsInArea(20, 20));
}

TEST_F(CurveTest, FindStartCornerProposesWhereEdgeLengthsDiffer) {
    CCompoundCurve regular;
    Points hexagon;
    for (int i = 0; i <= 6; ++i) {
        hexagon.emplace_back(10 * std::cos(i * kPi / 3), 10 * std::sin(i * kPi / 3));
    }
    // The sine and cosine of a full turn are not exact, so the last point is copied from the first
    // to close the chain exactly.
    hexagon.back() = hexagon.front();
    SetChain(regular, hexagon);
    // -1 means no start chosen. With all edges equal there is no corner to propose, and it must
    // stay so.
    regular.m_iStartIndex = -1;
    const CDot p(10, 0, 0);
    regular.FindStartCorner(&p);
    EXPECT_EQ(regular.m_iStartIndex, -1);

    // At vertex 1 a long edge turns sharply back into one a sixth as long; the other corners
    // are gentle and farther away.
    CCompoundCurve curve;
    SetChain(curve, {{0, 0}, {60, 0}, {50, 1}, {0, 1}, {0, 0}});
    const CDot nearShort(61, 0, 0);
    curve.FindStartCorner(&nearShort);
    EXPECT_EQ(curve.m_iStartIndex, 1);
    // In a rectangle every corner is gentle, so no proposal beats them.
    CCompoundCurve rectangle;
    SetChain(rectangle, {{0, 0}, {60, 0}, {60, 1}, {0, 1}, {0, 0}});
    rectangle.FindStartCorner(&nearShort);
    EXPECT_EQ(rectangle.m_iStartIndex, -1);
    // This one skips the corner rules and takes the vertex closest to the point: (60, 0) is 1 away
    // from (61, 0).
    curve.NearestVertexAsStart(&nearShort);
    EXPECT_TRUE(At(curve.m_pStartDot, 60, 0));
    EXPECT_EQ(curve.m_iStartIndex, 1);
}

TEST(CircumRadius, ThroughThreePointsOrCollinear) {
    const CDot a(0, 0, 0), b(10, 10, 0), c(20, 0, 0), d(10, 0, 0);
    double r = -1;
    // The three points lie on a circle around (10, 0).
    EXPECT_TRUE(a.CircumRadius(&b, &c, r));
    EXPECT_NEAR(r, 10, 1e-12);
    r = -1;
    EXPECT_FALSE(a.CircumRadius(&d, &c, r));
    // On collinear points the output keeps the value it had before the call.
    EXPECT_EQ(r, -1);
    // The same triangle shifted far from the origin, where squared coordinates grow large and cost
    // precision.
    const CDot fa(100000, 100000, 0), fb(100010, 100010, 0), fc(100020, 100000, 0);
    EXPECT_TRUE(fa.CircumRadiusCentred(&fb, &fc, r));
    EXPECT_NEAR(r, 10, 1e-9);
    EXPECT_FALSE(a.CircumRadiusCentred(&d, &c, r));
    // Unlike CircumRadius, the centred variant writes a huge radius when it fails, so a caller
    // must not expect the old value to survive.
    EXPECT_EQ(r, 100000000);
}

TEST(DotChainHelpers, SegmentsCrossOnlyProperly) {
    // Both diagonals cross at (5, 5), inside each segment.
    EXPECT_TRUE(SegmentsCross(0, 0, 10, 10, 0, 10, 10, 0));
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 10, 10, 10, 20, 0));  // meet at an end point
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 5, 0, 15, 0));     // collinear
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 5, 1, 5, 5));      // apart
}

TEST(DotChainHelpers, SineHermiteAndRanges) {
    const CDot a(0, 0, 0), b(1, 0, 0), c(5, 5, 0), d(5, 7, 0);
    // The second segment is twice as long as the first; the result is still 1, so lengths are
    // divided out.
    EXPECT_NEAR(SineBetween(&a, &b, &c, &d), 1, 1e-12);
    EXPECT_EQ(SineBetween(&a, &a, &c, &d), 0);

    const std::vector<CPoint3D> samples =
        HermiteSamples(CPoint3D(0, 0, 5), CPoint3D(10, 0, 0), CVector2D(10, 10), CVector2D(10, -10));
    ASSERT_EQ(samples.size(), 4u);
    // The start point comes first, with its height of 5 dropped to 0.
    EXPECT_EQ(samples[0].m_dX, 0);
    EXPECT_EQ(samples[0].m_dZ, 0);
    // h00 = 2t^3 - 3t^2 + 1, h01 = -2t^3 + 3t^2, h10 = t^3 - 2t^2 + t, h11 = t^3 - t^2 at t = 0.3.
    const double t = 0.3;
    // The start is at 0, so the h00 term drops out. With t = 0.3 this is 2.16 + 1.47 - 0.63 = 3.
    const double x =
        10 * (-2 * t * t * t + 3 * t * t) + 10 * (t * t * t - 2 * t * t + t) + 10 * (t * t * t - t * t);
    // The end tangent points down, hence the minus: 1.47 + 0.63 = 2.1.
    const double y = 10 * (t * t * t - 2 * t * t + t) - 10 * (t * t * t - t * t);
    EXPECT_NEAR(samples[3].m_dX, x, 1e-12);
    EXPECT_NEAR(samples[3].m_dY, y, 1e-12);

    curve_test::Points points = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    CDotArray source;
    for (const auto& [px, py] : points) {
        source.Add(new CDot(px, py, 0));
    }
    CDotArray target;
    EXPECT_EQ(AppendDotRange(source, target, 1, 2), 2);
    ASSERT_EQ(target.GetSize(), 2);
    // Compares pointers: the range shares its dots with the source and does not copy them. Just
    // the source is deleted below, since deleting the target as well would free them twice.
    EXPECT_EQ(target[0], source[1]);
    DeleteDots(source);
}

TEST(DotChainHelpers, OffsetChainsAreMitredOnTheLeft) {
    auto offset = [](const curve_test::Points& points, double distance) {
        CDotArray chain;
        for (const auto& [x, y] : points) {
            // A height of 3 goes in so that the 0 checked on the way out shows the offset is flat.
            chain.Add(new CDot(x, y, 3));
        }
        CDotArray out;
        OffsetDotChain(chain, distance, out);
        curve_test::Points result;
        for (INT_PTR i = 0; i < out.GetSize(); ++i) {
            result.emplace_back(out[i]->m_dX, out[i]->m_dY);
            EXPECT_EQ(out[i]->m_dZ, 0);
        }
        // Both chains are deleted, because the offset creates dots of its own.
        DeleteDots(chain);
        DeleteDots(out);
        return result;
    };
    auto near = [](const curve_test::Points& a, const curve_test::Points& b) {
        // In a lambda this assertion leaves the lambda alone, which is enough to keep the loop
        // from indexing past the shorter list. It also requires the lambda to return nothing.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].first, b[i].first, 1e-12) << i;
            EXPECT_NEAR(a[i].second, b[i].second, 1e-12) << i;
        }
    };
    // Heading along +x, the left side is +y, so the segment moves up by 1.
    near(offset({{0, 0}, {10, 0}}, 1), {{0, 1}, {10, 1}});
    // The corner is where the shifted edges y = 1 and x = 9 meet, (9, 1).
    near(offset({{0, 0}, {10, 0}, {10, 10}}, 1), {{0, 1}, {9, 1}, {9, 10}});
    // The two shifted edges lie on one line and have no single crossing point; the middle vertex
    // is still kept and simply moved.
    near(offset({{0, 0}, {10, 0}, {20, 0}}, 1), {{0, 1}, {10, 1}, {20, 1}});
    // A closed square shrinks inward with mitred corners; the first point meets the last.
    near(offset({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1), {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}});
}

}  // namespace
