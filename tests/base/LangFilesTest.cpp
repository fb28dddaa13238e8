// The shipped language files: generated from the source table, numbered line for line.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/LangBuiltin.h"
#include "base/LangDirectives.h"
#include "base/LangFormat.h"
#include "platform/excel/ExcelOperation.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class ShippedLanguageFiles : public ::testing::Test {
protected:
    std::vector<std::string> english = Lines(ruviri::test::ReadFileBytes(RUVIRI_LANG_DIR "/ENGLISH.txt"));
    std::vector<std::string> other = Lines(ruviri::test::ReadFileBytes(RUVIRI_LANG_DIR "/OTHER.txt"));
};

TEST_F(ShippedLanguageFiles, BothFilesMatchLineForLine) {
    ASSERT_GT(english.size(), 1600u);
    ASSERT_EQ(english.size(), other.size());
    for (size_t i = 0; i < english.size(); ++i) {
        EXPECT_FALSE(english[i].empty()) << "English line " << i;
        EXPECT_FALSE(other[i].empty()) << "second-language line " << i;
        EXPECT_EQ(ruviri::FormatDirectives(english[i]), ruviri::FormatDirectives(other[i])) << "line " << i;
    }
}

// A text is filled only when it holds the placeholders of its built-in English text, so every shipped
// text must hold them, and every placeholder of a built-in text must be one that is filled.
TEST_F(ShippedLanguageFiles, EveryTextHoldsThePlaceholdersOfItsBuiltInText) {
    ASSERT_EQ(english.size(), static_cast<size_t>(ruviri::kBuiltinEnglishTextCount));
    for (size_t i = 0; i < english.size(); ++i) {
        const std::vector<std::string> builtIn = ruviri::FormatDirectives(ruviri::kBuiltinEnglishTexts[i]);
        EXPECT_EQ(ruviri::FormatDirectives(english[i]), builtIn) << "English line " << i;
        EXPECT_EQ(ruviri::FormatDirectives(other[i]), builtIn) << "second-language line " << i;
        EXPECT_TRUE(ruviri::LangDirectivesAccepted(ruviri::kBuiltinEnglishTexts[i])) << "line " << i;
    }
}

TEST_F(ShippedLanguageFiles, QuotedTextsStandAtTheirNumbers) {
    struct Quote {
        size_t number;
        const char* english;
        const char* other;  // nullptr where only the English text is fixed
    };
    const std::vector<Quote> quotes = {
        {2, "File(&F)", nullptr},
        {3, "Parameter(&P)", nullptr},
        {4, "Graphic", nullptr},
        {5, "Tool", nullptr},
        {6, "Help(&H)", nullptr},
        {9, "Import(&I)", nullptr},
        {13, "Restore", nullptr},
        {19, "Projector", nullptr},
        {61, "Set stop pt(&T)", nullptr},
        {73, "Cancel", "\xE5\x8F\x96\xE6\xB6\x88"},                   // 取消
        {74, "End", "\xE7\xBB\x93\xE6\x9D\x9F"},                      // 结束
        {75, "Close", "\xE5\xB0\x81\xE9\x97\xAD"},                    // 封闭
        {891, "Draw curve", "\xE7\x94\xBB\xE6\x9B\xB2\xE7\xBA\xBF"},  // 画曲线
        {1408, "Flat", nullptr},
        {7, "New", "\xE6\x96\xB0\xE5\xBB\xBA"},  // 新建
        {278, "order", nullptr},
        {1227, "First cut out", nullptr},
        {1553, "ReverseFeed", nullptr},
        {1592, "Level 1", "\xE7\xAC\xAC\xE4\xB8\x80\xE6\xA1\xA3"},                             // 第一档
        {1596, "Level 5", "\xE7\xAC\xAC\xE4\xBA\x94\xE6\xA1\xA3"},                             // 第五档
        {952, "Y eccentricity test", "\x59\xE5\x81\x8F\xE5\xBF\x83\xE8\xB0\x83\xE8\xAF\x95"},  // Y偏心调试
        {1413, "Add tool...", "\xE6\xB7\xBB\xE5\x8A\xA0\xE5\x88\x80\xE5\x85\xB7\x2E\x2E\x2E"},  // 添加刀具...
        {1218, "Lower-left corner",
         "\xE5\xB7\xA6\xE4\xB8\x8B\xE8\xA7\x92\xE4\xBD\x8D\xE7\xBD\xAE"},  // 左下角位置
    };
    for (const Quote& quote : quotes) {
        ASSERT_LT(quote.number, english.size());
        EXPECT_EQ(english[quote.number], quote.english) << quote.number;
        if (quote.other) {
            EXPECT_EQ(other[quote.number], quote.other) << quote.number;
        }
    }
}

TEST_F(ShippedLanguageFiles, BuiltInTextsAreTheEnglishFile) {
    ASSERT_EQ(static_cast<size_t>(ruviri::kBuiltinEnglishTextCount), english.size());
    for (size_t i = 0; i < english.size(); ++i)
        EXPECT_EQ(ruviri::kBuiltinEnglishTexts[i], english[i]) << i;
}

// The shipped workbook regenerates the same files (tests/base/data/make-workbooks.sh remakes it).
TEST_F(ShippedLanguageFiles, WorkbookHoldsTheSameTexts) {
    CExcelOperation excel;
    excel.OpenXls(RUVIRI_SOURCE_DIR "/data/Lang/KRVesource.xls");
    for (size_t i = 0; i < english.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        ASSERT_EQ(excel.GetCellValue(1, row, 1).ToText(), english[i]) << "row " << row;
        ASSERT_EQ(excel.GetCellValue(1, row, 2).ToText(), other[i]) << "row " << row;
    }
    EXPECT_TRUE(excel.GetCellValue(1, static_cast<int>(english.size()) + 1, 1).IsEmpty());
}

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

size_t SkipSpaces(const std::string& text, size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0)
        ++at;
    return at;
}

// The decimal number at text[at] (after spaces), or -1; at moves past it.
int ReadNumber(const std::string& text, size_t& at) {
    at = SkipSpaces(text, at);
    const size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0)
        ++at;
    return at > start && at - start < 6 ? std::stoi(text.substr(start, at - start)) : -1;
}

// The number assigned to the identifier at text[at] ("name = 12"), or -1.
int AssignedNumber(const std::string& text, size_t at) {
    at = SkipSpaces(text, at);
    if (at >= text.size() || text[at] != '=' || (at + 1 < text.size() && text[at + 1] == '='))
        return -1;
    ++at;
    return ReadNumber(text, at);
}

// The text numbers that the program's code asks for, gathered from its sources: literal
// GetLangText(n) calls, constants named k...Text = n (with a k...Count = m beside it: n to n + m - 1),
// and the numbers at the end of the entries of tables whose records have a langLine field.
std::map<int, std::string> TextNumbersUsedByTheCode() {
    std::map<int, std::string> used;
    ruviri::test::ForEachProgramSource([&used](const std::filesystem::path& file, const std::string& where) {
        const std::string source = ruviri::test::ReadFileBytes(file);
        const std::string call = "GetLangText(";
        for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
            size_t end = at + call.size();
            const int number = ReadNumber(source, end);
            end = SkipSpaces(source, end);
            if (number >= 0 && end < source.size() && source[end] == ')')
                used.emplace(number, where);
        }
        for (size_t at = source.find("Text"); at != std::string::npos; at = source.find("Text", at + 1)) {
            const size_t afterName = at + 4;
            if (afterName < source.size() && IsIdentifierChar(source[afterName]))
                continue;
            size_t begin = at;
            while (begin > 0 && IsIdentifierChar(source[begin - 1]))
                --begin;
            const int first = AssignedNumber(source, afterName);
            if (source[begin] != 'k' || first < 0)
                continue;
            const std::string countName = source.substr(begin, at - begin) + "Count";
            int count = 1;
            for (size_t c = source.find(countName); c != std::string::npos;
                 c = source.find(countName, c + 1)) {
                if ((c == 0 || !IsIdentifierChar(source[c - 1])) &&
                    AssignedNumber(source, c + countName.size()) > 0) {
                    count = AssignedNumber(source, c + countName.size());
                    break;
                }
            }
            for (int n = first; n < first + count; ++n)
                used.emplace(n, where);
        }
        if (source.find("int langLine") == std::string::npos)
            return;
        // Entries such as {0, ID, "text", 891},  // comment
        std::istringstream lines(source);
        std::string line;
        while (std::getline(lines, line)) {
            line = line.substr(0, line.find("//"));
            while (!line.empty() &&
                   (std::isspace(static_cast<unsigned char>(line.back())) != 0 || line.back() == ','))
                line.pop_back();
            if (line.empty() || line.back() != '}')
                continue;
            line.pop_back();
            const size_t comma = line.rfind(',');
            if (comma == std::string::npos)
                continue;
            size_t at = comma + 1;
            const int number = ReadNumber(line, at);
            if (number >= 0 && SkipSpaces(line, at) == line.size())
                used.emplace(number, where);
        }
    });
    return used;
}

TEST_F(ShippedLanguageFiles, EveryTextTheCodeAsksForIsARealTextInBothLanguages) {
    const std::map<int, std::string> used = TextNumbersUsedByTheCode();
    // The gathering itself must work: a few numbers the code is known to ask for.
    for (int known : {7, 420, 652, 712, 891, 1280, 1408, 1411}) {
        EXPECT_EQ(used.count(known), 1u) << "text " << known << " was not found in the sources";
    }
    for (const auto& [number, where] : used) {
        SCOPED_TRACE("text " + std::to_string(number) + ", asked for in " + where);
        ASSERT_LT(static_cast<size_t>(number), english.size());
        ASSERT_LT(static_cast<size_t>(number), other.size());
        // A number missing from the source table stands as "-" in both files.
        EXPECT_NE(english[number], "-");
        EXPECT_NE(other[number], "-");
        EXPECT_FALSE(english[number].empty());
        EXPECT_FALSE(other[number].empty());
    }
}

}  // namespace
