// The end of a run on the simulated card: the park point and its moves, the end sequence of
// FinishJob and the job reset of the curves.
#include <gtest/gtest.h>

#include <string>

#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "tests/machine/CardJobSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using job_test::JobDocument;
using job_test::MakeSquare;
using ruviri::gts::GtsCall;

class JobEnd : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // The park does not move while a head's lift axis is unhomed, so the axes count as homed
        // unless a test takes one back.
        for (int& homed : card.m_bAxisHomed)
            homed = 1;
        card.m_pDoc = &doc;
        // The rectangle runs from x 100 to 300 and y 50 to 150, the numbers the park cases are
        // built from. The position set next lies on none of the expected park points, so a park
        // has a way to go.
        card.m_JobBox.Set(100.0, 300.0, 50.0, 150.0, 0.0, 0.0);
        card.SetXYPosition(1234.0, 777.0);
        g_bParkAtOrigin = 0;
        g_bKeepCurveState = 0;
        sim.ClearJournal();
    }
    // The two flags are globals and outlive the fixture; left set, they would change how the next
    // test parks or resets its curves.
    void TearDown() override {
        card.m_pDoc = nullptr;
        g_bParkAtOrigin = 0;
        g_bKeepCurveState = 0;
        MotionFixture::TearDown();
    }

    // Where the last segment of coordinate system 1 ended, mm of the reference head; false when
    // no segment was sent.
    bool LastSegmentEnd(double& x, double& y) const {
        const auto segments = Fifo0Segments();
        if (segments.empty())
            return false;
        x = segments.back().end[0] / card.m_dAxisPulsePerMm[0] - card.m_Para.m_dDisToLightX[4];
        y = segments.back().end[1] / card.m_dAxisPulsePerMm[1] - card.m_Para.m_dDisToLightY[4];
        return true;
    }

    // An unhomed lift axis cannot be raised: the raise homes it and fails. The home switch lies
    // near so that the homing ends at once.
    void UnhomeWithNearSwitch(int axis) {
        card.m_bAxisHomed[axis - 1] = 0;
        sim.SetHomeSwitch(axis, -20000.0, -10000.0);
        sim.SetPhysicalPosition(axis, 0.0);
        card.m_Para.m_iHomeDir[axis - 1] = 1;
    }

    JobDocument doc;
};

// x and y are the expected park point. stopX and stopY count only when setStopPoint is 1, and then
// stopLocation is ignored.
struct ParkCase {
    int stopLocation;
    int setStopPoint;
    double stopX, stopY;
    double x, y;
};

class ParkPoint : public JobEnd, public ::testing::WithParamInterface<ParkCase> {};

TEST_P(ParkPoint, TheGantryParksWhereTheSettingsSayWithinTheTable) {
    const ParkCase& c = GetParam();
    card.m_Para.m_iStopLocation = c.stopLocation;
    card.m_Para.m_bSetStopPt = c.setStopPoint;
    card.m_Para.m_dStopX = c.stopX;
    card.m_Para.m_dStopY = c.stopY;
    ASSERT_TRUE(card.ParkAfterJob());
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(LastSegmentEnd(x, y));
    EXPECT_NEAR(x, c.x, 1e-3);
    EXPECT_NEAR(y, c.y, 1e-3);
    EXPECT_EQ(card.GetCurrentHead(), 4);
}

// Locations 0 and 1 give the corner (min x, max y), 2 gives (min x, min y), 3 (max x, max y) and 4
// (max x, min y); 7 and -1 give the origin. A point set by hand is held to the table: (-5, 40)
// becomes (0, 40) and (3000, 2000) becomes (2500, 1600).
INSTANTIATE_TEST_SUITE_P(Settings, ParkPoint,
                         ::testing::Values(ParkCase{0, 0, 0, 0, 100, 150}, ParkCase{1, 0, 0, 0, 100, 150},
                                           ParkCase{2, 0, 0, 0, 100, 50}, ParkCase{3, 0, 0, 0, 300, 150},
                                           ParkCase{4, 0, 0, 0, 300, 50}, ParkCase{7, 0, 0, 0, 0, 0},
                                           ParkCase{-1, 0, 0, 0, 0, 0}, ParkCase{3, 1, -5, 40, 0, 40},
                                           ParkCase{3, 1, 3000, 2000, 2500, 1600}));

// The stop request stays set for both calls, so the origin flag overrides it, and it also
// overrides location 3, which would end at (300, 150). A skipped park still answers true.
TEST_F(JobEnd, ARunStoppedByTheOperatorDoesNotParkUnlessItShouldParkAtTheOrigin) {
    card.m_Para.m_iStopLocation = 3;
    g_bStopRequest = 1;
    EXPECT_TRUE(card.ParkAfterJob());
    EXPECT_TRUE(Fifo0Segments().empty());
    g_bParkAtOrigin = 1;
    EXPECT_TRUE(card.ParkAfterJob());
    double x = -1.0;
    double y = -1.0;
    ASSERT_TRUE(LastSegmentEnd(x, y));
    EXPECT_NEAR(x, 0.0, 1e-3);
    EXPECT_NEAR(y, 0.0, 1e-3);
}

// The answer is true although nothing moves: a head that cannot be raised holds the park back
// without making it a failure.
TEST_F(JobEnd, TheParkDoesNotMoveWhenAHeadCannotBeRaised) {
    const int lift = card.HeadLiftAxis(0);
    ASSERT_GT(lift, 0);
    UnhomeWithNearSwitch(lift);
    EXPECT_TRUE(card.ParkAfterJob());
    EXPECT_TRUE(Fifo0Segments().empty());
}

// Both line commands are made to fail, so the result does not depend on which of them the park
// uses. A refused command counts as a failure, unlike a park that is left out.
TEST_F(JobEnd, ARefusedParkSegmentAnswersFalse) {
    sim.ScriptResult(GtsCall::LnXY, 1, 7);
    sim.ScriptResult(GtsCall::LnXYZ, 1, 7);
    EXPECT_FALSE(card.ParkAfterJob());
}

class FinishJobTest : public JobEnd {
protected:
    void SetUp() override {
        JobEnd::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iSpindlePort = 5;
        p.m_iFanchuiCylinderPort = 6;
        p.m_iFanPort = 7;
        p.m_i5VoltPort = 8;
        p.m_iAlarmLightPort_Green = 9;
        p.m_iAlarmLightPort_Yellow = 10;
        p.m_iAlarmLightPort_Red = 11;
        card.SetCurrentHead(0);
    }
};

TEST_F(FinishJobTest, TheSpindleOfARouterHeadGoesOffThroughToolOff) {
    card.m_Para.m_iCurrentTool[0] = 7;
    card.SetOutputOn(1, 5);
    ASSERT_TRUE(card.IsOutputOn(1, 5));
    EXPECT_TRUE(card.FinishJob(1, false));
    EXPECT_FALSE(card.IsOutputOn(1, 5));
}

TEST_F(FinishJobTest, AnEotHeadsToolOutputGoesOff) {
    card.m_Para.m_iCurrentTool[0] = 2;
    card.SetOutputOn(1, 8);
    EXPECT_TRUE(card.FinishJob(1, false));
    EXPECT_FALSE(card.IsOutputOn(1, 8));
}

// The same job end runs three times. The first switches the fan off and logs text 1299; the other
// two each have one reason to skip that, and the log count staying at 1 shows that neither ran the
// sequence. m_bAutoStartFanchui is taken back before the third run so that m_bKeepFanOn acts
// alone.
TEST_F(FinishJobTest, TheEndSequenceRunsUnlessTheBlowOffStartsOnItsOwnOrTheRunKeepsTheFan) {
    card.SetOutputOn(1, 7);
    EXPECT_TRUE(card.FinishJob(1, false));
    EXPECT_FALSE(card.IsOutputOn(1, 7));
    EXPECT_EQ(LogCount(Text(1299)), 1);
    card.SetOutputOn(1, 7);
    card.m_Para.m_bAutoStartFanchui = 1;
    EXPECT_TRUE(card.FinishJob(1, false));
    EXPECT_TRUE(card.IsOutputOn(1, 7));
    card.m_Para.m_bAutoStartFanchui = 0;
    card.m_bKeepFanOn = 1;
    EXPECT_TRUE(card.FinishJob(1, false));
    EXPECT_TRUE(card.IsOutputOn(1, 7));
    EXPECT_EQ(LogCount(Text(1299)), 1);
}

TEST_F(FinishJobTest, TheBlowOffGoesOnAfterTheCutAndThePanelIsTold) {
    int told = 0;
    const auto previous = ruviri::SetBlowOffHook([&] { ++told; });
    card.m_Para.m_bStartFanChuiAfterCut = 1;
    EXPECT_TRUE(card.FinishJob(1, false));
    // The hook holds a reference to the local told, so the former hook is put back before the test
    // returns.
    ruviri::SetBlowOffHook(previous);
    EXPECT_TRUE(card.IsOutputOn(1, 6));
    EXPECT_EQ(told, 1);
}

TEST_F(FinishJobTest, TheAxesAreEnabledTheLampsIdleAndTheRunFlagsCleared) {
    g_bCardRunning[0] = 1;
    g_bCardPaused[0] = 1;
    g_bStopRequest = 1;
    card.m_bPathsComplete = 1;
    card.m_RunCurves.push_back(nullptr);
    card.m_iCurrentCurveIndex = 3;
    card.SetOutputOn(1, 9);
    EXPECT_TRUE(card.FinishJob(1, false));
    EXPECT_FALSE(Calls(GtsCall::AxisOn).empty());
    EXPECT_TRUE(card.IsOutputOn(1, 10));
    EXPECT_FALSE(card.IsOutputOn(1, 9));
    EXPECT_EQ(g_bCardRunning[0].load(), 0);
    EXPECT_EQ(g_bCardPaused[0].load(), 0);
    EXPECT_EQ(g_bStopRequest.load(), 0);
    EXPECT_EQ(card.m_bPathsComplete.load(), 0);
    EXPECT_TRUE(card.m_RunCurves.empty());
    EXPECT_EQ(card.m_iCurrentCurveIndex, -1);
}

class JobReset : public JobEnd {
protected:
    // Builds a curve with the traces of a run, held by the document and by list 0. Each value set
    // here differs from what a full reset writes, which is why m_bReady is 0 while the other flags
    // are 1.
    CCompoundCurve* AddPrepared(double x) {
        CCompoundCurve* curve = doc.Add(MakeSquare(x, 0, 10));
        CurveJobState& job = curve->Job();
        job.m_iCutNumber = 4;
        job.m_iState = 2;
        job.m_vecMachinePoints.push_back(new PointSegment(CPoint3D(x, 0, 0), 1));
        job.m_bPathBuilt = 1;
        job.m_bPathReady = 1;
        job.m_bPrecomputed = 1;
        job.m_bRebuildPrecomputed = 1;
        curve->RunLists().m_aPunchDots[0].Add(new CDot(x, 1, 0));
        curve->RunLists().m_aPunchDots[1].Add(new CDot(x, 2, 0));
        curve->m_bReady = 0;
        card.m_arrJobCurves[0].push_back(curve);
        return curve;
    }
};

TEST_F(JobReset, KeepingTheCurvesKeepsTheirCutNumbersAndMachinePoints) {
    CCompoundCurve* curve = AddPrepared(0);
    card.ResetJobCurves(true);
    EXPECT_EQ(curve->Job().m_iCutNumber, 4);
    EXPECT_EQ(curve->Job().m_vecMachinePoints.size(), 1u);
    EXPECT_EQ(curve->Job().m_iState, 2);
    EXPECT_EQ(curve->RunLists().m_aPunchDots[0].GetSize(), 1);
}

// The layer stays 0, so the curve keeps its head for the next job. The first reset leaves list 0
// filled because m_bPreparationEnded is not set; once it is, the second one empties the list.
TEST_F(JobReset, AFullResetClearsNumbersStatesPointsAndHolesAndLeavesTheRebuildFlagSet) {
    CCompoundCurve* curve = AddPrepared(0);
    card.ResetJobCurves(false);
    const CurveJobState& job = curve->Job();
    EXPECT_EQ(job.m_iCutNumber, -1);
    EXPECT_EQ(job.m_iState, -1);
    EXPECT_TRUE(job.m_vecMachinePoints.empty());
    EXPECT_EQ(curve->RunLists().m_aPunchDots[0].GetSize(), 0);
    EXPECT_EQ(curve->RunLists().m_aPunchDots[1].GetSize(), 0);
    EXPECT_EQ(job.m_bPathBuilt, 0);
    EXPECT_EQ(job.m_bPathReady.load(), 0);
    EXPECT_EQ(job.m_bPrecomputed, 0);
    EXPECT_EQ(job.m_bRebuildPrecomputed, 0);
    EXPECT_EQ(curve->m_bReady, 1);
    EXPECT_EQ(curve->m_nLayer, 0);
    // The lists live on until the preparation ended.
    EXPECT_EQ(card.m_arrJobCurves[0].size(), 1u);
    card.m_bPreparationEnded = 1;
    card.ResetJobCurves(false);
    EXPECT_TRUE(card.m_arrJobCurves[0].empty());
}

// The state is spared for the curve of list 0 as well as for the one held by the document alone,
// while the cut number still goes back to -1.
TEST_F(JobReset, TheKeepStateFlagKeepsTheListsStateValues) {
    CCompoundCurve* curve = AddPrepared(0);
    CCompoundCurve* groupOnly = doc.Add(MakeSquare(50, 0, 10));
    groupOnly->Job().m_iState = 2;
    g_bKeepCurveState = 1;
    g_bFrameTraceRequest = 1;
    card.ResetJobCurves(false);
    EXPECT_EQ(curve->Job().m_iState, 2);
    EXPECT_EQ(groupOnly->Job().m_iState, 2);
    EXPECT_EQ(curve->Job().m_iCutNumber, -1);
}

// With layer -1 the curves belong to no head, and a new collection would skip them. The piece is
// held by its parent and by list 0; once it is deleted, list 0 must drop it too or keep a pointer
// to a dead curve.
TEST_F(JobReset, ClearingTheConfigurationUnassignsTheCurvesAndDeletesTheirPieces) {
    CCompoundCurve* curve = AddPrepared(0);
    auto* piece = new CCompoundCurve;
    curve->RunLists().m_vecSubCurves.push_back(piece);
    card.m_arrJobCurves[0].push_back(piece);
    CCompoundCurve* groupOnly = doc.Add(MakeSquare(50, 0, 10));
    groupOnly->Job().m_vecMachinePoints.push_back(new PointSegment(CPoint3D(0, 0, 0), 1));
    card.m_Para.m_bClearConfigurationaftercutting = 1;
    card.ResetJobCurves(false);
    EXPECT_EQ(curve->m_nLayer, -1);
    EXPECT_EQ(groupOnly->m_nLayer, -1);
    EXPECT_EQ(groupOnly->Job().m_iState, -1);
    EXPECT_TRUE(curve->RunLists().m_vecSubCurves.empty());
    EXPECT_TRUE(groupOnly->Job().m_vecMachinePoints.empty());
    EXPECT_EQ(card.m_arrJobCurves[0], (std::vector<CCompoundCurve*>{curve}));
}

}  // namespace

namespace {

class SecondGantryPark : public JobEnd {};

// Each gantry parks on its own: the first is held back by a lift that cannot be raised, the second
// still goes to the origin, and the answer is true.
TEST_F(SecondGantryPark, MachineType3ParksItsSecondGantryOnCoordinateSystem2) {
    card.m_Para.m_iMachineType = 3;
    card.BuildProfileMap();
    // The second lift axis of head 2 on a profile of its own.
    card.m_nAxisProfile[9] = 9;
    card.RefreshWorkingTables();
    card.EnableAxes(1);
    // Must come before the lift of head 1 is unhomed below, as it marks every axis as homed.
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    // Head 1 cannot be raised: the first gantry stays, the second one parks.
    UnhomeWithNearSwitch(card.HeadLiftAxis(0));
    card.m_Para.m_iStopLocation = 7;
    sim.ClearJournal();
    ASSERT_TRUE(card.ParkAfterJob());
    // Fifo0Segments covers coordinate system 1, so the second gantry's moves are picked out of the
    // journal by their system number.
    std::vector<ruviri::gts::SegmentEvent> second;
    for (const auto& s : sim.JournalCopy().segments)
        if (s.crd == 2)
            second.push_back(s);
    ASSERT_FALSE(second.empty());
    EXPECT_NEAR(second.back().end[0] / card.m_dAxisPulsePerMm[0] - card.m_Para.m_dDisToLightX[4], 0.0, 1e-3);
    EXPECT_NEAR(second.back().end[1] / card.m_dAxisPulsePerMm[1] - card.m_Para.m_dDisToLightY[4], 0.0, 1e-3);
    EXPECT_TRUE(Fifo0Segments().empty());
}

}  // namespace
