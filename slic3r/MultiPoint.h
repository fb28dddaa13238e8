#pragma once
// The ordered point list that polygons and polylines share.
#include <string>

#include "slic3r/BoundingBox.h"
#include "slic3r/Line.h"
#include "slic3r/Point.h"

namespace Slic3r {

class MultiPoint {
public:
    Points points;

    MultiPoint() = default;
    MultiPoint(const MultiPoint& other) = default;
    MultiPoint(MultiPoint&& other) = default;
    MultiPoint& operator=(const MultiPoint& other) = default;
    MultiPoint& operator=(MultiPoint&& other) = default;
    explicit MultiPoint(Points pts) : points(std::move(pts)) {}

    // Where a walk along the list ends: the first point of a polygon, the last of a polyline.
    virtual Point end_point() const = 0;
    // The list's segments in walking order (a polygon's closing segment last).
    virtual Lines segments() const = 0;

    Points to_point_list() const { return points; }
    Point start_point() const { return points.front(); }
    void scale(double factor);
    void translate(double dx, double dy);
    void translate(const Point& vector);
    // Each coordinate rounded half away from zero, from the point's old coordinates.
    void rotate(double angle);
    void rotate(double angle, const Point& center);
    void reverse();
    double length() const;
    int index_of(const Point& point) const;
    // True when the point's rounded closest point on the segments is the point itself.
    bool on_boundary(const Point& point) const;
    PointBox bounds() const;
    bool has_repeated_points() const;
    // Drops consecutive repeats; true when something was dropped.
    bool remove_repeated_points();
    void append(const Points& pts);
    void append(Points::const_iterator begin, Points::const_iterator end);
    // The first segment, in walking order, that crosses the line.
    bool first_intersection(const Line& line, Point* intersection) const;
    std::string to_bracket_text() const;

    // Ramer-Douglas-Peucker reduction; needs at least two points and a positive tolerance.
    static Points simplify_dp(const Points& pts, double tolerance);

protected:
    // Point lists are values, never deleted through the base.
    ~MultiPoint() = default;
    // The points as "x y" pairs separated by ",", the body of the text forms.
    std::string coordinate_text() const;
};

}  // namespace Slic3r
