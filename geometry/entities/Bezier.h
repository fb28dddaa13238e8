#pragma once
// One cubic Bezier segment in the x-y plane with the points last sampled from it:
// B(t) = (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3, P0/P3 the anchors and P1/P2 the
// handles. Evaluated in single precision, as the owners' resampling expects.
#include <vector>

#include "geometry/math/Point3D.h"

class CBezier {
public:
    CPoint3D m_ptAnchor[2];  // [0] start point, [1] end point
    CPoint3D m_ptHandle[2];  // [0] handle of the start, [1] handle of the end
    CPoint3D m_ptCur;        // the point last computed by PointAt; its z is that of every computed point
    std::vector<CPoint3D> m_vecSamples;
    int m_nDragPoint = -1;  // -1 none, 0 start point, 1 start handle, 2 end point, 3 end handle
    bool m_bHidden = false;

    CBezier() = default;
    ~CBezier() = default;

    CPoint3D PointAt(float t);
    // count samples when count is not 0, else the anchor chord divided by the step; at least 2.
    std::vector<CPoint3D>& SamplePoints(std::vector<CPoint3D>& out, float step, int count);
    // Moves both anchors and both handles; the samples are not refreshed.
    void Offset(double dx, double dy);
    // The first sample nearer than the tolerance to (x, y) gives the fraction index / count.
    bool HitSample(double x, double y, double tolerance, float* fraction) const;
};
