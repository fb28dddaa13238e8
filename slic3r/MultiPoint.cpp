/*
 * Implements the operations that depend only on an ordered list of points, changing that list in
 * place or reading it. Whatever needs segments, such as length, boundary tests and intersections,
 * goes through the virtual segments(), so the derived class decides whether a closing segment
 * counts. The static reduction works on plain lists and returns a new one.
 */
#include "slic3r/MultiPoint.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "slic3r/Check.h"

namespace Slic3r {

// Each point truncates toward zero on its own, so distinct points can merge: scaled by 0.1, the x
// values 15 and 19 both become 1. Such repeats stay in the list until remove_repeated_points is
// called.
void MultiPoint::scale(double factor) {
    for (Point& p : points) {
        p.scale(factor);
    }
}

void MultiPoint::translate(double dx, double dy) {
    for (Point& p : points) {
        p.translate(dx, dy);
    }
}

void MultiPoint::translate(const Point& vector) {
    translate(static_cast<double>(vector.x), static_cast<double>(vector.y));
}

void MultiPoint::rotate(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (Point& p : points) {
        // Both old coordinates are saved first, because p.x is overwritten before p.y is computed.
        const double x = static_cast<double>(p.x);
        const double y = static_cast<double>(p.y);
        p.x = static_cast<coord_t>(std::round(c * x - s * y));
        p.y = static_cast<coord_t>(std::round(c * y + s * x));
    }
}

void MultiPoint::rotate(double angle, const Point& center) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double cx = static_cast<double>(center.x);
    const double cy = static_cast<double>(center.y);
    for (Point& p : points) {
        const double dx = static_cast<double>(p.x) - cx;
        const double dy = static_cast<double>(p.y) - cy;
        // The centre is added before rounding. A quarter turn of (3,1) about (1,1) has offsets 2
        // and 0 and gives (1,3).
        p.x = static_cast<coord_t>(std::round(cx + c * dx - s * dy));
        p.y = static_cast<coord_t>(std::round(cy + c * dy + s * dx));
    }
}

void MultiPoint::reverse() {
    std::reverse(points.begin(), points.end());
}

double MultiPoint::length() const {
    double total = 0;
    for (const Line& segment : segments()) {
        total += segment.length();
    }
    return total;
}

// Compares exactly and returns the first match, or -1 when there is none.
int MultiPoint::index_of(const Point& point) const {
    const auto it = std::find(points.begin(), points.end(), point);
    return it == points.end() ? -1 : static_cast<int>(it - points.begin());
}

bool MultiPoint::on_boundary(const Point& point) const {
    // An empty list needs its own answer: closest_point_on would return the point itself, and the
    // zero distance would count as a hit.
    if (points.empty()) {
        return false;
    }
    const Point closest = point.closest_point_on(*this);
    // The tolerance is 0, so the comparison must include equality; a strict one could never
    // succeed.
    return point.distance_to(closest) <= static_cast<double>(kScaledEpsilon);
}

PointBox MultiPoint::bounds() const {
    return PointBox(points);
}

// Compares neighbours in the list only; equal first and last points are not reported.
bool MultiPoint::has_repeated_points() const {
    return std::adjacent_find(points.begin(), points.end()) != points.end();
}

bool MultiPoint::remove_repeated_points() {
    if (points.empty()) {
        return false;
    }
    // w is the last kept point and r the one being read. The list A A B B A is compacted to A B A
    // with w ending at 2, and the tail after it is erased.
    std::size_t w = 0;
    for (std::size_t r = 1; r < points.size(); ++r) {
        if (points[r] != points[w]) {
            ++w;
            if (w < r) {
                points[w] = points[r];
            }
        }
    }
    const bool removed = w + 1 < points.size();
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(w + 1), points.end());
    return removed;
}

// The argument must not be this object's own points, since a vector's range insertion does not
// accept iterators into itself.
void MultiPoint::append(const Points& pts) {
    points.insert(points.end(), pts.begin(), pts.end());
}

void MultiPoint::append(Points::const_iterator begin, Points::const_iterator end) {
    points.insert(points.end(), begin, end);
}

bool MultiPoint::first_intersection(const Line& line, Point* intersection) const {
    for (const Line& segment : segments()) {
        if (segment.intersect_segment(line, intersection)) {
            return true;
        }
    }
    return false;
}

std::string MultiPoint::to_bracket_text() const {
    std::ostringstream text;
    text << "[";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            text << ",";
        }
        text << points[i].to_bracket_text();
    }
    text << "]";
    return text.str();
}

std::string MultiPoint::coordinate_text() const {
    std::ostringstream text;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            text << ",";
        }
        text << points[i].x << " " << points[i].y;
    }
    return text.str();
}

// Finds the point farthest from the chord between the ends, splits there if it is at least the
// tolerance away, and otherwise keeps just the ends. For (0,0), (5,3), (10,0) the distance is 3:
// tolerance 2 keeps all three points, tolerance 4 drops the middle one.
Points MultiPoint::simplify_dp(const Points& pts, double tolerance) {
    if (!Check(pts.size() >= 2, "points.size() >= 2", "slic3r\\MultiPoint", 179)) {
        return pts;
    }
    // When the first and last points coincide, the distance is measured to that single point, so a
    // closed list can still be split.
    const Line full(pts.front(), pts.back());
    double dmax = 0;
    std::size_t index = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double d = pts[i].distance_to(full);
        if (d > dmax) {
            dmax = d;
            index = i;
        }
    }
    // A split at the first point would recurse without end (dmax 0 against a tolerance of 0 or
    // less): only a split strictly inside the list divides it.
    if (dmax >= tolerance && index > 0 && index < pts.size() - 1) {
        Points first_half(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(index) + 1);
        Points first = simplify_dp(first_half, tolerance);
        Points second_half(pts.begin() + static_cast<std::ptrdiff_t>(index), pts.end());
        Points second = simplify_dp(second_half, tolerance);
        // The split point ends the first half and begins the second, so one copy is removed.
        first.pop_back();
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
    return Points{pts.front(), pts.back()};
}

}  // namespace Slic3r
