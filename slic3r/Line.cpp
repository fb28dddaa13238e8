/*
 * Implements measuring, moving and intersecting for a segment between two integer points, plus
 * interpolation on a 3D segment. Calculations run in double and are brought back to integer
 * coordinates at the end, so computed points may lie slightly off the exact line. The angle
 * methods build on raw_angle(), and the parallel tests compare undirected angles. Both
 * intersection methods write their result only when they return true.
 */
#include "slic3r/Line.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "slic3r/Polyline.h"

namespace Slic3r {

// Converting before adding keeps the sum of two large coordinates from overflowing the integer
// type.
Point Line::midpoint() const {
    return Point::FromDoubles((static_cast<double>(a.x) + static_cast<double>(b.x)) / 2.0,
                              (static_cast<double>(a.y) + static_cast<double>(b.y)) / 2.0);
}

// Measured from a towards b and not limited to the segment; a negative distance lands before a.
// The casts cut off fractions: from (0,0) to (3,4) at distance 2, the exact (1.2, 1.6) becomes
// (1,1).
Point Line::point_at_distance(double distance) const {
    const double len = length();
    Point p = a;
    // An axis without change keeps its exact value. On a zero-length line both axes are skipped,
    // so there is no division by a zero length and a is returned.
    if (a.x != b.x) {
        p.x =
            static_cast<coord_t>(static_cast<double>(a.x) + static_cast<double>(b.x - a.x) * distance / len);
    }
    if (a.y != b.y) {
        p.y =
            static_cast<coord_t>(static_cast<double>(a.y) + static_cast<double>(b.y - a.y) * distance / len);
    }
    return p;
}

void Line::lengthen_start(double distance) {
    a = point_at_distance(-distance);
}

void Line::lengthen_end(double distance) {
    // The swapped line starts at b, so a negative distance moves b away from a.
    b = Line(b, a).point_at_distance(-distance);
}

void Line::reverse() {
    std::swap(a, b);
}

void Line::scale(double factor) {
    a.scale(factor);
    b.scale(factor);
}

void Line::translate(double dx, double dy) {
    a.translate(dx, dy);
    b.translate(dx, dy);
}

void Line::rotate(double angle, const Point& center) {
    a.rotate(angle, center);
    b.rotate(angle, center);
}

double Line::raw_angle() const {
    return std::atan2(static_cast<double>(b.y - a.y), static_cast<double>(b.x - a.x));
}

double Line::heading() const {
    const double angle = raw_angle();
    return angle < 0 ? angle + kTwoPi : angle;
}

// Folds opposite directions together: -pi/2 becomes pi/2, and pi becomes 0.
double Line::undirected_angle() const {
    const double angle = raw_angle();
    if (std::abs(angle - kPi) < kEpsilon) {
        return 0;
    }
    return angle < 0 ? angle + kPi : angle;
}

// The angle has to be in the 0 to pi range that undirected_angle() produces. The second test
// covers the seam, where nearly equal directions come out close to 0 and close to pi.
bool Line::is_parallel_to(double angle) const {
    const double d = std::abs(undirected_angle() - angle);
    return d < kEpsilon || std::abs(d - kPi) < kEpsilon;
}

bool Line::is_parallel_to(const Line& line) const {
    return is_parallel_to(line.undirected_angle());
}

bool Line::intersect_segment(const Line& other, Point* point) const {
    const double ax = static_cast<double>(a.x), ay = static_cast<double>(a.y);
    const double bx = static_cast<double>(b.x), by = static_cast<double>(b.y);
    const double cx = static_cast<double>(other.a.x), cy = static_cast<double>(other.a.y);
    const double dx = static_cast<double>(other.b.x), dy = static_cast<double>(other.b.y);
    // Cross product of the two directions, which is zero for parallel lines. Overlapping collinear
    // segments therefore report no intersection.
    const double denom = (dy - cy) * (bx - ax) - (dx - cx) * (by - ay);
    if (std::abs(denom) < kEpsilon) {
        return false;
    }
    const double na = (dx - cx) * (ay - cy) - (dy - cy) * (ax - cx);
    const double nb = (bx - ax) * (ay - cy) - (by - ay) * (ax - cx);
    const double ua = na / denom;
    const double ub = nb / denom;
    // ua and ub are the positions along this segment and the other; 0 and 1 are allowed, so
    // touching ends count. For (0,0)-(10,10) and (0,10)-(10,0) both are -100 / -200 = 0.5, giving
    // (5,5).
    if (ua < 0 || ua > 1 || ub < 0 || ub > 1) {
        return false;
    }
    *point = Point(static_cast<coord_t>(ax + ua * (bx - ax)), static_cast<coord_t>(ay + ua * (by - ay)));
    return true;
}

bool Line::intersect_extended(const Line& other, Point* point) const {
    const Point w = other.a - a;
    const Point d1 = b - a;
    const Point d2 = other.b - other.a;
    const double cross = static_cast<double>(d1.x * d2.y - d1.y * d2.x);
    if (std::abs(cross) < kEpsilon) {
        return false;
    }
    // t is not limited to 0..1, as both lines are taken as endless. For (0,0)-(1,0) and
    // (5,-1)-(5,1), t is 10 / 2 = 5 and the point is (5,0).
    const double t = static_cast<double>(w.x * d2.y - w.y * d2.x) / cross;
    *point = Point(static_cast<coord_t>(static_cast<double>(a.x) + static_cast<double>(d1.x) * t),
                   static_cast<coord_t>(static_cast<double>(a.y) + static_cast<double>(d1.y) * t));
    return true;
}

std::string Line::to_wkt() const {
    std::ostringstream text;
    text << "LINESTRING(" << a.x << " " << a.y << "," << b.x << " " << b.y << ")";
    return text.str();
}

Lines Line::to_line_list() const {
    return Lines{*this};
}

Polyline_Slic3R Line::to_polyline() const {
    return Polyline_Slic3R(Points{a, b});
}

// The ends must differ in z, since their difference is the divisor. With z running from 0 to 10, z
// = 2.5 gives t = 0.25; a z beyond the ends extrapolates.
Pointf3 Segmentf3::point_at_z(double z) const {
    const double t = (z - a.z) / (b.z - a.z);
    return Pointf3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, z);
}

void Segmentf3::scale(double factor) {
    a.scale(factor);
    b.scale(factor);
}

}  // namespace Slic3r
