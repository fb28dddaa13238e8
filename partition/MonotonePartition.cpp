// Triangulation in two passes: a top-to-bottom plane sweep adds diagonals until every ring is
// y-monotone, then each monotone piece is cut into triangles by a stack walk down its two chains.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <vector>

#include "partition/RingHelpers.h"
#include "partition/TPPLPartition.h"

namespace {

enum VertexKind : uint8_t { kRegular = 0, kStart = 1, kEnd = 2, kSplit = 3, kMerge = 4 };

struct SweepVertex {
    PartitionPoint point;
    int32_t previous = -1;
    int32_t next = -1;
};

// An edge crossing the sweep line, running downward from p1 to p2. The index names the slot the edge
// starts at; it is not part of the order, so it may follow the edge when a diagonal moves its start.
struct ScanLineEdge {
    mutable int32_t index = -1;
    PartitionPoint p1;
    PartitionPoint p2;

    // Left to right along the sweep line.
    bool operator<(const ScanLineEdge& other) const {
        if (other.p1.y == other.p2.y) {
            if (p1.y == p2.y)
                return p1.y < other.p1.y;
            return TPPLPartition::IsLeftTurn(p1, p2, other.p1);
        }
        if (p1.y == p2.y || p1.y < other.p1.y)
            return !TPPLPartition::IsLeftTurn(other.p1, other.p2, p1);
        return TPPLPartition::IsLeftTurn(p1, p2, other.p1);
    }
};

// A multiset, so that every inserted edge gets a record of its own even when degenerate input makes
// two edges compare equal.
using EdgeSet = std::multiset<ScanLineEdge>;

// The working tables of one sweep. Each table has room for the input slots and for one diagonal per
// input point (two slots each), so no diagonal reallocates them; input that would need more fails.
class MonotoneSweep {
public:
    explicit MonotoneSweep(const TPPLPolyList& input) {
        int32_t total = 0;
        for (const TPPLPoly& poly : input)
            total += poly.GetCount();
        m_inputCount = total;
        m_capacity = 3 * static_cast<size_t>(total);
        m_vertices.resize(m_capacity);
        m_kinds.resize(m_capacity, kRegular);
        m_anchor.resize(m_capacity, -1);
        m_edgePos.resize(m_capacity);
        m_hasEdge.resize(m_capacity, 0);

        int32_t slot = 0;
        for (const TPPLPoly& poly : input) {
            const int32_t first = slot;
            const int32_t last = slot + poly.GetCount() - 1;
            for (int32_t i = 0; i < poly.GetCount(); ++i, ++slot) {
                m_vertices[slot].point = poly.At(i);
                m_vertices[slot].previous = slot == first ? last : slot - 1;
                m_vertices[slot].next = slot == last ? first : slot + 1;
            }
        }
        m_count = total;
    }

    bool Run() {
        for (int32_t i = 0; i < m_inputCount; ++i) {
            const PartitionPoint& p = m_vertices[i].point;
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
        }
        std::vector<int32_t> priority(static_cast<size_t>(m_inputCount));
        std::iota(priority.begin(), priority.end(), 0);
        std::sort(priority.begin(), priority.end(), [this](int32_t a, int32_t b) {
            const PartitionPoint& pa = m_vertices[a].point;
            const PartitionPoint& pb = m_vertices[b].point;
            return pa.y > pb.y || (pa.y == pb.y && pa.x > pb.x);
        });
        for (int32_t v = 0; v < m_inputCount; ++v)
            m_kinds[v] = KindOf(v);
        for (const int32_t v : priority) {
            if (!Visit(v))
                return false;
        }
        return true;
    }

    // Every ring of the slot table, in slot order, as a polygon.
    void CollectRings(TPPLPolyList& output) const {
        std::vector<char> done(static_cast<size_t>(m_count), 0);
        for (int32_t start = 0; start < m_count; ++start) {
            if (done[start])
                continue;
            int32_t size = 1;
            for (int32_t s = m_vertices[start].next; s != start; s = m_vertices[s].next)
                ++size;
            TPPLPoly ring;
            ring.Allocate(size);
            int32_t s = start;
            for (int32_t i = 0; i < size; ++i, s = m_vertices[s].next) {
                ring.At(i) = m_vertices[s].point;
                done[s] = 1;
            }
            output.push_back(std::move(ring));
        }
    }

private:
    VertexKind KindOf(int32_t v) const {
        const PartitionPoint& p = m_vertices[v].point;
        const PartitionPoint& prev = m_vertices[m_vertices[v].previous].point;
        const PartitionPoint& next = m_vertices[m_vertices[v].next].point;
        const bool convex = TPPLPartition::IsLeftTurn(next, prev, p);
        if (TPPLPartition::IsBelow(prev, p) && TPPLPartition::IsBelow(next, p))
            return convex ? kStart : kSplit;
        if (TPPLPartition::IsBelow(p, prev) && TPPLPartition::IsBelow(p, next))
            return convex ? kEnd : kMerge;
        return kRegular;
    }

    bool AnchorIsMerge(int32_t edgeSlot) const {
        const int32_t anchor = m_anchor[edgeSlot];
        return anchor >= 0 && m_kinds[anchor] == kMerge;
    }

    // Cuts the ring along a-b. The new slot s1 continues a's ring beyond a, s2 continues b's; the edge
    // records that started at a or b now start at s1 or s2, and their records follow them so that the
    // anchor reached through the edge set and the one reached through a ring neighbour stay the same entry.
    bool AddDiagonal(int32_t a, int32_t b) {
        if (a == b || m_count + 2 > static_cast<int32_t>(m_capacity))
            return false;
        const int32_t s1 = m_count;
        const int32_t s2 = m_count + 1;
        m_count += 2;
        m_vertices[s1] = {m_vertices[a].point, b, m_vertices[a].next};
        m_vertices[s2] = {m_vertices[b].point, a, m_vertices[b].next};
        m_vertices[m_vertices[b].next].previous = s2;
        m_vertices[m_vertices[a].next].previous = s1;
        m_vertices[a].next = s2;
        m_vertices[b].next = s1;
        CarryOver(a, s1);
        CarryOver(b, s2);
        m_lastS1 = s1;
        return true;
    }

    void CarryOver(int32_t from, int32_t to) {
        m_kinds[to] = m_kinds[from];
        m_anchor[to] = m_anchor[from];
        m_hasEdge[to] = m_hasEdge[from];
        if (m_hasEdge[from]) {
            m_edgePos[to] = m_edgePos[from];
            m_edgePos[from]->index = to;
            m_hasEdge[from] = 0;
        }
    }

    // The edge from slot w to its ring successor joins the set, anchored at w.
    void InsertEdge(int32_t w) {
        const ScanLineEdge edge{w, m_vertices[w].point, m_vertices[m_vertices[w].next].point};
        m_edgePos[w] = m_edges.insert(edge);
        m_hasEdge[w] = 1;
        m_anchor[w] = w;
    }

    bool RemoveEdge(int32_t slot) {
        if (!m_hasEdge[slot])
            return false;
        m_edges.erase(m_edgePos[slot]);
        m_hasEdge[slot] = 0;
        return true;
    }

    // The nearest edge left of point p, or the end of the set when there is none.
    EdgeSet::iterator EdgeLeftOf(const PartitionPoint& p) {
        const ScanLineEdge probe{-1, p, p};
        auto it = m_edges.lower_bound(probe);
        if (it == m_edges.begin())
            return m_edges.end();
        return --it;
    }

    // Draws the diagonal from a to the anchor of the edge starting at edgeSlot when that anchor is a
    // merge corner; the slot that continues a's ring below the sweep line is returned in w.
    bool ResolveMergeAnchor(int32_t a, int32_t edgeSlot, int32_t& w) {
        if (!AnchorIsMerge(edgeSlot))
            return true;
        if (!AddDiagonal(a, m_anchor[edgeSlot]))
            return false;
        w = m_lastS1;
        return true;
    }

    bool Visit(int32_t vi) {
        const int32_t prev = m_vertices[vi].previous;
        int32_t w = vi;
        switch (m_kinds[vi]) {
            case kStart:
                InsertEdge(vi);
                return true;
            case kEnd: {
                if (!m_hasEdge[prev] || !ResolveMergeAnchor(vi, prev, w))
                    return false;
                return RemoveEdge(prev);
            }
            case kSplit: {
                const auto e = EdgeLeftOf(m_vertices[vi].point);
                if (e == m_edges.end() || m_anchor[e->index] < 0 || !AddDiagonal(vi, m_anchor[e->index]))
                    return false;
                w = m_lastS1;
                m_anchor[e->index] = vi;
                InsertEdge(w);
                return true;
            }
            case kMerge: {
                if (!m_hasEdge[prev] || !ResolveMergeAnchor(vi, prev, w) || !RemoveEdge(prev))
                    return false;
                const auto e = EdgeLeftOf(m_vertices[vi].point);
                int32_t unused = w;
                if (e == m_edges.end() || !ResolveMergeAnchor(w, e->index, unused))
                    return false;
                m_anchor[e->index] = w;
                return true;
            }
            default:
                break;
        }
        if (TPPLPartition::IsBelow(m_vertices[vi].point, m_vertices[prev].point)) {
            // On a left chain: the edge below continues from w, which is vi's copy after a diagonal.
            if (!m_hasEdge[prev] || !ResolveMergeAnchor(vi, prev, w) || !RemoveEdge(prev))
                return false;
            InsertEdge(w);
            return true;
        }
        const auto e = EdgeLeftOf(m_vertices[vi].point);
        if (e == m_edges.end() || !ResolveMergeAnchor(vi, e->index, w))
            return false;
        m_anchor[e->index] = vi;
        return true;
    }

    int32_t m_inputCount = 0;
    size_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_lastS1 = -1;
    std::vector<SweepVertex> m_vertices;
    std::vector<uint8_t> m_kinds;
    std::vector<int32_t> m_anchor;
    std::vector<EdgeSet::iterator> m_edgePos;
    std::vector<char> m_hasEdge;
    EdgeSet m_edges;
};

}  // namespace

int TPPLPartition::SplitMonotone(const TPPLPolyList& input, TPPLPolyList& output) {
    MonotoneSweep sweep(input);
    if (!sweep.Run())
        return 0;
    sweep.CollectRings(output);
    return 1;
}

int TPPLPartition::TriangulateMonotonePiece(const TPPLPoly& piece, TPPLPolyList& output) {
    const int32_t n = piece.GetCount();
    if (n < 3)
        return 0;
    if (n == 3) {
        output.emplace_back().MakeTriangle(piece.At(0), piece.At(1), piece.At(2));
        return 1;
    }
    const auto p = [&piece](int32_t i) -> const PartitionPoint& { return piece.At(i); };
    const auto forward = [n](int32_t i) { return i + 1 < n ? i + 1 : 0; };
    const auto backward = [n](int32_t i) { return i > 0 ? i - 1 : n - 1; };

    int32_t top = 0;
    int32_t bottom = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (IsBelow(p(i), p(bottom)))
            bottom = i;
        if (IsBelow(p(top), p(i)))
            top = i;
    }
    // Both chains must run strictly downward from top to bottom.
    for (int32_t i = top; i != bottom; i = forward(i)) {
        if (!IsBelow(p(forward(i)), p(i)))
            return 0;
    }
    for (int32_t i = bottom; i != top; i = forward(i)) {
        if (!IsBelow(p(i), p(forward(i))))
            return 0;
    }

    // Merge the chains top to bottom: +1 marks the left chain (forward from top), -1 the right one.
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::vector<int8_t> chain(static_cast<size_t>(n), 0);
    order[0] = top;
    int32_t left = forward(top);
    int32_t right = backward(top);
    for (int32_t i = 1; i < n - 1; ++i) {
        bool takeRight;
        if (left == bottom)
            takeRight = true;
        else if (right == bottom)
            takeRight = false;
        else
            takeRight = IsBelow(p(left), p(right));
        if (takeRight) {
            order[i] = right;
            chain[right] = -1;
            right = backward(right);
        } else {
            order[i] = left;
            chain[left] = 1;
            left = forward(left);
        }
    }
    order[n - 1] = bottom;

    std::vector<int32_t> stack{order[0], order[1]};
    for (int32_t i = 2; i < n - 1; ++i) {
        const int32_t v = order[i];
        if (chain[v] != chain[stack.back()]) {
            // v sees the whole stack across the piece: fan it.
            for (size_t j = 0; j + 1 < stack.size(); ++j) {
                if (chain[v] == 1)
                    output.emplace_back().MakeTriangle(p(stack[j + 1]), p(stack[j]), p(v));
                else
                    output.emplace_back().MakeTriangle(p(stack[j]), p(stack[j + 1]), p(v));
            }
            stack = {order[i - 1], order[i]};
            continue;
        }
        // Same chain: cut off triangles while the corner towards the stack is convex.
        int32_t t = stack.back();
        stack.pop_back();
        while (!stack.empty()) {
            const int32_t u = stack.back();
            if (chain[v] == 1) {
                if (!IsLeftTurn(p(v), p(u), p(t)))
                    break;
                output.emplace_back().MakeTriangle(p(v), p(u), p(t));
            } else {
                if (!IsLeftTurn(p(v), p(t), p(u)))
                    break;
                output.emplace_back().MakeTriangle(p(v), p(t), p(u));
            }
            t = u;
            stack.pop_back();
        }
        stack.push_back(t);
        stack.push_back(v);
    }
    const int32_t v = order[n - 1];
    for (size_t j = 0; j + 1 < stack.size(); ++j) {
        if (chain[stack[j + 1]] == 1)
            output.emplace_back().MakeTriangle(p(stack[j]), p(stack[j + 1]), p(v));
        else
            output.emplace_back().MakeTriangle(p(stack[j + 1]), p(stack[j]), p(v));
    }
    return 1;
}

int TPPLPartition::TriangulateBySweep(const TPPLPolyList& input, TPPLPolyList& output) {
    TPPLPolyList pieces;
    if (!SplitMonotone(input, pieces))
        return 0;
    return partition_detail::ApplyToEach(pieces, output, [this](const TPPLPoly& piece, TPPLPolyList& out) {
        return TriangulateMonotonePiece(piece, out);
    });
}

int TPPLPartition::TriangulateBySweep(const TPPLPoly& polygon, TPPLPolyList& output) {
    return TriangulateBySweep(TPPLPolyList{polygon}, output);
}
