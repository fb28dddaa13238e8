// Switching the shared profile 4 between axis 4 and the second mechanisms.
#include <gtest/gtest.h>

#include <vector>

#include "tests/machine/CardTestSupport.h"

namespace {

using card_test::CardFixture;
using card_test::Text;
using ruviri::gts::GtsCall;
using ruviri::gts::OutputBank;

// Several mechanisms take turns on profile 4, and the card keeps a stored position for each in
// m_dAxisProfilePos. A switch saves the position of the mechanism that leaves, sets the outputs
// and loads the stored position of the one that takes over. The tests start with axis 4 at 5000
// pulses and give the other mechanism a different number, so the profile position shows which of
// them is in charge.
class SharedAxis : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        GT_OpenExtMdl("gts.dll");
        card.m_Para.m_iMachineType = 2;
        // The map is built from the machine type, so the type has to be set first.
        card.BuildProfileMap();
        card.m_Para.m_iswitchPort = 3;
        card.m_Para.m_iPrinterIntrigerPort = 4;
        sim.SetPhysicalPosition(4, 5000);
        // The journal is cleared last, which keeps the set-up's own calls out of the counts.
        sim.ClearJournal();
    }
};

TEST_F(SharedAxis, ThePrinterTakesProfile4AndGivesAxis4ItsPositionBack) {
    card.m_Para.m_bUsePrinterFun = 1;
    card.m_dAxisProfilePos[8] = 1200;
    // The trigger starts switched on, so that the switch has something to turn off.
    card.SetOutputOn(1, 4);
    sim.ClearJournal();
    const std::int64_t start = sim.Now();
    EXPECT_TRUE(card.SwitchToPrinter(true));
    EXPECT_GE(sim.Now() - start, 50'000);
    // Stop masks hold one bit per axis, the lowest for axis 1: 8 is bit 3, so axis 4 is stopped
    // before it is handed over.
    EXPECT_EQ(Calls(GtsCall::Stop).front(), (std::vector<double>{8, 0}));
    // Outputs are active low. In 0xFFFB bit 2 is clear, so output 3 is on, and bit 3 is set, so
    // output 4 is off.
    EXPECT_EQ(sim.OutputWord(), 0xFFFB);  // the trigger off, the switch on
    EXPECT_EQ(card.m_bPrinterSwitched, 1);
    EXPECT_DOUBLE_EQ(card.m_dAxisProfilePos[4], 5000);
    EXPECT_EQ(Calls(GtsCall::SetPrfPos).back(), (std::vector<double>{4, 1200}));
    EXPECT_EQ(Calls(GtsCall::SynchAxisPos).back(), (std::vector<double>{128}));  // axis 8's profile
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 1200);

    // Switching again changes nothing.
    sim.ClearJournal();
    // A repeated switch must not save again. It would store the printer's 1200 as axis 4's
    // position and lose the 5000.
    EXPECT_TRUE(card.SwitchToPrinter(true));
    EXPECT_TRUE(Calls(GtsCall::SetPrfPos).empty());

    // The printer moves; switching back keeps its position and restores axis 4's exactly.
    GT_SetPrfPos(4, 1500);
    EXPECT_TRUE(card.SwitchToPrinter(false));
    EXPECT_EQ(card.m_bPrinterSwitched, 0);
    EXPECT_DOUBLE_EQ(card.m_dAxisProfilePos[8], 1500);
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 5000);
    EXPECT_EQ(Calls(GtsCall::SynchAxisPos).back(), (std::vector<double>{8}));
    EXPECT_EQ(sim.OutputWord(), 0xFFFF);

    card.m_Para.m_bUsePrinterFun = 0;
    EXPECT_FALSE(card.SwitchToPrinter(true));
}

TEST_F(SharedAxis, AStuckSwitchOutputLeavesTheStateUnswitched) {
    card.m_Para.m_bisS3 = card.m_Para.m_bisS3_T = 1;
    card.m_Para.m_bTapeFun = 1;
    card.m_Para.m_iswitchPort0 = 9;
    card.m_dAxisProfilePos[6] = 300;
    sim.SetStuckOutput(OutputBank::General, 3, false);
    // The answer is true although the switch did not take place. The flag m_bSecondHeadSwitched
    // tells which head is connected.
    EXPECT_TRUE(card.SwitchToSecondHead(true));
    EXPECT_EQ(card.m_bSecondHeadSwitched, 0);
    EXPECT_EQ(card.GetExtOutputState(9), 0);  // switched on, then off again
    // One call switches the extension output on, and the second takes it back after output 3
    // failed to follow.
    EXPECT_EQ(Calls(GtsCall::SetExtIoBit).size(), 2u);
    EXPECT_TRUE(Calls(GtsCall::SetPrfPos).empty());
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 5000);

    // Released, the switch works and takes the second head's position.
    sim.SetStuckOutput(OutputBank::General, 3, std::nullopt);
    EXPECT_TRUE(card.SwitchToSecondHead(true));
    EXPECT_EQ(card.m_bSecondHeadSwitched, 1);
    EXPECT_EQ(card.GetExtOutputState(9), 1);
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 300);

    // Stuck on the way back: only the second head's position is read.
    sim.SetStuckOutput(OutputBank::General, 3, true);
    // The second head is still connected when the output sticks on. Its 350 is saved, but loading
    // axis 4's 5000 would give the profile a position that does not belong to the connected head.
    GT_SetPrfPos(4, 350);
    EXPECT_TRUE(card.SwitchToSecondHead(false));
    EXPECT_EQ(card.m_bSecondHeadSwitched, 1);
    EXPECT_DOUBLE_EQ(card.m_dAxisProfilePos[6], 350);
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 350);

    // Without the S3-T option there is nothing to switch.
    card.m_Para.m_bisS3_T = 0;
    // Without the option the answer is true, where SwitchToPrinter answers false when its option
    // is off.
    EXPECT_TRUE(card.SwitchToSecondHead(true));
}

TEST_F(SharedAxis, TapeHeadAndThirdCutter) {
    EXPECT_FALSE(card.SwitchToTapeHead(true));
    card.m_Para.m_bTapeFun = 1;
    card.m_Para.m_iswitchPort0 = 9;
    card.m_Para.m_iswitchPort2 = 10;
    // The tape head uses the stored position at index 8, the same one as the printer.
    card.m_dAxisProfilePos[8] = 42;
    EXPECT_TRUE(card.SwitchToTapeHead(true));
    EXPECT_EQ(card.GetExtOutputState(9), 1);
    EXPECT_EQ(card.GetExtOutputState(10), 1);
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 42);
    EXPECT_TRUE(card.SwitchToTapeHead(false));
    EXPECT_EQ(card.GetExtOutputState(9), 0);
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 5000);

    EXPECT_FALSE(card.SwitchGearMachineCutter(true));
    card.m_Para.m_bIsGearMachine = 1;
    card.m_Para.m_iPort4Cutter3 = 2;
    card.m_Para.m_iGearMachineA1A3SwitchPort = 11;
    sim.ClearJournal();
    EXPECT_TRUE(card.SwitchGearMachineCutter(true));
    EXPECT_EQ(card.m_bThirdCutterSwitched, 1);
    // For the third cutter the profile is synchronised with mask 8, which is axis 4's own bit; the
    // printer used 128. The 42 loaded here is the position held at index 8.
    EXPECT_EQ(Calls(GtsCall::SynchAxisPos).back(), (std::vector<double>{8}));
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 42);
    EXPECT_TRUE(card.SwitchGearMachineCutter(false));
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(4), 5000);
}

TEST_F(SharedAxis, PrinterHeadWatchesItsCheckInput) {
    card.m_Para.m_bUsePrinterFun = 1;
    card.m_Para.m_iPrinterHeadPort = 6;
    card.m_Para.m_iPinterHeadCheckPort = 7;
    std::int64_t start = sim.Now();
    EXPECT_FALSE(card.PrinterHeadDown(true));
    EXPECT_GE(sim.Now() - start, 3'100'000);
    EXPECT_LT(sim.Now() - start, 3'200'000);
    // The check input is read every 100 ms, and 31 readings without an answer make the 3.1 s
    // before the message appears.
    EXPECT_EQ(Calls(GtsCall::GetDi).size(), 31u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1334));
    EXPECT_EQ(boxes[0].flags, MB_SYSTEMMODAL);

    // A check input that follows the head output after 250 ms.
    ruviri::gts::FollowerInput follower;
    follower.number = 7;
    follower.outputNumber = 6;
    // An answer after 250 ms is found by one of the next readings, well inside the 500 ms allowed
    // below.
    follower.delayMs = 250;
    sim.AddFollower(follower);
    // The head is raised first, so that the lowering below is a real change of the output for the
    // follower to answer. The boxes are cleared afterwards to leave out anything this call showed.
    card.PrinterHeadDown(false);
    boxes.clear();
    start = sim.Now();
    EXPECT_TRUE(card.PrinterHeadDown(true));
    EXPECT_LT(sim.Now() - start, 500'000);
    EXPECT_TRUE(card.PrinterHeadDown(false));
    EXPECT_TRUE(boxes.empty());

    card.m_Para.m_bUsePrinterFun = 0;
    EXPECT_FALSE(card.PrinterHeadDown(true));
}

TEST_F(SharedAxis, GearMachineAxisSwitch) {
    EXPECT_FALSE(card.SaveAxisForSwitch(1, true));
    card.m_Para.m_bIsGearMachine = 1;
    card.m_Para.m_combox_ASwitch_port = 5;
    sim.SetPhysicalPosition(1, 700);
    EXPECT_TRUE(card.SaveAxisForSwitch(1, true));
    EXPECT_DOUBLE_EQ(card.m_dAxisProfilePos[1], 700);
    // Port 5 is bit 4, and with active low outputs 0xFFEF means that it alone is on.
    EXPECT_EQ(sim.OutputWord(), 0xFFEF);
    // The profile gets another position in between, so the 700 found after switching back must
    // come from the saved value.
    GT_SetPrfPos(1, 10);
    EXPECT_TRUE(card.SaveAxisForSwitch(1, false));
    EXPECT_DOUBLE_EQ(sim.ProfilePosition(1), 700);
    EXPECT_EQ(sim.OutputWord(), 0xFFFF);

    card.m_Para.m_combox_A1Switch_port = 2;
    // The A1 port alone is not enough. The call is refused until the X home port is set too, and
    // then output 2 goes on, which clears bit 1 and gives 0xFFFD.
    EXPECT_FALSE(card.SetA1Switch(1, true));
    card.m_Para.m_combox_XHome_Port = 3;
    EXPECT_TRUE(card.SetA1Switch(1, true));
    EXPECT_EQ(sim.OutputWord(), 0xFFFD);
    EXPECT_TRUE(card.SetA1Switch(1, false));
    EXPECT_EQ(sim.OutputWord(), 0xFFFF);
}

}  // namespace
