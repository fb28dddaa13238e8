/*
 * Checks the conversion of a chain of points into line and arc pieces, together with the parts it
 * can be built from: a growable list, a circle through three points, the direction and sweep of an
 * arc, and the foot of a point on a segment. Most chain tests sample a known circle, run the fit
 * with the library's default limits and compare the pieces with the circle they came from. The
 * remaining chains are straight, degenerate or zigzag and must stay lines or give nothing. Tests
 * share only the small helpers, no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "geometry/math/FitCircle.h"

namespace {

constexpr double kPi = std::numbers::pi;

point P(double x, double y) {
    point p;
    p.set(x, y, 0, 0);
    return p;
}

// Points on the circle about (cx, cy) from one angle to another (degrees) at a fixed step.
std::vector<point> Sampled(double cx, double cy, double r, double fromDeg, double toDeg, double stepDeg) {
    std::vector<point> points;
    // Rounding, not truncating, keeps a quotient just under a whole number from losing a step. The
    // step is then recomputed with its sign, so the last point lands on toDeg even when running
    // clockwise: 370 to 350 by 0.5 gives 40 steps of -0.5 and 41 points. The range must cover at
    // least half a step, or count is 0 and the division fails.
    const int count = static_cast<int>(std::lround(std::fabs(toDeg - fromDeg) / stepDeg));
    const double step = (toDeg - fromDeg) / count;
    for (int i = 0; i <= count; ++i) {
        const double a = (fromDeg + i * step) * kPi / 180.0;
        points.push_back(P(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return points;
}

// The expected piece counts below depend on these two default limits; a changed tolerance can turn
// arcs into lines or the reverse.
std::vector<fit_piece> Fit(const std::vector<point>& chain) {
    return fit_chain(chain, fit_chain_tolerance, fit_chain_max_radius);
}

void ExpectAt(const point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(FitCircle, ArrayListGrowsKeepsOrderAndRefusesWhatItCannotDo) {
    array_list<point> list;
    EXPECT_EQ(list.capacity(), 50);
    for (int i = 0; i < 120; ++i) {
        list.push_back(P(i, -i));
    }
    EXPECT_EQ(list.count(), 120);
    // Doubling from 50 passes 100 and reaches 200 for 120 items; growing by 50 at a time would
    // stop at 150.
    EXPECT_EQ(list.capacity(), 200);
    EXPECT_EQ(list.at(77).x, 77);
    EXPECT_EQ(list.copy_at(119).y, -119);
    EXPECT_EQ(list.pop_back().x, 119);
    EXPECT_EQ(list.count(), 119);
    // Index 119 is still within the capacity of 200, so the check has to be against the count.
    EXPECT_THROW(list.at(119), std::out_of_range);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), 200);
    EXPECT_THROW(list.pop_back(), std::out_of_range);

    // With false as second argument a full list refuses to grow by itself, but an explicit resize
    // still makes room and keeps the items in order.
    array_list<point> fixed(2, false);
    fixed.push_back(P(1, 1));
    fixed.push_back(P(2, 2));
    EXPECT_THROW(fixed.push_back(P(3, 3)), std::length_error);
    fixed.resize(4);
    fixed.push_back(P(3, 3));
    EXPECT_EQ(fixed.count(), 3);
    EXPECT_EQ(fixed.at(0).x, 1);
    EXPECT_EQ(fixed.at(2).x, 3);
}

TEST(FitCircle, CircleThroughThreePointsAndItsRadiusLimits) {
    const struct {
        const char* name;
        double cx, cy, r;
        double maxRadius;
        bool found;
    } cases[] = {
        {"radius 4.9 is refused", 0, 0, 4.9, 1e7, false},
        {"radius of exactly 5 passes", 0, 0, 5.0, 1e7, true},
        {"radius 100", 3, -2, 100.0, 1e7, true},
        {"above the maximum", 3, -2, 100.0, 99.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const point a = P(c.cx + c.r, c.cy), b = P(c.cx, c.cy + c.r), d = P(c.cx - c.r, c.cy);
        fit_circle circle;
        ASSERT_EQ(fit_circle::through_points(a, b, d, c.maxRadius, circle), c.found);
        if (c.found) {
            EXPECT_NEAR(circle.centre.x, c.cx, 1e-9);
            EXPECT_NEAR(circle.centre.y, c.cy, 1e-9);
            EXPECT_NEAR(circle.radius, c.r, 1e-9);
        }
    }
    fit_circle circle;
    // The middle point is 1e-7 off a chord of 100, which would mean a radius of about 50 * 50 /
    // 2e-7 = 1.25e10, far beyond the maximum.
    EXPECT_FALSE(fit_circle::through_points(P(0, 0), P(50, 1e-7), P(100, 0), 1e7, circle)) << "collinear";
}

TEST(FitCircle, DirectionAndSweepFromThreeAngles) {
    fit_circle circle;
    // Only the radius is set: the angles below are taken about the origin, where a new circle's
    // centre is expected to be.
    circle.radius = 10;
    auto at = [](double deg) { return P(10 * std::cos(deg * kPi / 180), 10 * std::sin(deg * kPi / 180)); };
    const double twenty = 10 * 20 * kPi / 180;  // arc length of 20 degrees
    // The middle angle decides which way round the arc goes: 350, 5, 10 climbs through zero and
    // sweeps +20, not -340.
    const struct {
        const char* name;
        double first, middle, last;
        bool found;
        double sweepDeg;
    } cases[] = {
        {"counter-clockwise", 10, 20, 30, true, 20},
        {"clockwise", 30, 20, 10, true, -20},
        {"counter-clockwise over zero", 350, 5, 10, true, 20},
        {"clockwise over zero, middle at zero", 10, 0, 350, true, -20},
        // The counter-clockwise run across 0 with its middle on 0 is an arc like any other.
        {"middle at zero, first above last", 350, 0, 10, true, 20},
        {"middle on an end", 10, 10, 30, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fit_arc arc;
        const point middle = c.middle == 0 ? P(10, 0) : at(c.middle);  // exactly at angle 0
        ASSERT_EQ(circle.arc_from_points(at(c.first), middle, at(c.last), twenty, 0.1, arc), c.found);
        if (c.found) {
            EXPECT_NEAR(arc.sweep, c.sweepDeg * kPi / 180, 1e-9);
            EXPECT_NEAR(arc.length, twenty, 1e-9);
            // Start angles are folded into 0 to 360 degrees before the comparison.
            EXPECT_NEAR(arc.start_angle, std::fmod(c.first + 360, 360) * kPi / 180, 1e-9);
        }
    }
    fit_arc arc;
    EXPECT_FALSE(circle.arc_from_points(at(10), at(20), at(30), twenty + 0.1, 0.1, arc)) << "length off by T";
}

TEST(FitCircle, FootOnSegmentOnlyStrictlyInside) {
    point foot;
    ASSERT_TRUE(foot_on_segment(P(0, 0), P(10, 0), P(3, 5), foot));
    ExpectAt(foot, 3, 0);
    // The next three feet fall at 0, 10 and -1 along the chord: both ends are excluded as well as
    // anything beyond them.
    EXPECT_FALSE(foot_on_segment(P(0, 0), P(10, 0), P(0, 5), foot));
    EXPECT_FALSE(foot_on_segment(P(0, 0), P(10, 0), P(10, 5), foot));
    EXPECT_FALSE(foot_on_segment(P(0, 0), P(10, 0), P(-1, 5), foot));
    EXPECT_FALSE(foot_on_segment(P(2, 2), P(2, 2), P(3, 5), foot)) << "chord of no length";
    EXPECT_DOUBLE_EQ(integer_power(2, 10), 1024);
    EXPECT_DOUBLE_EQ(integer_power(2, -3), 0.125);
    EXPECT_DOUBLE_EQ(integer_power(-3, 3), -27);
    EXPECT_DOUBLE_EQ(integer_power(7, 0), 1);
}

TEST(FitCircle, FinelySampledQuarterCircleBecomesOneArc) {
    // Chords of 2 degrees sag only 100 * (1 - cos 1°), about 0.015, so a single arc can stand for
    // all 45 of them.
    auto chain = Sampled(0, 0, 100, 0, 90, 2);
    chain.push_back(chain.back());  // a repeated last vertex is skipped, the run still emitted
    // A doubled vertex in the middle of the run, at 20 degrees, must not split the arc.
    chain.insert(chain.begin() + 10, chain[10]);
    const auto pieces = Fit(chain);
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].type, fit_piece::kind::arc);
    const fit_arc& arc = pieces[0].arc;
    EXPECT_NEAR(arc.sweep, kPi / 2, 1e-9);
    EXPECT_NEAR(arc.radius, 100, 1e-6);
    ExpectAt(arc.centre, 0, 0);
    ExpectAt(arc.start_point, 100, 0);
    ExpectAt(arc.end_point, 0, 100);
}

// 360 degrees computed from radians lands a hair below 0 about the centre; its angle must be
// 0, not 2 pi, and the run across 0 one arc.
TEST(FitCircle, AnArcAcrossZeroDegreesStaysOneArc) {
    fit_circle circle;
    circle.radius = 20;
    const double full = 360.0 * kPi / 180.0;
    const double angle = circle.angle_of(P(20 * std::cos(full), 20 * std::sin(full)));
    EXPECT_GE(angle, 0.0);
    // The angle here is about -2.4e-16; adding 2 pi to it rounds to 2 pi itself, so the upper
    // bound has to be strict.
    EXPECT_LT(angle, 2 * kPi);

    const std::vector<fit_piece> pieces = Fit(Sampled(0, 0, 20, 350, 370, 0.5));
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].type, fit_piece::kind::arc);
    EXPECT_NEAR(pieces[0].arc.sweep, 20 * kPi / 180, 1e-9);
    EXPECT_NEAR(pieces[0].arc.start_angle, 350 * kPi / 180, 1e-9);
    // The end angle is folded to 10 degrees, so end minus start is -340 and only the sweep tells
    // the real turn of 20.
    EXPECT_NEAR(pieces[0].arc.end_angle, 10 * kPi / 180, 1e-9);
    // And clockwise back over the same points.
    const std::vector<fit_piece> back = Fit(Sampled(0, 0, 20, 370, 350, 0.5));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0].arc.sweep, -20 * kPi / 180, 1e-9);
}

TEST(FitCircle, CoarselySampledQuarterCircleStaysLines) {
    // Chords of 10 degrees sag 0.38 mm, above the tolerance.
    const auto pieces = Fit(Sampled(0, 0, 100, 0, 90, 10));
    ASSERT_EQ(pieces.size(), 9u);
    for (const auto& piece : pieces) {
        EXPECT_EQ(piece.type, fit_piece::kind::line);
    }
}

TEST(FitCircle, SweepSignFollowsTheRunningDirection) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        auto chain = Sampled(20, 30, 50, 0, 360, 2);
        if (reversed) {
            std::reverse(chain.begin(), chain.end());
        }
        const auto pieces = Fit(chain);
        ASSERT_FALSE(pieces.empty());
        double total = 0;
        // Starting from the chain's first point puts the first piece under the same joining check
        // as the others.
        point previousEnd = chain.front();
        for (const auto& piece : pieces) {
            ExpectAt(piece.start, previousEnd.x, previousEnd.y);  // pieces join up in chain order
            previousEnd = piece.end;
            if (piece.type == fit_piece::kind::arc) {
                EXPECT_EQ(piece.arc.sweep > 0, !reversed);
                total += piece.arc.sweep;
            }
        }
        ExpectAt(previousEnd, chain.back().x, chain.back().y);
        // The number of pieces for a full circle is left open; the arcs together must cover more
        // than 342 of the 360 degrees.
        EXPECT_GT(std::fabs(total), 1.9 * kPi);
    }
}

TEST(FitCircle, StraightAndDegenerateChains) {
    const auto straight = Fit({P(0, 0), P(1, 1), P(2, 2), P(3, 3), P(4, 4)});
    // Collinear points are not merged: five points give four separate lines.
    ASSERT_EQ(straight.size(), 4u);
    for (std::size_t i = 0; i < straight.size(); ++i) {
        EXPECT_EQ(straight[i].type, fit_piece::kind::line);
        ExpectAt(straight[i].start, i, i);
        ExpectAt(straight[i].end, i + 1, i + 1);
    }
    EXPECT_TRUE(Fit({}).empty());
    EXPECT_TRUE(Fit({P(1, 1)}).empty());
    // Points about 1e-6 apart count as one place, so the chain has no length and gives no piece.
    EXPECT_TRUE(Fit({P(1, 1), P(1 + 1e-6, 1), P(1, 1 + 1e-6)}).empty());

    // Three points on a circle of radius 4.9 never form an arc.
    const auto small = Fit(Sampled(0, 0, 4.9, 0, 40, 20));
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0].type, fit_piece::kind::line);
    EXPECT_EQ(small[1].type, fit_piece::kind::line);
}

TEST(FitCircle, ZigZagIsLeftAlone) {
    std::vector<point> chain;
    for (int i = 0; i <= 8; ++i) {
        chain.push_back(P(10.0 * i, i % 2 == 0 ? 0.0 : 10.0));
    }
    const auto pieces = Fit(chain);
    // Three neighbours such as (0, 0), (10, 10), (20, 0) do lie on a circle of radius 10, which
    // the radius limits allow, so something other than those limits must keep the corners as
    // lines.
    ASSERT_EQ(pieces.size(), 8u);
    for (const auto& piece : pieces) {
        EXPECT_EQ(piece.type, fit_piece::kind::line);
    }
}

TEST(FitCircle, CurveAfterALineStillBecomesAnArc) {
    auto chain = Sampled(0, 0, 100, 0, 90, 2);
    chain.insert(chain.begin(), P(200, 0));  // a sharp corner before the arc
    const auto pieces = Fit(chain);
    // A failed start at the corner costs just one line: the fit begins afresh at (100, 0) and
    // still finds the whole quarter circle.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].type, fit_piece::kind::line);
    ExpectAt(pieces[0].start, 200, 0);
    ExpectAt(pieces[0].end, 100, 0);
    ASSERT_EQ(pieces[1].type, fit_piece::kind::arc);
    EXPECT_NEAR(pieces[1].arc.sweep, kPi / 2, 1e-9);
    ExpectAt(pieces[1].arc.end_point, 0, 100);
}

}  // namespace
