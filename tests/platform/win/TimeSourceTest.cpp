/*
 * Checks how the tick count, sleeping, thread registration and wait scopes report to the installed
 * time source. A counting source takes the place of the real clock, so time moves only when a test
 * sets it or sleeps. One test runs without an installed source and measures real time instead. The
 * last test follows a worker's place in the source from construction to join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/win/Thread.h"
#include "platform/win/TimeSource.h"

namespace {

// A source that only counts what the platform layer tells it.
class CountingSource final : public ruviri::win::TimeSource {
public:
    std::int64_t NowMicroseconds() override { return now; }
    void Sleep(std::uint32_t milliseconds, bool participant) override {
        // The clock counts microseconds: Sleep(5) moves it on by 5000 without really waiting.
        now += std::int64_t{milliseconds} * 1000;
        lastSleepByParticipant = participant;
    }
    void ChargeCall() override { ++charges; }
    void AddParticipant() override { ++participants; }
    void RemoveParticipant() override { --participants; }
    void BeginWait() override {
        ++waits;
        // Unlike waits, this count never goes down, so a wait that has already ended can still be
        // seen.
        ++waitsBegun;
    }
    void EndWait() override { --waits; }

    // Atomic because a worker leaves the source on its own thread while the test reads the counts.
    std::atomic<std::int64_t> now{0};
    std::atomic<int> participants{0};
    std::atomic<int> waits{0};
    std::atomic<int> waitsBegun{0};
    std::atomic<int> charges{0};
    std::atomic<bool> lastSleepByParticipant{false};
};

class InstalledSource : public ::testing::Test {
protected:
    void SetUp() override { ruviri::win::InstallTimeSource(&source); }
    // The source is a member of the fixture, so it has to be uninstalled before the fixture is
    // destroyed.
    void TearDown() override { ruviri::win::InstallTimeSource(nullptr); }
    CountingSource source;
};

TEST(SteadyTime, SleepSleepsAndTicksAdvance) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t before = GetTickCount();
    Sleep(30);
    const std::uint32_t after = GetTickCount();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(30));
    // One tick less than the sleep is accepted.
    EXPECT_GE(after - before, 29u);
    Sleep(0);
}

TEST_F(InstalledSource, TickCountIsThe32BitMillisecondCountThatWraps) {
    source.now = (std::int64_t{1} << 32) * 1000 - 1000;  // one millisecond before the wrap
    const std::uint32_t before = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFFFu);
    Sleep(5);
    const std::uint32_t after = GetTickCount();
    // 4294967295 ms plus 5 is 4294967300, which less 2^32 leaves 4.
    EXPECT_EQ(after, 4u);
    EXPECT_EQ(after - before, 5u);  // unsigned differences survive the wrap
    EXPECT_EQ(source.charges, 2);
}

TEST_F(InstalledSource, RegistrationNestsAndSleepReportsIt) {
    EXPECT_FALSE(ruviri::win::IsParticipant());
    Sleep(1);
    EXPECT_FALSE(source.lastSleepByParticipant);
    {
        ruviri::win::ThreadRegistration outer;
        ruviri::win::ThreadRegistration inner;
        // The nested registration adds no second participant; the thread counts once.
        EXPECT_EQ(source.participants, 1);
        EXPECT_TRUE(ruviri::win::IsParticipant());
        Sleep(1);
        EXPECT_TRUE(source.lastSleepByParticipant);
        {
            ruviri::win::WaitScope wait;
            EXPECT_EQ(source.waits, 1);
        }
        EXPECT_EQ(source.waits, 0);
    }
    EXPECT_EQ(source.participants, 0);
    // The thread is no longer registered, so the scope reports no wait.
    ruviri::win::WaitScope notParticipating;
    EXPECT_EQ(source.waits, 0);
}

TEST_F(InstalledSource, WorkerParticipatesFromBeforeItsStartUntilItsBodyReturns) {
    std::atomic<bool> release{false};
    std::atomic<bool> participantInside{false};
    ruviri::win::Thread worker([&] {
        participantInside = ruviri::win::IsParticipant();
        while (!release) {
        }
    });
    // Counted before the body could have run.
    EXPECT_EQ(source.participants, 1);
    // Must come before the join, or the body would spin for ever.
    release = true;
    {
        ruviri::win::ThreadRegistration self;
        worker.Join();  // a participant joins inside a wait scope
        EXPECT_EQ(source.waitsBegun, 1);
        EXPECT_EQ(source.waits, 0);
    }
    EXPECT_TRUE(participantInside);
    EXPECT_EQ(source.participants, 0);
}

}  // namespace
