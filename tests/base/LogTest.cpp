/*
 * Checks the log file through the bytes that WriteLog leaves on disk. The tests delete or prepare
 * the file, write lines and read it back, mostly through LogLines, which splits it at CR LF. They
 * cover the line format, the size limit, writers in several threads and a file locked from
 * elsewhere. All of them use the same log path, so each clears away earlier content before it
 * counts anything.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

// The stamp with its brackets is 21 characters long. The group takes the rest, including the space
// after the bracket, and since "." matches no line end, a stray CR or LF inside a line fails the
// match.
const std::regex kStampedLine(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\](.*))");

std::vector<std::string> LogLines() {
    const std::string bytes = ReadFileBytes(ruviri::LogFilePath());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            // An unfinished last line is marked, so it cannot pass as a whole one.
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(Log, FirstLineCreatesTheFolderAndFile) {
    fs::remove_all(ruviri::test::ProgramFolder() / "Log");
    WriteLog(" started");
    EXPECT_EQ(fs::path(ruviri::LogFilePath()), ruviri::test::ProgramFolder() / "Log" / "krv.log");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, kStampedLine)) << lines[0];
    EXPECT_EQ(match[1], " started");

    // The text is taken byte for byte; an empty text gives the time stamp alone.
    WriteLog("");
    // The text brings its own LF, which is kept in front of the CR LF that ends the line.
    WriteLog("\xE6\x96\x87\xE4\xBB\xB6\n");
    const std::string bytes = ReadFileBytes(ruviri::LogFilePath());
    EXPECT_NE(bytes.find("]\r\n["), std::string::npos);
    // The last 11 bytes are "] " (2), the two characters (6), the text's LF (1) and CR LF (2).
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "] \xE6\x96\x87\xE4\xBB\xB6\n\r\n");
}

TEST(Log, EveryLineHasOneSpaceAfterTheStamp) {
    // Callers write their texts with and without a leading space; the file shows one form.
    fs::remove_all(ruviri::test::ProgramFolder() / "Log");
    for (const char* text : {" with its own space", "without a space", "  two spaces"})
        WriteLog(text);
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    // A space is added only where the text does not start with one; two leading spaces stay two.
    const char* expected[] = {" with its own space", " without a space", "  two spaces"};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, kStampedLine)) << lines[i];
        EXPECT_EQ(match[1], expected[i]);
    }
}

TEST(Log, FileAboveTheLimitIsEmptiedFirst) {
    for (const long long size : {kLogSizeLimit, kLogSizeLimit + 1}) {
        WriteLog("");  // fixes the path and the folder
        WriteFileBytes(ruviri::LogFilePath(), std::string(static_cast<size_t>(size), 'x'));
        WriteLog(" next");
        const long long after = static_cast<long long>(fs::file_size(ruviri::LogFilePath()));
        // 21 for the stamp, 5 for " next" and 2 for CR LF, 28 in all.
        const long long line = 21 + 5 + 2;
        // A file exactly at the limit is still appended to and grows by 28 bytes; one byte more
        // and it is emptied first, so only the new line is left.
        EXPECT_EQ(after, size > kLogSizeLimit ? line : size + line) << size;
    }
}

TEST(Log, ConcurrentWritersGiveWholeLines) {
    WriteLog("");
    // Removes the line just written, which would upset both the count and the pattern below.
    fs::remove(ruviri::LogFilePath());
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread repeats its own letter 100 times, thread 2 for example "c", so a piece
            // of another thread's line shows up at once.
            const std::string text =
                " thread " + std::to_string(t) + " " + std::string(100, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i)
                WriteLog(text.c_str());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> perThread(kThreads, 0);
    // The back reference asks for 99 more of the letter just matched, 100 in total.
    const std::regex body(R"( thread (\d) ([a-h])\2{99})");
    for (const std::string& line : lines) {
        std::smatch stamp, match;
        ASSERT_TRUE(std::regex_match(line, stamp, kStampedLine)) << line;
        // The match results point into the string they were made from, so the text needs a
        // variable that outlives them.
        const std::string text = stamp[1];
        ASSERT_TRUE(std::regex_match(text, match, body)) << line;
        const int t = std::stoi(match[1]);
        ASSERT_EQ(match[2].str()[0], 'a' + t) << line;
        ++perThread[t];
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(perThread[t], kLines) << t;
}

TEST(Log, LineIsDroppedWhileAnotherProgramLocksTheFile) {
    WriteLog("");
    fs::remove(ruviri::LogFilePath());
    WriteLog(" before");
    const int fd = ::open(ruviri::LogFilePath(), O_RDWR);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file, so a lock taken through this descriptor also shuts out
    // other opens in the same process and can stand in for another program.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The lock is released by this same thread further down, so the call has to return without
    // waiting for it. The line is lost, not kept for later: only two lines are expected at the
    // end.
    WriteLog(" while locked");
    ::flock(fd, LOCK_UN);
    ::close(fd);
    WriteLog(" after");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" before"), std::string::npos);
    EXPECT_NE(lines[1].find(" after"), std::string::npos);
}

}  // namespace
