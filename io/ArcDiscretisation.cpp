/*
 * Turns an arc into points in two stages: DiscretizeArc derives radius, start angle, sweep and
 * point count, and GenerateArcPoints places the points. Both map the input into the arc's plane
 * first, so the angle and distance helpers, which look at X and Y alone, serve all planes. Points
 * are mapped back to machine axes as they are stored.
 */
#include "io/ArcDiscretisation.h"

#include <cmath>

#include "base/NumberLimits.h"
#include "geometry/records/PointSegment.h"

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// The arc's plane as a right-handed frame (u, v, w) over the axes x = 0, y = 1, z = 2: the
// G-code plane's two axes and its normal.
struct PlaneFrame {
    int u;
    int v;
    int w;
};

PlaneFrame FrameOf(int plane) {
    const GCodePlaneAxes axes = GCodePlaneAxesOf(plane);
    return {axes.first, axes.second, axes.normal};
}

double Axis(const CPoint3D& p, int axis) {
    return GCodeAxisValue(p, axis);
}

// The point with its coordinates in the frame: u as x, v as y, w as z.
CPoint3D ToFrame(const CPoint3D& p, const PlaneFrame& frame) {
    CPoint3D q;
    q.SetXYZ(Axis(p, frame.u), Axis(p, frame.v), Axis(p, frame.w));
    return q;
}

// Inverse of ToFrame. The three axes must be a permutation of 0, 1 and 2, or an element of xyz
// would be read unset.
CPoint3D FromFrame(double u, double v, double w, const PlaneFrame& frame) {
    double xyz[3];
    xyz[frame.u] = u;
    xyz[frame.v] = v;
    xyz[frame.w] = w;
    CPoint3D p;
    p.SetXYZ(xyz[0], xyz[1], xyz[2]);
    return p;
}

double PlaneDistance(const CPoint3D& a, const CPoint3D& b) {
    return std::hypot(a.m_dX - b.m_dX, a.m_dY - b.m_dY);
}

int LimitPointCount(double count) {
    // Clamped while still a double, because converting a value outside the int range is undefined.
    const int n = ruviri::io::ClampToInt(count);
    if (n < 1)
        return 1;
    return n > kMaxArcPoints ? kMaxArcPoints : n;
}

}  // namespace

double GetArcAngle(CPoint3D centre, CPoint3D p) {
    double angle = std::atan2(p.m_dY - centre.m_dY, p.m_dX - centre.m_dX);
    if (angle < 0.0)
        angle += kTwoPi;
    return angle;
}

// Both angles are expected in [0, 2pi). Counter-clockwise from 3pi/2 to pi/2 passes zero: 2pi -
// 3pi/2 + pi/2 = pi.
double GetArcSweep(double a, double b, bool clockwise) {
    if (a == b)
        return kTwoPi;
    if (b == 0.0)
        b = kTwoPi;
    if (!clockwise && a > b)
        return kTwoPi - a + b;
    if (clockwise && a < b)
        return kTwoPi - b + a;
    return std::fabs(b - a);
}

std::vector<CPoint3D> DiscretizeArc(int plane, CPoint3D start, CPoint3D end, CPoint3D centre, bool clockwise,
                                    double radius, double fallback, double step, bool angleMode) {
    const PlaneFrame frame = FrameOf(plane);
    const CPoint3D s = ToFrame(start, frame);
    const CPoint3D e = ToFrame(end, frame);
    const CPoint3D c = ToFrame(centre, frame);
    // The reader measures a missing radius in X and Y; outside that plane it is measured again.
    if (radius == 0.0 || frame.w != 2)
        radius = PlaneDistance(s, c);
    const double a0 = GetArcAngle(c, s);
    const double a1 = GetArcAngle(c, e);
    const double sweep = GetArcSweep(a0, a1, clockwise);
    const double length = sweep * radius;
    double count;
    if (angleMode && step > 0.0) {
        // Truncation makes the real step at least the requested one: a quarter turn at 25 degrees
        // gives 3.6, so 3 pieces of 30 degrees.
        count = sweep / (M_PI * step / 180.0);
        if (count < 1.0)
            count = 1.0;
        count = std::trunc(count);
    } else {
        double chord = step;
        if (chord <= 0.0 && fallback > 0.0)
            chord = fallback;
        // Without a usable chord the arc becomes its end point alone.
        count = chord > 0.0 ? std::ceil(length / chord) : 1.0;
    }
    // The unmapped points are passed on, since GenerateArcPoints does its own mapping; a0 is
    // already an angle in the plane.
    return GenerateArcPoints(plane, start, end, centre, clockwise, radius, a0, sweep, LimitPointCount(count));
}

std::vector<CPoint3D> GenerateArcPoints(int plane, CPoint3D start, CPoint3D end, CPoint3D centre,
                                        bool clockwise, double r, double a0, double sweep, int n) {
    const PlaneFrame frame = FrameOf(plane);
    const CPoint3D s = ToFrame(start, frame);
    const CPoint3D e = ToFrame(end, frame);
    const CPoint3D c = ToFrame(centre, frame);
    if (n < 1)
        n = 1;
    if (n > kMaxArcPoints)
        n = kMaxArcPoints;
    if (r == 0.0)
        r = PlaneDistance(s, c);
    // Divided by n, not n - 1, because the step to the end point is one of the n equal steps.
    const double dw = (e.m_dZ - s.m_dZ) / n;
    double w = s.m_dZ;
    std::vector<CPoint3D> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i < n; ++i) {
        const double t = i * sweep / n;
        double angle = clockwise ? a0 - t : a0 + t;
        if (angle >= kTwoPi)
            angle -= kTwoPi;
        w += dw;
        points.push_back(FromFrame(c.m_dX + r * std::cos(angle), c.m_dY + r * std::sin(angle), w, frame));
    }
    // Taken from the input rather than computed, so rounding, or an end that is off the radius,
    // leaves no gap to the next move.
    CPoint3D last;
    last.SetXYZ(end.m_dX, end.m_dY, end.m_dZ);
    points.push_back(last);
    return points;
}
