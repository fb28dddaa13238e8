// The program folder's housekeeping at start-up: temporary files of interrupted saves go, and a
// folder that cannot be written is named.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "machine/StartUpChecks.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(StartUpChecks, TemporaryFileNames) {
    const struct {
        const char* name;
        bool stale;
    } cases[] = {
        {"VazovEduz.ini.tmp-a1B2c3", true}, {"job.krv.tmp-XXXXXX", true},
        {"VazovEduz.ini", false},           {".tmp-a1B2c3", false},  // no name before the mark
        {"notes.tmp-a1B2c", false},                                  // five characters
        {"notes.tmp-a1B2c34", false},                                // seven
        {"notes.tmp-a1B2c.", false},                                 // not of mkstemp's alphabet
        {"notes.tmp-a1B2c3.bak", false},                             // a copy the operator made
        {"notes.tmp_a1B2c3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ruviri::IsStaleTemporaryFileName(c.name), c.stale) << c.name;
}

TEST(StartUpChecks, StaleTemporaryFilesAreRemovedAndNothingElse) {
    const fs::path folder = ruviri::test::ProgramFolder() / "tidy";
    fs::remove_all(folder);
    const fs::path stale[] = {folder / "VazovEduz.ini.tmp-Ab12Cd",
                              folder / "KRVParameters" / "ToolInfo.lib.tmp-000000",
                              folder / "Backup" / "deep" / "HeightMap.ini.tmp-zzzzzz"};
    const fs::path kept[] = {folder / "VazovEduz.ini", folder / "KRVParameters" / "ToolInfo.lib",
                             folder / "KRVParameters" / "notes.tmp-12345"};
    for (const fs::path& path : stale)
        ruviri::test::WriteFileBytes(path, "half a file");
    for (const fs::path& path : kept)
        ruviri::test::WriteFileBytes(path, "kept");
    // A folder with the name of a temporary file and a link to one outside are left alone.
    fs::create_directories(folder / "odd.tmp-Folder");
    const fs::path outside = ruviri::test::ProgramFolder() / "outside.tmp-Target";
    ruviri::test::WriteFileBytes(outside, "not ours to remove");
    fs::create_symlink(outside, folder / "link.tmp-Linked");

    const std::vector<std::string> removed = ruviri::RemoveStaleTemporaryFiles(folder.string());

    EXPECT_EQ(removed.size(), std::size(stale));
    for (const fs::path& path : stale)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const fs::path& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_directory(folder / "odd.tmp-Folder"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST(StartUpChecks, AFolderThatCannotBeWrittenIsNamed) {
    const fs::path folder = ruviri::test::ProgramFolder() / "read-only-folder";
    fs::create_directories(folder);
    EXPECT_EQ(ruviri::FolderWriteProblem(folder.string()), "");
    EXPECT_TRUE(fs::is_empty(folder));  // the probe is gone again
    // A read-only file system stops every user, the superuser too.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        const std::string problem = ruviri::FolderWriteProblem(folder.string());
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        if (problem.empty())
            GTEST_SKIP() << "this user writes into read-only folders and may not mount";
        EXPECT_EQ(problem.rfind(folder.string(), 0), 0u) << problem;
        return;
    }
    const std::string problem = ruviri::FolderWriteProblem(folder.string());
    ::umount2(folder.c_str(), MNT_DETACH);
    EXPECT_EQ(problem.rfind(folder.string(), 0), 0u) << problem;
    EXPECT_NE(problem.find("Read-only file system"), std::string::npos) << problem;
}

}  // namespace
