// The safety watch, the limit watch, the head raise, the return to zero and the dispatcher.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::GtsCall;
using ruviri::gts::InputBank;

// Each watched signal gets its own input number, so a test can trip one without touching the
// others. The fixture writes the same numbers into the card's port parameters, and both sides have
// to agree.
constexpr int kCollision = 9;
constexpr int kPressure = 10;
constexpr int kPot = 11;
constexpr int kSpindle = 12;
constexpr int kStop = 6;

// Each test sets an input, alarm or limit switch on the simulated card, calls a card method
// directly and then reads what came of it. Results are read from the call journal, the output
// word, the card's flags and the two lists that the operator hooks fill. The watch methods work by
// passes: a signal is seen, or its release noticed, when the method is next called. Flags and
// hooks outside the fixture outlast a test, so set-up and tear-down have to put them right.
class Safety : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        auto& p = card.m_Para;
        p.m_iCollisionAvoidancePort = kCollision;
        p.m_iPreissureDetectPort = kPressure;
        p.m_iPOTDetectPort = kPot;
        p.m_iSpindleAlarmPort = kSpindle;
        p.m_iStopPort = kStop;
        // The hooks turn calls meant for the main window into entries in two vectors, so a test
        // can compare the exact commands and texts and their order. The lambdas hold this
        // fixture's address and must not stay installed after it.
        ruviri::CardOperatorHooks hooks;
        hooks.sendMainWindowCommand = [this](int command) { commands.push_back(command); };
        hooks.showStatusLine = [this](const std::string& text) { statusLines.push_back(text); };
        previous = ruviri::SetCardOperatorHooks(hooks);
        // The flag is global and would carry an emergency stop over from an earlier test.
        g_bEmergencyStop = 0;
    }
    void TearDown() override {
        // The earlier hooks go back in before the base class tears down, so that nothing from then
        // on calls into this fixture's vectors.
        ruviri::SetCardOperatorHooks(previous);
        MotionFixture::TearDown();
    }
    // Collects the journal times, in microseconds, of the stop calls whose mask and option both
    // match exactly. Mask 256 is bit 8 alone, and 1023 is the ten lowest bits together, so the two
    // kinds of stop are told apart and their spacing can be measured.
    std::vector<std::int64_t> StopTimes(double mask, double option) const {
        std::vector<std::int64_t> times;
        for (const auto& c : sim.JournalCopy().calls)
            if (c.call == GtsCall::Stop && c.arguments[0] == mask && c.arguments[1] == option)
                times.push_back(c.time);
        return times;
    }
    // The red lamp (output 14) is on.
    bool Alarm() const { return (sim.OutputWord() & (1L << 13)) == 0; }
    // A reaction may be a stop, a command to the main window or the red lamp, depending on the
    // signal and on whether a job runs. Any one of them counts here.
    bool Acted() const { return !StopTimes(256, 256).empty() || !commands.empty() || Alarm(); }

    ruviri::CardOperatorHooks previous;
    std::vector<int> commands;
    std::vector<std::string> statusLines;
};

// g_bCardRunning is left alone here, so the watch takes its path for a machine without a job: it
// stops the card itself and sends no pause command.
TEST_F(Safety, ACollisionWithoutAJobStopsTheMachineOnce) {
    card.m_bBusy = 1;
    g_bCardBusy = 1;
    sim.SetInput(InputBank::General, kCollision, true);
    card.WatchSafetyInputs(1);
    const auto axisStops = StopTimes(256, 256);
    ASSERT_GE(axisStops.size(), 2u);
    // The stops are repeated after a wait: at least 50 ms between the first two with mask 256, and
    // at least 250 ms between the two with mask 1023.
    EXPECT_GE(axisStops[1] - axisStops[0], 50'000);
    const auto cardStops = StopTimes(1023, 0);
    ASSERT_EQ(cardStops.size(), 2u);
    EXPECT_GE(cardStops[1] - cardStops[0], 250'000);
    EXPECT_EQ(statusLines, (std::vector<std::string>{Text(645)}));
    EXPECT_EQ(card.m_bBusy, 0);
    EXPECT_EQ(g_bCardBusy, 0);
    EXPECT_EQ(card.m_bWatchStopped[0], 1);
    EXPECT_FALSE(Calls(GtsCall::AxisOn).empty());
    // Held: nothing more; released and tripped again: once more.
    sim.ClearJournal();
    // The input is still on, and the latch from the first pass keeps the stop from being sent
    // again.
    card.WatchSafetyInputs(1);
    EXPECT_TRUE(StopTimes(1023, 0).empty());
    sim.SetInput(InputBank::General, kCollision, false);
    // This pass with the input off is what clears the latch. Without it the next trip would look
    // like the same one still held.
    card.WatchSafetyInputs(1);
    EXPECT_EQ(card.m_bCollisionLatched, 0);
    sim.SetInput(InputBank::General, kCollision, true);
    card.WatchSafetyInputs(1);
    // The journal was cleared after the first trip, so these two stops belong to the second trip
    // alone.
    EXPECT_EQ(StopTimes(1023, 0).size(), 2u);
}

TEST_F(Safety, ACollisionDuringAJobPausesIt) {
    // The running flag selects the other reaction: command 1545 goes to the main window, the
    // paused flags are set, and the text goes to the log and not to the status line.
    g_bCardRunning[0] = 1;
    sim.SetInput(InputBank::General, kCollision, true);
    card.WatchSafetyInputs(1);
    EXPECT_EQ(commands, (std::vector<int>{1545}));
    EXPECT_EQ(g_bCardPaused[0], 1);
    EXPECT_EQ(card.m_bWatchPaused[0], 1);
    EXPECT_EQ(LogCount(Text(645)), 1);
    EXPECT_TRUE(statusLines.empty());
}

struct WatchCase {
    const char* name;
    int input;
    int machineType;
    int tool;
    bool acts;
};

// The rows pair a case that acts with one that does not. Pressure acts on machine type 0 but not
// on type 4, the pot input acts with tool kind 5 but not 0, and the spindle input with kind 7 but
// not 0.
TEST_F(Safety, WhichInputsAreWatched) {
    const WatchCase cases[] = {
        {"pressure", kPressure, 0, 0, true},
        {"pressure, type 4", kPressure, 4, 0, false},
        {"pot, tool kind 5", kPot, 0, 5, true},
        {"pot, tool kind 0", kPot, 0, 0, false},
        {"spindle, tool kind 7", kSpindle, 0, 7, true},
        {"spindle, tool kind 0", kSpindle, 0, 0, false},
    };
    for (const WatchCase& c : cases) {
        card.m_Para.m_iMachineType = c.machineType;
        card.m_Para.m_iCurrentTool[0] = c.tool;
        // Each row has to start from rest, because Acted() would otherwise report the row before.
        // The lamp is an output level and not a journal entry, so clearing the journal does not
        // put it out.
        card.EmergencyReset();
        card.m_bStopMotion[0] = 0;
        g_bStopRequest = 0;
        sim.ClearJournal();
        commands.clear();
        sim.SetInput(InputBank::General, c.input, true);
        card.WatchSafetyInputs(1);
        EXPECT_EQ(Acted(), c.acts) << c.name;
        sim.SetInput(InputBank::General, c.input, false);
        // One pass with the input off lets the watch see the release before the next row trips its
        // own input.
        card.WatchSafetyInputs(1);
    }
}

// While the machine is idle the view's poll watches every input: each one trips once and acts.
TEST_F(Safety, TheViewsPollWatchesEachInputWhileIdle) {
    // Trip and result are stored as functions because the cases differ in both: five switch a
    // general input and one raises a servo alarm, and the expected traces are not the same.
    struct Case {
        const char* name;
        int tool;
        std::function<void(bool)> trip;
        std::function<bool()> acted;
    };
    // Builds the switching function for one input. The number is captured by value, since the
    // parameter is gone by the time the function is called.
    auto input = [this](int number) {
        return [this, number](bool on) { sim.SetInput(InputBank::General, number, on); };
    };
    // Asks for both the full stop in the journal and the flag on the card, so neither a leftover
    // flag nor an unrelated stop is enough.
    auto stopped = [this] { return !StopTimes(1023, 0).empty() && card.m_bWatchStopped[0] == 1; };
    const Case cases[] = {
        {"collision", 0, input(kCollision), stopped},
        {"air pressure", 0, input(kPressure), stopped},
        {"pot", 5, input(kPot), stopped},
        {"spindle alarm", 7, input(kSpindle), [this] { return Alarm(); }},
        {"emergency stop", 0, input(kStop), [this] { return Alarm() && g_bEmergencyStop == 1; }},
        {"servo alarm of X", 0, [this](bool on) { sim.SetServoAlarm(1, on); },
         [this, stopped] { return Alarm() && stopped(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_Para.m_iCurrentTool[0] = c.tool;
        card.EmergencyReset();
        // Lamp, stop flags and journal are what the cases read as proof, so they are reset before
        // each trip. A lamp left on by the spindle case would let the next case pass on part of
        // its check.
        card.SetStatusLamps(0);
        card.m_bWatchStopped[0] = 0;
        g_bEmergencyStop = 0;
        sim.ClearJournal();
        c.trip(true);
        card.PollMachineInputs();
        EXPECT_TRUE(c.acted());
        c.trip(false);
        card.PollMachineInputs();
    }
}

TEST_F(Safety, ASpindleAlarmMustLast100Ms) {
    card.m_Para.m_iCurrentTool[0] = 7;
    sim.SetInput(InputBank::General, kSpindle, true);
    // The release is scheduled before the call because the watch waits inside WatchSafetyInputs
    // while the simulated clock runs on. At 50 ms the input falls, which is before the 100 ms are
    // over, so no alarm follows.
    sim.Schedule(sim.Now() + 50'000,
                 [](ruviri::gts::SimCard& s) { s.SetInput(InputBank::General, kSpindle, false); });
    card.WatchSafetyInputs(1);
    EXPECT_FALSE(Alarm());
    sim.SetInput(InputBank::General, kSpindle, true);
    // The second time the input stays on for the whole wait. With a job running the command is
    // 1544, where a collision sends 1545.
    g_bCardRunning[0] = 1;
    card.WatchSafetyInputs(1);
    EXPECT_TRUE(Alarm());
    EXPECT_EQ(commands, (std::vector<int>{1544}));
}

TEST_F(Safety, TheEmergencyStopAndServoAlarms) {
    card.m_Para.m_iMachineType = 4;
    card.m_Para.m_iport4paperUp = 3;
    card.m_Para.m_iport4paperDown = 4;
    // Both outputs are switched on first, so finding them off afterwards shows that the emergency
    // stop did it.
    card.SetOutputOn(1, 3);
    card.SetOutputOn(1, 4);
    sim.SetInput(InputBank::General, kStop, true);
    card.WatchSafetyInputs(1);
    EXPECT_TRUE(Alarm());
    EXPECT_FALSE(card.IsOutputOn(1, 3));
    EXPECT_FALSE(card.IsOutputOn(1, 4));
    EXPECT_EQ(g_bEmergencyStop, 1);
    EXPECT_EQ(LogCount(Text(644)), 1);
    // Held down, the button keeps the machine stopped; released, it lets the machine home again.
    card.WatchSafetyInputs(1);
    EXPECT_EQ(g_bEmergencyStop, 1);
    EXPECT_EQ(LogCount(Text(644)), 1);
    sim.SetInput(InputBank::General, kStop, false);
    card.WatchSafetyInputs(1);
    EXPECT_EQ(g_bEmergencyStop, 0);

    card.m_Para.m_iMachineType = 0;
    // The emergency stop lit the red lamp. It is put out here, or the alarm check below would pass
    // without the servo alarm doing anything.
    card.SetStatusLamps(0);
    sim.SetServoAlarm(2, true);
    card.WatchSafetyInputs(1);
    EXPECT_TRUE(Alarm());
    EXPECT_EQ(LogCount(Text(668)), 1);
    // The drive's alarm is still on in this second pass, and the log must not gain another entry
    // for it.
    card.WatchSafetyInputs(1);
    EXPECT_EQ(LogCount(Text(668)), 1);
}

TEST_F(Safety, AShortEmergencyPulseAndAnAlarmOfAnUnusedAxisAreIgnored) {
    // The button reads active for 50 ms only: the second reading 100 ms later clears it.
    sim.SetInput(InputBank::General, kStop, true);
    sim.Schedule(sim.Now() + 50'000,
                 [](ruviri::gts::SimCard& s) { s.SetInput(InputBank::General, kStop, false); });
    card.WatchSafetyInputs(1);
    EXPECT_FALSE(Alarm());
    EXPECT_EQ(g_bEmergencyStop, 0);
    EXPECT_EQ(LogCount(Text(644)), 0);
    // Axis 6 has no profile on this machine: its drive's alarm is not watched.
    ASSERT_EQ(card.m_nAxisProfile[6], 0);
    sim.SetServoAlarm(6, true);
    card.WatchSafetyInputs(1);
    EXPECT_FALSE(Alarm());
    EXPECT_EQ(LogCount(Text(668)), 0);
}

TEST_F(Safety, TheLimitWatchShowsXOnce) {
    sim.ForceLimit(1, ruviri::gts::LimitSide::Positive, true);
    card.WatchLimitSwitches(1);
    // The switch is still active on the second pass, so one box in total shows that the latch
    // holds. The pass after the release sets the latch back to 0.
    card.WatchLimitSwitches(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "X" + Text(641));
    sim.ForceLimit(1, ruviri::gts::LimitSide::Positive, false);
    card.WatchLimitSwitches(1);
    EXPECT_EQ(card.m_bLimitXLatched, 0);
}

// X and Y end their homing on their switches and only the home-all's park moves them off: a switch
// seen between the two is no fault, and one still active when the home-all has ended is shown then.
TEST_F(Safety, TheLimitWatchWaitsForTheEndOfAHomeAll) {
    sim.ForceLimit(2, ruviri::gts::LimitSide::Negative, true);
    g_bHomingAll = 1;
    card.WatchLimitSwitches(1);
    EXPECT_TRUE(boxes.empty());
    // The latch has to stay 0 while the home-all runs. Had the switch been latched here, the pass
    // after the home-all would take it as already shown and no box would appear.
    EXPECT_EQ(card.m_bLimitYLatched, 0);
    g_bHomingAll = 0;
    card.WatchLimitSwitches(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Y" + Text(641));
}

TEST_F(Safety, TheHeadRaise) {
    // Axis numbers start at 1 but m_bAxisHomed starts at 0, so index 2 belongs to axis 3, the lift
    // of head 1.
    card.m_bAxisHomed[2] = 1;
    sim.SetPhysicalPosition(3, 12000.0);
    EXPECT_TRUE(card.RaiseHead1());
    EXPECT_EQ(sim.ProfilePosition(3), 0.0);
    EXPECT_FALSE(card.RaiseHead4());  // only machine type 3 has axis 9
    // With no profile for axis 5 there is no second lift to raise, and that counts as success.
    // RaiseHead4 above answers false for its absent axis.
    card.m_nAxisProfile[5] = 0;
    EXPECT_TRUE(card.RaiseHead2());
    // Unhomed: homed, and the answer is false.
    card.m_bAxisHomed[2] = 0;
    // The switch lies between -20000 and -10000 and the axis starts at 0, so homing must travel at
    // least 10000 pulses in the negative direction to find it.
    sim.SetHomeSwitch(3, -20000.0, -10000.0);
    sim.SetPhysicalPosition(3, 0.0);
    card.m_Para.m_iHomeDir[2] = 1;  // with the direction flag 1: towards negative
    EXPECT_FALSE(card.RaiseHead1());
    EXPECT_EQ(card.m_bAxisHomed[2], 1);
    // An alarm refuses the return to zero.
    sim.SetServoAlarm(3, true);
    EXPECT_EQ(card.ReturnAxisToZero(3), 0);
    EXPECT_EQ(statusLines.back(), Text(668));
}

// Checks first the table from command code to axis, then the execution of a pending command.
// However the command ends, the busy flag must be down afterwards, or the card would still count
// as occupied.
TEST_F(Safety, TheDispatcher) {
    struct Case {
        int code;
        int axis;
    };
    // The jog codes are those the panels and dialogs send: 0 X, 2 Y, 6 head 1's lift, 8 head 2's.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 2}, Case{5, 0}, Case{6, 3}, Case{8, 5}, Case{13, 10},
                         Case{14, 1}, Case{27, 14}, Case{35, 1}, Case{42, 8}, Case{28, 0}, Case{43, 0}})
        EXPECT_EQ(CNewMotionCard::CommandAxis(c.code), c.axis) << c.code;

    card.m_iPendingCommand = 44;
    card.m_bBusy = 1;
    card.RunPendingCommand();
    EXPECT_EQ(Calls(GtsCall::SetPrfPos).size(), 2u);
    EXPECT_EQ(LogCount(Text(1297)), 1);
    EXPECT_EQ(card.m_bBusy, 0);
    // These four codes produce a status text and no motion. The busy flag is raised again before
    // each, because the previous run has cleared it.
    for (int code = 29; code <= 32; ++code) {
        statusLines.clear();
        sim.ClearJournal();
        card.m_iPendingCommand = code;
        card.m_bBusy = 1;
        card.RunPendingCommand();
        EXPECT_EQ(statusLines, (std::vector<std::string>{Text(652)})) << code;
        EXPECT_TRUE(sim.JournalCopy().moves.empty()) << code;
        EXPECT_EQ(card.m_bBusy, 0);
    }
    card.m_iPendingCommand = 0;
    card.m_dPendingDistance = 2.0;
    card.m_bBusy = 1;
    card.RunPendingCommand();
    // The distance is in mm: 2.0 at 1000 pulses per mm gives 2000 pulses on profile 1.
    EXPECT_EQ(sim.ProfilePosition(1), 2000.0);
    EXPECT_EQ(card.m_bBusy, 0);
}

TEST_F(Safety, TheHomingStart) {
    // With automatic homing off the method returns before it sends anything to the card, which the
    // empty journal shows.
    card.m_Para.m_bAutoHome = false;
    EXPECT_FALSE(card.StartHomingThreads());
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
    card.m_Para.m_bAutoHome = true;
    card.m_Para.m_dDisToLightX[0] = 5.0;
    card.m_Para.m_dDisToLightY[0] = 7.0;
    card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 1;
    EXPECT_TRUE(card.StartHomingThreads());
    // StartHomingThreads returns while its workers may still run. They are joined before the
    // fields below are read, as otherwise the checks would race with the homing.
    for (auto& worker : card.m_workers)
        worker->Join();
    EXPECT_EQ(card.m_iPendingCommand, 43);
    CPoint3D expected(0.0, 0.0, 0.0);
    // The expected target comes from running the card's own head offset on the origin, so the
    // comparison follows that method's signs and scale and does not repeat them here.
    card.ApplyHeadOffset(0, expected, 0);
    EXPECT_DOUBLE_EQ(card.m_ptPendingTarget.m_dX, expected.m_dX);
    EXPECT_DOUBLE_EQ(card.m_ptPendingTarget.m_dY, expected.m_dY);
    EXPECT_EQ(card.m_bBusy, 0);
}

}  // namespace
