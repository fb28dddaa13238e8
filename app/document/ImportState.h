#pragma once
// The document's state flags that other layers read without a lock, written only here:
// g_bDocOpIdle (no editing operation, page split or drawing conversion runs), g_bDocReady (the
// curves of a freshly read file are prepared), g_bImporting (a file or a traced image is being
// turned into curves) and g_bLoadFinished (a drawing conversion has put its curves into the job).
//
// The end of a drawing conversion is one notice: the flags are set first, then every listener
// is called once, on the user-interface thread. The view and the panels listen to it instead of
// watching the flags.
#include <functional>

#include "geometry/curve/CompoundCurve.h"

// g_bDocOpIdle: 0 from the start of an operation to its end.
void MarkDocOperationRunning();
void MarkDocOperationIdle();

// g_bImporting.
void SetImportingCurves(bool importing);
// Keeps g_bImporting across a job reset (which clears it) that an import makes before its curves
// are all made.
class ImportingFlagKept {
public:
    ImportingFlagKept();
    ~ImportingFlagKept();
    ImportingFlagKept(const ImportingFlagKept&) = delete;
    ImportingFlagKept& operator=(const ImportingFlagKept&) = delete;

private:
    int m_iKept;
};
// What the curves made now are: imported while g_bImporting is set, the job's own otherwise.
RebuildSource CurrentRebuildSource();

// The folder import clears g_bLoadFinished before each file.
void ClearLoadFinished();

// A drawing conversion starts: the view shows its progress instead of the curves, and no other
// operation starts meanwhile.
void BeginDrawingConversion();
// The conversion's curves are prepared (g_bDocReady); the view may draw them again.
void MarkConvertedCurvesReady();

// How a drawing conversion ended.
struct ImportEnd {
    // The conversion ran to its end (or was cancelled at one of its steps) and set
    // g_bLoadFinished; false when it had no drawing to convert.
    bool loaded = false;
};
// The conversion ended: the document is idle again; when it loaded (ran to its end or was
// cancelled at one of its steps), g_bImporting is cleared and g_bLoadFinished set. A conversion
// sets g_bImporting only once it has a drawing to convert, so one without a drawing leaves both
// as they were (an import flag set by another caller stays that caller's). Then the listeners are
// told once. From any thread.
void EndDrawingConversion(ImportEnd end);

using ImportEndListener = std::function<void(const ImportEnd&)>;
// Listeners are called on the user-interface thread (directly, without an application), after
// the flags are set. The id removes the listener; a listener removed before its call is not
// called.
int AddImportEndListener(ImportEndListener listener);
void RemoveImportEndListener(int id);

// A listener for as long as its owner (a window) lives.
class ImportEndSubscription {
public:
    explicit ImportEndSubscription(ImportEndListener listener)
        : m_id(AddImportEndListener(std::move(listener))) {}
    ~ImportEndSubscription() { RemoveImportEndListener(m_id); }
    ImportEndSubscription(const ImportEndSubscription&) = delete;
    ImportEndSubscription& operator=(const ImportEndSubscription&) = delete;

private:
    int m_id;
};
