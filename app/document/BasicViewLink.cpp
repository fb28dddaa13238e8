#include "app/document/BasicViewLink.h"

CBasicViewLink::CBasicViewLink(std::function<CSize()> clientSize, std::function<void()> repaint)
    : m_clientSize(std::move(clientSize)), m_repaint(std::move(repaint)) {}

CSize CBasicViewLink::GetClientSize() const {
    return m_clientSize ? m_clientSize() : CSize(0, 0);
}

void CBasicViewLink::SetZoomAndPan(double zoom, double panX, double panY) {
    m_dZoom = zoom;
    m_dPanX = panX;
    m_dPanY = panY;
}

void CBasicViewLink::Redraw() {
    ++m_nRedraws;
    if (m_repaint) {
        m_repaint();
    }
}

void CBasicViewLink::SetStatusPaneText(int pane, const CString& text) {
    if (pane >= 0 && pane < 4) {
        m_strPanes[pane] = text;
    }
}

const CString& CBasicViewLink::GetStatusPaneText(int pane) const {
    static const CString empty;
    return pane >= 0 && pane < 4 ? m_strPanes[pane] : empty;
}

void CBasicViewLink::ResetEditModes() {
    m_anEditModes[0] = 1;
    m_anEditModes[1] = 0;
    m_anEditModes[2] = 0;
    m_anEditModes[3] = 6;
}

bool CBasicViewLink::IsCutterShown(int cutter) const {
    return cutter < 0 || cutter >= 5 || m_abCutterShown[cutter];
}

void CBasicViewLink::SetCutterShown(int cutter, bool shown) {
    if (cutter >= 0 && cutter < 5) {
        m_abCutterShown[cutter] = shown;
    }
}
