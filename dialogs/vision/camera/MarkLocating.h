#pragma once
// Small pieces of the camera's mark locating and job correction: two plane geometry helpers,
// the order of mark curves and the sheet's rotation angle; the main view's mark target is the
// view's (view/MarkTarget.h).
#include <atomic>

#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"
#include "view/MarkTarget.h"

class CCompoundCurve;

// The rotation of the sheet on the table in radians, measured by the three-point alignment and
// read by the mark search.
extern std::atomic<double> g_dSheetRotationAngle;

// The point a + t (b - a) with t = ((p - a).(b - a)) / |b - a|^2, in x and y (z 0); a when a and
// b coincide.
CDot FootOfPerpendicular(const CDot& a, const CDot& b, const CDot& p);
// outA and outB at distance d from corner towards a and towards b, in x and y; a leg of length
// 0 leaves its point at the corner.
void LegPointsAtDistance(const CDot& corner, const CDot& a, const CDot& b, double d, CDot& outA, CDot& outB);
// True when the largest x of the first curve's bounding rectangle is smaller than the second's.
bool CompareMarkCurves(CCompoundCurve* first, CCompoundCurve* second);
