#pragma once
// The gate flags of the home-all: the home button clears them, the head workers set them once
// their head is up and homed, and the X and Y workers wait until the machine's set is complete.
// Each is written by one worker and read by polling.
#include <atomic>

#include "machine/card/NewMotionCard.h"

// Head 1's (2's, 3's) lift and rotary axes are homed and the head is up.
extern std::atomic<int> g_bHead1Homed;
extern std::atomic<int> g_bHead2Homed;
extern std::atomic<int> g_bHead3Homed;
// A head worker or an auxiliary homing failed: the waiting X and Y workers give up.
extern std::atomic<int> g_bHomingAbort;
// The auxiliary axis of the printer, tape or geared third-cutter arrangement is homed, and axis 6
// of the S3 arrangement is: the markers that the homings of the mechanisms on the shared profile 4
// set.
inline std::atomic<int>& g_bAuxHomed = g_bAxis8MechanismHomed;
inline std::atomic<int>& g_bS3AuxHomed = g_bSecondHeadHomed;
