/*
 * Exercises a curve that is fitted through picked points and sampled into a list of points. Picks
 * go into m_vecPicked, ComputeControlPoints turns them into m_vecControl and m_vecCurve, and hit
 * testing, editing, translation and axis crossings then work on those vectors. Because the members
 * are public, the tests set the selection and the edit point directly before calling an operation.
 * Sampled results depend on ComputeControlPoints having run after the picks were set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/entities/KrvCtrlCurve.h"

namespace {

CKrvCtrlCurve MakeCurve(const std::vector<CPoint3D>& picked) {
    CKrvCtrlCurve curve;
    curve.m_vecPicked = picked;
    curve.ComputeControlPoints(10);
    return curve;
}

const std::vector<CPoint3D> kStep = {CPoint3D(0, 0, 0), CPoint3D(20, 0, 0), CPoint3D(20, 20, 0),
                                     CPoint3D(40, 20, 0)};

// Compares x and y and ignores z, so a test that cares about height has to check it separately.
bool Near(const CPoint3D& a, const CPoint3D& b) {
    return std::fabs(a.m_dX - b.m_dX) < 1e-9 && std::fabs(a.m_dY - b.m_dY) < 1e-9;
}

TEST(KrvCtrlCurve, ANewCurveIsEmpty) {
    const CKrvCtrlCurve curve;
    EXPECT_TRUE(curve.m_vecPicked.empty());
    EXPECT_TRUE(curve.m_vecCurve.empty());
    EXPECT_EQ(curve.m_nSelected, -1);
    EXPECT_EQ(curve.m_bClosed, 0);
    EXPECT_EQ(curve.m_bEditing, 1);
}

TEST(KrvCtrlCurve, TheSampledCurvePassesThroughEveryPickedPoint) {
    const CKrvCtrlCurve curve = MakeCurve(kStep);
    ASSERT_EQ(curve.m_vecControl.size(), kStep.size() + 3);
    // Three spans of 20 mm, each sampled at 10 steps (11 points, the joints twice).
    ASSERT_EQ(curve.m_vecCurve.size(), 33u);
    // With 11 points per span, the spans start at indices 0, 11 and 22 and end at 10, 21 and 32.
    for (std::size_t span = 0; span < 3; ++span) {
        EXPECT_TRUE(Near(curve.m_vecCurve[span * 11], kStep[span])) << span;
        EXPECT_TRUE(Near(curve.m_vecCurve[span * 11 + 10], kStep[span + 1])) << span;
    }
    for (const CPoint3D& point : curve.m_vecCurve) {
        EXPECT_EQ(point.m_dZ, 0);
    }
}

TEST(KrvCtrlCurve, ShortSpansTakeAtLeastThreeSteps) {
    // The chord is about 1.41 long. Three steps give four points, the last of them on the second
    // pick.
    const CKrvCtrlCurve curve = MakeCurve({CPoint3D(0, 0, 0), CPoint3D(1, 1, 0)});
    EXPECT_EQ(curve.m_vecCurve.size(), 4u);
    EXPECT_TRUE(Near(curve.m_vecCurve.back(), CPoint3D(1, 1, 0)));
}

TEST(KrvCtrlCurve, OutOfRangeCountsKeepTheOldResult) {
    CKrvCtrlCurve curve = MakeCurve(kStep);
    const std::size_t sampled = curve.m_vecCurve.size();
    // One pick is too few and the 200 below are too many. In both cases the call returns with the
    // earlier samples and control points still in place.
    curve.m_vecPicked.resize(1);
    curve.ComputeControlPoints(10);
    EXPECT_EQ(curve.m_vecCurve.size(), sampled);
    curve.m_vecPicked.assign(200, CPoint3D(0, 0, 0));
    curve.ComputeControlPoints(10);
    EXPECT_EQ(curve.m_vecCurve.size(), sampled);
    EXPECT_EQ(curve.m_vecControl.size(), kStep.size() + 3);

    curve.m_vecPicked.clear();
    // Three control points beyond the picks, as with kStep, put the limit at 199 for the 202
    // expected here, so the 200 picks above were one too many.
    for (int i = 0; i < CKrvCtrlCurve::kMaxPickedPoints; ++i) {
        curve.m_vecPicked.emplace_back(i * 4.0, (i % 2) * 4.0, 0.0);
    }
    curve.ComputeControlPoints(10);
    EXPECT_EQ(curve.m_vecControl.size(), 202u);
    EXPECT_TRUE(Near(curve.m_vecCurve.back(), curve.m_vecPicked.back()));
}

TEST(KrvCtrlCurve, HitTestSelectsInsertsOrReportsTheCurve) {
    struct Case {
        CPoint3D edit;
        bool insert;
        int result;
        int selected;
        std::size_t picked;
    };
    const Case cases[] = {
        {CPoint3D(20.5, 0, 0), false, 1, 1, 4},   // a picked point within the tolerance
        {CPoint3D(21, 0, 0), false, -1, -1, 4},   // exactly the tolerance from a picked point: the
                                                  // strict point test misses, the curve test hits
        {CPoint3D(20, 10, 0), true, 1, 2, 5},     // on the second span: inserted before point 2
        {CPoint3D(20, 10, 0), false, -1, -1, 4},  // on the curve without insert
        {CPoint3D(100, 100, 0), true, 0, 7, 4},   // far away: the selection stays
    };
    for (const Case& c : cases) {
        // An insert changes the picks, so every case starts from a new curve.
        CKrvCtrlCurve curve = MakeCurve(kStep);
        // 7 is no valid index among four picks. A 7 afterwards shows that the selection was left
        // alone, while -1 shows that it was reset.
        curve.m_nSelected = 7;
        curve.m_ptEdit = c.edit;
        EXPECT_EQ(curve.HitTest(1.0, c.insert), c.result) << c.edit.m_dX << " " << c.edit.m_dY;
        EXPECT_EQ(curve.m_nSelected, c.selected);
        EXPECT_EQ(curve.m_vecPicked.size(), c.picked);
    }
    CKrvCtrlCurve single;
    single.m_vecPicked = {CPoint3D(0, 0, 0)};
    EXPECT_EQ(single.HitTest(5, true), 0);
}

TEST(KrvCtrlCurve, EditsOfAClosedCurveKeepBothEndsTogether) {
    CKrvCtrlCurve curve =
        MakeCurve({CPoint3D(0, 0, 0), CPoint3D(20, 0, 0), CPoint3D(20, 20, 0), CPoint3D(0, 0, 0)});
    EXPECT_TRUE(curve.CheckClosed());
    // Index 3 is the repeat of the first pick. Moving it has to carry index 0 along, or the curve
    // would open.
    curve.m_nSelected = 3;
    curve.m_ptEdit = CPoint3D(-5, -5, 0);
    EXPECT_TRUE(curve.MoveSelectedPoint());
    EXPECT_EQ(curve.m_vecPicked.front().m_dX, -5);
    EXPECT_EQ(curve.m_vecPicked.back().m_dY, -5);

    // Deleting one end of the closed curve removes its twin too: four picks become (20, 0) and
    // (20, 20), and the closed flag drops.
    curve.m_nSelected = 0;
    EXPECT_TRUE(curve.DeleteSelectedPoint());
    ASSERT_EQ(curve.m_vecPicked.size(), 2u);
    EXPECT_EQ(curve.m_vecPicked.front().m_dX, 20);
    EXPECT_EQ(curve.m_bClosed, 0);

    // Index 2 equals the number of picks left, so it lies one past the end and both edits refuse
    // it.
    curve.m_nSelected = 2;
    EXPECT_FALSE(curve.MoveSelectedPoint());
    EXPECT_FALSE(curve.DeleteSelectedPoint());
    curve.m_nSelected = 1;
    EXPECT_TRUE(curve.DeleteSelectedPoint());
    EXPECT_EQ(curve.m_vecPicked.size(), 1u);
}

TEST(KrvCtrlCurve, TranslateAppendAndAxisCrossings) {
    CKrvCtrlCurve curve = MakeCurve(kStep);
    // The samples shift without a new computation: (0, 0) becomes (5, -5) and (40, 20) becomes
    // (45, 15).
    curve.Translate(5, -5);
    EXPECT_TRUE(Near(curve.m_vecCurve.front(), CPoint3D(5, -5, 0)));
    EXPECT_TRUE(Near(curve.m_vecCurve.back(), CPoint3D(45, 15, 0)));

    CKrvCtrlCurve target;
    curve.AppendPointsTo(&target);
    curve.AppendPointsTo(nullptr);
    EXPECT_EQ(target.m_vecCurve.size(), curve.m_vecCurve.size());
    EXPECT_EQ(target.m_vecControl.size(), curve.m_vecControl.size());
    EXPECT_EQ(target.m_vecPicked.size(), curve.m_vecPicked.size());

    // The line y = 5 meets the rising middle span once; the crossing lies on the line.
    const std::vector<CPoint3D> crossings = curve.FindAxisCrossings(5, false);
    // After the shift the middle span rises near x = 25 from y = -5 to y = 15, so y = 5 is halfway
    // up it.
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_EQ(crossings[0].m_dY, 5);
    EXPECT_NEAR(crossings[0].m_dX, 25, 1.5);
    EXPECT_TRUE(CKrvCtrlCurve().FindAxisCrossings(0, true).empty());
}

}  // namespace
