#pragma once
// The array layout command's copies and the totals its dialog shows. The dialog (dialogs/) reads
// its entries into ArrayLayoutParams and lets the document make the copies.
#include <cstddef>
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

// The most copies one array makes: each copy is a whole curve held in memory and drawn, and an
// array past this is a slip of the finger (100000 x 100000 would take gigabytes before anything is
// shown).
inline constexpr double kMaxArrayCopies = 100000.0;
// The widest and highest array, in mm: a table can be fed ten times its length, not more.
inline constexpr double kMaxArrayExtent = 1e6;

// Whether the array of copies of curveCount curves fits what the job can hold: at least one
// column and one row, at most kMaxArrayCopies copies and kMaxArrayExtent mm each way.
bool ArrayLayoutFits(const ArrayLayoutParams& p, std::size_t curveCount);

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
