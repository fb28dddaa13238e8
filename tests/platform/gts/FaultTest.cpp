/*
 * Puts the simulated card into fault states and checks what the GT_ calls answer and what the
 * motion does: servo alarm, emergency stop, lost communication, scripted results, reset, and
 * opening with or without a card. Faults are set on the card object, either directly or scheduled
 * at a virtual time, and are then observed through the library calls and the journal. The fault
 * flag is latched: the cause has to go first, and then GT_ClrSts has to be called, before motion
 * is accepted again. The CardOpen tests build their own card because they must begin with it
 * closed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win/TimeSource.h"
#include "tests/platform/gts/CardFixture.h"

namespace {

using gts_test::CardTest;
using ruviri::gts::GtsCall;
using ruviri::gts::SimCard;
using ruviri::gts::StopCause;

class FaultTest : public CardTest {};

TEST_F(FaultTest, ServoAlarmStopsItsProfileAtOnceAndStaysUntilClearedAndReleased) {
    Trap(1, 1, 1, 0, 20);
    // The target is far enough for the profile to be moving still at the alarm: at 20 pulses per
    // ms it makes about 20000 of the 10000000 pulses in that second.
    ASSERT_EQ(MoveTo(1, 10000000), 0);
    card.Schedule(1'000'000, [](SimCard& c) { c.SetServoAlarm(1, true); });
    // Polling drives virtual time past the scheduled alarm; the returned status is not needed.
    while (card.Now() < 1'100'000)
        Moving(1);
    const auto journal = card.JournalCopy();
    // The journal keeps stops of profiles and of coordinate systems together, so the entry must be
    // one of profile 1 itself.
    const auto stop = std::find_if(journal.stops.begin(), journal.stops.end(),
                                   [](const auto& s) { return !s.system && s.index == 1; });
    ASSERT_NE(stop, journal.stops.end());
    EXPECT_EQ(stop->cause, StopCause::ServoAlarm);
    EXPECT_EQ(stop->time, 1'000'000);
    ASSERT_FALSE(journal.moves.empty());
    EXPECT_LE(journal.moves.back().endTime, 1'001'000);  // within one tick
    // 50 ms after the alarm the profile already stood where it stands now, so it did not creep on.
    EXPECT_EQ(journal.PositionAt(1, 1'050'000), Position(1));

    long alarms = 0;
    ASSERT_EQ(GT_GetDi(kGtsDiServoAlarm, &alarms), 0);
    EXPECT_EQ(alarms & 1, 1);
    EXPECT_TRUE(Status(1) & kGtsStatusFault);
    EXPECT_TRUE(Status(1) & kGtsStatusServoAlarm);
    EXPECT_EQ(MoveTo(1, 0), 1);
    ASSERT_EQ(GT_ClrSts(1), 0);
    EXPECT_EQ(MoveTo(1, 0), 1);  // the cause is still there
    card.SetServoAlarm(1, false);
    EXPECT_EQ(MoveTo(1, 0), 1);  // latched until cleared
    ASSERT_EQ(GT_ClrSts(1), 0);
    EXPECT_FALSE(Status(1) & kGtsStatusFault);
    EXPECT_EQ(MoveTo(1, 0), 0);
    WaitRest(1);
}

TEST_F(FaultTest, ServoAlarmStopsTheSystemThatHoldsTheProfile) {
    SetupCrd(2);
    ASSERT_EQ(GT_LnXY(1, 100000, 100000, 20, 1, 0, 0), 0);
    ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0);
    ASSERT_EQ(GT_CrdStart(1, 0), 0);
    // The path is about 141421 pulses long and takes some 7 s at 20 per ms, so the alarm falls
    // within the run. It hits one axis, and the whole system has to stop.
    card.Schedule(card.Now() + 500'000, [](SimCard& c) { c.SetServoAlarm(2, true); });
    WaitCrd();
    // The clock has hardly moved during the set-up, so the end of the run lies near 500000 µs. The
    // margin covers those calls and the last polls.
    EXPECT_NEAR(double(card.Now()), 500'000, 2000);
    EXPECT_LT(Position(1), 100000);
    EXPECT_EQ(GT_CrdStart(1, 0), 1);  // an axis has a latched fault
}

TEST_F(FaultTest, EmergencyStopHaltsEveryProfileUntilReleased) {
    // Input 5 is bit 4 of the general word, checked below.
    card.SetEmergencyStopInput(5);
    Trap(1, 1, 1, 0, 20);
    Trap(2, 1, 1, 0, 20);
    ASSERT_EQ(MoveTo(1, 100000), 0);
    ASSERT_EQ(MoveTo(2, 100000), 0);
    Sleep(100);
    card.SetEmergencyStop(true);
    EXPECT_FALSE(Moving(1));
    EXPECT_FALSE(Moving(2));
    EXPECT_TRUE(Status(2) & kGtsStatusEmergency);
    long inputs = 0;
    ASSERT_EQ(GT_GetDi(kGtsDiGeneral, &inputs), 0);
    EXPECT_EQ(inputs & (1 << 4), 0);  // the button's input reads active
    // Clears profiles 1 and 2, but the fault comes back or stays for as long as the button is
    // pressed.
    ASSERT_EQ(GT_ClrSts(1, 2), 0);
    EXPECT_TRUE(Status(1) & kGtsStatusFault);
    card.SetEmergencyStop(false);
    ASSERT_EQ(GT_ClrSts(1, 2), 0);
    EXPECT_FALSE(Status(1) & kGtsStatusFault);
}

TEST_F(FaultTest, CommunicationLossAnswersMinusOneWhileTheBufferedMotionFinishes) {
    SetupCrd(2);
    for (long n = 1; n <= 20; ++n)
        ASSERT_EQ(GT_LnXY(1, n * 1000, 0, 20, 1, 20, 0), 0);
    ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0);
    ASSERT_EQ(GT_CrdStart(1, 0), 0);
    ASSERT_EQ(GT_SetDo(kGtsDoGeneral, 0xFFFF), 0);
    card.SetCommunicationLost(true);
    long value = 0;
    short run = 0;
    double position = 0;
    // The calls run in the order written and must fail alike, even selecting and opening the card.
    // The failed stop must not reach the motion, nor the failed write the outputs.
    const short codes[] = {
        GT_GetSts(1, &value),
        GT_SetDo(kGtsDoGeneral, 0),
        GT_CrdStatus(1, &run, &value, 0),
        GT_GetPrfPos(1, &position),
        GT_Stop(1023, 1023),
        GT_SetCardNo(0),
        GT_Open(0, 1),
    };
    for (const short code : codes)
        EXPECT_EQ(code, -1);
    EXPECT_EQ(card.OutputWord(), 0xFFFF);  // nothing changed
    // 20000 pulses at 20 per ms, plus the ramp, take about 1020 ms, so the queued motion is over
    // by then.
    Sleep(2000);
    EXPECT_EQ(GT_GetSts(1, &value), -1);
    // Asked of the card object directly, since the library calls still answer -1.
    EXPECT_EQ(card.ProfilePosition(1), 20000.0);  // the card went on executing
    card.SetCommunicationLost(false);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Position(1), 20000.0);
}

TEST_F(FaultTest, ScriptedResultsHappenTheGivenNumberOfTimes) {
    SetupCrd(2);
    // Takes the call, the number of times and the result to give. Once the number is used up, the
    // call works normally again.
    card.ScriptResult(GtsCall::CrdStart, 1, 1);
    card.ScriptResult(GtsCall::GetDi, 1, -1);
    card.ScriptResult(GtsCall::LnXY, 2, 7);
    long space = 0;
    EXPECT_EQ(GT_LnXY(1, 1000, 0, 20, 1, 0, 0), 7);
    EXPECT_EQ(GT_LnXY(1, 1000, 0, 20, 1, 0, 0), 7);
    ASSERT_EQ(GT_CrdSpace(1, &space, 0), 0);
    EXPECT_EQ(space, kGtsFifoPlaces);  // nothing was queued
    EXPECT_EQ(GT_LnXY(1, 1000, 0, 20, 1, 0, 0), 0);
    ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0);
    EXPECT_EQ(GT_CrdStart(1, 0), 1);
    EXPECT_EQ(GT_CrdStart(1, 0), 0);
    long inputs = 0;
    EXPECT_EQ(GT_GetDi(kGtsDiGeneral, &inputs), -1);
    EXPECT_EQ(GT_GetDi(kGtsDiGeneral, &inputs), 0);
    WaitCrd();
    // The scripted failure is counted as well as the start that worked.
    EXPECT_EQ(card.JournalCopy().CountCalls(GtsCall::CrdStart), 2u);
}

TEST_F(FaultTest, ResetStopsEverythingAndSwitchesTheOutputsOff) {
    SetupCrd(2);
    ASSERT_EQ(GT_LnXY(1, 100000, 0, 20, 1, 0, 0), 0);
    ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0);
    ASSERT_EQ(GT_CrdStart(1, 0), 0);
    ASSERT_EQ(GT_SetDo(kGtsDoGeneral, 0), 0);
    Sleep(100);
    // Read just before the reset, so the equal value afterwards shows that the axis stops without
    // travelling on.
    const double position = Position(1);
    ASSERT_EQ(GT_Reset(), 0);
    EXPECT_EQ(Run(), 0);
    // The outputs were all on at 0; off means every bit is 1.
    EXPECT_EQ(card.OutputWord(), 0xFFFF);
    EXPECT_FALSE(Status(1) & kGtsStatusServoOn);
    EXPECT_EQ(Position(1), position);             // positions are kept
    EXPECT_EQ(GT_LnXY(1, 0, 0, 20, 1, 0, 0), 7);  // the system must be set up again
}

TEST(CardOpen, OnlyTheConfiguredNumbersOpen) {
    SimCard card;
    long value = 0;
    EXPECT_EQ(GT_GetSts(1, &value), 1);  // not open
    int lowest = -1;
    // Counting down leaves the last number that opened in lowest, so 0 is found even if a higher
    // one had opened before.
    for (short n = 3; n >= 0; --n) {
        unsigned long clock = 0;
        if (GT_SetCardNo(n) + GT_Open(0, 1) + GT_GetClock(&clock) == 0)
            lowest = n;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_TRUE(card.IsOpen());
    ASSERT_EQ(GT_Close(), 0);
    // A closed card answers 1, as it did before it was opened, and not the -1 of a lost
    // connection.
    EXPECT_EQ(GT_GetSts(1, &value), 1);
}

TEST(CardOpen, WithoutACardNoNumberOpens) {
    SimCard card;
    card.SetCardPresent(false);
    for (short n = 3; n >= 0; --n) {
        unsigned long clock = 0;
        const short set = GT_SetCardNo(n);
        const short open = GT_Open(0, 1);
        const short tick = GT_GetClock(&clock);
        EXPECT_NE(open, 0) << n;
        EXPECT_NE(set + open + tick, 0) << n;
    }
    EXPECT_FALSE(card.IsOpen());
}

}  // namespace
