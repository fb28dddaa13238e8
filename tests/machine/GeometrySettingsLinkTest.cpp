/*
 * Checks that the settings readers of the geometry and tool-path code see the parameters of the
 * card given to LinkGeometrySettings. The test edits the card's m_Para directly, reads again and
 * compares. The link outlives the call that sets it, so it has to be taken back before the local
 * card is destroyed.
 */
#include <gtest/gtest.h>

#include "geometry/settings/ArcSlowdown.h"
#include "geometry/settings/CurveSettings.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/card/NewMotionCard.h"
#include "toolpath/ToolPathSettings.h"

namespace {

TEST(GeometrySettingsLink, ReadersFollowTheLiveParameters) {
    CNewMotionCard card;
    // These values differ from 0, which is what the readers return without a card, so a match
    // shows that the link works.
    card.m_Para.m_dFittingError = 0.05;
    card.m_Para.m_iStartPtType = 2;
    card.m_Para.m_dR24Acc = 30;
    LinkGeometrySettings(&card);
    EXPECT_EQ(ReadCurveSettings().m_dFittingError, 0.05);
    EXPECT_EQ(ReadCurveSettings().m_iStartPtType, 2);
    EXPECT_EQ(ReadArcSlowdownBands().m_dR24Acc, 30);

    // An edit takes effect at the next read, nothing is cached.
    card.m_Para.m_bCustiomDir = 1;
    card.m_Para.m_bInDir = 1;
    card.m_Para.m_dSmallDis = 0.4;
    // Read after the three edits without linking again.
    const CurveSettings settings = ReadCurveSettings();
    EXPECT_EQ(settings.m_bCustiomDir, 1);
    EXPECT_EQ(settings.m_bInDir, 1);
    EXPECT_EQ(settings.m_dSmallDis, 0.4);
    // The drawing switches and the heads' tools as well.
    card.m_Para.m_bOnlyShowOutContour = 1;
    card.m_Para.m_bShowCurveName = 1;
    card.m_Para.m_iCurrentTool[4] = 7;
    card.m_Para.m_deccentricDis_XX[4] = 0.5;
    const CurveSettings drawing = ReadCurveSettings();
    EXPECT_EQ(drawing.m_bOnlyShowOutContour, 1);
    EXPECT_EQ(drawing.m_bShowCurveName, 1);
    EXPECT_EQ(drawing.m_iCurrentTool[4], 7);
    EXPECT_EQ(drawing.m_deccentricDis_XX[4], 0.5);
    // The arc slow-down of the machine blocks, and the tool-path builders' parameters.
    card.m_Para.m_dRefR4DecArc = 25.0;
    EXPECT_EQ(ReadCurveSettings().m_dRefR4DecArc, 25.0);
    card.m_Para.m_dMaterialThickness = 3.5;
    card.m_Para.m_dConnectCompensationValueX[7] = 0.8;
    card.m_Para.m_dCutterradius = 1.5;
    const ToolPathSettings paths = ReadToolPathSettings();
    EXPECT_EQ(paths.m_dMaterialThickness, 3.5);
    EXPECT_EQ(paths.m_dConnectCompensationValueX[7], 0.8);
    EXPECT_EQ(paths.m_dCutterradius, 1.5);

    // Unlinking makes the readers fall back to 0, although the card still exists and holds its
    // values.
    LinkGeometrySettings(nullptr);
    EXPECT_EQ(ReadCurveSettings().m_iStartPtType, 0);
    EXPECT_EQ(ReadArcSlowdownBands().m_dR24Acc, 0);
    EXPECT_EQ(ReadToolPathSettings().m_dMaterialThickness, 0);
}

}  // namespace
