// Counts read from parameter files beyond what a machine can have: refused quickly, with a message
// naming the file, the key and the bound, instead of a load that allocates gigabytes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/ParameterBounds.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "machine/parameters/SealPartParaFile.h"
#include "platform/mfc/MessageBox.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Collects message box texts in place of showing them, so that a test can count and search them.
class ParameterBounds : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests search the messages for English words, so no loaded language may replace the
        // built-in texts.
        g_LangTable.Clear();  // the built-in texts
        // The handler holds a pointer to this fixture. TearDown has to take it out again, or a
        // later message would write into a destroyed object.
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
    }
    void TearDown() override { ruviri::SetMessageBoxHandler(nullptr); }
    std::vector<std::string> boxes;
};

TEST_F(ParameterBounds, CountsBeyondTheMachineAreRefusedWithTheirBound) {
    struct Case {
        const char* name;
        std::string file;
        const char* key;
        int bound;
        std::function<void(const CString&)> loadAndCheck;
    };
    // The marker makes the height map files look completely written, so a marker that differs
    // after loading comes from the refused count and not from an unfinished file.
    const std::string marker =
        "[KRV_HEIGHTMAP]\r\nm_iFileWriteOKVar=" + std::to_string(kFileWriteOkMarker) + "\r\n";
    const std::vector<Case> cases = {
        {"template names", "[PictureRecognition]\r\nm_iTemplateCount=2000000000\r\nm_strTemplateName_0=a\r\n",
         "m_iTemplateCount", ruviri::kMaxTemplateNames,
         [](const CString& path) {
             PictureRecognitionParameters p;
             LoadPictureRecognitionPara(p, path);
             // A refused count empties the list. It is not cut down to the bound, so no part of
             // the list is read.
             EXPECT_EQ(p.m_iTemplateCount, 0);
             EXPECT_EQ(p.m_strTemplateName.GetSize(), 0);
         }},
        {"small template names",
         "[PictureRecognition]\r\nm_iTemplateCount=1\r\nm_strTemplateName_0=a\r\nm_iTemplateCount_small="
         "1001\r\n",
         "m_iTemplateCount_small", ruviri::kMaxTemplateNames,
         [](const CString& path) {
             PictureRecognitionParameters p;
             LoadPictureRecognitionPara(p, path);
             EXPECT_EQ(p.m_iTemplateCount, 1);  // the other list is read
             EXPECT_EQ(p.m_iTemplateCount_small, 0);
             EXPECT_EQ(p.m_strTemplateName_small.GetSize(), 0);
         }},
        {"height map columns", "[HeightMapData]\r\nm_ixCount=10000\r\nm_iyCount=10000\r\n" + marker,
         "m_ixCount", ruviri::kMaxHeightMapPoints,
         [](const CString& path) {
             // Both counts are too large here, yet one box is expected and it names the columns:
             // they are checked first and the load ends there.
             CHeightMapPara para;
             para.Load(path);
             EXPECT_NE(para.m_iFileWriteOKVar, kFileWriteOkMarker);  // the caller takes the defaults
             EXPECT_TRUE(para.m_dHeights.empty());
         }},
        {"height map rows", "[HeightMapData]\r\nm_ixCount=2\r\nm_iyCount=2147483647\r\n" + marker,
         "m_iyCount", ruviri::kMaxHeightMapPoints,
         [](const CString& path) {
             // The count must be refused by itself before any product is formed: 2 x 2147483647 is
             // 4294967294, which does not fit a 32-bit int.
             CHeightMapPara para;
             para.Load(path);
             EXPECT_NE(para.m_iFileWriteOKVar, kFileWriteOkMarker);
             EXPECT_TRUE(para.m_dHeights.empty());
         }},
        {"height map points", "[HeightMapData]\r\nm_ixCount=200\r\nm_iyCount=200\r\n" + marker,
         "m_ixCount x m_iyCount", ruviri::kMaxHeightMapGridPoints,
         [](const CString& path) {
             // 200 passes as a column count and as a row count, but the grid would have 40000
             // points. The product has its own bound and its own name in the message.
             CHeightMapPara para;
             para.Load(path);
             EXPECT_NE(para.m_iFileWriteOKVar, kFileWriteOkMarker);
             EXPECT_TRUE(para.m_dHeights.empty());
         }},
        {"seal part copies", "[SealPartPara]\r\nm_circle_totalNum_x=3\r\nm_circle_totalNum_y=50000\r\n",
         "m_circle_totalNum_y", ruviri::kMaxSealPartCopies,
         [](const CString& path) {
             CSealPartPara para;
             LoadSealPartPara(para, path);
             // The count in range is kept, and the refused one becomes 0.
             EXPECT_EQ(para.m_circle_totalNum_x, 3);
             EXPECT_EQ(para.m_circle_totalNum_y, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes are counted per file, so those of the case before must go.
        boxes.clear();
        const std::filesystem::path path = FileIn("bounds", std::string(c.name) + ".ini");
        ruviri::test::WriteFileBytes(path, c.file);
        // The time covers the load and its checks. A load that first made room for two billion
        // names would show up here.
        const auto start = std::chrono::steady_clock::now();
        c.loadAndCheck(path.c_str());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // Without a box there is no boxes[0] to search, so a failure here ends the whole test and
        // skips the remaining cases.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(path.string()), std::string::npos) << boxes[0];
        // The " = " after the key keeps "m_iTemplateCount" from matching a message about
        // "m_iTemplateCount_small".
        EXPECT_NE(boxes[0].find(std::string(c.key) + " = "), std::string::npos) << boxes[0];
        // The space after the number matters: "the 1000 " is not found in a message that says "the
        // 10000 ".
        EXPECT_NE(boxes[0].find("the " + std::to_string(c.bound) + " "), std::string::npos) << boxes[0];
    }
}

// A full grid at the bound, every point in the file, loads in about a second (the lookups of the
// parameter file grow with the square of its entries).
TEST_F(ParameterBounds, AHeightMapAtTheBoundLoadsQuickly) {
    const int side = 100;
    // The 10000 points must stay within the bound. If the bound is lowered, the test stops here
    // and not with a refused load further down.
    ASSERT_LE(side * side, ruviri::kMaxHeightMapGridPoints);
    std::string file = "[HeightMapData]\r\nm_ixCount=" + std::to_string(side) +
                       "\r\nm_iyCount=" + std::to_string(side) + "\r\n";
    // A point holds the sum of its two indexes, so the last one, 99 and 99, is written as 198 and
    // compared with 2.0 * 99 below.
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            file += "Point_" + std::to_string(i) + "_" + std::to_string(j) +
                    "_m_dzCoordinates=" + std::to_string(i + j) + "\r\n";
    file += "[KRV_HEIGHTMAP]\r\nm_iFileWriteOKVar=" + std::to_string(kFileWriteOkMarker) + "\r\n";
    const std::filesystem::path path = FileIn("bounds", "HeightMap.ini");
    ruviri::test::WriteFileBytes(path, file);
    const auto start = std::chrono::steady_clock::now();
    CHeightMapPara para;
    para.Load(path.c_str());
    // Ten seconds leave room for a slow machine, while a lookup that became much slower would
    // still fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(para.m_iFileWriteOKVar, kFileWriteOkMarker);
    ASSERT_EQ(para.m_dHeights.size(), static_cast<size_t>(side));
    EXPECT_EQ(para.m_dHeights[side - 1][side - 1], 2.0 * (side - 1));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ParameterBounds, CountsUpToTheBoundAreRead) {
    const std::filesystem::path path = FileIn("bounds", "full.ini");
    // The file gives a single name, at index 999. The list is still sized by the count, so the 999
    // names before it may be absent without making it shorter.
    ruviri::test::WriteFileBytes(
        path, "[PictureRecognition]\r\nm_iTemplateCount=" + std::to_string(ruviri::kMaxTemplateNames) +
                  "\r\nm_strTemplateName_999=last\r\nm_iTemplateCount_small=-1\r\n");
    PictureRecognitionParameters p;
    LoadPictureRecognitionPara(p, path.c_str());
    EXPECT_EQ(p.m_iTemplateCount, ruviri::kMaxTemplateNames);
    ASSERT_EQ(p.m_strTemplateName.GetSize(), ruviri::kMaxTemplateNames);
    EXPECT_STREQ(p.m_strTemplateName[999], "last");
    EXPECT_EQ(p.m_iTemplateCount_small, 0);  // a negative count is no list, as before
    // Neither the count at the bound nor the negative one raises a message.
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
