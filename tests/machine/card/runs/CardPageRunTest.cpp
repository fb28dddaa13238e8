// The page run on the simulated card: the head order of the cutter sequence, the depth passes,
// the path preparation beside the first head, the tool outputs around a head's curves, the
// refusals and the ends of a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/card/CardCalls.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;
using job_test::Points;
using run_test::Cut;
using run_test::RunFixture;
using ruviri::gts::GtsCall;
using ruviri::gts::OutputKind;

// --- The head order and the depth passes ------------------------------------------------------

TEST(PageRunOrder, TheCutterSequenceGivesTheHeadOrder) {
    struct Case {
        int sequence[4];
        std::array<int, 4> order;
    };
    const Case cases[] = {
        {{3, 1, 2, 4}, {2, 3, 1, 4}},
        {{2, 1, 3, 4}, {2, 1, 3, 4}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
        // A number no head holds leaves the slot at its own value.
        {{2, 2, 3, 4}, {2, 2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNewMotionCard::HeadVisitOrder(c.sequence), c.order) << c.sequence[0] << c.sequence[1];
}

TEST(PageRunDepths, ACurveIsCutInPassesOfItsStepWithTheFinalPassLast) {
    struct Case {
        const char* name;
        double total, step, last;
        std::vector<double> passes;
    };
    const Case cases[] = {
        {"steps, remainder, final pass", 2.5, 1.0, 0.3, {1.0, 1.0, 0.2, 0.3}},
        {"no step: one pass and the final pass", 2.5, 0.0, 0.3, {2.2, 0.3}},
        {"a final pass of 0.05 is not split off", 2.5, 1.0, 0.05, {1.0, 1.0, 0.5}},
        {"a remainder of 0.005 is dropped", 2.005, 1.0, 0.0, {1.0, 1.0}},
        {"no depth, no pass", 0.0, 0.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> passes = CNewMotionCard::DepthPassIncrements(c.total, c.step, c.last);
        ASSERT_EQ(passes.size(), c.passes.size()) << c.name;
        for (std::size_t i = 0; i < passes.size(); ++i)
            EXPECT_NEAR(passes[i], c.passes[i], 1e-9) << c.name << " pass " << i;
    }
}

class PageRun : public RunFixture {
protected:
    // Two punch strokes at (x, y) and (x + 50, y) for head index `layer`.
    CCompoundCurve* AddPunch(double x, double y, int layer) {
        return AddCut({{x, y}, {x + 50, y}}, false,
                      {{CuttingPointStruct::kPunch, x, y, 0}, {CuttingPointStruct::kPunch, x + 50, y, 0}},
                      layer);
    }
    std::size_t SentSegments() const {
        const auto journal = sim.JournalCopy();
        return journal.CountCalls(GtsCall::LnXYZ) + journal.CountCalls(GtsCall::LnXY);
    }
    void PunchHead(int head) {
        card.m_Para.m_iCurrentTool[head] = 10;
        card.m_Para.m_bActive[head] = true;
    }
    // The heads (1-based) whose curves were sent, in sending order, told apart by where their
    // curves lie: head n's curves lie at x from n * 500 mm.
    std::vector<int> HeadsInSendingOrder() const {
        std::vector<int> heads;
        long number = 0;
        for (const auto& s : Fifo0Segments()) {
            if (s.userSegment <= number)
                continue;
            number = s.userSegment;
            heads.push_back(static_cast<int>(s.end[0] / card.m_dAxisPulsePerMm[0] / 500.0));
        }
        return heads;
    }
    // The depths of the knife's level segments in executing order, pulses, each once, without the
    // travels at 0 and at the lift height.
    std::vector<double> CuttingDepths(double lift) const {
        std::vector<double> depths;
        for (const auto& s : Fifo0Segments()) {
            const double z = s.end[2];
            if (std::abs(s.start[2] - z) > 1.0 || std::abs(z) < 1.0 || std::abs(z - lift) < 1.0)
                continue;
            if (depths.empty() || std::abs(depths.back() - z) > 1.0)
                depths.push_back(z);
        }
        return depths;
    }
};

TEST_F(PageRun, TheHeadsAreCutInTheCutterSequence) {
    struct Case {
        int sequence[4];
        std::vector<int> heads;
    };
    const Case cases[] = {
        {{3, 1, 2, 4}, {2, 3, 1}},
        {{2, 1, 3, 4}, {2, 1, 3}},
        // Two heads of one number: the head is cut once.
        {{2, 2, 3, 4}, {2, 3}},
    };
    PunchHead(1);
    PunchHead(2);
    for (const Case& c : cases) {
        NewDocument();
        std::copy(std::begin(c.sequence), std::end(c.sequence), card.m_Para.m_iCutterSequence);
        AddSquare(500, 100, 100, 0);
        AddPunch(1000, 300, 1);
        AddPunch(1500, 300, 2);
        sim.ClearJournal();
        EXPECT_EQ(card.RunCuttingPage(1, nullptr), -1);
        EXPECT_EQ(HeadsInSendingOrder(), c.heads) << c.sequence[0] << c.sequence[1];
        EXPECT_EQ(g_bStopRequest.load(), 0);
    }
}

TEST_F(PageRun, ACurveIsCutPassByPassDeeper) {
    struct Case {
        const char* name;
        double total, step, last;
        int tryout;
        std::vector<double> depths;  // mm of the lift axis
    };
    // The material's top lies at 20 - 3 = 17 mm; the try-out lifts every pass by 1.5 x (3 + 5).
    const Case cases[] = {
        {"passes", 2.5, 1.0, 0.3, 0, {18.0, 19.0, 19.2, 19.5}},
        {"one pass and the final pass", 2.5, 0.0, 0.3, 0, {19.2, 19.5}},
        {"try-out", 2.5, 1.0, 0.3, 1, {6.0, 7.0, 7.2, 7.5}},
    };
    card.m_Para.m_dMaterialThickness = 3.0;
    for (const Case& c : cases) {
        NewDocument();
        CCompoundCurve* curve = AddSquare(100, 100, 100);
        curve->m_dSpeed1 = c.total;
        curve->m_dSpeed2 = c.step;
        curve->m_dSpeed3 = c.last;
        g_bTryoutRun = c.tryout;
        sim.ClearJournal();
        card.RunCuttingPage(1, nullptr);
        std::vector<double> expected;
        for (double mm : c.depths)
            expected.push_back(mm * 1000.0);
        // The knife travels at its lift height 20 - 5 - 3 = 12 mm between passes.
        const std::vector<double> depths = CuttingDepths(12000.0);
        ASSERT_EQ(depths.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < depths.size(); ++i)
            EXPECT_NEAR(depths[i], expected[i], 1.0) << c.name << " pass " << i;
    }
    g_bTryoutRun = 0;
}

TEST_F(PageRun, WithOneHeadThePathsArePreparedBesideTheCuttingAndWithTwoBeforeIt) {
    // Kept cutting points, but paths to prepare: the builds run and the knife points stay.
    auto addPrepared = [&](double x, int layer) {
        CCompoundCurve* curve = layer == 0 ? AddSquare(x, 100, 100, 0) : AddPunch(x, 300, layer);
        curve->Job().m_bPrecomputed = 0;
        return curve;
    };
    PunchHead(1);
    for (const int heads : {1, 2}) {
        NewDocument();
        passes.builds.clear();
        passes.buildCount = 0;
        addPrepared(500, 0);
        addPrepared(700, 0);
        addPrepared(900, 0);
        if (heads == 2)
            addPrepared(1100, 1);
        // Each build after the first notes whether a segment had reached the card before it.
        std::vector<std::size_t> segmentsBeforeBuild;
        struct Passes : job_test::RecordingPasses {
            std::function<void()> beforeBuild;
            bool BuildToolPath(const ToolPathRequest& r, std::vector<PointSegment*>& p) override {
                if (beforeBuild)
                    beforeBuild();
                return RecordingPasses::BuildToolPath(r, p);
            }
        } recording;
        recording.beforeBuild = [&] {
            if (!segmentsBeforeBuild.empty() || recording.buildCount > 0) {
                // With one head the worker waits here until the first curve's segments are sent.
                for (int ms = 0; heads == 1 && ms < 5000 && SentSegments() == 0; ++ms)
                    Sleep(1);
            }
            segmentsBeforeBuild.push_back(SentSegments());
        };
        card.m_pPathPasses = &recording;
        sim.ClearJournal();
        card.RunCuttingPage(1, nullptr);
        card.m_pPathPasses = &passes;
        ASSERT_EQ(segmentsBeforeBuild.size(), static_cast<std::size_t>(heads == 1 ? 3 : 4));
        if (heads == 1) {
            EXPECT_EQ(segmentsBeforeBuild.front(), 0u);
            EXPECT_GT(segmentsBeforeBuild.back(), 0u) << "the last path came after the first segment";
        } else {
            for (std::size_t sent : segmentsBeforeBuild)
                EXPECT_EQ(sent, 0u);
        }
        EXPECT_EQ(SegmentsOf(3).empty(), false);
    }
}

TEST_F(PageRun, APageWhoseFrameWasTracedCutsNothingAndStillEndsTheJob) {
    AddSquare(100, 100, 100);
    g_bFrameTraceRequest = 1;
    card.RunCuttingPage(1, nullptr);
    EXPECT_EQ(card.m_bFrameTraced, 1);
    EXPECT_EQ(g_bFrameTraceRequest.load(), 0);
    // The frame is traced (segment number 0) and no curve is sent.
    for (const auto& s : Fifo0Segments())
        EXPECT_EQ(s.userSegment, 0);
    EXPECT_FALSE(Fifo0Segments().empty());
    // The end of the job ran: the suction went off.
    EXPECT_EQ(LogCount(Text(1299)), 1);
}

TEST_F(PageRun, AVCutHeadBelowFifteenDegreesIsRefused) {
    card.m_Para.m_iCurrentTool[0] = 1;
    card.m_Para.m_dClinedAngle[0] = -10.0;
    AddSquare(100, 100, 100);
    card.RunCuttingPage(1, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1554));
    for (const auto& s : Fifo0Segments())
        EXPECT_EQ(s.userSegment, 0);
}

TEST_F(PageRun, AFailedSenderEndsThePageWithoutTheWaitTheOutputsOrTheRaise) {
    card.m_Para.m_iCurrentTool[0] = 2;
    card.m_Para.m_i5VoltPort = 5;
    AddSquare(100, 100, 100);
    AddSquare(300, 100, 100);
    const short lift = card.m_nAxisProfile[3];
    sim.ScriptResult(GtsCall::LnXYZ, 1, 7);
    card.RunCuttingPage(1, nullptr);
    EXPECT_EQ(LogCount("error - " + Text(1055)), 1);
    EXPECT_EQ(Calls(GtsCall::CrdDataEx).size(), 0u) << "no wait for the card";
    for (const auto& move : sim.JournalCopy().moves)
        EXPECT_NE(move.profile, lift) << "no head raise";
    EXPECT_TRUE(Fifo0Segments().empty());
}

TEST_F(PageRun, TheLogCarriesTheNumberOfCurves) {
    AddSquare(100, 100, 100);
    AddSquare(300, 100, 100);
    AddSquare(500, 100, 100);
    card.RunCuttingPage(1, nullptr);
    EXPECT_EQ(LogCount("Number of parts to be cut:3"), 1);

    EXPECT_EQ(panels.current, 1);
    EXPECT_EQ(panels.total, 1);
}

// On before the head's first segment, off after its last, by the head's tool type.
TEST_F(PageRun, TheToolOutputsGoOnBeforeTheCurvesAndOffAfterThem) {
    struct Case {
        const char* name;
        int tool;
        int MachineParameters::*port;
    };
    const Case cases[] = {
        {"EOT", 2, &MachineParameters::m_i5VoltPort},
        {"WHEELCUT", 9, &MachineParameters::m_i5VoltPort},
        {"POT", 5, &MachineParameters::m_iPOTPort},
        {"ROUTER", 7, &MachineParameters::m_iSpindlePort},
        {"PUNCH", 10, &MachineParameters::m_iPunchOnOffPort},
        {"KISSCUT2", 17, &MachineParameters::m_iPunchOnOffPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDocument();
        MachineParameters& p = card.m_Para;
        p.m_iCurrentTool[0] = c.tool;
        p.m_i5VoltPort = p.m_iPOTPort = p.m_iSpindlePort = p.m_iPunchOnOffPort = 0;
        p.*c.port = 6;
        if (c.tool == 7) {
            // The router's curve gets its tool path from the preparation.
            CCompoundCurve* curve = doc.Add(job_test::MakeSquare(100, 100, 100));
            curve->m_dSpeed1 = curve->m_dSpeed2 = p.m_dMaterialThickness;
        } else if (c.tool == 10) {
            AddPunch(100, 100, 0);
        } else {
            AddSquare(100, 100, 100);
        }
        sim.ClearJournal();
        card.RunCuttingPage(1, nullptr);
        const auto journal = sim.JournalCopy();
        const long bit = 1L << 5;
        std::int64_t on = -1;
        std::int64_t off = -1;
        for (const auto& e : journal.outputs) {
            if (e.kind != OutputKind::General || e.source.buffered)
                continue;
            if ((e.before & bit) && !(e.after & bit) && on < 0)
                on = e.time;
            if (!(e.before & bit) && (e.after & bit))
                off = e.time;
        }
        std::vector<ruviri::gts::SegmentEvent> cut;
        for (const auto& s : Fifo0Segments())
            if (s.userSegment == 1)
                cut.push_back(s);
        ASSERT_FALSE(cut.empty());
        ASSERT_GE(on, 0);
        ASSERT_GE(off, 0);
        EXPECT_LE(on, cut.front().startTime);
        EXPECT_GE(off, cut.back().endTime);
        EXPECT_TRUE(sim.OutputWord() & bit) << "off at the end";
    }
}

TEST_F(PageRun, TheRotaryAxesAreBroughtIntoOneTurnWithoutMotion) {
    PunchHead(1);
    AddPunch(1000, 300, 1);
    const short knife = card.m_nAxisProfile[4];
    GT_SetPrfPos(knife, 37000);
    sim.ClearJournal();
    card.RunCuttingPage(1, nullptr);
    EXPECT_NEAR(card.GetAxisPos(4), 10.0, 1e-6);
    for (const auto& move : sim.JournalCopy().moves)
        EXPECT_NE(move.profile, knife);
}

TEST_F(PageRun, AMarkOrAReverseCaptureIsRefusedBeforeAnythingMoves) {
    struct Case {
        const char* name;
        bool mark;
        int MachineParameters::*flag;
    };
    const Case cases[] = {
        {"mark", true, nullptr},
        {"reverse capture", false, &MachineParameters::m_bEnableReverseCaptureFun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDocument();
        boxes.clear();
        card.m_Para.m_bEnableReverseCaptureFun = card.m_Para.m_bStartSearchSideFunction = 0;
        card.m_Para.m_bActive[3] = true;
        AddSquare(100, 100, 100);
        if (c.mark)
            doc.Add(job_test::MakeSquare(300, 100, 10, 3));
        else
            card.m_Para.*c.flag = 1;
        g_bFrameTraceRequest = 1;
        sim.ClearJournal();
        card.RunCuttingPage(1, nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(660));
        EXPECT_TRUE(sim.JournalCopy().segments.empty());
        EXPECT_TRUE(sim.JournalCopy().moves.empty());
        EXPECT_EQ(g_bStopRequest.load(), 1);
        g_bFrameTraceRequest = 0;
    }
    card.m_Para.m_bEnableReverseCaptureFun = card.m_Para.m_bStartSearchSideFunction = 0;
}

// With the side search on, the page's job is moved onto the sheet that the distance sensor finds
// before it is cut, and put back when the page ends.
TEST_F(PageRun, TheSideSearchCutsTheJobWhereTheSheetLiesAndPutsItBackAfterwards) {
    MachineParameters& p = card.m_Para;
    p.m_iHeightPort = 2;
    p.m_dMaterialThickness = 3.0;
    p.m_dSensorDetectVel = 0.5;
    p.m_dTableOriginX = 50;
    p.m_dTableOriginY = 60;
    p.m_bStartSearchSideFunction = 1;
    ruviri::gts::DistanceSensor sensor;
    sensor.channel = 2;
    sensor.pulsesPerMmX = sensor.pulsesPerMmY = 1000.0;
    sim.SetDistanceSensor(sensor);
    // The sheet lies 5 mm right of and 3 mm above where the job assumes it.
    sim.AddMaterial(ruviri::gts::Material{55, 63, 700, 600, 3.0});
    CCompoundCurve* square = AddSquare(100, 100, 100);
    sim.SetPhysicalPosition(1, 50'000);
    sim.SetPhysicalPosition(2, 60'000);
    card.UpdatePositions();
    // What the job looks like when the cut begins.
    std::vector<std::pair<double, double>> whileCutting;
    ruviri::CardOperatorHooks hooks = panels.Hooks();
    hooks.setCutCount = [&](int) {
        for (INT_PTR i = 0; i < square->m_aVertices.GetSize(); ++i)
            whileCutting.emplace_back(square->m_aVertices[i]->m_dX, square->m_aVertices[i]->m_dY);
    };
    const ruviri::CardOperatorHooks before = ruviri::SetCardOperatorHooks(hooks);
    answers = {IDYES};
    card.RunCuttingPage(1, nullptr);
    ruviri::SetCardOperatorHooks(before);
    p.m_bStartSearchSideFunction = 0;

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, Text(658));
    EXPECT_EQ(boxes[0].flags & MB_SYSTEMMODAL, static_cast<unsigned>(MB_SYSTEMMODAL));
    ASSERT_EQ(whileCutting.size(), 5u);
    const double square0[5][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}};
    for (std::size_t i = 0; i < whileCutting.size(); ++i) {
        EXPECT_NEAR(whileCutting[i].first, square0[i][0] + 5, 0.05) << i;
        EXPECT_NEAR(whileCutting[i].second, square0[i][1] + 3, 0.05) << i;
        EXPECT_EQ(square->m_aVertices[static_cast<INT_PTR>(i)]->m_dX, square0[i][0]) << i;
        EXPECT_EQ(square->m_aVertices[static_cast<INT_PTR>(i)]->m_dY, square0[i][1]) << i;
    }
    // The sheet rectangle moved with the sheet.
    EXPECT_NEAR(card.m_rcSheet.m_dMinX, 55, 0.05);
    EXPECT_NEAR(card.m_rcSheet.m_dMinY, 63, 0.05);
    EXPECT_FALSE(sim.JournalCopy().segments.empty());
}

// The table check after the side search is of the job where the search moved it: a job the
// sheet's place pushes over the table's edge is refused before anything is cut.
TEST_F(PageRun, AJobTheSideSearchMovesOffTheTableIsRefused) {
    MachineParameters& p = card.m_Para;
    p.m_iHeightPort = 2;
    p.m_dMaterialThickness = 3.0;
    p.m_dSensorDetectVel = 0.5;
    p.m_dTableOriginX = 50;
    p.m_dTableOriginY = 60;
    p.m_bStartSearchSideFunction = 1;
    ruviri::gts::DistanceSensor sensor;
    sensor.channel = 2;
    sensor.pulsesPerMmX = sensor.pulsesPerMmY = 1000.0;
    sim.SetDistanceSensor(sensor);
    // The sheet lies 5 mm right of where the job assumes it; the job ends 2 mm inside the table.
    sim.AddMaterial(ruviri::gts::Material{55, 63, 2500, 600, 3.0});
    AddSquare(p.m_dTableSizeX - 102, 100, 100);
    sim.SetPhysicalPosition(1, 50'000);
    sim.SetPhysicalPosition(2, 60'000);
    card.UpdatePositions();
    sim.ClearJournal();
    answers = {IDYES};
    card.RunCuttingPage(1, nullptr);
    p.m_bStartSearchSideFunction = 0;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, Text(658));
    EXPECT_NE(boxes[1].text.find(Text(664)), std::string::npos) << boxes[1].text;
    EXPECT_EQ(g_bStopRequest.load(), 1);
    EXPECT_EQ(sim.JournalCopy().CountCalls(GtsCall::LnXYZ), 0u);
}

TEST_F(PageRun, ADeclinedOrFailedSideSearchCutsNothing) {
    struct Case {
        const char* what;
        int answer;
        const char* shown;
    };
    const Case cases[] = {{"declined", IDNO, nullptr}, {"no sheet under the head", IDYES, "Fail！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument();
        boxes.clear();
        MachineParameters& p = card.m_Para;
        p.m_iHeightPort = 2;
        p.m_bStartSearchSideFunction = 1;
        p.m_dTableOriginX = 50;
        p.m_dTableOriginY = 60;
        AddSquare(100, 100, 100);
        sim.SetPhysicalPosition(1, 50'000);
        sim.SetPhysicalPosition(2, 60'000);
        sim.ClearJournal();
        answers = {c.answer};
        card.RunCuttingPage(1, nullptr);
        p.m_bStartSearchSideFunction = 0;
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].text, Text(658));
        if (c.shown != nullptr) {
            ASSERT_EQ(boxes.size(), 2u) << boxes.back().text;
            EXPECT_EQ(boxes[1].text, c.shown);
        } else {
            EXPECT_EQ(boxes.size(), 1u);
        }
        EXPECT_EQ(g_bStopRequest.load(), 1);
        EXPECT_EQ(sim.JournalCopy().CountCalls(GtsCall::LnXYZ), 0u);
    }
}

// The tape head lays a piece along every edge of its curves, each cut off by the tape output.
TEST_F(PageRun, APageForTheTapeHeadTapesEveryEdge) {
    card.m_Para.m_iCurrentTool[0] = 13;
    card.m_Para.m_bTapeFun = 1;
    card.m_Para.m_comboTapeCutPort = 7;
    card.m_Para.m_MaximalCutterDepthX[0] = 6;
    AddSquare(100, 100, 100);
    card.RunCuttingPage(1, nullptr);
    EXPECT_TRUE(boxes.empty());
    // The output words as the card executed them (active low): the cutter goes on and off once
    // per edge.
    int cuts = 0;
    bool on = false;
    for (const long word : GeneralOutputWords()) {
        const bool now = (word & (1 << 6)) == 0;
        cuts += now && !on;
        on = now;
    }
    EXPECT_EQ(cuts, 4);
    EXPECT_FALSE(on);
    EXPECT_FALSE(Fifo0Segments().empty());
}

// Machine type 4 with both twin heads: head 3's list of pass-1 curves only is cut once, in the
// second visit, with the pen output of pass 1.
TEST_F(PageRun, TheTwoPassHeadCutsPassOneCurvesInItsSecondVisit) {
    MachineParameters& p = card.m_Para;
    p.m_iMachineType = 4;
    p.m_bisS3 = 1;
    p.m_bisS3_T = 1;
    p.m_bM83050 = 1;
    p.m_iPenPort = 7;
    p.m_iPunchOnOffPort = 8;
    card.BuildProfileMap();
    card.RefreshWorkingTables();
    p.m_iCurrentTool[2] = 11;
    p.m_bActive[2] = true;
    // Pen curves: the preparation gives them their tool paths.
    CCompoundCurve* a = doc.Add(job_test::MakeCurve({{1000, 300}, {1100, 300}}, false, 2));
    CCompoundCurve* b = doc.Add(job_test::MakeCurve({{1200, 300}, {1300, 300}}, false, 2));
    a->m_nKissCutVariant = b->m_nKissCutVariant = 1;
    sim.ClearJournal();
    card.RunCuttingPage(1, nullptr);
    EXPECT_EQ(SegmentsOf(1).empty(), false);
    EXPECT_EQ(SegmentsOf(2).empty(), false);
    EXPECT_TRUE(SegmentsOf(3).empty()) << "each curve once";
    bool penOn = false;
    bool punchOn = false;
    for (const auto& e : sim.JournalCopy().outputs) {
        if (e.kind != OutputKind::General)
            continue;
        penOn = penOn || ((e.before & (1L << 6)) && !(e.after & (1L << 6)));
        punchOn = punchOn || ((e.before & (1L << 7)) && !(e.after & (1L << 7)));
    }
    EXPECT_TRUE(penOn);
    EXPECT_FALSE(punchOn) << "no first visit";
}

}  // namespace

namespace {

// The printer's visit after a head's curves: the print texts of all curves go to the coder and
// are printed along their contours; a coder that is not ready prints nothing and says so in the
// log, without a message or a start of the card.
class PrinterPage : public PageRun {
protected:
    void SetUp() override {
        PageRun::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_bUsePrinterFun = 1;
        p.m_iPrinterHeadPort = 5;
        p.m_iPinterHeadCheckPort = 5;
        p.m_iswitchPort = 4;
        p.m_iPrinterIntrigerPort = 6;
        p.m_dPrinterHeight = 3;
        p.m_PrinterCharCount = 6;
        ruviri::gts::FollowerInput follower;
        follower.number = 5;
        follower.outputNumber = 5;
        sim.AddFollower(follower);
        previous = ruviri::SetCoderPrintHook([this](const std::vector<CString>& lines, int width) {
            printed.push_back(lines);
            widths.push_back(width);
            return ready;
        });
    }
    void TearDown() override {
        ruviri::SetCoderPrintHook(previous);
        PageRun::TearDown();
    }
    // Adds a stretch of two points with its text to the curve (owned by it).
    static void AddPrint(CCompoundCurve& curve, double x, double y, const char* text) {
        curve.RunLists().m_vecPrintPositions.push_back({new CDot(x, y, 0), new CDot(x + 40, y, 0)});
        curve.RunLists().m_aPrintTexts.emplace_back(text);
    }
    int TriggerPulses() const {
        int pulses = 0;
        bool on = false;
        for (const long word : GeneralOutputWords()) {
            const bool now = (word & (1 << 5)) == 0;
            pulses += now && !on;
            on = now;
        }
        return pulses;
    }
    ruviri::CoderPrintHook previous;
    std::vector<std::vector<CString>> printed;
    std::vector<int> widths;
    bool ready = true;
};

TEST_F(PrinterPage, TheTextsOfAllCurvesArePrintedAlongTheirContours) {
    AddPrint(*AddSquare(100, 100, 100), 120, 150, "AB");
    AddPrint(*AddSquare(300, 100, 100), 320, 150, "CD");
    card.RunCuttingPage(1, nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], (std::vector<CString>{"AB", "CD"}));
    EXPECT_EQ(widths[0], 6);
    EXPECT_EQ(TriggerPulses(), 2);
}

TEST_F(PrinterPage, ACoderThatIsNotReadyPrintsNothing) {
    ready = false;
    AddPrint(*AddSquare(100, 100, 100), 120, 150, "AB");
    card.RunCuttingPage(1, nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_EQ(TriggerPulses(), 0);
    EXPECT_EQ(LogCount("the inkjet coder is not ready"), 1);
}

}  // namespace
