#include <gtest/gtest.h>

#include <vector>

#include "geometry/math/BSpline.h"

namespace {

// A clamped cubic with one interior knot; n = 4.
const std::vector<double> kKnots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
// z values that must not show in the results.
const std::vector<cv::Point3f> kControl = {{0, 0, 5}, {1, 2, -3}, {3, 3, 7}, {5, 1, 1}, {6, 0, 0}};
constexpr int kN = 4;
constexpr int kP = 3;

TEST(BSpline, FindSpanOfParameters) {
    const struct {
        double u;
        int span;
    } cases[] = {
        {0.0, 3},        {0.5, 3},   {1.0, 4},  // an interior knot starts its span
        {1.5, 4},        {2.0, 4},   {2.0 - 1e-14, 4}, {2.0 + 1e-14, 4},
        {2.0 + 1e-9, 4}, {100.0, 4}, {-1.0, 3},  // outside the range: the end spans
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindSpan(kN, kP, c.u, kKnots.data()), c.span) << "u = " << c.u;
    }
}

TEST(BSpline, BasisFunctionsAgreeWithHandComputedValues) {
    const struct {
        double u;
        int span;
        double values[4];
    } cases[] = {
        {0.5, 3, {0.125, 0.59375, 0.25, 0.03125}},
        {1.0, 4, {0.25, 0.5, 0.25, 0.0}},
        {0.0, 3, {1, 0, 0, 0}},
        {2.0, 4, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        double n[4] = {};
        BasisFuns(c.span, c.u, kP, kKnots.data(), n);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(n[j], c.values[j], 1e-15) << "j = " << j;
        }
    }
}

TEST(BSpline, CurvePointsOfAClampedCubic) {
    const struct {
        double u;
        float x;
        float y;
    } cases[] = {
        {0.0, 0.0f, 0.0f}, {0.5, 1.5f, 1.96875f},     {1.0, 3.0f, 2.25f},
        {2.0, 6.0f, 0.0f}, {2.0 + 1e-14, 6.0f, 0.0f},
    };
    for (const auto& c : cases) {
        cv::Point2f point;
        CurvePoint(kN, kP, kKnots.data(), kControl.data(), c.u, &point);
        EXPECT_NEAR(point.x, c.x, 1e-6f) << "u = " << c.u;
        EXPECT_NEAR(point.y, c.y, 1e-6f) << "u = " << c.u;
    }
}

TEST(BSpline, SamplingJustPastALargeLastKnotEnds) {
    // Chord-length knots in millimetres: the sampler's rounding overshoot of the last knot is far
    // above 1e-13 here, and must still land in the last span.
    const std::vector<double> knots = {0, 0, 0, 0, 400, 1000, 1000, 1000, 1000};
    const std::vector<cv::Point3f> control = {
        {0, 0, 0}, {300, 200, 0}, {600, 300, 0}, {800, 100, 0}, {1000, 0, 0}};
    const double u = 1.0000000000000007 * 1000.0;
    ASSERT_GT(u, 1000.0 + 1e-13);
    EXPECT_EQ(FindSpan(4, 3, u, knots.data()), 4);
    cv::Point2f end;
    CurvePoint(4, 3, knots.data(), control.data(), u, &end);
    EXPECT_NEAR(end.x, 1000.0f, 1e-3f);
    EXPECT_NEAR(end.y, 0.0f, 1e-3f);
}

}  // namespace
