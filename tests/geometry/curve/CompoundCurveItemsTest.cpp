/*
 * Checks how the vertex chain of a compound curve is turned into a list of line and arc items.
 * Each test fills a curve through the support helpers, converts it at a tolerance of 0.1 and looks
 * at the type, end points, radius and sweep of the items. The chains range from full circles and
 * rounded corners to empty, repeated and collinear vertices. The conversion reads the fixture's
 * settings when it runs, so a test sets its fitting values before it asks for items.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <numbers>

#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using curve_test::BuildCurve;
using curve_test::Circle;
using curve_test::CurveTest;
using curve_test::Points;
using curve_test::SetChain;
using namespace ZavaDivedevuz;

constexpr double kPi = std::numbers::pi;

// The list is fresh for each call, so a test sees the items of one conversion only. The forward
// call has to return 1 even when a curve gives no items. EXPECT is needed here because ASSERT
// cannot be used in a function that returns a value.
GeomItemListPtr Items(CCompoundCurve& curve, bool inCutDirection = false) {
    auto list = boost::make_shared<GeomItemList>();
    if (inCutDirection) {
        curve.ToGeomItemsInCutDirection(list, 0.1);
    } else {
        EXPECT_EQ(curve.ToGeomItems(list, 0.1), 1);
    }
    return list;
}

// Null for an item of another type, so the result needs a check before it is read. The pointer is
// borrowed and lasts only as long as the item does.
const ArcItem* AsArc(const GeomItemPtr& item) {
    return dynamic_cast<const ArcItem*>(item.get());
}

// Points on an arc about (cx, cy) from angle a0 to a1 (radians), about `step` mm apart.
Points ArcPoints(double cx, double cy, double r, double a0, double a1, double step) {
    // Rounded down, so the real spacing is `step` or slightly more, and at least one chord remains
    // for a very short arc. Radius 20 over a quarter turn at 0.5 gives 31.4 / 0.5 = 62 chords and,
    // with both ends included, 63 points.
    const int n = std::max(1, static_cast<int>(std::fabs(a1 - a0) * r / step));
    Points points;
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points;
}

TEST_F(CurveTest, ACircleGivesOneFullCircleItem) {
    auto curve = Circle(5, 5, 20);
    ASSERT_EQ(curve->m_bCircle, 1);
    const GeomItemListPtr items = Items(*curve);
    ASSERT_EQ(items->size(), 1u);
    const ArcItem* arc = AsArc(items->at(0));
    ASSERT_NE(arc, nullptr);
    // Compared exactly: a sweep even slightly below 2 pi would be an arc with a gap.
    EXPECT_EQ(arc->GetStartAngle(), 0);
    EXPECT_EQ(arc->GetSweepAngle(), 2 * kPi);
    EXPECT_TRUE(arc->IsCircle());
    EXPECT_NEAR(arc->GetCenterPoint().X(), 5, 0.01);
    EXPECT_NEAR(arc->GetRadius(), 20, 0.01);
}

TEST_F(CurveTest, TheSameChainWithoutTheCircleFlagGivesAnArcAndAClosingLine) {
    auto curve = Circle(5, 5, 20);
    curve->m_bCircle = 0;
    const GeomItemListPtr items = Items(*curve);
    ASSERT_EQ(items->size(), 2u);
    const ArcItem* arc = AsArc(items->at(0));
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(arc->IsCircle());
    // The arc stops at the last vertex before the start, so it lacks a little of the full turn. At
    // radius 20 the allowed 0.05 rad is a gap of 1 mm, which the line then fills.
    EXPECT_GT(arc->GetSweepAngle(), 2 * kPi - 0.05);
    EXPECT_LT(arc->GetSweepAngle(), 2 * kPi);
    EXPECT_NEAR(arc->GetRadius(), 20, 0.1);
    EXPECT_EQ(items->at(1)->GetType(), GeomItem::kLine);
    // The line closes the curve at its first vertex.
    EXPECT_TRUE(items->at(1)->GetEndPoint().Equal(Point2D(25, 5)));
    EXPECT_TRUE(items->at(1)->GetStartPoint().Equal(arc->GetEndPoint()));
}

TEST_F(CurveTest, ARoundedRectangleGivesFourLinesAndFourQuarterArcs) {
    settings.m_iStartPtType = 0;
    settings.m_dFittingError = 0;
    auto curve = BuildCurve(curve_test::RoundedRectangleSegments(0, 0, 120, 80, 10));
    const GeomItemListPtr items = Items(*curve);
    ASSERT_EQ(items->size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0) {
            EXPECT_EQ(items->at(i)->GetType(), GeomItem::kLine);
        } else {
            const ArcItem* arc = AsArc(items->at(i));
            ASSERT_NE(arc, nullptr);
            EXPECT_NEAR(arc->GetRadius(), 10, 0.1);
            EXPECT_NEAR(arc->GetSweepAngle(), kPi / 2, 0.02);
        }
        // Each item starts where the one before ended.
        const Point2D previousEnd = items->at((i + 7) % 8)->GetEndPoint();
        EXPECT_NEAR(items->at(i)->GetStartPoint().X(), previousEnd.X(), 1e-6);
        EXPECT_NEAR(items->at(i)->GetStartPoint().Y(), previousEnd.Y(), 1e-6);
    }
    // A corner radius of 10 takes 10 mm off both ends of the 120 mm side.
    EXPECT_TRUE(items->at(0)->GetStartPoint().Equal(Point2D(10, 0)));
    EXPECT_TRUE(items->at(0)->GetEndPoint().Equal(Point2D(110, 0)));
    // The first corner starts at the bottom of its circle: -pi/2, within (-pi, pi].
    EXPECT_NEAR(AsArc(items->at(1))->GetStartAngle(), -kPi / 2, 0.02);
}

TEST_F(CurveTest, ShortChainsAndSharpPolygons) {
    CCompoundCurve empty;
    EXPECT_TRUE(Items(empty)->empty());
    CCompoundCurve single;
    SetChain(single, {{1, 1}});
    EXPECT_TRUE(Items(single)->empty());
    CCompoundCurve two;
    SetChain(two, {{1, 1}, {4, 5}});
    ASSERT_EQ(Items(two)->size(), 1u);

    CCompoundCurve square;
    // The four corners lie on one circle of radius 35.4, so vertices alone would fit an arc; the
    // result must still be one line per edge.
    SetChain(square, {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}});
    const GeomItemListPtr items = Items(square);
    ASSERT_EQ(items->size(), 4u);
    for (const GeomItemPtr& item : *items) {
        EXPECT_EQ(item->GetType(), GeomItem::kLine);
    }

    // Collinear vertices never make an arc.
    CCompoundCurve straight;
    SetChain(straight, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // Collinear edges are not joined either: five vertices give four lines.
    EXPECT_EQ(Items(straight)->size(), 4u);
}

TEST_F(CurveTest, ArcsNeedARadiusOfAtLeastFiveMillimetres) {
    CCompoundCurve big;
    SetChain(big, ArcPoints(0, 0, 20, 0, kPi / 2, 0.5));
    GeomItemListPtr items = Items(big);
    ASSERT_EQ(items->size(), 1u);
    ASSERT_NE(AsArc(items->at(0)), nullptr);
    EXPECT_NEAR(AsArc(items->at(0))->GetRadius(), 20, 0.1);
    EXPECT_GT(AsArc(items->at(0))->GetSweepAngle(), 0);

    CCompoundCurve small;
    const Points smallPoints = ArcPoints(0, 0, 3, 0, kPi / 2, 0.5);
    SetChain(small, smallPoints);
    items = Items(small);
    // Same quarter turn as above, but at radius 3 each chord stays a line: 4.71 / 0.5 gives 9
    // chords, so 10 points and 9 items.
    EXPECT_EQ(items->size(), smallPoints.size() - 1);
    for (const GeomItemPtr& item : *items) {
        EXPECT_EQ(item->GetType(), GeomItem::kLine);
    }
}

TEST_F(CurveTest, AnArcThatTurnsAwayEndsAtItsLastFittingVertex) {
    Points points = ArcPoints(0, 0, 20, 0, kPi / 2, 0.5);
    // The arc ends at (0, 20) heading towards -x, and this edge goes on in that direction. No
    // corner marks the end of the arc; the new vertex is simply 16 mm off the circle.
    points.emplace_back(-30, 20);
    CCompoundCurve curve;
    SetChain(curve, points);
    const GeomItemListPtr items = Items(curve);
    ASSERT_EQ(items->size(), 2u);
    ASSERT_NE(AsArc(items->at(0)), nullptr);
    EXPECT_TRUE(items->at(0)->GetEndPoint().Equal(
        Point2D(points[points.size() - 2].first, points[points.size() - 2].second)));
    EXPECT_TRUE(items->at(1)->GetEndPoint().Equal(Point2D(-30, 20)));
}

TEST_F(CurveTest, RepeatedVerticesAreSkippedAndTheLastRunIsStillEmitted) {
    CCompoundCurve curve;
    // Two of the four edges have no length. They must give no item, and the repeated last vertex
    // must not swallow the line before it.
    SetChain(curve, {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}});
    const GeomItemListPtr items = Items(curve);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_TRUE(items->at(1)->GetEndPoint().Equal(Point2D(10, 10)));
}

TEST_F(CurveTest, TheFittingErrorSimplifiesTheChainFirst) {
    // A straight run with a 0.02 mm bump: fitted as it is it needs several items, after a
    // Douglas-Peucker pass at 0.05 mm it is one line.
    CCompoundCurve curve;
    SetChain(curve, {{0, 0}, {10, 0}, {20, 0.02}, {30, 0}, {40, 0}});
    EXPECT_GT(Items(curve)->size(), 1u);
    // The same curve is converted again without being rebuilt, so the new value has to be read at
    // conversion time.
    settings.m_dFittingError = 0.05;
    const GeomItemListPtr items = Items(curve);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_TRUE(items->at(0)->GetEndPoint().Equal(Point2D(40, 0)));
    // The curve itself is not changed.
    EXPECT_EQ(curve.m_aVertices.GetSize(), 5);
}

TEST_F(CurveTest, TheCutDirectionWalksAClockwiseCurveBackward) {
    CCompoundCurve curve;
    Points points = ArcPoints(0, 0, 20, 0, kPi / 2, 0.5);
    // The centre and the first point close the quarter arc to a pie slice: one arc and two lines.
    points.emplace_back(0, 0);
    points.push_back(points.front());
    SetChain(curve, points);
    ASSERT_EQ(curve.m_bCCW, 1);
    // Reversing turns the vertex order and clears the counter-clockwise flag, which is what the
    // cut direction depends on.
    curve.Reverse();
    ASSERT_EQ(curve.m_bCCW, 0);
    const GeomItemListPtr forward = Items(curve);
    const GeomItemListPtr directed = Items(curve, true);
    ASSERT_EQ(forward->size(), 3u);
    ASSERT_EQ(directed->size(), 3u);
    // Forward the reversed curve starts on its line; in the cut direction it starts at its last
    // vertex and walks the arc counter-clockwise.
    EXPECT_EQ(forward->at(0)->GetType(), GeomItem::kLine);
    EXPECT_EQ(forward->at(2)->GetType(), GeomItem::kArc);
    EXPECT_LT(AsArc(forward->at(2))->GetSweepAngle(), 0);
    ASSERT_NE(AsArc(directed->at(0)), nullptr);
    EXPECT_GT(AsArc(directed->at(0))->GetSweepAngle(), 0);
    EXPECT_TRUE(directed->at(0)->GetStartPoint().Equal(Point2D(20, 0)));
}

TEST_F(CurveTest, ItemsAreAppendedToWhatTheListHolds) {
    CCompoundCurve curve;
    SetChain(curve, {{0, 0}, {5, 0}});
    auto list = boost::make_shared<GeomItemList>();
    curve.ToGeomItems(list, 0.1);
    // The conversion does not clear the list, so a caller that reuses one gets both sets of items.
    // A null list is accepted and still returns 1.
    curve.ToGeomItems(list, 0.1);
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(curve.ToGeomItems(GeomItemListPtr(), 0.1), 1);
}

}  // namespace
