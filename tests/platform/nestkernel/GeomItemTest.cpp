/*
 * Checks that line and arc items hand back what they were built from, that a full turn in either
 * direction counts as a circle, and that points compare with a tolerance. Stored values are
 * compared exactly, while computed arc end points get 1e-12 of slack. The last test keeps both
 * kinds of item in one shared-pointer list and tells them apart by type code and by cast.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <numbers>

#include "platform/nestkernel/GeomItem.h"

namespace {

using namespace ZavaDivedevuz;

constexpr double kPi = std::numbers::pi;

TEST(GeomItem, ALineItemGivesBackItsPoints) {
    const LineItem line(Point2D(1, 2), Point2D(-3, 4.5));
    EXPECT_EQ(line.GetType(), GeomItem::kLine);
    EXPECT_EQ(line.GetStartPoint().X(), 1);
    EXPECT_EQ(line.GetStartPoint().Y(), 2);
    EXPECT_EQ(line.GetEndPoint().X(), -3);
    EXPECT_EQ(line.GetEndPoint().Y(), 4.5);
}

TEST(GeomItem, AnArcItemGivesBackWhatItWasMadeOf) {
    // The start angle pi/2 points straight up from the centre, so the arc starts at (10, 20 + 5) =
    // (10, 25).
    const ArcItem arc(Point2D(10, 20), 5, kPi / 2, -kPi / 2);
    EXPECT_EQ(arc.GetType(), GeomItem::kArc);
    EXPECT_EQ(arc.GetCenterPoint().X(), 10);
    EXPECT_EQ(arc.GetRadius(), 5);
    EXPECT_EQ(arc.GetStartAngle(), kPi / 2);
    EXPECT_EQ(arc.GetSweepAngle(), -kPi / 2);
    EXPECT_NEAR(arc.GetStartPoint().X(), 10, 1e-12);
    EXPECT_NEAR(arc.GetStartPoint().Y(), 25, 1e-12);
    // Clockwise a quarter turn from the top ends on the right.
    EXPECT_NEAR(arc.GetEndPoint().X(), 15, 1e-12);
    EXPECT_NEAR(arc.GetEndPoint().Y(), 20, 1e-12);
    EXPECT_FALSE(arc.IsCircle());
}

TEST(GeomItem, OnlyAWholeTurnIsACircle) {
    struct Case {
        double sweep;
        bool circle;
    };
    // The third sweep is about 1.4 degrees short of a turn, so any slack in IsCircle has to stay
    // below that.
    const Case cases[] = {
        {2 * kPi, true}, {-2 * kPi, true}, {2 * kPi - 0.025, false}, {kPi, false}, {0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ArcItem(Point2D(0, 0), 1, 0, c.sweep).IsCircle(), c.circle) << c.sweep;
    }
}

TEST(GeomItem, PointsCompareWithinASmallTolerance) {
    // A difference of 1e-9 in both coordinates passes and 1e-3 in one fails, so the tolerance lies
    // between them.
    EXPECT_TRUE(Point2D(1, 1).Equal(Point2D(1 + 1e-9, 1 - 1e-9)));
    EXPECT_FALSE(Point2D(1, 1).Equal(Point2D(1.001, 1)));
}

TEST(GeomItem, AListHoldsItemsInOrderThroughSharedPointers) {
    auto list = boost::make_shared<GeomItemList>();
    list->push_back(boost::make_shared<LineItem>(Point2D(0, 0), Point2D(1, 0)));
    list->push_back(boost::make_shared<ArcItem>(Point2D(0, 0), 1, 0, 2 * kPi));
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(0)->GetType(), GeomItem::kLine);
    EXPECT_NE(dynamic_cast<ArcItem*>(list->at(1).get()), nullptr);
}

}  // namespace
