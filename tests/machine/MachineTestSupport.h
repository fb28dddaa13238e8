#pragma once
// Helpers of the machine tests.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

// A file in a folder of its own under the test program folder; the folder exists.
inline std::filesystem::path FileIn(const std::string& folder, const std::string& name) {
    const std::filesystem::path path = ruviri::test::ProgramFolder() / folder / name;
    std::filesystem::create_directories(path.parent_path());
    return path;
}

// Runs an action while the process may not grow any file beyond a size, so that
// a write fails part-way as it would on a full disk.
template <class Action>
void WithFileSizeLimit(std::size_t bytes, Action action) {
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = bytes;
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    action();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
}
