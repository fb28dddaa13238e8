#pragma once
// Arc fitting of point runs: replaces runs of consecutive chain points that lie on one circle
// within a tolerance by circular arcs. Works in the x-y plane; angles are radians, lengths mm.
#include <memory>
#include <stdexcept>
#include <vector>

struct point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double extra = 0.0;  // a value carried with the point

    void set(double px, double py, double pz, double pextra);
    void clear();
};

// A growable buffer of values, added and removed at the back only.
template <class T>
class array_list {
public:
    explicit array_list(int capacity = 50, bool growable = true)
        : m_capacity(capacity > 0 ? capacity : 0), m_growable(growable ? 1 : 0) {
        m_storage = std::make_unique<T[]>(static_cast<std::size_t>(m_capacity));
    }
    array_list(const array_list&) = delete;
    array_list& operator=(const array_list&) = delete;

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }

    T& at(int i) { return m_storage[slot(i)]; }
    const T& at(int i) const { return m_storage[slot(i)]; }
    T copy_at(int i) const { return at(i); }

    // A full buffer doubles its capacity when growable; otherwise the push fails.
    void push_back(const T& value) {
        if (m_count == m_capacity) {
            if (!m_growable) {
                throw std::length_error("array_list: the buffer is full");
            }
            resize(m_capacity > 0 ? 2 * m_capacity : 1);
        }
        m_storage[static_cast<std::size_t>((m_front + m_count) % m_capacity)] = value;
        ++m_count;
    }

    T pop_back() {
        if (m_count == 0) {
            throw std::out_of_range("array_list: pop from an empty buffer");
        }
        T last = at(m_count - 1);
        --m_count;
        return last;
    }

    // The storage stays.
    void clear() {
        m_count = 0;
        m_front = 0;
    }

    // New storage of n cleared values; the elements are copied over in order (as many as fit).
    void resize(int n) {
        const int size = n > 0 ? n : 0;
        auto storage = std::make_unique<T[]>(static_cast<std::size_t>(size));
        const int kept = m_count < size ? m_count : size;
        for (int i = 0; i < kept; ++i) {
            storage[static_cast<std::size_t>(i)] = at(i);
        }
        m_storage = std::move(storage);
        m_capacity = size;
        m_front = 0;
        m_count = kept;
    }

private:
    std::size_t slot(int i) const {
        if (i < 0 || i >= m_count) {
            throw std::out_of_range("array_list: index out of range");
        }
        return static_cast<std::size_t>((m_front + i + m_capacity) % m_capacity);
    }

    std::unique_ptr<T[]> m_storage;
    int m_capacity = 0;
    int m_front = 0;
    int m_count = 0;
    unsigned char m_growable = 1;
};

// The arc fitted to a run.
struct fit_arc {
    point centre;
    double radius = 0.0;
    double length = 0.0;       // radius * |sweep|
    double sweep = 0.0;        // positive counter-clockwise, negative clockwise
    double start_angle = 0.0;  // of the run's first point about the centre, [0, 2 pi)
    double end_angle = 0.0;    // of the run's last point, [0, 2 pi)
    point start_point;
    point end_point;

    void clear();
};

struct fit_circle {
    point centre;  // z is that of the first point of the fit
    double radius = 0.0;

    void clear();

    // The circle through three points in x-y; false for collinear points (twice the triangle
    // area below 1e-5) and for a radius outside [5, maxRadius].
    static bool through_points(const point& a, const point& b, const point& c, double maxRadius,
                               fit_circle& out);
    // Angle of p about the centre, [0, 2 pi).
    double angle_of(const point& p) const;
    // True when every point after the first and every chord of the run stays within the tolerance
    // of this circle and arc_from_run succeeds, which fills out.
    bool check_run(const array_list<point>& run, double tolerance, double length, fit_arc& out) const;
    // The arc through the run's first, middle (element (count - 2) / 2 + 1) and last point.
    bool arc_from_run(const array_list<point>& run, double length, double tolerance, fit_arc& out) const;
    // Direction and sweep on this circle from the angles of the three points; false when the
    // middle point does not lie between the ends or when the arc length differs from the run
    // length by the tolerance or more.
    bool arc_from_points(const point& first, const point& middle, const point& last, double length,
                         double tolerance, fit_arc& out) const;
};

double distance_xy(double x1, double y1, double x2, double y2);
// The foot of the perpendicular from p onto segment a-b, only when it lies strictly inside the
// segment (more than 1e-5 of the segment parameter away from either end).
bool foot_on_segment(const point& a, const point& b, const point& p, point& out);
double integer_power(double x, int n);
bool near_equal(double a, double b);
bool clearly_greater(double a, double b);
bool abs_below(double a, double b);
bool near_equal_tol(double a, double b, double tol);
bool at_least_tol(double a, double b, double tol);
bool at_most_tol(double a, double b, double tol);

// One piece of a fitted chain: a straight line between two points, or an arc.
struct fit_piece {
    enum class kind { line, arc };
    kind type = kind::line;
    point start;  // line pieces
    point end;
    fit_arc arc;  // arc pieces
};

// What the compound curve asks for when it turns its vertex chain into lines and arcs.
constexpr double fit_chain_tolerance = 0.1;
constexpr double fit_chain_max_radius = 10000000.0;
// The fewest points of a run that can become an arc.
constexpr int fit_chain_min_arc_points = 3;

// Walks the chain (x and y are used; z and extra are taken as 0), grows a run point by point
// while one arc still fits it within the tolerance, and yields in chain order an arc piece for
// every run of three or more points and a line piece for every run of two. Vertices within 1e-5
// of their predecessor are skipped.
std::vector<fit_piece> fit_chain(const std::vector<point>& chain, double tolerance, double maxRadius);
