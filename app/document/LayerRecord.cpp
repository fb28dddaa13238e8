/*
 * Keeps the process values of a layer and carries them between curves and the record. A record is
 * built from the machine parameters alone or from a curve, and WriteInto later puts its values
 * into other curves. Colours come from a rotating palette unless the head's tool type has assigned
 * ones.
 */
#include "app/document/LayerRecord.h"

namespace {

// A COLORREF holds blue, green and red from the high byte down, so 0x007FFF is red 255, green 127,
// blue 0.
constexpr COLORREF kLayerColors[] = {0x007FFF, 0x00FF00, 0xFFFF00, 0xFF7F00, 0xFF007F,
                                     0xFF00FF, 0x7F00FF, 0xD8BFD8, 0xE1E4FF, 0x32CD9A};
constexpr int kLayerColorCount = static_cast<int>(sizeof(kLayerColors) / sizeof(kLayerColors[0]));
constexpr int kRouterTool = 7;

int g_nLayerColorPosition = 0;

}  // namespace

// The position moves before it is read: the first call gives entry 1, the ninth entry 9, and the
// tenth wraps round to entry 0.
COLORREF NextLayerColor() {
    if (g_nLayerColorPosition < kLayerColorCount - 1) {
        ++g_nLayerColorPosition;
    } else {
        g_nLayerColorPosition = 0;
    }
    return kLayerColors[g_nLayerColorPosition];
}

// The depth factors are fractions of the material thickness: at thickness 10 and a first factor of
// 0.5, a depth of 5 takes the first assigned colour. The comparison is exact and the first match
// wins; any other depth falls through to the tool's general colour.
COLORREF LayerColorFor(double depth1, int head, const MachineParameters& para, COLORREF keep) {
    if (head < 0 || head >= kCutterCount) {
        return keep;
    }
    const int tool = para.m_iCurrentTool[head];
    // A head without a tool type (-1) or with one outside the table has no colour of its own.
    if (tool < 0 || tool >= kToolCount) {
        return keep;
    }
    if (para.m_bCustomizedPathParas != 0 || tool == kRouterTool) {
        const double thickness = para.m_dMaterialThickness;
        if (depth1 == thickness * para.m_color_depth1[tool]) {
            return static_cast<COLORREF>(para.m_color_assign1[tool]);
        }
        if (depth1 == thickness * para.m_color_depth2[tool]) {
            return static_cast<COLORREF>(para.m_color_assign2[tool]);
        }
        if (depth1 == thickness * para.m_color_depth3[tool]) {
            return static_cast<COLORREF>(para.m_color_assign3[tool]);
        }
    }
    return static_cast<COLORREF>(para.m_color_assign[tool]);
}

LayerRecord::LayerRecord(const MachineParameters& para)
    : m_dDepth1(para.m_dMaterialThickness),
      m_dDepth2(para.m_dMaterialThickness),
      m_crColor(NextLayerColor()) {}

// The palette advances even when the curve's head then supplies another colour. A curve whose
// layer number is no valid head gives only its name, and both depths start at the material
// thickness.
LayerRecord::LayerRecord(const CEntity& curve, const MachineParameters& para)
    : m_strName(curve.m_strLayer), m_crColor(NextLayerColor()) {
    if (curve.m_nLayer >= 0 && curve.m_nLayer < kCutterCount) {
        TakeValuesOf(curve);
        // TakeValuesOf leaves this value out, so taking values from a curve later keeps the
        // record's own, which WriteInto still hands on.
        m_nSecondSelection = curve.m_iPathParam1;
        // Needs the depth and head just taken from the curve; the palette colour stays if the head
        // has no valid tool.
        m_crColor = LayerColorFor(m_dDepth1, m_nHead, para, m_crColor);
    } else {
        m_dDepth1 = para.m_dMaterialThickness;
        m_dDepth2 = para.m_dMaterialThickness;
    }
}

bool LayerRecord::IsLayerOf(const CEntity& curve) const {
    return m_strName == curve.m_strLayer;
}

void LayerRecord::TakeValuesOf(const CEntity& curve) {
    m_dDepth1 = curve.m_dSpeed1;
    m_dDepth2 = curve.m_dSpeed2;
    m_dDepth3 = curve.m_dSpeed3;
    m_dValue4 = curve.m_dSpeed4;
    m_nValue1 = curve.m_iPathParam2;
    m_dValue5 = curve.m_dCutterValue;
    m_nValue2 = curve.m_iPathParam3;
    m_nValue3 = curve.m_iPathParam4;
    m_nHead = curve.m_nLayer;
}

// Also sets the curve's head, so the curve moves to the record's cutter; its layer name is left as
// it is.
void LayerRecord::WriteInto(CEntity& curve) const {
    curve.m_dSpeed1 = m_dDepth1;
    curve.m_dSpeed2 = m_dDepth2;
    curve.m_dSpeed3 = m_dDepth3;
    curve.m_dSpeed4 = m_dValue4;
    curve.m_iPathParam2 = m_nValue1;
    curve.m_dCutterValue = m_dValue5;
    curve.m_iPathParam3 = m_nValue2;
    curve.m_iPathParam4 = m_nValue3;
    curve.m_nLayer = m_nHead;
    curve.m_iPathParam1 = m_nSecondSelection;
}
