// Contour paths: the outlines offset by the tool compensation (with an optional roughing
// contour), inner outlines before their containers, cleaned of tiny jogs and started at a
// chosen point.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/math/Dot.h"
#include "geometry/polyline/AzClipper.h"
#include "geometry/polyline/Polyline.h"
#include "toolpath/ToolPathSet.h"
#include "toolpath/ToolPathSettings.h"
#include "toolpath/ToolPathSupport.h"

using toolpath_detail::CopyPolyline;
using toolpath_detail::DeletePolylines;

namespace {

// Allowance of the roughing contours on machines without the gear flag (mm).
constexpr double kDefaultAllowance = 0.3;
constexpr double kAllowanceGiven = 1e-5;
// Band width: this many times the widest part, 100 for parts of no width, at most 500 (mm).
constexpr double kBandFactor = 1.2;
constexpr double kBandDefault = 100.0;
constexpr double kBandMax = 500.0;
// Cleaning: coincident vertices (mm), and a short jog in an almost straight run.
constexpr double kCleanSamePoint = 0.001;
constexpr double kJogMaxEdge = 0.1;
constexpr double kJogEdgeRatio = 0.2;
// 354 degrees: a straight run encloses 180 at each end of the short edge, 360 together, so the two
// bends may add up to just under 6. Bends of 2 degrees each give 356 and count as a jog; two right
// angles give 180 and stay.
constexpr double kJogStraightSum = 2.0 * std::numbers::pi - std::numbers::pi / 30.0;
// Start choice: a segment must be this much nearer than the vertex to take its foot (mm).
constexpr double kStartNearer = 0.1;
constexpr double kStartTie = 0.001;
// Practically exact equality. It suits paths whose last vertex was copied from the first; ends
// that differ by rounding make the path count as open.
constexpr double kClosedTolerance = 1e-20;

std::vector<CPolyline*> OffsetOutlines(std::vector<CPolyline*>& input, double distance) {
    std::vector<CPolyline*> output;
    AzClipper::Offset(input, output, distance, static_cast<ClipperLibX::JoinType>(2), 0.0, true);
    return output;
}

double Distance2D(const CPoint3D& a, const CPoint3D& b) {
    return std::hypot(a.m_dX - b.m_dX, a.m_dY - b.m_dY);
}

// The foot of p on segment a-b, clamped to the segment.
CPoint3D FootOnSegment(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b) {
    const double dx = b.m_dX - a.m_dX;
    const double dy = b.m_dY - a.m_dY;
    const double length2 = dx * dx + dy * dy;
    // Projects p on the line as a fraction of the segment; a segment of no length yields a. For a
    // (0, 0), b (10, 0) and p (3, 4), t is 30 / 100 = 0.3 and the foot (3, 0); p at x = -2 gives
    // -0.2, clamped to a.
    double t = length2 > 0.0 ? ((p.m_dX - a.m_dX) * dx + (p.m_dY - a.m_dY) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return CPoint3D(a.m_dX + t * dx, a.m_dY + t * dy, 0.0);
}

// The angle enclosed at b by the edges to a and to c, pi for a straight continuation.
double EnclosedAngle(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c) {
    const double ux = a.m_dX - b.m_dX;
    const double uy = a.m_dY - b.m_dY;
    const double vx = c.m_dX - b.m_dX;
    const double vy = c.m_dY - b.m_dY;
    const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
    // An edge of no length has no direction; answering pi makes it count as no bend and avoids a
    // division by zero.
    if (lengths <= 0.0) {
        return std::numbers::pi;
    }
    // Rounding can push the cosine slightly past 1, where acos returns NaN, hence the clamp.
    return std::acos(std::clamp((ux * vx + uy * vy) / lengths, -1.0, 1.0));
}

bool Collinear(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c) {
    // Heights are passed as 0, so the course in plan alone decides.
    const CDot da(a.m_dX, a.m_dY, 0.0);
    const CDot db(b.m_dX, b.m_dY, 0.0);
    const CDot dc(c.m_dX, c.m_dY, 0.0);
    return da.GetTurn(&db, &dc) == -1;
}

// A new polyline without coincident vertices, straight-through vertices and tiny jogs; the
// first and last vertex always stay.
CPolyline* CleanPath(const CPolyline& path) {
    auto* clean = new CPolyline();
    const int n = path.GetCount();
    const auto v = [&path](int k) -> const CPoint3D& { return *path.m_pts[k]; };
    for (int k = 0; k < n; ++k) {
        // The end vertices are exempt so that a closed path stays closed, which StartNear tests
        // later. In between, v(k - 1) is the source's neighbour, whether or not it was kept.
        if (k > 0 && k < n - 1) {
            if (std::fabs(v(k).m_dX - v(k - 1).m_dX) <= kCleanSamePoint &&
                std::fabs(v(k).m_dY - v(k - 1).m_dY) <= kCleanSamePoint) {
                continue;
            }
            if (Collinear(v(k - 1), v(k), v(k + 1))) {
                continue;
            }
            // The jog test reaches back two vertices, so it starts at k = 2. The edge must be
            // under 0.1 mm and under a fifth of both neighbouring edges: an edge of 0.05 needs
            // neighbours longer than 0.25. Dropping v(k) joins v(k - 1) straight to the next
            // vertex kept.
            if (k > 1) {
                const double edge = Distance2D(v(k - 1), v(k));
                if (edge < kJogMaxEdge && edge < kJogEdgeRatio * Distance2D(v(k - 2), v(k - 1)) &&
                    edge < kJogEdgeRatio * Distance2D(v(k), v(k + 1)) &&
                    EnclosedAngle(v(k - 2), v(k - 1), v(k)) + EnclosedAngle(v(k - 1), v(k), v(k + 1)) >
                        kJogStraightSum) {
                    continue;
                }
            }
        }
        clean->AddVertexXYZ(v(k).m_dX, v(k).m_dY, v(k).m_dZ);
    }
    return clean;
}

// Starts a closed path at, or on a segment beside, its vertex nearest to the point; an open path
// is turned to begin at its end nearer to the point.
void StartNear(CPolyline& path, const CPoint3D& start) {
    // Works in three steps: find the nearest vertex, compare it with the feet on its two adjoining
    // segments, then rebuild the vertex list from the chosen start. The direction of a closed path
    // is kept.
    const int n = path.GetCount();
    if (n < 2) {
        return;
    }
    const CPoint3D first = *path.m_pts[0];
    const CPoint3D last = *path.m_pts[n - 1];
    const bool closed = std::fabs(first.m_dX - last.m_dX) <= kClosedTolerance &&
                        std::fabs(first.m_dY - last.m_dY) <= kClosedTolerance;
    if (!closed) {
        if (Distance2D(last, start) < Distance2D(first, start)) {
            path.Reverse();
        }
        return;
    }
    if (n < 3) {
        return;
    }
    const int m = n - 1;  // distinct vertices 0 .. m - 1
    int a = 0;
    double dA = Distance2D(*path.m_pts[0], start);
    for (int k = 1; k < m; ++k) {
        const double d = Distance2D(*path.m_pts[k], start);
        if (d < dA) {
            dA = d;
            a = k;
        }
    }
    // Neighbours wrap within the distinct vertices. Vertex n - 1 repeats vertex 0, so taking it as
    // the predecessor of 0 would give a segment of no length.
    const int p = a == 0 ? m - 1 : a - 1;
    const int nx = a + 1 < m ? a + 1 : 0;
    const CPoint3D A = *path.m_pts[a];
    const CPoint3D footP = FootOnSegment(start, A, *path.m_pts[p]);
    const CPoint3D footN = FootOnSegment(start, A, *path.m_pts[nx]);
    const double d1 = Distance2D(footP, start);
    const double d2 = Distance2D(footN, start);

    // The new order: an optional inserted point, then the distinct vertices from firstVertex on.
    int firstVertex = a;
    bool insert = false;
    CPoint3D inserted;
    // Both segments are equally near, so the point faces the corner and the corner itself is the
    // start. With A (0, 0), neighbours (10, 0) and (0, 10) and the point (1, 1), dA is 1.414 and
    // both feet are 1.0 away, below 1.314.
    if (d1 < dA - kStartNearer && d2 < dA - kStartNearer && std::fabs(d1 - d2) < kStartTie) {
        firstVertex = a;
    } else if (d2 > d1) {
        // The foot lies on the segment arriving at A, so the path runs foot, A, onward and comes
        // back to the foot along that same segment.
        insert = true;
        inserted = footP;
        firstVertex = a;
    } else if (d2 < dA - kStartNearer) {
        // The foot lies on the segment leaving A, so the path goes on to nx and A becomes the last
        // vertex before closing. For A (0, 0), nx (10, 0) and the point (3, 1) the order is (3,
        // 0), (10, 0), ..., (0, 0), (3, 0).
        insert = true;
        inserted = footN;
        firstVertex = nx;
    }
    std::vector<CPoint3D> order;
    if (insert) {
        order.push_back(inserted);
    }
    for (int k = 0; k < m; ++k) {
        order.push_back(*path.m_pts[(firstVertex + k) % m]);
    }
    // The first vertex is repeated in x and y to close the path again, at height 0.
    CPoint3D closing = order.front();
    closing.m_dZ = 0.0;
    order.push_back(closing);
    // The new order holds copies of the points, so the old ones can be freed before the path is
    // refilled.
    for (INT_PTR i = 0; i < path.m_pts.GetSize(); ++i) {
        delete path.m_pts[i];
    }
    path.m_pts.RemoveAll();
    // The vertex array was emptied directly, so the stored box and length are reset by hand.
    path.m_bBoxValid = false;
    path.m_dLength = -1.0;
    for (const CPoint3D& q : order) {
        path.AddVertexXYZ(q.m_dX, q.m_dY, q.m_dZ);
    }
}

// An outermost polyline with its box, kept together so that the sorting below swaps both at once.
struct TopLevel {
    CPolyline* polyline;
    CBox3D box;
};

CPolyline* NearestByFirstVertex(const std::vector<CPolyline*>& candidates, const CPoint3D& to) {
    // The result is null for an empty list, and the earlier candidate wins a tie.
    CPolyline* best = nullptr;
    double bestDistance = 0.0;
    for (CPolyline* c : candidates) {
        const CPoint3D v = c->GetCount() > 0 ? *c->m_pts[0] : CPoint3D();
        const double d =
            std::sqrt((v.m_dX - to.m_dX) * (v.m_dX - to.m_dX) + (v.m_dY - to.m_dY) * (v.m_dY - to.m_dY) +
                      (v.m_dZ - to.m_dZ) * (v.m_dZ - to.m_dZ));
        if (best == nullptr || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// The sibling nearest to the point: its first vertex, or for an open one the nearer end.
CPolyline* NearestSibling(const std::vector<CPolyline*>& siblings, const CPoint3D& to) {
    CPolyline* best = nullptr;
    double bestDistance = 0.0;
    for (CPolyline* s : siblings) {
        const int n = s->GetCount();
        if (n == 0) {
            continue;
        }
        double d = Distance2D(*s->m_pts[0], to);
        if (!s->IsClosed()) {
            d = std::min(d, Distance2D(*s->m_pts[n - 1], to));
        }
        if (best == nullptr || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    // When no sibling has vertices the first one is returned, so the walk in Descendants still
    // visits and removes it.
    return best != nullptr ? best : (siblings.empty() ? nullptr : siblings.front());
}

// The descendants of a top-level polyline, innermost first, by a depth-first walk.
std::vector<CPolyline*> Descendants(CPolyline* top) {
    // The walk consumes the m_vecInner lists: each emitted node is removed from its parent, and a
    // parent is emitted once its list is empty. If the top holds A and B, and A holds C, going
    // into A first gives C, A, B. The top itself is left out for the caller to add. Each node's
    // m_pParent must name the polyline that lists it, or the removal fails to shorten the list.
    std::vector<CPolyline*> order;
    const CPoint3D origin(0.0, 0.0, 0.0);
    CPolyline* node = NearestByFirstVertex(top->m_vecInner, origin);
    while (node != nullptr && node != top) {
        if (!node->m_vecInner.empty()) {
            node = NearestByFirstVertex(node->m_vecInner, origin);
            continue;
        }
        order.push_back(node);
        CPolyline* parent = node->m_pParent;
        if (parent == nullptr) {
            break;
        }
        auto& siblings = parent->m_vecInner;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        // The next sibling is the one nearest to where this node ends, which keeps the idle move
        // between them short.
        const CPoint3D end = node->GetCount() > 0 ? *node->m_pts[node->GetCount() - 1] : CPoint3D();
        node = siblings.empty() ? parent : NearestSibling(siblings, end);
    }
    return order;
}

}  // namespace

// Fills the final contours and, unless there is a single pass, the roughing contours. A zero
// offset returns before anything is deleted, so the existing lists stay.
void BuildContours(ToolPathSet& set, double offset, bool singlePass, bool sameRough, double allowance) {
    if (offset == 0.0) {
        return;
    }
    DeletePolylines(set.contours);
    DeletePolylines(set.roughContours);
    const bool allMarked = std::all_of(set.boundaries.begin(), set.boundaries.end(),
                                       [](const CPolyline* p) { return p->m_nNoCompensation != 0; });
    // Holds for an empty boundary list too. The contours are then left empty, and
    // PrepareContourPaths takes its paths from the boundaries.
    if (allMarked) {
        return;
    }
    set.contours = OffsetOutlines(set.boundaries, offset);
    if (singlePass) {
        return;
    }
    if (sameRough) {
        for (const CPolyline* contour : set.contours) {
            // Separate copies, because each list deletes its own polylines.
            set.roughContours.push_back(CopyPolyline(*contour));
        }
        return;
    }
    const ToolPathSettings settings = ReadToolPathSettings();
    double d = settings.m_bIsGearMachine == 0 ? kDefaultAllowance : settings.m_dLastDepthDis;
    // An allowance given by the caller overrides the machine's value, whatever the gear flag says;
    // one within 1e-5 of zero counts as not given.
    if (std::fabs(allowance) > kAllowanceGiven) {
        d = allowance;
    }
    // The allowance takes the sign of the offset, so a positive one moves the roughing contour
    // further from the outline on the same side. With 0.3, an offset of 1.5 becomes 1.8 and -1.5
    // becomes -1.8, leaving 0.3 for the final contour.
    if (offset < 0.0) {
        d = -d;
    }
    set.roughContours = OffsetOutlines(set.boundaries, offset + d);
}

void OrderContoursForCutting(std::vector<CPolyline*>& list, std::vector<int>& indices) {
    // Finds the nesting, groups the outermost parts into vertical bands, and lists each part after
    // its contents. The list comes back with the first polyline to cut at the end, and indices[k]
    // is the former position of list[k].
    const int n = static_cast<int>(list.size());
    std::vector<CBox3D> boxes(n);
    for (int i = 0; i < n; ++i) {
        // These members are working storage for this run: the index leads from a polyline to its
        // box, and links from an earlier run must not survive.
        list[i]->m_nIndex = i;
        list[i]->m_vecInner.clear();
        list[i]->m_pParent = nullptr;
        boxes[i] = list[i]->GetBoundingRect(true);
    }
    const auto adopt = [&](int child, int parent) {
        CPolyline* c = list[child];
        // The parent becomes the innermost container found so far. For A in B in C listed as A, C,
        // B, A first gets C and then B, because B's box lies inside C's. Containment is judged by
        // boxes alone.
        if (c->m_pParent == nullptr || boxes[parent].IsInside(boxes[c->m_pParent->m_nIndex])) {
            c->m_pParent = list[parent];
        }
        list[parent]->m_vecInner.push_back(c);
    };
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (boxes[i].IsInside(boxes[j])) {
                adopt(i, j);
            } else if (boxes[j].IsInside(boxes[i])) {
                adopt(j, i);
            }
        }
    }
    // A child moved to a closer parent is still listed by the former one. Those entries go here,
    // since Descendants needs lists and parents to agree.
    for (CPolyline* p : list) {
        auto& inner = p->m_vecInner;
        inner.erase(
            std::remove_if(inner.begin(), inner.end(), [p](const CPolyline* c) { return c->m_pParent != p; }),
            inner.end());
    }

    std::vector<TopLevel> tops;
    std::vector<std::vector<CPolyline*>> descendants;
    double widest = 0.0;
    for (int i = 0; i < n; ++i) {
        if (list[i]->m_pParent == nullptr) {
            tops.push_back({list[i], boxes[i]});
            widest = std::max(widest, boxes[i].GetWidth());
        }
    }
    std::vector<std::pair<CPolyline*, std::vector<CPolyline*>>> walked;
    for (const TopLevel& top : tops) {
        // Each top is walked once, because the walk empties the lists. The result is stored with
        // its polyline, as the tops are about to be reordered.
        walked.emplace_back(top.polyline, Descendants(top.polyline));
    }
    const auto descendantsOf = [&walked](const CPolyline* top) -> const std::vector<CPolyline*>& {
        for (const auto& entry : walked) {
            if (entry.first == top) {
                return entry.second;
            }
        }
        // Static because a reference is returned, which must outlive the call.
        static const std::vector<CPolyline*> none;
        return none;
    };

    // Bands across the sheet, each ordered from the bottom up.
    double width = kBandFactor * widest;
    // A width of 0 would keep the loop that advances bandEnd from ending. Otherwise a widest part
    // of 100 gives bands of 120, and one of 600 gives 720, cut to 500.
    if (width == 0.0) {
        width = kBandDefault;
    }
    width = std::min(width, kBandMax);
    // Insertion sort by right edge: stable, and part counts are small.
    for (std::size_t k = 1; k < tops.size(); ++k) {
        for (std::size_t j = k; j > 0 && tops[j].box.m_dMaxX < tops[j - 1].box.m_dMaxX; --j) {
            std::swap(tops[j], tops[j - 1]);
        }
    }
    std::vector<std::vector<TopLevel>> bands;
    if (!tops.empty()) {
        double bandEnd = tops.front().box.m_dMinX;
        double highestRight = bandEnd;
        std::size_t i = 0;
        while (i < tops.size()) {
            // The next band starts at the rightmost edge reached so far instead of the nominal
            // end. With width 120, a left edge at 0 and right edges at 100 and 210, the first band
            // ends at 120 and holds the first part; the second then spans 100 to 220 rather than
            // 120 to 240.
            if (!bands.empty() && highestRight > bandEnd - width && highestRight <= bandEnd) {
                bandEnd = highestRight;
            }
            // Skips empty stretches of the sheet. Afterwards tops[i] fits the band, so each round
            // takes at least one part and the outer loop ends.
            while (bandEnd < tops[i].box.m_dMaxX) {
                bandEnd += width;
            }
            std::vector<TopLevel> band;
            while (i < tops.size() && tops[i].box.m_dMaxX <= bandEnd) {
                highestRight = std::max(highestRight, tops[i].box.m_dMaxX);
                band.push_back(tops[i++]);
            }
            // b goes before a when a lies clearly higher, or higher and further right.
            const auto before = [](const TopLevel& a, const TopLevel& b) {
                // True when a is to come first. With a at y 0 and 20 high, b at y 12 is more than
                // 10 higher, so a leads; b at y 8 follows a only if it also starts further right.
                return b.box.m_dMinY > a.box.m_dMinY &&
                       (b.box.m_dMinY - a.box.m_dMinY > a.box.GetHeight() / 2.0 ||
                        b.box.m_dMinX > a.box.m_dMinX);
            };
            // The rule is not transitive, so it does not meet what std::sort requires; swapping
            // neighbours works without that.
            for (std::size_t k = 1; k < band.size(); ++k) {
                for (std::size_t j = k; j > 0 && before(band[j], band[j - 1]); --j) {
                    std::swap(band[j], band[j - 1]);
                }
            }
            bands.push_back(std::move(band));
        }
    }
    const bool alternate = ReadToolPathSettings().m_bAutoOrderSingleDir != 0;
    std::vector<CPolyline*> sequence;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        std::vector<TopLevel>& band = bands[b];
        // Every second band is turned round, so the tool goes up one band and down the next
        // instead of returning to the bottom.
        if (alternate && b % 2 == 1) {
            std::reverse(band.begin(), band.end());
        }
        for (const TopLevel& top : band) {
            // Contents go before their container, so inner outlines are cut while the part is
            // still held by its surroundings.
            const std::vector<CPolyline*>& inner = descendantsOf(top.polyline);
            sequence.insert(sequence.end(), inner.begin(), inner.end());
            sequence.push_back(top.polyline);
        }
    }
    // Anything the walk did not reach (a containment cycle of equal boxes) is kept, not lost.
    for (CPolyline* p : list) {
        if (std::find(sequence.begin(), sequence.end(), p) == sequence.end()) {
            sequence.push_back(p);
        }
    }
    indices.clear();
    // Runs backwards to match the reversed list below, so a parallel list can be rearranged by the
    // same indices.
    for (int k = static_cast<int>(sequence.size()) - 1; k >= 0; --k) {
        indices.push_back(sequence[k]->m_nIndex);
    }
    std::reverse(sequence.begin(), sequence.end());
    list = sequence;
    for (CPolyline* p : list) {
        // The nesting links are dropped so that none is left pointing to a polyline that is
        // deleted later.
        p->m_vecInner.clear();
        p->m_pParent = nullptr;
    }
}

void PrepareContourPaths(ToolPathSet& set, bool keepDirection, const CPoint3D& startPoint, bool singlePass,
                         bool drillSmall, bool ordered, bool reverse, bool chooseStart) {
    // Turns the contours into paths, and the roughing contours into pathCopies. Directions and
    // pairing are settled before ordering, and the paths are made last. The contours in the set
    // are themselves turned and reordered.
    ClearPaths(set);
    if (!keepDirection && !ordered) {
        for (CPolyline* p : set.contours) {
            p->MakeClockwise();
        }
        for (CPolyline* p : set.roughContours) {
            p->MakeClockwise();
        }
    }
    if (ordered && reverse) {
        for (CPolyline* p : set.contours) {
            p->Reverse();
        }
        for (CPolyline* p : set.roughContours) {
            p->Reverse();
        }
    }
    // Offsetting by another distance can merge or lose outlines, so the counts may differ.
    // Roughing contours are matched by position, so copies of the final ones replace them; this
    // must come before the ordering, which uses those positions.
    if (!set.roughContours.empty() && set.roughContours.size() != set.contours.size()) {
        DeletePolylines(set.roughContours);
        for (const CPolyline* contour : set.contours) {
            set.roughContours.push_back(CopyPolyline(*contour));
        }
    }
    if (ordered) {
        std::vector<int> indices;
        OrderContoursForCutting(set.contours, indices);
        // Moves the roughing contours by the same permutation, so each keeps the position of its
        // final contour. An empty list stays empty.
        if (set.roughContours.size() == set.contours.size()) {
            std::vector<CPolyline*> rough;
            for (int index : indices) {
                rough.push_back(set.roughContours[index]);
            }
            set.roughContours = rough;
        }
    }
    const bool usable = std::any_of(set.contours.begin(), set.contours.end(),
                                    [](const CPolyline* p) { return p->GetCount() > 0; });
    if (usable) {
        // Read from the back because OrderContoursForCutting puts the first polyline to cut at the
        // end.
        for (auto it = set.contours.rbegin(); it != set.contours.rend(); ++it) {
            if ((*it)->GetCount() > 0) {
                set.paths.push_back(CleanPath(**it));
            }
        }
        for (auto it = set.roughContours.rbegin(); it != set.roughContours.rend(); ++it) {
            if ((*it)->GetCount() > 0) {
                set.pathCopies.push_back(CleanPath(**it));
            }
        }
    } else {
        // No contour has vertices, for instance after a zero offset or when each outline is marked
        // as uncompensated, so the boundaries themselves are followed.
        const double cutterRadius = ReadToolPathSettings().m_dCutterradius;
        for (auto it = set.boundaries.rbegin(); it != set.boundaries.rend(); ++it) {
            CPolyline* outline = *it;
            if (!keepDirection) {
                outline->MakeClockwise();
            }
            const CBox3D box = outline->GetBoundingRect(true);
            const bool small = outline->IsClosed() && box.GetWidth() <= cutterRadius;
            CPolyline* path = nullptr;
            if ((small || outline->m_nNoCompensation != 0) && drillSmall) {
                path = new CPolyline();
                const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
                const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
                // The path stays on the centre of the box: x 2 to 4 and y 6 to 10 give (3, 8)
                // three times. Its first and last vertices coincide, so StartNear treats it as
                // closed and leaves it in place.
                for (int k = 0; k < 3; ++k) {
                    path->AddVertexXYZ(cx, cy, 0.0);
                }
            } else {
                path = new CPolyline();
                outline->CopyVerticesTo(path, false, 0.0);
            }
            set.paths.push_back(path);
            // Further passes get their own copy, as both lists are later changed separately.
            if (!singlePass) {
                set.pathCopies.push_back(CopyPolyline(*path));
            }
        }
    }
    // Ordered paths keep the start they came with. Otherwise both lists are started near the same
    // point, so the passes of one outline begin close together.
    if (!ordered && chooseStart) {
        for (auto it = set.paths.rbegin(); it != set.paths.rend(); ++it) {
            StartNear(**it, startPoint);
        }
        for (auto it = set.pathCopies.rbegin(); it != set.pathCopies.rend(); ++it) {
            StartNear(**it, startPoint);
        }
    }
}
