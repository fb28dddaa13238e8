/*
 * Covers a straight line entity: point tests, angles, projection, offset, intersection, joining
 * into a chain of dots, transforms, copying and archiving. The line's geometry lives in its start
 * and end dots, while m_Points and m_box hold a derived copy that some operations build or shift
 * and others leave alone. Several tests exist to pin down where the two differ. Others separate
 * methods that stop at the segment's ends from those that treat it as an infinite line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/entities/Line.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::Chain;
using geometry_test::LoadFailureCause;
using geometry_test::LoadObject;
using geometry_test::StoreObject;
using geometry_test::WithFirstSchema;

constexpr double kPi = std::numbers::pi;

using Points = std::vector<std::pair<double, double>>;

TEST(Line, PointOnUsesAnAbsoluteCrossProductTolerance) {
    CLine line(0, 0, 10, 0);
    struct Case {
        double x, y;
        int on;
    };
    const Case cases[] = {
        {5, 5e-7, 1},   {5, 2e-6, 0}, {10.000005, 0, 1}, {-0.00005, 0, 1},
        {10.001, 0, 0}, {0, 0, 1},    {10, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line.IsPointOn(c.x, c.y), c.on) << c.x << ", " << c.y;
    }
    EXPECT_EQ(line.IsPointOnInterior(0, 0), 0);
    EXPECT_EQ(line.IsPointOnInterior(10, 0), 0);
    EXPECT_EQ(line.IsPointOnInterior(5, 0), 1);
    // Collinearity looks at the infinite line, so x = 50 passes although the segment ends at 10.
    EXPECT_EQ(line.IsCollinear(50, 1e-7), 1);

    // This line is about 7e-6 long, and at that size even its own start point is not reported as
    // on it.
    CLine tiny(0, 0, 5e-6, 5e-6);
    EXPECT_EQ(tiny.IsPointOn(0, 0), 0);
}

TEST(Line, Angles) {
    // left and flat are slightly off the horizontal. GetPointAngle snaps them to exactly 180 and
    // 0, whereas GetDirectionAngle keeps the 0.0573 degrees of a slope of 0.001.
    const CDot origin(0, 0, 0), up(0, 1, 0), down(0, -1, 0), left(-1, 1e-6, 0), flat(1, 0.001, 0);
    EXPECT_DOUBLE_EQ(CLine::GetPointAngle(&origin, &up), 90);
    EXPECT_DOUBLE_EQ(CLine::GetPointAngle(&origin, &down), 270);
    EXPECT_DOUBLE_EQ(CLine::GetPointAngle(&origin, &left), 180);
    EXPECT_DOUBLE_EQ(CLine::GetPointAngle(&origin, &flat), 0);
    EXPECT_NEAR(CLine(0, 0, 1, 0.001).GetDirectionAngle(), 0.0573, 1e-4);

    auto lineAt = [](double degrees) {
        return CLine(0, 0, std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180));
    };
    CLine a = lineAt(10), b = lineAt(350), c = lineAt(90), d = lineAt(270);
    // Directions of 10 and 350 degrees differ by 340, and the result is the shorter way round, 20.
    // Opposite directions give 180, so the order of a line's ends matters.
    EXPECT_NEAR(a.GetAngleBetween(&b), 20, 1e-9);
    EXPECT_NEAR(c.GetAngleBetween(&d), 180, 1e-9);

    const CDot p(1, 0, 0), q(0, 1, 0);
    // The middle argument is the corner, and the result is in radians, unlike the degrees above.
    EXPECT_NEAR(CLine::GetVertexAngle(&p, &origin, &q), kPi / 2, 1e-12);
    const CDot r(0, -1, 0);
    EXPECT_NEAR(CLine::GetVertexAngle(&q, &origin, &r), kPi, 1e-12);
}

TEST(Line, FootProjectionAndDistance) {
    CLine line(0, 0, 10, 0);
    double fx = 0, fy = 0;
    // With a last argument of 0 the foot is held to the segment: (15, 5) maps to (10, 0), sqrt(50)
    // away. With 1 it may leave the segment, giving (15, 0) at distance 5.
    EXPECT_NEAR(line.GetPerpendicularFoot(15, 5, &fx, &fy, 0), std::sqrt(50.0), 1e-12);
    EXPECT_EQ(fx, 10);
    EXPECT_EQ(line.GetPerpendicularFoot(15, 5, &fx, &fy, 1), 5);
    EXPECT_EQ(fx, 15);

    CDot out;
    CDot p(10, 0, 0);
    CLine diagonal(0, 0, 10, 10);
    EXPECT_EQ(diagonal.Project(&p, &out), 1);
    EXPECT_NEAR(out.m_dX, 5, 1e-12);
    EXPECT_NEAR(out.m_dY, 5, 1e-12);
    // A vertical line has no finite slope, so it is checked apart from the diagonal.
    CLine vertical(3, 0, 3, 10);
    vertical.Project(&p, &out);
    EXPECT_TRUE(out.IsAt(3, 0));

    CDot above(15, 5, 4);
    line.GetNearestPoint(&above, &out);
    EXPECT_TRUE(out.IsAt(10, 0));
    EXPECT_EQ(out.m_dZ, 0);

    // The caller owns the returned dot. The distance is not limited to the line's length: 15 on a
    // line of length 10 gives (15, 0).
    std::unique_ptr<CDot> at15(line.PointAtDistance(15));
    EXPECT_TRUE(at15->IsAt(15, 0));
    CLine upward(0, 0, 0, 10);
    std::unique_ptr<CDot> at5(upward.PointAtDistance(5));
    EXPECT_TRUE(at5->IsAt(0, 5));
}

TEST(Line, OffsetTowardsTheSidePoint) {
    struct Case {
        bool hasSide;
        double sx, sy;
        int result;
        double y;
    };
    // Without a side point the line moves to the left of its direction, here to y = 2. A side
    // point on the line's own extension, such as (20, 0), names no side, so the result is 0 and
    // the line stays.
    const Case cases[] = {
        {true, 5, 3, 1, 2},
        {true, 5, -3, 1, -2},
        {false, 0, 0, 1, 2},
        {true, 20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CLine line(0, 0, 10, 0);
        CDot side(c.sx, c.sy, 0);
        EXPECT_EQ(line.Offset(2, c.hasSide ? &side : nullptr), c.result);
        EXPECT_NEAR(line.m_pStartDot->m_dX, 0, 1e-12);
        EXPECT_NEAR(line.m_pStartDot->m_dY, c.y, 1e-12);
        EXPECT_NEAR(line.m_pEndDot->m_dX, 10, 1e-12);
        EXPECT_NEAR(line.m_pEndDot->m_dY, c.y, 1e-12);
    }
    // A line of zero length has no direction to offset across.
    CLine point(1, 1, 1, 1);
    EXPECT_EQ(point.Offset(2, nullptr), 0);
}

TEST(Line, SegmentAndInfiniteIntersections) {
    CLine base(0, 0, 10, 0);
    struct Case {
        double x1, y1, x2, y2;
        int found;
        double x, y;
    };
    // Touching at an end counts, so x = 10 is a hit and x = 10.001 is not.
    const Case cases[] = {
        {5, -5, 5, 5, 1, 5, 0}, {10, -5, 10, 5, 1, 10, 0}, {10.001, -5, 10.001, 5, 0, 0, 0},
        {0, 1, 10, 1, 0, 0, 0},  // parallel
        {5, 1, 5, 5, 0, 0, 0},   // beyond the other's reach
    };
    for (const Case& c : cases) {
        CLine other(c.x1, c.y1, c.x2, c.y2);
        CDot out;
        EXPECT_EQ(base.IntersectLine(nullptr, &out, &other), c.found) << c.x1;
        if (c.found != 0) {
            EXPECT_NEAR(out.m_dX, c.x, 1e-12);
            EXPECT_NEAR(out.m_dY, c.y, 1e-12);
        }
        CDot outXY;
        // The version that takes coordinates has to agree with IntersectLine on every case.
        EXPECT_EQ(base.IntersectSegmentXY(c.x1, c.y1, c.x2, c.y2, &outXY), c.found);
    }
    CDot out;
    EXPECT_EQ(base.IntersectLine(nullptr, &out, &base), 0);
    EXPECT_EQ(base.IntersectLine(nullptr, &out, nullptr), 0);

    CLine shortLine(0, 0, 1, 0);
    CLine far(5, 1, 5, 2);
    // IntersectLines extends both lines: (5, 0) lies beyond the end of shortLine and below the
    // start of far.
    EXPECT_EQ(shortLine.IntersectLines(&out, &far), 1);
    EXPECT_TRUE(out.IsAt(5, 0));
    CLine parallel(0, 1, 1, 1);
    EXPECT_EQ(shortLine.IntersectLines(&out, &parallel), 0);
    EXPECT_EQ(shortLine.IsParallel(&parallel), 1);
    EXPECT_EQ(shortLine.IsParallel(&far), 0);
    // A line of zero length has no direction and is not reported as parallel to anything tried
    // here.
    CLine zero(2, 2, 2, 2);
    EXPECT_EQ(shortLine.IsParallel(&zero), 0);
}

TEST(Line, EntityIntersectWritesXAndY) {
    CLine line(-10, 0, 10, 0);
    CLine cross(0, -5, 0, 5);
    // The 7s are markers that show whether the outputs were written. They are still there after
    // the call without a second entity.
    double x = 7, y = 7;
    EXPECT_EQ(line.Intersect(&cross, 0, &x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = y = 7;
    EXPECT_EQ(line.Intersect(nullptr, 0, &x, &y), 0);
    EXPECT_EQ(x, 7);
}

TEST(Line, DiscretizeJoinsAtACoincidentEnd) {
    struct Case {
        double x1, y1, x2, y2;
        Points expected;
    };
    // The chain starts as (0, 0), (10, 0). A line that touches its last dot adds just its other
    // end, whichever end touches, and a gap of 0.0005 still counts as touching. A line that
    // touches the first dot makes the chain reverse before growing. A line that touches neither
    // end adds both of its points.
    const Case cases[] = {
        {10, 0.0005, 20, 0, {{0, 0}, {10, 0}, {20, 0}}},
        {20, 0, 10, 0, {{0, 0}, {10, 0}, {20, 0}}},
        {0, 0, -10, 0, {{10, 0}, {0, 0}, {-10, 0}}},
        {-10, 0, 0, 0, {{10, 0}, {0, 0}, {-10, 0}}},
        {50, 50, 60, 60, {{0, 0}, {10, 0}, {50, 50}, {60, 60}}},
    };
    for (const Case& c : cases) {
        Chain chain;
        chain.Add(0, 0);
        chain.Add(10, 0);
        CLine line(c.x1, c.y1, c.x2, c.y2);
        line.Discretize(0.5, &chain.dots);
        EXPECT_EQ(chain.Points(), c.expected) << c.x1 << ", " << c.y1;
    }
    Chain empty;
    CLine backwards(1, 2, 3, 4);
    // Orientation 0 walks the line from its end to its start.
    backwards.m_nOrientation = 0;
    backwards.Discretize(0, &empty.dots);
    EXPECT_EQ(empty.Points(), (Points{{3, 4}, {1, 2}}));
}

TEST(Line, DirectionArrow) {
    CLine line(0, 0, 10, 0);
    Chain chain;
    line.AddDirectionArrow(&chain.dots, 30, 2, nullptr, nullptr);
    ASSERT_EQ(chain.dots.GetSize(), 4);
    // The tip sits at the midpoint (5, 0). Wings of length 2 at 30 degrees start at x = 5 - 2 cos
    // 30° = 3.2679 and y = ±2 sin 30° = ±1. The tip follows each wing, so the dots can be drawn as
    // one stroke.
    const Points expected = {{3.2679, -1}, {5, 0}, {3.2679, 1}, {5, 0}};
    for (INT_PTR i = 0; i < 4; ++i) {
        EXPECT_NEAR(chain.dots[i]->m_dX, expected[static_cast<size_t>(i)].first, 1e-4);
        EXPECT_NEAR(chain.dots[i]->m_dY, expected[static_cast<size_t>(i)].second, 1e-4);
    }
    // Pointing down: the wings lie behind the tip, towards `from`.
    Chain down;
    CDot from(0, 0, 0), to(0, -10, 0);
    // Dots passed in replace the line's own ends, so the tip moves to (0, -5).
    line.AddDirectionArrow(&down.dots, 30, 2, &from, &to);
    EXPECT_NEAR(down.dots[1]->m_dY, -5, 1e-12);
    EXPECT_GT(down.dots[0]->m_dY, -5);
    EXPECT_GT(down.dots[2]->m_dY, -5);
}

TEST(Line, TransformsAndThePointList) {
    CLine line(1, 1, 2, 2);
    CDot origin(0, 0, 0);
    line.Scale(&origin, 2);
    EXPECT_TRUE(line.m_pStartDot->IsAt(2, 2));
    EXPECT_TRUE(line.m_pEndDot->IsAt(4, 4));
    // Scale builds the point list when it is empty ...
    ASSERT_EQ(line.m_Points.GetSize(), 2);
    EXPECT_TRUE(line.m_Points[1]->IsAt(4, 4));
    // ... and keeps an existing one; extents come from the list.
    line.Scale(&origin, 0.5);
    EXPECT_TRUE(line.m_Points[1]->IsAt(4, 4));
    EXPECT_EQ(line.m_box.m_dMaxX, 4);
    // GetExtents reports the current ends, (1, 1) and (2, 2), while m_box still shows the older
    // list.
    const CBox3D box = line.GetExtents();
    EXPECT_EQ(box.m_dMaxX, 2);
    EXPECT_EQ(box.m_dMinY, 1);

    // Move shifts the ends, the point list and the box together, so the difference left by Scale
    // persists.
    line.Move(1, 0, 0);
    EXPECT_TRUE(line.m_pStartDot->IsAt(2, 1));
    EXPECT_TRUE(line.m_Points[1]->IsAt(5, 4));
    EXPECT_EQ(line.m_box.m_dMaxX, 5);

    CLine tilted(1, 1, 2, 3);
    // The heights are set so that the test can see Mirror reset them to 0.
    tilted.m_pStartDot->m_dZ = 7;
    tilted.m_pEndDot->m_dZ = 7;
    CDot a(0, 0, 0), b(1, 0, 0);
    tilted.Mirror(&a, &b);
    EXPECT_NEAR(tilted.m_pStartDot->m_dY, -1, 1e-12);
    EXPECT_NEAR(tilted.m_pEndDot->m_dY, -3, 1e-12);
    EXPECT_EQ(tilted.m_pStartDot->m_dZ, 0);
    CLine unchanged(1, 1, 2, 3);
    // Two equal axis points define no mirror line. The line keeps its ends and no point list is
    // built.
    unchanged.Mirror(&a, &a);
    EXPECT_TRUE(unchanged.m_pEndDot->IsAt(2, 3));
    EXPECT_EQ(unchanged.m_Points.GetSize(), 0);

    CLine turned(1, 0, 2, 0);
    // Angles are in radians: a quarter turn takes (2, 0) to (0, 2), and RotateZ by the opposite
    // angle brings it back about the origin.
    turned.Rotate(&origin, kPi / 2);
    EXPECT_NEAR(turned.m_pEndDot->m_dX, 0, 1e-12);
    EXPECT_NEAR(turned.m_pEndDot->m_dY, 2, 1e-12);
    turned.RotateZ(-kPi / 2);
    EXPECT_NEAR(turned.m_pEndDot->m_dX, 2, 1e-12);
    EXPECT_NEAR(turned.m_pEndDot->m_dY, 0, 1e-12);
}

TEST(Line, CopiesAndPrompts) {
    CLine source(1, 2, 3, 4);
    source.m_bDashed = 1;
    source.m_nTag = 9;
    source.m_nOrientation = 0;
    source.m_MarkDots.Add(new CDot(5, 5, 0));
    CLine copy(&source);
    EXPECT_EQ(copy.m_bDashed, 1);
    EXPECT_EQ(copy.m_nTag, 9);
    EXPECT_EQ(copy.m_nOrientation, 0);
    // Flags, tag, orientation and end positions are copied, but the mark dots stay with the
    // source.
    EXPECT_EQ(copy.m_MarkDots.GetSize(), 0);
    EXPECT_TRUE(copy.m_pEndDot->IsAt(3, 4));

    CLine moved;
    source.CopyMoved(&moved, 1, 1, 0);
    EXPECT_TRUE(moved.m_pStartDot->IsAt(2, 3));
    EXPECT_TRUE(source.m_pStartDot->IsAt(1, 2));

    CLine fresh;
    // The prompt depends on m_nInputStep: 0 asks for the first point, 1 for the next one, and 2
    // gives no text.
    EXPECT_EQ(fresh.GetPromptText(), CString("指定第一点:"));
    fresh.m_nInputStep = 1;
    EXPECT_EQ(fresh.GetPromptText(), CString("指定下一个点或[放弃(U)]:"));
    fresh.m_nInputStep = 2;
    EXPECT_TRUE(fresh.GetPromptText().IsEmpty());
}

TEST(Line, ArchiveRoundTrip) {
    CLine line(1, 2, 3, 4);
    line.m_pEndDot->m_dZ = 5;
    line.m_bUsed = 1;
    // The list is built before storing, and the extents come back with the loaded line: maximum x
    // 3 and minimum y 2.
    line.BuildPointArray();
    const auto bytes = StoreObject(&line);
    const auto loaded = LoadObject<CLine>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), 1);
    EXPECT_TRUE(loaded->m_pStartDot->IsAt(1, 2));
    EXPECT_EQ(loaded->m_pEndDot->m_dZ, 5);
    EXPECT_EQ(loaded->m_bUsed, 1);
    EXPECT_EQ(loaded->m_dMaxX, 3);
    EXPECT_EQ(loaded->m_dMinY, 2);
    EXPECT_EQ(LoadFailureCause<CLine>(WithFirstSchema(bytes, 2)), CArchiveException::badSchema);

    // A record whose end dot is a null object still loads into a usable line.
    CLine missing(1, 2, 3, 4);
    // The dot is deleted before its pointer is cleared, as nothing else would free it.
    delete missing.m_pEndDot;
    missing.m_pEndDot = nullptr;
    const auto repaired = LoadObject<CLine>(StoreObject(&missing));
    ASSERT_NE(repaired, nullptr);
    ASSERT_NE(repaired->m_pEndDot, nullptr);
    // The replacement end dot lies at the origin, so the length is the distance from (1, 2) to (0,
    // 0).
    EXPECT_EQ(repaired->GetLength(), std::hypot(1.0, 2.0));
}

}  // namespace
