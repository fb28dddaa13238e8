// The job run by cutter sequence and the page run across the pages: the head order, the skipped
// tool types, the start point of every curve, the refusals and the end of a run, the feed question
// between pages, the origin copies and the stop; on the simulated card, with a card whose
// per-curve cutting only records what it is handed where the order is the question.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/CommandNumbers.h"
#include "machine/card/CardHooks.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;
using run_test::RunFixture;

constexpr const char* kFeedPrompt = "feeding the material";

// A card that records every curve the run hands to the per-curve cutting, and what the run had
// set for it, instead of cutting it.
class RecordingCard : public CNewMotionCard {
public:
    struct Cut {
        int head;
        const CCompoundCurve* curve;
        double startX;
        double startY;
        int page;
        int origin;
        int nextSheetLast;
        int firstItem;
        int lastItem;
        std::size_t boxesShown;
    };
    std::vector<Cut> cuts;
    // Runs after each record: a test may stop the run from here, as the cutting does on a stop.
    std::function<void(RecordingCard&, const Cut&)> afterCut;
    const std::vector<card_test::Box>* boxes = nullptr;

    int CutSequenceCurve(int head, CCompoundCurve* curve, CPoint3D start, int) override {
        cuts.push_back({head, curve, start.m_dX, start.m_dY, m_iCurPage, m_iCurOrigin, m_bNextSheetLast,
                        m_bFirstItem, m_bLastItem, boxes != nullptr ? boxes->size() : 0});
        if (afterCut)
            afterCut(*this, cuts.back());
        return 1;
    }

    std::vector<int> Heads() const {
        std::vector<int> heads;
        for (const Cut& cut : cuts)
            if (heads.empty() || heads.back() != cut.head)
                heads.push_back(cut.head);
        return heads;
    }
    std::vector<std::pair<int, int>> PagesAndOrigins() const {
        std::vector<std::pair<int, int>> passes;
        for (const Cut& cut : cuts)
            passes.emplace_back(cut.page, cut.origin);
        return passes;
    }
};

class SequenceRun : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        MachineParameters& p = card.m_Para;
        for (int head = 0; head < 3; ++head) {
            p.m_iCurrentTool[head] = 0;
            p.m_bActive[head] = true;
        }
        const int sequence[] = {1, 2, 3, 4};
        std::copy(std::begin(sequence), std::end(sequence), p.m_iCutterSequence);
        p.m_bNotCutOutofBound = 0;
        p.m_iExtralOriginSize = 0;
        p.m_bCutFromCurrentPage = 0;
        recorder.boxes = &boxes;
    }
    void TearDown() override {
        recorder.m_pDoc = nullptr;
        recorder.m_pPathPasses = nullptr;
        RunFixture::TearDown();
    }

    // The recording card with the test card's parameters and document.
    RecordingCard& Recorder() {
        recorder.m_Para = card.m_Para;
        recorder.BuildProfileMap();
        recorder.ResetAxisState();
        recorder.RefreshWorkingTables();
        for (int& homed : recorder.m_bAxisHomed)
            homed = 1;
        recorder.m_pDoc = &doc;
        recorder.m_pPathPasses = &passes;
        return recorder;
    }

    // The operator hooks with the left panel's page selection.
    void PanelSelects(int page) {
        ruviri::CardOperatorHooks hooks = panels.Hooks();
        hooks.getSelectedPage = [page] { return page; };
        hooks.resetPageSelection = [this] { ++selectionResets; };
        ruviri::SetCardOperatorHooks(hooks);
    }

    // A square of 100 mm for each head index given, head h's at x = 100 + 500 h, on the page.
    void AddSquares(std::initializer_list<int> heads, int page = 0) {
        for (int head : heads)
            AddSquare(100.0 + 500.0 * head, 100.0, 100.0, head, page);
    }

    // Runs the page run on a worker of its own, as the left panel starts it: the job is read here,
    // on the starting thread, and handed to the run.
    int RunPagesOnWorker(CNewMotionCard& target) {
        target.HandJobToRun(ruviri::DescribeCuttingJob(target.m_pDoc));
        int result = -1;
        ruviri::win::Thread worker([&] { result = target.RunJobOnSheets(nullptr); });
        worker.Join();
        return result;
    }

    int FeedPrompts() const {
        return static_cast<int>(std::count_if(boxes.begin(), boxes.end(),
                                              [](const card_test::Box& b) { return b.text == kFeedPrompt; }));
    }

    RecordingCard recorder;
    int selectionResets = 0;
};

// --- Job run by cutter sequence -------------------------------------------------------------------

TEST_F(SequenceRun, TheHeadsAreCutInTheCutterSequenceAndHead4Never) {
    struct Case {
        int sequence[4];
        std::vector<int> heads;  // head indices in cutting order
    };
    const Case cases[] = {
        {{2, 1, 3, 4}, {1, 0, 2}},
        // Head 4 holds the first position: it is passed over.
        {{4, 3, 2, 1}, {2, 1, 0}},
        // Two heads in one position: the higher one is cut there, and only once.
        {{2, 2, 3, 4}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sequence[0] << c.sequence[1] << c.sequence[2] << c.sequence[3]);
        NewDocument();
        AddSquares({0, 1, 2});
        std::copy(std::begin(c.sequence), std::end(c.sequence), card.m_Para.m_iCutterSequence);
        RecordingCard& target = Recorder();
        target.cuts.clear();
        EXPECT_EQ(target.RunJobByCutterSequence(), -1);
        EXPECT_EQ(target.Heads(), c.heads);
        EXPECT_EQ(target.m_bRunAborted, 0);
    }
}

TEST_F(SequenceRun, AHeadWithAPunchOrASecondKissCutIsSkipped) {
    for (int tool : {10, 17}) {
        SCOPED_TRACE(tool);
        NewDocument();
        AddSquares({0, 1});
        card.m_Para.m_iCurrentTool[0] = tool;
        RecordingCard& target = Recorder();
        target.cuts.clear();
        target.RunJobByCutterSequence();
        EXPECT_EQ(target.Heads(), std::vector<int>{1});
    }
}

TEST_F(SequenceRun, EachCurveStartsWhereThePreviousCurveOfItsHeadEnded) {
    // Head 1: a square ending at its corner (100, 100), then a curve with a machine path ending at
    // (430, 260), then one more; head 2 starts afresh.
    AddSquare(100, 100, 100, 0);
    CCompoundCurve* routed = AddSquare(300, 100, 100, 0);
    routed->Job().m_vecMachinePoints.push_back(new PointSegment(CPoint3D(430, 260, -3), 1));
    AddSquare(600, 100, 100, 0);
    AddSquare(100, 600, 100, 1);
    RecordingCard& target = Recorder();
    target.RunJobByCutterSequence();
    ASSERT_EQ(target.cuts.size(), 4u);
    const double starts[4][2] = {{0, 0}, {100, 100}, {430, 260}, {0, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(target.cuts[k].startX, starts[k][0], 1e-9) << k;
        EXPECT_NEAR(target.cuts[k].startY, starts[k][1], 1e-9) << k;
    }
    const int first[] = {1, 0, 0, 1};
    const int last[] = {0, 0, 1, 1};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(target.cuts[k].firstItem, first[k]) << k;
        EXPECT_EQ(target.cuts[k].lastItem, last[k]) << k;
    }
}

TEST_F(SequenceRun, CurvesOffTheTableAreLeftOutWhenTheyAreNotToBeCut) {
    card.m_Para.m_bNotCutOutofBound = 1;
    CCompoundCurve* inside = AddSquare(100, 100, 100, 0);
    AddSquare(card.m_Para.m_dTableSizeX + 50.0, 100, 100, 0);
    RecordingCard& target = Recorder();
    target.RunJobByCutterSequence();
    ASSERT_EQ(target.cuts.size(), 1u);
    EXPECT_EQ(target.cuts[0].curve, inside);
    EXPECT_EQ(target.m_bRunAborted, 0);
}

TEST_F(SequenceRun, TheCutTracesAreEmptiedUnderTheirMutexAtTheStart) {
    AddSquares({0});
    RecordingCard& target = Recorder();
    for (auto& list : g_aCutTraceLists)
        list.assign(2, std::vector<CPoint3D>(3));
    g_bDrawCutTrace = 0;
    std::unique_lock<std::mutex> held(target.m_hCutTraceMutex);
    ruviri::win::Thread run([&] { target.RunJobByCutterSequence(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(target.cuts.empty());
    held.unlock();
    run.Join();
    std::lock_guard<std::mutex> lock(target.m_hCutTraceMutex);
    for (const auto& list : g_aCutTraceLists)
        EXPECT_TRUE(list.empty());
    EXPECT_EQ(g_bDrawCutTrace, 1);
    EXPECT_EQ(target.cuts.size(), 1u);
    g_bDrawCutTrace = 0;
}

TEST_F(SequenceRun, TheRunResetsTheJobCurvesAndMarksTheJobDone) {
    CCompoundCurve* square = AddSquare(100, 100, 100, 0);
    RecordingCard& target = Recorder();
    target.m_bJobRunning = 0;
    target.m_bJobDone = 0;
    bool runningWhileCut = false;
    target.afterCut = [&](RecordingCard& c, const RecordingCard::Cut&) {
        runningWhileCut = c.m_bJobRunning != 0;
    };
    EXPECT_EQ(target.RunJobByCutterSequence(), -1);
    EXPECT_TRUE(runningWhileCut);
    EXPECT_EQ(target.m_bJobRunning, 0);
    EXPECT_EQ(target.m_bJobDone, 1);
    EXPECT_GE(target.m_dJobEndTime, target.m_dJobStartTime);
    EXPECT_EQ(square->Job().m_iState, -1);
    EXPECT_EQ(square->Job().m_bPathReady, 0);
    EXPECT_TRUE(square->Job().m_vecMachinePoints.empty());
    EXPECT_EQ(g_bCardRunning[0], 0);
}

// On the simulated card: the fixture job of the whole-job test in the cutter sequence 2, 1, 3, 4.
// The punch head is passed over; the knife cuts the square and the circle, each as a stream of its
// own, with the knife down only on them.
TEST_F(SequenceRun, TheKnifeCutsItsCurvesOnTheCardAndThePunchHeadIsPassedOver) {
    run_test::SetUpWholeJobMachine(card, sim);
    card.m_Para.m_iPunchOnOffPort = 6;
    card.m_Para.m_iPunchUpPort = 7;
    AddCut({{600, 300}, {650, 300}}, false,
           {{CuttingPointStruct::kPunch, 600, 300, 0}, {CuttingPointStruct::kPunch, 650, 300, 0}}, 1);
    AddSquare(100, 100, 100, 0);
    job_test::Points chords;
    for (int i = 0; i < 36; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 36;
        chords.emplace_back(400 + 75 * std::cos(a), 200 + 75 * std::sin(a));
    }
    AddCut(chords, true, run_test::CircleCuts(400, 200, 75, 36), 0);

    ruviri::win::Thread run([&] { card.RunJobByCutterSequence(); });
    run.Join();
    const auto journal = sim.JournalCopy();
    EXPECT_EQ(card.m_bRunAborted, 0);
    EXPECT_TRUE(boxes.empty());

    // The square, then the circle; no segment goes near the punch curve.
    std::vector<long> numbers;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const auto& s : Fifo0Segments()) {
        EXPECT_LT(s.end[0], 560000.0);
        if (s.userSegment > 0 && (numbers.empty() || numbers.back() != s.userSegment)) {
            numbers.push_back(s.userSegment);
            spans.emplace_back(s.startTime, s.endTime);
        }
        if (!spans.empty())
            spans.back().second = s.endTime;
    }
    EXPECT_EQ(numbers, (std::vector<long>{1, 2}));
    std::size_t squareLines = 0;
    for (const auto& s : journal.SegmentsWithUserNumber(1))
        squareLines += std::abs(s.start[2] - 20000.0) < 1.0 && std::abs(s.end[2] - 20000.0) < 1.0 ? 1 : 0;
    EXPECT_EQ(squareLines, 4u);
    // Output 7, the punch valve, never switches on.
    for (const auto& e : journal.outputs) {
        const bool switchedOn = (e.after & (1L << 6)) == 0 && (e.before & (1L << 6)) != 0;
        EXPECT_FALSE(e.kind == ruviri::gts::OutputKind::General && switchedOn);
    }
    int down = 0;
    for (const auto& sample : journal.trajectory[2]) {
        if (sample.position <= 13000.5)
            continue;
        ++down;
        const bool onACurve = std::any_of(spans.begin(), spans.end(), [&](const auto& span) {
            return span.first <= sample.time && sample.time <= span.second;
        });
        ASSERT_TRUE(onACurve) << "Z " << sample.position << " at " << sample.time;
    }
    EXPECT_GT(down, 0);
    // The knife ends raised, nothing runs on.
    EXPECT_NEAR(sim.ProfilePosition(3), 0.0, 1.0);
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(card.m_bCrdStarted[0], 0);
}

TEST_F(SequenceRun, ARefusedPageEndsWithTheRunAbortedAndNothingMoved) {
    struct Case {
        const char* name;
        std::function<void()> job;
        int text;
    };
    const Case cases[] = {
        {"a job off the table", [&] { AddSquare(card.m_Para.m_dTableSizeX - 50.0, 100, 100, 0); }, 664},
        {"a page with marks and no camera window",
         [&] {
             card.m_Para.m_bActive[3] = true;
             AddSquare(100, 100, 100, 0);
             AddSquare(300, 100, 10, 3);
         },
         660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDocument();
        c.job();
        boxes.clear();
        sim.ClearJournal();
        card.m_bRunAborted = 0;
        EXPECT_EQ(card.RunJobByCutterSequence(), -1);
        EXPECT_EQ(card.m_bRunAborted, 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(Text(c.text)), std::string::npos);
        const auto journal = sim.JournalCopy();
        EXPECT_TRUE(journal.segments.empty());
        EXPECT_TRUE(journal.moves.empty());
        EXPECT_EQ(journal.CountCalls(ruviri::gts::GtsCall::CrdStart), 0u);
    }
}

// --- Material feed across pages -------------------------------------------------------------------

TEST_F(SequenceRun, OnePageIsCutOncePerOriginWithoutAFeedPrompt) {
    card.m_Para.m_iExtralOriginSize = 2;
    AddSquares({0});
    PanelSelects(0);
    RecordingCard& target = Recorder();
    EXPECT_EQ(RunPagesOnWorker(target), 1);
    EXPECT_EQ(target.PagesAndOrigins(), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(FeedPrompts(), 0);
    EXPECT_EQ(selectionResets, 0);
    EXPECT_EQ(target.m_bRunIdle, 1);
    EXPECT_EQ(LogCount(Text(1296)), 1);
}

TEST_F(SequenceRun, FromPage2Of4TheFeedPromptComesBeforePages3And4Only) {
    card.m_Para.m_bCutFromCurrentPage = 1;
    for (int page = 0; page < 4; ++page)
        AddSquares({0}, page);
    PanelSelects(2);
    RecordingCard& target = Recorder();
    EXPECT_EQ(RunPagesOnWorker(target), 1);
    ASSERT_EQ(target.cuts.size(), 2u);
    EXPECT_EQ(target.cuts[0].page, 2);
    EXPECT_EQ(target.cuts[0].boxesShown, 0u);
    EXPECT_EQ(target.cuts[1].page, 3);
    EXPECT_EQ(target.cuts[1].boxesShown, 1u);
    EXPECT_EQ(FeedPrompts(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(selectionResets, 2);
    // The display goes back to the first page from the last one shown.
    ASSERT_FALSE(doc.shown.empty());
    EXPECT_EQ(doc.shown.back(), (std::pair<int, int>{0, 3}));
}

TEST_F(SequenceRun, APageWithoutCurvesIsPassedOverButItsFeedPromptStays) {
    AddSquares({0}, 0);
    AddSquares({0}, 2);
    PanelSelects(0);
    RecordingCard& target = Recorder();
    RunPagesOnWorker(target);
    EXPECT_EQ(target.PagesAndOrigins(), (std::vector<std::pair<int, int>>{{0, 1}, {2, 1}}));
    EXPECT_EQ(FeedPrompts(), 2);
}

TEST_F(SequenceRun, AStopInTheSecondPassOfPage1EndsTheRunAndShowsPage0Again) {
    card.m_Para.m_iExtralOriginSize = 2;
    for (int page = 0; page < 3; ++page)
        AddSquares({0}, page);
    PanelSelects(0);
    RecordingCard& target = Recorder();
    target.afterCut = [](RecordingCard& c, const RecordingCard::Cut& cut) {
        if (cut.page == 1 && cut.origin == 2)
            c.m_bRunAborted = 1;
    };
    EXPECT_EQ(RunPagesOnWorker(target), 1);
    EXPECT_EQ(target.PagesAndOrigins(),
              (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}}));
    EXPECT_EQ(FeedPrompts(), 1);
    ASSERT_FALSE(doc.shown.empty());
    EXPECT_EQ(doc.shown.back(), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(doc.currentPage, 0);
    EXPECT_EQ(target.m_bRunIdle, 1);
}

// A page move whose wait ended on a stop before the drawing moved leaves the page where the run
// must not read it: the run stops there, aborted, and goes back to the first page from the page
// it last asked for.
TEST_F(SequenceRun, APageMoveThatDidNotRunBeforeAStopEndsThePageRun) {
    struct Case {
        const char* name;
        int missedFrom;
        std::vector<std::pair<int, int>> cut;
        std::vector<std::pair<int, int>> shown;
    };
    const Case cases[] = {
        {"the first page shown", 0, {}, {{0, -1}, {0, 0}}},
        {"the page to start from", 1, {}, {{0, -1}, {0, 0}, {0, 0}}},
        {"the page to cut", 2, {}, {{0, -1}, {0, 0}, {0, -1}, {0, 0}}},
        {"the next page", 3, {{0, 1}}, {{0, -1}, {0, 0}, {0, -1}, {1, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDocument();
        boxes.clear();
        for (int page = 0; page < 3; ++page)
            AddSquares({0}, page);
        PanelSelects(0);
        doc.missedFrom = c.missedFrom;
        RecordingCard& target = Recorder();
        target.cuts.clear();
        EXPECT_EQ(RunPagesOnWorker(target), 1);
        EXPECT_EQ(target.PagesAndOrigins(), c.cut);
        EXPECT_EQ(doc.shown, c.shown);
        EXPECT_EQ(target.m_bRunAborted, 1);
        EXPECT_EQ(target.m_bRunIdle, 1);
    }
}

// The page run holds card 1 from its start until it returns, and gives it back however it ends:
// a run that throws leaves no claim behind that would refuse every later start.
TEST_F(SequenceRun, APageRunThatThrowsGivesTheCardBack) {
    for (int page = 0; page < 2; ++page)
        AddSquares({0}, page);
    PanelSelects(0);
    RecordingCard& target = Recorder();
    target.afterCut = [](RecordingCard&, const RecordingCard::Cut&) {
        throw std::runtime_error("cut failed");
    };
    std::atomic<int> ended{0};
    target.StartPageRun(ruviri::DescribeCuttingJob(target.m_pDoc), [&ended] { ++ended; });
    target.JoinWorkers();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(target.PageRunClaimed());
    EXPECT_EQ(g_dwCutThreadId[0], 0u);
    EXPECT_EQ(LogCount("cut failed"), 1);
    // The next run goes.
    target.afterCut = nullptr;
    target.cuts.clear();
    boxes.clear();
    target.StartPageRun(ruviri::DescribeCuttingJob(target.m_pDoc), [&ended] { ++ended; });
    target.JoinWorkers();
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(target.PageRunClaimed());
    EXPECT_EQ(target.PagesAndOrigins(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    for (const card_test::Box& box : boxes)
        EXPECT_NE(box.text, Text(653));
}

TEST_F(SequenceRun, WithThreePagesTheNextSheetIsLastWhilePage1IsCut) {
    card.m_Para.m_iExtralOriginSize = 1;
    for (int page = 0; page < 3; ++page)
        AddSquares({0}, page);
    PanelSelects(0);
    RecordingCard& target = Recorder();
    target.m_bNextSheetLast = 1;
    RunPagesOnWorker(target);
    ASSERT_EQ(target.cuts.size(), 6u);
    for (const auto& cut : target.cuts)
        EXPECT_EQ(cut.nextSheetLast, cut.page >= 1 ? 1 : 0) << cut.page << " " << cut.origin;
}

TEST_F(SequenceRun, WithoutADocumentOrPagesThePageRunEndsWith0) {
    RecordingCard& target = Recorder();
    target.m_pDoc = nullptr;
    target.HandJobToRun(ruviri::DescribeCuttingJob(target.m_pDoc));
    EXPECT_EQ(target.RunJobOnSheets(nullptr), 0);
    target.m_pDoc = &doc;
    doc.hasGroup = false;
    target.HandJobToRun(ruviri::DescribeCuttingJob(target.m_pDoc));
    EXPECT_EQ(target.RunJobOnSheets(nullptr), 0);
    EXPECT_TRUE(target.cuts.empty());
    EXPECT_EQ(LogCount(Text(1296)), 0);
    // The operator is told that there is nothing to cut.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(665));
}

// The run cuts the job handed to it when the operator started it and asks no window from its
// thread; a run started without a job cuts nothing and says so, whatever the windows show.
TEST_F(SequenceRun, ThePageRunCutsTheJobHandedToItAndReadsNoWindow) {
    for (int page = 0; page < 2; ++page)
        AddSquares({0}, page);
    std::vector<ruviri::win::ThreadId> askedOn;
    ruviri::CardOperatorHooks hooks = panels.Hooks();
    hooks.getSelectedPage = [&askedOn] {
        askedOn.push_back(ruviri::win::CurrentThreadId());
        return 1;
    };
    ruviri::SetCardOperatorHooks(hooks);
    card.m_Para.m_bCutFromCurrentPage = 1;
    RecordingCard& target = Recorder();
    EXPECT_EQ(RunPagesOnWorker(target), 1);
    ASSERT_EQ(askedOn.size(), 1u);
    EXPECT_EQ(askedOn[0], ruviri::win::CurrentThreadId()) << "the panel was asked from the run's thread";
    ASSERT_FALSE(target.cuts.empty());
    EXPECT_EQ(target.cuts.front().page, 1) << "the page the panel had selected at the start";

    // Without a job handed over: the pages stay uncut, the operator is told.
    target.cuts.clear();
    boxes.clear();
    int result = -1;
    ruviri::win::Thread worker([&] { result = target.RunJobOnSheets(nullptr); });
    worker.Join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(target.cuts.empty());
    EXPECT_EQ(askedOn.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(665));
}

TEST_F(SequenceRun, ThePageRunIsRefusedWhileAnotherRunOwnsTheMachine) {
    AddSquares({0});
    PanelSelects(0);
    struct Case {
        const char* name;
        ruviri::win::ThreadId cuttingThread;
        int homingAll;
        int text;
    };
    const Case cases[] = {{"a cutting thread", 12345, 0, 653}, {"a home-all", 0, 1, 1247}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        g_dwCutThreadId[0] = c.cuttingThread;
        g_bHomingAll = c.homingAll;
        RecordingCard& target = Recorder();
        target.cuts.clear();
        EXPECT_EQ(RunPagesOnWorker(target), 0);
        EXPECT_TRUE(target.cuts.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(c.text));
        EXPECT_EQ(LogCount("error - " + Text(c.text)), 1);
        EXPECT_EQ(g_dwCutThreadId[0], c.cuttingThread);
        std::filesystem::remove(ruviri::LogFilePath());
    }
    g_dwCutThreadId[0] = 0;
    g_bHomingAll = 0;
}

// On the simulated card: two pages cut one after the other with the feed prompt between them,
// and the operator's stop during the first page, which ends the whole run.
TEST_F(SequenceRun, TwoPagesAreCutOnTheCardWithTheFeedPromptBetween) {
    AddSquare(100, 100, 100, 0, 0);
    AddSquare(400, 100, 100, 0, 1);
    PanelSelects(0);
    EXPECT_EQ(RunPagesOnWorker(card), 1);
    EXPECT_EQ(FeedPrompts(), 1);
    std::vector<double> lowestX;
    for (const auto& s : Fifo0Segments())
        if (std::abs(s.start[2] - 20000.0) < 1.0 && std::abs(s.end[2] - 20000.0) < 1.0)
            lowestX.push_back(s.end[0]);
    ASSERT_EQ(lowestX.size(), 8u);
    EXPECT_NEAR(*std::min_element(lowestX.begin(), lowestX.begin() + 4), 100000.0, 1.0);
    EXPECT_NEAR(*std::min_element(lowestX.begin() + 4, lowestX.end()), 400000.0, 1.0);
    EXPECT_EQ(card.m_bRunAborted, 0);
    EXPECT_EQ(g_dwCutThreadId[0], 0u);
    EXPECT_EQ(g_bCardRunning[0], 0);
}

TEST_F(SequenceRun, TheOperatorsPauseReachesThePageRunAndTheRunGoesOn) {
    AddSquare(100, 100, 100, 0, 0);
    AddSquare(400, 100, 100, 0, 1);
    PanelSelects(0);
    const std::int64_t pauseAt = sim.Now() + 3'000'000;
    const std::int64_t resumeAt = pauseAt + 3'000'000;
    CNewMotionCard* target = &card;
    sim.Schedule(pauseAt, [target](ruviri::gts::SimCard&) { target->PauseCutting(); });
    sim.Schedule(resumeAt, [](ruviri::gts::SimCard&) {
        ruviri::win::PostThreadMessage(g_dwCutThreadId[0], kMsgResume);
    });
    answers = {IDYES, IDOK};
    EXPECT_EQ(RunPagesOnWorker(card), 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, Text(677));
    EXPECT_EQ(boxes[1].text, kFeedPrompt);
    std::size_t lines = 0;
    for (const auto& s : Fifo0Segments()) {
        EXPECT_FALSE(s.startTime > pauseAt + 100'000 && s.startTime < resumeAt)
            << "a segment ran while paused";
        lines += std::abs(s.start[2] - 20000.0) < 1.0 && std::abs(s.end[2] - 20000.0) < 1.0 ? 1 : 0;
    }
    EXPECT_EQ(lines, 8u);
    EXPECT_EQ(card.m_bRunAborted, 0);
    EXPECT_EQ(g_bCardPaused[0], 0);
}

TEST_F(SequenceRun, TheOperatorsStopReachesThePageRunAndEndsIt) {
    AddSquare(100, 100, 100, 0, 0);
    AddSquare(400, 100, 100, 0, 1);
    PanelSelects(0);
    // The first square's lines are cut from about 1.6 s on.
    const std::int64_t stopAt = sim.Now() + 3'000'000;
    CNewMotionCard* target = &card;
    sim.Schedule(stopAt, [target](ruviri::gts::SimCard&) { target->StopCutting(); });
    EXPECT_EQ(RunPagesOnWorker(card), 1);
    EXPECT_EQ(FeedPrompts(), 0);
    const auto segments = Fifo0Segments();
    ASSERT_FALSE(segments.empty());
    for (const auto& s : segments) {
        EXPECT_LT(s.startTime, stopAt + 1000) << "a segment started after the stop";
        EXPECT_LT(s.end[0], 390000.0) << "the second page was cut";
    }
    EXPECT_EQ(card.m_bRunAborted, 1);
    EXPECT_EQ(card.m_bRunIdle, 1);
    EXPECT_EQ(doc.currentPage, 0);
    EXPECT_EQ(g_dwCutThreadId[0], 0u);
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(g_bStopRequest, 0);
    EXPECT_EQ(LogCount(Text(1305)), 1);
}

}  // namespace
