#pragma once
// A region with holes: a counter-clockwise contour and clockwise holes, y up.
#include "slic3r/Polygon.h"
#include "slic3r/Polyline.h"

namespace Slic3r {

class ExPolygon {
public:
    Polygon_ contour;
    Polygons holes;

    ExPolygon() = default;
    explicit ExPolygon(Polygon_ contour_, Polygons holes_ = Polygons())
        : contour(std::move(contour_)), holes(std::move(holes_)) {}

    // The contour, then every hole in order.
    operator Polygons() const;
    // The contour's segments (closing segment included), then each hole's.
    Lines lines() const;
    // All points of the contour, then of each hole.
    Points vertices() const;

    void scale(double factor);
    void translate(double dx, double dy);
    // Each coordinate rounded half away from zero.
    void rotate(double angle);
    void rotate(double angle, const Point& center);
    void drop_vertical_neighbours(coord_t tolerance);
    void drop_collinear_points();

    PointBox contour_box() const;
    // Contour area plus the (negative) areas of the holes.
    double area() const;
    bool is_valid() const;
    bool contains(const Point& point) const;
    bool contains(const Line& line) const;
    // True when no part of the polyline lies outside the region.
    bool contains(const Polyline_Slic3R& polyline) const;
    bool on_boundary(const Point& point) const;
    // Inside or on the boundary.
    bool contains_b(const Point& point) const;

    Polygons simplified_polygons(double tolerance) const;
    void simplified_polygons(double tolerance, Polygons* out) const;
    ExPolygons simplified(double tolerance) const;
    void simplified(double tolerance, ExPolygons* out) const;

    // The centre lines of the parts whose width lies in [min_width, max_width], appended.
    void medial_axis(double max_width, double min_width, ThickPolylines* out) const;
    // Appends the triangles of a plane sweep over the contour and the holes; false, with nothing
    // appended, when the sweep fails.
    bool triangulate(Polygons* out) const;
};

}  // namespace Slic3r
