#pragma once
// Small geometric routines beside the document commands: the simplification of a closed point
// loop, the re-start of a closed polyline at a reference start, the polyline of a dot chain, and
// the ordering and spacing predicates on compound curves. They keep no state.
#include "geometry/math/Dot.h"

class CCompoundCurve;
class CPolyline;

// A closed loop of dots that the list owns, its last dot repeating the first: drops a last dot
// within t of the first, starts the loop at the first dot that is not collinear (within t) with
// its neighbours, drops the in-line dots and closes it again with a copy of its first dot. A loop
// whose dots all lie on one line becomes its two farthest dots and the first of them again.
// Dots that leave the loop are deleted.
void SimplifyClosedLoop(CDotArray& loop, double t);

// Re-starts the closed polyline's vertex list (last vertex equal to the first) at the point
// nearest to the first reference dot: at a vertex with a matching corner when the reference
// starts at a corner, else at a new vertex on the nearest edge. The reference needs two dots.
void RealignLoopStart(const CDotArray& reference, CPolyline& polyline, double unused);

// The dots (not taken over) as the polyline's vertices: a chain of at least four dots whose last
// equals its first is closed and starts at its second dot; else all dots, open. Vertices closer
// than 0.00001 mm to the one kept before them are dropped.
void BuildPolylineFromDots(const CDotArray& dots, CPolyline& polyline);

// The curve's vertices as a new polyline (the caller owns it), turned counter-clockwise or
// clockwise: the boundaries that the tool-path builders take.
CPolyline* OrientedCurvePolyline(const CCompoundCurve& curve, bool counterClockwise);

// Ordering predicates for std::sort on the curves' cached boxes.
bool CompareCurveLeft(const CCompoundCurve* a, const CCompoundCurve* b);
// Rows from low y to high y (centres within 0.5 mm in y form one row), left to right in a row.
bool CompareCurveRowMajor(const CCompoundCurve* a, const CCompoundCurve* b);
// Columns from low x to high x (centres within 0.5 mm in x), bottom to top in a column.
bool CompareCurveColumnMajor(const CCompoundCurve* a, const CCompoundCurve* b);

// Shapes laid side by side: the centre distance equals the mean width within t.
bool IsSpacedByMeanWidth(const CCompoundCurve* a, const CCompoundCurve* b, double t);
// Every pair of neighbours in list order is so spaced; false for fewer than two curves.
template <class CurveList>
bool IsEvenlySpacedRow(const CurveList& curves, double t) {
    if (curves.size() < 2) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < curves.size(); ++i) {
        if (!IsSpacedByMeanWidth(curves[i], curves[i + 1], t)) {
            return false;
        }
    }
    return true;
}
