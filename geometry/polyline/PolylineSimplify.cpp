// Simplification, end extension and Catmull-Rom smoothing of a polyline's vertices.
#include <cmath>
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "geometry/polyline/PolylineSimplification.h"

// Copies x and y of the vertices into a flat list, lets the chosen routine pick the points to
// keep, and rebuilds the polyline from them. The meaning of param depends on the method: the step
// for 0, the number of passes for 2, the look-ahead for 5, the point count for 7. Only method 4
// reads tolerance2. False means the vertices were not touched; true means they were rebuilt, even
// if no point was dropped.
bool CPolyline::Simplify(int method, int param, double tolerance, double tolerance2) {
    const int n = GetCount();
    if (n < 2) {
        return false;
    }
    simplify::Coords in;
    in.reserve(static_cast<std::size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        in.push_back(m_pts[i]->m_dX);
        in.push_back(m_pts[i]->m_dY);
    }
    simplify::Coords out;
    switch (method) {
        case 0:
            simplify::NthPoint(in, param, out);
            break;
        case 1:
            simplify::RadialDistance(in, tolerance, out);
            break;
        case 2:
            simplify::PerpendicularDistance(in, tolerance, param, out);
            break;
        case 3:
            simplify::ReumannWitkam(in, tolerance, out);
            break;
        case 4:
            simplify::Opheim(in, tolerance, tolerance2, out);
            break;
        case 5:
            simplify::Lang(in, tolerance, param, out);
            break;
        case 6:
            simplify::DouglasPeucker(in, tolerance, out);
            break;
        case 7:
            simplify::DouglasPeuckerN(in, param, out);
            break;
        // This routine works in single precision, so the kept coordinates come back rounded to
        // float, unlike those of the other methods.
        case 8: {
            std::vector<FloatPoint> points;
            points.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                points.emplace_back(static_cast<float>(m_pts[i]->m_dX), static_cast<float>(m_pts[i]->m_dY));
            }
            std::vector<FloatPoint> kept;
            SimplifyPolylineFloat(static_cast<float>(tolerance), points.data(), n, kept);
            for (const FloatPoint& p : kept) {
                out.push_back(p.x);
                out.push_back(p.y);
            }
            break;
        }
        default:
            // An unknown method leaves the vertices as they are.
            return false;
    }
    // Tested before the deletion below, so an empty result cannot wipe the polyline.
    if (out.empty()) {
        return false;
    }
    // The old vertices can go because out holds plain numbers. The rebuilt ones get z 0, whatever
    // height they had.
    DeleteAllVertices();
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        AddVertexXYZ(out[i], out[i + 1], 0.0);
    }
    return true;
}

void CPolyline::ExtendEnds(double d) {
    const int n = GetCount();
    if (n <= 2) {
        return;
    }
    // Moves end b away from its neighbour a by d along the end segment; a coordinate in which
    // the two agree does not change.
    auto extend = [d](CPoint3D& b, const CPoint3D& a) {
        // Length and old coordinates are read before b changes. With a at (0, 0), b at (3, 4) and
        // d = 10, len is 5 and b moves to (9, 12). The inequality tests also keep coincident
        // points from dividing by a zero length.
        const double len = a.DistanceTo(b);
        const double x = b.m_dX;
        const double y = b.m_dY;
        if (a.m_dX != x) {
            b.m_dX = x + (x - a.m_dX) * d / len;
        }
        if (a.m_dY != y) {
            b.m_dY = y + (y - a.m_dY) * d / len;
        }
    };
    // Both calls measure from inner vertices, which stay put, so with three vertices the shared
    // middle one serves both ends.
    extend(*m_pts[0], *m_pts[1]);
    extend(*m_pts[n - 1], *m_pts[n - 2]);
}

// Replaces the vertices by samples points per span plus the last vertex: 4 vertices with 5 samples
// give 3 * 5 + 1 = 16.
void CPolyline::SmoothCatmullRom(int samples) {
    const int n = GetCount();
    if (n <= 2 || samples < 1) {
        return;
    }
    std::vector<CPoint3D> p;
    p.reserve(static_cast<std::size_t>(n + 2));
    // An extra control point at either end gives the first and last spans the four points the
    // spline needs.
    p.push_back(*m_pts[0] + m_pts[0]->VectorFrom(*m_pts[1]));
    for (int i = 0; i < n; ++i) {
        p.push_back(*m_pts[i]);
    }
    p.push_back(*m_pts[n - 1] + m_pts[n - 1]->VectorFrom(*m_pts[n - 2]));
    std::vector<CPoint3D> result;
    for (int i = 1; i + 2 < static_cast<int>(p.size()); ++i) {
        const CPoint3D& p0 = p[static_cast<std::size_t>(i - 1)];
        const CPoint3D& p1 = p[static_cast<std::size_t>(i)];
        const CPoint3D& p2 = p[static_cast<std::size_t>(i + 1)];
        const CPoint3D& p3 = p[static_cast<std::size_t>(i + 2)];
        for (int j = 0; j < samples; ++j) {
            const double t = static_cast<double>(j) / samples;
            auto spline = [t](double a, double b, double c, double e) {
                // At t = 0 this is exactly b, so the curve passes through the old vertices. For 0,
                // 0, 1, 0 at t = 0.5 it gives 0.5625.
                return 0.5 * (2.0 * b + (c - a) * t + (2.0 * a - 5.0 * b + 4.0 * c - e) * t * t +
                              (3.0 * b - a - 3.0 * c + e) * t * t * t);
            };
            result.emplace_back(spline(p0.m_dX, p1.m_dX, p2.m_dX, p3.m_dX),
                                spline(p0.m_dY, p1.m_dY, p2.m_dY, p3.m_dY), 0.0);
        }
    }
    // t stays below 1, so no span emits its own end; the last vertex is added here, before the
    // deletion frees it.
    result.emplace_back(m_pts[n - 1]->m_dX, m_pts[n - 1]->m_dY, 0.0);
    DeleteAllVertices();
    for (const CPoint3D& q : result) {
        AddVertexXYZ(q.m_dX, q.m_dY, 0.0);
    }
}
