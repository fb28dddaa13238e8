#pragma once
// Building and measuring partition polygons in tests.
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "partition/TPPLPartition.h"

namespace partition_test {

inline TPPLPoly Poly(std::initializer_list<PartitionPoint> points, bool hole = false) {
    TPPLPoly poly;
    poly.Allocate(static_cast<int32_t>(points.size()));
    int32_t i = 0;
    for (const PartitionPoint& p : points)
        poly.At(i++) = p;
    poly.SetHoleFlag(hole);
    return poly;
}

inline TPPLPoly Hole(std::initializer_list<PartitionPoint> points) {
    return Poly(points, true);
}

// Shapes several suites use: a 4 by 4 square, a clockwise 2 by 2 hole in its middle, and a one-point
// polygon to put in a list before a call, to see that the call keeps it.
inline const TPPLPoly kSquare4 = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
inline const TPPLPoly kHoleCw = Hole({{1, 1}, {1, 3}, {3, 3}, {3, 1}});
inline const TPPLPoly kMarker = Poly({{7, 7}});

inline std::vector<PartitionPoint> Points(const TPPLPoly& poly) {
    return std::vector<PartitionPoint>(poly.PointData(), poly.PointData() + poly.GetCount());
}

inline double SignedArea(const TPPLPoly& poly) {
    double sum = 0.0;
    const int32_t n = poly.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const PartitionPoint& p = poly.At(i);
        const PartitionPoint& q = poly.At((i + 1) % n);
        sum += p.x * q.y - p.y * q.x;
    }
    return sum / 2.0;
}

inline double SignedArea(const TPPLPolyList& polys) {
    double sum = 0.0;
    for (const TPPLPoly& poly : polys)
        sum += SignedArea(poly);
    return sum;
}

inline double Perimeter(const TPPLPoly& poly) {
    double sum = 0.0;
    const int32_t n = poly.GetCount();
    for (int32_t i = 0; i < n; ++i)
        sum += TPPLPartition::PointDistance(poly.At(i), poly.At((i + 1) % n));
    return sum;
}

// Whether no corner turns right; collinear corners are allowed.
inline bool IsConvex(const TPPLPoly& poly) {
    const int32_t n = poly.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        if (TPPLPartition::IsRightTurn(poly.At((i + n - 1) % n), poly.At(i), poly.At((i + 1) % n)))
            return false;
    }
    return true;
}

// Whether both chains between the highest and the lowest point run strictly downward.
inline bool IsYMonotone(const TPPLPoly& poly) {
    const int32_t n = poly.GetCount();
    int32_t top = 0;
    int32_t bottom = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (TPPLPartition::IsBelow(poly.At(i), poly.At(bottom)))
            bottom = i;
        if (TPPLPartition::IsBelow(poly.At(top), poly.At(i)))
            top = i;
    }
    for (int32_t i = top; i != bottom; i = (i + 1) % n) {
        if (!TPPLPartition::IsBelow(poly.At((i + 1) % n), poly.At(i)))
            return false;
    }
    for (int32_t i = bottom; i != top; i = (i + 1) % n) {
        if (!TPPLPartition::IsBelow(poly.At(i), poly.At((i + 1) % n)))
            return false;
    }
    return true;
}

}  // namespace partition_test

inline std::ostream& operator<<(std::ostream& out, const PartitionPoint& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}
