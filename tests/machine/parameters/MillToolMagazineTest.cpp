// The tool magazine set of "MillToolLib.ini" as the operator meets it: empty stations before any
// file, the station labels, what a save keeps, and what a bad file or a failed save tells.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/MillToolLibParameters.h"
#include "tests/machine/CardTestSupport.h"
#include "tests/machine/MachineTestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

// Gives the tests below a known set of type texts and a start without library files, both at the
// test's own path and at the path the card saves to. Tests that call the load and save functions
// directly use the first, those that go through the card use the second.
class MillToolMagazine : public card_test::CardFixture {
protected:
    // Set in the constructor, so the flag has its value before any SetUp runs.
    MillToolMagazine() { openCard = false; }
    void SetUp() override {
        CardFixture::SetUp();
        // This has to follow the base SetUp, so that these texts are the ones in place when the
        // test body starts.
        SetTypeTexts({"Flat", "Ball", "Bull nose", "V-bit"});
        ruviri::ResetLibraryFileNotes();
        // Files left by an earlier test or run would break the checks for a missing file and a
        // missing backup. Removing a file that is not there is no error.
        fs::remove(path);
        fs::remove(path + ".bak");
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        fs::remove(MillToolLibParaPath());
    }
    void TearDown() override {
        ruviri::ResetLibraryFileNotes();
        CardFixture::TearDown();
    }
    // Fills a table of 1800 texts and puts the four type texts at 1408 to 1411, so type t has the
    // text 1408 + t and type 2 is "Bull nose". The argument must hold at least four texts, as the
    // loop reads that many without a check.
    static void SetTypeTexts(const std::vector<const char*>& texts) {
        std::vector<CString> table;
        for (int n = 0; n < 1800; ++n)
            table.emplace_back(card_test::Text(n).c_str());
        for (int t = 0; t < 4; ++t)
            table[1408 + t] = texts[t];
        g_LangTable.SetTexts(std::move(table));
    }
    // Every key of a full file in the order written, with a value each.
    static std::string FullFile(const std::string& leaveOut = "") {
        // The text holds 48 keys: five for each of nine stations and three single ones. The
        // offset, port and delay keys that a save also writes are not among them, and loading this
        // text still raises no message box.
        std::string text = "[MillToolLibPara]\r\n";
        // Drops the whole line of the key to leave out. The comparison takes the full key with its
        // station number, so "m_toolStationToolIndex3" removes one line and leaves the other
        // stations alone.
        auto add = [&](const std::string& key, const std::string& value) {
            if (key != leaveOut)
                text += key + "=" + value + "\r\n";
        };
        for (int n = 0; n < kToolStationCount; ++n) {
            const std::string i = std::to_string(n);
            add("m_toolStationPosx" + i, std::to_string(10 * n));
            add("m_toolStationPosy" + i, "20");
            add("m_toolStationPosz" + i, "-30");
            // The types run 0, 1, 2, 3 and start again, so station index 3 has type 3 and index 8
            // has type 0.
            add("m_toolStationToolIndex" + i, std::to_string(n % 4));
            add("m_toolStationToolName" + i, "S" + i);
        }
        add("m_CurrentToolIndex", "1");
        add("m_CurrentToolName", "B3");
        add("m_iFileWriteOKVar", std::to_string(kFileWriteOkMarker));
        return text;
    }

    const std::string path = FileIn("magazine", "MillToolLib.ini").string();
};

TEST_F(MillToolMagazine, AFreshSetShowsEveryStationEmpty) {
    const MillToolLibParameters set;
    for (int n = 0; n < kToolStationCount; ++n) {
        // -1 marks an empty station because 0 is a real type, "Flat".
        EXPECT_EQ(set.m_toolStationToolIndex[n], -1) << n;
        EXPECT_STREQ(MillToolStationLabel(set.m_toolStationToolIndex[n], set.m_toolStationToolName[n]), "")
            << n;
        EXPECT_EQ(set.m_toolStationPosx[n], 0.0);
    }
    EXPECT_EQ(set.m_CurrentToolIndex, -1);
    EXPECT_STREQ(MillToolStationLabel(set.m_CurrentToolIndex, set.m_CurrentToolName), "");
    // A missing file keeps it so, with a log line and no box.
    MillToolLibParameters loaded;
    LoadMillToolLibPara(loaded, path.c_str());
    EXPECT_EQ(loaded.m_toolStationToolIndex[4], -1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(LogCount(path + " does not exist"), 1);
}

TEST_F(MillToolMagazine, StationLabels) {
    EXPECT_STREQ(MillToolStationLabel(2, "T6"), "Bull nose_T6");
    EXPECT_STREQ(MillToolStationLabel(0, "T1"), "Flat_T1");
    // Types run from 0 to 3. A type on either side of that range gives an empty label even when a
    // name is present.
    EXPECT_STREQ(MillToolStationLabel(4, "T6"), "");
    EXPECT_STREQ(MillToolStationLabel(-1, "T6"), "");
    // A label splits only when it has exactly one underscore. "T6" and "Bull nose_T_6" therefore
    // lose both parts, while "Drill_T6" splits but has an unknown type, so it gives -1 and keeps
    // the name "T6". An empty name after a known type is accepted: "Flat_" is type 0.
    const struct {
        const char* label;
        int type;
        const char* name;
    } cases[] = {
        {"Bull nose_T6", 2, "T6"},
        {"V-bit_T6", 3, "T6"},
        {"T6", -1, ""},
        {"Bull nose_T_6", -1, ""},
        {"Drill_T6", -1, "T6"},
        {"bull nose_T6", -1, "T6"},  // the type texts compare exactly
        {"Flat_", 0, ""},
        {"", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Start values that no case expects show that both outputs are written even when the label
        // cannot be read.
        int type = 99;
        CString name = "old";
        ReadMillToolStationLabel(c.label, type, name);
        EXPECT_EQ(type, c.type);
        EXPECT_STREQ(name, c.name);
    }
    // A label read back gives the tool it was made of.
    int type = 0;
    CString name;
    // The way there and back holds for names with spaces and bytes outside ASCII. It does not hold
    // for a name with an underscore, as the "Bull nose_T_6" case shows.
    ReadMillToolStationLabel(MillToolStationLabel(1, "\xE7\x90\x83 R3"), type, name);
    EXPECT_EQ(type, 1);
    EXPECT_STREQ(name, "\xE7\x90\x83 R3");
}

TEST_F(MillToolMagazine, AnEmptyTypeTextIsTheTypeNumber) {
    SetTypeTexts({"Flat", "", "Bull nose", "V-bit"});
    // The number shown counts from 1, so type 1 becomes "2#". Reading a label uses the same
    // replacement text, which is how "2#_B3" leads back to type 1.
    EXPECT_STREQ(MillToolTypeText(1), "2#");
    EXPECT_STREQ(MillToolStationLabel(1, "B3"), "2#_B3");
    int type = -1;
    CString name;
    ReadMillToolStationLabel("2#_B3", type, name);
    EXPECT_EQ(type, 1);
    EXPECT_STREQ(MillToolTypeText(0), "Flat");
}

TEST_F(MillToolMagazine, FilesAsFound) {
    // Without the type key of station index 3, station 4 holds a type 0 tool with its own name.
    WriteFileBytes(path, FullFile("m_toolStationToolIndex3"));
    MillToolLibParameters set;
    LoadMillToolLibPara(set, path.c_str());
    // The missing key reads as 0, not as the -1 of a fresh set, so the station does not become
    // empty.
    EXPECT_EQ(set.m_toolStationToolIndex[3], 0);
    EXPECT_STREQ(set.m_toolStationToolName[3], "S3");
    EXPECT_EQ(set.m_toolStationToolIndex[2], 2);
    EXPECT_STREQ(MillToolStationLabel(set.m_toolStationToolIndex[3], set.m_toolStationToolName[3]),
                 "Flat_S3");
    EXPECT_TRUE(boxes.empty());

    // A spindle type of 5 loads and means no tool.
    std::string five = FullFile("m_CurrentToolIndex");
    // The text ends inside the section, so the added line still belongs to it. The key now stands
    // after the marker, which shows that loading does not depend on key order.
    five += "m_CurrentToolIndex=5\r\n";
    WriteFileBytes(path, five);
    LoadMillToolLibPara(set, path.c_str());
    // Loading keeps the number as found. The range is applied when the label is made.
    EXPECT_EQ(set.m_CurrentToolIndex, 5);
    EXPECT_STREQ(MillToolStationLabel(set.m_CurrentToolIndex, set.m_CurrentToolName), "");
    EXPECT_TRUE(boxes.empty());

    // An extra section is gone after a save; the keys are in their order.
    WriteFileBytes(path, "[Other]\r\na=1\r\n" + FullFile() + "[More]\r\nb=2\r\n");
    LoadMillToolLibPara(set, path.c_str());
    ASSERT_TRUE(SaveMillToolLibPara(set, path.c_str()));
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    ASSERT_EQ(ini.NumKeys(), 1);
    EXPECT_STREQ(ini.names[0], "MillToolLibPara");
    std::vector<std::string> keys;
    for (int n = 0; n < kToolStationCount; ++n)
        for (const char* member : {"m_toolStationPosx", "m_toolStationPosy", "m_toolStationPosz",
                                   "m_toolStationToolIndex", "m_toolStationToolName"})
            keys.push_back(member + std::to_string(n));
    for (const char* key :
         {"m_toolDuiDaoPos0", "m_toolDuiDaoPos1", "m_dtoolDuiDaoCpmpensation", "m_combo_GripperPort",
          "m_combo_CoverOpenCheckPort", "m_combo_CoverCloseCheckPort", "m_combo_ToolManulCtrlPort",
          "m_combo_CoverOpenPort", "m_combo_CoverClosePort", "m_combo_ToolTableUpDownPort",
          "m_combo_ToolDuidaoPort", "m_combo_millDuidaoLimitPort", "m_iDelay4Spindle", "m_iDelay4SpindleOff",
          "m_CurrentToolIndex", "m_CurrentToolName", "m_iFileWriteOKVar"})
        keys.push_back(key);
    // Stops the test on a different count, since the loop below indexes the file's names by the
    // expected list. The list has 45 station keys and 17 single ones.
    ASSERT_EQ(ini.keys[0].names.GetSize(), static_cast<INT_PTR>(keys.size()));
    for (std::size_t k = 0; k < keys.size(); ++k)
        EXPECT_EQ(std::string(ini.keys[0].names[k].GetString()), keys[k]) << k;
    // An empty station is written as -1.
    set.m_toolStationToolIndex[6] = -1;
    set.m_toolStationToolName[6].Empty();
    ASSERT_TRUE(SaveMillToolLibPara(set, path.c_str()));
    // The two lines are searched as one string, so the name key must follow directly and be
    // written even with nothing after its equals sign.
    EXPECT_NE(ReadFileBytes(path).find("m_toolStationToolIndex6=-1\r\nm_toolStationToolName6=\r\n"),
              std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MillToolMagazine, AFileWithoutTheMarkerIsToldAndKept) {
    std::string found = FullFile("m_iFileWriteOKVar");
    WriteFileBytes(path, found);
    MillToolLibParameters set;
    LoadMillToolLibPara(set, path.c_str());
    // What the file gave is in use.
    EXPECT_STREQ(set.m_toolStationToolName[8], "S8");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("MillToolLib.ini.bak"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(LogCount("error - The file " + path), 1);
    // The message already names the backup, but loading does not create it. The next save does,
    // with the bytes of the file as it was found.
    EXPECT_FALSE(fs::exists(path + ".bak"));
    ASSERT_TRUE(SaveMillToolLibPara(set, path.c_str()));
    EXPECT_EQ(ReadFileBytes(path + ".bak"), found);
    MillToolLibParameters again;
    LoadMillToolLibPara(again, path.c_str());
    EXPECT_EQ(again.m_iFileWriteOKVar, kFileWriteOkMarker);
    // The save wrote the marker, so the second load adds no box to the first one.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MillToolMagazine, TheOperatorsChangesThroughTheCard) {
    // The change is made on the card's own set and saved in the same call, whose result tells
    // whether the save succeeded.
    ASSERT_TRUE(card.ChangeMillToolLib([](MillToolLibParameters& set) {
        for (int n = 0; n < kToolStationCount; ++n) {
            set.m_toolStationPosx[n] = 100.0 + n;
            set.m_toolStationToolIndex[n] = n % 4;
            set.m_toolStationToolName[n].Format("T%d", n);
        }
        set.m_toolStationToolIndex[1] = -1;
        set.m_toolStationToolName[1].Empty();
    }));
    ASSERT_EQ(card.m_MillToolLib.m_iFileWriteOKVar, kFileWriteOkMarker);
    ASSERT_EQ(MillToolLibParaPath(),
              (ruviri::test::ProgramFolder() / "KRVParameters" / "MillToolLib.ini").string());
    const std::string file = MillToolLibParaPath();

    // Place a tool in station 2, rename the tool of station 5, empty station 7, mount a tool.
    auto change = [](MillToolLibParameters& set) {
        // The station numbers above count from 1 and the arrays from 0: station 2 is index 1,
        // station 5 is index 4 and station 7 is index 6.
        set.m_toolStationToolIndex[1] = 3;
        set.m_toolStationToolName[1] = "V 60";
        set.m_toolStationToolName[4] = "flat 6 long";
        set.m_toolStationToolIndex[6] = -1;
        set.m_toolStationToolName[6].Empty();
        set.m_CurrentToolIndex = 2;
        set.m_CurrentToolName = "\xE5\x9C\x86 8";
    };
    ASSERT_TRUE(card.ChangeMillToolLib(change));
    MillToolLibParameters loaded;
    LoadMillToolLibPara(loaded, file.c_str());
    EXPECT_EQ(loaded.m_toolStationToolIndex[1], 3);
    EXPECT_STREQ(loaded.m_toolStationToolName[1], "V 60");
    EXPECT_STREQ(loaded.m_toolStationToolName[4], "flat 6 long");
    // The rename touched the name alone, so the type is still 4 % 4 = 0.
    EXPECT_EQ(loaded.m_toolStationToolIndex[4], 0);
    EXPECT_EQ(loaded.m_toolStationToolIndex[6], -1);
    EXPECT_STREQ(loaded.m_toolStationToolName[6], "");
    EXPECT_EQ(loaded.m_CurrentToolIndex, 2);
    EXPECT_STREQ(loaded.m_CurrentToolName, "\xE5\x9C\x86 8");
    EXPECT_EQ(loaded.m_toolStationPosx[8], 108.0);

    // A write failing part-way leaves the old file; memory keeps the change; told once.
    const std::string before = ReadFileBytes(file);
    // With the log removed, the count at the end covers this failed save alone.
    fs::remove(ruviri::LogFilePath());
    bool saved = true;
    // The 45 station keys take more than 600 bytes by their names alone, so the write is bound to
    // stop before the file is complete.
    WithFileSizeLimit(600, [&] {
        saved =
            card.ChangeMillToolLib([](MillToolLibParameters& set) { set.m_toolStationToolName[2] = "new"; });
    });
    EXPECT_FALSE(saved);
    // Equal bytes mean the new content never replaced the old file, not even in part. Memory and
    // file differ from here on.
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_STREQ(card.CopyMillToolLib().m_toolStationToolName[2], "new");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(file), std::string::npos);
    EXPECT_EQ(LogCount("error - The file " + file + " could not be saved"), 1);
}

TEST_F(MillToolMagazine, ChangesFromTwoThreadsAreNeverHalfSaved) {
    // A worker's tool change and the dialog's edits: each change is whole in every saved file.
    auto writer = [this](int first) {
        for (int round = 0; round < 20; ++round)
            card.ChangeMillToolLib([&](MillToolLibParameters& set) {
                for (int n = 0; n < kToolStationCount; ++n)
                    set.m_toolStationToolName[n].Format("R%d", first + round);
            });
    };
    std::thread worker(writer, 1000);
    writer(0);
    // The worker uses the card and the local writer, so it must end before either is read or goes
    // out of scope.
    worker.join();
    MillToolLibParameters loaded;
    LoadMillToolLibPara(loaded, MillToolLibParaPath().c_str());
    for (int n = 1; n < kToolStationCount; ++n)
        EXPECT_EQ(loaded.m_toolStationToolName[n], loaded.m_toolStationToolName[0]);
    // The last change is "R19" or "R1019", depending on which thread finishes last. File and
    // memory must agree on it, so saves have to reach the file in the order of the changes.
    EXPECT_EQ(loaded.m_toolStationToolName[0], card.CopyMillToolLib().m_toolStationToolName[0]);
}

}  // namespace
