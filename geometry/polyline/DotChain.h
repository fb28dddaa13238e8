#pragma once
// Free helpers on chains of CDot points (a chain's holder owns its dots). Only x and y take
// part; a dot made at a computed position has z = 0.
#include <vector>

#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"
#include "geometry/math/Vector2D.h"

// Simplifies the list by one of eight methods: 0 every n-th point, 1 radial distance,
// 2 perpendicular distance repeated n times, 3 Reumann-Witkam, 4 Opheim (tolerance to
// tolerance2), 5 Lang with a look-ahead of n, 6 Douglas-Peucker after a radial-distance pass,
// 7 Douglas-Peucker down to n points. First and last points are always kept; a tolerance or n
// that makes the method pointless leaves the points as they are. True when the list held at
// least two points: it then holds new dots (x, y, 0), the old ones are deleted.
bool SimplifyDots(CDotArray& list, int method, int n, double tolerance, double tolerance2);

// A parallel chain at the distance on the left of each edge (a negative distance: the right),
// corners mitred; closed when the chain's ends are equal. Appends new dots to output.
void OffsetDotChain(const CDotArray& chain, double distance, CDotArray& output);

// The segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) cross properly: touching, collinear and
// end-point contacts do not count.
bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
// Sine of the angle from B - A to D - C; 0 when either is shorter than 1e-5.
double SineBetween(const CDot* a, const CDot* b, const CDot* c, const CDot* d);
// Four points of the cubic Hermite curve from p0 to p1 with tangents t0, t1, at t = 0, 0.1, 0.2
// and 0.3.
std::vector<CPoint3D> HermiteSamples(const CPoint3D& p0, const CPoint3D& p1, const CVector2D& t0,
                                     const CVector2D& t1);
// Appends source[first] ... source[last] to target; returns last.
int AppendDotRange(const CDotArray& source, CDotArray& target, int first, int last);

// The nearest point of segment a-b to (px, py) (the projection clamped to the segment; the
// start for a segment not longer than 1e-5) and its distance.
double NearestOnSegment(double px, double py, const CDot* a, const CDot* b, double& fx, double& fy);
// Perpendicular distance from (px, py) to the infinite line through a and b (to a when they
// coincide).
double DistanceToLine(double px, double py, const CDot* a, const CDot* b);
