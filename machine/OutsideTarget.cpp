/*
 * Defines three separate process-wide atomics, each starting at zero.
 */
#include "machine/OutsideTarget.h"

std::atomic<double> g_dOutsideTargetX{0.0};
std::atomic<double> g_dOutsideTargetY{0.0};
std::atomic<int> g_iOutsideTargetState{0};
