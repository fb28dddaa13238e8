// The worker thread entry points on the simulated card: each runs its one operation and answers
// its result; a document operation without a document answers 0; the rows whose workers are not
// built log that their run is not available.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CuttingJobDescription.h"
#include "tests/ui/MainWindowFixture.h"
#include "view/WorkerEntryPoints.h"

namespace {

std::string LogText() {
    std::ifstream in(ruviri::LogFilePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WorkerEntryPoints : public MainWindow {};

TEST_F(WorkerEntryPoints, DocumentWorkersRunTheirOperationOrAnswerZeroWithoutADocument) {
    ShowFrame();
    CNewMotionCard& card = ruviri::InitMachineCard();
    ASSERT_EQ(card.m_pDoc, m_document.get());
    for (int i = 0; i < 3; ++i) {
        CCompoundCurve* curve = SquareCurve(100 + 30 * i, 100, 20, 0);
        curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
        m_document->m_arrSelObjects.Add(curve);
    }
    m_document->m_dOpArg1 = 7.0;
    m_document->m_dOpArg2 = 0.0;
    EXPECT_EQ(MoveSelectionThreadProc(nullptr), 1u);
    EXPECT_NEAR(m_document->m_arrCurves[0]->GetBoundingRect(true).m_dMinX, 107, 1e-9);
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);
    m_document->m_dOpArg1 = 180.0;
    EXPECT_EQ(RotateSelectionThreadProc(nullptr), 1u);
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 2);
    EXPECT_EQ(SaveTempCopyThreadProc(nullptr), 1u);

    const WorkerEntryPoint documentWorkers[] = {
        FinishDragMoveThreadProc, FinishPasteThreadProc,  MoveSelectionThreadProc, RotateSelectionThreadProc,
        ScaleSelectionThreadProc, SaveTempCopyThreadProc, PageFeedThreadProc};
    card.m_pDoc = nullptr;
    const CBox3D before = m_document->m_arrCurves[0]->GetBoundingRect(true);
    for (WorkerEntryPoint entry : documentWorkers)
        EXPECT_EQ(entry(nullptr), 0u);
    EXPECT_NEAR(m_document->m_arrCurves[0]->GetBoundingRect(true).m_dMinX, before.m_dMinX, 1e-9);
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 2);
    card.m_pDoc = m_document.get();
}

TEST_F(WorkerEntryPoints, TheCardCommandRunsThePendingCommand) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    // Command 29 only reports its status line: no motion. The move request and the dialog move
    // run the same pending command.
    for (WorkerEntryPoint entry : {CardCommandThreadProc, RunMoveRequestThreadProc, DialogMoveThreadProc}) {
        card.m_iPendingCommand = 29;
        card.m_bBusy = 1;
        EXPECT_EQ(entry(nullptr), 1u);
        EXPECT_EQ(card.m_bBusy, 0);
    }
    // Nothing stored: the dialog move has nothing to run.
    card.m_iPendingCommand = -1;
    EXPECT_EQ(DialogMoveThreadProc(nullptr), 0u);
}

TEST_F(WorkerEntryPoints, RowsWhoseWorkersAreNotBuiltLogThatAndAnswerZero) {
    const struct {
        const char* name;
        WorkerEntryPoint entry;
    } rows[] = {{"RunStepThreadProc", RunStepThreadProc},
                {"CaptureMoveThreadProc", CaptureMoveThreadProc},
                {"PrepareCurvesThreadProc", PrepareCurvesThreadProc},
                {"DocOperationThreadProc", DocOperationThreadProc},
                {"DocCommand33158ThreadProc", DocCommand33158ThreadProc},
                {"DocCommand33159ThreadProc", DocCommand33159ThreadProc},
                {"TransferAThreadProc", TransferAThreadProc},
                {"TransferBThreadProc", TransferBThreadProc},
                {"DocWriteThreadProc", DocWriteThreadProc},
                {"ImageProcessThreadProc", ImageProcessThreadProc}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.entry(nullptr), 0u);
        EXPECT_NE(LogText().find(WorkerNotAvailableText(row.name)), std::string::npos);
    }
}

// The machine workers' rows reach the card's worker: without a card object they answer 0 and
// log nothing of a missing run; the edge detection's record is the entry's to free either way.
TEST_F(WorkerEntryPoints, MachineWorkerRowsRunTheCardsWorkers) {
    const struct {
        const char* name;
        WorkerEntryPoint entry;
    } rows[] = {{"PaperHeightThreadProc", PaperHeightThreadProc},
                {"PaperLiftThreadProc", PaperLiftThreadProc},
                {"DialogMoveThreadProc", DialogMoveThreadProc},
                {"ToolSettingThreadProc", ToolSettingThreadProc},
                {"MillToolMeasureThreadProc", MillToolMeasureThreadProc},
                {"OffsetTestThreadProc", OffsetTestThreadProc},
                {"TestCut2ThreadProc", TestCut2ThreadProc},
                {"TestCut3ThreadProc", TestCut3ThreadProc},
                {"TestCut4ThreadProc", TestCut4ThreadProc},
                {"PlotThreadProc", PlotThreadProc}};
    CNewMotionCard* card = g_pMotionCard;
    g_pMotionCard = nullptr;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.entry(nullptr), 0u);
        EXPECT_EQ(LogText().find(WorkerNotAvailableText(row.name)), std::string::npos);
    }
    EXPECT_EQ(EdgeDetectionThreadProc(new int[1]{2}), 0u);
    EXPECT_EQ(LogText().find(WorkerNotAvailableText("EdgeDetectionThreadProc")), std::string::npos);
    g_pMotionCard = card;
}

// The page run's entry runs the job its starter passed to it: a job of pages runs its pages,
// and a job of none, or no job, has nothing to cut and says so.
TEST_F(WorkerEntryPoints, ThePageRunRunsTheJobItIsPassed) {
    ShowFrame();
    CNewMotionCard& card = ruviri::InitMachineCard();
    ASSERT_EQ(card.m_pDoc, m_document.get());
    const std::string nothingToCut = GetLangText(665).GetString();
    const std::string allPages = GetLangText(1296).GetString();
    const auto job = [](int pages) {
        auto* description = new CuttingJobDescription;
        description->pageCount = pages;
        description->currentPage = pages > 0 ? 0 : -1;
        return description;
    };
    const struct {
        const char* what;
        CuttingJobDescription* job;
        unsigned result;
        bool ran;
    } cases[] = {
        {"a job of one page", job(1), 1u, true},
        {"a job of no pages", job(0), 0u, false},
        {"no job", nullptr, 0u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(ruviri::LogFilePath());
        m_messages.clear();
        EXPECT_EQ(RunJobOnSheetsThreadProc(c.job), c.result);
        const std::string log = LogText();
        EXPECT_EQ(log.find(allPages) != std::string::npos, c.ran) << log;
        EXPECT_EQ(log.find(nothingToCut) != std::string::npos, !c.ran) << log;
        EXPECT_EQ(m_messages.size(), c.ran ? 0u : 1u);
    }
}

TEST_F(WorkerEntryPoints, HomingEntriesAnswerWhatTheCardsHomingAnswers) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    const auto start = std::chrono::steady_clock::now();
    const unsigned head1 = HomeHead1AxesThreadProc(nullptr);
    EXPECT_EQ(head1, card.HomeHead1Axes() > 0 ? 1u : 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
