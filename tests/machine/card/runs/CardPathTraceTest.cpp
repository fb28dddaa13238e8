// The path trace animation in virtual time: the dots of a head's track and the time they take.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/machine/CardRunSupport.h"

namespace {

using run_test::RunFixture;

// Fixes the speeds and empties the tracks, so that dot counts and virtual times can be worked out
// by hand; the simulated clock counts in microseconds.
class PathTrace : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        // 6 m/min is 0.1 mm per ms, so a 10 ms step covers 1 mm.
        card.m_Para.m_dCuttingSpeedX[0] = 6.0;
        card.m_Para.m_dAxisAAirSpeed[card.m_Para.m_iCurrentTool[0]] = 30.0;
        for (auto& tracks : card.m_vecHeadTracks)
            tracks.clear();
    }
    // Returns a copy made under the track mutex, or an empty track when head 0 has none. The mutex
    // is not recursive, so a caller must not already hold it.
    std::vector<CPoint3D> LastTrack() {
        std::lock_guard<std::mutex> lock(card.m_hTrackMutex);
        return card.m_vecHeadTracks[0].empty() ? std::vector<CPoint3D>{} : card.m_vecHeadTracks[0].back();
    }
};

TEST_F(PathTrace, ASegmentIsDrawnInStepsOfTenMilliseconds) {
    // 60 mm at 6 m/min take 600 ms: 59 dots 1 mm apart, 10 ms each, then the end point.
    CCompoundCurve curve;
    run_test::SetCuttingPoints(curve, {{1, 100, 50, 0}, {2, 160, 50, 0}});
    CPoint3D position(100, 50, 0);
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.AnimatePathTrace(0, &curve, position), -1);
    // 59 steps of 10 ms; the end point follows the last dot without another wait.
    EXPECT_EQ(sim.Now() - start, 590'000);
    const std::vector<CPoint3D> track = LastTrack();
    // The approach of length 0 adds only its end point.
    ASSERT_EQ(track.size(), 61u);
    EXPECT_DOUBLE_EQ(track[0].m_dX, 100.0);
    for (int k = 1; k <= 59; ++k)
        EXPECT_NEAR(track[static_cast<std::size_t>(k)].m_dX, 100.0 + k, 1e-9) << k;
    EXPECT_DOUBLE_EQ(track.back().m_dX, 160.0);
    // The position is passed by reference and is left at the end of the path.
    EXPECT_DOUBLE_EQ(position.m_dX, 160.0);
    EXPECT_DOUBLE_EQ(position.m_dY, 50.0);
}

TEST_F(PathTrace, AShortSegmentAddsOnlyItsEndPoint) {
    // 0.5 mm at 6 m/min: 5 ms, less than one step; the rest of 5 ms is slept.
    CCompoundCurve curve;
    run_test::SetCuttingPoints(curve, {{1, 0, 0, 0}, {2, 0.5, 0, 0}});
    CPoint3D position(0, 0, 0);
    const std::int64_t start = sim.Now();
    card.AnimatePathTrace(0, &curve, position);
    EXPECT_EQ(sim.Now() - start, 5'000);
    EXPECT_EQ(LastTrack().size(), 2u);
}

TEST_F(PathTrace, TheVerticesAreTracedWithoutCuttingPointsAndNothingWithoutEither) {
    std::unique_ptr<CCompoundCurve> curve = job_test::MakeCurve({{0, 0}, {0.2, 0}, {0.4, 0}}, false);
    CPoint3D position(0, 0, 0);
    card.AnimatePathTrace(0, curve.get(), position);
    // Each 0.2 mm piece takes 2 ms, under one step, so there is one dot per vertex.
    EXPECT_EQ(LastTrack().size(), 3u);

    CCompoundCurve empty;
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.AnimatePathTrace(0, &empty, position), -1);
    EXPECT_EQ(sim.Now(), start);
    std::lock_guard<std::mutex> lock(card.m_hTrackMutex);
    // The empty curve still appends a track, without dots, behind the one from the first trace.
    ASSERT_EQ(card.m_vecHeadTracks[0].size(), 2u);
    EXPECT_TRUE(card.m_vecHeadTracks[0].back().empty());
}

TEST_F(PathTrace, TheIdleStopEndsTheTraceWithinOneStepAndKeepsItsDots) {
    CCompoundCurve curve;
    run_test::SetCuttingPoints(curve, {{1, 0, 0, 0}, {2, 60, 0, 0}});
    CPoint3D position(0, 0, 0);
    const std::int64_t start = sim.Now();
    CNewMotionCard* target = &card;
    // 205 ms lies inside the 21st step: about 20 dots plus the starting point are drawn by then,
    // and the trace may finish that step but not begin many more.
    sim.Schedule(start + 205'000, [target](ruviri::gts::SimCard&) { target->m_bRunIdle = 1; });
    card.AnimatePathTrace(0, &curve, position);
    EXPECT_LE(sim.Now() - start, 215'000);
    const std::size_t dots = LastTrack().size();
    EXPECT_GE(dots, 20u);
    EXPECT_LE(dots, 22u);
    card.m_bRunIdle = 0;
}

}  // namespace
