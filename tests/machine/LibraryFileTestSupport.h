#pragma once
// What the tests of a library file share: the file's path in a folder of its own, cleared with
// its copy and the log before each test, the message boxes the notes show, and the log's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

class LibraryFileTest : public ::testing::Test {
protected:
    LibraryFileTest(const std::string& folder, const std::string& name)
        : path(FileIn(folder, name).string()) {}

    void SetUp() override {
        ruviri::ResetLibraryFileNotes();
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
        std::filesystem::remove(ruviri::LogFilePath());
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".bak");
    }
    void TearDown() override {
        ruviri::SetMessageBoxHandler(nullptr);
        ruviri::ResetLibraryFileNotes();
    }

    // How often the text stands in the log.
    static int LogCount(const std::string& text) {
        if (!std::filesystem::exists(ruviri::LogFilePath()))
            return 0;
        const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    const std::string path;
    std::vector<std::string> boxes;
};
