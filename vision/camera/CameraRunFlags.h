#pragma once
// The process-wide flags of the camera's capture and of the barcode start. Each is one value
// written whole; the capture thread, the cutting runs and the windows poll them without a lock.
#include <atomic>

// Grab frames while set; the capture thread lives while the run flag is set.
extern std::atomic<int> g_bGrabFrames;
extern std::atomic<int> g_bCaptureRun;
// Stops the locating loops of the cutting runs.
extern std::atomic<int> g_bLocatingAbort;
// The ratio dialog asks the capture thread to look for two marks.
extern std::atomic<int> g_bTwoMarkMode;
// Status flags shared with the cutting threads: element 1 is set when the smart search is closed
// without a barcode; element 4 ends the wait of the automatic start after a barcode.
inline constexpr int kRunStatusFlagCount = 8;
extern std::atomic<int> g_iRunStatusFlags[kRunStatusFlagCount];
// The barcode start: the job named by the barcode was loaded; the cut was started automatically.
extern std::atomic<int> g_bJobLoaded;
extern std::atomic<int> g_bAutoStarted;
