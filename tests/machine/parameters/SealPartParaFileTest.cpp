/*
 * Checks how seal part records are saved, loaded and replaced by defaults when their file is
 * missing, incomplete or damaged. Filled supplies records whose fields can be told apart, and
 * ExpectSameFileFields compares what the file carries. A marker in a section of its own, behind
 * the data, decides between the states Loaded and Unwritten, and LoadSealPartParaOrDefaults acts
 * on that state. MessageTexts stands in for the operator's message box, so it must exist before
 * the load whose messages are counted.
 */
#include "machine/parameters/SealPartParaFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/parameters/IniFile.h"
#include "platform/mfc/MessageBox.h"
#include "tests/io/BadInputHarness.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

// Every field a different value (doubles that survive the "%e" form).
CSealPartPara Filled(double base) {
    CSealPartPara p;
    p.m_iSealPartShape = 1;
    p.m_name = "DN50 \xE6\xB3\x95\xE5\x85\xB0";
    double v = base;
    // The 36 doubles run from base in steps of 1.25: base 3 gives 3, 4.25 and so on up to 46.75.
    // Two fields swapped between save and load therefore show up as a difference. A new double in
    // the file belongs in this list.
    for (double* field : {&p.m_circle_angle,
                          &p.m_circle_diameter,
                          &p.m_circle_diameter_2,
                          &p.m_circle_diameter_1,
                          &p.m_circle_diameter_3,
                          &p.m_circle_gap,
                          &p.m_circle_division_angle_gap,
                          &p.m_circle_division_angle_start,
                          &p.m_circle_division_angle,
                          &p.m_circle_division_connect_len,
                          &p.m_circle_division_initialLen,
                          &p.m_circle_division_depth,
                          &p.m_circle_division_anglex,
                          &p.m_dSealBridgeWidth,
                          &p.m_dSealBridgeRadius,
                          &p.m_dSealBridgeDistance2Middle,
                          &p.m_rect_width_distance_1,
                          &p.m_rect_width_distance_2,
                          &p.m_rect_width_distance_3,
                          &p.m_rect_length_distance_1,
                          &p.m_rect_length_distance_2,
                          &p.m_rect_length_distance_3,
                          &p.m_rect_length_distance_4,
                          &p.m_rect_width_distance_4,
                          &p.m_rect_diameter,
                          &p.m_rect_gap,
                          &p.m_dInnerRoundRadius,
                          &p.m_material_density,
                          &p.m_material_cost,
                          &p.m_produce_cost,
                          &p.m_develop_cost,
                          &p.m_oher_cost,
                          &p.m_material_cost_ratio,
                          &p.m_produce_cost_ratio,
                          &p.m_develop_cost_ratio,
                          &p.m_oher_cost_ratio}) {
        *field = v;
        v += 1.25;
    }
    // The 11 whole numbers count up from base + 2, so base 3 gives 5 to 15. None of them is 0, the
    // value a missing key reads as.
    int n = static_cast<int>(base) + 2;
    for (int* field :
         {&p.m_circle_count, &p.m_circle_totalNum_x, &p.m_circle_totalNum_y, &p.m_circle_division_type,
          &p.m_circle_division_single_output, &p.m_circle_division_ncount, &p.m_bSealBridgeShape,
          &p.m_rect_width_count, &p.m_rect_totalNum_x, &p.m_rect_totalNum_y, &p.m_rect_length_count}) {
        *field = n++;
    }
    p.m_circle_division = true;
    p.m_bAddBridge = true;
    // The file does not carry the thickness. It is set here so that a load returning 0 proves
    // that.
    p.m_material_thickness = 7.5;
    return p;
}

// The thickness is left out on purpose. The marker is compared as well, so the first record must
// be one that was saved, since saving is what stamps it.
void ExpectSameFileFields(const CSealPartPara& a, const CSealPartPara& b) {
    EXPECT_EQ(a.m_iSealPartShape, b.m_iSealPartShape);
    EXPECT_EQ(a.m_name, b.m_name);
// The macro prints the field name on a mismatch, which the values alone would not reveal. It is
// undefined again at the end of the function.
#define SAME(f) EXPECT_EQ(a.f, b.f) << #f
    SAME(m_circle_angle);
    SAME(m_circle_diameter);
    SAME(m_circle_count);
    SAME(m_circle_diameter_2);
    SAME(m_circle_diameter_1);
    SAME(m_circle_diameter_3);
    SAME(m_circle_gap);
    SAME(m_circle_totalNum_x);
    SAME(m_circle_totalNum_y);
    SAME(m_circle_division);
    SAME(m_circle_division_type);
    SAME(m_circle_division_angle_gap);
    SAME(m_circle_division_angle_start);
    SAME(m_circle_division_angle);
    SAME(m_circle_division_connect_len);
    SAME(m_circle_division_single_output);
    SAME(m_circle_division_initialLen);
    SAME(m_circle_division_ncount);
    SAME(m_circle_division_depth);
    SAME(m_circle_division_anglex);
    SAME(m_bAddBridge);
    SAME(m_dSealBridgeWidth);
    SAME(m_dSealBridgeRadius);
    SAME(m_bSealBridgeShape);
    SAME(m_dSealBridgeDistance2Middle);
    SAME(m_rect_width_distance_1);
    SAME(m_rect_width_distance_2);
    SAME(m_rect_width_distance_3);
    SAME(m_rect_width_count);
    SAME(m_rect_length_distance_1);
    SAME(m_rect_length_distance_2);
    SAME(m_rect_length_distance_3);
    SAME(m_rect_length_distance_4);
    SAME(m_rect_width_distance_4);
    SAME(m_rect_diameter);
    SAME(m_rect_gap);
    SAME(m_rect_totalNum_x);
    SAME(m_rect_totalNum_y);
    SAME(m_rect_length_count);
    SAME(m_dInnerRoundRadius);
    SAME(m_material_density);
    SAME(m_material_cost);
    SAME(m_produce_cost);
    SAME(m_develop_cost);
    SAME(m_oher_cost);
    SAME(m_material_cost_ratio);
    SAME(m_produce_cost_ratio);
    SAME(m_develop_cost_ratio);
    SAME(m_oher_cost_ratio);
    SAME(m_iFileWriteOKVar);
#undef SAME
}

// Collects message box texts for as long as it lives, then puts back the handler that was there
// before. The handler holds a pointer to this object, so the object must stay in its place while
// it is installed.
class MessageTexts {
public:
    MessageTexts() {
        m_previous = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            // A std::string cannot be built from a null pointer, so a null text is recorded as an
            // empty one and still counts as a message.
            texts.emplace_back(text != nullptr ? text : "");
            return IDOK;
        });
    }
    ~MessageTexts() { ruviri::SetMessageBoxHandler(m_previous); }
    std::vector<std::string> texts;

private:
    ruviri::MessageBoxHandler m_previous;
};

}  // namespace

TEST(SealPartParaFile, SaveThenLoadGivesBackEveryFieldButTheThickness) {
    CSealPartPara saved = Filled(3.0);
    const fs::path path = FileIn("seal", "SealPartPara.ini");
    SaveSealPartPara(saved, path.c_str());
    EXPECT_EQ(saved.m_iFileWriteOKVar, kFileWriteOkMarker);

    CSealPartPara loaded;
    EXPECT_EQ(LoadSealPartPara(loaded, path.c_str()), SealPartFileState::Loaded);
    ExpectSameFileFields(saved, loaded);
    // The saved record held 7.5, so 0 can only mean that the value never went through the file.
    EXPECT_EQ(loaded.m_material_thickness, 0.0);

    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    // CIniFile calls a section a key and an entry in it a value: two keys here are the data
    // section and the marker section, in that order.
    ASSERT_EQ(ini.NumKeys(), 2);
    EXPECT_STREQ(ini.names[0], "SealPartPara");
    EXPECT_STREQ(ini.names[1], "KRV_SEALPART");
    // 51 is the 36 doubles and 11 whole numbers from Filled, the two flags, the shape and the
    // name. A field added to the file has to be counted here and compared in ExpectSameFileFields.
    EXPECT_EQ(ini.NumValues("SealPartPara"), 51);
    EXPECT_EQ(ini.NumValues("KRV_SEALPART"), 1);
    // These four positions pin the order of the entries in the file, from the first at 0 to the
    // last at 50.
    EXPECT_STREQ(ini.keys[0].names[0], "m_name");
    EXPECT_STREQ(ini.keys[0].names[11], "m_bAddBridge");
    EXPECT_STREQ(ini.keys[0].names[46], "m_oher_cost");
    EXPECT_STREQ(ini.keys[0].names[50], "m_oher_cost_ratio");
}

TEST(SealPartParaFile, SaveReplacesOtherSectionsAndWritesFlagsAsOne) {
    const fs::path path = FileIn("seal", "flags.ini");
    // The flags hold 5 and -2 to show that a nonzero number of either sign loads as true. The
    // marker is present, so the file counts as Loaded although nearly all of its fields are
    // absent.
    WriteFileBytes(path,
                   "[Other]\r\nx=1\r\n[SealPartPara]\r\nm_bAddBridge=5\r\nm_circle_division=-2\r\n"
                   "m_extra=9\r\n[KRV_SEALPART]\r\nm_iFileWriteOKVar=1263687217\r\n");
    CSealPartPara p;
    EXPECT_EQ(LoadSealPartPara(p, path.c_str()), SealPartFileState::Loaded);
    EXPECT_TRUE(p.m_bAddBridge);
    EXPECT_TRUE(p.m_circle_division);
    EXPECT_EQ(p.m_circle_count, 0);  // a missing key reads as 0
    // Saving writes the file anew instead of merging into it: the foreign section and the unknown
    // m_extra entry disappear, and 5 and -2 become 1.
    SaveSealPartPara(p, path.c_str());
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.NumKeys(), 2);
    EXPECT_EQ(ini.FindKey("Other"), -1);
    EXPECT_STREQ(ini.GetValue("SealPartPara", "m_bAddBridge"), "1");
    EXPECT_STREQ(ini.GetValue("SealPartPara", "m_circle_division"), "1");
    EXPECT_EQ(ini.FindValue(ini.FindKey("SealPartPara"), "m_extra"), -1);
}

TEST(SealPartParaFile, WithoutTheMarkerSectionTheDefaultsKeepNameDivisionBridgeAndCorner) {
    CSealPartPara saved = Filled(2.0);
    const fs::path path = FileIn("seal-nomarker", "SealPartPara.ini");
    SaveSealPartPara(saved, path.c_str());
    {
        CIniFile ini(path.c_str());
        ASSERT_TRUE(ini.ReadFile());
        // Only the marker goes; the data section stays complete and readable. That lets the checks
        // below separate the fields that keep their loaded value from those that are reset.
        ini.DeleteKey("KRV_SEALPART");
        ASSERT_TRUE(ini.WriteFile());
    }
    // The bytes are taken after the marker was removed, because the backup has to equal the file
    // as the loader finds it, not as it was first saved.
    const std::string before = ReadFileBytes(path);
    MessageTexts messages;
    CSealPartPara p;
    EXPECT_EQ(LoadSealPartParaOrDefaults(p, path.c_str()), SealPartFileState::Unwritten);
    EXPECT_EQ(p.m_iFileWriteOKVar, 0);
    EXPECT_EQ(p.m_iSealPartShape, 0);
    // The reset fields held something else in the file: the count was 4 as well, but the shape was
    // 1 and m_circle_diameter_1 was 2 + 3 * 1.25 = 5.75, so their zeros show the defaults at work.
    EXPECT_EQ(p.m_circle_count, 4);
    EXPECT_EQ(p.m_circle_diameter_1, 0.0);
    EXPECT_EQ(p.m_rect_length_distance_3, 0.0);
    EXPECT_EQ(p.m_circle_totalNum_x, 0);
    EXPECT_EQ(p.m_oher_cost, 0.0);
    // From here on the fields keep what the file gave, although the file counts as unwritten.
    // Resetting the whole record would lose them.
    EXPECT_EQ(p.m_name, saved.m_name);
    EXPECT_EQ(p.m_circle_division, saved.m_circle_division);
    EXPECT_EQ(p.m_circle_division_anglex, saved.m_circle_division_anglex);
    EXPECT_EQ(p.m_dSealBridgeWidth, saved.m_dSealBridgeWidth);
    EXPECT_EQ(p.m_bSealBridgeShape, saved.m_bSealBridgeShape);
    EXPECT_EQ(p.m_dInnerRoundRadius, saved.m_dInnerRoundRadius);
    // The operator hears of it once, and the old values are kept beside the file.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find(path.string()), std::string::npos);
    EXPECT_EQ(ReadFileBytes(fs::path(path.string() + ".bak")), before);
}

TEST(SealPartParaFile, AMissingFileGivesTheDefaultsWithoutAMessage) {
    MessageTexts messages;
    CSealPartPara p;
    // A value left from earlier use must not survive a missing file: the defaults overwrite it
    // with 0.
    p.m_circle_diameter_1 = 50.0;
    const fs::path path = FileIn("seal-missing", "SealPartPara.ini");
    EXPECT_EQ(LoadSealPartParaOrDefaults(p, path.c_str()), SealPartFileState::Missing);
    EXPECT_EQ(p.m_circle_diameter_1, 0.0);
    EXPECT_EQ(p.m_circle_division_angle_gap, 90.0);  // a new record's own starting value
    EXPECT_EQ(p.m_circle_division_ncount, 3);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(fs::exists(path.string() + ".bak"));
}

TEST(SealPartParaFile, AnInterruptedSaveLeavesTheOldFile) {
    const fs::path path = FileIn("seal-interrupted", "SealPartPara.ini");
    CSealPartPara old = Filled(1.0);
    SaveSealPartPara(old, path.c_str());
    const std::string before = ReadFileBytes(path);
    // The limits stop the write at once, early, halfway and just before the end. The changed
    // record has larger whole numbers, 7 to 17 instead of 3 to 13, so its file is no shorter than
    // the old one and even the last limit cuts it.
    for (std::size_t limit : {std::size_t(0), std::size_t(100), before.size() / 2, before.size() - 3}) {
        SCOPED_TRACE(limit);
        CSealPartPara changed = Filled(5.0);
        WithFileSizeLimit(limit, [&] { SaveSealPartPara(changed, path.c_str()); });
        EXPECT_EQ(ReadFileBytes(path), before);
        // The folder holds the one parameter file and nothing else, so a failed save must not
        // leave a partly written file beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
    }
}

TEST(SealPartParaFile, BadFilesEndWithTheDefaultsOrTheirOwnValues) {
    CSealPartPara sample = Filled(4.0);
    const fs::path samplePath = FileIn("seal-bad", "sample.ini");
    SaveSealPartPara(sample, samplePath.c_str());
    const fs::path path = FileIn("seal-bad", "SealPartPara.ini");
    // Cases without a marker can raise a message, and the collector answers it so that the run
    // does not depend on a real message box. The texts themselves are not checked here.
    MessageTexts messages;
    auto cases = ruviri::test::StandardBadInputs<SealPartFileState>(
        ReadFileBytes(samplePath),
        "m_circle_count=", [](const std::string& bytes, const SealPartFileState& state) {
            // Only a file that reaches the marker counts as written.
            if (bytes.find("m_iFileWriteOKVar=1263687217\r\n") == std::string::npos) {
                // The check goes one way only. Without the complete marker line, line end
                // included, a file must not count as Loaded; a file that has the line may still
                // end in another state.
                EXPECT_NE(state, SealPartFileState::Loaded);
            }
        });
    ruviri::test::RunBadInputs<SealPartFileState>(cases, [&](const std::string& bytes) {
        WriteFileBytes(path, bytes);
        CSealPartPara p;
        const SealPartFileState state = LoadSealPartParaOrDefaults(p, path.c_str());
        if (state != SealPartFileState::Loaded) {
            // The sample holds a count of 6 and shape 1, so 4 and 0 here come from the defaults
            // and not from a partly read file.
            EXPECT_EQ(p.m_circle_count, 4);
            EXPECT_EQ(p.m_iSealPartShape, 0);
        }
        return state;
    });
}

TEST(SealPartParaFile, ANameWithALineBreakCannotAddKeys) {
    const fs::path path = FileIn("seal-name", "SealPartPara.ini");
    CSealPartPara p;
    // Written as it stands, the part after the first line break would read as an entry of its own
    // and set the shape to 1.
    p.m_name = "DN50\r\nm_iSealPartShape=1\rX";
    SaveSealPartPara(p, path.c_str());
    CSealPartPara loaded;
    ASSERT_EQ(LoadSealPartPara(loaded, path.c_str()), SealPartFileState::Loaded);
    // The breaks must come back unchanged, so dropping them or replacing them with spaces on
    // saving would not do. The shape staying 0 and the entry count staying 51 show that the name
    // remained a single entry.
    EXPECT_EQ(loaded.m_name, p.m_name);
    EXPECT_EQ(loaded.m_iSealPartShape, 0);
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.NumValues("SealPartPara"), 51);
}
