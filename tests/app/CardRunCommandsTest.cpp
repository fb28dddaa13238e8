// The whole job from the program's side: the document's curves, F5 through the keyboard router to
// the card's run commands, the cutting thread on the simulated card, and F12 to stop it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "app/BasicViewLink.h"
#include "app/CardCommands.h"
#include "app/RuviRIApp.h"
#include "app/RuviRIDoc.h"
#include "base/ProgramFolder.h"
#include "tests/app/AppTestSupport.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using ruviri::gts::Journal;

using run_test::kParkX;
using run_test::kParkY;

// Starts jobs on the simulated card, by key message or by a direct call, and checks what was
// moved, logged or written. The fixture loads a punch line, a square and a circle in that order,
// and the cases rely on it: they reach the curves by index 0 to 2, and the segments of the square
// and the circle carry user numbers 2 and 3. Later key presses are scheduled before F5 is sent;
// the fixture's journal stays empty until WaitForTheJob copies it.
KeyMessage Key(UINT key) {
    KeyMessage msg;
    msg.message = WM_KEYDOWN;
    msg.nVirtKey = key;
    return msg;
}

class RunCommands : public card_test::MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        run_test::SetUpKnife(card);
        run_test::SetUpWholeJobMachine(card, sim);

        DocumentTemplate documentTemplate;
        // The frame is the fixture's own view, which outlives app: members are destroyed in
        // reverse order and view is declared first.
        documentTemplate.createFrame = [this](CRuviRIDoc&) { return &view; };
        ASSERT_TRUE(app.InitInstance(documentTemplate));
        doc = app.GetDocument();
        ASSERT_EQ(card.m_pDoc, doc);
        AddCurve(app_test::MakeCurve({{600, 300}, {650, 300}}), 1,
                 {{CuttingPointStruct::kPunch, 600, 300, 0}, {CuttingPointStruct::kPunch, 650, 300, 0}});
        AddCurve(app_test::MakeRectangle(100, 100, 200, 200), 0, run_test::SquareCuts(100, 100, 100));
        std::vector<std::pair<double, double>> chords;
        CCompoundCurve* circle = new CCompoundCurve;
        // The loop makes 37 vertices, and i % 36 brings the last angle back to 0, so vertex 36
        // equals vertex 0 exactly, at (475, 200), without a rounding gap.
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
        run_test::SetCuttingPoints(*curve, cuts);
        curve->m_job.m_bPrecomputed = 1;
        // Despite their names these fields receive a depth, here the full material thickness.
        curve->m_dSpeed1 = curve->m_dSpeed2 = card.m_Para.m_dMaterialThickness;
        curve->m_iIndex = static_cast<int>(doc->m_arrCurves.GetSize());
        doc->m_arrCurves.Add(curve);
    }
    // The journal is copied after the job has ended, so the checks read a finished record. Cases
    // with a refused start call this too, just to fetch the journal. A failed ASSERT here leaves
    // this helper alone, and the calling test carries on.
    void WaitForTheJob() {
        ASSERT_NE(app.GetCardCommands(), nullptr);
        app.GetCardCommands()->WaitForJob();
        journal = sim.JournalCopy();
    }

    CBasicViewLink view{[] { return CSize(800, 600); }};
    CRuviRIApp app;
    CRuviRIDoc* doc = nullptr;
    Journal journal;
};

TEST_F(RunCommands, F5CutsTheDocumentsJobOnTheMachine) {
    EXPECT_TRUE(app.PreTranslateMessage(Key(VK_F5)));
    WaitForTheJob();
    EXPECT_TRUE(boxes.empty());
    // Within the travel: every sample of X, Y and Z, and no limit stopped anything.
    const double high[] = {card.m_Para.m_dTableSizeX * 1000.0, card.m_Para.m_dTableSizeY * 1000.0, 20000.0};
    // The axes work in 1000 pulses per mm, and trajectory index k belongs to profile k + 1, so 0
    // is X and 2 is Z. Half a pulse of slack is allowed at both ends.
    for (int k = 0; k < 3; ++k)
        for (const auto& sample : journal.trajectory[static_cast<std::size_t>(k)]) {
            ASSERT_GE(sample.position, -0.5);
            ASSERT_LE(sample.position, high[k] + 0.5);
        }
    for (const auto& stop : journal.stops)
        EXPECT_TRUE(stop.cause != ruviri::gts::StopCause::HardwareLimit &&
                    stop.cause != ruviri::gts::StopCause::SoftLimit);
    // The knife below its lift height only while the square (2) or the circle (3) is cut.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const long number : {2L, 3L}) {
        const auto segments = journal.SegmentsWithUserNumber(number);
        ASSERT_FALSE(segments.empty()) << number;
        spans.emplace_back(segments.front().startTime, segments.back().endTime);
    }
    int down = 0;
    for (const auto& sample : journal.trajectory[2]) {
        // A larger Z is lower. The lift height is 13000 pulses, so a sample at 13000.4 still
        // counts as lifted and one at 13001 as down.
        if (sample.position <= 13000.5)
            continue;
        ++down;
        EXPECT_TRUE(std::any_of(spans.begin(), spans.end(), [&](const auto& span) {
            return span.first <= sample.time && sample.time <= span.second;
        })) << sample.time;
    }
    // Without this count the loop would also pass for a knife that never went down.
    EXPECT_GT(down, 0);
    // At the park point at the end.
    EXPECT_NEAR(sim.ProfilePosition(1), kParkX * 1000.0, 1.0);
    EXPECT_NEAR(sim.ProfilePosition(2), kParkY * 1000.0, 1.0);
    EXPECT_NEAR(sim.ProfilePosition(3), 0.0, 1.0);
    EXPECT_EQ(card.m_bJobDone.load(), 1);
    EXPECT_EQ(card.m_hCuttingThread.load(), 0u);
}

TEST_F(RunCommands, F12StopsTheRunningJob) {
    const std::int64_t t0 = sim.Now();
    CRuviRIApp* router = &app;
    // The press is queued on the simulated clock before F5 starts the job, so it is already
    // waiting when the motion begins.
    sim.Schedule(t0 + 1'000'000,
                 [router](ruviri::gts::SimCard&) { router->PreTranslateMessage(Key(VK_F12)); });
    app.PreTranslateMessage(Key(VK_F5));
    WaitForTheJob();
    // Stopped on the way to the punch: nothing was cut, and the gantry did not park.
    EXPECT_TRUE(journal.SegmentsWithUserNumber(2).empty());
    EXPECT_LT(sim.ProfilePosition(1), kParkX * 1000.0 - 1.0);
    // The done flag is set after a stop as well, so it says that the job is over, not that it was
    // completed.
    EXPECT_EQ(card.m_bJobDone.load(), 1);
}

TEST_F(RunCommands, F5PausesTheRunningJobAndF5AgainResumesIt) {
    answers = {IDYES};
    const std::int64_t t0 = sim.Now();
    CRuviRIApp* router = &app;
    sim.Schedule(t0 + 1'000'000,
                 [router](ruviri::gts::SimCard&) { router->PreTranslateMessage(Key(VK_F5)); });
    // The same key starts, pauses and resumes, depending on the state it meets: the pause comes at
    // t0 + 1,000,000 and the resume at t0 + 3,000,000. One answer is scripted, and exactly one box
    // may appear in the whole exchange.
    sim.Schedule(t0 + 3'000'000,
                 [router](ruviri::gts::SimCard&) { router->PreTranslateMessage(Key(VK_F5)); });
    app.PreTranslateMessage(Key(VK_F5));
    WaitForTheJob();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, card_test::Text(677));
    EXPECT_EQ(LogCount(card_test::Text(1287)), 1);
    EXPECT_EQ(LogCount(card_test::Text(1288)), 1);
    // The job went on to its end and parked.
    EXPECT_FALSE(journal.SegmentsWithUserNumber(2).empty());
    EXPECT_NEAR(sim.ProfilePosition(1), kParkX * 1000.0, 1.0);
    EXPECT_NEAR(sim.ProfilePosition(2), kParkY * 1000.0, 1.0);
    EXPECT_EQ(g_bCardPaused[0], 0);
    EXPECT_EQ(card.m_hCuttingThread.load(), 0u);
}

TEST_F(RunCommands, F5OnAnUnhomedMachineIsRefusedAndStartsNothing) {
    // Homed flags count the axes from 0, so index 1 is Y.
    card.m_bAxisHomed[1] = 0;
    app.PreTranslateMessage(Key(VK_F5));
    EXPECT_FALSE(app.GetCardCommands()->IsJobRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, card_test::Text(652));
    WaitForTheJob();
    EXPECT_TRUE(journal.segments.empty());
    EXPECT_TRUE(journal.moves.empty());
}

TEST_F(RunCommands, AStartWritesTheJobSnapshotEvenWhenItIsRefused) {
    card.m_Para.m_bNotSaveMachineFile = 0;
    card.m_Para.m_bContinue2Cut = 0;
    doc->m_arrCurves[0]->m_bUsed = 1;
    // Clearing one axis flag makes StartCutting return 0, so the file must come from the attempt
    // alone.
    card.m_bAxisHomed[6] = 0;
    EXPECT_EQ(card.StartCutting(), 0);
    // The file may be opened only after this wait, as the snapshot can still be in writing when
    // StartCutting returns.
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
    // Mode 8 is the manual ordering mode. The start leaves it even though it is refused: page
    // [punch] and list [circle, square] become page [punch, circle, square], an empty list and
    // mode 0.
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
    // The comparison fixes both the order and the number of results: X, then Y, then the park
    // move, with none for the heads that are already homed.
    EXPECT_EQ(workers, (std::vector<W>{W::X, W::Y, W::Park}));
    EXPECT_EQ(LogCount(card_test::Text(1297)), 1);
    EXPECT_EQ(g_bHomingAll, 0);
    EXPECT_EQ(sim.ProfilePosition(1), 0.0);
    EXPECT_EQ(sim.ProfilePosition(2), 0.0);
    // Homing sets the profile position to 0 while the physical position stays beyond 100000.
    // Keeping homeX lets the later check prove that the park point is measured from the new zero.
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
    // The sink is a local, so the application must let go of its address before the test returns.
    app.SetCommandSink(nullptr);
    EXPECT_FALSE(app.GetCardCommands()->IsJobRunning());
    WaitForTheJob();
    EXPECT_TRUE(journal.segments.empty());
}

}  // namespace
