/*
 * Checks how a layer's record takes its values and hands them back. Built from the machine
 * parameters alone, a record gets defaults; built from a curve as well, it copies the curve's
 * settings if the curve has a valid head, and takes its colour from the tool in that head.
 * ApplyToCurves carries the settings the other way, to the live curves of the same layer name.
 * NextLayerColor keeps its place between calls, so a test must not assume which colour comes
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "app/document/LayerRecord.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Each colour table has its own base and adds the tool number, so a colour tells where it came
// from: 0x307 is m_color_assign2 for tool 7. With 3 mm of material the ratios 0.5, 0.75 and 1
// stand for depths of 1.5, 2.25 and 3 mm.
MachineParameters Parameters() {
    MachineParameters para;
    para.m_dMaterialThickness = 3.0;
    para.m_iCurrentTool[0] = 0;  // CUT
    para.m_iCurrentTool[1] = 7;  // ROUTER
    para.m_iCurrentTool[2] = -1;
    for (int tool = 0; tool < kToolCount; ++tool) {
        para.m_color_assign[tool] = 0x100 + tool;
        para.m_color_assign1[tool] = 0x200 + tool;
        para.m_color_assign2[tool] = 0x300 + tool;
        para.m_color_assign3[tool] = 0x400 + tool;
        para.m_color_depth1[tool] = 0.5;
        para.m_color_depth2[tool] = 0.75;
        para.m_color_depth3[tool] = 1.0;
    }
    return para;
}

// The depth travels in m_dSpeed1, which the record takes over as m_dDepth1.
std::unique_ptr<CEntity> Curve(const char* layer, int head, double depth1) {
    auto curve = std::make_unique<CEntity>();
    curve->m_strLayer = layer;
    curve->m_nLayer = head;
    curve->m_dSpeed1 = depth1;
    curve->m_dSpeed2 = 1.5;
    curve->m_dSpeed3 = 0.5;
    curve->m_dSpeed4 = 2.0;
    curve->m_iPathParam1 = 1;
    curve->m_iPathParam2 = 3;
    curve->m_iPathParam3 = 4;
    curve->m_iPathParam4 = 5;
    curve->m_dCutterValue = 120.0;
    return curve;
}

}  // namespace

TEST(LayerRecord, DefaultRecord) {
    const LayerRecord record(Parameters());
    EXPECT_STREQ(record.m_strName, "NULL");
    EXPECT_EQ(record.m_nHead, -1);
    EXPECT_DOUBLE_EQ(record.m_dDepth1, 3.0);
    EXPECT_DOUBLE_EQ(record.m_dDepth2, 3.0);
    EXPECT_DOUBLE_EQ(record.m_dDepth3, 0.0);
    EXPECT_DOUBLE_EQ(record.m_dValue5, 0.0);
    EXPECT_EQ(record.m_nInUse, 1);
}

// Heads -1 and 5 both count as no head. The curve's depth of 9 would show up if it were copied,
// but m_dDepth1 stays at the material's 3.0.
TEST(LayerRecord, ACurveWithoutAHeadGivesItsNameOnly) {
    for (int head : {-1, 5}) {
        const LayerRecord record(*Curve("outline", head, 9.0), Parameters());
        EXPECT_STREQ(record.m_strName, "outline");
        EXPECT_EQ(record.m_nHead, -1);
        EXPECT_DOUBLE_EQ(record.m_dDepth1, 3.0);
        EXPECT_DOUBLE_EQ(record.m_dDepth3, 0.0);
        EXPECT_EQ(record.m_nSecondSelection, 0);
    }
}

TEST(LayerRecord, ColourByToolTypeAndDepth) {
    const MachineParameters para = Parameters();
    // One step of a double above 1.5. A depth has to equal thickness times ratio exactly, so this
    // one matches no ratio and falls back to the first table, 0x107.
    const double nextAfter = std::nextafter(3.0 * 0.5, 10.0);
    const struct {
        const char* name;
        int head;
        double depth;
        int customised;
        COLORREF colour;
    } cases[] = {
        {"cutter, any depth", 0, 1.5, 0, 0x100},
        {"cutter, customised, depth ratio 1", 0, 1.5, 1, 0x200},
        {"router, depth ratio 2 only", 1, 2.25, 0, 0x307},
        {"router, ratio 3", 1, 3.0, 0, 0x407},
        {"router, a depth one bit off", 1, nextAfter, 0, 0x107},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineParameters p = para;
        // The two cutter cases differ in this flag alone: with it the depth of 1.5 selects the
        // second table, without it the depth is ignored. The router goes by depth even when the
        // flag is 0.
        p.m_bCustomizedPathParas = c.customised;
        const LayerRecord record(*Curve("a", c.head, c.depth), p);
        EXPECT_EQ(record.m_crColor, c.colour);
        EXPECT_EQ(record.m_nHead, c.head);
        EXPECT_DOUBLE_EQ(record.m_dDepth1, c.depth);
        EXPECT_EQ(record.m_nSecondSelection, 1);
        EXPECT_DOUBLE_EQ(record.m_dValue5, 120.0);
    }
    // A head without a tool keeps the colour of the cycle instead of reading outside the tables.
    const LayerRecord noTool(*Curve("b", 2, 1.0), para);
    EXPECT_EQ(noTool.m_nHead, 2);
    EXPECT_LT(noTool.m_crColor, 0x1000000u);
}

// The first answer only fixes the place in the cycle, as records made earlier may have taken
// colours. Eleven more requests pass the wrap wherever that place is; the tenth brings the first
// colour back.
TEST(LayerRecord, ColourCycleRunsThroughTheTenColours) {
    const std::vector<COLORREF> cycle{0x007FFF, 0x00FF00, 0xFFFF00, 0xFF7F00, 0xFF007F,
                                      0xFF00FF, 0x7F00FF, 0xD8BFD8, 0xE1E4FF, 0x32CD9A};
    const COLORREF first = NextLayerColor();
    auto position = std::find(cycle.begin(), cycle.end(), first);
    ASSERT_NE(position, cycle.end());
    std::size_t index = static_cast<std::size_t>(position - cycle.begin());
    for (int request = 0; request < 11; ++request) {
        index = (index + 1) % cycle.size();
        EXPECT_EQ(NextLayerColor(), cycle[index]);
    }
}

TEST(LayerRecord, WriteBackLeavesDeletedCurvesAndOtherLayers) {
    std::unique_ptr<CCompoundCurve> same(app_test::MakeRectangle(0, 0, 1, 1));
    std::unique_ptr<CCompoundCurve> deleted(app_test::MakeRectangle(0, 0, 1, 1));
    std::unique_ptr<CCompoundCurve> other(app_test::MakeRectangle(0, 0, 1, 1));
    same->m_strLayer = "L";
    deleted->m_strLayer = "L";
    deleted->m_bUsed = 1;
    other->m_strLayer = "M";
    LayerRecord record(*Curve("L", 0, 2.5), Parameters());
    // Holds plain pointers; the unique_ptrs above keep the ownership.
    CTypedPtrArray<CObArray, CCompoundCurve*> curves;
    curves.Add(same.get());
    curves.Add(deleted.get());
    curves.Add(other.get());
    record.ApplyToCurves(curves);
    EXPECT_DOUBLE_EQ(same->m_dSpeed1, 2.5);
    EXPECT_EQ(same->m_nLayer, 0);
    EXPECT_EQ(same->m_iPathParam1, 1);
    // The layer name matches the record, but m_bUsed = 1 keeps the curve out, so its speed stays
    // 0.
    EXPECT_DOUBLE_EQ(deleted->m_dSpeed1, 0.0);
    EXPECT_DOUBLE_EQ(other->m_dSpeed1, 0.0);
    EXPECT_EQ(other->m_nLayer, -1);
}
