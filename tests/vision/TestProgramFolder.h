#pragma once
// A program folder of the test's own, <temporary folder>/<prefix><pid>_<test name>, made afresh
// with the subfolders asked for; RUVIRI_HOME points at it until Leave puts the old value back
// and removes the folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

namespace vision_test {

class TestProgramFolder {
public:
    std::filesystem::path Enter(const std::string& prefix,
                                std::initializer_list<const char*> subfolders = {}) {
        m_path = std::filesystem::path(::testing::TempDir()) /
                 (prefix + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        for (const char* subfolder : subfolders)
            std::filesystem::create_directories(m_path / subfolder);
        const char* old = std::getenv("RUVIRI_HOME");
        m_hadHome = old != nullptr;
        m_oldHome = old != nullptr ? old : "";
        ::setenv("RUVIRI_HOME", m_path.c_str(), 1);
        return m_path;
    }

    void Leave() {
        if (m_hadHome)
            ::setenv("RUVIRI_HOME", m_oldHome.c_str(), 1);
        else
            ::unsetenv("RUVIRI_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::filesystem::path m_path;
    std::string m_oldHome;
    bool m_hadHome = false;
};

}  // namespace vision_test
