// Corner rounding of point chains and the softening of small corners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/geometry/CompoundCurveTestSupport.h"
#include "tests/geometry/GeometryTestSupport.h"

using namespace curve_test;

namespace {

constexpr double kBezierTol = 1e-4;  // the Bezier samples are single precision

const Points kSquareCcw = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
const Points kSquareCw = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};

bool Contains(const Points& points, double x, double y) {
    for (const auto& [px, py] : points) {
        if (std::fabs(px - x) < kBezierTol && std::fabs(py - y) < kBezierTol) {
            return true;
        }
    }
    return false;
}

class CornerRounding : public CurveTest {};

}  // namespace

TEST_F(CornerRounding, SquareWithRadiusTenGetsThirtyEightSamplesPerCornerSetBackTen) {
    CCompoundCurve curve;
    SetChain(curve, kSquareCcw);
    geometry_test::Chain chain;
    for (const auto& [x, y] : kSquareCcw) {
        chain.Add(x, y);
    }
    curve.RoundPointCorners(chain.dots, 10, 30, 2);
    const Points points = chain.Points();
    ASSERT_EQ(points.size(), 1u + 4 * 38);
    // The ring starts and ends on the last fillet.
    EXPECT_NEAR(points.front().first, 10, kBezierTol);
    EXPECT_NEAR(points.front().second, 0, kBezierTol);
    EXPECT_NEAR(points.back().first, 10, kBezierTol);
    EXPECT_NEAR(points.back().second, 0, kBezierTol);
    // Each fillet runs from 10 before its corner to 10 after it.
    const Points ends = {{90, 0}, {100, 10}, {100, 90}, {90, 100}, {10, 100}, {0, 90}, {0, 10}};
    const std::size_t at[] = {1, 38, 39, 76, 77, 114, 115};
    for (std::size_t k = 0; k < ends.size(); ++k) {
        EXPECT_NEAR(points[at[k]].first, ends[k].first, kBezierTol) << k;
        EXPECT_NEAR(points[at[k]].second, ends[k].second, kBezierTol) << k;
    }
    // No sample comes nearer to a corner than the fillet's middle.
    for (const auto& [x, y] : points) {
        EXPECT_GT(std::hypot(x - 100, y - 100), 2.0);
    }

    // The curve's own chain gives the same rounded square.
    curve.RoundCorners(10, 30, 2);
    EXPECT_EQ(curve.m_aVertices.GetSize(), 153);
    EXPECT_TRUE(At(curve.m_aVertices[0], 10, 0, kBezierTol));
}

TEST_F(CornerRounding, TypeSelectsTheTurnDirection) {
    struct Case {
        const char* name;
        Points square;
        int type;
        std::size_t size;
    };
    const Case cases[] = {
        {"type 0 on an anticlockwise square: no corner", kSquareCcw, 0, 5},
        {"type 0 on a clockwise square: every corner", kSquareCw, 0, 153},
        {"type 1 on an anticlockwise square: every corner", kSquareCcw, 1, 153},
        {"type 1 on a clockwise square: no corner", kSquareCw, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCompoundCurve curve;
        SetChain(curve, c.square);
        curve.RoundCorners(10, 30, c.type);
        EXPECT_EQ(static_cast<std::size_t>(curve.m_aVertices.GetSize()), c.size);
    }
}

TEST_F(CornerRounding, RadiusSixtyMakesTheFilletsMeetMidSide) {
    CCompoundCurve curve;
    SetChain(curve, kSquareCcw);
    geometry_test::Chain chain;
    for (const auto& [x, y] : kSquareCcw) {
        chain.Add(x, y);
    }
    curve.RoundPointCorners(chain.dots, 60, 30, 2);
    const Points points = chain.Points();
    // Four fillets of 38 samples whose ends coincide in pairs; the repeats are removed.
    EXPECT_EQ(points.size(), 149u);
    for (const auto& [x, y] : Points{{50, 0}, {100, 50}, {50, 100}, {0, 50}}) {
        EXPECT_TRUE(Contains(points, x, y)) << x << ", " << y;
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_FALSE(points[i] == points[i - 1]);
    }
}

TEST_F(CornerRounding, SharpAndShortCases) {
    CCompoundCurve open;
    open.m_bClosed = 0;
    {
        // A near reversal (about 177 degrees) and a turn below the threshold stay sharp.
        geometry_test::Chain chain;
        for (const auto& [x, y] : Points{{0, 0}, {100, 0}, {0, 5}}) {
            chain.Add(x, y);
        }
        open.RoundPointCorners(chain.dots, 10, 30, 2);
        EXPECT_EQ(chain.Points(), (Points{{0, 0}, {100, 0}, {0, 5}}));
        geometry_test::Chain gentle;
        for (const auto& [x, y] : Points{{0, 0}, {100, 0}, {200, 20}}) {
            gentle.Add(x, y);
        }
        open.RoundPointCorners(gentle.dots, 10, 30, 2);
        EXPECT_EQ(gentle.Points(), (Points{{0, 0}, {100, 0}, {200, 20}}));
    }
    {
        // The side leaving (100, 0) is shorter than a tenth of the radius: the point vanishes.
        geometry_test::Chain chain;
        for (const auto& [x, y] : Points{{0, 0}, {100, 0}, {100, 0.5}, {200, 0.5}}) {
            chain.Add(x, y);
        }
        open.RoundPointCorners(chain.dots, 10, 30, 2);
        const Points points = chain.Points();
        EXPECT_FALSE(Contains(points, 100, 0));
        EXPECT_EQ(points.front(), (std::pair<double, double>{0, 0}));
        EXPECT_EQ(points.back(), (std::pair<double, double>{200, 0.5}));
    }
    {
        // Fewer than three points: nothing changes.
        geometry_test::Chain chain;
        chain.Add(0, 0);
        chain.Add(1, 1);
        open.RoundPointCorners(chain.dots, 10, 30, 2);
        EXPECT_EQ(chain.Points(), (Points{{0, 0}, {1, 1}}));
    }
}

TEST_F(CornerRounding, SoftenSmallCornersCutsOrBlends) {
    settings.m_dLargeAngle = 45;
    const double theta = 20.0 * std::numbers::pi / 180.0;
    const double l = 20.0 * std::tan(theta / 2.0);
    {
        // One 20-degree corner with long sides: three points, the outer two l from the corner.
        CCompoundCurve curve;
        SetChain(curve, {{0, 0}, {100, 0}, {100 + 100 * std::cos(theta), 100 * std::sin(theta)}});
        curve.SoftenSmallCorners();
        ASSERT_EQ(curve.m_aVertices.GetSize(), 5);
        EXPECT_TRUE(At(curve.m_aVertices[1], 100 - l, 0, 1e-9));
        EXPECT_TRUE(At(curve.m_aVertices[3], 100 + l * std::cos(theta), l * std::sin(theta), 1e-9));
        // The middle point lies off the corner, between the two cut points' sides.
        EXPECT_GT(std::hypot(curve.m_aVertices[2]->m_dX - 100, curve.m_aVertices[2]->m_dY), 1e-6);
    }
    {
        // Two soft corners 5 mm apart: one Hermite blend from the first to the second corner,
        // which reaches the second corner.
        const Points chain = {{0, 0},
                              {100, 0},
                              {100 + 5 * std::cos(theta), 5 * std::sin(theta)},
                              {100 + 5 * std::cos(theta) + 100 * std::cos(2 * theta),
                               5 * std::sin(theta) + 100 * std::sin(2 * theta)}};
        ASSERT_LT(5.0, 2 * l);
        CCompoundCurve curve;
        SetChain(curve, chain);
        curve.SoftenSmallCorners();
        ASSERT_EQ(curve.m_aVertices.GetSize(), 13);
        EXPECT_TRUE(At(curve.m_aVertices[1], chain[1].first, chain[1].second, 1e-9));
        EXPECT_TRUE(At(curve.m_aVertices[11], chain[2].first, chain[2].second, 1e-9));
        EXPECT_TRUE(At(curve.m_aVertices[12], chain[3].first, chain[3].second, 1e-9));
    }
    {
        // A right turn of 108 degrees on a curve running anticlockwise turns both lines parallel:
        // the middle point is the corner itself.
        settings.m_dLargeAngle = 120;
        const double turn = -108.0 * std::numbers::pi / 180.0;
        CCompoundCurve curve;
        SetChain(curve, {{0, 0}, {100, 0}, {100 + 100 * std::cos(turn), 100 * std::sin(turn)}});
        ASSERT_EQ(curve.m_bCCW, 1);
        curve.SoftenSmallCorners();
        ASSERT_EQ(curve.m_aVertices.GetSize(), 5);
        EXPECT_TRUE(At(curve.m_aVertices[2], 100, 0, 1e-9));
        settings.m_dLargeAngle = 45;
    }
    {
        // A corner at or above the large angle is kept.
        CCompoundCurve curve;
        SetChain(curve, {{0, 0}, {100, 0}, {100, 100}});
        curve.SoftenSmallCorners();
        EXPECT_EQ(Vertices(curve), (Points{{0, 0}, {100, 0}, {100, 100}}));
    }
}
