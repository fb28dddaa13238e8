// The first job steps of a run: the per-head curve lists, the removals, the punch holes attached to
// outlines, the job rectangle against the table and the frame trace on the simulated card.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine/card/CardJob.h"
#include "tests/machine/CardJobSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using job_test::JobDocument;
using job_test::MakeCircle;
using job_test::MakeCurve;
using job_test::MakeSquare;

// The lists hold plain pointers to the document's curves, so list entries can be compared with
// what doc.Add returned. The last argument of MakeSquare is the layer: 0 to 2 stand for heads 1 to
// 3, 3 is a mark, and -1 is cut by no head.
class JobCurves : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        for (int head = 0; head < 4; ++head)
            card.m_Para.m_bActive[head] = true;
        card.m_Para.m_iCurrentTool[1] = 0;
        card.m_Para.m_iCurrentTool[2] = 0;
        card.m_pDoc = &doc;
    }
    // doc is a member of this class and is destroyed before the base fixture, so the card lets go
    // of it here first; otherwise it would hold a pointer to a dead document.
    void TearDown() override {
        card.m_pDoc = nullptr;
        MotionFixture::TearDown();
    }

    std::vector<CCompoundCurve*>& List(int k) { return card.m_arrJobCurves[k]; }

    JobDocument doc;
};

TEST_F(JobCurves, AnEmptyCurveGroupShowsAndLogsText665AndNothingIsCut) {
    EXPECT_FALSE(card.CheckJobHasCurves());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(665));
    EXPECT_EQ(boxes[0].flags & MB_SYSTEMMODAL, static_cast<unsigned>(MB_SYSTEMMODAL));
    EXPECT_EQ(LogCount("error - " + Text(665)), 1);
    EXPECT_FALSE(card.CollectJobCurves(true));
    EXPECT_TRUE(Fifo0Segments().empty());
}

TEST_F(JobCurves, WithoutADocumentOrACurveGroupThereIsNoJobAndNoMessage) {
    doc.hasGroup = false;
    EXPECT_FALSE(card.CheckJobHasCurves());
    card.m_pDoc = nullptr;
    EXPECT_FALSE(card.CheckJobHasCurves());
    EXPECT_FALSE(card.CollectJobCurves(true));
    EXPECT_TRUE(boxes.empty());
}

// There is one curve for each reason to skip: hidden, state 3, m_iAuxB 2, no geometry, a head that
// is switched off, and layer -1. A filter that stops working shows up as an extra list entry.
TEST_F(JobCurves, CurvesThatMustNotBeCutAreLeftOut) {
    CCompoundCurve* kept = doc.Add(MakeSquare(10, 10, 10, 0));
    doc.Add(MakeSquare(30, 10, 10, 0))->m_bHidden = 1;
    doc.Add(MakeSquare(50, 10, 10, 0))->Job().m_iState = 3;
    doc.Add(MakeSquare(70, 10, 10, 0))->m_iAuxB = 2;
    doc.Add(std::make_unique<CCompoundCurve>())->m_nLayer = 0;
    doc.Add(MakeSquare(90, 10, 10, 1));
    doc.Add(MakeSquare(110, 10, 10, -1));
    card.m_Para.m_bActive[1] = false;
    ASSERT_TRUE(card.CheckJobHasCurves());
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_EQ(List(0), (std::vector<CCompoundCurve*>{kept}));
    for (int k = 1; k < CNewMotionCard::kJobListCount; ++k)
        EXPECT_TRUE(List(k).empty()) << k;
}

TEST_F(JobCurves, WithOnlyIneligibleCurvesTheCollectionFailsWithoutAMessage) {
    doc.Add(MakeSquare(10, 10, 10, 0))->m_bHidden = 1;
    doc.Add(MakeSquare(30, 10, 10, -1));
    EXPECT_FALSE(card.CollectJobCurves(true));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(JobCurves, OutlineFollowersAreLeftOutOnlyWhenOnlyContoursAreCut) {
    CCompoundCurve* outline = doc.Add(MakeSquare(10, 10, 50, 0));
    CCompoundCurve* follower = doc.Add(MakeSquare(20, 20, 10, 0));
    follower->Job().m_pOutline = outline;
    card.m_Para.m_bOnlyCutOutContour = 1;
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_EQ(List(0), (std::vector<CCompoundCurve*>{outline}));
    card.m_Para.m_bOnlyCutOutContour = 0;
    for (auto& list : card.m_arrJobCurves)
        list.clear();
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_EQ(List(0).size(), 2u);
}

struct MarkCase {
    int tools[3];
    int machineType;
    int expectedList;  // -1: the mark is only a mark
};

class MarkCutting : public JobCurves, public ::testing::WithParamInterface<MarkCase> {};

// The first head with a suitable tool wins. For tools {7, 5, 0} head 1 cannot cut the mark and
// head 2 can, so the mark stands in lists 3 and 1, and its m_dCutterValue becomes 11 + 1 = 12.
TEST_P(MarkCutting, AMarkGoesToList3AndWithTheFlagToTheFirstHeadThatCanCutIt) {
    const MarkCase& c = GetParam();
    for (int head = 0; head < 3; ++head)
        card.m_Para.m_iCurrentTool[head] = c.tools[head];
    card.m_Para.m_iMachineType = c.machineType;
    card.m_Para.m_dMaterialThickness = 2.5;
    for (int head = 0; head < 3; ++head)
        card.m_Para.m_dCuttingSpeedX[head] = 11.0 + head;
    card.m_bCutMarks = 1;
    card.m_iMarkContour = 1;
    CCompoundCurve* mark = doc.Add(MakeCircle(50, 50, 3, 3));
    // A starting value that shows whether the curve was touched: it turns to 0 when a head takes
    // the mark and stays 7 when none does.
    mark->m_dSpeed3 = 7.0;
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_EQ(List(3), (std::vector<CCompoundCurve*>{mark}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(List(k).size(), k == c.expectedList ? 1u : 0u) << k;
    // Handing a mark to a head rewrites the curve itself: m_dSpeed1 and m_dSpeed2 take the
    // material thickness, m_dSpeed3 goes to 0 and the mark counts as an inner contour.
    if (c.expectedList >= 0) {
        EXPECT_DOUBLE_EQ(mark->m_dSpeed1, 2.5);
        EXPECT_DOUBLE_EQ(mark->m_dSpeed2, 2.5);
        EXPECT_DOUBLE_EQ(mark->m_dSpeed3, 0.0);
        EXPECT_DOUBLE_EQ(mark->m_dCutterValue, 11.0 + c.expectedList);
        EXPECT_EQ(mark->Job().m_bInnerContour, 1);
    } else {
        EXPECT_DOUBLE_EQ(mark->m_dSpeed3, 7.0);
    }
}

INSTANTIATE_TEST_SUITE_P(MarkHeads, MarkCutting,
                         ::testing::Values(MarkCase{{2, 0, 0}, 0, 0},   // "EOT" on head 1
                                           MarkCase{{0, 5, 0}, 0, 0},   // "CUT" on head 1
                                           MarkCase{{7, 5, 0}, 0, 1},   // "POT" on head 2
                                           MarkCase{{7, 7, 2}, 2, 2},   // head 3 on machine type 2
                                           MarkCase{{7, 7, 2}, 0, -1},  // head 3 otherwise not
                                           MarkCase{{7, 11, 12}, 2, -1}));

TEST_F(JobCurves, AMarkWithoutTheFlagOrAnInactiveMarkHeadIsNotCut) {
    CCompoundCurve* mark = doc.Add(MakeCircle(50, 50, 3, 3));
    doc.Add(MakeSquare(10, 10, 5, 0));
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_EQ(List(3), (std::vector<CCompoundCurve*>{mark}));
    EXPECT_EQ(List(0).size(), 1u);
    for (auto& list : card.m_arrJobCurves)
        list.clear();
    card.m_Para.m_bActive[3] = false;
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_TRUE(List(3).empty());
}

// The beam value moves a curve of head 2 from list 1 to list 5, but only while m_bK52080 is set.
TEST_F(JobCurves, OnADualBeamMachineHead2CurvesOfBeam1GoToList5) {
    card.m_Para.m_bK52080 = 1;
    CCompoundCurve* first = doc.Add(MakeSquare(10, 10, 5, 1));
    CCompoundCurve* second = doc.Add(MakeSquare(30, 10, 5, 1));
    second->Job().m_iBeam = 1;
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_EQ(List(1), (std::vector<CCompoundCurve*>{first}));
    EXPECT_EQ(List(5), (std::vector<CCompoundCurve*>{second}));
    for (auto& list : card.m_arrJobCurves)
        list.clear();
    // The job dispatcher's collection leaves head 2 out on such machines.
    ASSERT_TRUE(card.CollectJobCurves(false));
    // The answer above is true although neither curve went into the two lists of head 2, so true
    // does not prove that these lists hold work.
    EXPECT_TRUE(List(1).empty());
    EXPECT_TRUE(List(5).empty());
    // Without dual beam the beam value does not count.
    card.m_Para.m_bK52080 = 0;
    ASSERT_TRUE(card.CollectJobCurves(false));
    EXPECT_EQ(List(1).size(), 2u);
}

// Of equal curves the last one in the list survives, and the order of the rest is kept: three
// copies and one other square become {last, other}. Code that remembers the first copy would look
// for a curve no longer listed.
TEST_F(JobCurves, ThreeEqualCopiesOfOneCurveLeaveOne) {
    doc.Add(MakeSquare(10, 10, 20, 0));
    doc.Add(MakeSquare(10, 10, 20, 0));
    CCompoundCurve* last = doc.Add(MakeSquare(10, 10, 20, 0));
    CCompoundCurve* other = doc.Add(MakeSquare(50, 10, 20, 0));
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_TRUE(card.RemoveDuplicateCurves());
    EXPECT_EQ(List(0), (std::vector<CCompoundCurve*>{last, other}));
}

// The circle is a mark and stands only in list 3, which does not count as a cutting list, so the
// answer is false even though something was collected.
TEST_F(JobCurves, DuplicateRemovalAnswersFalseWhenNoCuttingListHoldsCurves) {
    doc.Add(MakeCircle(50, 50, 3, 3));
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_FALSE(card.RemoveDuplicateCurves());
}

// The outlines cover x 0 to 100 and 50 to 150. The hole at x 75 lies in both and goes to the
// first; the one at 120 lies only in the second and, being of beam 1, goes to m_aPunchDots[1]; the
// one at 300 lies in neither and stays in list 1 for head 2.
TEST_F(JobCurves, APunchHoleInsideTwoOverlappingOutlinesGoesToTheFirstAndLeavesItsList) {
    card.m_Para.m_bK52080 = 1;
    card.m_bAttachPunchHoles = 1;
    card.m_Para.m_iCurrentTool[0] = 5;   // "POT"
    card.m_Para.m_iCurrentTool[1] = 10;  // "PUNCH"
    CCompoundCurve* first = doc.Add(MakeSquare(0, 0, 100, 0));
    CCompoundCurve* second = doc.Add(MakeSquare(50, 0, 100, 0));
    CCompoundCurve* hole = doc.Add(MakeCircle(75, 50, 2, 1));
    CCompoundCurve* outside = doc.Add(MakeCircle(300, 50, 2, 1));
    CCompoundCurve* secondBeam = doc.Add(MakeCircle(120, 50, 2, 1));
    secondBeam->Job().m_iBeam = 1;
    first->RunLists().m_aPunchDots[0].Add(new CDot(1, 1, 0));
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_TRUE(card.AttachPunchHoles());
    // The old hole points were emptied; the hole's box centre is the new point.
    ASSERT_EQ(first->RunLists().m_aPunchDots[0].GetSize(), 1);
    EXPECT_NEAR(first->RunLists().m_aPunchDots[0][0]->m_dX, 75.0, 1e-9);
    EXPECT_NEAR(first->RunLists().m_aPunchDots[0][0]->m_dY, 50.0, 1e-9);
    EXPECT_EQ(second->RunLists().m_aPunchDots[0].GetSize(), 0);
    ASSERT_EQ(second->RunLists().m_aPunchDots[1].GetSize(), 1);
    EXPECT_NEAR(second->RunLists().m_aPunchDots[1][0]->m_dX, 120.0, 1e-9);
    EXPECT_EQ(List(1), (std::vector<CCompoundCurve*>{outside}));
    EXPECT_TRUE(List(5).empty());
    EXPECT_EQ(std::count(List(0).begin(), List(0).end(), hole), 0);
}

// Attaching needs both the flag and m_bK52080; each half of the test leaves one of them out. True
// is also the answer when nothing is attached, so list 1 has to show that the hole stayed.
TEST_F(JobCurves, PunchHolesStayWithoutTheAttachFlagOrOnASingleBeamMachine) {
    card.m_Para.m_iCurrentTool[0] = 5;
    card.m_Para.m_iCurrentTool[1] = 10;
    doc.Add(MakeSquare(0, 0, 100, 0));
    doc.Add(MakeCircle(50, 50, 2, 1));
    card.m_bAttachPunchHoles = 1;
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_TRUE(card.AttachPunchHoles());
    EXPECT_EQ(List(1).size(), 1u);
    card.m_Para.m_bK52080 = 1;
    card.m_bAttachPunchHoles = 0;
    EXPECT_TRUE(card.AttachPunchHoles());
    EXPECT_EQ(List(1).size(), 1u);
}

// The table reaches to x 2500. The square from 2480 ends at 2500 and stays, the one from 2490 ends
// at 2510 and goes, and so does the one that starts at -1. The first call, without the flag,
// leaves all four.
TEST_F(JobCurves, CurvesOutsideTheTableAreDroppedOnlyWithTheFlag) {
    CCompoundCurve* inside = doc.Add(MakeSquare(10, 10, 20, 0));
    CCompoundCurve* edge = doc.Add(MakeSquare(2480, 10, 20, 0));
    doc.Add(MakeSquare(2490, 10, 20, 0));
    doc.Add(MakeSquare(-1, 10, 20, 0));
    ASSERT_TRUE(card.CollectJobCurves(true));
    EXPECT_TRUE(card.RemoveCurvesOutOfBounds());
    EXPECT_EQ(List(0).size(), 4u);
    card.m_Para.m_bNotCutOutofBound = 1;
    EXPECT_TRUE(card.RemoveCurvesOutOfBounds());
    EXPECT_EQ(List(0), (std::vector<CCompoundCurve*>{inside, edge}));
}

// The job rectangle of one square from (x0, y0) to (x1, y1).
class JobExtents : public JobCurves {
protected:
    void AddJob(double x0, double y0, double x1, double y1) {
        doc.Add(MakeCurve({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, 0));
    }
};

TEST_F(JobExtents, AJobReachingTheTableSizeExactlyIsValid) {
    AddJob(0.0, 0.0, 2500.0, 1600.0);
    bool traced = true;
    ASSERT_TRUE(card.ComputeJobExtents(traced));
    EXPECT_FALSE(traced);
    EXPECT_DOUBLE_EQ(card.m_JobBox.m_dMaxX, 2500.0);
    EXPECT_TRUE(card.CheckJobExtents());
    EXPECT_TRUE(boxes.empty());
}

// Computing the rectangle succeeds even when it leaves the table; the refusal comes from
// CheckJobExtents. A thousandth of a millimetre is enough, which is also the last decimal the
// message prints.
TEST_F(JobExtents, AJobStartingBelowZeroIsRefusedWithItsBoundsAndText664) {
    AddJob(-0.001, 5.0, 100.0, 200.0);
    bool traced = true;
    ASSERT_TRUE(card.ComputeJobExtents(traced));
    EXPECT_FALSE(card.CheckJobExtents());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "x_min:-0.001;\r\nx_max:100.000;\r\ny_min:5.000;\r\ny_max:200.000;\r\n" + Text(664));
    EXPECT_EQ(boxes[0].flags & MB_SYSTEMMODAL, static_cast<unsigned>(MB_SYSTEMMODAL));
    EXPECT_EQ(LogCount("error - " + Text(664)), 1);
}

// The two rectangles span x 10 to 110 and 200 to 250, y 20 to 70 and 5 to 30, which gives 10 to
// 250 by 5 to 70. The three squares at 1000 would stretch it to 1010 if one were counted. The gap
// becomes 250 - 10 = 240.
TEST_F(JobExtents, TheRectangleCoversTheCurvesOfThePageAndWithTheFlagTheGapBecomesItsWidth) {
    AddJob(10.0, 20.0, 110.0, 70.0);
    AddJob(200.0, 5.0, 250.0, 30.0);
    doc.Add(MakeSquare(1000, 1000, 10, 0))->m_iAuxB = 2;
    doc.Add(MakeSquare(1000, 1000, 10, 0))->m_bHidden = 1;
    doc.Add(MakeSquare(1000, 1000, 10, 3));
    card.m_Para.m_bSetGapDistance = 1;
    bool traced = false;
    ASSERT_TRUE(card.ComputeJobExtents(traced));
    EXPECT_DOUBLE_EQ(card.m_JobBox.m_dMinX, 10.0);
    EXPECT_DOUBLE_EQ(card.m_JobBox.m_dMaxX, 250.0);
    EXPECT_DOUBLE_EQ(card.m_JobBox.m_dMinY, 5.0);
    EXPECT_DOUBLE_EQ(card.m_JobBox.m_dMaxY, 70.0);
    ASSERT_TRUE(card.CheckJobExtents());
    EXPECT_DOUBLE_EQ(card.m_Para.m_dGapBetweenrepepeatTimes, 240.0);
    // Marks count when they are cut.
    card.m_bCutMarks = 1;
    ASSERT_TRUE(card.ComputeJobExtents(traced));
    EXPECT_DOUBLE_EQ(card.m_JobBox.m_dMaxX, 1010.0);
}

// The trace takes five segments: one to the first corner and four along the sides, back to where
// it began. The request flag is used up, and traced tells the caller that this call did a trace.
TEST_F(JobExtents, AFrameTraceMovesTheReferenceHeadOnceAroundTheJobAndCutsNothing) {
    AddJob(100.0, 50.0, 300.0, 150.0);
    g_bFrameTraceRequest = 1;
    g_bCardRunning[0] = 1;
    bool traced = false;
    ASSERT_TRUE(card.ComputeJobExtents(traced));
    EXPECT_TRUE(traced);
    EXPECT_EQ(g_bFrameTraceRequest.load(), 0);
    const auto segments = Fifo0Segments();
    ASSERT_EQ(segments.size(), 5u);
    // Segment ends are in pulses, so an expected corner is shifted by the offset of head index 4
    // before scaling: the x of the second corner is (300 + dx) * kx. One pulse of difference is
    // left for rounding.
    const double kx = card.m_dAxisPulsePerMm[0];
    const double ky = card.m_dAxisPulsePerMm[1];
    const double dx = card.m_Para.m_dDisToLightX[4];
    const double dy = card.m_Para.m_dDisToLightY[4];
    const double corners[5][2] = {{100, 50}, {300, 50}, {300, 150}, {100, 150}, {100, 50}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(segments[i].end[0], (corners[i][0] + dx) * kx, 1.0) << i;
        EXPECT_NEAR(segments[i].end[1], (corners[i][1] + dy) * ky, 1.0) << i;
    }
    EXPECT_EQ(card.GetCurrentHead(), 4);
}

// With a trace request ComputeJobExtents itself refuses a job outside the table, which it
// otherwise leaves to CheckJobExtents. The refusal uses up the request too, so it does not come
// back at the next call.
TEST_F(JobExtents, AFrameTraceOfAJobOutsideTheTableIsRefusedAndDoesNotMove) {
    AddJob(-10.0, 50.0, 300.0, 150.0);
    g_bFrameTraceRequest = 1;
    bool traced = false;
    EXPECT_FALSE(card.ComputeJobExtents(traced));
    EXPECT_FALSE(traced);
    EXPECT_EQ(g_bFrameTraceRequest.load(), 0);
    EXPECT_TRUE(Fifo0Segments().empty());
    EXPECT_EQ(LogCount("error - " + Text(664)), 1);
}

// Waiting part records put the trace off: the answer is true, traced is false and the request
// keeps its 1, so a later call can still carry it out.
TEST_F(JobExtents, WhilePartRecordsWaitTheRequestStaysAndNothingMoves) {
    AddJob(100.0, 50.0, 300.0, 150.0);
    doc.pendingParts = true;
    g_bFrameTraceRequest = 1;
    bool traced = true;
    EXPECT_TRUE(card.ComputeJobExtents(traced));
    EXPECT_FALSE(traced);
    EXPECT_EQ(g_bFrameTraceRequest.load(), 1);
    EXPECT_TRUE(Fifo0Segments().empty());
}

}  // namespace
