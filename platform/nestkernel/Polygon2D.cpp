/*
 * Derives edges, bounding box and area from a polygon's vertices, wrapping from the last vertex to
 * the first, and uses the area to pick the largest polygon of a list.
 */
#include "platform/nestkernel/Polygon2D.h"

#include <algorithm>
#include <cmath>

namespace ZavaDivedevuz {

double LineSeg2D::GetLength() const {
    return std::hypot(m_end.X() - m_start.X(), m_end.Y() - m_start.Y());
}

DoublePair LineSeg2D::GetDirection() const {
    const double length = GetLength();
    // Dividing by a zero length would give NaN components.
    if (length == 0.0) {
        return DoublePair(0.0, 0.0);
    }
    return DoublePair((m_end.X() - m_start.X()) / length, (m_end.Y() - m_start.Y()) / length);
}

std::vector<LineSeg2D> Polygon2D::GetLineList() const {
    std::vector<LineSeg2D> edges;
    if (m_points.size() < 2) {
        return edges;
    }
    edges.reserve(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i) {
        // The modulo closes the chain: with 4 points, i = 3 joins point 3 to point 0.
        edges.emplace_back(m_points[i], m_points[(i + 1) % m_points.size()]);
    }
    return edges;
}

Rect2D Polygon2D::GetBoundaryRect() const {
    Rect2D box;
    for (const Point2D& p : m_points) {
        box.AddPoint(p.X(), p.Y());
    }
    return box;
}

double Polygon2D::GetSignedArea() const {
    double twice = 0.0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const Point2D& a = m_points[i];
        const Point2D& b = m_points[(i + 1) % m_points.size()];
        // For (0,0), (2,0), (2,1), (0,1) the terms are 0, 2, 2, 0, so the area is 4 / 2 = 2; the
        // reverse order gives -2.
        twice += a.X() * b.Y() - b.X() * a.Y();
    }
    return twice / 2.0;
}

double Polygon2D::GetArea() const {
    return std::fabs(GetSignedArea());
}

int Poly2DList::GetMaxAreaPolyIndex() const {
    int best = -1;
    double bestArea = -1.0;
    for (size_t i = 0; i < size(); ++i) {
        // A null entry scores -1, which never beats the initial -1, so a list of nulls yields -1
        // while a zero-area polygon can still win.
        const double area = at(i) ? at(i)->GetArea() : -1.0;
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

Polygon2DPtr Poly2DList::GetMaxAreaPoly() const {
    const int index = GetMaxAreaPolyIndex();
    return index < 0 ? Polygon2DPtr() : at(index);
}

bool Poly2DList::RemovePoly(const Polygon2DPtr& polygon) {
    const auto it = std::find(begin(), end(), polygon);
    if (it == end()) {
        return false;
    }
    // A polygon listed twice loses only its first entry.
    erase(it);
    return true;
}

}  // namespace ZavaDivedevuz
