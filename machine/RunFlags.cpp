/*
 * Defines the process-wide run flags as atomics, so threads can read and write each one without a
 * lock. Each is atomic only by itself: several flags set in a row can be seen half changed.
 */
#include "machine/RunFlags.h"

std::atomic<int> g_iRunFlags[kRunFlagCount]{};
std::atomic<int> g_bCardBusy{0};
std::atomic<int> g_iCurrentHead{0};
std::atomic<int> g_bModbusConnected{0};
std::atomic<int> g_bBypassExtModule{0};
std::atomic<ruviri::win::ThreadId> g_dwCutThreadId[2]{};
std::atomic<int> g_bRunFinished[2]{};
std::atomic<int> g_bPanelPauseMode{0};
std::atomic<int> g_bStoppedByNo{0};
std::atomic<ruviri::win::ThreadId> g_dwManualThreadId{0};
std::atomic<int> g_bSecondCardRun{0};
std::atomic<int> g_bBufferedIoRun{0};
std::atomic<int> g_iRunDisplayState{0};
std::atomic<int> g_bFineJog{0};
std::atomic<int> g_bPageCutting{0};
std::atomic<int> g_bHomingAll{0};
