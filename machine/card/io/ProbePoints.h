#pragma once
// The point arithmetic of the distance sensor's probes, and the text a failed first probe shows.
#include <cmath>

#include "geometry/math/Point3D.h"

namespace probe_points {

// The failure text of a probe that finds no edge, as the operator has always seen it.
inline constexpr const char* kFirstProbeFailed = "Fail！";

inline CPoint3D Plus(const CPoint3D& a, double dx, double dy) {
    return CPoint3D(a.m_dX + dx, a.m_dY + dy, 0.0);
}

inline CPoint3D Along(const CPoint3D& a, const CPoint3D& direction, double length) {
    return Plus(a, direction.m_dX * length, direction.m_dY * length);
}

// The unit vector from a to b; zero for coincident points.
inline CPoint3D UnitFrom(const CPoint3D& a, const CPoint3D& b) {
    const double dx = b.m_dX - a.m_dX;
    const double dy = b.m_dY - a.m_dY;
    const double length = std::hypot(dx, dy);
    if (length <= 0.0)
        return CPoint3D(0.0, 0.0, 0.0);
    return CPoint3D(dx / length, dy / length, 0.0);
}

}  // namespace probe_points
