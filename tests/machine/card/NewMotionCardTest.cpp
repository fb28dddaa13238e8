/*
 * Checks the card's backup and restore calls against real files on disk, comparing whole folders
 * byte by byte. The fixture starts each of its tests with an empty parameter folder and no backup
 * folder. A test writes files marked with a tag, calls the card, then reads a folder back as a map
 * from name to bytes. Writing again under a second tag before a restore shows which files the
 * restore really replaced.
 */
#include "machine/card/NewMotionCard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

// The exact set a full backup must hold. ProjectorPara.ini and Other.ini are left out on purpose:
// WriteParameterFiles writes them too, so a backup that takes too much fails the size checks.
const char* const kFullBackup[] = {
    "VazovEduz.ini",
    "CaliPara.cal",
    "CameraPara.ini",
    "HeightMap.ini",
    "LocalHeightMap.ini",
    "MaterialInfo.lib",
    "PictureRecognitionPara.ini",
    "SealPartPara.ini",
    "SealPartPrintInfo.ini",
    "ToolInfo.lib",
};

class ParameterBackup : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(ParameterFolder());
        fs::remove_all(BackupFolder());
        fs::create_directories(ParameterFolder());
    }

    static fs::path ParameterFolder() { return ruviri::test::ProgramFolder() / "KRVParameters"; }
    static fs::path BackupFolder() { return ruviri::test::ProgramFolder() / "Backup"; }

    // Every file of a folder with its bytes.
    static std::map<std::string, std::string> Contents(const fs::path& folder) {
        std::map<std::string, std::string> files;
        // directory_iterator throws on a missing folder, so that case returns an empty map. A
        // missing and an empty folder therefore look alike here, and a test that cares must ask
        // fs::exists.
        if (!fs::exists(folder))
            return files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            files[entry.path().filename().string()] = ReadFileBytes(entry.path());
        }
        return files;
    }

    // The tag and name make each file's bytes unique, such as "first CaliPara.cal" plus the
    // ending, so swapped or stale copies show. The CR LF and the 0xFF byte would expose a copy
    // that alters line ends or characters.
    static void WriteParameterFiles(const std::string& tag) {
        for (const char* name : kFullBackup)
            WriteFileBytes(ParameterFolder() / name, tag + " " + name + "\r\n\xFF");
        WriteFileBytes(ParameterFolder() / "ProjectorPara.ini", tag + " projector");
        WriteFileBytes(ParameterFolder() / "Other.ini", tag + " other");
    }

    CNewMotionCard card;
};

}  // namespace

TEST(NewMotionCard, ParameterFilePathAndName) {
    CNewMotionCard card;
    EXPECT_EQ(card.GetParameterFilePath().str(),
              (ruviri::test::ProgramFolder() / "KRVParameters" / "VazovEduz.ini").string());
    EXPECT_STREQ(card.GetParameterFileName(), "VazovEduz.ini");
}

TEST_F(ParameterBackup, BackupThenRestoreGivesTheSameFiles) {
    WriteParameterFiles("first");
    const std::map<std::string, std::string> original = Contents(ParameterFolder());
    card.BackupAllParameters();  // the backup folder is missing: it is created

    std::map<std::string, std::string> backup = Contents(BackupFolder());
    EXPECT_EQ(backup.size(), std::size(kFullBackup));
    // operator[] gives an empty string for a file that is absent, so a missing copy fails the
    // comparison instead of throwing.
    for (const char* name : kFullBackup)
        EXPECT_EQ(backup[name], original.at(name)) << name;

    WriteParameterFiles("changed");
    card.RestoreAllParameters();
    std::map<std::string, std::string> restored = Contents(ParameterFolder());
    for (const char* name : kFullBackup)
        EXPECT_EQ(restored[name], original.at(name)) << name;
    EXPECT_EQ(restored["ProjectorPara.ini"], "changed projector");
    EXPECT_EQ(restored["Other.ini"], "changed other");
}

TEST_F(ParameterBackup, AMissingSourceLeavesTheOthersCopied) {
    WriteParameterFiles("first");
    fs::remove(ParameterFolder() / "HeightMap.ini");
    fs::create_directories(BackupFolder());
    WriteFileBytes(BackupFolder() / "HeightMap.ini", "older copy");
    card.BackupAllParameters();
    std::map<std::string, std::string> backup = Contents(BackupFolder());
    // Nine fresh copies plus the older HeightMap.ini, which must survive because its source is
    // gone.
    EXPECT_EQ(backup.size(), std::size(kFullBackup));
    EXPECT_EQ(backup["HeightMap.ini"], "older copy");
    EXPECT_EQ(backup["ToolInfo.lib"], "first ToolInfo.lib\r\n\xFF");
}

TEST_F(ParameterBackup, RestoreWithoutBackupFolderChangesNothing) {
    WriteParameterFiles("first");
    const std::map<std::string, std::string> before = Contents(ParameterFolder());
    card.RestoreAllParameters();
    card.RestoreMachineParameters();
    card.RestoreProjectorParameters();
    EXPECT_EQ(Contents(ParameterFolder()), before);
    EXPECT_FALSE(fs::exists(BackupFolder()));
}

TEST_F(ParameterBackup, SingleFilePairsTouchOnlyTheirFile) {
    WriteParameterFiles("first");
    card.BackupMachineParameters();
    EXPECT_EQ(Contents(BackupFolder()).size(), 1u);
    card.BackupProjectorParameters();
    std::map<std::string, std::string> backup = Contents(BackupFolder());
    EXPECT_EQ(backup.size(), 2u);
    EXPECT_EQ(backup["ProjectorPara.ini"], "first projector");

    WriteParameterFiles("changed");
    card.RestoreMachineParameters();
    std::map<std::string, std::string> restored = Contents(ParameterFolder());
    // The parameter file held the "changed" bytes just before, so equality needs a real restore.
    // The snapshot in backup was taken before that rewrite.
    EXPECT_EQ(restored["VazovEduz.ini"], backup["VazovEduz.ini"]);
    EXPECT_EQ(restored["CameraPara.ini"], "changed CameraPara.ini\r\n\xFF");
    EXPECT_EQ(restored["ProjectorPara.ini"], "changed projector");
    card.RestoreProjectorParameters();
    EXPECT_EQ(ReadFileBytes(ParameterFolder() / "ProjectorPara.ini"), "first projector");
}
