// Smooth-run analysis: stretches of short edges and small turns against ordinary corners.
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using curve_test::CurveTest;
using curve_test::Points;
using Stretch = std::tuple<int, int, int>;

class SmoothRunTest : public CurveTest {
protected:
    std::vector<Stretch> Runs(const Points& points) {
        CDotArray dots;
        for (const auto& [x, y] : points) {
            dots.Add(new CDot(x, y, 0.0));
        }
        curve.BuildRunLists(dots);
        for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
            delete dots[i];
        }
        EXPECT_EQ(curve.RunLists().m_aiWork1.GetSize(), curve.RunLists().m_aiWork2.GetSize());
        EXPECT_EQ(curve.RunLists().m_aiWork1.GetSize(), curve.RunLists().m_aiWork3.GetSize());
        std::vector<Stretch> out;
        for (INT_PTR i = 0; i < curve.RunLists().m_aiWork1.GetSize(); ++i) {
            out.emplace_back(curve.RunLists().m_aiWork1[i], curve.RunLists().m_aiWork2[i],
                             curve.RunLists().m_aiWork3[i]);
        }
        return out;
    }
    CCompoundCurve curve;
};

// A 100 mm edge, 20 edges of 1 mm turning 3 degrees each, a 100 mm edge: 23 points.
Points ArcBetweenLongEdges() {
    Points points{{0.0, 0.0}, {100.0, 0.0}};
    double direction = 0.0;
    for (int j = 1; j <= 21; ++j) {
        direction += 3.0 * std::numbers::pi / 180.0;
        const double length = j == 21 ? 100.0 : 1.0;
        points.emplace_back(points.back().first + length * std::cos(direction),
                            points.back().second + length * std::sin(direction));
    }
    return points;
}

TEST_F(SmoothRunTest, FewPointsGiveOneOrdinaryStretch) {
    settings.m_dLargeAngle = 30.0;
    EXPECT_EQ(Runs({{0, 0}, {5, 0}}), (std::vector<Stretch>{{0, 1, 1}}));
    EXPECT_TRUE(Runs({{0, 0}}).empty());
    EXPECT_TRUE(Runs({}).empty());
}

TEST_F(SmoothRunTest, ArcBetweenLongEdgesIsOneSmoothRun) {
    settings.m_dLargeAngle = 30.0;
    EXPECT_EQ(Runs(ArcBetweenLongEdges()), (std::vector<Stretch>{{0, 1, 1}, {1, 21, 2}, {21, 22, 1}}));
}

TEST_F(SmoothRunTest, EdgeFiveTimesItsNeighbourEndsTheRun) {
    settings.m_dLargeAngle = 30.0;
    const Points points{{0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},
                        {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}};
    EXPECT_EQ(Runs(points), (std::vector<Stretch>{{0, 5, 2}, {5, 6, 1}, {6, 11, 2}}));
    // Both edges under the 5 mm floor: a jump from 0.5 to 4 mm does not end the run.
    const Points fine{{0, 0}, {0.5, 0}, {1, 0}, {5, 0}, {5.5, 0}, {6, 0}};
    EXPECT_EQ(Runs(fine), (std::vector<Stretch>{{0, 5, 2}}));
}

TEST_F(SmoothRunTest, RunsOfTwoOrThreePointsAreDropped) {
    settings.m_dLargeAngle = 30.0;
    // Short edges 1-2-3 between long ones: a run from 1 to 3 is too short to keep.
    EXPECT_EQ(Runs({{0, 0}, {100, 0}, {101, 0}, {102, 0}, {200, 0}}), (std::vector<Stretch>{{0, 4, 1}}));
    // One more short edge makes it long enough.
    EXPECT_EQ(Runs({{0, 0}, {100, 0}, {101, 0}, {102, 0}, {103, 0}, {200, 0}}),
              (std::vector<Stretch>{{0, 1, 1}, {1, 4, 2}, {4, 5, 1}}));
}

TEST_F(SmoothRunTest, TurnsAboveTheLargeAngleAreCorners) {
    settings.m_dLargeAngle = 2.0;  // below the 3 degree turns
    EXPECT_EQ(Runs(ArcBetweenLongEdges()), (std::vector<Stretch>{{0, 22, 1}}));
}

TEST_F(SmoothRunTest, TangentialKnifeUsesFortyFiveDegrees) {
    settings.m_dLargeAngle = 2.0;
    settings.m_iCurrentTool[1] = 8;
    curve.m_nLayer = 1;
    EXPECT_EQ(Runs(ArcBetweenLongEdges()), (std::vector<Stretch>{{0, 1, 1}, {1, 21, 2}, {21, 22, 1}}));
    // 45 degrees even where the large angle would allow more.
    settings.m_dLargeAngle = 90.0;
    Points sharp{{0, 0}, {1, 0}};
    for (int j = 0; j < 5; ++j) {
        const auto& [x, y] = sharp.back();
        sharp.emplace_back(j % 2 == 0 ? x : x + 1.0, j % 2 == 0 ? y + 1.0 : y);  // 90 degree turns
    }
    EXPECT_EQ(Runs(sharp), (std::vector<Stretch>{{0, 6, 1}}));
}

}  // namespace
