#pragma once
// Shared pieces of the DXF writers of the document and of a nested sheet.
#include <string>
#include <vector>

// How an arc item (start and signed sweep in radians) is written: the counter-clockwise arc
// from a1 to a2 degrees that covers the item's points, or a circle when it closes on itself.
struct DxfArcAngles {
    bool circle = false;
    double a1 = 0.0;
    double a2 = 0.0;
};
DxfArcAngles DxfArcRule(double startAngle, double sweepAngle);

// The 25 linetypes the writers declare, with their standard descriptions and dash patterns
// (drawing units; a negative length is a gap, 0 a dot).
struct DxfLinetype {
    const char* name;
    const char* description;
    std::vector<double> pattern;
};
const std::vector<DxfLinetype>& DxfLinetypes();
