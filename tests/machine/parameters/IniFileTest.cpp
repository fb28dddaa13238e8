/*
 * Reads and writes ini files through CIniFile and pins down the exact bytes, the merging of
 * repeated names, the errors and the limits on line length. ReadBytes puts given bytes on disk and
 * parses them, and WrittenBytes saves an object and returns what landed there, so a test can go
 * either way or round. The reader stops at a line of 2048 bytes, and the writer shortens its lines
 * to stay below that limit; the two must change together. Other tests cover failed writes, the
 * number formats and the line numbers kept for entries.
 */
#include "machine/parameters/IniFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

// Reads bytes written to a fresh file into a fresh CIniFile.
CIniFile ReadBytes(const std::string& bytes, const std::string& name = "read.ini") {
    // The returned object keeps this path, so a test can call ReadFile on it a second time. A
    // failed read is recorded as a test failure, but the object is still returned.
    const fs::path path = FileIn("ini", name);
    WriteFileBytes(path, bytes);
    CIniFile ini(path.c_str());
    EXPECT_TRUE(ini.ReadFile());
    return ini;
}

std::string WrittenBytes(CIniFile& ini, const std::string& name = "written.ini") {
    const fs::path path = FileIn("ini", name);
    // This changes the object for good: afterwards its path is the written file and no longer the
    // one it was read from.
    ini.SetPath(path.c_str());
    EXPECT_TRUE(ini.WriteFile()) << ini.error.GetString();
    return ReadFileBytes(path);
}

// One file text, the section and entry to look up in it, and the value expected there.
struct LineCase {
    const char* file;
    const char* keyname;
    const char* valuename;
    const char* value;
};

}  // namespace

TEST(IniFileRead, LinesBecomeSectionsAndEntries) {
    // A line splits at its first "=", so "formula=a=b" keeps "a=b" as its value. A line without
    // "=" is still stored, under an empty name and without its first byte, which is why ";comment"
    // reads as "comment" and "[abc", lacking its closing bracket, as "abc". Entries above the
    // first header belong to a section with an empty name.
    const LineCase cases[] = {
        {"[Axis1]\r\nm_dPulseStep=0.001\r\n", "Axis1", "m_dPulseStep", "0.001"},
        {"[Axis1]\nm_dPulseStep=0.001", "Axis1", "m_dPulseStep", "0.001"},  // LF only, no final line end
        {"[S]\r\nname = value\r\n", "S", "name ", " value"},                // nothing is trimmed
        {"[[S]]\r\na=1\r\n", "S", "a", "1"},
        {"[ S ]\r\na=1\r\n", " S ", "a", "1"},
        {"[S]\r\nabc\r\n", "S", "", "bc"},  // no "=": empty value name, the line without its first byte
        {"[S]\r\n[abc\r\n", "S", "", "abc"},
        {"[S]\r\n;comment\r\n", "S", "", "comment"},
        {"[S]\r\nformula=a=b\r\n", "S", "formula", "a=b"},
        {"[S]\r\nempty=\r\n", "S", "empty", ""},
        {"before=1\r\n[S]\r\n", "", "before", "1"},
        {"[]\r\na=1\r\n", "", "a", "1"},
        {"[S]\r\nname=\xE4\xB8\xAD\xE6\x96\x87\r\n", "S", "name", "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.file);
        CIniFile ini = ReadBytes(c.file);
        EXPECT_STREQ(ini.GetValue(c.keyname, c.valuename), c.value);
    }
}

TEST(IniFileRead, NamesAreExactAndMissingOnesSetTheError) {
    CIniFile ini = ReadBytes("[Cutter1]\r\nname = value\r\n");
    // A failed lookup returns an empty text, just as an entry with no value does. The error text
    // is what tells them apart, and it also says whether the section or the entry was missing.
    EXPECT_STREQ(ini.GetValue("cutter1", "name "), "");
    EXPECT_STREQ(ini.error, "Unable to locate specified key.");
    EXPECT_STREQ(ini.GetValue("Cutter1", "name"), "");
    EXPECT_STREQ(ini.error, "Unable to locate specified value.");
    EXPECT_EQ(ini.GetValueI("Cutter1", "name"), 0);
    EXPECT_EQ(ini.GetValueF("Missing", "name"), 0.0);
}

TEST(IniFileRead, RepeatedNamesMergeIntoTheFirstPlace) {
    // The second x overwrites the value but keeps the first one's place, and the second [A] adds w
    // to the first section. [Empty] leaves no trace, because a section comes into being with its
    // first entry; hence two keys and not three.
    CIniFile ini = ReadBytes("[A]\r\nx=1\r\ny=2\r\nx=3\r\n[B]\r\nz=4\r\n[A]\r\nw=5\r\n[Empty]\r\n");
    EXPECT_EQ(ini.NumKeys(), 2);
    EXPECT_EQ(ini.NumValues("A"), 3);
    EXPECT_STREQ(ini.GetValue("A", "x"), "3");
    EXPECT_EQ(WrittenBytes(ini), "[A]\r\nx=3\r\ny=2\r\nw=5\r\n\r\n[B]\r\nz=4\r\n\r\n");
}

TEST(IniFileRead, ReadingTwiceKeepsOneCopyOfEachEntry) {
    CIniFile ini = ReadBytes("[A]\r\nx=1\r\ny=2\r\n");
    // The second read runs over the entries of the first. As repeated names merge, nothing
    // doubles.
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.NumKeys(), 1);
    EXPECT_EQ(ini.NumValues("A"), 2);
}

TEST(IniFileRead, ALineOf2048BytesEndsTheReading) {
    // 2047 bytes without the line end is the longest line that is read. One byte more ends the
    // reading, although ReadFile still reports success, as the check in ReadBytes shows.
    const std::string longest(2047, 'v');
    CIniFile fits = ReadBytes("[A]\r\n" + longest + "\r\nlast=1\r\n", "fits.ini");
    EXPECT_STREQ(fits.GetValue("A", "last"), "1");

    const std::string tooLong(2048, 'v');
    CIniFile cut = ReadBytes("[A]\r\nfirst=1\r\n" + tooLong + "\r\nlast=1\r\n", "cut.ini");
    EXPECT_STREQ(cut.GetValue("A", "first"), "1");
    // The count of 1 shows that the long line was not stored in part either, and that "last" below
    // it is lost.
    EXPECT_EQ(cut.NumValues("A"), 1);
}

TEST(IniFileRead, GbkFilesAreDecoded) {
    // "中文" in GBK.
    CIniFile ini = ReadBytes("[S]\r\nname=\xD6\xD0\xCE\xC4\r\n");
    EXPECT_STREQ(ini.GetValue("S", "name"), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(IniFileRead, MissingOrUnopenableFiles) {
    CIniFile missing((ruviri::test::ProgramFolder() / "no-such.ini").c_str());
    EXPECT_FALSE(missing.ReadFile());
    // A missing file returns false without an error text, so a caller can treat it as "nothing
    // saved yet". A path that exists but cannot be opened, here a folder, sets one.
    EXPECT_STREQ(missing.error, "");

    const fs::path folder = FileIn("ini", "a-folder.ini");
    fs::create_directories(folder);
    CIniFile unopenable(folder.c_str());
    EXPECT_FALSE(unopenable.ReadFile());
    EXPECT_STREQ(unopenable.error, "Unable to open ini file.");
}

TEST(IniFileWrite, WritesSectionsInCreationOrderWithCrLf) {
    CIniFile ini;
    EXPECT_TRUE(ini.SetValueI("A", "x", 1));
    EXPECT_TRUE(ini.SetValueI("B", "y", 2));
    EXPECT_EQ(WrittenBytes(ini), "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n");
}

TEST(IniFileWrite, EntriesBeforeAnyHeaderGetAnEmptyHeader) {
    CIniFile ini = ReadBytes("abc\r\n[Empty]\r\n");
    // "abc" was stored without its first byte and under an empty name, so it comes out as "=bc"
    // below an empty header. The section without entries is not written.
    EXPECT_EQ(WrittenBytes(ini), "[]\r\n=bc\r\n\r\n");
}

TEST(IniFileWrite, NumbersUseTheCFormats) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1234.5678, "1.234568e+03"}, {0.0, "0.000000e+00"}, {0.1, "1.000000e-01"}, {-2.5, "-2.500000e+00"}};
    CIniFile ini;
    for (const Case& c : cases) {
        // Each round overwrites the same entry. Six decimals after the point are kept, so
        // 1234.5678 is stored as 1234.568.
        ini.SetValueF("S", "f", c.value);
        EXPECT_STREQ(ini.GetValue("S", "f"), c.text);
    }
    ini.SetValueI("S", "i", -5);
    EXPECT_STREQ(ini.GetValue("S", "i"), "-5");
}

TEST(IniFileWrite, LineBreaksInsideTextsAreDropped) {
    CIniFile ini;
    ini.SetValue("S", "path", "a\r\nb\nc");
    EXPECT_EQ(WrittenBytes(ini), "[S]\r\npath=abc\r\n\r\n");
}

TEST(IniFileWrite, AnOverLongValueLosesItsTailNotTheEntriesBelowIt) {
    // "中" is three bytes: 700 of them cannot end exactly at the reader's limit, so the cut must
    // step back to a character boundary.
    std::string wide;
    for (int i = 0; i < 700; ++i)
        wide += "\xE4\xB8\xAD";
    CIniFile ini;
    ini.SetValue("S", "name", wide.c_str());
    ini.SetValueI("S", "last", 1);
    ini.SetValueI("Marker", "ok", 7);
    const fs::path path = FileIn("ini", "overlong.ini");
    ini.SetPath(path.c_str());
    ASSERT_TRUE(ini.WriteFile());

    CIniFile back(path.c_str());
    // Without the cut the reader would stop at the long line, and "last" and the whole Marker
    // section would be lost.
    ASSERT_TRUE(back.ReadFile());
    const std::string name = back.GetValue("S", "name").str();
    // The 5 is the length of "name=". That leaves 2042 bytes for the value, so at most 680 whole
    // characters, or 2040 bytes, of the 2100 survive.
    EXPECT_LE(name.size() + 5, 2047u);
    EXPECT_EQ(name.size() % 3, 0u);
    EXPECT_EQ(name, wide.substr(0, name.size()));
    EXPECT_STREQ(back.GetValue("S", "last"), "1");
    EXPECT_STREQ(back.GetValue("Marker", "ok"), "7");
}

TEST(IniFileEdit, SetWithoutCreateAndDeletes) {
    CIniFile ini;
    // With create set to false neither the section nor the entry is made, so the object stays
    // empty. An entry that exists can still be changed this way.
    EXPECT_FALSE(ini.SetValue("A", "x", "1", false));
    EXPECT_EQ(ini.NumKeys(), 0);
    ASSERT_TRUE(ini.SetValue("A", "x", "1"));
    EXPECT_FALSE(ini.SetValue("A", "y", "2", false));
    EXPECT_TRUE(ini.SetValue("A", "x", "3", false));
    EXPECT_STREQ(ini.GetValue("A", "x"), "3");

    // -1 means that there is no such section, while 0 means an empty one.
    EXPECT_EQ(ini.NumValues("Missing"), -1);
    // -1 is also what a failed search returns, so such a result can be passed on without a check
    // in between.
    EXPECT_EQ(ini.FindValue(-1, "x"), -1);
    EXPECT_FALSE(ini.DeleteKey("Missing"));
    EXPECT_FALSE(ini.DeleteValue("A", "y"));
    EXPECT_TRUE(ini.DeleteValue("A", "x"));
    EXPECT_EQ(ini.NumValues("A"), 0);
    EXPECT_EQ(ini.NumKeys(), 1);  // an empty section stays until it is deleted
    EXPECT_TRUE(ini.DeleteKey("A"));
    EXPECT_EQ(ini.NumKeys(), 0);
    ini.SetValue("B", "z", "1");
    ini.Reset();
    EXPECT_EQ(ini.NumKeys(), 0);
}

TEST(IniFileWrite, AWriteThatFailsPartWayLeavesTheOldFile) {
    const fs::path path = ruviri::test::ProgramFolder() / "interrupted" / "VazovEduz.ini";
    WriteFileBytes(path, "[Old]\r\nkept=1\r\n\r\n");
    CIniFile ini(path.c_str());
    // 2000 entries take far more than the 1024 bytes allowed below, so the write must break off.
    for (int i = 0; i < 2000; ++i)
        ini.SetValueI("New", CString(std::to_string(i)), i);

    // Starts as true, so the false expected below can come from nowhere but WriteFile.
    bool written = true;
    WithFileSizeLimit(1024, [&] { written = ini.WriteFile(); });

    // The caller learns of it, with the file and the reason.
    EXPECT_FALSE(written);
    EXPECT_NE(ini.error.Find(path.c_str()), -1) << ini.error.GetString();
    EXPECT_NE(ini.error.Find("File too large"), -1) << ini.error.GetString();
    EXPECT_EQ(ReadFileBytes(path), "[Old]\r\nkept=1\r\n\r\n");
    // The folder may hold the old file and nothing else: a partly written helper file left there
    // would raise the count.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        ++files;
        EXPECT_EQ(entry.path(), path) << "left behind";
    }
    EXPECT_EQ(files, 1);
}

TEST(IniFileNumbers, DoNotFollowADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = setlocale(LC_NUMERIC, nullptr);
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "de_DE.utf8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    CIniFile ini;
    ini.SetValueF("S", "f", 2.5);
    ini.SetValue("S", "g", "1.25");
    const CString written = ini.GetValue("S", "f");
    const double read = ini.GetValueF("S", "g");
    // The results are taken into locals first, so the locale is back in place before anything is
    // checked. It applies to the whole process and would affect other tests.
    setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_STREQ(written, "2.500000e+00");
    EXPECT_EQ(read, 1.25);
}

TEST(IniFileRead, EntriesKnowTheirLinesAndStrayLinesAreListed) {
    const fs::path path = FileIn("ini", "lines.ini");
    WriteFileBytes(path, "[A]\r\nx=1\r\n\r\nnot an entry\r\n[B\r\ny=2\r\n[C]\r\nx=3\r\n");
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.LineOf("A", "x"), 2);
    EXPECT_EQ(ini.LineOf("A", "y"), 6);  // the broken header is no header
    EXPECT_EQ(ini.LineOf("C", "x"), 8);
    EXPECT_EQ(ini.LineOf("C", "none"), 0);
    EXPECT_EQ(ini.strayLines, (std::vector<int>{4, 5}));
    // Set in code: no line; deleting keeps the others' lines.
    ini.SetValue("A", "z", "9");
    EXPECT_EQ(ini.LineOf("A", "z"), 0);
    ASSERT_TRUE(ini.DeleteValue("A", "x"));
    EXPECT_EQ(ini.LineOf("A", "y"), 6);
}
