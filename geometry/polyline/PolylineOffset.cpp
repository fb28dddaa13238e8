// Offset of a closed polyline: the raw contour of miter points along the vertex bisectors,
// rebuilt around edges that vanish within the offset distance, optionally chamfered, then cut
// into its valid loops (PolylineLoops.cpp).
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/polyline/PolylineOffsetReference.h"
#include "geometry/polyline/PolylineRecords.h"

namespace {

double CrossZ(const CVector3D& a, const CVector3D& b) {
    return a.m_dX * b.m_dY - a.m_dY * b.m_dX;
}

CVector3D Unit(CVector3D v) {
    v.Normalize();
    return v;
}

double Clamp1(double c) {
    return std::clamp(c, -1.0, 1.0);
}

// The relative difference in area from the miter offset beyond which an offset loop is wrong.
// Where edges vanish the bisector offset places the contour on circles of radius d around the
// outline's vertices instead of on the miter lines, which moves the area a little (well below
// this) on jagged outlines; a wrong raw contour or a wrongly kept loop moves it far more.
constexpr double kOffsetAreaTolerance = 1e-3;

// The squared distance from p to the segment ab (to a when a and b are equal).
double Dist2(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b) {
    return PointSegmentDistance2(p, a, b);
}

// The crossing of the infinite lines (a, b) and (c, d), when they cross at one point.
bool CrossLines(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, const CPoint3D& d, CPoint3D& at) {
    return LineIntersection(&at, a, b, c, d) == 2;
}

// The line through p along the tangent of the circle around centre at p (perpendicular to the
// radius), as a second point on it.
CPoint3D TangentPoint(const CPoint3D& p, const CPoint3D& centre) {
    return p + GetLeftNormal(p.VectorFrom(centre));
}

// The larger root of a lambda^2 + b lambda + c = 0 when it is real and lies in (0, 1].
bool RootInUnitInterval(double a, double b, double c, double& lambda) {
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0 || a == 0.0) {
        return false;
    }
    lambda = (-b + std::sqrt(disc)) / (2.0 * a);
    return lambda > 0.0 && lambda <= 1.0;
}

// The circle of radius d that touches the line lineFrom -> lineTo, on the side of 'through',
// with its centre's foot on the edge from 'near' towards 'far' (far included), and that passes
// through 'through', the far end of the other outer edge (from 'otherNear'), at least d from
// that edge. Writes the centre into the segment end and the crossing of the tangent at
// 'through' with the line into the segment start. A tangent parallel to the line has no
// crossing and the construction fails, rather than leave the start at a value of an earlier
// construction.
bool TouchLineThroughPoint(const CPoint3D& lineFrom, const CPoint3D& lineTo, const CPoint3D& near,
                           const CPoint3D& far, const CPoint3D& through, const CPoint3D& otherNear, double d,
                           CLineInThisClass& seg) {
    const double d2 = d * d;
    const CVector3D l = far.VectorFrom(near);
    CVector3D n = GetLeftNormal(lineTo.VectorFrom(lineFrom));
    if (CPolyline::IsRightOfLine(through, lineFrom, lineTo)) {
        n = -n;
    }
    n.Normalize();
    const CVector3D q = near.VectorFrom(through) + n * d;
    double lamda = 0.0;
    if (!RootInUnitInterval(l.GetMod2(), 2.0 * q.Dot(l), q.GetMod2() - d2, lamda)) {
        return false;
    }
    const CPoint3D ptO = near + l * lamda + n * d;
    if (!(d2 <= Dist2(ptO, otherNear, through) + 1e-10)) {
        return false;
    }
    CPoint3D start;
    if (!CrossLines(through, TangentPoint(through, ptO), lineFrom, lineTo, start)) {
        return false;
    }
    seg.m_ptStart = start;
    seg.m_ptEnd = ptO;
    return true;
}

}  // namespace

// ---- side tests of the raw offset

bool CPolyline::IsRightOfLine(const CPoint3D& x, const CPoint3D& a, const CPoint3D& b) {
    return CrossZ(a.VectorFrom(x), b.VectorFrom(x)) <= 0.0;
}

bool CPolyline::IsRightOfCornerLine(const CPoint3D& x, const CPoint3D& a, const CPoint3D& v,
                                    const CPoint3D& b) {
    const CVector3D u1 = Unit(a.VectorFrom(v));
    const CVector3D u2 = Unit(b.VectorFrom(v));
    CVector3D w = u1 + u2;
    if (CrossZ(u1, u2) < 0.0) {
        w = -w;
    }
    const CPoint3D t = v + GetLeftNormal(w);
    return CrossZ(v.VectorFrom(x), t.VectorFrom(x)) <= 0.0;
}

bool CPolyline::IsCollinear(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c) {
    return std::fabs(CrossZ(a.VectorFrom(b), c.VectorFrom(b))) < 1e-10;
}

namespace {

// Whether x lies right of (or on) the chain R -> P1 .. Plast -> E, where R = P1 + (P1 - Plast)
// starts a ray before the chain. The piece of the chain nearest to x decides; ties keep the
// earlier piece. With a bounded last piece (four-vertex form) the memory point E ends it.
bool IsInsideChain(const CPoint3D& x, const std::vector<const CPoint3D*>& chain, const CPoint3D& e,
                   bool fourForm) {
    const std::size_t count = chain.size();
    const CPoint3D& p1 = *chain[0];
    const CPoint3D& last = *chain[count - 1];
    const CPoint3D& beforeLast = *chain[count - 2];
    if (std::fabs(CrossZ(beforeLast.VectorFrom(e), last.VectorFrom(e))) < 1e-10) {
        return false;
    }
    const CPoint3D r = p1 + p1.VectorFrom(last);

    // What decides: a vertex of the chain (by its corner line) or a piece's line.
    enum class Kind { Vertex, Line };
    struct Nearest {
        double dist2;
        Kind kind;
        int vertex;  // chain index, for a vertex
        const CPoint3D* a;
        const CPoint3D* b;  // the directed line, for a piece
    };
    Nearest best{0.0, Kind::Vertex, 0, nullptr, nullptr};
    bool haveBest = false;
    auto offer = [&](const Nearest& candidate) {
        if (!haveBest || candidate.dist2 < best.dist2) {
            best = candidate;
            haveBest = true;
        }
    };

    // Piece 0: the ray from P1 away from Plast.
    {
        const CVector3D dir = r.VectorFrom(p1);
        const double len2 = dir.GetMod2();
        const double t = len2 > 0.0 ? x.VectorFrom(p1).Dot(dir) / len2 : 0.0;
        if (t < 0.0 || (fourForm && t == 0.0)) {
            offer({x.VectorFrom(p1).GetMod2(), Kind::Vertex, 0, nullptr, nullptr});
        } else {
            offer({x.VectorFrom(p1 + dir * t).GetMod2(), Kind::Line, 0, &r, &p1});
        }
    }
    // The chain edges.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const CPoint3D& a = *chain[i];
        const CPoint3D& b = *chain[i + 1];
        const CVector3D ab = b.VectorFrom(a);
        const double len2 = ab.GetMod2();
        const double lambda = len2 > 0.0 ? ab.Dot(x.VectorFrom(a)) / len2 : 0.0;
        if (lambda < 0.0) {
            offer({x.VectorFrom(a).GetMod2(), Kind::Vertex, static_cast<int>(i), nullptr, nullptr});
        } else if (lambda <= 1.0) {
            offer({x.VectorFrom(a + ab * lambda).GetMod2(), Kind::Line, 0, &a, &b});
        } else {
            offer({x.VectorFrom(b).GetMod2(), Kind::Vertex, static_cast<int>(i + 1), nullptr, nullptr});
        }
    }
    // The last piece, from Plast towards E.
    double lastDist2;
    {
        const CVector3D dir = e.VectorFrom(last);
        const double len2 = dir.GetMod2();
        const double lambda = len2 > 0.0 ? dir.Dot(x.VectorFrom(last)) / len2 : 0.0;
        if (lambda < 0.0) {
            lastDist2 = x.VectorFrom(last).GetMod2();
            offer({lastDist2, Kind::Vertex, static_cast<int>(count - 1), nullptr, nullptr});
        } else if (!fourForm || lambda <= 1.0) {
            lastDist2 = x.VectorFrom(last + dir * lambda).GetMod2();
            offer({lastDist2, Kind::Line, 0, &last, &e});
        } else {
            lastDist2 = x.VectorFrom(e).GetMod2();
            offer({lastDist2, Kind::Line, 0, &last, &e});
        }
    }
    if (lastDist2 < 1e-10) {
        return true;
    }
    if (best.kind == Kind::Line) {
        return CPolyline::IsRightOfLine(x, *best.a, *best.b);
    }
    const int v = best.vertex;
    const CPoint3D& before = v == 0 ? r : *chain[static_cast<std::size_t>(v - 1)];
    const CPoint3D& after = v == static_cast<int>(count) - 1 ? e : *chain[static_cast<std::size_t>(v + 1)];
    return CPolyline::IsRightOfCornerLine(x, before, *chain[static_cast<std::size_t>(v)], after);
}

}  // namespace

bool CPolyline::IsInsideChain3(const CPoint3D& x, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                               const CPoint3D& e) {
    return IsInsideChain(x, {&p1, &p2, &p3}, e, false);
}

bool CPolyline::IsInsideChain4(const CPoint3D& x, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                               const CPoint3D& p4, const CPoint3D& e) {
    return IsInsideChain(x, {&p1, &p2, &p3, &p4}, e, true);
}

// ---- collapse of short edges

bool CPolyline::GetCollapseSegment(const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                                   const CPoint3D& p4, CLineInThisClass& seg) const {
    const double d = m_dOffset;
    const double d2 = d * d;
    const CVector3D l = p1.VectorFrom(p2);
    const CVector3D m = p4.VectorFrom(p3);

    // 1. The apex where the two outer edge lines meet.
    CPoint3D ptCross;
    bool haveApex = true;
    if (p2.IsEqual(p3)) {
        if (CrossZ(l, m) >= 0.0) {
            seg.m_ptStart = p2;
            return false;
        }
        ptCross = p2;
    } else {
        haveApex = CrossLines(p1, p2, p3, p4, ptCross);
    }

    // 2. The circle touching both outer edge lines.
    if (haveApex) {
        const CVector3D g = Unit(p1.VectorFrom(ptCross));
        const CVector3D f = Unit(p4.VectorFrom(ptCross));
        const CVector3D e = Unit(g + f);
        const double theta = std::acos(Clamp1(g.Dot(f)));
        const double s = std::sin(theta / 2.0);
        if (s > 0.0) {
            const CPoint3D ptO = ptCross + e * (d / s);
            if (Dist2(ptO, p2, p3) + 1e-10 > d2) {
                const double lamda1 = ptO.VectorFrom(p2).Dot(l) / l.GetMod2();
                const double lamda2 = ptO.VectorFrom(p3).Dot(m) / m.GetMod2();
                if (lamda1 > 0.0 && lamda1 <= 1.0 && lamda2 > 0.0 && lamda2 <= 1.0) {
                    seg.m_ptStart = ptCross;
                    seg.m_ptEnd = ptO;
                    return true;
                }
            }
        }
    }

    // 3. The circle touching line P1P2 and passing through P4; 4. its mirror, touching line
    // P3P4 and passing through P1.
    if (TouchLineThroughPoint(p1, p2, p2, p1, p4, p3, d, seg) ||
        TouchLineThroughPoint(p3, p4, p3, p4, p1, p2, d, seg)) {
        return true;
    }

    // 5. The circle through P1 and P4.
    const CVector3D chord = p4.VectorFrom(p1);
    if (chord.GetMod2() < 4.0 * d2) {
        CVector3D n = GetLeftNormal(chord);
        n.Normalize();
        const double h = std::sqrt(d2 - chord.GetMod2() / 4.0);
        const CPoint3D ptO = (p1 + p4) * 0.5 + n * h;
        if (Dist2(ptO, p1, p2) + 1e-10 < d2 || Dist2(ptO, p3, p4) + 1e-10 < d2) {
            return false;
        }
        CPoint3D start;
        if (!CrossLines(p1, TangentPoint(p1, ptO), p4, TangentPoint(p4, ptO), start)) {
            return false;
        }
        seg.m_ptStart = start;
        seg.m_ptEnd = ptO;
        return true;
    }
    return false;
}

bool CPolyline::FindEdgeCollapse(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, const CPoint3D& d,
                                 CLineInThisClass& seg) const {
    if (GetCollapseSegment(a, b, c, d, seg) && Dist2(seg.m_ptEnd, b, c) + 1e-10 >= m_dOffset * m_dOffset) {
        return true;
    }
    // The edge stays: the corners at B and C are rebuilt one by one. A corner for which no
    // construction succeeds keeps its vertex.
    CLineInThisClass seg1(b, b);
    CLineInThisClass seg2(c, c);
    GetCollapseSegment(a, b, b, c, seg1);
    GetCollapseSegment(b, c, c, d, seg2);
    seg.m_ptStart = seg1.m_ptStart;
    seg.m_ptEnd = seg2.m_ptStart;
    return false;
}

// ---- the raw offset contour

bool CPolyline::BuildRawOffset(CPointArray& pts, bool* rebuilt) const {
    if (rebuilt != nullptr) {
        *rebuilt = false;
    }
    const int n = GetCount();
    if (n <= 3) {
        return false;
    }
    const double d = m_dOffset;
    std::vector<CBisector*> bises;
    bises.reserve(static_cast<std::size_t>(n - 1));
    for (int i = 0; i < n - 1; ++i) {
        bises.push_back(new CBisector(*m_pts[i]));
    }
    auto wrap = [&bises](int index) {
        const int size = static_cast<int>(bises.size());
        return index < 0 ? index + size : (index >= size ? index - size : index);
    };
    auto at = [&](int index) -> CBisector& { return *bises[static_cast<std::size_t>(wrap(index))]; };
    auto update = [&](int index) { at(index).UpdateOffsetPoint(at(index - 1), at(index + 1), d); };
    auto removeAt = [&](int index, int& k) {
        const int w = wrap(index);
        delete bises[static_cast<std::size_t>(w)];
        bises.erase(bises.begin() + w);
        // k keeps naming the same record.
        if (w < k) {
            --k;
        }
    };
    for (int i = 0; i < n - 1; ++i) {
        update(i);
    }

    long long iteration = 0;
    long long lastChange = 0;
    // A safety net against contours whose events keep changing one another without end.
    const long long iterationLimit = 100LL * (n + 10);
    int k = 0;
    CLineInThisClass bis;
    while (iteration < iterationLimit) {
        ++iteration;
        const int sz = static_cast<int>(bises.size());
        if (sz <= 2 || iteration - lastChange >= sz + 10) {
            break;
        }
        k = wrap(k);
        if (!at(k).CrossesBisector(at(k + 1))) {
            ++k;
            continue;
        }
        if (rebuilt != nullptr) {
            *rebuilt = true;
        }
        const CPoint3D ptMem = at(k + 1);
        if (FindEdgeCollapse(at(k - 1), at(k), at(k + 1), at(k + 2), bis)) {
            // The edge vanishes: its two vertices merge into the apex.
            at(k + 1).SetVertex(bis.m_ptStart);
            at(k + 1).m_ptOffset = bis.m_ptEnd;
            {
                CBisector& before = at(k - 1);
                before.UpdateOffsetPoint(at(k - 2), at(k + 1), d);
            }
            removeAt(k, k);
            k = wrap(k);
            if (bises.size() <= 2) {
                break;
            }
            while (bises.size() > 3 && IsInsideChain3(at(k + 2), at(k - 1), at(k), at(k + 1), ptMem)) {
                removeAt(k + 2, k);
                k = wrap(k);
            }
            update(k + 1);
        } else {
            const CPoint3D oldB = at(k);
            const CPoint3D oldC = at(k + 1);
            const std::size_t sizeBefore = bises.size();
            at(k).SetVertex(bis.m_ptStart);
            at(k + 1).SetVertex(bis.m_ptEnd);
            update(k - 1);
            update(k);
            update(k + 1);
            while (bises.size() > 3 &&
                   IsInsideChain4(at(k + 3), at(k - 1), at(k), at(k + 1), at(k + 2), ptMem)) {
                removeAt(k + 3, k);
                k = wrap(k);
            }
            update(k + 2);
            // An edge that is rebuilt exactly as it was would fire again at once; it is passed.
            if (at(k).IsEqual(oldB) && at(k + 1).IsEqual(oldC) && bises.size() == sizeBefore) {
                ++k;
                continue;
            }
        }
        k -= 2;
        lastChange = iteration;
    }

    const bool ok = bises.size() >= 3;
    if (ok) {
        for (CBisector* b : bises) {
            pts.Add(new CPoint3D(b->m_ptOffset));
        }
        pts.Add(new CPoint3D(*pts[0]));
    }
    for (CBisector* b : bises) {
        delete b;
    }
    return ok;
}

namespace {

double SignedAreaOf(const CPolyline& p) {
    double a = 0.0;
    for (INT_PTR i = 0; i + 1 < p.m_pts.GetSize(); ++i) {
        a += p.m_pts[i]->m_dX * p.m_pts[i + 1]->m_dY - p.m_pts[i + 1]->m_dX * p.m_pts[i]->m_dY;
    }
    return a / 2.0;
}

double PerimeterOf(const ClipperLib::Path& path) {
    double length = 0.0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const ClipperLib::IntPoint& a = path[i];
        const ClipperLib::IntPoint& b = path[(i + 1) % path.size()];
        length += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
    }
    return length / kPolylineClipperScale;
}

// The fewest vertices of an outline whose loops are confirmed by the trimmed reference offset: on
// shorter ones the whole offset costs as little (on wavy rings bending tighter than the offset the
// two break even at about 200 vertices).
constexpr int kTrimmedReferenceVertices = 250;

// The areas (mm2, in the source's direction) of the loops appended from index first on, or
// nothing when one of them runs the other way.
std::optional<std::vector<double>> LoopAreas(const CPolyline& polyline, INT_PTR first, double sign) {
    std::vector<double> areas;
    for (INT_PTR i = first; i < polyline.m_children.GetSize(); ++i) {
        const double area = SignedAreaOf(*polyline.m_children[i]) * sign;
        if (!(area > 0.0)) {
            return std::nullopt;
        }
        areas.push_back(area);
    }
    return areas;
}

// Whether loops of these areas pass the check against the full reference offset (CheckOffsetLoops)
// however the rounding that the trimmed reference's margin bounds went: each reference loop may have
// up to that margin more or less area, and each of its points may lie a grid unit and a half
// elsewhere, which moves its perimeter by up to three units a point. Loops too small or too alike in
// area for that to be sure are left to the full check.
bool SurelyAgree(std::vector<double> actual, const TrimmedMiterOffset& reference) {
    struct Expected {
        double area;
        double perimeter;
        double points;
    };
    std::vector<Expected> expected;
    for (const ClipperLib::Path& path : reference.loops) {
        const double area = ClipperLib::Area(path) / (kPolylineClipperScale * kPolylineClipperScale);
        if (area > 0.0) {
            expected.push_back({area, PerimeterOf(path), static_cast<double>(path.size())});
        }
    }
    if (actual.size() != expected.size()) {
        return false;
    }
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end(),
              [](const Expected& a, const Expected& b) { return a.area < b.area; });
    const double margin = reference.areaMargin;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        if (e.area <= 2.0 * margin ||
            (i + 1 < expected.size() && expected[i + 1].area - e.area <= 2.0 * margin)) {
            return false;
        }
        const double tolerance =
            std::max(kOffsetAreaTolerance * (e.area - margin),
                     (e.perimeter - 3.0 * e.points / kPolylineClipperScale) / kPolylineClipperScale);
        if (!(std::fabs(actual[i] - e.area) + margin <= tolerance)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- offset

void CPolyline::Offset(double distance, int chamfer) {
    if (distance == 0.0) {
        return;
    }
    if (distance > 0.0) {
        MakeClockwise();
    }
    m_dOffset = std::fabs(distance);
    const double d = m_dOffset;
    if (GetCount() > 0) {
        RemoveDegenerateVertices(1e-5);
    }
    if (GetCount() <= 3) {
        return;
    }
    const CRect3D rt = ComputeBoundingRect();
    if (2.0 * d > rt.GetMinSide()) {
        return;
    }
    CPointArray pts;
    const INT_PTR first = m_children.GetSize();
    bool rebuilt = false;
    const bool raw = BuildRawOffset(pts, &rebuilt) && pts.GetSize() > 3;
    // The check against Clipper's offset can change the result only where the bisector offset can
    // go astray: where edges vanished and the contour was rebuilt, where the raw contour crosses
    // itself and is cut into loops, or where the corners are chamfered. A contour of miter points
    // that keeps every edge and does not cross itself is the true offset's outline.
    const bool counterClockwise = IsCounterClockwise();
    const double signedOffset = counterClockwise ? -m_dOffset : m_dOffset;
    bool crossed = false;
    if (raw) {
        if (chamfer) {
            ChamferSharpCorners(pts);
        }
        ExtractOffsetLoops(pts, &crossed);
    }
    const bool sure = raw && !rebuilt && !crossed && !chamfer && m_children.GetSize() == first + 1 &&
                      SignedAreaOf(*m_children[first]) * (counterClockwise ? 1.0 : -1.0) > 0.0;
    if (!sure) {
        // Without chamfered corners the own loops are as a rule right, and on long outlines the
        // trimmed reference confirms them at a fraction of the full offset's cost; only a doubt asks
        // for the full one.
        bool confirmed = false;
        if (!chamfer && GetCount() >= kTrimmedReferenceVertices) {
            if (std::optional<std::vector<double>> areas =
                    LoopAreas(*this, first, counterClockwise ? 1.0 : -1.0);
                areas && !areas->empty()) {
                const std::optional<TrimmedMiterOffset> trimmed =
                    TrimmedReferenceMiterOffset(m_pts, signedOffset);
                confirmed = trimmed && SurelyAgree(std::move(*areas), *trimmed);
            }
        }
        if (!confirmed) {
            if (const std::optional<PolylineClipperPaths> reference =
                    ReferenceMiterOffset(m_pts, signedOffset)) {
                CheckOffsetLoops(first, chamfer != 0, *reference);
            }
        }
    }
    if (distance > 0.0 && (raw || m_children.GetSize() > first)) {
        MakeClockwise();
        for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
            m_children[i]->MakeCounterClockwise();
        }
    }
    for (INT_PTR i = pts.GetSize() - 1; i >= 0; --i) {
        delete pts[i];
    }
    pts.RemoveAll();
}

void CPolyline::ChamferSharpCorners(CPointArray& pts) const {
    const double d = m_dOffset;
    // The cut length along both edges from the miter tip of a corner of half angle h, so that
    // the cut touches the circle of radius d around the source vertex.
    auto cutLength = [d](double h) { return (1.0 - std::sin(h)) * d / (std::sin(h) * std::cos(h)); };
    constexpr double kWidest = std::numbers::pi / 3.0;

    INT_PTR k = 1;
    while (k <= pts.GetSize() - 2) {
        CPoint3D& p = *pts[k];
        const CVector3D e1 = pts[k - 1]->VectorFrom(p);
        const CVector3D e2 = pts[k + 1]->VectorFrom(p);
        if (CrossZ(e1, e2) <= 0.0) {
            ++k;
            continue;
        }
        const double l1 = e1.GetMod2();
        const double l2 = e2.GetMod2();
        const CVector3D u1 = Unit(e1);
        const CVector3D u2 = Unit(e2);
        const double h = std::acos(Clamp1(u1.Dot(u2))) / 2.0;
        if (h > kWidest) {
            ++k;
            continue;
        }
        const double c = cutLength(h);
        const double c2 = c * c;
        if (c2 < l1 && c2 < l2) {
            CPoint3D* second = new CPoint3D(p + u2 * c);
            p = p + u1 * c;
            pts.InsertAt(k + 1, second);
            k += 2;
        } else if (c2 >= l1 && c2 < l2) {
            p = p + u2 * c;
            ++k;
        } else if (c2 < l1 && c2 >= l2) {
            p = p + u1 * c;
            ++k;
        } else {
            delete pts[k];
            pts.RemoveAt(k);
            ++k;
        }
    }

    const INT_PTR n = pts.GetSize();
    if (n < 3) {
        return;
    }
    const CVector3D e1 = pts[n - 2]->VectorFrom(*pts[n - 1]);
    const CVector3D e2 = pts[1]->VectorFrom(*pts[0]);
    if (CrossZ(e1, e2) <= 0.0) {
        return;
    }
    const CVector3D u1 = Unit(e1);
    const CVector3D u2 = Unit(e2);
    const double h = std::acos(Clamp1(u1.Dot(u2))) / 2.0;
    if (h > kWidest) {
        return;
    }
    const double c = cutLength(h);
    const CPoint3D pt1 = *pts[0] + u1 * c;
    const CPoint3D pt2 = *pts[0] + u2 * c;
    *pts[0] = pt2;
    *pts[n - 1] = pt2;
    pts.InsertAt(n - 1, new CPoint3D(pt1));
}

void CPolyline::BuildInsetTree(double d) {
    if (!(d > 0.0) || RoundTo(d, 5) == 0.0) {
        return;
    }
    // Each level is an inward offset of its node: the node is made counter-clockwise, so that
    // a negative distance moves to its inside, and every level shrinks until none is left.
    auto inset = [d](CPolyline* node) {
        node->MakeCounterClockwise();
        node->Offset(-d, 0);
    };
    m_nInsetLevel = 0;
    m_pInsetParent = nullptr;
    CArray<CPos, CPos&> stack;
    CPos start(0, 1);
    stack.Add(start);
    CPolyline* current = this;
    for (;;) {
        inset(current);
        const INT_PTR childCount = current->m_children.GetSize();
        if (childCount > 0) {
            const int depth = static_cast<int>(stack.GetSize()) - 1;
            for (INT_PTR i = 0; i < childCount; ++i) {
                current->m_children[i]->m_nInsetLevel = depth + 1;
                m_allInsets.Add(current->m_children[i]);
            }
            CPos entry(0, static_cast<int>(childCount));
            stack.Add(entry);
            CPolyline* child = current->m_children[0];
            child->m_pInsetParent = current;
            current = child;
            continue;
        }
        current->m_nInsetLevel = -current->m_nInsetLevel;
        while (stack[stack.GetSize() - 1].m_nIndex + 1 == stack[stack.GetSize() - 1].m_nCount) {
            if (stack.GetSize() == 1) {
                stack.RemoveAll();
                return;
            }
            stack.RemoveAt(stack.GetSize() - 1);
            current = current->m_pInsetParent;
        }
        CPos& top = stack[stack.GetSize() - 1];
        ++top.m_nIndex;
        CPolyline* parent = current->m_pInsetParent;
        current = parent->m_children[top.m_nIndex];
        current->m_pInsetParent = parent;
    }
}

void CPolyline::CheckOffsetLoops(INT_PTR first, bool chamfer, const PolylineClipperPaths& solution) {
    // The bisector offset rebuilds the contour around short edges that vanish and cuts loops by
    // the nesting of its crossings; on jagged outlines offset deeply either can go astray (a
    // wrong raw contour, an inverted piece kept, a loop lost). Clipper's miter offset of the
    // source outline is the reference: when the loops disagree with it in count, orientation
    // or area, its loops are the result.
    const bool counterClockwise = IsCounterClockwise();

    // The reference loops in the source's direction, chamfered like the raw contour when asked.
    struct Reference {
        const ClipperLib::Path* path;
        std::unique_ptr<CPolyline> loop;  // built when needed
        double area;
        double perimeter;
    };
    auto build = [this, counterClockwise, chamfer](const ClipperLib::Path& path) {
        auto loop = std::make_unique<CPolyline>();
        loop->FromClipperPath(path);
        if (!counterClockwise) {
            loop->Reverse();
        }
        if (chamfer) {
            ChamferSharpCorners(loop->m_pts);
        }
        return loop;
    };
    const double sign = counterClockwise ? 1.0 : -1.0;
    std::vector<Reference> expected;
    for (const ClipperLib::Path& path : solution) {
        const double area = ClipperLib::Area(path) / (kPolylineClipperScale * kPolylineClipperScale);
        if (area <= 0.0) {
            continue;  // a hole: the cut loops keep none
        }
        Reference ref{&path, nullptr, area, PerimeterOf(path)};
        if (chamfer) {
            ref.loop = build(path);
            ref.area = SignedAreaOf(*ref.loop) * sign;
        }
        expected.push_back(std::move(ref));
    }

    std::vector<double> actual;
    bool valid = m_children.GetSize() - first == static_cast<INT_PTR>(expected.size());
    for (INT_PTR i = first; i < m_children.GetSize() && valid; ++i) {
        const double area = SignedAreaOf(*m_children[i]) * sign;
        valid = area > 0.0;
        actual.push_back(area);
    }
    if (valid) {
        std::sort(actual.begin(), actual.end());
        std::sort(expected.begin(), expected.end(),
                  [](const Reference& a, const Reference& b) { return a.area < b.area; });
        for (std::size_t i = 0; i < actual.size() && valid; ++i) {
            // Rounding to the integer grid moves each vertex by at most half a unit per axis, which
            // decides for small loops.
            const double tolerance = std::max(kOffsetAreaTolerance * expected[i].area,
                                              expected[i].perimeter / kPolylineClipperScale);
            valid = std::fabs(actual[i] - expected[i].area) <= tolerance;
        }
    }
    if (valid) {
        return;
    }
    for (INT_PTR i = m_children.GetSize() - 1; i >= first; --i) {
        delete m_children[i];
        m_children.RemoveAt(i);
    }
    for (Reference& ref : expected) {
        m_children.Add((ref.loop ? std::move(ref.loop) : build(*ref.path)).release());
    }
}
