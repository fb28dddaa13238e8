// The hand-drawn Bezier chain and the Bezier smoothing of a polyline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/polyline/Polyline.h"
#include "tests/geometry/PolylineTestHelpers.h"

using polyline_test::Make;
using polyline_test::Points;
using polyline_test::XY;

namespace {

// Appends a segment from (x0, y0) to (x1, y1) with handles at the thirds of the chord.
void AddStraight(CKrvBezierCurves& chain, double x0, double y0, double x1, double y1) {
    chain.BeginBezier();
    chain.SetStartPoints(true, x0, y0);
    chain.SetEndPoints(true, x0 + (x1 - x0) / 3, y0 + (y1 - y0) / 3);
    chain.SetStartPoints(false, x1, y1);
    chain.SetEndPoints(false, x0 + 2 * (x1 - x0) / 3, y0 + 2 * (y1 - y0) / 3);
    chain.EndBezier();
}

// An open chain (0,0) -> (10,0) -> (20,0) -> (30,0).
std::unique_ptr<CKrvBezierCurves> ThreeSegments() {
    auto chain = std::make_unique<CKrvBezierCurves>();
    for (int i = 0; i < 3; ++i) {
        AddStraight(*chain, 10 * i, 0, 10 * (i + 1), 0);
    }
    return chain;
}

TEST(KrvBezierCurvesTest, NewChainIsEmptyAndNotDrawable) {
    CKrvBezierCurves chain;
    EXPECT_TRUE(chain.m_vecBeziers.empty());
    EXPECT_TRUE(chain.m_vecPoints.empty());
    EXPECT_EQ(chain.m_pCurBezier, nullptr);
    EXPECT_EQ(chain.m_pLastBezier, nullptr);
    EXPECT_EQ(chain.m_nSelIndex, -1);
    EXPECT_EQ(chain.GetSelectedIndex(), -1);
    EXPECT_FALSE(chain.m_bDrawable);
    EXPECT_EQ(chain.m_bClosed, 0);
    EXPECT_FALSE(chain.m_bClosedSet);
    // Nothing happens without a current segment.
    chain.EndBezier();
    chain.SetStartPoints(true, 1, 1);
    chain.SetHandle(false, 1, 1);
    EXPECT_EQ(chain.m_pLastBezier, nullptr);
    EXPECT_TRUE(chain.m_vecPoints.empty());
}

TEST(KrvBezierCurvesTest, DrawingASegmentSetsItsPointsAndSamplesIt) {
    CKrvBezierCurves chain;
    chain.BeginBezier();
    ASSERT_NE(chain.m_pCurBezier, nullptr);
    CBezier* segment = chain.m_pCurBezier;
    chain.SetStartPoints(true, 0, 0);
    EXPECT_EQ(segment->m_nDragPoint, 0);
    chain.SetEndPoints(true, 0, 5);
    EXPECT_EQ(segment->m_nDragPoint, 1);
    chain.SetStartPoints(false, 10, 0);
    EXPECT_EQ(segment->m_nDragPoint, 2);
    chain.SetEndPoints(false, 10, 5);
    EXPECT_EQ(segment->m_nDragPoint, 3);
    chain.SetHandle(false, 12, 3);  // mirrored through the end point
    EXPECT_DOUBLE_EQ(segment->m_ptHandle[1].m_dX, 8);
    EXPECT_DOUBLE_EQ(segment->m_ptHandle[1].m_dY, -3);
    chain.SetHandle(true, 1, 4);
    EXPECT_DOUBLE_EQ(segment->m_ptHandle[0].m_dY, 4);
    chain.EndBezier();
    EXPECT_EQ(chain.m_pLastBezier, segment);
    EXPECT_EQ(chain.m_pCurBezier, nullptr);
    EXPECT_EQ(chain.m_vecPoints.size(), 20u);  // chord 10 / step 0.5

    // A segment whose ends coincide is sampled with two points.
    chain.BeginBezier();
    chain.SetStartPoints(true, 3, 3);
    chain.SetStartPoints(false, 3, 3);
    chain.EndBezier();
    EXPECT_EQ(chain.m_vecPoints.size(), 22u);
}

TEST(KrvBezierCurvesTest, ResampleSkipsHiddenSegments) {
    auto chain = ThreeSegments();
    chain->m_vecBeziers[1]->m_bHidden = true;
    chain->Resample(1.0);
    EXPECT_EQ(chain->m_vecPoints.size(), 20u);
    chain->Translate(5, 1);
    EXPECT_DOUBLE_EQ(chain->m_vecBeziers[0]->m_ptAnchor[0].m_dX, 5);
    EXPECT_EQ(chain->m_vecPoints.size(), 40u);  // step 0.5 after a move
    EXPECT_NEAR(chain->m_vecPoints.front().m_dY, 1, 1e-6);
}

TEST(KrvBezierCurvesTest, HitTestPicksAnchorsThenHandlesThenTheCurve) {
    auto chain = ThreeSegments();
    chain->m_ptEdit = CPoint3D(30.5, 0, 0);
    EXPECT_EQ(chain->HitTest(1.0, false), 1);
    EXPECT_EQ(chain->m_nSelIndex, 3);  // the end of the last segment
    chain->m_ptEdit = CPoint3D(10, 1, 0);
    EXPECT_EQ(chain->HitTest(1.0, false), 0);  // exactly at the tolerance: no hit
    EXPECT_EQ(chain->HitTest(1.01, false), 1);
    EXPECT_EQ(chain->m_nSelIndex, 1);

    chain->m_pHandleBezier[1] = chain->m_vecBeziers[1];
    chain->m_ptEdit = CPoint3D(16.8, 0.2, 0);  // near the end handle (16.67, 0)
    EXPECT_EQ(chain->HitTest(0.5, false), 2);
    EXPECT_EQ(chain->m_nSelIndex, 1);
    EXPECT_EQ(chain->m_nHandleIndex, 1);
    chain->m_pHandleBezier[1] = nullptr;

    chain->m_ptEdit = CPoint3D(25, 0.1, 0);
    EXPECT_EQ(chain->HitTest(0.3, false), -1);
    EXPECT_EQ(chain->m_nSelIndex, -1);
    EXPECT_EQ(chain->HitTest(0.3, true), 3);
    EXPECT_EQ(chain->m_vecBeziers.size(), 4u);
    EXPECT_EQ(chain->m_nSelIndex, 3);
    EXPECT_EQ(chain->GetSelectedIndex(), 4);
    EXPECT_EQ(chain->m_bComplete, 1);

    // While the window drags nothing is picked, not even an anchor under the cursor.
    chain->SetSelectedIndex(2);
    chain->m_ptEdit = CPoint3D(0, 0, 0);
    EXPECT_EQ(chain->HitTest(1.0, true), 0);
}

TEST(KrvBezierCurvesTest, InsertPointOnAStraightSegmentKeepsTheHandlesOnTheLine) {
    CKrvBezierCurves chain;
    AddStraight(chain, 0, 0, 30, 0);
    chain.InsertPoint(0, CPoint3D(15, 0, 0), 0.5f);
    ASSERT_EQ(chain.m_vecBeziers.size(), 2u);
    for (const CBezier* segment : chain.m_vecBeziers) {
        for (const CPoint3D& h : segment->m_ptHandle) {
            EXPECT_NEAR(h.m_dY, 0, 1e-12);
        }
    }
    EXPECT_NEAR(chain.m_vecBeziers[0]->m_ptHandle[0].m_dX, 5, 1e-9);
    EXPECT_NEAR(chain.m_vecBeziers[0]->m_ptHandle[1].m_dX, 10, 1e-9);
    EXPECT_NEAR(chain.m_vecBeziers[1]->m_ptHandle[0].m_dX, 20, 1e-9);
    EXPECT_NEAR(chain.m_vecBeziers[1]->m_ptHandle[1].m_dX, 25, 1e-9);
    EXPECT_DOUBLE_EQ(chain.m_vecBeziers[0]->m_ptAnchor[1].m_dX, 15);
    EXPECT_DOUBLE_EQ(chain.m_vecBeziers[1]->m_ptAnchor[1].m_dX, 30);
    EXPECT_EQ(chain.m_pHandleBezier[0], chain.m_vecBeziers[0]);
    EXPECT_EQ(chain.m_pHandleBezier[1], chain.m_vecBeziers[1]);
}

TEST(KrvBezierCurvesTest, DeletePointMergesTheSegmentsAroundTheAnchor) {
    {
        // The last anchor of an open chain: two segments ending where the second one ended.
        auto chain = ThreeSegments();
        chain->DeletePoint(3);
        ASSERT_EQ(chain->m_vecBeziers.size(), 2u);
        EXPECT_DOUBLE_EQ(chain->m_vecBeziers[1]->m_ptAnchor[1].m_dX, 20);
        EXPECT_EQ(chain->m_pLastBezier, nullptr);  // it was the deleted one
        EXPECT_EQ(chain->GetSelectedIndex(), -1);
        EXPECT_EQ(chain->m_bComplete, 1);
    }
    {
        auto chain = ThreeSegments();
        chain->DeletePoint(1);
        ASSERT_EQ(chain->m_vecBeziers.size(), 2u);
        EXPECT_DOUBLE_EQ(chain->m_vecBeziers[0]->m_ptAnchor[1].m_dX, 20);
        chain->DeletePoint(0);
        ASSERT_EQ(chain->m_vecBeziers.size(), 1u);
        EXPECT_DOUBLE_EQ(chain->m_vecBeziers[0]->m_ptAnchor[0].m_dX, 20);
        chain->DeletePoint(0);  // one segment left: nothing more goes
        EXPECT_EQ(chain->m_vecBeziers.size(), 1u);
    }
    {
        // Anchor 0 of a closed chain: the closure moves onto the former second anchor.
        CKrvBezierCurves chain;
        AddStraight(chain, 0, 0, 10, 0);
        AddStraight(chain, 10, 0, 10, 10);
        AddStraight(chain, 10, 10, 0, 0);
        chain.m_bClosed = 1;
        chain.DeletePoint(0);
        ASSERT_EQ(chain.m_vecBeziers.size(), 2u);
        EXPECT_DOUBLE_EQ(chain.m_vecBeziers.back()->m_ptAnchor[1].m_dX, 10);
        EXPECT_DOUBLE_EQ(chain.m_vecBeziers.back()->m_ptAnchor[1].m_dY, 0);
        EXPECT_DOUBLE_EQ(chain.m_vecBeziers.front()->m_ptAnchor[0].m_dX, 10);
    }
}

TEST(KrvBezierCurvesTest, CopiesAndForgetsSegments) {
    auto chain = ThreeSegments();
    CKrvBezierCurves copy;
    chain->CopySegmentsTo(&copy);
    chain->CopySegmentsTo(nullptr);
    ASSERT_EQ(copy.m_vecBeziers.size(), 3u);
    EXPECT_NE(copy.m_vecBeziers[0], chain->m_vecBeziers[0]);
    EXPECT_DOUBLE_EQ(copy.m_vecBeziers[2]->m_ptHandle[1].m_dX, chain->m_vecBeziers[2]->m_ptHandle[1].m_dX);
    chain->BeginBezier();
    chain->ResetDrawing();
    EXPECT_EQ(chain->m_pCurBezier, nullptr);
    EXPECT_EQ(chain->m_pLastBezier, nullptr);
    EXPECT_EQ(chain->m_vecBeziers.size(), 4u);
}

TEST(PolylineBezierTest, RightAngleBelowTheLimitKeepsItsCorner) {
    auto p = Make({{0, 0}, {20, 0}, {20, 20}});
    p->SmoothByBezier(100, 1000);
    const auto pts = Points(*p);
    ASSERT_FALSE(pts.empty());
    EXPECT_NE(std::find(pts.begin(), pts.end(), XY(20, 0)), pts.end());
    for (const auto& [x, y] : pts) {
        // Straight handles: every sample lies on one of the two edges.
        EXPECT_TRUE(std::fabs(y) < 1e-4 || std::fabs(x - 20) < 1e-4) << x << " " << y;
    }
    EXPECT_EQ(pts.size(), 8u);  // 4 samples per edge of 20, joints twice
}

TEST(PolylineBezierTest, SmoothedCornerIsRounded) {
    auto p = Make({{0, 0}, {20, 0}, {20, 20}});
    p->SmoothByBezier(0, 1000);
    for (INT_PTR i = 0; i < p->m_pts.GetSize(); ++i) {
        EXPECT_DOUBLE_EQ(p->m_pts[i]->m_dZ, 0.0);
    }
    const auto pts = Points(*p);
    // The samples off both edges are those of the rounded corner; the curve still passes the
    // vertex, and the ends stay.
    const bool offEdges = std::any_of(pts.begin(), pts.end(), [](const XY& q) {
        return std::fabs(q.second) > 0.1 && std::fabs(q.first - 20) > 0.1;
    });
    EXPECT_TRUE(offEdges);
    EXPECT_EQ(pts.front(), XY(0, 0));
    EXPECT_NEAR(pts.back().first, 20, 1e-5);
    EXPECT_NEAR(pts.back().second, 20, 1e-5);

    // A long edge beyond the length limit keeps its end of the handle straight.
    auto q = Make({{0, 0}, {20, 0}, {20, 20}});
    q->SmoothByBezier(0, 10);
    for (const auto& [x, y] : Points(*q)) {
        EXPECT_TRUE(std::fabs(y) < 1e-4 || std::fabs(x - 20) < 1e-4);
    }
}

TEST(PolylineBezierTest, ClosedPolylineStaysClosedAndShortEdgesGiveTheirEnds) {
    auto p = Make({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, true);
    p->SmoothByBezier(0, 1000);
    const auto pts = Points(*p);
    EXPECT_NEAR(pts.front().first, pts.back().first, 1e-5);
    EXPECT_NEAR(pts.front().second, pts.back().second, 1e-5);
    EXPECT_EQ(pts.size(), 4u * 6u);

    auto tiny = Make({{0, 0}, {3, 0}, {3, 3}});
    tiny->SmoothByBezier(0, 1000);
    EXPECT_EQ(tiny->GetCount(), 4);  // two edges shorter than 10: their ends only

    auto two = Make({{0, 0}, {3, 0}});
    two->SmoothByBezier(0, 1000);
    EXPECT_EQ(two->GetCount(), 2);
}

}  // namespace
