// The whole job from the program's side: the document's curves, F5 through the keyboard router to
// the card's run commands, the cutting thread on the simulated card, and F12 to stop it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/RuviRIApp.h"
#include "app/card/CardCommands.h"
#include "app/document/BasicViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/ProgramFolder.h"
#include "tests/app/AppTestSupport.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using ruviri::gts::Journal;
using ruviri::gts::SegmentEvent;

using run_test::kParkX;

KeyMessage Key(UINT key) {
    KeyMessage msg;
    msg.message = WM_KEYDOWN;
    msg.nVirtKey = key;
    return msg;
}

class RunCommands : public card_test::MotionFixture {
protected:
    RunCommands() : MotionFixture(run_test::EveryMillisecond()) {}

    void SetUp() override {
        MotionFixture::SetUp();
        run_test::SetUpKnife(card);
        run_test::SetUpWholeJobMachine(card, sim);
        run_test::SetUpWholeJobOutputs(card.m_Para);

        DocumentTemplate documentTemplate;
        documentTemplate.createFrame = [this](CRuviRIDoc&) { return &view; };
        ASSERT_TRUE(app.InitInstance(documentTemplate));
        doc = app.GetDocument();
        ASSERT_EQ(card.m_pDoc, doc);
        AddCurve(app_test::MakeCurve({{600, 300}, {650, 300}}), 1,
                 {{CuttingPointStruct::kPunch, 600, 300, 0}, {CuttingPointStruct::kPunch, 650, 300, 0}});
        AddCurve(app_test::MakeRectangle(100, 100, 200, 200), 0, run_test::SquareCuts(100, 100, 100));
        std::vector<std::pair<double, double>> chords;
        CCompoundCurve* circle = new CCompoundCurve;
        for (int i = 0; i <= 36; ++i) {
            const double a = 2.0 * std::numbers::pi * (i % 36) / 36;
            circle->m_aVertices.Add(new CDot(400 + 75 * std::cos(a), 200 + 75 * std::sin(a), 0.0));
        }
        circle->m_bClosed = 1;
        circle->m_bReady = 1;
        circle->GetBoundingRect(true);
        AddCurve(circle, 0, run_test::CircleCuts(400, 200, 75, 36));
        doc->RebuildPages();
        sim.ClearJournal();
    }
    void TearDown() override {
        app.ExitInstance();
        MotionFixture::TearDown();
    }
    void AddCurve(CCompoundCurve* curve, int head, const std::vector<run_test::Cut>& cuts) {
        curve->m_nLayer = head;
        curve->m_iIndex = static_cast<int>(doc->m_arrCurves.GetSize());
        doc->m_arrCurves.Add(curve);
        cutsOf.push_back(cuts);
        Prepare(curve, cuts);
    }
    void Prepare(CCompoundCurve* curve, const std::vector<run_test::Cut>& cuts) const {
        run_test::SetCuttingPoints(*curve, cuts);
        curve->Job().m_bPrecomputed = 1;
        curve->m_dSpeed1 = curve->m_dSpeed2 = card.m_Para.m_dMaterialThickness;
    }
    void PrepareCurves() const {
        for (int i = 0; i < doc->m_arrCurves.GetSize(); ++i)
            Prepare(doc->m_arrCurves[i], cutsOf[static_cast<std::size_t>(i)]);
    }
    // The job once more as the first run had it: the curves with their cutting points again (a run
    // resets them), X and Y where the home-all left them, the records emptied.
    void Again(const double (&homedAt)[2]) {
        PrepareCurves();
        sim.SetPhysicalPosition(1, homedAt[0]);
        sim.SetPhysicalPosition(2, homedAt[1]);
        sim.ClearJournal();
        boxes.clear();
    }
    // A key pressed once the machine is as asked, looked at every millisecond of the card's clock.
    void PressWhen(std::function<bool(ruviri::gts::SimCard&)> ready, UINT key) {
        // Each look schedules a copy of itself: nothing owns itself, so nothing is left behind.
        struct Look {
            CRuviRIApp* router;
            UINT key;
            std::function<bool(ruviri::gts::SimCard&)> ready;
            void operator()(ruviri::gts::SimCard& card) const {
                if (ready(card))
                    router->PreTranslateMessage(Key(key));
                else
                    card.Schedule(card.Now() + 1000, *this);
            }
        };
        sim.Schedule(sim.Now() + 1000, Look{&app, key, std::move(ready)});
    }
    // A key pressed at a time of the card's clock.
    void PressAt(std::int64_t time, UINT key) {
        CRuviRIApp* router = &app;
        sim.Schedule(time, [router, key](ruviri::gts::SimCard&) { router->PreTranslateMessage(Key(key)); });
    }
    void WaitForTheJob() {
        ASSERT_NE(app.GetCardCommands(), nullptr);
        app.GetCardCommands()->WaitForJob();
        journal = sim.JournalCopy();
    }

    CCompoundCurve* Punch() const { return doc->m_arrCurves[0]; }
    CCompoundCurve* Square() const { return doc->m_arrCurves[1]; }
    CCompoundCurve* Circle() const { return doc->m_arrCurves[2]; }

    // The journal checks of every run of the job that ends with its park, as on the direct calls.
    void ExpectTheJobsJournal() const {
        EXPECT_EQ(run_test::UserNumbersInOrder(journal), (std::vector<long>{1, 2, 3}));
        run_test::ExpectWithinAxisLimits(journal, card);
        run_test::ExpectSpeedsWithinTheParameters(journal, card);
        run_test::ExpectKnifeDownOnlyOnTheCurves(journal, card, {{2, Square()}, {3, Circle()}});
        run_test::ExpectPunchStrokesOnlyAtItsPoints(journal, card, 1, {{600, 300}, {650, 300}});
        run_test::ExpectParked(journal, sim);
        run_test::ExpectWholeJobOutputsOff(sim);
        run_test::ExpectRunEnded(card);
    }

    CBasicViewLink view{[] { return CSize(800, 600); }};
    CRuviRIApp app;
    CRuviRIDoc* doc = nullptr;
    std::vector<std::vector<run_test::Cut>> cutsOf;
    Journal journal;
};

TEST_F(RunCommands, F5CutsTheDocumentsJobOnTheMachine) {
    EXPECT_TRUE(app.PreTranslateMessage(Key(VK_F5)));
    WaitForTheJob();
    EXPECT_TRUE(boxes.empty());
    ExpectTheJobsJournal();
    EXPECT_EQ(card.m_bJobDone.load(), 1);
}

TEST_F(RunCommands, F12StopsTheRunningJob) {
    const std::int64_t t0 = sim.Now();
    CRuviRIApp* router = &app;
    sim.Schedule(t0 + 1'000'000,
                 [router](ruviri::gts::SimCard&) { router->PreTranslateMessage(Key(VK_F12)); });
    app.PreTranslateMessage(Key(VK_F5));
    WaitForTheJob();
    // Stopped on the way to the punch: nothing was cut, and the gantry did not park.
    EXPECT_TRUE(journal.SegmentsWithUserNumber(2).empty());
    EXPECT_LT(sim.ProfilePosition(1), kParkX * 1000.0 - 1.0);
    EXPECT_EQ(card.m_bJobDone.load(), 1);
    run_test::ExpectWholeJobOutputsOff(sim);
    run_test::ExpectWithinAxisLimits(journal, card);
    run_test::ExpectSpeedsWithinTheParameters(journal, card);
    run_test::ExpectRunEnded(card);
}

TEST_F(RunCommands, F5PausesTheRunningJobAndF5AgainResumesIt) {
    answers = {IDYES};
    const std::int64_t t0 = sim.Now();
    CRuviRIApp* router = &app;
    sim.Schedule(t0 + 1'000'000,
                 [router](ruviri::gts::SimCard&) { router->PreTranslateMessage(Key(VK_F5)); });
    sim.Schedule(t0 + 3'000'000,
                 [router](ruviri::gts::SimCard&) { router->PreTranslateMessage(Key(VK_F5)); });
    app.PreTranslateMessage(Key(VK_F5));
    WaitForTheJob();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, card_test::Text(677));
    EXPECT_EQ(LogCount(card_test::Text(1287)), 1);
    EXPECT_EQ(LogCount(card_test::Text(1288)), 1);
    // The job went on to its end and parked.
    ExpectTheJobsJournal();
}

TEST_F(RunCommands, F5OnAnUnhomedMachineIsRefusedAndStartsNothing) {
    card.m_bAxisHomed[1] = 0;
    app.PreTranslateMessage(Key(VK_F5));
    EXPECT_FALSE(app.GetCardCommands()->IsJobRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, card_test::Text(652));
    // The status line says the same, once.
    EXPECT_EQ(app.GetCardCommands()->PollStatus(), card_test::Text(652));
    EXPECT_EQ(app.GetCardCommands()->PollStatus(), "");
    WaitForTheJob();
    EXPECT_TRUE(journal.segments.empty());
    EXPECT_TRUE(journal.moves.empty());
}

TEST_F(RunCommands, AStartWritesTheJobSnapshotEvenWhenItIsRefused) {
    card.m_Para.m_bNotSaveMachineFile = 0;
    card.m_Para.m_bContinue2Cut = 0;
    doc->m_arrCurves[0]->m_bUsed = 1;
    card.m_bAxisHomed[6] = 0;
    EXPECT_EQ(card.StartCutting(), 0);
    card.WaitForJobSnapshot();
    const std::string path = ruviri::ProgramFolder() + "/temp.krv";
    std::ifstream in(path);
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    // The header line and the records only, without the header keys, and the deleted curve left out.
    EXPECT_EQ(lines.front(), "KRV_Cutting_Curves_File");
    EXPECT_EQ(lines[1], "COMPOUNDCURVE_START");
    EXPECT_EQ(lines.back(), "End");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "COMPOUNDCURVE_START"), 2);
    // What the restore reads back.
    CRuviRIDoc restored;
    CString error;
    ASSERT_TRUE(restored.LoadCuttingCurves(path.c_str(), nullptr, &error)) << error.GetString();
    EXPECT_EQ(restored.m_arrCurves.GetSize(), 2);
}

TEST_F(RunCommands, AStartInTheManualOrderPutsTheUnorderedCurvesAtTheEndOfThePage) {
    ASSERT_NE(doc->m_pCurPage, nullptr);
    // The operator had taken the square and the circle into the manual order, circle first.
    CCurveGroup* page = doc->m_pCurPage;
    CCompoundCurve* punch = doc->m_arrCurves[0];
    CCompoundCurve* square = doc->m_arrCurves[1];
    CCompoundCurve* circle = doc->m_arrCurves[2];
    page->RemoveAll();
    page->m_curves.Add(punch);
    doc->m_listManualOrder.Add(circle);
    doc->m_listManualOrder.Add(square);
    g_iEditMode = 8;
    card.m_bAxisHomed[6] = 0;
    EXPECT_EQ(card.StartCutting(), 0);
    EXPECT_EQ(g_iEditMode.load(), 0);
    EXPECT_EQ(doc->m_listManualOrder.GetSize(), 0);
    ASSERT_EQ(page->GetCount(), 3);
    EXPECT_EQ(page->GetAt(0), punch);
    EXPECT_EQ(page->GetAt(1), circle);
    EXPECT_EQ(page->GetAt(2), square);
    // Without a page the curves only leave the list, and stay in the job.
    doc->m_listManualOrder.Add(square);
    doc->m_pCurPage = nullptr;
    g_iEditMode = 8;
    card.StartCutting();
    doc->m_pCurPage = page;
    EXPECT_EQ(doc->m_listManualOrder.GetSize(), 0);
    EXPECT_EQ(doc->m_arrCurves[1], square);
    EXPECT_EQ(g_iEditMode.load(), 0);
}

TEST_F(RunCommands, F7HomesTheGantryAndF5ThenCutsTheJobFromThere) {
    // The knife's head is homed; X and Y find their switches 100 mm and 50 mm out.
    card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 0;
    sim.SetHomeSwitch(1, 100000.0, 110000.0);
    sim.SetHomeSwitch(2, 50000.0, 60000.0);
    EXPECT_TRUE(app.PreTranslateMessage(Key(VK_F7)));
    card.WaitForHomeAll();
    std::vector<CNewMotionCard::HomeAllWorker> workers;
    for (const auto& r : card.HomeAllWorkerResults()) {
        workers.push_back(r.worker);
        EXPECT_EQ(r.result, 1);
    }
    using W = CNewMotionCard::HomeAllWorker;
    EXPECT_EQ(workers, (std::vector<W>{W::X, W::Y, W::Park}));
    EXPECT_EQ(LogCount(card_test::Text(1297)), 1);
    EXPECT_EQ(g_bHomingAll, 0);
    EXPECT_EQ(sim.ProfilePosition(1), 0.0);
    EXPECT_EQ(sim.ProfilePosition(2), 0.0);
    const double homeX = sim.PhysicalPosition(1);
    EXPECT_GT(homeX, 100000.0);

    EXPECT_TRUE(app.PreTranslateMessage(Key(VK_F5)));
    WaitForTheJob();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(journal.SegmentsWithUserNumber(2).empty());
    EXPECT_NEAR(sim.ProfilePosition(1), kParkX * 1000.0, 1.0);
    EXPECT_NEAR(sim.PhysicalPosition(1), homeX + kParkX * 1000.0, 1.0);
    EXPECT_EQ(card.m_bJobDone.load(), 1);
}

TEST_F(RunCommands, ABottomPanelThatTakesTheCommandsKeepsThemFromTheCard) {
    struct Sink : ICommandSink {
        bool SendCommand(CommandTarget, UINT) override { return true; }
        void CancelOperation() override {}
        void ToggleFullScreen() override {}
    } sink;
    app.SetCommandSink(&sink);
    app.PreTranslateMessage(Key(VK_F5));
    app.SetCommandSink(nullptr);
    EXPECT_FALSE(app.GetCardCommands()->IsJobRunning());
    WaitForTheJob();
    EXPECT_TRUE(journal.segments.empty());
}

// The operator's road by the keys alone, with no bottom panel: F7 homes the machine and F5 cuts the
// job to its end; on the job again F5 starts it, F5 pauses it on the way to the punch (answered
// Yes), F5 resumes it and F12 stops it while the knife cuts the square; a last F5 is taken. The
// journal shows what the direct calls show.
TEST_F(RunCommands, TheKeysHomeStartPauseResumeAndStopTheJob) {
    [[maybe_unused]] const auto cpuStart = run_test::ProcessCpuTime();
    run_test::SetUpForTheHomeAll(card, sim);
    EXPECT_TRUE(app.PreTranslateMessage(Key(VK_F7)));
    card.WaitForHomeAll();
    ASSERT_FALSE(card.HomeAllWorkerResults().empty());
    for (const auto& r : card.HomeAllWorkerResults())
        EXPECT_EQ(r.result, 1);
    for (int axis = 1; axis <= 4; ++axis)
        ASSERT_EQ(card.m_bAxisHomed[axis - 1], 1) << axis;
    const double homedAt[2] = {sim.PhysicalPosition(1), sim.PhysicalPosition(2)};
    sim.ClearJournal();

    // F5: the job to its end.
    EXPECT_TRUE(app.PreTranslateMessage(Key(VK_F5)));
    WaitForTheJob();
    EXPECT_TRUE(boxes.empty());
    ExpectTheJobsJournal();
    EXPECT_NEAR(card.GetAxisPos(4), 85.0, 0.1);
    const std::vector<SegmentEvent> uninterrupted = run_test::SegmentsOfFifo(journal, 0);

    // F5, F5, F5, F12.
    Again(homedAt);
    answers = {IDYES};
    const std::int64_t start = sim.Now();
    constexpr std::int64_t kPauseAt = 1'000'000;
    constexpr std::int64_t kResumeAt = 3'000'000;
    PressAt(start + kPauseAt, VK_F5);
    PressAt(start + kResumeAt, VK_F5);
    // F12 once the knife is in the middle of the square's first line.
    std::int64_t stopAt = -1;
    PressWhen(
        [&stopAt](ruviri::gts::SimCard& card) {
            const bool inTheCut = card.ProfilePosition(3) > run_test::kPassDepthPulses - 0.5 &&
                                  std::abs(card.ProfilePosition(2) - 100000.0) < 0.5 &&
                                  std::abs(card.ProfilePosition(1) - 150000.0) < 20000.0;
            if (inTheCut)
                stopAt = card.Now();
            return inTheCut;
        },
        VK_F12);
    EXPECT_TRUE(app.PreTranslateMessage(Key(VK_F5)));
    WaitForTheJob();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, card_test::Text(677));

    // The pause: from its stop to the resume no segment started and nothing moved (the punch's
    // head has no lift axis to raise).
    const std::int64_t paused = run_test::StopOfTheSystemAfter(journal, start + kPauseAt);
    ASSERT_GE(paused, 0);
    EXPECT_LE(paused, start + kPauseAt + 10'000);
    const std::vector<SegmentEvent> segments = run_test::SegmentsOfFifo(journal, 0);
    for (const auto& s : segments)
        EXPECT_FALSE(s.startTime >= paused && s.startTime <= start + kResumeAt) << "segment " << s.sequence;
    for (short k : {card.m_nAxisProfile[1], card.m_nAxisProfile[2], card.m_nAxisProfile[3]}) {
        const double standing = journal.PositionAt(k, paused + 10'000);
        for (const auto& sample : journal.trajectory[static_cast<std::size_t>(k - 1)])
            if (sample.time >= paused + 10'000 && sample.time <= start + kResumeAt) {
                ASSERT_NEAR(sample.position, standing, 0.5) << "profile " << k << " at " << sample.time;
            }
    }
    EXPECT_TRUE(run_test::SegmentsOfFifo(journal, 1).empty());

    // The segments run are the uninterrupted run's up to the stop, each once.
    ASSERT_LT(segments.size(), uninterrupted.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].sequence, uninterrupted[i].sequence) << i;
        EXPECT_EQ(segments[i].userSegment, uninterrupted[i].userSegment) << i;
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(segments[i].end[a], uninterrupted[i].end[a], 1.0) << i;
    }

    // The stop, with the knife in the square's cut: nothing started after it and nothing parked;
    // the knife stays in the cut, the outputs are off, the run is over.
    ASSERT_GT(stopAt, start + kResumeAt);
    const std::int64_t stopped = run_test::StopOfTheSystemAfter(journal, stopAt);
    ASSERT_GE(stopped, 0);
    EXPECT_LE(stopped, stopAt + 10'000);
    for (const auto& s : segments)
        EXPECT_LT(s.startTime, stopped) << "segment " << s.sequence;
    for (short k : {card.m_nAxisProfile[1], card.m_nAxisProfile[2], card.m_nAxisProfile[3]})
        for (const auto& sample : journal.trajectory[static_cast<std::size_t>(k - 1)])
            if (sample.time > stopped + 10'000) {
                ASSERT_NEAR(sample.position, sim.ProfilePosition(k), 0.5) << "profile " << k;
            }
    EXPECT_FALSE(journal.SegmentsWithUserNumber(2).empty());
    EXPECT_NEAR(sim.ProfilePosition(3), run_test::kPassDepthPulses, 1.0);
    EXPECT_LT(sim.ProfilePosition(1), kParkX * 1000.0 - 1000.0);
    EXPECT_EQ(g_bParkAtOrigin, 0);
    run_test::ExpectWholeJobOutputsOff(sim);
    run_test::ExpectWithinAxisLimits(journal, card);
    run_test::ExpectSpeedsWithinTheParameters(journal, card);
    run_test::ExpectKnifeDownOnlyOnTheCurves(journal, card, {{2, Square()}, {3, Circle()}}, false);
    run_test::ExpectRunEnded(card);
    EXPECT_FALSE(app.GetCardCommands()->IsJobRunning());

    // A last F5 is taken: the knife goes up before X or Y move, and the run ends.
    PrepareCurves();
    boxes.clear();
    sim.ClearJournal();
    EXPECT_TRUE(app.PreTranslateMessage(Key(VK_F5)));
    WaitForTheJob();
    for (const auto& box : boxes)
        ADD_FAILURE() << box.text;
    EXPECT_EQ(LogCount("error - " + card_test::Text(653)), 0);
    const auto& x = journal.trajectory[static_cast<std::size_t>(card.m_nAxisProfile[1] - 1)];
    ASSERT_FALSE(x.empty());
    EXPECT_NEAR(journal.PositionAt(card.m_nAxisProfile[3], x.front().time), 0.0, 0.5);
    run_test::ExpectRunEnded(card);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(run_test::ProcessCpuTime() - cpuStart, std::chrono::seconds(2));
#endif
}

}  // namespace
