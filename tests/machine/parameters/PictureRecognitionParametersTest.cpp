/*
 * Saves picture recognition records to INI files, loads them back and checks both the fields and
 * the bytes on disk. One fixed record feeds the round trip, the missing file and the copy tests,
 * while the other two tests build the mismatch they need by hand. The thread through them is the
 * pair of template name lists: a stored count, not the list itself, decides how many names are
 * written, read or copied. The file tests use different file names in one folder, so they do not
 * depend on the order they run in.
 */
#include "machine/parameters/PictureRecognitionParameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/parameters/IniFile.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

// The values are picked to be told apart after a round trip. 1234.5678 and 0.000123456789 carry
// more digits than the file keeps, and m_iNotInFile is nonzero so that a load into a new record
// shows it was left behind.
PictureRecognitionParameters SampleRecord() {
    PictureRecognitionParameters p;
    p.m_thread_value = 128;
    p.m_bRealtimeUpdate = 1;
    p.m_iExtractMode = 2;
    p.m_pixel_mm_ratio = 3;
    p.m_dCrop_Left = 10.25;
    p.m_dCrop_top = 1234.5678;
    p.m_dCrop_width = 0.000123456789;
    p.m_dSmoothPara = -3.5;
    p.m_bSizeLimit_y = 1;
    p.m_dSizeLimit_y = 99.9;
    p.m_iNotInFile = 42;
    p.m_dResearveAngle = 12;
    p.m_dalpha = 0.7;
    p.m_iHighThreadshold = 200;
    p.m_bContour_close = true;
    p.m_bSpecifyShape = true;
    // The count is a field of its own and does not follow Add, so it has to be set to the number
    // of names added below.
    p.m_iTemplateCount = 2;
    p.m_strTemplateName.Add("star");
    p.m_strTemplateName.Add("\xE5\x9C\x86");  // a Chinese name
    p.m_iTemplateCount_small = 1;
    p.m_strTemplateName_small.Add("dot");
    p.m_iTemplate_End_angle = 360;
    p.m_str_angle_select = "0,90";
    p.m_select_length_second = 7;
    p.m_iTemplate_min_score_small = 60;
    return p;
}

}  // namespace

TEST(PictureRecognitionFile, SaveThenLoad) {
    PictureRecognitionParameters saved = SampleRecord();
    const fs::path path = FileIn("recognition", "PictureRecognitionPara.ini");
    SavePictureRecognitionPara(saved, path.c_str());
    // Saving also changes the record in memory: it stamps the marker there, which is why the
    // record is passed as a non-const object.
    EXPECT_EQ(saved.m_iFileWriteOKVar, kFileWriteOkMarker);

    PictureRecognitionParameters loaded;
    // A leftover name shows that loading replaces the list. If it appended, the size checked below
    // would be 3 instead of 2.
    loaded.m_strTemplateName.Add("stale");
    LoadPictureRecognitionPara(loaded, path.c_str());
    EXPECT_EQ(loaded.m_thread_value, 128);
    EXPECT_EQ(loaded.m_bRealtimeUpdate, 1);
    EXPECT_EQ(loaded.m_iExtractMode, 2);
    EXPECT_EQ(loaded.m_dCrop_Left, 10.25);
    // The tolerance fits seven significant digits. 1234.5678 may come back as 1234.568, which is
    // 0.0002 off, with about 0.0006 allowed. Values such as 10.25 and 99.9 need fewer digits and
    // are compared exactly.
    EXPECT_NEAR(loaded.m_dCrop_top, 1234.5678, 1234.5678 * 5e-7);
    EXPECT_NEAR(loaded.m_dCrop_width, 0.000123456789, 0.000123456789 * 5e-7);
    EXPECT_EQ(loaded.m_dSmoothPara, -3.5);
    EXPECT_EQ(loaded.m_dSizeLimit_y, 99.9);
    EXPECT_EQ(loaded.m_iNotInFile, 0);  // not carried by the file
    EXPECT_EQ(loaded.m_dResearveAngle, 12);
    EXPECT_TRUE(loaded.m_bContour_close);
    EXPECT_FALSE(loaded.m_bNeedOutMost);
    EXPECT_TRUE(loaded.m_bSpecifyShape);
    ASSERT_EQ(loaded.m_strTemplateName.GetSize(), 2);
    EXPECT_EQ(loaded.m_iTemplateCount, 2);
    EXPECT_STREQ(loaded.m_strTemplateName[1], "\xE5\x9C\x86");
    ASSERT_EQ(loaded.m_strTemplateName_small.GetSize(), 1);
    EXPECT_STREQ(loaded.m_strTemplateName_small[0], "dot");
    EXPECT_STREQ(loaded.m_str_angle_select, "0,90");
    EXPECT_EQ(loaded.m_select_length_second, 7);
    EXPECT_EQ(loaded.m_iTemplate_min_score_small, 60);
    EXPECT_EQ(loaded.m_iFileWriteOKVar, kFileWriteOkMarker);

    const std::string bytes = ReadFileBytes(path);
    // The marker section has to be the last thing in the file, so that a file cut short loses its
    // marker first and is not taken for a complete one.
    const std::string ending =
        "[KRV_RECOGNITION]\r\nm_iFileWriteOKVar=" + std::to_string(kFileWriteOkMarker) + "\r\n\r\n";
    EXPECT_EQ(bytes.substr(bytes.size() - ending.size()), ending);
    EXPECT_NE(bytes.find("m_iTemplateCount=2\r\nm_strTemplateName_0=star\r\nm_strTemplateName_1="),
              std::string::npos);
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    // 50 keys that do not depend on the lists, plus two names in the first list and one in the
    // small list, make 53. A new field in the file changes the 50.
    EXPECT_EQ(ini.NumValues("PictureRecognition"), 50 + 2 + 1);
}

TEST(PictureRecognitionFile, TemplateListsFollowTheirCounts) {
    const fs::path path = FileIn("recognition", "holes.ini");
    // The first list claims three names but lacks number 1, and the small list has a name but a
    // negative count. The count wins in both: the gap loads as an empty name at its own index, and
    // the name under -1 is ignored.
    WriteFileBytes(
        path,
        "[PictureRecognition]\r\nm_iTemplateCount=3\r\nm_strTemplateName_0=a\r\nm_strTemplateName_2=c\r\n"
        "m_iTemplateCount_small=-1\r\nm_strTemplateName_small_0=x\r\nm_dResearveAngle=12.7\r\n"
        "m_bNeedOutMost=5\r\n");
    PictureRecognitionParameters p;
    p.m_strTemplateName_small.Add("old");
    p.m_iFileWriteOKVar = kFileWriteOkMarker;
    LoadPictureRecognitionPara(p, path.c_str());
    ASSERT_EQ(p.m_strTemplateName.GetSize(), 3);
    EXPECT_EQ(p.m_iTemplateCount, 3);
    EXPECT_STREQ(p.m_strTemplateName[0], "a");
    EXPECT_STREQ(p.m_strTemplateName[1], "");
    EXPECT_STREQ(p.m_strTemplateName[2], "c");
    EXPECT_EQ(p.m_strTemplateName_small.GetSize(), 0);
    EXPECT_EQ(p.m_iTemplateCount_small, 0);
    // 12.7 in the file is cut to 12, not rounded to 13.
    EXPECT_EQ(p.m_dResearveAngle, 12);
    EXPECT_TRUE(p.m_bNeedOutMost);
    EXPECT_EQ(p.m_iFileWriteOKVar, 0);  // no marker: the caller repairs the record

    // The defaults put the threshold back to 100 but leave the template list that was just loaded,
    // so its count stays 3.
    SetRecognitionDefaults(p);
    EXPECT_EQ(p.m_thread_value, 100);
    EXPECT_EQ(p.m_iTemplateCount, 3);
}

TEST(PictureRecognitionFile, MissingFileLeavesTheRecord) {
    PictureRecognitionParameters p = SampleRecord();
    // 7 is neither the marker nor the 0 that a file without a marker gives, so finding it again
    // proves the load did not touch the field.
    p.m_iFileWriteOKVar = 7;
    LoadPictureRecognitionPara(p, FileIn("recognition", "missing.ini").c_str());
    EXPECT_EQ(p.m_thread_value, 128);
    EXPECT_EQ(p.m_strTemplateName.GetSize(), 2);
    EXPECT_EQ(p.m_iFileWriteOKVar, 7);
}

TEST(PictureRecognitionFile, ACountAboveTheListWritesEmptyNames) {
    PictureRecognitionParameters p;
    p.m_iTemplateCount = 2;
    p.m_strTemplateName.Add("only");
    const fs::path path = FileIn("recognition", "short.ini");
    // The loop over names runs to the count of 2, past the one name in the list. Index 1 must give
    // an empty value, not a skipped key or a read beyond the list.
    SavePictureRecognitionPara(p, path.c_str());
    EXPECT_NE(ReadFileBytes(path).find("m_strTemplateName_0=only\r\nm_strTemplateName_1=\r\n"),
              std::string::npos);
}

TEST(PictureRecognitionRecord, CopyTakesEveryFieldAndTrimsTheNameListsToTheirCounts) {
    PictureRecognitionParameters source = SampleRecord();
    source.m_strTemplateName.Add("beyond the count");  // 3 names, count 2
    source.m_iTemplateCount_small = 4;                 // 1 name, count 4
    PictureRecognitionParameters copy;
    copy.m_strTemplateName.Add("old");
    CopyPictureRecognitionPara(copy, source);
    EXPECT_EQ(copy.m_thread_value, 128);
    EXPECT_EQ(copy.m_dCrop_width, 0.000123456789);
    EXPECT_EQ(copy.m_iNotInFile, 42);
    EXPECT_STREQ(copy.m_str_angle_select, "0,90");
    EXPECT_EQ(copy.m_iTemplate_min_score_small, 60);
    // The copy keeps the smaller of count and list size: 2 of 3 names here, and 1 name for a count
    // of 4 in the small list. The copied count is corrected to match.
    ASSERT_EQ(copy.m_strTemplateName.GetSize(), 2);
    EXPECT_EQ(copy.m_iTemplateCount, 2);
    EXPECT_STREQ(copy.m_strTemplateName[1], "\xE5\x9C\x86");
    ASSERT_EQ(copy.m_strTemplateName_small.GetSize(), 1);
    EXPECT_EQ(copy.m_iTemplateCount_small, 1);

    // A negative count copies no names; a record copied onto itself is trimmed the same way.
    source.m_iTemplateCount = -2;
    CopyPictureRecognitionPara(copy, source);
    EXPECT_EQ(copy.m_strTemplateName.GetSize(), 0);
    EXPECT_EQ(copy.m_iTemplateCount, 0);
    source.m_iTemplateCount = 1;
    // Source and target are the same object, so emptying the target list before reading the source
    // would lose the names. With a count of 1, "star" has to survive out of three names.
    CopyPictureRecognitionPara(source, source);
    ASSERT_EQ(source.m_strTemplateName.GetSize(), 1);
    EXPECT_STREQ(source.m_strTemplateName[0], "star");
    EXPECT_EQ(source.m_thread_value, 128);
}
