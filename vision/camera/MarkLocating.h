#pragma once
// Small pieces of the camera's mark locating and job correction: two plane geometry helpers,
// the order of mark curves, the sheet's rotation angle and the main view's mark target.
#include <atomic>
#include <functional>

#include "geometry/Dot.h"
#include "geometry/Point3D.h"

class CCompoundCurve;

// The rotation of the sheet on the table in radians, measured by the three-point alignment and
// read by the mark search.
extern std::atomic<double> g_dSheetRotationAngle;

// The main view's mark target: the point the camera heads for and whether the view shows it (as
// a white point of size 20). The camera routines set both and ask the view to repaint through
// the hook, which the view fills in; an empty hook only keeps the values.
extern std::atomic<bool> g_bShowMarkTarget;
void SetMarkTarget(const CPoint3D& point);
CPoint3D GetMarkTarget();
void ShowMarkTarget(bool show);
extern std::function<void()> g_pfnRepaintMarkTarget;

// The point a + t (b - a) with t = ((p - a).(b - a)) / |b - a|^2, in x and y (z 0); a when a and
// b coincide.
CDot FootOfPerpendicular(const CDot& a, const CDot& b, const CDot& p);
// outA and outB at distance d from corner towards a and towards b, in x and y; a leg of length
// 0 leaves its point at the corner.
void LegPointsAtDistance(const CDot& corner, const CDot& a, const CDot& b, double d, CDot& outA, CDot& outB);
// True when the largest x of the first curve's bounding rectangle is smaller than the second's.
bool CompareMarkCurves(CCompoundCurve* first, CCompoundCurve* second);
