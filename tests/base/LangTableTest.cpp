/*
 * Checks how language texts get from files into a table and out again by index, and how the
 * language files are made from a workbook. The first tests load files into tables of their own,
 * one of them while other threads read. The start-up tests load the global table from a rebuilt
 * Lang folder, where the second-language file falls back to the English one and that to the
 * built-in texts. The workbook tests extend the same fixture and compare the two files byte for
 * byte. Message boxes are recorded, not shown, so their number and wording can be checked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/LangBuiltin.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

fs::path Folder() {
    return ruviri::test::ProgramFolder();
}

// Records every message box and answers OK.
class MessageRecorder {
public:
    // The handler captures this object, so the recorder must stay where it is until its destructor
    // has put the previous handler back. Recorders can be nested, because the inner one is
    // destroyed first and hands over to the outer one.
    MessageRecorder() {
        m_previous = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            // Building a std::string from a null pointer is undefined, so a null text is recorded
            // as an empty one.
            m_texts.emplace_back(text ? text : "");
            return IDOK;
        });
    }
    ~MessageRecorder() { ruviri::SetMessageBoxHandler(m_previous); }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
    ruviri::MessageBoxHandler m_previous;
};

// Reads the whole table through the public lookup, so a test can compare count, order and content
// in one step.
std::vector<std::string> TableTexts(const CLangTable& table) {
    std::vector<std::string> texts;
    for (int i = 0; i < table.GetCount(); ++i)
        texts.emplace_back(GetLangText(table, i).GetString());
    return texts;
}

TEST(LangTable, LoadsOneTextPerLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> texts;
    };
    // A line end closes a text and does not open another: "A\n\nC\n" and "A\n\nC" both give three
    // texts, "\n" gives one empty text and an empty file gives none. In the last row 0xC4 cannot
    // follow 0xCE in UTF-8, so the bytes are taken as GBK and stored as UTF-8.
    const std::vector<Case> cases = {
        {"A, empty, C", "A\n\nC\n", {"A", "", "C"}},
        {"no final line end", "A\n\nC", {"A", "", "C"}},
        {"CR LF line ends", "A\r\n\r\nC\r\n", {"A", "", "C"}},
        {"format strings kept", "%d of %s\n%.2f mm\n", {"%d of %s", "%.2f mm"}},
        {"empty file", "", {}},
        {"one empty line", "\n", {""}},
        {"UTF-8 kept", "\xE6\x96\x87\xE4\xBB\xB6\n", {"\xE6\x96\x87\xE4\xBB\xB6"}},
        {"GBK read as GBK", "\xCE\xC4\xBC\xFE\n", {"\xE6\x96\x87\xE4\xBB\xB6"}},  // "文件"
    };
    const fs::path path = Folder() / "lang-case.txt";
    for (const Case& c : cases) {
        WriteFileBytes(path, c.bytes);
        CLangTable table;
        ASSERT_TRUE(LoadLangFile(table, path.c_str())) << c.name;
        EXPECT_EQ(TableTexts(table), c.texts) << c.name;
    }
}

// The lookup result alone does not tell an empty line from an index outside the table; both read
// as "". With three texts, 3 is the first index past the end.
TEST(LangTable, LookupOutsideTheTableIsEmpty) {
    const fs::path path = Folder() / "lang-abc.txt";
    WriteFileBytes(path, "A\n\nC\n");
    CLangTable table;
    ASSERT_TRUE(LoadLangFile(table, path.c_str()));
    EXPECT_STREQ(GetLangText(table, 0), "A");
    EXPECT_STREQ(GetLangText(table, 1), "");
    EXPECT_STREQ(GetLangText(table, 2), "C");
    for (const int id : {-1, 3, 1000000, -1000000})
        EXPECT_STREQ(GetLangText(table, id), "") << id;
}

// The table is filled again before each step, so a count of 0 shows that this very step emptied
// it.
TEST(LangTable, EmptyPathAndMissingFileEmptyTheTable) {
    const fs::path path = Folder() / "lang-two.txt";
    WriteFileBytes(path, "one\ntwo\n");
    CLangTable table;

    ASSERT_TRUE(LoadLangFile(table, path.c_str()));
    EXPECT_FALSE(LoadLangFile(table, ""));
    EXPECT_EQ(table.GetCount(), 0);

    ASSERT_TRUE(LoadLangFile(table, path.c_str()));
    // A missing file still counts as a handled load and returns true, unlike the empty path above;
    // in both cases the old texts are gone.
    EXPECT_TRUE(LoadLangFile(table, (Folder() / "no-such-file.txt").c_str()));
    EXPECT_EQ(table.GetCount(), 0);

    ASSERT_TRUE(LoadLangFile(table, path.c_str()));
    ClearLangTable(table);
    EXPECT_EQ(table.GetCount(), 0);
}

// Four threads look up texts while this one switches the table between two files. A lookup has to
// give the text of one file or the other, never an empty or mixed one.
TEST(LangTable, LookupsDuringReloadsSeeOneFileOrTheOther) {
    constexpr int kTexts = 64;
    std::string english, other;
    // Line i carries its own number, as in "en-5" and "zh-5", so a reader can tell from the text
    // alone whether it came from the right index.
    for (int i = 0; i < kTexts; ++i) {
        english += "en-" + std::to_string(i) + "\n";
        other += "zh-" + std::to_string(i) + "\n";
    }
    const fs::path englishPath = Folder() / "storm-en.txt";
    const fs::path otherPath = Folder() / "storm-zh.txt";
    WriteFileBytes(englishPath, english);
    WriteFileBytes(otherPath, other);

    CLangTable table;
    ASSERT_TRUE(LoadLangFile(table, englishPath.c_str()));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            // Each reader starts from another id, so the threads do not all begin on the same
            // text.
            unsigned id = static_cast<unsigned>(t);
            while (!stop.load()) {
                // A pseudo-random step: unsigned arithmetic may wrap, and the remainder keeps the
                // id between 0 and 63, inside both files.
                id = (id * 1103515245u + 12345u) % kTexts;
                const std::string text = GetLangText(table, static_cast<int>(id)).GetString();
                const std::string suffix = "-" + std::to_string(id);
                // An empty text counts as wrong too, so a load that emptied the shared table
                // before filling it would be caught.
                if (text != "en" + suffix && text != "zh" + suffix)
                    ++wrong;
                ++reads;
            }
        });
    }
    // On a loaded machine the readers may not have started yet: the storm only counts once they read.
    while (reads.load() < 4)
        std::this_thread::yield();
    // The table starts with the English file and even passes load the other one, so each of the
    // 100 loads really changes the texts.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(LoadLangFile(table, (i % 2 == 0 ? otherPath : englishPath).c_str()));
    // The readers loop until this is set, so it has to come before the joins.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

// The start-up and language-switch load with its fallbacks.
class LanguageStartup : public ::testing::Test {
protected:
    // Builds the folder from nothing, so files changed or removed by an earlier test do not
    // matter. One test calls it again for each of its cases. Both files hold just two texts, far
    // fewer than a full table needs.
    void SetUp() override {
        fs::remove_all(Folder() / "Lang");
        fs::create_directories(Folder() / "Lang");
        WriteFileBytes(EnglishPath(), "File\nOpen\n");
        WriteFileBytes(OtherPath(), "\xE6\x96\x87\xE4\xBB\xB6\n\xE6\x89\x93\xE5\xBC\x80\n");
        // Log searches in the tests must find only lines written after this point.
        fs::remove(ruviri::LogFilePath());
    }
    static fs::path EnglishPath() { return Folder() / "Lang" / "ENGLISH.txt"; }
    static fs::path OtherPath() { return Folder() / "Lang" / "OTHER.txt"; }
    static std::string Log() {
        return fs::exists(ruviri::LogFilePath()) ? ReadFileBytes(ruviri::LogFilePath()) : "";
    }
    // As a member it is in place before SetUp runs and stays until the test object goes.
    MessageRecorder messages;
};

// Only setting 2 selects the second language; 1 and the values outside the known range give the
// English path.
TEST_F(LanguageStartup, PathsFollowTheSetting) {
    EXPECT_EQ(ruviri::LangFilePath(2), OtherPath().string());
    for (const int setting : {1, 0, 3, -1})
        EXPECT_EQ(ruviri::LangFilePath(setting), EnglishPath().string()) << setting;
    EXPECT_EQ(ruviri::LangWorkbookPath(), (Folder() / "Lang" / "KRVesource.xls").string());
}

// The texts are read once through the table object and once through the free function, which must
// look at the same global table.
TEST_F(LanguageStartup, SettingTwoTakesTheSecondLanguage) {
    EXPECT_EQ(ruviri::LoadLanguageTexts(2), ruviri::LangSource::SettingFile);
    EXPECT_STREQ(g_LangTable.GetLangText(0), "\xE6\x96\x87\xE4\xBB\xB6");
    EXPECT_STREQ(GetLangText(1), "\xE6\x89\x93\xE5\xBC\x80");
    EXPECT_TRUE(messages.Texts().empty());
}

// The file supplies texts 0 and 1, and from index 2 on the built-in texts fill the table to its
// full count. This is reported in the log only, without a message box.
TEST_F(LanguageStartup, ShortFileIsFilledFromTheBuiltInTexts) {
    ASSERT_GT(ruviri::kBuiltinEnglishTextCount, 2);
    EXPECT_EQ(ruviri::LoadLanguageTexts(1), ruviri::LangSource::SettingFile);
    EXPECT_EQ(g_LangTable.GetCount(), ruviri::kBuiltinEnglishTextCount);
    EXPECT_STREQ(g_LangTable.GetLangText(1), "Open");
    EXPECT_STREQ(g_LangTable.GetLangText(2), ruviri::kBuiltinEnglishTexts[2]);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_NE(Log().find("ENGLISH.txt"), std::string::npos);
}

TEST_F(LanguageStartup, UnusableSecondLanguageFileFallsBackToEnglish) {
    struct Case {
        const char* name;
        // When true the file is deleted and the bytes below are not used.
        bool remove;
        std::string bytes;
    };
    // The length 10 is given because a string built from the literal alone would end at the first
    // NUL, after "F".
    const std::vector<Case> cases = {
        {"missing", true, ""},
        {"empty", false, ""},
        {"holding NUL bytes", false, std::string("F\0i\0l\0e\0\n\0", 10)},
    };
    for (const Case& c : cases) {
        // Puts both files back and removes the log, so the log line found below belongs to this
        // case.
        SetUp();
        // Takes over from the fixture's recorder for this pass, so the expected count of one is
        // per case.
        MessageRecorder recorder;
        if (c.remove)
            fs::remove(OtherPath());
        else
            WriteFileBytes(OtherPath(), c.bytes);
        EXPECT_EQ(ruviri::LoadLanguageTexts(2), ruviri::LangSource::EnglishFile) << c.name;
        // "File" is the first line of the English file written by SetUp.
        EXPECT_STREQ(g_LangTable.GetLangText(0), "File") << c.name;
        ASSERT_EQ(recorder.Texts().size(), 1u) << c.name;
        EXPECT_NE(recorder.Texts()[0].find(OtherPath().string()), std::string::npos) << c.name;
        EXPECT_NE(Log().find(OtherPath().string()), std::string::npos) << c.name;
    }
}

// Two files fail here, yet the user sees one message. The log must name the English path as well,
// the last file tried before the built-in texts.
TEST_F(LanguageStartup, NoFileAtAllRunsOnTheBuiltInTexts) {
    fs::remove(OtherPath());
    fs::remove(EnglishPath());
    EXPECT_EQ(ruviri::LoadLanguageTexts(2), ruviri::LangSource::BuiltIn);
    EXPECT_EQ(g_LangTable.GetCount(), ruviri::kBuiltinEnglishTextCount);
    EXPECT_STREQ(g_LangTable.GetLangText(2), "File(&F)");
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(Log().find(EnglishPath().string()), std::string::npos);

    // English wanted and missing: one message, then the built-in texts.
    MessageRecorder again;
    EXPECT_EQ(ruviri::LoadLanguageTexts(1), ruviri::LangSource::BuiltIn);
    EXPECT_EQ(again.Texts().size(), 1u);
}

// The workbook conversion, on small workbooks made for these cases.
class LangWorkbook : public LanguageStartup {
protected:
    // The path is a temporary, so its characters are copied into the returned CString before it is
    // destroyed.
    static CString Fixture(const char* name) {
        return ruviri::test::FixturePath(std::string("base/data/") + name).c_str();
    }
};

// Each column ends at its own first empty cell, but an empty cell in column 1 ends both. So a row
// 4 without a second text still gives "D" to the English file, while the other stops after "c".
TEST_F(LangWorkbook, RowsUpToTheFirstEmptyCellBecomeTheFiles) {
    struct Case {
        const char* workbook;
        std::string english;
        std::string other;
    };
    const std::vector<Case> cases = {
        // Row 4 empty in column 1: both files end after row 3.
        {"lang-row4-empty.xls", "A\nB\nC\n", "a\nb\nc\n"},
        // Row 4 without a second-language text: English has one line more.
        {"lang-row4-no-second.xls", "A\nB\nC\nD\n", "a\nb\nc\n"},
        // Numbers and dates read as text; a long old file does not survive a short workbook.
        {"lang-cells.xls", "%d items\n42\n2.5\n2024-03-05\n", "%d \xE9\xA1\xB9\n7\n0.125\n2024-03-05\n"},
    };
    for (const Case& c : cases) {
        MessageRecorder recorder;
        // Six old lines are more than any workbook here yields, so a file that was overwritten
        // without being cut would show leftovers.
        WriteFileBytes(EnglishPath(), "old 1\nold 2\nold 3\nold 4\nold 5\nold 6\n");
        EXPECT_TRUE(ConvertLangWorkbook(Fixture(c.workbook))) << c.workbook;
        EXPECT_EQ(ReadFileBytes(EnglishPath()), c.english) << c.workbook;
        EXPECT_EQ(ReadFileBytes(OtherPath()), c.other) << c.workbook;
        // Success is also announced, by exactly one message box.
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"done"}) << c.workbook;
    }
}

// The return value does not tell success from failure: a workbook that cannot be read also gives
// true. The message with the path is the sign, and both files must keep their bytes.
TEST_F(LangWorkbook, MissingWorkbookChangesNeitherFile) {
    const std::string english = ReadFileBytes(EnglishPath());
    const std::string other = ReadFileBytes(OtherPath());
    const std::string missing = (Folder() / "Lang" / "KRVesource.xls").string();
    EXPECT_TRUE(ConvertLangWorkbook(missing.c_str()));
    EXPECT_EQ(ReadFileBytes(EnglishPath()), english);
    EXPECT_EQ(ReadFileBytes(OtherPath()), other);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find(missing), std::string::npos);

    // Not a workbook at all: the same.
    WriteFileBytes(missing, "not a workbook");
    EXPECT_TRUE(ConvertLangWorkbook(missing.c_str()));
    EXPECT_EQ(ReadFileBytes(EnglishPath()), english);
    EXPECT_EQ(ReadFileBytes(OtherPath()), other);
}

TEST_F(LangWorkbook, AWorkbookThatCrashesTheLibraryBecomesAMessage) {
    // One damaged byte that makes FreeXL 1.0.6 fail with a segmentation fault inside freexl_open.
    const std::string damaged =
        ruviri::test::FixturePath("platform/excel/data/damaged-crashes-freexl.xls").string();
    // Both files are read beforehand, because a conversion that fails halfway must not leave
    // either of them emptied or shortened.
    const std::string english = ReadFileBytes(EnglishPath());
    const std::string other = ReadFileBytes(OtherPath());
    EXPECT_TRUE(ConvertLangWorkbook(damaged.c_str()));
    EXPECT_EQ(ReadFileBytes(EnglishPath()), english);
    EXPECT_EQ(ReadFileBytes(OtherPath()), other);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find(damaged), std::string::npos) << messages.Texts()[0];
    EXPECT_NE(messages.Texts()[0].find("The workbook reader stopped on this damaged workbook"),
              std::string::npos)
        << messages.Texts()[0];

    // The program runs on and converts the next workbook.
    EXPECT_TRUE(ConvertLangWorkbook(Fixture("lang-row4-empty.xls")));
    EXPECT_EQ(ReadFileBytes(EnglishPath()), "A\nB\nC\n");
}

// The empty path is the one case here that returns false, and it shows no message.
TEST_F(LangWorkbook, EmptyPathWritesNothing) {
    const std::string english = ReadFileBytes(EnglishPath());
    EXPECT_FALSE(ConvertLangWorkbook(""));
    EXPECT_EQ(ReadFileBytes(EnglishPath()), english);
    EXPECT_TRUE(messages.Texts().empty());
}

// Joins the two halves: what the conversion writes, one line per row, the loader reads back as the
// same four texts.
TEST_F(LangWorkbook, ConvertedFilesLoadBack) {
    ASSERT_TRUE(ConvertLangWorkbook(Fixture("lang-row4-no-second.xls")));
    CLangTable table;
    ASSERT_TRUE(LoadLangFile(table, EnglishPath().c_str()));
    EXPECT_EQ(TableTexts(table), (std::vector<std::string>{"A", "B", "C", "D"}));
}

}  // namespace
