/*
 * Implements the basic life of a vertex chain: building, closing, measuring, moving, cleaning up
 * and exchanging it with Clipper's integer paths. m_pts holds pointers to heap vertices the
 * polyline owns, so a vertex is deleted before its slot is dropped. Closing is data, not a mode:
 * the last vertex repeats the first, loops over edges stop one short of the end, and the Clipper
 * conversions drop the repeat on the way out and put it back on the way in. m_nClosed is only a
 * record of an earlier test, which adding vertices does not refresh.
 */
#include "geometry/polyline/Polyline.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "geometry/math/MinAreaRectangle.h"
#include "geometry/polyline/PolylineRecords.h"
#include "geometry/polyline/RingOrientation.h"

namespace {

// The z part of the cross product, positive when b lies to the left of a and 0 when the two are
// parallel: (1, 0) and (0, 1) give 1.
double CrossZ(const CVector3D& a, const CVector3D& b) {
    return a.m_dX * b.m_dY - a.m_dY * b.m_dX;
}

}  // namespace

// m_allInsets does not own its entries, so it is only emptied, never deleted from. Deleting a
// child runs this destructor again and so frees the whole tree below it.
CPolyline::~CPolyline() {
    m_allInsets.RemoveAll();
    FreeEdgeRects();
    DeleteAllVertices();
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
        delete m_children[i];
    }
    m_children.RemoveAll();
}

void CPolyline::DeleteAllVertices() {
    // The vertices of a polyline made a while ago are out of the cache: each one is asked for a
    // few vertices ahead, so that their loads overlap instead of each waiting for its own.
    constexpr INT_PTR kAhead = 8;
    for (INT_PTR i = m_pts.GetSize() - 1; i >= 0; --i) {
        // With 20 vertices, deleting vertex 19 prefetches vertex 11; below index 8 nothing is left
        // to fetch ahead.
        if (i >= kAhead) {
            __builtin_prefetch(m_pts[i - kAhead], 1);
        }
        delete m_pts[i];
    }
    m_pts.RemoveAll();
}

// The pointer itself is stored and later deleted here, so it must come from new and belong to no
// other polyline. Null is not stored because the other methods dereference the entries unchecked.
void CPolyline::AdoptVertex(CPoint3D* vertex) {
    assert(vertex != nullptr && "Polyline.cpp: AdoptVertex needs a vertex");
    if (vertex != nullptr) {
        m_pts.Add(vertex);
    }
}

// The parameter is already a copy, so one of the polyline's own vertices may be passed, as the
// closing steps below do.
void CPolyline::AddVertex(CPoint3D vertex) {
    m_pts.Add(new CPoint3D(vertex));
}

void CPolyline::AddVertexXYZ(double x, double y, double z) {
    m_pts.Add(new CPoint3D(x, y, z));
}

// The z of the source vertices is dropped, and vertices the target already has stay in front. The
// target must be another polyline, because the loop reads the size of the source again on each
// pass.
void CPolyline::CopyVerticesTo(CPolyline* target, bool useZ, double z) {
    if (target == nullptr) {
        return;
    }
    for (INT_PTR i = 0; i < m_pts.GetSize(); ++i) {
        target->AddVertexXYZ(m_pts[i]->m_dX, m_pts[i]->m_dY, useZ ? z : 0.0);
    }
    // Called for its side effect: it records the closed state in the target's m_nClosed.
    target->IsClosed();
    m_nPathMark = 0;
}

// The comparison is exact and ignores z, so an end 1e-12 away from the start counts as open. The
// methods that close a chain copy the coordinates of vertex 0 unchanged and therefore pass it.
bool CPolyline::IsClosed() {
    const INT_PTR n = m_pts.GetSize();
    if (n > 1 && (m_pts[0]->m_dX != m_pts[n - 1]->m_dX || m_pts[0]->m_dY != m_pts[n - 1]->m_dY)) {
        m_nClosed = 0;
        return false;
    }
    m_nClosed = 1;
    return true;
}

void CPolyline::Close() {
    if (m_pts.GetSize() == 0) {
        return;
    }
    if (!IsClosed()) {
        AddVertexXYZ(m_pts[0]->m_dX, m_pts[0]->m_dY, 0.0);
    }
}

// A path coordinate of 12345 becomes 1.2345. An empty path leaves the polyline empty.
void CPolyline::FromClipperPath(const ClipperPath& path) {
    DeleteAllVertices();
    for (const ClipperLib::IntPoint& p : path) {
        AddVertexXYZ(static_cast<double>(p.X) / kPolylineClipperScale,
                     static_cast<double>(p.Y) / kPolylineClipperScale, 0.0);
    }
    if (m_pts.GetSize() == 0) {
        return;
    }
    // Clipper leaves the edge from the last point back to the first implicit; here it needs the
    // repeated vertex, and RemoveDegenerateVertices recognises a closed chain by it.
    AddVertex(*m_pts[0]);
    // The limit is a squared length, so edges below 1e-8 go. Different Clipper points are at least
    // 1e-4 apart after scaling, so this removes just repeated points.
    RemoveShortEdges(1e-16);
    RemoveDegenerateVertices(1e-5);
}

void CPolyline::ToClipperPath(ClipperPath& out) const {
    ClipperLib::Path raw;
    // The last vertex is left out as the repeat of the first, so the chain should be closed before
    // the call; an open one would lose its end point.
    for (INT_PTR i = 0; i + 1 < m_pts.GetSize(); ++i) {
        raw.emplace_back(static_cast<ClipperLib::cInt>(m_pts[i]->m_dX * kPolylineClipperScale),
                         static_cast<ClipperLib::cInt>(m_pts[i]->m_dY * kPolylineClipperScale));
    }
    // The distance is in integer units, just above the square root of 2, so points one step apart,
    // even diagonally, are merged: about 0.00014 mm.
    ClipperLib::CleanPolygon(raw, out, 1.415);
}

// Unlike FromClipperPath, this keeps the present vertices and neither closes nor cleans the
// result.
void CPolyline::AppendClipperPath(const ClipperPath& path) {
    for (const ClipperLib::IntPoint& p : path) {
        AddVertexXYZ(static_cast<double>(p.X) / kPolylineClipperScale,
                     static_cast<double>(p.Y) / kPolylineClipperScale, 0.0);
    }
}

// Each vertex becomes a new object, so the two polylines share no ownership.
void CPolyline::AppendFrom(const CPolyline& other) {
    for (INT_PTR i = 0; i < other.m_pts.GetSize(); ++i) {
        CPoint3D* p = new CPoint3D();
        *p = *other.m_pts[i];
        m_pts.Add(p);
    }
    m_nClosed = other.m_nClosed;
}

// The three arrays must each hold count values. The old vertices go first, and the closed state is
// not tested here.
int CPolyline::SetVertices(const double* x, const double* y, const double* z, int count) {
    DeleteAllVertices();
    for (int i = 0; i < count; ++i) {
        AddVertexXYZ(x[i], y[i], z[i]);
    }
    return count;
}

CPoint3D CPolyline::GetStartPoint() const {
    return m_pts.GetSize() > 0 ? *m_pts[0] : CPoint3D();
}

CPoint3D CPolyline::GetEndPoint() const {
    return m_pts.GetSize() > 0 ? *m_pts[m_pts.GetSize() - 1] : CPoint3D();
}

// With 5 vertices, index -1 gives vertex 3, -4 gives vertex 0 and -5 a default point. In a closed
// list vertex 4 repeats vertex 0, so -1 is the true predecessor of the start.
CPoint3D CPolyline::GetVertex(int i) const {
    const int n = GetCount();
    if (i >= 0 && i < n) {
        return *m_pts[i];
    }
    if (i < 0 && i > -n) {
        return *m_pts[n + i - 1];
    }
    return CPoint3D();
}

CPoint3D* CPolyline::GetFirstVertex() {
    assert(m_pts.GetSize() > 0 && "Polyline.cpp: GetFirstVertex needs a vertex");
    return m_pts.GetSize() > 0 ? m_pts[0] : nullptr;
}

CPoint3D* CPolyline::GetLastVertex() {
    assert(m_pts.GetSize() > 0 && "Polyline.cpp: GetLastVertex needs a vertex");
    return m_pts.GetSize() > 0 ? m_pts[m_pts.GetSize() - 1] : nullptr;
}

// Sums the edges anew on each call and leaves the total in m_dLength. The closing edge of a closed
// chain counts through its repeated vertex; fewer than 2 vertices give 0.
double CPolyline::GetLength() {
    m_dLength = 0.0;
    for (INT_PTR i = 0; i + 1 < m_pts.GetSize(); ++i) {
        m_dLength += m_pts[i + 1]->DistanceTo(*m_pts[i]);
    }
    return m_dLength;
}

CRect3D CPolyline::ComputeBoundingRect() const {
    CRect3D r;
    if (m_pts.GetSize() == 0) {
        return r;
    }
    r.m_dMinX = r.m_dMaxX = m_pts[0]->m_dX;
    r.m_dMinY = r.m_dMaxY = m_pts[0]->m_dY;
    for (INT_PTR i = 1; i < m_pts.GetSize(); ++i) {
        const CPoint3D& p = *m_pts[i];
        r.m_dMinX = std::min(r.m_dMinX, p.m_dX);
        r.m_dMaxX = std::max(r.m_dMaxX, p.m_dX);
        r.m_dMinY = std::min(r.m_dMinY, p.m_dY);
        r.m_dMaxY = std::max(r.m_dMaxY, p.m_dY);
    }
    return r;
}

// The box is computed once and then reused until force is set, so a caller that has changed
// vertices passes true. The z range is always 0 to 0.
CBox3D CPolyline::GetBoundingRect(bool force) {
    if (!m_bBoxValid || force) {
        const CRect3D r = ComputeBoundingRect();
        m_box.Set(r.m_dMinX, r.m_dMaxX, r.m_dMinY, r.m_dMaxY, 0.0, 0.0);
        m_bBoxValid = true;
    }
    return m_box;
}

// Edges farther away than m_dOffset may be skipped, so the result is exact only below m_dOffset
// squared; with the default of 10, below 100. The cached rectangles must match the present
// vertices.
double CPolyline::SquaredDistanceToEdges(const CPoint3D& p) const {
    const CRect3D query(p, m_dOffset);
    double best = 1e19;
    for (INT_PTR i = 0; i + 1 < m_pts.GetSize(); ++i) {
        // Without the cache every edge is measured.
        if (m_pEdgeRects != nullptr && !m_pEdgeRects[i].Overlaps(query)) {
            continue;
        }
        const CPoint3D& a = *m_pts[i];
        const CPoint3D& b = *m_pts[i + 1];
        const CVector3D e = b.VectorFrom(a);
        const CVector3D f = a.VectorFrom(p);
        // Position of the foot of the perpendicular along the edge, 0 at a and 1 at b. For a (0,
        // 0), b (10, 0) and p (4, 3) it is 40 / 100 = 0.4, and f + e * 0.4 = (0, -3) gives 9.
        const double lambda = -f.Dot(e) / e.Dot(e);
        double value;
        // A zero-length edge divides 0 by 0; NaN fails both comparisons, so isfinite is what sends
        // it to the end points.
        if (lambda < 0.0 || lambda > 1.0 || !std::isfinite(lambda)) {
            value = std::min(a.VectorFrom(p).GetMod2(), b.VectorFrom(p).GetMod2());
        } else {
            value = (f + e * lambda).GetMod2();
        }
        best = std::min(best, value);
    }
    return best;
}

bool CPolyline::IsCounterClockwise() const {
    return RingTurnsCounterClockwise(
        GetCount(), [this](int i) { return m_pts[i]->m_dX; }, [this](int i) { return m_pts[i]->m_dY; });
}

// An empty polyline leaves the four members as they were.
void CPolyline::ComputeExtremes() {
    if (m_pts.GetSize() == 0) {
        return;
    }
    m_dLeft = m_dRight = m_pts[0]->m_dX;
    m_dBottom = m_dTop = m_pts[0]->m_dY;
    for (INT_PTR i = 1; i < m_pts.GetSize(); ++i) {
        const CPoint3D& p = *m_pts[i];
        if (p.m_dX < m_dLeft) {
            m_dLeft = p.m_dX;
        }
        if (p.m_dX > m_dRight) {
            m_dRight = p.m_dX;
        }
        if (p.m_dY < m_dBottom) {
            m_dBottom = p.m_dY;
        }
        if (p.m_dY > m_dTop) {
            m_dTop = p.m_dY;
        }
    }
}

// Kind 3 picks y because it is below 4 and the maximum because it is odd. The -1 of an empty
// polyline can also be a real coordinate, so check the count first where that matters.
double CPolyline::GetExtent(int kind) const {
    if (m_pts.GetSize() == 0) {
        return -1.0;
    }
    auto coordinate = [kind](const CPoint3D& p) { return kind < 2 ? p.m_dX : (kind < 4 ? p.m_dY : p.m_dZ); };
    const bool largest = kind % 2 == 1;
    double value = coordinate(*m_pts[0]);
    for (INT_PTR i = 1; i < m_pts.GetSize(); ++i) {
        const double c = coordinate(*m_pts[i]);
        value = largest ? std::max(value, c) : std::min(value, c);
    }
    return value;
}

std::vector<CPoint3D*> CPolyline::GetMinAreaRectangle() const {
    std::vector<CPoint3D*> corners;
    // A closed triangle has 4 vertices and passes.
    if (m_pts.GetSize() <= 3) {
        return corners;
    }
    std::vector<PathPoint2D> points;
    points.reserve(static_cast<std::size_t>(m_pts.GetSize()));
    for (INT_PTR i = 0; i < m_pts.GetSize(); ++i) {
        points.emplace_back(m_pts[i]->m_dX, m_pts[i]->m_dY);
    }
    const MinAreaRectangle::Rectangle r = FindMinAreaRectangle(std::move(points));
    const PathPoint2D c1 = MinAreaRectangle::CornerOnFirstSide(r);
    const PathPoint2D c2 = MinAreaRectangle::CornerOnSecondSide(r);
    // The corners are stored in order around the rectangle, with the opposite one third.
    corners.push_back(new CPoint3D(r.first.x, r.first.y, 0.0));
    corners.push_back(new CPoint3D(c1.x, c1.y, 0.0));
    corners.push_back(new CPoint3D(r.opposite.x, r.opposite.y, 0.0));
    corners.push_back(new CPoint3D(c2.x, c2.y, 0.0));
    return corners;
}

bool CPolyline::ContainsPoint(const CPoint3D& p) const {
    const INT_PTR n = m_pts.GetSize();
    // Counts the crossings of the ray from p to far along one axis, and the vertices lying
    // exactly on the ray's line (which make the count ambiguous).
    auto count = [&](bool alongX, int& onLine) {
        const CPoint3D far = alongX ? CPoint3D(1e19, p.m_dY, p.m_dZ) : CPoint3D(p.m_dX, 1e19, p.m_dZ);
        int crossings = 0;
        onLine = 0;
        for (INT_PTR i = 0; i + 1 < n; ++i) {
            const CPoint3D& a = *m_pts[i];
            const CPoint3D& b = *m_pts[i + 1];
            const double side =
                alongX ? (a.m_dY - p.m_dY) * (b.m_dY - p.m_dY) : (a.m_dX - p.m_dX) * (b.m_dX - p.m_dX);
            // The product is negative only when the edge's ends lie strictly on different sides of
            // the ray's line. In the square from (0, 0) to (4, 4), p (1, 2) crosses just the right
            // edge: one crossing, inside. The left edge also spans the line but lies behind p.
            if (side < 0.0 && SegmentsIntersect(p, far, a, b)) {
                ++crossings;
            }
        }
        // The last vertex is skipped because it repeats the first and would be counted twice.
        for (INT_PTR i = 0; i + 1 < n; ++i) {
            if (alongX ? m_pts[i]->m_dY == p.m_dY : m_pts[i]->m_dX == p.m_dX) {
                ++onLine;
            }
        }
        return crossings;
    };
    int onLine = 0;
    int crossings = count(true, onLine);
    if (onLine == 0) {
        return crossings % 2 == 1;
    }
    // A vertex on the horizontal line makes that count ambiguous, so the vertical ray is tried
    // instead.
    crossings = count(false, onLine);
    if (onLine == 0) {
        return crossings % 2 == 1;
    }
    return onLine == 2;
}

// A closed list stays closed: A B C A becomes A C B A. Pointers to vertices stay valid but then
// see other coordinates.
void CPolyline::Reverse() {
    const INT_PTR n = m_pts.GetSize();
    std::vector<CPoint3D> values(static_cast<std::size_t>(n));
    for (INT_PTR k = 0; k < n; ++k) {
        values[static_cast<std::size_t>(k)] = *m_pts[n - 1 - k];
    }
    for (INT_PTR k = 0; k < n; ++k) {
        *m_pts[k] = values[static_cast<std::size_t>(k)];
    }
}

// An open chain is left as it is; the test also refreshes m_nClosed. MakeClockwise makes no such
// test.
void CPolyline::MakeCounterClockwise() {
    if (IsClosed() && !IsCounterClockwise()) {
        Reverse();
    }
}

void CPolyline::MakeClockwise() {
    if (IsCounterClockwise()) {
        Reverse();
    }
}

void CPolyline::RotateClosedList(CPointArray& pts, int k) {
    const int n = static_cast<int>(pts.GetSize());
    if (k <= 0 || k > n - 1) {
        return;
    }
    std::vector<CPoint3D> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = k; i < n; ++i) {
        values.push_back(CPoint3D());
        values.back() = *pts[i];
    }
    // Starts at 1 because the first loop already took the start point as the old last vertex. A B
    // C D A with k = 2 gives C D A, then B C, so the list is closed again at its new start.
    for (int i = 1; i <= k; ++i) {
        values.push_back(CPoint3D());
        values.back() = *pts[i];
    }
    for (int i = 0; i < n; ++i) {
        *pts[i] = values[static_cast<std::size_t>(i)];
    }
}

void CPolyline::MoveBy(const CVector3D& v) {
    for (INT_PTR i = 0; i < m_pts.GetSize(); ++i) {
        *m_pts[i] += v;
    }
    GetBoundingRect(true);
}

void CPolyline::Move(double dx, double dy) {
    MoveBy(CVector3D(dx, dy, 0.0));
}

// The shift comes before the mirroring: with h 100 and dy 5, y 20 becomes 75. Mirroring also
// reverses the direction in which a closed outline turns.
void CPolyline::MoveAndFlipY(double h, double dx, double dy) {
    for (INT_PTR i = 0; i < m_pts.GetSize(); ++i) {
        CPoint3D& p = *m_pts[i];
        p.Move(dx, dy, 0.0);
        p.m_dY = h - p.m_dY;
    }
}

// The centre is moved to the origin, where the matrix rotates, and then back; the order matters.
void CPolyline::RotateAbout(double cx, double cy, double angle) {
    const CMatrix3D rotation = MakeRotationMatrix(angle, 3);
    for (INT_PTR i = 0; i < m_pts.GetSize(); ++i) {
        CPoint3D& p = *m_pts[i];
        p.Move(-cx, -cy, 0.0);
        p.Transform(rotation);
        p.Move(cx, cy, 0.0);
    }
}

void CPolyline::Rotate(double angle) {
    Transform(MakeRotationMatrix(angle, 3));
}

// Point c stays fixed, with a as the x factor and b as the y factor: c 10, a 2 and x 13 give -10 +
// 26 = 16. Factors of opposite sign reverse the turning direction.
void CPolyline::ScaleAbout(const CPoint3D& c, double a, double b) {
    for (INT_PTR i = 0; i < m_pts.GetSize(); ++i) {
        CPoint3D& p = *m_pts[i];
        p.m_dX = (1.0 - a) * c.m_dX + a * p.m_dX;
        p.m_dY = (1.0 - b) * c.m_dY + b * p.m_dY;
        p.m_dZ = 0.0;
    }
}

void CPolyline::Transform(const CMatrix3D& m) {
    for (INT_PTR i = 0; i < m_pts.GetSize(); ++i) {
        m_pts[i]->Transform(m);
    }
}

void CPolyline::RemoveShortEdges(double d) {
    INT_PTR i = 0;
    while (i + 1 < m_pts.GetSize()) {
        // After a removal i stays, so the next vertex is measured from the same kept one. A d of
        // 0.01 removes edges shorter than 0.1, and 0 removes nothing.
        if (d > m_pts[i]->VectorFrom(*m_pts[i + 1]).GetMod2()) {
            delete m_pts[i + 1];
            m_pts.RemoveAt(i + 1);
        } else {
            ++i;
        }
    }
}

// Only neighbours in the list are compared; a point visited again later stays.
void CPolyline::RemoveDuplicateVertices() {
    INT_PTR i = 0;
    while (i + 1 < m_pts.GetSize()) {
        if (m_pts[i]->IsCoincident(*m_pts[i + 1])) {
            delete m_pts[i + 1];
            m_pts.RemoveAt(i + 1);
        } else {
            ++i;
        }
    }
}

// The tolerance is an angle in radians and applies to closed chains only; open ones use a fixed
// limit on the cross product.
void CPolyline::RemoveDegenerateVertices(double angleTolerance) {
    const int n = GetCount();
    if (n == 0) {
        return;
    }
    auto removeAt = [this](int index) {
        delete m_pts[index];
        m_pts.RemoveAt(index);
    };
    // A single vertex coincides with itself; without the test for 1 it would be taken for a
    // closing repeat and removed.
    if (!m_pts[0]->IsCoincident(*m_pts[n - 1]) || n == 1) {
        // Open: collinear interior vertices go; the ends stay.
        int i = 1;
        while (i < GetCount() - 1) {
            const CVector3D a = m_pts[i - 1]->VectorFrom(*m_pts[i]);
            const CVector3D b = m_pts[i + 1]->VectorFrom(*m_pts[i]);
            // The product is also near 0 where the chain folds straight back or an adjoining edge
            // has no length, so those vertices go too. It grows with the edge lengths, so it is
            // not a pure angle limit.
            if (std::fabs(CrossZ(a, b)) < 1e-10) {
                removeAt(i);
            } else {
                ++i;
            }
        }
        return;
    }
    // Closed: work on the ring of distinct vertices until a full double round removes nothing.
    removeAt(n - 1);
    int i = 0;
    long long pass = 0;
    long long lastRemoval = 0;
    auto wrap = [](int index, int m) { return index < 0 ? index + m : (index >= m ? index - m : index); };
    for (;;) {
        ++pass;
        const int m = GetCount();
        // A ring that folds flat can shrink to nothing: a last single vertex is its own neighbour
        // and is removed as coincident. The polyline is then empty.
        if (m == 0) {
            return;
        }
        i = wrap(i, m);
        const int p = wrap(i - 1, m);
        const int s = wrap(i + 1, m);
        if (m_pts[i]->IsCoincident(*m_pts[p])) {
            removeAt(p);
            continue;
        }
        const double a = GetVectorAngle(m_pts[p]->VectorFrom(*m_pts[i]), m_pts[s]->VectorFrom(*m_pts[i]));
        // An angle near 0 is a spike and one near pi a straight run; neither vertex shapes the
        // outline.
        if (angleTolerance > a || angleTolerance > std::fabs(a - std::acos(-1.0))) {
            removeAt(i);
            lastRemoval = pass;
            continue;
        }
        ++i;
        // A removal changes the angles at its neighbours, so they must be judged again. A clean
        // square ends after 8 passes, two rounds of 4.
        if (pass - lastRemoval >= 2LL * GetCount()) {
            // Restores the closing repeat taken off above, from whichever vertex is now first.
            AddVertex(*m_pts[0]);
            return;
        }
    }
}

void CPolyline::OffsetByClipper(double d) {
    MakeCounterClockwise();
    ClipperLib::Path path;
    ToClipperPath(path);
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offset.MiterLimit = 20.0;
    // In integer units: the rounded corners may deviate from a true arc by about 0.002 mm. The
    // miter limit has no effect on round joins.
    offset.ArcTolerance = 20.0;
    ClipperLib::Paths solution;
    offset.Execute(solution, d * kPolylineClipperScale);
    // An inward offset that consumes the whole outline gives no result; the vertices then stay,
    // though possibly reversed by the first step.
    if (!solution.empty()) {
        FromClipperPath(solution[0]);
    }
}
