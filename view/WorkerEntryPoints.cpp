// The worker entry functions: one operation of g_pMotionCard or of its document each.
#include "view/WorkerEntryPoints.h"

#include <memory>

#include "app/document/RuviRIDoc.h"
#include "base/Log.h"
#include "machine/card/CardDocument.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace {

unsigned int Result(int value) {
    return value > 0 ? 1u : 0u;
}

// A machine operation of the card; 0 when there is no card object.
unsigned int RunCard(int (CNewMotionCard::*operation)()) {
    CNewMotionCard* card = g_pMotionCard;
    return card != nullptr ? Result((card->*operation)()) : 0u;
}

// A document worker: the operation of the card's document on this thread; 0 when the card holds
// no document.
unsigned int RunDocument(int (CRuviRIDoc::*operation)()) {
    CNewMotionCard* card = g_pMotionCard;
    auto* document = card != nullptr ? DocumentOfCard(*card) : nullptr;
    if (document == nullptr)
        return 0;
    (document->*operation)();
    return 1;
}

unsigned int NotAvailable(const char* name) {
    WriteLog(WorkerNotAvailableText(name).c_str());
    return 0;
}

}  // namespace

std::string WorkerNotAvailableText(const char* entryName) {
    return std::string(entryName) + ": run not available";
}

// --- Machine operations -------------------------------------------------------------------------

unsigned int HomeXAfterHeadsThreadProc(void*) {
    return RunCard(&CNewMotionCard::HomeXAfterHeads);
}

unsigned int HomeYAfterHeadsThreadProc(void*) {
    return RunCard(&CNewMotionCard::HomeYAfterHeads);
}

unsigned int HomeHead1AxesThreadProc(void*) {
    return RunCard(&CNewMotionCard::HomeHead1Axes);
}

unsigned int HomeHead2AxesThreadProc(void*) {
    return RunCard(&CNewMotionCard::HomeHead2Axes);
}

unsigned int HomeHead3AxesThreadProc(void*) {
    return RunCard(&CNewMotionCard::HomeHead3Axes);
}

unsigned int RunJobOnSheetsThreadProc(void* parameter) {
    // The job its starter gathered on the window thread: the entry owns it and hands it to the
    // run, which reads no window.
    const std::unique_ptr<CuttingJobDescription> job(static_cast<CuttingJobDescription*>(parameter));
    CNewMotionCard* card = g_pMotionCard;
    if (card == nullptr)
        return 0u;
    // Given straight to the run: a job handed meanwhile by another start stays that start's.
    return Result(job != nullptr ? card->RunJobOnSheets(*job) : card->RunJobOnSheets(nullptr));
}

unsigned int PageFeedThreadProc(void*) {
    // The page split refuses a second start while one runs and answers 0 without a document.
    return RunCard(&CNewMotionCard::SplitPagesTask);
}

unsigned int CardCommandThreadProc(void*) {
    CNewMotionCard* card = g_pMotionCard;
    if (card == nullptr)
        return 0;
    card->RunPendingCommand();
    return 1;
}

// --- Machine workers of the settings dialogs, and those not built yet ---------------------------
// A row whose card worker does not exist yet logs that and answers 0 until it is wired here.

unsigned int RunMoveRequestThreadProc(void* parameter) {
    // The move request is the card's pending command.
    return CardCommandThreadProc(parameter);
}

unsigned int RunStepThreadProc(void*) {
    return NotAvailable("RunStepThreadProc");
}

unsigned int PaperHeightThreadProc(void*) {
    return RunCard(&CNewMotionCard::PaperHeightWorker);
}

unsigned int PaperLiftThreadProc(void*) {
    return RunCard(&CNewMotionCard::PaperLiftWorker);
}

unsigned int CaptureMoveThreadProc(void*) {
    return NotAvailable("CaptureMoveThreadProc");
}

unsigned int ToolSettingThreadProc(void*) {
    CNewMotionCard* card = g_pMotionCard;
    return card != nullptr ? Result(card->ToolSettingWorker({})) : 0u;
}

unsigned int MillToolMeasureThreadProc(void*) {
    return RunCard(&CNewMotionCard::MillToolMeasureWorker);
}

unsigned int DialogMoveThreadProc(void*) {
    return RunCard(&CNewMotionCard::DialogMoveWorker);
}

unsigned int OffsetTestThreadProc(void*) {
    return RunCard(&CNewMotionCard::OffsetTestWorker);
}

unsigned int TestCut2ThreadProc(void*) {
    return RunCard(&CNewMotionCard::TestCut2Worker);
}

unsigned int TestCut3ThreadProc(void*) {
    return RunCard(&CNewMotionCard::TestCut3Worker);
}

unsigned int TestCut4ThreadProc(void*) {
    return RunCard(&CNewMotionCard::TestCut4Worker);
}

unsigned int EdgeDetectionThreadProc(void* parameter) {
    // The record holds the kind of the probe; it is the entry's to free.
    const int* record = static_cast<int*>(parameter);
    const int kind = record != nullptr ? record[0] : 0;
    delete[] record;
    CNewMotionCard* card = g_pMotionCard;
    return card != nullptr ? Result(card->EdgeDetectionWorker(kind)) : 0u;
}

unsigned int PlotThreadProc(void*) {
    return RunCard(&CNewMotionCard::PlotWorker);
}

// --- Document operations ------------------------------------------------------------------------

unsigned int SaveTempCopyThreadProc(void*) {
    CNewMotionCard* card = g_pMotionCard;
    if (card == nullptr || card->m_pDoc == nullptr)
        return 0;
    card->m_pDoc->WriteJobSnapshot();
    return 1;
}

unsigned int FinishDragMoveThreadProc(void*) {
    return RunDocument(&CRuviRIDoc::FinishDragMove);
}

unsigned int FinishPasteThreadProc(void*) {
    return RunDocument(&CRuviRIDoc::PasteClipboard);
}

unsigned int MoveSelectionThreadProc(void*) {
    return RunDocument(&CRuviRIDoc::MoveSelection);
}

unsigned int RotateSelectionThreadProc(void*) {
    return RunDocument(&CRuviRIDoc::RotateSelection);
}

unsigned int ScaleSelectionThreadProc(void*) {
    return RunDocument(&CRuviRIDoc::ScaleSelection);
}

// --- Document operations that are not built yet -------------------------------------------------

unsigned int PrepareCurvesThreadProc(void*) {
    return NotAvailable("PrepareCurvesThreadProc");
}

unsigned int DocOperationThreadProc(void*) {
    return NotAvailable("DocOperationThreadProc");
}

unsigned int DocCommand33158ThreadProc(void*) {
    return NotAvailable("DocCommand33158ThreadProc");
}

unsigned int DocCommand33159ThreadProc(void*) {
    return NotAvailable("DocCommand33159ThreadProc");
}

unsigned int TransferAThreadProc(void*) {
    return NotAvailable("TransferAThreadProc");
}

unsigned int TransferBThreadProc(void*) {
    return NotAvailable("TransferBThreadProc");
}

unsigned int DocWriteThreadProc(void*) {
    return NotAvailable("DocWriteThreadProc");
}

unsigned int ImageProcessThreadProc(void*) {
    return NotAvailable("ImageProcessThreadProc");
}

int ShowMessageBox(const char* text, unsigned int type, unsigned int helpId) {
    return AfxMessageBox(text, type, helpId);
}
