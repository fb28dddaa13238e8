#pragma once
// Splits the circular arc of a motion block into points, at a fixed angle step or at a
// maximum chord length. Angles are radians.
//
// Plane 0 (XY) arcs are computed in X and Y with Z moving linearly (a helix piece). Arcs of
// plane 1 (G18, the Z-X plane) and plane 2 (G19, the Y-Z plane) are computed the same way in
// their own plane, (Z, X) and (Y, Z) respectively, with the remaining axis moving linearly.
#include <vector>

#include "geometry/math/Point3D.h"

// Direction of p seen from the centre, in [0, 2pi).
double GetArcAngle(CPoint3D centre, CPoint3D p);
// The angle swept from a to b in the given direction, in (0, 2pi]; equal angles give a full turn.
double GetArcSweep(double a, double b, bool clockwise);

// The points that follow the start along the arc, the exact end point last. In angle mode
// with step > 0 the step is in degrees; otherwise the step is a chord length, and a step of 0
// or less takes the fallback. A radius of exactly 0 is measured from the start to the centre.
std::vector<CPoint3D> DiscretizeArc(int plane, CPoint3D start, CPoint3D end, CPoint3D centre, bool clockwise,
                                    double radius, double fallback, double step, bool angleMode);
// n points: n - 1 inside the arc from a0 over the sweep (a0 measured in the arc's plane), then
// the exact end point.
std::vector<CPoint3D> GenerateArcPoints(int plane, CPoint3D start, CPoint3D end, CPoint3D centre,
                                        bool clockwise, double r, double a0, double sweep, int n);

// The most points one arc is split into; only absurd steps or radii read from a file reach it.
inline constexpr int kMaxArcPoints = 1 << 20;
