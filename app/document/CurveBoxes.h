#pragma once
// The common box of a list of curves, which placing, pasting, rotating and the stations take
// their reference points from.
#include <vector>

#include "geometry/curve/CurveGroup.h"
#include "geometry/math/Box3D.h"

class CCompoundCurve;

// The union of the curves' boxes in list order: each curve's cached box, or with `refresh` one
// computed again. A null curve, or one whose box is not finite (a curve without points), is left
// out, since it would spread the union over the whole plane. False, `box` untouched, when no curve
// is left.
bool UnionOfCurveBoxes(const std::vector<CCompoundCurve*>& curves, bool refresh, CBox3D& box);
bool UnionOfCurveBoxes(const CCompoundCurveArray& curves, bool refresh, CBox3D& box);
