#include <gtest/gtest.h>

#include <filesystem>

#include "base/LangTable.h"
#include "geometry/CurveSettings.h"
#include "machine/NewMotionCard.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"

namespace {

// The shell loads the shipped parameter file into the card and the layers below read the card's
// record live: a change made after start-up is what they see next.
TEST(MachineCard, LoadsTheParameterFileAndLinksTheLayersToItsLiveRecord) {
    ruviri::test::CopyDefaultData();
    g_iLanguage = 0;
    CNewMotionCard& card = ruviri::InitMachineCard();
    EXPECT_EQ(g_pMotionCard, &card);
    EXPECT_NE(card.m_Para.m_iFileWriteOKVar, 0) << "the shipped parameter file did not load";
    EXPECT_EQ(g_iLanguage, card.m_Para.m_iLanguage);

    card.m_Para.m_dFittingError = 0.125;
    EXPECT_DOUBLE_EQ(ReadCurveSettings().m_dFittingError, 0.125);
    card.m_Para.m_dFittingError = 0.5;
    EXPECT_DOUBLE_EQ(ReadCurveSettings().m_dFittingError, 0.5);

    EXPECT_EQ(&ruviri::InitMachineCard(), &card) << "a second call must not reload over live edits";
    EXPECT_DOUBLE_EQ(card.m_Para.m_dFittingError, 0.5);
}

}  // namespace
