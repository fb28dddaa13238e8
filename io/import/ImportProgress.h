#pragma once
// The phases of a drawing's import as the progress window names them, and the reading of a
// drawing on a thread of its own while the user-interface thread keeps the window answering.
//
// Each phase starts its fraction at 0 and brings it to 1; the progress window shows the phase's
// name and its number of the phases beside the fraction.
#include <atomic>
#include <functional>
#include <string>

#include "platform/mfc/String.h"
#include "platform/nestkernel/ImpDataFilter.h"

// Where the fraction and the cancel live: the progress bar's value and the progress dialog's cancel
// flag, which the document's display state holds. The document fills them in when it is made; an
// import without them shows no fraction and cannot be cancelled.
struct ImportProgressLinks {
    std::atomic<double>* fraction = nullptr;
    std::atomic<int>* cancel = nullptr;
};
void SetImportProgressLinks(const ImportProgressLinks& links);
// The progress dialog's cancel is set.
bool ImportCancelRequested();

enum class ImportPhase : int {
    kNone = 0,
    kReading,     // the file is read into the drawing's items
    kConverting,  // the items are turned into curves apart from the job
    kHandOver,    // the curves go into the job (duplicates, joins)
    kContours,    // the inner and outer contours, directions, pages and layers
};
inline constexpr int kImportPhaseCount = 4;

// Starts the phase with its fraction at 0; kNone when the import ended (the fraction stays).
void SetImportPhase(ImportPhase phase);
ImportPhase CurrentImportPhase();
// Called each time the steps that change the job look at the cancel, on the import's thread;
// none by default. A test holds a step that takes moments there until it has pressed Cancel, as
// a larger drawing's step would last until the operator's press. Set and cleared only while no
// import runs.
void SetImportCancelCheckHook(std::function<void()> hook);
void RunImportCancelCheckHook();
// In every step until the hand-over took its last look at the cancel: a cancel then leaves the job
// as it was (the steps that change the job give it back). Past that look the import runs to its
// end, which is a matter of moments.
bool ImportCanBeCancelled();
// The hand-over's last look at the cancel is next: from now on the cancel is greyed. Each import
// starts cancellable again.
void CloseImportCancel();
// The fraction of the current phase (0..1); it never goes back within a phase.
void SetImportFraction(double fraction);
// "Reading the drawing (step 1 of 4)" in the program's language, with "cannot be cancelled" in the
// steps that cannot; empty outside an import.
CString ImportPhaseText();

// Set from the start of an import's reading to the end of its conversion: the window then answers
// but greys the commands that change the job.
bool IsImportRunning();
void SetImportRunning(bool running);

// Runs work on a thread of its own while the user-interface thread keeps its events going, and
// shows its progress: fraction(), when given, is read on the user-interface thread every 50 ms.
// True when the work ended. A cancellable work returns false when the operator cancelled first:
// with stop given, stop() tells the work to end and it is waited for, so that what it made goes
// now; without, the work ends on its own and its result is dropped (its captured state must be
// shared, not borrowed). A work that is not cancellable is waited for, and the cancel stays set
// for the caller. Off the user-interface thread, or without an application, the work simply runs.
bool RunWhileWindowAnswers(const std::function<void()>& work, const std::function<double()>& fraction,
                           bool cancellable = true, const std::function<void()>& stop = {});

// Runs work on the user-interface thread and returns once it ran; directly when called there, or
// without an application. The user-interface thread runs it from its event loop, or from
// RunPendingWindowCall while it waits for the worker that asked.
void RunOnWindowThread(const std::function<void()>& work);
// On the user-interface thread: runs the call a worker waits for, if any.
void RunPendingWindowCall();

// The DXF or DWG drawing read as ExtractDxfDwgDrawing reads it, on a thread of its own while the
// window answers, with the reading phase's progress and the busy window shown on the view (none
// for a folder's batch). cancelled is set when the operator cancelled: the result is then empty
// and the reader ends on its own (g_bDwgExtracting stays set until it did).
ZavaDivedevuz::ImpDataPtr ReadDrawingWhileWindowAnswers(const std::string& path, std::string& message,
                                                        bool& cancelled);

// While an import runs: from the start of its reading until its conversion started (Release) or it
// ended early (the destructor then ends the phase, the busy window and the greying).
class ImportWindowScope {
public:
    // postBusy shows (true) and ends (false) the main view's busy window; empty without a view.
    ImportWindowScope(std::function<void(bool)> postBusy, bool showProgress);
    ~ImportWindowScope();
    ImportWindowScope(const ImportWindowScope&) = delete;
    ImportWindowScope& operator=(const ImportWindowScope&) = delete;
    // The conversion's worker owns the rest, and ends the import itself.
    void Release() { m_bReleased = true; }

private:
    std::function<void(bool)> m_postBusy;
    bool m_bShown = false;
    bool m_bReleased = false;
};

// Ends the import: no phase, no greying.
void EndImport();
// A cancelled import's progress goes back to none: its bar does not stand at the step it was
// cancelled in once the job is back as it was.
void ClearImportFraction();

// How far the process has read the drawing: the checking pass over the file, from the operating
// system's position of its open descriptor, then (with two passes) the kernel's parse of the
// checked copy.
class FileReadProgress {
public:
    FileReadProgress(const std::string& path, int passes);
    double Fraction();

private:
    std::string m_path;
    double m_size = 0.0;
    int m_passes = 1;
    double m_fraction = 0.0;
};
