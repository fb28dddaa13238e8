#pragma once
// One pick of the code-teeth tool: the point on the curve where a row of teeth starts.
#include "geometry/math/Dot.h"

struct CodeTeethPick {
    // Index of the vertex that ends the segment holding the point (a pick on vertex i: i + 1).
    int segmentIndex = 0;
    CDot point;
};
