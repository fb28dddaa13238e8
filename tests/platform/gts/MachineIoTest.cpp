/*
 * Checks the card's digital and analog channels together with the simulated machine wired to them:
 * stuck outputs, inputs that follow outputs or positions, a distance sensor over a table with
 * material, and an extension module. Tests set up the machine through `card`, then read it back
 * through the GT_ calls, as a control program would. General inputs and outputs are active low, so
 * a 0 bit means on, while the alarm and limit words set a bit for an active signal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/win/TimeSource.h"
#include "tests/platform/gts/CardFixture.h"

namespace {

using gts_test::CardTest;
using ruviri::gts::InputBank;
using ruviri::gts::OutputBank;

// Its helpers use EXPECT rather than ASSERT because a fatal assertion can only stand in a function
// that returns void.
class IoTest : public CardTest {
protected:
    static long Inputs() {
        long word = 0;
        EXPECT_EQ(GT_GetDi(kGtsDiGeneral, &word), 0);
        return word;
    }
    // General input `number` reads active (its bit is 0).
    static bool InputActive(int number) { return !(Inputs() & (1L << (number - 1))); }
    static double Volts(short channel) {
        double volts = 0;
        EXPECT_EQ(GT_GetAdc(channel, &volts), 0);
        return volts;
    }
};

TEST_F(IoTest, OutputWordReadsBackAndAStuckBitReadsWrong) {
    long word = 0;
    ASSERT_EQ(GT_SetDo(kGtsDoGeneral, 0xA5F0), 0);
    ASSERT_EQ(GT_GetDo(kGtsDoGeneral, &word), 0);
    EXPECT_EQ(word, 0xA5F0);
    card.SetStuckOutput(OutputBank::General, 2, true);  // stuck on
    ASSERT_EQ(GT_SetDo(kGtsDoGeneral, 0xFFFF), 0);
    ASSERT_EQ(GT_GetDo(kGtsDoGeneral, &word), 0);
    // Output 2 is bit 1, and on reads as 0, so 0xFFFF comes back as 0xFFFD.
    EXPECT_EQ(word, 0xFFFD);
    card.SetStuckOutput(OutputBank::General, 2, std::nullopt);
    ASSERT_EQ(GT_GetDo(kGtsDoGeneral, &word), 0);
    // The commanded word survived the fault: freeing the output brings it back without another
    // write.
    EXPECT_EQ(word, 0xFFFF);
    EXPECT_EQ(GT_GetDo(11, &word), 7);
    EXPECT_EQ(GT_SetDo(11, 0), 7);
}

TEST_F(IoTest, FollowerInputFollowsItsOutputAfterItsDelay) {
    ASSERT_EQ(GT_SetDo(kGtsDoGeneral, 0xFFFF), 0);
    // Both inputs follow output 4. Input 3 copies it 50 ms late; input 5 is inverted and has no
    // delay, so it is active while the output is off.
    card.AddFollower({InputBank::General, 3, OutputBank::General, 4, 50, false});
    card.AddFollower({InputBank::General, 5, OutputBank::General, 4, 0, true});
    EXPECT_FALSE(InputActive(3));
    EXPECT_TRUE(InputActive(5));
    const std::int64_t switched = card.Now();
    ASSERT_EQ(GT_SetDo(kGtsDoGeneral, 0xFFF7), 0);  // output 4 on
    EXPECT_FALSE(InputActive(5));                   // no delay
    // No sleep is needed, since the GT_GetDi call inside InputActive moves the simulated clock on.
    while (!InputActive(3)) {
    }
    // The clock counts microseconds, so 50 ms is 50e3. The margin of 100 covers the time the calls
    // themselves take.
    EXPECT_NEAR(double(card.Now() - switched), 50e3, 100);
    // A stuck output holds its follower too.
    card.SetStuckOutput(OutputBank::General, 4, true);
    ASSERT_EQ(GT_SetDo(kGtsDoGeneral, 0xFFFF), 0);
    // Twice the delay of input 3, so a release would have come through by now.
    Sleep(100);
    EXPECT_TRUE(InputActive(3));
}

TEST_F(IoTest, BoxSensorSwitchesAtItsEdge) {
    // Each range is a profile with its low and high position. Profile 2 stands at 0, inside its
    // range, so during the move only profile 1 decides.
    card.AddBoxSensor({InputBank::General, 6, {{1, 1000, 2000}, {2, -100, 100}}});
    // At 1 pulse per ms a servo tick moves the axis by one pulse at most, which is why the edges
    // below can be compared exactly.
    Trap(1, 1, 1, 0, 1);
    ASSERT_EQ(MoveTo(1, 3000), 0);
    double firstActive = -1, lastActive = -1;
    while (Moving(1)) {
        long word = 0;
        double position = 0;
        unsigned long diClock = 0, positionClock = 0;
        ASSERT_EQ(GT_GetPrfPos(1, &position, 1, &positionClock), 0);
        ASSERT_EQ(GT_GetDi(kGtsDiGeneral, &word), 0);
        // The position is read again after the inputs. Equal clocks in both reads mean that no
        // servo tick fell between them, so the input word belongs to this position; other samples
        // are dropped.
        GT_GetPrfPos(1, &position, 1, &diClock);
        if (diClock != positionClock || (word & (1 << 5)))
            continue;
        // -1 marks that no active sample has been seen; the move from 0 to 3000 never gets there.
        if (firstActive < 0)
            firstActive = position;
        lastActive = position;
    }
    EXPECT_EQ(firstActive, 1000);
    EXPECT_EQ(lastActive, 2000);
    EXPECT_FALSE(InputActive(6));
    card.SetPhysicalPosition(1, 1500);
    EXPECT_TRUE(InputActive(6));
    card.SetPhysicalPosition(2, 200);  // every range must hold
    EXPECT_FALSE(InputActive(6));
    card.SetPhysicalPosition(2, 0);
    // Both positions are inside their ranges again, so only the fault can keep the input inactive.
    card.SetSensorNeverSwitches(InputBank::General, 6, true);
    EXPECT_FALSE(InputActive(6));
}

TEST_F(IoTest, DistanceSensorReadsTheGapToTheSurface) {
    ruviri::gts::DistanceSensor sensor;
    sensor.channel = 1;
    sensor.zProfile = 3;
    // Positions are in pulses but the table and material are in mm, so 4000 pulses are 4 mm.
    sensor.pulsesPerMmX = sensor.pulsesPerMmY = sensor.pulsesPerMmZ = 1000;
    card.SetDistanceSensor(sensor);
    EXPECT_DOUBLE_EQ(Volts(1), 5.0);  // 50 mm above the table
    card.SetPhysicalPosition(3, 4000);
    // The reading changes by 1 V for 2 mm of gap, so 4 mm take 2 V off. A rising position of the Z
    // profile lowers the sensor.
    EXPECT_DOUBLE_EQ(Volts(1), 3.0);  // lowered 4 mm
    card.SetPhysicalPosition(3, 0);

    card.AddMaterial({100, 0, 200, 1000, 4});
    // 99 mm is just left of the sheet, which starts at 100 mm; 101 mm is just over it.
    card.SetPhysicalPosition(1, 99000);
    const double table = Volts(1);
    card.SetPhysicalPosition(1, 101000);
    EXPECT_DOUBLE_EQ(table - Volts(1), 4 / 2.0);  // a jump of t / 2 over the edge

    card.ClearMaterials();
    card.SetTablePlane({0, 0.01, 0});
    EXPECT_DOUBLE_EQ(Volts(1), 5 - 1.01 / 2);  // the plane rises 1.01 mm by x = 101 mm
    card.SetTablePlane({-30, 0, 0});
    // A table 30 mm lower would read 5 + 30 / 2 = 20 V, so the value is held at 10.
    EXPECT_DOUBLE_EQ(Volts(1), 10.0);  // out of range reads the end of the range

    card.SetTablePlane({});
    card.SetAdcNoise(1, 0.05, 7);
    const double first = Volts(1);
    double sum = first;
    for (int i = 1; i < 1000; ++i)
        sum += Volts(1);
    EXPECT_NE(first, 5.0);
    EXPECT_NEAR(sum / 1000, 5.0, 0.01);
    // Setting the noise again restarts its sequence, even after a thousand readings.
    card.SetAdcNoise(1, 0.05, 7);
    EXPECT_EQ(Volts(1), first);  // the same seed gives the same noise
}

TEST(MaterialModel, ARectangleAndClosedOutlinesCoverWhatLiesInsideThem) {
    using ruviri::gts::EllipseOutline;
    using ruviri::gts::Material;
    using ruviri::gts::OutlineMaterial;
    using ruviri::gts::TurnedRectangleOutline;
    // A point and whether the material must cover it. Most lie close to an edge, so a small error
    // in the outline changes the answer.
    struct Probe {
        double x, y;
        bool covered;
    };
    struct Case {
        const char* what;
        Material material;
        std::vector<Probe> probes;
    };
    const double turn = 2.0 * std::numbers::pi / 180.0;
    // The disc probes at 45 degrees tell a circle from its bounding square: 71 and 71 off the
    // centre give 10082, over 100 squared, while 70 and 70 give 9800. On the turned sheet the
    // lower edge has risen by 200 * tan(2 degrees), about 6.98, at x = 300. Its left edge leans
    // left and is near x = 99.30 at y = 120, between the probes at 99.5 and 99.2.
    const Case cases[] = {
        // The rectangle keeps its edges.
        {"rectangle",
         Material{100, 0, 200, 1000, 4},
         {{100, 0, true}, {150, 500, true}, {200.01, 500, false}}},
        {"disc",
         OutlineMaterial({EllipseOutline(500, 400, 100, 100)}, 3),
         {{500, 400, true}, {599.9, 400, true}, {600.1, 400, false}, {571, 471, false}, {570, 470, true}}},
        // The hole is an outline inside the other: the even-odd rule leaves it free.
        {"ring",
         OutlineMaterial({EllipseOutline(500, 400, 200, 200), EllipseOutline(500, 400, 80, 80)}, 3),
         {{500, 400, false},
          {579.9, 400, false},
          {580.1, 400, true},
          {699.9, 400, true},
          {700.1, 400, false}}},
        {"turned ellipse",
         OutlineMaterial({EllipseOutline(0, 0, 100, 50, std::numbers::pi / 2)}, 3),
         {{0, 99.9, true}, {0, 100.1, false}, {49.9, 0, true}, {50.1, 0, false}}},
        // Turned 2 degrees about its lower-left corner: the lower edge rises to the right.
        {"turned sheet",
         OutlineMaterial({TurnedRectangleOutline(100, 100, 500, 300, turn)}, 3),
         {{300, 100 + 200 * std::tan(turn) + 0.1, true},
          {300, 100 + 200 * std::tan(turn) - 0.1, false},
          {101, 100.01, false},
          {99.5, 120, true},
          {99.2, 120, false}}},
    };
    for (const Case& c : cases)
        for (const Probe& p : c.probes)
            EXPECT_EQ(c.material.Covers(p.x, p.y), p.covered) << c.what << " at " << p.x << ", " << p.y;
}

TEST_F(IoTest, TheSensorSeesTheOutlineOfTheMaterial) {
    ruviri::gts::DistanceSensor sensor;
    sensor.channel = 1;
    sensor.pulsesPerMmX = sensor.pulsesPerMmY = 1000;
    card.SetDistanceSensor(sensor);
    card.AddMaterial(ruviri::gts::OutlineMaterial({ruviri::gts::EllipseOutline(300, 300, 100, 100)}, 4));
    card.SetPhysicalPosition(2, 300000);
    card.SetPhysicalPosition(1, 250000);
    EXPECT_DOUBLE_EQ(Volts(1), 5 - 4 / 2.0);
    // The disc ends at x = 400 mm on this line through its centre, so 401 mm is over the bare
    // table.
    card.SetPhysicalPosition(1, 401000);
    EXPECT_DOUBLE_EQ(Volts(1), 5.0);
}

TEST_F(IoTest, InputWordsAndAnalogChannels) {
    card.SetInput(InputBank::General, 2, true);
    EXPECT_EQ(Inputs(), 0xFFFD);
    card.SetInput(InputBank::General, 2, false);
    EXPECT_EQ(Inputs(), 0xFFFF);

    card.SetServoAlarm(3, true);
    long alarms = 0;
    ASSERT_EQ(GT_GetDi(kGtsDiServoAlarm, &alarms), 0);
    // Axis 3 is bit 2, and here a set bit means active, unlike the general inputs.
    EXPECT_EQ(alarms, 1L << 2);
    card.ForceLimit(4, ruviri::gts::LimitSide::Negative, true);
    long negative = 0;
    ASSERT_EQ(GT_GetDi(kGtsDiNegativeLimit, &negative), 0);
    EXPECT_EQ(negative, 1L << 3);
    EXPECT_EQ(GT_GetDi(5, &negative), 7);

    short word = 16383;
    ASSERT_EQ(GT_SetDac(12, &word, 1), 0);
    short back = 0;
    ASSERT_EQ(GT_GetDac(12, &back, 1), 0);
    EXPECT_EQ(back, 16383);
    EXPECT_EQ(GT_SetDac(13, &word, 1), 7);
    const auto changes = card.JournalCopy().outputs;
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().kind, ruviri::gts::OutputKind::Dac);
    // The refused write to channel 13 left no entry, so the last change is still the one on
    // channel 12.
    EXPECT_EQ(changes.back().after, 16383);

    card.SetAdcVolts(2, 3.3);
    EXPECT_DOUBLE_EQ(Volts(2), 3.3);
    double volts = 0;
    EXPECT_EQ(GT_GetAdc(9, &volts), 7);
}

TEST_F(IoTest, ExtendedModule) {
    EXPECT_EQ(GT_SetExtIoBit(0, 3, 0), 1);  // not open yet
    ASSERT_EQ(GT_OpenExtMdl("gts.dll"), 0);
    ASSERT_EQ(GT_SetExtIoBit(0, 3, 0), 0);
    // Modules and bits count from 0, and a bad module or bit number gives 7.
    EXPECT_EQ(GT_SetExtIoBit(4, 3, 0), 7);
    EXPECT_EQ(GT_SetExtIoBit(0, 16, 0), 7);
    const auto changes = card.JournalCopy().outputs;
    // Only the accepted write is journaled, not the three refused ones.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, ruviri::gts::OutputKind::Extended);
    EXPECT_EQ(changes[0].after, 0xFFF7);

    card.SetInput(InputBank::Extended2, 2, true);
    unsigned short word = 0;
    ASSERT_EQ(GT_GetExtIoValue(2, &word), 0);
    EXPECT_EQ(word, 0xFFFD);
    ASSERT_EQ(GT_GetExtIoValue(0, &word), 0);
    // Module 0 had bit 3 of its outputs cleared above, yet reads 0xFFFF: this call returns the
    // inputs, not the written word.
    EXPECT_EQ(word, 0xFFFF);
    EXPECT_EQ(GT_LoadExtConfig("/no/such/krv_extmdl.cfg"), 1);
    ASSERT_EQ(GT_ResetExtMdl(), 0);
    ASSERT_EQ(GT_CloseExtMdl(), 0);
    EXPECT_EQ(GT_GetExtIoValue(0, &word), 1);
}

}  // namespace
