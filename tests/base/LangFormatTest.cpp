// Filling language texts: a text is used only with the placeholders of its built-in text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/LangBuiltin.h"
#include "base/LangDirectives.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::LangArg;

namespace {

TEST(LangFormat, FillsOnlyTextsWithTheDirectivesOfTheirReference) {
    struct Case {
        const char* text;
        const char* reference;
        // The braces in the cases build LangArg values from strings, whole numbers, floating-point
        // numbers and a character, so the rows also cover which kind of value each directive
        // takes.
        std::vector<LangArg> args;
        const char* expected;
        // True when the text itself was filled. False covers two outcomes: the reference filled in
        // its place, or the reference returned with its directives still in it.
        bool used;
    };
    // "%%" is no directive, so "%.2f mm, 100%%" matches the reference "%.2f mm" and prints one
    // percent sign. In the fourth row 1.25 lies exactly between 1.2 and 1.3, rounds to the even
    // digit and is padded to width 5, which gives "  1.2".
    const std::vector<Case> cases = {
        {"%s: %d", "%s: %d", {"AA", 3}, "AA: 3", true},
        {"%s\xEF\xBC\x9A%d \xE6\xAC\xA1",
         "%s: %d",
         {"AA", 3},
         "AA\xEF\xBC\x9A"
         "3 \xE6\xAC\xA1",
         true},
        {"%.2f mm, 100%%", "%.2f mm", {2.5}, "2.50 mm, 100%", true},
        {"%5.1f|%-4d|%03d|%x", "%5.1f|%-4d|%03d|%x", {1.25, 7, 7, 255}, "  1.2|7   |007|ff", true},
        {"%c%ld", "%c%ld", {'A', 12}, "A12", true},
        {"Smoothing (0-100)%", "Smoothing (0-100)%", {}, "Smoothing (0-100)%", true},
        // A value is inserted as it stands, whatever it holds.
        {"file %s", "file %s", {"%n%s%p"}, "file %n%s%p", true},
        // Other directives than the reference: the reference is used.
        {"%p %s", "file %s", {"a"}, "file a", false},
        {"%s%s%s%s", "%s: %d", {"AA", 3}, "AA: 3", false},
        {"%n%s: %d", "%s: %d", {"AA", 3}, "AA: 3", false},
        {"%d: %s", "%s: %d", {"AA", 3}, "AA: 3", false},
        {"%.3f", "%.2f", {1.0}, "1.00", false},
        {"%s", "%s: %d", {"AA", 3}, "AA: 3", false},
        {"%2$s %1$s", "%s %s", {"a", "b"}, "a b", false},
        // The same directives as the reference, but ones that are never filled.
        {"%*d", "%*d", {3, 4}, "%*d", false},
        {"%p", "%p", {1}, "%p", false},
        {"%n", "%n", {1}, "%n", false},
        {"%1$s", "%1$s", {"a"}, "%1$s", false},
        {"%1000d", "%1000d", {1}, "%1000d", false},
        // Values that do not fit the directives: the reference as it stands.
        {"line %d", "line %d", {"x"}, "line %d", false},
        {"file %s", "file %s", {1}, "file %s", false},
        {"%s %s", "%s %s", {"a"}, "%s %s", false},
        {"%s", "%s", {"a", "b"}, "%s", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool used = !c.used;
        const CString filled = ruviri::FillLangText(c.text, c.reference, c.args, &used);
        EXPECT_STREQ(filled.GetString(), c.expected) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST(LangFormat, NumbersFollowTheCLocaleAndLongValuesAreWhole) {
    const std::string longText(5000, 'x');
    EXPECT_EQ(std::string(ruviri::FillLangText("%s.", "%s.", {longText}).GetString()), longText + ".");
    const CString huge = ruviri::FillLangText("%f", "%f", {1e300});
    // 1e300 has 301 digits before the point; with the point and six decimals that makes 308
    // characters. A fixed buffer would cut this or the 5000-character text above.
    EXPECT_EQ(huge.GetLength(), 308);
    EXPECT_EQ(huge.Right(7), CString(".000000"));
}

// A directive is listed as it is spelled, in text order. In "100% sure" the space counts as a
// printf flag, so "% s" is found, while "%1 and" reaches no conversion letter and gives nothing.
TEST(LangFormat, DirectivesAreReadAsPrintfReadsThem) {
    struct Case {
        const char* text;
        std::vector<std::string> directives;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"plain", {}, true},
        {"100%% of %s", {"%s"}, true},
        {"(0-100)%", {}, true},
        {"%-8.3f and %+d", {"%-8.3f", "%+d"}, true},
        {"100% sure", {"% s"}, true},
        {"%lld %zu", {"%lld", "%zu"}, true},
        {"%n %p %*d %.*f %3$s", {"%n", "%p", "%*d", "%.*f", "%3$s"}, false},
        {"between %1 and %2.", {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ruviri::FormatDirectives(c.text), c.directives) << c.text;
        EXPECT_EQ(ruviri::LangDirectivesAccepted(c.text), c.accepted) << c.text;
    }
}

class LangFormatTable : public ::testing::Test {
protected:
    // The tests look for a single log line or none, so lines left by an earlier test must go
    // first.
    void SetUp() override { fs::remove(ruviri::LogFilePath()); }
    // The table is global; without this the replaced texts would reach the next test.
    void TearDown() override { g_LangTable.Clear(); }
    // A log that was never created reads as empty, so a test can compare with "" to show that
    // nothing was logged.
    static std::string Log() {
        return fs::exists(ruviri::LogFilePath()) ? ruviri::test::ReadFileBytes(ruviri::LogFilePath()) : "";
    }
    // A table of the built-in texts with text id replaced.
    static void LoadWith(int id, const char* text) {
        // The table keeps its full length, so the other ids still give their own texts.
        std::vector<CString> texts;
        for (int i = 0; i < ruviri::kBuiltinEnglishTextCount; ++i)
            texts.emplace_back(i == id ? text : ruviri::kBuiltinEnglishTexts[i]);
        g_LangTable.SetTexts(std::move(texts));
    }
};

TEST_F(LangFormatTable, CraftedTextGivesTheBuiltInTextAndOneLogLine) {
    constexpr int kNotImportedCount = 1702;  // "%s: %d"
    // The test relies on this id holding these two directives; if the built-in list is renumbered,
    // it stops here and not with a misleading failure below.
    ASSERT_STREQ(ruviri::kBuiltinEnglishTexts[kNotImportedCount], "%s: %d");
    LoadWith(kNotImportedCount, "%p%s%s%s%s%n");
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(ruviri::FormatLangText(kNotImportedCount, "AA", 3).GetString(), "AA: 3");
    const std::string log = Log();
    const size_t first = log.find("language text 1702 \"%p%s%s%s%s%n\"");
    ASSERT_NE(first, std::string::npos) << log;
    // This search leaves out the quoted text and starts just past the first hit, so a second line
    // about the same id is found however it goes on.
    EXPECT_EQ(log.find("language text 1702", first + 1), std::string::npos) << "logged once";

    // A translated text with the same placeholders is used.
    LoadWith(kNotImportedCount, "%s = %d");
    EXPECT_STREQ(ruviri::FormatLangText(kNotImportedCount, "AA", 3).GetString(), "AA = 3");
}

TEST_F(LangFormatTable, EmptyTableGivesTheBuiltInText) {
    g_LangTable.Clear();
    EXPECT_STREQ(ruviri::FormatLangText(1700, "a.plt", "why").GetString(),
                 "The file a.plt was not imported: why");
    // An empty table is no faulty text: the built-in one is filled without a log line.
    EXPECT_EQ(Log(), "");
}

}  // namespace
