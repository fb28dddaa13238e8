// The cutting run on the simulated card: repeats with the feed between them, origin copies,
// curve types, nested pages, the questions and refusals, part-list jobs and the end sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "machine/card/CardCalls.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;
using run_test::RunFixture;

class CuttingRun : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        MachineParameters& p = card.m_Para;
        // The punch head cuts; the material is fed by axis 3, which the punch does not use.
        p.m_iCurrentTool[1] = 10;
        p.m_bActive[1] = true;
        p.m_bSpecialMachine = 1;
        p.m_dFeedSpeed4Special = 30.0;
        p.m_dGapBetweenrepepeatTimes = 50.0;
        p.m_dMaterialFeedCompensation = 2.0;
        p.m_bSetGapDistance = 0;
        p.m_bSetStopPt = 1;
        p.m_dStopX = 2000.0;
        p.m_dStopY = 1000.0;
    }
    CCompoundCurve* AddPunch(double x, double y, int page = 0) {
        return AddCut({{x, y}, {x + 50, y}}, false,
                      {{CuttingPointStruct::kPunch, x, y, 0}, {CuttingPointStruct::kPunch, x + 50, y, 0}}, 1,
                      page);
    }
    int PagesCut() const { return LogCount("Number of parts to be cut:"); }
    // The feed moves of axis 3 (displacement in mm), in order, with their end times.
    std::vector<std::pair<double, std::int64_t>> Feeds() const {
        std::vector<std::pair<double, std::int64_t>> feeds;
        const short profile = card.m_nAxisProfile[3];
        for (const auto& m : sim.JournalCopy().moves)
            if (m.profile == profile && m.endPosition > m.startPosition)
                feeds.emplace_back((m.endPosition - m.startPosition) / 1000.0, m.endTime);
        return feeds;
    }
    int Parks() const {
        int parks = 0;
        for (const auto& s : Fifo0Segments())
            parks += std::abs(s.end[0] - 2000000.0) < 1.0 && std::abs(s.end[1] - 1000000.0) < 1.0 ? 1 : 0;
        return parks;
    }
    // The first segment that starts after the time.
    std::int64_t NextSegmentStart(std::int64_t after) const {
        for (const auto& s : Fifo0Segments())
            if (s.startTime > after)
                return s.startTime;
        return -1;
    }
};

TEST_F(CuttingRun, APageIsCutOncePerRepeatAndCopyWithTheGapFedBetweenTheRepeats) {
    struct Case {
        int repeats;
        int copies;
        int pages;
    };
    const Case cases[] = {{3, 0, 3}, {2, 1, 4}, {1, 0, 1}};
    card.m_Para.m_bOnlycutOnepage = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeats * 10 + c.copies);
        NewDocument();
        AddPunch(1000, 300);
        panels.repeatCount = c.repeats;
        card.m_Para.m_iExtralOriginSize = c.copies;
        std::filesystem::remove(ruviri::LogFilePath());
        sim.ClearJournal();
        EXPECT_EQ(RunCuttingJob(), -1);
        EXPECT_EQ(PagesCut(), c.pages);
        const auto feeds = Feeds();
        ASSERT_EQ(feeds.size(), static_cast<std::size_t>(c.repeats - 1));
        for (const auto& [length, end] : feeds) {
            EXPECT_NEAR(length, 52.0, 1e-3);
            // 500 ms pass after the feed before the next pass moves.
            EXPECT_GE(NextSegmentStart(end) - end, 500'000);
        }
    }
}

TEST_F(CuttingRun, TheCurveTypesAreCutOneByOneWithTheParkAfterTheLastEnabledOne) {
    card.m_Para.m_bOnlycutOnepage = 1;
    card.m_Para.m_iCurvesByType = 1;
    doc.curveTypes = {"A", "B", "C"};
    doc.curveTypeEnabled = {true, false, true};
    AddPunch(1000, 300)->m_strLayer = "A";
    AddPunch(1200, 300)->m_strLayer = "B";
    AddPunch(1400, 300)->m_strLayer = "C";
    RunCuttingJob();
    EXPECT_EQ(PagesCut(), 2);
    std::vector<double> xs;
    for (const auto& s : Fifo0Segments())
        if (s.userSegment == 1 && std::abs(s.end[1] - 300000.0) < 1.0)
            xs.push_back(s.end[0] / 1000.0);
    EXPECT_NE(std::find(xs.begin(), xs.end(), 1000.0), xs.end());
    EXPECT_EQ(std::find(xs.begin(), xs.end(), 1200.0), xs.end()) << "type B is not enabled";
    EXPECT_NE(std::find(xs.begin(), xs.end(), 1400.0), xs.end());
    EXPECT_EQ(Parks(), 1);
}

TEST_F(CuttingRun, ACurveTypeWithoutCurvesOnThePageIsPassedOver) {
    card.m_Para.m_bOnlycutOnepage = 1;
    card.m_Para.m_iCurvesByType = 1;
    doc.curveTypes = {"A", "D"};
    doc.curveTypeEnabled = {true, true};
    AddPunch(1000, 300)->m_strLayer = "A";
    RunCuttingJob();
    EXPECT_EQ(PagesCut(), 1);
    EXPECT_EQ(panels.finished, 1) << "the job was not stopped";
}

TEST_F(CuttingRun, NestedPagesStartAtTheCurrentPageAndFeedTheNextPagesLength) {
    MachineParameters& p = card.m_Para;
    p.m_bOnlycutOnepage = 0;
    p.m_bCutFromCurrentPage = 1;
    p.m_bFeedNestPageLen = 1;
    AddPunch(1000, 300, 0);
    AddPunch(1000, 300, 1);
    AddPunch(1000, 300, 2);
    doc.pageLengths = {300.0, 400.0, 500.0};
    doc.currentPage = 1;
    RunCuttingJob();
    EXPECT_EQ(PagesCut(), 2);
    EXPECT_EQ(doc.shown, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {0, 2}}));
    const auto feeds = Feeds();
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_NEAR(feeds[0].first, 500.0, 1e-3);
    EXPECT_GE(NextSegmentStart(feeds[0].second) - feeds[0].second, 500'000);
    EXPECT_EQ(doc.currentPage, 0);
}

// A page move whose wait ended on a stop before the drawing moved leaves the page where the run
// must not read it: the run stops there, cuts no later page, and still goes back to the first page.
TEST_F(CuttingRun, APageMoveThatDidNotRunBeforeAStopEndsTheJob) {
    struct Case {
        const char* name;
        int missedFrom;
        int pagesCut;
        std::vector<std::pair<int, int>> shown;
    };
    const Case cases[] = {
        {"the first page", 0, 0, {{0, 0}, {0, 0}}},
        {"the second page", 1, 1, {{0, 0}, {1, 0}, {0, 1}}},
        {"none", -1, 3, {{0, 0}, {1, 0}, {2, 1}, {0, 2}}},
    };
    MachineParameters& p = card.m_Para;
    p.m_bOnlycutOnepage = 0;
    p.m_bCutFromCurrentPage = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDocument();
        for (int page = 0; page < 3; ++page)
            AddPunch(1000, 300, page);
        doc.pageLengths = {300.0, 300.0, 300.0};
        doc.missedFrom = c.missedFrom;
        std::filesystem::remove(ruviri::LogFilePath());
        sim.ClearJournal();
        RunCuttingJob();
        EXPECT_EQ(PagesCut(), c.pagesCut);
        EXPECT_EQ(doc.shown, c.shown);
        EXPECT_EQ(panels.finished, c.missedFrom < 0 ? 1 : 0) << "a stopped job ended as finished";
        panels.finished = 0;
        g_bStopRequest = 0;
    }
}

// A continued cut moves the drawing back to the first page and waits for it: a stop left from an
// earlier job would end that wait before the drawing has moved.
TEST_F(CuttingRun, AContinuedCutResetsThePagesWithNoStopLeftFromAnEarlierJob) {
    MachineParameters& p = card.m_Para;
    p.m_bOnlycutOnepage = 0;
    p.m_bContinue2Cut = 1;
    AddPunch(1000, 300, 0);
    doc.currentPage = 0;
    g_bStopRequest = 1;
    RunCuttingJob();
    p.m_bContinue2Cut = 0;
    EXPECT_EQ(doc.stopAtReset, std::vector<int>{0});
    EXPECT_EQ(PagesCut(), 1);
}

TEST_F(CuttingRun, OnMachineType4ASheetIsLoadedBeforeThePage) {
    MachineParameters& p = card.m_Para;
    p.m_iMachineType = 4;
    p.m_bOnlycutOnepage = 0;
    p.m_bNoPaperFeed = 0;
    p.m_combo_paper_check_Port = 9;
    card.BuildProfileMap();
    card.RefreshWorkingTables();
    AddPunch(1000, 300);
    // No paper on the stack; the operator gives up on the sheet.
    answers = {IDNO};
    RunCuttingJob();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, Text(1472));
    EXPECT_EQ(PagesCut(), 0);
    EXPECT_EQ(panels.finished, 0);
}

TEST_F(CuttingRun, NoToTheQuestionBetweenRepeatsStopsTheJob) {
    card.m_Para.m_bOnlycutOnepage = 1;
    card.m_Para.m_bTipBetweenContinousCut = 1;
    panels.repeatCount = 2;
    AddPunch(1000, 300);
    answers = {IDNO};
    RunCuttingJob();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(657));
    EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_YESNO | MB_SYSTEMMODAL));
    EXPECT_EQ(PagesCut(), 1);
    EXPECT_TRUE(Feeds().empty());
    EXPECT_EQ(panels.finished, 0) << "a stopped job is not reported finished";
}

TEST_F(CuttingRun, ABlockingFlagRefusesTheJob) {
    struct Case {
        const char* name;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"dispatcher busy", [this](bool on) { card.m_bBusy = on; }},
        {"tool setting", [this](bool on) { card.m_bToolSettingBusy = on; }},
        {"home-all", [](bool on) { g_bHomingAll = on; }},
        {"manual operation", [this](bool on) { card.m_bManualOperation = on; }},
    };
    AddPunch(1000, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        std::filesystem::remove(ruviri::LogFilePath());
        c.set(true);
        EXPECT_EQ(RunCuttingJob(), -1);
        c.set(false);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(1247));
        EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_SYSTEMMODAL));
        EXPECT_EQ(PagesCut(), 0);
        // The end sequence runs all the same.
        EXPECT_EQ(card.m_bJobDone.load(), 1);
        EXPECT_EQ(card.m_bJobRunning.load(), 0);
        EXPECT_GT(card.m_dJobEndTime.load(), 0);
        EXPECT_EQ(LogCount(Text(654)), 1);
    }
}

// A job without pages (a new job, or one whose G-code program was refused) is told that it holds
// nothing to cut, instead of ending as if it had run; nothing moves.
TEST_F(CuttingRun, AJobWithoutPagesSaysItHoldsNoCurves) {
    class WithoutPages : public job_test::JobDocument {
    public:
        int GetPageCount() override { return 0; }
    } empty;
    card.m_pDoc = &empty;
    EXPECT_EQ(RunCuttingJob(), -1);
    card.m_pDoc = &doc;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(665));
    EXPECT_EQ(PagesCut(), 0);
    EXPECT_TRUE(Fifo0Segments().empty());
}

// The run cuts only the job its start handed over: started without one (also as a continued cut)
// it cuts nothing and says the job holds no curves, instead of reading the windows from its
// thread or cutting nothing in silence.
TEST_F(CuttingRun, ARunWithoutAHandedJobCutsNothingAndSaysSo) {
    struct Case {
        const char* name;
        int continueCut;
    };
    const Case cases[] = {{"a new cut", 0}, {"a continued cut", 1}};
    card.m_Para.m_bOnlycutOnepage = 1;
    AddPunch(1000, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        sim.ClearJournal();
        std::filesystem::remove(ruviri::LogFilePath());
        card.m_Para.m_bContinue2Cut = c.continueCut;
        EXPECT_EQ(card.RunCuttingJob(1, nullptr), -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(665));
        EXPECT_EQ(PagesCut(), 0);
        EXPECT_TRUE(Fifo0Segments().empty());
    }
    card.m_Para.m_bContinue2Cut = 0;
}

TEST_F(CuttingRun, TheEndSequenceMarksTheJobFinished) {
    card.m_Para.m_bOnlycutOnepage = 1;
    AddPunch(1000, 300);
    g_bTryoutRun = 1;
    EXPECT_EQ(RunCuttingJob(), -1);
    EXPECT_EQ(card.m_bJobDone.load(), 1);
    EXPECT_EQ(card.m_bJobRunning.load(), 0);
    EXPECT_GE(card.m_dJobEndTime.load(), card.m_dJobStartTime.load());
    EXPECT_GT(card.m_dJobStartTime.load(), 0);
    EXPECT_EQ(card.m_iRepeatIndex.load(), 1);
    EXPECT_EQ(card.m_iRepeatCount.load(), 1);
    EXPECT_EQ(g_bTryoutRun.load(), 0);
    EXPECT_EQ(panels.finished, 1);
    EXPECT_EQ(LogCount(Text(654)), 1);
}

class PartListRun : public CuttingRun {
protected:
    void SetUp() override {
        CuttingRun::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iCurrentTool[0] = 7;
        p.m_iSpindlePort = 6;
        card.m_MillToolLib = MillToolLibParameters();
        card.m_MillToolLib.m_CurrentToolIndex = 1;
        card.m_MillToolLib.m_CurrentToolName = "E6";
    }
    void TearDown() override {
        for (PointSegment* point : points)
            delete point;
        CuttingRun::TearDown();
    }
    void AddPart(double x, bool enabled, bool withPoints, int toolIndex = 1, const char* tool = "E6") {
        CardPart part;
        if (withPoints) {
            for (const double dx : {0.0, 100.0}) {
                points.push_back(new PointSegment(CPoint3D(x + dx, 500.0, 1.0), 1));
                part.points.push_back(points.back());
            }
        }
        part.speed = 5.0;
        part.toolIndex = toolIndex;
        part.toolName = tool;
        part.enabled = enabled;
        doc.parts.push_back(part);
    }
    // Where the parts' paths (level at 20 - 2 + 1 = 19 mm) ended, in cutting order, mm.
    std::vector<double> PartsCut() const {
        std::vector<double> xs;
        for (const auto& s : Fifo0Segments())
            if (std::abs(s.start[2] - 19000.0) < 1.0 && std::abs(s.end[2] - 19000.0) < 1.0)
                xs.push_back(s.end[0] / 1000.0);
        return xs;
    }
    std::vector<PointSegment*> points;
};

TEST_F(PartListRun, EachEnabledPartWithAPathIsCutInListOrder) {
    doc.Add(job_test::MakeSquare(100, 100, 100));
    AddPart(1000, true, true);
    AddPart(1300, false, true);
    AddPart(1600, true, false);
    // A tool that no station holds is taken as it is.
    AddPart(1900, true, true, 2, "B3");
    RunCuttingJob();
    EXPECT_EQ(PartsCut(), (std::vector<double>{1100.0, 2000.0}));
    EXPECT_EQ(card.m_iPartIndex, -1);
    EXPECT_EQ(g_bStopRequest.load(), 0);
    EXPECT_TRUE(sim.OutputWord() & (1L << 5)) << "the spindle is off";
}

TEST_F(PartListRun, AFailedToolChangeEndsTheJobBeforeThePart) {
    doc.Add(job_test::MakeSquare(100, 100, 100));
    card.m_MillToolLib.m_toolStationToolIndex[0] = 2;
    card.m_MillToolLib.m_toolStationToolName[0] = "B3";
    // The change raises head 1 first; its lift axis is not homed, so the raise fails.
    const int lift = card.HeadLiftAxis(0);
    card.m_bAxisHomed[lift - 1] = 0;
    sim.SetHomeSwitch(static_cast<short>(lift), -20000.0, -10000.0);
    card.m_Para.m_iHomeDir[lift - 1] = 1;
    AddPart(1000, true, true, 2, "B3");
    AddPart(1300, true, true);
    RunCuttingJob();
    EXPECT_TRUE(PartsCut().empty());
    EXPECT_EQ(panels.finished, 0);
}

}  // namespace
