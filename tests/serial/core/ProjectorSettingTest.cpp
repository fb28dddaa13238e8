// The projector's settings file and the calibration arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "machine/parameters/IniFile.h"
#include "serial/core/ProjectorCalibration.h"
#include "serial/core/ProjectorSetting.h"

namespace {

namespace fs = std::filesystem;

// Each test works in its own temporary folder, named after the run's random seed and the test, so
// tests of this fixture do not see each other's files.
class ProjectorFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("projector_setting_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an interrupted run would spoil the check that a save leaves exactly one
        // file in the folder.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = (m_folder / "ProjectorPara.ini").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Binary mode keeps line ends as given, "\r\n" included. The temporary stream closes at the
    // end of the statement, so the text is on disk before the test loads it.
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }

    fs::path m_folder;
    std::string m_path;
};

// Every member differs from its neighbours, with values whose shortest decimal form is long.
CProjectorSetting Distinct() {
    CProjectorSetting s;
    // The fixed seed makes every call return the same record.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> real(-5000.0, 5000.0);
    std::uniform_int_distribution<int> integer(-100000, 0xFFFFFF);
    s.m_projector_bk_color = integer(random);
    s.m_projector_line_default_color = integer(random);
    s.m_projector_line_width = 7;
    s.m_clr_closed_contour = integer(random);
    s.m_bClosedContourInfill = 1;
    s.m_bProjector_ruler = 1;
    s.m_bProjector_AirArea = 0;
    s.m_clr_ruler = integer(random);
    s.m_clr_airArea = integer(random);
    s.m_bInProjectorLayoutMode = 1;
    // The values lie between 0.125 and 250.125 (5000 / 20 + 0.125). None is zero, so a member that
    // is lost or reset shows up in a comparison.
    for (double* d :
         {&s.m_dLayoutMode_move_step, &s.m_dLayoutMode_move_step_x, &s.m_dLayoutMode_rotate_step,
          &s.m_dLayoutMode_rotate_step_x, &s.m_dProject_Grip_x_step, &s.m_dProject_Grip_y_step,
          &s.m_dProject_Grip_angle, &s.m_dGrip_move_step, &s.m_dProjectArea_x, &s.m_dProjectArea_x_offset,
          &s.m_dProjectArea_y, &s.m_dProjectArea_y_offset, &s.m_dGridSize, &s.m_dProjector_offset_x,
          &s.m_dProjector_offset_y, &s.m_dProjector_offset_x_2, &s.m_dProjector_offset_y_2})
        *d = std::fabs(real(random)) / 20.0 + 0.125;  // inside every one's range
    for (int i = 0; i < 9; ++i) {
        s.m_dHomographyData[i] = real(random) / 7.0;
        s.m_dHomographyData_2[i] = real(random) / 11.0;
    }
    // Set after the loop, which would overwrite it. A value this small would become 0 if it were
    // written with a fixed number of decimals.
    s.m_dHomographyData[8] = 1e-300;
    s.m_bProject_Grip_x = 1;
    s.m_bProject_Grip_y = 1;
    s.m_clr_grid = integer(random);
    s.m_iGridLineWidth = 3;
    s.m_bUsingDualProjector = 1;
    s.m_iDualProjectorType = 1;
    s.m_bSwitchDualProjector = 1;
    s.m_iMonitorInex1 = 2;
    s.m_iMonitorInex2 = 1;
    s.m_bEnableProjectName = 1;
    s.m_iTextSize = 14;
    return s;
}

TEST_F(ProjectorFile, SaveThenLoadGivesTheSameRecordWithItsMarkerAndKeys) {
    // Not const, because SaveIni sets the write marker on the object it saves.
    CProjectorSetting saved = Distinct();
    ASSERT_TRUE(saved.SaveIni(m_path.c_str()));
    EXPECT_EQ(saved.m_iFileWriteOKVar, kFileWriteOkMarker);
    CProjectorSetting loaded;
    ASSERT_TRUE(loaded.LoadIni(m_path.c_str()));
    EXPECT_TRUE(saved == loaded);
    EXPECT_EQ(loaded.m_dHomographyData[8], 1e-300);

    CIniFile ini(m_path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    // The marker has a section of its own after the data, so a file that breaks off within the
    // data section carries no marker.
    EXPECT_EQ(ini.FindKey("PROJECTORDATA"), 0);
    EXPECT_EQ(ini.FindKey("KRVPROJECTOR"), 1);
    EXPECT_EQ(ini.NumValues("KRVPROJECTOR"), 1);
    // The matrices use different key patterns: element i of the first is "Para" + i, while element
    // i of the second is "Para_" + (20 + i), so its nine keys run from 20 to 28. Files already
    // stored depend on these names.
    EXPECT_EQ(ini.GetValueF("PROJECTORDATA", "Para0m_dHomographyData"), saved.m_dHomographyData[0]);
    EXPECT_EQ(ini.GetValueF("PROJECTORDATA", "Para_20m_dHomographyData_2"), saved.m_dHomographyData_2[0]);
    EXPECT_EQ(ini.GetValueF("PROJECTORDATA", "Para_28m_dHomographyData_2"), saved.m_dHomographyData_2[8]);
    // Doubles in exponent form, the two grid flags among them; integers in decimal.
    EXPECT_NE(std::string(ini.GetValue("PROJECTORDATA", "m_bProject_Grip_x")).find('e'), std::string::npos);
    EXPECT_EQ(std::string(ini.GetValue("PROJECTORDATA", "m_iTextSize")), "14");
    // The 56 keys are 38 single members and two matrices of nine values. A newly stored member
    // changes this number.
    EXPECT_EQ(ini.NumValues("PROJECTORDATA"), 56);
    // Nothing but the file itself is left in the folder (the write goes through a rename).
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
}

TEST_F(ProjectorFile, GridFlagsReadBackTruncatedAndMissingKeysAsZero) {
    Write(
        "[PROJECTORDATA]\r\nm_bProject_Grip_x=1.900000e+00\r\nm_bProject_Grip_y=-7.5e-01\r\n"
        "m_iTextSize=9\r\n");
    // Starting from a filled record shows that a key absent from the file is set to zero and does
    // not keep its old value: m_dProjector_offset_x is at least 0.125 before the load.
    CProjectorSetting s = Distinct();
    ASSERT_TRUE(s.LoadIni(m_path.c_str()));
    EXPECT_EQ(s.m_bProject_Grip_x, 1);
    // -0.75 is cut towards zero; rounding down would give -1.
    EXPECT_EQ(s.m_bProject_Grip_y, 0);
    EXPECT_EQ(s.m_iTextSize, 9);
    EXPECT_EQ(s.m_dProjector_offset_x, 0.0);
    EXPECT_EQ(s.m_iFileWriteOKVar, 0);  // no marker: the owner asks the "file error" question
}

TEST_F(ProjectorFile, BadFilesLoadWithoutHarm) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string oneLongLine(1 << 20, 'x');
    const Case cases[] = {
        {"garbage", std::string("\x01\xff[[[=\n=\n[PROJECTORDATA\nm_iTextSize\n\x00\x7f", 30)},
        {"one line of 1 MB", oneLongLine},
        {"huge and not numbers",
         "[PROJECTORDATA]\nm_bProject_Grip_x=1e308\nm_bProject_Grip_y=nan\nm_iTextSize=99999999999999\n"
         "Para0m_dHomographyData=nan\nPara1m_dHomographyData=1e308\n[KRVPROJECTOR]\nm_iFileWriteOKVar=12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        CProjectorSetting s;
        // The result is left unchecked, as the test asks only what state the record is in
        // afterwards, whether or not the load succeeds.
        s.LoadIni(m_path.c_str());
        EXPECT_EQ(s.m_bProject_Grip_x == 0 || s.m_bProject_Grip_x == 1, true);
        EXPECT_NE(s.m_iFileWriteOKVar, kFileWriteOkMarker);
        // A matrix that passes the usability check must not begin with NaN.
        EXPECT_FALSE(projector::IsUsableHomography(s.m_dHomographyData) &&
                     std::isnan(s.m_dHomographyData[0]));
    }
    // The file still holds the last case of the loop, so this load reads the oversized numbers
    // again and checks exactly what they become.
    CProjectorSetting s;
    s.LoadIni(m_path.c_str());
    EXPECT_EQ(s.m_bProject_Grip_x, 0);  // 1e308 is no int
    EXPECT_EQ(s.m_iTextSize, 1000);     // held inside its range
    // The loader passes NaN through, so code that uses a loaded matrix has to ask
    // IsUsableHomography first.
    EXPECT_TRUE(std::isnan(s.m_dHomographyData[0]));
    EXPECT_FALSE(projector::IsUsableHomography(s.m_dHomographyData));
}

TEST_F(ProjectorFile, MissingFileChangesNothingAndUnwritableFolderSaysWhy) {
    CProjectorSetting s = Distinct();
    // A file that cannot be read leaves the record as it was, whereas a key missing from a
    // readable file becomes zero.
    EXPECT_FALSE(s.LoadIni((m_folder / "none.ini").string().c_str()));
    EXPECT_EQ(s.m_iTextSize, 14);
    CString error;
    // SaveIni does not create missing parent folders; it fails and fills in the error text.
    EXPECT_FALSE(s.SaveIni((m_folder / "no" / "such" / "ProjectorPara.ini").string().c_str(), &error));
    EXPECT_FALSE(error.IsEmpty());
}

// For 1000 by 600 at 200, 1000 / 200 = 5 gaps give 6 columns and 600 / 200 = 3 gaps give 4 rows.
// The pitch then spreads the crosses over the area less one cross of 50: 950 / 5 = 190 and 550 /
// 3. It can come out below the spacing asked for, as in the last case, where 100 becomes 50.
TEST(ProjectorPattern, LayoutOfTheCrosses) {
    struct Case {
        double width, height, spacing;
        bool laidOut;
        int columns, rows;
        double pitchX, pitchY, spacingAfter;
    };
    const Case cases[] = {
        {1000, 600, 200, true, 6, 4, 190.0, 550.0 / 3.0, 200},
        {1000, 600, 20, true, 21, 13, 47.5, 550.0 / 12.0, 50},  // raised to the smallest spacing
        {40, 600, 200, false, 0, 0, 0, 0, 200},                 // one column only
        {1000, 49, 50, false, 0, 0, 0, 0, 50},
        {-1000, 600, 200, false, 0, 0, 0, 0, 200},
        {1e300, 600, 50, false, 0, 0, 0, 0, 50},  // no layout of an absurd count
        {NAN, 600, 200, false, 0, 0, 0, 0, 200},
        {100, 100, 100, true, 2, 2, 50, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " by " << c.spacing);
        // LayOutPattern takes the spacing by reference and may raise it, so it gets a copy and the
        // case stays unchanged.
        double spacing = c.spacing;
        projector::PatternLayout layout;
        ASSERT_EQ(projector::LayOutPattern(c.width, c.height, 10, 20, spacing, layout), c.laidOut);
        EXPECT_EQ(spacing, c.spacingAfter);
        if (!c.laidOut) {
            // A refused layout must leave no crosses behind for a caller to draw.
            EXPECT_TRUE(layout.crosses.empty());
            continue;
        }
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_NEAR(layout.pitchX, c.pitchX, 1e-9);
        EXPECT_NEAR(layout.pitchY, c.pitchY, 1e-9);
        // This has to stop the test on a mismatch, because back() on an empty list is undefined.
        ASSERT_EQ(layout.crosses.size(), static_cast<std::size_t>(c.columns * c.rows));
        // The last cross of every column ends on the area's far edge.
        EXPECT_NEAR(layout.crosses.back().x + projector::kCrossSize, 10 + c.width, 1e-9);
    }
}

// Crosses are stored column by column. With four rows, 0 to 3 are the first column, 4 to 7 the
// second, and 8 begins the third. The direction alternates, so each column starts at the end where
// the previous one stopped.
TEST(ProjectorPattern, EvenColumnsRunUpOddColumnsDownAndStrokesCrossAtTheBoxCentre) {
    double spacing = 200;
    projector::PatternLayout layout;
    ASSERT_TRUE(projector::LayOutPattern(1000, 600, 100, 50, spacing, layout));
    const auto& c = layout.crosses;
    EXPECT_DOUBLE_EQ(c[0].x, 100);
    EXPECT_DOUBLE_EQ(c[0].y, 50);
    // The top cross sits at 50 + 600 - 50 = 600, its box ending at the area's upper edge of 650.
    EXPECT_DOUBLE_EQ(c[3].y, 50 + 550);
    EXPECT_DOUBLE_EQ(c[4].x, 290);  // second column starts at the top
    EXPECT_DOUBLE_EQ(c[4].y, 600);
    EXPECT_DOUBLE_EQ(c[7].y, 50);
    EXPECT_DOUBLE_EQ(c[8].y, 50);  // third column back at the bottom
    // A cross is stored by the corner of its box with the smallest coordinates, not by its centre.
    // For (100, 50) and a size of 50 the centre is (125, 75), and each stroke is given as x1, y1,
    // x2, y2.
    const auto strokes = projector::CrossStrokes(c[0]);
    EXPECT_EQ(strokes[0], (std::array<double, 4>{125, 50, 125, 100}));
    EXPECT_EQ(strokes[1], (std::array<double, 4>{100, 75, 150, 75}));
}

void Apply(const std::array<double, 9>& h, double x, double y, double& u, double& v) {
    const double w = h[6] * x + h[7] * y + h[8];
    u = (h[0] * x + h[1] * y + h[2]) / w;
    v = (h[3] * x + h[4] * y + h[5]) / w;
}

TEST(ProjectorFit, FindsAKnownPerspectiveAndRefusesWhatCannotBeFitted) {
    const std::array<double, 9> known{1.2, 0.05, 30, -0.03, -1.1, 900, 2e-5, -1e-5, 1};
    std::vector<projector::PlanePoint> table;
    std::vector<projector::PlanePoint> pixels;
    // A grid of 6 by 4 gives 24 pairs, well above the four a perspective needs.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x = 25 + i * 190.0;
            const double y = 25 + j * 183.33;
            double u, v;
            Apply(known, x, y, u, v);
            table.push_back({x, y});
            pixels.push_back({u, v});
        }
    std::array<double, 9> fitted{};
    ASSERT_TRUE(projector::FitHomography(table, pixels, fitted));
    // The mapped points are compared, not the coefficients, because a matrix and any non-zero
    // multiple of it describe the same mapping.
    for (std::size_t k = 0; k < table.size(); ++k) {
        double u, v;
        Apply(fitted, table[k].x, table[k].y, u, v);
        EXPECT_NEAR(u, pixels[k].x, 0.05);
        EXPECT_NEAR(v, pixels[k].y, 0.05);
    }

    // No fit gives nine equal values here, so any write to the output during a refused fit is
    // noticed.
    const std::array<double, 9> before{9, 9, 9, 9, 9, 9, 9, 9, 9};
    struct Case {
        const char* name;
        std::vector<projector::PlanePoint> from, to;
    };
    std::vector<projector::PlanePoint> same(8, {5, 5});
    std::vector<projector::PlanePoint> shorter(table.begin(), table.end() - 1);
    std::vector<projector::PlanePoint> withNan = pixels;
    withNan[3].x = NAN;
    // Crosses moved onto one line.
    std::vector<projector::PlanePoint> onALine;
    // The points are all different but satisfy y = 15 + x / 2, for example (10, 20) and (13,
    // 21.5). Checking for repeated points would not catch them.
    for (std::size_t k = 0; k < table.size(); ++k)
        onALine.push_back({10.0 + 3.0 * static_cast<double>(k), 20.0 + 1.5 * static_cast<double>(k)});
    // Three pairs give six equations for eight unknowns. The last three cases have enough pairs in
    // matching numbers and must be refused for their values.
    const Case refused[] = {
        {"empty", {}, {}},
        {"three pairs", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}},
        {"counts differ", table, shorter},
        {"all marks in one place", same, same},
        {"a NaN", table, withNan},
        {"marks moved onto one line", table, onALine},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        std::array<double, 9> h = before;
        EXPECT_FALSE(projector::FitHomography(c.from, c.to, h));
        // On refusal the caller's matrix must be untouched, so an earlier calibration survives a
        // failed attempt.
        EXPECT_EQ(h, before);
    }
}

}  // namespace
