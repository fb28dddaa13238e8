/*
 * Runs the functions that thin, clean, collapse, smooth and resample chains of dots on small
 * hand-made chains, and compares the coordinates that come back. Most tests wrap their input in
 * DotList, let the function change the array in place and read it back through Get. Tests that
 * work on a curve's own vertices fill it with SetChain or BuildCurve instead. Results made of
 * input points are compared exactly, while computed points such as intersections go through
 * ExpectNear. The CurveTest fixture supplies the settings, whose length and angle limits must be
 * set before a collapse is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "geometry/polyline/DotChain.h"
#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using curve_test::BuildCurve;
using curve_test::CurveTest;
using curve_test::Points;
using curve_test::SetChain;
using curve_test::Vertices;

constexpr double kPi = std::numbers::pi;

// A list of dots owned for the test.
struct DotList {
    // Holds raw pointers. A function under test may replace them, and whatever the array holds at
    // the end is deleted by the destructor.
    CDotArray dots;
    explicit DotList(const Points& points) {
        for (const auto& [x, y] : points) {
            // Every input dot gets z 5 as a marker, so a test can tell a kept or copied dot (5)
            // from one newly made at z 0.
            dots.Add(new CDot(x, y, 5));
        }
    }
    // A copy would hold the same pointers, and both destructors would delete them.
    DotList(const DotList&) = delete;
    DotList& operator=(const DotList&) = delete;
    ~DotList() { DeleteDots(dots); }
    Points Get() const {
        Points points;
        for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
            points.emplace_back(dots[i]->m_dX, dots[i]->m_dY);
        }
        return points;
    }
};

void ExpectNear(const Points& actual, const Points& expected, double tol = 1e-9) {
    // A failed ASSERT leaves this helper but not the calling test. It is needed here because the
    // loop indexes both lists by the size of actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, tol) << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, tol) << i;
    }
}

TEST(SimplifyDots, ShortListsAndPointlessParameters) {
    DotList one({{1, 1}});
    // A single dot is refused with false and stays untouched, as its z of 5 shows.
    EXPECT_FALSE(SimplifyDots(one.dots, 6, 1, 0.5, 0));
    EXPECT_EQ(one.dots[0]->m_dZ, 5);

    DotList two({{0, 0}, {0.001, 0}});
    // The points lie 0.001 apart, far below the tolerance of 0.5, yet both survive because they
    // are the ends.
    EXPECT_TRUE(SimplifyDots(two.dots, 6, 1, 0.5, 0));
    EXPECT_EQ(two.Get(), Points({{0, 0}, {0.001, 0}}));
    // The points are new, at z 0.
    EXPECT_EQ(two.dots[1]->m_dZ, 0);

    const Points bumpy = {{0, 0}, {1, 0.1}, {2, -0.1}, {3, 0.05}, {4, 0}};
    for (int method = 0; method <= 7; ++method) {
        SCOPED_TRACE(method);
        DotList list(bumpy);
        // Tolerance 0 and n 0 leave nothing to do.
        EXPECT_TRUE(SimplifyDots(list.dots, method, 0, 0, 0));
        EXPECT_EQ(list.Get(), bumpy);
    }
}

TEST(SimplifyDots, EveryMethodKeepsTheEndsAndDropsNoise) {
    Points line;
    for (int i = 0; i < 100; ++i) {
        // The points lie on y = x / 2, about 0.56 apart, from (0, 0) to (49.5, 24.75). Multiples
        // of 0.5 and 0.25 are exact in binary, so the ends can be compared with EXPECT_EQ.
        line.emplace_back(i * 0.5, 0.25 * i);
    }
    struct Case {
        int method;
        int n;
        double tolerance;
        double tolerance2;
    };
    const Case cases[] = {{0, 3, 0, 0},      {1, 0, 1.0, 0},    {2, 2, 0.005, 0}, {3, 0, 0.005, 0},
                          {4, 0, 0.005, 10}, {5, 10, 0.005, 0}, {6, 1, 0.005, 0}, {7, 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        DotList list(line);
        ASSERT_TRUE(SimplifyDots(list.dots, c.method, c.n, c.tolerance, c.tolerance2));
        const Points result = list.Get();
        // front() and back() below need a result that is not empty.
        ASSERT_GE(result.size(), 2u);
        EXPECT_LT(result.size(), line.size());
        EXPECT_EQ(result.front(), line.front());
        EXPECT_EQ(result.back(), line.back());
    }
    // Douglas-Peucker on collinear points keeps only the ends.
    DotList list(line);
    SimplifyDots(list.dots, 6, 1, 0.005, 0);
    EXPECT_EQ(list.Get(), Points({line.front(), line.back()}));
    // The list is already down to its two ends here, so this call checks only that the static
    // member also accepts two dots.
    EXPECT_TRUE(CCompoundCurve::SimplifyDots(list.dots, 6, 1, 0.005, 0));
}

TEST(RemoveBacktracks, DropsNearDuplicatesAndPointsOnTheWay) {
    struct Case {
        const char* name;
        Points in;
        Points out;
    };
    // The near duplicate and the closing point are each off by about 0.00094. In "backtrack" the
    // dropped dot is the last one, so an open chain may end at a different point than it was
    // given.
    const Case cases[] = {
        {"near duplicate", {{0, 0}, {5, 5}, {5.0005, 5.0008}, {10, 0}}, {{0, 0}, {5, 5}, {10, 0}}},
        {"on the way", {{0, 0}, {5, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
        {"backtrack", {{0, 0}, {10, 0}, {5, 0}}, {{0, 0}, {10, 0}}},
        {"turn kept", {{0, 0}, {5, 0}, {5, 5}}, {{0, 0}, {5, 0}, {5, 5}}},
        {"closing point snapped",
         {{0, 0}, {10, 0}, {10, 10}, {0.0008, -0.0005}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {"one point", {{3, 3}}, {{3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DotList list(c.in);
        CCompoundCurve::RemoveBacktracks(list.dots);
        EXPECT_EQ(list.Get(), c.out);
    }
    // Kept points are copies with their z.
    DotList list({{0, 0}, {5, 0}, {5, 5}});
    CCompoundCurve::RemoveBacktracks(list.dots);
    EXPECT_EQ(list.dots[1]->m_dZ, 5);
}

TEST(RemoveBacktracks, ASettledChainIsLeftAsItIsByASecondRun) {
    Points circle;
    // 240 steps of 1.5 degrees make the full 360, so the chain has 241 points. Its chords are
    // about 0.08 long and turn by only 1.5 degrees, yet no vertex may be taken as lying on the
    // way.
    for (int k = 0; k <= 240; ++k) {
        circle.emplace_back(3 * std::cos(k * 1.5 * kPi / 180), 3 * std::sin(k * 1.5 * kPi / 180));
    }
    // Its last point, a rounding away from the first, is snapped onto it.
    Points snapped = circle;
    snapped.back() = snapped.front();
    struct Case {
        const char* name;
        Points in;
        // The value the first run must return. True promises that a second run changes nothing;
        // after false, only the chain left by two runs is checked.
        bool settled;
        Points afterTwo;
    };
    const Case cases[] = {
        {"corners only", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"chords of a circle", circle, true, snapped},
        {"on the way", {{0, 0}, {5, 0}, {10, 0}, {10, 5}}, false, {{0, 0}, {10, 0}, {10, 5}}},
        // The closing snap puts the last point on the line of the two before it.
        {"closing snap makes a run",
         {{0, 0}, {10, 0}, {10, 10}, {0.5, 0.5}, {0.0008, -0.0005}},
         false,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DotList list(c.in);
        EXPECT_EQ(CCompoundCurve::RemoveBacktracks(list.dots), c.settled);
        // Both the pointers and copies of the values are taken between the runs, so a replaced dot
        // and a dot changed in place are both noticed.
        std::vector<CDot*> dots;
        std::vector<CDot> values;
        for (INT_PTR i = 0; i < list.dots.GetSize(); ++i) {
            dots.push_back(list.dots[i]);
            values.push_back(*list.dots[i]);
        }
        const bool again = CCompoundCurve::RemoveBacktracks(list.dots);
        if (c.settled) {
            // The same dots with the same bits.
            EXPECT_TRUE(again);
            ASSERT_EQ(list.dots.GetSize(), static_cast<INT_PTR>(dots.size()));
            for (size_t i = 0; i < dots.size(); ++i) {
                EXPECT_EQ(list.dots[static_cast<INT_PTR>(i)], dots[i]) << i;
                // Compares the three doubles that start at m_dX, so CDot has to keep its
                // coordinates side by side. Unlike ==, this also tells -0.0 from 0.0.
                EXPECT_EQ(std::memcmp(&list.dots[static_cast<INT_PTR>(i)]->m_dX, &values[i].m_dX,
                                      3 * sizeof(double)),
                          0)
                    << i;
            }
        }
        EXPECT_EQ(list.Get(), c.afterTwo);
    }
}

TEST_F(CurveTest, ADotTheClosingSnapLeavesOnTheWayGoes) {
    // The last end is 0.15 from the first: the closing snap moves it there, which puts (0.1, 0.1) on
    // the way from (10, 10) to the start.
    const auto curve = BuildCurve({new CLine(0, 0, 10, 0), new CLine(10, 0, 10, 10),
                                   new CLine(10, 10, 0.1, 0.1), new CLine(0.1, 0.1, 0.15, 0)});
    ASSERT_EQ(curve->m_bClosed, 1);
    const Points chain = Vertices(*curve);
    // Five vertices went in. Without (0.1, 0.1) there remain the start, two corners and the
    // closing point.
    EXPECT_EQ(chain.size(), 4u);
    for (const auto& point : chain) {
        EXPECT_NE(point, std::make_pair(0.1, 0.1));
    }
}

TEST_F(CurveTest, CollapseShortSegmentsRestoresAChamferedCorner) {
    settings.m_dSmallDis = 0.5;
    settings.m_dLargeAngle = 30;
    CCompoundCurve curve;
    curve.m_bClosed = 1;
    // The chamfer from (39.8, 0) to (40, 0.2) is about 0.28 long, under the limit of 0.5, and
    // turns 45 degrees at each end, over the limit of 30. Its neighbours, extended along y = 0 and
    // x = 40, meet at (40, 0), which replaces both of its ends.
    DotList list({{0, 0}, {39.8, 0}, {40, 0.2}, {40, 20}, {0, 20}, {0, 0}});
    EXPECT_EQ(curve.CollapseShortSegments(list.dots), 1);
    ExpectNear(list.Get(), {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}});

    // Gentle turns stay, whatever the segment length.
    DotList gentle({{0, 0}, {10, 0}, {10.3, 0.02}, {20, 0.5}});
    curve.m_bClosed = 0;
    curve.CollapseShortSegments(gentle.dots);
    EXPECT_EQ(gentle.dots.GetSize(), 4);

    DotList one({{0, 0}});
    EXPECT_EQ(curve.CollapseShortSegments(one.dots), 0);
}

TEST_F(CurveTest, CollapseShortSegmentsTakesTheMiddleOfAStepOrATurnBack) {
    settings.m_dSmallDis = 0.5;
    settings.m_dLargeAngle = 30;
    CCompoundCurve curve;
    // A step: two opposite right-angle turns, which nearly cancel: the middle of the short
    // segment.
    DotList step({{0, 0}, {10, 0}, {10, 0.3}, {20, 0.3}});
    curve.CollapseShortSegments(step.dots);
    ExpectNear(step.Get(), {{0, 0}, {10, 0.15}, {20, 0.3}});
    // A turn back: two right-angle turns the same way.
    DotList back({{0, 0}, {10, 0}, {10, 0.3}, {0, 0.3}});
    curve.CollapseShortSegments(back.dots);
    ExpectNear(back.Get(), {{0, 0}, {10, 0.15}, {0, 0.3}});
}

TEST_F(CurveTest, CollapseOwnShortSegmentsWorksOnTheVertexChain) {
    settings.m_dLargeAngle = 30;
    CCompoundCurve curve;
    SetChain(curve, {{0, 0}, {39.8, 0}, {40, 0.2}, {40, 20}, {0, 20}, {0, 0}});
    // The length limit comes in as the argument, so the test sets only the angle in the settings.
    EXPECT_EQ(curve.CollapseOwnShortSegments(0.5), 1);
    ExpectNear(Vertices(curve), {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}});
}

TEST(CollapseShortKinks, ReplacesAShortSegmentBetweenLongOnes) {
    // The segment from (10, 0) to (10.5, 0.5) is about 0.71 long between sides of 10 and 9.5.
    // Those sides, extended, cross at (10.5, 0).
    DotList list({{0, 0}, {10, 0}, {10.5, 0.5}, {10.5, 10}, {20, 10}});
    EXPECT_EQ(CCompoundCurve::CollapseShortKinks(list.dots), 1);
    ExpectNear(list.Get(), {{0, 0}, {10.5, 0}, {10.5, 10}, {20, 10}});

    DotList repeated({{0, 0}, {10, 0}, {10.0005, 0}, {10, 10}, {20, 10}});
    CCompoundCurve::CollapseShortKinks(repeated.dots);
    // Two dots 0.0005 apart become one. Only the count is checked, not which position remains.
    EXPECT_EQ(repeated.dots.GetSize(), 4);

    DotList two({{0, 0}, {1, 1}});
    // The result is 1 although nothing was collapsed, so it must not be read as a sign of change.
    // A single dot gives 0.
    EXPECT_EQ(CCompoundCurve::CollapseShortKinks(two.dots), 1);
    EXPECT_EQ(two.Get(), Points({{0, 0}, {1, 1}}));
    DotList one({{0, 0}});
    EXPECT_EQ(CCompoundCurve::CollapseShortKinks(one.dots), 0);
}

TEST_F(CurveTest, SmoothBySplineReplacesTheVerticesBySplinePoints) {
    CCompoundCurve curve;
    SetChain(curve, {{0, 0}, {20, 0}, {20, 20}, {40, 20}});
    EXPECT_EQ(curve.SmoothBySpline(0), 1);
    // Four vertices become 33, with the first and last points held in place.
    EXPECT_EQ(curve.m_aVertices.GetSize(), 33);
    EXPECT_TRUE(curve_test::At(curve.GetFirstDot(), 0, 0));
    EXPECT_TRUE(curve_test::At(curve.GetLastDot(), 40, 20));

    // A chain the control curve cannot take keeps its vertices.
    Points many;
    // A zigzag of 250 vertices exceeds what the control curve takes. The return value is left
    // unchecked; the count shows that the vertices stayed.
    for (int i = 0; i < 250; ++i) {
        many.emplace_back(i, (i % 2) * 0.5);
    }
    CCompoundCurve big;
    SetChain(big, many);
    big.SmoothBySpline(0);
    EXPECT_EQ(big.m_aVertices.GetSize(), 250);
}

TEST(ResampleDots, PointsFollowAtTheSpacing) {
    struct Case {
        Points in;
        double spacing;
        Points out;
    };
    // Distance is measured along the chain and carries over corners: at spacing 5 the second step
    // uses the last 1 of the first side and 4 of the next, giving (6, 4). The end appears only
    // when a step lands on it, so length 25 at spacing 10 stops at 20. Spacing 0 returns the input
    // points.
    const Case cases[] = {
        {{{0, 0}, {25, 0}}, 10, {{0, 0}, {10, 0}, {20, 0}}},
        {{{0, 0}, {20, 0}}, 10, {{0, 0}, {10, 0}, {20, 0}}},
        {{{0, 0}, {6, 0}, {6, 8}}, 5, {{0, 0}, {5, 0}, {6, 4}}},
        {{{0, 0}, {3, 0}}, 5, {{0, 0}}},
        {{{0, 0}, {3, 0}}, 0, {{0, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        DotList list(c.in);
        std::vector<CDot*> out;
        CCompoundCurve::ResampleDots(out, list.dots, c.spacing);
        Points result;
        for (CDot* dot : out) {
            result.emplace_back(dot->m_dX, dot->m_dY);
            // The output dots belong to the caller and must be separate from the input dots, which
            // DotList deletes itself.
            delete dot;
        }
        ExpectNear(result, c.out);
    }
}

}  // namespace
