#pragma once
// Small helpers the partition procedures share; not part of the component's interface.
#include <cstdint>
#include <vector>

#include "partition/TPPLPartition.h"

namespace partition_detail {

// Index i taken round a ring of n points.
inline int32_t Wrap(int32_t i, int32_t n) {
    return ((i % n) + n) % n;
}

// The ring entries of a polygon, all active, linked in a circle in point order. The links point into
// the returned vector's buffer, which a move keeps.
inline std::vector<RingVertex> BuildRing(const TPPLPoly& polygon) {
    const int32_t n = polygon.GetCount();
    std::vector<RingVertex> ring(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        ring[i].point = polygon.At(i);
        ring[i].previous = &ring[Wrap(i - 1, n)];
        ring[i].next = &ring[Wrap(i + 1, n)];
    }
    return ring;
}

// Whether the segment a-b crosses an edge of the polygon (touching counts; sharing an end does not).
inline bool CrossesAnyEdge(const TPPLPoly& polygon, const PartitionPoint& a, const PartitionPoint& b) {
    const int32_t n = polygon.GetCount();
    for (int32_t k = 0; k < n; ++k) {
        if (TPPLPartition::SegmentsCross(a, b, polygon.At(k), polygon.At(Wrap(k + 1, n))))
            return true;
    }
    return false;
}

inline bool HasReflexCorner(const TPPLPoly& polygon) {
    const int32_t n = polygon.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        if (TPPLPartition::IsRightTurn(polygon.At(Wrap(i - 1, n)), polygon.At(i), polygon.At(Wrap(i + 1, n))))
            return true;
    }
    return false;
}

// Runs a one-polygon procedure on each polygon in list order into output; the first failure returns 0
// at once, and what earlier polygons appended stays.
template <class Procedure>
int ApplyToEach(const TPPLPolyList& polys, TPPLPolyList& output, Procedure procedure) {
    for (const TPPLPoly& poly : polys) {
        if (!procedure(poly, output))
            return 0;
    }
    return 1;
}

}  // namespace partition_detail
