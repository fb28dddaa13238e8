#pragma once
// Free routines on the integer points and polygons: convex hull, nearest-neighbour order,
// angle helpers, a circle fit and a grid arrangement of equal parts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "slic3r/BoundingBox.h"
#include "slic3r/Polygon.h"

namespace Slic3r::Geometry {

using Indices = std::vector<std::uint64_t>;

// Counter-clockwise hull of corner points only, from the smallest x (smallest y among those).
// Below three points the distinct points come back sorted.
Polygon_ convex_hull(Points points);
Polygon_ convex_hull(const Polygons& polygons);

// A greedy tour: each point is followed by the remaining point nearest to it.
void order_by_nearest(const Points& points, Indices* out, Point start);
void order_by_nearest(const Points& points, Indices* out);
// The items in the order of their points (item i belongs to point i).
template <class T>
void order_by_nearest_items(const Points& points, const std::vector<T>& items, std::vector<T>* out) {
    Indices order;
    order_by_nearest(points, &order);
    out->reserve(out->size() + order.size());
    for (std::uint64_t index : order) {
        out->push_back(items[static_cast<std::size_t>(index)]);
    }
}

// Opposite directions count as parallel.
bool directions_parallel(double angle1, double angle2, double tolerance);
double rad2deg(double angle);
double deg2rad(double degrees);
// Directions below pi give [0, 180), from pi on [270, 450).
double direction_to_degrees(double angle);

// Taubin's algebraic circle fit; both coordinates NaN when the Newton iteration diverges.
template <class Iterator>
Pointf circle_center_taubin(Iterator begin, Iterator end, std::size_t cycles);
Pointf circle_center_taubin(const Pointfs& points, std::size_t cycles);
Point circle_center_taubin(const Points& points, std::size_t cycles);

double linear_map(double value, double old_min, double old_max, double new_min, double new_max);

struct ArrangeItem {
    Pointf pos;
    std::uint64_t index_x = 0;
    std::uint64_t index_y = 0;
    double dist = 0;
};

struct ArrangeItemIndex {
    double index = 0;
    ArrangeItem item;
};

// Minimum corners for total_parts equal parts in the cells nearest the area's centre; false with
// no positions when the grid cannot hold them (or for no parts, or a cell size not above zero).
bool arrange_in_grid(std::size_t total_parts, const Pointf& part_size, double distance, const PointfBox* bb,
                     Pointfs* positions);

}  // namespace Slic3r::Geometry

#include "slic3r/GeometryTaubin.inl"
