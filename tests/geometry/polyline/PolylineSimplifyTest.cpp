// Polyline simplification (the kit's eight methods and the own Douglas-Peucker), end extension
// and Catmull-Rom smoothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "geometry/polyline/DotChain.h"
#include "geometry/polyline/Polyline.h"
#include "geometry/polyline/PolylineSimplification.h"
#include "tests/geometry/PolylineTestHelpers.h"

using polyline_test::Make;
using polyline_test::Points;
using polyline_test::XY;

namespace {

// An open noisy circle of radius 50: 400 points, noise up to 0.05, z 1.
std::unique_ptr<CPolyline> NoisyCircle() {
    std::uint32_t state = 99;
    auto noise = [&state]() {
        state = state * 1664525u + 1013904223u;
        return ((state >> 8) / static_cast<double>(1u << 24) - 0.5) * 0.1;
    };
    auto p = std::make_unique<CPolyline>();
    for (int i = 0; i < 400; ++i) {
        const double a = 2 * std::numbers::pi * i / 400.0 * 0.95;
        p->AddVertexXYZ(50 * std::cos(a) + noise(), 50 * std::sin(a) + noise(), 1.0);
    }
    return p;
}

// Whether 'kept' is a subsequence of 'all'.
bool IsSubsequence(const std::vector<XY>& kept, const std::vector<XY>& all) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < all.size() && k < kept.size(); ++i) {
        if (all[i] == kept[k]) {
            ++k;
        }
    }
    return k == kept.size();
}

// The largest distance from the original points to the simplified polyline.
double MaxDeviation(const std::vector<XY>& all, const std::vector<XY>& kept) {
    double worst = 0;
    for (const auto& [x, y] : all) {
        double best = 1e300;
        for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
            best = std::min(
                best, PointSegmentDistance2(CPoint3D(x, y, 0), CPoint3D(kept[i].first, kept[i].second, 0),
                                            CPoint3D(kept[i + 1].first, kept[i + 1].second, 0)));
        }
        worst = std::max(worst, std::sqrt(best));
    }
    return worst;
}

struct MethodCase {
    const char* name;
    int method;
    int param;
    double tolerance;
    double tolerance2;
    // The farthest an original point may lie from the result; 0 when the method gives no such
    // bound. The own method drops points near the last kept one before it subdivides, so its
    // bound is twice the tolerance.
    double maxDeviation;
};

class SimplifyMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(SimplifyMethods, ReducesANoisyCircleAndKeepsTheEnds) {
    const MethodCase& c = GetParam();
    auto p = NoisyCircle();
    const std::vector<XY> before = Points(*p);
    ASSERT_TRUE(p->Simplify(c.method, c.param, c.tolerance, c.tolerance2));
    const std::vector<XY> after = Points(*p);
    EXPECT_LT(after.size(), before.size() / 2);
    EXPECT_GE(after.size(), 3u);
    if (c.method == 8) {
        // Single precision: the points come back rounded to float.
        EXPECT_NEAR(after.front().first, before.front().first, 1e-5);
        EXPECT_NEAR(after.back().second, before.back().second, 1e-5);
    } else {
        EXPECT_EQ(after.front(), before.front());
        EXPECT_EQ(after.back(), before.back());
        EXPECT_TRUE(IsSubsequence(after, before));
    }
    for (INT_PTR i = 0; i < p->m_pts.GetSize(); ++i) {
        EXPECT_DOUBLE_EQ(p->m_pts[i]->m_dZ, 0.0);
    }
    if (c.maxDeviation > 0) {
        EXPECT_LE(MaxDeviation(before, after), c.maxDeviation + 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(AllMethods, SimplifyMethods,
                         ::testing::Values(MethodCase{"nth_point", 0, 3, 0, 0, 0},
                                           MethodCase{"radial_distance", 1, 0, 2.0, 0, 2.0},
                                           MethodCase{"perpendicular_distance", 2, 4, 0.2, 0, 0},
                                           MethodCase{"reumann_witkam", 3, 0, 0.5, 0, 0},
                                           MethodCase{"opheim", 4, 0, 0.5, 5.0, 0},
                                           MethodCase{"lang", 5, 10, 0.5, 0, 0.5},
                                           MethodCase{"douglas_peucker", 6, 0, 0.5, 0, 0.5},
                                           MethodCase{"douglas_peucker_count", 7, 40, 0, 0, 0},
                                           MethodCase{"own_douglas_peucker", 8, 0, 0.5, 0, 1.0}),
                         [](const ::testing::TestParamInfo<MethodCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PolylineSimplifyTest, DouglasPeuckerToACountGivesExactlyThatCount) {
    for (int count : {2, 3, 17, 40, 399, 400}) {
        auto p = NoisyCircle();
        ASSERT_TRUE(p->Simplify(7, count, 0, 0));
        EXPECT_EQ(p->GetCount(), count);
    }
    auto p = NoisyCircle();
    p->Simplify(7, 1000, 0, 0);
    EXPECT_EQ(p->GetCount(), 400);
}

TEST(PolylineSimplifyTest, TooFewVerticesOrAnUnknownMethodChangeNothing) {
    for (int method = 0; method <= 8; ++method) {
        auto one = Make({{1, 2}});
        EXPECT_FALSE(one->Simplify(method, 3, 1, 1));
        EXPECT_EQ(one->GetCount(), 1);
    }
    auto p = NoisyCircle();
    EXPECT_FALSE(p->Simplify(9, 3, 1, 1));
    EXPECT_EQ(p->GetCount(), 400);
}

TEST(PolylineSimplifyTest, SmallCasesOfTheKit) {
    using simplify::Coords;
    auto run = [](auto algorithm, const Coords& in) {
        Coords out;
        algorithm(in, out);
        return out;
    };
    const Coords line = {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0};
    EXPECT_EQ(run([](const Coords& in, Coords& out) { simplify::NthPoint(in, 3, out); }, line),
              (Coords{0, 0, 3, 0, 6, 0, 9, 0}));
    EXPECT_EQ(run([](const Coords& in, Coords& out) { simplify::RadialDistance(in, 2.5, out); }, line),
              (Coords{0, 0, 3, 0, 6, 0, 9, 0}));
    // One pass drops every other point at most; more passes go on until nothing drops.
    const Coords nine(line.begin(), line.begin() + 18);
    EXPECT_EQ(
        run([](const Coords& in, Coords& out) { simplify::PerpendicularDistance(in, 0.1, 1, out); }, nine),
        (Coords{0, 0, 2, 0, 4, 0, 6, 0, 8, 0}));
    EXPECT_EQ(
        run([](const Coords& in, Coords& out) { simplify::PerpendicularDistance(in, 0.1, 2, out); }, nine),
        (Coords{0, 0, 4, 0, 8, 0}));
    EXPECT_EQ(
        run([](const Coords& in, Coords& out) { simplify::PerpendicularDistance(in, 0.1, 10, out); }, nine),
        (Coords{0, 0, 8, 0}));

    // A corner: a nearly straight run, then a straight run upwards.
    const Coords corner = {0, 0, 1, 0.01, 2, 0, 3, 0, 3, 1, 3, 2, 3, 3};
    const Coords three = {0, 0, 3, 0, 3, 3};
    EXPECT_EQ(run([](const Coords& in, Coords& out) { simplify::ReumannWitkam(in, 0.1, out); }, corner),
              three);
    EXPECT_EQ(run([](const Coords& in, Coords& out) { simplify::Opheim(in, 0.1, 10, out); }, corner), three);
    EXPECT_GT(run([](const Coords& in, Coords& out) { simplify::Opheim(in, 0.1, 1.5, out); }, corner).size(),
              three.size());
    EXPECT_EQ(run([](const Coords& in, Coords& out) { simplify::Lang(in, 0.1, 3, out); }, corner), three);
    EXPECT_EQ(run([](const Coords& in, Coords& out) { simplify::Lang(in, 0.1, 2, out); }, corner),
              (Coords{0, 0, 2, 0, 3, 0, 3, 2, 3, 3}));
    EXPECT_EQ(run([](const Coords& in, Coords& out) { simplify::DouglasPeucker(in, 0.1, out); }, corner),
              three);
}

// Douglas-Peucker splits at the later of two equally distant points, through every way in.
TEST(PolylineSimplifyTest, DouglasPeuckerTiesGoToTheLaterPoint) {
    struct Case {
        const char* name;
        std::vector<XY> points;
        double tolerance;
        std::vector<XY> kept;
    };
    const Case cases[] = {
        {"two points at distance 1", {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5, {{0, 0}, {2, 1}, {3, 0}}},
        // Fractions 0.25 and 0.75 are exact in single precision: a true tie.
        {"exact tie", {{0, 0}, {1, 1}, {3, 1}, {4, 0}}, 0.7, {{0, 0}, {3, 1}, {4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simplify::Coords in;
        for (const auto& [x, y] : c.points) {
            in.push_back(x);
            in.push_back(y);
        }
        simplify::Coords out;
        simplify::DouglasPeucker(in, c.tolerance, out);
        simplify::Coords expected;
        for (const auto& [x, y] : c.kept) {
            expected.push_back(x);
            expected.push_back(y);
        }
        EXPECT_EQ(out, expected);

        auto polyline = Make(c.points);
        ASSERT_TRUE(polyline->Simplify(6, 0, c.tolerance, 0));
        EXPECT_EQ(Points(*polyline), c.kept);

        CDotArray dots;
        for (const auto& [x, y] : c.points) {
            dots.Add(new CDot(x, y, 0));
        }
        ASSERT_TRUE(SimplifyDots(dots, 6, 1, c.tolerance, 0));
        std::vector<XY> simplified;
        for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
            simplified.emplace_back(dots[i]->m_dX, dots[i]->m_dY);
            delete dots[i];
        }
        EXPECT_EQ(simplified, c.kept);

        // Splitting down to a count picks its key by the same rule.
        auto counted = Make(c.points);
        ASSERT_TRUE(counted->Simplify(7, 3, 0, 0));
        EXPECT_EQ(Points(*counted), c.kept);
    }
}

TEST(PolylineSimplifyTest, OwnDouglasPeucker) {
    auto two = Make({{0, 0}, {5, 5}});
    ASSERT_TRUE(two->Simplify(8, 0, 10, 0));
    EXPECT_EQ(two->GetCount(), 2);

    auto line = Make({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    line->Simplify(8, 0, 0.1, 0);
    EXPECT_EQ(Points(*line), (std::vector<XY>{{0, 0}, {4, 0}}));

    // The vertex reduction measures against the last kept point and always ends with the last
    // point: 0, 2 and 3 are left for the subdivision, which keeps 0 and 3.
    const FloatPoint pts[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    std::vector<FloatPoint> out;
    EXPECT_EQ(SimplifyPolylineFloat(1.5f, pts, 4, out), 2);
    EXPECT_FLOAT_EQ(out[1].x, 3.0f);

    // A peak higher than the tolerance stays.
    auto peak = Make({{0, 0}, {1, 0}, {2, 3}, {3, 0}, {4, 0}});
    peak->Simplify(8, 0, 0.5, 0);
    EXPECT_EQ(Points(*peak), (std::vector<XY>{{0, 0}, {1, 0}, {2, 3}, {3, 0}, {4, 0}}));
}

TEST(PolylineSimplifyTest, ExtendEndsAlongTheEndSegments) {
    auto two = Make({{0, 0}, {3, 4}});
    two->ExtendEnds(5);
    EXPECT_EQ(Points(*two), (std::vector<XY>{{0, 0}, {3, 4}}));

    auto p = Make({{0, 0}, {10, 0}, {10, 10}, {13, 14}});
    p->m_pts[0]->m_dZ = 2;
    p->ExtendEnds(5);
    const auto pts = Points(*p);
    // Horizontal in x-y: only x moves, by the distance scaled along the three-dimensional
    // length of the end segment (z 2 at the start); z stays.
    EXPECT_NEAR(pts.front().first, -10 * 5 / std::sqrt(104.0), 1e-12);
    EXPECT_EQ(pts.front().second, 0);
    EXPECT_DOUBLE_EQ(p->m_pts[0]->m_dZ, 2);
    EXPECT_NEAR(pts.back().first, 16, 1e-12);
    EXPECT_NEAR(pts.back().second, 18, 1e-12);

    // Coincident end vertices leave that end as it is.
    auto same = Make({{1, 1}, {1, 1}, {5, 5}});
    same->ExtendEnds(3);
    EXPECT_EQ(Points(*same).front(), XY(1, 1));
}

TEST(PolylineSimplifyTest, CatmullRomPassesThroughTheVertices) {
    auto p = Make({{0, 0}, {10, 0}, {10, 10}, {20, 10}});
    p->SmoothCatmullRom(4);
    const auto pts = Points(*p);
    ASSERT_EQ(pts.size(), 3u * 4u + 1u);
    EXPECT_EQ(pts[0], XY(0, 0));
    EXPECT_NEAR(pts[4].first, 10, 1e-12);
    EXPECT_NEAR(pts[8].second, 10, 1e-12);
    EXPECT_EQ(pts.back(), XY(20, 10));
    auto short2 = Make({{0, 0}, {1, 1}});
    short2->SmoothCatmullRom(4);
    EXPECT_EQ(short2->GetCount(), 2);
}

}  // namespace
