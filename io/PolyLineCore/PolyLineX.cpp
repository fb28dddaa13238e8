/*
 * Stores the points of one pen run and lengthens the run by joining others to its end. The
 * separate 16-bit count repeats the size of the point vector, so SetPoints and TryJoin, which
 * change that size, refresh it at once, while Reverse only reorders.
 */
#include "io/PolyLineCore/PolyLineX.h"

#include <algorithm>

bool IsSamePoint(const CPoint& a, const CPoint& b) {
    return a.x == b.x && a.y == b.y;
}

void CPolyLineX::SetPoints(const CPoint* source, WORD count, WORD pen) {
    ASSERT(source != nullptr);
    m_aPoints.clear();
    if (source != nullptr)
        m_aPoints.assign(source, source + count);
    m_nCount = static_cast<WORD>(m_aPoints.size());
    m_nPen = pen;
}

CPoint CPolyLineX::GetPoint(int index) const {
    ASSERT(index >= 0 && index < m_nCount);
    if (index < 0 || index >= m_nCount)
        return CPoint();
    return m_aPoints[static_cast<std::size_t>(index)];
}

int CPolyLineX::GetFirstPoint(CPoint& out) const {
    if (m_nCount == 0)
        return -1;
    out = m_aPoints.front();
    return 0;
}

int CPolyLineX::GetLastPoint(CPoint& out) const {
    if (m_nCount == 0)
        return -1;
    out = m_aPoints.back();
    return 0;
}

void CPolyLineX::Reverse() {
    std::reverse(m_aPoints.begin(), m_aPoints.end());
}

bool CPolyLineX::TryJoin(CPolyLineX* other) {
    ASSERT(m_nCount > 0);
    if (other == nullptr || other == this || m_nCount == 0 || other->m_nCount == 0)
        return false;
    if (m_nPen != other->m_nPen)
        return false;
    // The shared point counts once: 40000 and 25536 points join to exactly 65535, and one point
    // more is refused.
    if (m_nCount + other->m_nCount - 1 > kMaxPolyLineXPoints)
        return false;
    const CPoint end = m_aPoints.back();
    // The forward match is tried first, so a closed polyline that starts and ends here is not
    // reversed.
    if (!IsSamePoint(end, other->m_aPoints.front())) {
        if (!IsSamePoint(end, other->m_aPoints.back()))
            return false;
        other->Reverse();
    }
    // Skips other's first point, which equals the end. (0,0)-(5,0) joined with (5,0)-(5,5) gives
    // three points, not four.
    m_aPoints.insert(m_aPoints.end(), other->m_aPoints.begin() + 1, other->m_aPoints.end());
    m_nCount = static_cast<WORD>(m_aPoints.size());
    return true;
}
