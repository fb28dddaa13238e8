#include <gtest/gtest.h>

#include <filesystem>

#include "base/LangTable.h"
#include "geometry/settings/CurveSettings.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"
#include "vision/calibration/CameraData.h"

namespace {

// The shell loads the shipped parameter file into the card and the layers below read the card's
// record live: a change made after start-up is what they see next.
TEST(MachineCard, LoadsTheParameterFileAndLinksTheLayersToItsLiveRecord) {
    ruviri::test::CopyDefaultData();
    // The window tests of this program may have made the card already; the language is mirrored
    // by the first call only.
    const bool first = g_pMotionCard == nullptr;
    g_iLanguage = 0;
    CNewMotionCard& card = ruviri::InitMachineCard();
    EXPECT_EQ(g_pMotionCard, &card);
    EXPECT_NE(card.m_Para.m_iFileWriteOKVar, 0) << "the shipped parameter file did not load";
    if (first) {
        EXPECT_EQ(g_iLanguage, card.m_Para.m_iLanguage);
    }

    card.m_Para.m_dFittingError = 0.125;
    EXPECT_DOUBLE_EQ(ReadCurveSettings().m_dFittingError, 0.125);
    card.m_Para.m_dFittingError = 0.5;
    EXPECT_DOUBLE_EQ(ReadCurveSettings().m_dFittingError, 0.5);

    EXPECT_EQ(&ruviri::InitMachineCard(), &card) << "a second call must not reload over live edits";
    EXPECT_DOUBLE_EQ(card.m_Para.m_dFittingError, 0.5);

    // A camera settings file that names jobs by barcode switches the card's two options on.
    card.m_Para.m_bCLoseFileDlg = 0;
    card.m_Para.m_bContinue2Cut = 0;
    const std::filesystem::path cameraFile =
        ruviri::test::ProgramFolder() / "KRVParameters" / "CameraPara.ini";
    CameraData barcode;
    barcode.m_bAutoBarcodeFileName = 1;
    barcode.Save(cameraFile.c_str());
    CameraData loaded;
    loaded.Load(cameraFile.c_str());
    EXPECT_EQ(card.m_Para.m_bCLoseFileDlg, 1);
    EXPECT_EQ(card.m_Para.m_bContinue2Cut, 1);
}

}  // namespace

namespace {

// The card's parameter load reads the material library through the loader the shell installs.
TEST(MachineCard, TheParameterLoadReadsTheMaterialLibrary) {
    ruviri::test::CopyDefaultData();
    ruviri::InitMachineCard();
    const ruviri::CardLibraryLoaders& loaders = ruviri::GetCardLibraryLoaders();
    ASSERT_TRUE(static_cast<bool>(loaders.loadMaterialLibrary));
    ruviri::test::WriteFileBytes(ruviri::test::ProgramFolder() / "KRVParameters" / "MaterialInfo.lib",
                                 "FILESTART\nMATERIALINFOBEGIN\nName:felt_3.0000\nm_dToolIndex:7\n"
                                 "m_dMaterialThick:3.000000\nMATERIALINFOEND\n\nFILEEND\n");
    CNewMotionCard fresh;
    loaders.loadMaterialLibrary(fresh);
    ASSERT_EQ(fresh.m_arrMaterialInfo[7].GetSize(), 2);
    EXPECT_STREQ(fresh.m_arrMaterialInfo[7][0].m_strName, "felt_3.0000");
    EXPECT_STREQ(fresh.m_arrMaterialInfo[7][1].m_strName, kMaterialClosingName);
    EXPECT_EQ(fresh.m_arrMaterialInfo[0].GetSize(), 1);
}

}  // namespace
