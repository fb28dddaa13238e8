/*
 * Checks that an atomic write either replaces the target completely or leaves it as it was, with
 * no temporary file left behind in both outcomes. Each test works in a folder of its own under the
 * program folder, puts the starting files there, calls WriteFileAtomically with a text or a writer
 * callback, and then compares the bytes on disk and lists the folder for strays. Failures are
 * expected as a false result, not as an exception that reaches the caller.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/mfc/Archive.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/File.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Names in the folder other than the ones given (left-over temporary files).
std::vector<std::string> OtherFiles(const fs::path& folder, const std::vector<std::string>& expected) {
    // The listing is not recursive, but subfolders of the folder count as entries too, so an
    // unexpected directory is also reported.
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            others.push_back(name);
    }
    return others;
}

fs::path FreshFolder(const std::string& name) {
    const fs::path folder = ruviri::test::ProgramFolder() / name;
    // Clears what an earlier run left, since old files would otherwise be reported as strays. Two
    // tests must not use the same name, or one would wipe the other's files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace

TEST(WriteFileAtomically, ReplacesTheWholeFile) {
    const fs::path folder = FreshFolder("atomic-ok");
    const std::string path = (folder / "Param.ini").string();
    // The old text is longer than the new one, so overwriting in place without truncating would
    // leave a visible tail after "new".
    ruviri::test::WriteFileBytes(path, "old content that is longer");
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path, "new");
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(ruviri::test::ReadFileBytes(path), "new");
    EXPECT_TRUE(OtherFiles(folder, {"Param.ini"}).empty());

    const std::string created = (folder / "created.txt").string();
    EXPECT_TRUE(ruviri::WriteFileAtomically(created, [](CStdioFile& file) {
        file.WriteString("line\n");
        // Output printed straight to the underlying stream has to stay in sequence with
        // WriteString, giving "line" and then 5.
        std::fprintf(file.m_pStream, "%d\n", 5);
        return true;
    }));
    EXPECT_EQ(ruviri::test::ReadFileBytes(created), "line\n5\n");
}

TEST(WriteFileAtomically, KeepsThePermissionsOfTheOldFile) {
    const fs::path folder = FreshFolder("atomic-mode");
    const fs::path path = folder / "mode.txt";
    ruviri::test::WriteFileBytes(path, "x");
    // Mode 0640 is neither the 0644 a new file gets under a umask of 022 nor the 0600 of a private
    // temporary file, so it has to be carried over from the old file.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ruviri::WriteFileAtomically(path.string(), "y"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFileWhole) {
    const fs::path folder = FreshFolder("atomic-fail");
    const std::string path = (folder / "Library.dat").string();
    const std::string old = "the old library, complete\n";
    ruviri::test::WriteFileBytes(path, old);

    // One way for a write to fail; the name is printed with each failed check to tell which case
    // broke.
    struct Case {
        const char* name;
        std::function<bool(CStdioFile&)> writer;
    };
    const Case cases[] = {
        {"writer reports failure",
         [](CStdioFile& file) {
             file.WriteString("half a fi");
             // Part of the text is already written at this point, so the false return has to
             // discard it.
             return false;
         }},
        {"writer throws a file exception",
         [](CStdioFile& file) {
             file.WriteString("half");
             AfxThrowFileException(CFileException::diskFull);
             // Not reached, but it gives the lambda its bool return type. The next lambda only
             // throws, so it has to spell the type out.
             return true;
         }},
        {"writer throws something else",
         [](CStdioFile&) -> bool { throw std::runtime_error("conversion failed"); }},
        {"archive on the file fails",
         [](CStdioFile& file) {
             CArchive ar(&file, CArchive::store);
             ar << 1 << 2.5;
             // Closing flushes the archive's buffer, so its bytes are handed to the file before
             // the exception is thrown.
             ar.Close();
             AfxThrowArchiveException(CArchiveException::genericException);
             return true;
         }},
    };
    // All cases share one target, so the old content must survive every failure in turn, not just
    // the first.
    for (const Case& c : cases) {
        const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path, c.writer);
        EXPECT_FALSE(result) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        EXPECT_EQ(ruviri::test::ReadFileBytes(path), old) << c.name;
        EXPECT_TRUE(OtherFiles(folder, {"Library.dat"}).empty()) << c.name;
    }
}

TEST(WriteFileAtomically, FailsWhereNoFileCanBe) {
    const fs::path folder = FreshFolder("atomic-where");
    fs::create_directories(folder / "Backup" / "inside");
    // The target folder is not empty, so a replacement that removed it first would lose this file.
    ruviri::test::WriteFileBytes(folder / "Backup" / "inside" / "keep.txt", "kept");
    const ruviri::AtomicWriteResult inTheWay = ruviri::WriteFileAtomically((folder / "Backup").string(), "x");
    EXPECT_FALSE(inTheWay);
    EXPECT_NE(inTheWay.error.find("folder"), std::string::npos) << inTheWay.error;
    EXPECT_EQ(ruviri::test::ReadFileBytes(folder / "Backup" / "inside" / "keep.txt"), "kept");

    // The missing parent must not be created either: the listing below accepts nothing but Backup.
    EXPECT_FALSE(ruviri::WriteFileAtomically((folder / "missing" / "a.txt").string(), "x"));
    EXPECT_FALSE(ruviri::WriteFileAtomically("", "x"));
    EXPECT_TRUE(OtherFiles(folder, {"Backup"}).empty());
}

TEST(WriteFileAtomically, AReadOnlyFileIsKeptAndNamed) {
    const fs::path folder = FreshFolder("atomic-read-only");
    const fs::path path = folder / "VazovEduz.ini";
    ruviri::test::WriteFileBytes(path, "old");
    // On POSIX systems a rename needs write permission on the folder, not on the file it replaces,
    // so a read-only target is only protected if the write checks for it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path.string(), "new");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("read-only"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
    EXPECT_EQ(ruviri::test::ReadFileBytes(path), "old");
    EXPECT_TRUE(OtherFiles(folder, {"VazovEduz.ini"}).empty());
    // Restores write permission so that the next run can clear the folder even where read-only
    // files cannot be deleted.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}
