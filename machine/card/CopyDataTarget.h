#pragma once
// What an outside program (the plot program) hands the running instance in a data block: a
// target position for the motion card (X, Y in mm) and its link state, which the scribing
// settings' watcher polls (0 connected and idle, 1 connected and working, -1 not connected).
#include <atomic>

extern std::atomic<double> g_dCopyDataTarget[2];
// -1 until the outside program reports.
extern std::atomic<int> g_nCopyDataState;
