// Bezier smoothing of a polyline: one cubic segment per edge through the same vertices, with
// handles drawn towards the neighbouring edge midpoints; sharp corners and long edges keep
// straight handles.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/polyline/Polyline.h"

void CPolyline::SmoothByBezier(double angleLimitDegrees, double lengthLimit) {
    const int n = GetCount();
    if (n <= 2) {
        return;
    }
    const bool closed = IsClosed();
    const double angleLimit = angleLimitDegrees * std::numbers::pi / 180.0;
    auto vertex = [this](int i) { return CPoint3D(m_pts[i]->m_dX, m_pts[i]->m_dY, 0.0); };

    // Edge midpoints and lengths.
    std::vector<CPoint3D> mid;
    std::vector<double> segmentlen;
    for (int i = 0; i + 1 < n; ++i) {
        const CPoint3D a = vertex(i);
        const CPoint3D b = vertex(i + 1);
        mid.push_back((a + b) * 0.5);
        segmentlen.push_back(b.DistanceTo(a));
    }

    // The incoming and outgoing handle of every vertex; the vertex itself unless it is smoothed.
    std::vector<CPoint3D> incoming;
    std::vector<CPoint3D> outgoing;
    for (int i = 0; i < n; ++i) {
        incoming.push_back(vertex(i));
        outgoing.push_back(vertex(i));
    }
    for (int i = closed ? 0 : 1; i <= n - 2; ++i) {
        const int p = i == 0 ? n - 2 : i - 1;
        const int q = i;
        const double lp = segmentlen[static_cast<std::size_t>(p)];
        const double lq = segmentlen[static_cast<std::size_t>(q)];
        if (!(lp > 0.0) || !(lq > 0.0)) {
            continue;  // a vertex on a zero-length edge has no corner angle; it stays sharp
        }
        const CPoint3D& mp = mid[static_cast<std::size_t>(p)];
        const CPoint3D& mq = mid[static_cast<std::size_t>(q)];
        const double t = lp / (lp + lq);
        const CPoint3D v = vertex(i);
        const CPoint3D onChord = mp + mq.VectorFrom(mp) * t;
        const CVector3D shift = v.VectorFrom(onChord);
        // The corner angle at the vertex from the edge lengths and the chord between the
        // neighbours (twice the midpoint distance), by the law of cosines.
        const double chord2 = 4.0 * mq.VectorFrom(mp).GetMod2();
        const double a = std::acos(std::clamp((lp * lp + lq * lq - chord2) / (2.0 * lq * lp), -1.0, 1.0));
        const bool sharp = a <= angleLimit;
        if (!sharp && !(lp > lengthLimit)) {
            incoming[static_cast<std::size_t>(i)] = v + (mp + shift).VectorFrom(v) * 0.6;
        }
        if (!sharp && !(lq > lengthLimit)) {
            outgoing[static_cast<std::size_t>(i)] = v + (mq + shift).VectorFrom(v) * 0.6;
        }
    }
    if (closed) {
        incoming[static_cast<std::size_t>(n - 1)] = incoming[0];
    } else {
        outgoing[0] = vertex(0);
        incoming[static_cast<std::size_t>(n - 1)] = vertex(n - 1);
    }

    auto chain = std::make_unique<CKrvBezierCurves>();
    for (int i = 1; i < n; ++i) {
        chain->BeginBezier();
        CBezier& segment = *chain->m_pCurBezier;
        segment.m_ptAnchor[0] = vertex(i - 1);
        segment.m_ptAnchor[1] = vertex(i);
        segment.m_ptHandle[0] = outgoing[static_cast<std::size_t>(i - 1)];
        segment.m_ptHandle[1] = incoming[static_cast<std::size_t>(i)];
    }
    chain->Resample(5.0);

    DeleteAllVertices();
    for (const CPoint3D& p : chain->m_vecPoints) {
        AddVertexXYZ(p.m_dX, p.m_dY, 0.0);
    }
}
