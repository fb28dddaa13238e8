// The steps of the edit modes that the mouse handlers hand their events to. The marker corner
// drag (mode 16) starts from the plain press, so its steps are here; a mode whose steps are not
// here yet leaves the event to the handler's common part.
#include <algorithm>

#include "app/DocDisplayState.h"
#include "view/RuviRIView.h"

namespace {

constexpr int kRotateMode = 1;
constexpr int kCornerMode = 16;

}  // namespace

void CRuviRIView::EditModePress(const CDot&) {}

bool CRuviRIView::EditModeMove(unsigned, const CDot& point) {
    const int mode = g_iEditMode;
    if (mode == kRotateMode)
        return true;
    if (mode == kCornerMode && m_bCornerDrag) {
        const int x = static_cast<int>(point.m_dX);
        const int y = static_cast<int>(point.m_dY);
        switch (m_iCorner) {
            case 0:
                m_rcMarker.left = x;
                m_rcMarker.bottom = y;
                break;
            case 1:
                m_rcMarker.left = x;
                m_rcMarker.top = y;
                break;
            case 2:
                m_rcMarker.right = x;
                m_rcMarker.top = y;
                break;
            case 3:
                m_rcMarker.right = x;
                m_rcMarker.bottom = y;
                break;
            default:
                break;
        }
    }
    return false;
}

void CRuviRIView::EditModeRelease(CPoint, const CDot&) {
    if (g_iEditMode != kCornerMode)
        return;
    if (m_bCornerDrag) {
        if (m_rcMarker.right < m_rcMarker.left)
            std::swap(m_rcMarker.left, m_rcMarker.right);
        if (m_rcMarker.top < m_rcMarker.bottom)
            std::swap(m_rcMarker.top, m_rcMarker.bottom);
        m_bCornerDrag = 0;
    }
    g_iEditMode = 0;
}

void CRuviRIView::EditModeRightRelease(unsigned, CPoint) {}

void CRuviRIView::EditModeMiddleRelease(unsigned) {}

void CRuviRIView::EditModeWheel(unsigned, short) {}
