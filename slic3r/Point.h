#pragma once
// Integer points (64-bit coordinates, no fixed unit) and their double-precision companions.
#include <concepts>
#include <cstdint>
#include <ostream>
#include <string>

#include "slic3r/Types.h"

namespace Slic3r {

// A double to a coordinate: divided by the scaling factor, truncated toward zero (NaN gives 0,
// values beyond the 64-bit range the nearest limit).
coord_t to_coord(double value);
// The scaled tolerance: kEpsilon through to_coord, which is 0.
constexpr coord_t kScaledEpsilon = static_cast<coord_t>(kEpsilon / kScalingFactor);
// The largest multiple of spacing not greater than coord; spacing must be positive.
coord_t snap_coord(coord_t coord, coord_t spacing);

class Point {
public:
    coord_t x = 0;
    coord_t y = 0;

    Point() = default;
    // Both values widened to 64 bits.
    Point(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
    // Any other integers (64-bit coordinates, Clipper's); doubles go through FromDoubles.
    template <std::integral X, std::integral Y>
    Point(X x_, Y y_) : x(static_cast<coord_t>(x_)), y(static_cast<coord_t>(y_)) {}

    // Each value rounded to the nearest integer under the current rounding mode (ties to even by
    // default) as a 32-bit value; values beyond that range saturate, NaN gives 0.
    static Point FromDoubles(double x, double y);
    // Each coordinate through to_coord (truncation toward zero).
    static Point FromPointf(const Pointf& p);

    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }

    void scale(double factor);
    void translate(double dx, double dy);
    void translate(const Point& vector);
    // Each coordinate rounded half away from zero.
    void rotate(double angle);
    void rotate(double angle, const Point& center);

    double distance_to(const Point& p) const;
    // Distance to the segment, through the rounded projection.
    double distance_to(const Line& line) const;
    double perpendicular_distance_to(const Line& line) const;
    // Positive when this point lies to the left of p1 -> p2.
    double double_signed_area(const Point& p1, const Point& p2) const;
    // Counter-clockwise turn in (0, 2pi] from the direction toward p1 to the direction toward p2.
    double sweep_angle(const Point& p1, const Point& p2) const;
    Point closest_point_on(const Line& line) const;
    // The closest point on the list's segments; the first best wins.
    Point closest_point_on(const MultiPoint& points) const;

    // The nearest point of the list (the later of equally near ones; the first coincident one
    // ends the search), or -1 for an empty list.
    int index_of_nearest(const Points& points) const;
    int index_of_nearest(const PointConstPtrs& points) const;
    int index_of_nearest(const PointPtrs& points) const;
    bool find_nearest(const Points& points, Point* nearest) const;
    bool find_nearest(const PointConstPtrs& points, Point* nearest) const;
    bool find_nearest(const PointPtrs& points, Point* nearest) const;
    // The point that makes the shortest squared detour from here to the destination.
    int index_of_best_waypoint(const Points& points, const Point& dest) const;
    bool find_best_waypoint(const Points& points, const Point& dest, Point* point) const;

    Point negated() const { return Point(-x, -y); }
    Point delta_to(const Point& q) const { return Point(q.x - x, q.y - y); }
    void snap_to_grid(const Point& spacing);
    void snap_to_grid(const Point& spacing, const Point& base);

    std::string to_wkt() const;
    std::string to_bracket_text() const;
};

Point operator+(const Point& a, const Point& b);
Point operator-(const Point& a, const Point& b);
// Point::FromDoubles(s * q.x, s * q.y).
Point operator*(double s, const Point& q);
std::ostream& operator<<(std::ostream& stream, const Point& p);

class Pointf {
public:
    double x = 0;
    double y = 0;

    Pointf() = default;
    Pointf(double x_, double y_) : x(x_), y(y_) {}

    void scale(double factor);
    void translate(double dx, double dy);
    void translate(const Pointf& vector);
    void rotate(double angle);
    void rotate(double angle, const Pointf& center);
    Pointf negated() const { return Pointf(-x, -y); }
    Pointf delta_to(const Pointf& q) const { return Pointf(q.x - x, q.y - y); }
    // Both coordinates closer than kEpsilon.
    bool near(const Pointf& q) const;
    Pointf& operator/=(double divisor);

    std::string to_wkt() const;
    std::string to_bracket_text() const;
};

Pointf operator+(const Pointf& a, const Pointf& b);
Pointf operator/(const Pointf& p, double divisor);
std::ostream& operator<<(std::ostream& stream, const Pointf& p);

class Pointf3 : public Pointf {
public:
    double z = 0;

    Pointf3() = default;
    Pointf3(double x_, double y_, double z_) : Pointf(x_, y_), z(z_) {}

    void scale(double factor);
    void translate(double dx, double dy, double dz);
    void translate(const Pointf3& vector);
    double distance_to(const Pointf3& p) const;
    Pointf3 negated() const { return Pointf3(-x, -y, -z); }
    Pointf3 delta_to(const Pointf3& q) const { return Pointf3(q.x - x, q.y - y, q.z - z); }
    Pointf3& operator/=(double divisor);
};

Pointf3 operator+(const Pointf3& a, const Pointf3& b);
Pointf3 operator/(const Pointf3& p, double divisor);
std::ostream& operator<<(std::ostream& stream, const Pointf3& p);

}  // namespace Slic3r
