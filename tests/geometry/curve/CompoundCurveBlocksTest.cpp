// Machine-block services: return pass, corner marks, bend slow-down, trailing-blade offset,
// punch points and tape strokes.
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using curve_test::CurveTest;
using curve_test::Points;

// Runs the services that post-process a curve's machine blocks and compares the outcome with
// values worked out by hand. A test turns a list of x/y pairs into the curve's block list, calls
// one service, then reads end points, marks or factors back from the same list, because the
// services change it in place. Tool and angle limits come from the fixture's settings, so a test
// that needs a certain limit writes it before the call. The punch and tape tests also give the
// curve a vertex chain, and their results land in a separate list.
constexpr double kDeg = std::numbers::pi / 180.0;

// Old blocks are deleted before the list is refilled, so a test can call this again on the same
// curve. Block and end point pointers taken before such a call are dangling afterwards.
void SetBlocks(std::vector<PointSegment*>& blocks, const Points& points) {
    for (PointSegment* block : blocks) {
        delete block;
    }
    blocks.clear();
    for (const auto& [x, y] : points) {
        blocks.push_back(new PointSegment(CPoint3D(x, y, 0.0), 1));
    }
}

Points Ends(const std::vector<PointSegment*>& blocks) {
    Points points;
    for (const PointSegment* block : blocks) {
        points.emplace_back(block->GetEndPoint()->m_dX, block->GetEndPoint()->m_dY);
    }
    return points;
}

// ASSERT_NE leaves only this helper, not the calling test; it is there to keep a null block from
// being dereferenced below.
void ExpectPoint(const PointSegment* block, double x, double y) {
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(block->GetEndPoint()->m_dX, x, 1e-9);
    EXPECT_NEAR(block->GetEndPoint()->m_dY, y, 1e-9);
}

using BlocksTest = CurveTest;

TEST_F(BlocksTest, ReturnPassOnlyForAnUprightToolOne) {
    struct Case {
        int head;
        int tool;
        int inclined;
        std::size_t count;
    };
    // Only the first row meets every condition; each other row breaks exactly one of them. In the
    // last row slot 0 still holds tool 1, so head -1 alone suppresses the pass. The count of 5 is
    // the three blocks plus two going back, since the turning point (10, 5) is not repeated.
    const Case cases[] = {{0, 1, 0, 5}, {0, 1, 1, 3}, {0, 2, 0, 3}, {-1, 1, 0, 3}};
    for (const Case& c : cases) {
        CCompoundCurve curve;
        settings.m_iCurrentTool[0] = c.tool;
        curve.m_nLayer = c.head;
        curve.m_bInclined = c.inclined;
        SetBlocks(curve.m_vecBlocks, {{0, 0}, {10, 0}, {10, 5}});
        curve.AppendReturnPass();
        ASSERT_EQ(curve.m_vecBlocks.size(), c.count) << "tool " << c.tool << " head " << c.head;
        if (c.count == 5) {
            EXPECT_EQ(Ends(curve.m_vecBlocks), (Points{{0, 0}, {10, 0}, {10, 5}, {10, 0}, {0, 0}}));
            EXPECT_EQ(curve.m_vecBlocks[3]->GetNumber(), 1);
        }
    }
}

TEST_F(BlocksTest, CornerMarksOfOpenAndClosedPaths) {
    // The loop value doubles as the expected mark of the last block: an open path's end is no
    // corner for m_nUser, a closed path's is. The point list does not repeat its first point.
    for (int closed : {0, 1}) {
        CCompoundCurve curve;
        curve.m_bClosed = closed;
        SetBlocks(curve.m_vecBlocks, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        curve.m_vecBlocks[0]->GetEndPoint()->m_nUser = 1;  // stale mark, cleared
        EXPECT_EQ(curve.MarkBlockCorners(), 1);
        const CPoint3D* first = curve.m_vecBlocks[0]->GetEndPoint();
        const CPoint3D* middle = curve.m_vecBlocks[2]->GetEndPoint();
        const CPoint3D* last = curve.m_vecBlocks[3]->GetEndPoint();
        EXPECT_EQ(first->m_nUser, 0);
        EXPECT_EQ(first->m_nVertexMark, 0);
        EXPECT_EQ(middle->m_nUser, 1);
        EXPECT_EQ(middle->m_nVertexMark, 1);
        EXPECT_EQ(last->m_nVertexMark, 1);
        EXPECT_EQ(last->m_nUser, closed) << "closed " << closed;
    }
}

TEST_F(BlocksTest, SmoothRunMarksOnlyItsLastBlock) {
    settings.m_dLargeAngle = 30.0;
    CCompoundCurve curve;
    Points points{{0, 0}, {100, 0}};
    double direction = 0.0;
    for (int j = 1; j <= 21; ++j) {
        direction += 3.0 * kDeg;
        // Point j + 1 is added in pass j, so blocks 1 to 21 are joined by twenty chords of length
        // 1, and the long edge of pass 21 ends at block 22. Each junction turns 3 degrees, far
        // below the limit of 30, although the whole run turns 63.
        const double length = j == 21 ? 100.0 : 1.0;
        points.emplace_back(points.back().first + length * std::cos(direction),
                            points.back().second + length * std::sin(direction));
    }
    SetBlocks(curve.m_vecBlocks, points);
    curve.MarkBlockCorners();
    EXPECT_EQ(curve.m_vecBlocks[1]->GetEndPoint()->m_nUser, 1);   // end of the first ordinary stretch
    EXPECT_EQ(curve.m_vecBlocks[10]->GetEndPoint()->m_nUser, 0);  // inside the run
    EXPECT_EQ(curve.m_vecBlocks[21]->GetEndPoint()->m_nUser, 1);  // end of the run
}

TEST_F(BlocksTest, CornerFactorsBelowOneFromSixtyDegrees) {
    CCompoundCurve curve;
    // The path heads 0, 90 and then 40 degrees, so it turns by 90 and by 50. The expected factor
    // is 1 / (2 sin(turn / 2)): 0.707 at 90 degrees and exactly 1 at 60. At 50 it would be 1.18,
    // and the field stays 0.
    SetBlocks(curve.m_vecBlocks, {{0, 0}, {10, 0}, {10, 10}, {20, 10 + 10 * std::tan(40 * kDeg)}});
    EXPECT_EQ(curve.SetBlockCornerFactors(), 1);
    EXPECT_NEAR(curve.m_vecBlocks[1]->GetEndPoint()->m_dTurnFactor, 1.0 / (2.0 * std::sin(45 * kDeg)), 1e-12);
    EXPECT_EQ(curve.m_vecBlocks[2]->GetEndPoint()->m_dTurnFactor, 0.0);  // a 50 degree turn
}

TEST_F(BlocksTest, BladeOffsetOnAStraightStroke) {
    CCompoundCurve curve;
    SetBlocks(curve.m_vecBlocks, {{0, 0}, {100, 0}});
    // The result is the blade direction at the end of the stroke, in degrees. The previous
    // direction passed in, 0, already matches the stroke, so no swivel points appear and both ends
    // just move 2 forward.
    EXPECT_DOUBLE_EQ(curve.ApplyBladeOffset(curve.m_vecBlocks, 2.0, 0.0, true), 0.0);
    ASSERT_EQ(curve.m_vecBlocks.size(), 2u);
    ExpectPoint(curve.m_vecBlocks[0], 2, 0);
    ExpectPoint(curve.m_vecBlocks[1], 102, 0);
}

TEST_F(BlocksTest, BladeSwivelsRoundASquareCorner) {
    settings.m_dLargeAngle = 30.0;
    CCompoundCurve curve;
    SetBlocks(curve.m_vecBlocks, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    // The flag is put on the corner's input block to show that the block written beyond the corner
    // does not inherit it.
    curve.m_vecBlocks[1]->SetRapid(true);
    const double last = curve.ApplyBladeOffset(curve.m_vecBlocks, 2.0, 0.0, true);
    // The last side runs straight down, which is reported as 270 and not as -90.
    EXPECT_NEAR(last, 270.0, 1e-9);
    // Start, then per corner: beyond the corner, 16 swivel points (5 .. 80 degrees), along the
    // outgoing side; then the end.
    ASSERT_EQ(curve.m_vecBlocks.size(), 1u + 3u * 18u + 1u);
    const auto& b = curve.m_vecBlocks;
    ExpectPoint(b[0], 2, 0);
    ExpectPoint(b[1], 102, 0);
    EXPECT_FALSE(b[1]->IsRapid());
    // Swivel points lie on a circle of radius 2 round the corner, 5 degrees apart: b[i] stands at
    // 5 * (i - 1) degrees, so b[17] is at 80.
    ExpectPoint(b[2], 100 + 2 * std::cos(5 * kDeg), 2 * std::sin(5 * kDeg));
    ExpectPoint(b[17], 100 + 2 * std::cos(80 * kDeg), 2 * std::sin(80 * kDeg));
    ExpectPoint(b[18], 100, 2);
    ExpectPoint(b[19], 100, 102);
    ExpectPoint(b.back(), 0, -2);
}

TEST_F(BlocksTest, BladeOffsetOfASmallCornerUsesTheMeanDirection) {
    settings.m_dLargeAngle = 30.0;
    CCompoundCurve curve;
    const double c = std::cos(10 * kDeg);
    const double s = std::sin(10 * kDeg);
    SetBlocks(curve.m_vecBlocks, {{0, 0}, {100, 0}, {100 + 100 * c, 100 * s}});
    curve.ApplyBladeOffset(curve.m_vecBlocks, 2.0, 0.0, true);
    ASSERT_EQ(curve.m_vecBlocks.size(), 3u);
    // A 10 degree turn is below the limit of 30, so the corner stays one block. It moves by the
    // mean of the two offsets, (2, 0) and (2c, 2s), which is (1 + c, s), about (1.985, 0.174).
    ExpectPoint(curve.m_vecBlocks[1], 100 + (1 + c), s);
    ExpectPoint(curve.m_vecBlocks[2], 100 + 102 * c, 102 * s);
}

TEST_F(BlocksTest, BladeFirstSwivelFromThePreviousDirection) {
    settings.m_dLargeAngle = 30.0;
    CCompoundCurve curve;
    SetBlocks(curve.m_vecBlocks, {{0, 0}, {0, 100}});
    // From 0 to 90 degrees: swivel points at 0 .. 80, then along the stroke.
    EXPECT_NEAR(curve.ApplyBladeOffset(curve.m_vecBlocks, 2.0, 0.0, false), 90.0, 1e-9);
    // The swivel includes its 0 degree point, giving 17 points instead of the 16 at a corner,
    // where the block beyond the corner already stands at that angle.
    ASSERT_EQ(curve.m_vecBlocks.size(), 17u + 1u + 1u);
    ExpectPoint(curve.m_vecBlocks[0], 2, 0);
    ExpectPoint(curve.m_vecBlocks[16], 2 * std::cos(80 * kDeg), 2 * std::sin(80 * kDeg));
    ExpectPoint(curve.m_vecBlocks[17], 0, 2);
}

TEST_F(BlocksTest, BladeOffsetOfOnePointLeavesNoBlock) {
    CCompoundCurve curve;
    // Neighbouring points are only 0.0005 and about 0.00064 apart, too close to give the blade a
    // direction.
    SetBlocks(curve.m_vecBlocks, {{5, 5}, {5.0005, 5}, {5.0009, 4.9995}});
    EXPECT_EQ(curve.ApplyBladeOffset(curve.m_vecBlocks, 2.0, 0.0, false), 0.0);
    EXPECT_TRUE(curve.m_vecBlocks.empty());
    std::vector<PointSegment*> none;
    // An empty list returns 0, not the previous direction of 45.
    EXPECT_EQ(curve.ApplyBladeOffset(none, 2.0, 45.0, false), 0.0);
}

TEST_F(BlocksTest, BendSlowDownOnTightArcsOnly) {
    settings.m_dMaxLen4DecArc = 500.0;
    settings.m_dRefR4DecArc = 5.0;
    settings.m_dMinAcc4DecArc = 20.0;  // 0.2 of a cutting speed of 100
    CCompoundCurve curve;
    Points arc;
    for (int k = 0; k < 5; ++k) {
        // The radius of 3 is below the reference radius of 5, and the expected factor equals the
        // minimum, 20 / 100.
        arc.emplace_back(3 * std::cos(k * 20 * kDeg), 3 * std::sin(k * 20 * kDeg));
    }
    SetBlocks(curve.m_vecBlocks, arc);
    EXPECT_TRUE(curve.SetArcSpeedFactors(curve.m_vecBlocks, 100.0, 1.0));
    EXPECT_EQ(curve.m_vecBlocks[0]->GetEndPoint()->m_dSpeedRatio, 1.0);
    for (int k = 1; k < 5; ++k) {
        EXPECT_NEAR(curve.m_vecBlocks[k]->GetEndPoint()->m_dSpeedRatio, 0.2, 1e-12) << k;
    }
    // No cutting speed: nothing to divide by, every block keeps full speed.
    SetBlocks(curve.m_vecBlocks, arc);
    // The blocks were rebuilt first, because the call above left ratios of 0.2 on the old ones.
    EXPECT_TRUE(curve.SetArcSpeedFactors(curve.m_vecBlocks, 0.0, 1.0));
    for (const PointSegment* block : curve.m_vecBlocks) {
        EXPECT_EQ(block->GetEndPoint()->m_dSpeedRatio, 1.0);
    }
    // Points on one line have no bend, so nothing slows down.
    SetBlocks(curve.m_vecBlocks, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    EXPECT_TRUE(curve.SetArcSpeedFactors(curve.m_vecBlocks, 100.0, 1.0));
    for (const PointSegment* block : curve.m_vecBlocks) {
        EXPECT_EQ(block->GetEndPoint()->m_dSpeedRatio, 1.0);
    }
    std::vector<PointSegment*> none;
    EXPECT_FALSE(curve.SetArcSpeedFactors(none, 100.0, 1.0));
}

TEST_F(BlocksTest, BendSlowDownOnlyOnMovesShorterThanTheBend) {
    settings.m_dMaxLen4DecArc = 500.0;
    settings.m_dRefR4DecArc = 5.0;
    settings.m_dMinAcc4DecArc = 20.0;
    Points circle;
    // Point 36 closes the circle on point 0. The two coincide, yet the start keeps full speed and
    // the closing point is slowed.
    for (int k = 0; k <= 36; ++k) {
        circle.emplace_back(20 * std::cos(k * 10 * kDeg), 20 * std::sin(k * 10 * kDeg));
    }
    struct Case {
        const char* name;
        Points points;
        std::vector<int> fullSpeed;  // end points that keep factor 1
        std::vector<int> slowed;     // end points below 1
    };
    // A move is slowed when it is shorter than the radius of the circle through neighbouring
    // points. The small square's corners give 7.07 against sides of 10, so it keeps full speed;
    // the circle gives 20 against chords of 3.5.
    const Case cases[] = {
        // The corners of a 200 mm square lie on circles of 141 mm, shorter than its sides.
        {"square", {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}}, {0, 1, 2, 3, 4}, {}},
        // A 10 mm square's corners are corners as well.
        {"small square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {0, 1, 2, 3, 4}, {}},
        // The chords of a circle of 20 mm, 3.5 mm long.
        {"circle", circle, {0}, {1, 10, 20, 35, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCompoundCurve curve;
        SetBlocks(curve.m_vecBlocks, c.points);
        EXPECT_TRUE(curve.SetArcSpeedFactors(curve.m_vecBlocks, 100.0, 1.0));
        for (int k : c.fullSpeed) {
            EXPECT_EQ(curve.m_vecBlocks[k]->GetEndPoint()->m_dSpeedRatio, 1.0) << k;
        }
        for (int k : c.slowed) {
            EXPECT_LT(curve.m_vecBlocks[k]->GetEndPoint()->m_dSpeedRatio, 1.0) << k;
        }
    }
}

TEST_F(BlocksTest, PunchPointsAtTheCentreOrAlongThePath) {
    CCompoundCurve curve;
    curve_test::SetChain(curve, {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}});
    SetBlocks(curve.m_vecBlocks, {{0, 0}, {40, 0}});
    // This leftover record must be gone after the build; otherwise the count below would be 2.
    curve.AddCuttingPoint();
    EXPECT_EQ(curve.BuildPunchPoints(0, 10.0, true), 1);
    ASSERT_EQ(curve.m_aCuttingPoints.GetSize(), 1);
    EXPECT_EQ(curve.m_aCuttingPoints[0]->nType, 6);
    EXPECT_TRUE(curve_test::At(curve.m_aCuttingPoints[0]->pDot, 20, 10));
    EXPECT_EQ(curve.BuildPunchPoints(0, 10.0, false), 1);
    ASSERT_GE(curve.m_aCuttingPoints.GetSize(), 4);
    // The second build replaces the centre point too, and places punches every 10 along the chain
    // from its start.
    EXPECT_TRUE(curve_test::At(curve.m_aCuttingPoints[0]->pDot, 0, 0));
    EXPECT_TRUE(curve_test::At(curve.m_aCuttingPoints[1]->pDot, 10, 0, 1e-9));
}

TEST_F(BlocksTest, TapeStrokeRunsLeftToRightAndExtended) {
    CCompoundCurve curve;
    curve_test::SetChain(curve, {{100, 0}, {0, 0}});
    std::vector<CDot*> out;
    curve.BuildTapeSegment(out, 3.0, 4.0);
    ASSERT_EQ(out.size(), 2u);
    // The chain runs right to left, but the stroke comes out by rising x: 0 - 3 on the left, 100 +
    // 4 on the right.
    EXPECT_TRUE(curve_test::At(out[0], -3, 0));
    EXPECT_TRUE(curve_test::At(out[1], 104, 0));
    EXPECT_TRUE(curve_test::At(curve.m_aVertices[0], 100, 0));  // the curve itself is untouched
    // The caller owns the dots it receives. Clearing the list afterwards also makes the emptiness
    // check below meaningful.
    for (CDot* dot : out) {
        delete dot;
    }
    out.clear();
    CCompoundCurve three;
    curve_test::SetChain(three, {{0, 0}, {10, 0}, {20, 5}});
    // A chain of three vertices is not a single stroke, so nothing is written.
    three.BuildTapeSegment(out, 3.0, 4.0);
    EXPECT_TRUE(out.empty());
}

}  // namespace
