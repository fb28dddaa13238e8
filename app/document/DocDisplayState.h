#pragma once
// The document's state that the main view reads on every frame: the G-code program records with
// their lock, the ready flags of the pages and of freshly read curves, the two progress values of
// long operations, the process-wide display switches and the edit mode. Worker threads write
// these while the user-interface thread draws, so the flags and values are atomics and the
// records are used only under g_csGCodeLock.
#include <atomic>
#include <memory>
#include <vector>

#include "base/SemaphoreLock.h"
#include "geometry/records/PointSegment.h"

// Guards every document's G-code program records; the G-code loader and the view's G-code pass
// take it while they use the records.
extern CSemaphore g_csGCodeLock;

// Cleared by the document while it rebuilds its pages, set again afterwards; 1 at start.
extern std::atomic<int> g_bPagesReady;
// Set when the curves of a freshly read file are prepared, cleared by the real-time display.
// 1 at start: a new, empty job is ready to be drawn.
extern std::atomic<int> g_bDocReady;

// One progress value of the document's long operations (0..1) and its done flag.
struct DocProgress {
    std::atomic<double> m_dValue{0.0};
    std::atomic<int> m_bDone{0};
};
// Entry 0: the DXF export and the nesting run; entry 1: the export of nested results.
extern DocProgress g_dProgress[2];

// Process-wide display switches; the view reads 0 (tool position text), 7 (head tracks), 8 (the
// located mark point), 9 (the snap point) and 12 (the view's timer 1 runs). All 0 at start.
inline constexpr int kDisplayFlagCount = 32;
extern std::atomic<int> g_aiDisplayFlags[kDisplayFlagCount];

// The edit mode of the main view and of the document's edit commands; 0 none.
extern std::atomic<int> g_iEditMode;

// The application's drawing state: 2 after the left panel's start button, 4 while a nesting
// result is shown; 0 at start. The projection draws the document's first or second work
// rectangle in these states.
extern std::atomic<int> g_iDrawState;
// Set while a nesting result is shown and the document's nesting-result list is not empty.
extern std::atomic<int> g_bShowNestResult;

// One G-code program of the document: shown while active, its blocks and a second block list.
// The record owns its blocks; a null entry is skipped by the drawing.
struct GCodeProgramRecord {
    bool m_bActive = true;
    std::vector<std::unique_ptr<PointSegment>> m_vecBlocks;
    std::vector<std::unique_ptr<PointSegment>> m_vecBlocks2;
};
