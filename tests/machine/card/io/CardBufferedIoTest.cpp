// Buffered outputs, dwells, knife turns and tool moves in the segment stream, on the simulated card.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/CommandNumbers.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardUnits.h"
#include "machine/measure/HeightMap.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::MoveTimeMs;
using card_test::Text;
using ruviri::gts::GtsCall;

// Each test starts with look-ahead set up, the run flag set and an empty journal, so the calls it
// counts are its own. Texts sent to the status line collect in `lines`, in order. Tests that need
// different ports, tools or a raw coordinate system change them after SetUp.
class BufferedIo : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        card.m_Para.m_iPunchUpPort = 3;
        card.m_Para.m_iPunchDownPort = 4;
        card.m_Para.m_iPrinterIntrigerPort = 6;
        card.SetupLookAhead(1, 0);
        // A command that finds the buffer full while this flag is clear ends the run and returns
        // 0, so the flag must be set for the retry path to be reached.
        g_bCardRunning[0] = 1;
        ruviri::CardOperatorHooks hooks;
        // The hook captures this fixture by reference, so TearDown has to put the previous hooks
        // back before the fixture and its `lines` are gone.
        hooks.showStatusLine = [&](const std::string& t) { lines.push_back(t); };
        previous = ruviri::SetCardOperatorHooks(hooks);
        sim.ClearJournal();
    }
    void TearDown() override {
        ruviri::SetCardOperatorHooks(previous);
        MotionFixture::TearDown();
    }
    ruviri::CardOperatorHooks previous;
    std::vector<std::string> lines;
};

// Outputs are numbered from 1 and are active low: the mask is 1 << (output - 1), value 0 switches
// on and 65535 switches off. Output 9 gives 1 << 8 = 256; the punch and printer rows get their
// masks from ports 3, 4 and 6 of SetUp.
TEST_F(BufferedIo, EachCommandQueuesItsCallAndMask) {
    struct Case {
        const char* name;
        std::function<int()> send;
        double mask;
        double value;
    };
    const std::vector<Case> cases = {
        {"punch up valve off", [&] { return card.BufferPunchValveOff(1, 0, 0); }, 1 << 2, 65535},
        {"punch down valve off", [&] { return card.BufferPunchValveOff(1, 1, 0); }, 1 << 3, 65535},
        {"punch up valve on", [&] { return card.BufferPunchValveOn(1, 0, 0); }, 1 << 2, 0},
        {"printer trigger on", [&] { return card.BufferPrinterTrigger(1, true, 0); }, 1 << 5, 0},
        {"printer trigger off", [&] { return card.BufferPrinterTrigger(1, false, 0); }, 1 << 5, 65535},
        {"output 9 on", [&] { return card.BufferOutput(1, 9, true, 0); }, 1 << 8, 0},
        {"output 1 off", [&] { return card.BufferOutput(1, 1, false, 0); }, 1, 65535},
        {"output 16 on when room", [&] { return card.BufferOutputOnWhenRoom(1, 16, 0); }, 1 << 15, 0},
        {"output 2 off when room", [&] { return card.BufferOutputOffWhenRoom(1, 2, 0); }, 2, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearJournal();
        EXPECT_EQ(c.send(), 1);
        const auto calls = Calls(GtsCall::BufIO);
        ASSERT_EQ(calls.size(), 1u);
        // The whole argument list is compared, so a changed mask, value or target fails here, as
        // does a second queued call through the size check before it.
        EXPECT_EQ(calls[0], (std::vector<double>{1, 12, c.mask, c.value, 0}));
    }
    // A dwell is buffered in whole milliseconds; an output that is not fitted queues nothing.
    sim.ClearJournal();
    // The fraction is cut off, not rounded: 150.9 becomes 150.
    EXPECT_EQ(card.BufferDelay(1, 150.9, 0), 1);
    // Output number 0 still returns 1, so a caller goes on as if the command had been queued.
    EXPECT_EQ(card.BufferOutput(1, 0, true, 0), 1);
    EXPECT_EQ(Calls(GtsCall::BufDelayEx), (std::vector<std::vector<double>>{{1, 150, 0}}));
    EXPECT_TRUE(Calls(GtsCall::BufIO).empty());
}

TEST_F(BufferedIo, TheOutputSwitchesBetweenItsTwoSegments) {
    // With tool -1 the head moves two axes only, which leaves two plain segments around the output
    // and the dwell.
    card.m_Para.m_iCurrentTool[0] = -1;
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(50, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    ASSERT_EQ(card.BufferOutput(1, 5, true, 0), 1);
    ASSERT_EQ(card.BufferDelay(1, 100, 0), 1);
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(50, 50, 0), 2, 0, nullptr, 0, nullptr), 1);
    card.StartCrdAndWait(1);
    const auto journal = sim.JournalCopy();
    const auto segments = Fifo0Segments();
    ASSERT_EQ(segments.size(), 2u);
    std::vector<ruviri::gts::OutputEvent> buffered;
    for (const auto& o : journal.outputs)
        if (o.source.buffered)
            buffered.push_back(o);
    ASSERT_EQ(buffered.size(), 1u);
    // Bit 4 belongs to output 5, and a clear bit means on.
    EXPECT_EQ(buffered[0].after & (1 << 4), 0);
    EXPECT_GE(buffered[0].time, segments[0].endTime);
    EXPECT_LE(buffered[0].time, segments[1].startTime);
    ASSERT_EQ(journal.delays.size(), 1u);
    EXPECT_EQ(journal.delays[0].milliseconds, 100);
    // Simulator times are in microseconds. The 100 ms dwell must separate the segments by 100,000,
    // and 1 ms of slack is allowed.
    EXPECT_GE(segments[1].startTime - segments[0].endTime, 99'000);
}

// The cases share one card and build on each other's state: scripted code 1 stands for a full
// buffer, and what happens next depends on the run flag, on whether the system has started and on
// a pending stop. Each case therefore restores the flags that the next one relies on.
TEST_F(BufferedIo, TheSendAndRetryRule) {
    // Full with the run flag clear: the run ends.
    g_bCardRunning[0] = 0;
    sim.ScriptResult(GtsCall::BufIO, 1, 1);
    EXPECT_EQ(card.BufferOutput(1, 3, true, 0), 0);
    g_bCardRunning[0] = 1;

    // Full before the start: the system is started and the command sent again.
    sim.ClearJournal();
    sim.ScriptResult(GtsCall::BufDelayEx, 1, 1);
    EXPECT_EQ(card.BufferDelay(1, 10, 0), 1);
    EXPECT_EQ(card.m_bCrdStarted[0], 1);
    // One call is the refused dwell, the other its repeat after the start.
    EXPECT_EQ(Calls(GtsCall::BufDelayEx).size(), 2u);
    // The system goes back to not started, or the next full buffer would not lead to the start
    // that is meant to fail.
    card.StopCard(1);
    card.m_bCrdStarted[0] = 0;

    // A failed start shows and logs 637.
    sim.ScriptResult(GtsCall::BufDelayEx, 1, 1);
    sim.ScriptResult(GtsCall::CrdStart, 1, 1);
    EXPECT_EQ(card.BufferDelay(1, 10, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(637));
    EXPECT_EQ(LogCount("error - " + Text(637)), 1);

    // A stop seen by the poll while full.
    card.m_bCrdStarted[0] = 1;
    // With the system marked as started, a full buffer leads to polling and waiting instead of a
    // start.
    sim.ScriptResult(GtsCall::BufIO, 1, 1);
    // The stop is posted before the call because the same thread then sits in the polling loop and
    // could not post it later.
    ruviri::win::PostThreadMessage(thread, kMsgStop);
    EXPECT_EQ(card.BufferOutput(1, 3, false, 0), 0);
    card_test::ResetRunState();
    g_bCardRunning[0] = 1;

    // Any other code: text 647 in the status line.
    sim.ScriptResult(GtsCall::BufIO, 1, 7);
    EXPECT_EQ(card.BufferOutput(1, 3, false, 0), 0);
    // Comparing the whole list also shows that none of the earlier cases wrote to the status line.
    EXPECT_EQ(lines, (std::vector<std::string>{Text(647)}));
}

// Checks both sides of the limit: 200 free places must wait, 201 must send. Each dwell takes one
// place of the 4096, so 3896 dwells leave 200 and 3895 leave 201.
TEST_F(BufferedIo, TheRoomWaitingFormsSendOnlyWithAtLeast201Places) {
    // A system without look-ahead, so that the dwells fill the buffer itself.
    GtsCrdParameters crd;
    crd.dimension = 2;
    crd.profile[0] = 1;
    crd.profile[1] = 2;
    crd.maxVelocity = 5000;
    crd.maxAcceleration = 100;
    crd.setOrigin = 1;
    GT_SetCrdPrm(1, &crd);
    // Fill the buffer to 200 free places; a stop in the wait ends it without sending.
    for (int i = 0; i < 4096 - 200; ++i)
        ASSERT_EQ(GT_BufDelayEx(1, 1, 0), 0);
    // Confirms the fill level first; if a dwell took a different number of places, the test would
    // miss the boundary.
    ASSERT_EQ(card.GetCrdSpace(1), 200);
    sim.ClearJournal();
    ruviri::win::PostThreadMessage(thread, kMsgStop);
    EXPECT_EQ(card.BufferOutputOnWhenRoom(1, 3, 0), 0);
    EXPECT_TRUE(Calls(GtsCall::BufIO).empty());
    card_test::ResetRunState();
    // Empties the buffer so that the second fill counts from 4096 again.
    GT_CrdClear(1, 0);
    for (int i = 0; i < 4096 - 201; ++i)
        ASSERT_EQ(GT_BufDelayEx(1, 1, 0), 0);
    ASSERT_EQ(card.GetCrdSpace(1), 201);
    EXPECT_EQ(card.BufferOutputOffWhenRoom(1, 3, 0), 1);
    EXPECT_EQ(Calls(GtsCall::BufIO).size(), 1u);
}

// The fifth argument of SendKnifeAngle chooses the kind of turn: 0 queues a move of its own to an
// absolute angle, 1 queues a relative turn geared to the next segment. At 100 pulses per degree,
// 90 degrees become 9000 pulses and 10 degrees become 1000.
TEST_F(BufferedIo, KnifeTurns) {
    card.m_Para.m_dPulseStep[0] = 1000;
    card.m_Para.m_dPulseStep[3] = 100;
    card.RefreshWorkingTables();
    card.m_Para.m_iCurrentTool[0] = 0;
    ASSERT_EQ(card.SendKnifeAngle(1, 0, 0, 90, 0, 0, nullptr, 1), 1);
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(10, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    ASSERT_EQ(card.SendKnifeAngle(1, 0, 0, 10, 1, 0, nullptr, 1), 1);
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(20, 0, 0), 1, 0, nullptr, 0, nullptr), 1);
    const auto moves = Calls(GtsCall::BufMoveEx);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0][2], 9000);
    // A value of 1 makes the following segments wait until the turn is done, which the time check
    // at the end confirms.
    EXPECT_EQ(moves[0][5], 1);
    const auto gears = Calls(GtsCall::BufGearEx);
    ASSERT_EQ(gears.size(), 1u);
    EXPECT_EQ(gears[0][2], 1000);
    const double v = card_units::SpeedToPulsesPerMs(card.m_Para.m_dAxisAAirSpeed[0], 100);
    const double a = card_units::AccelerationToPulsesPerMs2(card.m_Para.m_dManualAcc[3], 100);
    EXPECT_DOUBLE_EQ(moves[0][3], v);
    EXPECT_DOUBLE_EQ(moves[0][4], a);

    card.StartCrdAndWait(1);
    const auto journal = sim.JournalCopy();
    // The profile table is indexed by the axis number itself, while the parameter arrays start at
    // 0: axis 4 is m_nAxisProfile[4] but m_dPulseStep[3].
    const short knife = card.m_nAxisProfile[4];
    std::vector<ruviri::gts::ProfileMoveEvent> turns;
    for (const auto& m : journal.moves)
        if (m.profile == knife && m.source.buffered)
            turns.push_back(m);
    ASSERT_FALSE(turns.empty());
    const double expected = MoveTimeMs(9000, v, a);
    EXPECT_NEAR((turns[0].endTime - turns[0].startTime) / 1000.0, expected, expected * 0.02);
    // The geared turn adds to the absolute one: 90 + 10 = 100 degrees.
    EXPECT_NEAR(card.GetAxisPos(4), 100, 1e-6);
    // The first segment starts only once the knife stands at 90 degrees.
    const auto segments = Fifo0Segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_GE(segments[0].startTime, turns[0].endTime);
}

TEST_F(BufferedIo, KnifeTurnVariantsAndHeadsThatSendNothing) {
    card.m_Para.m_iCurrentTool[0] = 5;
    card.m_Para.m_bReversePotDirection = 1;
    ASSERT_EQ(card.SendKnifeAngle(1, 0, 0, 90, 0, 0, nullptr, 1), 1);
    ASSERT_EQ(card.SendKnifeAngle(1, 0, 0, 10, 1, 0, nullptr, 1), 1);
    // The reversed direction mirrors an absolute angle, 360 - 90 = 270 degrees or 27000 pulses,
    // while the relative turn of 10 degrees keeps its 1000.
    EXPECT_EQ(Calls(GtsCall::BufMoveEx)[0][2], 27000);
    EXPECT_EQ(Calls(GtsCall::BufGearEx)[0][2], 1000);
    // Without the tool speed the fixed turn speed.
    sim.ClearJournal();
    card.m_Para.m_iCurrentTool[0] = 0;
    // The last argument 0 takes the speed from m_dPunchSpeed instead of the tool's own air speed.
    ASSERT_EQ(card.SendKnifeAngle(1, 0, 0, 10, 0, 0, nullptr, 0), 1);
    EXPECT_DOUBLE_EQ(Calls(GtsCall::BufMoveEx)[0][3],
                     card_units::SpeedToPulsesPerMs(card.m_Para.m_dPunchSpeed, 100));

    // These tools queue no turn yet return 1, so a job goes on without an error.
    for (int tool : {7, 8, 11}) {
        SCOPED_TRACE(tool);
        sim.ClearJournal();
        card.m_Para.m_iCurrentTool[0] = tool;
        EXPECT_EQ(card.SendKnifeAngle(1, 0, 0, 45, 0, 0, nullptr, 1), 1);
        EXPECT_TRUE(Calls(GtsCall::BufMoveEx).empty());
    }
    sim.ClearJournal();
    card.m_Para.m_iCurrentTool[0] = 0;
    // Heads 3 and 4 are passed over in the same way, for both kinds of turn.
    EXPECT_EQ(card.SendKnifeAngle(1, 3, 0, 45, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(card.SendKnifeAngle(1, 4, 0, 45, 1, 0, nullptr, 1), 1);
    EXPECT_TRUE(sim.JournalCopy().calls.empty() ||
                (Calls(GtsCall::BufMoveEx).empty() && Calls(GtsCall::BufGearEx).empty()));
}

// These tools go down by an output instead of a Z move, so the target height of 10 produces no
// line segment. The waits of 20 and 30 ms differ so that a swapped before and after would show.
TEST_F(BufferedIo, ToolsSwitchedByAnOutput) {
    struct Case {
        const char* name;
        int machineType;
        int tool;
        int head;
        double mask;
    };
    card.m_Para.m_iPenPort = 7;
    card.m_Para.m_dCutterDownWaitTimeBefore[11] = card.m_Para.m_dCutterDownWaitTimeBefore[8] = 20;
    card.m_Para.m_dCutterDownWaitTimeAfter[11] = card.m_Para.m_dCutterDownWaitTimeAfter[8] = 30;
    card.m_Para.m_dCutterDownWaitTimeBefore[6] = card.m_Para.m_dCutterDownWaitTimeBefore[2] = 20;
    card.m_Para.m_dCutterDownWaitTimeAfter[6] = card.m_Para.m_dCutterDownWaitTimeAfter[2] = 30;
    const std::vector<Case> cases = {
        {"pen", 0, 11, 0, 1 << 6},
        {"kiss cut", 0, 8, 0, 1 << 3},
        {"creasing on machine type 4", 4, 6, 0, 1 << 2},
        {"tool type 2 on machine type 4", 4, 2, 0, 1 << 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_Para.m_iMachineType = c.machineType;
        card.m_Para.m_iCurrentTool[c.head] = c.tool;
        sim.ClearJournal();
        EXPECT_EQ(card.SendToolMove(1, c.head, 0, CPoint3D(5, 5, 10), true, 0, nullptr, false, 0), 1);
        EXPECT_EQ(Calls(GtsCall::BufDelayEx), (std::vector<std::vector<double>>{{1, 20, 0}, {1, 30, 0}}));
        EXPECT_EQ(Calls(GtsCall::BufIO), (std::vector<std::vector<double>>{{1, 12, c.mask, 0, 0}}));
        EXPECT_TRUE(Calls(GtsCall::LnXYZ).empty());
        // Each entry in its order: dwell, output, dwell.
        std::vector<GtsCall> order;
        // Calls() picks out one kind of call at a time, so the order between dwells and outputs
        // has to come from the journal itself.
        for (const auto& r : sim.JournalCopy().calls)
            if (r.call == GtsCall::BufDelayEx || r.call == GtsCall::BufIO)
                order.push_back(r.call);
        EXPECT_EQ(order, (std::vector<GtsCall>{GtsCall::BufDelayEx, GtsCall::BufIO, GtsCall::BufDelayEx}));
    }
}

TEST_F(BufferedIo, VerticalToolMoves) {
    card.m_Para.m_dCutterDownWaitTimeAfter[0] = 5;
    ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(10, 10, 0), 1, 2, nullptr, 0, nullptr), 1);
    sim.ClearJournal();
    ASSERT_EQ(card.SendToolMove(1, 0, 0, CPoint3D(10, 10, 8), true, 0, nullptr, false, 0), 1);
    auto lines3 = Calls(GtsCall::LnXYZ);
    ASSERT_EQ(lines3.size(), 1u);
    const double v = card_units::SpeedToPulsesPerMs(card.m_Para.m_dCutterDownSpeed[0], 1000);
    EXPECT_EQ(lines3[0][3], 8000);
    EXPECT_DOUBLE_EQ(lines3[0][4], v);
    EXPECT_DOUBLE_EQ(lines3[0][5], card_units::AccelerationToPulsesPerMs2(card.m_Para.m_dCUtterAcc[0], 1000));
    // The lowering move ends at a fifth of its speed, not at zero.
    EXPECT_DOUBLE_EQ(lines3[0][6], v / 5.0);
    EXPECT_EQ(Calls(GtsCall::BufDelayEx), (std::vector<std::vector<double>>{{1, 10, 0}, {1, 5, 0}}));
    // Fast raise.
    sim.ClearJournal();
    // The system is not started in this test, so this raise is measured from the height last
    // queued, 8, not from where the axis stands.
    ASSERT_EQ(card.SendToolMove(1, 0, 0, CPoint3D(10, 10, 0), false, 0, nullptr, true, 0), 1);
    EXPECT_DOUBLE_EQ(Calls(GtsCall::LnXYZ)[0][4],
                     card_units::SpeedToPulsesPerMs(card.m_Para.m_dCutterFastSpeed[0], 1000));
    // Already there: nothing.
    sim.ClearJournal();
    // The height was already queued as 0, so even the dwells around the move are left out.
    EXPECT_EQ(card.SendToolMove(1, 0, 0, CPoint3D(10, 10, 0), true, 0, nullptr, false, 0), 1);
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
    // A two-axis head sends nothing.
    card.m_Para.m_iCurrentTool[0] = -1;
    EXPECT_EQ(card.SendToolMove(1, 0, 0, CPoint3D(10, 10, 5), true, 0, nullptr, false, 0), 1);
    EXPECT_TRUE(Calls(GtsCall::LnXYZ).empty());
    card.m_Para.m_iCurrentTool[0] = 0;
    // A down speed of 0 is refused by the card: text 647.
    card.m_Para.m_dCutterDownSpeed[0] = 0;
    EXPECT_EQ(card.SendToolMove(1, 0, 0, CPoint3D(10, 10, 5), true, 0, nullptr, false, 0), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{Text(647)}));
}

// The map rises from 0 at x = 0 to 4 at x = 100. Halfway, at x = 50, it gives 2, so the target 8
// becomes 10, or 10000 pulses.
TEST_F(BufferedIo, WithCompensationTheLiftTargetRisesByTheMapHeight) {
    CHeightMap map;
    map.Resize(2, 2);
    map.SetStep(100, 100);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            map.SetPoint(i, j, CPoint3D(i * 100.0, j * 100.0, 4.0 * i));
    map.m_Para.m_bStartHeightMap = 1;
    g_pHeightMap[0] = &map;
    const int result = card.SendToolMove(1, 0, 0, CPoint3D(50, 50, 8), true, 0, nullptr, false, 0);
    // The global pointer is cleared before the first assertion, since a failed ASSERT returns at
    // once and would leave it pointing at the destroyed local map.
    g_pHeightMap[0] = nullptr;
    ASSERT_EQ(result, 1);
    const auto l = Calls(GtsCall::LnXYZ);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NEAR(l[0][3], 10000, 1);
}

}  // namespace
