// Single-axis moves, the card stop, the move to a point and the continuous jog.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/CommandNumbers.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardUnits.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::MoveTimeMs;
using ruviri::gts::GtsCall;

// The tests judge moves by the simulated card's journal of calls. Clearing the journal before a
// step limits the check to what that step sent.
class Moves : public MotionFixture {
protected:
    // The targets written to a profile.
    std::vector<double> Targets(short profile) const {
        // Keeps the order of sending, so back() is the latest target in pulses. An empty result
        // means that no move was set up for the profile.
        std::vector<double> found;
        for (const auto& call : Calls(GtsCall::SetPos))
            if (call[0] == profile)
                found.push_back(call[1]);
        return found;
    }
    // Ends the current wait of card 1 at a virtual time, as a stop command would.
    void StopMotionAt(std::int64_t us) {
        // Only the flag is set and no message is posted. That differs from PostAt with kMsgStop,
        // and the two end a wait with different results.
        CNewMotionCard* target = &card;
        sim.Schedule(us, [target](ruviri::gts::SimCard&) { target->m_bStopMotion[0] = 1; });
    }
};

TEST_F(Moves, MoveAxisToSendsNothingBelowAThousandthOfAMillimetre) {
    card.m_bAxisHomed[0] = 1;
    // A move too small to send still counts as success. At 1000 pulses per mm, 0.001 mm is the
    // first distance that makes a whole pulse.
    EXPECT_EQ(card.MoveAxisTo(1, 1, 0.0009), 1);
    EXPECT_TRUE(Targets(1).empty());
    EXPECT_EQ(card.MoveAxisTo(1, 1, 0.001), 1);
    EXPECT_EQ(Targets(1), (std::vector<double>{1}));
    // Not homed: refused.
    card.m_bAxisHomed[1] = 0;
    EXPECT_EQ(card.MoveAxisTo(1, 2, 5.0), 0);
    EXPECT_TRUE(Targets(2).empty());
}

TEST_F(Moves, TheFractionOfAPulseIsCarriedOnAnUnhomedAxis) {
    // A third of a pulse, in mm. Two such moves send nothing and leave their fraction in the
    // residue; the third completes one pulse and is the first to write a target.
    const double third = 1.0 / 3.0 / card.m_dAxisPulsePerMm[0];
    std::vector<std::size_t> sent;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(card.MoveAxisBy(1, 1, third), 1);
        sent.push_back(Targets(1).size());
    }
    EXPECT_EQ(sent, (std::vector<std::size_t>{0, 0, 1}));
    EXPECT_EQ(Targets(1).back(), 1);

    // Homed: the absolute move clears the fraction first (10.6 pulses, not 11.1).
    card.m_bAxisHomed[0] = 1;
    card.m_dAxisPulseResidue[0] = 0.0005;
    sim.ClearJournal();
    EXPECT_EQ(card.MoveAxisTo(1, 1, 0.0116), 1);
    // The profile stands at 1 pulse and the target is 11.6, so 10.6 pulses remain and the whole 10
    // are sent, ending at 11. With the old half pulse kept it would be 11.1, ending at 12.
    EXPECT_EQ(Targets(1), (std::vector<double>{1 + 10}));
}

TEST_F(Moves, AStopFlagEndsTheMoveAsDoneAndThePollAsFailed) {
    StopMotionAt(sim.Now() + 200'000);
    // The result is 1 although the axis stopped short: 100 mm is 100000 pulses and fewer than
    // 90000 were made. A caller can't read 1 as arrival.
    EXPECT_EQ(card.MoveAxisBy(1, 1, 100), 1);
    EXPECT_LT(sim.ProfilePosition(1), 90000);
    EXPECT_FALSE(IsAxisMoving(1, 1));

    PostAt(sim.Now() + 200'000, kMsgStop);
    // The second move starts where the first was cut off, so its distance is measured from here
    // and not from zero.
    const double from = sim.ProfilePosition(1);
    EXPECT_EQ(card.MoveAxisBy(1, 1, 100), 0);
    EXPECT_LT(sim.ProfilePosition(1) - from, 90000);
    EXPECT_FALSE(IsAxisMoving(1, 1));
}

TEST_F(Moves, AnAxisWithoutAProfileIsNotMoved) {
    ASSERT_EQ(card.m_nAxisProfile[9], 0);
    EXPECT_EQ(card.MoveAxisPulses(1, 9, 100), 0);
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
    // Zero pulses succeed even without a profile, as there is nothing to send.
    EXPECT_EQ(card.MoveAxisPulses(1, 9, 0), 1);
}

TEST_F(Moves, StopCardStopsTheProfilesThenTheSystem) {
    card.StartAxisPulses(1, 1, 500000);
    card.StartAxisPulses(1, 2, 500000);
    // StartAxisPulses does not wait for the end of the move, so this lets both axes get under way
    // before the stop.
    Sleep(100);
    ASSERT_TRUE(IsAxisMoving(1, 1));
    sim.ClearJournal();
    card.StopCard(1);
    EXPECT_FALSE(IsAxisMoving(1, 1));
    EXPECT_FALSE(IsAxisMoving(1, 2));
    const auto stops = Calls(GtsCall::Stop);
    // Other stops may lie in the middle, so the first three are checked from the front and the two
    // system stops from the back.
    ASSERT_GE(stops.size(), 5u);
    EXPECT_EQ(stops[0], (std::vector<double>{1023, 0}));
    EXPECT_EQ(stops[1], (std::vector<double>{1, 0}));
    EXPECT_EQ(stops[2], (std::vector<double>{2, 0}));
    EXPECT_EQ(stops[stops.size() - 2], (std::vector<double>{256, 256}));
    EXPECT_EQ(stops.back(), (std::vector<double>{256, 256}));
    std::vector<std::int64_t> systemStops;
    for (const auto& c : sim.JournalCopy().calls)
        if (c.call == GtsCall::Stop && c.arguments[0] == 256)
            systemStops.push_back(c.time);
    ASSERT_EQ(systemStops.size(), 2u);
    // Journal times are in microseconds: the system stop is repeated no sooner than 10 ms after
    // the first.
    EXPECT_GE(systemStops[1] - systemStops[0], 10'000);
    EXPECT_FALSE(Calls(GtsCall::CrdStatus).empty());
}

TEST_F(Moves, MoveToPointEndsThereAndWaitsForTheCamera) {
    card.m_Para.m_dCameraWaitTime = 300;
    const CPoint3D target(300, 0, 0);
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.MoveToPoint(1, 3, 0, target, 2), 1);
    EXPECT_NEAR(sim.ProfilePosition(1), 300000, 1);
    const auto segments = Fifo0Segments();
    ASSERT_EQ(segments.size(), 1u);
    const std::int64_t settled = sim.Now() - segments[0].endTime;
    // Counted from the end of the segment: the 300 ms camera wait and 200 ms more, with up to 20
    // ms of slack.
    EXPECT_GE(settled, 500'000);
    EXPECT_LT(settled, 520'000);
    EXPECT_GT(segments[0].startTime, start);

    // Machine type 4 with the old camera: 800 ms more.
    card.m_Para.m_iMachineType = 4;
    card.BuildProfileMap();
    const std::int64_t before = sim.Now();
    EXPECT_EQ(card.MoveToPoint(1, 3, 0, CPoint3D(100, 0, 0), 2), 1);
    const auto again = Fifo0Segments();
    // The camera wait and the extra time give 300 + 800 = 1100 ms. This is a lower bound only, and
    // back() picks the segment of the second move.
    EXPECT_GE(sim.Now() - again.back().endTime, 1'100'000);
    EXPECT_GT(again.back().startTime, before);
}

TEST_F(Moves, AHeadWithAnOffsetIsMovedByExactlyTheGivenStep) {
    // The camera head sits 100 mm and 50 mm off the reference point: a step of (10, 5) moves the
    // axes by (10, 5), whatever the offset.
    card.m_Para.m_dDisToLightX[3] = 100.0;
    card.m_Para.m_dDisToLightY[3] = 50.0;
    ASSERT_EQ(card.MoveToPoint(1, 4, 0, CPoint3D(300, 200, 0), 2), 1);
    // The start is read back from the profiles, so the check does not depend on where the offset
    // puts the axes for the point (300, 200).
    const double startX = sim.ProfilePosition(1);
    const double startY = sim.ProfilePosition(2);
    double x = 0.0;
    double y = 0.0;
    EXPECT_EQ(card.MoveHeadByOffset(3, 10.0, x, 5.0, y), 1);
    EXPECT_NEAR(sim.ProfilePosition(1) - startX, 10000, 1);
    EXPECT_NEAR(sim.ProfilePosition(2) - startY, 5000, 1);
    // The answers are the positions read before the step plus the step.
    EXPECT_NEAR(x, startX / 1000.0 + 10.0, 0.01);
    EXPECT_NEAR(y, startY / 1000.0 + 5.0, 0.01);
}

TEST_F(Moves, ALatchedFaultMakesTheStatusUnclear) {
    EXPECT_EQ(card.AxesStatusClear(1), 1);
    sim.SetServoAlarm(3, true);
    EXPECT_EQ(card.AxesStatusClear(1), 0);
    EXPECT_EQ(card.AxesStatusClear(2), 1);  // card 2 only on machine type 3
}

TEST_F(Moves, MovesTakeTheTimeTheirSpeedGives) {
    struct Case {
        int axis;
        double distance;  // mm or degrees
    };
    const Case cases[] = {{1, 100}, {3, 20}, {4, 90}};
    for (const Case& c : cases) {
        // Cleared for each case, so that moves[0] belongs to the axis under test.
        sim.ClearJournal();
        ASSERT_EQ(card.MoveAxisBy(1, c.axis, c.distance), 1);
        const auto moves = sim.JournalCopy().moves;
        ASSERT_EQ(moves.size(), 1u) << c.axis;
        const double k = card.m_Para.m_dPulseStep[c.axis - 1];
        const double v = card_units::SpeedToPulsesPerMs(card.m_Para.m_dMachiningSpeed[c.axis - 1], k);
        // The speed comes from the machining table but the acceleration from the manual one. Both
        // are converted to pulses and milliseconds, so the expected time comes out in
        // milliseconds.
        const double a = card_units::AccelerationToPulsesPerMs2(card.m_Para.m_dManualAcc[c.axis - 1], k);
        // The trapezoid, and the 25 ms smoothing window that the move is set up with.
        const double expected = MoveTimeMs(c.distance * k, v, a) + 25.0;
        const double took = (moves[0].endTime - moves[0].startTime) / 1000.0;
        EXPECT_NEAR(took, expected, expected * 0.02) << c.axis;
        EXPECT_NEAR(moves[0].endPosition - moves[0].startPosition, c.distance * k, 1) << c.axis;
    }
}

// --- Jog --------------------------------------------------------------------------------------------

class Jog : public Moves {
protected:
    // The jog speed of axis 1 at factor 1, in pulses per ms, for 1000 pulses per mm.
    double BaseSpeed() const {
        return card_units::SpeedToPulsesPerMs(card.m_Para.m_dMachiningSpeed[0], 1000);
    }
    std::vector<double> Velocities() const {
        std::vector<double> found;
        for (const auto& call : Calls(GtsCall::SetVel))
            if (call[0] == 1)
                found.push_back(call[1]);
        return found;
    }
    bool JogFor(std::int64_t us) {
        // The stop is scheduled before the call because JogAxis returns only once its wait has
        // ended. Ending by the flag gives true.
        StopMotionAt(sim.Now() + us);
        return card.JogAxis(1);
    }
};

TEST_F(Jog, ATargetBeyondTheTravelStopsOnePulseInside) {
    card.m_dPendingDistance = 5000;
    EXPECT_TRUE(JogFor(50'000));
    // The travel of 2500 mm is 2500000 pulses, so the target is cut to 2499999. At the lower end
    // it is cut to 1, one pulse above zero.
    EXPECT_EQ(Targets(1).front(), 2500 * 1000 - 1);
    sim.ClearJournal();
    card.m_dPendingDistance = -5000;
    EXPECT_TRUE(JogFor(50'000));
    EXPECT_EQ(Targets(1).front(), 1);
}

TEST_F(Jog, SpeedFactors) {
    struct Case {
        int shift;
        int ctrl;
        int fine;
        double factor;  // of the last speed set
    };
    // Ctrl wins over Shift: both together give 0.2, not 0.4. Fine jog gives 0.1, and Shift doubles
    // that to 0.2.
    const Case cases[] = {{0, 0, 0, 1},   {1, 0, 0, 2},   {0, 1, 0, 0.2},
                          {1, 1, 0, 0.2}, {0, 0, 1, 0.1}, {1, 0, 1, 0.2}};
    card.m_dPendingDistance = 100;
    for (const Case& c : cases) {
        // Each case starts again at 500 mm, well away from the ends of travel, where the jog is
        // slowed and would spoil the factor.
        GT_SetPrfPos(1, 500000);
        card.m_bShiftDown = c.shift;
        card.m_bCtrlDown = c.ctrl;
        g_bFineJog = c.fine;
        sim.ClearJournal();
        EXPECT_TRUE(JogFor(30'000));
        EXPECT_NEAR(Velocities().back(), BaseSpeed() * c.factor, 1e-9) << c.shift << c.ctrl << c.fine;
    }
}

TEST_F(Jog, NearTheEndOfTravelXSlowsDownOnlyTowardsIt) {
    // 2480 mm is 20 mm before the end of travel. Jogging on towards the end runs at a tenth of the
    // speed, jogging back at full speed.
    GT_SetPrfPos(1, 2480000);
    card.m_dPendingDistance = 10;
    EXPECT_TRUE(JogFor(30'000));
    EXPECT_NEAR(Velocities().back(), BaseSpeed() / 10, 1e-9);
    sim.ClearJournal();
    GT_SetPrfPos(1, 2480000);
    card.m_dPendingDistance = -10;
    EXPECT_TRUE(JogFor(30'000));
    EXPECT_NEAR(Velocities().back(), BaseSpeed(), 1e-9);
}

TEST_F(Jog, RefusalsAndTheMachineWithoutMaterial) {
    card.m_dPendingDistance = 10;
    card.m_bEmergencyLatched = 1;
    EXPECT_FALSE(card.JogAxis(1));
    EXPECT_TRUE(Targets(1).empty());
    card.m_bEmergencyLatched = 0;
    // The alarm is on axis 2 while axis 1 is jogged: a fault on another axis also refuses the jog.
    sim.SetServoAlarm(2, true);
    EXPECT_FALSE(card.JogAxis(1));
    sim.SetServoAlarm(2, false);

    card.m_Para.m_iMachineType = 4;
    // On this machine type the jog reports success without writing a target, and StopJog likewise
    // succeeds without setting a stop deceleration.
    EXPECT_TRUE(card.JogAxis(1));
    EXPECT_TRUE(Targets(1).empty());
    EXPECT_EQ(card.StopJog(1), 1);
    EXPECT_TRUE(Calls(GtsCall::SetStopDec).empty());
}

TEST_F(Jog, AStopMessageEndsTheJogAsFailed) {
    card.m_dPendingDistance = 100;
    PostAt(sim.Now() + 50'000, kMsgStop);
    // Unlike the stop flag, a stop message makes the jog return false, so the caller can tell the
    // two apart.
    EXPECT_FALSE(card.JogAxis(1));
}

TEST_F(Jog, StopJogLeavesAPausedRunAlone) {
    g_bCardRunning[0] = 1;
    g_bCardPaused[0] = 1;
    card.m_bStopMotion[0] = 0;
    EXPECT_EQ(card.StopJog(1), 1);
    // During a pause StopJog still sets the stop deceleration but leaves the flag down, since
    // raising it would end the paused run's wait. Once the pause is cleared, the same call raises
    // it.
    EXPECT_EQ(card.m_bStopMotion[0], 0);
    EXPECT_EQ(Calls(GtsCall::SetStopDec).size(), 1u);
    g_bCardPaused[0] = 0;
    EXPECT_EQ(card.StopJog(1), 1);
    EXPECT_EQ(card.m_bStopMotion[0], 1);
}

}  // namespace
