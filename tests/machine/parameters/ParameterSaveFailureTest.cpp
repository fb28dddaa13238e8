// Every parameter file save reports a failed write to its caller, and the operator sees it: a
// message naming the file and the reason, and a log line.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/records/SealPartPara.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/CutterInfo.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/MachineParameters.h"
#include "machine/parameters/MillToolLibParameters.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "machine/parameters/SealPartParaFile.h"
#include "platform/mfc/MessageBox.h"
#include "tests/machine/MachineTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Saver {
    const char* file;
    std::function<bool(const std::string& path)> save;
};

const std::vector<Saver>& Savers() {
    static const std::vector<Saver> savers = {
        {"VazovEduz.ini",
         [](const std::string& path) {
             MachineParameters p;
             return WriteMachineParameterFile(p, path.c_str());
         }},
        {"HeightMap.ini",
         [](const std::string& path) {
             CHeightMapPara p;
             p.SetDefaults();
             return p.Save(path.c_str());
         }},
        {"MillToolLib.ini",
         [](const std::string& path) {
             MillToolLibParameters p;
             return SaveMillToolLibPara(p, path.c_str());
         }},
        {"PictureRecognitionPara.ini",
         [](const std::string& path) {
             PictureRecognitionParameters p;
             return SavePictureRecognitionPara(p, path.c_str());
         }},
        {"SealPartPara.ini",
         [](const std::string& path) {
             CSealPartPara p;
             return SaveSealPartPara(p, path.c_str());
         }},
        {"ToolInfo.lib",
         [](const std::string& path) {
             CCutterInfoList lists[kCutterListCount];
             return SaveToolInfoFile(lists, path);
         }},
    };
    return savers;
}

// A folder on a small file system of its own that is full, when this process may mount one.
class FullDisk {
public:
    explicit FullDisk(const fs::path& folder) : m_folder(folder) {
        fs::create_directories(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!m_mounted)
            return;
        // Old files first, then a filler that takes the rest of the space.
        for (const Saver& saver : Savers())
            ruviri::test::WriteFileBytes(folder / saver.file, "old");
        std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
        const std::string block(4096, 'x');
        while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        if (filler)
            std::fclose(filler);
    }
    ~FullDisk() {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

private:
    fs::path m_folder;
    bool m_mounted = false;
};

class ParameterSaveFailure : public ::testing::Test {
protected:
    void SetUp() override {
        // The built-in English texts, whose save message names the file and the reason.
        g_LangTable.Clear();
        ruviri::ResetLibraryFileNotes();
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
        fs::remove(ruviri::LogFilePath());
    }
    void TearDown() override {
        ruviri::SetMessageBoxHandler(nullptr);
        ruviri::ResetLibraryFileNotes();
    }

    // The save failed, told the operator once with the file and the reason, logged it, and left
    // the old file.
    void ExpectReported(const Saver& saver, const fs::path& path, const std::string& reason,
                        const std::function<void(std::function<void()>)>& during = {}) {
        SCOPED_TRACE(saver.file);
        boxes.clear();
        ruviri::ResetLibraryFileNotes();
        bool saved = true;
        auto save = [&] { saved = saver.save(path.string()); };
        if (during)
            during(save);
        else
            save();
        EXPECT_FALSE(saved);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(path.string()), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(reason), std::string::npos) << boxes[0];
        if (!during) {  // a file size limit holds back the log line too
            const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
            EXPECT_NE(log.find("error - " + boxes[0]), std::string::npos) << log;
        }
        EXPECT_EQ(ruviri::test::ReadFileBytes(path), "old");
    }

    std::vector<std::string> boxes;
};

TEST_F(ParameterSaveFailure, OnAFullDisk) {
    const fs::path folder = ruviri::test::ProgramFolder() / "full-disk";
    FullDisk disk(folder);
    RecordProperty("disk", disk.Mounted() ? "a full tmpfs" : "a file size limit");
    if (disk.Mounted()) {
        for (const Saver& saver : Savers())
            ExpectReported(saver, folder / saver.file, "No space left on device");
        return;
    }
    // Without the right to mount, the disk fills up at a file size limit instead.
    for (const Saver& saver : Savers()) {
        const fs::path path = FileIn("size-limit", saver.file);
        ruviri::test::WriteFileBytes(path, "old");
        // The message and the log line come after the save, beyond the limit.
        ExpectReported(saver, path, "File too large",
                       [](const std::function<void()>& save) { WithFileSizeLimit(16, save); });
    }
}

TEST_F(ParameterSaveFailure, OnAReadOnlyFile) {
    for (const Saver& saver : Savers()) {
        const fs::path path = FileIn("read-only", saver.file);
        ruviri::test::WriteFileBytes(path, "old");
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
        ExpectReported(saver, path, "read-only");
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(ParameterSaveFailure, AnOperatorSaveIsToldEveryTimeOthersOnce) {
    const Saver& saver = Savers().front();
    const fs::path path = FileIn("told", saver.file);
    ruviri::test::WriteFileBytes(path, "old");
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_FALSE(saver.save(path.string()));
    EXPECT_FALSE(saver.save(path.string()));
    EXPECT_EQ(boxes.size(), 1u);
    {
        ruviri::OperatorSave asked;
        EXPECT_FALSE(saver.save(path.string()));
        EXPECT_FALSE(saver.save(path.string()));
    }
    EXPECT_EQ(boxes.size(), 3u);
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

// The backup of the parameter files says which file it could not copy and why, and still copies
// the others.
TEST_F(ParameterSaveFailure, AFailedBackupSaysSo) {
    ruviri::test::CopyDefaultData();
    const fs::path parameters = ruviri::test::ProgramFolder() / "KRVParameters";
    const fs::path backup = ruviri::test::ProgramFolder() / "Backup";
    ruviri::test::WriteFileBytes(parameters / "ToolInfo.lib", "FILESTART\nFILEEND\n");
    ruviri::test::WriteFileBytes(parameters / "CameraPara.ini", "[KRV_CAMERA]\r\n");
    const fs::path blocked = backup / "ToolInfo.lib";
    fs::remove_all(blocked);
    fs::create_directories(blocked);  // a folder in the way of one copy
    fs::remove(backup / "CameraPara.ini");
    CNewMotionCard card;
    EXPECT_FALSE(card.BackupAllParameters());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(ruviri::TextOrBuiltin(2836), 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(blocked.string()), std::string::npos) << boxes[0];
    // The others are copied all the same.
    EXPECT_EQ(ruviri::test::ReadFileBytes(backup / "CameraPara.ini"), "[KRV_CAMERA]\r\n");
    EXPECT_NE(ruviri::test::ReadFileBytes(ruviri::LogFilePath()).find("error - ToolInfo.lib: "),
              std::string::npos);
    fs::remove_all(blocked);
    boxes.clear();
    EXPECT_TRUE(card.BackupAllParameters());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ruviri::test::ReadFileBytes(blocked), "FILESTART\nFILEEND\n");
}

}  // namespace
