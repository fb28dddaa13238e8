/*
 * Turns lists of (x, y) pairs into heap-allocated CPolyline objects and reads their vertices and
 * flags back as plain vectors, which a test can compare with ==. PolylineList builds its polylines
 * through NewPolyline, reads them through Points and deletes what it still holds in its
 * destructor.
 */
#pragma once
// Building and reading the polyline lists of the centre-line clean-up tests.
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/polyline/Polyline.h"

namespace skeleton_test {

using XY = std::pair<double, double>;

// The caller owns the result; z is set to 0 for the whole line.
inline CPolyline* NewPolyline(const std::vector<XY>& points) {
    auto* p = new CPolyline();
    for (const auto& [x, y] : points) {
        p->AddVertexXYZ(x, y, 0.0);
    }
    return p;
}

inline std::vector<XY> Points(const CPolyline& p) {
    std::vector<XY> out;
    for (INT_PTR i = 0; i < p.m_pts.GetSize(); ++i) {
        out.emplace_back(p.m_pts[i]->m_dX, p.m_pts[i]->m_dY);
    }
    return out;
}

inline std::vector<bool> Flags(const CPolyline& p) {
    std::vector<bool> out;
    for (INT_PTR i = 0; i < p.m_pts.GetSize(); ++i) {
        out.push_back(p.m_pts[i]->m_bFlag);
    }
    return out;
}

// Owns the polylines left in a list at the end of a test.
struct PolylineList {
    // A pointer taken out of here must be deleted by whoever took it, and none may stand here
    // twice.
    std::vector<CPolyline*> list;
    PolylineList() = default;
    explicit PolylineList(const std::vector<std::vector<XY>>& pieces) {
        for (const auto& piece : pieces) {
            list.push_back(NewPolyline(piece));
        }
    }
    PolylineList(const PolylineList&) = delete;
    PolylineList& operator=(const PolylineList&) = delete;
    // Clearing the source leaves one destructor to delete the pointers.
    PolylineList(PolylineList&& other) noexcept : list(std::move(other.list)) { other.list.clear(); }
    ~PolylineList() {
        for (CPolyline* p : list) {
            delete p;
        }
    }
    std::vector<std::vector<XY>> All() const {
        std::vector<std::vector<XY>> out;
        for (const CPolyline* p : list) {
            out.push_back(Points(*p));
        }
        return out;
    }
};

}  // namespace skeleton_test
