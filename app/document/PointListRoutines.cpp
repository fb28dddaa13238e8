/*
 * Reworks point lists in place and compares curves by their boxes. The loop simplifier picks the
 * indices to keep and leaves ownership to one helper, which reuses, copies or deletes the dots.
 * The re-start matches the signed turn at the reference start with the turns at the polyline's
 * vertices, then relinks the same vertex objects in a new order. A closed list repeats its first
 * point at the end, so the index arithmetic skips or rewrites that last one.
 */
#include "app/document/PointListRoutines.h"

#include <cmath>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Line.h"
#include "geometry/polyline/Polyline.h"

namespace {

// Replaces the loop by the dots at the indices; a dot used a second time (the closing one) is a
// new copy, and the dots not used are deleted.
void ReplaceLoop(CDotArray& loop, const std::vector<int>& order) {
    const int n = static_cast<int>(loop.GetSize());
    std::vector<bool> used(n, false);
    CDotArray result;
    for (int index : order) {
        CDot* dot = loop[index];
        if (used[index]) {
            // The list owns its dots, so the same pointer twice would later be deleted twice. The
            // order 2, 0, 2 on four dots keeps 2 and 0, copies 2 and deletes 1 and 3.
            result.Add(new CDot(*dot));
        } else {
            used[index] = true;
            result.Add(dot);
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!used[i]) {
            delete loop[i];
        }
    }
    loop.RemoveAll();
    loop.Append(result);
}

bool Collinear(const CDotArray& loop, int o, int a, int b, double t) {
    return loop[o]->IsCollinear(loop[a], loop[b], t);
}

CDot ToDot(const CPoint3D* p) {
    return CDot(p->m_dX, p->m_dY, p->m_dZ);
}

// The signed turn of the closed vertex list at vertex i; the last vertex stands on vertex 0.
double CornerAt(const CPolyline::CPointArray& v, int i) {
    const int m = static_cast<int>(v.GetSize());
    if (i == 0 || i == m - 1) {
        // The neighbour before the seam is m - 2, because m - 1 has the position of vertex 0 and
        // would give an edge without length.
        const CDot a = ToDot(v[m - 2]), b = ToDot(v[0]), c = ToDot(v[1]);
        return CCompoundCurve::TurnAngle(&a, &b, &c);
    }
    const CDot a = ToDot(v[i - 1]), b = ToDot(v[i]), c = ToDot(v[i + 1]);
    return CCompoundCurve::TurnAngle(&a, &b, &c);
}

CDot BoxCentre(const CCompoundCurve* curve) {
    return curve->m_box.GetCenter();
}

}  // namespace

void SimplifyClosedLoop(CDotArray& loop, double t) {
    // Without the repeated dot, the indices modulo n below run over the loop with no doubled point
    // at the seam.
    if (loop.GetSize() > 1 && loop[0]->Distance2D(loop[loop.GetSize() - 1]) <= t) {
        delete loop[loop.GetSize() - 1];
        loop.RemoveAt(loop.GetSize() - 1);
    }
    const int n = static_cast<int>(loop.GetSize());
    if (n <= 2) {
        return;
    }
    int start = -1;
    for (int s = 0; s < n && start < 0; ++s) {
        if (!Collinear(loop, (s - 1 + n) % n, s, (s + 1) % n, t)) {
            start = s;
        }
    }
    std::vector<int> r;
    if (start >= 0) {
        r = {start, (start + 1) % n};
        for (int l = 2; l <= n; ++l) {
            const int c = (start + l) % n;
            // Dropping one dot can bring the one before it in line with c, hence a loop. The size
            // test keeps the start itself in r. With (0,0), (5,0), (10,0), (10,10), (0,10) the
            // start is 0, and at c = 2 dot 1 goes.
            while (r.size() > 1 && Collinear(loop, r[r.size() - 2], r.back(), c, t)) {
                r.pop_back();
            }
            r.push_back(c);
        }
        if (r.size() > 2 && Collinear(loop, r[r.size() - 2], r.back(), r[0], t)) {
            r.pop_back();
        }
        // The start was tested against its original neighbours only; those may be gone now, so it
        // is tested again between the ones that remain.
        if (r.size() > 2 && Collinear(loop, r.back(), r[0], r[1], t)) {
            r.erase(r.begin());
        }
        if (r.size() > 1) {
            r.push_back(r[0]);
        }
    } else {
        // Every triple lies on one line: the loop becomes its longest chord, there and back.
        int bestJ = 0;
        int bestK = 1;
        // Below every distance, so dots that all coincide still choose a pair, 0 and 1.
        double best = -1.0;
        for (int j = 0; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                const double d = loop[j]->Distance2D(loop[k]);
                if (d > best) {
                    best = d;
                    bestJ = j;
                    bestK = k;
                }
            }
        }
        r = {bestJ, bestK, bestJ};
    }
    ReplaceLoop(loop, r);
}

void RealignLoopStart(const CDotArray& reference, CPolyline& polyline, double) {
    CPolyline::CPointArray& v = polyline.m_pts;
    const int m = static_cast<int>(v.GetSize());
    const int n = static_cast<int>(reference.GetSize());
    if (n < 2 || m < 3) {
        return;
    }
    const CDot* p = reference[0];

    // The nearest edge and the foot of the perpendicular on it.
    int b = 0;
    double best = 1e15;
    double footX = v[0]->m_dX;
    double footY = v[0]->m_dY;
    for (int i = 0; i + 1 < m; ++i) {
        const CLine edge(v[i]->m_dX, v[i]->m_dY, v[i + 1]->m_dX, v[i + 1]->m_dY);
        double fx = 0.0;
        double fy = 0.0;
        const double d = edge.GetPerpendicularFoot(p->m_dX, p->m_dY, &fx, &fy, 0);
        bool wins = d < best;
        // At a shared vertex two edges can tie. The later one wins if the reference start is
        // nearer to its first end: on a square with the start exactly on vertex 1, edges 0 and 1
        // both give 0, and b becomes 1.
        if (!wins && std::fabs(d - best) < 1e-20 && i > 0) {
            const CDot vi = ToDot(v[i]);
            const CDot vNext = ToDot(v[i + 1]);
            wins = p->Distance2D(&vNext) > p->Distance2D(&vi);
        }
        if (wins) {
            best = d;
            b = i;
            footX = fx;
            footY = fy;
        }
    }

    const double a0 = CCompoundCurve::TurnAngle(reference[n - 2], reference[0], reference[1]);
    if (std::fabs(a0) > 0.2) {
        // Nearest vertex outward from the edge whose corner turns like the reference's start.
        int k = b;
        int j = b + 1;
        // Both ends of the edge are tried first, then one vertex further each way, the lower side
        // before the upper. If either side runs out without a match, b stays on the nearest edge.
        while (k >= 0 && j <= m - 1) {
            if (std::fabs(CornerAt(v, k) - a0) < 0.2) {
                b = k;
                break;
            }
            --k;
            if (std::fabs(CornerAt(v, j) - a0) < 0.2) {
                b = j == m - 1 ? 0 : j;
                break;
            }
            ++j;
        }
    }

    CPolyline::CPointArray rebuilt;
    // A turn between 0.0001 and 0.2 skips the search above and starts at the first vertex of the
    // nearest edge. With m = 5 and b = 2 the order is 2, 3, 0, 1, and the old closing vertex is
    // moved onto 2.
    if (std::fabs(a0) > 0.0001) {
        for (int i = b; i <= m - 2; ++i) {
            rebuilt.Add(v[i]);
        }
        for (int i = 0; i < b; ++i) {
            rebuilt.Add(v[i]);
        }
        CPoint3D* closing = v[m - 1];
        closing->m_dX = v[b]->m_dX;
        closing->m_dY = v[b]->m_dY;
        closing->m_dZ = v[b]->m_dZ;
        rebuilt.Add(closing);
    } else {
        // A straight start gets a vertex of its own. With m = 5 and b = 2 the order is foot, 3, 4,
        // 1, 2, foot: vertex 4 stands in for vertex 0, whose object is moved to the foot as the
        // closing one.
        rebuilt.Add(new CPoint3D(footX, footY, 0.0));
        for (int i = b + 1; i <= m - 1; ++i) {
            rebuilt.Add(v[i]);
        }
        for (int i = 1; i <= b; ++i) {
            rebuilt.Add(v[i]);
        }
        CPoint3D* closing = v[0];
        closing->m_dX = footX;
        closing->m_dY = footY;
        closing->m_dZ = 0.0;
        rebuilt.Add(closing);
    }
    v.RemoveAll();
    v.Append(rebuilt);
}

void BuildPolylineFromDots(const CDotArray& dots, CPolyline& polyline) {
    for (INT_PTR i = 0; i < polyline.m_pts.GetSize(); ++i) {
        delete polyline.m_pts[i];
    }
    polyline.m_pts.RemoveAll();
    const int n = static_cast<int>(dots.GetSize());
    const bool closed = n >= 4 && CDot::IsEqual(dots[0], dots[n - 1]);
    auto append = [&](int i) { polyline.AddVertexXYZ(dots[i]->m_dX, dots[i]->m_dY, dots[i]->m_dZ); };
    // Five dots with 4 equal to 0 give the vertices 1, 2, 3, 4, 1, so the polyline is closed at
    // its new start.
    if (closed) {
        for (int i = 1; i < n; ++i) {
            append(i);
        }
        append(1);
    } else {
        for (int i = 0; i < n; ++i) {
            append(i);
        }
    }
    // The clean-up at 0.00001 mm: the short-edge removal compares squared lengths.
    polyline.RemoveShortEdges(0.00001 * 0.00001);
    polyline.RemoveDuplicateVertices();
    polyline.m_nClosed = closed ? 1 : 0;
}

bool CompareCurveLeft(const CCompoundCurve* a, const CCompoundCurve* b) {
    return a->m_box.m_dMinX < b->m_box.m_dMinX;
}

bool CompareCurveRowMajor(const CCompoundCurve* a, const CCompoundCurve* b) {
    const CDot ca = BoxCentre(a);
    const CDot cb = BoxCentre(b);
    // Centres (20, 0) and (5, 0.4) share a row, so the second comes first by x; at (5, 0.6) the
    // first would, being lower.
    if (std::fabs(ca.m_dY - cb.m_dY) <= 0.5) {
        return cb.m_dX > ca.m_dX;
    }
    return cb.m_dY > ca.m_dY;
}

bool CompareCurveColumnMajor(const CCompoundCurve* a, const CCompoundCurve* b) {
    const CDot ca = BoxCentre(a);
    const CDot cb = BoxCentre(b);
    if (std::fabs(ca.m_dX - cb.m_dX) <= 0.5) {
        return cb.m_dY > ca.m_dY;
    }
    return cb.m_dX > ca.m_dX;
}

bool IsSpacedByMeanWidth(const CCompoundCurve* a, const CCompoundCurve* b, double t) {
    const CDot ca = BoxCentre(a);
    const CDot cb = BoxCentre(b);
    const double distance = ca.Distance2D(&cb);
    // Widths 10 and 20 ask for centres 15 apart, so 15.05 passes with t = 0.1. The direction
    // between the centres does not count.
    return t > std::fabs(distance - (a->m_box.GetWidth() + b->m_box.GetWidth()) / 2.0);
}

CPolyline* OrientedCurvePolyline(const CCompoundCurve& curve, bool counterClockwise) {
    auto* polyline = new CPolyline();
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i) {
        const CDot* dot = curve.m_aVertices[i];
        polyline->AddVertexXYZ(dot->m_dX, dot->m_dY, dot->m_dZ);
    }
    if (counterClockwise) {
        polyline->MakeCounterClockwise();
    } else {
        polyline->MakeClockwise();
    }
    return polyline;
}
