/*
 * Builds a square around a point and compares bounds for overlap and size; a negative half side
 * gives inverted bounds and a negative GetMinSide.
 */
#include "geometry/math/Rect3D.h"

#include <algorithm>

CRect3D::CRect3D(const CPoint3D& p, double halfSide)
    : m_dMinX(p.m_dX - halfSide),
      m_dMaxX(p.m_dX + halfSide),
      m_dMinY(p.m_dY - halfSide),
      m_dMaxY(p.m_dY + halfSide) {}

bool CRect3D::Overlaps(const CRect3D& other) const {
    return !(other.m_dMinX > m_dMaxX || m_dMinX > other.m_dMaxX || other.m_dMinY > m_dMaxY ||
             m_dMinY > other.m_dMaxY);
}

double CRect3D::GetMinSide() const {
    return std::min(m_dMaxX - m_dMinX, m_dMaxY - m_dMinY);
}
