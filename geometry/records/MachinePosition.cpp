/*
 * Defines the single position object that the header declares for all users.
 */
#include "geometry/records/MachinePosition.h"

CPoint3D g_ptMachinePos(0.0, 0.0, 0.0);
