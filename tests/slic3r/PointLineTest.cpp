/*
 * Pins down the arithmetic of integer points, double points and lines, above all how each
 * operation turns a fractional result back into an integer. The operations differ: some truncate,
 * some round ties to even, and rotation rounds half away from zero, so the inputs are chosen where
 * these rules part. Other tests cover the results for empty lists, zero-length segments and
 * parallel lines, and whether an output argument is left alone on failure. The check handler is
 * shared by the whole program, so the test that replaces it puts the former one back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "slic3r/Check.h"
#include "slic3r/Line.h"
#include "slic3r/Polyline.h"

namespace {

using Slic3r::Line;
using Slic3r::Point;
using Slic3r::Pointf;
using Slic3r::Points;
constexpr double kPi = Slic3r::kPi;

TEST(SlicerPoint, BuildsFromIntsDoublesAndPointfsByTheirOwnRules) {
    struct Case {
        double x, y;
        Point rounded;
    };
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Values beyond 32
    // bits are held at the limits of that range, even though the coordinates themselves are wider.
    const Case cases[] = {{2.5, -2.5, Point(2, -2)},
                          {3.5, 0.5, Point(4, 0)},
                          {-0.49, 0.51, Point(0, 1)},
                          {1e12, -1e12, Point(2147483647, -2147483648LL)}};
    for (const Case& c : cases) {
        EXPECT_EQ(Point::FromDoubles(c.x, c.y), c.rounded) << c.x << ", " << c.y;
    }
    // This conversion drops the fraction, so 2.9 gives 2 and -2.9 gives -2. It does not clamp:
    // 5e12 comes through whole.
    EXPECT_EQ(Point::FromPointf(Pointf(2.9, -2.9)), Point(2, -2));
    EXPECT_EQ(Point::FromPointf(Pointf(5e12, -5e12)), Point(5000000000000LL, -5000000000000LL));
    // The explicit 32-bit arguments exercise construction from narrower integers, with the sign
    // and the largest value preserved.
    const Point widened(std::int32_t{-7}, std::int32_t{2147483647});
    EXPECT_EQ(widened.x, -7);
    EXPECT_EQ(widened.y, 2147483647);
}

TEST(SlicerPoint, TransformsTruncateOrRoundAsEachOperationSays) {
    Point p(1000, 0);
    p.rotate(kPi / 2);
    EXPECT_EQ(p, Point(0, 1000));
    Point q(3, -3);
    // Scaling truncates towards zero: 1.5 becomes 1 and -1.5 becomes -1.
    q.scale(0.5);
    EXPECT_EQ(q, Point(1, -1));
    Point r(10, 10);
    // The shift is added before the fraction is dropped: 10 - 0.9 = 9.1 gives 9. Truncating -0.9
    // first would have left the coordinate at 10.
    r.translate(0.9, -0.9);
    EXPECT_EQ(r, Point(10, 9));
    Point s(20, 10);
    // The offset from the centre, (10, 0), turns into (-10, 0) and is added back to (10, 10).
    s.rotate(kPi, Point(10, 10));
    EXPECT_EQ(s, Point(0, 10));
    // Rounded half away from zero: (3, 0) turned by 60 degrees is (1.5, 2.598...).
    Point t(3, 0);
    t.rotate(kPi / 3);
    EXPECT_EQ(t, Point(2, 3));
    Point u(-3, 0);
    // The mirrored input must give the mirrored result, so rounding treats both signs alike.
    u.rotate(kPi / 3);
    EXPECT_EQ(u, Point(-2, -3));
    // Multiplication rounds ties to even, unlike scale: 2.5 gives 2 and 7.5 gives 8.
    EXPECT_EQ(2.5 * Point(1, 3), Point(2, 8));
}

TEST(SlicerPoint, NearestSearchPrefersTheLaterOfEqualsAndStopsAtAHit) {
    struct Case {
        Points candidates;
        Point from;
        int index;
    };
    // An empty list gives -1. At equal distance the later candidate wins, but a candidate at
    // distance 0 ends the search, so the second (0, 0) in the third case is not reached. In the
    // last case (1, 50) is closer in x, yet its squared distance of 2501 loses to 400.
    const Case cases[] = {
        {{}, Point(0, 0), -1},
        {{Point(10, 0), Point(-10, 0)}, Point(0, 0), 1},
        {{Point(5, 5), Point(0, 0), Point(0, 0)}, Point(0, 0), 1},
        {{Point(100, 0), Point(0, 3), Point(3, 0)}, Point(0, 0), 2},
        {{Point(1, 50), Point(20, 0)}, Point(0, 0), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from.index_of_nearest(c.candidates), c.index);
        // The same candidates are passed again as pointers, because both overloads must agree on
        // ties and on the early stop.
        Slic3r::PointConstPtrs refs;
        for (const Point& p : c.candidates) {
            refs.push_back(&p);
        }
        EXPECT_EQ(c.from.index_of_nearest(refs), c.index);
    }
    // A recognisable starting value shows that a search without candidates leaves the output
    // untouched.
    Point out(7, 7);
    EXPECT_FALSE(Point(0, 0).find_nearest(Points{}, &out));
    EXPECT_EQ(out, Point(7, 7));
    EXPECT_TRUE(Point(0, 0).find_nearest(Points{Point(4, 4), Point(1, 1)}, &out));
    EXPECT_EQ(out, Point(1, 1));

    // The detour through (5, 1) is shorter than through (0, 8).
    EXPECT_EQ(Point(0, 0).index_of_best_waypoint(Points{Point(0, 8), Point(5, 1)}, Point(10, 0)), 1);
    EXPECT_FALSE(Point(0, 0).find_best_waypoint(Points{}, Point(1, 1), &out));
}

TEST(SlicerPoint, ProjectionsAndDistancesToSegments) {
    struct Case {
        Point p;
        Line line;
        double distance;
        Point closest;
    };
    // Beyond either end the distance runs to that end: from (13, 4) to (10, 0) it is 5, by the
    // 3-4-5 triangle. A zero-length segment is treated as its single point.
    const Case cases[] = {
        {Point(5, 5), Line(Point(0, 0), Point(10, 0)), 5, Point(5, 0)},
        {Point(-3, 4), Line(Point(0, 0), Point(10, 0)), 5, Point(0, 0)},
        {Point(13, 4), Line(Point(0, 0), Point(10, 0)), 5, Point(10, 0)},
        {Point(5, 5), Line(Point(0, 0), Point(0, 0)), std::sqrt(50.0), Point(0, 0)},
        {Point(0, 10), Line(Point(0, 0), Point(10, 10)), std::sqrt(50.0), Point(5, 5)},
        // The projection (0.5, 0.5) rounds to (0, 0) (ties to even): distance 1 from (0, 1). The
        // closest point sums 0.95 x a and (1 - 0.95) x b, a little above (0.5, 0.5).
        {Point(0, 1), Line(Point(0, 0), Point(10, 10)), 1, Point(1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.p.distance_to(c.line), c.distance) << c.p.to_wkt() << " " << c.line.to_wkt();
        EXPECT_EQ(c.p.closest_point_on(c.line), c.closest) << c.p.to_wkt() << " " << c.line.to_wkt();
    }
    EXPECT_DOUBLE_EQ(Point(5, 7).perpendicular_distance_to(Line(Point(0, 0), Point(10, 0))), 7);
    // This distance is to the endless line, so (13, 4) gives 4 here while the segment distance in
    // the table is 5. A line of zero length has no direction, and the distance to its point is
    // used.
    EXPECT_DOUBLE_EQ(Point(13, 4).perpendicular_distance_to(Line(Point(0, 0), Point(10, 0))), 4);
    EXPECT_DOUBLE_EQ(Point(3, 4).perpendicular_distance_to(Line(Point(0, 0), Point(0, 0))), 5);
    // The sign is positive for a point to the left of the direction from the first argument to the
    // second, and negative to the right.
    EXPECT_GT(Point(5, 1).double_signed_area(Point(0, 0), Point(10, 0)), 0);
    EXPECT_LT(Point(5, -1).double_signed_area(Point(0, 0), Point(10, 0)), 0);
}

TEST(SlicerPoint, SweepAngleIsTheCounterClockwiseTurnBetweenDirections) {
    const Point o(0, 0);
    // Equal directions give a full turn and not 0, so a caller comparing sweeps sees this case as
    // the largest one.
    EXPECT_DOUBLE_EQ(o.sweep_angle(Point(10, 0), Point(20, 0)), 2 * kPi);
    EXPECT_DOUBLE_EQ(o.sweep_angle(Point(10, 0), Point(0, 10)), kPi / 2);
    EXPECT_DOUBLE_EQ(o.sweep_angle(Point(0, 10), Point(10, 0)), 3 * kPi / 2);
}

TEST(SlicerPoint, SnapsToGridDownward) {
    struct Case {
        Slic3r::coord_t coord, spacing, snapped;
    };
    // Snapping goes down, not towards zero: -1 goes to -10 and -11 to -20, while multiples such as
    // -10 stay. Plain integer division would send -1 to 0.
    for (const Case& c :
         {Case{-1, 10, -10}, Case{15, 10, 10}, Case{-10, 10, -10}, Case{0, 10, 0}, Case{-11, 10, -20}}) {
        EXPECT_EQ(Slic3r::snap_coord(c.coord, c.spacing), c.snapped) << c.coord;
    }
    Point p(17, -3);
    // With an origin, the offset is what gets snapped: 17 - 1 = 16 drops to 15 and ends at 16,
    // while -3 - 1 = -4 drops to -5 and ends at -4.
    p.snap_to_grid(Point(5, 5), Point(1, 1));
    EXPECT_EQ(p, Point(16, -4));
}

// The handler is passed as a plain function address with no room for context, so what it receives
// is kept in static members.
struct FailedCheck {
    static inline std::string text;
    static inline std::string source;
    static inline int line = 0;
    static void Record(const char* condition, const char* src, int at) {
        text = condition;
        source = src;
        line = at;
    }
};

TEST(SlicerPoint, ZeroSpacingReportsItsCheckAndLeavesTheCoordinate) {
    // This handler returns, so the call under test carries on after the failed check and can hand
    // back 42. The earlier handler is restored before the recorded values are examined, so later
    // tests do not report into this one.
    const Slic3r::CheckHandler previous = Slic3r::SetCheckHandler(&FailedCheck::Record);
    EXPECT_EQ(Slic3r::snap_coord(42, 0), 42);
    Slic3r::SetCheckHandler(previous);
    EXPECT_EQ(FailedCheck::text, "spacing > 0");
    EXPECT_EQ(FailedCheck::source, "slic3r\\Point_");
    EXPECT_EQ(FailedCheck::line, 325);
}

TEST(SlicerPoint, TextForms) {
    EXPECT_EQ(Point(-3, 7).to_wkt(), "POINT(-3 7)");
    EXPECT_EQ(Point(120, -35).to_bracket_text(), "[120,-35]");
    std::ostringstream stream;
    stream << Point(1, 2) << " " << Pointf(1.5, -2) << " " << Slic3r::Pointf3(1, 2, 3.25);
    EXPECT_EQ(stream.str(), "POINT(1 2) 1.5,-2 1,2,3.25");
    // Text output keeps six significant digits, as standard streams do by default, so 0.1234567 is
    // shortened and large values switch to exponent form.
    EXPECT_EQ(Pointf(0.1234567, 1e20).to_wkt(), "POINT(0.123457 1e+20)");
    EXPECT_EQ(Line(Point(0, 0), Point(10, 5)).to_wkt(), "LINESTRING(0 0,10 5)");
}

TEST(SlicerPointf, DoublePointsDoNotRound) {
    Pointf p(1, 0);
    p.rotate(kPi / 2);
    // The cosine of pi / 2 is about 6e-17 in double arithmetic, and no rounding removes it here,
    // hence the tolerance.
    EXPECT_NEAR(p.x, 0, 1e-15);
    EXPECT_NEAR(p.y, 1, 1e-15);
    // The allowed difference lies between 0.00009 and 0.00011, measured here on single
    // coordinates.
    EXPECT_TRUE(Pointf(1, 1).near(Pointf(1.00009, 0.99991)));
    EXPECT_FALSE(Pointf(1, 1).near(Pointf(1.00011, 1)));
    Slic3r::Pointf3 a(1, 2, 2);
    EXPECT_DOUBLE_EQ(a.distance_to(Slic3r::Pointf3(2, 4, 4)), 3);
    a /= 2;
    EXPECT_DOUBLE_EQ(a.z, 1);
    const Slic3r::Segmentf3 segment(Slic3r::Pointf3(0, 0, 0), Slic3r::Pointf3(10, 20, 10));
    // Height 2.5 is a quarter of the way from 0 to 10, so x and y are a quarter of 10 and 20.
    const Slic3r::Pointf3 at = segment.point_at_z(2.5);
    EXPECT_DOUBLE_EQ(at.x, 2.5);
    EXPECT_DOUBLE_EQ(at.y, 5);
    EXPECT_DOUBLE_EQ(at.z, 2.5);
}

TEST(SlicerLine, AnglesOfAllDirections) {
    struct Case {
        Line line;
        double heading, undirected;
    };
    // The heading covers a full turn, while the undirected angle treats a line and its reverse as
    // equal: 5 pi / 4 folds to pi / 4, and a heading of pi folds to 0.
    const Case cases[] = {
        {Line(Point(10, 0), Point(0, 0)), kPi, 0},
        {Line(Point(0, 0), Point(10, 0)), 0, 0},
        {Line(Point(0, 0), Point(0, 10)), kPi / 2, kPi / 2},
        {Line(Point(0, 0), Point(0, -10)), 3 * kPi / 2, kPi / 2},
        {Line(Point(0, 0), Point(-10, -10)), 5 * kPi / 4, kPi / 4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.line.heading(), c.heading, 1e-12) << c.line.to_wkt();
        EXPECT_NEAR(c.line.undirected_angle(), c.undirected, 1e-12) << c.line.to_wkt();
    }
    const Line horizontal(Point(0, 0), Point(10, 0));
    EXPECT_TRUE(horizontal.is_parallel_to(Line(Point(5, 5), Point(-5, 5))));
    // An angle just short of pi is close to 0 once direction is ignored, so the comparison has to
    // wrap around at pi.
    EXPECT_TRUE(horizontal.is_parallel_to(kPi - 5e-5));
    EXPECT_FALSE(horizontal.is_parallel_to(Line(Point(0, 0), Point(10, 1))));
    // The normal is a vector, not a position: direction (10, 5) becomes (5, -10), a quarter turn
    // clockwise of the same length.
    EXPECT_EQ(Line(Point(0, 0), Point(10, 5)).right_normal(), Point(5, -10));
}

TEST(SlicerLine, PointAtDistanceTruncatesAndCopiesEqualCoordinates) {
    const Line line(Point(0, 0), Point(10, 0));
    // 3.7 is cut to 3, and a negative distance goes back past the start.
    EXPECT_EQ(line.point_at_distance(3.7), Point(3, 0));
    EXPECT_EQ(line.point_at_distance(-2), Point(-2, 0));
    EXPECT_EQ(Line(Point(4, 4), Point(4, 4)).point_at_distance(5), Point(4, 4));
    Line longer = line;
    longer.lengthen_end(5);
    longer.lengthen_start(2);
    EXPECT_EQ(longer, Line(Point(-2, 0), Point(15, 0)));
    // The midpoint (2.5, 1.5) rounds to (2, 2); plain truncation would give (2, 1).
    EXPECT_EQ(Line(Point(1, 1), Point(4, 2)).midpoint(), Point(2, 2));
}

TEST(SlicerLine, Intersections) {
    struct Case {
        Line a, b;
        bool segment;
        Point at;
    };
    const Line base(Point(0, 0), Point(10, 0));
    // Touching at an end point counts as a crossing. Lines that overlap or run parallel give none,
    // as there is no single point to return. The fourth pair meets at x = 3.5, which is cut to 3.
    const Case cases[] = {
        {base, Line(Point(10, -5), Point(10, 5)), true, Point(10, 0)},
        {base, Line(Point(5, 0), Point(15, 0)), false, Point()},
        {base, Line(Point(0, 3), Point(10, 3)), false, Point()},
        {base, Line(Point(3, -5), Point(4, 5)), true, Point(3, 0)},
        {base, Line(Point(20, -5), Point(20, 5)), false, Point()},
    };
    for (const Case& c : cases) {
        // The odd starting value shows whether a call that finds no crossing wrote to the output.
        Point out(-99, -99);
        EXPECT_EQ(c.a.intersect_segment(c.b, &out), c.segment) << c.b.to_wkt();
        EXPECT_EQ(out, c.segment ? c.at : Point(-99, -99)) << c.b.to_wkt();
    }
    Point out;
    // Both lines are treated as endless here, so the base reaches x = 20, where the segment test
    // found nothing. Overlapping lines still fail.
    EXPECT_TRUE(base.intersect_extended(Line(Point(20, -5), Point(20, 5)), &out));
    EXPECT_EQ(out, Point(20, 0));
    EXPECT_FALSE(base.intersect_extended(Line(Point(5, 0), Point(15, 0)), &out));
}

TEST(SlicerLine, ConvertsToListAndPolyline) {
    const Line line(Point(1, 2), Point(3, 4));
    EXPECT_EQ(line.to_line_list(), Slic3r::Lines{line});
    EXPECT_EQ(line.to_polyline().points, (Points{Point(1, 2), Point(3, 4)}));
}

}  // namespace
