#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/win/Thread.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"
#include "tests/platform/gts/CardFixture.h"

namespace {

using gts_test::CardTest;
using ruviri::gts::SimCard;

class TimeTest : public CardTest {};

TEST_F(TimeTest, PollingWithoutSleepAdvancesByTheBusTime) {
    const std::int64_t start = card.Now();
    long status = 0;
    for (int i = 0; i < 1000; ++i)
        GT_GetSts(1, &status);
    EXPECT_EQ(card.Now() - start, 1000 * 20);
    card.SetBusTime(50);
    ruviri::win::ThreadMessage message;
    for (int i = 0; i < 10; ++i)
        ruviri::win::PeekThreadMessage(message);  // peeks cost it too
    EXPECT_EQ(card.Now() - start, 1000 * 20 + 10 * 50);
}

TEST_F(TimeTest, SleepAdvancesItsTimeExactly) {
    const std::int64_t start = card.Now();
    const std::uint32_t ticks = GetTickCount();
    Sleep(100);
    EXPECT_EQ(card.Now() - start, 100'000 + 20);  // the tick read costs the bus time
    EXPECT_EQ(GetTickCount() - ticks, 100u);
}

TEST_F(TimeTest, ConcurrentSleepsDoNotAddUp) {
    // The main thread registers, so that the first worker's sleep cannot run out before the
    // second worker exists; it then waits in Join, which does not hold the clock.
    ruviri::win::ThreadRegistration registered;
    const std::int64_t start = card.Now();
    {
        ruviri::win::Thread a([] { Sleep(100); });
        ruviri::win::Thread b([] { Sleep(100); });
        a.Join();
        b.Join();
    }
    EXPECT_EQ(card.Now() - start, 100'000);

    // The main thread sleeping alongside a worker.
    const std::int64_t again = card.Now();
    ruviri::win::Thread worker([] { Sleep(70); });
    Sleep(100);
    worker.Join();
    EXPECT_EQ(card.Now() - again, 100'000);
}

TEST_F(TimeTest, ScheduledEventRunsAtItsTimeOnTheAdvancingThread) {
    const std::int64_t at = card.Now() + 50'000;
    std::atomic<std::int64_t> ranAt{0};
    std::atomic<ruviri::win::ThreadId> ranOn{0};
    card.Schedule(at, [&](SimCard& c) {
        ranAt = c.Now();
        ranOn = ruviri::win::CurrentThreadId();
    });
    ruviri::win::Thread poller([&] {
        long status = 0;
        while (card.Now() < at + 10'000)
            GT_GetSts(1, &status);
    });
    const ruviri::win::ThreadId pollerId = poller.Id();
    poller.Join();
    EXPECT_EQ(ranAt, at);
    EXPECT_EQ(ranOn, pollerId);
}

TEST_F(TimeTest, SixtySecondJobRunsInUnderTwoSecondsOfWallTime) {
    const auto wallStart = std::chrono::steady_clock::now();
    const std::int64_t start = card.Now();
    SetupCrd(2);
    SetupLookAhead(200, 10, 1);
    bool started = false;
    for (long n = 1; n <= 6000; ++n) {
        long space = 0;
        do {
            ASSERT_EQ(GT_CrdSpace(1, &space, 0), 0);
        } while (space <= 200);
        // 100 pulses at 10 pulses per ms: 10 ms a segment, along a zig-zag.
        ASSERT_EQ(GT_LnXY(1, n * 100, (n / 50) % 2 ? 5000 : 0, 10, 1, 10, 0), 0);
        if (!started && space < 3800) {
            ASSERT_EQ(GT_CrdStart(1, 0), 0);
            started = true;
        }
    }
    ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0);
    WaitCrd();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_GE(card.Now() - start, 60'000'000);
#ifdef NDEBUG
    EXPECT_LT(wall, 2.0);
#else
    EXPECT_LT(wall, 8.0);  // unoptimised builds pay about four times for every call
#endif
    EXPECT_EQ(Position(1), 600000.0);
}

TEST(RealTime, OneSecondMoveTakesAboutOneSecond) {
    SimCard card(ruviri::gts::SimCardOptions{.mode = ruviri::gts::TimeMode::RealTime});
    ASSERT_EQ(GT_SetCardNo(0) + GT_Open(0, 1), 0);
    ASSERT_EQ(GT_AxisOn(1), 0);
    ASSERT_EQ(GT_PrfTrap(1), 0);
    GtsTrapParameters trap{1, 1, 0, 0};
    ASSERT_EQ(GT_SetTrapPrm(1, &trap), 0);
    ASSERT_EQ(GT_SetVel(1, 1), 0);
    ASSERT_EQ(GT_SetPos(1, 999), 0);  // 1 pulse a ms: about 1 s
    const auto wallStart = std::chrono::steady_clock::now();
    ASSERT_EQ(GT_Update(1), 0);
    long status = kGtsStatusMoving;
    while (status & kGtsStatusMoving) {
        Sleep(10);
        ASSERT_EQ(GT_GetSts(1, &status), 0);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_GT(wall, 0.9);
    EXPECT_LT(wall, 1.8);
}

TEST(BuiltInCard, CallsWithoutAnInstalledCardGetTheRealTimeMachine) {
    // In a child process: the built-in card lives until the program ends.
    EXPECT_EXIT(
        {
            const bool opens = GT_SetCardNo(0) == 0 && GT_Open(0, 1) == 0;
            const bool realTime = SimCard::Current().Mode() == ruviri::gts::TimeMode::RealTime;
            std::_Exit(opens && realTime ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
