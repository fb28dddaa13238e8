// The division of a curve by a line drawn across it: which lines divide, into which pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CompoundCurveDivide.h"
#include "geometry/polyline/Polyline.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

std::unique_ptr<CCompoundCurve> CurveOf(const Points& points, bool closed) {
    auto curve = std::make_unique<CCompoundCurve>();
    for (const auto& [x, y] : points)
        curve->m_aVertices.Add(new CDot(x, y, 0.0));
    if (closed)
        curve->m_aVertices.Add(new CDot(points.front().first, points.front().second, 0.0));
    curve->TestClosed();
    curve->m_nLayer = 2;
    curve->m_dSpeed1 = 55.0;
    return curve;
}

Points Circle(double cx, double cy, double r, int count) {
    Points points;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points;
}

double SignedArea(const CCompoundCurve& curve) {
    double twice = 0.0;
    for (INT_PTR i = 0; i + 1 < curve.m_aVertices.GetSize(); ++i) {
        const CDot* a = curve.m_aVertices[i];
        const CDot* b = curve.m_aVertices[i + 1];
        twice += a->m_dX * b->m_dY - b->m_dX * a->m_dY;
    }
    return twice / 2.0;
}

double Length(const CCompoundCurve& curve) {
    double length = 0.0;
    for (INT_PTR i = 0; i + 1 < curve.m_aVertices.GetSize(); ++i)
        length += std::hypot(curve.m_aVertices[i + 1]->m_dX - curve.m_aVertices[i]->m_dX,
                             curve.m_aVertices[i + 1]->m_dY - curve.m_aVertices[i]->m_dY);
    return length;
}

// The area of the 64-gon the circle of radius 50 is drawn with.
const double kCircleArea = 50.0 * 50.0 * 64 / 2.0 * std::sin(2.0 * std::numbers::pi / 64);

struct DivideCase {
    const char* name;
    Points curve;
    bool closed;
    Points line;
    // Expected pieces: their areas (closed) or lengths (open), in the order they come; empty when
    // the line does not divide the curve.
    std::vector<double> measures;
    double tolerance;
};

class DivideByPolylineCases : public ::testing::TestWithParam<DivideCase> {};

TEST_P(DivideByPolylineCases, GivesThePiecesTheLineSeparates) {
    const DivideCase& c = GetParam();
    const std::unique_ptr<CCompoundCurve> curve = CurveOf(c.curve, c.closed);
    CPolyline line;
    for (const auto& [x, y] : c.line)
        line.AddVertexXYZ(x, y, 0.0);
    const INT_PTR before = curve->m_aVertices.GetSize();
    std::vector<CCompoundCurve*> parts;
    const bool divided = DivideByPolyline(*curve, line, parts);
    std::vector<std::unique_ptr<CCompoundCurve>> owned;
    for (CCompoundCurve* part : parts)
        owned.emplace_back(part);
    EXPECT_EQ(curve->m_aVertices.GetSize(), before) << "the curve itself is not changed";
    ASSERT_EQ(divided, !c.measures.empty());
    ASSERT_EQ(parts.size(), c.measures.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const CCompoundCurve& part = *parts[i];
        EXPECT_EQ(part.m_bClosed != 0, c.closed) << "piece " << i;
        EXPECT_EQ(part.m_nLayer, 2) << "the piece keeps the cutter";
        EXPECT_EQ(part.m_dSpeed1, 55.0);
        if (c.closed) {
            EXPECT_NEAR(SignedArea(part), c.measures[i], c.tolerance) << "piece " << i;
            sum += SignedArea(part);
        } else {
            EXPECT_NEAR(Length(part), c.measures[i], c.tolerance) << "piece " << i;
            sum += Length(part);
        }
    }
    if (!parts.empty()) {
        EXPECT_NEAR(sum, c.closed ? SignedArea(*curve) : Length(*curve), 2 * c.tolerance)
            << "the pieces make up the curve";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DivideByPolylineCases,
    ::testing::Values(
        // A rectangle 100 x 40 cut upright at x = 30 through its bottom and top edges.
        DivideCase{"RectangleCutThroughTwoEdges",
                   {{0, 0}, {100, 0}, {100, 40}, {0, 40}},
                   true,
                   {{30, -20}, {30, 60}},
                   {1200.0, 2800.0},
                   1e-6},
        // Clockwise, the pieces turn clockwise too (negative areas).
        DivideCase{"ClockwiseRectangleKeepsItsTurn",
                   {{0, 0}, {0, 40}, {100, 40}, {100, 0}},
                   true,
                   {{30, -20}, {30, 60}},
                   {-1200.0, -2800.0},
                   1e-6},
        // A polyline along the diameter crosses the circle twice: the two halves.
        DivideCase{"PolylineCrossingACircleTwice",
                   Circle(0, 0, 50, 64),
                   true,
                   {{-80, 0}, {0, 0}, {80, 0}},
                   {kCircleArea / 2, kCircleArea / 2},
                   1e-6},
        DivideCase{"PolylineMissingTheCurve",
                   {{0, 0}, {100, 0}, {100, 40}, {0, 40}},
                   true,
                   {{-50, -50}, {-10, 200}},
                   {},
                   1e-6},
        // The line passes through the corner (100, 40) and stays outside: it only touches.
        DivideCase{"PolylineTouchingAVertex",
                   {{0, 0}, {100, 0}, {100, 40}, {0, 40}},
                   true,
                   {{80, 60}, {100, 40}, {120, 20}},
                   {},
                   1e-6},
        // A diagonal through two corners divides, into two triangles.
        DivideCase{"DiagonalThroughTwoVertices",
                   {{0, 0}, {100, 0}, {100, 40}, {0, 40}},
                   true,
                   {{-50, -20}, {150, 60}},
                   {2000.0, 2000.0},
                   1e-6},
        // A line that ends inside leaves one piece, so nothing is divided.
        DivideCase{"LineEndingInside",
                   {{0, 0}, {100, 0}, {100, 40}, {0, 40}},
                   true,
                   {{30, -20}, {30, 20}},
                   {},
                   1e-6},
        // An open curve along x crossed twice: three stretches in order along it.
        DivideCase{"OpenCurveCrossedTwice",
                   {{0, 0}, {50, 0}, {100, 0}},
                   false,
                   {{20, -10}, {20, 10}, {70, 10}, {70, -10}},
                   {20.0, 50.0, 30.0},
                   1e-6},
        DivideCase{"OpenCurveMissed", {{0, 0}, {100, 0}}, false, {{0, 10}, {100, 10}}, {}, 1e-6}),
    [](const ::testing::TestParamInfo<DivideCase>& info) { return std::string(info.param.name); });

TEST(DivideByPolyline, ABentLineCutsTheCircleIntoTheTwoSidesOfTheBend) {
    const std::unique_ptr<CCompoundCurve> circle = CurveOf(Circle(0, 0, 50, 64), true);
    CPolyline line;
    for (const auto& [x, y] : Points{{-80, 10}, {0, -10}, {80, 10}})
        line.AddVertexXYZ(x, y, 0.0);
    std::vector<CCompoundCurve*> parts;
    ASSERT_TRUE(DivideByPolyline(*circle, line, parts));
    std::vector<std::unique_ptr<CCompoundCurve>> owned(parts.begin(), parts.end());
    ASSERT_EQ(parts.size(), 2u);
    double total = 0.0;
    for (CCompoundCurve* part : parts) {
        EXPECT_GT(SignedArea(*part), 0.0);
        total += SignedArea(*part);
        // Every vertex lies on the circle or on the line.
        for (INT_PTR i = 0; i < part->m_aVertices.GetSize(); ++i) {
            const CDot* d = part->m_aVertices[i];
            const double onCircle = std::fabs(std::hypot(d->m_dX, d->m_dY) - 50.0);
            const double onLine = std::fabs(std::fabs(d->m_dY + 10.0 - std::fabs(d->m_dX) / 4.0));
            EXPECT_LT(std::min(onCircle, onLine), 0.1) << d->m_dX << ", " << d->m_dY;
        }
    }
    EXPECT_NEAR(total, kCircleArea, 1e-2);
}

}  // namespace
