/*
 * Storage and winding of one ring of points, whose last point joins the first without being
 * repeated.
 */
#include "partition/TPPLPoly.h"

#include <algorithm>

void TPPLPoly::Release() {
    // Swapping with an empty temporary gives the buffer back; clear() would keep its capacity.
    std::vector<PartitionPoint>().swap(m_points);
    m_hole = false;
}

void TPPLPoly::Allocate(int32_t n) {
    Release();
    if (n > 0)
        m_points.resize(static_cast<size_t>(n));
}

void TPPLPoly::MakeTriangle(const PartitionPoint& a, const PartitionPoint& b, const PartitionPoint& c) {
    Allocate(3);
    m_points[0] = a;
    m_points[1] = b;
    m_points[2] = c;
}

void TPPLPoly::Reverse() {
    std::reverse(m_points.begin(), m_points.end());
}

int TPPLPoly::Orientation() const {
    // Shoelace sum, twice the signed area: (0,0), (1,0), (0,1) adds up to 1. An empty ring never
    // reaches % n.
    double area = 0.0;
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        const PartitionPoint& p = m_points[i];
        const PartitionPoint& q = m_points[(i + 1) % n];
        area += p.x * q.y - p.y * q.x;
    }
    if (area > 0)
        return 1;
    if (area < 0)
        return -1;
    return 0;
}

void TPPLPoly::Orient(int orientation) {
    const int current = Orientation();
    if (current != 0 && current != orientation)
        Reverse();
}
