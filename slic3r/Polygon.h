#pragma once
// The closed integer ring: its last point connects back to the first, which is not repeated.
#include <string>

#include "slic3r/MultiPoint.h"

namespace Slic3r {

class Polygon_ : public MultiPoint {
public:
    Polygon_() = default;
    explicit Polygon_(Points pts) : MultiPoint(std::move(pts)) {}

    static Polygon_ FromPointfs(const Pointfs& pts);

    // The first point: a walk around the ring ends where it started.
    Point end_point() const override { return points.front(); }
    // One line per point, the closing segment last.
    Lines segments() const override;

    Polygons to_polygon_list() const { return Polygons{*this}; }
    Polyline_Slic3R to_polyline() const;

    // Points i..end, then 0..i: n + 1 points, first and last equal.
    Polyline_Slic3R open_at_index(std::size_t index) const;
    Polyline_Slic3R open_at_first() const;
    // Empty when no vertex equals the point.
    Polyline_Slic3R open_at_vertex(const Point& point) const;
    Points sample_every(double distance) const;

    // Positive for counter-clockwise rings (y up), 0 below three points.
    double area() const;
    bool is_counter_clockwise() const { return area() >= 0; }
    bool is_clockwise() const { return !is_counter_clockwise(); }
    bool make_counter_clockwise();
    bool make_clockwise();
    bool is_valid() const { return points.size() >= 3; }
    // Even-odd crossing test; boundary points get what the half-open rule gives.
    bool contains(const Point& point) const;

    void simplify_in_place(double tolerance);
    Polygons simplified(double tolerance) const;
    void simplified(double tolerance, Polygons* out) const;
    void drop_collinear_points();
    // Deletes a vertex whose successor (closing edge included) has the same x and a y at most
    // tolerance away, repeatedly, before moving on.
    void drop_vertical_neighbours(coord_t tolerance);
    // Appends the counter-clockwise triangles of a fan from the first vertex.
    void fan_triangles(Polygons* out) const;
    // For a ring of zero area, the mean of its vertices.
    Point centroid() const;
    Points concave_vertices(double angle) const;
    Points convex_vertices(double angle) const;

    std::string to_wkt() const;
};

}  // namespace Slic3r
