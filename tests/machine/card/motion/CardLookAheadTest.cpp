// The look-ahead stream on the simulated card: buffer room and the deferred start, two-axis heads,
// the knife angle wrap, the set-up records, the line and arc senders, and the start and end waits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "base/CommandNumbers.h"
#include "base/Log.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardUnits.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::MoveTimeMs;
using card_test::Text;
using ruviri::gts::GtsCall;

// Streams lines and arcs through a coordinate system of the simulated card and checks both the
// calls that reach it and the motion that results. A typical test picks the tool on head 0, places
// the axes, calls SetupLookAhead, queues segments and then starts or waits; the axes must be
// placed before the set-up, which takes the path's first point from them. Targets are given in mm
// and reach the card in pulses, 1000 per mm on X and Y. The run, pause, start and stop flags are
// shared with the senders and waits, which read them and clear some of them, so tests set them by
// hand.
class LookAhead : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // Numbered texts let a test recognise a message by its number, as in Text(637), whatever
        // the real wording is.
        g_LangTable.SetTexts(card_test::NumberedTexts(card_test::kRunTextCount));
    }
};

TEST_F(LookAhead, TheDeferredStartStartsOnceAndFlushesOnlyWhenItShould) {
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(10, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    // Early start with more than 200 places: the queue goes into the buffer first.
    g_bEarlyCrdStart = 1;
    sim.ClearJournal();
    // StartCrdOnce answers 0 when the start went through and 1 when the card refused it.
    EXPECT_EQ(card.StartCrdOnce(1), 0);
    EXPECT_EQ(card.m_bCrdStarted[0], 1);
    const auto calls = sim.JournalCopy().calls;
    std::vector<GtsCall> order;
    for (const auto& c : calls)
        if (c.call == GtsCall::CrdDataEx || c.call == GtsCall::CrdStart)
            order.push_back(c.call);
    // Data still in the look-ahead queue when the start is sent would not yet be in the card's
    // buffer, so the flush has to come first.
    EXPECT_EQ(order, (std::vector<GtsCall>{GtsCall::CrdDataEx, GtsCall::CrdStart}));

    // Started: no card call at all.
    sim.ClearJournal();
    // m_bCrdStarted makes a repeated call harmless: it returns 0 early, so senders may call it
    // after each segment.
    EXPECT_EQ(card.StartCrdOnce(1), 0);
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
}

TEST_F(LookAhead, WithoutTheEarlyStartAFifoHoldingOneEntryIsNotFlushed) {
    // A system without look-ahead: the one line goes straight into the buffer (4095 free).
    GtsCrdParameters crd;
    crd.dimension = 2;
    crd.profile[0] = 1;
    crd.profile[1] = 2;
    crd.maxVelocity = 5000;
    crd.maxAcceleration = 100;
    crd.setOrigin = 1;
    GT_SetCrdPrm(1, &crd);
    GT_LnXY(1, 1000, 0, 10, 0.5, 0, 0);
    // The single line takes one place of 4096, which proves that it did not stay in a look-ahead
    // queue.
    ASSERT_EQ(card.GetCrdSpace(1), 4095);
    sim.ClearJournal();
    EXPECT_EQ(card.StartCrdOnce(1), 0);
    EXPECT_TRUE(Calls(GtsCall::CrdDataEx).empty());
    EXPECT_EQ(Calls(GtsCall::CrdStart).size(), 1u);
}

TEST_F(LookAhead, AFailedStartShowsText637AndStaysUnstarted) {
    card.SetupLookAhead(1, 0);
    // The arguments are the call, how many times to answer and the answer: the next CrdStart
    // returns 1, and later ones behave normally again.
    sim.ScriptResult(GtsCall::CrdStart, 1, 1);
    EXPECT_EQ(card.StartCrdOnce(1), 1);
    EXPECT_EQ(card.m_bCrdStarted[0], 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(637));
    EXPECT_EQ(boxes[0].flags, 4096u);
    EXPECT_EQ(LogCount("error - " + Text(637)), 1);
    // A failed space read counts as no room.
    sim.ScriptResult(GtsCall::CrdSpace, 1, -1);
    EXPECT_EQ(card.GetCrdSpace(1), 0);
}

// Whether a head works on X and Y alone depends on head, tool, cutter type and, for tool 11 on
// head 1, the pen port. Tool 0 gives no two-axis head on head 0 but does on heads 3 and 4. The new
// cutter flag takes the property away from tools 10 and 11.
TEST_F(LookAhead, TwoAxisHeads) {
    struct Case {
        int head;
        int tool;
        int newCutter;
        int penPort;
        bool twoAxis;
    };
    const Case cases[] = {
        {0, -1, 0, 0, true}, {0, 10, 0, 0, true},  {0, 10, 1, 0, false},
        {1, 11, 0, 1, true}, {1, 11, 0, 0, false}, {1, 11, 1, 1, false},
        {0, 0, 0, 0, false}, {3, 0, 0, 0, true},   {4, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        card.m_Para.m_iCurrentTool[c.head] = c.tool;
        card.m_Para.m_bNewCutter = c.newCutter;
        card.m_Para.m_iPenPort = c.penPort;
        EXPECT_EQ(card.IsTwoAxisHead(c.head), c.twoAxis) << c.head << " " << c.tool << " " << c.newCutter;
    }
}

TEST_F(LookAhead, TheKnifeAngleWrapsIntoOneTurn) {
    struct Case {
        double from;
        double to;
    };
    // The range is not symmetrical. 190 loses a turn and becomes -170, but -190 and -539 stay as
    // they are; only at -540 is a turn added, giving -180.
    const Case cases[] = {{370, 10}, {190, -170}, {-190, -190}, {-539, -539}, {-540, -180}, {0, 0}};
    const double pulses = card.m_Para.m_dPulseStep[3];
    for (const Case& c : cases) {
        GT_SetPrfPos(4, std::lround(c.from * pulses));
        EXPECT_EQ(card.WrapKnifeAngle(), 1);
        // The start position was rounded to whole pulses, so the result may differ from the exact
        // angle by up to half a pulse.
        EXPECT_NEAR(sim.ProfilePosition(4), c.to * pulses, 0.5) << c.from;
    }
    // A turning axis is stopped first.
    GT_SetPos(4, 500000);
    GT_SetVel(4, 10);
    // The mask has one bit per axis: axis 4 is bit 3, so 8. The Stop checked below carries the
    // same mask.
    GT_Update(8);
    EXPECT_EQ(card.WrapKnifeAngle(), 1);
    EXPECT_FALSE(IsAxisMoving(1, 4));
    EXPECT_EQ(Calls(GtsCall::Stop).front(), (std::vector<double>{8, 0}));
}

TEST_F(LookAhead, TheSetUpRecordsAsTheCardReceivedThem) {
    // Values chosen to be found again in the look-ahead record below: the turn time unchanged as
    // 40, the acceleration converted to pulses per ms squared.
    card.m_Para.m_dTurnTime = 40;
    card.m_Para.m_dPublicAcc = 0.8;
    card.SetupLookAhead(1, 0);
    GtsCrdParameters crd;
    GT_GetCrdPrm(1, &crd);
    EXPECT_EQ(crd.dimension, 3);
    // X, Y and the depth axis are mapped to profiles 1 to 3; the unused entries must stay 0.
    EXPECT_EQ(std::vector<short>(crd.profile, crd.profile + 8), (std::vector<short>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(crd.maxVelocity, 5000.0);
    EXPECT_EQ(crd.maxAcceleration, 100.0);
    EXPECT_EQ(crd.evenTime, 10);
    EXPECT_EQ(crd.setOrigin, 1);
    const auto init = Calls(GtsCall::InitLookAheadEx);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0][1], 200);
    EXPECT_EQ(init[0][2], 40);
    EXPECT_DOUBLE_EQ(init[0][3], card_units::AccelerationToPulsesPerMs2(0.8, 1000));
    const auto& fifo = sim.Controller().crds[0].fifo[0];
    for (double scale : fifo.axisScale)
        EXPECT_EQ(scale, 1000.0);
    EXPECT_EQ(Calls(GtsCall::SetAxisLimitModeLa).front(), (std::vector<double>{1, 0, 0, 0, 3}));

    // A two-axis head gets a plane system.
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    GT_GetCrdPrm(1, &crd);
    EXPECT_EQ(crd.dimension, 2);
    EXPECT_EQ(std::vector<short>(crd.profile, crd.profile + 8), (std::vector<short>{1, 2, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LookAhead, ATargetAtTheLastPointSendsNothing) {
    GT_SetPrfPos(1, 20000);
    card.SetupLookAhead(1, 0);
    sim.ClearJournal();
    // 20.009 is 9 pulses from the standing point and counts as already reached, which still
    // returns 1; 20.011 is 11 pulses away and is sent. The limit lies at about 0.01 mm.
    EXPECT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(20.009, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    EXPECT_TRUE(Calls(GtsCall::LnXYZ).empty());
    EXPECT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(20.011, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(Calls(GtsCall::LnXYZ).size(), 1u);
}

// Targets outside the travel are pulled to its edge, not refused: X 3000 mm becomes 2500 mm, sent
// as 2500000 pulses. Depth has some allowance: 1.5 mm past the limit of 15 goes through unchanged,
// while 2.5 mm past it is cut back to 15.
TEST_F(LookAhead, TargetsAreClamped) {
    // Head 0's depth limit: 15 mm.
    struct Case {
        CPoint3D target;
        double x, y, z;  // pulses sent
    };
    const Case cases[] = {
        {CPoint3D(3000, 10, 5), 2500000, 10000, 5},    // X beyond its travel
        {CPoint3D(10, 10, 16.5), 10000, 10000, 16.5},  // 1.5 mm beyond the depth limit: unchanged
        {CPoint3D(10, 20, 17.5), 10000, 20000, 15},    // 2.5 mm beyond: the limit
        {CPoint3D(10, 30, -3), 10000, 30000, 0},       // above the top: 0
        {CPoint3D(-5, 2000, 1), 0, 1600000, 1},        // below X's travel, Y beyond its travel
    };
    const double zPulses = card.m_dAxisPulsePerMm[2];
    card.SetupLookAhead(1, 0);
    for (const Case& c : cases) {
        // Each case must leave exactly one line in the journal. The targets differ clearly from
        // one case to the next, since a target at the last point would send nothing.
        sim.ClearJournal();
        ASSERT_EQ(card.SendMoveSegments(1, 0, 0, c.target, 1, 0, nullptr, 0, nullptr), 1);
        const auto sent = Calls(GtsCall::LnXYZ);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][1], c.x);
        EXPECT_EQ(sent[0][2], c.y);
        EXPECT_EQ(sent[0][3], std::round(c.z * zPulses));
    }
    // Move kinds 6 and 7 are not clamped.
    sim.ClearJournal();
    // The sixth argument is the move kind. With kind 6, 3000 mm reaches the card as 3000000 pulses
    // although X ends at 2500 mm.
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(3000, 0, 0), 1, 6, nullptr, 0, nullptr), 1);
    EXPECT_EQ(Calls(GtsCall::LnXYZ).front()[1], 3000000);
}

// More segments than the buffer's 4096 places, so the start must come during the sending or the
// sender would wait for room without end. The run must then neither lose nor repeat a segment.
TEST_F(LookAhead, FiveThousandSegmentsStartOnceTheBufferFillsAndSurviveAFullBuffer) {
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    int startedAt = -1;
    for (int i = 1; i <= 5000; ++i) {
        if (i == 4500)
            sim.ScriptResult(GtsCall::LnXY, 3, 1);  // the card answers "full" three times
        // X alternates between 10 and 10.5 while Y climbs by 0.1, so no target lies close enough
        // to the last one to be left out.
        ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(10 + (i % 2) * 0.5, i * 0.1, 0), 1, 0, nullptr, 0,
                                        nullptr),
                  1)
            << i;
        // The send that finds fewer than 3800 free places starts the system by itself; up to then
        // the buffer only fills.
        if (startedAt < 0 && card.m_bCrdStarted[0]) {
            startedAt = i;
            EXPECT_LT(card.GetCrdSpace(1), 3800);
        }
        if (startedAt < 0) {
            EXPECT_GE(card.GetCrdSpace(1), 3800) << i;
        }
    }
    EXPECT_GT(startedAt, 0);
    int starts = 0;
    for (const auto& event : sim.JournalCopy().lifecycle)
        starts += event.kind == ruviri::gts::LifecycleKind::RunStart ? 1 : 0;
    // A second RunStart would mean that the motion had ended before the stream did and had to be
    // started again.
    EXPECT_EQ(starts, 1);
    card.WaitCrdDone(1);
    const auto segments = Fifo0Segments();
    // The first segment moves from the start to (10, 0.1); every segment ran once.
    EXPECT_EQ(segments.size(), 5000u);
    // 5000 steps of 0.1 mm are 500 mm, or 500000 pulses.
    EXPECT_NEAR(sim.ProfilePosition(2), 500000, 1);
}

// The segments the card runs for a long mixed stream (short zigzags, straight runs, long lines,
// a dwell and outputs between segments, an arc), digested in the card's own figures: the look-ahead
// planning and the sender must keep every segment's ends, times and velocities as they were.
TEST_F(LookAhead, ALongMixedStreamRunsTheSameSegments) {
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    double x = 10;
    double y = 10;
    for (int i = 1; i <= 3000; ++i) {
        // The pattern changes every 250 segments: 1 to 249 zigzag, 250 to 499 run straight along
        // X, 500 to 749 take longer steps, and then it repeats.
        const int run = (i / 250) % 3;
        if (run == 0) {
            x += 0.49;
            y += (i % 2) ? 0.09 : -0.09;
        } else if (run == 1) {
            x += 0.3;
        } else {
            x += (i % 7 == 0) ? 4.0 : 0.6;
            y += (i % 3 == 0) ? 1.5 : -0.5;
        }
        // Every 97th segment is an air move, so the planner also meets changes of speed inside the
        // stream.
        const int kind = i % 97 == 0 ? 2 : 0;
        ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(x, y, 0), i, kind, nullptr, 0, nullptr), 1) << i;
        if (i % 500 == 0) {
            // The output goes on at 500, 1500 and 2500 and off at 1000, 2000 and 3000.
            ASSERT_EQ(card.BufferOutput(1, 3, (i / 500) % 2 == 1, 0), 1);
            ASSERT_EQ(card.BufferDelay(1, 5, 0), 1);
        }
        if (i == 1800) {
            ASSERT_EQ(card.SendArcSegment(1, 0, CPoint3D(x, y, 0), CPoint3D(x + 5, y + 5, 0),
                                          CPoint3D(x + 10, y, 0), i, 6, 0.5),
                      1);
            // The arc ends 10 mm further along X, and the next line has to continue from there;
            // otherwise it would lead back.
            x += 10;
        }
    }
    card.WaitCrdDone(1);
    const auto segments = Fifo0Segments();
    std::uint64_t digest = 1469598103934665603ULL;
    // Folds a value into the digest byte by byte, lowest byte first. Each byte is followed by a
    // multiplication, so the order of the values counts as well as the values themselves.
    const auto mix = [&digest](long long value) {
        for (int b = 0; b < 8; ++b) {
            digest ^= static_cast<std::uint64_t>(value >> (8 * b)) & 0xff;
            digest *= 1099511628211ULL;
        }
    };
    for (const auto& s : segments) {
        for (int k = 0; k < 3; ++k) {
            // Positions enter in thousandths of a pulse and velocities in millionths, so rounding
            // noise well below that normally leaves the digest alone.
            mix(std::llround(s.start[k] * 1000));
            mix(std::llround(s.end[k] * 1000));
        }
        mix(s.startTime);
        mix(s.endTime);
        mix(std::llround(s.peakVelocity * 1e6));
        mix(std::llround(s.endVelocity * 1e6));
        mix(s.userSegment);
    }
    // 3000 lines and one arc. The outputs and dwells lie between segments and are not counted as
    // such.
    EXPECT_EQ(segments.size(), 3001u);
    EXPECT_EQ(digest, 0xd18c78adc63b5c42ULL) << std::hex << digest;
}

TEST_F(LookAhead, AClearedRunFlagEndsTheWaitForRoom) {
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    int i = 1;
    // Without a start the buffer fills; the sender waits for room, and the flag ends the wait.
    card.m_bCrdStarted[0] = 1;  // keeps the deferred start out of the way
    // Leaves the loop once 200 places or fewer are free, the point at which the next send has to
    // wait. The cap of 5000 keeps the loop finite if the room never shrinks.
    for (; i <= 5000 && card.GetCrdSpace(1) > 200; ++i)
        ASSERT_EQ(
            card.SendMoveSegments(1, 0, 0, CPoint3D(10 + (i % 2), i * 0.1, 0), 1, 0, nullptr, 0, nullptr), 1);
    const std::int64_t clearAt = sim.Now() + 20'000;
    // The send below blocks, so the flag has to be cleared from a callback in simulated time, 20
    // ms later.
    sim.Schedule(clearAt, [](ruviri::gts::SimCard&) { g_bCardRunning[0] = 0; });
    EXPECT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(50, 0, 0), 1, 0, nullptr, 0, nullptr), 0);
    // The waiting sender must notice the cleared flag within 5 ms and give up with 0.
    EXPECT_LT(sim.Now() - clearAt, 5'000);
}

TEST_F(LookAhead, ACuttingMoveWithoutACuttingSpeedStillMoves) {
    card.m_Para.m_dCuttingSpeedX[0] = 0.0;
    card.SetupLookAhead(1, 0);
    sim.ClearJournal();
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(10, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    const auto lines = Calls(GtsCall::LnXYZ);
    ASSERT_EQ(lines.size(), 1u);
    // A cutting speed of 0 is raised to 1 pulse per ms, which is 1 mm per second at 1000 pulses
    // per mm.
    EXPECT_EQ(lines[0][4], 1.0);
    // An air move keeps its own speed.
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(20, 0, 0), 2, 2, nullptr, 0, nullptr), 1);
    // The air speed is looked up by the tool on head 0, so this test cannot set that tool to -1 as
    // others do.
    const double air =
        card_units::SpeedToPulsesPerMs(card.m_Para.m_dAxisXYAirSpeed[card.m_Para.m_iCurrentTool[0]], 1000);
    EXPECT_NEAR(Calls(GtsCall::LnXYZ).back()[4], air, 1e-9);
}

TEST_F(LookAhead, ARefusedSegmentShowsText647) {
    std::vector<std::string> lines;
    ruviri::CardOperatorHooks hooks;
    hooks.showStatusLine = [&](const std::string& t) { lines.push_back(t); };
    const auto previous = ruviri::SetCardOperatorHooks(hooks);
    card.SetupLookAhead(1, 0);
    // An answer other than "full" is not retried: the send fails with 0 and the operator gets a
    // status line.
    sim.ScriptResult(GtsCall::LnXYZ, 1, 7);
    EXPECT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(10, 0, 0), 1, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{Text(647)}));
    // The hook writes to the local lines by reference and must not outlive this test.
    ruviri::SetCardOperatorHooks(previous);
}

TEST_F(LookAhead, ALineTakesTheTimeOfTheCuttingSpeed) {
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(100, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    card.StartCrdAndWait(1);
    const auto segments = Fifo0Segments();
    ASSERT_EQ(segments.size(), 1u);
    const double v = card_units::SpeedToPulsesPerMs(card.m_Para.m_dCuttingSpeedX[0], 1000);
    const double a = card_units::AccelerationToPulsesPerMs2(card.m_Para.m_dCUttingAcc[0], 1000);
    // 100 mm are 100000 pulses. The segment's own times are in microseconds, hence the division by
    // 1000 below before the two are compared.
    const double expected = MoveTimeMs(100000, v, a);
    const double took = (segments[0].endTime - segments[0].startTime) / 1000.0;
    EXPECT_NEAR(took, expected, expected * 0.02);
    EXPECT_NEAR(segments[0].peakVelocity, v, 0.01 * v);
    EXPECT_NEAR(sim.ProfilePosition(1), 100000, 1);
}

TEST_F(LookAhead, AQuarterArcEndsOnItsPointInItsTime) {
    card.m_Para.m_iCurrentTool[0] = -1;
    // Puts X on the arc's start before the set-up. Standing elsewhere would add a joining line or
    // get the arc refused.
    GT_SetPrfPos(1, 20000);
    card.SetupLookAhead(1, 0);
    const double r = 10;
    // 10 / sqrt 2 is about 7.071, so the middle point (17.071, 7.071) lies at 45 degrees on the
    // circle. It tells the sender which way round to go.
    const double h = r / std::numbers::sqrt2;
    // From (20, 0) counter-clockwise about (10, 0) to (10, 10).
    ASSERT_EQ(card.SendArcSegment(1, 0, CPoint3D(20, 0, 0), CPoint3D(10 + h, h, 0), CPoint3D(10, 10, 0), 1,
                                  10, 0.5),
              1);
    const auto arcs = Calls(GtsCall::ArcXYCEx);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0][1], 10000);
    EXPECT_EQ(arcs[0][2], 10000);
    // The centre is sent relative to the start: 10 - 20 = -10 mm in X and 0 in Y. The 1 checked
    // further down stands for counter-clockwise.
    EXPECT_NEAR(arcs[0][3], -10000, 1e-6);
    EXPECT_NEAR(arcs[0][4], 0, 1e-6);
    EXPECT_EQ(arcs[0][5], 1);
    card.StartCrdAndWait(1);
    EXPECT_NEAR(sim.ProfilePosition(1), 10000, 1);
    EXPECT_NEAR(sim.ProfilePosition(2), 10000, 1);
    const auto segments = Fifo0Segments();
    ASSERT_EQ(segments.size(), 1u);
    const double expected =
        MoveTimeMs(r * std::numbers::pi / 2 * 1000, card_units::SpeedToPulsesPerMs(10, 1000),
                   card_units::AccelerationToPulsesPerMs2(0.5, 1000));
    EXPECT_NEAR((segments[0].endTime - segments[0].startTime) / 1000.0, expected, expected * 0.02);
}

TEST_F(LookAhead, AFullCircleStaysOnTheCircle) {
    card.m_Para.m_iCurrentTool[0] = -1;
    GT_SetPrfPos(1, 20000);
    GT_SetPrfPos(2, 20000);
    card.SetupLookAhead(1, 0);
    ASSERT_EQ(
        card.SendArcSegment(1, 0, CPoint3D(20, 20, 0), CPoint3D(40, 20, 0), CPoint3D(20, 20, 0), 1, 10, 0.5),
        1);
    card.StartCrdAndWait(1);
    const auto journal = sim.JournalCopy();
    const auto& xs = journal.trajectory[0];
    const auto& ys = journal.trajectory[1];
    ASSERT_GT(xs.size(), 20u);
    int checked = 0;
    for (const auto& sample : xs) {
        // Y is read at the time of the X sample, because only positions of the same moment form a
        // point of the path.
        const double y = journal.PositionAt(2, sample.time);
        EXPECT_NEAR(std::hypot(sample.position - 30000, y - 20000), 10000, 1.0) << sample.time;
        ++checked;
    }
    EXPECT_GT(checked, 20);
    EXPECT_FALSE(ys.empty());
    EXPECT_NEAR(sim.ProfilePosition(1), 20000, 1);
    EXPECT_NEAR(sim.ProfilePosition(2), 20000, 1);
}

// An arc given a start off where the path stands: a little off, a short line joins it and the arc
// is cut on its own circle; farther off, it is refused and the run stopped, nothing sent.
TEST_F(LookAhead, AnArcStartsWhereThePathStands) {
    struct Case {
        const char* name;
        double standingX;
        bool joined;
    };
    for (const Case c : {Case{"0.4 mm off", 20.4, true}, Case{"2 mm off", 22.0, false}}) {
        SCOPED_TRACE(c.name);
        card.m_Para.m_iCurrentTool[0] = -1;
        // The refused case leaves the stop request and a message box behind, so each case starts
        // by clearing both.
        g_bStopRequest = 0;
        boxes.clear();
        GT_SetPrfPos(1, std::lround(c.standingX * 1000));
        GT_SetPrfPos(2, 0);
        card.SetupLookAhead(1, 0);
        g_bCardRunning[0] = 1;
        sim.ClearJournal();
        const double h = 10 / std::numbers::sqrt2;
        // From (20, 0) counter-clockwise about (10, 0) to (10, 10).
        const int sent = card.SendArcSegment(1, 0, CPoint3D(20, 0, 0), CPoint3D(10 + h, h, 0),
                                             CPoint3D(10, 10, 0), 1, 10, 0.5);
        if (!c.joined) {
            EXPECT_EQ(sent, 0);
            EXPECT_TRUE(Calls(GtsCall::ArcXYCEx).empty());
            ASSERT_EQ(boxes.size(), 1u);
            // A find at position 0 tests that the message begins with text 2802; further detail
            // may follow.
            EXPECT_EQ(boxes[0].text.rfind(Text(2802), 0), 0u) << boxes[0].text;
            EXPECT_EQ(g_bStopRequest, 1);
            continue;
        }
        ASSERT_EQ(sent, 1);
        card.StartCrdAndWait(1);
        EXPECT_TRUE(boxes.empty());
        const auto segments = Fifo0Segments();
        // The joining line to (20, 0), then the arc.
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_NEAR(segments[0].end[0], 20000, 1);
        EXPECT_NEAR(segments[0].end[1], 0, 1);
        // On the drawn circle, not on one shifted by the 0.4 mm: the look-ahead's corner from the
        // joining line into the arc may leave it by a few pulses.
        const auto journal = sim.JournalCopy();
        for (const auto& sample : journal.trajectory[0]) {
            // Skips the joining line, which does not lie on the circle.
            if (sample.time < segments[1].startTime)
                continue;
            const double y = journal.PositionAt(2, sample.time);
            // 10 pulses are 0.01 mm. A circle shifted by 0.4 mm would be up to 400 pulses off and
            // fail clearly.
            EXPECT_NEAR(std::hypot(sample.position - 10000, y), 10000, 10.0) << sample.time;
        }
        EXPECT_NEAR(sim.ProfilePosition(1), 10000, 1);
        EXPECT_NEAR(sim.ProfilePosition(2), 10000, 1);
    }
    g_bStopRequest = 0;
}

// An arc whose ends lie inside the travel but whose body bulges past it is refused before any of
// it is sent, with the axis and its limit in the message.
TEST_F(LookAhead, AnArcPastTheTravelIsRefused) {
    struct Case {
        const char* name;
        CPoint3D start, middle, end;
        const char* detail;
    };
    // Half circles of radius 5 about (2497, 10) and (10, 1597).
    const Case cases[] = {
        {"X", CPoint3D(2497, 5, 0), CPoint3D(2502, 10, 0), CPoint3D(2497, 15, 0), "X 2502.000 > 2500.000"},
        {"Y", CPoint3D(15, 1597, 0), CPoint3D(10, 1602, 0), CPoint3D(5, 1597, 0), "Y 1602.000 > 1600.000"},
        {"X below", CPoint3D(3, 15, 0), CPoint3D(-2, 10, 0), CPoint3D(3, 5, 0), "X -2.000 < 0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_Para.m_iCurrentTool[0] = -1;
        g_bStopRequest = 0;
        boxes.clear();
        GT_SetPrfPos(1, std::lround(c.start.m_dX * 1000));
        GT_SetPrfPos(2, std::lround(c.start.m_dY * 1000));
        card.SetupLookAhead(1, 0);
        g_bCardRunning[0] = 1;
        sim.ClearJournal();
        EXPECT_EQ(card.SendArcSegment(1, 0, c.start, c.middle, c.end, 1, 10, 0.5), 0);
        EXPECT_TRUE(Calls(GtsCall::ArcXYCEx).empty());
        // No part of the path may have run, not even a joining line.
        EXPECT_TRUE(Fifo0Segments().empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(Text(2803), 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.detail), std::string::npos) << boxes[0].text;
        EXPECT_EQ(g_bStopRequest, 1);
    }
    g_bStopRequest = 0;
}

TEST_F(LookAhead, StartAndWaitReturnsWhenTheSystemStopped) {
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    g_bCardPaused[0] = 0;
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(50, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    card.StartCrdAndWait(1);
    short run = 0;
    long segment = 0;
    GT_CrdStatus(1, &run, &segment, 0);
    EXPECT_EQ(run, 0);
    EXPECT_NEAR(sim.ProfilePosition(1), 50000, 1);
    // A completed wait clears the running and started flags, so the next job can start anew.
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(card.m_bCrdStarted[0], 0);

    // A failed start: text 637, no wait, the flags stay.
    g_bCardRunning[0] = 1;
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(80, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    sim.ScriptResult(GtsCall::CrdStart, 1, 1);
    card.StartCrdAndWait(1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, Text(637));
    EXPECT_EQ(g_bCardRunning[0], 1);
}

TEST_F(LookAhead, AStopMessageEndsTheWaitWithTheCardStop) {
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    // Raised beforehand so that the check below shows the stop clearing it.
    g_bCardPaused[0] = 1;
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(500, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    // Posted ahead for 300 ms from now, since the wait blocks and has to pick the message up
    // itself.
    PostAt(sim.Now() + 300'000, kMsgStop);
    card.StartCrdAndWait(1);
    // The axis halts short of 400 mm on its way to 500, so the wait ended by the stop and not by
    // arrival.
    EXPECT_LT(sim.ProfilePosition(1), 400000);
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(g_bCardPaused[0], 0);
    EXPECT_EQ(g_bRunFinished[0], 1);
    EXPECT_GE(LogCount(Text(1289)), 1);
}

TEST_F(LookAhead, WaitCrdDonePushesTheQueueASecondTime) {
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(i, (i % 2) * 2.0, 0), 1, 0, nullptr, 0, nullptr),
                  1);
    ASSERT_EQ(card.StartCrdOnce(1), 0);
    sim.SetBusTime(1000);
    // Drops the calls made by the sending and the start, so both flushes counted below belong to
    // WaitCrdDone.
    sim.ClearJournal();
    card.WaitCrdDone(1);
    EXPECT_EQ(Calls(GtsCall::CrdDataEx).size(), 2u);
    EXPECT_EQ(card.m_bCrdStarted[0], 0);
    EXPECT_NEAR(sim.ProfilePosition(1), 100000, 1);
}

TEST_F(LookAhead, TheCuttingThreadChoosesItsRun) {
    // This flag alone picks the branch of the thread. The log texts tell which one ran: 656 for
    // buffered I/O, 654 for the end of the cutting run.
    g_bBufferedIoRun = 1;
    EXPECT_EQ(static_cast<long>(CuttingThreadProc(nullptr)),
              static_cast<long>(static_cast<unsigned long>(-1)));
    // The buffered-I/O run without a program: text 656.
    EXPECT_EQ(LogCount("error - " + Text(656)), 1);
    // Text 654 must still be missing here; otherwise the count of 1 at the end would not prove
    // that the second call wrote it.
    EXPECT_EQ(LogCount(Text(654)), 0);
    // The cutting run without a document goes straight to its end: the job-finished line.
    g_bBufferedIoRun = 0;
    EXPECT_EQ(static_cast<long>(CuttingThreadProc(nullptr)),
              static_cast<long>(static_cast<unsigned long>(-1)));
    EXPECT_EQ(LogCount(Text(654)), 1);
}

}  // namespace
