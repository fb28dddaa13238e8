#pragma once
// Building and reading polylines in the polyline tests.
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "geometry/polyline/Polyline.h"

namespace polyline_test {

using XY = std::pair<double, double>;

// A polyline through the points; closed adds a copy of the first point at the end.
inline std::unique_ptr<CPolyline> Make(const std::vector<XY>& points, bool closed = false) {
    auto p = std::make_unique<CPolyline>();
    for (const auto& [x, y] : points) {
        p->AddVertexXYZ(x, y, 0.0);
    }
    if (closed && !points.empty()) {
        p->AddVertexXYZ(points.front().first, points.front().second, 0.0);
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

// Signed area (positive counter-clockwise) of a closed vertex list.
inline double SignedArea(const std::vector<XY>& pts) {
    double a = 0.0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        a += pts[i].first * pts[i + 1].second - pts[i + 1].first * pts[i].second;
    }
    return a / 2.0;
}

inline double SignedArea(const CPolyline& p) {
    return SignedArea(Points(p));
}

// A regular polygon, counter-clockwise from angle start.
inline std::vector<XY> RegularPolygon(int n, double radius, double cx = 0.0, double cy = 0.0,
                                      double start = 0.0) {
    std::vector<XY> pts;
    for (int i = 0; i < n; ++i) {
        const double a = start + 2.0 * std::numbers::pi * i / n;
        pts.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return pts;
}

// A star of n tips, counter-clockwise, the first tip straight up.
inline std::vector<XY> Star(int n, double outer, double inner) {
    std::vector<XY> pts;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = std::numbers::pi / 2.0 + std::numbers::pi * i / n;
        const double r = i % 2 == 0 ? outer : inner;
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// Writes the outlines as an SVG file (y up), to look at a failing geometry test.
inline void WriteSvg(const std::string& path, const std::vector<std::vector<XY>>& outlines) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& o : outlines) {
        for (const auto& [x, y] : o) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    std::ofstream svg(path);
    const double w = maxX - minX + 2;
    const double h = maxY - minY + 2;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" << minX - 1 << " " << -maxY - 1 << " " << w
        << " " << h << "'>\n";
    const char* colours[] = {"black", "red", "blue", "green", "orange", "purple"};
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        svg << "<polyline fill='none' stroke-width='" << w / 500 << "' stroke='" << colours[k % 6]
            << "' points='";
        for (const auto& [x, y] : outlines[k]) {
            svg << x << "," << -y << " ";
        }
        svg << "'/>\n";
    }
    svg << "</svg>\n";
}

}  // namespace polyline_test
