#pragma once
// The ends of traced centre-line polylines, gathered into clusters of ends that belong together
// while the tracer repairs the junctions of its centre lines.
#include <vector>

#include "geometry/math/Point3D.h"

// One cluster of polyline ends. Entry k of the three lists describes one end; the junction repair
// may erase an end's index and flag and keep its point, so the point list can be the longer one.
class TraceEndPoint {
public:
    std::vector<CPoint3D> m_vecPoints;  // x and y of the end vertex, z 0
    std::vector<int> m_vecIndices;      // index of the end's polyline in the list being processed
    std::vector<bool> m_vecAtStart;     // the end is its polyline's first vertex

    // A cluster of the one end.
    TraceEndPoint(const CPoint3D& point, int polylineIndex, bool atStart);

    // Appends the other cluster's points, indices and flags, each in their order.
    void Append(const TraceEndPoint& other);
};

// Single-linkage merge of clusters that each hold one end: a cluster absorbs every later cluster
// whose point lies closer than 'distance' to one of its points, pass after pass in list order,
// until a pass absorbs nothing; then the next remaining cluster does the same. The clusters keep
// the order of their first end, and the ends inside a cluster the order in which they were
// absorbed. Candidates are found through a uniform grid, with the result of the plain quadratic
// scan.
void MergeTraceEndPoints(std::vector<TraceEndPoint>& clusters, double distance);
