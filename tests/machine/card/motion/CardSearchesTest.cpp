// The tool-setting searches, the probes and sensors, the axis stops and the position helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "machine/card/CardCalls.h"
#include "machine/measure/HeightMap.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::BoxSensor;
using ruviri::gts::GtsCall;
using ruviri::gts::InputBank;

// The searches run against sensors placed in the simulated machine's space: a sensor switches when
// the axes enter its ranges, and the method under test has to notice it while the axis moves.
// Positions in the simulation are pulses and results are mm, at 1000 pulses per mm for the linear
// axes. Times are simulated microseconds. The tests compare the returned height with the placed
// contact and read the journal for the moves that led there.
class Searches : public MotionFixture {
protected:
    // The velocities and targets written to a profile, in order.
    std::vector<double> Written(GtsCall call, short profile) const {
        std::vector<double> found;
        for (const auto& c : Calls(call))
            if (c[0] == profile)
                found.push_back(c[1]);
        return found;
    }
    // The moves of a profile as the machine made them (the call ring keeps only the newest calls).
    std::vector<ruviri::gts::ProfileMoveEvent> Moves(short profile) const {
        std::vector<ruviri::gts::ProfileMoveEvent> found;
        for (const auto& m : sim.JournalCopy().moves)
            if (m.profile == profile)
                found.push_back(m);
        return found;
    }
    // Places a sensor on a general input. Each range names a profile and the span of positions, in
    // pulses, in which the sensor is active; with several ranges the axes must be inside all of
    // them at once. An upper end of 1e9 lies beyond any travel used here, so the sensor stays on
    // once passed.
    void AddSensor(int input, std::vector<BoxSensor::Range> ranges) {
        BoxSensor sensor;
        sensor.bank = InputBank::General;
        sensor.number = input;
        sensor.ranges = std::move(ranges);
        sim.AddBoxSensor(sensor);
    }
};

TEST_F(Searches, TheTwoPassSearchFindsTheSetterTwiceAndReturnsToZero) {
    AddSensor(7, {{3, 23456.0, 1e9}});
    const std::int64_t start = sim.Now();
    const double height = card.SearchSensorTwoPass(3, 7, 8);
    // This comes to about 13.33 pulses per ms. The slow pass at a tenth of it covers about 1.33
    // pulses in a servo tick, which makes the height tolerance about 0.0013 mm.
    const double v = 800.0 * 1.0 * 1000.0 / 1000.0 / 60.0;
    // Within one servo tick's travel at 0.1 v (pulses per ms over 1000 pulses per mm).
    EXPECT_NEAR(height, 23.456, 0.1 * v / 1000.0 + 1e-9);
    // The sensor cannot switch before the axis reaches it, so the error goes one way: the result
    // may lie past the contact but not short of it.
    EXPECT_GE(height, 23.456);
    const auto moves = Moves(3);
    // The four moves are the fast approach, the step back, the slow approach and the return to
    // zero.
    ASSERT_EQ(moves.size(), 4u);
    const double speeds[] = {0.6 * v, 0.3 * v, 0.1 * v, 5.0 * v};
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(moves[i].peakVelocity, speeds[i] + 1e-9) << i;
    // The upper bounds alone would also accept a crawling axis. The long first move must come
    // close to its set speed as well.
    EXPECT_GT(moves[0].peakVelocity, 0.59 * v);
    // The target lies far beyond the contact, so the move ends by the sensor's stop and not by
    // arrival, as the Stopped end below confirms.
    EXPECT_EQ(moves[0].target, 1000000);
    // The step back is counted from where the first contact was noticed, which can be one tick
    // late. At 0.6 v that is 8 pulses, and one more is left for rounding.
    EXPECT_NEAR(moves[1].target, 23456.0 - 1000.0, 0.6 * v + 1);  // 1 mm back from the first contact
    EXPECT_EQ(moves[0].end, ruviri::gts::MoveEnd::Stopped);
    EXPECT_EQ(moves[2].end, ruviri::gts::MoveEnd::Stopped);
    EXPECT_EQ(moves[3].target, 0);
    EXPECT_EQ(sim.ProfilePosition(3), 0.0);
    EXPECT_FALSE(IsAxisMoving(1, 3));
    EXPECT_TRUE(boxes.empty());
    EXPECT_LT(sim.Now() - start, 60'000'000);
}

TEST_F(Searches, TheTwoPassSearchRefusesAndStops) {
    // A sensor or guard that is already active: text 646 and no motion.
    for (int active : {7, 8}) {
        sim.SetInput(InputBank::General, active, true);
        boxes.clear();
        sim.ClearJournal();
        EXPECT_EQ(card.SearchSensorTwoPass(3, 7, 8), -1.0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(646));
        EXPECT_TRUE(Calls(GtsCall::SetPos).empty());
        sim.SetInput(InputBank::General, active, false);
    }
    // The guard trips first: the axis stops, 646, -1.
    AddSensor(8, {{3, 5000.0, 1e9}});
    boxes.clear();
    EXPECT_EQ(card.SearchSensorTwoPass(3, 7, 8), -1.0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(646));
    // The method returns once it has ordered the stop, so the axis gets time to slow down before
    // it is checked for standstill. The bound of 7000 allows 2 mm of travel past the guard at
    // 5000.
    Sleep(500);
    EXPECT_FALSE(IsAxisMoving(1, 3));
    EXPECT_LT(sim.ProfilePosition(3), 7000.0);
}

TEST_F(Searches, AStopRequestEndsTheSearchWithTheCardStopped) {
    const std::int64_t at = sim.Now() + 300'000;
    // No sensor is placed, so the flag alone can end the search early. Without it the 1000000
    // pulses at about 8 per ms would take some two minutes, far over the 2 s allowed here.
    sim.Schedule(at, [](ruviri::gts::SimCard&) { g_bStopRequest = 1; });
    EXPECT_EQ(card.SearchSensorTwoPass(3, 7, 8), -1.0);
    EXPECT_LT(sim.Now() - at, 2'000'000);
    Sleep(500);
    EXPECT_FALSE(IsAxisMoving(1, 3));
}

TEST_F(Searches, TheScrapingSearchStepsDownStrokesAndFindsTheBlade) {
    card.m_Para.m_iDuidaoPort = 7;
    sim.SetPhysicalPosition(2, 100000.0);
    const double contact = 23.8;
    // Contact needs both depth and stroke: the lift at 23.8 mm or deeper, and axis 2 at least 0.5
    // mm beyond its start at 100000. Going down without a stroke touches nothing.
    AddSensor(7, {{3, contact * 1000.0, 1e9}, {2, 100500.0, 150000.0}});
    const std::int64_t start = sim.Now();
    const double height = card.ScrapeToolSetting(3);
    // The coarse steps are 0.5 mm apart, so an error within 0.05 mm can come only from the fine
    // search that follows them.
    EXPECT_LE(std::fabs(height - contact), 0.05);
    ASSERT_GE(card.m_vecScrapeSteps.size(), 7u);
    // The stroke grows by a factor of 1.2 per step, from 0.96 to 1.152 and so on up to 2.3887872.
    // The next would be about 2.87, and the seventh is 2.0 instead. The seventh depth is 20.5 + 6
    // * 0.5 = 23.5, still short of the contact at 23.8, so at least seven steps are certain.
    const double amplitudes[] = {0.96, 1.152, 1.3824, 1.65888, 1.990656, 2.3887872, 2.0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(card.m_vecScrapeSteps[i].depth, 20.5 + 0.5 * i) << i;
        EXPECT_NEAR(card.m_vecScrapeSteps[i].amplitude, amplitudes[i], 1e-12) << i;
    }
    // The rotary axis turned by 90 - 0 degrees and back; the lift axis is up again.
    const auto rotary = Moves(4);
    ASSERT_GE(rotary.size(), 2u);
    // The rotary axis counts 100 pulses per degree, so a turn of 90 degrees has the target 9000.
    EXPECT_EQ(rotary.front().target, 9000);
    EXPECT_EQ(rotary.back().target, 0);
    EXPECT_EQ(sim.ProfilePosition(3), 0.0);
    EXPECT_LT(sim.Now() - start, 120'000'000);
}

TEST_F(Searches, AFineSearchWithoutContactInItsFirstStepGivesTheCoarseDepth) {
    card.m_Para.m_iDuidaoPort = 7;
    sim.SetPhysicalPosition(2, 100000.0);
    AddSensor(7, {{3, 20800.0, 1e9}, {2, 100500.0, 150000.0}});
    // The moment the coarse search has ended (the lift slows to its fine speed), the setter falls
    // silent: the fine search's first step touches nothing.
    double coarseDepth = -1.0;
    const std::int64_t start = sim.Now();
    // The moment when the coarse search ends is not known beforehand, so a check is scheduled for
    // every simulated millisecond of the next 30 s. The first one that sees the fine speed acts,
    // and the later ones return at once because coarseDepth is then no longer negative.
    for (std::int64_t t = 1000; t < 30'000'000; t += 1000) {
        sim.Schedule(start + t, [&coarseDepth](ruviri::gts::SimCard& c) {
            if (coarseDepth >= 0.0)
                return;
            double velocity = 0.0;
            GT_GetVel(3, &velocity);
            // A lift velocity above 0 and below 0.5 pulses per ms marks the fine search.
            if (velocity <= 0.0 || velocity >= 0.5)
                return;
            GT_GetPrfPos(3, &coarseDepth);
            c.SetSensorNeverSwitches(InputBank::General, 7, true);
        });
    }
    const double height = card.ScrapeToolSetting(3);
    ASSERT_GE(coarseDepth, 0.0) << "the coarse search did not end";
    EXPECT_NEAR(height, coarseDepth / 1000.0, 0.01);
    EXPECT_GE(height, 20.8);
    // The fallback must lie between the real contact at 20.8 and the depth of the last coarse
    // step, since the contact was made on the way.
    EXPECT_LE(height, card.m_vecScrapeSteps.back().depth);
    EXPECT_EQ(sim.ProfilePosition(3), 0.0);
}

TEST_F(Searches, TheTouchProbeReturnsTheTouchHeightAndGoesToTheDepthLimit) {
    CHeightMap map;
    map.m_Para.m_comboPort4HeightMode = 9;
    CHeightMap* before = g_pHeightMap[0];
    // The probe takes its input number from the height map of head 0, which is a global pointer to
    // a local object here. It is put back right after the call, before any check.
    g_pHeightMap[0] = &map;
    AddSensor(9, {{3, 12000.0, 1e9}});
    const double height = card.ProbeSurfaceHeight();
    g_pHeightMap[0] = before;
    const double down = 30.0 * 1000.0 / 60.0 * 5.0 / 30.0;  // pulses per ms
    EXPECT_NEAR(height, 12.0, down / 1000.0 + 1e-9);
    // The touch at 12000 is recorded while the axis moves on. It does not stop the axis, which
    // ends at its depth limit of 15000.
    EXPECT_EQ(sim.ProfilePosition(3), 15000.0);
}

TEST_F(Searches, TheAnalogSensorReadsAfterItsSettlingTimeOrAtOnce) {
    card.m_Para.m_iHeightPort = 2;
    sim.SetAdcVolts(2, 5.0);
    std::int64_t start = sim.Now();
    EXPECT_DOUBLE_EQ(card.ReadAnalogSensor(), 50.0);
    EXPECT_GE(sim.Now() - start, 300'000);
    // The settled reading takes 100 samples after a wait of at least 300 ms; the fast one takes 10
    // with no such wait. On this scale 5 V reads as 50 and 10 V as 60.
    EXPECT_EQ(Calls(GtsCall::GetAdc).size(), 100u);
    sim.ClearJournal();
    sim.SetAdcVolts(2, 10.0);
    start = sim.Now();
    EXPECT_DOUBLE_EQ(card.ReadAnalogSensorFast(), 60.0);
    EXPECT_LT(sim.Now() - start, 100'000);
    EXPECT_EQ(Calls(GtsCall::GetAdc).size(), 10u);
}

TEST_F(Searches, TheThicknessIsTheDifferenceOfTwoReadings) {
    const std::filesystem::path file(card.GetParameterFilePath().GetString());
    std::filesystem::create_directories(file.parent_path());
    // A file left from an earlier run could already hold the expected thickness, so it is removed
    // before the measurement.
    std::filesystem::remove(file);
    card.m_Para.m_iHeightPort = 1;
    sim.SetPhysicalPosition(1, 500000.0);
    sim.SetPhysicalPosition(2, 500000.0);
    ruviri::gts::DistanceSensor sensor;
    sensor.channel = 1;
    sensor.pulsesPerMmX = sensor.pulsesPerMmY = 1000.0;
    sim.SetDistanceSensor(sensor);
    // 42.345 mm from the sensor at Y + 10, 40.0 mm at Y - 10.
    sim.AddMaterial({400.0, 505.0, 600.0, 515.0, 50.0 - 42.345});
    // The two pieces lie 10 mm to either side of the start at Y 500. Their distances differ by
    // 42.345 - 40.0 = 2.345, and the stored thickness is 2.34, with two decimals.
    sim.AddMaterial({400.0, 485.0, 600.0, 495.0, 10.0});
    // Measured on a homed machine only (the refusal is a test of the user parameter window).
    card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 1;
    EXPECT_EQ(card.MeasureMaterialThickness(0), 1);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dMaterialThickness, 2.34);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, Text(638));
    EXPECT_NEAR(sim.ProfilePosition(2), 500000.0, 1.0);
    // The thickness reached the parameter file.
    MachineParameters saved;
    // A fresh parameter object reads the file, so the value cannot come from the card's memory.
    saved.Load(card.GetParameterFilePath());
    EXPECT_DOUBLE_EQ(saved.m_dMaterialThickness, 2.34);
    std::filesystem::remove(file);
}

TEST_F(Searches, StopsRotaryPositionsAndXYPositions) {
    // All stopped: exactly one stop call.
    card.StopAllAxes();
    EXPECT_EQ(Calls(GtsCall::Stop).size(), 1u);

    // Index 4 holds pulses: 500 at 100 per degree is 5.0. The position is given with the printer
    // option, or with the tape option on machine type 4. The tape option by itself still gives 0.
    card.m_dAxisProfilePos[4] = 500.0;
    EXPECT_EQ(card.GetHeadRotaryPosition(3), 0.0);
    card.m_Para.m_bUsePrinterFun = 1;
    EXPECT_DOUBLE_EQ(card.GetHeadRotaryPosition(3), 5.0);
    card.m_Para.m_bUsePrinterFun = 0;
    card.m_Para.m_bTapeFun = 1;
    EXPECT_EQ(card.GetHeadRotaryPosition(3), 0.0);
    card.m_Para.m_iMachineType = 4;
    EXPECT_DOUBLE_EQ(card.GetHeadRotaryPosition(3), 5.0);
    card.m_Para.m_bTapeFun = 0;
    card.m_Para.m_iMachineType = 0;

    sim.ClearJournal();
    // The call gives the present place new coordinates without moving: the profile positions are
    // written and synchronised, no target is set or started, and the physical position stays 0.
    card.SetXYPosition(10.0, 20.0);
    EXPECT_EQ(Calls(GtsCall::SetPrfPos), (std::vector<std::vector<double>>{{1, 10000}, {2, 20000}}));
    EXPECT_EQ(Calls(GtsCall::SynchAxisPos).size(), 2u);
    EXPECT_TRUE(Calls(GtsCall::SetPos).empty());
    EXPECT_TRUE(Calls(GtsCall::Update).empty());
    EXPECT_EQ(sim.PhysicalPosition(1), 0.0);
}

TEST_F(Searches, TheTraceIsSampledAtMostEvery5MsAndAtOnceAfterAWrap) {
    g_vecProfileTrace.clear();
    CNewMotionCard::SetTraceLastTickForTest(GetTickCount());
    card.SampleProfileTrace();
    EXPECT_TRUE(g_vecProfileTrace.empty());
    // The 6 ms are just over the 5 ms spacing. The first call after them takes a sample and the
    // second, made at once, does not.
    Sleep(6);
    card.SampleProfileTrace();
    card.SampleProfileTrace();
    EXPECT_EQ(g_vecProfileTrace.size(), 1u);
    // The last tick lies "after" now: the unsigned difference is large.
    CNewMotionCard::SetTraceLastTickForTest(GetTickCount() + 1000);
    card.SampleProfileTrace();
    EXPECT_EQ(g_vecProfileTrace.size(), 2u);
    g_vecProfileTrace.clear();
}

}  // namespace
