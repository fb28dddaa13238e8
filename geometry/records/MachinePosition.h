#pragma once
// The machine's current position, one for the whole process: x and y the table position of the head
// in millimetres, z the lift axis of the active head. The motion card writes it; views only read it.
#include "geometry/math/Point3D.h"

extern CPoint3D g_ptMachinePos;
