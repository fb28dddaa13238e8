/*
 * Defines the shared flags, all 0 at start, so each stays off until set.
 */
#include "vision/camera/CameraRunFlags.h"

std::atomic<int> g_bGrabFrames{0};
std::atomic<int> g_bCaptureRun{0};
std::atomic<int> g_bLocatingAbort{0};
std::atomic<int> g_bTwoMarkMode{0};
std::atomic<int> g_iRunStatusFlags[kRunStatusFlagCount]{};
std::atomic<int> g_bJobLoaded{0};
std::atomic<int> g_bAutoStarted{0};
