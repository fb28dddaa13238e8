/*
 * Implements the plane geometry helpers that work on bare points rather than on a shape's own
 * state. The hull sorts its points and walks them twice; the nearest-neighbour tour repeatedly
 * takes the closest point left. The grid arrangement ranks candidate cells by their distance from
 * the middle of the area, keeps as many as there are parts and shifts that block to the area's
 * minimum corner. The routines share no state, and results go out by return value or through the
 * caller's pointer.
 */
#include "slic3r/Geometry.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Slic3r::Geometry {

namespace {

// Positive when p turns left from a -> b.
double Turn(const Point& a, const Point& b, const Point& p) {
    return p.double_signed_area(a, b);
}

}  // namespace

Polygon_ convex_hull(Points points) {
    // Both chains depend on this order: x first, then y to settle equal x, which also puts
    // duplicates side by side.
    std::sort(points.begin(), points.end(),
              [](const Point& p, const Point& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    if (points.size() < 3) {
        points.erase(std::unique(points.begin(), points.end()), points.end());
        return Polygon_(std::move(points));
    }

    // Monotone chain: the lower chain left to right, then the upper chain back.
    const std::size_t n = points.size();
    // Each point is pushed at most once per chain, so 2 * n slots are enough.
    Points hull(2 * n);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Zero is popped along with right turns, which drops duplicates and points in the middle
        // of an edge. For (0,0), (1,0), (2,0) the turn at the third point is 0, so (1,0) goes.
        while (k >= 2 && Turn(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    // Keeps the upper chain from popping the lower one: at least one upper point must be present
    // before a pop is allowed.
    const std::size_t t = k + 1;
    for (std::size_t i = n - 1; i-- > 0;) {
        while (k >= t && Turn(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    hull.resize(k);
    // The upper chain ends on the point where the lower chain began, so the last entry repeats the
    // first.
    hull.pop_back();
    return Polygon_(std::move(hull));
}

Polygon_ convex_hull(const Polygons& polygons) {
    Points points;
    for (const Polygon_& polygon : polygons) {
        points.insert(points.end(), polygon.points.begin(), polygon.points.end());
    }
    return convex_hull(std::move(points));
}

// Appends indices to out without clearing it. From start x = 0, points at x = 0, 10, 3 give 0, 2,
// 1. Every step searches all remaining points, so the time grows with the square of their number.
void order_by_nearest(const Points& points, Indices* out, Point start) {
    PointConstPtrs candidates;
    candidates.reserve(points.size());
    // Positions in candidates shift with each erase, so the original index is looked up by
    // address. Equal points have different addresses and keep their own indices.
    std::map<const Point*, std::uint64_t> index_of;
    for (std::size_t i = 0; i < points.size(); ++i) {
        candidates.push_back(&points[i]);
        index_of[&points[i]] = i;
    }
    while (!candidates.empty()) {
        const int nearest = start.index_of_nearest(candidates);
        const Point* chosen = candidates[static_cast<std::size_t>(nearest)];
        start = *chosen;
        out->push_back(index_of[chosen]);
        candidates.erase(candidates.begin() + nearest);
    }
}

void order_by_nearest(const Points& points, Indices* out) {
    if (!points.empty()) {
        order_by_nearest(points, out, points.front());
    }
}

// The difference is compared with 0 and pi only and is not wrapped. With tolerance 0.1, the angles
// 0.2 and pi + 0.25 differ by pi + 0.05 and count as parallel. The added epsilon lets equal angles
// pass at tolerance 0.
bool directions_parallel(double angle1, double angle2, double tolerance) {
    const double d = std::abs(angle1 - angle2);
    const double limit = tolerance + kEpsilon;
    return d < limit || std::abs(d - kPi) < limit;
}

double rad2deg(double angle) {
    return angle / kPi * 180.0;
}

double deg2rad(double degrees) {
    return kPi * degrees / 180.0;
}

// Turns an angle measured from the x axis into one measured from the y axis. Angle 0 gives 90 and
// pi/2 gives 0; 3pi/4 first gives -45 and is lifted by 180 to 135, while pi gives 270.
double direction_to_degrees(double angle) {
    double d = angle < kPi ? kPi / 2 - angle : angle + kPi / 2;
    if (d < 0) {
        d += kPi;
    }
    return rad2deg(d);
}

Pointf circle_center_taubin(const Pointfs& points, std::size_t cycles) {
    return circle_center_taubin(points.begin(), points.end(), cycles);
}

Point circle_center_taubin(const Points& points, std::size_t cycles) {
    Pointfs converted;
    converted.reserve(points.size());
    for (const Point& p : points) {
        converted.emplace_back(static_cast<double>(p.x), static_cast<double>(p.y));
    }
    return Point::FromPointf(circle_center_taubin(converted, cycles));
}

// The old range must not be empty, as its width is the divisor. Values outside it are
// extrapolated, not clamped. Mapping 1.5 from 0..3 to 10..40 gives 25.
double linear_map(double value, double old_min, double old_max, double new_min, double new_max) {
    return (value - old_min) * (new_max - new_min) / (old_max - old_min) + new_min;
}

bool arrange_in_grid(std::size_t total_parts, const Pointf& part_size, double distance, const PointfBox* bb,
                     Pointfs* positions) {
    positions->clear();
    // Half the distance on each side of a part.
    const Pointf part(part_size.x + distance, part_size.y + distance);
    // Written as a negated comparison so that a NaN size is refused too.
    if (total_parts == 0 || !(part.x > 0) || !(part.y > 0)) {
        return false;
    }
    const bool use_box = bb != nullptr && bb->defined;
    const double parts = static_cast<double>(total_parts);
    // Without a box the area has room for total_parts cells along each axis.
    const Pointf area = use_box ? bb->size() : Pointf(part.x * parts, part.y * parts);

    // The last column needs no gap after it, hence the added distance. Parts 20 wide with distance
    // 5 make cells of 25, and a box 95 wide gives (95 + 5) / 25 = 4 columns: four parts and three
    // gaps.
    const double column_count = std::floor((area.x + distance) / part.x);
    const double row_count = std::floor((area.y + distance) / part.y);
    // A negative count must be caught before the cast, since converting it to an unsigned type is
    // undefined.
    const std::size_t columns = column_count > 0 ? static_cast<std::size_t>(column_count) : 0;
    const std::size_t rows = row_count > 0 ? static_cast<std::size_t>(row_count) : 0;
    if (columns * rows < total_parts) {
        return false;
    }

    const Pointf cells(static_cast<double>(columns) * part.x, static_cast<double>(rows) * part.y);
    PointfBox cells_bb(Pointf(0, 0), cells);
    cells_bb.translate((area.x - cells.x) / 2, (area.y - cells.y) / 2);

    // Cells sorted by their key as they are made, nearest to the area's centre first.
    std::vector<ArrangeItemIndex> cellsorder;
    cellsorder.reserve(columns * rows);
    for (std::size_t i = 0; i < columns; ++i) {
        for (std::size_t j = 0; j < rows; ++j) {
            ArrangeItem item;
            // Adding 0.5 to the index gives the centre of the cell, not its corner.
            item.pos = Pointf(linear_map(static_cast<double>(i) + 0.5, 0, static_cast<double>(columns),
                                         cells_bb.min.x, cells_bb.max.x),
                              linear_map(static_cast<double>(j) + 0.5, 0, static_cast<double>(rows),
                                         cells_bb.min.y, cells_bb.max.y));
            item.index_x = i;
            item.index_y = j;
            const double xd = std::abs(area.x / 2 - item.pos.x);
            const double yd = std::abs(area.y / 2 - item.pos.y);
            // The squared distance is lowered by a column term that can split ties. columns / 2 is
            // an integer division: with 3 columns, columns 0 and 2 are equally far out but
            // subtract 0.5 and 1.5, so column 2 comes first.
            item.dist = xd * xd + yd * yd -
                        std::abs(static_cast<double>(columns / 2) - (static_cast<double>(i) + 0.5));

            // Binary search for the insertion point, which needs cellsorder to be sorted at all
            // times. An equal key is inserted right there; otherwise low ends at the first larger
            // key.
            std::size_t low = 0;
            std::size_t high = cellsorder.size();
            bool inserted = false;
            while (low < high) {
                const std::size_t mid = low + (high - low) / 2;
                const double key = cellsorder[mid].index;
                if (item.dist > key) {
                    low = mid + 1;
                } else if (item.dist < key) {
                    high = mid;
                } else {
                    cellsorder.insert(cellsorder.begin() + static_cast<std::ptrdiff_t>(mid),
                                      ArrangeItemIndex{item.dist, item});
                    inserted = true;
                    break;
                }
            }
            if (!inserted) {
                cellsorder.insert(cellsorder.begin() + static_cast<std::ptrdiff_t>(low),
                                  ArrangeItemIndex{item.dist, item});
            }
        }
    }

    // The lowest column and row among the chosen cells become the origin. If columns 2 and 3 were
    // chosen, their parts land at x = 0 and part.x. The size check above guarantees at least
    // total_parts cells, so front() exists.
    std::uint64_t lx = cellsorder.front().item.index_x;
    std::uint64_t ly = cellsorder.front().item.index_y;
    for (std::size_t k = 0; k < total_parts; ++k) {
        lx = std::min(lx, cellsorder[k].item.index_x);
        ly = std::min(ly, cellsorder[k].item.index_y);
    }

    positions->reserve(total_parts);
    for (std::size_t k = 0; k < total_parts; ++k) {
        const ArrangeItem& cell = cellsorder[k].item;
        Pointf position(static_cast<double>(cell.index_x - lx) * part.x,
                        static_cast<double>(cell.index_y - ly) * part.y);
        if (use_box) {
            position.translate(bb->min);
        }
        positions->push_back(position);
    }
    return true;
}

}  // namespace Slic3r::Geometry
