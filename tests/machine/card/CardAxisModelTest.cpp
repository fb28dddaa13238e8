// The card object's axis model and the card call layer.
#include <gtest/gtest.h>

#include <vector>

#include "machine/card/CardCalls.h"
#include "tests/machine/CardTestSupport.h"

namespace {

using card_test::CardFixture;
using ruviri::gts::GtsCall;

// One machine configuration and the axis-to-profile map expected from it. Entry 0 of profiles is a
// filler, so that an axis number indexes the array directly; a 0 further on means that the axis
// gets no profile.
struct ProfileCase {
    const char* name;
    int machineType;
    int gear;
    int newCard4Router;
    int printer;
    int port4Cutter3;
    int x8AssistFeed;
    short profiles[15];  // index 1 to 14
};

// The cases also show which setting wins. Type 2 alone maps eight axes, but a gear machine with
// the router card maps four whatever its type, and the assist feed then adds no axis 7. Axis 8
// returns on profile 10 when the printer or the third cutter's port is set.
TEST_F(CardFixture, ProfileMapFollowsTheMachineType) {
    const ProfileCase cases[] = {
        {"type 0", 0, 0, 0, 0, 0, 0, {0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"type 2", 2, 0, 0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0}},
        {"type 4", 4, 0, 0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"type 4 with assist feed", 4, 0, 0, 0, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0}},
        {"type 1", 1, 0, 0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"gear without the router card", 2, 1, 0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0}},
        {"gear with the router card", 2, 1, 1, 0, 0, 0, {0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"gear router card printer", 4, 1, 1, 1, 0, 1, {0, 1, 2, 3, 4, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0}},
        {"gear router card third cutter", 0, 1, 1, 0, 2, 0, {0, 1, 2, 3, 4, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0}},
    };
    for (const ProfileCase& c : cases) {
        // A new card for each case, so that no entry of the previous map can remain.
        CNewMotionCard fresh;
        fresh.m_Para.m_iMachineType = c.machineType;
        fresh.m_Para.m_bIsGearMachine = c.gear;
        fresh.m_Para.m_bNewCard4Router = c.newCard4Router;
        fresh.m_Para.m_bUsePrinterFun = c.printer;
        fresh.m_Para.m_iPort4Cutter3 = c.port4Cutter3;
        fresh.m_Para.m_bX8AssistFeed = c.x8AssistFeed;
        fresh.BuildProfileMap();
        for (int axis = 1; axis <= 14; ++axis)
            EXPECT_EQ(fresh.m_nAxisProfile[axis], c.profiles[axis]) << c.name << ", axis " << axis;
        EXPECT_EQ(fresh.m_bCardPair[0] + fresh.m_bCardPair[1], 0) << c.name;
    }
}

// The axes are filled beforehand with 21 to 34, numbers found in none of the maps above. Axes 1 to
// 8 must still hold them afterwards, which shows that this type leaves them alone, while 9 to 14
// must be cleared.
TEST_F(CardFixture, MachineType3KeepsAxes1To8AndPairsTheCutters) {
    for (int axis = 1; axis <= 14; ++axis)
        card.m_nAxisProfile[axis] = static_cast<short>(20 + axis);
    card.m_Para.m_iMachineType = 3;
    // A cutter number above 0 sets the pair flag of the same index, and 0 leaves it off.
    card.m_Para.m_iUsingCutter[0] = 2;
    card.m_Para.m_iUsingCutter[1] = 0;
    card.BuildProfileMap();
    for (int axis = 1; axis <= 8; ++axis)
        EXPECT_EQ(card.m_nAxisProfile[axis], 20 + axis) << axis;
    for (int axis = 9; axis <= 14; ++axis)
        EXPECT_EQ(card.m_nAxisProfile[axis], 0) << axis;
    EXPECT_EQ(card.m_bCardPair[0], 1);
    EXPECT_EQ(card.m_bCardPair[1], 0);
}

// The two tables differ at axes 5 and 6 only, which type 3 has on card 2. Axis 12 is on card 1 in
// both, between neighbours on card 2.
TEST_F(CardFixture, AxisCardNumbers) {
    const int type3[15] = {0, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2, 2, 1, 2, 2};
    const int other[15] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 2, 2};
    for (int axis = 1; axis <= 14; ++axis) {
        card.m_Para.m_iMachineType = 3;
        EXPECT_EQ(card.GetAxisCardNo(axis), type3[axis]) << "type 3, axis " << axis;
        card.m_Para.m_iMachineType = 4;
        EXPECT_EQ(card.GetAxisCardNo(axis), other[axis]) << "type 4, axis " << axis;
    }
}

// The scale is a factor, so its reset value is 1 and not 0. The reset also fills the bit masks,
// where entry 15 is 1 shifted left by 15.
TEST_F(CardFixture, ResetAndRefreshPrepareTheWorkingTables) {
    card.m_bAxisHomed[3] = 1;
    card.m_dAxisPulseResidue[3] = 0.4;
    card.m_dAxisScale[3] = 0.2;
    card.m_bBusy = 1;
    card.m_dPendingDistance = 5;
    card.ResetAxisState();
    EXPECT_EQ(card.m_bAxisHomed[3], 0);
    EXPECT_EQ(card.m_dAxisPulseResidue[3], 0.0);
    EXPECT_EQ(card.m_dAxisScale[3], 1.0);
    EXPECT_EQ(card.m_bBusy, 0);
    EXPECT_EQ(card.m_dPendingDistance, 0.0);
    EXPECT_EQ(card.m_wBitMask[15], 0x8000);

    card.m_Para.m_dPulseStep[1] = 250.0;
    card.m_Para.m_iDirFlag[1] = -1;
    // Edited parameters reach the working tables through this call; the index is the same on both
    // sides.
    card.RefreshWorkingTables();
    EXPECT_EQ(card.m_dAxisPulsePerMm[1], 250.0);
    EXPECT_EQ(card.m_iAxisDirSign[1], -1);
}

// Axis numbers start at 1 but the pulse steps at index 0, so entry 1 belongs to axis 2: 3000
// pulses at 200 per mm are 15 mm.
TEST_F(CardFixture, AxisPositionIsTheProfilePositionInMillimetres) {
    card.m_Para.m_iMachineType = 2;
    card.m_Para.m_dPulseStep[1] = 200.0;
    // The position is read through the profile map, so the map has to exist first.
    card.BuildProfileMap();
    sim.SetPhysicalPosition(2, 3000);
    EXPECT_DOUBLE_EQ(card.GetAxisPosPulses(2), 3000.0);
    EXPECT_DOUBLE_EQ(card.GetAxisPos(2), 15.0);
    // Without a pulse step the position cannot be converted and reads 0.
    EXPECT_DOUBLE_EQ(card.GetAxisPos(3), 0.0);

    // The printer's axis 8 is read on the shared profile 4.
    sim.SetPhysicalPosition(4, 777);
    // The map is not built again and still gives axis 8 its own profile 8, so the value 777 shows
    // that the read itself follows the printer flag.
    card.m_Para.m_bUsePrinterFun = 1;
    card.ReadAxisProfilePos(8);
    EXPECT_DOUBLE_EQ(card.m_dAxisProfilePos[8], 777.0);
    card.ZeroAxisPos(2);
    EXPECT_DOUBLE_EQ(card.GetAxisPosPulses(2), 0.0);
}

TEST_F(CardFixture, SmallHelpers) {
    // Runs past both ends of the valid codes and over the gap from 13 to 16; a code that is not
    // valid comes back as -1.
    for (int code = -2; code <= 19; ++code) {
        const bool valid = (code >= 0 && code <= 12) || code == 17;
        EXPECT_EQ(CNewMotionCard::CheckToolCode(code), valid ? code : -1) << code;
    }
    // The differences are 3, 4 and 0, so the distance is 5.
    EXPECT_DOUBLE_EQ(CNewMotionCard::DistanceTo(CPoint3D(1, 2, 3), 4, 6, 3), 5.0);
    EXPECT_TRUE(card.IsReady());
    card.m_bBusy = 1;
    EXPECT_FALSE(card.IsReady());
}

TEST_F(CardFixture, CallLayerPassesArgumentsAndCodesThrough) {
    // Card 1 takes the plain line and buffered-output forms, card 2 the extended ones.
    GtsCrdParameters prm;
    prm.dimension = 2;
    prm.profile[0] = 1;
    prm.profile[1] = 2;
    prm.maxVelocity = 100;
    prm.maxAcceleration = 1;
    GT_AxisOn(1);
    GT_AxisOn(2);
    // The lines below need this coordinate system, so a failure here ends the test.
    ASSERT_EQ(CardSetCrdPrm(1, 1, &prm), 0);
    EXPECT_EQ(CardLnXY(1, 1, 100, 0, 10, 1, 0, 0), 0);
    EXPECT_EQ(CardLnXY(2, 1, 200, 0, 10, 1, 0, 0), 0);
    EXPECT_EQ(CardBufIO(1, 1, 12, 1, 0, 0), 0);
    EXPECT_EQ(CardBufIO(2, 1, 12, 1, 1, 0), 0);
    // One call of each form shows that the card number alone chose between them.
    EXPECT_EQ(Calls(GtsCall::LnXY).size(), 1u);
    EXPECT_EQ(Calls(GtsCall::LnXYEx).size(), 1u);
    EXPECT_EQ(Calls(GtsCall::BufIO).size(), 1u);
    EXPECT_EQ(Calls(GtsCall::BufIOEx).size(), 1u);
    // A refused call's code comes back unchanged, and is not retried.
    sim.ScriptResult(GtsCall::SetDo, 1, -1);
    EXPECT_EQ(CardSetGpo(1, 0x1234), -1);
    EXPECT_EQ(Calls(GtsCall::SetDo).size(), 1u);
    // The scripted refusal was used up by the first call.
    EXPECT_EQ(CardSetGpo(1, 0x1234), 0);
    // Written through card 1 and read through card 2: both reach the same output word.
    long word = 0;
    EXPECT_EQ(CardGetGpo(2, &word), 0);
    EXPECT_EQ(word, 0x1234);
    // The "limit" word reads input type 3.
    CardReadLimitN(1, &word);
    EXPECT_EQ(Calls(GtsCall::GetDi).back()[0], kGtsDiHome);
    CardReadGpi(1, &word);
    EXPECT_EQ(Calls(GtsCall::GetDi).back()[0], kGtsDiGeneral);
}

TEST_F(CardFixture, StopsAndIdleTests) {
    GT_AxisOn(3);
    GT_PrfTrap(3);
    GtsTrapParameters trap;
    GT_GetTrapPrm(3, &trap);
    trap.acceleration = trap.deceleration = 1;
    GT_SetTrapPrm(3, &trap);
    GT_SetVel(3, 10);
    GT_SetPos(3, 100000);
    // The mask has one bit per axis starting at bit 0, so axis 3 is bit 2. At velocity 10 the
    // 100000 pulses take long enough for the axis to be still moving in the checks below.
    GT_Update(1 << 2);
    EXPECT_TRUE(IsAxisMoving(1, 3));
    // Axis 3 is not one of the X and Y axes, so its motion does not count here.
    EXPECT_TRUE(IsXYIdle(1));
    long idle = 0;
    // The return value is the call's code; the answer itself comes through the pointer, in bit 0.
    EXPECT_EQ(AxesXYIdle(1, &idle), 0);
    EXPECT_EQ(idle & 1, 1);
    CardStopAxis(1, 3);
    // The mask for axis 3 alone, 1 shifted left by 2.
    EXPECT_EQ(Calls(GtsCall::Stop).back()[0], 4.0);
    CardStopAll(1);
    const auto stops = Calls(GtsCall::Stop);
    ASSERT_GE(stops.size(), 2u);
    // Stopping everything may take several calls, so any one with the ten lowest bits set (1023)
    // and a second argument of 0 is enough.
    bool sawAll = false;
    for (const auto& s : stops)
        sawAll = sawAll || (s[0] == 1023 && s[1] == 0);
    EXPECT_TRUE(sawAll);
}

TEST_F(CardFixture, ShowEncoderPositionAndFileSize) {
    sim.SetPhysicalPosition(1, 250);
    double value = 0;
    EXPECT_EQ(CardShowEncPos(1, 1, &value), 0);
    EXPECT_DOUBLE_EQ(value, 250.0);
    ASSERT_EQ(boxes.size(), 1u);
    // The box shows the value with six decimals.
    EXPECT_EQ(boxes[0].text, "250.000000");
    EXPECT_EQ(boxes[0].flags, MB_SYSTEMMODAL);

    const auto path = ruviri::test::ProgramFolder() / "size.bin";
    ruviri::test::WriteFileBytes(path, "12345");
    EXPECT_EQ(FileSizeOf(path.string()), 5u);
    // A missing file gives 0, the same as an empty one.
    EXPECT_EQ(FileSizeOf((ruviri::test::ProgramFolder() / "none.bin").string()), 0u);
}

}  // namespace
