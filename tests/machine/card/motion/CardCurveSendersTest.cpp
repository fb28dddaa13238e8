// Curve passes on the simulated card: the knife curve with its tangential angle, the point-tool
// runs and the V-cut run, checked through what the card was told.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/CommandNumbers.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/CuttingPointStruct.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardUnits.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::GtsCall;

// One row of a test path, copied field by field into a cutting point by Points(). In the knife
// paths kind 1 starts the curve, kind 3 is a corner and kind 2 ends it. Kinds 6 and 7 are used for
// the point tools, kind 4 for the lead-in and kind 10 for plain points.
struct P {
    int kind;
    double x;
    double y;
    double angle;
    double factor = 1.0;
    int list = 0;
};

// Queues one curve through SendCurvePass and reads back the calls the card received. A test calls
// Start(), changes parameters if it needs to, sets Points() and sends the pass. The curve and the
// card live on between passes, so the knife angle carries over unless a test sets it.
class CurveSenders : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        card.m_Para.m_dCutterUpHeight[0] = 3;
        card.m_Para.m_dCutterUpHeight[1] = 3;
        card.m_Para.m_dCutterUpHeight[7] = 3;
        card.m_Para.m_dCutterUpHeight[10] = 3;
        card.m_Para.m_dCutterUpHeight[17] = 3;
        // With the depth of 15 used by the tests these heights give the lift height they expect:
        // 15 - 3 - 2 = 10 mm, which is 10000 pulses.
        card.m_Para.m_dMaterialThickness = 2;
        curve = std::make_unique<CCompoundCurve>();
        // The card gets a raw pointer while the fixture owns the curve, so the curve must stay
        // alive for as long as a pass can reach the run list.
        card.m_RunCurves.push_back(curve.get());
    }
    // Makes a single curve that is both first and last, so the pass starts and ends at height 0.
    // Tests that need other flags must set them after this call, which overwrites them.
    void Start(int tool) {
        card.m_Para.m_iCurrentTool[0] = tool;
        card.SetupLookAhead(1, 0);
        g_bCardRunning[0] = 1;
        card.m_bFirstPass = 1;
        card.m_bLastPass = 1;
        // Cleared last, so the calls made by the look-ahead setup are not counted as part of the
        // pass.
        sim.ClearJournal();
    }
    void Points(const std::vector<P>& points) {
        curve->ClearCuttingPoints();
        for (const P& p : points) {
            CuttingPointStruct* c = curve->AddCuttingPoint();
            c->nType = p.kind;
            c->dAngle = p.angle;
            c->pDot = new CDot(p.x, p.y, 0);
            c->dSpeedFactor = p.factor;
            c->nPointList = p.list;
        }
    }
    // Argument 2 of the buffered move is the knife's target in hundredths of a degree, so 90
    // degrees is 9000. The targets are listed in the order they were sent.
    std::vector<double> KnifeTargets() const {
        std::vector<double> found;
        for (const auto& m : Calls(GtsCall::BufMoveEx))
            found.push_back(m[2]);
        return found;
    }
    // Moves with and without a height are different calls, so both are counted.
    std::size_t SegmentCount() const { return Calls(GtsCall::LnXYZ).size() + Calls(GtsCall::LnXY).size(); }
    std::unique_ptr<CCompoundCurve> curve;
};

TEST_F(CurveSenders, ASquareIsCutWithTheKnifeAlongEachSide) {
    Start(0);
    // Each point carries the direction of the line that leaves it. The end point repeats 270, the
    // angle of the last side, so it asks for no further turn and four targets are expected instead
    // of five.
    Points({{1, 10, 10, 0}, {3, 110, 10, 90}, {3, 110, 110, 180}, {3, 10, 110, 270}, {2, 10, 10, 270}});
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    // Travel, two lowerings, four lines, three lift-lower corners and a raise.
    const auto lines = Calls(GtsCall::LnXYZ);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(KnifeTargets(), (std::vector<double>{0, 9000, 18000, 27000}));
    // Travel at height 0, fast to the lift height 10, at the down speed to the depth 15.
    EXPECT_EQ(lines[0][3], 0);
    // The arguments of a line are x at 1, y at 2, height at 3 and speed at 4, with lengths in
    // pulses.
    EXPECT_EQ(lines[1][3], 10000);
    EXPECT_EQ(lines[2][3], 15000);
    EXPECT_DOUBLE_EQ(lines[1][4], card_units::SpeedToPulsesPerMs(card.m_Para.m_dCutterFastSpeed[0], 1000));
    EXPECT_DOUBLE_EQ(lines[2][4], card_units::SpeedToPulsesPerMs(card.m_Para.m_dCutterDownSpeed[0], 1000));
    EXPECT_EQ(lines.back()[3], 0);

    // Up to here the moves are only queued. Running them lets the rest of the test check the path
    // and the knife angle that were really driven.
    card.StartCrdAndWait(1);
    const auto journal = sim.JournalCopy();
    const auto segments = Fifo0Segments();
    ASSERT_EQ(segments.size(), 14u);
    const short knife = card.m_nAxisProfile[4];
    int cutting = 0;
    for (const auto& s : segments) {
        EXPECT_EQ(s.userSegment, 1);
        // Both ends at depth, within a pulse, marks a cutting line; travel, lowering, lift and
        // raise fail this and are skipped.
        const bool inMaterial = std::abs(s.start[2] - 15000) < 1 && std::abs(s.end[2] - 15000) < 1;
        if (!inMaterial)
            continue;
        ++cutting;
        // Each side lies on the square (within 0.01 mm) with the knife at its angle.
        const double dx = s.end[0] - s.start[0];
        const double dy = s.end[1] - s.start[1];
        // atan2 gives -180 to 180, so the downward side comes out as -90. Adding 360 and taking
        // the remainder makes it 270, which matches the knife target of 27000.
        const double angle = std::fmod(std::atan2(dy, dx) * 180.0 / M_PI + 360.0, 360.0);
        const bool onSide = std::abs(s.start[0] - s.end[0]) < 10 || std::abs(s.start[1] - s.end[1]) < 10;
        EXPECT_TRUE(onSide);
        // Sampled halfway through the side in time, which shows the angle held during the cut and
        // not just at its ends.
        const double mid = journal.PositionAt(knife, (s.startTime + s.endTime) / 2);
        EXPECT_NEAR(mid, angle * 100, 1);
    }
    // Guards the loop above, which would pass without checking anything if no segment counted as
    // cutting.
    EXPECT_EQ(cutting, 4);
    EXPECT_NEAR(sim.ProfilePosition(1), 10000, 10);
    EXPECT_NEAR(sim.ProfilePosition(2), 10000, 10);
}

// The curve's depth does not set its speed: the curve's own cutting speed does, when it has one.
TEST_F(CurveSenders, TheCuttingLinesRunAtTheCurvesOwnSpeedOrTheHeads) {
    for (const double own : {0.0, 12.0}) {
        SCOPED_TRACE(own);
        Start(0);
        curve->m_dSpeed1 = 2.0;  // the total depth
        // Despite its name this field holds the curve's own cutting speed. With 0 the head's
        // m_dCuttingSpeedX applies.
        curve->m_dCutterValue = own;
        Points({{1, 10, 10, 0}, {2, 110, 10, 0}});
        ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
        const double expected =
            card_units::SpeedToPulsesPerMs(own > 0.0 ? own : card.m_Para.m_dCuttingSpeedX[0], 1000);
        bool found = false;
        // Looks for the line to x = 110 mm at depth. The flag makes the test fail when no such
        // line was sent.
        for (const auto& line : Calls(GtsCall::LnXYZ))
            if (line[3] == 15000 && line[1] == 110000) {
                EXPECT_DOUBLE_EQ(line[4], expected);
                found = true;
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(CurveSenders, TheKnifeTurnsTheShortWay) {
    struct Case {
        const char* name;
        double from;
        double to;
        int doubleBlade;
        double turnedTo;
    };
    // From 350 to 10 the short way is 20 degrees forward, so the target is 370 and is not folded
    // back to 10. A double blade looks the same after half a turn, so 120 becomes 120 - 180 = -60.
    // At exactly 90 both ways are equally long and the angle is kept.
    const std::vector<Case> cases = {
        {"350 to 10", 350, 10, 0, 370},
        {"double blade by 120", 0, 120, 1, -60},
        {"double blade by exactly 90", 0, 90, 1, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(0);
        card.m_Para.m_bDoubleBlade[0] = c.doubleBlade;
        // Both angles are set, so the pass starts with the knife standing at the case's angle and
        // not where the previous case left it.
        card.m_dLastPointAngle = card.m_dKnifeAngle = c.from;
        Points({{1, 10, 10, c.to}, {2, 20, 10, c.to}});
        ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
        EXPECT_EQ(KnifeTargets(), (std::vector<double>{c.turnedTo * 100}));
        EXPECT_DOUBLE_EQ(card.m_dKnifeAngle, c.turnedTo);
    }
}

TEST_F(CurveSenders, CornersTurnInTheMaterialOrLift) {
    struct Case {
        const char* name;
        double corner;
        int highest;
        int tool;
        std::size_t segments;
    };
    // Travel, two lowerings, a line, the end line and the raise; a lifted corner adds two.
    const std::vector<Case> cases = {
        {"30 degrees", 30, 0, 0, 6},
        {"31 degrees", 31, 0, 0, 8},
        {"31 degrees up to the highest", 31, 1, 0, 6},
        {"31 degrees on a carpet knife", 31, 0, 15, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.tool);
        // The limit belongs to the tool type. A corner equal to it still turns in the material: 30
        // gives 6 segments, while 31 adds a lift and a lowering and gives 8. Raising to the
        // highest and type 15 keep 31 at 6.
        card.m_Para.m_dLargeAngleT[c.tool] = 30;
        // Set again here because the fixture's setup gives no up height to type 15.
        card.m_Para.m_dCutterUpHeight[c.tool] = 3;
        card.m_Para.m_bToolUpToHighestDuringInterval = c.highest;
        Points({{1, 10, 10, 0}, {3, 60, 10, c.corner}, {2, 100, 40, c.corner}});
        ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
        EXPECT_EQ(SegmentCount(), c.segments);
        // The start angle and the corner angle are each sent once, whether the knife lifts or
        // turns in the material.
        EXPECT_EQ(KnifeTargets().size(), 2u);
    }
    // A corner point less than 0.1 mm from the previous one: only the turn.
    Start(0);
    card.m_Para.m_bToolUpToHighestDuringInterval = 0;
    Points({{1, 10, 10, 0}, {3, 10.05, 10, 20}, {2, 50, 20, 20}});
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    // The point at 10.05 is 0.05 mm from the start, so its line is left out. Travel, two
    // lowerings, the end line and the raise remain. The corner of 20 is within the limit of 30, so
    // there is no lift either.
    EXPECT_EQ(SegmentCount(), 5u);
    EXPECT_EQ(KnifeTargets(), (std::vector<double>{0, 2000}));
}

TEST_F(CurveSenders, HeightsOfTheFirstLaterAndLastCurves) {
    struct Case {
        const char* name;
        int tool;
        unsigned char first;
        unsigned char last;
        double travelZ;
        std::vector<double> endZ;
    };
    // The first curve is approached at height 0, a later one at the lift height of 10 mm. A curve
    // that is not the last ends at the lift height, while the last one goes up to 0. The router
    // takes that raise in two steps, so its last two lines are compared.
    const std::vector<Case> cases = {
        {"first and last", 0, 1, 1, 0, {0}},
        {"later, not last", 0, 0, 0, 10000, {10000}},
        {"router, last", 7, 0, 1, 10000, {10000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.tool);
        card.m_bFirstPass = c.first;
        card.m_bLastPass = c.last;
        Points({{1, 10, 10, 0}, {2, 50, 10, 0}});
        ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
        const auto lines = Calls(GtsCall::LnXYZ);
        // The tail below is counted back from the end with unsigned arithmetic, so there must be
        // at least as many lines as expected heights.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0][3], c.travelZ);
        std::vector<double> tail;
        for (std::size_t i = lines.size() - c.endZ.size(); i < lines.size(); ++i)
            tail.push_back(lines[i][3]);
        EXPECT_EQ(tail, c.endZ);
        // The end of the curve is remembered.
        EXPECT_DOUBLE_EQ(card.m_dLastCurveEndX, 50);
    }
}

TEST_F(CurveSenders, ACurveOfPlainPointsOnlyNumbersItself) {
    Start(0);
    // The curve now stands twice in the run list. Its segment number is 2 as a result, where the
    // square with a single entry was numbered 1.
    card.m_RunCurves.push_back(curve.get());
    Points({{10, 10, 10, 0}, {10, 20, 10, 0}});
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    EXPECT_EQ(SegmentCount(), 0u);
    const auto numbers = Calls(GtsCall::SetUserSegNumEx);
    // Each plain point sets the number once and sends no move.
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0], (std::vector<double>{1, 2, 0}));
}

TEST_F(CurveSenders, AKissCut2PassIsSentByBothSenders) {
    Start(17);
    Points({{1, 10, 10, 0}, {6, 30, 30, 0}, {2, 50, 10, 0}});
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    const auto lines = Calls(GtsCall::LnXYZ);
    // The kiss-cut point: travel at the up height, down and up; then the knife curve.
    ASSERT_GE(lines.size(), 4u);
    // The kind-6 point at (30, 30) comes before the knife curve, although it lies between the
    // curve's ends in the list. Its travel is at the lift height even in a first pass, where a
    // knife curve would travel at 0.
    EXPECT_EQ(lines[0][1], 30000);
    EXPECT_EQ(lines[0][3], 10000);
    EXPECT_EQ(lines[1][3], 15000);
    EXPECT_EQ(lines[2][3], 10000);
    EXPECT_EQ(lines[3][1], 10000);
    // Three points numbered by the kiss-cut run; the knife curve passes over the kind-6 point.
    EXPECT_EQ(Calls(GtsCall::SetUserSegNumEx).size(), 5u);
}

TEST_F(CurveSenders, AFailedSenderEndsThePassWithText1055) {
    Start(0);
    card.m_Para.m_iA1StopPort = 5;
    // Switched on beforehand, so that finding it off at the end proves the failure path did it.
    ASSERT_EQ(card.SetOutputOn(1, 5), 1);
    Points({{1, 10, 10, 0}, {2, 50, 10, 0}});
    sim.ScriptResult(GtsCall::LnXYZ, 1, 7);
    EXPECT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1055));
    EXPECT_EQ(boxes[0].flags, 4096u);
    EXPECT_EQ(LogCount("error - " + Text(1055)), 1);
    EXPECT_FALSE(card.IsOutputOn(1, 5));
    EXPECT_EQ(g_bStopRequest.load(), 1);
}

TEST_F(CurveSenders, TheSecondHeadsAngleOffsetIsTakenOffOnEveryWayOut) {
    card.m_Para.m_iMachineType = 4;
    card.m_Para.m_bM83050 = 1;
    card.m_Para.m_bisS3 = 1;
    card.m_Para.m_iCurrentTool[1] = 0;
    card.BuildProfileMap();
    Start(2);
    // Head 1 with tool type 0 against head 0 with tool type 2: the points turn by 10 meanwhile.
    card.m_Para.m_dAngletoX[0] = 10;
    // Head 1 uses type 0 and head 0 type 2, so the offset is 10 - 0 = 10 degrees. During the pass
    // the end point's angle of 5 becomes 15.
    card.m_Para.m_dAngletoX[2] = 0;
    Points({{1, 10, 10, 355}, {2, 50, 10, 5}});
    for (int fail : {0, 1}) {
        SCOPED_TRACE(fail);
        sim.ClearJournal();
        card.m_dLastPointAngle = card.m_dKnifeAngle = 0;
        if (fail) {
            // Both kinds of line are made to fail, so the test does not depend on which one the
            // pass sends first.
            sim.ScriptResult(GtsCall::LnXY, 1, 7);
            sim.ScriptResult(GtsCall::LnXYZ, 1, 7);
        }
        EXPECT_EQ(card.SendCurvePass(1, 1, curve.get(), 15, nullptr), fail ? -1 : 1);
        // The pass saw the turned angles.
        if (!fail) {
            EXPECT_DOUBLE_EQ(card.m_dLastRawAngle, 15);
        }
        // The offset is added to the curve's own points. Left in after a success or a failure, it
        // would add up on the next pass, and 5 would become 15 and then 25.
        EXPECT_EQ(curve->m_aCuttingPoints[0]->dAngle, 355);
        EXPECT_EQ(curve->m_aCuttingPoints[1]->dAngle, 5);
    }
}

TEST_F(CurveSenders, AStopEndsThePassWithWhatWasQueued) {
    Start(0);
    Points({{1, 10, 10, 0}, {3, 50, 10, 90}, {2, 50, 50, 90}});
    g_bStopRequest = 1;
    // A stop is not a failure here: the pass returns 1 and shows no error. The three segments are
    // the travel and the two lowerings of the start point.
    EXPECT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    // Only the start point was sent; nothing was cleared.
    EXPECT_EQ(SegmentCount(), 3u);
    EXPECT_TRUE(Calls(GtsCall::CrdClear).empty());
    g_bStopRequest = 0;
    // The global request has been withdrawn, so the second pass can learn of the stop only through
    // the posted message.
    sim.ClearJournal();
    ruviri::win::PostThreadMessage(thread, kMsgStop);
    EXPECT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
}

// --- Point-tool runs ------------------------------------------------------------------------------

TEST_F(CurveSenders, ThePunchRun) {
    card.m_Para.m_iPunchUpPort = 3;
    card.m_Para.m_dCutterDownWaitTimeBefore[10] = 150.9;
    card.m_Para.m_dCutterDownWaitTimeAfter[10] = 100.4;
    // Waits are cut to whole numbers, and the wait after going down is first added to the one
    // before going up. So 150.9 gives 150, and 100.4 + 50.7 = 151.1 gives 151. Cutting each part
    // on its own would give only 150 for the second.
    card.m_Para.m_dCutterUpWaitTimeBefore[10] = 50.7;
    card.m_Para.m_dCutterUpWaitTimeAfter[10] = 20;
    Start(10);
    // No points: nothing.
    EXPECT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    EXPECT_TRUE(sim.JournalCopy().calls.empty());

    Points({{6, 10, 10, 0}, {3, 20, 20, 0}, {6, 30, 10, 0}});
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    // All three points are numbered, but only the two of kind 6 are punched. The kind-3 point
    // between them sends no move.
    EXPECT_EQ(Calls(GtsCall::SetUserSegNumEx).size(), 3u);
    EXPECT_EQ(SegmentCount(), 2u);
    std::vector<double> dwells;
    for (const auto& d : Calls(GtsCall::BufDelayEx))
        dwells.push_back(d[1]);
    EXPECT_EQ(dwells, (std::vector<double>{150, 151, 20, 150, 151, 20}));
    std::vector<double> values;
    for (const auto& o : Calls(GtsCall::BufIO))
        values.push_back(o[3]);
    // Each punch writes its outputs three times. A value of 0 switches an output on and 65535
    // switches it off.
    EXPECT_EQ(values, (std::vector<double>{0, 65535, 65535, 0, 65535, 65535}));

    // A stop between points ends the run with 1 after the first point.
    sim.ClearJournal();
    g_bStopRequest = 1;
    EXPECT_EQ(card.RunPunchPoints(1, 0, curve.get(), 15, nullptr), 1);
    EXPECT_EQ(SegmentCount(), 1u);
    // Withdrawn before the next calls, so their -1 can come only from the tool type.
    g_bStopRequest = 0;

    // Another tool type takes the failure tail.
    card.m_Para.m_iCurrentTool[0] = 0;
    EXPECT_EQ(card.RunPunchPoints(1, 0, curve.get(), 15, nullptr), -1);
    EXPECT_EQ(card.RunKissCut2Points(1, 0, curve.get(), 15, nullptr), -1);
    // Each of the two refused runs shows its own message.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, Text(1055));
}

TEST_F(CurveSenders, TheRotaryPunchRun) {
    card.m_Para.m_bNewCutter = 1;
    card.m_Para.m_iA1StopPort = 8;
    card.m_Para.m_iPunchUpPort = 3;
    Start(10);
    Points({{6, 10, 10, 0}});
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    // Two runs in a row get targets of opposite sign. The loop below shows that points of kind 7
    // get the negative target on both runs.
    EXPECT_EQ(KnifeTargets(), (std::vector<double>{100000, -100000}));
    for (int run = 0; run < 2; ++run) {
        sim.ClearJournal();
        Points({{7, 10, 10, 0}});
        ASSERT_EQ(card.RunRotaryPunch(1, 0, 0, curve.get(), 15, nullptr), 1);
        EXPECT_EQ(KnifeTargets(), (std::vector<double>{-100000}));
    }
    // No points: only the last-pass step.
    sim.ClearJournal();
    curve->ClearCuttingPoints();
    ASSERT_EQ(card.RunRotaryPunch(1, 0, 0, curve.get(), 15, nullptr), 1);
    // Start() marked the pass as the last one, so a single output write remains even without
    // points.
    EXPECT_EQ(Calls(GtsCall::BufIO).size(), 1u);
    EXPECT_EQ(SegmentCount(), 0u);
    // A stop ends it with -1; another tool type too, without a message.
    g_bStopRequest = 1;
    // Unlike RunPunchPoints, which returns 1 on a stop, this run reports -1, and it shows no
    // message for a wrong tool type either.
    EXPECT_EQ(card.RunRotaryPunch(1, 0, 0, curve.get(), 15, nullptr), -1);
    g_bStopRequest = 0;
    card.m_Para.m_iCurrentTool[0] = 0;
    EXPECT_EQ(card.RunRotaryPunch(1, 0, 0, curve.get(), 15, nullptr), -1);
    EXPECT_TRUE(boxes.empty());
    // Each call counts, including the empty, the stopped and the refused one: 2 through
    // SendCurvePass, 2 in the loop and 3 after it.
    EXPECT_EQ(card.m_iPunchRunCount, 7);
}

// --- The V-cut run --------------------------------------------------------------------------------

class VCut : public CurveSenders {
protected:
    void SetUp() override {
        CurveSenders::SetUp();
        card.m_Para.m_dClinedAngle[0] = -30;
        // The usual corner limit is set to 30, yet the corner test below expects a knife turn from
        // just above 4 degrees.
        card.m_Para.m_dLargeAngleT[1] = 30;
    }
};

TEST_F(VCut, TheKnifeApproachesBesideTheLine) {
    Start(1);
    Points({{1, 50, 50, 0}, {2, 100, 50, 0}});
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    const auto lines = Calls(GtsCall::LnXYZ);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NEAR(lines[0][1], 50000, 1);
    // The leaning knife enters at an angle, so it starts beside the line by the depth times the
    // tangent of 30 degrees: 15 x 0.57735 = 8.66 mm. The line runs along x, so only y is shifted,
    // to about 41.34 mm.
    EXPECT_NEAR(lines[0][2], 50000 - 8660.25, 1);
    EXPECT_EQ(lines[0][3], 0);
    // Other passes approach at depth - L.
    Start(1);
    // Must follow Start(), which sets the flag to 1.
    card.m_bFirstPass = 0;
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    EXPECT_EQ(Calls(GtsCall::LnXYZ)[0][3], 10000);
}

TEST_F(VCut, CornersLiftAboveFourDegrees) {
    for (double corner : {4.0, 4.01}) {
        SCOPED_TRACE(corner);
        Start(1);
        Points({{1, 10, 10, 0}, {3, 80, 10, corner}, {2, 150, 15, corner}});
        ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
        // Exactly 4 degrees sends no turn for the corner, so only the start angle is counted. At
        // 4.01 the corner adds a second one.
        EXPECT_EQ(KnifeTargets().size(), corner > 4.0 ? 2u : 1u);
    }
}

TEST_F(VCut, KnifeAngleTracking) {
    struct Case {
        double from;
        double to;
        int doubleBlade;
        double knife;
    };
    // From -170 to 170 the short way is 20 degrees backwards, to -190. The double blade takes 100
    // as 100 - 180 = -80. In both cases the angle is kept as reached and not folded into one turn.
    for (const Case& c : std::vector<Case>{{-170, 170, 0, -190}, {0, 100, 1, -80}}) {
        SCOPED_TRACE(c.to);
        Start(1);
        card.m_Para.m_bDoubleBlade[1] = c.doubleBlade;
        card.m_dLastPointAngle = card.m_dKnifeAngle = c.from;
        Points({{1, 10, 10, c.to}});
        ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
        EXPECT_DOUBLE_EQ(card.m_dKnifeAngle, c.knife);
        EXPECT_EQ(KnifeTargets(), (std::vector<double>{c.knife * 100}));
    }
}

TEST_F(VCut, WithTheVCutPortTheCornerSwitchesTheOutput) {
    card.m_Para.m_iVCutPort = 9;
    card.m_Para.m_dVCutToolWidth = 2;
    Start(1);
    Points({{1, 10, 10, 0}, {3, 80, 10, 90}, {2, 80, 80, 90}});
    ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
    // The knife enters by the output, leaves it off around the corner's turn and enters again.
    std::vector<std::string> order;
    // Walks the whole journal, because Calls() returns one kind of call at a time and would lose
    // the order between turns and output writes.
    for (const auto& r : sim.JournalCopy().calls) {
        if (r.call == GtsCall::BufMoveEx)
            order.push_back("turn");
        else if (r.call == GtsCall::BufIO)
            order.push_back(r.arguments[3] == 0 ? "on" : "off");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"turn", "on", "off", "turn", "on", "off"}));
    // No vertical lift: every move but the last raise stays at depth.
    const auto lines = Calls(GtsCall::LnXYZ);
    // The first line is the travel at height 0 and the last is the raise, so both are left out.
    // The lines between them must stay at depth through the corner.
    for (std::size_t i = 1; i < lines.size() - 1; ++i)
        EXPECT_EQ(lines[i][3], 15000) << i;
    EXPECT_EQ(KnifeTargets().size(), 2u);
    std::vector<double> values;
    for (const auto& o : Calls(GtsCall::BufIO))
        values.push_back(o[3]);
    EXPECT_EQ(values, (std::vector<double>{0, 65535, 0, 65535}));
}

TEST_F(VCut, TheLeadInMark) {
    card.m_Para.m_iVCutPort = 9;
    for (double length : {10.0, 10.001}) {
        SCOPED_TRACE(length);
        // Cleared before each pass, so the value read afterwards is the work of that pass.
        card.m_bLongLeadIn = 0;
        Start(1);
        // The two kind-4 points put the lead-in's end at 10 mm and then at 10.001 mm. Exactly 10
        // still counts as short; only a longer one sets the flag.
        Points({{1, 0, 0, 0}, {4, length / 2, 0, 0}, {4, length, 0, 0}, {2, 50, 0, 0}});
        ASSERT_EQ(card.SendCurvePass(1, 0, curve.get(), 15, nullptr), 1);
        EXPECT_EQ(card.m_bLongLeadIn, length > 10.0 ? 1 : 0);
    }
}

}  // namespace
