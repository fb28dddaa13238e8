/*
 * Writes cutter lists to a library file, reads them back and checks the text layout, the loader's
 * tolerance of odd input and what a failed save leaves on disk. A test builds a Lists record for
 * SaveToolInfoFile, or puts raw bytes on disk with WriteAll, and then calls LoadToolInfoFile and
 * inspects the lists. Two rules run through the file: after a load no list is empty, and the
 * m_dToolIndex of an entry equals the number of the list that holds it. The last test feeds cut,
 * noisy and huge files through the same load and checks just these two rules.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "machine/parameters/CutterInfo.h"
#include "tests/io/BadInputHarness.h"
#include "tests/machine/MachineTestSupport.h"

namespace {

// Opened in binary mode so that comparisons see the exact bytes. A file that cannot be opened
// gives an empty string and no error.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a load right after the call sees all the bytes. Existing content is replaced.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The body must end its last line itself, or the end marker would be glued to it.
// Block("Name:x\n") gives "TOOLINFOBEGIN\nName:x\nTOOLINFOEND\n\n".
std::string Block(const std::string& body) {
    return "TOOLINFOBEGIN\n" + body + "TOOLINFOEND\n\n";
}

// One list for each cutter type. The array position is the type, and it is also the index that a
// stored entry must carry.
struct Lists {
    CCutterInfoList lists[kCutterListCount];
};

}  // namespace

TEST(CutterInfo, DefaultsOfAnEntry) {
    const CutterInfo entry;
    // The -1 in the name is the index of an entry that belongs to no list yet. A default entry
    // that a load puts into a list gets that list's index but keeps this name, as LoadCases shows
    // for list 2.
    EXPECT_STREQ(entry.m_strName, "default_-1");
    EXPECT_EQ(entry.m_dToolIndex, -1);
    EXPECT_DOUBLE_EQ(entry.m_dToolRadius, 3.175);
    EXPECT_DOUBLE_EQ(entry.m_dToolHeight, 0.0);
}

TEST(CutterInfo, SaveWritesEveryListInOrderAndLoadsBackTheSame) {
    const std::filesystem::path path = FileIn("tools", "ToolInfo.lib");
    Lists saved;
    for (int type = 0; type < kCutterListCount; ++type) {
        CutterInfo entry;
        entry.m_dToolIndex = type;
        entry.m_strName.Format("blade %d", type);
        entry.m_dToolHeight = 10.0 + type;
        entry.m_dToolRadius = 0.5 * type;
        // This value, the next one and the radii are binary fractions that six decimals hold
        // exactly. That is why the trip through text can be checked with EXPECT_DOUBLE_EQ.
        entry.m_deccentricDis_X = -0.25;
        entry.m_deccentricDis_Y = 0.125;
        entry.m_dClinedAngle = 45.0;
        saved.lists[type].Add(entry);
    }
    // The copy keeps index 3, so it must come back into list 3 behind the first entry. It also
    // makes one list longer than the others.
    CutterInfo second = saved.lists[3][0];
    second.m_strName = "second of three";
    saved.lists[3].Add(second);
    ASSERT_TRUE(SaveToolInfoFile(saved.lists, path.string()));

    const std::string text = ReadAll(path);
    // Searching backwards from position 0 can match nowhere but at the very start, so this is a
    // prefix test.
    EXPECT_EQ(text.rfind("FILESTART\n", 0), 0u);
    EXPECT_NE(text.find("FILEEND\n"), std::string::npos);
    std::size_t blocks = 0;
    // Each search starts one byte past the last hit, or it would find the same block for ever. The
    // 19 lists give one block each and the second entry of list 3 adds one, hence 20.
    for (std::size_t at = text.find("TOOLINFOBEGIN"); at != std::string::npos;
         at = text.find("TOOLINFOBEGIN", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 20u);
    // The height stands before the radius, and the index line ends in a blank.
    EXPECT_NE(text.find("Name:blade 0\nm_dToolIndex:0 \nm_dToolHeight:10.000000\nm_dToolRadius:0.000000\n"),
              std::string::npos);
    EXPECT_LT(text.find("Name:blade 3"), text.find("Name:second of three"));

    Lists loaded;
    LoadToolInfoFile(loaded.lists, path.string());
    for (int type = 0; type < kCutterListCount; ++type) {
        // This has to be an ASSERT: the loop below runs up to the loaded size and uses the same
        // position in the saved list.
        ASSERT_EQ(loaded.lists[type].GetSize(), saved.lists[type].GetSize()) << type;
        for (INT_PTR i = 0; i < loaded.lists[type].GetSize(); ++i) {
            const CutterInfo& a = saved.lists[type][i];
            const CutterInfo& b = loaded.lists[type][i];
            EXPECT_STREQ(b.m_strName, a.m_strName);
            EXPECT_EQ(b.m_dToolIndex, a.m_dToolIndex);
            EXPECT_DOUBLE_EQ(b.m_dToolHeight, a.m_dToolHeight);
            EXPECT_DOUBLE_EQ(b.m_dToolRadius, a.m_dToolRadius);
            EXPECT_DOUBLE_EQ(b.m_deccentricDis_X, a.m_deccentricDis_X);
            EXPECT_DOUBLE_EQ(b.m_deccentricDis_Y, a.m_deccentricDis_Y);
            EXPECT_DOUBLE_EQ(b.m_dClinedAngle, a.m_dClinedAngle);
        }
    }
}

TEST(CutterInfo, LoadCases) {
    struct Case {
        const char* name;
        std::string file;
        // What list 2 ends up holding: count and the first entry's name and height.
        INT_PTR list2Count;
        const char* list2Name;
        double list2Height;
    };
    // A block for list 2 with blanks around and inside the name, and a blank after the index as
    // the save writes it. The cases put it behind a doubtful block to see whether reading went on.
    const std::string two = Block("Name:  flat  knife  \nm_dToolIndex:2 \nm_dToolHeight:4.5\n");
    // A list that received nothing gets a default entry, so a count of 1 can mean "nothing loaded"
    // as well as "one block loaded"; the name tells them apart. In the first case index 19 is one
    // past the last list, 18, and the good block behind it is not read either, so list 2 shows
    // "default_-1". With the lower-case end marker both blocks arrive, and the count is 2.
    const Case cases[] = {
        {"a first block with index 19 loads nothing",
         "FILESTART\n" + Block("m_dToolIndex:19\n") + two + "FILEEND\n", 1, "default_-1", 0.0},
        {"a block without an index stops the load", "FILESTART\n" + Block("Name:x\n") + two + "FILEEND\n", 1,
         "default_-1", 0.0},
        {"name blanks are trimmed outside and kept inside", "FILESTART\n" + two + "FILEEND\n", 1,
         "flat  knife", 4.5},
        {"a lower-case end marker ends a block",
         "FILESTART\nTOOLINFOBEGIN\nName:a\nm_dToolIndex:2\ntoolinfoend\n" + two + "FILEEND\n", 2, "a", 0.0},
        {"a lower-case name key is no name line",
         "FILESTART\n" + Block("name:lower\nm_dToolIndex:2\n") + "FILEEND\n", 1, "default_-1", 0.0},
        {"an index beyond the int range ends the load",
         "FILESTART\n" + two + Block("m_dToolIndex:99999999999\n") + two + "FILEEND\n", 1, "flat  knife",
         4.5},
        {"reading stops at FILEEND", "FILESTART\n" + two + "FILEEND\n" + two, 1, "flat  knife", 4.5},
        {"a block cut short is not taken", "FILESTART\n" + two + "TOOLINFOBEGIN\nm_dToolIndex:2\n", 1,
         "flat  knife", 4.5},
        {"an older installation's GBK name is read as text",
         "FILESTART\n" + Block("Name:\xB5\xB6\nm_dToolIndex:2\n") + "FILEEND\n", 1, "\xE5\x88\x80", 0.0},
    };
    const std::filesystem::path path = FileIn("tools-cases", "ToolInfo.lib");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.file);
        // A new record for each case, so that entries from the case before cannot add to the
        // counts. The path is shared, and WriteAll overwrites the file.
        Lists loaded;
        LoadToolInfoFile(loaded.lists, path.string());
        for (int type = 0; type < kCutterListCount; ++type) {
            ASSERT_GE(loaded.lists[type].GetSize(), 1) << type;
            for (INT_PTR i = 0; i < loaded.lists[type].GetSize(); ++i)
                EXPECT_EQ(loaded.lists[type][i].m_dToolIndex, type);
        }
        ASSERT_EQ(loaded.lists[2].GetSize(), c.list2Count);
        EXPECT_STREQ(loaded.lists[2][0].m_strName, c.list2Name);
        EXPECT_DOUBLE_EQ(loaded.lists[2][0].m_dToolHeight, c.list2Height);
    }
}

TEST(CutterInfo, MissingFileGivesOneDefaultPerListAndASavedDefaultKeepsItsList) {
    Lists lists;
    CutterInfo stale;
    stale.m_dToolIndex = 4;
    // List 4 is not empty before the load. Its size must still be 1 afterwards, so the default is
    // not added on top of what was there.
    lists.lists[4].Add(stale);
    LoadToolInfoFile(lists.lists, (ruviri::test::ProgramFolder() / "no-such" / "ToolInfo.lib").string());
    for (int type = 0; type < kCutterListCount; ++type) {
        ASSERT_EQ(lists.lists[type].GetSize(), 1);
        EXPECT_EQ(lists.lists[type][0].m_dToolIndex, type);
        EXPECT_DOUBLE_EQ(lists.lists[type][0].m_dToolRadius, 3.175);
    }

    // An empty list gets a default entry before the save, written with its own index.
    const std::filesystem::path path = FileIn("tools-default", "ToolInfo.lib");
    // The save changes the caller's lists: the emptied list 5 holds one entry again after it,
    // which the size check below confirms.
    lists.lists[5].RemoveAll();
    ASSERT_TRUE(SaveToolInfoFile(lists.lists, path.string()));
    ASSERT_EQ(lists.lists[5].GetSize(), 1);
    EXPECT_NE(ReadAll(path).find("m_dToolIndex:5 \n"), std::string::npos);
    Lists loaded;
    LoadToolInfoFile(loaded.lists, path.string());
    EXPECT_EQ(loaded.lists[5][0].m_dToolIndex, 5);
}

TEST(CutterInfo, ALineBreakInANameCannotAddKeys) {
    const std::filesystem::path path = FileIn("tools-name", "ToolInfo.lib");
    Lists lists;
    LoadToolInfoFile(lists.lists, path.string());
    // Written as it stands, the text after the break would be a line of its own and would load as
    // a height of 99. The height must stay at 0.
    lists.lists[1][0].m_strName = "evil\nm_dToolHeight:99";
    ASSERT_TRUE(SaveToolInfoFile(lists.lists, path.string()));
    Lists loaded;
    LoadToolInfoFile(loaded.lists, path.string());
    EXPECT_DOUBLE_EQ(loaded.lists[1][0].m_dToolHeight, 0.0);
}

TEST(CutterInfo, HeightLookupStaysInsideTheLists) {
    Lists lists;
    LoadToolInfoFile(lists.lists, "/nonexistent/ToolInfo.lib");
    lists.lists[7][0].m_dToolHeight = 31.5;
    double height = -1.0;
    EXPECT_TRUE(GetCutterHeight(lists.lists, 7, 0, height));
    EXPECT_DOUBLE_EQ(height, 31.5);
    height = -1.0;
    // List 7 holds a single entry, so index 1 is one past its end, and type 19 is one past the
    // last list. A refused lookup must also leave the output alone, which the -1.0 after the loop
    // proves.
    for (const auto& [type, index] : {std::pair{7, 1}, {7, -1}, {-1, 0}, {19, 0}}) {
        EXPECT_FALSE(GetCutterHeight(lists.lists, type, index, height)) << type << " " << index;
    }
    EXPECT_DOUBLE_EQ(height, -1.0);
}

TEST(CutterInfo, AnInterruptedSaveLeavesTheOldFile) {
    const std::filesystem::path path = FileIn("tools-interrupted", "ToolInfo.lib");
    Lists lists;
    LoadToolInfoFile(lists.lists, path.string());
    ASSERT_TRUE(SaveToolInfoFile(lists.lists, path.string()));
    const std::string before = ReadAll(path);
    for (int type = 0; type < kCutterListCount; ++type)
        lists.lists[type][0].m_strName = CString(std::string(400, 'n').c_str());
    // Half the old size is too little for the new content, as 19 names of 400 characters alone
    // need 7600 bytes. The write therefore fails part way, and the old file must still be there
    // byte for byte.
    WithFileSizeLimit(before.size() / 2, [&] { EXPECT_FALSE(SaveToolInfoFile(lists.lists, path.string())); });
    EXPECT_EQ(ReadAll(path), before);
}

TEST(CutterInfo, BadInputEndsWithNineteenListsInBoundedTime) {
    const std::filesystem::path path = FileIn("tools-bad", "ToolInfo.lib");
    Lists sample;
    LoadToolInfoFile(sample.lists, path.string());
    ASSERT_TRUE(SaveToolInfoFile(sample.lists, path.string()));
    const std::string valid = ReadAll(path);
    std::vector<ruviri::test::BadInputCase<bool>> cases;
    const auto allListsFilled = [](const bool& ok) { EXPECT_TRUE(ok); };
    cases.push_back({"empty", "", allListsFilled});
    // Prefixes of a valid file in steps of 7 bytes, so the cuts fall inside markers, keys and
    // values as well as between them. The first one leaves "FILESTA".
    for (std::size_t cut = 7; cut < valid.size(); cut += 7)
        cases.push_back({"cut at " + std::to_string(cut), valid.substr(0, cut), allListsFilled});
    cases.push_back({"noise", ruviri::test::NoiseBytes(1 << 16, 23), allListsFilled});
    cases.push_back({"extreme numbers",
                     "FILESTART\n" + Block("m_dToolIndex:3\nm_dToolHeight:1e308\nm_dToolRadius:nan\n") +
                         Block("m_dToolIndex:99999999999\n") + "FILEEND\n",
                     allListsFilled});
    cases.push_back({"one 10 MB line", ruviri::test::LongLine("TOOLINFOBEGIN Name:x "), allListsFilled});
    // Turns one input into a verdict: false for an empty list or an entry with a foreign index.
    // allListsFilled then checks the verdict, so the load may keep or drop damaged blocks as long
    // as the two rules hold.
    ruviri::test::RunBadInputs<bool>(cases, [&](const std::string& bytes) {
        WriteAll(path, bytes);
        Lists loaded;
        LoadToolInfoFile(loaded.lists, path.string());
        for (int type = 0; type < kCutterListCount; ++type) {
            if (loaded.lists[type].GetSize() < 1)
                return false;
            for (INT_PTR i = 0; i < loaded.lists[type].GetSize(); ++i)
                if (loaded.lists[type][i].m_dToolIndex != type)
                    return false;
        }
        return true;
    });
}
