#pragma once
// The motion card object whose parameter set the view controls read (table size, origin corner).
// The process-wide card object is made by the program's start-up, above this library, which points
// this link at it; without a card the controls read a parameter set of defaults.
#include "machine/card/NewMotionCard.h"

namespace ruviri {

void SetViewMotionCard(CNewMotionCard* card);
CNewMotionCard* ViewMotionCard();
// The parameters of the linked card, or of the default set when none is linked.
const MachineParameters& ViewMachineParameters();

}  // namespace ruviri
