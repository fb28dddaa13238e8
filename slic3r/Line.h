#pragma once
// Directed integer segments and three-dimensional double segments.
#include <string>

#include "slic3r/Point.h"

namespace Slic3r {

class Line {
public:
    Point a;
    Point b;

    Line() = default;
    Line(const Point& a_, const Point& b_) : a(a_), b(b_) {}

    friend bool operator==(const Line& l, const Line& m) { return l.a == m.a && l.b == m.b; }
    friend bool operator!=(const Line& l, const Line& m) { return !(l == m); }

    double length() const { return a.distance_to(b); }
    Point midpoint() const;
    // The point d along the line from a (backwards for negative d), truncated toward zero; a
    // coordinate equal at both ends is copied, so a zero-length line gives a.
    Point point_at_distance(double distance) const;
    void lengthen_start(double distance);
    void lengthen_end(double distance);
    void reverse();
    void scale(double factor);
    void translate(double dx, double dy);
    void rotate(double angle, const Point& center);
    Point delta() const { return b - a; }
    // The direction turned a quarter turn clockwise, same length.
    Point right_normal() const { return Point(b.y - a.y, a.x - b.x); }

    // atan2 of the direction, in (-pi, pi].
    double raw_angle() const;
    // The direction angle in [0, 2pi).
    double heading() const;
    // The angle of the undirected line in [0, pi).
    double undirected_angle() const;
    bool is_parallel_to(double angle) const;
    bool is_parallel_to(const Line& line) const;

    // The crossing of the two segments (ends included); false for parallel or collinear ones,
    // the out point then untouched.
    bool intersect_segment(const Line& other, Point* point) const;
    // The crossing of the two lines taken as infinite.
    bool intersect_extended(const Line& other, Point* point) const;

    double distance_to(const Point& point) const { return point.distance_to(*this); }
    double double_signed_area(const Point& point) const { return point.double_signed_area(a, b); }

    std::string to_wkt() const;
    Lines to_line_list() const;
    Polyline_Slic3R to_polyline() const;
};

class Segmentf3 {
public:
    Pointf3 a;
    Pointf3 b;

    Segmentf3() = default;
    Segmentf3(const Pointf3& a_, const Pointf3& b_) : a(a_), b(b_) {}

    // The point of the segment's line at height z.
    Pointf3 point_at_z(double z) const;
    void scale(double factor);
};

}  // namespace Slic3r
