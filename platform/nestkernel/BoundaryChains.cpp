// Chaining of line and arc items into closed loops: the boundary check of a part and the polygons
// of a sheet outline.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/nestkernel/NestFacade.h"

namespace ZavaDivedevuz {

namespace {

// An item taken into a chain, and whether it runs against its own direction.
struct ChainLink {
    // Position in the item list that was passed to BuildChains; a link only has meaning together
    // with that same list.
    size_t index;
    bool reversed;
};

double Distance(const Point2D& a, const Point2D& b) {
    return std::hypot(a.X() - b.X(), a.Y() - b.Y());
}

// NaN and infinite coordinates are refused here because the distance tests further down cannot
// place such an item in a chain. The null check comes first, so chains hold only items that can be
// dereferenced.
bool ValidItem(const GeomItemPtr& item) {
    if (!item) {
        return false;
    }
    const Point2D s = item->GetStartPoint();
    const Point2D e = item->GetEndPoint();
    return std::isfinite(s.X()) && std::isfinite(s.Y()) && std::isfinite(e.X()) && std::isfinite(e.Y());
}

// Walks the items into chains in list order. closedChains gets every chain that closed; the result
// is false when some chain stayed open.
bool BuildChains(const GeomItemList& items, double tolerance,
                 std::vector<std::vector<ChainLink>>& closedChains) {
    // A negative tolerance counts as 0, which joins only ends that coincide exactly.
    const double tol = std::max(tolerance, 0.0);
    std::vector<bool> used(items.size(), false);
    bool allClosed = true;
    for (size_t first = 0; first < items.size(); ++first) {
        if (used[first]) {
            continue;
        }
        used[first] = true;
        if (!ValidItem(items[first])) {
            // One bad item makes the overall answer false, yet the remaining items are still
            // chained.
            allClosed = false;
            continue;
        }
        std::vector<ChainLink> chain{{first, false}};
        const Point2D chainStart = items[first]->GetStartPoint();
        Point2D end = items[first]->GetEndPoint();
        // An item whose own ends meet within the tolerance, such as a full circle, is a complete
        // chain of one.
        bool closed = Distance(end, chainStart) <= tol;
        while (!closed) {
            // The list's size stands for "no continuation found".
            size_t best = items.size();
            bool bestReversed = false;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < items.size(); ++i) {
                if (used[i] || !ValidItem(items[i])) {
                    continue;
                }
                const double toStart = Distance(end, items[i]->GetStartPoint());
                const double toEnd = Distance(end, items[i]->GetEndPoint());
                // The nearest free end wins, not the first within reach. With tolerance 0.1, a
                // start 0.05 away followed by an end 0.02 away selects the second item, reversed.
                // The strict comparison leaves ties with the earlier candidate.
                if (toStart <= tol && toStart < bestDistance) {
                    best = i;
                    bestReversed = false;
                    bestDistance = toStart;
                }
                if (toEnd <= tol && toEnd < bestDistance) {
                    best = i;
                    bestReversed = true;
                    bestDistance = toEnd;
                }
            }
            // The items of a chain that gets stuck stay marked as used, so they are not tried
            // again in another chain.
            if (best == items.size()) {
                break;
            }
            used[best] = true;
            chain.push_back({best, bestReversed});
            end = bestReversed ? items[best]->GetStartPoint() : items[best]->GetEndPoint();
            // Tested after every added item, so a chain ends at its first return to the start and
            // leftover items begin chains of their own.
            closed = Distance(end, chainStart) <= tol;
        }
        if (closed) {
            closedChains.push_back(std::move(chain));
        } else {
            allClosed = false;
        }
    }
    return allClosed;
}

// The points of an item after its first, in the chain's direction.
void AppendItemPoints(const GeomItem& item, bool reversed, std::vector<Point2D>& points) {
    if (item.GetType() != GeomItem::kArc) {
        points.push_back(reversed ? item.GetStartPoint() : item.GetEndPoint());
        return;
    }
    const auto& arc = static_cast<const ArcItem&>(item);
    const double radius = arc.GetRadius();
    const double sweep = arc.GetSweepAngle();
    int steps = 1;
    // A radius at or below the tolerance keeps the single step; this also keeps the argument of
    // acos between 0 and 1.
    if (radius > NestFacade::kPolyChordTolerance) {
        // A chord over angle s strays from its arc by r * (1 - cos(s / 2)), solved here for s.
        // Radius 1 with a tolerance of 0.01 would give about 0.283 rad, so 23 steps for a full
        // circle.
        const double maxStep = 2.0 * std::acos(1.0 - NestFacade::kPolyChordTolerance / radius);
        steps = static_cast<int>(std::ceil(std::fabs(sweep) / maxStep));
    }
    // A full circle needs at least a triangle to enclose anything.
    steps = std::clamp(steps, arc.IsCircle() ? 3 : 1, 100000);
    const Point2D c = arc.GetCenterPoint();
    for (int k = 1; k <= steps; ++k) {
        // With 4 steps, t runs 0.25 to 1 forwards and 0.75 down to 0 reversed, leaving out the
        // point the walk is already on.
        const double t = reversed ? 1.0 - static_cast<double>(k) / steps : static_cast<double>(k) / steps;
        const double angle = arc.GetStartAngle() + sweep * t;
        points.emplace_back(c.X() + radius * std::cos(angle), c.Y() + radius * std::sin(angle));
    }
}

}  // namespace

KernelResult NestFacade::CheckClosedBoundary(const GeomItemList& items, double tolerance) {
    if (items.empty()) {
        return KernelResult(KernelResult::kNoItems);
    }
    std::vector<std::vector<ChainLink>> chains;
    return KernelResult(BuildChains(items, tolerance, chains) ? KernelResult::kOk
                                                              : KernelResult::kOpenBoundary);
}

KernelResult NestFacade::CheckClosedBoundary(const PartPtr& part, double tolerance) {
    if (!part || !part->GetGeomItemList()) {
        return KernelResult(KernelResult::kNoItems);
    }
    return CheckClosedBoundary(*part->GetGeomItemList(), tolerance);
}

Poly2DListPtr NestFacade::BuildPolyListFromLineArc(const GeomItemList& items, double tolerance) {
    auto polygons = std::make_shared<Poly2DList>();
    std::vector<std::vector<ChainLink>> chains;
    // The result is ignored on purpose of the output: open chains yield no polygon, closed ones
    // still do.
    BuildChains(items, tolerance, chains);
    for (const std::vector<ChainLink>& chain : chains) {
        std::vector<Point2D> points;
        const ChainLink& head = chain.front();
        points.push_back(head.reversed ? items[head.index]->GetEndPoint()
                                       : items[head.index]->GetStartPoint());
        for (const ChainLink& link : chain) {
            // Each joint gives one vertex, the end of the earlier item; a gap within the tolerance
            // disappears into the next edge.
            AppendItemPoints(*items[link.index], link.reversed, points);
        }
        // The walk ends where it began: that vertex is the first one.
        points.pop_back();
        // Two lines running there and back leave 2 points and no polygon, although
        // CheckClosedBoundary accepts them as closed.
        if (points.size() >= 3) {
            polygons->push_back(std::make_shared<Polygon2D>(std::move(points)));
        }
    }
    return polygons;
}

void NestFacade::UnloadNestKernel() {}

}  // namespace ZavaDivedevuz
