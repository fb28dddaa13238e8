/*
 * Implements integer and double points: transforms, distances, projections, nearest-point searches
 * and text output. Integer results come about in two ways: scale and translate truncate toward
 * zero, while rotation, projection and scalar multiplication round. The searches share one
 * scanning loop, which receives the distance as a callable and so serves lists of values, lists of
 * pointers and the two-leg waypoint measure alike. Segment projection feeds the closest-point
 * query on a whole point list.
 */
#include "slic3r/Point.h"

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "geometry/math/IntegerCoordinate.h"
#include "slic3r/Check.h"
#include "slic3r/Line.h"
#include "slic3r/MultiPoint.h"

namespace Slic3r {

namespace {

constexpr const char* kSource = "slic3r\\Point_";

// NaN and the limits are handled before the cast, because converting a double that does not fit
// the integer type is undefined. Under the default rounding mode 2.5 gives 2, 3.5 gives 4, and 3e9
// gives 2147483647.
std::int32_t NearestInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::nearbyint(value);
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

// Shared by the value, reference and pointer forms of the nearest-point search.
const Point& Deref(const Point& p) {
    return p;
}
const Point& Deref(const Point* p) {
    return *p;
}

// Takes the candidates in list order and keeps the one with the smallest squared distance; a
// candidate is skipped only when strictly farther, so the later of equal ones wins, and a
// coincident one ends the search. The distance function may answer nullopt for a candidate it
// already knows to be farther than the best (whose distance it is given, or null before any).
template <class Distance>
int ScanForNearest(std::size_t count, Distance distance) {
    int index = -1;
    double best = -1;
    for (std::size_t i = 0; i < count; ++i) {
        // The index, not the value of best, tells whether a best exists; until then the callable
        // gets null and the first distance it returns is accepted. Distances 9, 4, 4 select index
        // 2, but 9, 0, 0 select index 1 because the search stops there.
        const std::optional<double> d = distance(i, index == -1 ? nullptr : &best);
        if (!d || (index != -1 && *d > best)) {
            continue;
        }
        index = static_cast<int>(i);
        best = *d;
        if (best < kEpsilon) {
            break;
        }
    }
    return index;
}

// The x part first, so that a candidate already farther skips the y part.
template <class List>
int IndexOfNearest(const Point& from, const List& points) {
    return ScanForNearest(points.size(), [&](std::size_t i, const double* best) -> std::optional<double> {
        const Point& q = Deref(points[i]);
        const double dx = static_cast<double>(from.x - q.x);
        const double d = dx * dx;
        // With a best of 25, an x difference of 6 already gives 36 and settles the matter. An
        // equal value must go on to the y part, since a tie replaces the best.
        if (best != nullptr && d > *best) {
            return std::nullopt;
        }
        const double dy = static_cast<double>(from.y - q.y);
        return d + dy * dy;
    });
}

// Returns false for an empty list and leaves the output point as it was.
template <class List>
bool FindNearest(const Point& from, const List& points, Point* nearest) {
    const int index = IndexOfNearest(from, points);
    if (index == -1) {
        return false;
    }
    *nearest = Deref(points[static_cast<std::size_t>(index)]);
    return true;
}

// Integers in plain decimal, doubles in the stream's default form.
template <class P>
std::string WktText(const P& p) {
    std::ostringstream text;
    text << "POINT(" << p.x << " " << p.y << ")";
    return text.str();
}

template <class P>
std::string BracketText(const P& p) {
    std::ostringstream text;
    text << "[" << p.x << "," << p.y << "]";
    return text.str();
}

}  // namespace

coord_t to_coord(double value) {
    // Truncation has no answer for NaN or values beyond 64 bits: 0 and the nearest limit.
    return ruviri::TruncateClamped(value / kScalingFactor);
}

// Integer division truncates toward zero, so negative values are shifted first to round down. With
// spacing 5, 7 gives 5, -7 gives -11 / 5 * 5 = -10, and -10 stays -10. A spacing that is not
// positive returns the coordinate unchanged, before any division.
coord_t snap_coord(coord_t coord, coord_t spacing) {
    if (!Check(spacing > 0, "spacing > 0", kSource, 325)) {
        return coord;
    }
    const coord_t aligned =
        coord >= 0 ? coord / spacing * spacing : (coord - spacing + 1) / spacing * spacing;
    Check(aligned <= coord, "aligned <= coord", kSource, 329);
    return aligned;
}

Point Point::FromDoubles(double x, double y) {
    return Point(NearestInt32(x), NearestInt32(y));
}

Point Point::FromPointf(const Pointf& p) {
    return Point(to_coord(p.x), to_coord(p.y));
}

// Truncates toward zero: 7 and -7 scaled by 0.5 give 3 and -3. The product must fit a 64-bit
// coordinate, as the cast does not clamp.
void Point::scale(double factor) {
    x = static_cast<coord_t>(static_cast<double>(x) * factor);
    y = static_cast<coord_t>(static_cast<double>(y) * factor);
}

// The sum is truncated, not the offset, so 10 moved by -0.5 becomes 9 and -10 moved by 0.5 becomes
// -9.
void Point::translate(double dx, double dy) {
    x = static_cast<coord_t>(static_cast<double>(x) + dx);
    y = static_cast<coord_t>(static_cast<double>(y) + dy);
}

void Point::translate(const Point& vector) {
    translate(static_cast<double>(vector.x), static_cast<double>(vector.y));
}

// The old coordinates are saved because x is replaced before y is computed. Rounding absorbs the
// small errors of sine and cosine, so a quarter turn takes (2,0) to (0,2).
void Point::rotate(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double old_x = static_cast<double>(x);
    const double old_y = static_cast<double>(y);
    x = static_cast<coord_t>(std::round(c * old_x - s * old_y));
    y = static_cast<coord_t>(std::round(c * old_y + s * old_x));
}

void Point::rotate(double angle, const Point& center) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = static_cast<double>(x - center.x);
    const double dy = static_cast<double>(y - center.y);
    x = static_cast<coord_t>(std::round(static_cast<double>(center.x) + c * dx - s * dy));
    y = static_cast<coord_t>(std::round(static_cast<double>(center.y) + c * dy + s * dx));
}

// Differences are taken as integers and only then widened, so large coordinates that lie close
// together lose no precision.
double Point::distance_to(const Point& p) const {
    const double dx = static_cast<double>(p.x - x);
    const double dy = static_cast<double>(p.y - y);
    return std::sqrt(dx * dx + dy * dy);
}

// The parameter t places the foot of the perpendicular along the segment, 0 at a and 1 at b;
// outside that range the nearer end counts. For (3,4) against (0,0)-(10,0), t is 30 / 100 = 0.3,
// the foot is (3,0) and the distance 4.
double Point::distance_to(const Line& line) const {
    const double dx = static_cast<double>(line.b.x - line.a.x);
    const double dy = static_cast<double>(line.b.y - line.a.y);
    const double l2 = dx * dx + dy * dy;
    if (l2 == 0.0) {
        return distance_to(line.a);
    }
    const double t = (static_cast<double>(x - line.a.x) * dx + static_cast<double>(y - line.a.y) * dy) / l2;
    if (t < 0.0) {
        return distance_to(line.a);
    }
    if (t > 1.0) {
        return distance_to(line.b);
    }
    // The foot is rounded to whole coordinates before measuring. For (1,0) against (0,0)-(1,1) it
    // is (0.5,0.5), which rounds to (0,0) by default, so the result is 1 and not 0.707.
    const Point projection =
        Point::FromDoubles(static_cast<double>(line.a.x) + t * dx, static_cast<double>(line.a.y) + t * dy);
    return distance_to(projection);
}

// Measures to the infinite line with a cross product divided by the line's length, without
// rounding a projection. For (15,4) and (0,0)-(10,0) this gives 40 / 10 = 4, whereas distance_to
// measures to the end (10,0) and gives about 6.4. A zero-length line is handled first to avoid
// dividing by zero.
double Point::perpendicular_distance_to(const Line& line) const {
    if (line.a == line.b) {
        return distance_to(line.a);
    }
    const double n = static_cast<double>(line.b.x - line.a.x) * static_cast<double>(line.a.y - y) -
                     static_cast<double>(line.a.x - x) * static_cast<double>(line.b.y - line.a.y);
    return std::abs(n) / line.length();
}

// Cross product of p1 -> p2 with p1 -> this point, twice the triangle's area. From (0,0) to
// (10,0), the point (3,4) gives 40; collinear points give 0.
double Point::double_signed_area(const Point& p1, const Point& p2) const {
    return static_cast<double>(p2.x - p1.x) * static_cast<double>(y - p1.y) -
           static_cast<double>(p2.y - p1.y) * static_cast<double>(x - p1.x);
}

// Passing x before y to atan2 measures angles clockwise from the y axis, so first minus second is
// a counter-clockwise turn. Seen from the origin, (1,0) gives pi/2 and (0,1) gives 0, a turn of
// pi/2. Equal directions give 0, which becomes a full turn.
double Point::sweep_angle(const Point& p1, const Point& p2) const {
    double angle = std::atan2(static_cast<double>(p1.x - x), static_cast<double>(p1.y - y)) -
                   std::atan2(static_cast<double>(p2.x - x), static_cast<double>(p2.y - y));
    if (angle <= 0) {
        angle += kTwoPi;
    }
    return angle;
}

Point Point::closest_point_on(const Line& line) const {
    if (line.a == line.b) {
        return line.a;
    }
    const double bax = static_cast<double>(line.b.x - line.a.x);
    const double bay = static_cast<double>(line.b.y - line.a.y);
    // Theta is measured from b, so it is the weight of a. For (3,4) on (0,0)-(10,0) it is 70 / 100
    // = 0.7, and 0.7 * a + 0.3 * b gives (3,0). Both products are rounded before they are added,
    // so the result can differ slightly from a projection rounded once.
    const double theta = (static_cast<double>(line.b.x - x) * bax + static_cast<double>(line.b.y - y) * bay) /
                         (bax * bax + bay * bay);
    if (theta >= 0.0 && theta <= 1.0) {
        return theta * line.a + (1.0 - theta) * line.b;
    }
    return distance_to(line.b) > distance_to(line.a) ? line.a : line.b;
}

// An empty list returns this point itself, so callers who must tell that case apart have to test
// for it first. The first vertex is the starting candidate, which also gives an answer when there
// are no segments.
Point Point::closest_point_on(const MultiPoint& points) const {
    if (points.points.empty()) {
        return *this;
    }
    Point best = points.points.front();
    double best_distance = distance_to(best);
    for (const Line& segment : points.segments()) {
        const Point candidate = closest_point_on(segment);
        const double d = distance_to(candidate);
        if (d < best_distance) {
            best = candidate;
            best_distance = d;
        }
    }
    return best;
}

int Point::index_of_nearest(const Points& points) const {
    // The pointers refer to the caller's list and are used only during this call; they keep its
    // order, so the index found is valid for the original list.
    PointConstPtrs refs;
    refs.reserve(points.size());
    for (const Point& p : points) {
        refs.push_back(&p);
    }
    return IndexOfNearest(*this, refs);
}

int Point::index_of_nearest(const PointConstPtrs& points) const {
    return IndexOfNearest(*this, points);
}

int Point::index_of_nearest(const PointPtrs& points) const {
    return IndexOfNearest(*this, points);
}

bool Point::find_nearest(const Points& points, Point* nearest) const {
    return FindNearest(*this, points, nearest);
}

bool Point::find_nearest(const PointConstPtrs& points, Point* nearest) const {
    return FindNearest(*this, points, nearest);
}

bool Point::find_nearest(const PointPtrs& points, Point* nearest) const {
    return FindNearest(*this, points, nearest);
}

// Adds the squares of both legs, which favours points near the middle over the shortest route.
// From (0,0) to (10,0), (5,1) scores 26 + 26 = 52 and beats (1,0) with 1 + 81 = 82, although (1,0)
// lies on the straight path.
int Point::index_of_best_waypoint(const Points& points, const Point& dest) const {
    return ScanForNearest(points.size(), [&](std::size_t i, const double*) -> std::optional<double> {
        const Point& q = points[i];
        const double ax = static_cast<double>(x - q.x);
        const double ay = static_cast<double>(y - q.y);
        const double bx = static_cast<double>(q.x - dest.x);
        const double by = static_cast<double>(q.y - dest.y);
        return ax * ax + ay * ay + bx * bx + by * by;
    });
}

bool Point::find_best_waypoint(const Points& points, const Point& dest, Point* point) const {
    const int index = index_of_best_waypoint(points, dest);
    if (index == -1) {
        return false;
    }
    *point = points[static_cast<std::size_t>(index)];
    return true;
}

void Point::snap_to_grid(const Point& spacing) {
    snap_to_grid(spacing, Point());
}

// Snaps relative to the base, then shifts back. With spacing 5 and base 2, x = 16 becomes 14, then
// 10, then 12. An axis whose spacing is not positive keeps its coordinate.
void Point::snap_to_grid(const Point& spacing, const Point& base) {
    x = snap_coord(x - base.x, spacing.x) + base.x;
    y = snap_coord(y - base.y, spacing.y) + base.y;
}

std::string Point::to_wkt() const {
    return WktText(*this);
}

std::string Point::to_bracket_text() const {
    return BracketText(*this);
}

// The 64-bit sums select Point's template constructor, so they are not narrowed to 32 bits as
// results of FromDoubles are.
Point operator+(const Point& a, const Point& b) {
    return Point(a.x + b.x, a.y + b.y);
}

Point operator-(const Point& a, const Point& b) {
    return Point(a.x - b.x, a.y - b.y);
}

// Rounds to nearest where Point::scale truncates: 0.5 times 3 gives 2 here under the default mode,
// but 1 there.
Point operator*(double s, const Point& q) {
    return Point::FromDoubles(s * static_cast<double>(q.x), s * static_cast<double>(q.y));
}

std::ostream& operator<<(std::ostream& stream, const Point& p) {
    return stream << p.to_wkt();
}

void Pointf::scale(double factor) {
    x *= factor;
    y *= factor;
}

void Pointf::translate(double dx, double dy) {
    x += dx;
    y += dy;
}

void Pointf::translate(const Pointf& vector) {
    translate(vector.x, vector.y);
}

void Pointf::rotate(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Only x needs saving, since y still holds its old value when its own line reads it.
    const double old_x = x;
    x = c * old_x - s * y;
    y = c * y + s * old_x;
}

void Pointf::rotate(double angle, const Pointf& center) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = x - center.x;
    const double dy = y - center.y;
    x = center.x + c * dx - s * dy;
    y = center.y + c * dy + s * dx;
}

// Tests each axis separately and strictly, so a difference of exactly kEpsilon on one axis is
// enough to fail.
bool Pointf::near(const Pointf& q) const {
    return std::abs(x - q.x) < kEpsilon && std::abs(y - q.y) < kEpsilon;
}

Pointf& Pointf::operator/=(double divisor) {
    x /= divisor;
    y /= divisor;
    return *this;
}

std::string Pointf::to_wkt() const {
    return WktText(*this);
}

std::string Pointf::to_bracket_text() const {
    return BracketText(*this);
}

Pointf operator+(const Pointf& a, const Pointf& b) {
    return Pointf(a.x + b.x, a.y + b.y);
}

Pointf operator/(const Pointf& p, double divisor) {
    return Pointf(p.x / divisor, p.y / divisor);
}

// Writes bare "x,y", unlike the integer point, whose stream form is the same as its to_wkt text.
std::ostream& operator<<(std::ostream& stream, const Pointf& p) {
    return stream << p.x << "," << p.y;
}

void Pointf3::scale(double factor) {
    // The qualified name reaches the base version; a plain scale(factor) would call this method
    // again without end.
    Pointf::scale(factor);
    z *= factor;
}

void Pointf3::translate(double dx, double dy, double dz) {
    Pointf::translate(dx, dy);
    z += dz;
}

void Pointf3::translate(const Pointf3& vector) {
    translate(vector.x, vector.y, vector.z);
}

double Pointf3::distance_to(const Pointf3& p) const {
    const double dx = p.x - x;
    const double dy = p.y - y;
    const double dz = p.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The base operator divides x and y but returns a Pointf reference, so this one returns its own
// object to keep z available in chained expressions.
Pointf3& Pointf3::operator/=(double divisor) {
    Pointf::operator/=(divisor);
    z /= divisor;
    return *this;
}

Pointf3 operator+(const Pointf3& a, const Pointf3& b) {
    return Pointf3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Pointf3 operator/(const Pointf3& p, double divisor) {
    return Pointf3(p.x / divisor, p.y / divisor, p.z / divisor);
}

// Writes all three coordinates, whereas the text methods inherited from Pointf show only x and y.
std::ostream& operator<<(std::ostream& stream, const Pointf3& p) {
    return stream << p.x << "," << p.y << "," << p.z;
}

}  // namespace Slic3r
