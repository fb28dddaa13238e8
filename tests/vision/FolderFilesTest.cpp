/*
 * Runs the folder helpers against the real file system: the tests build trees below the folder
 * that Home() returns, call the helpers, and check the outcome through std::filesystem. Making a
 * folder chain treats the text after the last slash as a file name, while the single-folder helper
 * makes just one level. The listing helpers append full paths to a caller's array and return how
 * many they added. The tests use different names under the shared folder, so that one tree does
 * not show up in another test's checks.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/ProgramFolder.h"
#include "tests/support/TestSupport.h"
#include "vision/halcon/FolderFiles.h"

namespace {

namespace fs = std::filesystem;

std::string Home() {
    return ruviri::test::ProgramFolder().string();
}

TEST(FolderFilesTest, ProgramFolderIsTheOneOfTheProgram) {
    const CString folder = GetProgramFolder();
    EXPECT_EQ(folder.str(), ruviri::ProgramFolder());
    EXPECT_EQ(folder.str(), Home());
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_NE(folder.str().back(), '/');
}

TEST(FolderFilesTest, CreateFoldersForPathMakesTheMissingLevels) {
    const std::string file = Home() + "/data/A/B/C/template.jpg";
    CreateFoldersForPath(CString(file));
    EXPECT_TRUE(fs::is_directory(Home() + "/data/A/B/C"));
    EXPECT_FALSE(fs::exists(file));  // the file itself is left alone
    // A bare file name has no folder part, so there is nothing to make.
    CreateFoldersForPath(CString("no-separator.jpg"));
    EXPECT_FALSE(fs::exists("no-separator.jpg"));

    // A level that exists as a file stays a file; nothing below it is created.
    ruviri::test::WriteFileBytes(Home() + "/plain", "x");
    CreateFoldersForPath(CString(Home() + "/plain/below/x.jpg"));
    EXPECT_TRUE(fs::is_regular_file(Home() + "/plain"));

    CreateFolderIfMissing(CString(Home() + "/single"));
    EXPECT_TRUE(fs::is_directory(Home() + "/single"));
    CreateFolderIfMissing(CString(Home() + "/single"));  // already there: nothing changes
    // The parent "two" is missing, so the call makes neither level.
    CreateFolderIfMissing(CString(Home() + "/two/levels"));
    EXPECT_FALSE(fs::exists(Home() + "/two"));
}

TEST(FolderFilesTest, ExistsListsAndDeletes) {
    const std::string root = Home() + "/Files/ProcessPara";
    // The trailing "x" only stands in for a file name; "inner" is the deepest folder made.
    CreateFoldersForPath(CString(root + "/set2/inner/x"));
    CreateFoldersForPath(CString(root + "/set1/x"));
    ruviri::test::WriteFileBytes(root + "/set1/a.para", "1");
    ruviri::test::WriteFileBytes(root + "/set2/inner/deep.jpg", "2");
    ruviri::test::WriteFileBytes(root + "/readme.txt", "3");
    EXPECT_TRUE(FileExists(root.c_str()));
    EXPECT_TRUE(FileExists((root + "/readme.txt").c_str()));
    EXPECT_FALSE(FileExists((root + "/nothing").c_str()));
    EXPECT_FALSE(FileExists(nullptr));

    CStringArray folders;
    folders.Add(CString("kept"));
    // The result counts the added entries, 2, while the array then holds 3 with the one put in
    // before.
    EXPECT_EQ(ListSubfolders(CString(root), folders), 2);
    ASSERT_EQ(folders.GetSize(), 3);
    EXPECT_EQ(folders[0].str(), "kept");  // not emptied first
    // set1 is expected first although set2 was made first, and set2/inner is not listed because
    // only direct subfolders count.
    EXPECT_EQ(folders[1].str(), root + "/set1");
    EXPECT_EQ(folders[2].str(), root + "/set2");
    CStringArray files;
    // a.para and deep.jpg lie deeper, so only readme.txt counts.
    EXPECT_EQ(ListFiles(CString(root), files), 1);
    EXPECT_EQ(files[0].str(), root + "/readme.txt");
    EXPECT_EQ(ListFiles(CString(root + "/missing"), files), 0);

    EXPECT_TRUE(DeleteFolderFiles((root + "/set2").c_str()));  // with its nested subfolder
    EXPECT_FALSE(fs::exists(root + "/set2"));
    EXPECT_FALSE(DeleteFolderFiles((root + "/set2").c_str()));
    EXPECT_FALSE(DeleteFolderFiles((root + "/readme.txt").c_str()));  // a file is no folder
    EXPECT_TRUE(fs::exists(root + "/readme.txt"));
    EXPECT_TRUE(fs::exists(root + "/set1/a.para"));
}

TEST(FolderFilesTest, DeletingDoesNotFollowLinks) {
    const std::string outside = Home() + "/outside";
    CreateFoldersForPath(CString(outside + "/x"));
    ruviri::test::WriteFileBytes(outside + "/keep.txt", "k");
    const std::string folder = Home() + "/linked";
    CreateFoldersForPath(CString(folder + "/x"));
    // The delete must remove the link itself; walking through it would take keep.txt outside the
    // folder along.
    fs::create_directory_symlink(outside, folder + "/link");
    EXPECT_TRUE(DeleteFolderFiles(folder.c_str()));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

TEST(FolderFilesTest, LongPathsHaveNoLimit) {
    std::string path = Home();
    // Each round adds 41 characters, so the path gets long while each added folder name stays at
    // 40.
    while (path.size() < 1000)
        path += "/" + std::string(40, 'p');
    path += "/file.jpg";
    ASSERT_GE(path.size(), 1000u);
    CreateFoldersForPath(CString(path));
    const std::string folder = path.substr(0, path.find_last_of('/'));
    EXPECT_TRUE(FileExists(folder.c_str()));
    ruviri::test::WriteFileBytes(path, "x");
    CStringArray files;
    EXPECT_EQ(ListFiles(CString(folder), files), 1);
    EXPECT_EQ(files[0].str(), path);
    // This is the first of the nested folders, so deleting it has to take the whole chain below
    // with it.
    const std::string top = Home() + "/" + std::string(40, 'p');
    EXPECT_TRUE(DeleteFolderFiles(top.c_str()));
    EXPECT_FALSE(fs::exists(top));
}

}  // namespace
