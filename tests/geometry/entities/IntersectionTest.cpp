#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/entities/Arc.h"
#include "geometry/entities/Ellipse.h"
#include "geometry/entities/Line.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::MakeEllipse;

constexpr double kPi = std::numbers::pi;

CArc Circle(double cx, double cy, double r) {
    return CArc(cx, cy, 0, r, 0, 360);
}

TEST(LineArcIntersection, CrossingsTangentsAndMisses) {
    CArc circle = Circle(0, 0, 5);
    struct Case {
        double x1, y1, x2, y2;
        int found;
        double x, y;
    };
    const Case cases[] = {
        {-10, 0, 10, 0, 1, -5, 0},                               // the one nearer to the line's start
        {10, 0, -10, 0, 1, 5, 0},     {-1, 0, 1, 0, 0, 0, 0},    // inside the circle
        {-10, 5, 10, 5, 1, 0, 5},                                // tangent
        {-10, 5.1, 10, 5.1, 0, 0, 0}, {-10, 0, -6, 0, 0, 0, 0},  // the line reaches, the segment does not
        {0, 0, 10, 0, 1, 5, 0},                                  // one end inside
    };
    for (const Case& c : cases) {
        CLine line(c.x1, c.y1, c.x2, c.y2);
        CDot out(99, 99, 0);
        EXPECT_EQ(line.IntersectArc(nullptr, &out, &circle), c.found) << c.x1 << ", " << c.y1;
        if (c.found != 0) {
            EXPECT_NEAR(out.m_dX, c.x, 1e-12);
            EXPECT_NEAR(out.m_dY, c.y, 1e-12);
        } else {
            EXPECT_TRUE(out.IsAt(99, 99));
        }
    }
    CArc upper(0, 0, 0, 5, 0, 180);
    CLine vertical(0, -10, 0, 10);
    CDot out;
    ASSERT_EQ(vertical.IntersectArc(nullptr, &out, &upper), 1);
    EXPECT_NEAR(out.m_dY, 5, 1e-12);  // (0, -5) is off the arc although nearer to the start
    EXPECT_EQ(vertical.IntersectArc(nullptr, &out, nullptr), 0);
}

TEST(LineArcIntersection, AllCrossings) {
    CArc circle = Circle(0, 0, 5);
    CLine line(-10, 0, 10, 0);
    CDot first, second;
    int count = -1;
    ASSERT_EQ(line.IntersectArcAll(&first, &second, &circle, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_NEAR(first.m_dX, 5, 1e-12);
    EXPECT_NEAR(second.m_dX, -5, 1e-12);

    CLine half(0, 0, 10, 0);
    ASSERT_EQ(half.IntersectArcAll(&first, &second, &circle, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(second.IsAt(first.m_dX, first.m_dY));

    CLine tangent(-10, -5, 10, -5);
    CDot untouched(7, 7, 0);
    ASSERT_EQ(tangent.IntersectArcAll(&first, &untouched, &circle, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(first.m_dY, -5, 1e-12);
    EXPECT_TRUE(untouched.IsAt(7, 7));

    CLine inside(-1, 0, 1, 0);
    EXPECT_EQ(inside.IntersectArcAll(&first, &second, &circle, &count), 0);
    EXPECT_EQ(count, 0);
}

// Crossings computed in double precision land on the circle only to rounding; they must be
// found all the same, on arcs of any size and position.
TEST(LineArcIntersection, RoundedCrossingsAreAccepted) {
    int missed = 0;
    int tried = 0;
    for (const double radius : {0.7, 5.0, 133.3, 2500.0}) {
        CArc circle = Circle(12.345, -6.789, radius);
        for (int i = 1; i < 60; ++i) {
            const double offset = radius * (-0.98 + 1.96 * i / 60.0);
            const double angle = 0.37 * i;
            const double cx = 12.345 + offset * -std::sin(angle), cy = -6.789 + offset * std::cos(angle);
            const double reach = 3 * radius;
            CLine line(cx - reach * std::cos(angle), cy - reach * std::sin(angle),
                       cx + reach * std::cos(angle), cy + reach * std::sin(angle));
            CDot out;
            ++tried;
            if (line.IntersectArc(nullptr, &out, &circle) == 0) {
                ++missed;
            } else {
                EXPECT_NEAR(out.DistanceXY(circle.m_pCenter), radius, 1e-9 * radius);
            }
        }
    }
    EXPECT_EQ(missed, 0) << "of " << tried;
}

TEST(LineEllipseIntersection, ChoosesByReference) {
    auto ellipse = MakeEllipse(10, 5);
    struct Case {
        double x1, y1, x2, y2, rx, ry;
        int found;
        double x, y;
    };
    const Case cases[] = {
        {0, -10, 0, 10, 0, -20, 1, 0, -5},
        {0, -10, 0, 10, 0, 20, 1, 0, 5},
        {-20, 0, 20, 0, -30, 0, 1, -10, 0},
        {-20, 5, 20, 5, 0, 0, 1, 0, 5},  // tangent
        {-20, 0, -15, 0, -30, 0, 0, 0, 0},
        {-20, 6, 20, 6, 0, 0, 0, 0, 0},
        {-20, -20, 20, 20, 30, 30, 1, 4.472135955, 4.472135955},
    };
    for (const Case& c : cases) {
        CLine line(c.x1, c.y1, c.x2, c.y2);
        CDot reference(c.rx, c.ry, 0), out;
        EXPECT_EQ(line.IntersectEllipse(&reference, &out, ellipse.get()), c.found) << c.x1 << ", " << c.y1;
        if (c.found != 0) {
            EXPECT_NEAR(out.m_dX, c.x, 1e-9);
            EXPECT_NEAR(out.m_dY, c.y, 1e-9);
        }
    }
    // A turned and moved ellipse.
    auto turned = MakeEllipse(10, 5, 0, 2 * kPi, 100, 50, kPi / 2);
    CLine across(80, 50, 120, 50);
    CDot reference(0, 50, 0), out;
    ASSERT_EQ(across.IntersectEllipse(&reference, &out, turned.get()), 1);
    EXPECT_NEAR(out.m_dX, 95, 1e-9);
    EXPECT_NEAR(out.m_dY, 50, 1e-9);
}

TEST(ArcArcIntersection, CrossingTouchingAndApart) {
    CArc a = Circle(0, 0, 5), b = Circle(6, 0, 5);
    CDot up(3, 10, 0), down(3, -10, 0), out;
    ASSERT_EQ(a.IntersectArc(&up, &out, &b), 1);
    EXPECT_NEAR(out.m_dX, 3, 1e-12);
    EXPECT_NEAR(out.m_dY, 4, 1e-12);
    ASSERT_EQ(a.IntersectArc(&down, &out, &b), 1);
    EXPECT_NEAR(out.m_dY, -4, 1e-12);

    CArc left = Circle(0, 0, 1), right = Circle(2, 0, 1);
    ASSERT_EQ(left.IntersectArc(&up, &out, &right), 1);
    EXPECT_NEAR(out.m_dX, 1, 1e-12);
    EXPECT_NEAR(out.m_dY, 0, 1e-12);

    CArc inner = Circle(1, 0, 2), outer = Circle(0, 0, 3);  // touching from inside at (3, 0)
    ASSERT_EQ(inner.IntersectArc(&up, &out, &outer), 1);
    EXPECT_NEAR(out.m_dX, 3, 1e-9);

    CArc concentric = Circle(0, 0, 2), farAway = Circle(20, 0, 2), small = Circle(0.5, 0, 1);
    CDot untouched(9, 9, 0);
    EXPECT_EQ(a.IntersectArc(&up, &untouched, &concentric), 0);
    EXPECT_EQ(a.IntersectArc(&up, &untouched, &farAway), 0);
    EXPECT_EQ(a.IntersectArc(&up, &untouched, &small), 0);
    EXPECT_TRUE(untouched.IsAt(9, 9));

    // Of the two crossings only the one on both arcs counts.
    CArc upperHalf(0, 0, 0, 5, 0, 180);
    ASSERT_EQ(upperHalf.IntersectArc(&down, &out, &b), 1);
    EXPECT_NEAR(out.m_dY, 4, 1e-12);
}

TEST(EntityIntersect, UsesTheChosenEndAsReference) {
    // The arc from (5, 0) over the top to (-5, 0) crosses the circle about (6, 0) at (3, 4);
    // a full circle about (0, 0) of radius 5 crosses it at (3, 4) and (3, -4).
    CArc circle = Circle(0, 0, 5);
    circle.m_dStartAngle = 270;  // start (0, -5), end (0, -5) + a turn
    circle.m_dEndAngle = 270 + 360;
    CArc other = Circle(6, 0, 5);
    double x = 0, y = 0;
    ASSERT_EQ(circle.Intersect(&other, 0, &x, &y), 1);
    EXPECT_NEAR(x, 3, 1e-12);
    EXPECT_NEAR(y, -4, 1e-12);

    CArc top(0, 0, 0, 5, 80, 100);  // the line crosses it at about 82 and 98 degrees
    CLine line(-10, 4.95, 10, 4.95);
    ASSERT_EQ(top.Intersect(&line, 1, &x, &y), 1);
    EXPECT_LT(x, 0);  // the line's own choice, nearer to its start
    CEllipse* none = nullptr;
    EXPECT_EQ(top.Intersect(none, 0, &x, &y), 0);

    CLine chord(-10, 0, 10, 0);
    ASSERT_EQ(chord.Intersect(&circle, 1, &x, &y), 1);
    EXPECT_NEAR(x, -5, 1e-12);  // chosen by the line's start whichever end is named

    CEntity text;  // type 0 dispatches nowhere
    EXPECT_EQ(chord.Intersect(&text, 0, &x, &y), 0);
    EXPECT_EQ(circle.Intersect(&text, 0, &x, &y), 0);
}

TEST(ArcEllipseIntersection, FoundNearTheReferenceOnly) {
    const double saved = g_dPickTolerance;
    g_dPickTolerance = 6;
    auto ellipse = MakeEllipse(10, 5);
    CArc circle = Circle(10, 0, 4);
    // x^2/100 + y^2/25 = 1 and (x - 10)^2 + y^2 = 16 meet where 3x^2/4 - 20x + 109 = 0.
    const double x = (20 - std::sqrt(400 - 3 * 109)) / 1.5;
    const double y = 5 * std::sqrt(1 - x * x / 100);
    CDot nearUpper(x + 1, y + 1, 0), out;
    ASSERT_EQ(circle.IntersectEllipse(&nearUpper, &out, ellipse.get()), 1);
    EXPECT_NEAR(out.m_dX, x, 0.002);
    EXPECT_NEAR(out.m_dY, y, 0.002);

    CDot nearLower(x, -y, 0);
    ASSERT_EQ(circle.IntersectEntity(&nearLower, &out, ellipse.get()), 1);
    EXPECT_NEAR(out.m_dY, -y, 0.002);

    CDot far(-30, 0, 0);
    EXPECT_EQ(circle.IntersectEllipse(&far, &out, ellipse.get()), 0);

    // Lines reach ellipses through the entity dispatch as well.
    CLine line(-20, 0, 20, 0);
    CDot left(-30, 0, 0);
    ASSERT_EQ(line.IntersectEntity(&left, &out, ellipse.get()), 1);
    EXPECT_NEAR(out.m_dX, -10, 1e-9);
    ASSERT_EQ(ellipse->IntersectEntity(&left, &out, &line), 1);
    EXPECT_NEAR(out.m_dX, -10, 1e-9);

    // Two ellipses: the window search over the other's samples.
    auto tall = MakeEllipse(10, 5, 0, 2 * kPi, 0, 0, kPi / 2);
    const double s = std::sqrt(20.0);  // x^2/100 + y^2/25 = 1 and x^2/25 + y^2/100 = 1 meet at (s, s)
    CDot corner(s + 0.5, s, 0);
    ASSERT_EQ(ellipse->IntersectEntity(&corner, &out, tall.get()), 1);
    EXPECT_NEAR(out.m_dX, s, 0.002);
    EXPECT_NEAR(out.m_dY, s, 0.002);
    g_dPickTolerance = saved;
}

}  // namespace
