// The shipped language files: generated from the source table, numbered line for line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LangBuiltin.h"
#include "base/LangDirectives.h"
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

}  // namespace
