/*
 * Clears the viewport, draws the outline list in white and swaps the buffers; without a list the
 * view is only cleared.
 */
#include "dialogs/nest/GeomItemViewWnd.h"

void GeomItemViewWnd::OnPaint() {
    if (!m_pViewPort || !m_pViewPort->BindRendContext()) {
        return;
    }
    ZavaDivedevuz::GlViewPort& port = *m_pViewPort;
    port.ClearScreen();
    port.SetBackgroundColor(0);
    if (m_pGeomItems) {
        port.SetDrawColor(0xFFFFFF);
        port.SetLineWidth(1);
        port.DrawGeomItemList(m_pGeomItems);
    }
    port.SwapBuffers();
}
