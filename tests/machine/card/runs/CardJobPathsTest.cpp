// The machine path preparation through recording path passes: what each tool type asks of the
// builder and the passes, the ready marks and shared flags, the worker thread, stops and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "machine/GeometrySettingsLink.h"
#include "machine/card/RunFlags.h"
#include "tests/machine/CardJobSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using job_test::JobDocument;
using job_test::MakeCircle;
using job_test::MakeCurve;
using job_test::MakeSquare;
using job_test::RecordingPasses;

// Runs the path preparation with recording passes in place of the real ones. The recorder notes
// the name of each pass in passes and the values of each build request in builds, so a test can
// check which steps a tool type takes and with what values, without real geometry.
class MachinePaths : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        card.m_pDoc = &doc;
        card.m_pPathPasses = &passes;
        // The recorder reads the parameters while the preparation runs. That is how a test sees
        // values that are changed for a list and put back before the call returns.
        passes.params = &card.m_Para;
    }
    void TearDown() override {
        // Both pointers lead to members of this fixture, which are destroyed before the base part,
        // so they are cleared first.
        card.m_pPathPasses = nullptr;
        card.m_pDoc = nullptr;
        MotionFixture::TearDown();
    }

    CCompoundCurve* Add(int list, std::unique_ptr<CCompoundCurve> curve) {
        CCompoundCurve* raw = doc.Add(std::move(curve));
        card.m_arrJobCurves[list].push_back(raw);
        return raw;
    }
    // Lists 0 and 1 belong to the heads of the same index, so the tool set here decides how that
    // list is prepared.
    void SetTool(int head, int tool) { card.m_Para.m_iCurrentTool[head] = tool; }

    JobDocument doc;
    RecordingPasses passes;
};

// Tool 0 is the knife. The square gives five points, its four corners and the return to the first.
// Point 1 is the corner at x = 10 + 20 = 30, and its z is the material thickness of 2.
TEST_F(MachinePaths, AKnifeCurveIsBuiltCorneredAndGetsItsKnifePoints) {
    card.m_Para.m_dMaterialThickness = 2.0;
    CCompoundCurve* curve = Add(0, MakeSquare(10, 10, 20));
    ASSERT_TRUE(card.PrepareMachinePaths());
    // The order matters: the segment pass fills the blocks from the machine points, and the knife
    // pass works from those blocks.
    EXPECT_EQ(passes.passes, (std::vector<std::string>{"corner", "segment", "knife 0"}));
    ASSERT_EQ(curve->Job().m_vecMachinePoints.size(), 5u);
    EXPECT_DOUBLE_EQ(curve->Job().m_vecMachinePoints[1]->GetEndPoint()->m_dX, 30.0);
    EXPECT_DOUBLE_EQ(curve->Job().m_vecMachinePoints[1]->GetEndPoint()->m_dZ, 2.0);
    EXPECT_EQ(curve->Job().m_bPathBuilt, 1);
    // The curve's own mark says that this path can be used. The card's flags tell, in turn, that a
    // first path exists, that all paths are done and that the preparation is over.
    EXPECT_EQ(curve->Job().m_bPathReady.load(), 1);
    EXPECT_EQ(card.m_bFirstPathReady.load(), 1);
    EXPECT_EQ(card.m_bPathsComplete.load(), 1);
    EXPECT_EQ(card.m_bPreparationEnded.load(), 1);
    // Knife curves get no compensation: the offset is only set on a closed polyline, as 0.
    ASSERT_EQ(passes.builds.size(), 1u);
    EXPECT_TRUE(passes.builds[0].offsetSet);
    EXPECT_DOUBLE_EQ(passes.builds[0].offset, 0.0);
}

// A run may start on the first path while the rest is still being prepared. The recorder holds the
// worker after the first curve, so the state in between can be read without a race.
TEST_F(MachinePaths, WithOnePenHeadTheWorkerReadiesTheFirstCurveWhileTheOthersWait) {
    SetTool(0, 11);  // "PEN"
    CCompoundCurve* first = Add(0, MakeSquare(0, 0, 10));
    CCompoundCurve* second = Add(0, MakeSquare(20, 0, 10));
    CCompoundCurve* third = Add(0, MakeSquare(40, 0, 10));
    passes.holdAfterFirst = true;
    int result = -1;
    std::thread worker([&] { result = card.PathPreparationWorker(); });
    // The limit of ten seconds turns a flag that never comes into a failed check instead of a test
    // that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!card.m_bFirstPathReady && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // These checks must not leave the test early: a std::thread destroyed before it is joined ends
    // the whole program. Hence EXPECT and not ASSERT up to the join.
    EXPECT_EQ(card.m_bFirstPathReady.load(), 1);
    EXPECT_EQ(first->Job().m_bPathReady.load(), 1);
    EXPECT_EQ(second->Job().m_bPathReady.load(), 0);
    EXPECT_EQ(card.m_bPathsComplete.load(), 0);
    // The worker is held until this call, so a join placed before it would never return.
    passes.Release();
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(second->Job().m_bPathReady.load(), 1);
    EXPECT_EQ(third->Job().m_bPathReady.load(), 1);
    EXPECT_EQ(card.m_bPathsComplete.load(), 1);
    // Pen paths get the speed pass and no knife points.
    EXPECT_EQ(passes.Count("speed"), 3);
    EXPECT_EQ(passes.Count("knife 0"), 0);
}

// The curve's side and contour settings and the two bleed switches, with the offset the builder
// should receive. A positive offset lies outside the curve, a negative one inside.
struct RouterCase {
    bool closed;
    int side;
    int outer;
    int bleedOn;
    int innerBleedOn;
    bool offsetSet;
    double offset;
};

class RouterOffset : public MachinePaths, public ::testing::WithParamInterface<RouterCase> {};

// The cutter radius is 3. Side 0 gives 3 outwards, side 2 gives -3, and side 1 stays on the path.
// The inner bleed of 0.5 brings -3 to -2.5. With m_bOuter at 0 the other bleed of 1 widens side 0
// from 3 to 4 and moves side 1 from 0 to -1.
TEST_P(RouterOffset, TheBuilderGetsHalfTheDiameterOutwardsOrInwardsAndNoOffsetForAnOpenCurve) {
    const RouterCase& c = GetParam();
    SetTool(0, 7);  // "ROUTER"
    card.m_Para.m_bEnableChuxueValue = c.bleedOn;
    card.m_Para.m_dChuxueValue = 1.0;
    card.m_Para.m_bEnableInnerChuxueValue = c.innerBleedOn;
    card.m_Para.m_dInnerChuxueValue = 0.5;
    auto curve = c.closed ? MakeSquare(10, 10, 50) : MakeCurve({{10, 10}, {60, 10}}, false);
    curve->m_dSpeed4 = 3.0;  // the cutter radius
    curve->m_iPathParam2 = c.side;
    curve->m_bOuter = c.outer;
    CCompoundCurve* raw = Add(0, std::move(curve));
    ASSERT_TRUE(card.PrepareMachinePaths());
    ASSERT_EQ(passes.builds.size(), 1u);
    // For an open curve the offset is not set at all, which differs from a closed curve on the
    // path, where it is set to 0.
    EXPECT_EQ(passes.builds[0].offsetSet, c.offsetSet);
    EXPECT_DOUBLE_EQ(passes.builds[0].offset, c.offset);
    EXPECT_EQ(passes.builds[0].toolType, 7);
    EXPECT_EQ(raw->Job().m_bPathReady.load(), 1);
    EXPECT_EQ(passes.Count("knife 0"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, RouterOffset,
    ::testing::Values(RouterCase{false, 0, 1, 0, 0, false, 0.0}, RouterCase{true, 0, 1, 0, 0, true, 3.0},
                      RouterCase{true, 2, 1, 0, 0, true, -3.0}, RouterCase{true, 2, 1, 0, 1, true, -2.5},
                      RouterCase{true, 1, 1, 0, 0, true, 0.0},  // on the path
                      RouterCase{true, 1, 0, 1, 0, true, -1.0}, RouterCase{true, 0, 0, 1, 0, true, 4.0}));

// The three depths stored in the curve and the two switches the builder should derive from them.
struct DepthCase {
    int tool;
    double total, step, last;
    bool lastDepthOn;
    bool singleDepth;
};

class CurveDepths : public MachinePaths, public ::testing::WithParamInterface<DepthCase> {};

// The router takes the curve's total, pass and last-pass depths in that order; every other tool
// one pass through the material.
TEST_P(CurveDepths, TheBuilderGetsTheCurvesDepthsInOrderOnARouterAndTheMaterialOtherwise) {
    const DepthCase& c = GetParam();
    SetTool(0, c.tool);
    card.m_Para.m_dMaterialThickness = 8.0;
    CCompoundCurve* curve = Add(0, MakeSquare(10, 10, 50));
    // The depths travel in the general fields m_dSpeed1 to m_dSpeed3, so a mix-up of two fields
    // would compile; the unequal values in the cases reveal it.
    curve->m_dSpeed1 = c.total;
    curve->m_dSpeed2 = c.step;
    curve->m_dSpeed3 = c.last;
    ASSERT_TRUE(card.PrepareMachinePaths());
    ASSERT_EQ(passes.builds.size(), 1u);
    const RecordingPasses::Build& build = passes.builds[0];
    const bool router = c.tool == 7;
    EXPECT_DOUBLE_EQ(build.depth, router ? c.total : 8.0);
    EXPECT_DOUBLE_EQ(build.stepDepth, router ? c.step : 8.0);
    EXPECT_DOUBLE_EQ(build.lastDepth, router ? c.last : 0.0);
    EXPECT_EQ(build.lastDepthOn, c.lastDepthOn);
    EXPECT_EQ(build.singleDepth, c.singleDepth);
}

// On the router a step of 5 reaches the total of 5 in a single pass, while a step of 2 does not. A
// last pass of 1 leaves 4 for the passes before it, so the cut is no longer single. A last pass of
// 0.03 is too small to count. One of 5 is the whole depth and so is single again. Tools 11 and 0
// ignore the curve's values.
INSTANTIATE_TEST_SUITE_P(
    Passes, CurveDepths,
    ::testing::Values(DepthCase{7, 5, 5, 0, false, true}, DepthCase{7, 5, 2, 0, false, false},
                      DepthCase{7, 5, 5, 1, true, false}, DepthCase{7, 5, 5, 0.03, false, true},
                      DepthCase{7, 5, 5, 5, true, true}, DepthCase{11, 5, 2, 1, false, true},  // "PEN"
                      DepthCase{0, 5, 2, 1, false, true}));

// With customised parameters the whole list becomes one build request, and its offset of 2 and
// depth of 3 come from the first curve. The empty third curve adds no polyline, so two squares of
// five points give the ten points stored in the first curve.
TEST_F(MachinePaths, ACustomisedRouterGetsOnePathForAllItsCurvesInTheFirstCurve) {
    SetTool(0, 7);
    card.m_Para.m_bRouterParameterCusomized = 1;
    card.m_Para.m_bRecoInoutPrecisely = 1;
    CCompoundCurve* first = Add(0, MakeSquare(0, 0, 100));
    CCompoundCurve* hole = Add(0, MakeSquare(10, 10, 10));
    Add(0, std::make_unique<CCompoundCurve>());
    first->m_dSpeed4 = 2.0;
    first->m_dSpeed1 = 3.0;
    // A state other than 0 is set beforehand, so that the reset can be seen.
    hole->Job().m_iState = 5;
    ASSERT_TRUE(card.PrepareMachinePaths());
    EXPECT_EQ(doc.recognitions, 1);
    // The inside and outside recognition runs once, and the precise setting must turn its quick
    // variant off.
    EXPECT_FALSE(doc.lastQuick);
    ASSERT_EQ(passes.builds.size(), 1u);
    EXPECT_EQ(passes.builds[0].polylines, 2u);
    EXPECT_DOUBLE_EQ(passes.builds[0].offset, 2.0);
    EXPECT_DOUBLE_EQ(passes.builds[0].depth, 3.0);
    EXPECT_EQ(first->Job().m_vecMachinePoints.size(), 10u);
    EXPECT_EQ(first->Job().m_bPathReady.load(), 1);
    // The hole is part of the first curve's path and is never marked ready itself. Code that waits
    // for the marks of all curves in such a list would wait in vain.
    EXPECT_EQ(hole->Job().m_bPathReady.load(), 0);
    EXPECT_EQ(hole->Job().m_iState, 0);
    EXPECT_EQ(passes.Count("speed"), 1);
}

// The recorder cuts each square into two pieces, so the list grows from two curves to four. From
// then on it holds the pieces, and each gets its own knife pass and ready mark.
TEST_F(MachinePaths, WithOvercutsAvoidedAKnifeListIsSplitAndThenHoldsThePieces) {
    card.m_Para.m_bAvoidOverCut = 1;
    Add(0, MakeSquare(0, 0, 10));
    Add(0, MakeSquare(20, 0, 10));
    ASSERT_TRUE(card.PrepareMachinePaths());
    const auto& list = card.m_arrJobCurves[0];
    ASSERT_EQ(list.size(), 4u);
    for (CCompoundCurve* piece : list) {
        EXPECT_EQ(piece->Job().m_bPiece, 1);
        EXPECT_EQ(piece->Job().m_bPathReady.load(), 1);
    }
    // The source curve keeps pointers to the same pieces that stand in the list, not to copies of
    // them.
    EXPECT_EQ(doc.curves[0]->RunLists().m_vecSubCurves[0], list[0]);
    EXPECT_EQ(passes.Count("split"), 2);
    EXPECT_EQ(passes.Count("knife 0"), 4);
    EXPECT_EQ(card.m_bFirstPathReady.load(), 1);
}

// Creasing shares the knife pass but not the splitting, so the list still holds the original curve
// even though overcuts are to be avoided.
TEST_F(MachinePaths, ACreasingListIsNotSplitButStillGetsItsKnifePointsAfterTheLoop) {
    SetTool(0, 6);  // "CREASING"
    card.m_Para.m_bAvoidOverCut = 1;
    CCompoundCurve* curve = Add(0, MakeSquare(0, 0, 10));
    ASSERT_TRUE(card.PrepareMachinePaths());
    EXPECT_EQ(passes.Count("split"), 0);
    EXPECT_EQ(card.m_arrJobCurves[0], (std::vector<CCompoundCurve*>{curve}));
    EXPECT_EQ(passes.Count("knife 0"), 1);
}

// The preparation changes shared parameters for the time of a list. Overcut distances are indexed
// by tool number and not by head, so entry 0 belongs to the knife and entry 7 to the router on
// head 1.
TEST_F(MachinePaths, TheSavedToolValueAndSmoothStartAreBackAfterEachList) {
    card.m_Para.m_bAvoidOverCut = 1;
    card.m_Para.m_bEnableSmoothStart = 1;
    card.m_Para.m_dOverCutDis[0] = 0.7;
    card.m_Para.m_dOverCutDis[7] = 0.9;
    SetTool(1, 7);
    Add(0, MakeSquare(0, 0, 10));
    Add(1, MakeSquare(0, 0, 10, 1));
    ASSERT_TRUE(card.PrepareMachinePaths());
    // During the knife list the smooth start is off, and during the router list it is on again.
    // The overcut distance reads 0 in both, in place of 0.7 and 0.9.
    EXPECT_EQ(passes.smoothStartSeen, (std::vector<int>{0, 1}));
    EXPECT_EQ(passes.overcutSeen, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(card.m_Para.m_bEnableSmoothStart, 1);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dOverCutDis[0], 0.7);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dOverCutDis[7], 0.9);
}

// The stop is requested before the call, so nothing is built. The end flag is raised all the same,
// which lets a waiting thread tell a stopped preparation from one that is still running.
TEST_F(MachinePaths, AStopRequestEndsWithFalseAndThePreparationEndedFlagRaised) {
    Add(0, MakeSquare(0, 0, 10));
    card.m_Para.m_bEnableSmoothStart = 1;
    g_bStopRequest = 1;
    EXPECT_FALSE(card.PrepareMachinePaths());
    EXPECT_EQ(card.m_bPreparationEnded.load(), 1);
    EXPECT_EQ(card.m_bPathsComplete.load(), 0);
    EXPECT_TRUE(passes.builds.empty());
    // The smooth start must have its value back on this early way out too.
    EXPECT_EQ(card.m_Para.m_bEnableSmoothStart, 1);
    // The worker reports the outcome as a number: 0 for a stopped preparation, 1 for a complete
    // one.
    EXPECT_EQ(card.PathPreparationWorker(), 0);
}

// The knife pass fails at the second of three squares. The preparation ends there, so the third is
// never marked ready, and the end flag goes up without the complete flag.
TEST_F(MachinePaths, AFailedKnifePassEndsWithFalse) {
    Add(0, MakeSquare(0, 0, 10));
    passes.failKnifeAt = Add(0, MakeSquare(20, 0, 10));
    CCompoundCurve* third = Add(0, MakeSquare(40, 0, 10));
    EXPECT_FALSE(card.PrepareMachinePaths());
    EXPECT_EQ(card.m_bPreparationEnded.load(), 1);
    EXPECT_EQ(card.m_bPathsComplete.load(), 0);
    EXPECT_EQ(third->Job().m_bPathReady.load(), 0);
}

// A plot list needs no machine points, so nothing is built. The first-path flag must go up
// nevertheless, or a loop that waits for it, like the one in the worker test, would run to its
// limit.
TEST_F(MachinePaths, APlotListAloneRaisesTheFirstPathReadyFlag) {
    SetTool(0, 14);  // "PLOT"
    CCompoundCurve* curve = Add(0, MakeSquare(0, 0, 10));
    ASSERT_TRUE(card.PrepareMachinePaths());
    EXPECT_EQ(card.m_bFirstPathReady.load(), 1);
    EXPECT_TRUE(passes.builds.empty());
    EXPECT_TRUE(curve->Job().m_vecMachinePoints.empty());
    EXPECT_EQ(card.m_bPathsComplete.load(), 1);
}

// The kiss pass of a curve needs the value left by the one before it. The record shows no value at
// the first curve, a passed one at the second, and the mark for the last at the third. A speed
// pass comes before each of them.
TEST_F(MachinePaths, KissCutCurvesCarryTheirValueFromCurveToCurve) {
    SetTool(0, 8);  // "KISSCUT"
    Add(0, MakeSquare(0, 0, 10));
    Add(0, MakeSquare(20, 0, 10));
    Add(0, MakeSquare(40, 0, 10));
    ASSERT_TRUE(card.PrepareMachinePaths());
    EXPECT_EQ(passes.passes,
              (std::vector<std::string>{"speed", "kiss first", "speed", "kiss -", "speed", "kiss - last"}));
}

// Neither curve asks the builder for a path: the points are the curve's own vertices, five for a
// square. The flagged curve then takes the carpet pass alone, the plain one the same three passes
// as a knife curve.
TEST_F(MachinePaths, CarpetCurvesTakeTheirVerticesAndTheCarpetPassOrTheCornerAndKnifePasses) {
    SetTool(0, 15);  // "CARPET"
    CCompoundCurve* flagged = Add(0, MakeSquare(0, 0, 10));
    flagged->m_bCarpetBothTurns = true;
    flagged->m_iPathParam2 = 1;
    CCompoundCurve* plain = Add(0, MakeSquare(20, 0, 10));
    ASSERT_TRUE(card.PrepareMachinePaths());
    EXPECT_EQ(passes.passes, (std::vector<std::string>{"carpet 1", "corner", "segment", "knife 0"}));
    EXPECT_EQ(flagged->Job().m_vecMachinePoints.size(), 5u);
    EXPECT_EQ(flagged->Job().m_bPathReady.load(), 1);
    EXPECT_EQ(plain->Job().m_bPathBuilt, 1);
    EXPECT_EQ(plain->Job().m_bPathReady.load(), 1);
    EXPECT_TRUE(passes.builds.empty());
}

// The path already holds one point, fewer than a build of this square would give. The count of 1
// afterwards proves that it was not replaced, and the curve and the card are still marked ready.
TEST_F(MachinePaths, APrecomputedPathIsKeptUnlessItsCompanionAsksForARebuild) {
    CCompoundCurve* kept = Add(0, MakeSquare(0, 0, 10));
    kept->Job().m_bPrecomputed = 1;
    kept->Job().m_vecMachinePoints.push_back(new PointSegment(CPoint3D(1, 2, 0), 1));
    ASSERT_TRUE(card.PrepareMachinePaths());
    EXPECT_TRUE(passes.builds.empty());
    EXPECT_EQ(kept->Job().m_vecMachinePoints.size(), 1u);
    EXPECT_EQ(kept->Job().m_bPathReady.load(), 1);
    EXPECT_EQ(card.m_bFirstPathReady.load(), 1);
}

// A refused build does not count as a failure: the call still returns true, unlike after a failed
// knife pass. A curve without points is therefore possible in a job that was prepared with
// success.
TEST_F(MachinePaths, ARefusedBuildLeavesTheCurveWithoutPointsButTheRunGoesOn) {
    SetTool(0, 11);
    passes.refuseBuild = true;
    CCompoundCurve* curve = Add(0, MakeSquare(0, 0, 10));
    ASSERT_TRUE(card.PrepareMachinePaths());
    EXPECT_TRUE(curve->Job().m_vecMachinePoints.empty());
}

// The curve is prepared three times, and the requests pile up in builds in that order. At first
// the outline's m_bOuter of 0 is ignored. With the switch on it is followed, and the contour value
// turns false. The curve's inner mark then inverts it to true.
TEST_F(MachinePaths, TheContourTestFollowsTheOutlineLinkWhenAskedAndTheInnerSwitchInvertsIt) {
    // The outline is in the document but in no list, so it gets no request of its own and three
    // calls give three builds.
    CCompoundCurve* outline = doc.Add(MakeSquare(0, 0, 100));
    outline->m_bOuter = 0;
    CCompoundCurve* curve = Add(0, MakeSquare(10, 10, 10));
    curve->Job().m_pOutline = outline;
    ASSERT_TRUE(card.PrepareMachinePaths());
    card.m_Para.m_bInProfileUseOutprofile = 1;
    ASSERT_TRUE(card.PrepareMachinePaths());
    curve->Job().m_bInnerContour = 1;
    ASSERT_TRUE(card.PrepareMachinePaths());
    ASSERT_EQ(passes.builds.size(), 3u);
    EXPECT_TRUE(passes.builds[0].contour);
    EXPECT_FALSE(passes.builds[1].contour);
    EXPECT_TRUE(passes.builds[2].contour);
}

}  // namespace

namespace {

// The passes of the curve and tool-path code, with the tool-path settings read from the card.
class CurvePathPasses : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        card.m_Para.m_dMaterialThickness = 2.0;
        // The link must stand before a pass runs, and it is taken away in TearDown before the base
        // fixture ends, because it holds the card's address.
        LinkGeometrySettings(&card);
    }
    void TearDown() override {
        LinkGeometrySettings(nullptr);
        MotionFixture::TearDown();
    }
};

// Calls the real builder directly, with a request filled by hand, once for an open line without
// offset and once for a closed square with an offset of 3.
TEST_F(CurvePathPasses, TheBuilderMakesDepthBlocksOfAnOpenAndAnOffsetClosedPath) {
    CMachinePathPasses& passes = CurveMachinePathPasses();
    for (bool closed : {false, true}) {
        auto curve = closed ? MakeSquare(10, 10, 40) : MakeCurve({{10, 10}, {60, 10}}, false);
        CPolyline polyline;
        for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i)
            polyline.AddVertexXYZ(curve->m_aVertices[i]->m_dX, curve->m_aVertices[i]->m_dY, 0.0);
        ToolPathRequest request;
        request.polylines.push_back(&polyline);
        request.offsetSet = closed;
        request.offset = closed ? 3.0 : 0.0;
        request.closed = closed;
        request.contour = true;
        request.startPoint = polyline.GetStartPoint();
        request.router = true;
        request.toolType = 7;
        // Equal total and step depths ask for one pass through the 2 mm material.
        request.depth = 2.0;
        request.stepDepth = 2.0;
        std::vector<PointSegment*> points;
        ASSERT_TRUE(passes.BuildToolPath(request, points)) << closed;
        EXPECT_FALSE(points.empty()) << closed;
        // The leftmost point shows where the path lies: the square's left side at 10 moves out by
        // 3 to 7, while the open line still begins at 10.
        double minX = 1e9;
        for (const PointSegment* point : points)
            minX = std::min(minX, point->GetEndPoint()->m_dX);
        // The closed path lies the offset outside the square; the open one follows the line.
        EXPECT_NEAR(minX, closed ? 7.0 : 10.0, 0.05) << closed;
        // The builder hands out plain pointers, and the caller has to delete them.
        for (PointSegment* point : points)
            delete point;
    }
}

// Shows how two passes depend on each other: the segment pass fills m_vecBlocks, and the knife
// pass turns those blocks into cutting points. The machine points are placed by hand, one for each
// of the square's five vertices.
TEST_F(CurvePathPasses, TheSegmentPassCopiesTheMachinePointsIntoTheBlocksForTheKnifesMachinePoints) {
    CMachinePathPasses& passes = CurveMachinePathPasses();
    auto curve = MakeSquare(0, 0, 10);
    for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i)
        curve->Job().m_vecMachinePoints.push_back(
            new PointSegment(CPoint3D(curve->m_aVertices[i]->m_dX, curve->m_aVertices[i]->m_dY, 0.0), 1));
    ASSERT_TRUE(passes.SegmentPass(*curve));
    ASSERT_EQ(curve->m_vecBlocks.size(), 5u);
    EXPECT_DOUBLE_EQ(curve->m_vecBlocks[2]->GetEndPoint()->m_dY, 10.0);
    // The blocks hold points of their own. Sharing them would let a change to a block reach the
    // machine points.
    EXPECT_NE(curve->m_vecBlocks[2]->GetEndPoint(), curve->Job().m_vecMachinePoints[2]->GetEndPoint());
    ASSERT_TRUE(passes.KnifeMachinePoints(*curve, 0));
    // One start and one end record around the square's corners.
    ASSERT_GE(curve->m_aCuttingPoints.GetSize(), 2);
    EXPECT_EQ(curve->m_aCuttingPoints[0]->nType, CuttingPointStruct::kStart);
    EXPECT_EQ(curve->m_aCuttingPoints[curve->m_aCuttingPoints.GetSize() - 1]->nType,
              CuttingPointStruct::kEnd);
}

// Uses no recorder, so the card runs its own passes from the builder to the cutting points. One
// block for each machine point shows that the segment pass ran on the final path.
TEST_F(CurvePathPasses, AKnifeJobGetsItsMachinePointsThroughTheWiredPasses) {
    JobDocument doc;
    card.m_pDoc = &doc;
    CCompoundCurve* curve = doc.Add(MakeSquare(100, 100, 100));
    card.m_arrJobCurves[0].push_back(curve);
    ASSERT_TRUE(card.PrepareMachinePaths());
    // This document is local to the test and is destroyed before TearDown runs, so the card must
    // not keep its address.
    card.m_pDoc = nullptr;
    EXPECT_EQ(curve->Job().m_bPathBuilt, 1);
    EXPECT_EQ(curve->Job().m_bPathReady.load(), 1);
    EXPECT_FALSE(curve->Job().m_vecMachinePoints.empty());
    EXPECT_EQ(curve->m_vecBlocks.size(), curve->Job().m_vecMachinePoints.size());
    ASSERT_GE(curve->m_aCuttingPoints.GetSize(), 2);
    EXPECT_EQ(curve->m_aCuttingPoints[0]->nType, CuttingPointStruct::kStart);
    for (INT_PTR i = 0; i < curve->m_aCuttingPoints.GetSize(); ++i) {
        const CDot* dot = curve->m_aCuttingPoints[i]->pDot;
        // The knife may not leave the square, which spans x from 100 to 200; the small margin
        // allows for rounding.
        EXPECT_GE(dot->m_dX, 100.0 - 1e-6);
        EXPECT_LE(dot->m_dX, 200.0 + 1e-6);
    }
}

// A knife that runs past the inward corner at (50, 50) would cut into the part. The outline is
// therefore divided there, and the last 5 mm before the corner are cut from the corner backwards.
TEST_F(CurvePathPasses, AnLShapedKnifeJobIsCutInPiecesWhenOvercutsAreAvoided) {
    JobDocument doc;
    card.m_pDoc = &doc;
    CCompoundCurve* curve =
        doc.Add(MakeCurve({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}, true));
    card.m_arrJobCurves[0].push_back(curve);
    card.m_Para.m_bAvoidOverCut = 1;
    card.m_Para.m_dAvoidOvercutDis = 5.0;
    ASSERT_TRUE(card.PrepareMachinePaths());
    card.m_pDoc = nullptr;
    // The one cut-in corner at (50, 50): the run up to 5 mm before it, the back-cut from it and
    // the rest of the outline.
    const auto& list = card.m_arrJobCurves[0];
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(curve->RunLists().m_vecSubCurves.size(), 3u);
    // The back-cut is one straight run, so it is the piece with just a start and an end record.
    // Its first point must be the corner itself, which proves that the cut leads away from it.
    const CDot* backCutStart = nullptr;
    for (std::size_t i = 0; i < list.size(); ++i) {
        CCompoundCurve* piece = list[i];
        EXPECT_EQ(piece, curve->RunLists().m_vecSubCurves[i]);
        EXPECT_EQ(piece->Job().m_bPiece, 1);
        EXPECT_EQ(piece->Job().m_bPathReady.load(), 1);
        ASSERT_GE(piece->m_aCuttingPoints.GetSize(), 2) << i;
        EXPECT_EQ(piece->m_aCuttingPoints[0]->nType, CuttingPointStruct::kStart) << i;
        EXPECT_EQ(piece->m_aCuttingPoints[piece->m_aCuttingPoints.GetSize() - 1]->nType,
                  CuttingPointStruct::kEnd)
            << i;
        if (piece->m_aCuttingPoints.GetSize() == 2)
            backCutStart = piece->m_aCuttingPoints[0]->pDot;
    }
    ASSERT_NE(backCutStart, nullptr);
    EXPECT_NEAR(backCutStart->m_dX, 50.0, 1e-6);
    EXPECT_NEAR(backCutStart->m_dY, 50.0, 1e-6);
    // The configuration reset takes the pieces out of the lists before it deletes them.
    card.m_Para.m_bClearConfigurationaftercutting = 1;
    // The reset works on the document's curves, so the document is attached again for this call.
    card.m_pDoc = &doc;
    card.ResetJobCurves(false);
    card.m_pDoc = nullptr;
    // The source curve must forget its pieces as well, since its pointers would otherwise lead to
    // deleted curves.
    EXPECT_TRUE(curve->RunLists().m_vecSubCurves.empty());
    for (const auto& jobList : card.m_arrJobCurves)
        EXPECT_TRUE(jobList.empty());
}

// Two equal squares differ in the corner flag alone. The flagged one goes through the real carpet
// pass with a cutter radius of 2, the plain one through the corner and knife passes, and both must
// end up ready.
TEST_F(CurvePathPasses, ACarpetCurveGetsItsCornerLoopsThroughTheWiredPass) {
    JobDocument doc;
    card.m_pDoc = &doc;
    card.m_Para.m_iCurrentTool[0] = 15;  // "CARPET"
    card.m_Para.m_dCutterradius = 2.0;
    CCompoundCurve* looped = doc.Add(MakeSquare(0, 0, 50));
    looped->m_bCarpetCorners = true;
    CCompoundCurve* plain = doc.Add(MakeSquare(100, 0, 50));
    card.m_arrJobCurves[0] = {looped, plain};
    ASSERT_TRUE(card.PrepareMachinePaths());
    card.m_pDoc = nullptr;
    EXPECT_EQ(looped->Job().m_bPathReady.load(), 1);
    // The loops add points beyond the square's five vertices.
    EXPECT_GT(looped->m_aCuttingPoints.GetSize(), 5);
    EXPECT_EQ(plain->Job().m_bPathReady.load(), 1);
}

}  // namespace
