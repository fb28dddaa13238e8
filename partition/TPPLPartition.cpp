/*
 * Geometric tests for the polygon procedures, with no shared state and no tolerance. The turn
 * tests read the sign of one cross product, and the triangle and cone tests combine turn tests, so
 * a point exactly on a line is neither left nor right of it.
 */
#include "partition/TPPLPartition.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the signed area of p1, p2, p3: (0,0), (1,0), (0,1) gives 1*1 - 0*0 = 1, a left turn.
double Turn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3) {
    return (p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y);
}

double Dot(const PartitionPoint& a, const PartitionPoint& b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

bool TPPLPartition::IsLeftTurn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3) {
    return Turn(p1, p2, p3) > 0;
}

bool TPPLPartition::IsRightTurn(const PartitionPoint& p1, const PartitionPoint& p2,
                                const PartitionPoint& p3) {
    return Turn(p1, p2, p3) < 0;
}

bool TPPLPartition::InTriangle(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                               const PartitionPoint& p) {
    // Each test asks whether p is strictly outside one edge; negated, it lets a zero turn, p on
    // the edge's line, pass.
    return !IsLeftTurn(p1, p, p2) && !IsLeftTurn(p2, p, p3) && !IsLeftTurn(p3, p, p1);
}

bool TPPLPartition::InVertexCone(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                                 const PartitionPoint& p) {
    // A convex corner needs p left of both edges; at a reflex or straight corner, left of either
    // is enough.
    if (IsLeftTurn(p1, p2, p3))
        return IsLeftTurn(p1, p2, p) && IsLeftTurn(p2, p3, p);
    return IsLeftTurn(p1, p2, p) || IsLeftTurn(p2, p3, p);
}

bool TPPLPartition::SegmentsCross(const PartitionPoint& p11, const PartitionPoint& p12,
                                  const PartitionPoint& p21, const PartitionPoint& p22) {
    if (p11 == p21 || p11 == p22 || p12 == p21 || p12 == p22)
        return false;
    const PartitionPoint v1ort{p12.y - p11.y, p11.x - p12.x};
    const PartitionPoint v2ort{p22.y - p21.y, p21.x - p22.x};
    const double d11 = Dot(p11 - p21, v2ort);
    const double d12 = Dot(p12 - p21, v2ort);
    const double d21 = Dot(p21 - p11, v1ort);
    const double d22 = Dot(p22 - p11, v1ort);
    // A positive product puts both ends of one segment strictly on the same side of the other's
    // line; zero, an end on the line, goes on.
    if (d11 * d12 > 0 || d21 * d22 > 0)
        return false;
    // On one line the normals say nothing about where along it the segments lie: they cross only when
    // they overlap or touch, not when they are apart on the same line.
    if (d11 == 0 && d12 == 0) {
        // (0,0)-(1,0) and (2,0)-(3,0) fail here at 1 >= 2.
        return std::max(p11.x, p12.x) >= std::min(p21.x, p22.x) &&
               std::max(p21.x, p22.x) >= std::min(p11.x, p12.x) &&
               std::max(p11.y, p12.y) >= std::min(p21.y, p22.y) &&
               std::max(p21.y, p22.y) >= std::min(p11.y, p12.y);
    }
    return true;
}

bool TPPLPartition::IsBelow(const PartitionPoint& p1, const PartitionPoint& p2) {
    return p1.y < p2.y || (p1.y == p2.y && p1.x < p2.x);
}

PartitionPoint TPPLPartition::UnitVector(const PartitionPoint& p) {
    const double length = std::sqrt(p.x * p.x + p.y * p.y);
    if (length == 0)
        return {0.0, 0.0};
    return p / length;
}

double TPPLPartition::PointDistance(const PartitionPoint& p1, const PartitionPoint& p2) {
    const PartitionPoint d = p2 - p1;
    return std::sqrt(d.x * d.x + d.y * d.y);
}
