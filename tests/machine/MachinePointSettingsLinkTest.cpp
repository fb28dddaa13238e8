// The machine-point settings of the compound curve follow the card's live parameters and the
// main height map's switch.
#include <gtest/gtest.h>

#include "geometry/settings/MachinePointSettings.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/HeightMap.h"

namespace {

// The settings come from two sources, the linked card and the global height map entry 0, so the
// test sets up both and takes them away one at a time.
TEST(MachinePointSettingsLink, ReadsHeadToolAndUserKeysLive) {
    CNewMotionCard card;
    CHeightMap map;
    // The entry is global and shared with other tests; it is put back at the end.
    CHeightMap* const saved = g_pHeightMap[0];
    g_pHeightMap[0] = &map;
    LinkGeometrySettings(&card);

    // Head 2 carries tool 6: the entries at index 2 below belong to the head, those at index 6 to
    // the tool.
    card.m_Para.m_iCurrentTool[2] = 6;
    card.m_Para.m_deccentricDis_YX[2] = 0.4;
    card.m_Para.m_dCuttingSpeedX[2] = 120.0;
    card.m_Para.m_dCutterDownCompensation[6] = 1.5;
    card.m_Para.m_dLargeAngleT[6] = 25.0;
    card.m_Para.m_bDoubleBlade[6] = 1;
    card.m_Para.m_dEndCompensate_tape = 3.0;
    card.m_Para.m_dRoundRadius = 0.7;
    map.m_Para.m_bStartHeightMap = 1;
    const MachinePointSettings settings = ReadMachinePointSettings();
    EXPECT_EQ(settings.m_iCurrentTool[2], 6);
    EXPECT_EQ(settings.m_deccentricDis_YX[2], 0.4);
    EXPECT_EQ(settings.m_dCuttingSpeedX[2], 120.0);
    EXPECT_EQ(settings.m_dCutterDownCompensation[6], 1.5);
    EXPECT_EQ(settings.m_dLargeAngleT[6], 25.0);
    EXPECT_EQ(settings.m_bDoubleBlade[6], 1);
    EXPECT_EQ(settings.m_dEndCompensate_tape, 3.0);
    EXPECT_EQ(settings.m_dRoundRadius, 0.7);
    EXPECT_EQ(settings.m_bHeightMapOn, 1);

    // Without a map the switch reads 0, even while the card is still linked.
    g_pHeightMap[0] = nullptr;
    EXPECT_EQ(ReadMachinePointSettings().m_bHeightMapOn, 0);
    LinkGeometrySettings(nullptr);
    EXPECT_EQ(ReadMachinePointSettings().m_iCurrentTool[2], 0);
    g_pHeightMap[0] = saved;
}

}  // namespace
