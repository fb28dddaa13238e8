// Self-intersection search of a closed polyline: a horizontal sweep line moves from the top
// down over the vertices and keeps the segments it cuts in left-to-right order; only segments
// that become neighbours in that order are intersected (Bentley and Ottmann).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/polyline/PolylineRecords.h"

namespace {

double CrossZ(const CVector3D& a, const CVector3D& b) {
    return a.m_dX * b.m_dY - a.m_dY * b.m_dX;
}

// The fraction of segment k's length from its start vertex to p, added to k.
double PositionOnSegment(const CPolyline::CPointArray& pts, int k, const CPoint3D& p) {
    const double along = p.VectorFrom(*pts[k]).GetMod2();
    const double length = pts[k + 1]->VectorFrom(*pts[k]).GetMod2();
    return k + (length > 0.0 ? std::sqrt(along / length) : 0.0);
}

// The crossing point of two segments when they meet at one point; collinear segments give no
// point and count as not crossing.
bool CrossSegments(const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3, const CPoint3D& p4,
                   CPoint3D& at) {
    if (LineIntersection(nullptr, p1, p2, p3, p4) != 2) {
        return false;
    }
    return SegmentIntersection(&at, p1, p2, p3, p4) == 1;
}

}  // namespace

// ---- the sweep state

void CStatusSpace::BuildEvents(const CPolyline::CPointArray& pts) {
    const int count = static_cast<int>(pts.GetSize()) - 1;
    for (int k = 0; k < count; ++k) {
        m_events.Add(new CPolyline::CEvt(*pts[k], k));
    }
    for (int k = 0; k < count; ++k) {
        CPolyline::CEvt& e = *m_events[k];
        const CPolyline::CEvt& prev = *m_events[k == 0 ? count - 1 : k - 1];
        const CPolyline::CEvt& next = *m_events[k == count - 1 ? 0 : k + 1];
        e.m_nCode1 = prev.Precedes(e) ? 2 : 1;
        e.m_nCode2 = next.Precedes(e) ? 2 : 1;
    }
    SortEvents(0, static_cast<int>(m_events.GetSize()) - 1);
}

void CStatusSpace::SortEvents(int low, int high) {
    if (low >= high) {
        return;
    }
    // Later events first, so that the next event to handle is the last entry. The order is a
    // strict weak order (by -y, then x), so a library sort gives the same queue as any other
    // correct sort, without the quadratic worst case of a last-element-pivot quicksort on the
    // nearly sorted queues of smooth outlines.
    CPolyline::CEvt** data = reinterpret_cast<CPolyline::CEvt**>(m_events.GetData());
    std::sort(data + low, data + high + 1,
              [](const CPolyline::CEvt* a, const CPolyline::CEvt* b) { return b->Precedes(*a); });
}

int CStatusSpace::InsertEvent(CPolyline::CEvt* event) {
    const int m = static_cast<int>(m_events.GetSize());
    if (m == 0) {
        return static_cast<int>(m_events.Add(event));
    }
    if (event->Precedes(*m_events[m - 1])) {
        return static_cast<int>(m_events.Add(event));
    }
    if (m_events[0]->Precedes(*event)) {
        m_events.InsertAt(0, event);
        return 0;
    }
    int lo = 0;
    int hi = m - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (event->Precedes(*m_events[mid])) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    m_events.InsertAt(hi, event);
    return hi;
}

void CStatusSpace::RemoveEvent(int index) {
    delete m_events[index];
    m_events.RemoveAt(index);
}

bool CStatusSpace::AreNeighbours(int a, int b) const {
    const int gap = std::abs(a - b);
    return gap == 1 || gap == m_nSegmentCount - 1;
}

void CStatusSpace::TestPair(int left, int right, CPolyline::CIstPtArray& istPts) {
    const int count = static_cast<int>(m_active.GetSize());
    if (left < 0 || right < 0 || left >= count || right >= count) {
        return;
    }
    const CPolyline::CStatus& l = *m_active[left];
    const CPolyline::CStatus& r = *m_active[right];
    const int a = l.m_nSegment;
    const int b = r.m_nSegment;
    if (AreNeighbours(a, b)) {
        return;
    }
    CPoint3D p;
    if (!CrossSegments(l.m_ptStart, l.m_ptEnd, r.m_ptStart, r.m_ptEnd, p)) {
        return;
    }
    // A meeting at or above the sweep line has been passed already.
    if (!(p.m_dY < m_dSweepHeight)) {
        return;
    }
    CPolyline::CEvt* event = new CPolyline::CEvt(p, -1);
    event->m_nCode1 = a;
    event->m_nCode2 = b;
    InsertEvent(event);
    istPts.Add(new CPolyline::CIstPt(p, std::min(a, b), std::max(a, b)));
}

void CStatusSpace::RemoveActiveSegment(int segment, CPolyline::CIstPtArray& istPts) {
    const int count = static_cast<int>(m_active.GetSize());
    for (int i = 0; i < count; ++i) {
        if (m_active[i]->m_nSegment != segment) {
            continue;
        }
        delete m_active[i];
        m_active.RemoveAt(i);
        if (i != 0 && i != count - 1) {
            TestPair(i - 1, i, istPts);
        }
        return;
    }
}

void CStatusSpace::InsertActiveSegment(CPolyline::CStatus* segment, CPolyline::CIstPtArray& istPts) {
    const int count = static_cast<int>(m_active.GetSize());
    if (count == 0) {
        delete segment;
        return;
    }
    const CPolyline::CStatus& s = *segment;
    if (static_cast<float>(s.m_ptStart.m_dY) == static_cast<float>(s.m_ptEnd.m_dY)) {
        // A horizontal segment is crossed against everything the sweep line cuts now and is
        // never placed.
        for (int i = 0; i < count; ++i) {
            const CPolyline::CStatus& t = *m_active[i];
            if (AreNeighbours(s.m_nSegment, t.m_nSegment)) {
                continue;
            }
            CPoint3D p;
            if (CrossSegments(s.m_ptStart, s.m_ptEnd, t.m_ptStart, t.m_ptEnd, p)) {
                istPts.Add(new CPolyline::CIstPt(p, std::min(s.m_nSegment, t.m_nSegment),
                                                 std::max(s.m_nSegment, t.m_nSegment)));
            }
        }
        delete segment;
        return;
    }
    const double h = m_dSweepHeight;
    if (s.IsRightOfAt(*m_active[count - 1], h)) {
        m_active.Add(segment);
        TestPair(count - 1, count, istPts);
        return;
    }
    if (s.IsLeftOfAt(*m_active[0], h)) {
        m_active.InsertAt(0, segment);
        TestPair(0, 1, istPts);
        return;
    }
    int lo = 0;
    int hi = count - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (s.IsRightOfAt(*m_active[mid], h)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    m_active.InsertAt(hi, segment);
    TestPair(hi - 1, hi, istPts);
    TestPair(hi, hi + 1, istPts);
}

void CStatusSpace::SwapCrossingSegments(int a, int b, CPolyline::CIstPtArray& istPts) {
    const int count = static_cast<int>(m_active.GetSize());
    int i = -1;
    int j = -1;
    for (int k = 0; k < count; ++k) {
        if (m_active[k]->m_nSegment == a) {
            i = k;
        } else if (m_active[k]->m_nSegment == b) {
            j = k;
        }
    }
    // A crossing found twice (its segments met as neighbours twice) has two events; once the
    // left segment is no longer left of the right one the crossing has been passed, and a second
    // exchange would put the two back in the wrong order.
    if (i < 0 || j < 0 || i > j) {
        return;
    }
    std::swap(m_active.ElementAt(i), m_active.ElementAt(j));
    if (count < 3) {
        return;
    }
    if (i == 0) {
        TestPair(j, j + 1, istPts);
    } else if (j == count - 1) {
        TestPair(i - 1, i, istPts);
    } else {
        TestPair(i - 1, i, istPts);
        TestPair(j, j + 1, istPts);
    }
}

// ---- the search

int CPolyline::FindSelfIntersections(CPointArray& pts, CIstPtArray& istPts) {
    const int n = static_cast<int>(pts.GetSize());
    if (n < 4) {
        return static_cast<int>(istPts.GetSize());
    }
    int top = 0;
    for (int k = 1; k < n; ++k) {
        const CPoint3D& p = *pts[k];
        const CPoint3D& best = *pts[top];
        if (p.m_dY > best.m_dY || (p.m_dY == best.m_dY && p.m_dX < best.m_dX)) {
            top = k;
        }
    }
    RotateClosedList(pts, top);

    CStatusSpace space;
    space.BuildEvents(pts);
    space.SetSegmentCount(n - 1);
    // The two segments at the top vertex enter left one first: for a clockwise polyline the
    // segment to vertex 1 is the right one.
    CStatus* first = new CStatus(*pts[0], *pts[1], 0);
    CStatus* last = new CStatus(*pts[0], *pts[n - 2], n - 2);
    if (CrossZ(pts[1]->VectorFrom(*pts[0]), pts[n - 2]->VectorFrom(*pts[0])) < 0.0) {
        std::swap(first, last);
    }
    space.m_active.Add(first);
    space.m_active.Add(last);
    space.SetSweepHeight(pts[0]->m_dY);
    // The top vertex's own event goes: normally the last one, but a vertex lying exactly on the
    // top vertex may sort behind it.
    for (int i = static_cast<int>(space.m_events.GetSize()) - 1; i >= 0; --i) {
        if (space.m_events[i]->m_nVertex == 0) {
            space.RemoveEvent(i);
            break;
        }
    }

    while (space.m_events.GetSize() > 0) {
        const int lastIndex = static_cast<int>(space.m_events.GetSize()) - 1;
        const CEvt e(*space.m_events[lastIndex]);
        space.RemoveEvent(lastIndex);
        space.SetSweepHeight(e.m_dY);
        if (e.m_nVertex < 0) {
            space.SwapCrossingSegments(e.m_nCode1, e.m_nCode2, istPts);
            continue;
        }
        const int d = e.m_nVertex;
        const int p = e.m_nCode1;
        const int q = e.m_nCode2;
        if (p == 2 && q == 1) {
            space.RemoveActiveSegment(d - 1, istPts);
            space.InsertActiveSegment(new CStatus(*pts[d], *pts[d + 1], d), istPts);
        } else if (p == 1 && q == 2) {
            space.RemoveActiveSegment(d, istPts);
            space.InsertActiveSegment(new CStatus(*pts[d], *pts[d - 1], d - 1), istPts);
        } else if (p == 2 && q == 2) {
            space.RemoveActiveSegment(d - 1, istPts);
            space.RemoveActiveSegment(d, istPts);
        } else {
            space.InsertActiveSegment(new CStatus(*pts[d], *pts[d - 1], d - 1), istPts);
            space.InsertActiveSegment(new CStatus(*pts[d], *pts[d + 1], d), istPts);
        }
    }

    for (INT_PTR i = 0; i < istPts.GetSize(); ++i) {
        CIstPt& record = *istPts[i];
        record.m_dFirst = PositionOnSegment(pts, static_cast<int>(record.m_dFirst), record.m_pt);
        record.m_dSecond = PositionOnSegment(pts, static_cast<int>(record.m_dSecond), record.m_pt);
    }
    return static_cast<int>(istPts.GetSize());
}

int CPolyline::FindSelfIntersectionsByPairs(const CPointArray& pts, CIstPtArray& istPts) {
    const int segments = static_cast<int>(pts.GetSize()) - 1;
    auto rectOf = [&pts](int k) {
        CRect3D r;
        r.m_dMinX = std::min(pts[k]->m_dX, pts[k + 1]->m_dX);
        r.m_dMaxX = std::max(pts[k]->m_dX, pts[k + 1]->m_dX);
        r.m_dMinY = std::min(pts[k]->m_dY, pts[k + 1]->m_dY);
        r.m_dMaxY = std::max(pts[k]->m_dY, pts[k + 1]->m_dY);
        return r;
    };
    for (int a = 0; a < segments; ++a) {
        const CRect3D ra = rectOf(a);
        for (int b = a + 2; b < segments; ++b) {
            if (b - a == segments - 1 || !ra.Overlaps(rectOf(b))) {
                continue;
            }
            CPoint3D p;
            if (CrossSegments(*pts[a], *pts[a + 1], *pts[b], *pts[b + 1], p)) {
                istPts.Add(new CIstPt(p, PositionOnSegment(pts, a, p), PositionOnSegment(pts, b, p)));
            }
        }
    }
    return static_cast<int>(istPts.GetSize());
}

bool CPolyline::SegmentCrossesOthers(const CPointArray& pts, int k) {
    const int segments = static_cast<int>(pts.GetSize()) - 1;
    if (k < 0 || k >= segments) {
        return false;
    }
    for (int b = 0; b < segments; ++b) {
        const int gap = std::abs(b - k);
        if (gap <= 1 || gap == segments - 1) {
            continue;
        }
        if (SegmentsIntersect(*pts[k], *pts[k + 1], *pts[b], *pts[b + 1])) {
            return true;
        }
    }
    return false;
}
