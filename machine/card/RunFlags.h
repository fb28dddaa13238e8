#pragma once
// The program-wide run state that the card's wait loops poll without a lock: one store of
// atomic integers, with the names the motion routines use for its elements.
#include <atomic>
#include <cstddef>

#include "platform/win/Thread.h"
#include "platform/win/ThreadMessages.h"

class CNewMotionCard;
struct CuttingJobDescription;

inline constexpr std::size_t kRunFlagCount = 32;

// Element 0/1: coordinate system 1/2 runs; 2/3: it is paused; 4: the job was stopped (every wait
// loop of a run or search ends); 5: the coordinate system may start before the stream is
// flushed; 13: try-out run; 16: trace the outline instead of cutting.
extern std::atomic<int> g_iRunFlags[kRunFlagCount];

// g_bCardRunning[c] and g_bCardPaused[c] for card index c = 0 or 1.
inline std::atomic<int>* const g_bCardRunning = &g_iRunFlags[0];
inline std::atomic<int>* const g_bCardPaused = &g_iRunFlags[2];
inline std::atomic<int>& g_bStopRequest = g_iRunFlags[4];
inline std::atomic<int>& g_bEarlyCrdStart = g_iRunFlags[5];
// The control panel's try-out button runs the job with every tool raised above the material; the
// cutting run clears it at its end.
inline std::atomic<int>& g_bTryoutRun = g_iRunFlags[13];

// A motion command of the card runs somewhere in the program.
extern std::atomic<int> g_bCardBusy;
// The head that the program's current settings work with (0 to 4).
extern std::atomic<int> g_iCurrentHead;
// The outputs that the extended module would carry go to the card instead.
extern std::atomic<int> g_bBypassExtModule;
// The Modbus I/O device is connected (set by the Modbus settings).
extern std::atomic<int> g_bModbusConnected;

// The cutting thread of each coordinate system (the second is the second worker); 0 while none runs.
extern std::atomic<ruviri::win::ThreadId> g_dwCutThreadId[2];
// The cutting thread itself per coordinate system, made and joined by the job start on the
// user-interface thread only. A thread whose body has returned counts as no thread; the next start
// joins it before it makes a new one.
extern ruviri::win::Thread g_hCutThread[2];

// Per card: set (1) when the cutting thread's work ended or was stopped.
extern std::atomic<int> g_bRunFinished[2];
// A pause is handed to the main window instead of being carried out on the machine.
extern std::atomic<int> g_bPanelPauseMode;
// 1 when the operator answered No to the pause question of the last stop, else 0.
extern std::atomic<int> g_bStoppedByNo;
// The thread of a manual operation (homing, jog) that runs in its own thread; 0 none.
extern std::atomic<ruviri::win::ThreadId> g_dwManualThreadId;
// The run drives the second card.
extern std::atomic<int> g_bSecondCardRun;
// The cutting thread runs the buffered-I/O run instead of the cutting run.
extern std::atomic<int> g_bBufferedIoRun;
// The display state of the run: 0 idle, 1 running, 2 paused.
extern std::atomic<int> g_iRunDisplayState;
// Set while the head alignment dialog is open: the jog takes its fine speeds.
extern std::atomic<int> g_bFineJog;
// Set while a tool-setting or head positioning window jogs the lift axis with the up and down
// arrows: the application's arrow-key jog then leaves those two keys alone.
extern std::atomic<int> g_bLiftAxisKeyJog;
// Set while the page run sends a head's curves.
extern std::atomic<int> g_bPageCutting;
// Set while the home-all workers home the machine.
extern std::atomic<int> g_bHomingAll;
// Set by the card's close while a page run holds the card, until the run has returned: the run's
// waits for the window thread, which the close keeps busy, end, and the run stops. Unlike the
// stop request, no start of a run clears it.
extern std::atomic<int> g_bCardClosing;

// The cutting thread's procedure: the buffered-I/O run when its flag is set, else the cutting
// run, both on the one card object with card 1. Returns what the run returns.
unsigned long CuttingThreadProc(void* parameter);
// The same procedure on the card object that starts the thread.
unsigned long CuttingThreadProc(CNewMotionCard& card, void* parameter);
// The same procedure on the job its start gave the thread.
unsigned long CuttingThreadProc(CNewMotionCard& card, void* parameter, const CuttingJobDescription& job);
