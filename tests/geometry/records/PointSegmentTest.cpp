/*
 * Checks how a block record for tool path data and a cutting point record behave: defaults, arc
 * data, copying and unit conversion. A PointSegment owns an end point and, beside it, a centre
 * point that makes it an arc; the tests set values through the setters and read them back. Two
 * facts matter to callers: GetEndX is kept apart from the end point object, and a copy takes over
 * just part of the state.
 */
#include <gtest/gtest.h>

#include "geometry/records/CuttingPointStruct.h"
#include "geometry/records/PointSegment.h"

namespace {

TEST(PointSegment, APointBlockHasTheDefaultsAndAZeroArcRecord) {
    const PointSegment block(CPoint3D(1, 2, 3), 7);
    ASSERT_NE(block.GetEndPoint(), nullptr);
    EXPECT_EQ(block.GetEndPoint()->m_dZ, 3);
    EXPECT_EQ(block.GetEndX(), 1);
    EXPECT_EQ(block.GetEndY(), 2);
    EXPECT_EQ(block.GetNumber(), 7);
    EXPECT_TRUE(block.IsMetric());
    EXPECT_TRUE(block.IsAbsolute());
    EXPECT_FALSE(block.IsArc());
    EXPECT_FALSE(block.IsRapid());
    EXPECT_FALSE(block.GetAuxFlag());
    ASSERT_NE(block.GetCenterPoint(), nullptr);
    EXPECT_EQ(block.GetCenterPoint()->m_dX, 0);
    EXPECT_EQ(block.GetRadius(), 0);
    EXPECT_FALSE(block.IsClockwise());

    // Without a point there is neither end nor centre object, so callers must test both pointers.
    // GetRadius still answers 0 here.
    const PointSegment empty;
    EXPECT_EQ(empty.GetEndPoint(), nullptr);
    EXPECT_EQ(empty.GetCenterPoint(), nullptr);
    EXPECT_EQ(empty.GetRadius(), 0);
    EXPECT_EQ(empty.GetNumber(), -1);
}

TEST(PointSegment, SettingArcDataOnABareBlockMakesTheRecord) {
    PointSegment block;
    block.SetRadius(4);
    block.SetClockwise(true);
    // Radius and direction count only once there is a centre.
    EXPECT_EQ(block.GetRadius(), 0);
    EXPECT_FALSE(block.IsClockwise());
    block.SetCenterPoint(CPoint3D(1, 1, 0));
    EXPECT_TRUE(block.IsArc());
    EXPECT_EQ(block.GetRadius(), 4);
    EXPECT_TRUE(block.IsClockwise());
}

TEST(PointSegment, ACopyKeepsFeedAndFlagsButStartsNumberAndSpeedAfresh) {
    PointSegment block(CPoint3D(5, 6, 0), 3);
    block.SetFeed(1200);
    block.SetSpindleSpeed(9000);
    block.SetRapid(true);
    block.SetZOnly(true);
    block.SetAbsolute(false);
    block.SetAuxFlag(true);
    block.SetPValue(2);

    const PointSegment copy(block);
    // The copy owns its own end point, so changing or destroying one block leaves the other's
    // point alone.
    EXPECT_NE(copy.GetEndPoint(), block.GetEndPoint());
    EXPECT_EQ(copy.GetEndPoint()->m_dY, 6);
    EXPECT_EQ(copy.GetFeed(), 1200);
    EXPECT_TRUE(copy.IsRapid());
    EXPECT_TRUE(copy.IsZOnly());
    EXPECT_FALSE(copy.IsAbsolute());
    EXPECT_FALSE(copy.IsArc());
    EXPECT_EQ(copy.GetNumber(), -1);
    EXPECT_EQ(copy.GetSpindleSpeed(), 0);
    EXPECT_EQ(copy.GetPValue(), 0);
    EXPECT_FALSE(copy.GetAuxFlag());
    // The copied point still holds X 5, yet GetEndX starts again at 0; read a copy's position
    // through GetEndPoint.
    EXPECT_EQ(copy.GetEndX(), 0);
}

TEST(PointSegment, ACopyOfAnArcCopiesItsArcData) {
    PointSegment arc(CPoint3D(10, 0, 0), 1);
    arc.SetCenterPoint(CPoint3D(5, 0, 0));
    arc.SetRadius(5);
    arc.SetClockwise(true);
    arc.SetPlane(2);
    const PointSegment copy(arc);
    EXPECT_TRUE(copy.IsArc());
    EXPECT_NE(copy.GetCenterPoint(), arc.GetCenterPoint());
    EXPECT_EQ(copy.GetCenterPoint()->m_dX, 5);
    EXPECT_EQ(copy.GetRadius(), 5);
    EXPECT_TRUE(copy.IsClockwise());
    EXPECT_EQ(copy.GetPlane(), 2);
}

TEST(PointSegment, InchesBecomeMillimetresOnce) {
    PointSegment arc(CPoint3D(1, 0, 0), 1);
    arc.SetMetric(false);
    arc.SetCenterPoint(CPoint3D(0.5, 0, 0));
    arc.SetRadius(0.5);
    arc.SetFeed(10);
    arc.ToMillimetre();
    // The second call must change nothing: the first one marked the block metric. Scaling twice
    // would turn 0.5 into 322.58 instead of 12.7.
    arc.ToMillimetre();
    EXPECT_TRUE(arc.IsMetric());
    EXPECT_DOUBLE_EQ(arc.GetEndPoint()->m_dX, 25.4);
    EXPECT_DOUBLE_EQ(arc.GetCenterPoint()->m_dX, 12.7);
    EXPECT_DOUBLE_EQ(arc.GetRadius(), 12.7);
    EXPECT_EQ(arc.GetFeed(), 10);
    // GetEndX keeps the value given at construction, while the end point has moved to 25.4. The
    // feed is not converted either.
    EXPECT_EQ(arc.GetEndX(), 1);

    PointSegment metric(CPoint3D(1, 0, 0), 1);
    metric.ToMillimetre();
    EXPECT_EQ(metric.GetEndPoint()->m_dX, 1);
}

TEST(CuttingPointStruct, ANewRecordHasTheDefaults) {
    const CuttingPointStruct point;
    EXPECT_EQ(point.nType, 0);
    EXPECT_EQ(point.dAngle, 0);
    EXPECT_EQ(point.dDistance, 0);
    EXPECT_EQ(point.pDot, nullptr);
    EXPECT_FALSE(point.bFlag);
    EXPECT_EQ(point.dSpeedFactor, 1.0);
    EXPECT_EQ(point.nPointList, 0);
}

}  // namespace
