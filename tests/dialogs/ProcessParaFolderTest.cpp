/*
 * Checks CProcessParaFolder against a real folder tree below the program folder: creating, listing
 * and deleting sets, refusing names that lead elsewhere, and deleting a link without its target.
 * SetUp empties Files/ProcessPara and removes a sibling "outside" folder before each test, and the
 * tests then compare the returned 1, 0 or count with what std::filesystem finds on disk. Refusals
 * and a failed creation are also looked up in the log file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Log.h"
#include "dialogs/settings/ProcessParaFolder.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class ProcessParaFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(Root());
        fs::remove_all(Home() / "outside");
        fs::create_directories(Root());
    }
    static fs::path Home() { return ruviri::test::ProgramFolder(); }
    static fs::path Root() { return Home() / "Files" / "ProcessPara"; }
    // The log is read from disk again on every call; a file that cannot be opened gives an empty
    // string.
    static std::string Log() {
        std::ifstream file(ruviri::LogFilePath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    CProcessParaFolder m_folders;
};

TEST_F(ProcessParaFolderTest, SetsAreCreatedListedAndDeletedOneLevelDeep) {
    EXPECT_EQ(m_folders.GetProcessParaFolder().str(), Home().string() + "/Files/ProcessPara/");
    CStringArray list;
    // An entry put in beforehand shows that listing replaces the array's contents: with no sets on
    // disk the array ends up empty.
    list.Add(CString("left over"));
    EXPECT_EQ(m_folders.ListProcessParaFolders(list), 0);
    EXPECT_EQ(list.GetSize(), 0);

    EXPECT_EQ(m_folders.CreateProcessParaFolder("A"), 1);
    EXPECT_EQ(m_folders.CreateProcessParaFolder("B"), 1);
    EXPECT_EQ(m_folders.CreateProcessParaFolder("B"), 1) << "already there";
    // Neither a file inside a set, a folder inside a set nor a file beside the sets is counted, so
    // the answer stays 2.
    ruviri::test::WriteFileBytes((Root() / "A" / "A.para").string(), "1");
    fs::create_directories(Root() / "A" / "inner");
    ruviri::test::WriteFileBytes((Root() / "readme.txt").string(), "not a set");
    ASSERT_EQ(m_folders.ListProcessParaFolders(list), 2);
    EXPECT_EQ(list[0].str(), (Root() / "A").string());
    EXPECT_EQ(list[1].str(), (Root() / "B").string());

    EXPECT_EQ(m_folders.DeleteProcessParaFolder("A"), 1);
    EXPECT_FALSE(fs::exists(Root() / "A"));
    EXPECT_EQ(m_folders.DeleteProcessParaFolder("never made"), 1) << "not there afterwards";
    EXPECT_EQ(m_folders.ListProcessParaFolders(list), 1);
}

TEST_F(ProcessParaFolderTest, AFolderThatIsNotThereAfterwardsIsReportedAsAFailure) {
    // A file of the set's name stands where its folder would go.
    ruviri::test::WriteFileBytes((Root() / "taken").string(), "x");
    EXPECT_EQ(m_folders.CreateProcessParaFolder("taken"), 0);
    EXPECT_NE(Log().find("could not be created"), std::string::npos);
    // Without the process parameter folder nothing is created below it.
    fs::remove_all(Root());
    EXPECT_EQ(m_folders.CreateProcessParaFolder("A"), 0);
    EXPECT_FALSE(fs::exists(Root()));
}

TEST_F(ProcessParaFolderTest, NamesThatLeaveTheFolderAreRefusedAndTouchNothing) {
    fs::create_directories(Home() / "outside");
    ruviri::test::WriteFileBytes((Home() / "outside" / "keep.txt").string(), "keep");
    fs::create_directories(Root() / "a" / "b");
    const std::string absolute = (Home() / "outside").string();
    // Several of these would reach something real if joined to the folder: "../x" leads to
    // Files/x, "../../outside" to the folder holding keep.txt, and "a/b" to the nested folder made
    // above. The checks after the loop look at those three places.
    for (const std::string name :
         {"../x", "a/b", "", absolute.c_str(), "..", ".", "a\\b", "../../outside", "x.."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CProcessParaFolder::IsPlainFolderName(name.c_str()));
        EXPECT_EQ(m_folders.CreateProcessParaFolder(name.c_str()), 0);
        EXPECT_EQ(m_folders.DeleteProcessParaFolder(name.c_str()), 0);
    }
    EXPECT_TRUE(fs::exists(Home() / "outside" / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(Root() / "a" / "b"));
    EXPECT_FALSE(fs::exists(Home() / "Files" / "x"));
    EXPECT_NE(Log().find("is not one folder name"), std::string::npos);
    for (const char* name : {"A", "set 1", "标定", ".hidden"})
        EXPECT_TRUE(CProcessParaFolder::IsPlainFolderName(name)) << name;
}

TEST_F(ProcessParaFolderTest, ALinkOfASetsNameIsDeletedWithoutWhatItPointsTo) {
    fs::create_directories(Home() / "outside");
    ruviri::test::WriteFileBytes((Home() / "outside" / "keep.txt").string(), "keep");
    fs::create_directory_symlink(Home() / "outside", Root() / "linked");
    EXPECT_EQ(m_folders.DeleteProcessParaFolder("linked"), 1);
    // symlink_status looks at the link itself; plain exists would follow it and could not tell a
    // removed link from a dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Root() / "linked")));
    EXPECT_TRUE(fs::exists(Home() / "outside" / "keep.txt"));
}

}  // namespace
