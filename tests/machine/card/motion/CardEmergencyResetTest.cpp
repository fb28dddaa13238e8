// The emergency reset.
#include <gtest/gtest.h>

#include <vector>

#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using ruviri::gts::GtsCall;
using ruviri::gts::InputBank;

// Checks what EmergencyReset sets, sends and leaves behind, by reading the simulated card's
// journal and the card object's own fields. The reset raises its stop flags before the first card
// call, brings X and Y to rest and only then switches the outputs off. It also follows the roller
// material input and leaves the axes unhomed. It returns 1 even when the card is absent.
class Reset : public MotionFixture {};

TEST_F(Reset, TheStopFlagsComeFirstAndEveryAxisIsUnhomedAfterwards) {
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    card.m_bBusy = 1;
    g_bCardBusy = 1;
    // Runs inside the reset's first card call.
    std::vector<int> flags;
    CNewMotionCard* target = &card;
    // Looking at the flags only after the reset would not show that they were set before the Stop
    // call.
    sim.Schedule(sim.Now() + 1, [&flags, target](ruviri::gts::SimCard&) {
        flags = {target->m_bBusy,
                 target->m_bStopMotion[0],
                 target->m_bAbortHeightMap,
                 target->m_bRunAborted,
                 g_bRunStopped,
                 g_bCardBusy,
                 g_bStopRequest};
    });
    EXPECT_EQ(card.EmergencyReset(), 1);
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 1, 1, 1, 0, 1}));
    const auto calls = sim.JournalCopy().calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().call, GtsCall::Stop);
    for (int axis = 1; axis <= kAxisCount; ++axis) {
        EXPECT_EQ(card.m_bAxisHomed[axis - 1], 0);
        // An unhomed axis refuses to move, so the answer is 0.
        EXPECT_EQ(card.MoveAxisTo(1, axis, 1.0), 0) << axis;
    }
}

TEST_F(Reset, AllModuleOutputsAreWrittenOffEvenWhenRememberedOff) {
    card.m_Para.m_bUsingExtendIO = 1;
    card.EmergencyReset();
    const auto bits = Calls(GtsCall::SetExtIoBit);
    // One write for each of the 16 bits; the last argument, 1, is the off level.
    ASSERT_EQ(bits.size(), 16u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(bits[k], (std::vector<double>{0, double(k), 1})) << k;
    EXPECT_EQ(Calls(GtsCall::ResetExtMdl).size(), 1u);
}

TEST_F(Reset, TheRollerMaterialChangesTheTableOnlyWhenItsFlagChanges) {
    auto& p = card.m_Para;
    p.m_iMachineType = 4;
    p.m_combo_roller_material_check = 7;
    p.m_dRollerWidth = 300.0;
    sim.SetInput(InputBank::General, 7, true);
    card.EmergencyReset();
    card.EmergencyReset();
    EXPECT_EQ(p.m_bSmallMachine_roller_material, 1);
    // 1600 less the roller width of 300. The second reset finds the flag unchanged and must not
    // subtract again, which would give 1000.
    EXPECT_DOUBLE_EQ(p.m_dTableSizeY, 1300.0);
    EXPECT_DOUBLE_EQ(p.m_dAxisMaxTravel[1], 1300.0);
    sim.SetInput(InputBank::General, 7, false);
    card.EmergencyReset();
    EXPECT_DOUBLE_EQ(p.m_dTableSizeY, 1600.0);
    EXPECT_DOUBLE_EQ(p.m_dAxisMaxTravel[1], 1600.0);
}

TEST_F(Reset, ACardThatCannotBeReopenedStillGivesOneAtOnce) {
    std::vector<int> exits;
    const auto hook = ruviri::SetProgramExitHook([&exits](int code) { exits.push_back(code); });
    sim.SetCardPresent(false);
    card.m_iCardOpenResult = 0;
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.EmergencyReset(), 1);
    EXPECT_EQ(card.m_iCardOpenResult, 0);
    // Simulated time counts microseconds, so the limit is 2 seconds.
    EXPECT_LT(sim.Now() - start, 2'000'000);
    // The hook holds a reference to the local exits, so the former hook goes back before the test
    // ends.
    ruviri::SetProgramExitHook(hook);
    sim.SetCardPresent(true);
}

TEST_F(Reset, AWorkingCardIsNotReopenedAndXYComeToRestBeforeTheOutputsGoOff) {
    card.StartAxisPulses(1, 1, 200000);
    card.StartAxisPulses(1, 2, 200000);
    sim.ClearJournal();
    EXPECT_EQ(card.EmergencyReset(), 1);
    const auto journal = sim.JournalCopy();
    EXPECT_EQ(journal.CountCalls(GtsCall::Open), 0u);
    std::int64_t outputsOff = -1;
    for (const auto& c : journal.calls)
        if (c.call == GtsCall::SetDo && outputsOff < 0)
            outputsOff = c.time;
    ASSERT_GE(outputsOff, 0);
    std::int64_t rest = 0;
    for (const auto& m : journal.moves)
        if (m.profile == 1 || m.profile == 2)
            rest = std::max(rest, m.endTime);
    // A rest of 0 would mean that no X or Y move was found, and the comparison below would prove
    // nothing.
    EXPECT_GT(rest, 0);
    EXPECT_LE(rest, outputsOff);
}

}  // namespace
