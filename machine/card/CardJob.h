#pragma once
// The run flags of a cutting job's steps that live beside the program-wide run state.
#include <atomic>
#include <cstdint>

#include "machine/card/RunFlags.h"
#include "platform/mfc/String.h"

// Trace the job's outline instead of cutting it: set by the bottom panel's outline command,
// cleared by the extents step once it traced the frame.
inline std::atomic<int>& g_bFrameTraceRequest = g_iRunFlags[16];
// A run ended by the operator still parks, at the origin.
extern std::atomic<int> g_bParkAtOrigin;
// The job reset leaves the curves' state values as they are.
extern std::atomic<int> g_bKeepCurveState;

// The text of a run refused because the current page holds no curves.
inline constexpr int kTextNoCurves = 665;
// The text of a run or machine command refused while the emergency stop is active.
inline constexpr int kTextBlocked = 1247;

// Shows the language text in a system-modal message box and writes it to the log after "error - ".
void ShowAndLogRunError(int text);
// The same for a text already filled in.
void ShowAndLogRunError(const CString& text);
// The time in seconds, as a job's start and end times are kept: the calendar's, moving with the
// clock the card runs on (the simulated card's own in tests).
std::int64_t JobClockSeconds();
// The same clock in milliseconds: the pauses of a job are timed with it.
std::int64_t JobClockMs();
