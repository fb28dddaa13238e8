// The machine's push buttons and the two run-state resets, on the simulated card.
#include <gtest/gtest.h>

#include <vector>

#include "base/CommandNumbers.h"
#include "machine/card/CardHooks.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using ruviri::gts::GtsCall;
using ruviri::gts::InputBank;

// Drives the card's panel polling through simulated general inputs and checks what a press does to
// the run flags, the thread message queue and the panel hooks. The fixture gives each button its
// own input number and installs hooks that record into fixture members. A test presses an input,
// lets PollFor run virtual time forward, then reads those members. The run flags are globals, so a
// test first sets the ones whose change it wants to see. The last test leaves the buttons out and
// calls ResetRunState directly.
constexpr int kStart = 1;
constexpr int kPause = 2;
constexpr int kStop = 3;
constexpr int kReset = 4;
constexpr int kTableUp = 5;
constexpr int kTableDown = 6;
constexpr int kTableHome = 7;

// The hooks installed here capture this fixture, so they must be taken out again before it is
// destroyed.
class PanelButtons : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 4;
        p.m_combox_StartB_port = kStart;
        p.m_combox_PauseB_port = kPause;
        p.m_combox_StopB_port = kStop;
        p.m_combox_ResetB_port = kReset;
        p.m_combox_SmallTableUpB_port = kTableUp;
        p.m_combox_SmallTableDownB_port = kTableDown;
        p.m_combox_SmallTableHomeB_port = kTableHome;
        ruviri::CardPanelHooks hooks;
        hooks.isFrameStopped = [this] { return frameStopped; };
        hooks.setFrameStopped = [this](bool stopped) { frameStopped = stopped; };
        hooks.postBottomPanelCommand = [this](int command) { commands.push_back(command); };
        hooks.showBottomPanelStopped = [this] { ++stoppedDisplays; };
        // Raise and lower record -1 and -2 in the same vector as the posted command numbers, so
        // one comparison checks both what happened and in which order.
        hooks.raiseSmallTable = [this] { commands.push_back(-1); };
        hooks.lowerSmallTable = [this] { commands.push_back(-2); };
        previous = ruviri::SetCardPanelHooks(hooks);
    }
    void TearDown() override {
        // The saved hooks go back first, while the members that the lambdas write to still exist.
        ruviri::SetCardPanelHooks(previous);
        MotionFixture::TearDown();
    }

    void Press(int input) { sim.SetInput(InputBank::General, input, true); }
    void Release(int input) { sim.SetInput(InputBank::General, input, false); }
    // Polls as the view's timer does, every 100 ms of virtual time, for the given time.
    void PollFor(std::int64_t ms) {
        // Simulated time counts microseconds, so PollFor(200) ends 200,000 after the start. Time
        // that a poll itself spends comes out of the same span, so the number of polls is not
        // fixed.
        const std::int64_t end = sim.Now() + ms * 1000;
        while (sim.Now() < end) {
            card.PollPanelButtons();
            Sleep(100);
        }
    }
    // Counting empties the queue and drops messages of other kinds. A second call therefore sees
    // just what was posted since the first, which is why the second stop below counts 1 and not 2.
    int StopMessages() {
        int count = 0;
        ruviri::win::ThreadMessage message;
        while (ruviri::win::PeekThreadMessage(message))
            count += message.message == kMsgStop ? 1 : 0;
        return count;
    }

    bool frameStopped = true;
    int stoppedDisplays = 0;
    std::vector<int> commands;
    ruviri::CardPanelHooks previous;
};

TEST_F(PanelButtons, HoldingStopForTenSecondsStopsOnce) {
    // The stop message is posted to the cutting thread's id. Naming the test's own thread lets
    // StopMessages read it back.
    g_dwCutThreadId[0] = thread;
    g_bCardRunning[0] = 1;
    frameStopped = false;
    Press(kStop);
    PollFor(10'000);
    EXPECT_EQ(StopMessages(), 1);
    EXPECT_EQ(g_bStopRequest.load(), 1);
    EXPECT_EQ(g_bCardRunning[0].load(), 0);
    EXPECT_TRUE(frameStopped);
    EXPECT_EQ(stoppedDisplays, 1);

    // Released and pressed again: a second stop.
    Release(kStop);
    // A poll has to see the input released before the next press counts as a new one.
    PollFor(200);
    Press(kStop);
    PollFor(200);
    EXPECT_EQ(StopMessages(), 1);
}

TEST_F(PanelButtons, APressShorterThanTheConfirmationIsIgnored) {
    g_dwCutThreadId[0] = thread;
    Press(kStop);
    // The release falls 50 ms after the poll begins, so it takes effect inside that single call:
    // the poll sees the press, lets time pass and finds the button up when it looks again.
    sim.Schedule(sim.Now() + 50'000, [](ruviri::gts::SimCard& c) { c.SetInput(InputBank::General, kStop, false); });
    card.PollPanelButtons();
    EXPECT_EQ(StopMessages(), 0);
    EXPECT_EQ(g_bStopRequest.load(), 0);
}

TEST_F(PanelButtons, StartAndPauseFollowTheFramesStoppedState) {
    struct Case {
        int button;
        bool stopped;
        bool posts;
    };
    // Both buttons post the same command, 1545. Start does so while the frame is stopped, Pause
    // while it is not; the other two pairings post nothing.
    const Case cases[] = {
        {kStart, true, true}, {kStart, false, false}, {kPause, false, true}, {kPause, true, false}};
    for (const Case& c : cases) {
        commands.clear();
        frameStopped = c.stopped;
        Press(c.button);
        PollFor(100);
        Release(c.button);
        // Polling with the button up ends this press, so the next case starts from a released
        // panel.
        PollFor(100);
        EXPECT_EQ(commands, c.posts ? std::vector<int>{1545} : std::vector<int>{}) << c.button << c.stopped;
    }
}

TEST_F(PanelButtons, ResetStopsResetsTheCardAndReturnsToTheOrigin) {
    for (int axis = 1; axis <= kAxisCount; ++axis)
        card.m_bAxisHomed[axis - 1] = 1;
    g_bCardRunning[0] = 1;
    g_bCardPaused[0] = 1;
    // The 42 here and the 7 below are arbitrary non-zero values; the zeros expected later then
    // prove that the reset cleared them.
    g_dwCutThreadId[0] = 42;
    card.m_hCuttingThread = 7;
    card.m_bCrdStarted[0] = 1;
    card.OutputOnWait(1, 9, 0);
    Press(kReset);
    PollFor(100);
    EXPECT_EQ(commands, std::vector<int>{1549});
    EXPECT_EQ(g_bCardRunning[0].load(), 0);
    EXPECT_EQ(g_bCardPaused[0].load(), 0);
    EXPECT_EQ(g_dwCutThreadId[0].load(), 0u);
    EXPECT_EQ(card.m_hCuttingThread.load(), 0u);
    EXPECT_EQ(card.m_bCrdStarted[0], 0);
    EXPECT_EQ(g_bStopRequest.load(), 1);
    // Output 9 is bit 8 of the word. The outputs are active low, so a set bit means off.
    EXPECT_NE(sim.OutputWord() & (1L << 8), 0);  // the outputs were switched off
    EXPECT_EQ(card.m_bAxisHomed[0], 0);
}

TEST_F(PanelButtons, TheSmallTableButtonsBelongToMachineType4) {
    // Port 0 leaves a button unassigned. With these four out of the way, an input read could come
    // only from the small-table buttons, and the empty GetDi list below shows there was none.
    card.m_Para.m_combox_StartB_port = 0;
    card.m_Para.m_combox_PauseB_port = 0;
    card.m_Para.m_combox_StopB_port = 0;
    card.m_Para.m_combox_ResetB_port = 0;
    Press(kTableUp);
    Press(kTableDown);

    // Another machine type: the inputs are not even read.
    card.m_Para.m_iMachineType = 2;
    sim.SetCallJournal(true);
    sim.ClearJournal();
    card.PollPanelButtons();
    EXPECT_TRUE(Calls(GtsCall::GetDi).empty());
    EXPECT_TRUE(commands.empty());

    card.m_Para.m_iMachineType = 4;
    card.PollPanelButtons();
    // Both inputs are still held, and one poll handles both: up first (-1), then down (-2).
    EXPECT_EQ(commands, (std::vector<int>{-1, -2}));
}

TEST_F(PanelButtons, TheSmallTableHomeButtonPositionsTheStack) {
    MachineParameters& p = card.m_Para;
    p.m_bNoPaperFeed = 1;
    p.m_bSmallMachine_roller_material = 0;
    p.m_iStopPort = 0;
    card.m_bAxisHomed[2] = 1;
    Press(kTableHome);
    card.PollPanelButtons();
    EXPECT_EQ(card.m_bPaperStackReady, 1);

    // Roller material: the stack is not used; the homing only forgets it was ready.
    Release(kTableHome);
    // This poll sees the button up, so the press after it is a fresh one.
    card.PollPanelButtons();
    p.m_bSmallMachine_roller_material = 1;
    Press(kTableHome);
    card.PollPanelButtons();
    EXPECT_EQ(card.m_bPaperStackReady, 0);
}

TEST_F(PanelButtons, AfterTheRunStateResetEveryAxisMustBeHomedAgain) {
    for (int axis = 1; axis <= kAxisCount; ++axis)
        card.m_bAxisHomed[axis - 1] = 1;
    // Scale and residue start away from the values the reset restores: 0.5 has to become 1.0, and
    // 0.25 has to become 0.0.
    card.m_dAxisScale[0] = 0.5;
    card.m_dAxisPulseResidue[0] = 0.25;
    card.m_bBusy = 1;
    g_bCardBusy = 1;
    g_bCardRunning[0] = 1;
    card.m_hCuttingThread = 3;
    sim.SetCallJournal(true);
    sim.ClearJournal();
    card.ResetRunState();
    // Checked before the move below, which could add calls of its own: the reset changes program
    // state without calling the card.
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
    // A result of 0 is the refusal of an axis that is not homed, although its flag was set to 1
    // above. Axis 1 stands for the others here.
    EXPECT_EQ(card.MoveAxisTo(1, 1, 10.0), 0);
    EXPECT_EQ(card.m_dAxisScale[0], 1.0);
    EXPECT_EQ(card.m_dAxisPulseResidue[0], 0.0);
    EXPECT_EQ(card.m_bBusy.load(), 0);
    EXPECT_EQ(g_bCardBusy.load(), 0);
    EXPECT_EQ(g_bCardRunning[0].load(), 0);
    EXPECT_EQ(g_bStopRequest.load(), 1);
    EXPECT_EQ(card.m_hCuttingThread.load(), 0u);
}

}  // namespace
