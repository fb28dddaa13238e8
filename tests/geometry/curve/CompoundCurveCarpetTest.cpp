// Carpet corner loops: the exact records of a square, a sharp corner's loop, speed factors, the
// turning sense, obstacles, smooth runs, and the rules every record list keeps on random
// polygons.
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/curve/BladePoints.h"
#include "tests/geometry/MachinePointsTestSupport.h"
#include "tests/geometry/RandomPolygons.h"

namespace {

using machine_points_test::Codes;
using machine_points_test::ExpectRows;
using machine_points_test::MachinePointsTest;
using machine_points_test::Points;
using machine_points_test::Row;
using machine_points_test::Rows;

constexpr double kDeg = std::numbers::pi / 180.0;

// The caller's contract: one block per vertex, nothing else prepared.
void Load(CCompoundCurve& curve, const Points& path, bool closed) {
    machine_points_test::LoadPath(curve, path, closed);
}

std::vector<double> Speeds(const CCompoundCurve& curve) {
    std::vector<double> speeds;
    for (INT_PTR i = 0; i < curve.m_aCuttingPoints.GetSize(); ++i) {
        speeds.push_back(curve.m_aCuttingPoints[i]->dSpeedFactor);
    }
    return speeds;
}

class CarpetTest : public MachinePointsTest {
protected:
    void SetUp() override {
        MachinePointsTest::SetUp();
        points.m_dLargeAngle = 30.0;
    }
};

const Points kSquare{{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};

TEST_F(CarpetTest, SquareRecords) {
    CCompoundCurve curve;
    Load(curve, kSquare, true);
    curve.BuildCarpetCuttingPoints(2.0, false);
    const double o = 1.0 - std::sqrt(0.5);  // the tip 0.4142 out along the bisector
    ExpectRows(Rows(curve),
               {{1, -1, 0, 0, 0},
                {11, 20, 0, 0, 20},
                {13, 20 + o, -o, 45, 20},
                {13, 20, 0, 90, 20},
                {11, 20, 20, 90, 40},
                {13, 20 + o, 20 + o, 135, 40},
                {13, 20, 20, 180, 40},
                {11, 0, 20, 180, 60},
                {13, -o, 20 + o, 225, 60},
                {13, 0, 20, 270, 60},
                {2, 0, -1, 270, 80}},
               1e-4, "square");
    for (const double speed : Speeds(curve)) {
        EXPECT_EQ(speed, 1.0);
    }
}

// An open path with one left corner of interior angle `interior` degrees at (20, 0).
Points Corner(double interior) {
    const double out = (180.0 - interior) * kDeg;
    return {{0, 0}, {20, 0}, {20 + 20 * std::cos(out), 20 * std::sin(out)}};
}

TEST_F(CarpetTest, SixtyDegreeCornerLoop) {
    CCompoundCurve curve;
    Load(curve, Corner(60.0), false);
    curve.BuildCarpetCuttingPoints(2.0, false);
    // R = 2, tip 1 mm out along the bisector (cos -30, sin -30), two 0.5 mm steps each way.
    const double bx = std::cos(-30 * kDeg);
    const double by = std::sin(-30 * kDeg);
    const double t15 = 90.0 - std::asin(0.75) / kDeg;  // blade offset at 1.5 mm from the corner
    ExpectRows(Rows(curve),
               {{1, 0, 0, 0, 0},
                {11, 20, 0, 0, 20},
                {13, 20 + 0.5 * bx, 0.5 * by, t15, 20},
                {13, 20 + bx, by, 60, 20},
                {13, 20 + 0.5 * bx, 0.5 * by, 120 - t15, 20},
                {13, 20, 0, 120, 20},
                {2, 10, 20 * std::sin(120 * kDeg), 120, 40}},
               1e-9, "60 degrees");
}

TEST_F(CarpetTest, LoopStepsAreAtMostHalfAMillimetre) {
    // c = 1; the tip lies R - c out, with R = c / sin(a/2).
    struct Case {
        double tip;
        int steps;  // each way
    };
    for (const Case& c : {Case{0.3, 1}, Case{0.5, 1}, Case{0.75, 2}, Case{1.0, 2}, Case{1.2, 3}}) {
        const double interior = 2.0 * std::asin(1.0 / (1.0 + c.tip)) / kDeg;
        CCompoundCurve curve;
        Load(curve, Corner(interior), false);
        curve.BuildCarpetCuttingPoints(2.0, false);
        std::vector<int> expected{1, 11};
        expected.insert(expected.end(), 2 * c.steps, 13);
        expected.push_back(2);
        EXPECT_EQ(Codes(curve), expected) << c.tip;
        const std::vector<Row> rows = Rows(curve);
        ASSERT_EQ(rows.size(), expected.size());
        EXPECT_NEAR(std::hypot(rows[2].x - 20.0, rows[2].y), c.tip / c.steps, 1e-9) << c.tip;
    }
}

TEST_F(CarpetTest, LoopSpeedFactors) {
    struct Case {
        double slowAngle, minimal, speed;
    };
    for (const Case& c : {Case{90, 0.2, 0.6}, Case{0, 0.2, 1.0}, Case{30, 0.2, 1.0}}) {
        points.m_dAngle4RationOneLarge = c.slowAngle;
        points.m_dMinimalVel4Large = c.minimal;
        CCompoundCurve curve;
        Load(curve, Corner(45.0), false);
        curve.BuildCarpetCuttingPoints(2.0, false);
        const std::vector<int> codes = Codes(curve);
        const std::vector<double> speeds = Speeds(curve);
        int steps = 0;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == 13) {
                ++steps;
                EXPECT_NEAR(speeds[i], c.speed, 1e-12) << c.slowAngle;
            } else {
                EXPECT_EQ(speeds[i], 1.0);
            }
        }
        EXPECT_GT(steps, 0);
    }
}

TEST_F(CarpetTest, TurningSense) {
    // A right turn on a path that runs counter-clockwise: a corner against the positive sense.
    const Points path{{0, 0}, {20, 0}, {20, -20}};
    for (const bool both : {false, true}) {
        CCompoundCurve curve;
        Load(curve, path, false);
        curve.BuildCarpetCuttingPoints(2.0, both);
        const std::vector<int> expected =
            both ? std::vector<int>{1, 11, 13, 13, 2} : std::vector<int>{1, 3, 2};
        EXPECT_EQ(Codes(curve), expected) << both;
        if (both) {
            // The loop leaves on the outer bisector (1, 1) and the blade turns clockwise.
            const std::vector<Row> rows = Rows(curve);
            EXPECT_GT(rows[2].x, 20.0);
            EXPECT_GT(rows[2].y, 0.0);
            EXPECT_NEAR(rows[2].angle, -45.0, 1e-9);
            EXPECT_NEAR(rows[3].angle, 270.0, 1e-9);
        }
    }
}

TEST_F(CarpetTest, NearDuplicatesMerge) {
    CCompoundCurve plain;
    Load(plain, Corner(60.0), false);
    plain.BuildCarpetCuttingPoints(2.0, false);
    Points doubled = Corner(60.0);
    doubled.insert(doubled.begin() + 2, {20.0005, 0.0009});
    CCompoundCurve curve;
    Load(curve, doubled, false);
    curve.BuildCarpetCuttingPoints(2.0, false);
    ExpectRows(Rows(curve), Rows(plain), 1e-12, "merged");
}

// A long edge, chords of 5 mm turning by `turn` degrees each, a long edge turning once more;
// the first junction turns by `firstTurn`.
Points ChordRun(double firstTurn, double turn, int chords) {
    Points path{{0, 0}, {100, 0}};
    double direction = firstTurn;
    for (int j = 0; j <= chords; ++j) {
        const double length = j == chords ? 100.0 : 5.0;
        path.emplace_back(path.back().first + length * std::cos(direction * kDeg),
                          path.back().second + length * std::sin(direction * kDeg));
        direction += turn;
    }
    return path;
}

TEST_F(CarpetTest, SmoothRunSpreadsTheEndTurn) {
    const int chords = 6;
    CCompoundCurve curve;
    Load(curve, ChordRun(0.3, 0.3, chords), false);
    curve.BuildCarpetCuttingPoints(2.0, false);
    ASSERT_EQ(curve.RunLists().m_aiWork3.GetSize(), 3);
    ASSERT_EQ(curve.RunLists().m_aiWork3[1], 2);
    const int r0 = curve.RunLists().m_aiWork1[1];
    const int r1 = curve.RunLists().m_aiWork2[1];
    const std::vector<Row> rows = Rows(curve);
    // 1, the junction 3, the run's start 4, its inner vertices 4, its end 4, the junction 3, 2.
    const std::vector<int> codes = Codes(curve);
    ASSERT_EQ(static_cast<int>(codes.size()), 4 + (r1 - r0 + 1)) << ::testing::PrintToString(codes);
    EXPECT_EQ(codes[1], 3);
    EXPECT_NEAR(rows[1].angle, 0.0, 1e-9);  // a junction turning less than 0.5236 degrees keeps ain
    EXPECT_EQ(codes[2], 4);
    EXPECT_NEAR(rows[2].angle, 0.0, 1e-9);
    const double spread = 0.3 / (r1 - r0);
    for (int i = r0 + 1; i <= r1 - 1; ++i) {
        const Row& row = rows[2 + (i - r0)];
        EXPECT_EQ(row.code, 4);
        // Incoming direction of vertex i plus the spread so far.
        EXPECT_NEAR(row.angle, 0.3 * (i - r0) + spread * (i - r0), 1e-6) << i;
    }
}

TEST_F(CarpetTest, JunctionTurningOneDegreeTakesTheOutgoingDirection) {
    // The folded change in degrees is compared with 30 * pi / 180 = 0.5236: a 1 degree junction
    // counts as a visible turn.
    CCompoundCurve curve;
    Load(curve, ChordRun(1.0, 0.3, 6), false);
    curve.BuildCarpetCuttingPoints(2.0, false);
    const std::vector<Row> rows = Rows(curve);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].code, 3);
    EXPECT_NEAR(rows[1].angle, 1.0, 1e-9);
    // The smooth run then follows the outgoing directions.
    EXPECT_EQ(rows[2].code, 4);
    EXPECT_NEAR(rows[2].angle, 1.0, 1e-9);
}

TEST(CarpetCleanUp, DropsRecordsThatRepeatTheOneBefore) {
    // Three repeats in a row, and records that differ from their predecessor in one field only.
    struct Case {
        int code;
        double x, angle;
        bool kept;
    };
    const Case cases[] = {
        {1, 0, 0, true},  {13, 1, 45, true}, {13, 1, 45, false}, {13, 1, 45, false}, {13, 1, 45, false},
        {3, 1, 45, true}, {3, 2, 45, true},  {3, 2, 46, true},   {2, 2, 46, true},   {2, 2, 46, false},
    };
    CCompoundCurve curve;
    for (const Case& c : cases) {
        CuttingPointStruct* record = curve.AddCuttingPoint();
        record->nType = c.code;
        record->pDot = new CDot(c.x, 0.0, 0.0);
        record->dAngle = c.angle;
    }
    blade_points::RemoveRepeatedRecords(curve.m_aCuttingPoints);
    std::vector<Row> expected;
    for (const Case& c : cases) {
        if (c.kept) {
            expected.push_back({c.code, c.x, 0.0, c.angle, 0.0});
        }
    }
    ExpectRows(Rows(curve), expected, 0.0, "clean-up");
}

TEST_F(CarpetTest, SettledAndEmptyCases) {
    // An empty block list leaves the list as it was.
    CCompoundCurve curve;
    Load(curve, kSquare, true);
    curve.BuildCarpetCuttingPoints(2.0, false);
    const INT_PTR made = curve.m_aCuttingPoints.GetSize();
    for (PointSegment* block : curve.m_vecBlocks) {
        delete block;
    }
    curve.m_vecBlocks.clear();
    curve.BuildCarpetCuttingPoints(2.0, false);
    EXPECT_EQ(curve.m_aCuttingPoints.GetSize(), made);

    // A tool of no size treats no corner.
    for (const double size : {0.0, -1.0}) {
        Load(curve, kSquare, true);
        curve.BuildCarpetCuttingPoints(size, true);
        ExpectRows(Rows(curve),
                   {{1, 0, 0, 0, 0},
                    {3, 20, 0, 90, 20},
                    {3, 20, 20, 180, 40},
                    {3, 0, 20, 270, 60},
                    {2, 0, 0, 270, 80}},
                   1e-9, "no tool size");
    }

    // A single vertex writes nothing.
    Load(curve, {{5, 5}}, false);
    curve.BuildCarpetCuttingPoints(2.0, false);
    EXPECT_EQ(curve.m_aCuttingPoints.GetSize(), 0);
}

TEST_F(CarpetTest, ObstaclesShortenOrDropTheLoop) {
    // The 60 degree corner's loop runs 2 mm along (cos -30, sin -30); an obstacle line across it
    // at distance D from the corner.
    const double bx = std::cos(-30 * kDeg);
    const double by = std::sin(-30 * kDeg);
    const auto obstacleAt = [&](CCompoundCurve& obstacle, double distance) {
        const double cx = 20 + distance * bx;
        const double cy = distance * by;
        obstacle.m_aVertices.Add(new CDot(cx - 5 * by, cy + 5 * bx, 0.0));
        obstacle.m_aVertices.Add(new CDot(cx + 5 * by, cy - 5 * bx, 0.0));
    };
    {
        CCompoundCurve obstacle;
        obstacleAt(obstacle, 1.4);
        CCompoundCurve curve;
        curve.RunLists().m_vecObstacles.push_back(&obstacle);
        Load(curve, Corner(60.0), false);
        curve.BuildCarpetCuttingPoints(2.0, false);
        // Scale (D - c) / (R - c) = 0.4: steps of 0.2 mm to 0.4 mm out, speed 0.4; angles unchanged.
        const double t15 = 90.0 - std::asin(0.75) / kDeg;
        ExpectRows(Rows(curve),
                   {{1, 0, 0, 0, 0},
                    {11, 20, 0, 0, 20},
                    {13, 20 + 0.2 * bx, 0.2 * by, t15, 20},
                    {13, 20 + 0.4 * bx, 0.4 * by, 60, 20},
                    {13, 20 + 0.2 * bx, 0.2 * by, 120 - t15, 20},
                    {13, 20, 0, 120, 20},
                    {2, 10, 20 * std::sin(120 * kDeg), 120, 40}},
                   1e-9, "shortened");
        const std::vector<double> speeds = Speeds(curve);
        for (int i = 2; i <= 5; ++i) {
            EXPECT_NEAR(speeds[i], 0.4, 1e-12);
        }
    }
    {
        // Closer to the corner than c: no loop, the plain record of an untreated corner.
        CCompoundCurve obstacle;
        obstacleAt(obstacle, 0.5);
        CCompoundCurve curve;
        curve.RunLists().m_vecObstacles.push_back(&obstacle);
        Load(curve, Corner(60.0), false);
        curve.BuildCarpetCuttingPoints(2.0, false);
        EXPECT_EQ(Codes(curve), (std::vector<int>{1, 3, 2}));
    }
    {
        // Within one step of the loop's end: the loop keeps its length.
        CCompoundCurve obstacle;
        obstacleAt(obstacle, 1.8);
        CCompoundCurve curve;
        curve.RunLists().m_vecObstacles.push_back(&obstacle);
        Load(curve, Corner(60.0), false);
        curve.BuildCarpetCuttingPoints(2.0, false);
        const std::vector<Row> rows = Rows(curve);
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_NEAR(rows[3].x, 20 + bx, 1e-9);
    }
    double x = 0.0;
    double y = 0.0;
    EXPECT_FALSE(CCompoundCurve::IntersectObstacle(nullptr, nullptr, x, y));
}

TEST_F(CarpetTest, RandomPolygonsKeepTheRules) {
    std::mt19937 rng(107);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int loops = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        const Points path = random_polygons::RandomPolygon(rng);
        const double size = 0.5 + 4.0 * unit(rng);
        const bool both = unit(rng) < 0.5;
        points.m_dAngle4RationOneLarge = unit(rng) < 0.5 ? 0.0 : 120.0 * unit(rng);
        points.m_dMinimalVel4Large = 0.05 + 0.9 * unit(rng);
        CCompoundCurve curve;
        Load(curve, path, true);
        curve.m_bCCW = random_polygons::SignedArea(path) >= 0.0 ? 1 : 0;
        curve.BuildCarpetCuttingPoints(size, both);
        const std::string what = "trial " + std::to_string(trial);
        const double c = size / 2.0;
        // The corners are those of the simplified chain the routine works on: a nearly straight
        // rounded corner loses its chords there.
        CDotArray chain;
        ASSERT_TRUE(blade_points::ChainFromBlocks(curve.m_vecBlocks, chain));
        blade_points::RemoveNearDuplicates(chain);
        CCompoundCurve::SimplifyDots(chain, 6, 1, 0.005, 0.0);
        std::vector<CDot> dots;
        for (INT_PTR k = 0; k < chain.GetSize(); ++k) {
            dots.emplace_back(chain[k]->m_dX, chain[k]->m_dY, 0.0);
        }
        DeleteDots(chain);
        const int n = static_cast<int>(dots.size());
        const auto vertexAt = [&](double px, double py) {
            for (int k = 0; k < n; ++k) {
                if (std::fabs(dots[k].m_dX - px) < 1e-12 && std::fabs(dots[k].m_dY - py) < 1e-12) {
                    return k;
                }
            }
            return -1;
        };
        const CCuttingPointArray& records = curve.m_aCuttingPoints;
        const INT_PTR count = records.GetSize();
        for (INT_PTR i = 0; i < count; ++i) {
            const double speed = records[i]->dSpeedFactor;
            EXPECT_TRUE(speed > 0.0 && speed <= 1.0) << what << " record " << i;
        }
        // Each group of loop steps and its corner: the record before it (11, or 4 or 2 at the
        // closing vertex) or, after a start at the tip, the group's last step.
        for (INT_PTR i = 0; i < count;) {
            if (records[i]->nType != 13) {
                ++i;
                continue;
            }
            INT_PTR end = i;
            while (end < count && records[end]->nType == 13) {
                ++end;
            }
            const CuttingPointStruct* before = records[i - 1];
            const CDot* cornerDot = before->nType == 1 ? records[end - 1]->pDot : before->pDot;
            const int k = vertexAt(cornerDot->m_dX, cornerDot->m_dY);
            ASSERT_GE(k, 0) << what << ": loop steps away from a vertex at record " << i;
            const int kk = k == 0 ? n - 1 : k;
            const CDot& p = dots[kk];
            const CDot& q = dots[kk - 1];
            const CDot& s = kk == n - 1 ? dots[1] : dots[kk + 1];
            const double f = std::fabs(curve.CornerInterior(&q, &p, &s));
            const double tip = c / std::sin(f / 2.0) - c;
            double ux = (p.m_dX - q.m_dX) / q.DistanceTo(&p) + (p.m_dX - s.m_dX) / s.DistanceTo(&p);
            double uy = (p.m_dY - q.m_dY) / q.DistanceTo(&p) + (p.m_dY - s.m_dY) / s.DistanceTo(&p);
            const double ul = std::hypot(ux, uy);
            ux /= ul;
            uy /= ul;
            const CDot* previous = before->nType == 1 ? before->pDot : &p;
            for (INT_PTR j = i; j < end; ++j) {
                const CDot* at = records[j]->pDot;
                const double dx = at->m_dX - p.m_dX;
                const double dy = at->m_dY - p.m_dY;
                EXPECT_NEAR(dx * uy - dy * ux, 0.0, 1e-9) << what << " record " << j;
                const double along = dx * ux + dy * uy;
                EXPECT_GE(along, -1e-9) << what << " record " << j;
                EXPECT_LE(along, tip + 1e-9) << what << " record " << j;
                EXPECT_LE(previous->DistanceTo(at), 0.5 + 1e-9) << what << " record " << j;
                previous = at;
            }
            ++loops;
            i = end;
        }
        // Every treated inner corner has its type 11 record, followed by its loop.
        const double limit = 30.0 * kDeg;
        for (int k = 1; k + 1 < n; ++k) {
            const double f = curve.CornerInterior(&dots[k - 1], &dots[k], &dots[k + 1]);
            const bool treated = (f > 0.0 && f < std::numbers::pi - limit) ||
                                 (both && f < 0.0 && std::fabs(f) < std::numbers::pi - limit);
            if (!treated) {
                continue;
            }
            bool found = false;
            for (INT_PTR i = 0; i + 1 < count && !found; ++i) {
                found = records[i]->nType == 11 &&
                        vertexAt(records[i]->pDot->m_dX, records[i]->pDot->m_dY) == k &&
                        records[i + 1]->nType == 13;
            }
            EXPECT_TRUE(found) << what << ": corner " << k;
        }
    }
    EXPECT_GT(loops, 2000);
}

}  // namespace
