/*
 * Holds either an imported drawing or a list of geometry items and paints it in one colour. The
 * setters only store, and OnPaint decides at each repaint what to show, with the drawing taking
 * precedence over the items.
 */
#include "dialogs/nest/PartViewWnd.h"

// The geometry items are kept but stay hidden while a drawing is set; passing null brings them
// back, in the new colour.
void PartViewWnd::SetImpData(ZavaDivedevuz::ImpDataPtr drawing, int color) {
    m_pImpData = std::move(drawing);
    m_iColor = color;
}

void PartViewWnd::SetPart(ZavaDivedevuz::GeomItemListPtr items, int color) {
    m_pGeomItems = std::move(items);
    m_iColor = color;
    m_pImpData.reset();
}

void PartViewWnd::OnPaint() {
    if (!m_pViewPort || !m_pViewPort->BindRendContext()) {
        return;
    }
    ZavaDivedevuz::GlViewPort& port = *m_pViewPort;
    port.ClearScreen();
    // Going through unsigned int prevents sign extension where long has 64 bits.
    const unsigned long color = static_cast<unsigned long>(static_cast<unsigned int>(m_iColor));
    if (m_pImpData) {
        port.SetDrawColor(color);
        port.SetLineWidth(1);
        if (m_pImpData->GetImpLineArcItemList()) {
            for (const ZavaDivedevuz::ImpLineArcItemPtr& item : *m_pImpData->GetImpLineArcItemList()) {
                if (item) {
                    port.DrawGeomItem(item->GetGeomItem());
                }
            }
        }
        if (m_pImpData->GetImpPolyDataList()) {
            for (const ZavaDivedevuz::ImpPolyDataPtr& loop : *m_pImpData->GetImpPolyDataList()) {
                if (loop) {
                    port.DrawLoop(*loop);
                }
            }
        }
    } else if (m_pGeomItems) {
        port.SetDrawColor(color);
        port.SetLineWidth(1);
        port.DrawGeomItemList(m_pGeomItems);
    }
    // Drawn last, so that it lies over the part.
    if (m_pAncillaryData) {
        port.SetDrawColor(kAncillaryColor);
        port.SetLineWidth(1);
        for (const ZavaDivedevuz::GeomItemListPtr& list : m_pAncillaryData->GetItemLists()) {
            port.DrawGeomItemList(list);
        }
    }
    port.SwapBuffers();
}
