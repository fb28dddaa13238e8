// The system password prompt, the offset of a dot chain and the removal of a seal part's curves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/document/PointListRoutines.h"
#include "base/Log.h"
#include "geometry/polyline/Polyline.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/MachineParameters.h"
#include "machine/parameters/SystemPassword.h"
#include "tests/app/DocCommandTestSupport.h"
#include "tests/support/TestSupport.h"

using app_test::DocCommandTest;
using app_test::MakeRectangle;
using app_test::Typed;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    return ruviri::test::ReadFileBytes(path);
}

using SystemPasswordPromptTest = DocCommandTest;

TEST_F(SystemPasswordPromptTest, Entries) {
    struct Case {
        const char* name;
        const char* stored;
        std::vector<PromptAnswer> answers;
        bool accepted;
        std::size_t errors;
        std::size_t prompts;
    };
    const std::vector<Case> cases = {
        {"empty stored password, empty entry", "", {Typed("")}, true, 0, 1},
        {"empty stored password, some entry", "", {Typed("x"), Typed("")}, true, 1, 2},
        {"plain text from an older file", "k9!", {Typed("k9!")}, true, 0, 1},
        {"case matters", "k9!", {Typed("K9!"), Typed("k9! ")}, false, 2, 2},
        {"second try", "k9!", {Typed("0000"), Typed("k9!")}, true, 1, 2},
        {"cancelled", "k9!", {}, false, 0, 1},
        {"cancelled after one wrong entry", "k9!", {Typed("1")}, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_card.m_Para.m_strSystemPassword = c.stored;
        app_test::PromptScript prompts(c.answers);
        app_test::MessageBoxRecorder boxes;
        EXPECT_EQ(m_doc.CheckSystemPassword(""), c.accepted);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>(c.errors, "Password Error"));
        ASSERT_EQ(prompts.Count(), c.prompts);
        for (const auto& asked : prompts.Asked_()) {
            EXPECT_TRUE(asked.masked);
        }
    }
}

// A password kept in the clear by an older file is accepted; the next save stores libsodium's
// hash instead, which verifies the same entry, and neither the file nor the log holds the text.
TEST_F(SystemPasswordPromptTest, PlainTextFromAnOlderFileIsSavedHashed) {
    const char* secret = "Sesam-9173";
    m_card.m_Para.m_strSystemPassword = secret;
    {
        app_test::PromptScript prompts({Typed(secret)});
        EXPECT_TRUE(m_doc.CheckSystemPassword(""));
    }
    const fs::path folder = ruviri::test::ProgramFolder() / "password_prompt";
    fs::create_directories(folder);
    const fs::path path = folder / "VazovEduz.ini";
    WriteMachineParameterFile(m_card.m_Para, path.c_str());
    const CString stored = m_card.m_Para.m_strSystemPassword;
    EXPECT_TRUE(IsHashedSystemPassword(stored));
    EXPECT_EQ(std::string(stored.GetString()).rfind("$argon2id$", 0), 0u) << stored.GetString();
    EXPECT_EQ(ReadAll(path).find(secret), std::string::npos);
    MachineParameters loaded;
    loaded.Load(path.c_str());
    EXPECT_EQ(loaded.m_strSystemPassword, stored);
    m_card.m_Para = loaded;
    {
        app_test::PromptScript prompts({Typed(secret)});
        EXPECT_TRUE(m_doc.CheckSystemPassword(""));
    }
    {
        app_test::PromptScript prompts({Typed("Sesam-9174"), Typed(secret)});
        app_test::MessageBoxRecorder boxes;
        EXPECT_TRUE(m_doc.CheckSystemPassword(""));
        for (const std::string& text : boxes.Texts()) {
            EXPECT_EQ(text.find("Sesam"), std::string::npos);
        }
    }
    // The given stored form is used when the caller passes one.
    {
        app_test::PromptScript prompts({Typed("other")});
        EXPECT_TRUE(m_doc.CheckSystemPassword(HashSystemPassword("other")));
    }
    if (fs::exists(ruviri::LogFilePath())) {
        EXPECT_EQ(ReadAll(ruviri::LogFilePath()).find("Sesam"), std::string::npos);
    }
}

// The first right entry of a password that the file holds in the clear replaces it by its hash, in
// the record and in that one entry of the file; a wrong entry changes nothing, and an empty password
// stays empty.
TEST_F(SystemPasswordPromptTest, APlainPasswordIsHashedOnItsFirstRightEntry) {
    const char* secret = "Sesam-9173";
    const fs::path path = m_card.GetParameterFilePath().GetString();
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(WriteMachineParameterFile(m_card.m_Para, path.c_str()));
    {
        CIniFile ini(path.c_str());
        ASSERT_TRUE(ini.ReadFile());
        ini.SetValue("SystemPassword", "m_strSystemPassword", secret);
        ASSERT_TRUE(ini.WriteFile());
    }
    m_card.m_Para.m_strSystemPassword = secret;
    const std::string plainFile = ReadAll(path);
    ASSERT_NE(plainFile.find(secret), std::string::npos);
    // A change not yet saved stays out of the file.
    m_card.m_Para.m_dTableSizeX = 1234.5;
    {
        app_test::PromptScript prompts({Typed("Sesam"), Typed("sesam-9173")});
        app_test::MessageBoxRecorder boxes;
        EXPECT_FALSE(m_doc.CheckSystemPassword(""));
    }
    EXPECT_EQ(m_card.m_Para.m_strSystemPassword, secret) << "a wrong entry changes nothing";
    EXPECT_EQ(ReadAll(path), plainFile);
    {
        app_test::PromptScript prompts({Typed(secret)});
        EXPECT_TRUE(m_doc.CheckSystemPassword(""));
    }
    const CString stored = m_card.m_Para.m_strSystemPassword;
    EXPECT_TRUE(IsHashedSystemPassword(stored));
    const std::string hashedFile = ReadAll(path);
    EXPECT_EQ(hashedFile.find(secret), std::string::npos);
    EXPECT_NE(hashedFile.find(stored.GetString()), std::string::npos);
    MachineParameters loaded;
    loaded.Load(path.c_str());
    EXPECT_EQ(loaded.m_strSystemPassword, stored);
    EXPECT_NE(loaded.m_dTableSizeX, 1234.5) << "only the password entry was written";
    // From now on the entry is checked against the hash only.
    {
        app_test::PromptScript prompts({Typed(secret)});
        EXPECT_TRUE(m_doc.CheckSystemPassword(""));
    }
    EXPECT_EQ(m_card.m_Para.m_strSystemPassword, stored);

    // An empty password accepts an empty entry and stays empty, in the record and in the file.
    m_card.m_Para.m_strSystemPassword = "";
    ASSERT_TRUE(StoreSystemPassword(m_card.m_Para, path.c_str()));
    {
        app_test::PromptScript prompts({Typed("")});
        EXPECT_TRUE(m_doc.CheckSystemPassword(""));
    }
    EXPECT_TRUE(m_card.m_Para.m_strSystemPassword.IsEmpty());
    MachineParameters empty;
    empty.Load(path.c_str());
    EXPECT_TRUE(empty.m_strSystemPassword.IsEmpty());
}

using DocCurveHelperTest = DocCommandTest;

TEST_F(DocCurveHelperTest, OffsetDotChain) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> dots;
        bool closedResult;
    };
    const std::vector<Case> cases = {
        {"a closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true},
        {"three dots with equal ends stay open", {{0, 0}, {10, 0}, {0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDotArray input;
        for (auto [x, y] : c.dots) {
            input.Add(new CDot(x, y, 0.0));
        }
        CDotArray output;
        m_doc.OffsetDotChain(1.0, input, output);
        if (c.closedResult) {
            ASSERT_GE(output.GetSize(), 5);
            EXPECT_TRUE(CDot::IsEqual(output[0], output[output.GetSize() - 1]));
            for (INT_PTR i = 0; i < output.GetSize(); ++i) {
                const double x = output[i]->m_dX;
                const double y = output[i]->m_dY;
                EXPECT_TRUE(std::fabs(x + 1) < 1e-6 || std::fabs(x - 11) < 1e-6 || std::fabs(y + 1) < 1e-6 ||
                            std::fabs(y - 11) < 1e-6)
                    << x << ", " << y;
            }
        } else {
            // The chain counts as open, so its result is the engine's first ring as it is, without
            // a closing copy.
            CPolyline probe;
            BuildPolylineFromDots(input, probe);
            EXPECT_EQ(probe.m_nClosed, 0);
            probe.MakeCounterClockwise();
            probe.Offset(1.0, 0);
            const INT_PTR ringSize = probe.m_children.IsEmpty() ? 0 : probe.m_children[0]->GetCount();
            EXPECT_EQ(output.GetSize(), ringSize);
        }
        DeleteDots(output);
        DeleteDots(input);
    }
    // Fewer than two dots give nothing.
    CDotArray one;
    one.Add(new CDot(1, 1, 0));
    CDotArray output;
    m_doc.OffsetDotChain(1.0, one, output);
    EXPECT_EQ(output.GetSize(), 0);
    DeleteDots(one);
}

TEST_F(DocCurveHelperTest, RemoveCurvesOfPart) {
    std::vector<std::unique_ptr<CCompoundCurve>> returned;
    Add(MakeRectangle(0, 0, 10, 10))->m_iSealPartNo = 1;
    Add(MakeRectangle(20, 0, 30, 10))->m_iSealPartNo = 2;
    Add(MakeRectangle(40, 0, 50, 10))->m_iSealPartNo = 1;
    SelectCurve(1);
    Run(33095);  // a record that names a curve of the part
    m_doc.m_nCurrentSealPart = 3;
    m_doc.RemoveCurvesOfPart();
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 3);
    EXPECT_TRUE(Selection().empty());
    EXPECT_TRUE(m_doc.m_UndoStack.CanUndo());

    m_doc.m_nCurrentSealPart = 1;
    CCompoundCurve* a = m_doc.m_arrCurves[0];
    CCompoundCurve* c = m_doc.m_arrCurves[2];
    m_doc.RemoveCurvesOfPart();
    // The curves stay alive with their owner, and no list of the document names them any more.
    returned.emplace_back(a);
    returned.emplace_back(c);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_iSealPartNo, 2);
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_iIndex, 0);
    EXPECT_EQ(m_doc.m_pCurPage->GetCount(), 1);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(DocCurveHelperTest, RemovingAPartsCurvesKeepsTheOtherGroupsTogether) {
    std::vector<std::unique_ptr<CCompoundCurve>> returned;
    // Curves 1 and 3 form a group that stays; curves 0 and 1 a group whose partner goes.
    const int parts[] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        CCompoundCurve* curve = Add(MakeRectangle(20.0 * i, 0, 20.0 * i + 10, 10));
        curve->m_iSealPartNo = parts[i];
    }
    m_doc.m_arrCurves[1]->m_aiBoxLock.Add(0);
    m_doc.m_arrCurves[1]->m_aiBoxLock.Add(1);
    m_doc.m_arrCurves[1]->m_aiBoxLock.Add(3);
    m_doc.m_arrCurves[3]->m_aiBoxLock.Add(1);
    m_doc.m_arrCurves[3]->m_aiBoxLock.Add(3);
    m_doc.m_pCodeTeethCurve = m_doc.m_arrCurves[2];
    returned.emplace_back(m_doc.m_arrCurves[0]);
    returned.emplace_back(m_doc.m_arrCurves[2]);
    m_doc.m_nCurrentSealPart = 1;
    m_doc.RemoveCurvesOfPart();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    for (INT_PTR i = 0; i < 2; ++i) {
        const CArray<int, int>& ids = m_doc.m_arrCurves[i]->m_aiBoxLock;
        ASSERT_EQ(ids.GetSize(), 2) << "curve " << i;
        EXPECT_EQ(ids[0], 0);
        EXPECT_EQ(ids[1], 1);
    }
    EXPECT_EQ(m_doc.m_pCodeTeethCurve, nullptr);
}

}  // namespace
