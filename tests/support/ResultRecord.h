#pragma once
// A result written as lines of words and numbers, compared with one kept under tests/ from an
// earlier run: words must agree exactly, numbers within 1e-9 (relative beyond 1). Running a test
// with RUVIRI_RECORD_RESULTS=1 writes the kept file anew instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace ruviri::test {

// Collects one record: numbers in full precision, so a kept file holds exactly what was made.
class ResultRecord {
public:
    ResultRecord& Word(const std::string& word) {
        m_text << word << ' ';
        return *this;
    }
    ResultRecord& Number(double value) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        m_text << buffer << ' ';
        return *this;
    }
    ResultRecord& EndLine() {
        m_text << '\n';
        return *this;
    }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

inline std::vector<std::vector<std::string>> SplitRecord(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;)
            row.push_back(word);
        lines.push_back(std::move(row));
    }
    return lines;
}

inline bool IsNumber(const std::string& word, double& value) {
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end != word.c_str() && *end == '\0';
}

// Compares the record with the kept file tests/<relative>, or writes that file when recording.
inline void ExpectSameAsKept(const ResultRecord& record, const std::string& relative) {
    const std::filesystem::path kept = FixturePath(relative);
    if (const char* recording = std::getenv("RUVIRI_RECORD_RESULTS"); recording && *recording == '1') {
        std::filesystem::create_directories(kept.parent_path());
        WriteFileBytes(kept, record.Text());
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(kept)) << kept;
    const auto expected = SplitRecord(ReadFileBytes(kept));
    const auto actual = SplitRecord(record.Text());
    // A conversion that changed usually changes the line count too: the first lines that differ
    // are shown as well, not only the counts.
    EXPECT_EQ(actual.size(), expected.size()) << "lines of " << relative;
    int differences = 0;
    for (size_t line = 0; line < std::min(expected.size(), actual.size()) && differences < 10; ++line) {
        const auto& want = expected[line];
        const auto& got = actual[line];
        bool same = want.size() == got.size();
        for (size_t w = 0; same && w < want.size(); ++w) {
            double a = 0.0;
            double b = 0.0;
            if (IsNumber(want[w], a) && IsNumber(got[w], b))
                same = (std::isnan(a) && std::isnan(b)) ||
                       std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
            else
                same = want[w] == got[w];
        }
        if (!same) {
            ++differences;
            std::string wantLine;
            std::string gotLine;
            for (const auto& w : want)
                wantLine += w + " ";
            for (const auto& g : got)
                gotLine += g + " ";
            ADD_FAILURE() << relative << " line " << line + 1 << "\n kept: " << wantLine
                          << "\n made: " << gotLine;
        }
    }
}

}  // namespace ruviri::test
