// Dynamic programming over the point pairs of one counter-clockwise polygon without holes: the
// triangulation of least total diagonal length, and the convex partition with the fewest diagonals.
#include <algorithm>
#include <climits>
#include <deque>
#include <iterator>
#include <list>
#include <vector>

#include "partition/RingHelpers.h"
#include "partition/TPPLPartition.h"

namespace {

using partition_detail::Wrap;

// Whether the segment between points i and j (i < j, not neighbours) is a usable diagonal: each end
// lies in the other's corner cone and no polygon edge crosses it.
bool IsUsableDiagonal(const TPPLPoly& poly, int32_t i, int32_t j) {
    const int32_t n = poly.GetCount();
    const PartitionPoint& pi = poly.At(i);
    const PartitionPoint& pj = poly.At(j);
    if (!TPPLPartition::InVertexCone(poly.At(Wrap(i - 1, n)), pi, poly.At(Wrap(i + 1, n)), pj))
        return false;
    if (!TPPLPartition::InVertexCone(poly.At(Wrap(j - 1, n)), pj, poly.At(Wrap(j + 1, n)), pi))
        return false;
    return !partition_detail::CrossesAnyEdge(poly, pi, pj);
}

struct DiagonalCell {
    bool visible = true;
    double weight = 0.0;
    int32_t best = -1;
};

}  // namespace

int TPPLPartition::TriangulateMinWeight(const TPPLPoly& polygon, TPPLPolyList& output) {
    const int32_t n = polygon.GetCount();
    if (n < 3)
        return 0;
    // Triangular table: row j holds the cells (j, 0) to (j, j-1).
    std::vector<DiagonalCell> cells(static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2);
    const auto cell = [&cells](int32_t j, int32_t i) -> DiagonalCell& {
        return cells[static_cast<size_t>(j) * static_cast<size_t>(j - 1) / 2 + static_cast<size_t>(i)];
    };
    for (int32_t j = 2; j < n; ++j) {
        for (int32_t i = 0; i < j - 1; ++i)
            cell(j, i).visible = IsUsableDiagonal(polygon, i, j);
    }
    cell(n - 1, 0) = DiagonalCell{};

    for (int32_t gap = 2; gap < n; ++gap) {
        for (int32_t i = 0; i < n - gap; ++i) {
            const int32_t j = i + gap;
            DiagonalCell& target = cell(j, i);
            if (!target.visible)
                continue;
            int32_t bestApex = -1;
            double minweight = 0.0;
            for (int32_t k = i + 1; k < j; ++k) {
                if (!cell(k, i).visible || !cell(j, k).visible)
                    continue;
                double weight = cell(k, i).weight + cell(j, k).weight;
                if (k > i + 1)
                    weight += PointDistance(polygon.At(i), polygon.At(k));
                if (j > k + 1)
                    weight += PointDistance(polygon.At(k), polygon.At(j));
                if (bestApex < 0 || weight < minweight) {
                    bestApex = k;
                    minweight = weight;
                }
            }
            if (bestApex < 0)
                return 0;
            target.best = bestApex;
            target.weight = minweight;
        }
    }

    std::deque<Diagonal> queue{{0, n - 1}};
    while (!queue.empty()) {
        const Diagonal d = queue.front();
        queue.pop_front();
        const int32_t apex = cell(d.index2, d.index1).best;
        if (apex < 0)
            return 0;
        output.emplace_back().MakeTriangle(polygon.At(d.index1), polygon.At(apex), polygon.At(d.index2));
        if (apex > d.index1 + 1)
            queue.push_back({d.index1, apex});
        if (d.index2 > apex + 1)
            queue.push_back({apex, d.index2});
    }
    return 1;
}

namespace {

constexpr int32_t kUnreached = INT_MAX;

// The pair a parent piece chose for a chord inside it is the only one its sub-cell may use: the sub-cell
// reads its first or its last pair by the kind of its own first corner, which need not be the end the
// parent trimmed from.
void KeepOnly(std::list<TPPLPartition::Diagonal>& pairs, std::list<TPPLPartition::Diagonal>::iterator keep) {
    pairs.erase(pairs.begin(), keep);
    pairs.erase(std::next(pairs.begin()), pairs.end());
}

struct ConvexCell {
    bool visible = false;
    int32_t weight = kUnreached;
    std::list<TPPLPartition::Diagonal> pairs;
};

}  // namespace

struct TPPLPartition::ConvexSearch {
    const TPPLPoly& polygon;
    int32_t n;
    std::vector<RingVertex> ring;
    std::vector<ConvexCell> cells;  // n by n, only i < j used

    ConvexCell& Cell(int32_t i, int32_t j) { return cells[static_cast<size_t>(i) * n + j]; }
    const PartitionPoint& P(int32_t i) const { return polygon.At(i); }
    bool Convex(int32_t i) const { return ring[i].convex; }
};

void TPPLPartition::UpdateRingConvexity(RingVertex& vertex) {
    vertex.convex = !IsRightTurn(vertex.previous->point, vertex.point, vertex.next->point);
}

bool TPPLPartition::InRingCone(const RingVertex& vertex, const PartitionPoint& p) {
    return InVertexCone(vertex.previous->point, vertex.point, vertex.next->point, p);
}

// Offers the split (i, j) of weight w to cell (a, b). Of equal weights the list keeps, front first,
// the candidates that make the chain of the split visible from both sides.
void TPPLPartition::RecordCandidate(ConvexSearch& search, int32_t a, int32_t b, int64_t weight, int32_t i,
                                    int32_t j) {
    // Sums over cells that no split reached are no partition at all.
    if (weight >= kUnreached)
        return;
    ConvexCell& cell = search.Cell(a, b);
    const int32_t w = static_cast<int32_t>(weight);
    if (w > cell.weight)
        return;
    if (w < cell.weight) {
        cell.pairs.clear();
        cell.pairs.push_front({i, j});
        cell.weight = w;
        return;
    }
    if (!cell.pairs.empty() && i <= cell.pairs.front().index1)
        return;
    while (!cell.pairs.empty() && cell.pairs.front().index2 >= j)
        cell.pairs.pop_front();
    cell.pairs.push_front({i, j});
}

// The split of (i, k) at j for a reflex corner at i.
void TPPLPartition::ExtendChainA(ConvexSearch& search, int32_t i, int32_t j, int32_t k) {
    const ConvexCell& ij = search.Cell(i, j);
    if (!ij.visible)
        return;
    int32_t top = j;
    int64_t w = ij.weight;
    if (k - j > 1) {
        const ConvexCell& jk = search.Cell(j, k);
        if (!jk.visible)
            return;
        w += static_cast<int64_t>(jk.weight) + 1;
    }
    if (j - i > 1) {
        const Diagonal* candidate = nullptr;
        for (auto it = ij.pairs.rbegin(); it != ij.pairs.rend(); ++it) {
            if (IsRightTurn(search.P(it->index2), search.P(j), search.P(k)))
                break;
            candidate = &*it;
        }
        if (candidate == nullptr || IsRightTurn(search.P(k), search.P(i), search.P(candidate->index1)))
            w += 1;
        else
            top = candidate->index1;
    }
    RecordCandidate(search, i, k, w, top, j);
}

// The split of (i, k) at j for a reflex corner at k.
void TPPLPartition::ExtendChainB(ConvexSearch& search, int32_t i, int32_t j, int32_t k) {
    const ConvexCell& jk = search.Cell(j, k);
    if (!jk.visible)
        return;
    int32_t top = j;
    int64_t w = jk.weight;
    if (j - i > 1) {
        const ConvexCell& ij = search.Cell(i, j);
        if (!ij.visible)
            return;
        w += static_cast<int64_t>(ij.weight) + 1;
    }
    if (k - j > 1) {
        if (jk.pairs.empty() || IsRightTurn(search.P(i), search.P(j), search.P(jk.pairs.front().index1))) {
            w += 1;
        } else {
            const Diagonal* candidate = nullptr;
            for (const Diagonal& pair : jk.pairs) {
                if (IsRightTurn(search.P(i), search.P(j), search.P(pair.index1)))
                    break;
                candidate = &pair;
            }
            if (IsRightTurn(search.P(candidate->index2), search.P(k), search.P(i)))
                w += 1;
            else
                top = candidate->index2;
        }
    }
    RecordCandidate(search, i, k, w, j, top);
}

// Checks the chosen splits from the whole polygon down, trimming each sub-cell's candidates to the one
// that fits its parent, then reads the pieces off the tables.
int TPPLPartition::ExtractConvexPieces(ConvexSearch& search, TPPLPolyList& pieces) {
    const int32_t n = search.n;
    std::vector<Diagonal> stack{{0, n - 1}};
    while (!stack.empty()) {
        const Diagonal d = stack.back();
        stack.pop_back();
        const int32_t i = d.index1;
        const int32_t k = d.index2;
        if (k - i <= 1)
            continue;
        std::list<Diagonal>& pairs = search.Cell(i, k).pairs;
        if (pairs.empty())
            return 0;
        if (!search.Convex(i)) {
            const Diagonal last = pairs.back();
            const int32_t j = last.index2;
            stack.push_back({j, k});
            if (j - i > 1) {
                if (last.index1 != last.index2) {
                    std::list<Diagonal>& sub = search.Cell(i, j).pairs;
                    while (!sub.empty() && sub.back().index1 != last.index1)
                        sub.pop_back();
                    if (sub.empty())
                        return 0;
                    KeepOnly(sub, std::prev(sub.end()));
                }
                stack.push_back({i, j});
            }
        } else {
            const Diagonal first = pairs.front();
            const int32_t j = first.index1;
            stack.push_back({i, j});
            if (k - j > 1) {
                if (first.index1 != first.index2) {
                    std::list<Diagonal>& sub = search.Cell(j, k).pairs;
                    while (!sub.empty() && sub.front().index2 != first.index2)
                        sub.pop_front();
                    if (sub.empty())
                        return 0;
                    KeepOnly(sub, sub.begin());
                }
                stack.push_back({j, k});
            }
        }
    }

    // Diagonals on 'pieceQueue' start a new piece; those on 'inside' stay within the current one.
    std::deque<Diagonal> pieceQueue{{0, n - 1}};
    while (!pieceQueue.empty()) {
        const Diagonal d = pieceQueue.front();
        pieceQueue.pop_front();
        if (d.index2 - d.index1 <= 1)
            continue;
        std::vector<int32_t> indices{d.index1, d.index2};
        std::deque<Diagonal> inside{d};
        while (!inside.empty()) {
            const Diagonal e = inside.front();
            inside.pop_front();
            const int32_t a = e.index1;
            const int32_t c = e.index2;
            if (c - a <= 1)
                continue;
            const std::list<Diagonal>& pairs = search.Cell(a, c).pairs;
            if (pairs.empty())
                return 0;
            int32_t j;
            if (!search.Convex(a)) {
                const Diagonal last = pairs.back();
                j = last.index2;
                pieceQueue.push_back({j, c});
                (last.index1 == last.index2 ? pieceQueue : inside).push_back({a, j});
            } else {
                const Diagonal first = pairs.front();
                j = first.index1;
                pieceQueue.push_back({a, j});
                (first.index1 == first.index2 ? pieceQueue : inside).push_back({j, c});
            }
            indices.push_back(j);
        }
        std::sort(indices.begin(), indices.end());
        TPPLPoly& piece = pieces.emplace_back();
        piece.Allocate(static_cast<int32_t>(indices.size()));
        for (size_t m = 0; m < indices.size(); ++m)
            piece.At(static_cast<int32_t>(m)) = search.P(indices[m]);
    }
    return 1;
}

int TPPLPartition::PartitionConvexOptimal(const TPPLPoly& polygon, TPPLPolyList& output) {
    const int32_t n = polygon.GetCount();
    if (n < 3)
        return 1;
    ConvexSearch search{polygon, n, partition_detail::BuildRing(polygon),
                        std::vector<ConvexCell>(static_cast<size_t>(n) * n)};
    for (int32_t i = 1; i < n; ++i)
        UpdateRingConvexity(search.ring[i]);

    for (int32_t i = 0; i < n - 1; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            ConvexCell& cell = search.Cell(i, j);
            cell.visible =
                j == i + 1 ||
                (InRingCone(search.ring[i], search.P(j)) && InRingCone(search.ring[j], search.P(i)) &&
                 !partition_detail::CrossesAnyEdge(polygon, search.P(i), search.P(j)));
            cell.weight = j == i + 1 ? 0 : kUnreached;
        }
    }
    // The whole polygon's pair is an edge. Marked before the triangles below, so that a polygon of three
    // points has its one triangle as well.
    search.Cell(0, n - 1).visible = true;
    for (int32_t i = 0; i < n - 2; ++i) {
        ConvexCell& cell = search.Cell(i, i + 2);
        if (cell.visible) {
            cell.weight = 0;
            cell.pairs.push_back({i + 1, i + 1});
        }
    }
    // Every split of the whole polygon is searched from point 0 as if its corner were reflex.
    search.ring[0].convex = false;

    for (int32_t gap = 3; gap < n; ++gap) {
        for (int32_t i = 0; i < n - gap; ++i) {
            const int32_t k = i + gap;
            if (search.Convex(i) || !search.Cell(i, k).visible)
                continue;
            if (!search.Convex(k)) {
                for (int32_t j = i + 1; j < k; ++j)
                    ExtendChainA(search, i, j, k);
            } else {
                for (int32_t j = i + 1; j < k - 1; ++j) {
                    if (!search.Convex(j))
                        ExtendChainA(search, i, j, k);
                }
                ExtendChainA(search, i, k - 1, k);
            }
        }
        for (int32_t k = gap; k < n; ++k) {
            const int32_t i = k - gap;
            if (search.Convex(k) || !search.Convex(i) || !search.Cell(i, k).visible)
                continue;
            ExtendChainB(search, i, i + 1, k);
            for (int32_t j = i + 2; j < k; ++j) {
                if (!search.Convex(j))
                    ExtendChainB(search, i, j, k);
            }
        }
    }

    TPPLPolyList pieces;
    if (!ExtractConvexPieces(search, pieces)) {
        // The search assumes no point lies on the segment between two others; a straight corner on
        // such a segment can leave it without a split for a polygon that has one. Merging the ear
        // triangles still gives convex pieces then, and still fails for rings that are no polygon.
        return PartitionConvexByMerge(polygon, output);
    }
    // Each piece is checked before it is handed out: one that kept a reflex corner is split once more
    // by merging its ear triangles.
    TPPLPolyList checked;
    for (const TPPLPoly& piece : pieces) {
        if (!partition_detail::HasReflexCorner(piece)) {
            checked.push_back(piece);
        } else if (!PartitionConvexByMerge(piece, checked)) {
            return 0;
        }
    }
    output.splice(output.end(), checked);
    return 1;
}
