// Axis homing on simulated home switches.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "machine/card/CardCalls.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::GtsCall;

class Homing : public MotionFixture {
protected:
    std::vector<ruviri::gts::ProfileMoveEvent> Moves(short profile) const {
        std::vector<ruviri::gts::ProfileMoveEvent> found;
        for (const auto& m : sim.JournalCopy().moves)
            if (m.profile == profile)
                found.push_back(m);
        return found;
    }
    void ExpectHomedAtRest(int axis, short profile) {
        EXPECT_EQ(card.m_bAxisHomed[axis - 1], 1) << axis;
        EXPECT_EQ(sim.ProfilePosition(profile), 0.0) << axis;
        EXPECT_EQ(card.m_dAxisPulseResidue[axis - 1], 0.0) << axis;
        EXPECT_EQ(card.m_dAxisProfilePos[axis], 0.0) << axis;
        EXPECT_FALSE(IsAxisMoving(1, profile)) << axis;
    }
};

TEST_F(Homing, AnAxisOffItsSwitchGoesStraightToTheCaptureSearch) {
    // Home direction -1 with the direction flag 1: the search runs towards positive.
    sim.SetHomeSwitch(1, 100000.0, 110000.0);
    g_dHomeEncPos[0] = -1.0;
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.HomeAxis1(), 1);
    ExpectHomedAtRest(1, 1);
    const auto moves = Moves(1);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].target, 100000000);
    EXPECT_NEAR(sim.PhysicalPosition(1), 100000.0, 3000.0);
    double encoder = -2.0;
    CardGetEncPos(1, 1, &encoder, 1);
    EXPECT_EQ(g_dHomeEncPos[0], encoder);
    EXPECT_TRUE(boxes.empty());
    EXPECT_LT(sim.Now() - start, 20'000'000);
}

TEST_F(Homing, Axis4MovesOnByTheToolOffsetAndItsHomeOffset) {
    card.m_Para.m_dAngletoX[0] = 10.0;
    card.m_Para.m_dHomeOffset[3] = 5.0;
    sim.SetHomeSwitch(4, 1000.0, 2000.0);
    EXPECT_EQ(card.HomeAxis4(), 1);
    ExpectHomedAtRest(4, 4);
    const auto moves = Moves(4);
    ASSERT_GE(moves.size(), 2u);
    EXPECT_NEAR(moves.back().endPosition - moves.back().startPosition, (10.0 + 5.0) * 100.0, 1e-9);
}

TEST_F(Homing, EachAxisMovesOnByItsHomePulsesAndKeepsItsEncoderReference) {
    // Machine type 2 drives axes 1 to 8 on profiles 1 to 8.
    card.m_Para.m_iMachineType = 2;
    card.BuildProfileMap();
    card.RefreshWorkingTables();
    card.m_Para.m_iCurrentTool[0] = 0;
    card.m_Para.m_iCurrentTool[1] = 2;
    card.m_Para.m_dAngletoX[0] = 10.0;
    card.m_Para.m_dAngletoX[2] = 3.0;
    struct Case {
        int axis;
        double homeOffset;
        double movesOnMm;  // from where the capture left it, in the positive sense
        bool encoderReference;
    };
    const Case cases[] = {
        {1, 4.0, 0.0, true},        {2, 4.0, 0.0, true},  {3, 4.0, 4.0, false},
        {4, 5.0, 10.0 + 5.0, true}, {5, 2.0, 2.0, false}, {6, 1.0, 3.0 + 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        const int i = c.axis - 1;
        const short profile = card.m_nAxisProfile[c.axis];
        ASSERT_EQ(profile, c.axis);
        card.m_Para.m_dHomeOffset[i] = c.homeOffset;
        int d = card.m_Para.m_iHomeDir[i] > 0 ? 1 : -1;
        if (card.m_Para.m_iDirFlag[i] == 1)
            d = -d;
        const double k = card.m_dAxisPulsePerMm[i];
        sim.SetHomeSwitch(profile, d > 0 ? 20.0 * k : -30.0 * k, d > 0 ? 30.0 * k : -20.0 * k);
        sim.SetPhysicalPosition(profile, 0.0);
        g_dHomeEncPos[i] = -12345.0;
        sim.ClearJournal();
        ASSERT_EQ(card.HomeAxis(card.GetAxisCardNo(c.axis), c.axis), 1);
        ExpectHomedAtRest(c.axis, profile);
        const auto moves = Moves(profile);
        ASSERT_FALSE(moves.empty());
        if (c.movesOnMm != 0.0) {
            EXPECT_NEAR(moves.back().endPosition - moves.back().startPosition, c.movesOnMm * k, 1.0);
        }
        if (c.encoderReference) {
            double encoder = 0.0;
            CardGetEncPos(1, profile, &encoder, 1);
            EXPECT_EQ(g_dHomeEncPos[i], encoder);
        } else {
            EXPECT_EQ(g_dHomeEncPos[i], -12345.0);
        }
    }
}

TEST_F(Homing, AnAxisOnItsSwitchStepsOffFirst) {
    sim.SetHomeSwitch(1, 100000.0, 110000.0);
    sim.SetPhysicalPosition(1, 105000.0);
    EXPECT_EQ(card.HomeAxis1(), 1);
    ExpectHomedAtRest(1, 1);
    const auto moves = Moves(1);
    ASSERT_GE(moves.size(), 2u);
    // Rounds of 3 mm away from the switch until it releases at 100000.
    EXPECT_NEAR(moves[0].target, 100000 - 3000, 100);
}

TEST_F(Homing, RefusalsAndFailures) {
    // A switch that never releases.
    sim.SetHomeSwitch(1, 100000.0, 110000.0);
    sim.SetHomeSwitchFault(1, ruviri::gts::HomeSwitchFault::NeverReleases);
    EXPECT_EQ(card.HomeAxis1(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1206));
    EXPECT_EQ(card.m_bAxisHomed[0], 0);
    sim.SetHomeSwitchFault(1, ruviri::gts::HomeSwitchFault::None);

    // An alarm: 668 and nothing moves.
    boxes.clear();
    sim.ClearJournal();
    sim.SetServoAlarm(2, true);
    EXPECT_EQ(card.HomeAxis2(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(668));
    EXPECT_TRUE(Moves(2).empty());
    sim.SetServoAlarm(2, false);

    // A capture that never fires: the search ends at the limit, 0, nothing further shown.
    boxes.clear();
    sim.SetPhysicalPosition(1, 0.0);
    sim.SetCaptureNeverFires(1, true);
    sim.SetHardwareLimits(1, std::nullopt, 200000.0);
    EXPECT_EQ(card.HomeAxis1(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(card.m_bAxisHomed[0], 0);
}

TEST_F(Homing, AStopDuringTheSearchStopsTheCard) {
    sim.SetHomeSwitch(1, 10000000.0, 11000000.0);
    CNewMotionCard* target = &card;
    sim.Schedule(sim.Now() + 500'000, [target](ruviri::gts::SimCard&) { target->m_bStopMotion[0] = 1; });
    EXPECT_EQ(card.HomeAxis1(), -1);
    EXPECT_EQ(card.m_bAxisHomed[0], 0);
    EXPECT_FALSE(IsAxisMoving(1, 1));
}

TEST_F(Homing, EntryPointsWithoutSearch) {
    // Axis 10 on a machine type other than 3, off its switch: homed without a search.
    card.m_nAxisProfile[10] = 10;
    EXPECT_EQ(card.HomeAxis10(), 1);
    EXPECT_EQ(card.m_bAxisHomed[9], 1);
    EXPECT_TRUE(Calls(GtsCall::SetCaptureMode).empty());
    // Gear machine: axes 5 and 7 at once.
    card.m_Para.m_bIsGearMachine = 1;
    sim.ClearJournal();
    EXPECT_EQ(card.HomeAxis5(), 1);
    EXPECT_EQ(card.HomeAxis7(), 1);
    EXPECT_EQ(card.m_bAxisHomed[4], 1);
    EXPECT_EQ(card.m_bAxisHomed[6], 1);
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
    // Axis 4 with the router card marks axis 6 too.
    card.m_Para.m_bNewCard4Router = 1;
    sim.SetHomeSwitch(4, 1000.0, 2000.0);
    EXPECT_EQ(card.HomeAxis(1, 4), 1);
    EXPECT_EQ(card.m_bAxisHomed[5], 1);
}

TEST_F(Homing, AboveProfile8TheSwitchIsWatchedWithARelativeTarget) {
    card.m_nAxisProfile[13] = 9;
    CardAxisOn(1, 9);
    sim.SetPhysicalPosition(9, 20000.0);
    sim.SetHomeSwitch(9, 30000.0, 40000.0);
    EXPECT_EQ(card.HomeAxisCapture(13, 50000, 0, 1.0), 0);
    const auto moves = Moves(9);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].target, 70000);
    EXPECT_EQ(sim.ProfilePosition(9), 0.0);
    EXPECT_NEAR(sim.PhysicalPosition(9), 30000.0, 2000.0);
}

TEST_F(Homing, ThePrinterHomingNeedsItsSwitchOutput) {
    card.m_Para.m_bUsePrinterFun = 1;
    card.m_Para.m_iswitchPort = 5;
    sim.SetStuckOutput(ruviri::gts::OutputBank::General, 5, false);
    EXPECT_EQ(card.HomePrinterAxis(), 0);
    EXPECT_EQ(card.m_bPrinterSwitched, 0);
    EXPECT_EQ(g_bAxis8MechanismHomed, 0);
    card.m_Para.m_bUsePrinterFun = 0;
    EXPECT_EQ(card.HomePrinterAxis(), 0);
}

TEST_F(Homing, ThePrinterHomingSwitchesProfile4OverAndBack) {
    auto& p = card.m_Para;
    p.m_bUsePrinterFun = 1;
    p.m_iswitchPort = 5;
    p.m_iA3HomePort = 11;
    p.m_dAOffsetPrinter = 1.0;
    // The printer's switch (a general input) reads on below -5 mm of the mechanism.
    ruviri::gts::BoxSensor sensor;
    sensor.number = 11;
    sensor.ranges = {{4, -5000.0, 1e9}};
    sim.AddBoxSensor(sensor);
    sim.SetPhysicalPosition(4, 3000.0);
    EXPECT_EQ(card.HomePrinterAxis(), 1);
    EXPECT_EQ(card.m_bAxisHomed[7], 1);
    EXPECT_EQ(g_bAxis8MechanismHomed, 1);
    EXPECT_EQ(card.m_bPrinterSwitched, 0);
    EXPECT_FALSE(card.IsOutputOn(1, 5));
    EXPECT_EQ(sim.ProfilePosition(4), 3000.0);
    // The search runs on at half speed for the 200 ms before the offset move takes over.
    const double halfSpeed = 1.0 * 1000.0 / 60.0 / 2.0;
    EXPECT_NEAR(sim.PhysicalPosition(4), -5000.0 - 200.0 * halfSpeed + 1000.0, 100.0);
    g_bAxis8MechanismHomed = 0;
}

class Gantry : public Homing, public ::testing::WithParamInterface<double> {};

// Whether the output was on in any general output word written.
bool WasOn(const std::vector<long>& words, int output) {
    for (long word : words)
        if ((word & (1L << (output - 1))) == 0)
            return true;
    return false;
}

TEST_P(Gantry, TheGantryHomingSquaresXWithTheSideTheGapChooses) {
    const double gap = GetParam();
    auto& p = card.m_Para;
    p.m_bIsGearMachine = 1;
    p.m_combox_XHome_Port = 10;
    p.m_combox_ASwitch_port = 3;
    p.m_combox_A1Switch_port = 4;
    p.m_dGap4XAxis = gap;
    // The second switch (a general input) reads on from 100 mm, the main switch from 105 mm.
    ruviri::gts::BoxSensor second;
    second.number = 10;
    second.ranges = {{2, -1e9, 100000.0}};
    sim.AddBoxSensor(second);
    sim.SetHomeSwitch(2, 105000.0, 115000.0);
    EXPECT_EQ(card.HomeAxis2(), 1);
    EXPECT_EQ(card.m_bAxisHomed[1], 1);
    EXPECT_EQ(sim.ProfilePosition(2), 0.0);
    EXPECT_NEAR(sim.PhysicalPosition(1), std::fabs(gap) * 1000.0, 1.0);
    EXPECT_EQ(WasOn(GeneralOutputWords(), 3), gap > 0.0);
}

INSTANTIATE_TEST_SUITE_P(BothSides, Gantry, ::testing::Values(2.0, -2.0));

TEST_F(Homing, AGantrySearchThatFindsNoSwitchLeavesYUnhomed) {
    auto& p = card.m_Para;
    p.m_bIsGearMachine = 1;
    p.m_combox_XHome_Port = 10;
    p.m_combox_ASwitch_port = 3;
    p.m_combox_A1Switch_port = 4;
    p.m_dGap4XAxis = 2.0;
    // Both switches lie beyond the search's reach (the second reads on above 500 m).
    ruviri::gts::BoxSensor second;
    second.number = 10;
    second.ranges = {{2, -1e9, 5e8}};
    sim.AddBoxSensor(second);
    sim.SetHomeSwitch(2, 5e8, 6e8);
    // The axis comes to rest at its travel end, well before the search target.
    sim.SetHardwareLimits(2, -200000.0, 200000.0);
    EXPECT_EQ(card.HomeAxis2(), 0);
    EXPECT_EQ(card.m_bAxisHomed[1], 0);
    EXPECT_FALSE(IsAxisMoving(1, 2));
    // Not refused before the search: it ran and came to rest without a switch.
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
