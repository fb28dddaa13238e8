// Machine points of a compound curve: blade records of straight and smooth runs, the steps of the
// machine-point build (punch lists, tape, height-map points, V-cut trim, the dump) and the speed
// factors of curved stretches.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "geometry/curve/BladePoints.h"
#include "tests/geometry/MachinePointsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using machine_points_test::CirclePoints;
using machine_points_test::Codes;
using machine_points_test::ExpectRows;
using machine_points_test::LoadBlocks;
using machine_points_test::MachinePointsTest;
using machine_points_test::Points;
using machine_points_test::Row;
using machine_points_test::Rows;

constexpr double kDeg = std::numbers::pi / 180.0;

// Ends where it starts but is loaded as an open path, so its start and end records are placed
// separately and not averaged.
const Points kOpenSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// A build writes its dump to this one file, so a test that depends on a new dump, or on none,
// removes the old one first.
std::filesystem::path DumpPath() {
    return ruviri::test::ProgramFolder() / "MachinePt.txt";
}

// Uses the program's own direction function, in degrees, so expected angles follow the same
// convention as the records.
double Dir(double x0, double y0, double x1, double y1) {
    const CDot a(x0, y0, 0.0);
    const CDot b(x1, y1, 0.0);
    return CLine::GetDirectionAngle(&a, &b);
}

// --- Straight runs ---------------------------------------------------------------------------

TEST_F(MachinePointsTest, StraightRunsOfAnOpenSquare) {
    // Rows hold code, x, y, angle and distance. Code 1 starts the path, 2 ends it, 5 lifts and 3
    // is the plunge or a plain corner.
    struct Case {
        const char* name;
        double ex, ey, up, down;
        std::vector<Row> rows;
    };
    // Compensation moves a record along its edge: at (100, 0) the arriving blade goes on by up = 2
    // to x = 102, and the leaving one starts down = 1 early, at y = -1. An offset of ex = 1 moves
    // the record back by 1 along the direction instead: 99 on arrival, y = -1 on leaving. With
    // neither, one record per corner is enough and there is no lift.
    const Case cases[] = {
        {"plain",
         0,
         0,
         0,
         0,
         {{1, 0, 0, 0, 0},
          {3, 100, 0, 90, 100},
          {3, 100, 100, 180, 200},
          {3, 0, 100, 270, 300},
          {2, 0, 0, 270, 400}}},
        {"compensated",
         0,
         0,
         2,
         1,
         {{1, -1, 0, 0, 0},
          {5, 102, 0, 90, 100},
          {3, 100, -1, 90, 100},
          {5, 100, 102, 180, 200},
          {3, 101, 100, 180, 200},
          {5, -2, 100, 270, 300},
          {3, 0, 101, 270, 300},
          {2, 0, -2, 270, 400}}},
        {"eccentric",
         1,
         0,
         0,
         0,
         {{1, -1, 0, 0, 0},
          {5, 99, 0, 90, 100},
          {3, 100, -1, 90, 100},
          {5, 100, 99, 180, 200},
          {3, 101, 100, 180, 200},
          {5, 1, 100, 270, 300},
          {3, 0, 101, 270, 300},
          {2, 0, 1, 270, 400}}},
    };
    for (const Case& c : cases) {
        // All four values are written for each case, so none is left over from the case before.
        points.m_deccentricDis_XX[0] = c.ex;
        points.m_deccentricDis_YX[0] = c.ey;
        points.m_dCutterUpCompensation[0] = c.up;
        points.m_dCutterDownCompensation[0] = c.down;
        CCompoundCurve curve;
        LoadBlocks(curve, kOpenSquare, false);
        ASSERT_EQ(curve.BuildMachinePoints(0), 1);
        ExpectRows(Rows(curve), c.rows, 1e-9, c.name);
        EXPECT_EQ(curve.m_bMachinePointsMade, 1);
    }
}

TEST_F(MachinePointsTest, DoubleBladeCarriesTheMirroredBlade) {
    points.m_deccentricDis_XX[0] = 1.0;
    points.m_bDoubleBlade[0] = 1;
    CCompoundCurve curve;
    LoadBlocks(curve, kOpenSquare, false);
    curve.BuildMachinePoints(0);
    ASSERT_GT(curve.m_aCuttingPoints.GetSize(), 0);
    const CDot* first = curve.m_aCuttingPoints[0]->pDot;
    // At direction 0 the offset of 1 puts the blade at x = -1, and the second blade stands on the
    // opposite side of the vertex, at x = 1.
    EXPECT_NEAR(first->m_dX, -1.0, 1e-9);
    EXPECT_NEAR(first->GetX2(), 1.0, 1e-9);
    EXPECT_NEAR(first->GetY2(), 0.0, 1e-9);
}

TEST_F(MachinePointsTest, SmallTurnAfterALongSegmentIsSharp) {
    points.m_dCutterUpCompensation[0] = 2.0;
    // The same 10 degree turn gets a lift after 60 mm but not after exactly 50 mm, so the length
    // limit itself still counts as short.
    for (const double length : {60.0, 50.0}) {
        CCompoundCurve curve;
        LoadBlocks(curve,
                   {{0, 0}, {length, 0}, {length + 100 * std::cos(10 * kDeg), 100 * std::sin(10 * kDeg)}},
                   false);
        curve.BuildMachinePoints(0);
        const std::vector<int> expected =
            length > 50.0 ? std::vector<int>{1, 5, 3, 2} : std::vector<int>{1, 3, 2};
        EXPECT_EQ(Codes(curve), expected) << length;
    }
}

TEST_F(MachinePointsTest, ClosedPathWithASmallClosingTurnStartsAveraged) {
    points.m_deccentricDis_XX[0] = 1.0;
    const double c10 = std::cos(10 * kDeg);
    const double s10 = std::sin(10 * kDeg);
    // The last side falls by 10 degrees over 100 mm back to (50, 0), which is direction 350. The
    // first side has direction 0, so the path closes with a turn of 10 degrees.
    const Points path{{50, 0}, {200, 0}, {200, 150}, {50 - 100 * c10, 150}, {50 - 100 * c10, 100 * s10},
                      {50, 0}};
    CCompoundCurve curve;
    LoadBlocks(curve, path, true);
    curve.BuildMachinePoints(0);
    const std::vector<Row> rows = Rows(curve);
    ASSERT_GE(rows.size(), 2u);
    // Mean of the offset positions for the closing direction 350 and the first side's 0.
    const double ax = ((50 - std::cos(350 * kDeg)) + (50 - 1.0)) / 2.0;
    const double ay = ((0 - std::sin(350 * kDeg)) + 0.0) / 2.0;
    EXPECT_EQ(rows.front().code, 1);
    EXPECT_NEAR(rows.front().x, ax, 1e-9);
    EXPECT_NEAR(rows.front().y, ay, 1e-9);
    EXPECT_NEAR(rows.front().angle, 0.0, 1e-9);
    EXPECT_EQ(rows.back().code, 2);
    EXPECT_NEAR(rows.back().angle, 0.0, 1e-9);  // the first side's, not the closing side's 350
    // The end has to land on the averaged start point, otherwise the cut would not close.
    EXPECT_NEAR(rows.back().x, ax, 1e-9);
    EXPECT_NEAR(rows.back().y, ay, 1e-9);
}

// --- Smooth runs -----------------------------------------------------------------------------

class SmoothRunPointsTest : public MachinePointsTest {};

TEST_F(SmoothRunPointsTest, ClosedCircleSpreadsTheClosingTurn) {
    const Points circle = CirclePoints(0, 0, 75, 36);
    CCompoundCurve curve;
    LoadBlocks(curve, circle, true);
    // A single run covers the whole circle, from vertex 0 to the repeated start at index 36. Kind
    // 2 marks it as smooth.
    ASSERT_EQ(curve.RunLists().m_aiWork1.GetSize(), 1);
    EXPECT_EQ(curve.RunLists().m_aiWork1[0], 0);
    EXPECT_EQ(curve.RunLists().m_aiWork2[0], 36);
    EXPECT_EQ(curve.RunLists().m_aiWork3[0], 2);

    // The minimal value of 20 at a head speed of 100 is a ratio of 0.2. The first three entries of
    // `bands` are radii, the last three the speeds that belong to them.
    points.m_dCuttingSpeedX[0] = 100.0;
    points.m_dArcSpeed[0] = 1.0;
    bands = {100.0, 50.0, 20.0, 80.0, 50.0, 30.0};
    settings.m_dMaxLen4DecArc = 500.0;
    settings.m_dMinAcc4DecArc = 20.0;
    curve.BuildMachinePoints(0);
    const std::vector<Row> rows = Rows(curve);
    // 35 inner vertices, plus a start and an end that take two records each: 35 + 4 = 39.
    ASSERT_EQ(rows.size(), 39u);
    // Direction of the chord that leaves vertex `from`; valid from 0 to 35, as it reads the vertex
    // after it.
    const auto chordDir = [&](int from) {
        return Dir(circle[from].first, circle[from].second, circle[from + 1].first, circle[from + 1].second);
    };
    const double closing = chordDir(35);
    EXPECT_EQ(rows[0].code, 1);
    EXPECT_EQ(rows[1].code, 4);
    EXPECT_NEAR(rows[0].angle, closing, 1e-9);
    EXPECT_NEAR(rows[1].angle, closing, 1e-9);
    for (int b = 1; b <= 35; ++b) {
        const Row& row = rows[b + 1];
        EXPECT_EQ(row.code, 4) << b;
        EXPECT_NEAR(row.x, circle[b].first, 1e-9) << b;
        // The blade starts in the direction of the last chord, 10 degrees behind the first one,
        // and makes up 10 / 36 of a degree at each vertex. At b = 18 it has gained 5 degrees; at b
        // = 35 it is only 0.28 behind the chord it enters.
        EXPECT_NEAR(row.angle, chordDir(b - 1) + b * 10.0 / 36.0, 1e-9) << b;
    }
    EXPECT_EQ(rows[37].code, 4);
    EXPECT_EQ(rows[38].code, 2);
    EXPECT_NEAR(rows[37].angle, closing, 1e-9);
    EXPECT_NEAR(rows[38].angle, closing, 1e-9);
    // Distance is summed over the chords, 36 times 13.07 = 470.6 mm, and not along the true circle
    // of 471.2 mm.
    EXPECT_NEAR(rows[38].distance, 36 * 2 * 75 * std::sin(5 * kDeg), 1e-9);

    // Radius 75 lies in the second band: 0.5 + 0.3 * 25 / 50.
    EXPECT_DOUBLE_EQ(curve.m_aCuttingPoints[0]->dSpeedFactor, 1.0);
    for (int i = 1; i <= 37; ++i) {
        EXPECT_NEAR(curve.m_aCuttingPoints[i]->dSpeedFactor, 0.65, 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(curve.m_aCuttingPoints[38]->dSpeedFactor, 1.0);
}

// An open arc of n chords of radius 75 turning `step` degrees each, optionally followed by a
// 100 mm side that turns off by `exitTurn` degrees.
Points ArcPath(int n, double step, double exitTurn) {
    Points path{{0, 0}};
    // Chord length that makes consecutive chords turn by `step` on a circle of radius 75.
    const double chord = 2 * 75 * std::sin(step / 2 * kDeg);
    double direction = 0.0;
    for (int i = 0; i < n; ++i) {
        path.emplace_back(path.back().first + chord * std::cos(direction * kDeg),
                          path.back().second + chord * std::sin(direction * kDeg));
        direction += step;
    }
    if (exitTurn != 0.0) {
        // The loop has already added one step after its last chord. Taking it back makes the exit
        // turn count from that chord: with 10 chords of 5 degrees the last has direction 45, the
        // loop leaves 50, and an exit turn of 60 gives 105.
        direction += exitTurn - step;
        path.emplace_back(path.back().first + 100 * std::cos(direction * kDeg),
                          path.back().second + 100 * std::sin(direction * kDeg));
    }
    return path;
}

TEST_F(SmoothRunPointsTest, OpenRunAtThePathStartTurnsAndFollows) {
    const Points path = ArcPath(20, 10.0, 0.0);
    CCompoundCurve curve;
    LoadBlocks(curve, path, false);
    ASSERT_EQ(curve.RunLists().m_aiWork3.GetSize(), 1);
    ASSERT_EQ(curve.RunLists().m_aiWork3[0], 2);
    curve.BuildMachinePoints(0);
    const std::vector<Row> rows = Rows(curve);
    // 21 vertices with one extra record at either end.
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[0].code, 1);
    EXPECT_NEAR(rows[0].angle, 0.0, 1e-9);  // the first chord's direction: turned at the start
    // An open run has no closing turn that would have to be shared out.
    for (int b = 1; b < 20; ++b) {
        // Each inner point takes the leaving chord's direction: no spread.
        EXPECT_NEAR(rows[b + 1].angle, b * 10.0, 1e-9) << b;
    }
    EXPECT_EQ(rows[21].code, 4);
    EXPECT_EQ(rows[22].code, 2);
    // Chord 20 is the last one, at 19 * 10 = 190 degrees; the end record keeps its direction.
    EXPECT_NEAR(rows[22].angle, 190.0, 1e-9);
}

TEST_F(SmoothRunPointsTest, SharpEndOfARun) {
    // Run once with and once without up compensation: only the first needs a lift, since otherwise
    // the blade has nowhere to move to at the corner.
    for (const double up : {2.0, 0.0}) {
        points.m_dCutterUpCompensation[0] = up;
        const Points path = ArcPath(10, 5.0, 60.0);
        CCompoundCurve curve;
        LoadBlocks(curve, path, false);
        ASSERT_EQ(curve.RunLists().m_aiWork3.GetSize(), 2);
        EXPECT_EQ(curve.RunLists().m_aiWork2[0], 10);
        curve.BuildMachinePoints(0);
        const std::vector<Row> rows = Rows(curve);
        // Directions of the tenth chord, 9 * 5, and of the side that turns off by another 60
        // degrees.
        const double in = 45.0;
        const double out = 105.0;
        const auto& [vx, vy] = path[10];
        if (up > 0.0) {
            ASSERT_EQ(rows.size(), 14u);
            EXPECT_EQ(rows[11].code, 5);
            // The lift goes 2 mm past the vertex along the arriving chord, 1.41 in both x and y.
            // It keeps that chord's direction, whereas a lift inside a straight run already
            // carries the leaving one.
            EXPECT_NEAR(rows[11].x, vx + 2 * std::cos(in * kDeg), 1e-9);
            EXPECT_NEAR(rows[11].y, vy + 2 * std::sin(in * kDeg), 1e-9);
            EXPECT_NEAR(rows[11].angle, in, 1e-9);
            EXPECT_EQ(rows[12].code, 3);
            EXPECT_NEAR(rows[12].x, vx, 1e-9);
            EXPECT_NEAR(rows[12].y, vy, 1e-9);
            EXPECT_NEAR(rows[12].angle, out, 1e-9);
            // Lift and plunge belong to the same vertex, so the way between them adds no distance.
            EXPECT_DOUBLE_EQ(rows[12].distance, rows[11].distance);
        } else {
            // Without offset and compensation one record stands at the vertex.
            ASSERT_EQ(rows.size(), 13u);
            EXPECT_EQ(rows[11].code, 3);
            EXPECT_NEAR(rows[11].x, vx, 1e-9);
            EXPECT_NEAR(rows[11].y, vy, 1e-9);
            EXPECT_NEAR(rows[11].angle, out, 1e-9);
        }
        EXPECT_EQ(rows.back().code, 2);
    }
}

// --- Speed factors ---------------------------------------------------------------------------

TEST_F(MachinePointsTest, ArcSpeedFactorTable) {
    struct Case {
        double radius, minRatio, arcK;
        double a1, a2, a3;
        double speed;
        double expected;
        double tolerance;
    };
    // refR 5 and maxLen 500 throughout; bands 100, 50, 20 mm.
    const Case cases[] = {
        {600, 0.2, 1.0, 80, 50, 30, 100, 1.0, 1e-12},
        {3, 0.2, 1.0, 80, 50, 30, 100, 0.2, 1e-12},
        {300, 0.2, 1.0, 80, 50, 30, 100, 0.9, 1e-12},
        {75, 0.2, 1.0, 80, 50, 30, 100, 0.65, 1e-12},
        {30, 0.2, 1.0, 80, 50, 30, 100, 0.3667, 1e-4},
        // The arc speed ratio halves every reduced factor, the two lowest bands included.
        {600, 0.2, 0.5, 80, 50, 30, 100, 1.0, 1e-12},
        {3, 0.2, 0.5, 80, 50, 30, 100, 0.1, 1e-12},
        {75, 0.2, 0.5, 80, 50, 30, 100, 0.325, 1e-12},
        {30, 0.2, 0.5, 80, 50, 30, 100, (0.3 + 0.2 * 10 / 30) * 0.5, 1e-12},
        {10, 0.2, 0.5, 80, 50, 30, 100, 0.1 + 0.05 * 5 / 15, 1e-12},
        {75, 0.2, 1.5, 80, 50, 30, 100, 0.65, 1e-12},
        {3, 1.5, 1.0, 80, 50, 30, 100, 0.1, 1e-12},
        {3, -1.0, 1.0, 80, 50, 30, 100, 0.1, 1e-12},
        // A band value above the head speed acts as full speed.
        {300, 0.2, 1.0, 120, 50, 30, 100, 1.0, 1e-12},
        // A minimal factor of 0 would stop the cut: it acts as 0.1.
        {3, 0.0, 1.0, 80, 50, 30, 100, 0.1, 1e-12},
    };
    for (const Case& c : cases) {
        // The function has no parameter for the bands, so they have to be set before each call.
        bands = {100.0, 50.0, 20.0, c.a1, c.a2, c.a3};
        CuttingPointStruct record;
        // Preset to a value that no case expects, so a factor that is returned but not stored is
        // noticed.
        record.dSpeedFactor = 0.5;
        const double f =
            CCompoundCurve::GetArcSpeedFactor(&record, c.radius, 500.0, 5.0, c.minRatio, c.speed, c.arcK);
        EXPECT_NEAR(f, c.expected, c.tolerance)
            << "R " << c.radius << " arcK " << c.arcK << " min " << c.minRatio;
        EXPECT_EQ(record.dSpeedFactor, f);
    }
}

TEST_F(MachinePointsTest, HeadSpeedZeroKeepsFactorsInRange) {
    bands = {100.0, 50.0, 20.0, 80.0, 50.0, 30.0};
    for (const double minimal : {0.0, 20.0}) {
        // Radii below, inside and above all the bands, so each branch has to cope with a speed of
        // zero.
        for (const double radius : {1.0, 3.0, 10.0, 30.0, 75.0, 300.0, 600.0}) {
            CuttingPointStruct record;
            // Dividing by a head speed of 0 gives NaN for a minimal value of 0 and infinity for
            // 20. Neither may reach the result.
            const double f =
                CCompoundCurve::GetArcSpeedFactor(&record, radius, 500.0, 5.0, minimal / 0.0, 0.0, 1.0);
            EXPECT_GT(f, 0.0) << radius;
            EXPECT_LE(f, 1.0) << radius;
        }
    }
    // Through the whole build as well: head speed 0 and minimal value 0.
    settings.m_dMinAcc4DecArc = 0.0;
    settings.m_dMaxLen4DecArc = 500.0;
    CCompoundCurve curve;
    // A circle of radius 3 falls below the reference radius of 5 and therefore takes the minimal
    // factor, the value at risk here.
    LoadBlocks(curve, CirclePoints(0, 0, 3, 36), true);
    curve.BuildMachinePoints(0);
    ASSERT_GT(curve.m_aCuttingPoints.GetSize(), 3);
    for (INT_PTR i = 0; i < curve.m_aCuttingPoints.GetSize(); ++i) {
        const double f = curve.m_aCuttingPoints[i]->dSpeedFactor;
        EXPECT_TRUE(f > 0.0 && f <= 1.0) << i << ": " << f;
    }
}

TEST_F(MachinePointsTest, StraightRecordsKeepFullSpeed) {
    CCompoundCurve curve;
    CuttingPointStruct* a = curve.AddCuttingPoint();
    a->pDot = new CDot(0, 0, 0);
    CuttingPointStruct* b = curve.AddCuttingPoint();
    b->pDot = new CDot(10, 0, 0);
    CuttingPointStruct* c = curve.AddCuttingPoint();
    c->pDot = new CDot(20, 0, 0);
    // Starts out slowed, so the test fails if a straight record is merely left alone instead of
    // being set back to full speed.
    b->dSpeedFactor = 0.3;
    curve.SetCuttingPointSpeedFactors(500, 5, 0.2, 100, 1);
    EXPECT_EQ(a->dSpeedFactor, 1.0);
    EXPECT_EQ(b->dSpeedFactor, 1.0);
    EXPECT_EQ(c->dSpeedFactor, 1.0);
}

// --- Steps of the build ----------------------------------------------------------------------

TEST_F(MachinePointsTest, NearDuplicatesMergeIntoTheFirst) {
    CCompoundCurve curve;
    LoadBlocks(curve, {{0, 0}, {50, 0}, {50.0005, 0.0003}, {50, 50}}, false);
    curve.BuildMachinePoints(0);
    // The corner stays at exactly (50, 0) and not at a mean of the two points, so the angle of 90
    // and the distances of 50 and 100 come out exact.
    ExpectRows(Rows(curve), {{1, 0, 0, 0, 0}, {3, 50, 0, 90, 50}, {2, 50, 50, 90, 100}}, 1e-12, "merged");
}

TEST_F(MachinePointsTest, PunchListsComeFirstNearestFirstReversed) {
    CCompoundCurve curve;
    LoadBlocks(curve, {{0, 0}, {100, 0}}, false);
    // Added out of order on purpose. Nearest first, the lists read 10, 20, 30 and 1, 5; the build
    // punches them from the far end, 30, 20, 10 and 5, 1.
    curve.RunLists().m_aPunchDots[0].Add(new CDot(10, 0, 0));
    curve.RunLists().m_aPunchDots[0].Add(new CDot(30, 0, 0));
    curve.RunLists().m_aPunchDots[0].Add(new CDot(20, 0, 0));
    curve.RunLists().m_aPunchDots[1].Add(new CDot(1, 1, 0));
    curve.RunLists().m_aPunchDots[1].Add(new CDot(5, 5, 0));
    curve.BuildMachinePoints(0);
    // Each list opens with an 8 at its first dot and closes with a 9 at the origin. The dots
    // between them alternate between 6 and 7 so that the last is a 7: three dots give 7, 6, 7 and
    // two give 6, 7. The blade records follow after both lists.
    EXPECT_EQ(Codes(curve), (std::vector<int>{8, 7, 6, 7, 9, 8, 6, 7, 9, 1, 2}));
    const std::vector<Row> rows = Rows(curve);
    const double xs[] = {30, 30, 20, 10, 0, 5, 5, 1, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(rows[i].x, xs[i]) << i;
        // Three dots and two frame records make five entries for list 0; the other four belong to
        // list 1.
        EXPECT_EQ(curve.m_aCuttingPoints[i]->nPointList, i < 5 ? 0 : 1) << i;
        EXPECT_EQ(rows[i].angle, 0.0);
        EXPECT_EQ(rows[i].distance, 0.0);
    }
    // The lists themselves are left in punching order.
    EXPECT_EQ(curve.RunLists().m_aPunchDots[0][0]->m_dX, 30);
    EXPECT_EQ(curve.RunLists().m_aPunchDots[1][0]->m_dX, 5);
}

TEST_F(MachinePointsTest, OnePointKeepsItsPunchListsAndAHeaderOnlyDump) {
    CCompoundCurve curve;
    // The two points are 0.0002 mm apart and merge, which leaves no edge to cut. The punch records
    // have to survive that.
    LoadBlocks(curve, {{5, 5}, {5.0002, 5}}, false);
    curve.RunLists().m_aPunchDots[0].Add(new CDot(1, 0, 0));
    // Without this, a dump left by an earlier build could pass for the output of this one.
    std::filesystem::remove(DumpPath());
    curve.BuildMachinePoints(0);
    EXPECT_EQ(Codes(curve), (std::vector<int>{8, 7, 9}));
    const std::string dump = ruviri::test::ReadFileBytes(DumpPath());
    // Searching backwards from position 0 matches only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(dump.rfind("Type       Dis       Ang\n", 0), 0u);
}

TEST_F(MachinePointsTest, PointToolsGetPunchPoints) {
    const Points path{{0, 0}, {30, 0}};
    for (const int kind : {10, 17}) {
        for (const int atCentre : {0, 1}) {
            SetTool(0, kind, 30.0);
            points.m_bPunchAtcenter = atCentre;
            CCompoundCurve curve;
            LoadBlocks(curve, path, false);
            CCompoundCurve reference;
            LoadBlocks(reference, path, false);
            EXPECT_EQ(curve.BuildMachinePoints(0), 1);
            // The direct call serves as the expected result. Kind 17 punches at the centre
            // whatever the switch says, while kind 10 follows the switch.
            reference.BuildPunchPoints(0, 10.0, kind == 17 || atCentre != 0);
            const std::vector<int> codes = Codes(curve);
            EXPECT_EQ(codes, Codes(reference)) << kind << " " << atCentre;
            // At the centre there is a single record; otherwise the 30 mm line gives four.
            EXPECT_EQ(codes.size(), kind == 17 || atCentre != 0 ? 1u : 4u) << kind << " " << atCentre;
        }
    }
}

TEST_F(MachinePointsTest, TapeHeadLeavesThePointsAndWritesNoDump) {
    SetTool(0, 13, 30.0);
    points.m_dStartCompensate_tape = 1.0;
    CCompoundCurve curve;
    curve.m_aVertices.Add(new CDot(0, 0, 0));
    curve.m_aVertices.Add(new CDot(40, 0, 0));
    LoadBlocks(curve, {{0, 0}, {40, 0}}, false);
    // A marker compared by address further down: the same object has to remain, not an equal one
    // made anew.
    CuttingPointStruct* kept = curve.AddCuttingPoint();
    kept->nType = 3;
    std::filesystem::remove(DumpPath());
    EXPECT_EQ(curve.BuildMachinePoints(0), 1);
    ASSERT_EQ(curve.m_aCuttingPoints.GetSize(), 1);
    EXPECT_EQ(curve.m_aCuttingPoints[0], kept);
    // The old file was removed, so finding one would mean that this branch writes a dump after
    // all.
    EXPECT_FALSE(std::filesystem::exists(DumpPath()));
    ASSERT_EQ(curve.RunLists().m_vecPrintPositions.size(), 1u);
    EXPECT_EQ(curve.RunLists().m_vecPrintPositions[0].size(), 2u);
}

TEST_F(MachinePointsTest, HeightMapPointsOnLongCuts) {
    points.m_bHeightMapOn = 1;
    struct Case {
        double length;
        int inserted;
    };
    // Points are set every 50 mm, but not right before the end: 520 mm leaves 20 mm after the
    // tenth, while at 505 mm a tenth would be only 5 mm from the end and is left out. A cut of 200
    // mm gets none.
    for (const Case& c : {Case{520, 10}, Case{505, 9}, Case{200, 0}}) {
        CCompoundCurve curve;
        LoadBlocks(curve, {{0, 0}, {c.length, 0}}, false);
        curve.BuildMachinePoints(0);
        const std::vector<Row> rows = Rows(curve);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.inserted + 2)) << c.length;
        for (int j = 1; j <= c.inserted; ++j) {
            EXPECT_EQ(rows[j].code, 3);
            EXPECT_NEAR(rows[j].x, 50.0 * j, 1e-9);
            EXPECT_NEAR(rows[j].distance, 50.0 * j, 1e-9);
            // Inserted points lie inside a straight cut, so they take over its direction
            // unchanged.
            EXPECT_EQ(rows[j].angle, rows[0].angle);
        }
        EXPECT_EQ(rows.back().code, 2);
    }
}

TEST_F(MachinePointsTest, VCutTrimKeepsHalfTheBlocks) {
    SetTool(0, 1, 30.0);
    // For this tool the build shortens the curve's own block list, four of seven staying, unless
    // the curve is marked as inclined.
    for (const int inclined : {0, 1}) {
        CCompoundCurve curve;
        curve.m_bInclined = inclined;
        LoadBlocks(curve, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 200}, {100, 200}, {100, 300}}, false);
        curve.BuildMachinePoints(0);
        EXPECT_EQ(curve.m_vecBlocks.size(), inclined != 0 ? 7u : 4u);
    }
}

TEST_F(MachinePointsTest, HeadIndicesFromFiveReadTheHeadBelow) {
    // Head index 6 reads the values of head 2, so tool and offset are set there.
    points.m_iCurrentTool[2] = 0;
    points.m_deccentricDis_XX[2] = 1.0;
    CCompoundCurve curve;
    // The dump shows this value as 010, so the fraction is cut off and not rounded.
    curve.m_dCutterValue = 10.7;
    curve.m_dSpeed1 = 2.0;
    LoadBlocks(curve, kOpenSquare, false);
    curve.BuildMachinePoints(6);
    ASSERT_GT(curve.m_aCuttingPoints.GetSize(), 0);
    // The shift of -1 proves that the offset of head 2 was used.
    EXPECT_NEAR(curve.m_aCuttingPoints[0]->pDot->m_dX, -1.0, 1e-9);
    const std::string dump = ruviri::test::ReadFileBytes(DumpPath());
    EXPECT_EQ(dump.rfind("Tool:", 0), 0u) << dump;
    EXPECT_NE(dump.find(", 010, 002\nType       Dis       Ang\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n1, -1.000000    0.000000     0.000    0.000   1.000\n"), std::string::npos)
        << dump;

    // The same curve built for head 0 has no tool line. Its absence also shows that the dump is
    // replaced and not appended to.
    curve.BuildMachinePoints(0);
    const std::string plain = ruviri::test::ReadFileBytes(DumpPath());
    EXPECT_EQ(plain.rfind("Type       Dis       Ang\n", 0), 0u) << plain;
    EXPECT_EQ(plain.find("Tool:"), std::string::npos);
}

TEST_F(MachinePointsTest, DumpNamesTheToolFromTheLanguageTable) {
    // Large enough for index 1543. Kinds 0 and 6 read their names at 135 plus the kind, while kind
    // 18 has its own entry far above.
    std::vector<CString> texts(1600);
    texts[135] = "Knife";
    texts[141] = "Creaser";
    texts[1543] = "Eighteen";
    g_LangTable.SetTexts(texts);
    struct Case {
        int kind;
        const char* line;
    };
    const Case cases[] = {{0, "Tool:Knife, 000, 000\n"},
                          {6, "Tool:Creaser, 000, 000\n"},
                          {18, "Tool:Eighteen, 000, 000\n"},
                          {-1, "Tool:Unkonow, 000, 000\n"}};
    for (const Case& c : cases) {
        points.m_iCurrentTool[1] = c.kind;
        // Kind -1 stands for no tool and would index before the start of the array. Its name in
        // the dump is a fixed text, not a table entry.
        if (c.kind >= 0) {
            points.m_dLargeAngleT[c.kind] = 30.0;
        }
        CCompoundCurve curve;
        LoadBlocks(curve, kOpenSquare, false);
        curve.BuildMachinePoints(1);
        EXPECT_EQ(ruviri::test::ReadFileBytes(DumpPath()).rfind(c.line, 0), 0u) << c.kind;
    }
    // The table is global, so names left in it would show up in the dumps of later tests.
    g_LangTable.Clear();
}

TEST_F(MachinePointsTest, EmptyBlockListLeavesThePoints) {
    CCompoundCurve curve;
    CuttingPointStruct* kept = curve.AddCuttingPoint();
    // Having nothing to build still counts as success, but the old records stay and the curve is
    // not marked as made.
    EXPECT_EQ(curve.BuildMachinePoints(0), 1);
    ASSERT_EQ(curve.m_aCuttingPoints.GetSize(), 1);
    EXPECT_EQ(curve.m_aCuttingPoints[0], kept);
    EXPECT_EQ(curve.m_bMachinePointsMade, 0);
}

TEST_F(MachinePointsTest, RegeneratingReplacesEveryRecord) {
    points.m_dCutterUpCompensation[0] = 2.0;
    CCompoundCurve curve;
    LoadBlocks(curve, kOpenSquare, false);
    curve.BuildMachinePoints(0);
    const std::vector<Row> first = Rows(curve);
    curve.BuildMachinePoints(0);
    // With a tolerance of 0 the second build has to repeat the first exactly. Records added to the
    // old ones instead of replacing them would double the count of eight.
    ExpectRows(Rows(curve), first, 0.0, "again");
    EXPECT_EQ(first.size(), 8u);
}

TEST_F(MachinePointsTest, PrintTextIsTrimmedCutAndPlaced) {
    points.m_bUsePrinterFun = 1;
    points.m_PrinterCharCount = 3;
    points.m_dPrinterCharWidth = 5.0;
    auto curve = curve_test::Polygon({{0, 0}, {200, 0}, {200, 100}, {0, 100}});
    // Blanks have to go before the text is cut to three characters; in the other order only "A"
    // would be left.
    curve->RunLists().m_strPrintText = "  ABCDE ";
    // The curve needs its vertices as well as its blocks here: Polygon supplies the former, this
    // call the latter.
    LoadBlocks(*curve, {{0, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}}, true);
    curve->BuildMachinePoints(0);
    EXPECT_EQ(std::string(curve->RunLists().m_strPrintText.GetString()), "ABC");
    // The shortened text is stored beside its positions, one entry in each list.
    ASSERT_EQ(curve->RunLists().m_aPrintTexts.size(), 1u);
    EXPECT_EQ(std::string(curve->RunLists().m_aPrintTexts[0].GetString()), "ABC");
    ASSERT_EQ(curve->RunLists().m_vecPrintPositions.size(), 1u);
    EXPECT_GT(curve->RunLists().m_vecPrintPositions[0].size(), 1u);
    // A knife head with the printer on still gets its blade records.
    EXPECT_EQ(Codes(*curve).front(), 1);
}

}  // namespace
