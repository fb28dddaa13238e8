/*
 * Holds the points of a scan set, frees them for both the destructor and an explicit clear, and
 * computes their bounding box. Adding, deleting or detaching points leaves the stored box as it
 * was; it changes when GetExtents is called on a set that has points.
 */
#include "toolpath/ScanPath.h"

#include <algorithm>

ScanPath::~ScanPath() {
    DeletePoints();
}

CBox3D ScanPath::GetExtents() {
    if (m_points.empty())
        return m_box;
    const ScanPoint* first = m_points.front();
    double minX = first->x, maxX = first->x;
    double minY = first->y, maxY = first->y;
    double minZ = first->z, maxZ = first->z;
    for (const ScanPoint* p : m_points) {
        minX = std::min<double>(minX, p->x);
        maxX = std::max<double>(maxX, p->x);
        minY = std::min<double>(minY, p->y);
        maxY = std::max<double>(maxY, p->y);
        minZ = std::min<double>(minZ, p->z);
        maxZ = std::max<double>(maxZ, p->z);
    }
    m_box.Set(minX, maxX, minY, maxY, minZ, maxZ);
    return m_box;
}

void ScanPath::AddPoint(ScanPoint* point) {
    m_points.push_back(point);
}

void ScanPath::DeletePoints() {
    for (auto it = m_points.rbegin(); it != m_points.rend(); ++it)
        delete *it;
    m_points.clear();
}

void ScanPath::DetachPoints() {
    m_points.clear();
}
