/*
 * Paints a drawing through the base window's viewport, leaving out what the stored filter rule
 * disables. Each paint reads the drawing and the rule afresh, the line and arc items first and the
 * loops after them. IsLeftOut decides for both kinds, and the finished frame is shown by the
 * buffer swap at the end.
 */
#include "dialogs/nest/ImpDataViewWnd.h"

#include <algorithm>

namespace {

// Filter type 1 leaves out the disabled layers, 2 the disabled colours; layer names compare as
// bytes, colours as exact values.
bool IsLeftOut(const ZavaDivedevuz::ImpAttributes& item, int filterType,
               const std::vector<std::string>& layers, const std::vector<int>& colors) {
    if (filterType == 1) {
        return std::find(layers.begin(), layers.end(), item.GetLayerName()) != layers.end();
    }
    if (filterType == 2) {
        return std::any_of(colors.begin(), colors.end(), [&item](int color) {
            // The step through unsigned int stops sign extension where unsigned long has 64 bits:
            // a stored -1 becomes 0xFFFFFFFF, not 0xFFFFFFFFFFFFFFFF.
            return static_cast<unsigned long>(static_cast<unsigned int>(color)) == item.GetColor();
        });
    }
    // Other filter types, such as 0, keep everything, even if the rule still lists disabled layers
    // or colours.
    return false;
}

}  // namespace

void ImpDataViewWnd::OnPaint() {
    if (!m_pViewPort || !m_pViewPort->BindRendContext()) {
        return;
    }
    ZavaDivedevuz::GlViewPort& port = *m_pViewPort;
    port.ClearScreen();
    port.SetBackgroundColor(0);
    port.SetLineWidth(1);
    const std::vector<int> colorsDisabled = m_filterRule.colorsDisabled;
    const std::vector<std::string> layersDisabled = m_filterRule.layersDisabled;
    const int filterType = m_filterRule.filterType;
    if (m_pImpData) {
        if (m_pImpData->GetImpLineArcItemList()) {
            for (const ZavaDivedevuz::ImpLineArcItemPtr& item : *m_pImpData->GetImpLineArcItemList()) {
                if (item && !IsLeftOut(*item, filterType, layersDisabled, colorsDisabled)) {
                    port.SetDrawColor(item->GetColor());
                    port.DrawGeomItem(item->GetGeomItem());
                }
            }
        }
        if (m_pImpData->GetImpPolyDataList()) {
            for (const ZavaDivedevuz::ImpPolyDataPtr& loop : *m_pImpData->GetImpPolyDataList()) {
                if (loop && !IsLeftOut(*loop, filterType, layersDisabled, colorsDisabled)) {
                    port.SetDrawColor(loop->GetColor());
                    port.DrawLoop(*loop);
                }
            }
        }
    }
    port.SwapBuffers();
}
