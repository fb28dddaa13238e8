// Hole bridging, ear clipping and the merging of ear triangles into convex pieces.
#include <iterator>
#include <vector>

#include "partition/RingHelpers.h"
#include "partition/TPPLPartition.h"

namespace {

using partition_detail::BuildRing;
using partition_detail::HasReflexCorner;
using partition_detail::Wrap;

// Whether the segment from a to b crosses an edge of any outer (unflagged) polygon of the list.
bool CrossesOuterEdge(const TPPLPolyList& polys, const PartitionPoint& a, const PartitionPoint& b) {
    for (const TPPLPoly& poly : polys) {
        if (!poly.HoleFlag() && partition_detail::CrossesAnyEdge(poly, a, b))
            return true;
    }
    return false;
}

// The list forms: bridge the holes, then the one-polygon form on each polygon. A failure of the
// bridging appends nothing.
template <class Procedure>
int OnBridgedPolygons(TPPLPartition& partition, const TPPLPolyList& input, TPPLPolyList& output,
                      Procedure procedure) {
    TPPLPolyList bridged;
    if (!partition.BridgeHoles(input, bridged))
        return 0;
    return partition_detail::ApplyToEach(bridged, output, procedure);
}

}  // namespace

int TPPLPartition::BridgeHoles(const TPPLPolyList& input, TPPLPolyList& output) {
    bool anyHole = false;
    for (const TPPLPoly& poly : input)
        anyHole = anyHole || poly.HoleFlag();
    if (!anyHole) {
        output.insert(output.end(), input.begin(), input.end());
        return 1;
    }

    // A hole without points encloses nothing and has nothing to bridge.
    TPPLPolyList work;
    for (const TPPLPoly& poly : input) {
        if (!poly.HoleFlag() || poly.GetCount() > 0)
            work.push_back(poly);
    }

    for (;;) {
        // The hole point: the first point of greatest x over all holes.
        auto hole = work.end();
        int32_t holeIndex = 0;
        for (auto it = work.begin(); it != work.end(); ++it) {
            if (!it->HoleFlag())
                continue;
            for (int32_t i = 0; i < it->GetCount(); ++i) {
                if (hole == work.end() || it->At(i).x > hole->At(holeIndex).x) {
                    hole = it;
                    holeIndex = i;
                }
            }
        }
        if (hole == work.end())
            break;
        const PartitionPoint hp = hole->At(holeIndex);

        // The target: the visible outer point right of hp whose direction from hp has the largest x part.
        auto target = work.end();
        int32_t targetIndex = 0;
        for (auto it = work.begin(); it != work.end(); ++it) {
            if (it->HoleFlag())
                continue;
            const int32_t n = it->GetCount();
            for (int32_t i = 0; i < n; ++i) {
                const PartitionPoint& t = it->At(i);
                if (!(t.x > hp.x) || !InVertexCone(it->At(Wrap(i - 1, n)), t, it->At(Wrap(i + 1, n)), hp))
                    continue;
                if (target != work.end() && UnitVector(target->At(targetIndex) - hp).x > UnitVector(t - hp).x)
                    continue;
                if (CrossesOuterEdge(work, hp, t))
                    continue;
                target = it;
                targetIndex = i;
            }
        }
        if (target == work.end())
            return 0;

        // P[0..i], then the hole from hp all the way round back to hp, then P[i..n-1].
        const int32_t n = target->GetCount();
        const int32_t m = hole->GetCount();
        TPPLPoly joined;
        joined.Allocate(n + m + 2);
        int32_t out = 0;
        for (int32_t i = 0; i <= targetIndex; ++i)
            joined.At(out++) = target->At(i);
        for (int32_t i = 0; i <= m; ++i)
            joined.At(out++) = hole->At(Wrap(holeIndex + i, m));
        for (int32_t i = targetIndex; i < n; ++i)
            joined.At(out++) = target->At(i);
        work.erase(hole);
        work.erase(target);
        work.push_back(std::move(joined));
    }
    output.insert(output.end(), work.begin(), work.end());
    return 1;
}

void TPPLPartition::UpdateRingVertex(RingVertex& vertex, const RingVertex* vertices, int32_t count) {
    const PartitionPoint& p = vertex.previous->point;
    const PartitionPoint& v = vertex.point;
    const PartitionPoint& q = vertex.next->point;
    vertex.convex = IsLeftTurn(p, v, q);
    const PartitionPoint toPrevious = UnitVector(p - v);
    const PartitionPoint toNext = UnitVector(q - v);
    vertex.angle = toPrevious.x * toNext.x + toPrevious.y * toNext.y;
    vertex.ear = vertex.convex;
    for (int32_t i = 0; vertex.ear && i < count; ++i) {
        const PartitionPoint& e = vertices[i].point;
        if (e == v || e == p || e == q)
            continue;
        if (InTriangle(p, v, q, e))
            vertex.ear = false;
    }
}

int TPPLPartition::TriangulateEars(const TPPLPoly& polygon, TPPLPolyList& output) {
    const int32_t n = polygon.GetCount();
    if (n < 3)
        return 0;
    if (n == 3) {
        output.push_back(polygon);
        return 1;
    }
    std::vector<RingVertex> ring = BuildRing(polygon);
    for (RingVertex& vertex : ring)
        UpdateRingVertex(vertex, ring.data(), n);

    for (int32_t pass = 0; pass < n - 3; ++pass) {
        RingVertex* ear = nullptr;
        for (RingVertex& vertex : ring) {
            if (vertex.active && vertex.ear && (ear == nullptr || vertex.angle > ear->angle))
                ear = &vertex;
        }
        if (ear == nullptr)
            return 0;
        output.emplace_back().MakeTriangle(ear->previous->point, ear->point, ear->next->point);
        ear->active = false;
        ear->previous->next = ear->next;
        ear->next->previous = ear->previous;
        if (pass == n - 4)
            break;
        UpdateRingVertex(*ear->previous, ring.data(), n);
        UpdateRingVertex(*ear->next, ring.data(), n);
    }
    for (const RingVertex& vertex : ring) {
        if (!vertex.active)
            continue;
        // Ears are convex by construction, but the last triangle is what remains: for a ring that
        // crosses itself it can turn clockwise, which is no triangulation of the ring.
        if (!IsLeftTurn(vertex.previous->point, vertex.point, vertex.next->point))
            return 0;
        output.emplace_back().MakeTriangle(vertex.previous->point, vertex.point, vertex.next->point);
        break;
    }
    return 1;
}

int TPPLPartition::TriangulateEars(const TPPLPolyList& input, TPPLPolyList& output) {
    return OnBridgedPolygons(*this, input, output, [this](const TPPLPoly& poly, TPPLPolyList& out) {
        return TriangulateEars(poly, out);
    });
}

int TPPLPartition::PartitionConvexByMerge(const TPPLPoly& polygon, TPPLPolyList& output) {
    if (!HasReflexCorner(polygon)) {
        output.push_back(polygon);
        return 1;
    }
    TPPLPolyList pieces;
    if (!TriangulateEars(polygon, pieces))
        return 0;

    for (auto a = pieces.begin(); a != pieces.end(); ++a) {
        for (int32_t i = 0; i < a->GetCount(); ++i) {
            const int32_t na = a->GetCount();
            const PartitionPoint d1 = a->At(i);
            const PartitionPoint d2 = a->At(Wrap(i + 1, na));
            // A later piece sharing this edge, run the other way.
            auto b = std::next(a);
            int32_t j = -1;
            for (; b != pieces.end(); ++b) {
                const int32_t nb = b->GetCount();
                for (int32_t k = 0; k < nb; ++k) {
                    if (b->At(k) == d2 && b->At(Wrap(k + 1, nb)) == d1) {
                        j = k;
                        break;
                    }
                }
                if (j >= 0)
                    break;
            }
            if (j < 0)
                continue;
            const int32_t nb = b->GetCount();
            // The diagonal may go when both corners it leaves behind are convex.
            if (!IsLeftTurn(a->At(Wrap(i - 1, na)), a->At(i), b->At(Wrap(j + 2, nb))) ||
                !IsLeftTurn(b->At(Wrap(j - 1, nb)), a->At(Wrap(i + 1, na)), a->At(Wrap(i + 2, na))))
                continue;
            TPPLPoly merged;
            merged.Allocate(na + nb - 2);
            int32_t out = 0;
            for (int32_t k = 1; k < na; ++k)
                merged.At(out++) = a->At(Wrap(i + k, na));
            for (int32_t k = 1; k < nb; ++k)
                merged.At(out++) = b->At(Wrap(j + k, nb));
            pieces.erase(b);
            *a = std::move(merged);
            i = -1;
        }
    }
    output.insert(output.end(), pieces.begin(), pieces.end());
    return 1;
}

int TPPLPartition::PartitionConvexByMerge(const TPPLPolyList& input, TPPLPolyList& output) {
    return OnBridgedPolygons(*this, input, output, [this](const TPPLPoly& poly, TPPLPolyList& out) {
        return PartitionConvexByMerge(poly, out);
    });
}
