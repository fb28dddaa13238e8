/*
 * Saves a mill tool set to an ini file, loads it back and compares the values, then loads a file
 * with few keys and one that does not exist. The saved file is also read through CIniFile, so the
 * count and order of its keys are checked apart from the loader. The partial file is written as
 * raw bytes, so that test does not depend on the save function.
 */
#include "machine/parameters/MillToolLibParameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/parameters/IniFile.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::WriteFileBytes;

TEST(MillToolLibFile, SaveThenLoad) {
    MillToolLibParameters saved;
    // Stations get different values, so a loader that mixed up two of them would fail below:
    // station 2 holds 102.5, -40.5, 0.25, index 3 and the name "T2".
    for (int n = 0; n < kToolStationCount; ++n) {
        saved.m_toolStationPosx[n] = 100.5 + n;
        saved.m_toolStationPosy[n] = -20.25 * n;
        saved.m_toolStationPosz[n] = 0.125 * n;
        saved.m_toolStationToolIndex[n] = n + 1;
        saved.m_toolStationToolName[n].Format("T%d", n);
    }
    saved.m_CurrentToolIndex = 4;
    saved.m_CurrentToolName = "\xE9\x93\xA3\xE5\x88\x80";
    saved.m_toolDuiDaoPos0 = 12.5;
    saved.m_toolDuiDaoPos1 = 1500.75;
    saved.m_dtoolDuiDaoCpmpensation = -0.05;
    saved.m_combo_GripperPort = 3;
    saved.m_combo_ToolTableUpDownPort = 7;
    saved.m_combo_millDuidaoLimitPort = 11;
    saved.m_iDelay4Spindle = 3000;
    saved.m_iDelay4SpindleOff = 2000;
    const fs::path path = FileIn("milltool", "MillToolLib.ini");
    SaveMillToolLibPara(saved, path.c_str());
    // The save sets the marker in the set passed to it as well as in the file, so its argument
    // cannot be const.
    EXPECT_EQ(saved.m_iFileWriteOKVar, kFileWriteOkMarker);

    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.NumKeys(), 1);
    // Nine stations of five keys make 45, and 17 single keys follow, which gives 62. Station n
    // starts at position 5 * n, so position 4 is the name of station 0 and position 5 the x of
    // station 1. A new key changes this count and the positions after it.
    EXPECT_EQ(ini.NumValues("MillToolLibPara"), 62);
    EXPECT_STREQ(ini.keys[0].names[4], "m_toolStationToolName0");
    EXPECT_STREQ(ini.keys[0].names[5], "m_toolStationPosx1");
    EXPECT_STREQ(ini.keys[0].names[61], "m_iFileWriteOKVar");

    MillToolLibParameters loaded;
    LoadMillToolLibPara(loaded, path.c_str());
    for (int n = 0; n < kToolStationCount; ++n) {
        EXPECT_EQ(loaded.m_toolStationPosx[n], saved.m_toolStationPosx[n]);
        EXPECT_EQ(loaded.m_toolStationPosy[n], saved.m_toolStationPosy[n]);
        EXPECT_EQ(loaded.m_toolStationPosz[n], saved.m_toolStationPosz[n]);
        EXPECT_EQ(loaded.m_toolStationToolIndex[n], n + 1);
        EXPECT_EQ(loaded.m_toolStationToolName[n], saved.m_toolStationToolName[n]);
    }
    EXPECT_EQ(loaded.m_CurrentToolIndex, 4);
    EXPECT_EQ(loaded.m_CurrentToolName, saved.m_CurrentToolName);
    EXPECT_EQ(loaded.m_toolDuiDaoPos1, 1500.75);
    // -0.05 has no exact binary form, so this equality needs enough digits in the file to rebuild
    // the same double.
    EXPECT_EQ(loaded.m_dtoolDuiDaoCpmpensation, -0.05);
    EXPECT_EQ(loaded.m_combo_ToolTableUpDownPort, 7);
    EXPECT_EQ(loaded.m_combo_millDuidaoLimitPort, 11);
    EXPECT_EQ(loaded.m_iDelay4SpindleOff, 2000);
    EXPECT_EQ(loaded.m_iFileWriteOKVar, kFileWriteOkMarker);
}

TEST(MillToolLibFile, PartialAndHandEditedFiles) {
    const fs::path path = FileIn("milltool", "partial.ini");
    WriteFileBytes(
        path,
        "[MillToolLibPara]\r\nm_toolStationPosx0=10\r\nm_toolStationPosy0=20\r\nm_toolStationPosz0=-5\r\n"
        "m_toolStationToolIndex0=3\r\nm_toolStationToolName0=flat 6\r\n"
        "m_combo_ToolTableUpDownPort=2.9\r\nm_combo_GripperPort=2.9\r\n");
    MillToolLibParameters p;
    // Old values go in first to show that a key absent from an existing file resets its member,
    // here to an empty name and 0.0.
    p.m_toolStationToolName[5] = "old";
    p.m_toolStationPosx[8] = 1.0;
    LoadMillToolLibPara(p, path.c_str());
    EXPECT_EQ(p.m_toolStationPosx[0], 10.0);
    EXPECT_EQ(p.m_toolStationPosz[0], -5.0);
    EXPECT_EQ(p.m_toolStationToolIndex[0], 3);
    EXPECT_STREQ(p.m_toolStationToolName[0], "flat 6");
    EXPECT_STREQ(p.m_toolStationToolName[5], "");
    EXPECT_EQ(p.m_toolStationPosx[8], 0.0);
    // The fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(p.m_combo_ToolTableUpDownPort, 2);
    EXPECT_EQ(p.m_combo_GripperPort, 2);
    EXPECT_EQ(p.m_iFileWriteOKVar, 0);

    MillToolLibParameters untouched;
    untouched.m_CurrentToolIndex = 5;
    // A missing file differs from a missing key: the set keeps what it held.
    LoadMillToolLibPara(untouched, FileIn("milltool", "missing.ini").c_str());
    EXPECT_EQ(untouched.m_CurrentToolIndex, 5);
}
