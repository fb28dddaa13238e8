#include <gtest/gtest.h>

#include <QCheckBox>

#include <filesystem>
#include <string>

#include "base/Log.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "dialogs/nest/NestParamFile.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

using ZavaDivedevuz::NestParam;
namespace fs = std::filesystem;

class NestParamFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        fs::remove(NestParamFilePath());
    }
    void TearDown() override { fs::remove(NestParamFilePath()); }
    static void WriteParamFile(const std::string& text) {
        ruviri::test::WriteFileBytes(NestParamFilePath(), text);
    }
};

TEST_F(NestParamFileTest, NoFileKeepsTheDialogDefaults) {
    CNewMotionCard card;
    NestDemoDlg dialog(nullptr, card);
    EXPECT_EQ(dialog.m_iNestingTime, 60);
    EXPECT_EQ(dialog.m_bNeedSheetBorder, 1);
    EXPECT_EQ(dialog.m_bOutputOnce, 0);
    EXPECT_EQ(dialog.m_bAutoSaveTask, 0);
    EXPECT_EQ(dialog.m_bAutoQuit, 0);
    EXPECT_EQ(dialog.m_bUseLastAlg, 0);
    EXPECT_EQ(dialog.m_nestParam.GetConTol(), NestParam::kDefaultConTol);
    EXPECT_EQ(dialog.m_nestParam.GetPartDis(), NestParam::kDefaultPartDis);
    EXPECT_FALSE(fs::exists(NestParamFilePath()));
}

TEST_F(NestParamFileTest, AFileWithOnlyTheNestingTimeZeroesTheRest) {
    WriteParamFile("[NestData]\r\nm_iNestingTime=120\r\n");
    CNewMotionCard card;
    NestDemoDlg dialog(nullptr, card);
    EXPECT_EQ(dialog.m_iNestingTime, 120);
    EXPECT_EQ(dialog.m_bNeedSheetBorder, 0);
    EXPECT_EQ(dialog.m_nestParam.GetMatLeftMargin(), 0.0);
    EXPECT_EQ(dialog.m_nestParam.GetConTol(), 0.0);
    EXPECT_EQ(dialog.m_nestParam.GetNestDirection_StartCorner(), 0);
    EXPECT_EQ(dialog.m_nestParam.GetNestAlgorithmOption(), 0);
    EXPECT_FALSE(dialog.m_nestParam.IsPartInPart());
}

TEST_F(NestParamFileTest, ValuesReadAsAtofAndAtoiDo) {
    struct Case {
        const char* text;
        double partDis;
        bool partInPart;
    };
    for (const Case& c : {Case{"2.5mm", 2.5, true}, Case{"abc", 0.0, false}}) {
        WriteParamFile(std::string("[NestData]\nm_dPartDis=") + c.text +
                       "\nm_bPartInPart=" + (c.partInPart ? "2" : "0") + "\nm_bAutoQuit=1\n");
        NestParam param;
        NestTaskOptions options;
        ASSERT_TRUE(ReadNestParamFile(NestParamFilePath(), param, options));
        EXPECT_EQ(param.GetPartDis(), c.partDis) << c.text;
        EXPECT_EQ(param.IsPartInPart(), c.partInPart) << c.text;
        EXPECT_EQ(options.m_bAutoQuit, 1);
    }
    // The dialog's check boxes show what was loaded.
    CNewMotionCard card;
    NestDemoDlg dialog(nullptr, card);
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("2026")->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("2027")->isChecked());
}

TEST_F(NestParamFileTest, ADoubleComesBackWithSevenDigits) {
    NestParam param;
    param.SetPartDis(0.1234567891);
    ASSERT_TRUE(WriteNestParamFile(NestParamFilePath(), param, NestTaskOptions()));
    NestParam back;
    NestTaskOptions options;
    ASSERT_TRUE(ReadNestParamFile(NestParamFilePath(), back, options));
    EXPECT_EQ(back.GetPartDis(), 0.1234568);
}

TEST_F(NestParamFileTest, ASaveWritesTheNineteenKeysInOrderAndDropsEverythingElse) {
    WriteParamFile(
        "; a comment\r\n[Other]\r\nx=1\r\n[NestData]\r\nm_bOutputOnce=1\r\nm_dConTol=0.05\r\nunknown=7\r\n"
        "m_bPartInPart=1\r\nm_dMatLeftMargin=10\r\n");
    CNewMotionCard card;
    NestDemoDlg dialog(nullptr, card);
    dialog.SaveNestParamFile(CString(NestParamFilePath().c_str()));
    const std::string expected =
        "[NestData]\r\n"
        "m_dMatLeftMargin=1.000000e+01\r\n"
        "m_dMatRightMargin=0.000000e+00\r\n"
        "m_dMatTopMargin=0.000000e+00\r\n"
        "m_dMatBottomMargin=0.000000e+00\r\n"
        "m_dMatMargin=0.000000e+00\r\n"
        "m_dPartDis=0.000000e+00\r\n"
        "m_dConTol=5.000000e-02\r\n"
        "m_dPartRotStep=0.000000e+00\r\n"
        "m_iNestDirection_StartCorner=0\r\n"
        "m_iNestAlgorithmOption=0\r\n"
        "m_bPartInPart=1\r\n"
        "m_bSamePartsTogether=0\r\n"
        "m_bPavePartsInOrderlyRows=0\r\n"
        "m_iNestingTime=0\r\n"
        "m_bAutoSaveTask=0\r\n"
        "m_bUseLastAlg=0\r\n"
        "m_bAutoQuit=0\r\n"
        "m_bNeedSheetBorder=0\r\n"
        "m_bOutputOnce=1\r\n"
        "\r\n";
    EXPECT_EQ(ruviri::test::ReadFileBytes(NestParamFilePath()), expected);
}

TEST_F(NestParamFileTest, ALostSaveIsLoggedAndChangesNothing) {
    CNewMotionCard card;
    NestDemoDlg dialog(nullptr, card);
    dialog.m_iNestingTime = 99;
    const std::string path = (ruviri::test::ProgramFolder() / "NoSuchFolder" / "KRV_NESTPAR.ini").string();
    dialog.SaveNestParamFile(CString(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(dialog.m_iNestingTime, 99);
    const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    EXPECT_NE(log.find(path), std::string::npos);
}

TEST_F(NestParamFileTest, ASaveOnAReadOnlyFileIsShownWithTheFileAndTheReason) {
    std::vector<std::string> boxes;
    ruviri::SetMessageBoxHandler([&](const char* text, UINT, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    ruviri::ResetLibraryFileNotes();
    const std::string path = NestParamFilePath();
    ruviri::test::WriteFileBytes(path, "old");
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_FALSE(WriteNestParamFile(path, ZavaDivedevuz::NestParam(), NestTaskOptions()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(path), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("read-only"), std::string::npos) << boxes[0];
    EXPECT_EQ(ruviri::test::ReadFileBytes(path), "old");
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    ruviri::SetMessageBoxHandler(nullptr);
}

}  // namespace
