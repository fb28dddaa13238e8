// Vertex editing of a polyline at the pick point that the view writes into m_ptPick.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/polyline/Polyline.h"

namespace {

// The x-y distance from p to the segment start -> end; a segment shorter than 1e-5 counts as
// its start point.
double DistanceToSegment(const CPoint3D& p, const CPoint3D& start, const CPoint3D& end) {
    const double dx = end.m_dX - start.m_dX;
    const double dy = end.m_dY - start.m_dY;
    const double h = dx * dx + dy * dy;
    double t = h > 1e-10 ? ((p.m_dX - start.m_dX) * dx + (p.m_dY - start.m_dY) * dy) / h : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.m_dX - (start.m_dX + t * dx), p.m_dY - (start.m_dY + t * dy));
}

// The crossing of the infinite lines s1 -> e1 and s2 -> e2 (x and y); false for a line shorter
// than 1e-10 or for lines too close to parallel to give a usable corner.
bool IntersectInfiniteLines(const CPoint3D& s1, const CPoint3D& e1, const CPoint3D& s2, const CPoint3D& e2,
                            CPoint3D& at) {
    const double dx = e1.m_dX - s1.m_dX, dy = e1.m_dY - s1.m_dY;
    const double dx2 = e2.m_dX - s2.m_dX, dy2 = e2.m_dY - s2.m_dY;
    if (dx * dx + dy * dy < 1e-20 || dx2 * dx2 + dy2 * dy2 < 1e-20 ||
        std::fabs(dx2 * dy - dy2 * dx) < 1e-20) {
        return false;
    }
    return LineIntersection(&at, s1, e1, s2, e2) == 2;
}

}  // namespace

int CPolyline::PickOrInsertVertex(double d, bool insert) {
    const int n = GetCount();
    if (n < 2) {
        return 0;
    }
    const CPoint3D& p = m_ptPick;
    for (int i = 0; i < n; ++i) {
        if (std::hypot(m_pts[i]->m_dX - p.m_dX, m_pts[i]->m_dY - p.m_dY) < d) {
            m_nSelVertex = i;
            return 1;
        }
    }
    auto insertAt = [this, &p](int index) {
        m_pts.InsertAt(index, new CPoint3D(p.m_dX, p.m_dY, 0.0));
        m_nSelVertex = index;
    };
    for (int s = 0; s <= n - 2; ++s) {
        const CPoint3D& vertex = *m_pts[s];
        const CPoint3D& prev = s > 0 ? *m_pts[s - 1] : (m_nClosed != 0 ? *m_pts[n - 1] : *m_pts[0]);
        const CPoint3D& next = *m_pts[s + 1];
        const double dPrev = DistanceToSegment(p, vertex, prev);
        const double dNext = DistanceToSegment(p, vertex, next);
        if (std::fabs(dPrev - dNext) < 0.001 && std::fabs(dNext - d) < 0.001 &&
            std::fabs(dPrev - d) < 0.001) {
            m_nSelVertex = s;
            return 1;
        }
        if (dNext > dPrev && dPrev < d) {
            if (!insert) {
                m_nSelVertex = -1;
                return -1;
            }
            // Before vertex 0 means on the closing segment from the last vertex back to vertex 0,
            // so the new vertex goes at the end.
            insertAt(s > 0 ? s : n);
            return 1;
        }
        if (dNext <= dPrev && dNext < d) {
            if (!insert) {
                m_nSelVertex = -1;
                return -1;
            }
            insertAt(s + 1);
            return 1;
        }
    }
    return 0;
}

bool CPolyline::MovePickedVertex() {
    const int i = m_nSelVertex;
    const int n = GetCount();
    if (i < 0 || i >= n) {
        return false;
    }
    if (m_nClosed != 0 && (i == 0 || i == n - 1)) {
        m_pts[0]->SetXYZ(m_ptPick.m_dX, m_ptPick.m_dY, 0.0);
        m_pts[n - 1]->SetXYZ(m_ptPick.m_dX, m_ptPick.m_dY, 0.0);
    } else {
        m_pts[i]->SetXYZ(m_ptPick.m_dX, m_ptPick.m_dY, 0.0);
    }
    return true;
}

bool CPolyline::DeletePickedVertex() {
    const int i = m_nSelVertex;
    const int n = GetCount();
    if (i < 0 || i >= n) {
        return false;
    }
    if (m_nClosed == 0 || (i != 0 && i != n - 1) || n == 1) {
        delete m_pts[i];
        m_pts.RemoveAt(i);
        return true;
    }
    delete m_pts[n - 1];
    m_pts.RemoveAt(n - 1);
    delete m_pts[0];
    m_pts.RemoveAt(0);
    IsClosed();
    return true;
}

bool CPolyline::DeleteVerticesInBox(double x1, double y1, double x2, double y2) {
    const bool closed = IsClosed();
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (m_pts[i]->IsInRect(x1, y1, x2, y2)) {
            delete m_pts[i];
            m_pts.RemoveAt(i);
        }
    }
    const int n = GetCount();
    if (closed && n > 1 && !m_pts[0]->IsCoincident(*m_pts[n - 1])) {
        AddVertex(*m_pts[0]);
    }
    return true;
}

bool CPolyline::SharpenCornerInBox(double x1, double y1, double x2, double y2) {
    const bool closed = IsClosed();
    const int n = GetCount();
    // The last run of consecutive vertices inside the box, walking from the last vertex down.
    std::vector<int> run;
    for (int k = n - 1; k >= 0; --k) {
        if (!m_pts[k]->IsInRect(x1, y1, x2, y2)) {
            continue;
        }
        if (run.empty()) {
            run.push_back(k);
            continue;
        }
        const int b = run.back();
        const bool extends =
            (b == n - 1 && closed && k == 0) || (b == 0 && closed && k == n - 1) || std::abs(b - k) == 1;
        if (extends) {
            run.push_back(k);
        } else {
            run.clear();
        }
    }
    if (run.size() < 3) {
        return true;
    }
    const std::size_t last = run.size() - 1;
    CPoint3D corner;
    if (!IntersectInfiniteLines(*m_pts[run[0]], *m_pts[run[1]], *m_pts[run[last]], *m_pts[run[last - 1]],
                                corner)) {
        return true;
    }
    std::vector<int> inner(run.begin() + 1, run.end() - 1);
    std::sort(inner.begin(), inner.end());
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
        delete m_pts[*it];
        m_pts.RemoveAt(*it);
    }
    m_pts.InsertAt(inner.front(), new CPoint3D(corner.m_dX, corner.m_dY, 0.0));
    const int count = GetCount();
    if (closed && count > 1 && !m_pts[0]->IsCoincident(*m_pts[count - 1])) {
        AddVertex(*m_pts[0]);
    }
    return true;
}
