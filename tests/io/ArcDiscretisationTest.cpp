/*
 * Checks the splitting of circular arcs into points, from the angle and sweep helpers up to whole
 * arcs in the three planes. DiscretizeArc gets the sweep from start, end and direction, then takes
 * its step as degrees or as a chord length, depending on the last argument. The points leave out
 * the start and finish with the end point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "io/ArcDiscretisation.h"

namespace {

CPoint3D P(double x, double y, double z = 0.0) {
    return CPoint3D(x, y, z);
}

}  // namespace

TEST(ArcDiscretisation, QuarterCircleAtOneDegree) {
    const auto points = DiscretizeArc(0, P(10, 0), P(0, 10), P(0, 0), false, 10.0, 0.1, 1.0, true);
    ASSERT_EQ(points.size(), 90u);
    // Index 44 is the 45th point because the start is left out: at 45 degrees, 10 * 0.7071 =
    // 7.071.
    EXPECT_NEAR(points[44].m_dX, 7.071, 1e-3);
    EXPECT_NEAR(points[44].m_dY, 7.071, 1e-3);
    // Compared exactly, since the end must be the given point and not one computed with a rounding
    // error.
    EXPECT_EQ(points.back().m_dX, 0.0);
    EXPECT_EQ(points.back().m_dY, 10.0);
    for (const CPoint3D& p : points)
        EXPECT_NEAR(std::hypot(p.m_dX, p.m_dY), 10.0, 1e-9);
}

TEST(ArcDiscretisation, PointCounts) {
    struct Case {
        const char* name;
        CPoint3D start;
        CPoint3D end;
        bool clockwise;
        double radius;
        double step;
        bool angleMode;
        std::size_t count;
    };
    // A chord of 0.1 on radius 10 spans about 0.01 rad; a quarter turn of 1.5708 rad needs 157.08
    // steps, rounded up to 158. With a step of 0, the argument before it (0.1) serves as chord.
    const Case cases[] = {
        {"chord 0.1 on radius 10", P(10, 0), P(0, 10), false, 10.0, 0.1, false, 158},
        {"start equal to end is a full circle", P(10, 0), P(10, 0), false, 10.0, 1.0, true, 360},
        {"sweep below one step", P(10, 0), P(10, 0.01), false, 10.0, 1.0, true, 1},
        {"radius 0 measured from the centre", P(10, 0), P(0, 10), false, 0.0, 0.1, false, 158},
        {"chord 0 takes the fallback", P(10, 0), P(0, 10), false, 10.0, 0.0, false, 158},
        {"clockwise three quarters", P(10, 0), P(0, 10), true, 10.0, 1.0, true, 270},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            DiscretizeArc(0, c.start, c.end, P(0, 0), c.clockwise, c.radius, 0.1, c.step, c.angleMode).size(),
            c.count)
            << c.name;
    // No usable chord at all: the end point alone.
    EXPECT_EQ(DiscretizeArc(0, P(10, 0), P(0, 10), P(0, 0), false, 10.0, 0.0, 0.0, false).size(), 1u);
}

TEST(ArcDiscretisation, Sweep) {
    EXPECT_DOUBLE_EQ(GetArcSweep(0.5, 0.0, true), 0.5);
    EXPECT_DOUBLE_EQ(GetArcSweep(3 * M_PI / 2, M_PI / 2, false), M_PI);
    // Equal angles mean a full turn, not an empty arc.
    EXPECT_DOUBLE_EQ(GetArcSweep(1.0, 1.0, true), 2 * M_PI);
    EXPECT_DOUBLE_EQ(GetArcSweep(0.5, 1.0, true), 2 * M_PI - 0.5);
    EXPECT_DOUBLE_EQ(GetArcAngle(P(0, 0), P(0, -1)), 3 * M_PI / 2);
}

TEST(ArcDiscretisation, HelixMovesZLinearly) {
    const auto points = GenerateArcPoints(0, P(10, 0, 0), P(-10, 0, -3), P(0, 0), false, 10.0, 0.0, M_PI, 3);
    ASSERT_EQ(points.size(), 3u);
    // Z falls by 3 over three equal steps, so by 1 per point.
    EXPECT_DOUBLE_EQ(points[0].m_dZ, -1.0);
    EXPECT_DOUBLE_EQ(points[1].m_dZ, -2.0);
    EXPECT_EQ(points[2].m_dZ, -3.0);
    EXPECT_EQ(points[2].m_dX, -10.0);
}

TEST(ArcDiscretisation, ArcsOfTheOtherPlanesStayInTheirPlane) {
    // G18: a counter-clockwise half turn in the Z-X plane about the origin, Y moving.
    auto zx = DiscretizeArc(1, P(10, 0, 0), P(-10, 4, 0), P(0, 0, 0), false, 10.0, 0.1, 1.0, true);
    ASSERT_EQ(zx.size(), 180u);
    EXPECT_NEAR(zx[89].m_dX, 0.0, 1e-9);
    EXPECT_NEAR(zx[89].m_dZ, -10.0, 1e-9);  // from +X towards -Z: Z then X is counter-clockwise
    // Y moves along with the angle: point 90 of 180 is half of 4.
    EXPECT_NEAR(zx[89].m_dY, 2.0, 1e-9);
    // G19: Y-Z plane, X moving.
    auto yz = DiscretizeArc(2, P(0, 10, 0), P(0, 0, 10), P(0, 0, 0), false, 10.0, 0.1, 1.0, true);
    ASSERT_EQ(yz.size(), 90u);
    for (const CPoint3D& p : yz) {
        EXPECT_EQ(p.m_dX, 0.0);
        EXPECT_NEAR(std::hypot(p.m_dY, p.m_dZ), 10.0, 1e-9);
    }
}
