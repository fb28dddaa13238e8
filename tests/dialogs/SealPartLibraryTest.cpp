// The seal part library files without a window: the three readers (one table of small files), the
// user library writer and its round trip, and the notes a damaged or missing file gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "dialogs/SealPartLibrary.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each line gets the ending, the last one included. Tests that need a file without a final line
// break append its last line as a plain string.
std::string Lines(std::initializer_list<std::string> lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// The nine lines of an entry with D1 10, D2 40, n 4, L 6, K 25, T 2.
std::string Entry(const std::string& name, const std::string& last = "_END") {
    return Lines({"_START", name, "10", "40", "4", "6", "25", "2", last});
}

// With closed false the "CLASS_END" line is missing, as in a file that was cut off.
std::string Group(const std::string& name, const std::string& entries, bool closed = true) {
    return Lines({"CLASS_NAME", name}) + entries + (closed ? Lines({"CLASS_END"}) : "");
}

// Groups and entry names as "A[P1,P2]|B[]", names in quotes where they hold spaces.
std::string Describe(const CSealLib& library) {
    // The quotes make leading and trailing spaces visible in the expected texts, so a trimmed name
    // and an untrimmed one cannot be confused.
    auto name = [](const CString& text) {
        const std::string s = text.GetString();
        return s.find(' ') != std::string::npos ? "'" + s + "'" : s;
    };
    std::string out;
    for (const CSealLibGroup& group : library) {
        if (!out.empty())
            out += "|";
        out += name(group.m_strName) + "[";
        for (std::size_t i = 0; i < group.m_entries.size(); ++i)
            out += (i > 0 ? "," : "") + name(group.m_entries[i].m_strPartName);
        out += "]";
    }
    return out;
}

// One small file with the outcome expected from it: expected is in the form Describe gives, and
// readWhole says whether the reader should report that nothing was left out.
struct ReadCase {
    const char* what;
    SealLibKind kind;
    std::string text;
    const char* expected;
    bool readWhole;
};

std::vector<ReadCase> ReadCases() {
    using K = SealLibKind;
    // Some rules run through the table. A missing end line is no loss, as several files without
    // one are read whole. An entry without its "_END" is dropped but reading goes on, so P1, a
    // damaged P2 and P3 give A[P1,P3]. A group cut off after its name stays as an empty group. In
    // a class file one empty line after "CLASS_END" only starts the skipping, and a second one met
    // while skipping ends the file. Ending early counts as a loss only if more text follows. The
    // placeholder FOR_VOID is read like other entries.
    return {
        {"user group with two parts and its placeholder", K::User,
         Lines({"USER_LIB_START"}) + Group("A", Entry("P1") + Entry("P2") + Entry("FOR_VOID")) +
             "USER_LIB_END",
         "A[P1,P2,FOR_VOID]", true},
        {"class file of three sizes", K::Class,
         Lines({"CLASS_LIB_START"}) + Group("G", Entry("DN20") + Entry("DN25") + Entry("DN200")) +
             Lines({"CLASS_LIB_END"}),
         "G[DN20,DN25,DN200]", true},
        {"part-number file whose last group is not closed", K::PartNumber,
         Group("G1", Entry("P1")) + Group("G2", Entry("P2") + Entry("P3"), false), "G1[P1]|G2[P2,P3]", false},
        {"lines end in LF alone", K::PartNumber,
         Lines({"CLASS_NAME", "G", "_START", "P", "1", "2", "3", "4", "5", "6", "_END", "CLASS_END",
                "PN_LIB_END"},
               "\n"),
         "G[P]", true},
        {"nothing after the end line is read", K::User,
         Group("A", Entry("P1")) + Lines({"USER_LIB_END"}) + Group("B", Entry("P2")), "A[P1]", true},
        {"an end line of another kind does not end the file", K::User,
         Group("A", Entry("P1")) + Lines({"PN_LIB_END"}) + Group("B", Entry("P2")), "A[P1]|B[P2]", true},
        {"markers are compared with case", K::User, Lines({"class_name", "X"}) + Group("A", Entry("P1")),
         "A[P1]", true},
        {"lines between entries are ignored", K::User,
         Lines({"CLASS_NAME", "A", "note", ""}) + Entry("P1") + Lines({"  ", "x"}) + Entry("P2") +
             Lines({"CLASS_END"}),
         "A[P1,P2]", true},
        {"an entry without _END is not stored", K::User,
         Group("A", Entry("P1") + Entry("P2", "_EN") + Entry("P3")), "A[P1,P3]", false},
        {"an entry cut off by the end of the file", K::Class,
         Group("A", Entry("P1")) + Lines({"CLASS_NAME", "B", "_START", "P2", "1"}), "A[P1]|B[]", false},
        {"a group name cut off by the end of the file", K::Class,
         Group("A", Entry("P1")) + Lines({"CLASS_NAME"}), "A[P1]", false},
        {"an empty group stays", K::User, Group("A", "") + Group("B", Entry("P1")), "A[]|B[P1]", true},

        // Spaces: a group name is kept whole everywhere, an entry name is trimmed in the class file.
        {"spaces in names, part-number file", K::PartNumber, Group(" G ", Entry(" P ")), "' G '[' P ']",
         true},
        {"spaces in names, class file", K::Class, Group(" G ", Entry(" P ")), "' G '[P]", true},
        {"spaces in names, user file", K::User, Group(" G ", Entry(" P ")), "' G '[' P ']", true},
        {"spaces around markers, part-number file", K::PartNumber,
         Lines({" CLASS_NAME ", "G", " _START "}) +
             Lines({"P", "1", "2", "3", "4", "5", "6", "_END", " CLASS_END "}),
         "G[P]", true},
        {"spaces around markers, class file", K::Class,
         Lines({" CLASS_NAME ", "G", " _START "}) +
             Lines({"P", "1", "2", "3", "4", "5", "6", "_END", " CLASS_END "}),
         "G[P]", true},
        {"spaces around markers, user file", K::User, Lines({" CLASS_NAME ", "G"}) + Group("A", Entry("P1")),
         "A[P1]", true},
        {"the line after T is not trimmed", K::PartNumber, Group("G", Entry("P1", "_END ") + Entry("P2")),
         "G[P2]", false},

        // An empty line where a group may begin (first line, or after "CLASS_END").
        {"empty line before a group ends a part-number file", K::PartNumber,
         Group("A", Entry("P1")) + Lines({""}) + Group("B", Entry("P2")), "A[P1]", false},
        {"one empty line before a group is skipped in a class file", K::Class,
         Group("A", Entry("P1")) + Lines({""}) + Group("B", Entry("P2")), "A[P1]|B[P2]", true},
        {"two empty lines before a group end a class file", K::Class,
         Group("A", Entry("P1")) + Lines({"", ""}) + Group("B", Entry("P2")), "A[P1]", false},
        {"a line of spaces counts as empty where trimmed", K::Class,
         Group("A", Entry("P1")) + Lines({"   ", ""}) + Group("B", Entry("P2")), "A[P1]", false},
        {"empty line before a group ends a user file", K::User,
         Group("A", Entry("P1")) + Lines({""}) + Group("B", Entry("P2")), "A[P1]", false},
        // An empty line while skipping on to "CLASS_NAME".
        {"empty line while skipping is skipped in a part-number file", K::PartNumber,
         Lines({"PN_LIB_START", "", "  ", "CLASS_NAME", "A"}) + Entry("P1") +
             Lines({"CLASS_END", "PN_LIB_END"}),
         "A[P1]", true},
        {"empty line while skipping ends a class file", K::Class,
         Lines({"CLASS_LIB_START", ""}) + Group("A", Entry("P1")), "", false},
        {"empty line while skipping ends a user file", K::User,
         Lines({"USER_LIB_START", ""}) + Group("A", Entry("P1")), "", false},
        {"empty lines at the end of a file are no loss", K::User, Group("A", Entry("P1")) + Lines({"", ""}),
         "A[P1]", true},
    };
}

TEST(SealPartLibraryRead, TableOfSmallFiles) {
    for (const ReadCase& c : ReadCases()) {
        // Names the row in any failure below, since all rows share the same checks.
        SCOPED_TRACE(c.what);
        CSealLib library;
        const SealLibReadReport report = ParseSealLib(c.kind, c.text, library);
        EXPECT_EQ(Describe(library), c.expected);
        EXPECT_EQ(report.ReadWhole(), c.readWhole) << report.WhatWasLeftOut();
        // The report must agree with itself: its description is empty exactly when it says the
        // file was read whole.
        EXPECT_EQ(report.WhatWasLeftOut().empty(), c.readWhole);
        for (const CSealLibGroup& group : library) {
            // Entries repeat the name of their group, and the two copies have to match even where
            // the name holds spaces.
            for (const CSealLibEntry& entry : group.m_entries)
                EXPECT_EQ(entry.m_strClassName, group.m_strName);
        }
    }
}

TEST(SealPartLibraryRead, ValuesAndWhatIsNoNumber) {
    CSealLib library;
    // The six values follow the name in the order D1, D2, n, L, K, T. A number is read as far as
    // it goes, so "12abc" gives 12, and "x" gives 0. "inf", "nan" and the overflowing "1e400" also
    // become 0, while a count that is too large stops at the greatest int.
    ParseSealLib(SealLibKind::PartNumber,
                 Group("G", Lines({"_START", "P", "20", " 60.5", "4", "12abc", "x", "inf", "_END"}) +
                                Lines({"_START", "Q", "1e400", "2", "99999999999", "4", "5", "nan", "_END"})),
                 library);
    // Asserted rather than expected, because the lines below index into the group and its entries.
    ASSERT_EQ(library.size(), 1u);
    ASSERT_EQ(library[0].m_entries.size(), 2u);
    const CSealLibEntry& p = library[0].m_entries[0];
    EXPECT_EQ(p.m_dD1, 20.0);
    EXPECT_EQ(p.m_dD2, 60.5);
    EXPECT_EQ(p.m_n, 4);
    EXPECT_EQ(p.m_dL, 12.0);
    EXPECT_EQ(p.m_dK, 0.0);
    EXPECT_EQ(p.m_dT, 0.0);  // not a finite number
    const CSealLibEntry& q = library[0].m_entries[1];
    EXPECT_EQ(q.m_dD1, 0.0);
    EXPECT_EQ(q.m_n, 2147483647);
    EXPECT_EQ(q.m_dT, 0.0);
}

TEST(SealPartLibraryRead, OlderGbkFileIsDecoded) {
    // The markers are plain ASCII and have the same bytes in GBK, so only the two names differ
    // from a newer file. Both must come out equal to the texts written here in the source.
    const std::string gbkGroup = ruviri::EncodeGbk("法兰垫片");
    const std::string gbkEntry = ruviri::EncodeGbk("标准件");
    CSealLib library;
    EXPECT_TRUE(ParseSealLib(SealLibKind::Class, Group(gbkGroup, Entry(gbkEntry)), library).ReadWhole());
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library[0].m_strName, "法兰垫片");
    ASSERT_EQ(library[0].m_entries.size(), 1u);
    EXPECT_EQ(library[0].m_entries[0].m_strPartName, "标准件");
}

TEST(SealPartLibraryWrite, TheFormatsOwnExample) {
    CSealLibEntry p1;
    p1.m_strClassName = "A";
    p1.m_strPartName = "P1";
    p1.m_dD1 = 10;
    p1.m_dD2 = 40;
    p1.m_n = 4;
    p1.m_dL = 6;
    p1.m_dK = 25;
    p1.m_dT = 2;
    // The placeholder keeps the group name but has zero sizes, and it is written out as a full
    // nine-line entry named FOR_VOID.
    const CSealLib library = {CSealLibGroup{"A", {p1, MakeSealLibPlaceholder("A")}}};
    // Lengths are written with two decimals and the count as a whole number. Every line ends in CR
    // LF except the last, "USER_LIB_END".
    EXPECT_EQ(
        FormatUserLib(library),
        "USER_LIB_START\r\nCLASS_NAME\r\nA\r\n_START\r\nP1\r\n10.00\r\n40.00\r\n4\r\n6.00\r\n25.00\r\n2."
        "00\r\n"
        "_END\r\n_START\r\nFOR_VOID\r\n0.00\r\n0.00\r\n0\r\n0.00\r\n0.00\r\n0.00\r\n_END\r\nCLASS_END\r\n"
        "USER_LIB_END");
    CSealLib again;
    EXPECT_TRUE(ParseSealLib(SealLibKind::User, FormatUserLib(library), again).ReadWhole());
    // Equality after reading back relies on sizes that two decimals can hold, as 10 and 2 do here.
    EXPECT_EQ(again, library);
}

TEST(SealPartLibraryWrite, RoundTripsKeepGroupsEmptyOnesAndNames) {
    // The names with spaces matter because the user library keeps them untrimmed, and the group
    // without entries because it must not vanish on saving.
    const std::string file = Lines({"USER_LIB_START"}) +
                             Group(" A ", Entry(" P1 ") + Entry("P2") + Entry("FOR_VOID")) +
                             Group("Empty", "") + "USER_LIB_END";
    CSealLib library;
    ASSERT_TRUE(ParseSealLib(SealLibKind::User, file, library).ReadWhole());
    EXPECT_EQ(Describe(library), "' A '[' P1 ',P2,FOR_VOID]|Empty[]");
    const std::string written = FormatUserLib(library);
    CSealLib again;
    ASSERT_TRUE(ParseSealLib(SealLibKind::User, written, again).ReadWhole());
    EXPECT_EQ(again, library);
    // The second writing is compared with the first and not with the input, whose "10" has become
    // "10.00".
    EXPECT_EQ(FormatUserLib(again), written);
}

TEST(SealPartLibraryWrite, EmptyLibraryIsOneLineThatReadsBackEmpty) {
    // Without a group there is no line break after the start marker, so both markers share one
    // line. The reader has to take that line as an empty library and not as a damaged one.
    EXPECT_EQ(FormatUserLib({}), "USER_LIB_STARTUSER_LIB_END");
    // The group put in beforehand shows that parsing replaces the old contents instead of adding
    // to them.
    CSealLib library = {CSealLibGroup{"x", {}}};
    EXPECT_TRUE(ParseSealLib(SealLibKind::User, "USER_LIB_STARTUSER_LIB_END", library).ReadWhole());
    EXPECT_TRUE(library.empty());
}

TEST(SealPartLibraryWrite, LineBreakInANameIsWrittenAsASpace) {
    CSealLibEntry entry = MakeSealLibPlaceholder("A");
    // An entry is read by counting lines, so a break inside its name would push "lines" into the
    // place of D1 and every later value one line down.
    entry.m_strPartName = "two\r\nlines";
    CSealLib library = {CSealLibGroup{"A\nB", {entry}}};
    CSealLib again;
    ASSERT_TRUE(ParseSealLib(SealLibKind::User, FormatUserLib(library), again).ReadWhole());
    // Each character is replaced by itself: CR LF turns into two spaces and the single LF in the
    // group name into one.
    EXPECT_EQ(Describe(again), "'A B'['two  lines']");
}

TEST(SealPartLibraryFilter, PlaceholdersAndNameContainsFilter) {
    CSealLibEntry entry;
    entry.m_strPartName = "DN25";
    // The filter matches anywhere in the name: "20" is not in DN25 but is in DN200.
    EXPECT_FALSE(IsSealLibEntryShown(SealLibKind::Class, entry, "20"));
    entry.m_strPartName = "DN200";
    EXPECT_TRUE(IsSealLibEntryShown(SealLibKind::Class, entry, "20"));
    entry.m_strPartName = "dn20";
    EXPECT_FALSE(IsSealLibEntryShown(SealLibKind::Class, entry, "DN"));  // case-sensitive
    const CSealLibEntry placeholder = MakeSealLibPlaceholder("A");
    // The placeholder is hidden in the user library alone. In the two other kinds FOR_VOID is an
    // ordinary name, shown by an empty filter and found by "VOID".
    EXPECT_FALSE(IsSealLibEntryShown(SealLibKind::User, placeholder, ""));
    EXPECT_TRUE(IsSealLibEntryShown(SealLibKind::PartNumber, placeholder, ""));
    EXPECT_TRUE(IsSealLibEntryShown(SealLibKind::Class, placeholder, "VOID"));
}

// Collects message boxes instead of showing them and makes a folder for the files of these tests.
class SealPartLibraryNotes : public ::testing::Test {
protected:
    void SetUp() override {
        // Files already reported are remembered for the whole process, so without these resets a
        // note given in one test could suppress the box expected in the next.
        ruviri::ResetLibraryFileNotes();
        ResetSealLibNotes();
        // With an empty table, texts loaded by an earlier test cannot change the wording searched
        // for below.
        g_LangTable.Clear();
        m_previous = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        folder = ruviri::test::ProgramFolder() / "notes";
        fs::create_directories(folder);
    }
    // The handler holds a pointer to this fixture and must be taken out before the fixture is
    // destroyed.
    void TearDown() override { ruviri::SetMessageBoxHandler(m_previous); }

    std::vector<std::string> boxes;
    fs::path folder;

private:
    ruviri::MessageBoxHandler m_previous;
};

TEST_F(SealPartLibraryNotes, MissingStandardFileIsToldOncePerRunMissingUserFileNever) {
    const std::string pn = (folder / "PN_LIB.txt").string();
    const std::string user = (folder / "USER_LIB.txt").string();
    CSealLib library;
    // Two passes in one process stand for opening the library twice. Out of four reads of missing
    // files only the first one of the part-number file may give a box.
    for (int run = 0; run < 2; ++run) {
        NoteSealLibRead(SealLibKind::PartNumber, pn, ReadSealLibFile(SealLibKind::PartNumber, pn, library));
        NoteSealLibRead(SealLibKind::User, user, ReadSealLibFile(SealLibKind::User, user, library));
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(pn), std::string::npos) << boxes[0];
}

TEST_F(SealPartLibraryNotes, DamagedFileIsToldNamingFileAndWhatWasLeftOut) {
    const std::string user = (folder / "USER_LIB.txt").string();
    // The ninth line of P1 is "x" in place of "_END", so one entry is lost while P2 is still read;
    // that is the "1 entries without" looked for below.
    ruviri::test::WriteFileBytes(user, Group("A", Entry("P1", "x") + Entry("P2")));
    CSealLib library;
    const SealLibReadReport report = ReadSealLibFile(SealLibKind::User, user, library);
    // Has to come before the copy is asked for, because this call hands over the report that marks
    // the file as damaged.
    NoteSealLibRead(SealLibKind::User, user, report);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(user), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("1 entries without"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("USER_LIB.txt.bak"), std::string::npos) << boxes[0];
    // The copy is made before the next save, once.
    EXPECT_TRUE(ruviri::KeepLibraryFileAsFound(user));
    // The copy holds the damaged bytes exactly as found, with the lost entry still in it.
    EXPECT_EQ(ruviri::test::ReadFileBytes(user + ".bak"), Group("A", Entry("P1", "x") + Entry("P2")));
}

}  // namespace
