#pragma once
// The entry functions of the worker threads of the machine's and the document's long operations.
// Each runs exactly one operation of the process-wide card object g_pMotionCard with its thread
// parameter and returns that operation's result as the thread's exit code (1 done, 0 failed, and
// 0 at once for a document operation while the card holds no document). An entry whose operation
// is not built yet logs that its run is not available and returns 0.
//
// A starter runs one on a thread it owns and joins before it goes (the document's own operations
// on the document's operation worker). The finishes of the view's drag and paste would ask for the
// highest thread priority; raising a thread's priority needs privileges this platform does not
// give an ordinary program, so every worker runs at the normal priority.
#include <string>

using WorkerEntryPoint = unsigned int (*)(void* parameter);

// The machine's operations.
unsigned int RunMoveRequestThreadProc(void* parameter);
unsigned int RunStepThreadProc(void* parameter);
unsigned int HomeXAfterHeadsThreadProc(void* parameter);
unsigned int HomeYAfterHeadsThreadProc(void* parameter);
unsigned int HomeHead1AxesThreadProc(void* parameter);
unsigned int HomeHead2AxesThreadProc(void* parameter);
unsigned int HomeHead3AxesThreadProc(void* parameter);
unsigned int PaperHeightThreadProc(void* parameter);
unsigned int PaperLiftThreadProc(void* parameter);
unsigned int CaptureMoveThreadProc(void* parameter);
unsigned int ToolSettingThreadProc(void* parameter);
unsigned int MillToolMeasureThreadProc(void* parameter);
unsigned int DialogMoveThreadProc(void* parameter);
unsigned int OffsetTestThreadProc(void* parameter);
unsigned int TestCut2ThreadProc(void* parameter);
unsigned int TestCut3ThreadProc(void* parameter);
unsigned int TestCut4ThreadProc(void* parameter);
// The parameter is an owned job (a CuttingJobDescription made with new) that the starter gathered
// on the window thread; the entry hands it to the card's page run and deletes it. Without one the
// run has nothing to cut and says so.
unsigned int RunJobOnSheetsThreadProc(void* parameter);
// The parameter is an owned record whose first int is the detection kind; the entry deletes it
// (as an int array of at least one element, made with new int[n]).
unsigned int EdgeDetectionThreadProc(void* parameter);
unsigned int PlotThreadProc(void* parameter);
unsigned int PageFeedThreadProc(void* parameter);
// The card's pending command (code and target stored with CNewMotionCard::SetPendingCommand).
unsigned int CardCommandThreadProc(void* parameter);

// The document's operations, through the card's document.
unsigned int SaveTempCopyThreadProc(void* parameter);
unsigned int PrepareCurvesThreadProc(void* parameter);
unsigned int DocOperationThreadProc(void* parameter);
unsigned int FinishDragMoveThreadProc(void* parameter);
unsigned int FinishPasteThreadProc(void* parameter);
unsigned int DocCommand33158ThreadProc(void* parameter);
unsigned int DocCommand33159ThreadProc(void* parameter);
unsigned int MoveSelectionThreadProc(void* parameter);
unsigned int RotateSelectionThreadProc(void* parameter);
unsigned int ScaleSelectionThreadProc(void* parameter);
unsigned int TransferAThreadProc(void* parameter);
unsigned int TransferBThreadProc(void* parameter);
unsigned int DocWriteThreadProc(void* parameter);
unsigned int ImageProcessThreadProc(void* parameter);

// The log line of an entry whose run is not available: "<name>: run not available".
std::string WorkerNotAvailableText(const char* entryName);

// The operator's modal message box: the message box type flags (0 OK only, 4 Yes and No) and the
// help context; returns the button that closed it (6 for Yes). It is the foundation's
// AfxMessageBox, which the layers below the views call directly.
int ShowMessageBox(const char* text, unsigned int type, unsigned int helpId);
