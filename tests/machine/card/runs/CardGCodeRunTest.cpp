// The G-code program runs on the simulated card: the router run of the main window's program with
// its spindle, the first block's slow approach, the program's Z on the machine, arcs and full
// circles, the operator's stop, the outline trace and the refusals; and a curve's blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/CommandNumbers.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/PointSegment.h"
#include "io/GCodeReader.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/CardUnits.h"
#include "machine/card/CuttingJobDescription.h"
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
    GCodeRun() = default;
    explicit GCodeRun(const ruviri::gts::SimCardOptions& options) : RunFixture(options) {}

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
            if (read)
                return reader->GetBlocks();
            std::vector<PointSegment*> list;
            for (const auto& block : program)
                list.push_back(block.get());
            return list;
        };
        hooks.getGCodeSizeX = [this] { return sizeX; };
        hooks.getGCodeSizeY = [this] { return sizeY; };
        hooks.setBottomPanelIdle = [this] { ++idle; };
        hooks.showStatusLine = [this](const std::string& text) { statusLines.push_back(text); };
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
    // A program read from its text, which the run then takes instead of `program`.
    std::unique_ptr<CGCodeReader> reader = std::make_unique<CGCodeReader>();
    bool read = false;
    double sizeX = 300.0;
    double sizeY = 200.0;
    int idle = 0;
    std::vector<std::string> statusLines;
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

// A program handed to the start in the job's description runs with no window hook installed: the
// run takes the blocks and the program's size from the description, not from the program window.
TEST_F(GCodeRun, AProgramHandedInTheJobsDescriptionRunsWithoutAnyWindow) {
    ruviri::SetCardOperatorHooks({});
    StartAtTableOrigin();
    AddZigZag(40);
    CuttingJobDescription job;
    job.gcodeProgram = true;
    for (const auto& block : program)
        job.gcodeBlocks.push_back(block.get());
    job.gcodeSizeX = sizeX;
    job.gcodeSizeY = sizeY;
    ASSERT_EQ(card.StartJob(job).answer, 1);
    card.WaitForCuttingThread();
    journal = sim.JournalCopy();
    EXPECT_TRUE(boxes.empty());
    const std::vector<ruviri::gts::SegmentEvent> ran = ProgramSegments();
    ASSERT_EQ(ran.size(), 40u);
    EXPECT_NEAR(ran.back().end[0], (390.0 + kOriginX) * kPulsesPerMm, 1.0);
    EXPECT_NEAR(ran.back().end[1], (10.0 + kOriginY) * kPulsesPerMm, 1.0);
    EXPECT_EQ(SpindleSwitches().size(), 2u);
    EXPECT_EQ(card.m_bJobDone.load(), 1);
}

// One segment the card ran: its user segment number (0 for the approach, which is no block of
// the program), where it ended (program X and Y, machine Z, mm) and its top speed (mm/min, 0:
// not checked).
struct RanSegment {
    long userSegment;
    double x, y, machineZ;
    double mmPerMinute = 0.0;
};

struct FirstMoveCase {
    const char* name;
    Move first;
    std::vector<RanSegment> expected;
};

TEST_F(GCodeRun, TheFirstMoveIsApproachedAtTheTopAtTravelSpeedThenRunAsWritten) {
    // The head's travel speed, low enough to be reached on the way.
    card.m_Para.m_dAxisXYAirSpeed[7] = 1.2;
    card.m_Para.m_dCuttingSpeedX[0] = 0.9;
    // Program Z 0 lies at machine Z 7: depth 8 + addition 2 - thickness 3.
    const FirstMoveCase cases[] = {
        // A cut is approached at its start (where the program stands before it), goes down there
        // at its own feed and is then cut as written.
        {"cut", {2, 1, 0, 600.0}, {{0, 0, 0, 0, 1200}, {1, 0, 0, 7, 600}, {1, 2, 1, 7, 600}}},
        {"ramp", {20, 0, -1, 600.0}, {{0, 0, 0, 0, 1200}, {1, 0, 0, 7, 600}, {1, 20, 0, 8, 600}}},
        // A rapid is approached above its end and goes straight down.
        {"rapid", {2, 1, 5, 0.0, true}, {{0, 2, 1, 0, 1200}, {1, 2, 1, 2, 1200}}},
        // A program without F: the head's cutting speed, not a move that never ends.
        {"no feed", {2, 1, 0, 0.0}, {{0, 0, 0, 0, 1200}, {1, 0, 0, 7, 900}, {1, 2, 1, 7, 900}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program.clear();
        boxes.clear();
        idle = 0;
        // The park of the last run leaves the reference head current; the job start sets it.
        card.SetCurrentHead(0);
        ASSERT_EQ(card.MoveToPoint(1, 4, 0, CPoint3D(kOriginX + 30, kOriginY + 40, 0), 2), 1);
        sim.ClearJournal();
        Add({0, 0, 0});
        Add(c.first);
        Run();
        EXPECT_TRUE(boxes.empty());
        std::vector<ruviri::gts::SegmentEvent> ran;
        for (const auto& segment : Fifo0Segments())
            if (segment.userSegment <= 1)
                ran.push_back(segment);
        // The park after the run is the last segment: not part of the program.
        ASSERT_GE(ran.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const RanSegment& e = c.expected[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(ran[i].userSegment, e.userSegment);
            EXPECT_NEAR(ran[i].end[0], (e.x + kOriginX) * kPulsesPerMm, 0.5);
            EXPECT_NEAR(ran[i].end[1], (e.y + kOriginY) * kPulsesPerMm, 0.5);
            EXPECT_NEAR(ran[i].end[2], e.machineZ * kPulsesPerMm, 0.5);
            if (e.mmPerMinute > 0.0) {
                EXPECT_NEAR(ran[i].peakVelocity, Velocity(e.mmPerMinute), 1e-6);
            }
        }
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

// --- Programs read from their text, and the path the machine cut ------------------------------

// The router of these programs: program Z 0 (the material's top) at machine Z 19, the head raised
// at program Z 19, the deepest cut at program Z -5 (machine Z 24: depth 20 + addition 2, 2 more
// allowed); travel speeds 6 m/min across the table and 3 m/min of the lift alone.
constexpr double kDepth = 20.0;
constexpr double kMachineZOfTop = kDepth + 2.0 - 3.0;
constexpr double kTravelMmPerMinute = 6000.0;
constexpr double kLiftTravelMmPerMinute = 3000.0;
constexpr double kPathTolerance = 0.05;
constexpr double kInch = 25.4;

// One piece of the path the program means, in program coordinates (mm): a line, or an arc about
// a centre, point(t) = centre + r (cos t u + sin t v) + lead * share of the turn, for t from the
// first angle to the second (degrees, in the direction from one to the other).
struct Piece {
    CPoint3D from;
    CPoint3D to;
    bool arc = false;
    CPoint3D centre;
    CPoint3D u;
    CPoint3D v;
    double r = 0.0;
    double fromDeg = 0.0;
    double toDeg = 0.0;
    CPoint3D lead;

    CPoint3D At(double share) const {
        if (!arc)
            return {from.m_dX + (to.m_dX - from.m_dX) * share, from.m_dY + (to.m_dY - from.m_dY) * share,
                    from.m_dZ + (to.m_dZ - from.m_dZ) * share};
        const double t = (fromDeg + (toDeg - fromDeg) * share) * std::numbers::pi / 180.0;
        const double c = r * std::cos(t);
        const double d = r * std::sin(t);
        return {centre.m_dX + c * u.m_dX + d * v.m_dX + lead.m_dX * share,
                centre.m_dY + c * u.m_dY + d * v.m_dY + lead.m_dY * share,
                centre.m_dZ + c * u.m_dZ + d * v.m_dZ + lead.m_dZ * share};
    }
    double Length() const {
        if (!arc)
            return std::hypot(to.m_dX - from.m_dX, to.m_dY - from.m_dY, to.m_dZ - from.m_dZ);
        const double turn = r * std::abs(toDeg - fromDeg) * std::numbers::pi / 180.0;
        return std::sqrt(turn * turn + lead.m_dX * lead.m_dX + lead.m_dY * lead.m_dY + lead.m_dZ * lead.m_dZ);
    }
};

Piece Line(CPoint3D from, CPoint3D to) {
    Piece p;
    p.from = from;
    p.to = to;
    return p;
}
// An arc in XY, x = cx + r cos t, y = cy + r sin t, with z moving from z0 to z1.
Piece ArcXY(double cx, double cy, double r, double fromDeg, double toDeg, double z0, double z1) {
    Piece p;
    p.arc = true;
    p.centre = {cx, cy, z0};
    p.u = {1, 0, 0};
    p.v = {0, 1, 0};
    p.r = r;
    p.fromDeg = fromDeg;
    p.toDeg = toDeg;
    p.lead = {0, 0, z1 - z0};
    return p;
}
// An arc at height y: x = cx + r cos t, z = cz + r sin t.
Piece ArcXZ(double cx, double cz, double y, double r, double fromDeg, double toDeg) {
    Piece p = ArcXY(0, 0, r, fromDeg, toDeg, 0, 0);
    p.centre = {cx, y, cz};
    p.u = {1, 0, 0};
    p.v = {0, 0, 1};
    p.lead = {};
    return p;
}
// An arc at x: y = cy + r cos t, z = cz + r sin t.
Piece ArcYZ(double cy, double cz, double x, double r, double fromDeg, double toDeg) {
    Piece p = ArcXZ(0, 0, 0, r, fromDeg, toDeg);
    p.centre = {x, cy, cz};
    p.u = {0, 1, 0};
    p.v = {0, 0, 1};
    return p;
}
std::vector<Piece> Inches(std::vector<Piece> pieces) {
    auto scale = [](CPoint3D& q) { q = CPoint3D(q.m_dX * kInch, q.m_dY * kInch, q.m_dZ * kInch); };
    for (Piece& p : pieces) {
        for (CPoint3D* q : {&p.from, &p.to, &p.centre, &p.lead})
            scale(*q);
        p.r *= kInch;
    }
    return pieces;
}

double DistanceToSegment(const CPoint3D& q, const CPoint3D& a, const CPoint3D& b) {
    const double dx = b.m_dX - a.m_dX;
    const double dy = b.m_dY - a.m_dY;
    const double dz = b.m_dZ - a.m_dZ;
    const double length2 = dx * dx + dy * dy + dz * dz;
    double t = length2 > 0.0
                   ? ((q.m_dX - a.m_dX) * dx + (q.m_dY - a.m_dY) * dy + (q.m_dZ - a.m_dZ) * dz) / length2
                   : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(q.m_dX - a.m_dX - t * dx, q.m_dY - a.m_dY - t * dy, q.m_dZ - a.m_dZ - t * dz);
}

// How far the points get from the polyline, both walked in order: each point is matched to the
// first polyline piece from the last match on that lies within the tolerance, so a path that
// comes back over itself is matched pass by pass. The largest miss, with where it happened.
struct Miss {
    double distance = 0.0;
    CPoint3D at;
};
Miss LargestMiss(const std::vector<CPoint3D>& points, const std::vector<CPoint3D>& polyline) {
    Miss worst;
    if (polyline.empty())
        return {1e300, {}};
    std::size_t from = 0;
    for (const CPoint3D& q : points) {
        double best = 1e300;
        std::size_t bestAt = from;
        for (std::size_t j = from; j < polyline.size(); ++j) {
            const double d =
                DistanceToSegment(q, polyline[j], polyline[std::min(j + 1, polyline.size() - 1)]);
            if (d < best) {
                best = d;
                bestAt = j;
            }
            if (d <= kPathTolerance)
                break;
        }
        if (best <= kPathTolerance)
            from = bestAt;
        if (best > worst.distance)
            worst = {best, q};
    }
    return worst;
}

// A feed the program's moves of block `block` reach at their fastest (mm/min).
struct FeedCheck {
    int block;
    double mmPerMinute;
};

struct PathCase {
    const char* name;
    std::vector<const char*> lines;
    // The path the program means from the end of block `fromBlock` (0: from the start of the
    // first block's moves) to the end of `toBlock` (0: the last block).
    std::vector<Piece> path;
    std::vector<FeedCheck> feeds;
    int fromBlock = 1;
    int toBlock = 0;
    // Where the machine waits before the run, program X and Y.
    double startX = 0.0;
    double startY = 0.0;
    // The program's dwells, as the card's delays in the journal (ms), in order.
    std::vector<long> delaysMs = {};
};

class GCodeProgramRun : public GCodeRun {
protected:
    GCodeProgramRun() : GCodeRun(run_test::EveryMillisecond()) {}

    void SetUp() override {
        GCodeRun::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_MaximalCutterDepthX[0] = kDepth;
        p.m_dAxisXYAirSpeed[7] = kTravelMmPerMinute / 1000.0;
        p.m_dCutterFastSpeed[7] = kLiftTravelMmPerMinute / 1000.0;
        // The text of a refused program with its line, axis and limit.
        std::vector<CString> texts = card_test::NumberedTexts(2800);
        texts[2790] = "line %d axis %s limit %.3f";
        texts[2791] = "line %d above the head";
        g_LangTable.SetTexts(std::move(texts));
    }

    void Read(const std::vector<const char*>& lines) {
        std::vector<CString> text;
        for (const char* line : lines)
            text.emplace_back(line);
        // Each program from the reader's first modes, as the G-code panel reads each file.
        reader = std::make_unique<CGCodeReader>();
        ASSERT_TRUE(reader->ReadProgram(text).IsAccepted());
        read = true;
    }
    void StartAt(double x, double y) {
        ASSERT_EQ(card.MoveToPoint(1, 4, 0, CPoint3D(kOriginX + x, kOriginY + y, 0), 2), 1);
        sim.ClearJournal();
    }

    // The program's point of a machine position (pulses).
    static CPoint3D ProgramPoint(double x, double y, double z) {
        return {x / kPulsesPerMm - kOriginX, y / kPulsesPerMm - kOriginY, kMachineZOfTop - z / kPulsesPerMm};
    }
    // Where the head was, in program coordinates, from the end of one block to the end of another.
    std::vector<CPoint3D> CutPath(int fromBlock, int toBlock) const {
        std::int64_t from = -1;
        std::int64_t to = -1;
        for (const auto& s : ProgramSegments()) {
            if (s.userSegment == fromBlock)
                from = s.endTime;
            if (fromBlock == 0 && from < 0)
                from = s.startTime;
            if (s.userSegment <= toBlock)
                to = std::max(to, s.endTime);
        }
        const short x = card.m_nAxisProfile[1];
        const short y = card.m_nAxisProfile[2];
        const short z = card.m_nAxisProfile[3];
        // Each axis is sampled while it moves: the times of all three.
        std::vector<std::int64_t> times;
        for (short profile : {x, y, z})
            for (const auto& sample : journal.trajectory[static_cast<std::size_t>(profile - 1)])
                if (sample.time >= from && sample.time <= to)
                    times.push_back(sample.time);
        times.push_back(from);
        times.push_back(to);
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        std::vector<CPoint3D> path;
        for (const std::int64_t t : times)
            path.push_back(
                ProgramPoint(journal.PositionAt(x, t), journal.PositionAt(y, t), journal.PositionAt(z, t)));
        return path;
    }
    // The programmed path sampled every 0.01 mm.
    static std::vector<CPoint3D> Sampled(const std::vector<Piece>& pieces) {
        std::vector<CPoint3D> points;
        for (const Piece& piece : pieces) {
            const int n = std::max(1, static_cast<int>(std::ceil(piece.Length() / 0.01)));
            for (int k = 0; k <= n; ++k)
                points.push_back(piece.At(static_cast<double>(k) / n));
        }
        return points;
    }
    // The fastest any segment of the block ran, mm/min.
    double PeakFeed(int block) const {
        double peak = 0.0;
        for (const auto& s : ProgramSegments())
            if (s.userSegment == block)
                peak = std::max(peak, s.peakVelocity);
        return peak * 60.0 * 1000.0 / kPulsesPerMm;
    }
    int LastBlock() const { return static_cast<int>(reader->GetBlocks().size()) - 1; }

    void RunAndCompare(const PathCase& c) {
        program.clear();
        boxes.clear();
        idle = 0;
        card.SetCurrentHead(0);
        StartAt(c.startX, c.startY);
        Read(c.lines);
        Run();
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
        const int toBlock = c.toBlock > 0 ? c.toBlock : LastBlock();
        const std::vector<CPoint3D> cut = CutPath(c.fromBlock, toBlock);
        ASSERT_FALSE(cut.empty());
        const std::vector<CPoint3D> meant = Sampled(c.path);
        // Both ways: the head kept to the program's path, and went all along it.
        const Miss off = LargestMiss(cut, meant);
        EXPECT_LE(off.distance, kPathTolerance)
            << "the head at (" << off.at.m_dX << ", " << off.at.m_dY << ", " << off.at.m_dZ << ")";
        const Miss missed = LargestMiss(meant, cut);
        EXPECT_LE(missed.distance, kPathTolerance)
            << "the path at (" << missed.at.m_dX << ", " << missed.at.m_dY << ", " << missed.at.m_dZ << ")";
        // Where the program ends, the head ended: X, Y and Z reached.
        const CPoint3D end = c.path.back().At(1.0);
        EXPECT_NEAR(cut.back().m_dX, end.m_dX, kPathTolerance);
        EXPECT_NEAR(cut.back().m_dY, end.m_dY, kPathTolerance);
        EXPECT_NEAR(cut.back().m_dZ, end.m_dZ, kPathTolerance);
        for (const FeedCheck& f : c.feeds)
            EXPECT_NEAR(PeakFeed(f.block), f.mmPerMinute, 0.01 * f.mmPerMinute) << "block " << f.block;
        // Each dwell waited its time on the card, in its place among the moves.
        const std::vector<ruviri::gts::DelayEvent> delays = ProgramDelays();
        ASSERT_EQ(delays.size(), c.delaysMs.size());
        for (std::size_t i = 0; i < delays.size(); ++i) {
            EXPECT_EQ(delays[i].milliseconds, c.delaysMs[i]);
            EXPECT_GE(delays[i].endTime - delays[i].startTime, c.delaysMs[i] * 1000);
        }
        ExpectThreadEnded();
    }
    std::vector<ruviri::gts::DelayEvent> ProgramDelays() const {
        std::vector<ruviri::gts::DelayEvent> found;
        for (const auto& d : journal.delays)
            if (d.crd == 1 && d.fifo == 0)
                found.push_back(d);
        return found;
    }
    // When the first segment of the block started (us of the card's clock), -1 when none ran.
    std::int64_t BlockStart(int block) const {
        for (const auto& s : ProgramSegments())
            if (s.userSegment == block)
                return s.startTime;
        return -1;
    }
};

// A 50 mm square at F1200 after the plunge: its sides are blocks 3 to 6.
PathCase SquareAtF1200() {
    return {"square at F1200",
            {"G21 G90", "G0 X0 Y0 Z5", "G1 Z-1 F1200", "X50", "Y50", "X0", "Y0"},
            {Line({0, 0, 5}, {0, 0, -1}), Line({0, 0, -1}, {50, 0, -1}), Line({50, 0, -1}, {50, 50, -1}),
             Line({50, 50, -1}, {0, 50, -1}), Line({0, 50, -1}, {0, 0, -1})},
            {{3, 1200}, {4, 1200}, {5, 1200}, {6, 1200}}};
}

TEST_F(GCodeProgramRun, ASquareAtF1200TakesItsLengthOverItsFeed) {
    RunAndCompare(SquareAtF1200());
    std::int64_t from = -1;
    std::int64_t to = -1;
    for (const auto& s : ProgramSegments()) {
        if (s.userSegment == 2)
            from = s.endTime;
        to = std::max(to, s.endTime);
    }
    // 200 mm at 20 mm/s, within a fifth more, and each side's speeding up and slowing down at
    // the cutting acceleration (0.5 m/s^2).
    const double v = 1200.0 / 60.0;
    const double a = card.m_Para.m_dCUttingAcc[7] * 1000.0;
    const double limit = 1.2 * 200.0 / v + 4 * 2 * v / a;
    EXPECT_LE(static_cast<double>(to - from) / 1e6, limit);
}

TEST_F(GCodeProgramRun, TheHeadCutsTheProgrammedPathAtEachBlocksFeed) {
    const std::vector<PathCase> cases = {
        SquareAtF1200(),
        {"circle by its centre",
         {"G0 X0 Y0 Z5", "G1 Z-1 F1200", "G2 X0 Y0 I10 J0"},
         {Line({0, 0, 5}, {0, 0, -1}), ArcXY(10, 0, 10, 180, -180, -1, -1)},
         {{3, 1200}}},
        {"circle by two radius halves",
         {"G0 X0 Y0 Z5", "G1 Z-1 F1200", "G2 X20 Y0 R10", "G2 X0 Y0 R10"},
         {Line({0, 0, 5}, {0, 0, -1}), ArcXY(10, 0, 10, 180, -180, -1, -1)},
         {{3, 1200}, {4, 1200}}},
        {"helix by its centre",
         {"G0 X0 Y0 Z5", "G1 Z0 F600", "G2 X20 Y0 Z-2 I10 J0"},
         {Line({0, 0, 5}, {0, 0, 0}), ArcXY(10, 0, 10, 180, 0, 0, -2)},
         {{3, 600}}},
        {"helix by its radius",
         {"G0 X0 Y0 Z5", "G1 Z0 F600", "G2 X20 Y0 Z-2 R10"},
         {Line({0, 0, 5}, {0, 0, 0}), ArcXY(10, 0, 10, 180, 0, 0, -2)},
         {{3, 600}}},
        // Thread milling: three full turns down 1.5 mm each.
        {"helix of three full turns",
         {"G0 X0 Y0 Z5", "G1 Z0 F600", "G3 X0 Y0 Z-1.5 I10 J0", "G3 X0 Y0 Z-3 I10", "G3 X0 Y0 Z-4.5 I10"},
         {Line({0, 0, 5}, {0, 0, 0}), ArcXY(10, 0, 10, 180, 540, 0, -1.5),
          ArcXY(10, 0, 10, 180, 540, -1.5, -3), ArcXY(10, 0, 10, 180, 540, -3, -4.5)},
         {{3, 600}, {5, 600}}},
        // Clockwise seen from +Y: from X0 down to the bottom of the circle about X4.
        {"G18 arc by I and K",
         {"G0 X0 Y0 Z5", "G1 Z0 F600", "G18 G2 X4 Z-4 I4 K0"},
         {Line({0, 0, 5}, {0, 0, 0}), ArcXZ(4, 0, 0, 4, 180, 270)},
         {{3, 600}}},
        {"G18 arc by its radius",
         {"G0 X0 Y0 Z5", "G1 Z0 F600", "G18 G2 X4 Z-4 R4"},
         {Line({0, 0, 5}, {0, 0, 0}), ArcXZ(4, 0, 0, 4, 180, 270)},
         {{3, 600}}},
        // Counter-clockwise seen from +X: from Y0 down to the bottom of the circle about Y4.
        {"G19 arc by J and K",
         {"G0 X0 Y0 Z5", "G1 Z0 F600", "G19 G3 Y4 Z-4 J4 K0"},
         {Line({0, 0, 5}, {0, 0, 0}), ArcYZ(4, 0, 0, 4, 180, 270)},
         {{3, 600}}},
        {"G19 arc by its radius",
         {"G0 X0 Y0 Z5", "G1 Z0 F600", "G19 G3 Y4 Z-4 R4"},
         {Line({0, 0, 5}, {0, 0, 0}), ArcYZ(4, 0, 0, 4, 180, 270)},
         {{3, 600}}},
        // The same arc over the top, clockwise, and a G18 arc rising over X.
        {"G19 arc over the top and a G18 arc",
         {"G0 X0 Y0 Z0", "G19 G2 Y8 Z0 J4 K0 F600", "G18 G3 X8 Z0 I4 K0"},
         {ArcYZ(4, 0, 0, 4, 180, 0), ArcXZ(4, 0, 8, 4, 180, 0)},
         {{2, 600}, {3, 600}}},
        {"arc at its own feed after a line, by its centre",
         {"G0 X0 Y0 Z5", "G1 Z-1 F3000", "G1 X100 F3000", "G2 X100 Y40 I0 J20 F600"},
         {Line({0, 0, 5}, {0, 0, -1}), Line({0, 0, -1}, {100, 0, -1}), ArcXY(100, 20, 20, -90, -270, -1, -1)},
         {{3, 3000}, {4, 600}}},
        {"arc at its own feed after a line, by its radius",
         {"G0 X0 Y0 Z5", "G1 Z-1 F3000", "G1 X100 F3000", "G2 X100 Y40 R20 F600"},
         {Line({0, 0, 5}, {0, 0, -1}), Line({0, 0, -1}, {100, 0, -1}), ArcXY(100, 20, 20, -90, -270, -1, -1)},
         {{3, 3000}, {4, 600}}},
        // The first move cuts: after the approach above its point it goes down to its Z, and the
        // arc after it is cut at that depth.
        {"first move cuts, then an arc by its centre",
         {"G1 X10 Y0 Z-1 F600", "G3 X-10 Y0 I-10 J0"},
         {ArcXY(0, 0, 10, 0, 180, -1, -1)},
         {{2, 600}},
         1,
         0,
         10.0,
         0.0},
        {"first move cuts, then an arc by its radius",
         {"G1 X10 Y0 Z-1 F600", "G3 X-10 Y0 R10"},
         {ArcXY(0, 0, 10, 0, 180, -1, -1)},
         {{2, 600}},
         1,
         0,
         10.0,
         0.0},
        // A first block that is an arc: approached at its start, where it goes down to the
        // program's height, then cut from there.
        {"first move is an arc",
         {"G2 X20 Y0 I10 J0 F600"},
         {Line({0, 0, kMachineZOfTop}, {0, 0, 0}), ArcXY(10, 0, 10, 180, 0, 0, 0)},
         {{1, 600}},
         0},
        // Rapids at the head's travel speed, a rise of the lift alone at its own; the rise goes
        // the up height (4 mm) above its point first.
        {"rapids",
         {"G0 X0 Y0 Z5", "G0 X150", "G0 Y150", "G0 Z15"},
         {Line({0, 0, 5}, {150, 0, 5}), Line({150, 0, 5}, {150, 150, 5}), Line({150, 150, 5}, {150, 150, 19}),
          Line({150, 150, 19}, {150, 150, 15})},
         {{2, kTravelMmPerMinute}, {3, kTravelMmPerMinute}, {4, kLiftTravelMmPerMinute}}},
        // An inch program as CAM writes it: lower-case words, G64, the spindle line, a safe height
        // above the raised head, R arcs.
        {"inch program with R arcs",
         {"g20 g64", "s3400 m3", "g0z1", "g0x0y0", "g1z-0.04f20", "g1x1", "g2x2y1r1", "g3x3y2r1", "g1x4",
          "g0z1", "m5", "m30"},
         Inches({Line({0, 0, -0.04}, {1, 0, -0.04}), ArcXY(2, 0, 1, 180, 90, -0.04, -0.04),
                 ArcXY(2, 2, 1, 270, 360, -0.04, -0.04), Line({3, 2, -0.04}, {4, 2, -0.04})}),
         {{4, 20 * kInch}, {5, 20 * kInch}, {7, 20 * kInch}},
         3,
         7},
        // A ramp as the first move is cut as written: the approach at the top above the program's
        // start, down there to the material's top and along the ramp, at its F.
        {"ramp as the first move",
         {"G1 X20 Z-1 F600"},
         {Line({0, 0, kMachineZOfTop}, {0, 0, 0}), Line({0, 0, 0}, {20, 0, -1})},
         {{1, 600}},
         0},
        // The point the program stands on stays where it is when the unit changes: the rise after
        // the switch goes straight up from X 4 inches.
        {"inch to millimetre switch",
         {"G20", "G0 Z0.2", "G0 X0 Y0", "G1 Z-0.04 F20", "G1 X4", "G21 G0 Z5"},
         {Line({0, 0, -1.016}, {101.6, 0, -1.016}), Line({101.6, 0, -1.016}, {101.6, 0, 9}),
          Line({101.6, 0, 9}, {101.6, 0, 5})},
         {{4, 20 * kInch}},
         3},
        {"millimetre to inch switch",
         {"G21", "G0 X0 Y0 Z5", "G1 Z-1 F300", "G1 X10", "G20 G1 Y1"},
         {Line({0, 0, -1}, {10, 0, -1}), Line({10, 0, -1}, {10, 25.4, -1})},
         {{3, 300}, {4, 300}},
         2},
        // The dwell waits on the card between the plunge and the cut, P in seconds.
        {"dwell",
         {"G0 X0 Y0 Z5", "G1 Z-1 F300", "G4 P2", "G1 X20"},
         {Line({0, 0, -1}, {20, 0, -1})},
         {{4, 300}},
         2,
         0,
         0.0,
         0.0,
         {2000}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunAndCompare(c);
    }
}

TEST_F(GCodeProgramRun, AProgramPastTheTravelOrTheDepthIsRefusedBeforeAnythingMoves) {
    struct Refusal {
        const char* name;
        std::vector<const char*> lines;
        const char* text;
    };
    // The table origin is (100, 50); X runs from 0 to 2500, Y to 1600; the deepest machine Z is 24.
    const Refusal cases[] = {
        {"rapid left of the travel", {"G0 X0 Y0 Z5", "G0 X-1200"}, "line 2 axis X limit 0.000"},
        {"cut past the far Y", {"G0 X0 Y0 Z5", "G1 Z-1 F600", "G1 Y2000"}, "line 3 axis Y limit 1600.000"},
        {"rapid past the far X", {"G0 X0 Y0 Z5", "G0 X2500"}, "line 2 axis X limit 2500.000"},
        {"rapid below the Y travel", {"G0 X0 Y0 Z5", "G0 Y-60"}, "line 2 axis Y limit 0.000"},
        {"out in X and Y: X is named", {"G0 X0 Y0 Z5", "G0 X-1200 Y2000"}, "line 2 axis X limit 0.000"},
        {"plunge too deep", {"G0 X0 Y0 Z5", "(the pocket)", "G1 Z-30 F600"}, "line 3 axis Z limit 24.000"},
        // The ends lie inside, the arc swings out to program X -105.
        {"arc out of the travel by its centre",
         {"G0 X-95 Y0 Z5", "G1 Z-1 F600", "G2 X-95 Y20 I0 J10"},
         "line 3 axis X limit 0.000"},
        {"arc out of the travel by its radius",
         {"G0 X-95 Y0 Z5", "G1 Z-1 F600", "G2 X-95 Y20 R10"},
         "line 3 axis X limit 0.000"},
        // From the top down to Z -6 between ends at Z 0.
        {"G18 arc too deep by its centre",
         {"G0 X0 Y0 Z0", "G18 G2 X12 Z0 I6 K0 F600"},
         "line 2 axis Z limit 24.000"},
        {"G18 arc too deep by its radius",
         {"G0 X0 Y0 Z0", "G18 G2 X12 Z0 R6 F600"},
         "line 2 axis Z limit 24.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        idle = 0;
        std::filesystem::remove(ruviri::LogFilePath());
        card.SetCurrentHead(0);
        StartAt(0, 0);
        Read(c.lines);
        Run();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(LogCount(std::string("error - ") + c.text), 1);
        // Nothing moved and nothing was switched on: not even the spindle.
        EXPECT_TRUE(Fifo0Segments().empty());
        EXPECT_TRUE(journal.moves.empty());
        EXPECT_EQ(OutputsSwitchedOn(), 0);
        ExpectThreadEnded();
    }
}

TEST_F(GCodeProgramRun, ADwellAfterTheSpindleStartHoldsTheFirstCutAndTheRunTakesTheCardsTime) {
    // The header a G-code sender writes: the spindle on, then a wait for it to reach its speed.
    const std::vector<const char*> lines = {"(Generated by a sender)",
                                            "G90 G21",
                                            "M3 S12000",
                                            "G4 P3",
                                            "G0 X0 Y0 Z5",
                                            "G1 Z-1 F300",
                                            "G1 X20",
                                            "G0 Z5",
                                            "M5"};
    StartAt(0, 0);
    Read(lines);
    const std::int64_t before = sim.Now();
    Run();
    const std::int64_t after = sim.Now();
    EXPECT_TRUE(boxes.empty());
    const std::vector<ruviri::gts::DelayEvent> delays = ProgramDelays();
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0].milliseconds, 3000);
    // Block 1 is the dwell, 2 the rapid, 3 the plunge: the first cut.
    const auto spindle = SpindleSwitches();
    ASSERT_EQ(spindle.size(), 2u);
    ASSERT_TRUE(spindle[0].second);
    const std::int64_t firstCut = BlockStart(3);
    ASSERT_GT(firstCut, 0);
    EXPECT_GE(firstCut - spindle[0].first, 3'000'000);
    EXPECT_GE(BlockStart(2), delays[0].endTime);
    // The run's own time is the card's: from the spindle on to the park, within the whole seconds
    // it is kept in.
    const double reported = static_cast<double>(card.m_dJobEndTime - card.m_dJobStartTime);
    EXPECT_GE(reported, static_cast<double>(spindle[1].first - spindle[0].first) / 1e6 - 1.0);
    EXPECT_LE(reported, static_cast<double>(after - before) / 1e6 + 1.0);
    EXPECT_GE(reported, 3.0);
    ExpectThreadEnded();
}

TEST_F(GCodeProgramRun, AClearanceAboveTheRaisedHeadIsHeldAtTheTopAndToldOnce) {
    // The head is raised at program Z 19: Z 60 and Z 40 lie above it.
    std::filesystem::remove(ruviri::LogFilePath());
    StartAt(0, 0);
    Read({"G0 X0 Y0 Z5", "G0 Z60", "G0 X10", "G0 Z40", "G1 Z-1 F300"});
    Run();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(LogCount("line 2 above the head"), 1);
    EXPECT_EQ(std::count(statusLines.begin(), statusLines.end(), "line 2 above the head"), 1);
    // Held at the top, then the plunge ran.
    double highest = 1e300;
    for (const auto& s : ProgramSegments())
        highest = std::min(highest, s.end[2]);
    EXPECT_NEAR(highest, 0.0, 0.5);
    EXPECT_GT(BlockStart(5), 0);
    ExpectThreadEnded();
    // A program that stays below the head tells nothing.
    statusLines.clear();
    std::filesystem::remove(ruviri::LogFilePath());
    idle = 0;
    card.SetCurrentHead(0);
    StartAt(0, 0);
    Read({"G0 X0 Y0 Z5", "G1 Z-1 F300"});
    Run();
    EXPECT_TRUE(statusLines.empty());
}

}  // namespace
