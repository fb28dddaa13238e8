#pragma once
// The free-travel query of the collision-avoiding move of curves.
#include <vector>

class CCompoundCurve;

// How far the curve's working outline (RotatedPath(), turned so that the move points toward -x)
// can travel toward -x, in outline units (mm x 10000): the smaller of its free travel among the
// working outlines of the hit group and among those of the overlap group whose outlines do not
// already meet the curve's. 0 when the curve has no working outline; kNoContactDistance when
// nothing lies in its way. Null curves and curves without a working outline in the groups are
// passed over.
double GetAvailableMoveDistance(const CCompoundCurve* curve, const std::vector<CCompoundCurve*>& hitGroup,
                                const std::vector<CCompoundCurve*>& overlapGroup);
