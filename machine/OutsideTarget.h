#pragma once
// What an outside program hands the running instance in a data block: a target position for the
// motion card (mm) and a state that the scribing settings' watcher polls (it acts on 0, 1 and -1).
#include <atomic>

extern std::atomic<double> g_dOutsideTargetX;
extern std::atomic<double> g_dOutsideTargetY;
extern std::atomic<int> g_iOutsideTargetState;
