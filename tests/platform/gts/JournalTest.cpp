/*
 * Drives the simulated card through the GT_ calls and checks what its journal kept of them: calls,
 * segments, moves, rests, stops and lifecycle changes. The journal is read through JournalCopy, a
 * snapshot, so a test takes it after the motion it asks about has ended. The last test leaves the
 * journal aside and runs three threads against one card, judging them by the final positions.
 */
#include <gtest/gtest.h>

#include "platform/win/Thread.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"
#include "tests/platform/gts/CardFixture.h"

namespace {

using ruviri::gts::GtsCall;
using ruviri::gts::Journal;
using ruviri::gts::SimCard;
using ruviri::gts::SimCardOptions;

TEST(Journal, CallRingKeepsTheNewestCallsWithTheirArgumentsAndThread) {
    SimCard card(SimCardOptions{.callJournalCapacity = 4});
    ASSERT_EQ(GT_SetCardNo(0) + GT_Open(0, 1), 0);
    // With the two opening calls before and the refused call after, nine calls pass through a ring
    // of 4, so the first five drop out.
    for (short p = 1; p <= 6; ++p)
        GT_SetSoftLimit(p, 1000 * p, -1000 * p);
    // A positive limit of -1 under a negative limit of 1 is an empty range. The call is refused
    // with 7, yet it still takes a place in the ring.
    EXPECT_EQ(GT_SetSoftLimit(1, -1, 1), 7);
    const Journal journal = card.JournalCopy();
    ASSERT_EQ(journal.calls.size(), 4u);
    EXPECT_EQ(journal.calls[0].arguments[0], 4);  // the calls for profiles 4, 5, 6 and the refused one
    EXPECT_EQ(journal.calls[2].arguments[1], 6000);
    EXPECT_EQ(journal.calls[3].result, 7);
    EXPECT_STREQ(ruviri::gts::CallName(journal.calls[3].call), "GT_SetSoftLimit");
    EXPECT_EQ(journal.calls[3].thread, ruviri::win::CurrentThreadId());
    EXPECT_LT(journal.calls[0].time, journal.calls[3].time);

    card.SetCallJournal(false);
    GT_SetSoftLimit(1, 1, 0);
    // The accepted call would have put a result of 0 at the back. Still finding 7 shows that it
    // was not recorded and that switching off keeps the older entries.
    EXPECT_EQ(card.JournalCopy().calls.back().result, 7);
    card.ClearJournal();
    EXPECT_TRUE(card.JournalCopy().calls.empty());
}

class JournalEvents : public gts_test::CardTest {};

TEST_F(JournalEvents, SegmentsMovesRestsAndLifecycle) {
    SetupCrd(2);
    const long ends[] = {1000, 2000, 5000};
    const long users[] = {5, 5, 6};
    for (int i = 0; i < 3; ++i) {
        // The number has to be set before the segment that is to carry it.
        ASSERT_EQ(GT_SetUserSegNumEx(1, users[i], 0), 0);
        ASSERT_EQ(GT_LnXY(1, ends[i], 0, 20, 1, 0, 0), 0);
    }
    ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0);
    ASSERT_EQ(GT_CrdStart(1, 0), 0);
    EXPECT_EQ(MoveTo(1, 0), 1);  // held by the running system
    WaitCrd();
    Trap(3, 1, 1, 0, 10);
    ASSERT_EQ(MoveTo(3, 500), 0);
    WaitRest(3);
    Sleep(5);
    ASSERT_EQ(GT_Reset(), 0);

    const Journal journal = card.JournalCopy();
    EXPECT_EQ(journal.SegmentsWithUserNumber(5).size(), 2u);
    EXPECT_EQ(journal.SegmentsWithUserNumber(6).size(), 1u);
    // Neither the refused MoveTo(1, 0) nor the path segments count as moves.
    ASSERT_EQ(journal.moves.size(), 1u);
    EXPECT_EQ(journal.moves[0].profile, 3);
    EXPECT_EQ(journal.moves[0].target, 500);
    EXPECT_EQ(journal.moves[0].endPosition, 500);
    ASSERT_GE(journal.rests.size(), 2u);
    EXPECT_EQ(journal.rests.back().profile, 3);
    EXPECT_EQ(journal.rests.back().position, 500);
    // Equal acceleration and deceleration make the move symmetrical, so half its time is half its
    // way: 250 of 500. At 10 pulses per ms the tolerance of 30 is 3 ms.
    EXPECT_NEAR(journal.PositionAt(3, (journal.moves[0].startTime + journal.moves[0].endTime) / 2), 250, 30);
    EXPECT_NEAR(journal.HighestVelocity(1), 20, 1e-9);
    ASSERT_GE(journal.lifecycle.size(), 4u);
    EXPECT_EQ(journal.lifecycle.front().kind, ruviri::gts::LifecycleKind::Open);
    EXPECT_EQ(journal.lifecycle.back().kind, ruviri::gts::LifecycleKind::Reset);
    EXPECT_EQ(GT_GoHome(1, nullptr), kGtsNotSupported);
}

TEST_F(JournalEvents, SystemRunningIntoAHardwareLimitStopsAbruptly) {
    card.SetHardwareLimits(2, std::nullopt, 5000);
    SetupCrd(2);
    ASSERT_EQ(GT_LnXY(1, 0, 20000, 20, 1, 0, 0), 0);
    ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0);
    ASSERT_EQ(GT_CrdStart(1, 0), 0);
    WaitCrd();
    EXPECT_GE(Position(2), 5000);
    // At 20 pulses per ms, 100 pulses past the switch allow about 5 ms to stop.
    EXPECT_LT(Position(2), 5100);
    EXPECT_TRUE(Status(2) & kGtsStatusPositiveLimit);
    const Journal journal = card.JournalCopy();
    ASSERT_FALSE(journal.stops.empty());
    EXPECT_EQ(journal.stops.back().cause, ruviri::gts::StopCause::HardwareLimit);
    EXPECT_TRUE(journal.stops.back().system);
}

TEST_F(JournalEvents, SeveralThreadsDriveTheCardAtOnce) {
    SetupCrd(2);
    Trap(3, 1, 1, 25, 20);
    Trap(4, 1, 1, 0, 10);
    ruviri::win::Thread cutting([] {
        for (long n = 1; n <= 200; ++n)
            GT_LnXY(1, n * 500, (n % 2) * 500, 50, 1, 10, 0);
        GT_CrdDataEx(1, nullptr, 0);
        GT_CrdStart(1, 0);
        // Starting at 1 makes the loop ask at least once.
        short run = 1;
        while (run == 1)
            GT_CrdStatus(1, &run, nullptr, 0);
    });
    ruviri::win::Thread homing([] {
        GT_SetPos(3, 20000);
        GT_Update(1 << 2);
        long status = kGtsStatusMoving;
        while (status & kGtsStatusMoving) {
            Sleep(5);
            GT_GetSts(3, &status);
        }
    });
    ruviri::win::Thread jog([] {
        GT_SetPos(4, -8000);
        GT_Update(1 << 3);
        long status = kGtsStatusMoving;
        while (status & kGtsStatusMoving) {
            Sleep(0);
            GT_GetSts(4, &status);
        }
    });
    // All three threads must have ended before the positions are final. Profile 1 ends at 200 *
    // 500 = 100000.
    cutting.Join();
    homing.Join();
    jog.Join();
    EXPECT_EQ(Position(1), 100000.0);
    EXPECT_EQ(Position(3), 20000.0);
    EXPECT_EQ(Position(4), -8000.0);
}

}  // namespace
