// The operator's pause and stop: which thread is told what, and what a stop does with no job.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/CommandNumbers.h"
#include "machine/card/CardJob.h"
#include "machine/card/CardUnits.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::GtsCall;

constexpr int kSegments = 200;
constexpr double kDepth = 5.0;
constexpr ruviri::win::ThreadId kOtherThread = 77;

class RunControl : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        sim.SetBusTime(1000);
        g_bHomingAll = 0;
    }
    void TearDown() override {
        g_bHomingAll = 0;
        MotionFixture::TearDown();
    }

    // The messages waiting in this thread's queue, taken off it.
    static std::vector<unsigned> TakeMessages() {
        std::vector<unsigned> found;
        ruviri::win::ThreadMessage message;
        while (ruviri::win::PeekThreadMessage(message))
            found.push_back(message.message);
        return found;
    }

    // This test's thread stands in for the cutting thread of coordinate system 1.
    void BecomeCuttingThread() {
        g_dwCutThreadId[0] = thread;
        card.m_hCuttingThread = 1;
    }

    void QueueRun() {
        card.m_Para.m_iCurrentTool[0] = 2;
        GT_SetPrfPos(1, 10000);
        GT_SetPrfPos(2, 10000);
        GT_SetPrfPos(3, std::lround(kDepth * card.m_dAxisPulsePerMm[2]));
        card.SetupLookAhead(1, 0);
        g_bCardRunning[0] = 1;
        for (int i = 1; i <= kSegments; ++i)
            ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(10 + i * 0.5, 10 + (i % 2) * 2.0, kDepth), 1, 0,
                                            nullptr, 1, nullptr),
                      1);
    }
};

TEST_F(RunControl, APauseWithNothingRunningDoesNothing) {
    card.PauseCutting();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(g_bCardPaused[0], 0);
    EXPECT_EQ(card.m_bManualOpStop, 0);
    EXPECT_EQ(LogCount(Text(1305)), 0);
}

TEST_F(RunControl, AStopWithNothingRunningOnlyLogs) {
    card.StopCutting();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(LogCount(Text(1305)), 1);
    EXPECT_EQ(g_bStopRequest, 0);
    EXPECT_EQ(card.m_bHomingStopped[0], 0);
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
}

TEST_F(RunControl, AStopDuringAHomeAllStopsEveryAxisAndEndsIt) {
    g_bHomingAll = 1;
    card.StopCutting();
    bool stopped = false;
    for (const auto& c : sim.JournalCopy().calls)
        stopped = stopped || (c.call == GtsCall::Stop && c.arguments[0] == 1023);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(g_bStopRequest, 1);
    EXPECT_EQ(card.m_bHomingStopped[0], 1);
    EXPECT_EQ(g_bHomingAll, 0);
    card.PauseCutting();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(g_bCardPaused[0], 0);
}

TEST_F(RunControl, PauseAndStopOfAJobGoToTheCuttingThread) {
    BecomeCuttingThread();
    g_bCardRunning[0] = 1;
    card.PauseCutting();
    EXPECT_EQ(g_bCardPaused[0], 1);
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{kMsgPause});
    card.StopCutting();
    // The run flag is down before the stop is posted, so a sender waiting for room gives up.
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{kMsgStop});
    EXPECT_EQ(LogCount(Text(1305)), 1);
}

// A manual operation is told to stop through the thread that owns the motion: the cutting thread
// when one exists, else the panel's worker.
TEST_F(RunControl, AManualOperationIsToldThroughItsOwnThread) {
    struct Case {
        bool cuttingThread;
        bool pause;
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "cutting thread " << c.cuttingThread << " pause " << c.pause);
        card_test::ResetRunState();
        card.m_bManualOpStop = 0;
        card.m_hCuttingThread = 0;
        card.m_bManualOperation = 1;
        g_bCardRunning[0] = 1;
        if (c.cuttingThread) {
            BecomeCuttingThread();
            g_dwManualThreadId = kOtherThread;
        } else {
            g_dwManualThreadId = thread;
        }
        if (c.pause)
            card.PauseCutting();
        else
            card.StopCutting();
        EXPECT_EQ(TakeMessages(), std::vector<unsigned>{c.pause ? kMsgPause : kMsgStop});
        EXPECT_EQ(g_bCardPaused[0], 0);
        EXPECT_EQ(card.m_bManualOpStop, c.pause ? 1 : 0);
        EXPECT_EQ(g_bCardRunning[0], !c.pause && c.cuttingThread ? 0 : 1);
    }
    card.m_bManualOperation = 0;
}

TEST_F(RunControl, ASecondPauseInOneTickIsTakenOffTheQueueWhileThePauseWaits) {
    BecomeCuttingThread();
    QueueRun();
    answers = {IDYES};
    const std::int64_t pauseAt = sim.Now() + 500'000;
    CNewMotionCard* motion = &card;
    sim.Schedule(pauseAt, [motion](ruviri::gts::SimCard&) {
        motion->PauseCutting();
        motion->PauseCutting();
    });
    PostAt(pauseAt + 3'000'000, kMsgResume);
    card.StartCrdAndWait(1);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(677));
    EXPECT_EQ(LogCount(Text(1287)), 1);
    EXPECT_EQ(LogCount(Text(1288)), 1);
    std::set<long> sequences;
    std::size_t count = 0;
    for (const auto& s : Fifo0Segments()) {
        sequences.insert(s.sequence);
        ++count;
    }
    EXPECT_EQ(count, static_cast<std::size_t>(kSegments));
    EXPECT_EQ(sequences.size(), static_cast<std::size_t>(kSegments));
    EXPECT_EQ(g_bCardPaused[0], 0);
    EXPECT_TRUE(TakeMessages().empty());
}

}  // namespace

namespace {

// The job's time counts the time it ran: the pauses, the one under way included, are left out,
// and a job that has ended keeps its time.
TEST_F(RunControl, ThePausesAreLeftOutOfTheJobsTime) {
    EXPECT_EQ(card.JobRunSeconds(), 0) << "no job yet";
    card.StartJobClock();
    card.m_dJobStartTime = JobClockSeconds() - 25;
    card.m_bJobRunning = 1;
    card.m_llJobPausedMs = 9'000;
    EXPECT_NEAR(static_cast<double>(card.JobRunSeconds()), 16.0, 1.0);
    // A pause that began 4 s ago counts as it lasts.
    card.m_llJobPauseStartMs = JobClockMs() - 4'000;
    EXPECT_NEAR(static_cast<double>(card.JobRunSeconds()), 12.0, 1.0);
    card.BeginJobPause();  // already paused: the pause keeps its start
    card.EndJobPause();
    EXPECT_EQ(card.m_llJobPauseStartMs.load(), 0);
    EXPECT_NEAR(static_cast<double>(card.m_llJobPausedMs.load()), 13'000.0, 500.0);
    card.EndJobPause();  // no pause: nothing added
    EXPECT_NEAR(static_cast<double>(card.m_llJobPausedMs.load()), 13'000.0, 500.0);
    // Ended: the time stands at its end, whatever the clock does.
    card.m_dJobEndTime = card.m_dJobStartTime + 25;
    card.m_bJobRunning = 0;
    card.m_bJobDone = 1;
    EXPECT_EQ(card.JobRunSeconds(), 12);
    // The next run counts from nothing.
    card.StartJobClock();
    EXPECT_EQ(card.m_llJobPausedMs.load(), 0);
}

}  // namespace
