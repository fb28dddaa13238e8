// The arc rule and the linetype table that the document's and the nested sheet's DXF writers
// share.
#include "io/export/DxfExport.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

// Both ends are brought to degrees, put in ascending order, and swapped when the counter-clockwise
// run between them would be the wrong side of the circle. The direction of the sweep is lost on
// purpose: start 90 with sweep -90 gives 0 and 90, which covers the same points.
DxfArcAngles DxfArcRule(double startAngle, double sweepAngle) {
    double A = startAngle * 180.0 / kPi;
    if (A < 0.0) {
        A += 360.0;
    }
    // Only a negative end is lifted, by one turn. An end past 360 stays as it is, so start 350
    // with sweep 20 gives 350 and 370, still 20 degrees apart.
    double B = (startAngle + sweepAngle) * 180.0 / kPi;
    if (B < 0.0) {
        B += 360.0;
    }
    DxfArcAngles out;
    out.a1 = std::min(A, B);
    out.a2 = std::max(A, B);
    const double span = std::fabs(out.a1 - out.a2);
    // The span and the sweep must lie on the same side of a half turn. Start -10 with sweep 20
    // gives 350 and 10, sorted to 10 and 350: a span of 340 for a short arc, so they are swapped
    // and the arc runs from 350 through 0 to 10.
    if ((span > 180.0 && std::fabs(sweepAngle) < kPi) || (span < 180.0 && std::fabs(sweepAngle) > kPi)) {
        std::swap(out.a1, out.a2);
    }
    // Start 0 with sweep 360 ends here as 0 and 360. The tolerance absorbs the rounding of the
    // conversion from radians.
    out.circle = std::fabs(std::fabs(out.a1 - out.a2) - 360.0) < 1e-5;
    return out;
}

const std::vector<DxfLinetype>& DxfLinetypes() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The nested sheet's writer declares its linetype table by this list's size, so a new entry
    // changes that number too. An empty pattern has no dashes.
    static const std::vector<DxfLinetype> table = {
        {"BYBLOCK", "", {}},
        {"BYLAYER", "", {}},
        {"CONTINUOUS", "Solid line", {}},
        {"ACAD_ISO02W100", "ISO dash __ __ __ __ __ __ __ __ __ __ __ __ __", {12.0, -3.0}},
        {"ACAD_ISO03W100", "ISO dash space __    __    __    __    __    __", {12.0, -18.0}},
        {"ACAD_ISO04W100", "ISO long-dash dot ____ . ____ . ____ . ____ . _", {24.0, -3.0, 0.0, -3.0}},
        {"ACAD_ISO05W100",
         "ISO long-dash double-dot ____ .. ____ .. ____ . ",
         {24.0, -3.0, 0.0, -3.0, 0.0, -3.0}},
        {"BORDER", "Border __ __ . __ __ . __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0.0, -0.25}},
        {"BORDER2",
         "Border (.5x) __.__.__.__.__.__.__.__.__.__.__.",
         {0.25, -0.125, 0.25, -0.125, 0.0, -0.125}},
        {"BORDERX2", "Border (2x) ____  ____  .  ____  ____  .  ___", {1.0, -0.5, 1.0, -0.5, 0.0, -0.5}},
        {"CENTER", "Center ____ _ ____ _ ____ _ ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
        {"CENTER2", "Center (.5x) ___ _ ___ _ ___ _ ___ _ ___ _ ___", {0.75, -0.125, 0.125, -0.125}},
        {"CENTERX2", "Center (2x) ________  __  ________  __  _____", {2.5, -0.5, 0.5, -0.5}},
        {"DASHDOT", "Dash dot __ . __ . __ . __ . __ . __ . __ . __", {0.5, -0.25, 0.0, -0.25}},
        {"DASHDOT2", "Dash dot (.5x) _._._._._._._._._._._._._._._.", {0.25, -0.125, 0.0, -0.125}},
        {"DASHDOTX2", "Dash dot (2x) ____  .  ____  .  ____  .  ___", {1.0, -0.5, 0.0, -0.5}},
        {"DASHED", "Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", {0.5, -0.25}},
        {"DASHED2", "Dashed (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", {0.25, -0.125}},
        {"DASHEDX2", "Dashed (2x) ____  ____  ____  ____  ____  ___", {1.0, -0.5}},
        {"DIVIDE", "Divide ____ . . ____ . . ____ . . ____ . . ____", {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
        {"DIVIDE2",
         "Divide (.5x) __..__..__..__..__..__..__..__.._",
         {0.25, -0.125, 0.0, -0.125, 0.0, -0.125}},
        {"DIVIDEX2", "Divide (2x) ________  .  .  ________  .  .  _", {1.0, -0.5, 0.0, -0.5, 0.0, -0.5}},
        {"DOT", "Dot . . . . . . . . . . . . . . . . . . . . . . . .", {0.0, -0.25}},
        {"DOT2", "Dot (.5x) ........................................", {0.0, -0.125}},
        {"DOTX2", "Dot (2x) .  .  .  .  .  .  .  .  .  .  .  .  .  .", {0.0, -0.5}},
    };
    return table;
}
