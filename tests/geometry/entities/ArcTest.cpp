/*
 * Exercises CArc, which holds a circular arc twice over: as centre, radius and angles in degrees,
 * and as stored start, middle and end dots. The setters fill both forms and return 0 for input
 * that defines no arc. Discretize appends the arc to a chain of dots, taking its direction from
 * the chain's end that it meets or, when none meets, from the arc's orientation. BuildPointArray
 * fills a separate cached point list, which some transforms carry along and others leave as it
 * was, so the order of calls matters in those tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "geometry/entities/Arc.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::Chain;
using geometry_test::LoadFailureCause;
using geometry_test::LoadObject;
using geometry_test::StoreObject;
using geometry_test::WithFirstSchema;

constexpr double kPi = std::numbers::pi;

// Centres the arc on the origin, with angles in degrees. Tests that need a clockwise arc set
// m_bClockwise afterwards; the same two angles then describe the other way round the circle.
CArc CounterClockwise(double radius, double start, double end) {
    return CArc(0, 0, 0, radius, start, end);
}

TEST(Arc, DefaultArc) {
    CArc arc;
    EXPECT_EQ(arc.GetType(), 2);
    EXPECT_EQ(arc.m_dRadius, 0);
    EXPECT_EQ(arc.m_dStartAngle, 0);
    EXPECT_EQ(arc.m_dEndAngle, 360);
    // The angles span a whole turn, yet the flag is 0, so the flag cannot be taken as derived from
    // the angles.
    EXPECT_EQ(arc.m_bFullCircle, 0);
    EXPECT_TRUE(arc.GetStartDot()->IsEqual(arc.m_pCenter));
    EXPECT_TRUE(arc.GetEndDot()->IsEqual(arc.m_pCenter));
}

TEST(Arc, ThroughThreePoints) {
    CDot a(1, 0, 0), b(0, 1, 0), c(-1, 0, 0);
    CArc arc;
    // The last argument picks an arc (0) or a whole circle (1). These points turn left on the unit
    // circle, so the arc runs counter-clockwise from 0 to 180 degrees with its middle at (0, 1).
    ASSERT_EQ(arc.SetBy3Points(&a, &b, &c, 0), 1);
    EXPECT_NEAR(arc.m_pCenter->m_dX, 0, 1e-12);
    EXPECT_NEAR(arc.m_pCenter->m_dY, 0, 1e-12);
    EXPECT_NEAR(arc.m_dRadius, 1, 1e-12);
    EXPECT_EQ(arc.m_bClockwise, 0);
    EXPECT_NEAR(arc.m_dStartAngle, 0, 1e-12);
    EXPECT_NEAR(arc.m_dEndAngle, 180, 1e-12);
    EXPECT_NEAR(arc.m_pMidDot->m_dY, 1, 1e-12);

    // Turning right gives a clockwise arc from p1 to p3.
    CArc right;
    ASSERT_EQ(right.SetBy3Points(&c, &b, &a, 0), 1);
    EXPECT_EQ(right.m_bClockwise, 1);
    EXPECT_NEAR(right.m_dStartAngle, 180, 1e-12);
    EXPECT_NEAR(right.m_pMidDot->m_dY, 1, 1e-12);

    CArc circle;
    // For a circle the turn of the points does not matter: the same right-turning points give a
    // counter-clockwise 0 to 360, and both ends move to the 0-degree point (1, 0), although the
    // first point given was (-1, 0).
    ASSERT_EQ(circle.SetBy3Points(&c, &b, &a, 1), 1);
    EXPECT_EQ(circle.m_bClockwise, 0);
    EXPECT_EQ(circle.m_bFullCircle, 1);
    EXPECT_EQ(circle.m_dEndAngle, 360);
    EXPECT_NEAR(circle.m_pStartDot->m_dX, 1, 1e-12);
    EXPECT_NEAR(circle.m_pEndDot->m_dX, 1, 1e-12);

    CDot d(2, 0, 0);
    CArc collinear;
    // No circle passes through three points on one line, nor is one fixed when two of the points
    // coincide.
    EXPECT_EQ(collinear.SetBy3Points(&a, &d, &c, 0), 0);
    EXPECT_EQ(collinear.SetBy3Points(&a, &a, &c, 0), 0);
}

TEST(Arc, FromEndsAndRadius) {
    CDot s(0, 0, 0), e(10, 0, 0);
    CArc arc;
    EXPECT_EQ(arc.SetByEndsRadius(&s, &e, 5), 0);  // exactly half the chord
    // The chord is 10 long, so the radius has to exceed 5. At 5.001 the centre sits sqrt(5.001 *
    // 5.001 - 25), about 0.1, above the chord, and the arc's middle is at about 0.1 - 5.001 =
    // -4.9.
    ASSERT_EQ(arc.SetByEndsRadius(&s, &e, 5.001), 1);
    EXPECT_EQ(arc.m_bClockwise, 0);
    EXPECT_GT(arc.m_pCenter->m_dY, 0);  // left of the chord
    EXPECT_NEAR(arc.m_pMidDot->m_dY, -arc.m_dRadius + arc.m_pCenter->m_dY, 1e-9);
    // The arc stays at most half a turn: its middle lies on the chord's right.
    EXPECT_LT(arc.m_pMidDot->m_dY, 0);

    CArc clockwise;
    // The sign of the radius gives the direction: a negative one turns clockwise and puts the
    // centre on the chord's right.
    ASSERT_EQ(clockwise.SetByEndsRadius(&s, &e, -5.001), 1);
    EXPECT_EQ(clockwise.m_bClockwise, 1);
    EXPECT_LT(clockwise.m_pCenter->m_dY, 0);
    EXPECT_GT(clockwise.m_pMidDot->m_dY, 0);

    // Without the check, half the chord gives the chord's midpoint as centre.
    CArc half;
    ASSERT_EQ(half.SetByEndsRadiusDir(&s, &e, 5, 0), 1);
    EXPECT_TRUE(half.m_pCenter->IsAt(5, 0));
    // Coinciding ends leave the chord without a direction, so this fails even though the radius
    // itself is not checked against the chord.
    EXPECT_EQ(half.SetByEndsRadiusDir(&s, &s, 5, 0), 0);
}

TEST(Arc, FromStartCentreEndAndSweep) {
    CDot start(10, 0, 0), centre(0, 0, 0), end(0, 20, 0);
    CArc arc;
    // The start fixes the radius at 10. The end, 20 away from the centre, supplies only its
    // direction, and an end on the centre has none, hence the 0 below.
    ASSERT_EQ(arc.SetByStartCenterEnd(&start, &centre, &end), 1);
    EXPECT_NEAR(arc.m_pEndDot->m_dY, 10, 1e-12);  // pulled onto the circle
    EXPECT_NEAR(arc.m_dEndAngle, 90, 1e-12);
    EXPECT_EQ(arc.SetByStartCenterEnd(&start, &centre, &centre, 1), 0);

    CArc swept;
    // A negative sweep turns clockwise; 0 - 90 = -90 is stored as 270.
    ASSERT_EQ(swept.SetByStartCenterSweep(&start, &centre, -90), 1);
    EXPECT_EQ(swept.m_bClockwise, 1);
    EXPECT_NEAR(swept.m_dEndAngle, 270, 1e-9);
    EXPECT_EQ(swept.SetByStartCenterSweep(&start, &centre, 0), 0);

    CArc whole;
    ASSERT_EQ(whole.SetByStartCenterSweep(&start, &centre, 360), 1);
    // A full turn keeps its end at start + 360. Wrapped back into one turn it would equal the
    // start and be indistinguishable from an empty sweep.
    EXPECT_EQ(whole.m_dEndAngle, whole.m_dStartAngle + 360);
    EXPECT_EQ(whole.m_bFullCircle, 1);
    CArc wholeBack;
    ASSERT_EQ(wholeBack.SetByStartCenterSweep(&start, &centre, -360), 1);
    EXPECT_EQ(wholeBack.m_bFullCircle, 1);
    EXPECT_EQ(wholeBack.m_bClockwise, 1);
}

TEST(Arc, FromCentreAndAnglesAndCircles) {
    CDot centre(1, 2, 3);
    CArc arc;
    // The start is at 90 degrees, so it lies at (1, 2 + 2) = (1, 4) and takes its z from the
    // centre.
    ASSERT_EQ(arc.SetByCenterRadiusAngles(&centre, 2, 90, 180), 1);
    EXPECT_NEAR(arc.m_pStartDot->m_dX, 1, 1e-12);
    EXPECT_NEAR(arc.m_pStartDot->m_dY, 4, 1e-12);
    EXPECT_EQ(arc.m_pStartDot->m_dZ, 3);
    EXPECT_EQ(arc.m_bFullCircle, 0);
    EXPECT_EQ(arc.SetByCenterRadiusAngles(&centre, 0, 0, 90), 0);

    CArc circle;
    ASSERT_EQ(circle.SetCircle(&centre, 3), 1);
    EXPECT_EQ(circle.m_bFullCircle, 1);
    EXPECT_NEAR(circle.m_pMidDot->m_dX, -2, 1e-12);
    EXPECT_EQ(circle.SetCircle(&centre, 0), 0);
    CDot on(1, 7, 0);
    // The radius is measured in the xy plane: 7 - 2 = 5, although the two dots also differ by 3 in
    // z.
    ASSERT_EQ(circle.SetCircleThroughPoint(&on, &centre), 1);
    EXPECT_NEAR(circle.m_dRadius, 5, 1e-12);
    EXPECT_NEAR(circle.m_pStartDot->m_dX, 6, 1e-12);  // the 0-degree point replaces it
    EXPECT_EQ(circle.SetCircleThroughPoint(&centre, &centre), 0);
}

TEST(Arc, DiscretizeSamplesAtMostOneAndAHalfDegrees) {
    CArc arc = CounterClockwise(100, 0, 90);
    Chain chain;
    arc.Discretize(10, &chain.dots);
    // A step of 10 on an arc about 157 long would need only some 16 chords. The limit of 1.5
    // degrees per chord wins: 90 / 1.5 = 60 chords, hence 61 dots.
    ASSERT_EQ(chain.dots.GetSize(), 61);
    EXPECT_TRUE(chain.dots[0]->IsNear(arc.GetStartDot()));
    EXPECT_TRUE(chain.dots[60]->IsNear(arc.GetEndDot()));

    // A step that is zero or negative cannot divide the arc, so only its two ends are added.
    for (const double step : {0.0, -1.0}) {
        Chain ends;
        arc.Discretize(step, &ends.dots);
        EXPECT_EQ(ends.dots.GetSize(), 2);
    }
}

TEST(Arc, DiscretizeStartsAndEndsOnTheStoredDots) {
    // The setter keeps the given ends; the angles give them back only to rounding.
    CDot start(0, 0, 0);
    CDot end(10, 0, 0);
    CArc arc;
    ASSERT_EQ(arc.SetByEndsRadiusDir(&start, &end, 5, 0), 1);
    Chain chain;
    arc.Discretize(1, &chain.dots);
    ASSERT_GE(chain.dots.GetSize(), 3);
    // The comparison is exact because recomputing this end from the centre (5, 0) at 180 degrees
    // would leave y at about 6e-16, as the sine of a rounded pi is not 0.
    EXPECT_EQ(chain.dots[0]->m_dX, 0.0);
    EXPECT_EQ(chain.dots[0]->m_dY, 0.0);
    EXPECT_EQ(chain.dots[chain.dots.GetSize() - 1]->m_dX, 10.0);
    EXPECT_EQ(chain.dots[chain.dots.GetSize() - 1]->m_dY, 0.0);
}

TEST(Arc, DiscretizeJoinsTheChain) {
    CArc arc = CounterClockwise(10, 0, 90);  // (10, 0) -> (0, 10)
    {
        Chain chain;
        chain.dots.Add(new CDot(20, 20, 0));
        chain.dots.Add(new CDot(0.0005, 10, 0));  // meets the arc's end
        arc.Discretize(100, &chain.dots);
        // The chain's last dot is 0.0005 from the arc's end, near enough to join. The arc is
        // therefore walked from its end, and the shared dot is not added again: 60 dots instead of
        // 61, the first of them at 88.5 degrees.
        ASSERT_EQ(chain.dots.GetSize(), 2 + 60);
        EXPECT_NEAR(chain.dots[2]->m_dX, 10 * std::cos(88.5 * kPi / 180), 1e-9);
        EXPECT_TRUE(chain.dots[chain.dots.GetSize() - 1]->IsAt(10, 0));
    }
    {
        Chain chain;
        chain.dots.Add(new CDot(10, 0, 0));  // the chain's first point meets the arc's start
        chain.dots.Add(new CDot(30, 0, 0));
        arc.Discretize(100, &chain.dots);
        // Dots are only appended, so when the chain's first dot is the one that meets, the chain
        // is reversed beforehand to bring that dot to the back.
        EXPECT_TRUE(chain.dots[0]->IsAt(30, 0));
        EXPECT_TRUE(chain.dots[1]->IsAt(10, 0));
        EXPECT_EQ(chain.dots.GetSize(), 2 + 60);
    }
    {
        Chain chain;
        CArc backwards = CounterClockwise(10, 0, 90);
        // On an empty chain there is nothing to join, so the orientation alone decides; 0 walks
        // from the end (0, 10) to the start.
        backwards.m_nOrientation = 0;
        backwards.Discretize(100, &chain.dots);
        EXPECT_NEAR(chain.dots[0]->m_dY, 10, 1e-12);
    }
}

TEST(Arc, DiscretizeJoinsEitherEndInEitherOrientation) {
    // (10, 0) -> (0, 10) in 60 chords; sample i is at 1.5 i degrees.
    using Points = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        int orientation;
        Points chain;
        Points kept;   // the chain's own points afterwards, in their order
        int from, to;  // the samples appended, in order
    };
    const Case cases[] = {
        {"empty", 1, {}, {}, 0, 60},
        {"empty, backwards", 0, {}, {}, 60, 0},
        {"last meets the start", 1, {{20, 20}, {10.0005, 0}}, {{20, 20}, {10.0005, 0}}, 1, 60},
        {"last meets the end", 1, {{20, 20}, {0, 10.0005}}, {{20, 20}, {0, 10.0005}}, 59, 0},
        {"backwards, last meets the end", 0, {{20, 20}, {0, 10.0005}}, {{20, 20}, {0, 10.0005}}, 59, 0},
        {"backwards, last meets the start", 0, {{20, 20}, {10.0005, 0}}, {{20, 20}, {10.0005, 0}}, 1, 60},
        {"first meets the start", 1, {{10, 0.0005}, {30, 0}}, {{30, 0}, {10, 0.0005}}, 1, 60},
        {"backwards, first meets the end", 0, {{0, 10.0005}, {30, 30}}, {{30, 30}, {0, 10.0005}}, 59, 0},
        {"nothing meets", 1, {{20, 20}, {30, 30}}, {{20, 20}, {30, 30}}, 0, 60},
        {"backwards, nothing meets", 0, {{20, 20}, {30, 30}}, {{20, 20}, {30, 30}}, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArc arc = CounterClockwise(10, 0, 90);
        arc.m_nOrientation = c.orientation;
        Chain chain;
        for (const auto& [x, y] : c.chain) {
            chain.Add(x, y);
        }
        arc.Discretize(100, &chain.dots);
        const int step = c.to >= c.from ? 1 : -1;
        // Counts the samples with both limits included: from 59 down to 0 is (0 - 59) * -1 + 1 =
        // 60.
        const size_t appended = static_cast<size_t>((c.to - c.from) * step + 1);
        const Points points = chain.Points();
        ASSERT_EQ(points.size(), c.kept.size() + appended);
        // The count the curve's chain is made room for: one dot less where the chain's end joins.
        const bool joins = c.from == 1 || c.from == 59;
        EXPECT_EQ(static_cast<INT_PTR>(appended), arc.JoinedDotCount(100) + (joins ? 0 : 1));
        for (size_t k = 0; k < c.kept.size(); ++k) {
            // The kept dots must match exactly: a chain dot at 10.0005 stays there and is not
            // pulled onto the arc.
            EXPECT_EQ(points[k], c.kept[k]) << k;
        }
        for (size_t j = 0; j < appended; ++j) {
            const double angle = (c.from + static_cast<int>(j) * step) * 1.5 * kPi / 180;
            EXPECT_NEAR(points[c.kept.size() + j].first, 10 * std::cos(angle), 1e-9) << j;
            EXPECT_NEAR(points[c.kept.size() + j].second, 10 * std::sin(angle), 1e-9) << j;
        }
    }
}

TEST(Arc, DiscretizeGivesExactPointsWhenItsAnglesComeAgain) {
    // Each chord point is the centre plus the radius times the cosine and sine of its own angle,
    // bit for bit, whether the angle is met for the first time, again after thousands of others,
    // or on another thread.
    struct Case {
        double cx, cy, radius, start, end;
    };
    const Case cases[] = {
        {0, 0, 10, 0, 90},      {5, -3, 4, 0, 360},        {5, -3, 4, 0, 360},  // a second hole alike
        {1e4, 2e4, 3, 30, 230}, {-7, 8, 3, 30, 230},       {0, 0, 0.5, 350, 10},
        {0, 0, 250, -45, 45},   {2, 2, 6, 7200.3, 7290.3},
    };
    // The assertion on the dot count returns from this lambda only, so a failing case does not
    // stop the ones after it.
    auto check = [](const Case& c) {
        CArc arc(c.cx, c.cy, 0, c.radius, c.start, c.end);
        arc.m_nOrientation = 1;
        Chain chain;
        arc.Discretize(0.1, &chain.dots);
        const INT_PTR n = chain.dots.GetSize() - 1;
        ASSERT_GE(n, 2);
        // An end below the start passes through 0: 350 to 10 is treated as 350 to 370, a sweep of
        // 20 degrees.
        const double end = c.end < c.start ? c.end + 360.0 : c.end;
        // The chord angle comes from the number of dots produced, so the check does not repeat the
        // rule that chose the number. The order of the operations below matters, since another
        // order could round differently and break the bitwise match.
        const double delta = (end - c.start) / static_cast<double>(n);
        // The first and last dots are skipped because they come from the stored ends, not from an
        // angle.
        for (INT_PTR i = 1; i < n; ++i) {
            const double radians = (c.start + static_cast<double>(i) * delta) * kPi / 180.0;
            EXPECT_EQ(chain.dots[i]->m_dX, c.cx + c.radius * std::cos(radians)) << i;
            EXPECT_EQ(chain.dots[i]->m_dY, c.cy + c.radius * std::sin(radians)) << i;
        }
    };
    // The second round repeats the same angles after all the others have been used, which would
    // expose a result altered by being remembered.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << ", start " << c.start << ", r " << c.radius);
            check(c);
        }
        // Thousands of other angles in between.
        for (int k = 0; k < 300; ++k) {
            // Each arc sweeps 100 degrees in chords of at most 1.5, so it has at least 67 chords,
            // and the changing start keeps the angles varied.
            CArc other(0, 0, 0, 1 + k % 7, k * 1.234567, k * 1.234567 + 100);
            Chain chain;
            other.Discretize(0.05, &chain.dots);
        }
    }
    // A new thread begins without any per-thread state the first one has built up. Joining at once
    // keeps the captured locals alive while it runs.
    std::thread([&] {
        for (const Case& c : cases) {
            check(c);
        }
    }).join();
}

TEST(Arc, PointListOneSegmentPerDegreeAtLeastTen) {
    struct Case {
        double start, end;
        int clockwise;
        INT_PTR points;
    };
    // The sweep is cut to whole degrees, with a floor of ten segments, plus one closing point: 5
    // gives 10 + 1, 90.7 gives 90 + 1, 350 to 10 gives 20 + 1, and clockwise 90 to 0 gives 90 + 1.
    const Case cases[] = {{0, 5, 0, 11}, {0, 90.7, 0, 91}, {350, 10, 0, 21}, {90, 0, 1, 91}};
    for (const Case& c : cases) {
        CArc arc = CounterClockwise(10, c.start, c.end);
        arc.m_bClockwise = c.clockwise;
        arc.BuildPointArray();
        ASSERT_EQ(arc.m_Points.GetSize(), c.points) << c.start << " " << c.end;
        EXPECT_TRUE(arc.m_Points[0]->IsNear(arc.GetStartDot()));
        EXPECT_TRUE(arc.m_Points[c.points - 1]->IsNear(arc.GetEndDot()));
        EXPECT_EQ(arc.m_bExtentsValid, 1);
    }
}

TEST(Arc, PointOnIsExactOnTheRadius) {
    CArc circle = CounterClockwise(1, 0, 360);
    EXPECT_EQ(circle.IsPointOn(1, 0), 1);
    EXPECT_EQ(circle.IsPointOn(0, -1), 1);
    // IsPointOn allows no deviation in the radius, while IsIntersectionOn accepts 1e-12 and
    // refuses 1e-8. Computed points carry rounding, so they need the second test.
    EXPECT_EQ(circle.IsPointOn(1 + 1e-12, 0), 0);
    EXPECT_EQ(circle.IsIntersectionOn(1 + 1e-12, 0), 1);
    EXPECT_EQ(circle.IsIntersectionOn(1 + 1e-8, 0), 0);

    CArc wrapping = CounterClockwise(1, 300, 60);
    EXPECT_EQ(wrapping.IsPointOn(1, 0), 1);
    EXPECT_EQ(wrapping.IsPointOn(-1, 0), 0);
    CArc clockwise = CounterClockwise(1, 90, 0);
    clockwise.m_bClockwise = 1;
    EXPECT_EQ(clockwise.IsPointOn(1, 0), 1);
    EXPECT_EQ(clockwise.IsPointOn(-1, 0), 0);
    CArc clockwiseWrapping = CounterClockwise(1, 0, 90);  // clockwise from 0 down to 90
    clockwiseWrapping.m_bClockwise = 1;
    EXPECT_EQ(clockwiseWrapping.IsPointOn(-1, 0), 1);
    // The point lies on the circle at about 53 degrees, inside the quarter that the clockwise run
    // from 360 down to 90 leaves out.
    EXPECT_EQ(clockwiseWrapping.IsPointOn(0.6, 0.8), 0);
}

TEST(Arc, Extents) {
    // The arc crosses 90 degrees, so the top is the full radius, exactly 1. The other three sides
    // come from the ends at 45 and 135 degrees.
    const CBox3D box = CounterClockwise(1, 45, 135).GetExtents();
    EXPECT_NEAR(box.m_dMinX, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(box.m_dMaxX, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(box.m_dMinY, std::sqrt(0.5), 1e-12);
    EXPECT_EQ(box.m_dMaxY, 1);

    CArc clockwise = CounterClockwise(1, 45, 135);
    clockwise.m_bClockwise = 1;  // the long way round, through 0, 270 and 180
    const CBox3D around = clockwise.GetExtents();
    EXPECT_EQ(around.m_dMaxX, 1);
    EXPECT_EQ(around.m_dMinY, -1);
    EXPECT_EQ(around.m_dMinX, -1);
    EXPECT_NEAR(around.m_dMaxY, std::sqrt(0.5), 1e-12);

    const CBox3D full = CounterClockwise(2, 0, 360).GetExtents();
    EXPECT_EQ(full.m_dMinX, -2);
    EXPECT_EQ(full.m_dMaxY, 2);
}

TEST(Arc, ProjectionNearestAndTangent) {
    CArc arc = CounterClockwise(5, 0, 180);
    CDot p(3, 4, 0), q(0, 0, 0), out;
    // A radius that rounding puts off the circle still projects.
    CDot odd(0.1 + 0.2, 0.7, 0);
    EXPECT_EQ(arc.Project(&odd, &out), 1);
    EXPECT_NEAR(out.DistanceTo(arc.m_pCenter), 5, 1e-12);
    EXPECT_EQ(arc.Project(&p, &out), 1);
    EXPECT_NEAR(out.m_dX, 3, 1e-12);
    EXPECT_NEAR(out.m_dY, 4, 1e-12);

    CDot below(0, -10, 0);
    CDot right(10, 0, 0);
    CDot untouched(9, 9, 9);
    // The line through the centre and the dot meets the circle at two places. When neither is on
    // the arc, the call returns 0 and leaves the output dot as it was.
    EXPECT_EQ(CounterClockwise(5, 30, 150).Project(&right, &untouched),
              0);  // (5, 0) and (-5, 0) are off the arc
    EXPECT_EQ(untouched.m_dX, 9);

    // The crossing at (0, -5) is off this upper half, so the opposite one is taken. The ends come
    // into play only when neither crossing lies on the arc.
    arc.GetNearestPoint(&below, &out);  // the candidate (0, 5) lies on the arc
    EXPECT_NEAR(out.m_dY, 5, 1e-12);
    CArc upperRight = CounterClockwise(5, 10, 80);
    CDot lowerLeft(-10, -1, 0);
    upperRight.GetNearestPoint(&lowerLeft, &out);  // no candidate: the nearer end
    EXPECT_TRUE(out.IsNear(upperRight.GetEndDot()));
    EXPECT_EQ(arc.Project(&q, &out), 1);  // on the centre: the start dot
    EXPECT_TRUE(out.IsNear(arc.GetStartDot()));

    CArc circle = CounterClockwise(5, 0, 360);
    CDot outside(10, 0, 0), guess(0, 10, 0), tangent;
    tangent.CopyFrom(&guess);
    // The output dot is also an input: its value on entry chooses between the two tangent points.
    // With radius 5 and distance 10 they lie at plus and minus 60 degrees, x = 2.5, and the guess
    // above the axis selects the upper one. A dot inside the circle has no tangent.
    ASSERT_EQ(circle.TangentPoint(&outside, &tangent), 1);
    EXPECT_NEAR(tangent.m_dX, 2.5, 1e-9);
    EXPECT_NEAR(tangent.m_dY, 5 * std::sqrt(3.0) / 2, 1e-9);
    CDot inside(1, 0, 0);
    EXPECT_EQ(circle.TangentPoint(&inside, &tangent), 0);
}

TEST(Arc, Transforms) {
    CArc arc(1, 1, 0, 2, 0, 90);
    arc.BuildPointArray();
    const INT_PTR count = arc.m_Points.GetSize();
    const double firstX = arc.m_Points[0]->m_dX;
    const double boxMaxX = arc.m_box.m_dMaxX;

    CDot origin(0, 0, 0);
    arc.Scale(&origin, 2);
    EXPECT_EQ(arc.m_dRadius, 4);
    EXPECT_TRUE(arc.m_pCenter->IsAt(2, 2));
    EXPECT_NEAR(arc.m_pStartDot->m_dX, 6, 1e-12);
    // Scale leaves the point list and the extents untouched.
    EXPECT_EQ(arc.m_Points.GetSize(), count);
    EXPECT_EQ(arc.m_Points[0]->m_dX, firstX);
    EXPECT_EQ(arc.m_box.m_dMaxX, boxMaxX);
    // A factor of 0 is ignored, since it would collapse the arc to a point.
    arc.Scale(&origin, 0);
    EXPECT_EQ(arc.m_dRadius, 4);

    CArc turned(1, 1, 0, 2, 0, 90);
    turned.BuildPointArray();
    CDot centre(1, 1, 0);
    // Rotate takes radians while the stored angles are in degrees, so pi / 2 adds 90 to both.
    turned.Rotate(&centre, kPi / 2);
    // The extents follow the angles; the cached point list keeps the old quarter.
    const CBox3D turnedBox = turned.GetExtents();
    EXPECT_NEAR(turnedBox.m_dMinX, -1, 1e-12);
    EXPECT_NEAR(turnedBox.m_dMaxX, 1, 1e-12);
    EXPECT_NEAR(turnedBox.m_dMaxY, 3, 1e-12);
    EXPECT_NEAR(turned.m_Points[0]->m_dX, 3, 1e-12);
    EXPECT_NEAR(turned.m_dStartAngle, 90, 1e-12);
    EXPECT_NEAR(turned.m_dEndAngle, 180, 1e-12);
    EXPECT_TRUE(turned.m_pCenter->IsAt(1, 1));
    EXPECT_EQ(turned.m_dRadius, 2);
    EXPECT_NEAR(turned.m_pEndDot->m_dX, -1, 1e-12);

    CArc mirrored(0, 2, 0, 1, 0, 90);  // (1, 2) -> (0, 3), counter-clockwise
    CDot a(0, 0, 0), b(1, 0, 0);
    // Reflection in the x axis negates the angles, so the end goes from 90 to -90, kept as 270,
    // and the direction flips. The 91 points show that Mirror builds the point list itself, unlike
    // Scale and Rotate.
    mirrored.Mirror(&a, &b);
    EXPECT_EQ(mirrored.m_bClockwise, 1);
    EXPECT_TRUE(mirrored.m_pCenter->IsAt(0, -2));
    EXPECT_NEAR(mirrored.m_dStartAngle, 0, 1e-12);
    EXPECT_NEAR(mirrored.m_dEndAngle, 270, 1e-12);
    EXPECT_EQ(mirrored.m_Points.GetSize(), 91);
    EXPECT_NEAR(mirrored.GetExtents().m_dMinY, -3, 1e-12);

    CArc moved(0, 0, 0, 1, 0, 90);
    moved.BuildPointArray();
    // A move carries the cached points along: the first goes from (1, 0) to (2, 2) without a
    // rebuild.
    moved.Move(1, 2, 3);
    EXPECT_TRUE(moved.m_pCenter->IsAt(1, 2));
    EXPECT_TRUE(moved.m_Points[0]->IsAt(2, 2));
    EXPECT_EQ(moved.m_pMidDot->m_dZ, 3);

    CArc offset = CounterClockwise(5, 0, 90);
    CDot outside(10, 0, 0), inside(1, 0, 0);
    // The dot only tells the side: outside grows the radius, 5 + 1 = 6, and inside shrinks it, 6 -
    // 2 = 4. Shrinking by 4 more would leave radius 0, so it is refused.
    EXPECT_EQ(offset.Offset(1, &outside), 1);
    EXPECT_EQ(offset.m_dRadius, 6);
    EXPECT_EQ(offset.Offset(2, &inside), 1);
    EXPECT_EQ(offset.m_dRadius, 4);
    EXPECT_EQ(offset.Offset(4, &inside), 0);
}

TEST(Arc, CopiesAndComparisons) {
    CArc source(1, 2, 0, 3, 10, 200);
    source.m_bClockwise = 1;
    const CArc copy(source);
    EXPECT_EQ(copy.IsEqual(&source), 1);
    EXPECT_EQ(copy.m_bClockwise, 1);
    // The copy has its own centre dot, so changing or destroying one arc does not affect the
    // other.
    EXPECT_NE(copy.m_pCenter, source.m_pCenter);
    CArc other(1.0005, 2, 0, 3, 10, 201);
    EXPECT_EQ(copy.IsEqual(&other), 0);
    // The circles match within a tolerance that covers the 0.0005 shift of the centre; the angles
    // and direction play no part.
    EXPECT_EQ(copy.IsSameCircle(&other), 1);
    EXPECT_EQ(copy.IsEqual(nullptr), 0);

    CArc moved;
    source.CopyMoved(&moved, 1, 0, 0);
    EXPECT_TRUE(moved.m_pCenter->IsAt(2, 2));
}

TEST(Arc, ArchiveRoundTrip) {
    CArc arc(1, 2, 3, 4, 30, 120);
    arc.m_bClockwise = 1;
    // Changing the direction moves the middle to the other side of the circle, so the dot is
    // recomputed before storing: clockwise from 30 to 120 is 270 degrees, with the middle at 30 -
    // 135 = -105.
    arc.CalcMidDot();
    const auto bytes = StoreObject(&arc);
    const auto loaded = LoadObject<CArc>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_dRadius, 4);
    EXPECT_EQ(loaded->m_dStartAngle, 30);
    EXPECT_EQ(loaded->m_dEndAngle, 120);
    EXPECT_EQ(loaded->m_bClockwise, 1);
    EXPECT_EQ(loaded->m_bFullCircle, 0);
    EXPECT_TRUE(loaded->m_pCenter->IsAt(1, 2));
    EXPECT_EQ(loaded->m_pCenter->m_dZ, 3);
    EXPECT_TRUE(loaded->m_pMidDot->IsAt(arc.m_pMidDot->m_dX, arc.m_pMidDot->m_dY));
    EXPECT_EQ(loaded->GetType(), 2);
    // An archive carrying another schema number has to be rejected, not read with the wrong
    // layout.
    EXPECT_EQ(LoadFailureCause<CArc>(WithFirstSchema(bytes, 7)), CArchiveException::badSchema);
}

}  // namespace
