// The big-camera settings file: key order, number forms, the write marker and failed saves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "machine/parameters/IniFile.h"
#include "tests/support/TestSupport.h"
#include "vision/bigcamera/BigCameraPara.h"

namespace {

namespace fs = std::filesystem;

// Each test works on its own empty folder below the program folder, so neither a settings file nor
// a changed folder mode can carry over from one test to the next.
class BigCameraParaTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = ruviri::test::ProgramFolder() / "bigcamera";
        // Removing a folder that is not there is no error, so the first run passes here as well.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = CString((m_folder / "BigCameraPara.ini").string());
    }
    void TearDown() override {
        // The read-only test takes the write bit from the folder, and without it the file inside
        // could not be deleted by an ordinary user. The mode must therefore come back before the
        // removal.
        fs::permissions(m_folder, fs::perms::owner_all);
        fs::remove_all(m_folder);
    }
    // No field set here is zero or empty, so a key that is not written or not read back shows up
    // as a difference. The marker is left alone, because saving sets it.
    static BigCameraPara Sample() {
        BigCameraPara p;
        p.m_strExePath = "/opt/vision/module";
        p.m_strCutFilePath = "/srv/cut files";
        p.m_combo_stop_pos = 1;
        p.m_deley_fan_capture = 250;
        p.m_combo_feed_Type = 2;
        p.m_dFeed_len = 5.0;
        p.m_combo_cutter = 1;
        p.m_bFeedMaterial = 1;
        p.m_dFeedCompensation = -0.75;
        p.m_combo_startIO = 3;
        p.m_combo_stopIO = 16;
        p.m_combo_resetIO = 7;
        return p;
    }
    // The "key=value" lines of the file, without the section line and blank lines.
    std::vector<std::string> Lines() const {
        std::istringstream in(ruviri::test::ReadFileBytes(m_path.str()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // The line end must go before the test for emptiness: a blank line ending in CR LF
            // still holds "\r" at this point. The section header is not blank, so it stays in the
            // result as its first entry.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }

    fs::path m_folder;
    CString m_path;
};

TEST_F(BigCameraParaTest, SaveWritesTheThirteenKeysInOrder) {
    BigCameraPara p = Sample();
    ASSERT_TRUE(SaveBigCameraPara(p, m_path));
    // Saving stamps the marker into the caller's record as well as into the file.
    EXPECT_EQ(p.m_iFileWriteOKVar, kFileWriteOkMarker);
    // One header and thirteen keys. Reals are written with six decimals and an exponent, so -0.75
    // becomes -7.500000e-01.
    const std::vector<std::string> expected = {
        "[BIGCAMERAPARA]",
        "m_strExePath=/opt/vision/module",
        "m_strCutFilePath=/srv/cut files",
        "m_combo_stop_pos=1",
        "m_deley_fan_capture=250",
        "m_combo_feed_Type=2",
        "m_dFeed_len=5.000000e+00",
        "m_dFeedCompensation=-7.500000e-01",
        "m_combo_cutter=1",
        "m_combo_startIO=3",
        "m_combo_stopIO=16",
        "m_combo_resetIO=7",
        "m_bFeedMaterial=1",
        "m_iFileWriteOKVar=" + std::to_string(kFileWriteOkMarker),
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(BigCameraParaTest, RoundTripKeepsEveryValueAndTheExecutable) {
    BigCameraPara saved = Sample();
    ASSERT_TRUE(SaveBigCameraPara(saved, m_path));
    BigCameraPara loaded;
    LoadBigCameraPara(loaded, m_path);
    EXPECT_TRUE(loaded.HasWriteMarker());
    EXPECT_EQ(loaded.m_strExePath, saved.m_strExePath);
    EXPECT_EQ(loaded.m_strCutFilePath, saved.m_strCutFilePath);
    EXPECT_EQ(loaded.m_combo_stop_pos, 1);
    EXPECT_EQ(loaded.m_deley_fan_capture, 250);
    EXPECT_EQ(loaded.m_combo_feed_Type, 2);
    EXPECT_DOUBLE_EQ(loaded.m_dFeed_len, 5.0);
    EXPECT_EQ(loaded.m_combo_cutter, 1);
    EXPECT_EQ(loaded.m_bFeedMaterial, 1);
    EXPECT_DOUBLE_EQ(loaded.m_dFeedCompensation, -0.75);
    EXPECT_EQ(loaded.m_combo_startIO, 3);
    EXPECT_EQ(loaded.m_combo_stopIO, 16);
    EXPECT_EQ(loaded.m_combo_resetIO, 7);
}

TEST_F(BigCameraParaTest, HandWrittenFileWithoutMarkerLosesOnlyThePath) {
    // Only some keys are present, the lines end in a bare LF and 12.5 has no exponent: the reader
    // must cope with all three.
    ruviri::test::WriteFileBytes(m_path.str(),
                                 "[BIGCAMERAPARA]\nm_strExePath=/tmp/other\nm_strCutFilePath=/cut\n"
                                 "m_dFeed_len=12.5\nm_combo_stopIO=4\n");
    BigCameraPara p;
    LoadBigCameraPara(p, m_path);
    EXPECT_FALSE(p.HasWriteMarker());
    EXPECT_EQ(p.m_strExePath, "/tmp/other");  // read as it stands; the dialog clears it
    p.ClearExePath();
    EXPECT_TRUE(p.m_strExePath.IsEmpty());
    EXPECT_EQ(p.m_strCutFilePath, "/cut");
    EXPECT_DOUBLE_EQ(p.m_dFeed_len, 12.5);
    EXPECT_EQ(p.m_combo_stopIO, 4);
    EXPECT_EQ(p.m_combo_resetIO, 0);  // missing keys read as 0
}

TEST_F(BigCameraParaTest, MissingFileLeavesTheRecord) {
    BigCameraPara p = Sample();
    // A missing file differs from a missing key: the key would read as 0, while here the values
    // already in the record stay.
    LoadBigCameraPara(p, CString((m_folder / "none.ini").string()));
    EXPECT_EQ(p.m_strExePath, "/opt/vision/module");
    EXPECT_EQ(p.m_combo_resetIO, 7);
    EXPECT_FALSE(p.HasWriteMarker());
}

TEST_F(BigCameraParaTest, SaveDropsOtherSectionsAndKeys) {
    ruviri::test::WriteFileBytes(m_path.str(),
                                 "[OTHER]\na=1\n[BIGCAMERAPARA]\nm_extra=5\nm_combo_cutter=1\n");
    BigCameraPara p = Sample();
    ASSERT_TRUE(SaveBigCameraPara(p, m_path));
    CIniFile ini(m_path);
    ASSERT_TRUE(ini.ReadFile());
    // The ini class counts sections as keys, so 1 means that [OTHER] is gone.
    EXPECT_EQ(ini.NumKeys(), 1);
    EXPECT_EQ(ini.NumValues("BIGCAMERAPARA"), 13);
    EXPECT_EQ(ini.FindValue(ini.FindKey("BIGCAMERAPARA"), "m_extra"), -1);
}

TEST_F(BigCameraParaTest, SaveIntoReadOnlyFolderIsReportedAndKeepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    BigCameraPara first = Sample();
    ASSERT_TRUE(SaveBigCameraPara(first, m_path));
    const std::string before = ruviri::test::ReadFileBytes(m_path.str());
    // Read and search rights remain, so the old file can still be compared below. Its own mode is
    // unchanged; the save fails because it cannot create an entry in the folder.
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
    BigCameraPara second = Sample();
    // These values differ from the first save, so even a partial write would change the bytes.
    second.m_strExePath = "/somewhere/else";
    second.m_combo_cutter = 0;
    EXPECT_FALSE(SaveBigCameraPara(second, m_path));
    EXPECT_EQ(ruviri::test::ReadFileBytes(m_path.str()), before);
}

// Works for every user: a folder that does not exist cannot take the file.
TEST_F(BigCameraParaTest, SaveIntoMissingFolderIsReported) {
    BigCameraPara p = Sample();
    const CString path((m_folder / "missing" / "BigCameraPara.ini").string());
    EXPECT_FALSE(SaveBigCameraPara(p, path));
    // The save must not create the missing folder by itself either.
    EXPECT_FALSE(fs::exists(path.str()));
}

}  // namespace
