#pragma once
// Polyline simplification over two-dimensional points stored as one sequence of doubles
// x0, y0, x1, y1, ... Each routine appends the kept points, in input order, to the output;
// the first and the last point are always kept. Tolerances are distances (not squared).
#include <vector>

namespace simplify {

using Coords = std::vector<double>;

// The first point, every n-th point after it, and the last.
void NthPoint(const Coords& in, int n, Coords& out);
// Drops each point that lies closer than tol to the last kept point.
void RadialDistance(const Coords& in, double tol, Coords& out);
// Drops a point that lies closer than tol to the segment between its neighbours; the point after
// a dropped one is kept, so one pass halves the count at most. Up to 'repeat' passes, stopping
// when a pass drops nothing.
void PerpendicularDistance(const Coords& in, double tol, int repeat, Coords& out);
// Reumann-Witkam: a strip of half width tol along the line through a key and its successor;
// the last point inside the strip becomes the next key.
void ReumannWitkam(const Coords& in, double tol, Coords& out);
// Opheim: as Reumann-Witkam, with the direction taken from the key to the first point at least
// minTol away, and the strip ending maxTol from the key.
void Opheim(const Coords& in, double minTol, double maxTol, Coords& out);
// Lang: from each key, the farthest point within lookAhead points whose intermediate points all
// lie within tol of the segment to it becomes the next key.
void Lang(const Coords& in, double tol, int lookAhead, Coords& out);
// Douglas-Peucker: splits at the point farthest from the segment between the ends while that
// distance exceeds tol.
void DouglasPeucker(const Coords& in, double tol, Coords& out);
// Douglas-Peucker that splits at the farthest point of all segments until count points are kept
// (all points when there are fewer, at least the two ends).
void DouglasPeuckerN(const Coords& in, int count, Coords& out);

}  // namespace simplify

// The single-precision point of the own Douglas-Peucker.
struct FloatPoint {
    float x = 0.0f;
    float y = 0.0f;

    FloatPoint() = default;
    FloatPoint(float px, float py) : x(px), y(py) {}
    FloatPoint operator-(const FloatPoint& p) const { return FloatPoint(x - p.x, y - p.y); }
    FloatPoint operator+(const FloatPoint& p) const { return FloatPoint(x + p.x, y + p.y); }
    float Dot(const FloatPoint& p) const { return x * p.x + y * p.y; }
};
inline FloatPoint operator*(double k, const FloatPoint& p) {
    return FloatPoint(static_cast<float>(k * p.x), static_cast<float>(k * p.y));
}

// One subdivision step on the working points j .. l: marks the farthest point when its squared
// distance exceeds squaredTolerance, and pushes (j, farthest) and then (farthest, l).
void DouglasPeuckerStep(std::vector<std::pair<int, int>>& stack, float squaredTolerance,
                        const std::vector<FloatPoint>& points, int j, int l, std::vector<bool>& keep);
// Vertex reduction against the last kept point, then Douglas-Peucker, in single precision.
// Writes the kept points to out and returns their number.
int SimplifyPolylineFloat(float tol, const FloatPoint* in, int count, std::vector<FloatPoint>& out);
