// The G-code program runs on the simulated card: the router run of the main window's program with
// its spindle, the first block's slow approach, the program's Z on the machine, arcs and full
// circles, the operator's stop, the outline trace and the refusals; and a curve's blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "geometry/CompoundCurve.h"
#include "geometry/PointSegment.h"
#include "machine/CardHooks.h"
#include "machine/CardJob.h"
#include "machine/CardUnits.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;

constexpr int kSpindlePort = 3;
constexpr double kOriginX = 100.0;
constexpr double kOriginY = 50.0;
constexpr double kPulsesPerMm = 1000.0;

// One program block as the G-code reader makes it (mm, feed in mm/min).
struct Move {
    double x;
    double y;
    double z;
    double feed = 6000.0;
    bool rapid = false;
    bool zOnly = false;
};

class GCodeRun : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iCurrentTool[0] = 7;
        p.m_iSpindlePort = kSpindlePort;
        p.m_dTableOriginX = kOriginX;
        p.m_dTableOriginY = kOriginY;
        p.m_MaximalCutterDepthX[0] = 8.0;
        p.m_CutterDepthAdd[0] = 2.0;
        p.m_dMaterialThickness = 3.0;
        p.m_dCutterUpHeight[7] = 4.0;
        p.m_bSetStopPt = 1;
        p.m_dStopX = 0.0;
        p.m_dStopY = 0.0;
        card.SetCurrentHead(0);
        ruviri::CardOperatorHooks hooks = panels.Hooks();
        hooks.getGCodeBlocks = [this] {
            std::vector<PointSegment*> list;
            for (const auto& block : program)
                list.push_back(block.get());
            return list;
        };
        hooks.getGCodeSizeX = [this] { return sizeX; };
        hooks.getGCodeSizeY = [this] { return sizeY; };
        hooks.setBottomPanelIdle = [this] { ++idle; };
        ruviri::SetCardOperatorHooks(hooks);
        g_bBufferedIoRun = 1;
    }

    void TearDown() override {
        // The runs' numbered texts are no use to the suites after this one.
        g_LangTable.SetTexts({});
        RunFixture::TearDown();
    }

    PointSegment* Add(const Move& m) {
        auto block =
            std::make_unique<PointSegment>(CPoint3D(m.x, m.y, m.z), static_cast<int>(program.size()) - 1);
        block->SetFeed(m.feed);
        block->SetRapid(m.rapid);
        block->SetZOnly(m.zOnly);
        program.push_back(std::move(block));
        return program.back().get();
    }
    PointSegment* AddArc(double x, double y, double z, double cx, double cy, bool clockwise) {
        PointSegment* block = Add({x, y, z});
        block->SetCenterPoint(CPoint3D(cx, cy, 0.0));
        block->SetArc(true);
        block->SetRadius(std::hypot(x - cx, y - cy));
        block->SetClockwise(clockwise);
        return block;
    }
    // The program's start at the origin, the approach to (10, 0) and the plunge to z -1.
    void AddStartAndPlunge() {
        Add({0, 0, 0});
        Add({10, 0, 0});
        Add({10, 0, -1, 6000.0, false, true});
    }
    // A program of n blocks: the start, then a zig-zag of 10 mm moves at z -1.
    void AddZigZag(int n) {
        Add({0, 0, 0});
        for (int i = 1; i < n; ++i)
            Add({10.0 * i, (i % 2) * 10.0, i == 1 ? 0.0 : -1.0});
    }

    // A long program of 10 mm strokes back and forth, 0.1 mm apart, at z -1: more blocks than the
    // card's buffer holds, so the sending waits for room while the first ones run.
    void AddLongProgram(int n) {
        Add({0, 0, 0});
        Add({0, 0, 0});
        for (int i = 2; i < n; ++i)
            Add({i % 2 == 0 ? 20.0 : 10.0, 0.1 * i, -1.0});
    }

    // The machine waits at the table origin, so that the slow first block is short.
    void StartAtTableOrigin() {
        ASSERT_EQ(card.MoveToPoint(1, 4, 0, CPoint3D(kOriginX, kOriginY, 0), 2), 1);
        sim.ClearJournal();
    }
    // The program's segments (user segment numbers from 1) in the order they ran.
    std::vector<ruviri::gts::SegmentEvent> ProgramSegments() const {
        std::vector<ruviri::gts::SegmentEvent> found;
        for (const auto& s : journal.segments)
            if (s.crd == 1 && s.fifo == 0 && s.userSegment >= 1)
                found.push_back(s);
        return found;
    }
    // The lowest and highest X of the trajectory during the segment, mm.
    std::pair<double, double> XRange(const ruviri::gts::SegmentEvent& s) const {
        double low = 1e300;
        double high = -1e300;
        for (const auto& sample : journal.trajectory[0])
            if (sample.time >= s.startTime && sample.time <= s.endTime) {
                low = std::min(low, sample.position / kPulsesPerMm);
                high = std::max(high, sample.position / kPulsesPerMm);
            }
        return {low, high};
    }

    void Run(const std::function<void()>& schedule = {}) {
        if (schedule)
            schedule();
        RunJobOnCuttingThread();
        journal = sim.JournalCopy();
    }

    // The times at which the spindle output turned on (true) or off (false).
    std::vector<std::pair<std::int64_t, bool>> SpindleSwitches() const {
        std::vector<std::pair<std::int64_t, bool>> found;
        const long bit = 1L << (kSpindlePort - 1);
        for (const auto& e : journal.outputs)
            if (e.kind == ruviri::gts::OutputKind::General && ((e.before ^ e.after) & bit) != 0)
                found.emplace_back(e.time, (e.after & bit) == 0);
        return found;
    }
    int OutputsSwitchedOn() const {
        int count = 0;
        for (const auto& e : journal.outputs)
            if (e.kind == ruviri::gts::OutputKind::General && (e.before & ~e.after) != 0)
                ++count;
        return count;
    }
    int BoxCount(int text) const {
        int count = 0;
        for (const auto& box : boxes)
            if (box.text == Text(text))
                ++count;
        return count;
    }
    // The end of the thread ran: the thread's slots are free and the job is marked done.
    void ExpectThreadEnded() const {
        EXPECT_EQ(g_dwCutThreadId[0].load(), 0u);
        EXPECT_EQ(card.m_hCuttingThread.load(), 0u);
        EXPECT_EQ(idle, 1);
        EXPECT_EQ(card.m_bJobDone.load(), 1);
        EXPECT_EQ(card.m_bJobRunning.load(), 0);
        EXPECT_EQ(g_bCardRunning[0].load(), 0);
    }
    static double Velocity(double mmPerMinute) {
        return card_units::SpeedToPulsesPerMs(mmPerMinute / 1000.0, kPulsesPerMm);
    }

    std::vector<std::unique_ptr<PointSegment>> program;
    double sizeX = 300.0;
    double sizeY = 200.0;
    int idle = 0;
    ruviri::gts::Journal journal;
};

TEST_F(GCodeRun, AOneBlockProgramSendsNothingAndStillSwitchesTheSpindleOnAndOff) {
    Add({5, 5, 0});
    Run();
    EXPECT_TRUE(ProgramSegments().empty());
    const auto spindle = SpindleSwitches();
    ASSERT_EQ(spindle.size(), 2u);
    EXPECT_TRUE(spindle[0].second);
    EXPECT_FALSE(spindle[1].second);
    EXPECT_TRUE(boxes.empty());
    ExpectThreadEnded();
}

TEST_F(GCodeRun, AFortyBlockRouterProgramRunsWithTheSpindleOnAndOffAroundIt) {
    StartAtTableOrigin();
    AddZigZag(40);
    Run();
    EXPECT_TRUE(boxes.empty());
    std::vector<ruviri::gts::SegmentEvent> router;
    for (const auto& s : Fifo0Segments())
        if (s.userSegment >= 1)
            router.push_back(s);
    // Blocks 1 to 39 in order (the first block is the program's start): block 1 with the
    // approach at the top before its own move, every later one once.
    ASSERT_EQ(router.size(), 40u);
    EXPECT_EQ(router[0].userSegment, 1);
    for (std::size_t i = 1; i < router.size(); ++i)
        EXPECT_EQ(router[i].userSegment, static_cast<long>(i));
    EXPECT_NEAR(router.back().end[0], (390.0 + kOriginX) * kPulsesPerMm, 1.0);
    EXPECT_NEAR(router.back().end[1], (10.0 + kOriginY) * kPulsesPerMm, 1.0);
    const auto spindle = SpindleSwitches();
    ASSERT_EQ(spindle.size(), 2u);
    EXPECT_TRUE(spindle[0].second);
    EXPECT_LT(spindle[0].first, router.front().startTime);
    EXPECT_FALSE(spindle[1].second);
    EXPECT_GT(spindle[1].first, router.back().endTime);
    // Parked at the stop point afterwards.
    EXPECT_NEAR(sim.ProfilePosition(1), 0.0, 1.0);
    EXPECT_NEAR(sim.ProfilePosition(2), 0.0, 1.0);
    ExpectThreadEnded();
}

struct FirstBlockCase {
    const char* name;
    double feed;
    bool zOnly;
    double expectedMmPerMinute;
};

TEST_F(GCodeRun, TheFirstSentBlockApproachesAtZ0AtAFractionOfItsFeedThenRunsAsProgrammed) {
    // The head's travel speed of a program without F, low enough to be reached on the way.
    card.m_Para.m_dAxisXYAirSpeed[7] = 1.2;
    const FirstBlockCase cases[] = {
        {"plain", 60000.0, false, 600.0},
        {"changes Z", 60000.0, true, 200.0},
        // A program without F: the head's travel speed, not a move that never ends.
        {"no feed", 0.0, false, 1200.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program.clear();
        boxes.clear();
        idle = 0;
        // The park of the last run leaves the reference head current; the job start sets it.
        card.SetCurrentHead(0);
        StartAtTableOrigin();
        Add({0, 0, 0});
        Add({2, 1, c.zOnly ? -1.0 : 0.0, c.feed, false, c.zOnly});
        Run();
        const auto segments = ProgramSegments();
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_NEAR(segments[0].end[0], (2.0 + kOriginX) * kPulsesPerMm, 0.5);
        EXPECT_NEAR(segments[0].end[1], (1.0 + kOriginY) * kPulsesPerMm, 0.5);
        EXPECT_NEAR(segments[0].end[2], 0.0, 0.5);
        EXPECT_NEAR(segments[0].peakVelocity, Velocity(c.expectedMmPerMinute), 1e-6);
        // Then the block itself down to its Z: depth 8 + addition 2 - z - thickness 3.
        EXPECT_EQ(segments[1].userSegment, 1);
        EXPECT_NEAR(segments[1].end[2], (c.zOnly ? 8.0 : 7.0) * kPulsesPerMm, 0.5);
    }
}

TEST_F(GCodeRun, ProgramZIsDepthPlusAdditionLessZLessThickness) {
    StartAtTableOrigin();
    Add({0, 0, 0});
    Add({0, 0, 0});
    // Plunges to -1 and -2 and a rise to 0.5: the rise goes the up height above its point first.
    Add({0, 0, -1, 6000.0, false, true});
    Add({0, 0, -2, 6000.0, false, true});
    Add({0, 0, 0.5, 6000.0, false, true});
    Run();
    const auto segments = ProgramSegments();
    ASSERT_EQ(segments.size(), 5u);
    // depth 8 + addition 2 - z - thickness 3; the first block itself goes to its z 0.
    EXPECT_NEAR(segments[0].end[2], 7.0 * kPulsesPerMm, 0.5);
    EXPECT_NEAR(segments[1].end[2], 8.0 * kPulsesPerMm, 0.5);
    EXPECT_NEAR(segments[2].end[2], 9.0 * kPulsesPerMm, 0.5);
    EXPECT_NEAR(segments[3].end[2], (6.5 - 4.0) * kPulsesPerMm, 0.5);
    EXPECT_NEAR(segments[4].end[2], 6.5 * kPulsesPerMm, 0.5);
    for (const auto& segment : segments) {
        EXPECT_NEAR(segment.end[0], kOriginX * kPulsesPerMm, 0.5);
        EXPECT_NEAR(segment.end[1], kOriginY * kPulsesPerMm, 0.5);
    }
}

TEST_F(GCodeRun, AFullCircleGoesByItsCentreAndOtherArcsTheirOwnWay) {
    StartAtTableOrigin();
    Add({0, 0, 0});
    Add({0, 0, 0});
    Add({0, 0, -1, 6000.0, false, true});
    // About (10, 0): a full circle, a quarter counter-clockwise to (10, -10), and three quarters
    // clockwise to (20, 0) the long way round, over (0, 0).
    AddArc(0, 0, -1, 10, 0, false);
    AddArc(10, -10, -1, 10, 0, false);
    AddArc(20, 0, -1, 10, 0, true);
    Run();
    // By the radius a full circle is refused: the run would have failed with text 1055.
    EXPECT_TRUE(boxes.empty());
    std::vector<ruviri::gts::SegmentEvent> arcs;
    for (const auto& segment : ProgramSegments())
        if (segment.kind == ruviri::gts::SegmentKind::Arc)
            arcs.push_back(segment);
    ASSERT_EQ(arcs.size(), 3u);
    const auto [fullLow, fullHigh] = XRange(arcs[0]);
    EXPECT_NEAR(fullHigh, kOriginX + 20.0, 1.5);
    EXPECT_NEAR(arcs[0].end[0], arcs[0].start[0], 1.0);
    const auto [quarterLow, quarterHigh] = XRange(arcs[1]);
    EXPECT_GE(quarterLow, kOriginX - 0.5);
    EXPECT_LE(quarterHigh, kOriginX + 10.5);
    const auto [longLow, longHigh] = XRange(arcs[2]);
    EXPECT_NEAR(longLow, kOriginX, 1.5);
    EXPECT_NEAR(longHigh, kOriginX + 20.0, 0.5);
    ExpectThreadEnded();
}

TEST_F(GCodeRun, StoppingARouterJobShowsTheRunFailure) {
    constexpr int kBlocks = 4200;
    StartAtTableOrigin();
    AddLongProgram(kBlocks);
    Run([this] {
        sim.Schedule(sim.Now() + 2'500'000, [this](ruviri::gts::SimCard&) { card.StopCutting(); });
    });
    EXPECT_EQ(BoxCount(1055), 1);
    EXPECT_EQ(LogCount("error - " + Text(1055)), 1);
    // Stopped part way: the later blocks never ran, no park move, the spindle off.
    long last = 0;
    for (const auto& s : Fifo0Segments())
        last = std::max(last, s.userSegment);
    EXPECT_GT(last, 0);
    EXPECT_LT(last, kBlocks - 1);
    const auto spindle = SpindleSwitches();
    ASSERT_FALSE(spindle.empty());
    EXPECT_FALSE(spindle.back().second);
    ExpectThreadEnded();
}

TEST_F(GCodeRun, AJobStoppedBeforeItsStartIsNotStartedAfterwards) {
    StartAtTableOrigin();
    AddZigZag(40);
    // The stop comes while the spindle runs up: the first block is already in the buffer when
    // the sender sees it.
    Run([this] { sim.Schedule(sim.Now() + 500'000, [this](ruviri::gts::SimCard&) { card.StopCutting(); }); });
    EXPECT_EQ(BoxCount(1055), 1);
    EXPECT_TRUE(Fifo0Segments().empty());
    EXPECT_NEAR(sim.ProfilePosition(1), kOriginX * kPulsesPerMm, 0.5);
    EXPECT_NEAR(sim.ProfilePosition(2), kOriginY * kPulsesPerMm, 0.5);
    ExpectThreadEnded();
}

TEST_F(GCodeRun, AnInchProgramRunsInMillimetres) {
    StartAtTableOrigin();
    Add({0, 0, 0});
    Add({0, 0, 0});
    Add({1, 0.5, -0.04});
    for (const auto& block : program)
        block->SetMetric(false);
    Run();
    const auto segments = ProgramSegments();
    // The first block's own move to its z 0, then the inch move.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_NEAR(segments[1].end[0], (25.4 + kOriginX) * kPulsesPerMm, 0.5);
    EXPECT_NEAR(segments[1].end[1], (12.7 + kOriginY) * kPulsesPerMm, 0.5);
    // depth 8 + addition 2 + 1.016 - thickness 3
    EXPECT_NEAR(segments[1].end[2], 8.016 * kPulsesPerMm, 0.5);
}

TEST_F(GCodeRun, StoppingACurvesBlocksShowsNothing) {
    AddZigZag(6);
    std::vector<PointSegment*> blocks;
    for (const auto& block : program)
        blocks.push_back(block.get());
    CCompoundCurve curve;
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    ruviri::win::PostThreadMessage(thread, kMsgStop);
    EXPECT_EQ(card.SendGCodeCurve(1, 0, blocks, &curve, nullptr, false), 1);
    EXPECT_EQ(BoxCount(1055), 0);
    EXPECT_EQ(LogCount(Text(1055)), 0);
    EXPECT_EQ(g_bStopRequest.load(), 1);
}

TEST_F(GCodeRun, AnOutlineRequestTracesTheProgramsRectangleAndComesBack) {
    AddZigZag(5);
    ASSERT_EQ(card.MoveToPoint(1, 4, 0, CPoint3D(700, 400, 0), 2), 1);
    sim.ClearJournal();
    g_bFrameTraceRequest = 1;
    Run();
    EXPECT_EQ(g_bFrameTraceRequest.load(), 0);
    EXPECT_TRUE(boxes.empty());
    const double x0 = kOriginX * kPulsesPerMm;
    const double y0 = kOriginY * kPulsesPerMm;
    const double x1 = (kOriginX + sizeX) * kPulsesPerMm;
    const double y1 = (kOriginY + sizeY) * kPulsesPerMm;
    const std::vector<std::pair<double, double>> expected = {{x0, y0}, {x1, y0}, {x1, y1},
                                                             {x0, y1}, {x0, y0}, {700'000, 400'000}};
    const auto segments = Fifo0Segments();
    ASSERT_EQ(segments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(segments[i].end[0], expected[i].first, 1.0) << i;
        EXPECT_NEAR(segments[i].end[1], expected[i].second, 1.0) << i;
    }
    // At Z 0 and without any tool output: the lift axis stays and nothing is switched on.
    for (const auto& move : journal.moves)
        EXPECT_NE(move.profile, 3);
    EXPECT_NEAR(sim.ProfilePosition(3), 0.0, 0.5);
    EXPECT_EQ(OutputsSwitchedOn(), 0);
    ExpectThreadEnded();
}

TEST_F(GCodeRun, AStoppedOutlineStaysWhereItStopped) {
    AddZigZag(5);
    ASSERT_EQ(card.MoveToPoint(1, 4, 0, CPoint3D(700, 400, 0), 2), 1);
    sim.ClearJournal();
    g_bFrameTraceRequest = 1;
    Run([this] {
        sim.Schedule(sim.Now() + 2'000'000, [this](ruviri::gts::SimCard&) { card.StopCutting(); });
    });
    // Stopped on its way to the rectangle: no move back to where the trace began.
    EXPECT_LT(sim.ProfilePosition(1), 690'000.0);
    EXPECT_GT(sim.ProfilePosition(1), kOriginX * kPulsesPerMm);
    EXPECT_GT(std::hypot(sim.ProfilePosition(1) - 700'000.0, sim.ProfilePosition(2) - 400'000.0), 1000.0);
    EXPECT_TRUE(boxes.empty());
    ExpectThreadEnded();
}

struct Refusal {
    const char* name;
    int text;
    bool withProgram;
    int tool;
};

TEST_F(GCodeRun, RefusalsAreShownAndLoggedAndTheThreadStillEnds) {
    const Refusal cases[] = {
        {"no program", 656, false, 7},
        {"head not a router", 655, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program.clear();
        boxes.clear();
        idle = 0;
        sim.ClearJournal();
        std::filesystem::remove(ruviri::LogFilePath());
        card.SetCurrentHead(0);
        if (c.withProgram)
            AddZigZag(5);
        card.m_Para.m_iCurrentTool[0] = c.tool;
        Run();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(c.text));
        EXPECT_NE(boxes[0].flags & MB_SYSTEMMODAL, 0u);
        EXPECT_EQ(LogCount("error - " + Text(c.text)), 1);
        EXPECT_TRUE(Fifo0Segments().empty());
        EXPECT_EQ(OutputsSwitchedOn(), 0);
        ExpectThreadEnded();
    }
}

}  // namespace
