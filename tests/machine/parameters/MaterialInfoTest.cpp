// The material library: its keyword-block file, the 19 lists with their closing entries, and what
// a file that cannot be read whole or saved leaves behind.
#include "machine/parameters/MaterialInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

struct Material {
    std::string name;
    int tool;
    double thickness;
    double speed;
    bool operator==(const Material&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Material& m) {
    return out << "{\"" << m.name << "\", " << m.tool << ", " << m.thickness << ", " << m.speed << "}";
}

using Lists = std::vector<std::vector<Material>>;

Lists ListsOf(const MaterialInfoList lists[kMaterialListCount]) {
    Lists out(kMaterialListCount);
    for (int type = 0; type < kMaterialListCount; ++type)
        for (INT_PTR i = 0; i < lists[type].GetSize(); ++i) {
            const MaterialInfo& m = lists[type][i];
            out[type].push_back(
                {m.m_strName.GetString(), m.m_dToolIndex, m.m_dMaterialThick, m.m_dCuttingSpeed});
        }
    return out;
}

Material Closing(int type) {
    return {"KRV_New_0.0", type, 2.0, 5.0};
}

// The lists a load gives when the file holds only the materials named, in order, per type.
Lists Expected(const std::vector<std::pair<int, std::vector<Material>>>& held) {
    Lists out(kMaterialListCount);
    for (const auto& [type, materials] : held)
        out[type] = materials;
    for (int type = 0; type < kMaterialListCount; ++type)
        if (out[type].empty() || out[type].back().name != "KRV_New_0.0")
            out[type].push_back(Closing(type));
    return out;
}

std::string Entry(const std::string& name, int tool, double thickness = 2.0, double speed = 5.0) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "MATERIALINFOBEGIN\nName:%s\nm_dMaterialThick:%f\nm_dCuttingSpeed:%f\nm_dToolIndex:%d\n"
                  "MATERIALINFOEND\n\n",
                  name.c_str(), thickness, speed, tool);
    return text;
}

class MaterialLib : public LibraryFileTest {
protected:
    MaterialLib() : LibraryFileTest("materials", "MaterialInfo.lib") {}

    Lists Load() {
        LoadMaterialInfoLib(lists, path);
        return ListsOf(lists);
    }
    MaterialInfoList lists[kMaterialListCount];
};

const std::string kNoFile = "<no file>";

TEST_F(MaterialLib, FileTextsAndTheirLists) {
    const struct {
        const char* name;
        std::string text;  // kNoFile: no file
        Lists lists;
        bool logged;  // a line says what was left out
    } cases[] = {
        {"no file", kNoFile, Expected({}), false},
        {"empty library", "FILESTART\nFILEEND\n", Expected({}), false},
        {"entries of several tools in any order",
         "FILESTART\n" + Entry("felt_3.0000", 7, 3.0, 8.0) + Entry("card_1.0000", 0, 1.0, 20.0) +
             Entry("foam_10.0000", 7, 10.0, 6.0) + "FILEEND\n",
         Expected({{0, {{"card_1.0000", 0, 1.0, 20.0}}},
                   {7, {{"felt_3.0000", 7, 3.0, 8.0}, {"foam_10.0000", 7, 10.0, 6.0}}}}),
         false},
        {"a closing entry with more entries after it",
         "FILESTART\n" + Entry("a", 2) + Entry("KRV_New_0.0", 2) + Entry("b", 2, 4.0) + "FILEEND\n",
         Expected({{2, {{"a", 2, 2.0, 5.0}, Closing(2), {"b", 2, 4.0, 5.0}, Closing(2)}}}), false},
        {"the closing name in other letter case is no closing entry",
         "FILESTART\n" + Entry("krv_new_0.0", 4) + "FILEEND\n",
         Expected({{4, {{"krv_new_0.0", 4, 2.0, 5.0}, Closing(4)}}}), false},
        {"tool types outside 0 to 18 are left out, the rest stays",
         "FILESTART\n" + Entry("low", -3) + Entry("kept", 18) + Entry("high", 19) +
             "MATERIALINFOBEGIN\nName:no type line\nMATERIALINFOEND\n" + Entry("after", 1) + "FILEEND\n",
         Expected({{18, {{"kept", 18, 2.0, 5.0}}}, {1, {{"after", 1, 2.0, 5.0}}}}), true},
        {"an entry cut off by the end of the file",
         "FILESTART\n" + Entry("whole", 5) + "MATERIALINFOBEGIN\nName:cut\nm_dToolIndex:5\n",
         Expected({{5, {{"whole", 5, 2.0, 5.0}}}}), true},
        {"keywords in any letter case, keys only as written",
         "filestart\n  materialinfobegin \nName:x\nm_dToolIndex:3\nM_dMaterialThick:9\nMaterialInfoEnd\n"
         "FileEnd\n" +
             Entry("after the end", 3),
         Expected({{3, {{"x", 3, 2.0, 5.0}}}}), false},
        {"malformed numbers read as 0",
         "FILESTART\nMATERIALINFOBEGIN\nName:m\nm_dToolIndex:6\nm_dMaterialThick:abc\nm_dCuttingSpeed:\n"
         "MATERIALINFOEND\nFILEEND\n",
         Expected({{6, {{"m", 6, 0.0, 0.0}}}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        fs::remove(ruviri::LogFilePath());
        ruviri::ResetLibraryFileNotes();
        if (c.text != kNoFile)
            WriteFileBytes(path, c.text);
        EXPECT_EQ(Load(), c.lists);
        EXPECT_TRUE(boxes.empty());
        if (c.text == kNoFile) {
            EXPECT_EQ(LogCount(path + " does not exist"), 1);
        }
        EXPECT_EQ(LogCount("error - The file " + path + " could not be read whole"), c.logged ? 1 : 0);
    }
}

TEST_F(MaterialLib, TheDefaultsOfANewEntry) {
    Load();
    for (int type = 0; type < kMaterialListCount; ++type) {
        ASSERT_EQ(lists[type].GetSize(), 1);
        const MaterialInfo& closing = lists[type][0];
        EXPECT_STREQ(closing.m_strName, "KRV_New_0.0");
        EXPECT_EQ(closing.m_dToolIndex, type);
        EXPECT_EQ(closing.m_dMaterialThick, 2.0);
        EXPECT_EQ(closing.m_dCuttingSpeed, 5.0);
        EXPECT_EQ(closing.m_CutterDepthAdd, 0.0);
        EXPECT_EQ(closing.m_dTotalDepth_general, 0.0);
        EXPECT_EQ(closing.m_bAllthick_general, 0);
    }
    EXPECT_STREQ(MaterialInfo().m_strName, "default_0.00");
    EXPECT_EQ(MaterialInfo().m_dToolIndex, -1);
}

TEST_F(MaterialLib, SaveThenLoadGivesTheSameLists) {
    Load();
    MaterialInfo felt;
    felt.m_strName = "felt_3.0000";
    felt.m_dToolIndex = 7;
    felt.m_dMaterialThick = 3.0;
    felt.m_dCuttingSpeed = 12.5;
    felt.m_CutterDepthAdd = 0.25;
    felt.m_dTotalDepth_general = 3.0;
    felt.m_dStepDepth_general = 1.5;
    felt.m_dLastDepth_general = 0.5;
    felt.m_bAllthick_general = 1;
    felt.m_bEnableLastDepth_general = 1;
    lists[7].InsertAt(0, felt);
    // A list whose closing entry went missing in memory gets one in the file only.
    lists[11].RemoveAll();
    ASSERT_TRUE(SaveMaterialInfoLib(lists, path));
    EXPECT_EQ(lists[11].GetSize(), 0);

    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(
        text.rfind("FILESTART\nMATERIALINFOBEGIN\nName:KRV_New_0.0\nm_dMaterialThick:2.000000\n"
                   "m_dCuttingSpeed:5.000000\nm_dToolIndex:0\nm_CutterDepthAdd:0.000000\n"
                   "m_dTotalDepth_general:0.000000\nm_dStepDepth_general:0.000000\n"
                   "m_dLastDepth_general:0.000000\nm_bAllthick_general:0\nm_bEnableLastDepth_general:0\n"
                   "MATERIALINFOEND\n\nMATERIALINFOBEGIN\n",
                   0),
        0u);
    EXPECT_EQ(text.substr(text.size() - 25), "MATERIALINFOEND\n\nFILEEND\n");
    // Each list ends with exactly one closing entry in the file: 19 in all.
    int closings = 0;
    for (std::size_t at = text.find("Name:KRV_New_0.0\n"); at != std::string::npos;
         at = text.find("Name:KRV_New_0.0\n", at + 1))
        ++closings;
    EXPECT_EQ(closings, kMaterialListCount);

    MaterialInfoList fresh[kMaterialListCount];
    LoadMaterialInfoLib(fresh, path);
    MaterialInfo closing = MakeClosingMaterial(11);
    lists[11].Add(closing);
    EXPECT_EQ(ListsOf(fresh), ListsOf(lists));
    const MaterialInfo& loaded = fresh[7][0];
    EXPECT_EQ(loaded.m_CutterDepthAdd, 0.25);
    EXPECT_EQ(loaded.m_dStepDepth_general, 1.5);
    EXPECT_EQ(loaded.m_dLastDepth_general, 0.5);
    EXPECT_EQ(loaded.m_bAllthick_general, 1);
    EXPECT_EQ(loaded.m_bEnableLastDepth_general, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MaterialLib, AFileNotReadWholeIsKeptBeforeTheNextSave) {
    const std::string found = "FILESTART\n" + Entry("a", 1) + Entry("lost", 40) + "FILEEND\n";
    WriteFileBytes(path, found);
    Load();
    EXPECT_FALSE(fs::exists(path + ".bak"));
    ASSERT_TRUE(SaveMaterialInfoLib(lists, path));
    EXPECT_EQ(ReadFileBytes(path + ".bak"), found);
    EXPECT_EQ(ReadFileBytes(path).find("lost"), std::string::npos);
}

TEST_F(MaterialLib, AFailedSaveKeepsTheFileAndTheListsAndTellsOnce) {
    Load();
    ASSERT_TRUE(SaveMaterialInfoLib(lists, path));
    const std::string before = ReadFileBytes(path);
    for (int n = 0; n < 40; ++n) {
        MaterialInfo m;
        m.m_strName.Format("m_%d", n);
        m.m_dToolIndex = n % kMaterialListCount;
        lists[m.m_dToolIndex].InsertAt(0, m);
    }
    const Lists inMemory = ListsOf(lists);
    fs::remove(ruviri::LogFilePath());
    bool saved = true;
    WithFileSizeLimit(2000, [&] { saved = SaveMaterialInfoLib(lists, path); });
    EXPECT_FALSE(saved);
    WithFileSizeLimit(2000, [&] { saved = SaveMaterialInfoLib(lists, path); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(ListsOf(lists), inMemory);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(path), std::string::npos);
    EXPECT_EQ(LogCount("error - The file " + path + " could not be saved"), 2);
}

TEST_F(MaterialLib, BadInputsEndWithNineteenClosedLists) {
    std::string sample = "FILESTART\n";
    for (int n = 0; n < 8; ++n)
        sample += Entry("mat_" + std::to_string(n), n * 3 % kMaterialListCount, 1.0 + n, 4.0);
    sample += "FILEEND\n";
    auto cases = ruviri::test::StandardBadInputs<Lists>(
        sample, "MATERIALINFOBEGIN Name:m_dToolIndex:", [](const std::string&, const Lists& lists) {
            ASSERT_EQ(static_cast<int>(lists.size()), kMaterialListCount);
            for (int type = 0; type < kMaterialListCount; ++type) {
                ASSERT_FALSE(lists[type].empty());
                EXPECT_EQ(lists[type].back(), Closing(type));
                for (const Material& m : lists[type])
                    EXPECT_EQ(m.tool, type);
            }
        });
    cases.push_back(
        {"a huge tool type", "MATERIALINFOBEGIN\nm_dToolIndex:99999999999999999999\nMATERIALINFOEND\n", {}});
    static const char kNul[] = "MATERIALINFOBEGIN\nName:a\0b\nm_dToolIndex:1\0\nMATERIALINFOEND\n";
    cases.push_back({"NUL bytes", std::string(kNul, sizeof kNul - 1), {}});
    ruviri::test::RunBadInputs<Lists>(cases, [this](const std::string& bytes) {
        WriteFileBytes(path, bytes);
        return Load();
    });
}

}  // namespace
