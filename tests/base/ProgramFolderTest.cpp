/*
 * Checks that the program folder comes from RUVIRI_HOME, without trailing slashes, and from the
 * executable's folder when the variable is empty or unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/ProgramFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Restores RUVIRI_HOME after a test changes it.
class ProgramFolderTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so later tests would otherwise use the changed
    // folder. A variable that was unset comes back as empty, which gives the same folder.
    void TearDown() override { setenv("RUVIRI_HOME", saved_.c_str(), 1); }
    std::string saved_ = std::getenv("RUVIRI_HOME") ? std::getenv("RUVIRI_HOME") : "";
};

TEST_F(ProgramFolderTest, FollowsRuviriHomeWhenSet) {
    EXPECT_EQ(ruviri::ProgramFolder(), ruviri::test::ProgramFolder().string());
    setenv("RUVIRI_HOME", "/tmp/some/place//", 1);
    EXPECT_EQ(ruviri::ProgramFolder(), "/tmp/some/place");
}

TEST_F(ProgramFolderTest, FallsBackToExecutableFolder) {
    for (const bool empty : {true, false}) {
        if (empty)
            setenv("RUVIRI_HOME", "", 1);
        else
            unsetenv("RUVIRI_HOME");
        const std::string folder = ruviri::ProgramFolder();
        EXPECT_EQ(folder, ruviri::ExecutableFolder());
        // The test program itself must lie in the folder found.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "test_base"));
    }
}

}  // namespace
