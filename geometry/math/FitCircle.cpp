/*
 * Turns a chain of points into line and arc pieces in one greedy pass. fit_chain keeps a current
 * run and, for each new vertex, fits a fresh circle through the run's first, middle and newest
 * points, then has that circle check the whole run. The check covers the points, the sag of the
 * chords, the direction and the length. A vertex that fails ends the run, which is emitted, and
 * the next run starts from its last point so that neighbouring pieces join. The small tolerance
 * helpers decide the borderline cases for these checks.
 */
#include "geometry/math/FitCircle.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kCollinearArea = 1e-5;      // twice the triangle area below which there is no circle
constexpr double kMinRadius = 5.0;           // smaller circles are refused
constexpr double kDuplicateDistance = 1e-5;  // a vertex this close to the previous one is skipped
constexpr double kFootEndMargin = 1e-5;      // feet this close to a chord end do not count

}  // namespace

void point::set(double px, double py, double pz, double pextra) {
    x = px;
    y = py;
    z = pz;
    extra = pextra;
}

void point::clear() {
    *this = point{};
}

void fit_arc::clear() {
    *this = fit_arc{};
}

void fit_circle::clear() {
    *this = fit_circle{};
}

double distance_xy(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

double integer_power(double x, int n) {
    if (n < 0) {
        // -(n + 1) cannot overflow, even for the most negative int.
        return 1.0 / integer_power(x, -(n + 1)) / x;
    }
    double result = 1.0;
    double base = x;
    // Square and multiply: base holds x, x^2, x^4 and so on, and the set bits of n pick the
    // factors. For n = 5 (binary 101) the result is x * x^4.
    while (n > 0) {
        if (n & 1) {
            result *= base;
        }
        base *= base;
        n >>= 1;
    }
    return result;
}

bool near_equal(double a, double b) {
    return std::fabs(a - b) < 5e-6;
}

bool clearly_greater(double a, double b) {
    return a > b && !near_equal(a, b);
}

bool abs_below(double a, double b) {
    return std::fabs(a) < b;
}

bool near_equal_tol(double a, double b, double tol) {
    return std::fabs(a - b) < tol;
}

bool at_least_tol(double a, double b, double tol) {
    return a > b || near_equal_tol(a, b, tol);
}

bool at_most_tol(double a, double b, double tol) {
    return a < b || near_equal_tol(a, b, tol);
}

bool foot_on_segment(const point& a, const point& b, const point& p, point& out) {
    const double lengthSquared = integer_power(b.x - a.x, 2) + integer_power(b.y - a.y, 2);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(lengthSquared > 0.0)) {
        return false;  // a chord of no length has no inside
    }
    // Position of the foot along a-b, 0 at a and 1 at b. For a (0, 0), b (10, 0) and p (3, 4), t
    // is 30 / 100 = 0.3 and the foot is (3, 0).
    const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / lengthSquared;
    if (at_most_tol(t, 0.0, kFootEndMargin) || at_least_tol(t, 1.0, kFootEndMargin)) {
        return false;
    }
    out.x = a.x + t * (b.x - a.x);
    out.y = a.y + t * (b.y - a.y);
    return true;
}

bool fit_circle::through_points(const point& p1, const point& p2, const point& p3, double maxRadius,
                                fit_circle& out) {
    const double a = p1.x, b = p1.y, c = p2.x, d = p2.y, e = p3.x, f = p3.y;
    // Twice the signed area of the triangle, and the divisor of both centre formulas, so
    // near-collinear points must leave before the division. For (0, 0), (10, 0), (0, 10) it is
    // 100, the centre is (5, 5) and the radius about 7.07.
    const double g = a * (d - f) - b * (c - e) + c * f - e * d;
    if (std::fabs(g) < kCollinearArea) {
        return false;
    }
    const double h = a * a + b * b;
    const double l = c * c + d * d;
    const double m = e * e + f * f;
    const double cx = -(h * (f - d) + l * (b - f) + m * (d - b)) / (2.0 * g);
    const double cy = -(h * (c - e) + l * (e - a) + m * (a - c)) / (2.0 * g);
    const double r = distance_xy(cx, cy, a, b);
    if (r > maxRadius || r < kMinRadius) {
        return false;
    }
    out.centre.set(cx, cy, p1.z, 0.0);
    out.radius = r;
    return true;
}

double fit_circle::angle_of(const point& p) const {
    // atan2 answers from -pi to pi; negative angles move up one turn, so straight down becomes 3
    // pi / 2.
    double angle = std::atan2(p.y - centre.y, p.x - centre.x);
    if (angle < 0.0) {
        angle += kTwoPi;
    }
    // A tiny negative angle plus 2 pi rounds to 2 pi itself, which the range [0, 2 pi) leaves out.
    if (angle >= kTwoPi) {
        angle = 0.0;
    }
    return angle;
}

bool fit_circle::arc_from_points(const point& first, const point& middle, const point& last, double length,
                                 double tolerance, fit_arc& out) const {
    const double c = angle_of(first);
    const double m = angle_of(middle);
    const double e = angle_of(last);
    bool counterClockwise = false;
    double sweep = 0.0;
    // The ends alone fit two arcs; the middle point picks one. With first 0.5 and last 2, a middle
    // at 1 gives a counter-clockwise sweep of 1.5, and a middle at 6 a clockwise one of 0.5 + 2 pi
    // - 2, about 4.78.
    if (c < e) {
        if (c < m && m < e) {
            counterClockwise = true;
            sweep = e - c;
        } else if ((0.0 <= m && m < c) || (e < m && m < kTwoPi)) {
            sweep = c + kTwoPi - e;
        } else {
            return false;
        }
    } else if (c > e) {
        // A counter-clockwise run across 0 may have its middle exactly on 0 (angle_of maps 2 pi
        // there); that middle lies between the ends as much as any other.
        if ((c < m && m < kTwoPi) || (0.0 <= m && m < e)) {
            counterClockwise = true;
            sweep = e + kTwoPi - c;
        } else if (e < m && m < c) {
            sweep = c - e;
        } else {
            return false;
        }
    } else {
        // Ends at the same angle leave the sweep undecided, so a run that closes into a full
        // circle is refused.
        return false;
    }
    const double arcLength = radius * sweep;
    // The length passed in by fit_chain is the sum of the chords, so coarse runs fail even with
    // every point on the circle: at radius 100, two equal chords over 1 radian add up to 98.96
    // against an arc of 100.
    if (!near_equal_tol(arcLength, length, tolerance)) {
        return false;
    }
    out.centre = centre;
    out.radius = radius;
    out.start_point = first;
    out.end_point = last;
    out.length = arcLength;
    out.sweep = counterClockwise ? sweep : -sweep;
    out.start_angle = c;
    out.end_angle = e;
    return true;
}

bool fit_circle::arc_from_run(const array_list<point>& run, double length, double tolerance,
                              fit_arc& out) const {
    const int n = run.count();
    if (n < 3) {
        return false;
    }
    // The index is 1 for three points and 2 for four or five, so it is never an end of the run.
    return arc_from_points(run.at(0), run.at((n - 2) / 2 + 1), run.at(n - 1), length, tolerance, out);
}

bool fit_circle::check_run(const array_list<point>& run, double tolerance, double length,
                           fit_arc& out) const {
    const int n = run.count();
    // The first point lies on the circle by construction.
    for (int i = 1; i < n; ++i) {
        const point& p = run.at(i);
        if (clearly_greater(std::fabs(distance_xy(p.x, p.y, centre.x, centre.y) - radius), tolerance)) {
            return false;
        }
    }
    // A chord's middle sags inside the circle; bound how far.
    for (int j = 0; j + 1 < n; ++j) {
        point foot;
        // The foot of the centre is the chord's closest point to it. At radius 100, a chord of 10
        // with its ends on the circle sags by 0.125, too much for a tolerance of 0.1. Without a
        // foot inside the chord, the ends, already checked, are its extremes.
        if (foot_on_segment(run.at(j), run.at(j + 1), centre, foot) &&
            clearly_greater(std::fabs(distance_xy(foot.x, foot.y, centre.x, centre.y) - radius), tolerance)) {
            return false;
        }
    }
    return arc_from_run(run, length, tolerance, out);
}

namespace {

// A run of one point emits nothing. The arc is read only for runs of three or more, so a stale one
// does no harm with two.
void EmitRun(const array_list<point>& run, const fit_arc& arc, std::vector<fit_piece>& pieces) {
    if (run.count() >= fit_chain_min_arc_points) {
        fit_piece piece;
        piece.type = fit_piece::kind::arc;
        piece.start = arc.start_point;
        piece.end = arc.end_point;
        piece.arc = arc;
        pieces.push_back(piece);
    } else if (run.count() == 2) {
        fit_piece piece;
        piece.type = fit_piece::kind::line;
        piece.start = run.at(0);
        piece.end = run.at(1);
        pieces.push_back(piece);
    }
}

}  // namespace

std::vector<fit_piece> fit_chain(const std::vector<point>& chain, double tolerance, double maxRadius) {
    std::vector<fit_piece> pieces;
    if (chain.empty()) {
        return pieces;
    }
    auto planar = [](const point& p) {
        point q;
        q.set(p.x, p.y, 0.0, 0.0);
        return q;
    };

    array_list<point> run;
    run.push_back(planar(chain.front()));
    double runLength = 0.0;
    point previous = run.at(0);
    fit_arc currentArc;

    for (std::size_t index = 1; index < chain.size(); ++index) {
        const point v = planar(chain[index]);
        const double d = distance_xy(previous.x, previous.y, v.x, v.y);
        // Moves on even when the vertex is then skipped, so the gap is measured between neighbours
        // in the chain.
        previous = v;
        if (d < kDuplicateDistance) {
            continue;
        }
        bool accepted = false;
        // Two points always make a valid run; the circle test starts with the third.
        if (run.count() < 2) {
            run.push_back(v);
            runLength += d;
            accepted = true;
        } else {
            fit_circle circle;
            const int middle = (run.count() - 2) / 2 + 1;
            if (fit_circle::through_points(run.at(0), run.at(middle), v, maxRadius, circle)) {
                // Pushed before the check so that the new point and its chord are tested as well;
                // a failure takes it off again, and runLength grows only on success.
                run.push_back(v);
                fit_arc arc;
                if (circle.check_run(run, tolerance, runLength + d, arc)) {
                    runLength += d;
                    currentArc = arc;
                    accepted = true;
                } else {
                    run.pop_back();
                }
            }
        }
        if (!accepted) {
            // Collinear points end here too: (0, 0), (10, 0), (20, 0) become two line pieces, not
            // one.
            EmitRun(run, currentArc, pieces);
            const point restart = run.at(run.count() - 1);
            run.clear();
            run.push_back(restart);
            run.push_back(v);
            runLength = distance_xy(restart.x, restart.y, v.x, v.y);
        }
    }
    // The last run is still open when the loop ends.
    EmitRun(run, currentArc, pieces);
    return pieces;
}
