// The first whole job on the simulated machine: a punch curve for head 2 and a square and a circle
// for the knife of head 1, started through the cutting thread's procedure, checked through what
// the machine did; the same job paused and resumed, stopped, and cut with the real path passes;
// and a knife job whose second path comes only after the card has run empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "base/CommandNumbers.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/card/CardCalls.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;
using run_test::RunFixture;
using ruviri::gts::Journal;
using ruviri::gts::OutputKind;
using ruviri::gts::SegmentEvent;
using ruviri::gts::StopCause;

constexpr int kPunchOnOff = run_test::kPunchOnOffPort;
constexpr int kPunchValve = run_test::kPunchValvePort;
constexpr const int (&kZones)[4] = run_test::kZonePorts;
using run_test::kParkX;
using run_test::kParkY;

class WholeJob : public RunFixture {
protected:
    WholeJob() : RunFixture(run_test::EveryMillisecond()) {}

    void SetUp() override {
        RunFixture::SetUp();
        run_test::SetUpWholeJobMachine(card, sim);
        run_test::SetUpWholeJobOutputs(card.m_Para);
    }

    void AddJob(bool precomputedKnife = true) {
        const WholeJobCurves job = AddWholeJob();
        punch = job.punch;
        square = job.square;
        circle = job.circle;
        if (!precomputedKnife) {
            for (CCompoundCurve* curve : {square, circle}) {
                curve->ClearCuttingPoints();
                curve->Job().m_bPrecomputed = 0;
            }
        }
    }

    // Runs the job; the callback may schedule events on the cutting thread before it starts.
    void Run(const std::function<void(ruviri::win::ThreadId)>& schedule = {}) {
        HandTheJob();
        card.m_hCuttingThread = 1;
        std::atomic<bool> go{false};
        ruviri::win::Thread cutting([this, &go] {
            while (!go)
                std::this_thread::yield();
            g_dwCutThreadId[0] = ruviri::win::CurrentThreadId();
            CuttingThreadProc(nullptr);
            g_dwCutThreadId[0] = 0;
            card.m_hCuttingThread = 0;
        });
        if (schedule)
            schedule(cutting.Id());
        go = true;
        cutting.Join();
        journal = sim.JournalCopy();
    }

    void PostAt(ruviri::win::ThreadId thread, std::int64_t us, unsigned message) {
        sim.Schedule(us, [thread, message](ruviri::gts::SimCard&) {
            ruviri::win::PostThreadMessage(thread, message);
        });
    }

    std::vector<SegmentEvent> Fifo0() const { return run_test::SegmentsOfFifo(journal, 0); }
    std::vector<long> UserNumbersInOrder() const { return run_test::UserNumbersInOrder(journal); }
    static bool IsOn(long word, int output) { return run_test::IsOn(word, output); }
    std::int64_t FirstSegmentStart() const {
        const auto segments = Fifo0();
        return segments.empty() ? -1 : segments.front().startTime;
    }
    std::int64_t End() const {
        std::int64_t end = 0;
        for (const auto& s : journal.segments)
            end = std::max(end, s.endTime);
        return end;
    }

    void ExpectWithinTravel() const { run_test::ExpectWithinAxisLimits(journal, card); }
    // The knife cuts only on the square (2) and the circle (3), unless the curves are given.
    void ExpectToolDownOnlyOnTheCurves(std::map<long, const CCompoundCurve*> curves = {}) const {
        if (curves.empty())
            curves = {{2, square}, {3, circle}};
        run_test::ExpectKnifeDownOnlyOnTheCurves(journal, card, curves);
    }
    void ExpectParked() const { run_test::ExpectParked(journal, sim); }

    CCompoundCurve* punch = nullptr;
    CCompoundCurve* square = nullptr;
    CCompoundCurve* circle = nullptr;
    Journal journal;
};

TEST_F(WholeJob, TheFirstJobOnTheSimulatedMachine) {
    AddJob();
    [[maybe_unused]] const auto cpuStart = run_test::ProcessCpuTime();
    Run();
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(run_test::ProcessCpuTime() - cpuStart, std::chrono::seconds(2));
#endif
    EXPECT_TRUE(boxes.empty());

    // Head 2 first, then head 1: the punch curve, the square, the circle.
    EXPECT_EQ(UserNumbersInOrder(), (std::vector<long>{1, 2, 3}));
    for (const auto& s : journal.SegmentsWithUserNumber(1))
        EXPECT_GE(s.end[0], 599999.0);

    // The square's cutting lines at the pass depth, the knife turned at the lifted corners.
    const short knife = card.m_nAxisProfile[4];
    std::vector<std::array<double, 3>> lines;
    for (const auto& s : journal.SegmentsWithUserNumber(2))
        if (s.fifo == 0 && std::abs(s.start[2] - 20000.0) < 1.0 && std::abs(s.end[2] - 20000.0) < 1.0)
            lines.push_back({s.end[0], s.end[1], journal.PositionAt(knife, (s.startTime + s.endTime) / 2)});
    const double ends[4][3] = {
        {200000, 100000, 0}, {200000, 200000, 9000}, {100000, 200000, 18000}, {100000, 100000, 27000}};
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines[static_cast<std::size_t>(i)][0], ends[i][0], 1.0) << i;
        EXPECT_NEAR(lines[static_cast<std::size_t>(i)][1], ends[i][1], 1.0) << i;
        EXPECT_NEAR(lines[static_cast<std::size_t>(i)][2], ends[i][2], 1.0) << i;
    }

    run_test::ExpectPunchStrokesOnlyAtItsPoints(journal, card, 1, {{600, 300}, {650, 300}});
    EXPECT_EQ(punch->m_iRunMark, 3);
    EXPECT_EQ(square->m_iRunMark, 3);
    EXPECT_EQ(circle->m_iRunMark, 3);

    // The suction zones of the job rectangle (100, 100)-(650, 300) were on before the first segment:
    // the front strip from x 0 to 1250 only.
    const std::int64_t first = FirstSegmentStart();
    long word = 0xFFFF;
    for (const auto& e : journal.outputs)
        if (e.kind == OutputKind::General && e.time <= first)
            word = e.after;
    EXPECT_TRUE(IsOn(word, kZones[0]));
    for (int z = 1; z < 4; ++z)
        EXPECT_FALSE(IsOn(word, kZones[z])) << z;
    EXPECT_NEAR(card.m_JobBox.m_dMinX, 100.0, 1e-6);
    EXPECT_NEAR(card.m_JobBox.m_dMaxX, 650.0, 1e-6);
    EXPECT_NEAR(card.m_JobBox.m_dMinY, 100.0, 1e-6);
    EXPECT_NEAR(card.m_JobBox.m_dMaxY, 300.0, 1e-6);

    // The park move ends the job at the stop point; every output is off.
    run_test::ExpectWholeJobOutputsOff(sim);
    EXPECT_EQ(panels.total, 1);
    EXPECT_EQ(card.m_bJobRunning.load(), 0);
    EXPECT_EQ(card.m_bJobDone.load(), 1);
    EXPECT_NEAR(card.GetAxisPos(4), 85.0, 0.1);

    ExpectWithinTravel();
    run_test::ExpectSpeedsWithinTheParameters(journal, card);
    ExpectToolDownOnlyOnTheCurves();
    ExpectParked();
}

TEST_F(WholeJob, APausedJobGoesOnWhereItStopped) {
    AddJob();
    const std::int64_t start = sim.Now();
    Run();
    const std::vector<SegmentEvent> uninterrupted = Fifo0();
    const std::int64_t duration = End() - start;

    // The same job again from the same place.
    NewDocument();
    AddJob();
    sim.SetPhysicalPosition(1, 0.0);
    sim.SetPhysicalPosition(2, 0.0);
    sim.ClearJournal();
    const std::int64_t t0 = sim.Now();
    answers = {IDYES};
    Run([&](ruviri::win::ThreadId cutting) {
        PostAt(cutting, t0 + 1'000'000, kMsgPause);
        PostAt(cutting, t0 + 3'000'000, kMsgResume);
    });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, Text(677));
    const std::vector<SegmentEvent> paused = Fifo0();
    ASSERT_EQ(paused.size(), uninterrupted.size());
    for (std::size_t i = 0; i < paused.size(); ++i) {
        EXPECT_EQ(paused[i].userSegment, uninterrupted[i].userSegment) << i;
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(paused[i].end[static_cast<std::size_t>(a)],
                        uninterrupted[i].end[static_cast<std::size_t>(a)], 1.0)
                << i;
    }
    EXPECT_GE(End() - t0, duration + 2'000'000);
    ExpectWithinTravel();
    run_test::ExpectSpeedsWithinTheParameters(journal, card);
    ExpectToolDownOnlyOnTheCurves();
    ExpectParked();
}

TEST_F(WholeJob, AStoppedJobSwitchesTheOutputsOffAndDoesNotPark) {
    AddJob();
    const std::int64_t t0 = sim.Now();
    Run([&](ruviri::win::ThreadId cutting) { PostAt(cutting, t0 + 1'000'000, kMsgStop); });
    // The gantry was on its way to the punch when the stop came (the segment did not complete);
    // it stands there since, away from the park point.
    const auto& x = journal.trajectory[0];
    ASSERT_FALSE(x.empty());
    EXPECT_GT(x.back().position, 100000.0);
    EXPECT_LT(x.back().position, 600000.0);
    for (const auto& sample : x) {
        if (sample.time > t0 + 1'500'000) {
            EXPECT_NEAR(sample.position, x.back().position, 0.5);
        }
    }
    ASSERT_FALSE(journal.stops.empty());
    EXPECT_LE(journal.stops.front().time, t0 + 1'010'000);
    for (const auto& s : Fifo0()) {
        EXPECT_LE(s.startTime, t0 + 1'000'000);
        EXPECT_FALSE(std::abs(s.end[0] - kParkX * 1000.0) < 1.0 &&
                     std::abs(s.end[1] - kParkY * 1000.0) < 1.0);
    }
    EXPECT_FALSE(IsOn(sim.OutputWord(), kPunchOnOff));
    EXPECT_FALSE(IsOn(sim.OutputWord(), kPunchValve));
    EXPECT_EQ(panels.finished, 0);
    EXPECT_EQ(card.m_bJobRunning.load(), 0);
    ExpectWithinTravel();
}

// The same road with the real path passes: the knife's points are made from the curves.
TEST_F(WholeJob, TheJobWithTheRealPathPasses) {
    card.m_pPathPasses = nullptr;
    LinkGeometrySettings(&card);
    AddJob(false);
    Run();
    LinkGeometrySettings(nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(UserNumbersInOrder(), (std::vector<long>{1, 2, 3}));
    // The square's cutting lines run on its sides at the pass depth.
    int lines = 0;
    for (const auto& s : journal.SegmentsWithUserNumber(2)) {
        if (s.fifo != 0 || std::abs(s.start[2] - 20000.0) > 1.0 || std::abs(s.end[2] - 20000.0) > 1.0)
            continue;
        ++lines;
        const bool onSide = std::abs(s.end[0] - 100000.0) < 2.0 || std::abs(s.end[0] - 200000.0) < 2.0 ||
                            std::abs(s.end[1] - 100000.0) < 2.0 || std::abs(s.end[1] - 200000.0) < 2.0;
        EXPECT_TRUE(onSide) << s.end[0] << " " << s.end[1];
    }
    EXPECT_GE(lines, 4);
    EXPECT_EQ(square->m_iRunMark, 3);
    EXPECT_EQ(circle->m_iRunMark, 3);
    ExpectWithinTravel();
    run_test::ExpectSpeedsWithinTheParameters(journal, card);
    ExpectToolDownOnlyOnTheCurves();
    ExpectParked();
}

// Overcut avoidance on the main road: one closed L-shaped curve on the knife head is cut as three
// curves, the run up to 5 mm before the cut-in corner, the back-cut from the corner and the rest.
TEST_F(WholeJob, AnLShapeIsCutInThreePiecesWhenOvercutsAreAvoided) {
    card.m_pPathPasses = nullptr;
    card.m_Para.m_bAvoidOverCut = 1;
    card.m_Para.m_dAvoidOvercutDis = 5.0;
    card.m_Para.m_bAvoidOverCutType = false;
    LinkGeometrySettings(&card);
    CCompoundCurve* shape = AddCut({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}, true, {}, 0);
    shape->ClearCuttingPoints();
    shape->Job().m_bPrecomputed = 0;
    Run();
    LinkGeometrySettings(nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(UserNumbersInOrder(), (std::vector<long>{1, 2, 3}));
    // The ends of each piece's cutting lines at the pass depth, in mm.
    auto cutEnds = [&](long piece) {
        std::vector<std::pair<double, double>> ends;
        for (const auto& s : journal.SegmentsWithUserNumber(piece))
            if (s.fifo == 0 && std::abs(s.start[2] - 20000.0) < 1.0 && std::abs(s.end[2] - 20000.0) < 1.0)
                ends.emplace_back(s.end[0] / 1000.0, s.end[1] / 1000.0);
        return ends;
    };
    auto expectEnds = [&](long piece, const std::vector<std::pair<double, double>>& expected) {
        const auto ends = cutEnds(piece);
        ASSERT_EQ(ends.size(), expected.size()) << "piece " << piece;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            EXPECT_NEAR(ends[i].first, expected[i].first, 0.01) << "piece " << piece << " line " << i;
            EXPECT_NEAR(ends[i].second, expected[i].second, 0.01) << "piece " << piece << " line " << i;
        }
    };
    expectEnds(1, {{100, 0}, {100, 50}, {55, 50}});
    expectEnds(2, {{55, 50}});
    expectEnds(3, {{50, 100}, {0, 100}, {0, 0}});
    // No cutting line reaches the cut-in corner from the first piece's side.
    for (const auto& end : cutEnds(1))
        EXPECT_FALSE(std::abs(end.first - 50.0) < 0.01 && std::abs(end.second - 50.0) < 0.01);
    ExpectWithinTravel();
    ExpectToolDownOnlyOnTheCurves({{1, shape}, {2, shape}, {3, shape}});
    ExpectParked();
}

// Machine type 4: the paper stack's follower runs beside the job (here it raises the stack once,
// for the sheets counted before) and ends with it.
TEST_F(WholeJob, ThePaperStackIsFollowedBesideTheJob) {
    MachineParameters& p = card.m_Para;
    p.m_iMachineType = 4;
    p.m_bOnlycutOnepage = 0;
    p.m_bNoPaperFeed = 0;
    p.m_bSmallMachine_roller_material = 1;
    p.m_dPaperThickness = 1.0;
    p.m_dPaperHeightEachTime = 1.0;
    p.m_dPaperUpDownVel = 5.0;
    card.BuildProfileMap();
    card.RefreshWorkingTables();
    card.m_dSheetCount = 5.0;
    punch = AddCut({{600, 300}, {650, 300}}, false,
                   {{CuttingPointStruct::kPunch, 600, 300, 0}, {CuttingPointStruct::kPunch, 650, 300, 0}}, 1);
    Run();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(journal.SegmentsWithUserNumber(1).empty());
    EXPECT_EQ(card.m_dSheetCount.load(), 0.0) << "the follower raised the stack";
    EXPECT_FALSE(card.m_hPaperStackThread.Joinable());
    EXPECT_EQ(card.m_bJobRunning.load(), 0);
}

// One knife head: the second curve's path is made only after the card has run out of segments.
// The card stops where its buffer ran empty, keeps running state and goes on by itself.
TEST_F(WholeJob, ThePathOfALaterCurveMayComeAfterTheCardRanEmpty) {
    card.m_Para.m_iCurrentTool[1] = -1;
    card.m_Para.m_bActive[1] = false;
    std::vector<run_test::Cut> cuts{{CuttingPointStruct::kStart, 100, 100, 0}};
    for (int i = 1; i < 1000; ++i)
        cuts.push_back({CuttingPointStruct::kVertex, 100 + 0.5 * i, 100, 0});
    cuts.push_back({CuttingPointStruct::kEnd, 600, 100, 0});
    CCompoundCurve* first = AddCut({{100, 100}, {600, 100}}, false, cuts, 0);
    CCompoundCurve* second = AddSquare(800, 300, 100, 0);
    second->Job().m_bPrecomputed = 0;

    struct HoldingPasses : job_test::RecordingPasses {
        ruviri::gts::SimCard* sim = nullptr;
        std::int64_t underrun = -1;
        int runningAtUnderrun = -1;
        int crdRunAtUnderrun = -1;
        bool BuildToolPath(const ToolPathRequest& r, std::vector<PointSegment*>& p) override {
            for (int ms = 0; ms < 30000 && underrun < 0; ms += 5) {
                for (const auto& stop : sim->JournalCopy().stops)
                    if (stop.system && stop.cause == StopCause::Underrun)
                        underrun = stop.time;
                if (underrun < 0)
                    Sleep(5);
            }
            runningAtUnderrun = g_bCardRunning[0];
            short run = 0;
            long executed = 0;
            CardCrdStatus(1, 1, &run, &executed, 0);
            crdRunAtUnderrun = run;
            Sleep(500);
            return RecordingPasses::BuildToolPath(r, p);
        }
    } holding;
    holding.sim = &sim;
    card.m_pPathPasses = &holding;
    Run();
    ASSERT_GE(holding.underrun, 0) << "the card did not run empty";
    EXPECT_EQ(holding.runningAtUnderrun, 1);
    EXPECT_EQ(holding.crdRunAtUnderrun, 1) << "the card keeps run state 1";
    EXPECT_TRUE(boxes.empty());

    const auto segments = Fifo0();
    std::size_t firstCurve = 0;
    std::size_t beforeUnderrun = 0;
    for (const auto& s : segments) {
        if (s.userSegment != 1)
            continue;
        ++firstCurve;
        beforeUnderrun += s.endTime <= holding.underrun ? 1 : 0;
    }
    // The look-ahead queue kept the last 200 segments of the first curve.
    EXPECT_EQ(beforeUnderrun + 200, firstCurve);
    // Nothing moved during the wait for the second path; then the rest of the first curve ran.
    for (const auto& s : segments)
        EXPECT_FALSE(s.startTime > holding.underrun && s.startTime < holding.underrun + 500'000);
    EXPECT_FALSE(journal.SegmentsWithUserNumber(2).empty());
    std::vector<long> sequence;
    for (const auto& s : segments)
        if (s.userSegment == 1 || s.userSegment == 2)
            sequence.push_back(s.sequence);
    for (std::size_t i = 1; i < sequence.size(); ++i)
        EXPECT_EQ(sequence[i], sequence[i - 1] + 1) << "each segment once";
    EXPECT_EQ(first->m_iRunMark, 3);
    EXPECT_EQ(second->m_iRunMark, 3);
    ExpectWithinTravel();
}

}  // namespace
