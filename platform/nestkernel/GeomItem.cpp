#include "platform/nestkernel/GeomItem.h"

#include <cmath>
#include <numbers>

namespace ZavaDivedevuz {

bool DoublePair::Equal(const DoublePair& other) const {
    return std::fabs(m_x - other.m_x) <= kEqualTolerance && std::fabs(m_y - other.m_y) <= kEqualTolerance;
}

Point2D ArcItem::GetStartPoint() const {
    return Point2D(m_centre.X() + m_dRadius * std::cos(m_dStartAngle),
                   m_centre.Y() + m_dRadius * std::sin(m_dStartAngle));
}

Point2D ArcItem::GetEndPoint() const {
    const double end = m_dStartAngle + m_dSweepAngle;
    return Point2D(m_centre.X() + m_dRadius * std::cos(end), m_centre.Y() + m_dRadius * std::sin(end));
}

bool ArcItem::IsCircle() const {
    return std::fabs(std::fabs(m_dSweepAngle) - 2.0 * std::numbers::pi) <= kCircleTolerance;
}

}  // namespace ZavaDivedevuz
