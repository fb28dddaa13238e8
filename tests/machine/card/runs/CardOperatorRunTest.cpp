// The whole job through the operator's operations on the simulated card, as the bottom panel's
// buttons call them: the home-all of the home button, then the start; the pause and the resume of
// the start button; the stop. Checked through what the machine did, sampled every millisecond.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/CommandNumbers.h"
#include "machine/card/homing/CardHomeAll.h"
#include "platform/win/ThreadMessages.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;
using run_test::kParkX;
using run_test::kParkY;
using ruviri::gts::Journal;
using ruviri::gts::SegmentEvent;
using Worker = CNewMotionCard::HomeAllWorker;

constexpr int kPauseQuestion = 677;
constexpr int kThreadExists = 653;
constexpr int kStartLogged = 1304;
constexpr std::int64_t kPauseAt = 1'000'000;
constexpr std::int64_t kResumeAt = 3'000'000;
constexpr std::int64_t kStopAt = 1'000'000;

class OperatorRun : public run_test::RunFixture {
protected:
    OperatorRun() : RunFixture(run_test::EveryMillisecond()) {}

    void SetUp() override {
        RunFixture::SetUp();
        run_test::SetUpWholeJobMachine(card, sim);
        run_test::SetUpWholeJobOutputs(card.m_Para);
        card.m_Para.m_bNotSaveMachineFile = 1;
        run_test::SetUpForTheHomeAll(card, sim);
        AddJob();
    }
    void TearDown() override {
        card.WaitForCuttingThread();
        card.EndHomeAll();
        g_bHomingAll = 0;
        RunFixture::TearDown();
    }

    void AddJob() {
        const WholeJobCurves job = AddWholeJob();
        punch = job.punch;
        square = job.square;
        circle = job.circle;
    }

    // The home button (command 1549 starts the home-all): the knife's head, then X and Y, then the
    // park at the home offsets; the journal then starts afresh.
    void HomeAll() {
        ASSERT_EQ(card.StartHomeAll(), 3);
        card.WaitForHomeAll();
        for (const auto& r : card.HomeAllWorkerResults())
            EXPECT_EQ(r.result, 1);
        EXPECT_EQ(card.HomeAllWorkerResults().back().worker, Worker::Park);
        for (int axis = 1; axis <= 4; ++axis)
            ASSERT_EQ(card.m_bAxisHomed[axis - 1], 1) << axis;
        ASSERT_EQ(g_bHomingAll, 0);
        EXPECT_NEAR(sim.ProfilePosition(1), 0.0, 0.5);
        EXPECT_NEAR(sim.ProfilePosition(2), 0.0, 0.5);
        homedAt[0] = sim.PhysicalPosition(1);
        homedAt[1] = sim.PhysicalPosition(2);
        sim.ClearJournal();
    }

    // The start button: the cutting thread starts; the job runs to its end.
    void StartAndWait() {
        t0 = sim.Now();
        ASSERT_EQ(card.StartCutting(), 1);
        EXPECT_TRUE(card.HasCuttingThread(1));
        card.WaitForCuttingThread();
        journal = sim.JournalCopy();
    }

    // The job again as every run after the first goes: the same curves afresh, X and Y where the
    // first run started (the knife at the angle the job leaves it at), the records emptied.
    void Again() {
        NewDocument();
        AddJob();
        for (short k = 1; k <= 2; ++k)
            sim.SetPhysicalPosition(k, homedAt[k - 1]);
        sim.ClearJournal();
        boxes.clear();
    }
    // The time from the start of the run to the middle of the square's first cutting line.
    std::int64_t InTheSquare() const {
        const std::int64_t at = run_test::InTheFirstCuttingLine(journal, 2);
        return at < 0 ? -1 : at - t0;
    }
    std::int64_t StopOfTheSystemAfter(std::int64_t time) const {
        return run_test::StopOfTheSystemAfter(journal, time);
    }

    std::map<long, const CCompoundCurve*> KnifeCurves() const { return {{2, square}, {3, circle}}; }

    // The journal checks of every run that ends with its park.
    void ExpectTheJobsJournal() const {
        EXPECT_EQ(run_test::UserNumbersInOrder(journal), (std::vector<long>{1, 2, 3}));
        run_test::ExpectWithinAxisLimits(journal, card);
        run_test::ExpectSpeedsWithinTheParameters(journal, card);
        run_test::ExpectKnifeDownOnlyOnTheCurves(journal, card, KnifeCurves());
        run_test::ExpectPunchStrokesOnlyAtItsPoints(journal, card, 1, {{600, 300}, {650, 300}});
        run_test::ExpectParked(journal, sim);
        run_test::ExpectWholeJobOutputsOff(sim);
        run_test::ExpectRunEnded(card);
    }

    // The square's four cutting lines at the pass depth, the knife turned at the lifted corners.
    void ExpectTheSquaresLines() const {
        const short knife = card.m_nAxisProfile[4];
        std::vector<std::array<double, 3>> lines;
        for (const auto& s : journal.SegmentsWithUserNumber(2))
            if (s.fifo == 0 && std::abs(s.start[2] - run_test::kPassDepthPulses) < 1.0 &&
                std::abs(s.end[2] - run_test::kPassDepthPulses) < 1.0)
                lines.push_back(
                    {s.end[0], s.end[1], journal.PositionAt(knife, (s.startTime + s.endTime) / 2)});
        const double ends[4][3] = {
            {200000, 100000, 0}, {200000, 200000, 9000}, {100000, 200000, 18000}, {100000, 100000, 27000}};
        ASSERT_EQ(lines.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(lines[i][0], ends[i][0], 1.0) << i;
            EXPECT_NEAR(lines[i][1], ends[i][1], 1.0) << i;
            EXPECT_NEAR(lines[i][2], ends[i][2], 1.0) << i;
        }
    }

    CCompoundCurve* punch = nullptr;
    CCompoundCurve* square = nullptr;
    CCompoundCurve* circle = nullptr;
    double homedAt[2] = {0.0, 0.0};
    std::int64_t t0 = 0;
    Journal journal;
};

TEST_F(OperatorRun, AfterTheHomeAllTheStartCutsTheJobToItsEnd) {
    [[maybe_unused]] const auto cpuStart = run_test::ProcessCpuTime();
    HomeAll();
    StartAndWait();
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(run_test::ProcessCpuTime() - cpuStart, std::chrono::seconds(2));
#endif
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(LogCount(Text(kStartLogged)), 1);
    ExpectTheJobsJournal();
    ExpectTheSquaresLines();
    EXPECT_EQ(punch->m_iRunMark, 3);
    EXPECT_EQ(square->m_iRunMark, 3);
    EXPECT_EQ(circle->m_iRunMark, 3);
    EXPECT_EQ(panels.finished, 1);
    EXPECT_NEAR(card.GetAxisPos(4), 85.0, 0.1);
}

// The start button pressed during the run pauses it; the question answered Yes keeps it paused
// until the start button is pressed again, and the job goes on where it stopped: once at 1 s, on
// the way to the punch (head 2 has no lift axis: nothing is raised), and once while the knife cuts
// the square (the knife goes up and comes back down to where it was).
TEST_F(OperatorRun, APauseAndTheNextStartGoOnWhereTheJobStopped) {
    HomeAll();
    // The job uninterrupted, once from the home-all and again the way every paused run starts.
    StartAndWait();
    Again();
    StartAndWait();
    const std::vector<SegmentEvent> uninterrupted = run_test::SegmentsOfFifo(journal, 0);
    const std::int64_t inTheSquare = InTheSquare();
    ASSERT_GT(inTheSquare, 0);

    struct Case {
        const char* name;
        std::int64_t pauseAt;
        std::int64_t resumeAt;
        bool knifeLifted;
    };
    for (const Case c : {Case{"on the way to the punch", kPauseAt, kResumeAt, false},
                         Case{"in the square", inTheSquare, inTheSquare + 2'000'000, true}}) {
        SCOPED_TRACE(c.name);
        Again();
        answers = {IDYES};
        [[maybe_unused]] const auto cpuStart = run_test::ProcessCpuTime();
        const std::int64_t start = sim.Now();
        int resumed = -1;
        sim.Schedule(start + c.pauseAt, [this](ruviri::gts::SimCard&) { card.PauseCutting(); });
        sim.Schedule(start + c.resumeAt,
                     [this, &resumed](ruviri::gts::SimCard&) { resumed = card.StartCutting(); });
        StartAndWait();
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(run_test::ProcessCpuTime() - cpuStart, std::chrono::seconds(2));
#endif
        EXPECT_EQ(resumed, 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(kPauseQuestion));

        // The pause stopped the coordinate system just after its time; from then until the resume
        // no segment of the job started and X and Y stood still.
        const std::int64_t stopped = StopOfTheSystemAfter(start + c.pauseAt);
        ASSERT_GE(stopped, 0);
        EXPECT_LE(stopped, start + c.pauseAt + 10'000);
        const std::int64_t resume = start + c.resumeAt;
        const std::vector<SegmentEvent> paused = run_test::SegmentsOfFifo(journal, 0);
        for (const auto& s : paused)
            EXPECT_FALSE(s.startTime >= stopped && s.startTime <= resume) << "segment " << s.sequence;
        const short x = card.m_nAxisProfile[1];
        const short y = card.m_nAxisProfile[2];
        const short z = card.m_nAxisProfile[3];
        const double standing[2] = {journal.PositionAt(x, stopped + 10'000),
                                    journal.PositionAt(y, stopped + 10'000)};
        for (short k : {x, y})
            for (const auto& sample : journal.trajectory[static_cast<std::size_t>(k - 1)])
                if (sample.time >= stopped + 10'000 && sample.time <= resume) {
                    ASSERT_NEAR(sample.position, standing[k == x ? 0 : 1], 0.5)
                        << "profile " << k << " at " << sample.time;
                }

        const std::vector<SegmentEvent> lift = run_test::SegmentsOfFifo(journal, 1);
        if (c.knifeLifted) {
            // The pause's lift and the return on FIFO 1: the knife goes up from the cut where the
            // job stopped and comes back down to that same point before the job goes on.
            ASSERT_EQ(lift.size(), 2u);
            EXPECT_GE(lift[0].startTime, stopped);
            EXPECT_LE(lift[0].endTime, resume);
            EXPECT_NEAR(lift[0].start[0], standing[0], 1.0);
            EXPECT_NEAR(lift[0].start[1], standing[1], 1.0);
            EXPECT_NEAR(lift[0].start[2], run_test::kPassDepthPulses, 1.0);
            EXPECT_LE(
                run_test::DistanceToCurve(*square, lift[0].start[0] / 1000.0, lift[0].start[1] / 1000.0),
                0.001);
            EXPECT_NEAR(lift[0].end[2], 0.0, 1.0);
            EXPECT_GE(lift[1].startTime, resume);
            for (std::size_t a = 0; a < 3; ++a)
                EXPECT_NEAR(lift[1].end[a], lift[0].start[a], 1.0) << "axis " << a + 1;
            for (const auto& s : paused)
                EXPECT_FALSE(s.startTime > lift[1].startTime && s.startTime < lift[1].endTime);
        } else {
            // The active head has no lift axis: the knife stays where it stood.
            EXPECT_TRUE(lift.empty());
            const double knifeZ = journal.PositionAt(z, stopped);
            for (const auto& sample : journal.trajectory[static_cast<std::size_t>(z - 1)])
                if (sample.time >= stopped && sample.time <= resume) {
                    ASSERT_NEAR(sample.position, knifeZ, 0.5) << "at " << sample.time;
                }
        }

        // The same segments as the uninterrupted run, each run once.
        ASSERT_EQ(paused.size(), uninterrupted.size());
        for (std::size_t i = 0; i < paused.size(); ++i) {
            EXPECT_EQ(paused[i].sequence, uninterrupted[i].sequence) << i;
            EXPECT_EQ(paused[i].userSegment, uninterrupted[i].userSegment) << i;
            for (std::size_t a = 0; a < 3; ++a) {
                EXPECT_NEAR(paused[i].start[a], uninterrupted[i].start[a], 1.0) << i;
                EXPECT_NEAR(paused[i].end[a], uninterrupted[i].end[a], 1.0) << i;
            }
        }
        ExpectTheSquaresLines();
        ExpectTheJobsJournal();
        EXPECT_NEAR(card.GetAxisPos(4), 85.0, 0.1);
    }
}

// The stop button ends the job on the spot: the outputs go off, nothing more runs and nothing
// parks; the machine takes the next start. Once at 1 s, on the way to the punch with the knife up;
// once while the knife cuts the square: the knife stays in the cut (the heads are raised after the
// run only when it was not stopped) and the next start raises it before anything else moves.
TEST_F(OperatorRun, AStopEndsTheJobAndTheNextStartIsTaken) {
    HomeAll();
    // The times of the run as every run after the first goes.
    StartAndWait();
    Again();
    StartAndWait();
    const std::int64_t inTheSquare = InTheSquare();
    ASSERT_GT(inTheSquare, 0);
    struct Case {
        const char* name;
        std::int64_t stopAt;
        bool knifeInTheCut;
    };
    for (const Case c :
         {Case{"on the way to the punch", kStopAt, false}, Case{"in the square", inTheSquare, true}}) {
        SCOPED_TRACE(c.name);
        Again();
        panels.finished = 0;
        [[maybe_unused]] const auto cpuStart = run_test::ProcessCpuTime();
        const std::int64_t start = sim.Now();
        sim.Schedule(start + c.stopAt, [this](ruviri::gts::SimCard&) { card.StopCutting(); });
        StartAndWait();
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(run_test::ProcessCpuTime() - cpuStart, std::chrono::seconds(2));
#endif
        EXPECT_TRUE(boxes.empty());
        const std::int64_t stopped = StopOfTheSystemAfter(start + c.stopAt);
        ASSERT_GE(stopped, 0);
        EXPECT_LE(stopped, start + c.stopAt + 10'000);
        // No segment started after the stop (the one under way does not complete), none parked.
        for (const auto& s : run_test::SegmentsOfFifo(journal, 0)) {
            EXPECT_LT(s.startTime, stopped) << "segment " << s.sequence << " of number " << s.userSegment;
            EXPECT_FALSE(std::abs(s.end[0] - kParkX * 1000.0) < 1.0 &&
                         std::abs(s.end[1] - kParkY * 1000.0) < 1.0);
        }
        // X, Y and the knife stand where the stop left them.
        for (short k : {card.m_nAxisProfile[1], card.m_nAxisProfile[2], card.m_nAxisProfile[3]}) {
            for (const auto& sample : journal.trajectory[static_cast<std::size_t>(k - 1)])
                if (sample.time > stopped + 10'000) {
                    ASSERT_NEAR(sample.position, sim.ProfilePosition(k), 0.5) << "profile " << k;
                }
        }
        for (const auto& m : journal.moves)
            EXPECT_FALSE(m.startTime >= stopped && (m.profile == 1 || m.profile == 2))
                << "profile " << m.profile;
        EXPECT_LT(sim.ProfilePosition(1), kParkX * 1000.0 - 1000.0);
        EXPECT_NEAR(sim.ProfilePosition(3), c.knifeInTheCut ? run_test::kPassDepthPulses : 0.0, 1.0);
        EXPECT_EQ(g_bParkAtOrigin, 0);
        EXPECT_EQ(panels.finished, 0);
        run_test::ExpectWholeJobOutputsOff(sim);
        run_test::ExpectWithinAxisLimits(journal, card);
        run_test::ExpectSpeedsWithinTheParameters(journal, card);
        run_test::ExpectKnifeDownOnlyOnTheCurves(journal, card, KnifeCurves(), false);
        run_test::ExpectRunEnded(card);

        // The next start is taken: no cutting thread is left over to refuse it. The knife is up
        // before X or Y move.
        boxes.clear();
        sim.ClearJournal();
        StartAndWait();
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(LogCount("error - " + Text(kThreadExists)), 0);
        const auto& x = journal.trajectory[static_cast<std::size_t>(card.m_nAxisProfile[1] - 1)];
        ASSERT_FALSE(x.empty());
        EXPECT_NEAR(journal.PositionAt(card.m_nAxisProfile[3], x.front().time), 0.0, 0.5);
        run_test::ExpectRunEnded(card);
    }
}

}  // namespace

// --- Runs under faults -------------------------------------------------------------------------------

namespace {

using ruviri::gts::InputBank;
using ruviri::gts::LimitSide;

constexpr int kStoppedLogged = 1289;
constexpr int kJogDuringJob = 2801;
constexpr int kStoppedByMachine = 2804;
constexpr int kWatchInput = 13;

// The end of a bounded wait: `us` of card time, and at least a few seconds of wall time. A thread
// that spins moves the card's clock with its calls; on a loaded machine the waiting thread may not
// get its turn until much card time has passed.
class WaitBound {
public:
    WaitBound(const ruviri::gts::SimCard& sim, std::int64_t us) : m_sim(sim), m_until(sim.Now() + us) {}
    bool Over() const {
        return m_sim.Now() >= m_until && std::chrono::steady_clock::now() - m_start > std::chrono::seconds(5);
    }

private:
    const ruviri::gts::SimCard& m_sim;
    std::int64_t m_until;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

class FaultRun : public OperatorRun {
protected:
    void SetUp() override {
        OperatorRun::SetUp();
        ruviri::CardOperatorHooks hooks = panels.Hooks();
        hooks.showStatusLine = [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(statusMutex);
            statusLines.push_back(text);
        };
        ruviri::SetCardOperatorHooks(hooks);
        g_bEmergencyStop = 0;
        // A slower knife keeps it in each line long enough for the test's looks: how often the test
        // thread gets to look varies with the threads' turns.
        card.m_Para.m_dCuttingSpeedX[0] /= 10.0;
    }
    void TearDown() override {
        StopLeftOverRun();
        g_bEmergencyStop = 0;
        OperatorRun::TearDown();
    }

    void Start() {
        t0 = sim.Now();
        ASSERT_EQ(card.StartCutting(), 1);
    }
    // Looks every millisecond of card time, at most `us`, for the condition: the time it held, or
    // -1. (The job's times vary a little from run to run with the threads' turns.)
    std::int64_t WaitFor(const std::function<bool()>& condition, std::int64_t us) {
        const WaitBound bound(sim, us);
        while (!bound.Over()) {
            if (condition())
                return sim.Now();
            Sleep(1);
        }
        return -1;
    }
    // The knife cuts the square's first line, at its depth on y = 100 mm, x from 110 to 190 mm.
    bool KnifeInTheFirstLine() const {
        const double x = sim.ProfilePosition(card.m_nAxisProfile[1]);
        const double y = sim.ProfilePosition(card.m_nAxisProfile[2]);
        const double z = sim.ProfilePosition(card.m_nAxisProfile[3]);
        return std::abs(z - run_test::kPassDepthPulses) < 1.0 && std::abs(y - 100000.0) < 1.0 &&
               x > 110000.0 && x < 190000.0;
    }
    // Waits in card time for the cutting thread to end, at most `us`: false while it still runs.
    bool CuttingThreadEndsWithin(std::int64_t us) {
        const WaitBound bound(sim, us);
        ruviri::win::Thread& thread = g_hCutThread[0];
        while (thread.Joinable() && !thread.Finished() && !bound.Over())
            Sleep(10);
        const bool ended = !thread.Joinable() || thread.Finished();
        journal = sim.JournalCopy();
        return ended;
    }
    // The view's timer 2 on the test's thread, which stands for the user-interface thread: the
    // machine's inputs polled every 100 ms until the cutting thread ends, at most `us`. Every 10 ms
    // the test may act on what the machine does.
    bool PollInputsUntilTheRunEnds(std::int64_t us, const std::function<void()>& watch = {}) {
        const WaitBound bound(sim, us);
        ruviri::win::Thread& thread = g_hCutThread[0];
        for (int tick = 0; thread.Joinable() && !thread.Finished() && !bound.Over(); ++tick) {
            if (watch)
                watch();
            if (tick % 10 == 0)
                card.PollMachineInputs();
            Sleep(10);
        }
        return CuttingThreadEndsWithin(0);
    }
    // A run that a fault left waiting is stopped by a message to its thread, which reaches it even
    // where the run has lost its id.
    void StopLeftOverRun() {
        ruviri::win::Thread& thread = g_hCutThread[0];
        if (thread.Joinable() && !thread.Finished()) {
            g_bStopRequest = 1;
            g_bCardRunning[0] = 0;
            ruviri::win::PostThreadMessage(thread.Id(), kMsgStop);
        }
        card.WaitForCuttingThread();
    }
    void ExpectNothingStartedAfter(std::int64_t stopped) const {
        for (const auto& s : run_test::SegmentsOfFifo(journal, 0))
            EXPECT_LT(s.startTime, stopped) << "segment " << s.sequence << " of number " << s.userSegment;
    }
    // The next start is taken and cuts the job to its end.
    void ExpectTheNextStartTaken() {
        Again();
        answers.clear();
        boxes.clear();
        panels.finished = 0;
        panels.repeatCount = 1;
        StartAndWait();
        EXPECT_EQ(LogCount("error - " + Text(kThreadExists)), 0);
        EXPECT_EQ(panels.finished, 1);
        run_test::ExpectRunEnded(card);
    }
    int StatusCount(const std::string& text) {
        std::lock_guard<std::mutex> lock(statusMutex);
        return static_cast<int>(std::count(statusLines.begin(), statusLines.end(), text));
    }

    std::mutex statusMutex;
    std::vector<std::string> statusLines;
};

// A job that repeats its page is paused and answered Yes, then stopped: by the stop button, or by
// No to the pause question. Nothing more is cut (the second copy neither), the job is not
// finished, and the next start is taken.
TEST_F(FaultRun, AStopDuringAPauseEndsTheJob) {
    HomeAll();
    // One copy of the job, uninterrupted.
    StartAndWait();
    const std::size_t oneCopy = run_test::SegmentsOfFifo(journal, 0).size();
    struct Case {
        const char* name;
        int answer;
        bool stopButton;
    };
    for (const Case c :
         {Case{"the stop button", IDYES, true}, Case{"No to the pause question", IDNO, false}}) {
        SCOPED_TRACE(c.name);
        Again();
        std::filesystem::remove(ruviri::LogFilePath());
        panels.finished = 0;
        panels.repeatCount = 2;
        answers = {c.answer};
        const std::int64_t start = sim.Now();
        const std::int64_t stopAt = start + kPauseAt + 1'000'000;
        sim.Schedule(start + kPauseAt, [this](ruviri::gts::SimCard&) { card.PauseCutting(); });
        if (c.stopButton)
            sim.Schedule(stopAt, [this](ruviri::gts::SimCard&) { card.StopCutting(); });
        Start();
        ASSERT_TRUE(CuttingThreadEndsWithin(300'000'000));
        // Not even the first copy is cut to its end, let alone the second.
        EXPECT_LT(run_test::SegmentsOfFifo(journal, 0).size(), oneCopy);
        // The pause, and with it the stop, acts once the cutting thread polls: on a slow run that
        // may come after the button's time.
        if (c.stopButton)
            ExpectNothingStartedAfter(std::max(stopAt, StopOfTheSystemAfter(start + kPauseAt)));
        EXPECT_EQ(panels.finished, 0);
        if (c.stopButton) {
            EXPECT_EQ(LogCount(Text(kStoppedLogged)), 1);
        }
        run_test::ExpectRunEnded(card);
        ExpectTheNextStartTaken();
    }
}

// The reset during a pause ends the waiting cutting thread within a second of card time; after
// the home-all the next start is taken.
TEST_F(FaultRun, AResetDuringAPauseEndsTheCuttingThread) {
    HomeAll();
    Again();
    answers = {IDYES};
    const std::int64_t start = sim.Now();
    sim.Schedule(start + kPauseAt, [this](ruviri::gts::SimCard&) { card.PauseCutting(); });
    Start();
    // The pause question answered, the job waits in its pause.
    ASSERT_GE(WaitFor([] { return g_bCardPaused[0] != 0 && g_iRunDisplayState == 2; }, 60'000'000), 0);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(g_bCardPaused[0], 1);
    // When the cutting thread ended, as a look every millisecond sees it; the reset itself goes on
    // with the card's reset after that.
    const std::int64_t resetAt = sim.Now();
    std::atomic<std::int64_t> endedAt{-1};
    {
        ruviri::win::Thread look([&] {
            const WaitBound bound(sim, 5'000'000);
            while (!g_hCutThread[0].Finished() && !bound.Over())
                Sleep(1);
            if (g_hCutThread[0].Finished())
                endedAt = sim.Now();
        });
        card.StopAndResetCard();
    }
    EXPECT_TRUE(CuttingThreadEndsWithin(0));
    ASSERT_GE(endedAt.load(), 0);
    EXPECT_LE(endedAt.load() - resetAt, 1'000'000);
    StopLeftOverRun();
    ExpectNothingStartedAfter(resetAt);
    EXPECT_EQ(panels.finished, 0);
    EXPECT_FALSE(card.HasCuttingThread(1));

    for (short k = 1; k <= 4; ++k)
        sim.SetPhysicalPosition(k, 0.0);
    // The reset forgot every axis's home; the heads' other axes have none to search.
    for (int axis = 1; axis <= 4; ++axis)
        card.m_bAxisHomed[axis - 1] = 0;
    for (int axis = 5; axis <= 8; ++axis)
        card.m_bAxisHomed[axis - 1] = 1;
    boxes.clear();
    HomeAll();
    ExpectTheNextStartTaken();
}

// X runs onto its limit switch in the square: the job ends as a stop with its message, the square
// cut short and the circle after it are not marked cut, the job is not finished.
TEST_F(FaultRun, ALimitSwitchDuringTheCutEndsTheJobUnfinished) {
    HomeAll();
    Again();
    Start();
    ASSERT_GE(WaitFor([this] { return KnifeInTheFirstLine(); }, 30'000'000), 0);
    sim.ForceLimit(1, LimitSide::Positive, true);
    EXPECT_TRUE(CuttingThreadEndsWithin(300'000'000));
    StopLeftOverRun();
    sim.ForceLimit(1, LimitSide::Positive, false);
    EXPECT_EQ(panels.finished, 0);
    EXPECT_EQ(punch->m_iRunMark, 3);
    EXPECT_NE(square->m_iRunMark, 3);
    EXPECT_NE(circle->m_iRunMark, 3);
    EXPECT_TRUE(run_test::SegmentsOfFifo(journal, 0).back().userSegment != 3);
    EXPECT_EQ(LogCount("error - " + Text(kStoppedByMachine)), 1);
    EXPECT_EQ(StatusCount(Text(kStoppedByMachine)), 1);
    run_test::ExpectRunEnded(card);
}

// A jog while the knife cuts is refused with its text; the job runs on to its end untouched.
TEST_F(FaultRun, AJogDuringTheCutIsRefused) {
    HomeAll();
    Again();
    Start();
    ASSERT_GE(WaitFor([this] { return KnifeInTheFirstLine(); }, 30'000'000), 0);
    card.m_dPendingDistance = 10.0;
    std::atomic<bool> jogged{true};
    std::atomic<bool> jogEnded{false};
    {
        // The jog runs on the dispatcher's thread, and the key's release comes from the window.
        ruviri::win::Thread jog([&] {
            jogged = card.JogAxis(1);
            jogEnded = true;
        });
        Sleep(200);
        ruviri::win::Thread release([&] { card.StopJog(1); });
        if (WaitFor([&] { return jogEnded.load(); }, 5'000'000) < 0) {
            // A jog that was let run inside the job: ended by stopping the machine.
            card.m_bStopMotion[0] = 1;
            g_bStopRequest = 1;
            card.StopCard(1);
        }
    }
    ASSERT_TRUE(CuttingThreadEndsWithin(300'000'000));
    EXPECT_FALSE(jogged);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(kJogDuringJob));
    EXPECT_EQ(panels.finished, 1);
    ExpectTheJobsJournal();
}

// An input of the safety watch trips while the knife cuts the square, polled by the
// view's timer: the collision and the air pressure pause the job as the operator's pause does (the
// knife up, the question), and the next start resumes it to its end; the emergency stop and a
// servo alarm of X stop the machine, and the job ends unfinished.
TEST_F(FaultRun, ASafetyInputDuringTheCut) {
    HomeAll();
    MachineParameters& p = card.m_Para;
    struct Case {
        const char* name;
        int* port;
        int text;
        bool pauses;
        std::function<void(bool)> trip;
    };
    auto input = [this](bool on) { sim.SetInput(InputBank::General, kWatchInput, on); };
    const Case cases[] = {
        {"collision", &p.m_iCollisionAvoidancePort, 645, true, input},
        {"air pressure", &p.m_iPreissureDetectPort, 675, true, input},
        {"emergency stop", &p.m_iStopPort, 644, false,
         [this](bool on) {
             sim.SetEmergencyStopInput(on ? kWatchInput : 0);
             sim.SetEmergencyStop(on);
         }},
        {"servo alarm of X", nullptr, 668, false, [this](bool on) { sim.SetServoAlarm(1, on); }},
    };
    const short x = card.m_nAxisProfile[1];
    const short y = card.m_nAxisProfile[2];
    const short z = card.m_nAxisProfile[3];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Again();
        std::filesystem::remove(ruviri::LogFilePath());
        panels.finished = 0;
        if (c.port != nullptr)
            *c.port = kWatchInput;
        answers = {IDYES};
        std::int64_t trippedAt = -1;
        int resumed = -1;
        // The knife cuts the square: at its depth, inside the square's box. (The view's own poll
        // takes card time: the first line alone may pass between two looks.)
        auto inTheSquare = [&] {
            auto inside = [](double v) { return v > 100000.0 - 1.0 && v < 200000.0 + 1.0; };
            return std::abs(sim.ProfilePosition(z) - run_test::kPassDepthPulses) < 1.0 &&
                   inside(sim.ProfilePosition(x)) && inside(sim.ProfilePosition(y));
        };
        Start();
        EXPECT_TRUE(PollInputsUntilTheRunEnds(300'000'000, [&] {
            if (trippedAt < 0 && inTheSquare()) {
                trippedAt = sim.Now();
                c.trip(true);
            }
            // A collision is cleared while the job stands paused; the operator then starts again.
            if (c.pauses && trippedAt >= 0 && resumed < 0 && g_bCardPaused[0] && g_iRunDisplayState == 2) {
                c.trip(false);
                Sleep(1000);
                resumed = card.StartCutting();
            }
        }));
        // The view polls on once the job has ended.
        card.PollMachineInputs();
        StopLeftOverRun();
        c.trip(false);
        if (c.port != nullptr)
            *c.port = 0;
        ASSERT_GE(trippedAt, 0);
        EXPECT_GE(LogCount(Text(c.text)), 1);
        if (c.pauses) {
            EXPECT_EQ(resumed, 1);
            ASSERT_GE(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, Text(kPauseQuestion));
            // The knife went up on FIFO 1 and came back to where it left the cut.
            const auto lift = run_test::SegmentsOfFifo(journal, 1);
            ASSERT_EQ(lift.size(), 2u);
            EXPECT_GE(lift[0].startTime, trippedAt);
            EXPECT_NEAR(lift[0].end[2], 0.0, 1.0);
            for (std::size_t a = 0; a < 3; ++a)
                EXPECT_NEAR(lift[1].end[a], lift[0].start[a], 1.0) << "axis " << a + 1;
            EXPECT_EQ(panels.finished, 1);
            ExpectTheJobsJournal();
        } else {
            const std::int64_t stopped = StopOfTheSystemAfter(trippedAt);
            EXPECT_EQ(panels.finished, 0);
            EXPECT_NE(square->m_iRunMark, 3);
            EXPECT_NE(circle->m_iRunMark, 3);
            if (stopped >= 0)
                ExpectNothingStartedAfter(stopped + 1);
            // The watch may ask for the stop a second time while the job's thread is ending (a
            // slow build shows it); the next start clears that request.
            g_bStopRequest = 0;
            run_test::ExpectRunEnded(card);
            g_bEmergencyStop = 0;
            g_bRunStopped = 0;
            card.ClearAxisStatus(1);
            card.EnableAxes(1);
        }
        boxes.clear();
    }
}

// A job of one circle of many chords: its segments fill the card's buffer, so that its sender
// waits for room most of the time.
class LongCircleRun : public FaultRun {
protected:
    CCompoundCurve* AddCircle(int chords) {
        NewDocument();
        job_test::Points vertices;
        for (int i = 0; i < chords; ++i) {
            const double a = 2.0 * std::numbers::pi * i / chords;
            vertices.emplace_back(400 + 75 * std::cos(a), 200 + 75 * std::sin(a));
        }
        return AddCut(vertices, true, run_test::CircleCuts(400, 200, 75, chords), 0);
    }
    std::size_t SegmentsOfTheCircle() const {
        std::size_t n = 0;
        for (const auto& s : run_test::SegmentsOfFifo(journal, 0))
            n += s.userSegment == 1 ? 1 : 0;
        return n;
    }
};

// The stop button pressed while the job stands paused (the question answered Yes) stops it, at
// whatever point of the sending the pause found the job: no error box, the stop logged, the job
// neither reported nor logged finished, its time no longer counting. Twenty times, each pause at
// another moment.
TEST_F(LongCircleRun, AStopInAPauseStopsTheJobTwentyTimesOutOfTwenty) {
    HomeAll();
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        AddCircle(6000);
        for (short k = 1; k <= 2; ++k)
            sim.SetPhysicalPosition(k, homedAt[k - 1]);
        sim.ClearJournal();
        boxes.clear();
        std::filesystem::remove(ruviri::LogFilePath());
        panels.finished = 0;
        answers = {IDYES};
        // The pause's wait shows state 2 once the question was answered; the last run left it so.
        g_iRunDisplayState = 0;
        Start();
        // The pause comes once the job's thread cuts, each run a little later into the cut.
        ASSERT_GE(WaitFor([this] { return g_dwCutThreadId[0].load() != 0 && card.m_bCrdStarted[0] != 0; },
                          120'000'000),
                  0);
        const std::int64_t pauseAt = sim.Now() + run * 137'000;
        ASSERT_GE(WaitFor([&] { return sim.Now() >= pauseAt; }, 120'000'000), 0);
        card.PauseCutting();
        ASSERT_GE(WaitFor([] { return g_bCardPaused[0] != 0 && g_iRunDisplayState == 2; }, 120'000'000), 0);
        card.StopCutting();
        ASSERT_TRUE(CuttingThreadEndsWithin(60'000'000));
        std::string shown;
        for (const auto& box : boxes)
            shown += "\"" + box.text + "\" ";
        ASSERT_EQ(boxes.size(), 1u) << shown;
        EXPECT_EQ(boxes[0].text, Text(kPauseQuestion));
        EXPECT_EQ(LogCount(Text(kStoppedLogged)), 1);
        EXPECT_EQ(LogCount("error - " + Text(1055)), 0);
        EXPECT_EQ(LogCount(Text(654)), 0) << "a stopped job is not finished";
        EXPECT_EQ(panels.finished, 0);
        // The job's time stands: it has ended, and no pause is still being counted.
        EXPECT_EQ(card.m_bJobRunning.load(), 0);
        EXPECT_EQ(card.m_bJobDone.load(), 1);
        EXPECT_EQ(card.m_llJobPauseStartMs.load(), 0);
        EXPECT_LT(SegmentsOfTheCircle(), 6000u);
        run_test::ExpectRunEnded(card);
    }
}

// The collision input trips while the circle's segments stand queued in the look-ahead; cleared,
// the next start resumes the job, every segment of the circle runs and the job ends.
TEST_F(LongCircleRun, AWatchPauseWithSegmentsInTheLookAheadRunsThemAllAfterTheStart) {
    HomeAll();
    AddCircle(200);
    StartAndWait();
    const std::size_t all = SegmentsOfTheCircle();
    ASSERT_GE(all, 200u);
    card.m_Para.m_iCollisionAvoidancePort = kWatchInput;
    // Tripped on the way to the circle (its segments queued, the system not yet cutting them), and
    // at three moments of its cut.
    for (const std::int64_t after : {-1'000'000, 300'000, 2'000'000, 6'000'000}) {
        SCOPED_TRACE("tripped " + std::to_string(after) + " us into the circle");
        AddCircle(200);
        for (short k = 1; k <= 2; ++k)
            sim.SetPhysicalPosition(k, homedAt[k - 1]);
        sim.ClearJournal();
        boxes.clear();
        panels.finished = 0;
        answers = {IDYES};
        std::int64_t inTheCircle = -1;
        std::int64_t trippedAt = -1;
        int resumed = -1;
        const short z = card.m_nAxisProfile[3];
        Start();
        EXPECT_TRUE(PollInputsUntilTheRunEnds(300'000'000, [&] {
            if (inTheCircle < 0 && std::abs(sim.ProfilePosition(z) - run_test::kPassDepthPulses) < 1.0)
                inTheCircle = sim.Now();
            const bool due =
                after < 0 ? sim.Now() >= t0 - after : inTheCircle >= 0 && sim.Now() >= inTheCircle + after;
            if (trippedAt < 0 && due) {
                trippedAt = sim.Now();
                sim.SetInput(InputBank::General, kWatchInput, true);
            }
            if (trippedAt >= 0 && resumed < 0 && g_bCardPaused[0] && g_iRunDisplayState == 2) {
                sim.SetInput(InputBank::General, kWatchInput, false);
                Sleep(1000);
                resumed = card.StartCutting();
            }
        }));
        StopLeftOverRun();
        sim.SetInput(InputBank::General, kWatchInput, false);
        ASSERT_GE(trippedAt, 0);
        EXPECT_EQ(resumed, 1);
        EXPECT_EQ(SegmentsOfTheCircle(), all);
        EXPECT_EQ(panels.finished, 1);
        run_test::ExpectRunEnded(card);
    }
    card.m_Para.m_iCollisionAvoidancePort = 0;
}

}  // namespace
