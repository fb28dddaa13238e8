#include "geometry/math/MinAreaRectangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MinAreaRectangle {

namespace {

// The crossing of the line through p along u with the line through q along v (u and v
// perpendicular unit vectors, so the system is never singular).
PathPoint2D CrossLines(const PathPoint2D& p, const PathPoint2D& u, const PathPoint2D& q,
                       const PathPoint2D& v) {
    const double det = u.x * (-v.y) - u.y * (-v.x);
    if (det == 0.0) {
        return p;
    }
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double t = (dx * (-v.y) - dy * (-v.x)) / det;
    return PathPoint2D(p.x + t * u.x, p.y + t * u.y);
}

PathPoint2D Perpendicular(const PathPoint2D& d) {
    return PathPoint2D(-d.y, d.x);
}

double Distance(const PathPoint2D& a, const PathPoint2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

PathPoint2D CornerOnFirstSide(const Rectangle& r) {
    return CrossLines(r.first, r.direction, r.opposite, Perpendicular(r.direction));
}

PathPoint2D CornerOnSecondSide(const Rectangle& r) {
    return CrossLines(r.opposite, r.direction, r.first, Perpendicular(r.direction));
}

double Area(const Rectangle& r) {
    const PathPoint2D corner = CornerOnFirstSide(r);
    return Distance(r.first, corner) * Distance(r.opposite, corner);
}

}  // namespace MinAreaRectangle

MinAreaRectangle::Rectangle FindMinAreaRectangle(std::vector<PathPoint2D> points) {
    MinAreaRectangle::Rectangle best;
    if (points.empty()) {
        return best;
    }
    constexpr double kStep = 0.0001;
    constexpr double kEnd = 3.141592;
    // The best rectangle so far starts as the first frame's own rectangle, so that no point set
    // is compared against a fixed size it might exceed.
    double bestArea = std::numeric_limits<double>::infinity();
    for (int step = 0;; ++step) {
        const double angle = step * kStep;
        if (!(angle < kEnd)) {
            break;
        }
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        double minU = std::numeric_limits<double>::infinity();
        double maxU = -minU;
        double minV = minU;
        double maxV = -minU;
        for (const PathPoint2D& p : points) {
            const double u = p.x * c + p.y * s;
            const double v = -p.x * s + p.y * c;
            minU = std::min(minU, u);
            maxU = std::max(maxU, u);
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
        }
        const double area = (maxU - minU) * (maxV - minV);
        if (area < bestArea) {
            bestArea = area;
            best.first = PathPoint2D(minU * c - minV * s, minU * s + minV * c);
            best.opposite = PathPoint2D(maxU * c - maxV * s, maxU * s + maxV * c);
            best.direction = PathPoint2D(c, s);
        }
    }
    return best;
}
