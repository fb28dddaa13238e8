/*
 * Checks the point, vector and matrix types and the free routines built on them, mostly with
 * values that can be worked out by hand. Points are transformed as row vectors, so in a product of
 * matrices the left one acts first. Two pieces of state outlive a single call: the blocks that
 * vertices are allocated from, which the first test empties before it measures, and the reader for
 * the arc slowdown bands, which the SpeedRatio fixture resets after each of its tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"
#include "geometry/settings/ArcSlowdown.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Vertices come from blocks of many: vertices freed on another thread than the one that made them
// are never handed out twice, a live vertex keeps its values while the blocks around it are given
// back as a job is closed, and a vertex made afterwards never lands on a live one.
TEST(Point3D, PooledVerticesAreGivenBackByWholeBlocksAndLiveOnesKeepTheirs) {
    // Gives back blocks that are already free, so that the amount measured further down comes from
    // the vertices of this test.
    ReleaseFreeDotBlocks();
    std::vector<CPoint3D*> made(120000);
    std::thread maker([&made] {
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i] = new CPoint3D(static_cast<double>(i), -static_cast<double>(i), 0.5);
        }
    });
    // The join must come before the vector is read: it makes the pointers and the vertices written
    // by the other thread visible here.
    maker.join();
    std::vector<CPoint3D*> live;
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Keeps the vertices 3, 40003 and 80003, far enough apart to sit in different parts of the
        // run, and frees the others on this thread.
        if (i % 40000 == 3) {
            live.push_back(made[i]);
        } else {
            delete made[i];
        }
    }
    // The result is in bytes, as the comparison with multiples of sizeof(CPoint3D) below shows.
    const std::size_t given = ReleaseFreeDotBlocks();
    std::set<const CPoint3D*> taken(live.begin(), live.end());
    std::vector<std::unique_ptr<CPoint3D>> again;
    for (int i = 0; i < 120000; ++i) {
        again.push_back(std::make_unique<CPoint3D>(1.0, 2.0, 3.0));
        // The set starts with the live vertices and gains each new one. As all of them stay
        // allocated until the test ends, a failed insert means that one address was handed out
        // twice.
        ASSERT_TRUE(taken.insert(again.back().get()).second) << i;
    }
    for (std::size_t k = 0; k < live.size(); ++k) {
        // Rebuilds the index that the vertex was made with: k = 1 gives 40003, so x must be 40003
        // and y -40003.
        const double i = static_cast<double>(k * 40000 + 3);
        EXPECT_EQ(live[k]->m_dX, i);
        EXPECT_EQ(live[k]->m_dY, -i);
        EXPECT_EQ(live[k]->m_dZ, 0.5);
        EXPECT_EQ(live[k]->m_nRef1, -1);
        delete live[k];
    }
    // Zero means there were no blocks to give back, so the size limits below do not apply. The
    // checks on addresses and values above have already run by then.
    if (given == 0) {
        GTEST_SKIP() << "vertices come from the allocator in this build";
    }
    // The vertices were made in a row: most of their blocks held no live one.
    EXPECT_GE(given, 60000 * sizeof(CPoint3D));
    // No more can come back than the 120000 vertices took up, while the limit above asks for at
    // least half of that.
    EXPECT_LE(given, 120000 * sizeof(CPoint3D));
}

// Copying and assigning are not interchangeable. The copy constructor takes over m_nUser and both
// references but starts with the default speed ratio, turn factor, flags and m_dParam. Assignment
// takes over m_bHidden, m_dParam and m_nRef1 but leaves the target's own m_nUser, speed ratio and
// m_bFlag alone.
TEST(Point3D, CopyAndAssignmentCarryDifferentFields) {
    CPoint3D source(1, 2, 3);
    source.m_nUser = 7;
    source.m_dSpeedRatio = 0.4;
    source.m_dTurnFactor = 0.5;
    source.m_bFlag = true;
    source.m_bHidden = true;
    source.m_bStippled = true;
    source.m_dParam = 9;
    source.m_nRef1 = 4;
    source.m_nRef2 = 5;

    const CPoint3D copy(source);
    EXPECT_EQ(copy.m_nUser, 7);
    EXPECT_EQ(copy.m_nRef1, 4);
    EXPECT_EQ(copy.m_nRef2, 5);
    EXPECT_EQ(copy.m_dSpeedRatio, 1.0);
    EXPECT_EQ(copy.m_dTurnFactor, 0.0);
    EXPECT_FALSE(copy.m_bFlag);
    EXPECT_FALSE(copy.m_bHidden);
    EXPECT_FALSE(copy.m_bStippled);
    EXPECT_EQ(copy.m_dParam, 0.0);

    // The target gets values that differ from the source, so that a field left alone can be told
    // from one that was copied.
    CPoint3D target(0, 0, 0);
    target.m_nUser = 11;
    target.m_dSpeedRatio = 0.25;
    target.m_bFlag = true;
    target = source;
    EXPECT_TRUE(target.IsEqual(CPoint3D(1, 2, 3)));
    EXPECT_EQ(target.m_nUser, 11);
    EXPECT_EQ(target.m_dSpeedRatio, 0.25);
    EXPECT_TRUE(target.m_bFlag);
    EXPECT_TRUE(target.m_bHidden);
    EXPECT_EQ(target.m_dParam, 9.0);
    EXPECT_EQ(target.m_nRef1, 4);
}

TEST(Point3D, SettersAndTransformResetWhatTheySay) {
    CPoint3D p(1, 2, 3);
    p.m_dSpeedRatio = 0.5;
    // SetXY also sets z to 0 and the speed ratio back to 1, whereas SetZ below leaves the ratio at
    // 0.5.
    p.SetXY(4, 5);
    EXPECT_TRUE(p.IsEqual(CPoint3D(4, 5, 0)));
    EXPECT_EQ(p.m_dSpeedRatio, 1.0);
    p.m_dSpeedRatio = 0.5;
    p.SetZ(6);
    EXPECT_EQ(p.m_dSpeedRatio, 0.5);

    p.m_nRef1 = 3;
    p.m_bHidden = true;
    p.m_dParam = 2;
    // Moves (4, 5, 6) to (5, 6, 7). The reference, the hidden flag and m_dParam fall back to -1,
    // false and 0, so code that needs them after a transform has to save them first.
    p.Transform(MakeTranslationMatrix(CVector3D(1, 1, 1)));
    EXPECT_TRUE(p.IsEqual(CPoint3D(5, 6, 7)));
    EXPECT_EQ(p.m_nRef1, -1);
    EXPECT_FALSE(p.m_bHidden);
    EXPECT_EQ(p.m_dParam, 0.0);
}

TEST(Point3D, CoincidenceIsOnSquaredDistance) {
    const CPoint3D a(1, 1, 1);
    // An offset of 1e-9 has the square 1e-18 and passes, while 2e-8 has 4e-16 and fails, so the
    // limit on the squared distance lies between these. IsEqual is stricter and already tells 1e-9
    // apart.
    EXPECT_TRUE(a.IsCoincident(CPoint3D(1 + 1e-9, 1, 1)));
    EXPECT_FALSE(a.IsCoincident(CPoint3D(1 + 2e-8, 1, 1)));
    EXPECT_FALSE(a.IsEqual(CPoint3D(1 + 1e-9, 1, 1)));
    // The point's x of 1 lies exactly on the limit 1 and still counts as inside; with the limit
    // raised to 1.5 it is outside.
    EXPECT_TRUE(a.IsInRect(2, 2, 1, 0));
    EXPECT_FALSE(a.IsInRect(2, 2, 1.5, 0));
    EXPECT_TRUE(CPoint3D(0, 0, 0).IsBetween(CPoint3D(-1, 0, 0), CPoint3D(1, 0, 0)));
    EXPECT_TRUE(CPoint3D(0, 1, 0).IsBetween(CPoint3D(-1, 0, 0), CPoint3D(1, 0, 0)));  // a right angle
    // Seen from (0, 2, 0) the vectors to the ends are (-1, -2) and (1, -2), with dot product 3: an
    // acute angle, so the point is not between them. For (0, 1, 0) the product is 0 and the test
    // still passes.
    EXPECT_FALSE(CPoint3D(0, 2, 0).IsBetween(CPoint3D(-1, 0, 0), CPoint3D(1, 0, 0)));
}

TEST(Point3D, TurnFactor) {
    CPoint3D p;
    p.m_dTurnFactor = 0.3;
    // An angle of 60 leaves the stored 0.3 as it was, while 90 replaces it with about 0.7071.
    p.SetTurnFactor(60);
    EXPECT_EQ(p.m_dTurnFactor, 0.3);
    p.SetTurnFactor(90);
    EXPECT_NEAR(p.m_dTurnFactor, 1.0 / std::sqrt(2.0), 1e-12);
}

class SpeedRatio : public ::testing::Test {
protected:
    // The reader outlives a test, and the one set by the bands test refers to a local variable of
    // that test. Setting an empty reader keeps later tests from calling it.
    void TearDown() override { SetArcSlowdownReader({}); }
    static double Ratio(double r, double rMax = 500, double rMin = 5, double kMin = 0.1, double vRef = 100,
                        double factor = 1) {
        CPoint3D p;
        p.SetSpeedRatioByRadius(r, rMax, rMin, kMin, vRef, factor);
        return p.m_dSpeedRatio;
    }
};

TEST_F(SpeedRatio, WithoutBandsRisesLinearlyBetweenTheLimits) {
    // A radius of 0 gives full speed rather than the lowest ratio, unlike the small radius 4
    // below.
    EXPECT_EQ(Ratio(0), 1.0);
    EXPECT_EQ(Ratio(500), 1.0);
    EXPECT_EQ(Ratio(800), 1.0);
    EXPECT_NEAR(Ratio(4), 0.1, 1e-12);
    // Below rMin the ratio is kMin times the factor: 0.1 * 0.5 = 0.05.
    EXPECT_NEAR(Ratio(4, 500, 5, 0.1, 100, 0.5), 0.05, 1e-12);
    EXPECT_NEAR(Ratio(5), 0.1, 1e-12);
    // The radius 252.5 is halfway between 5 and 500, so half of the rise from 0.1 to 1 is added,
    // which gives 0.55.
    EXPECT_NEAR(Ratio(252.5), 0.1 + 0.9 * 0.5, 1e-12);
    EXPECT_NEAR(Ratio(499.999), 1.0, 1e-5);
}

TEST_F(SpeedRatio, OutOfRangeArgumentsFallBack) {
    // rMax 0 -> 500, rMin 0 -> 5, kMin -1 -> 0.1, factor 2 -> 1.
    EXPECT_NEAR(Ratio(4, 0, 0, -1, 100, 2), 0.1, 1e-12);
    EXPECT_EQ(Ratio(600, 0), 1.0);
}

TEST_F(SpeedRatio, BandsReadTheLiveMachineValues) {
    ArcSlowdownBands bands;
    bands.m_dR14Acc = 200;
    bands.m_dR24Acc = 100;
    bands.m_dR34Acc = 50;
    bands.m_dA114Acc = 80;
    bands.m_dA124Acc = 60;
    bands.m_dA134Acc = 40;
    // The lambda holds a reference, so the changes made to bands further down reach the next call
    // without setting the reader again.
    SetArcSlowdownReader([&bands] { return bands; });
    // k1 0.8, k2 0.6, k3 0.4 of the reference speed 100.
    EXPECT_NEAR(Ratio(350), 0.8 + 0.2 * 150.0 / 300.0, 1e-12);  // band 1
    // The radius 150 is halfway between the band limits 100 and 200, so the ratio is halfway
    // between 0.6 and 0.8. The lines below do the same between 50 and 100, and between rMin 5 and
    // 50, where the rise starts from kMin.
    EXPECT_NEAR(Ratio(150), 0.6 + 0.2 * 0.5, 1e-12);            // band 2
    EXPECT_NEAR(Ratio(75), 0.4 + 0.2 * 0.5, 1e-12);             // band 3
    EXPECT_NEAR(Ratio(27.5), 0.1 + 0.3 * 0.5, 1e-12);           // band 4
    // Read at the time of the call, not copied.
    bands.m_dR14Acc = 0;
    bands.m_dR24Acc = 0;
    bands.m_dR34Acc = 0;
    // With the three radii at 0 the result is the plain linear rise again, the same 0.55 as
    // without a reader.
    EXPECT_NEAR(Ratio(252.5), 0.55, 1e-12);
}

TEST(Vector2D, AnglesAndNormals) {
    // Angles here are in degrees and run on past 180, so straight down is 270 and not -90.
    // GetAngle below answers in radians.
    EXPECT_EQ(CVector2D(0, -1).GetAngle2X(), 270.0);
    EXPECT_EQ(CVector2D(1e-30, 0).GetAngle2X(), 0.0);
    EXPECT_EQ(CVector2D(-3, 0).GetAngle2X(), 180.0);
    EXPECT_NEAR(CVector2D(1, 1).GetAngle2X(), 45.0, 1e-12);
    // The sum 0.1 + 0.2 is not exact in binary, which makes this vector a good probe for rounding
    // in the angle of a vector with itself.
    const CVector2D v(0.1 + 0.2, 0.7);
    EXPECT_EQ(CVector2D::GetAngle(v, v), 0.0);
    EXPECT_NEAR(CVector2D::GetAngle(CVector2D(1, 0), CVector2D(-1, 0)), kPi, 1e-12);
    // The result has length 1 whatever the input length, and is turned clockwise: (2, 0) gives (0,
    // -1).
    const CVector2D vertical = CVector2D(2, 0).GetVerticalVec();
    EXPECT_EQ(vertical.m_dX, 0.0);
    EXPECT_EQ(vertical.m_dY, -1.0);

    CVector2D zero;
    // Normalize leaves a zero vector at zero, but GetNormal gives a value that is not finite, so
    // callers of GetNormal must rule out zero length themselves.
    EXPECT_EQ(zero.Normalize() == CVector2D(0, 0), 1);
    EXPECT_FALSE(std::isfinite(CVector2D().GetNormal().m_dX));
    EXPECT_EQ(CVector2D(3, 4).GetLength(), 5.0);
    // The | operator is the dot product: 1*3 + 2*4 = 11.
    EXPECT_EQ(CVector2D(1, 2) | CVector2D(3, 4), 11.0);
}

TEST(Vector3D, ArithmeticAndTests) {
    const CVector3D x(1, 0, 0), y(0, 1, 0);
    EXPECT_TRUE(x.Cross(y) == CVector3D(0, 0, 1));
    EXPECT_TRUE(x.IsPerpendicular(y));
    // Opposite directions count as parallel, and the z of 5 does not prevent it: x and y alone
    // decide this case.
    EXPECT_TRUE(x.IsParallel(CVector3D(-2, 0, 5)));
    EXPECT_NEAR(x.GetAngle(y), kPi / 2, 1e-12);
    EXPECT_EQ(CVector3D(1, 2, 2).GetLength(), 3.0);
    EXPECT_EQ(CVector3D(3, 4, 12).GetLengthXY(), 5.0);
    CVector3D zero;
    zero.Normalize();
    EXPECT_TRUE(zero == CVector3D(0, 0, 0));
    // Equal vectors give 0, not NaN, although rounding may push the dot product above 1.
    const CVector3D v(0.1, 1.5, 0.7);
    EXPECT_EQ(GetVectorAngle(v, v), 0.0);
}

TEST(Matrix3D, RotationsAreCounterClockwiseForRowVectors) {
    const CPoint3D p = CPoint3D(1, 0, 0).Transformed(MakeRotationMatrix(kPi / 2, 3));
    EXPECT_NEAR(p.m_dX, 0, 1e-15);
    EXPECT_NEAR(p.m_dY, 1, 1e-15);
    // An arbitrary axis rotation agrees with the axis matrix, and a product applies left first.
    const CMatrix3D axisTurn = MakeAxisRotationMatrix(0.3, CVector3D(1, 1, 1));
    const CPoint3D q =
        CPoint3D(1, 2, 3).Transformed(axisTurn * MakeAxisRotationMatrix(-0.3, CVector3D(1, 1, 1)));
    // Turns by 0.3 and -0.3 about the same axis cancel, so the point comes back to where it
    // started.
    EXPECT_NEAR(q.m_dX, 1, 1e-12);
    EXPECT_NEAR(q.m_dY, 2, 1e-12);
    EXPECT_NEAR(q.m_dZ, 3, 1e-12);
    // The shift takes (1, 0, 0) to (2, 0, 0) and the quarter turn then takes it to (0, 2, 0). In
    // the other order the result would be (1, 1, 0).
    const CPoint3D moved = CPoint3D(1, 0, 0).Transformed(MakeTranslationMatrix(CVector3D(1, 0, 0)) *
                                                         MakeRotationMatrix(kPi / 2, 3));
    EXPECT_NEAR(moved.m_dX, 0, 1e-15);
    EXPECT_NEAR(moved.m_dY, 2, 1e-15);
    EXPECT_TRUE(MakeAxisRotationMatrix(0, CVector3D(1, 1, 0)).m_dElem[0][0] == 1.0);
}

TEST(Matrix3D, MirrorAndScale) {
    // The argument is the normal of the mirror plane, so (1, 0, 0) flips x. Its length does not
    // matter: (0, 0, 2) below flips z without scaling it.
    const CPoint3D m = CPoint3D(1, 2, 3).Transformed(MakeMirrorMatrix(CVector3D(1, 0, 0)));
    EXPECT_NEAR(m.m_dX, -1, 1e-12);
    EXPECT_NEAR(m.m_dY, 2, 1e-12);
    EXPECT_NEAR(m.m_dZ, 3, 1e-12);
    const CPoint3D z = CPoint3D(1, 2, 3).Transformed(MakeMirrorMatrix(CVector3D(0, 0, 2)));
    EXPECT_TRUE(z.IsEqual(CPoint3D(1, 2, -3)));
    const CPoint3D s = CPoint3D(1, 2, 3).Transformed(MakeScaleMatrix(2, 3, 4));
    EXPECT_TRUE(s.IsEqual(CPoint3D(2, 6, 12)));
}

TEST(PointRoutines, RoundTo) {
    // Ties go upward rather than away from zero: 234.5 becomes 235, while -234.5 becomes -234.
    EXPECT_DOUBLE_EQ(RoundTo(2.345, 2), 2.35);
    EXPECT_DOUBLE_EQ(RoundTo(-2.345, 2), -2.34);
    EXPECT_DOUBLE_EQ(RoundTo(1.234564, 5), 1.23456);
    // Beyond a 32-bit integer after scaling.
    EXPECT_DOUBLE_EQ(RoundTo(123456789.123456, 5), 123456789.12346);
    EXPECT_DOUBLE_EQ(RoundTo(1e12 + 0.5, 0), 1e12 + 1);
}

TEST(PointRoutines, LineAndSegmentIntersections) {
    CPoint3D out;
    // The return value tells the cases apart: 2 for a single crossing, 0 for parallel lines, 1 for
    // lines that coincide. The crossing is found in the XY plane and z comes from the first line,
    // which is at z = 1 halfway along, although the second line stays at 0.
    EXPECT_EQ(
        LineIntersection(&out, CPoint3D(0, 0, 0), CPoint3D(2, 0, 2), CPoint3D(1, -1, 0), CPoint3D(1, 1, 0)),
        2);
    EXPECT_TRUE(out.IsEqual(CPoint3D(1, 0, 1)));
    EXPECT_EQ(
        LineIntersection(&out, CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), CPoint3D(0, 1, 0), CPoint3D(1, 1, 0)),
        0);
    EXPECT_EQ(
        LineIntersection(&out, CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), CPoint3D(3, 0, 0), CPoint3D(4, 0, 0)),
        1);

    struct Case {
        CPoint3D p1, p2, p3, p4;
        int meets;
    };
    // A result of 1 does not prove contact: collinear segments give it even when they cover 0 to 1
    // and 3 to 4.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, 1},      // collinear, apart
        {{0, 0, 0}, {2, 2, 0}, {2, 2, 0}, {3, 0, 0}, 1},      // meeting at an end
        {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 1},      // crossing
        {{0, 0, 0}, {1, 1, 0}, {0, 2, 0}, {0.9, 1.1, 0}, 0},  // crossing of the lines beyond both
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0},      // parallel
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.p3, c.p4), c.meets);
    }
}

TEST(PointRoutines, NormalsAndDistances) {
    const CVector3D up = GetLeftNormal(CPoint3D(0, 0, 0), CPoint3D(2, 0, 0));
    EXPECT_GT(up.m_dY, 0);
    const CVector3D left = GetLeftNormal(CVector3D(0, 3, 0));
    EXPECT_LT(left.m_dX, 0);
    // Left means a quarter turn counterclockwise, which takes (x, y) to (-y, x), so (-1, -1)
    // points to (1, -1).
    const CVector3D diagonal = GetLeftNormal(CVector3D(-1, -1, 0));
    EXPECT_GT(diagonal.m_dX, 0);
    EXPECT_LT(diagonal.m_dY, 0);

    const CPoint3D a(0, 0, 0), b(2, 0, 0);
    EXPECT_EQ(PointSegmentDistance2(CPoint3D(0, 1, 0), a, b), 1.0);
    EXPECT_EQ(PointSegmentDistance2(CPoint3D(3, 0, 0), a, b), 1.0);
    // Distances are squared. Beyond an end the nearest end point counts, here a with 1 + 1 = 2. A
    // segment whose ends coincide, as in the next line, is treated as that point and does not
    // divide by its zero length.
    EXPECT_EQ(PointSegmentDistance2(CPoint3D(-1, 1, 0), a, b), 2.0);
    EXPECT_EQ(PointSegmentDistance2(CPoint3D(1, 1, 0), a, a), 2.0);
}

}  // namespace
