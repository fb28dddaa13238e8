/*
 * Checks how an ellipse turns its centre, radii, rotation, angle span and orientation into points,
 * and how that geometry comes through fitting, editing, copying and storing. Angles are in radians
 * throughout. The point list in m_Points is filled by BuildPointArray and afterwards shifted
 * together with the centre by Move. Project and TangentPoint read their last argument as a
 * starting guess and overwrite it with the result, so its value before the call decides which of
 * several solutions comes back. Calls that can refuse return 1 or 0, and an ASSERT_EQ on that
 * value ends the test before it reads results that were not set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/entities/Ellipse.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::Chain;
using geometry_test::LoadFailureCause;
using geometry_test::LoadObject;
using geometry_test::MakeEllipse;
using geometry_test::StoreObject;
using geometry_test::WithFirstSchema;

constexpr double kPi = std::numbers::pi;

// The parameter t of a polar angle p satisfies tan t = (a / b) tan p, in the same quadrant as p.
// With radii 2 and 1, pi/4 gives atan(2) = 1.1071487 and 3pi/4 gives pi - 1.1071487 = 2.0344439.
// On the axes both angles agree.
TEST(Ellipse, PolarAngleToParameter) {
    const auto ellipse = MakeEllipse(2, 1);
    struct Case {
        double polar, parameter;
    };
    const Case cases[] = {{0, 0},
                          {kPi / 4, 1.1071487},
                          {3 * kPi / 4, 2.0344439},
                          {5 * kPi / 4, 4.2487414},
                          {7 * kPi / 4, 5.1760366},
                          {kPi / 2, kPi / 2},
                          {kPi, kPi},
                          {3 * kPi / 2, 3 * kPi / 2},
                          {2 * kPi, 2 * kPi}};
    for (const Case& c : cases) {
        EXPECT_NEAR(ellipse->ToParamAngle(c.polar), c.parameter, 1e-7) << c.polar;
    }
    // A negative angle comes back raised by a full turn: atan(2 tan(-0.3)) is about -0.554, which
    // becomes about 5.729.
    const double negative = ellipse->ToParamAngle(-0.3);
    EXPECT_GT(negative, 1.5 * kPi);
    EXPECT_LT(negative, 2 * kPi);
    // With this flag set the angles already are parameters, so the value must pass through
    // unchanged, hence the exact comparison.
    ellipse->m_bParamAngles = 1;
    EXPECT_EQ(ellipse->ToParamAngle(kPi / 4), kPi / 4);
}

TEST(Ellipse, SetByCentreAndAxisPoint) {
    CDot axis(-10, 0, 0), centre(0, 0, 0);
    CEllipse ellipse;
    // The axis point fixes both a radius (its distance 10 from the centre) and the rotation (pi,
    // as it lies to the left). The number 5 is the other radius.
    ASSERT_EQ(ellipse.SetByCenterAxisPoint(&axis, &centre, 5, 0, 2 * kPi), 1);
    EXPECT_EQ(ellipse.m_dMajorRadius, 10);
    EXPECT_EQ(ellipse.m_dMinorRadius, 5);
    EXPECT_NEAR(ellipse.m_dRotation, kPi, 1e-12);
    // The major radius must be the larger one. As 20 exceeds the distance 10, the two swap roles
    // and the rotation gains a quarter turn, from pi to 3pi/2.
    ASSERT_EQ(ellipse.SetByCenterAxisPoint(&axis, &centre, 20, 0, 2 * kPi), 1);
    EXPECT_EQ(ellipse.m_dMajorRadius, 20);
    EXPECT_EQ(ellipse.m_dMinorRadius, 10);
    EXPECT_NEAR(ellipse.m_dRotation, 3 * kPi / 2, 1e-12);

    // Three inputs are refused: an empty span, an axis point that coincides with the centre, and a
    // zero second radius.
    EXPECT_EQ(ellipse.SetByCenterAxisPoint(&axis, &centre, 5, 1, 1), 0);
    EXPECT_EQ(ellipse.SetByCenterAxisPoint(&centre, &centre, 5, 0, 1), 0);
    EXPECT_EQ(ellipse.SetByCenterAxisPoint(&axis, &centre, 0, 0, 1), 0);
    EXPECT_EQ(ellipse.m_dMajorRadius, 20);  // unchanged by refused calls

    // Here the two dots are opposite ends of one axis, so the centre is their midpoint (5, 0) and
    // the radius half their distance.
    CDot p(0, 0, 0), q(10, 0, 0);
    ASSERT_EQ(ellipse.SetByAxisEnds(&p, &q, 2, 0, kPi), 1);
    EXPECT_TRUE(ellipse.m_pCenter->IsAt(5, 0));
    EXPECT_EQ(ellipse.m_dMajorRadius, 5);
}

// The counts equal the whole part of 10 pi sqrt(a), plus 2: a = 100 gives 314 + 2, a = 1 gives 31
// + 2, a = 1000 gives 993 + 2. Neither the span nor the minor radius matters, so a quarter has as
// many points as the full ellipse.
TEST(Ellipse, PointCountGrowsWithTheSquareRootOfTheRadius) {
    struct Case {
        double a, b, start, end;
        INT_PTR points;
    };
    const Case cases[] = {
        {100, 50, 0, 2 * kPi, 316}, {100, 50, 0, kPi / 2, 316},  {1, 0.5, 0, 2 * kPi, 33},
        {0, 0, 0, 2 * kPi, 2},      {1000, 10, 0, 2 * kPi, 995},
    };
    for (const Case& c : cases) {
        auto ellipse = MakeEllipse(c.a, c.b, c.start, c.end);
        ellipse->BuildPointArray();
        ASSERT_EQ(ellipse->m_Points.GetSize(), c.points) << c.a;
        const CDot* first = ellipse->m_Points[0];
        const CDot* last = ellipse->m_Points[c.points - 1];
        if (c.end - c.start == 2 * kPi) {
            EXPECT_TRUE(first->IsNear(last));
        }
    }
    // Zero radii still yield two points, both on the centre, so code that reads the first and last
    // point has something to read.
    auto degenerate = MakeEllipse(0, 0);
    degenerate->m_pCenter->SetXYZ(3, 4, 0);
    degenerate->BuildPointArray();
    EXPECT_TRUE(degenerate->m_Points[0]->IsAt(3, 4));
    EXPECT_TRUE(degenerate->m_Points[1]->IsAt(3, 4));
}

TEST(Ellipse, DiscretizeDropsTheJoiningPointOfANonEmptyChain) {
    auto ellipse = MakeEllipse(100, 50, 0, kPi / 2);
    Chain empty;
    // The first argument does not change the sampling here: 0.1, 1000 and 0 all work from the same
    // 316 points.
    ellipse->Discretize(0.1, &empty.dots);
    EXPECT_EQ(empty.dots.GetSize(), 316);
    EXPECT_TRUE(empty.dots[0]->IsNear(ellipse->GetStartDot()));

    Chain joined;
    joined.Add(500, 500);  // far from the ellipse: the first point is dropped anyway
    ellipse->Discretize(1000, &joined.dots);
    EXPECT_EQ(joined.dots.GetSize(), 1 + 315);

    Chain backwards;
    // Orientation 0 makes the chain run from the end dot to the start dot. Index 315 is the last
    // point because this chain was empty before the call.
    ellipse->m_nOrientation = 0;
    ellipse->Discretize(0, &backwards.dots);
    EXPECT_TRUE(backwards.dots[0]->IsNear(ellipse->GetEndDot()));
    EXPECT_TRUE(backwards.dots[315]->IsNear(ellipse->GetStartDot()));

    // A negative angle is raised by a turn and stored back.
    auto negative = MakeEllipse(10, 5, -kPi / 2, 0);
    Chain chain;
    negative->Discretize(0, &chain.dots);
    EXPECT_NEAR(negative->m_dStartAngle, 3 * kPi / 2, 1e-12);
}

TEST(Ellipse, PointOnIsExact) {
    auto ellipse = MakeEllipse(100, 50);
    // The test recomputes x from the angle and compares without tolerance. At angle 0 the cosine
    // is exactly 1, so x is exactly 100.
    EXPECT_EQ(ellipse->IsPointOn(100, 0), 1);
    EXPECT_EQ(ellipse->IsPointOn(0, 50), 0);  // recomputed x is 100 cos(pi/2), about 6e-15
    // The span is open at its ends: 1e-20 is lost against angles of everyday size.
    auto quarter = MakeEllipse(100, 50, kPi / 2, kPi);
    EXPECT_EQ(quarter->IsPointOn(-100, 0), 0);
    EXPECT_EQ(quarter->IsPointOn(100, 0), 0);
    // A start angle greater than the end angle means a span that passes through 0, so the vertex
    // at angle 0 belongs to it.
    auto wrapping = MakeEllipse(100, 50, 3 * kPi / 2, kPi / 2);
    EXPECT_EQ(wrapping->IsPointOn(100, 0), 1);
}

TEST(Ellipse, ProjectAndNearestPoint) {
    auto ellipse = MakeEllipse(100, 50);
    CDot p(150, 0, 0);
    // The second dot goes in as the guess and comes out as the foot. From (150, 0) the search ends
    // at the right vertex, from (-150, 0) at the left one, although the projected point is the
    // same.
    CDot q(150, 0, 0);
    EXPECT_EQ(ellipse->Project(&p, &q), 1);
    EXPECT_NEAR(q.m_dX, 100, 1e-9);
    EXPECT_NEAR(q.m_dY, 0, 1e-6);
    q.SetXYZ(-150, 0, 0);
    ellipse->Project(&p, &q);
    EXPECT_NEAR(q.m_dX, -100, 1e-9);
    EXPECT_TRUE(p.IsAt(150, 0));

    // Off the axes the foot is perpendicular to the curve.
    CDot off(60, 80, 0);
    CDot foot(off);
    ellipse->Project(&off, &foot);
    // Recovers the parameter t of the foot, so that (-100 sin t, 50 cos t) is the tangent there. A
    // zero dot product with the vector from foot to point proves the right angle.
    const double t = std::atan2(foot.m_dY / 50, foot.m_dX / 100);
    EXPECT_NEAR(foot.m_dX * foot.m_dX / 1e4 + foot.m_dY * foot.m_dY / 2500, 1, 1e-9);
    const double tangentX = -100 * std::sin(t), tangentY = 50 * std::cos(t);
    EXPECT_NEAR((off.m_dX - foot.m_dX) * tangentX + (off.m_dY - foot.m_dY) * tangentY, 0, 1e-6);

    CDot nearest;
    CDot above(0, 80, 0);
    // The foot would be (0, 50), which IsPointOn rejects as shown above, so the start point (100,
    // 0) is returned in its place.
    ellipse->GetNearestPoint(&above, &nearest);  // the projection fails the exact test
    EXPECT_TRUE(nearest.IsNear(ellipse->GetStartDot()));
}

TEST(Ellipse, SampleXY) {
    // Equal semi-axes keep the end parameter at exactly a full turn.
    auto ellipse = MakeEllipse(10, 10);
    CArray<double, double> xs, ys;
    // The count is span / step + 2: 360 / 5 + 2 = 74 for the full turn and 90 / 5 + 2 = 20 for the
    // quarter. The second call yields 20 rather than 94, so the arrays are refilled, not appended
    // to.
    ellipse->SampleXY(5 * kPi / 180, 0, 2 * kPi, xs, ys);
    EXPECT_EQ(xs.GetSize(), 74);
    EXPECT_EQ(ys.GetSize(), 74);
    ellipse->SampleXY(5 * kPi / 180, 0, kPi / 2, xs, ys);
    EXPECT_EQ(xs.GetSize(), 20);
    // A step of 20 degrees is cut to 8, giving 360 / 8 + 2 = 47 instead of 20.
    ellipse->SampleXY(20 * kPi / 180, 0, 2 * kPi, xs, ys);
    EXPECT_EQ(xs.GetSize(), 47);  // the 8-degree rule decides
}

TEST(Ellipse, FitThroughFivePoints) {
    const CDot points[5] = {CDot(13, 4, 0), CDot(-7, 4, 0), CDot(3, 9, 0), CDot(3, -1, 0), CDot(9, 8, 0)};
    CEllipse ellipse;
    ASSERT_EQ(ellipse.FitFivePoints(points), 1);
    EXPECT_NEAR(ellipse.m_pCenter->m_dX, 3, 1e-3);
    EXPECT_NEAR(ellipse.m_pCenter->m_dY, 4, 1e-3);
    EXPECT_NEAR(ellipse.m_dMajorRadius, 10, 1e-3);
    EXPECT_NEAR(ellipse.m_dMinorRadius, 5, 1e-3);
    // A rotation by half a turn describes the same ellipse, so only the remainder after division
    // by pi counts.
    EXPECT_NEAR(std::fmod(ellipse.m_dRotation, kPi), 0, 1e-4);
    EXPECT_EQ(ellipse.m_dStartAngle, 0);
    EXPECT_EQ(ellipse.m_dEndAngle, 2 * kPi);

    // The fit sees whole millimetres: (9.9, 7.6) counts as (9, 7), off this ellipse.
    const CDot moved[5] = {CDot(13, 4, 0), CDot(-7, 4, 0), CDot(3, 9, 0), CDot(3, -1, 0), CDot(9.9, 7.6, 0)};
    CEllipse truncated;
    truncated.FitFivePoints(moved);
    // (9, 7) gives 0.36 + 0.36 = 0.72 in the equation of the first ellipse instead of 1, so the
    // minor radius or the centre has to shift.
    EXPECT_GT(std::fabs(truncated.m_dMinorRadius - 5) + std::fabs(truncated.m_pCenter->m_dY - 4), 1e-2);
}

TEST(Ellipse, LeastSquaresSolvesThroughThePseudoInverse) {
    // An overdetermined consistent system and a rank-deficient one.
    float a[6] = {1, 0, 0, 1, 1, 1};
    const float rhs[3] = {2, 3, 5};
    float x[2] = {0, 0};
    ASSERT_EQ(CEllipse::SolveLeastSquares(a, 3, 2, rhs, x, 1e-6f), 1);
    EXPECT_NEAR(x[0], 2, 1e-5);
    EXPECT_NEAR(x[1], 3, 1e-5);

    // Both rows say y0 + y1 = 2, which has endless solutions; (1, 1) is the shortest of them.
    float singular[4] = {1, 1, 1, 1};
    const float both[2] = {2, 2};
    float y[2] = {0, 0};
    ASSERT_EQ(CEllipse::SolveLeastSquares(singular, 2, 2, both, y, 1e-6f), 1);
    EXPECT_NEAR(y[0], 1, 1e-5);  // the minimum-norm solution
    EXPECT_NEAR(y[1], 1, 1e-5);

    float wide[6] = {1, 2, 3, 4, 5, 6};
    float u[4], v[9];
    // The decomposition overwrites its input with the singular values on the diagonal. In a 2 by 3
    // matrix stored by rows these are elements 0 and 4. U needs 2 x 2 elements and V 3 x 3.
    ASSERT_EQ(CEllipse::SingularValueDecomposition(wide, 2, 3, u, v, 1e-6f), 1);
    EXPECT_NEAR(wide[0], 9.508032, 1e-4);
    EXPECT_NEAR(wide[4], 0.7728696, 1e-4);
    EXPECT_EQ(wide[1], 0);
}

TEST(Ellipse, ConicFitAndTangent) {
    // All six points lie on the ellipse about (3, 4) with radii 10 and 5; (11, 7), for example,
    // gives 0.64 + 0.36 = 1.
    const int xs[6] = {13, -7, 3, 3, 11, -5};
    const int ys[6] = {4, 4, 9, -1, 7, 1};
    EllipseConicFit fit;
    ASSERT_EQ(CEllipse::FitLeastSquares(xs, ys, 6, &fit), 1);
    EXPECT_NEAR(fit.m_dCenterX, 3, 0.2);
    EXPECT_NEAR(fit.m_dCenterY, 4, 0.2);

    auto ellipse = MakeEllipse(10, 5);
    CDot outside(20, 0, 0), guess(0, 10, 0), tangent;
    // Two tangents pass through (20, 0), touching at (5, 4.33) and (5, -4.33). The guess above the
    // ellipse selects the upper one.
    tangent.CopyFrom(&guess);
    ASSERT_EQ(ellipse->TangentPoint(&outside, &tangent), 1);
    // The tangent at (x, y) passes through (20, 0): x * 20 / a^2 = 1.
    EXPECT_NEAR(tangent.m_dX, 5, 1e-9);
    EXPECT_GT(tangent.m_dY, 0);
    CDot inside(1, 1, 0);
    EXPECT_EQ(ellipse->TangentPoint(&inside, &tangent), 0);
}

TEST(Ellipse, TransformsKeepOrientationAndSpan) {
    auto ellipse = MakeEllipse(10, 5, 0, kPi / 2, 1, 1);
    CDot origin(0, 0, 0);
    ellipse->Rotate(&origin, kPi / 2);
    EXPECT_NEAR(ellipse->m_dRotation, kPi / 2, 1e-9);
    EXPECT_NEAR(ellipse->m_pCenter->m_dX, -1, 1e-12);
    EXPECT_NEAR(ellipse->m_pCenter->m_dY, 1, 1e-12);
    // The angles may be shifted by whole turns, so only the span modulo a turn is compared.
    EXPECT_NEAR(std::fmod(ellipse->m_dEndAngle - ellipse->m_dStartAngle + 2 * kPi, 2 * kPi), kPi / 2, 1e-9);
    EXPECT_EQ(ellipse->m_Points.GetSize(), 0);

    auto scaled = MakeEllipse(10, 5, 0, kPi / 2, 1, 1);
    scaled->Scale(&origin, 2);
    EXPECT_EQ(scaled->m_dMajorRadius, 20);
    EXPECT_TRUE(scaled->m_pCenter->IsAt(2, 2));
    EXPECT_GT(scaled->m_Points.GetSize(), 0);  // asked for the point list, which was empty

    auto mirrored = MakeEllipse(10, 5, 0, kPi / 2, 0, 3);
    CDot a(0, 0, 0), b(1, 0, 0);
    mirrored->Mirror(&a, &b);
    EXPECT_NEAR(mirrored->m_pCenter->m_dY, -3, 1e-12);
    // The quarter from the +x vertex to the top now runs from the bottom to the +x vertex.
    const CDot* start = mirrored->GetStartDot();
    // Mirroring reverses the direction of travel, so start and end swap: the old end (0, 8)
    // becomes the start (0, -8).
    const CDot* end = mirrored->GetEndDot();
    EXPECT_NEAR(start->m_dX, 0, 1e-9);
    EXPECT_NEAR(start->m_dY, -8, 1e-9);
    EXPECT_NEAR(end->m_dX, 10, 1e-9);
    EXPECT_NEAR(end->m_dY, -3, 1e-9);

    auto moved = MakeEllipse(10, 5);
    moved->BuildPointArray();
    moved->Move(1, 2, 0);
    EXPECT_TRUE(moved->m_pCenter->IsAt(1, 2));
    // Move shifts the points already in the list, so the first one goes from (10, 0) to (11, 2)
    // without a rebuild.
    EXPECT_TRUE(moved->m_Points[0]->IsAt(11, 2));
    EXPECT_EQ(moved->GetExtents().m_dMaxX, 0);  // always the cleared box
    EXPECT_EQ(moved->Intersect(moved.get(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(moved->HitTest(0, 0, 0), 0);
    EXPECT_EQ(moved->IsPrimitiveCurve(0, 0, 0), 1);
}

TEST(Ellipse, CopiesAndArchive) {
    // The values differ from one another, so a field that is skipped or swapped in a copy or in
    // the archive shows up.
    auto source = MakeEllipse(10, 5, 0.5, 2.5, 1, 2);
    source->m_dRotation = 0.3;
    source->m_bCircle = 1;
    source->m_bParamAngles = 1;
    source->m_pMidDot->SetXYZ(7, 7, 0);
    const CEllipse copy(*source);
    EXPECT_EQ(copy.IsEqual(source.get()), 1);
    EXPECT_TRUE(copy.m_pMidDot->IsAt(7, 7));
    EXPECT_EQ(copy.m_bParamAngles, 1);

    CEllipse moved;
    source->CopyMoved(&moved, 1, 1, 0);
    EXPECT_TRUE(moved.m_pCenter->IsAt(2, 3));

    const auto bytes = StoreObject(source.get());
    const auto loaded = LoadObject<CEllipse>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_dRotation, 0.3);
    EXPECT_EQ(loaded->m_dStartAngle, 0.5);
    EXPECT_EQ(loaded->m_dEndAngle, 2.5);
    EXPECT_EQ(loaded->m_dMajorRadius, 10);
    EXPECT_EQ(loaded->m_dMinorRadius, 5);
    EXPECT_EQ(loaded->m_bCircle, 1);
    EXPECT_EQ(loaded->m_bParamAngles, 1);
    EXPECT_TRUE(loaded->m_pCenter->IsAt(1, 2));
    EXPECT_TRUE(loaded->m_pMidDot->IsAt(0, 0));  // not stored
    EXPECT_EQ(LoadFailureCause<CEllipse>(WithFirstSchema(bytes, 3)), CArchiveException::badSchema);
}

}  // namespace
