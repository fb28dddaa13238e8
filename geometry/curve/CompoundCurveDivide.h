#pragma once
// The division of a compound curve by a line the operator draws across it.
#include <vector>

class CCompoundCurve;
class CPolyline;

// Cuts the curve along every edge of the line. A closed curve falls into the closed areas the line
// separates; an open curve into the stretches between the places where the line crosses it. The
// pieces are new curves (the caller owns them) with the curve's cutter and cutting settings, in
// straight segments, each closed piece turning the way the curve turns and each open piece running
// the way the curve runs, in order along it. False, and no piece, when the line does not divide the
// curve: it misses it, only touches it, or ends inside it without crossing it.
bool DivideByPolyline(const CCompoundCurve& curve, const CPolyline& line,
                      std::vector<CCompoundCurve*>& parts);
