#pragma once
// The array layout command's copies and the totals its dialog shows. The dialog (dialogs/) reads
// its entries into ArrayLayoutParams and lets the document make the copies.
#include <vector>

class CCompoundCurve;

struct ArrayLayoutParams {
    double spacingX = 20.0;  // display unit
    double spacingY = 20.0;  // display unit
    int countX = 1;          // columns
    double countY = 1.0;     // rows, used truncated towards zero
    int absolute = 0;        // the spacing is the pitch itself
    int crosswise = 0;       // staggered rows
    double partWidth = 0.0;  // mm, the group box of the first curve
    double partHeight = 0.0;
};

// The totals shown beside the entries, as each entry's handler recomputes them (mm and display
// unit mixed as the entries are).
// After a change of the column count (and of the crosswise check box): the total width.
double LayoutTotalX(const ArrayLayoutParams& p);
// The total height after a change of the row count.
double LayoutTotalYForRows(const ArrayLayoutParams& p);
// The total height after a change of the Y spacing (and of the crosswise check box).
double LayoutTotalYForSpacingY(const ArrayLayoutParams& p);
// The total height after a change of the X spacing: only a staggered layout changes it.
double LayoutTotalYForSpacingX(const ArrayLayoutParams& p, double current);
