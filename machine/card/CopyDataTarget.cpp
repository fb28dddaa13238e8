/*
 * Holds the single shared copy of the plot program's target and state.
 */
#include "machine/card/CopyDataTarget.h"

std::atomic<double> g_dCopyDataTarget[2]{0.0, 0.0};
// Not 0, which would already read as connected and idle.
std::atomic<int> g_nCopyDataState{-1};
