/*
 * Checks how single profiles move on the simulated card: trapezoid timing, smoothing, stops, soft
 * and hardware limits, home capture, coordinate changes and gearing. A typical test sets a profile
 * up with Trap, starts it with MoveTo, and either polls it on the way or waits for rest. Results
 * come from the position and status calls and, for timing, from the card's journal. Polling loops
 * need no sleep, because the calls in them move the simulated clock on. Times are in microseconds,
 * a servo tick is 1000 of them, and speeds are in pulses per ms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/platform/gts/CardFixture.h"

namespace {

using gts_test::CardTest;
using ruviri::gts::Journal;
using ruviri::gts::MoveEnd;
using ruviri::gts::ProfileMoveEvent;

class ProfileTest : public CardTest {
protected:
    // Searches a copy of the journal from the back, so a profile that has moved several times
    // gives its newest move. With none it records a failure and returns an empty event, and the
    // test goes on.
    ProfileMoveEvent LastMove(short profile) {
        const Journal journal = card.JournalCopy();
        for (auto it = journal.moves.rbegin(); it != journal.moves.rend(); ++it)
            if (it->profile == profile)
                return *it;
        ADD_FAILURE() << "no move of profile " << profile;
        return {};
    }
    // Servo ticks a move took: from the first tick after its start to the tick it ended on.
    static double MovingTicks(const ProfileMoveEvent& move) {
        // Rounds up to the next tick, even from a start that falls on one. A start at 12340 and an
        // end at 15000 give 13000 as first tick and (15000 - 13000) / 1000 + 1 = 3 ticks.
        const std::int64_t firstTick = (move.startTime / 1000 + 1) * 1000;
        return double(move.endTime - firstTick) / 1000 + 1;
    }
};

TEST_F(ProfileTest, TrapezoidEndsExactlyOnTargetWithItsPeakAndMovingBit) {
    // Acceleration and deceleration are 0.5, smoothing is 0 and the speed is 50.
    Trap(1, 0.5, 0.5, 0, 50);
    ASSERT_EQ(MoveTo(1, 100000), 0);
    int samples = 0;
    for (;;) {
        // A status and a position read within one servo tick belong together.
        long status = 0;
        double position = 0;
        unsigned long statusClock = 0, positionClock = 0;
        ASSERT_EQ(GT_GetSts(1, &status, 1, &statusClock), 0);
        ASSERT_EQ(GT_GetPrfPos(1, &position, 1, &positionClock), 0);
        // A tick fell between the two reads, so status and position may describe different
        // moments; the sample is dropped.
        if (statusClock != positionClock)
            continue;
        ++samples;
        const bool moving = status & kGtsStatusMoving;
        if (!moving) {
            EXPECT_EQ(position, 100000.0);
            EXPECT_TRUE(status & kGtsStatusArrived);
            break;
        }
        // A program that waits for the moving bit must not see the axis on its target while the
        // bit is still set.
        ASSERT_NE(position, 100000.0) << "at rest on the target with the moving bit still set";
    }
    EXPECT_GT(samples, 2000);
    const ProfileMoveEvent move = LastMove(1);
    EXPECT_EQ(move.end, MoveEnd::Reached);
    // Each ramp takes 50 / 0.5 = 100 ms and covers 2500 pulses. The other 95000 at 50 take 1900
    // ms, so the move takes 2100 ticks in all.
    EXPECT_NEAR(MovingTicks(move), 2100, 1);
    EXPECT_NEAR(card.JournalCopy().HighestVelocity(1), 50, 50 * 0.005);
}

TEST_F(ProfileTest, SmoothingKeepsTheEndPointAndArrivesAboutItsTimeLater) {
    Trap(1, 0.5, 0.5, 25, 50);
    ASSERT_EQ(MoveTo(1, 100000), 0);
    WaitRest(1);
    EXPECT_EQ(Position(1), 100000.0);
    const ProfileMoveEvent move = LastMove(1);
    // 2100 ticks is the same move without smoothing, as in the test above.
    const double later = MovingTicks(move) - 2100;
    EXPECT_GE(later, 20);
    EXPECT_LE(later, 30);
}

TEST_F(ProfileTest, SpeedChangeHalfwayNeedsNoStop) {
    Trap(1, 0.5, 0.5, 0, 50);
    ASSERT_EQ(MoveTo(1, 100000), 0);
    while (Position(1) < 50000) {
    }
    ASSERT_EQ(GT_SetVel(1, 25), 0);
    // The new speed takes effect with the update; the target stays as it was.
    ASSERT_EQ(GT_Update(1), 0);
    // The speed comes down to 25 with the deceleration and never to 0 before the target.
    double previous = Position(1);
    std::int64_t previousTime = card.Now();
    double lowest = 1e9;
    // Braking from 25 to rest at 0.5 needs 25 * 25 / (2 * 0.5) = 625 pulses, so sampling ends well
    // before the final ramp, which would pull `lowest` down to 0.
    while (Position(1) < 95000) {
        const std::int64_t now = card.Now();
        // The position only changes once per tick while a read takes far less, so speed is
        // measured over at least 10 ms. Shorter gaps would often show no movement at all.
        if (now - previousTime >= 10000) {
            const double position = Position(1);
            lowest = std::min(lowest, (position - previous) / double(now - previousTime) * 1000);
            previous = position;
            previousTime = now;
        }
    }
    EXPECT_NEAR(lowest, 25, 1);
    WaitRest(1);
    EXPECT_EQ(Position(1), 100000.0);
}

TEST_F(ProfileTest, StopsTakeTheTimeTheirDecelerationsGive) {
    struct Case {
        long option;
        double smooth;
        double emergency;
        double expectedMs;  // 50 pulses per ms down to 0
    };
    // Option bit 0 selects the emergency deceleration for profile 1: 50 / 0.5 = 100 ms without it,
    // 50 / 5 = 10 ms with it.
    for (const Case c : {Case{0, 0.5, 5, 100}, Case{1, 0.5, 5, 10}}) {
        Trap(1, 1, 1, 0, 50);
        ASSERT_EQ(GT_SetStopDec(1, c.smooth, c.emergency), 0);
        // Relative to the current position, as the second case starts where the first one stopped.
        // A million pulses at 50 last 20 s, so the stop always comes in mid-move.
        ASSERT_EQ(MoveTo(1, static_cast<long>(Position(1)) + 1000000), 0);
        // 200 ms is well past the 50 ms that reaching the full speed takes.
        const std::int64_t cruising = card.Now() + 200000;
        while (card.Now() < cruising)
            Moving(1);
        const std::int64_t stopAt = card.Now();
        ASSERT_EQ(GT_Stop(1, c.option), 0);
        WaitRest(1);
        const ProfileMoveEvent move = LastMove(1);
        EXPECT_EQ(move.end, MoveEnd::Stopped);
        EXPECT_NEAR(double(move.endTime - stopAt) / 1000, c.expectedMs, 1.5) << "option " << c.option;
        EXPECT_TRUE(Status(1) & kGtsStatusStopped);
        // The next move starts from where the profile stopped.
        long target = 0;
        GT_GetPos(1, &target);
        EXPECT_EQ(double(target), Position(1));
    }
}

TEST_F(ProfileTest, UpdateRefusesWhatCannotMove) {
    EXPECT_EQ(MoveTo(1, 1000), 1);  // servo off, no trapezoid mode
    ASSERT_EQ(GT_AxisOn(1), 0);
    EXPECT_EQ(MoveTo(1, 1000), 1);  // not in trapezoid mode
    Trap(1, 1, 1, 0, 0);
    EXPECT_EQ(MoveTo(1, 1000), 4);  // velocity 0 would never arrive
    // A negative speed is refused by GT_SetVel itself, before any move is asked for.
    EXPECT_EQ(GT_SetVel(1, -1), 4);
    Trap(1, 0, 1, 0, 10);
    // Zero acceleration is refused like zero velocity.
    EXPECT_EQ(MoveTo(1, 1000), 4);
    GtsTrapParameters bad{-1, 1, 0, 0};
    EXPECT_EQ(GT_SetTrapPrm(1, &bad), 4);
    EXPECT_EQ(GT_GetSts(11, nullptr), 7);
    // The value does not fit in 32 bits and gives 3, an error of its own. The shift needs a `long`
    // of 64 bits.
    EXPECT_EQ(GT_SetPos(1, 1L << 40), 3);
}

TEST_F(ProfileTest, MovePastASoftLimitEndsOnIt) {
    Trap(1, 1, 1, 0, 20);
    ASSERT_EQ(GT_SetSoftLimit(1, 5000, -5000), 0);
    // Accepted although the target lies outside; the move is cut short at 5000.
    ASSERT_EQ(MoveTo(1, 8000), 0);
    WaitRest(1);
    EXPECT_EQ(Position(1), 5000.0);
    EXPECT_TRUE(Status(1) & kGtsStatusSoftLimit);
    long positive = 0, negative = 0;
    ASSERT_EQ(GT_GetSoftLimit(1, &positive, &negative), 0);
    EXPECT_EQ(positive, 5000);
    EXPECT_EQ(negative, -5000);
}

// An axis standing beyond a soft limit must never be driven the wrong way to reach it.
TEST_F(ProfileTest, BeyondASoftLimitOnlyAMoveBackIsRun) {
    Trap(1, 1, 1, 0, 20);
    ASSERT_EQ(GT_SetSoftLimit(1, -1000, -100000), 0);  // the axis at 0 lies beyond the positive limit
    // Ending this move on the limit, as in the test above, would drive the axis to -1000, against
    // the direction asked for. It is refused and the axis stays put.
    EXPECT_EQ(MoveTo(1, 5000), 1);
    EXPECT_FALSE(Moving(1));
    EXPECT_EQ(Position(1), 0.0);
    EXPECT_EQ(MoveTo(1, 100), 1);  // any further out is refused too

    ASSERT_EQ(MoveTo(1, -500), 0);  // towards the range, ending where it was asked to
    WaitRest(1);
    EXPECT_EQ(Position(1), -500.0);
    // The axis is still outside the range here, but the bit is not set, as the move ended on its
    // own target and not on the limit.
    EXPECT_FALSE(Status(1) & kGtsStatusSoftLimit);
    ASSERT_EQ(MoveTo(1, -5000), 0);  // back inside
    WaitRest(1);
    EXPECT_EQ(Position(1), -5000.0);
    ASSERT_EQ(MoveTo(1, 5000), 0);  // from inside, a target beyond ends on the limit as before
    WaitRest(1);
    EXPECT_EQ(Position(1), -1000.0);
    EXPECT_TRUE(Status(1) & kGtsStatusSoftLimit);

    // The same below the negative limit.
    ASSERT_EQ(GT_SetSoftLimit(1, 100000, 1000), 0);
    // The axis stands at -1000, below the new negative limit of 1000, so moving further down is
    // refused.
    EXPECT_EQ(MoveTo(1, -2000), 1);
    EXPECT_EQ(Position(1), -1000.0);
    ASSERT_EQ(MoveTo(1, 2000), 0);
    WaitRest(1);
    EXPECT_EQ(Position(1), 2000.0);
}

TEST_F(ProfileTest, MaskBitsOfProfilesThatDoNotExistAreArgumentErrors) {
    Trap(1, 1, 1, 0, 20);
    // A target is waiting, so an update that wrongly acted on bit 0 would show up as movement.
    EXPECT_EQ(GT_SetPos(1, 1000), 0);
    // The second mask holds profile 1 together with a bit that does not exist: one bad bit refuses
    // the whole call, and no valid part of it is carried out.
    for (long mask : {1L << 10, 1L | (1L << 12), -1L}) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(GT_Update(mask), kGtsParameterError);
        EXPECT_FALSE(Moving(1));
        EXPECT_EQ(GT_Stop(mask, 0), kGtsParameterError);
    }
    EXPECT_EQ(GT_Update(1), 0);
    EXPECT_EQ(GT_Stop(1023, 1023), 0);  // every profile and both systems
}

TEST_F(ProfileTest, HardwareLimitStopsLatchesAndLetsTheAxisJogBackOut) {
    card.SetHardwareLimits(1, std::nullopt, 10000);
    Trap(1, 1, 1, 0, 20);
    // The limit stop uses the emergency value of 2, not the smooth one of 1.
    ASSERT_EQ(GT_SetStopDec(1, 1, 2), 0);
    ASSERT_EQ(MoveTo(1, 50000), 0);
    WaitRest(1);
    const double stoppedAt = Position(1);
    EXPECT_GE(stoppedAt, 10000);
    // Braking adds 20 + 18 + ... + 2 = 110 pulses at most.
    EXPECT_LT(stoppedAt, 10000 + 20 + 110 + 1);  // one tick in, then 20 down to 0 by 2 a tick
    EXPECT_TRUE(Status(1) & kGtsStatusFault);
    EXPECT_TRUE(Status(1) & kGtsStatusPositiveLimit);
    long limits = 0;
    ASSERT_EQ(GT_GetDi(kGtsDiPositiveLimit, &limits), 0);
    EXPECT_EQ(limits & 1, 1);

    EXPECT_EQ(MoveTo(1, 60000), 1);  // latched
    ASSERT_EQ(GT_ClrSts(1), 0);
    EXPECT_FALSE(Status(1) & kGtsStatusFault);  // cleared while the switch is still active
    EXPECT_EQ(MoveTo(1, 60000), 1);             // still on the switch: no further outward
    // The limit blocks by direction, so the axis can leave the switch under its own power.
    EXPECT_EQ(MoveTo(1, 0), 0);                 // back in is allowed
    WaitRest(1);
    EXPECT_EQ(Position(1), 0.0);
    ASSERT_EQ(GT_GetDi(kGtsDiPositiveLimit, &limits), 0);
    EXPECT_EQ(limits & 1, 0);
    EXPECT_FALSE(Status(1) & kGtsStatusFault);
}

TEST_F(ProfileTest, CaptureLatchesTheHomeEdge) {
    card.SetHomeSwitch(1, -5000, -4000);
    Trap(1, 1, 1, 0, 10);
    ASSERT_EQ(GT_SetCaptureMode(1, 1), 0);
    ASSERT_EQ(MoveTo(1, -100000), 0);
    short status = 0;
    long value = 0;
    // Coming from 0, the axis meets the switch at its upper end, -4000. Until then nothing may be
    // captured.
    while (Position(1) > -4000) {
        ASSERT_EQ(GT_GetCaptureStatus(1, &status, &value), 0);
        ASSERT_EQ(status, 0);
    }
    // Going 100 pulses further, ten ticks at full speed, shows that the value read next was
    // latched at the edge and is not the current position.
    while (Position(1) > -4100) {
    }
    ASSERT_EQ(GT_GetCaptureStatus(1, &status, &value), 0);
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(double(value), -4000, 10);  // within one tick's travel
    long home = 0;
    ASSERT_EQ(GT_GetDi(kGtsDiHome, &home), 0);
    EXPECT_EQ(home & 1, 0);  // on the switch
    // The target of -100000 is far beyond the switch, so the move has to be stopped.
    ASSERT_EQ(GT_Stop(1, 0), 0);
    WaitRest(1);
}

TEST_F(ProfileTest, ANeverFiringCaptureLetsTheMoveRunToItsTarget) {
    card.SetHomeSwitch(1, -5000, -4000);
    card.SetCaptureNeverFires(1, true);
    Trap(1, 1, 1, 0, 20);
    ASSERT_EQ(GT_SetCaptureMode(1, 1), 0);
    ASSERT_EQ(MoveTo(1, -20000), 0);
    WaitRest(1);
    short status = 0;
    long value = 0;
    ASSERT_EQ(GT_GetCaptureStatus(1, &status, &value), 0);
    EXPECT_EQ(status, 0);
    // The move crossed the whole switch, from -4000 to -5000, without a capture and without
    // stopping.
    EXPECT_EQ(Position(1), -20000.0);
}

TEST_F(ProfileTest, HomeSwitchFaults) {
    card.SetHomeSwitch(2, -100, 100);  // profile 2 stands on its switch
    long home = 0;
    ASSERT_EQ(GT_GetDi(kGtsDiHome, &home), 0);
    // Profile 2 is bit 1, and a home bit reads 0 while the axis is on its switch.
    EXPECT_EQ(home & 2, 0);
    card.SetHomeSwitchFault(2, ruviri::gts::HomeSwitchFault::NeverTriggers);
    ASSERT_EQ(GT_GetDi(kGtsDiHome, &home), 0);
    EXPECT_EQ(home & 2, 2);
    // Position 5000 is off the switch, so a bit that still reads 0 comes from the fault alone.
    card.SetPhysicalPosition(2, 5000);
    card.SetHomeSwitchFault(2, ruviri::gts::HomeSwitchFault::NeverReleases);
    ASSERT_EQ(GT_GetDi(kGtsDiHome, &home), 0);
    EXPECT_EQ(home & 2, 0);
}

TEST_F(ProfileTest, ZeroAndSetPositionRedefineCoordinatesNotTheMachine) {
    card.SetEncoderRatio(1, 2);
    card.SetPhysicalPosition(1, 3000);
    double encoder = 0;
    ASSERT_EQ(GT_GetEncPos(1, &encoder), 0);
    // The encoder counts 2 for each pulse: 3000 * 2.
    EXPECT_EQ(encoder, 6000);
    ASSERT_EQ(GT_ZeroPos(1), 0);
    ASSERT_EQ(GT_GetEncPos(1, &encoder), 0);
    EXPECT_EQ(Position(1), 0);
    EXPECT_EQ(encoder, 0);
    EXPECT_EQ(card.PhysicalPosition(1), 3000);
    ASSERT_EQ(GT_SetPrfPos(1, 500), 0);
    ASSERT_EQ(GT_GetEncPos(1, &encoder), 0);
    EXPECT_EQ(encoder, 0);  // until the encoder is made to follow
    ASSERT_EQ(GT_SynchAxisPos(1), 0);
    ASSERT_EQ(GT_GetEncPos(1, &encoder), 0);
    // Synchronising takes the profile position times the ratio, 500 * 2.
    EXPECT_EQ(encoder, 1000);
    EXPECT_EQ(card.PhysicalPosition(1), 3000);

    Trap(1, 1, 1, 0, 10);
    ASSERT_EQ(MoveTo(1, 5000), 0);
    EXPECT_EQ(GT_SetPrfPos(1, 0), 1);  // refused while moving
    EXPECT_EQ(GT_ZeroPos(1), 1);
    WaitRest(1);
}

TEST_F(ProfileTest, GearSlaveFollowsItsMaster) {
    Trap(1, 1, 1, 0, 10);
    ASSERT_EQ(GT_AxisOn(2), 0);
    ASSERT_EQ(GT_PrfGear(2, 0), 0);
    ASSERT_EQ(GT_SetGearMaster(2, 1, 2, 0), 0);
    ASSERT_EQ(GT_SetGearRatio(2, 2, 1, 0), 0);
    ASSERT_EQ(GT_GearStart(2), 0);
    // The gear is engaged before the master starts, with both profiles at 0. The slave's position
    // is therefore half the master's all the way, not just its speed.
    ASSERT_EQ(MoveTo(1, 4000), 0);
    double both[2] = {};
    while (both[0] < 2000) {
        // One call reads both profiles, so the two values belong to the same tick. Two separate
        // reads could have a tick between them and miss the 1e-9 tolerance.
        ASSERT_EQ(GT_GetPrfPos(1, both, 2), 0);
        EXPECT_NEAR(both[1], both[0] / 2, 1e-9);
    }
    EXPECT_TRUE(Moving(2));
    WaitRest(1);
    EXPECT_NEAR(Position(2), 2000, 1e-9);
}

}  // namespace
