/*
 * Writes small card configuration files, loads them through GT_LoadConfig and compares what the
 * simulated card then reports: switches, limits, inputs, analogue voltages and positions. The
 * fixture opens a new card for each test, so a value seen after a load comes from that file, from
 * the test itself or from the card's defaults. The last two tests load the shipped configuration.
 * The final one also homes three axes and runs a cut, and its order matters: load, enable, home,
 * then set up the coordinate system.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gts/CardConfig.h"
#include "platform/win/TimeSource.h"
#include "tests/platform/gts/CardFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using gts_test::CardTest;
using ruviri::test::ProgramFolder;
using ruviri::test::WriteFileBytes;

class ConfigTest : public CardTest {
protected:
    static std::string Write(const std::string& name, const std::string& text) {
        const auto path = ProgramFolder() / "config-test" / name;
        WriteFileBytes(path, text);
        return path.string();
    }
    static long Di(short type) {
        long word = 0;
        EXPECT_EQ(GT_GetDi(type, &word), 0);
        return word;
    }
};

TEST_F(ConfigTest, OurFormatDescribesTheMachine) {
    // The text mixes CRLF and LF line endings and has remarks both on their own line and behind
    // values, so the loader must cope with each of them.
    const std::string path = Write("ours.cfg",
                                   "# a test machine\r\n"
                                   "ruviri-simulated-card 1\r\n"
                                   "scale 1 1000\n"
                                   "position 1 100   # mm\n"
                                   "home 1 -5 -2\n"
                                   "limits 1 -10 -\n"
                                   "encoder 2 4\n"
                                   "switch di 3 1 50 150 2 -1 1\n"
                                   "follower di 4 do 5 20 inverted\n"
                                   "estop 6\n"
                                   "adc 2 1.5\n"
                                   "sensor 1 1 2 0 0 0 50 -1\n"
                                   "material 90 -10 110 10 6\n"
                                   "table 2500 1600\n");
    ASSERT_EQ(GT_LoadConfig(path.c_str()), 0);
    // 100 mm at the scale of 1000 pulses per mm gives 100000.
    EXPECT_EQ(card.PhysicalPosition(1), 100000);
    EXPECT_EQ(Di(kGtsDiHome) & 1, 1);      // off the switch at 100 mm
    // General inputs read 0 when active, and input n is bit n - 1: 0xFFF3 has bits 2 and 3 low,
    // for inputs 3 and 4.
    EXPECT_EQ(Di(kGtsDiGeneral), 0xFFF3);  // in the box (input 3), follower inverted (input 4)
    double volts[2] = {};
    ASSERT_EQ(GT_GetAdc(1, volts, 2), 0);
    EXPECT_DOUBLE_EQ(volts[0], 2.0);  // 6 mm of material under the sensor
    EXPECT_DOUBLE_EQ(volts[1], 1.5);

    // The home switch spans -5 to -2 mm, so -3000 pulses lies on it and the bit drops to 0.
    card.SetPhysicalPosition(1, -3000);
    EXPECT_EQ(Di(kGtsDiHome) & 1, 0);
    // -12 mm is past the negative limit at -10 mm. Limit bits read 1 when reached, the opposite of
    // the home bit.
    card.SetPhysicalPosition(1, -12000);
    EXPECT_EQ(Di(kGtsDiNegativeLimit) & 1, 1);
    EXPECT_EQ(Di(kGtsDiPositiveLimit) & 1, 0);
    // The estop line ties the button to input 6, which is bit 5 and reads 0 while pressed.
    card.SetEmergencyStop(true);
    EXPECT_EQ(Di(kGtsDiGeneral) & (1 << 5), 0);
}

TEST_F(ConfigTest, AFileWithoutOurMarkerKeepsTheDefaults) {
    // The span covers position 0, where axis 1 stands, so the home bit reads 0 as long as the load
    // leaves this switch alone.
    card.SetHomeSwitch(1, -100, 100);
    const std::string path = Write("vendor.cfg", "[axis1]\nhome=-5 -2\nsomething else entirely\n");
    EXPECT_EQ(GT_LoadConfig(path.c_str()), 0);
    EXPECT_EQ(Di(kGtsDiHome) & 1, 0);  // the switch set in code is still there
    EXPECT_EQ(GT_LoadConfig(Write("empty.cfg", "").c_str()), 0);
}

TEST_F(ConfigTest, ABadLineFailsAndChangesNothing) {
    const std::string lines[] = {"frobnicate 3",          "home 11 0 1", "home 1 5 2",
                                 "limits 1 x 5",          "scale 1 0",   "switch di 17 1 0 1",
                                 "follower di 1 do 2 -5", "position 1"};
    for (const std::string& bad : lines) {
        // The bad line comes last, behind two good ones. A loader that applied lines as it read
        // them would put the switch over the axis and move it off 0 before failing.
        const std::string path = Write("bad.cfg", std::string(ruviri::gts::kCardConfigMarker) +
                                                      "\nhome 1 -100 100\nposition 1 7\n" + bad + "\n");
        EXPECT_EQ(GT_LoadConfig(path.c_str()), 1) << bad;
        EXPECT_EQ(Di(kGtsDiHome) & 1, 1) << bad;  // the good lines before it were not applied
        EXPECT_EQ(card.PhysicalPosition(1), 0) << bad;
    }
    EXPECT_EQ(GT_LoadConfig((ProgramFolder() / "missing.cfg").c_str()), 1);
    EXPECT_EQ(GT_LoadConfig(nullptr), 7);
}

TEST_F(ConfigTest, WindowsSeparatorsAreAccepted) {
    const std::string path = Write("slashes.cfg", "ruviri-simulated-card 1\nposition 2 42\n");
    std::string windows = path;
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    ASSERT_EQ(GT_LoadConfig(windows.c_str()), 0);
    // The file has no scale line, so 42 is taken as pulses.
    EXPECT_EQ(card.PhysicalPosition(2), 42);
}

TEST_F(ConfigTest, ShippedConfigurationDescribesTheDefaultTable) {
    ruviri::test::CopyDefaultData();
    const std::string folder = (ProgramFolder() / "KRVParameters").string();
    ASSERT_EQ(GT_LoadConfig((folder + "/MorvaneVazovEduz.cfg").c_str()), 0);
    ASSERT_EQ(GT_OpenExtMdl("gts.dll"), 0);
    ASSERT_EQ(GT_LoadExtConfig((folder + "/krv_extmdl.cfg").c_str()), 0);
    EXPECT_EQ(GT_LoadExtConfig(Write("ext-bad.cfg", "ruviri-simulated-extension 1\nmodules 9\n").c_str()), 1);

    // X and Y stand inside a 2500 x 1600 mm travel, off their switches and limits.
    EXPECT_EQ(Di(kGtsDiHome) & 0x7, 0x7);
    EXPECT_EQ(Di(kGtsDiPositiveLimit), 0);
    EXPECT_EQ(Di(kGtsDiNegativeLimit), 0);
    // 2500 and 1600 mm at 1000 pulses per mm: the far corner of the travel must still be free of
    // the positive limits.
    card.SetPhysicalPosition(1, 2500000);
    card.SetPhysicalPosition(2, 1600000);
    EXPECT_EQ(Di(kGtsDiPositiveLimit), 0);
    card.SetPhysicalPosition(1, -5000);
    card.SetPhysicalPosition(2, -5000);
    EXPECT_EQ(Di(kGtsDiHome) & 0x3, 0);
    double volts = 0;
    ASSERT_EQ(GT_GetAdc(1, &volts), 0);
    EXPECT_DOUBLE_EQ(volts, 5.0);
}

}  // namespace

namespace {

// Homes one axis the way the driver's capture search does: towards the switch at the homing
// speed, stop on the capture, move on by the home offset and zero there.
void HomeByCapture(short p, double velocity, long homePulses) {
    // Capture is armed before the move starts, so the switch cannot be passed unnoticed. A failed
    // ASSERT ends only this helper, and the calling test goes on.
    ASSERT_EQ(GT_SetCaptureMode(p, 1), 0);
    ASSERT_EQ(GT_SetStopDec(p, 0.6, 0.6), 0);
    ASSERT_EQ(GT_SetVel(p, velocity), 0);
    ASSERT_EQ(GT_SetPos(p, -100000000), 0);
    ASSERT_EQ(GT_Update(1L << (p - 1)), 0);
    for (;;) {
        long status = 0;
        short captured = 0;
        long value = 0;
        ASSERT_EQ(GT_GetSts(p, &status), 0);
        ASSERT_EQ(GT_GetCaptureStatus(p, &captured, &value), 0);
        // Without this check, a profile that came to rest without a capture would be polled for
        // ever.
        ASSERT_TRUE(status & kGtsStatusMoving) << "the search ended without a capture";
        if (captured)
            break;
    }
    ASSERT_EQ(GT_Stop(1L << (p - 1), 0), 0);
    // Slowing from 50 pulses per ms at 0.6 per ms² takes about 83 ms, so the profile is at rest
    // before its position is read.
    Sleep(200);
    double rest = 0;
    ASSERT_EQ(GT_GetPrfPos(p, &rest), 0);
    ASSERT_EQ(GT_SetPos(p, static_cast<long>(rest) + homePulses), 0);
    ASSERT_EQ(GT_Update(1L << (p - 1)), 0);
    // Preset to moving, so that the status is read at least once.
    long status = kGtsStatusMoving;
    while (status & kGtsStatusMoving)
        ASSERT_EQ(GT_GetSts(p, &status), 0);
    Sleep(200);
    ASSERT_EQ(GT_ZeroPos(p, 1), 0);
}

}  // namespace

TEST_F(ConfigTest, ShippedMachineHomesAndCuts) {
    ruviri::test::CopyDefaultData();
    ASSERT_EQ(GT_Reset(), 0);
    ASSERT_EQ(GT_LoadConfig((ProgramFolder() / "KRVParameters" / "MorvaneVazovEduz.cfg").c_str()), 0);
    for (short p = 1; p <= 4; ++p) {
        ASSERT_EQ(GT_ClrSts(p, 1), 0);
        Trap(p, 0.5, 0.5, 25, 10);
    }
    ASSERT_EQ(GT_LmtsOn(1, -1), 0);
    ASSERT_EQ(GT_LmtsOn(2, -1), 0);
    for (short p = 1; p <= 3; ++p)
        HomeByCapture(p, 50, 5000);  // 3000 mm/min, 5 mm on
    for (short p = 1; p <= 3; ++p) {
        EXPECT_EQ(Position(p), 0.0);
        EXPECT_FALSE(Status(p) & kGtsStatusFault) << p;
    }
    EXPECT_EQ(Di(kGtsDiHome) & 0x7, 0x7);  // zero lies off the switches

    // A square of 2000 x 1400 mm with the knife down, through the look-ahead.
    SetupCrd(3);
    SetupLookAhead(200, 10, 1);
    // Pulses at 1000 per mm: go to (10, 10) mm, move the third axis by 3 mm, cut the four sides,
    // and take it back at the starting corner.
    const long corners[][3] = {{10000, 10000, 0},        {10000, 10000, 3000},   {2010000, 10000, 3000},
                               {2010000, 1410000, 3000}, {10000, 1410000, 3000}, {10000, 10000, 3000},
                               {10000, 10000, 0}};
    for (const auto& c : corners)
        ASSERT_EQ(GT_LnXYZ(1, c[0], c[1], c[2], 500, 5, 500, 0), 0);
    // Seven lines fit in the look-ahead queue of 200 and would wait there; the null record sends
    // them on.
    ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0);
    ASSERT_EQ(GT_CrdStart(1, 0), 0);
    WaitCrd();
    EXPECT_EQ(Position(1), 10000.0);
    EXPECT_EQ(Position(2), 10000.0);
    EXPECT_EQ(Position(3), 0.0);
    EXPECT_EQ(Di(kGtsDiPositiveLimit), 0);
    EXPECT_EQ(card.JournalCopy().segments.size(), 7u);
}
