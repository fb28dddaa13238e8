// The mill-tool information library: its keyword-block file, the four lists, and what the
// operator is told when the file cannot be read whole or saved.
#include "machine/parameters/MillToolInfo.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"
#include "tests/io/BadInputHarness.h"
#include "tests/machine/LibraryFileTestSupport.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

struct Tool {
    int type;
    std::string name;
    double diameter;
    double speed;
    bool operator==(const Tool&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tool& t) {
    return out << "{" << t.type << ", \"" << t.name << "\", " << t.diameter << ", " << t.speed << "}";
}

using Lists = std::vector<std::vector<Tool>>;

Lists ListsOf(const CMillToolInfoList lists[kMillToolTypeCount]) {
    Lists out(kMillToolTypeCount);
    for (int type = 0; type < kMillToolTypeCount; ++type)
        for (INT_PTR i = 0; i < lists[type].GetSize(); ++i) {
            const CMillToolInfo& tool = lists[type][i];
            out[type].push_back({tool.m_iType, tool.m_strName.GetString(), tool.m_dPara1, tool.m_dPara2});
        }
    return out;
}

CMillToolInfo MakeTool(int type, const char* name, double diameter, double speed) {
    CMillToolInfo tool;
    tool.m_iType = type;
    tool.m_strName = name;
    tool.m_dPara1 = diameter;
    tool.m_dPara2 = speed;
    return tool;
}

void AddTool(CMillToolInfoList& list, CMillToolInfo tool) {
    list.Add(tool);
}

const Tool kDefault0{0, "default", 3.175, 5.0};
const Tool kDefault1{1, "default", 3.175, 5.0};
const Tool kDefault2{2, "default", 3.175, 5.0};
const Tool kDefault3{3, "default", 3.175, 5.0};

class MillToolInfoLib : public LibraryFileTest {
protected:
    MillToolInfoLib() : LibraryFileTest("milltoolinfo", "MillToolInfo.lib") {}

    Lists Load() {
        LoadMillToolInfoLib(lists, path);
        return ListsOf(lists);
    }
    CMillToolInfoList lists[kMillToolTypeCount];
};

const std::string kNoFile = "<no file>";

std::string Entry(const std::string& body) {
    return "TOOLINFOBEGIN\n" + body + "TOOLINFOEND\n\n";
}

TEST_F(MillToolInfoLib, FileTextsAndTheirLists) {
    const std::string twoTools = Entry("Name:flat 6\nm_iType:0 \nm_dPara1:6.000000 \nm_dPara2:12.500000 \n") +
                                 Entry("Name:ball 3\nm_iType:1 \nm_dPara1:3.000000 \nm_dPara2:8.000000 \n");
    const struct {
        const char* name;
        std::string text;  // kNoFile: no file
        Lists lists;
        int boxes;
    } cases[] = {
        {"no file", kNoFile, {{kDefault0}, {kDefault1}, {kDefault2}, {kDefault3}}, 0},
        {"empty library", "FILESTART\nFILEEND\n", {{kDefault0}, {kDefault1}, {kDefault2}, {kDefault3}}, 0},
        {"two tools",
         ("FILESTART\n" + twoTools + "FILEEND\n"),
         {{{0, "flat 6", 6.0, 12.5}}, {{1, "ball 3", 3.0, 8.0}}, {kDefault2}, {kDefault3}},
         0},
        {"the third entry has type 7",
         ("FILESTART\n" + twoTools + Entry("Name:odd\nm_iType:7 \n") + Entry("Name:late\nm_iType:2 \n") +
          "FILEEND\n")
             .c_str(),
         {{{0, "flat 6", 6.0, 12.5}}, {{1, "ball 3", 3.0, 8.0}}, {kDefault2}, {kDefault3}},
         1},
        {"an entry without its end keyword",
         ("FILESTART\n" + twoTools + "TOOLINFOBEGIN\nName:cut\nm_iType:2 \nm_dPara1:1.0 \n"),
         {{{0, "flat 6", 6.0, 12.5}}, {{1, "ball 3", 3.0, 8.0}}, {kDefault2}, {kDefault3}},
         1},
        {"keywords in other letter case",
         "filestart\n  toolinfobegin  \nName:a\nm_iType:3\nToolInfoEnd\nFileEnd\n"
         "TOOLINFOBEGIN\nName:after the end\n"
         "m_iType:3\nTOOLINFOEND\n",
         {{kDefault0}, {kDefault1}, {kDefault2}, {{3, "a", 3.175, 5.0}}},
         0},
        {"a key in other letter case is not a key",
         "FILESTART\nTOOLINFOBEGIN\nName:t\nm_iType:2\nM_dPara1:9.0\nm_dpara2:9.0\nTOOLINFOEND\nFILEEND\n",
         {{kDefault0}, {kDefault1}, {{2, "t", 3.175, 5.0}}, {kDefault3}},
         0},
        {"a name holding Name:",
         "FILESTART\nTOOLINFOBEGIN\nName: my Name:tool \nm_iType:1\nTOOLINFOEND\nFILEEND\n",
         {{kDefault0}, {{1, "my tool", 3.175, 5.0}}, {kDefault2}, {kDefault3}},
         0},
        {"a value line without a value",
         "FILESTART\nTOOLINFOBEGIN\nName:t\nm_iType:0\nm_dPara1:\nm_dPara2: x\nTOOLINFOEND\nFILEEND\n",
         {{{0, "t", 0.0, 0.0}}, {kDefault1}, {kDefault2}, {kDefault3}},
         0},
        {"no type line keeps type 0, unknown lines are skipped",
         "junk\nFILESTART\nnoise\nTOOLINFOBEGIN\nName:t\nwhat\nTOOLINFOBEGIN\nm_dPara2:"
         "7\nTOOLINFOEND\nFILEEND\n",
         {{{0, "t", 3.175, 7.0}}, {kDefault1}, {kDefault2}, {kDefault3}},
         0},
        {"no FILEEND",
         ("FILESTART\n" + twoTools),
         {{{0, "flat 6", 6.0, 12.5}}, {{1, "ball 3", 3.0, 8.0}}, {kDefault2}, {kDefault3}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        boxes.clear();
        if (c.text != kNoFile)
            WriteFileBytes(path, c.text);
        EXPECT_EQ(Load(), c.lists);
        EXPECT_EQ(static_cast<int>(boxes.size()), c.boxes);
        if (c.text == kNoFile) {
            EXPECT_EQ(LogCount(path + " does not exist"), 1);
        }
        if (c.boxes > 0) {
            EXPECT_NE(boxes[0].find(path), std::string::npos) << boxes[0];
        }
    }
}

TEST_F(MillToolInfoLib, LineEndsAndGbkReadAlike) {
    const std::string lf =
        "FILESTART\nTOOLINFOBEGIN\nName:\xE5\xB9\xB3\xE5\xBA\x95 6\nm_iType:2 \n"
        "m_dPara1:6.500000 \nTOOLINFOEND\n\nFILEEND\n";
    std::string crlf;
    for (char ch : lf)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const std::string gbk =
        "FILESTART\r\nTOOLINFOBEGIN\r\nName:\xC6\xBD\xB5\xD7 6\r\nm_iType:2 \r\n"
        "m_dPara1:6.500000 \r\nTOOLINFOEND\r\n\r\nFILEEND\r\n";
    const Lists expected{
        {kDefault0}, {kDefault1}, {{2, "\xE5\xB9\xB3\xE5\xBA\x95 6", 6.5, 5.0}}, {kDefault3}};
    for (const std::string& text : {lf, crlf, gbk}) {
        WriteFileBytes(path, text);
        EXPECT_EQ(Load(), expected);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MillToolInfoLib, WhatTheSaverWritesLoadsBack) {
    AddTool(lists[0], MakeTool(0, "flat 6 long", 6.0, 12.5));
    AddTool(lists[0], MakeTool(0, "flat 1", 1.0, 3.1234567));
    AddTool(lists[1], MakeTool(1, "\xE7\x90\x83\xE5\xA4\xB4\xE5\x88\x80 R3", 3.0, 8.0));
    CMillToolInfo v = MakeTool(3, "v 60", 0.2, 1e6);
    v.m_dPara3 = 60.0;
    v.m_dPara4 = -1.5;
    v.m_dPara5 = 0.000001;
    AddTool(lists[3], v);
    ASSERT_TRUE(SaveMillToolInfoLib(lists, path));
    // The empty list got its default in memory as well as in the file.
    ASSERT_EQ(lists[2].GetSize(), 1);
    EXPECT_STREQ(lists[2][0].m_strName, "default");
    EXPECT_EQ(lists[2][0].m_iType, 2);

    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(text.rfind("FILESTART\nTOOLINFOBEGIN\nName:flat 6 long\nm_iType:0 \nm_dPara1:6.000000 \n"
                         "m_dPara2:12.500000 \nm_dPara3:0.000000 \nm_dPara4:0.000000 \nm_dPara5:0.000000 \n"
                         "TOOLINFOEND\n\nTOOLINFOBEGIN\n",
                         0),
              0u);
    EXPECT_NE(text.find("Name:default\nm_iType:2 \nm_dPara1:3.175000 \n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 21), "TOOLINFOEND\n\nFILEEND\n");

    const Lists saved = ListsOf(lists);
    CMillToolInfoList fresh[kMillToolTypeCount];
    LoadMillToolInfoLib(fresh, path);
    Lists loaded = ListsOf(fresh);
    ASSERT_EQ(loaded[0].size(), 2u);
    EXPECT_EQ(loaded[0][1].speed, 3.123457);  // six decimals
    loaded[0][1].speed = 3.1234567;
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(fresh[3][0].m_dPara3, 60.0);
    EXPECT_EQ(fresh[3][0].m_dPara4, -1.5);
    EXPECT_EQ(fresh[3][0].m_dPara5, 0.000001);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MillToolInfoLib, NumbersDoNotFollowADecimalCommaLocale) {
    const std::string previous = setlocale(LC_NUMERIC, nullptr);
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "de_DE.utf8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    AddTool(lists[1], MakeTool(1, "ball 3", 3.25, 8.5));
    const bool saved = SaveMillToolInfoLib(lists, path);
    const std::string text = ReadFileBytes(path);
    const Lists loaded = Load();
    setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_TRUE(saved);
    EXPECT_NE(text.find("m_dPara1:3.250000 \n"), std::string::npos);
    EXPECT_EQ(loaded[1][0], (Tool{1, "ball 3", 3.25, 8.5}));
}

TEST_F(MillToolInfoLib, ANameWithALineBreakStaysOneLine) {
    AddTool(lists[0], MakeTool(0, "two\nm_iType:3", 1.0, 1.0));
    ASSERT_TRUE(SaveMillToolInfoLib(lists, path));
    EXPECT_EQ(Load()[0][0], (Tool{0, "two m_iType:3", 1.0, 1.0}));
}

TEST_F(MillToolInfoLib, AFileNotReadWholeIsKeptBeforeTheNextSave) {
    const std::string found = "FILESTART\n" + Entry("Name:a\nm_iType:0 \n") + Entry("Name:b\nm_iType:1 \n") +
                              Entry("Name:odd\nm_iType:7 \n") + Entry("Name:late\nm_iType:2 \n") +
                              "FILEEND\n";
    WriteFileBytes(path, found);
    Load();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("MillToolInfo.lib.bak"), std::string::npos) << boxes[0];
    EXPECT_EQ(LogCount("error - The file " + path), 1);
    EXPECT_FALSE(fs::exists(path + ".bak"));  // nothing copied before a save

    ASSERT_TRUE(SaveMillToolInfoLib(lists, path));
    EXPECT_EQ(ReadFileBytes(path + ".bak"), found);
    // The copy is made once: a second save keeps it as it is.
    const std::string saved = ReadFileBytes(path);
    ASSERT_TRUE(SaveMillToolInfoLib(lists, path));
    EXPECT_EQ(ReadFileBytes(path + ".bak"), found);
    EXPECT_EQ(ReadFileBytes(path), saved);
    // A later load of a sound file keeps no copy.
    fs::remove(path + ".bak");
    Load();
    ASSERT_TRUE(SaveMillToolInfoLib(lists, path));
    EXPECT_FALSE(fs::exists(path + ".bak"));
}

TEST_F(MillToolInfoLib, TheOperatorsChangesSurviveOrTheOldFileStays) {
    AddTool(lists[0], MakeTool(0, "flat 6", 6.0, 12.0));
    AddTool(lists[1], MakeTool(1, "ball 3", 3.0, 8.0));
    AddTool(lists[1], MakeTool(1, "ball 4", 4.0, 8.0));
    AddTool(lists[2], MakeTool(2, "bull 8", 8.0, 9.0));
    ASSERT_TRUE(SaveMillToolInfoLib(lists, path));
    Load();

    // Add a tool to type 2, change the diameter of another, delete a third.
    auto change = [&] {
        AddTool(lists[2], MakeTool(2, "bull 10", 10.0, 9.5));
        lists[0][0].m_dPara1 = 6.35;
        lists[1].RemoveAt(0);
    };
    change();
    const Lists changed = ListsOf(lists);
    ASSERT_TRUE(SaveMillToolInfoLib(lists, path));
    CMillToolInfoList fresh[kMillToolTypeCount];
    LoadMillToolInfoLib(fresh, path);
    EXPECT_EQ(ListsOf(fresh), changed);
    EXPECT_EQ(ListsOf(fresh)[2][1], (Tool{2, "bull 10", 10.0, 9.5}));
    EXPECT_EQ(ListsOf(fresh)[0][0].diameter, 6.35);
    EXPECT_EQ(ListsOf(fresh)[1], (std::vector<Tool>{{1, "ball 4", 4.0, 8.0}}));

    // The same change with the write failing part-way.
    const std::string before = ReadFileBytes(path);
    AddTool(lists[2], MakeTool(2, "bull 12", 12.0, 9.5));
    lists[0][0].m_dPara1 = 7.0;
    lists[2].RemoveAt(0);
    for (int n = 0; n < 10; ++n)
        AddTool(lists[3], MakeTool(3, "v", n, n));
    const Lists inMemory = ListsOf(lists);
    // The log takes the failure lines under the same limit: start it empty.
    fs::remove(ruviri::LogFilePath());
    bool saved = true;
    WithFileSizeLimit(1000, [&] { saved = SaveMillToolInfoLib(lists, path); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(ListsOf(lists), inMemory);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(path), std::string::npos);
    EXPECT_EQ(LogCount("error - The file " + path + " could not be saved"), 1);
    // Told once per file while the program runs; every failure is logged.
    WithFileSizeLimit(1000, [&] { saved = SaveMillToolInfoLib(lists, path); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(LogCount("error - The file " + path + " could not be saved"), 2);
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(MillToolInfoLib, TheEntryReaderAndWriter) {
    WriteFileBytes(path,
                   "FILESTART\n" + Entry("Name:a\nm_iType:1 \nm_dPara3:2.5 \n") + "FILEEND\nTOOLINFOBEGIN\n");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CMillToolInfo tool;
    tool.m_dPara4 = 9.0;  // fields the entry does not name keep their values
    EXPECT_EQ(ReadMillToolInfo(tool, file), 1);
    EXPECT_STREQ(tool.m_strName, "a");
    EXPECT_EQ(tool.m_iType, 1);
    EXPECT_EQ(tool.m_dPara3, 2.5);
    EXPECT_EQ(tool.m_dPara4, 9.0);
    CMillToolInfo next;
    EXPECT_EQ(ReadMillToolInfo(next, file), 0);  // FILEEND
    file.Abort();
}

TEST_F(MillToolInfoLib, BadInputsEndWithFourFilledLists) {
    std::string sample = "FILESTART\n";
    for (int n = 0; n < 6; ++n)
        sample += Entry("Name:tool " + std::to_string(n) + "\nm_iType:" + std::to_string(n % 4) +
                        " \nm_dPara1:1.500000 \nm_dPara2:2.000000 \n");
    sample += "FILEEND\n";
    auto cases = ruviri::test::StandardBadInputs<Lists>(
        sample, "TOOLINFOBEGIN Name:m_dPara1:", [](const std::string&, const Lists& lists) {
            for (int type = 0; type < kMillToolTypeCount; ++type) {
                ASSERT_FALSE(lists[type].empty());
                for (const Tool& tool : lists[type])
                    EXPECT_EQ(tool.type, type);
            }
        });
    cases.push_back({"a huge type", "TOOLINFOBEGIN\nm_iType:99999999999999999999\nTOOLINFOEND\n", {}});
    cases.push_back(
        {"NUL bytes", std::string("TOOLINFOBEGIN\nName:a\0b\nm_iType:1\0\nTOOLINFOEND\n", 37), {}});
    ruviri::test::RunBadInputs<Lists>(cases, [this](const std::string& bytes) {
        WriteFileBytes(path, bytes);
        return Load();
    });
}

}  // namespace
