/*
 * Lets boost.polygon run its algorithms on Slic3r's own types without converting them first. For
 * each type a geometry_concept tag names the role it plays, and the traits beside it supply the
 * accessors that role calls for. Points and polygons have mutable traits too, so the library can
 * write results into them, while lines and regions with holes are only read. A region passes its
 * outer ring on to the Polygon_ traits and gives out its holes as Polygon_, so each ring is walked
 * the same way.
 */
#pragma once
// boost.polygon reads and writes the integer geometry types in place through these traits.
// Windings are reported as unknown, so the library works them out from the signed area.
#include <boost/polygon/polygon.hpp>

#include "slic3r/ExPolygon.h"
#include "slic3r/Line.h"
#include "slic3r/Point.h"
#include "slic3r/Polygon.h"

namespace boost::polygon {

template <>
struct geometry_concept<Slic3r::Point> {
    using type = point_concept;
};

template <>
struct point_traits<Slic3r::Point> {
    using coordinate_type = Slic3r::coord_t;
    // The library asks for one axis at a time; an orientation is either HORIZONTAL or VERTICAL, so
    // the other branch is y.
    static coordinate_type get(const Slic3r::Point& point, orientation_2d orient) {
        return orient == HORIZONTAL ? point.x : point.y;
    }
};

template <>
struct point_mutable_traits<Slic3r::Point> {
    using coordinate_type = Slic3r::coord_t;
    // Changes one coordinate and leaves the other, so a whole point takes two calls.
    static void set(Slic3r::Point& point, orientation_2d orient, coordinate_type value) {
        if (orient == HORIZONTAL) {
            point.x = value;
        } else {
            point.y = value;
        }
    }
    static Slic3r::Point construct(coordinate_type x, coordinate_type y) { return Slic3r::Point(x, y); }
};

template <>
struct geometry_concept<Slic3r::Line> {
    using type = segment_concept;
};

// The low end is a and the high end b, in the line's own order.
template <>
struct segment_traits<Slic3r::Line> {
    using coordinate_type = Slic3r::coord_t;
    using point_type = Slic3r::Point;
    // LOW converts to 0 and HIGH to 1, so asking for LOW gives a even when a has the larger
    // coordinates.
    static point_type get(const Slic3r::Line& line, direction_1d dir) {
        return dir.to_int() ? line.b : line.a;
    }
};

template <>
struct geometry_concept<Slic3r::Polygon_> {
    using type = polygon_concept;
};

template <>
struct polygon_traits<Slic3r::Polygon_> {
    using coordinate_type = Slic3r::coord_t;
    using iterator_type = Slic3r::Points::const_iterator;
    using point_type = Slic3r::Point;
    // The iterators point into the polygon's own vector, so its points must not change while the
    // library walks them.
    static iterator_type begin_points(const Slic3r::Polygon_& t) { return t.points.begin(); }
    static iterator_type end_points(const Slic3r::Polygon_& t) { return t.points.end(); }
    static std::size_t size(const Slic3r::Polygon_& t) { return t.points.size(); }
    static winding_direction winding(const Slic3r::Polygon_&) { return unknown_winding; }
};

template <>
struct polygon_mutable_traits<Slic3r::Polygon_> {
    // The library hands over rings whose last point repeats the first; that repeat is dropped.
    template <typename iT>
    static Slic3r::Polygon_& set_points(Slic3r::Polygon_& polygon, iT input_begin, iT input_end) {
        polygon.points.clear();
        for (iT it = input_begin; it != input_end; ++it) {
            // The incoming points may be of another type; assign copies them through the point
            // traits above into a fresh element.
            polygon.points.push_back(Slic3r::Point());
            boost::polygon::assign(polygon.points.back(), *it);
        }
        // An empty range leaves nothing to drop, and pop_back on an empty vector is undefined. A
        // square arriving as five points is stored as four.
        if (!polygon.points.empty()) {
            polygon.points.pop_back();
        }
        return polygon;
    }
};

template <>
struct geometry_concept<Slic3r::ExPolygon> {
    using type = polygon_with_holes_concept;
};

// The outer vertices are the contour's.
template <>
struct polygon_traits<Slic3r::ExPolygon> {
    using contour_traits = polygon_traits<Slic3r::Polygon_>;
    using coordinate_type = contour_traits::coordinate_type;
    using iterator_type = contour_traits::iterator_type;
    using point_type = contour_traits::point_type;
    static iterator_type begin_points(const Slic3r::ExPolygon& t) {
        return contour_traits::begin_points(t.contour);
    }
    static iterator_type end_points(const Slic3r::ExPolygon& t) {
        return contour_traits::end_points(t.contour);
    }
    static std::size_t size(const Slic3r::ExPolygon& t) { return contour_traits::size(t.contour); }
    static winding_direction winding(const Slic3r::ExPolygon&) { return unknown_winding; }
};

template <>
struct polygon_with_holes_traits<Slic3r::ExPolygon> {
    using iterator_holes_type = Slic3r::Polygons::const_iterator;
    using hole_type = Slic3r::Polygon_;
    // Holes are handed out by iterator, not copied.
    static iterator_holes_type begin_holes(const Slic3r::ExPolygon& t) { return t.holes.begin(); }
    static iterator_holes_type end_holes(const Slic3r::ExPolygon& t) { return t.holes.end(); }
    static std::size_t size_holes(const Slic3r::ExPolygon& t) { return t.holes.size(); }
};

}  // namespace boost::polygon
