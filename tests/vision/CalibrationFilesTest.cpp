/*
 * Checks how three records travel to disk and back: the camera data and the code-teeth parameters
 * as INI files, and the calibration grid as a line format of its own. A typical test writes a
 * record or hand-made text into a file, loads it into a second record and compares; order and
 * number forms are checked on the raw text. Failure tests break a save off with a size limit or a
 * read-only file and then compare the bytes with the old ones. The message box handler and the
 * barcode switch are shared hooks, so they are removed again after use.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/settings/CodeTeethPara.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"
#include "tests/io/BadInputHarness.h"
#include "tests/machine/MachineTestSupport.h"
#include "vision/calibration/CameraCalidGrid.h"
#include "vision/calibration/CameraData.h"

namespace {

// Binary mode keeps every CR, which the checks for "\r\n" and the byte comparisons rely on. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the bytes are in the file before a following Load opens it.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The section names of an INI text, in file order.
std::vector<std::string> SectionsOf(const std::string& text) {
    std::vector<std::string> sections;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // For "[CameraData]" the bracket closes at index 11, so ten characters are taken from
        // index 1. What follows the bracket, such as a CR, is dropped without a separate step.
        if (!line.empty() && line[0] == '[')
            sections.push_back(line.substr(1, line.find(']') - 1));
    }
    return sections;
}

// The value names of one section, in file order.
std::vector<std::string> NamesOf(const std::string& text, const std::string& section) {
    std::vector<std::string> names;
    std::istringstream lines(text);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        // The section line is compared as a whole below, so a CR left at its end would make every
        // section of a CR LF file look unknown.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Each header line sets the flag anew, so the next section ends the wanted one. A
            // section that appeared twice would contribute the names of both parts.
            inside = line == "[" + section + "]";
        } else if (inside && line.find('=') != std::string::npos) {
            // The name ends at the first '=', so a value may hold that sign itself.
            names.push_back(line.substr(0, line.find('=')));
        }
    }
    return names;
}

// The values differ from what SetDefaults gives wherever the defaults test compares the two,
// except for the barcode file name flag, which is the only saved option not set here. That lets a
// test tell a value that was read from one that was defaulted.
CameraData SampleCameraData() {
    CameraData data;
    data.m_iRecognizeMode = 1;
    data.m_iShape = 2;
    data.matchDegree = 0.75;
    // The slots get 20.5, 21.5, 22.5 and 100, 101, 102, so a mixed-up index in a key name cannot
    // go unnoticed.
    for (int i = 0; i < 3; ++i) {
        data.m_dradiusForLocaitionPt[i] = 20.5 + i;
        data.m_iThreadsholdValue[i] = 100 + i;
    }
    data.m_iRotationAngle = 15;
    // Has more digits than "%e" keeps, so the rounding in the file can be seen: it is written as
    // 3.333333e-01.
    data.m_dStepDis = 0.3333333333;
    data.m_dRatio = 0.0123;
    data.m_a = -1.2345678e-5;
    data.m_b = 0.0456;
    data.m_dTemplateMatchDegree = 65.0;
    data.m_bStarthighEfficientLocate = 1;
    data.m_bFindFirstPoint = 1;
    data.m_dFirstPt_X = 123.456;
    data.m_dFirstPt_Y = -7.5;
    data.m_dCaptureFirstPt_X = 1.0;
    data.m_dCaptureFirstPt_Y = 2.0;
    data.m_dCaptureReverseFirstPt_X = 3.0;
    data.m_dCaptureReverseFirstPt_Y = 4.0;
    data.m_iSearchDir = 3;
    data.m_bCameraReverse = 1;
    data.m_dBarCodePt_X = 500.25;
    data.m_dBarCodePt_Y = 600.75;
    data.m_dExposureEdit = 12000.0;
    data.m_dGainEdit = 4.5;
    data.m_dFrameRateEdit = 30.0;
    data.m_combo_RotateAngle = 2;
    return data;
}

// Reals go through "%e": seven significant digits.
void ExpectSameCameraData(const CameraData& a, const CameraData& b) {
    // The tolerance is relative above 1 and a flat 1e-6 below it: 12000 may be off by 0.012,
    // 0.0456 by 0.000001. For m_a, at about 1.2e-5, this is a coarse check; the bit-for-bit test
    // further down covers it exactly. A NaN on either side fails, since the comparison is then
    // false.
    const auto near = [](double x, double y) { return std::abs(x - y) <= 1e-6 * std::max(1.0, std::abs(x)); };
    EXPECT_EQ(a.m_iRecognizeMode, b.m_iRecognizeMode);
    EXPECT_EQ(a.m_iShape, b.m_iShape);
    EXPECT_TRUE(near(a.matchDegree, b.matchDegree));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(a.m_dradiusForLocaitionPt[i], b.m_dradiusForLocaitionPt[i]));
        EXPECT_EQ(a.m_iThreadsholdValue[i], b.m_iThreadsholdValue[i]);
    }
    EXPECT_EQ(a.m_iRotationAngle, b.m_iRotationAngle);
    EXPECT_TRUE(near(a.m_dStepDis, b.m_dStepDis));
    EXPECT_TRUE(near(a.m_dRatio, b.m_dRatio));
    EXPECT_TRUE(near(a.m_a, b.m_a));
    EXPECT_TRUE(near(a.m_b, b.m_b));
    EXPECT_TRUE(near(a.m_dTemplateMatchDegree, b.m_dTemplateMatchDegree));
    EXPECT_EQ(a.m_bStarthighEfficientLocate, b.m_bStarthighEfficientLocate);
    EXPECT_EQ(a.m_bFindFirstPoint, b.m_bFindFirstPoint);
    EXPECT_TRUE(near(a.m_dFirstPt_X, b.m_dFirstPt_X));
    EXPECT_TRUE(near(a.m_dFirstPt_Y, b.m_dFirstPt_Y));
    EXPECT_TRUE(near(a.m_dCaptureFirstPt_X, b.m_dCaptureFirstPt_X));
    EXPECT_TRUE(near(a.m_dCaptureFirstPt_Y, b.m_dCaptureFirstPt_Y));
    EXPECT_TRUE(near(a.m_dCaptureReverseFirstPt_X, b.m_dCaptureReverseFirstPt_X));
    EXPECT_TRUE(near(a.m_dCaptureReverseFirstPt_Y, b.m_dCaptureReverseFirstPt_Y));
    EXPECT_EQ(a.m_iSearchDir, b.m_iSearchDir);
    EXPECT_EQ(a.m_bCameraReverse, b.m_bCameraReverse);
    EXPECT_EQ(a.m_bAutoBarcodeFileName, b.m_bAutoBarcodeFileName);
    EXPECT_TRUE(near(a.m_dBarCodePt_X, b.m_dBarCodePt_X));
    EXPECT_TRUE(near(a.m_dBarCodePt_Y, b.m_dBarCodePt_Y));
    EXPECT_TRUE(near(a.m_dExposureEdit, b.m_dExposureEdit));
    EXPECT_TRUE(near(a.m_dGainEdit, b.m_dGainEdit));
    EXPECT_TRUE(near(a.m_dFrameRateEdit, b.m_dFrameRateEdit));
    EXPECT_EQ(a.m_combo_RotateAngle, b.m_combo_RotateAngle);
    // The marker is compared too. A save sets it in the record, and a load has to fetch it from
    // the second section.
    EXPECT_EQ(a.m_iFileWriteOKVar, b.m_iFileWriteOKVar);
}

// Installs a barcode option switch that counts its calls, and removes it again.
struct CountingSwitch {
    int calls = 0;
    CountingSwitch() {
        // The switch holds a pointer to this object, so the object must stay where it is while
        // installed, and its destructor takes the switch out before the counter disappears.
        SetBarcodeJobOptionsSwitch([this] { ++calls; });
    }
    ~CountingSwitch() { SetBarcodeJobOptionsSwitch(nullptr); }
};

}  // namespace

TEST(CameraData, SaveAndLoadGiveTheSameRecordInExactlyTwoSectionsInKeyOrder) {
    const std::filesystem::path path = FileIn("camera", "CameraPara.ini");
    // The old content has a section the record does not know. The save must replace the file as a
    // whole, not merge into it, or [Other] would appear in the section list below.
    WriteAll(path, "[Other]\nstale=1\n");
    CameraData saved = SampleCameraData();
    saved.Save(path.c_str());
    EXPECT_EQ(saved.m_iFileWriteOKVar, kFileWriteOkMarker);

    const std::string text = ReadAll(path);
    EXPECT_EQ(SectionsOf(text), (std::vector<std::string>{"CameraData", "KRV_CAMERA"}));
    // Radius and threshold alternate by index instead of forming two blocks. The list is compared
    // as a whole, so a key added to the record has to be added here in its place.
    const std::vector<std::string> order = {"m_dradiusForLocaitionPt_0",
                                            "m_iThreadsholdValue_0",
                                            "m_dradiusForLocaitionPt_1",
                                            "m_iThreadsholdValue_1",
                                            "m_dradiusForLocaitionPt_2",
                                            "m_iThreadsholdValue_2",
                                            "m_iRotationAngle",
                                            "m_dStepDis",
                                            "m_dRatio",
                                            "m_a",
                                            "m_b",
                                            "m_bStarthighEfficientLocate",
                                            "m_iSearchDir",
                                            "m_bFindFirstPoint",
                                            "m_bCameraReverse",
                                            "m_dFirstPt_X",
                                            "m_dFirstPt_Y",
                                            "m_dCaptureFirstPt_X",
                                            "m_dCaptureFirstPt_Y",
                                            "m_dCaptureReverseFirstPt_X",
                                            "m_dCaptureReverseFirstPt_Y",
                                            "m_dBarCodePt_X",
                                            "m_dBarCodePt_Y",
                                            "m_iRecognizeMode",
                                            "m_iShape",
                                            "matchDegree",
                                            "m_dTemplateMatchDegree",
                                            "m_dExposureEdit",
                                            "m_dGainEdit",
                                            "m_dFrameRateEdit",
                                            "m_bAutoBarcodeFileName",
                                            "m_combo_RotateAngle"};
    EXPECT_EQ(NamesOf(text, "CameraData"), order);
    // The marker sits alone in the last section, after all the data.
    EXPECT_EQ(NamesOf(text, "KRV_CAMERA"), std::vector<std::string>{"m_iFileWriteOKVar"});
    EXPECT_NE(text.find("m_dStepDis=3.333333e-01"), std::string::npos);

    CameraData loaded;
    loaded.Load(path.c_str());
    ExpectSameCameraData(saved, loaded);
}

TEST(CameraData, KeysInAnotherOrderReadTheSameAndAShapeOfFiveStaysFive) {
    const std::filesystem::path path = FileIn("camera-order", "CameraPara.ini");
    // The marker section comes first and the keys are not in the order a save gives them, so the
    // values must be found by name. The number is the value of kFileWriteOkMarker written out, as
    // the last check shows.
    WriteAll(path,
             "[KRV_CAMERA]\r\nm_iFileWriteOKVar=1263687217\r\n[CameraData]\r\nm_iShape=5\r\n"
             "m_dGainEdit=2.500000e+00\r\nm_iRotationAngle=7\r\n");
    CameraData data;
    data.Load(path.c_str());
    // The load does not pull this number into a range; it passes on what the file holds.
    EXPECT_EQ(data.m_iShape, 5);
    EXPECT_DOUBLE_EQ(data.m_dGainEdit, 2.5);
    EXPECT_EQ(data.m_iRotationAngle, 7);
    EXPECT_EQ(data.m_iFileWriteOKVar, kFileWriteOkMarker);
}

TEST(CameraData, AFileWithoutTheMarkerSectionTakesTheDefaults) {
    const std::filesystem::path path = FileIn("camera-defaults", "CameraPara.ini");
    CameraData written = SampleCameraData();
    written.Save(path.c_str());
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    // Deletes the whole section, since this class calls a section a key. The camera data stays
    // complete, so only the marker is absent.
    ASSERT_TRUE(ini.DeleteKey("KRV_CAMERA"));
    ASSERT_TRUE(ini.WriteFile());

    CameraData data;
    data.Load(path.c_str());
    // Load does not fall back to defaults by itself. It reports the absent marker through this
    // field, and the caller then has to call SetDefaults, as the next line does.
    ASSERT_NE(data.m_iFileWriteOKVar, kFileWriteOkMarker);
    data.SetDefaults();
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(data.m_dradiusForLocaitionPt[i], 50.0);
        EXPECT_EQ(data.m_iThreadsholdValue[i], 50);
    }
    EXPECT_EQ(data.m_iRotationAngle, 10);
    EXPECT_DOUBLE_EQ(data.m_dStepDis, 1.0);
    EXPECT_DOUBLE_EQ(data.m_dRatio, 0.0);
    EXPECT_EQ(data.m_bStarthighEfficientLocate, 0);
    EXPECT_EQ(data.m_bFindFirstPoint, 0);
    EXPECT_EQ(data.m_iSearchDir, 0);
    EXPECT_EQ(data.m_bCameraReverse, 0);
    EXPECT_EQ(data.m_bAutoBarcodeFileName, 0);
    EXPECT_DOUBLE_EQ(data.m_dExposureEdit, 3000.0);
    EXPECT_DOUBLE_EQ(data.m_dGainEdit, 10.0);
    EXPECT_DOUBLE_EQ(data.m_dFrameRateEdit, 60.0);
    // The fields without a default keep what was read.
    EXPECT_NEAR(data.m_a, written.m_a, 1e-11);
    EXPECT_NEAR(data.m_b, written.m_b, 1e-7);
    // The tolerances follow the last digit "%e" writes: 123.456 is stored as 1.234560e+02, whose
    // last place is worth 1e-4.
    EXPECT_NEAR(data.m_dFirstPt_X, written.m_dFirstPt_X, 1e-4);
    EXPECT_NEAR(data.matchDegree, written.matchDegree, 1e-7);
    EXPECT_NEAR(data.m_dTemplateMatchDegree, written.m_dTemplateMatchDegree, 1e-5);
    EXPECT_EQ(data.m_iShape, written.m_iShape);
    EXPECT_EQ(data.m_iRecognizeMode, written.m_iRecognizeMode);
    EXPECT_EQ(data.m_combo_RotateAngle, written.m_combo_RotateAngle);
}

TEST(CameraData, TheBarcodeFlagSwitchesTheCardOptionsOnEvenWhenTheDefaultsThenClearIt) {
    const std::filesystem::path path = FileIn("camera-barcode", "CameraPara.ini");
    // There is no marker section, so this is a file for which a caller would go on to apply the
    // defaults.
    WriteAll(path, "[CameraData]\nm_bAutoBarcodeFileName=1\n");
    CountingSwitch options;
    CameraData data;
    data.Load(path.c_str());
    // The switch is thrown during Load itself, as soon as the flag is read, before the caller can
    // look at the marker.
    EXPECT_EQ(options.calls, 1);
    data.SetDefaults();
    EXPECT_EQ(data.m_bAutoBarcodeFileName, 0);
    // Clearing the flag through the defaults does not call the switch a second time, so the
    // options stay as Load set them.
    EXPECT_EQ(options.calls, 1);

    WriteAll(path, "[CameraData]\nm_bAutoBarcodeFileName=0\n");
    data.Load(path.c_str());
    // A flag of 0 makes no call: the count is still the 1 from the first load.
    EXPECT_EQ(options.calls, 1);
}

TEST(CameraData, AMissingFileLeavesTheRecordAndAnInterruptedSaveLeavesTheFile) {
    CameraData data = SampleCameraData();
    // The folder does not exist, so nothing can be read. Comparing with a fresh sample shows that
    // no field was zeroed or defaulted on the way.
    data.Load((ruviri::test::ProgramFolder() / "no-such" / "CameraPara.ini").c_str());
    ExpectSameCameraData(data, SampleCameraData());

    const std::filesystem::path path = FileIn("camera-interrupted", "CameraPara.ini");
    data.Save(path.c_str());
    const std::string before = ReadAll(path);
    // Without a changed value, a rewritten file could not be told from an untouched one.
    data.m_dExposureEdit = 1.0;
    // The new text is as long as the old one, because "%e" gives 1.0 and 12000.0 the same width.
    // Half that size is therefore sure to stop the write part-way.
    WithFileSizeLimit(before.size() / 2, [&] { data.Save(path.c_str()); });
    EXPECT_EQ(ReadAll(path), before);
}

namespace {

// The counts are one larger than the number of zones each way: 3 and 4 give two rows of three
// zones. A grid whose counts and zones do not match in this way would not load back as it was
// saved.
CCameraCalidGrid SampleGrid() {
    CCameraCalidGrid grid;
    grid.m_dstart_x = 10.5;
    grid.m_dstart_y = 20.25;
    grid.m_dsize_x = 1000.0;
    grid.m_dsize_y = 800.0;
    grid.m_icount_x = 3;
    grid.m_icount_y = 4;
    for (int i = 0; i < 2; ++i) {
        std::vector<CCameraCalidPara> row;
        for (int k = 0; k < 3; ++k) {
            CCameraCalidPara zone;
            // The outer index moves x and the inner one moves y, and neighbours share corners: the
            // right upper corner of zone 0,0 and the left lower corner of zone 1,1 are both
            // (100.123456, 50.5).
            zone.m_pt_leftdown = {100.123456f * i, 50.5f * k};
            zone.m_pt_leftup = {100.123456f * i, 50.5f * (k + 1)};
            zone.m_pt_rightup = {100.123456f * (i + 1), 50.5f * (k + 1)};
            zone.m_pt_rightdown = {100.123456f * (i + 1), 50.5f * k};
            std::array<double, 9> matrix{};
            for (int e = 0; e < 9; ++e)
                matrix[e] = 0.001 * (e + 1) * (i + 1) - 0.5 * k;
            zone.m_perspective_mat = matrix;
            row.push_back(zone);
        }
        grid.m_zones.push_back(row);
    }
    return grid;
}

// Wraps the lines of one zone the way Save does, with a blank line after the end marker. The body
// must end in a line feed, or the marker would run into its last line.
std::string ZoneBlock(const std::string& body) {
    return "CALIDZONEBEGIN\n" + body + "CALIDZONEEND\n\n";
}

// The counts go in unchecked so that tests can ask for absurd ones. The end marker is left to the
// caller, because zones may follow.
std::string Header(int countX, int countY) {
    return "FILESTART\nm_dstart_x:1.0\nm_dstart_y:2.0\nm_dsize_x:3.0\nm_dsize_y:4.0\nm_icount_x:" +
           std::to_string(countX) + "\nm_icount_y:" + std::to_string(countY) + "\n";
}

}  // namespace

TEST(CameraCalidGrid, ASavedGridLoadsBackWithItsCornersAndMatrices) {
    const std::filesystem::path path = FileIn("cali", "CaliPara.cal");
    const CCameraCalidGrid saved = SampleGrid();
    ASSERT_TRUE(saved.Save(path.string()));
    const std::string text = ReadAll(path);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // text begins with these lines. Unlike the INI files, the grid writes plain decimals.
    EXPECT_EQ(text.rfind("FILESTART\nm_dstart_x:10.5\nm_dstart_y:20.25\n", 0), 0u);
    EXPECT_NE(text.find("m_icount_x:3\nm_icount_y:4\nCALIDZONEBEGIN\n"), std::string::npos);
    EXPECT_NE(text.find("CALIDZONEEND\n\nFILEEND\n"), std::string::npos);

    CCameraCalidGrid loaded;
    loaded.Load(path.string());
    EXPECT_DOUBLE_EQ(loaded.m_dstart_x, 10.5);
    EXPECT_DOUBLE_EQ(loaded.m_dsize_y, 800.0);
    ASSERT_EQ(loaded.m_zones.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(loaded.m_zones[i].size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const CCameraCalidPara& a = saved.m_zones[i][k];
            const CCameraCalidPara& b = loaded.m_zones[i][k];
            // One coordinate per corner, within 1e-5, is enough to show that the corners are not
            // swapped. Exactness is left to the next test.
            EXPECT_NEAR(b.m_pt_leftdown.x, a.m_pt_leftdown.x, 1e-5);
            EXPECT_NEAR(b.m_pt_leftup.y, a.m_pt_leftup.y, 1e-5);
            EXPECT_NEAR(b.m_pt_rightup.x, a.m_pt_rightup.x, 1e-5);
            EXPECT_NEAR(b.m_pt_rightdown.y, a.m_pt_rightdown.y, 1e-5);
            ASSERT_TRUE(b.m_perspective_mat.has_value());
            for (int e = 0; e < 9; ++e)
                EXPECT_NEAR((*b.m_perspective_mat)[e], (*a.m_perspective_mat)[e], 5e-7);
        }
    }
}

// A zone's matrix holds perspective terms of about 1e-6: they must come back bit for bit, or a
// mapped picture point moves by millimetres.
TEST(CameraCalidGrid, SavedValuesReadBackBitForBit) {
    // Nine values for the nine matrix elements: fractions without an exact binary form, small
    // terms of both signs, the smallest and the largest double, and a negative zero. Each needs
    // its digits or its sign kept in full.
    const std::vector<double> values = {1.0 / 3.0,
                                        0.1,
                                        -2.718281828459045,
                                        1.2345678901234567e-6,
                                        -9.87654321e-7,
                                        4.9e-324,
                                        1.7976931348623157e308,
                                        123456.78901234567,
                                        -0.0};
    CCameraCalidGrid saved;
    saved.m_dstart_x = values[0];
    saved.m_dstart_y = values[4];
    saved.m_dsize_x = values[7];
    saved.m_dsize_y = values[2];
    // Two by two counts make exactly one zone, matching the single entry in m_zones.
    saved.m_icount_x = 2;
    saved.m_icount_y = 2;
    CCameraCalidPara zone;
    zone.m_pt_leftdown = {1234.5677f, 0.1f};
    // The second number is the largest float; rounding it upwards in the text would push it out of
    // range on reading.
    zone.m_pt_leftup = {1e-7f, 3.4028235e38f};
    zone.m_pt_rightup = {-0.33333334f, 98765.43f};
    zone.m_pt_rightdown = {7.0f, 1.0f / 3.0f};
    std::array<double, 9> matrix{};
    for (int e = 0; e < 9; ++e)
        matrix[e] = values[e];
    zone.m_perspective_mat = matrix;
    saved.m_zones = {{zone}};
    const std::filesystem::path path = FileIn("cali-exact", "CaliPara.cal");
    ASSERT_TRUE(saved.Save(path.string()));

    CCameraCalidGrid loaded;
    loaded.Load(path.string());
    // Compares bytes because -0.0 == 0.0 is true, and a lost sign would pass an ordinary
    // comparison.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_TRUE(same(loaded.m_dstart_x, saved.m_dstart_x));
    EXPECT_TRUE(same(loaded.m_dstart_y, saved.m_dstart_y));
    EXPECT_TRUE(same(loaded.m_dsize_x, saved.m_dsize_x));
    EXPECT_TRUE(same(loaded.m_dsize_y, saved.m_dsize_y));
    ASSERT_EQ(loaded.m_zones.size(), 1u);
    ASSERT_EQ(loaded.m_zones[0].size(), 1u);
    const CCameraCalidPara& back = loaded.m_zones[0][0];
    // Pointers to members let one loop check all four corners. None of the coordinates is a
    // negative zero, so plain equality is strict enough here.
    for (const auto corner : {&CCameraCalidPara::m_pt_leftdown, &CCameraCalidPara::m_pt_leftup,
                              &CCameraCalidPara::m_pt_rightup, &CCameraCalidPara::m_pt_rightdown}) {
        EXPECT_EQ((back.*corner).x, (zone.*corner).x);
        EXPECT_EQ((back.*corner).y, (zone.*corner).y);
    }
    ASSERT_TRUE(back.m_perspective_mat.has_value());
    for (int e = 0; e < 9; ++e)
        EXPECT_TRUE(same((*back.m_perspective_mat)[e], values[e]))
            << e << ": " << (*back.m_perspective_mat)[e];
}

TEST(CameraData, TheRatioAndItsCoefficientsReadBackBitForBit) {
    const std::filesystem::path path = FileIn("camera-exact", "CameraPara.ini");
    CameraData saved = SampleCameraData();
    saved.m_dRatio = 1.0 / 3.0;
    saved.m_a = 1.2345678901234567e-6;
    saved.m_b = -0.1;
    saved.Save(path.c_str());
    CameraData loaded;
    loaded.Load(path.c_str());
    // Exact equality, unlike the other reals of this record: with seven digits, 1/3 would come
    // back as 0.3333333 and fail.
    EXPECT_EQ(loaded.m_dRatio, saved.m_dRatio);
    EXPECT_EQ(loaded.m_a, saved.m_a);
    EXPECT_EQ(loaded.m_b, saved.m_b);
}

TEST(CameraCalidGrid, LoadCases) {
    // Deliberately sparse: one corner value and two matrix elements, one of them given twice. A
    // block counts as a zone even when most of its lines are absent.
    const std::string fullZone =
        ZoneBlock("m_pt_leftdown_x:1.5\nm_perspective_mat0:2\nm_perspective_mat8:9\nm_perspective_mat0:3\n");
    struct Case {
        const char* name;
        std::string file;
        // The expected shape of m_zones: one entry per row, holding the number of zones in it. An
        // empty list means no rows at all, which is not the same as {0, 0}.
        std::vector<std::size_t> rowSizes;
    };
    // Rows number m_icount_x - 1 and each holds up to m_icount_y - 1 zones, filled in file order:
    // 3 and 3 with only three blocks give {2, 1}. A count of 0 for y still leaves two empty rows.
    // Counts of 5000 each would mean 4999 * 4999 = 24,990,001 zones, above the limit of ten
    // million. The smallest int is written as -2147483647 - 1 because its digits alone do not fit
    // an int; subtracting 1 from it in the loader would overflow.
    const Case cases[] = {
        {"a count of 1 gives no zones", Header(1, 4) + fullZone + fullZone + "FILEEND\n", {}},
        {"a count of 0 gives no zones", Header(3, 0) + fullZone + "FILEEND\n", {0, 0}},
        {"fewer blocks than the counts ask for",
         Header(3, 3) + fullZone + fullZone + fullZone + "FILEEND\n",
         {2, 1}},
        {"lower-case markers are accepted",
         "filestart\nm_icount_x:2\nm_icount_y:3\ncalidzonebegin\nm_pt_leftup_x:4\ncalidzoneend\n"
         "CalidZoneBegin\nCALIDZONEEND\nfileend\n",
         {2}},
        {"a zone without matrix lines is still appended",
         Header(2, 2) + ZoneBlock("m_pt_rightup_y:7\n") + "FILEEND\n",
         {1}},
        {"a block cut short is not taken",
         Header(2, 3) + fullZone + "CALIDZONEBEGIN\nm_pt_leftup_x:4\n",
         {1}},
        {"a header without m_icount_y consumes the file", "FILESTART\nm_icount_x:3\n" + fullZone, {0, 0}},
        {"counts of the int limits give no zones", Header(-2147483647 - 1, 5) + fullZone + "FILEEND\n", {}},
        {"a count of 2147483647 is refused", Header(2147483647, 2) + fullZone + "FILEEND\n", {}},
        {"a count of 2,000,000,000 is refused", Header(2000000000, 2000000000) + "FILEEND\n", {}},
        {"a zone product above ten million is refused", Header(5000, 5000) + "FILEEND\n", {}},
    };
    const std::filesystem::path path = FileIn("cali-cases", "CaliPara.cal");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.file);
        // A new grid for each case, so zones cannot be left over from the one before.
        CCameraCalidGrid grid;
        const auto start = std::chrono::steady_clock::now();
        grid.Load(path.string());
        // Guards against loops or allocations driven by the counts rather than by the lines that
        // are really there.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The sizes must agree before the rows are indexed. A mismatch ends the whole test, so
        // later cases do not run then.
        ASSERT_EQ(grid.m_zones.size(), c.rowSizes.size());
        for (std::size_t i = 0; i < c.rowSizes.size(); ++i)
            EXPECT_EQ(grid.m_zones[i].size(), c.rowSizes[i]) << "row " << i;
    }
}

TEST(CameraCalidGrid, KeysAndValuesAreReadAsTheFileHoldsThem) {
    const std::filesystem::path path = FileIn("cali-keys", "CaliPara.cal");
    WriteAll(
        path,
        "FILESTART\n   m_dsize_x:   12.5   \nm_dsize_y:abc\nM_DSTART_X:9\nm_icount_x:2\nm_icount_y:2\n" +
            ZoneBlock("m_pt_leftdown_x:1.5\nM_PT_LEFTUP_X:4\nm_perspective_mat0:2\nm_perspective_mat8:9\n"
                      "m_perspective_mat0:3\n") +
            "FILEEND\n");
    CCameraCalidGrid grid;
    // Preset so that "not touched" and "read as 0" can be told apart: 77 has to survive, 5 has to
    // be overwritten.
    grid.m_dstart_x = 77.0;
    grid.m_dsize_y = 5.0;
    grid.Load(path.string());
    EXPECT_DOUBLE_EQ(grid.m_dsize_x, 12.5);
    EXPECT_DOUBLE_EQ(grid.m_dsize_y, 0.0);    // a key followed by letters gives 0
    EXPECT_DOUBLE_EQ(grid.m_dstart_x, 77.0);  // a key in another case is no key
    ASSERT_EQ(grid.m_zones.size(), 1u);
    ASSERT_EQ(grid.m_zones[0].size(), 1u);
    const CCameraCalidPara& zone = grid.m_zones[0][0];
    EXPECT_FLOAT_EQ(zone.m_pt_leftdown.x, 1.5f);
    // The upper-case corner key is skipped like the header one, so its 4 never arrives. Only the
    // block markers are matched without regard to case.
    EXPECT_FLOAT_EQ(zone.m_pt_leftup.x, 0.0f);
    ASSERT_TRUE(zone.m_perspective_mat.has_value());
    // A line after the last element still changes the matrix.
    EXPECT_DOUBLE_EQ((*zone.m_perspective_mat)[0], 3.0);
    EXPECT_DOUBLE_EQ((*zone.m_perspective_mat)[8], 9.0);
}

// Load drops the old zones even if there is nothing to read, but keeps the header. Afterwards the
// counts still say 3 by 4 while m_zones is empty, so code using the grid must go by m_zones and
// not by the counts.
TEST(CameraCalidGrid, AMissingFileEmptiesTheZonesAndKeepsTheHeader) {
    CCameraCalidGrid grid = SampleGrid();
    grid.Load((ruviri::test::ProgramFolder() / "no-such" / "CaliPara.cal").string());
    EXPECT_TRUE(grid.m_zones.empty());
    EXPECT_EQ(grid.m_icount_x, 3);
    EXPECT_DOUBLE_EQ(grid.m_dstart_y, 20.25);
}

TEST(CameraCalidGrid, AZoneWithoutAMatrixIsSavedWithNineZeros) {
    const std::filesystem::path path = FileIn("cali-nomatrix", "CaliPara.cal");
    CCameraCalidGrid grid;
    grid.m_icount_x = 2;
    grid.m_icount_y = 2;
    // A zone built this way has no matrix; the optional is empty. Save must write zeros for it and
    // not read the absent value.
    grid.m_zones = {{CCameraCalidPara{}}};
    ASSERT_TRUE(grid.Save(path.string()));
    const std::string text = ReadAll(path);
    for (int e = 0; e < 9; ++e)
        EXPECT_NE(text.find("m_perspective_mat" + std::to_string(e) + ":0\n"), std::string::npos) << e;
    CCameraCalidGrid loaded;
    loaded.Load(path.string());
    ASSERT_EQ(loaded.m_zones.size(), 1u);
    ASSERT_EQ(loaded.m_zones[0].size(), 1u);
}

TEST(CameraCalidGrid, AnInterruptedSaveLeavesTheOldFile) {
    const std::filesystem::path path = FileIn("cali-interrupted", "CaliPara.cal");
    CCameraCalidGrid grid = SampleGrid();
    ASSERT_TRUE(grid.Save(path.string()));
    const std::string before = ReadAll(path);
    grid.m_dstart_x = 1.0;
    // The grid's save also has to return false here, so a caller can learn that the old file is
    // still the valid one.
    WithFileSizeLimit(before.size() / 2, [&] { EXPECT_FALSE(grid.Save(path.string())); });
    EXPECT_EQ(ReadAll(path), before);
}

TEST(CalibrationFiles, BadInputEndsInBoundedTime) {
    const std::filesystem::path caliPath = FileIn("bad", "CaliPara.cal");
    const std::filesystem::path cameraPath = FileIn("bad", "CameraPara.ini");
    // The valid texts come from real saves, so the truncated variants follow the current file form
    // without being kept up by hand.
    ASSERT_TRUE(SampleGrid().Save(caliPath.string()));
    const std::string validGrid = ReadAll(caliPath);
    SampleCameraData().Save(cameraPath.c_str());
    const std::string validCamera = ReadAll(cameraPath);

    const auto cases = [](const std::string& valid, const std::string& extreme, const std::string& lineUnit) {
        std::vector<ruviri::test::BadInputCase<bool>> list;
        list.push_back({"empty", "", nullptr});
        // Cuts after 7, 14, 21 bytes and so on. The step does not follow the line lengths, so the
        // cuts fall inside keys, numbers and markers as well as between lines.
        for (std::size_t cut = 7; cut < valid.size(); cut += 7)
            list.push_back({"cut at " + std::to_string(cut), valid.substr(0, cut), nullptr});
        list.push_back({"noise", ruviri::test::NoiseBytes(1 << 16, 7), nullptr});
        list.push_back({"extreme numbers", extreme, nullptr});
        list.push_back({"one 10 MB line", ruviri::test::LongLine(lineUnit), nullptr});
        return list;
    };
    // The counts are valid, so the loader does reach the zone with its extreme numbers: 1e308 is
    // too large for a float corner. The long line repeats a marker and a header key without ever
    // ending the line.
    ruviri::test::RunBadInputs<bool>(
        cases(validGrid,
              Header(3, 3) +
                  ZoneBlock("m_pt_leftdown_x:1e308\nm_pt_leftup_x:nan\nm_perspective_mat8:99999999999\n") +
                  "FILEEND\n",
              "CALIDZONEBEGIN m_icount_x:"),
        [&](const std::string& bytes) {
            // The result of the load is not looked at. Whatever the bytes are, it only has to
            // return, and in time.
            WriteAll(caliPath, bytes);
            CCameraCalidGrid grid;
            grid.Load(caliPath.string());
            return true;
        });
    // The integers are beyond 32 bits in both directions, and the long line is made of section
    // headers that never close.
    ruviri::test::RunBadInputs<bool>(
        cases(validCamera,
              "[CameraData]\nm_iShape=99999999999\nm_dGainEdit=1e308\nm_a=nan\nm_iSearchDir=-99999999999\n",
              "[CameraData"),
        [&](const std::string& bytes) {
            WriteAll(cameraPath, bytes);
            CameraData data;
            data.Load(cameraPath.c_str());
            return true;
        });
}

// The file form is mixed: teeth_width is written as a plain integer, but the flag half as a real,
// 1.000000e+00, and it must still load as true. Every line ends in CR LF.
TEST(CodeTeethPara, SaveAndLoadKeepTheRecordInItsFileForm) {
    const std::filesystem::path path = FileIn("teeth", "CodeTeethPara.ini");
    CodeTeethPara saved;
    saved.codeNum = 23;
    saved.dir = true;
    saved.half = true;
    saved.teeth_width = 3;
    saved.teeth_height = 4;
    saved.teeth_gap = 2;
    saved.teeth_gap_half = 1;
    saved.round = true;
    saved.rould_r = 1.5;
    saved.Save(path.c_str());
    EXPECT_EQ(saved.m_iFileWriteOKVar, kFileWriteOkMarker);

    const std::string text = ReadAll(path);
    // As with the camera data, the marker has a section of its own behind the values.
    EXPECT_EQ(SectionsOf(text), (std::vector<std::string>{"CodeTeethPara", "KRVCodeTeethPara"}));
    EXPECT_EQ(NamesOf(text, "CodeTeethPara"),
              (std::vector<std::string>{"codeNum", "dir", "half", "teeth_width", "teeth_height", "teeth_gap",
                                        "teeth_gap_half", "round", "rould_r"}));
    EXPECT_NE(text.find("half=1.000000e+00"), std::string::npos);
    EXPECT_NE(text.find("teeth_width=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("rould_r=1.500000e+00"), std::string::npos);

    CodeTeethPara loaded;
    loaded.Load(path.c_str());
    EXPECT_EQ(loaded.codeNum, 23);
    EXPECT_TRUE(loaded.dir);
    EXPECT_TRUE(loaded.half);
    EXPECT_EQ(loaded.teeth_width, 3);
    EXPECT_EQ(loaded.teeth_height, 4);
    EXPECT_EQ(loaded.teeth_gap, 2);
    EXPECT_EQ(loaded.teeth_gap_half, 1);
    EXPECT_TRUE(loaded.round);
    EXPECT_DOUBLE_EQ(loaded.rould_r, 1.5);
    EXPECT_EQ(loaded.m_iFileWriteOKVar, kFileWriteOkMarker);

    // A missing file leaves the record as it was.
    CodeTeethPara kept = loaded;
    // Works on a copy that already holds loaded values, so a reset to zero would be seen.
    kept.Load((ruviri::test::ProgramFolder() / "no-such" / "CodeTeethPara.ini").c_str());
    EXPECT_EQ(kept.codeNum, 23);
    EXPECT_DOUBLE_EQ(kept.rould_r, 1.5);
}

// The teeth are added one after the other: a number no curve can carry is refused with a message.
TEST(CodeTeethPara, ANumberBeyondAnyCurveIsRefused) {
    const std::filesystem::path path = FileIn("teeth-huge", "CodeTeethPara.ini");
    WriteAll(path, "[CodeTeethPara]\r\ncodeNum=2000000000\r\nteeth_width=0\r\n");
    std::vector<std::string> boxes;
    // Collects the messages instead of showing them and answers as if OK had been pressed, so the
    // test never waits for a person.
    ruviri::SetMessageBoxHandler([&](const char* text, UINT, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    CodeTeethPara teeth;
    // A preset that must not survive: a refused number ends as 0, not as the value held before.
    teeth.codeNum = 5;
    teeth.Load(path.c_str());
    // The handler refers to the local list of messages, so it is removed before the first check
    // that could leave the test early.
    ruviri::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(teeth.codeNum, 0);
    // One message for each bad value, the refused codeNum first and the corrected width second.
    // The count must be right before the entries are indexed.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("codeNum = 2000000000"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(path.string()), std::string::npos) << boxes[0];
    // A tooth width of 0 is held inside its range and named too.
    EXPECT_NE(boxes[1].find("teeth_width=0"), std::string::npos) << boxes[1];
    EXPECT_EQ(teeth.teeth_width, 1);
}

// The camera and code-teeth parameter saves tell their caller and the operator when the file
// cannot be written, naming it and why, and leave the old file.
TEST(CalibrationFiles, ASaveThatCannotWriteIsReported) {
    namespace fs = std::filesystem;
    std::vector<std::string> boxes;
    ruviri::SetMessageBoxHandler([&](const char* text, UINT, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    // Brings both saves to one signature, so the same checks run on each. The records only need to
    // be saveable; their values do not matter here.
    const struct {
        const char* file;
        std::function<bool(const fs::path&)> save;
    } savers[] = {
        {"CameraPara.ini", [](const fs::path& path) { return SampleCameraData().Save(path.c_str()); }},
        {"CodeTeethPara.ini", [](const fs::path& path) { return CodeTeethPara().Save(path.c_str()); }},
    };
    for (const auto& saver : savers) {
        SCOPED_TRACE(saver.file);
        const fs::path path = FileIn("read-only-vision", saver.file);
        ruviri::test::WriteFileBytes(path, "old");
        // Only the owner's read bit remains. The folder stays writable, so replacing the file by a
        // rename would still be possible; the refusal has to come from the mode of the file
        // itself.
        fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
        // Each saver starts with an empty list, so that exactly one message can be expected from
        // it.
        boxes.clear();
        ruviri::ResetLibraryFileNotes();
        EXPECT_FALSE(saver.save(path));
        ASSERT_EQ(boxes.size(), 1u);
        // The message has to give the full path and the reason, since two parameter files could
        // fail in the same way.
        EXPECT_NE(boxes[0].find(path.string()), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("read-only"), std::string::npos) << boxes[0];
        EXPECT_EQ(ReadAll(path), "old");
        // With the write bit back, the next run can put its "old" text into the same file.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    }
    ruviri::SetMessageBoxHandler(nullptr);
}
