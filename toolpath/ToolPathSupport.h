#pragma once
// Small helpers shared by the tool-path builders' sources.
#include <vector>

#include "geometry/polyline/Polyline.h"

namespace toolpath_detail {

// A new polyline with the vertices of the source, z included.
inline CPolyline* CopyPolyline(const CPolyline& source) {
    auto* copy = new CPolyline();
    for (INT_PTR i = 0; i < source.m_pts.GetSize(); ++i) {
        const CPoint3D* p = source.m_pts[i];
        copy->AddVertexXYZ(p->m_dX, p->m_dY, p->m_dZ);
    }
    return copy;
}

inline void DeletePolylines(std::vector<CPolyline*>& list) {
    for (CPolyline*& polyline : list) {
        delete polyline;
        polyline = nullptr;
    }
    list.clear();
}

}  // namespace toolpath_detail
