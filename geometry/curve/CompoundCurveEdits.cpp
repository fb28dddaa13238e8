// Small edits of one curve: lengthening and shortening an open curve at its ends, picking and
// dragging a vertex in the view, crossing the chain with a segment, and cutting a region out of
// the remaining sheet area.
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Line.h"
#include "geometry/polyline/DotChain.h"
#include "geometry/polyline/Polyline.h"

namespace {

// Agreement of the two edge distances with the tolerance that counts as a pick on the corner.
constexpr double kCornerAgreement = 0.001;

double Planar(const CDot* a, double x, double y) {
    return std::hypot(a->m_dX - x, a->m_dY - y);
}

// Moves `moved` length mm further away from `from`, along the line through both.
void PushAway(CDot* moved, const CDot* from, double length) {
    // From (0, 0) and moved (3, 4) with length 5: l is 5, and the dot goes to (3 + 5 * 3 / 5, 4 +
    // 5 * 4 / 5) = (6, 8). A negative length pulls it back toward `from`.
    const double dx = moved->m_dX - from->m_dX;
    const double dy = moved->m_dY - from->m_dY;
    const double l = std::hypot(dx, dy);
    // Coinciding dots define no line, so the dot stays where it is.
    if (l <= 0.0) {
        return;
    }
    moved->SetXYZ(moved->m_dX + length * dx / l, moved->m_dY + length * dy / l, moved->m_dZ);
}

ClipperLib::cInt ToPathUnits(double mm) {
    // Values of 0.9 and -0.9 units both become 0.
    return static_cast<ClipperLib::cInt>(mm * kCurvePathScale);  // truncation toward zero
}

}  // namespace

// The common end of the edits here: each sets m_bReady to 0, changes the vertices and then calls
// this. The flag goes back to 1 last, because Draw and DrawFilled skip a curve that is not ready
// and so do not show one whose marks and box still belong to the old chain.
void CCompoundCurve::FinishEndEdit() {
    ChainChanged();
    UpdateDirectionMarks();
    GetBoundingRect(true);
    m_bReady = 1;
}

// A closed curve has no free end, and a single vertex gives no direction; both are left unchanged.
void CCompoundCurve::ExtendEnd(double length) {
    const INT_PTR n = m_aVertices.GetSize();
    if (m_bClosed != 0 || n < 2) {
        return;
    }
    m_bReady = 0;
    PushAway(m_aVertices[n - 1], m_aVertices[n - 2], length);
    FinishEndEdit();
}

void CCompoundCurve::ExtendStart(double length) {
    const INT_PTR n = m_aVertices.GetSize();
    if (m_bClosed != 0 || n < 2) {
        return;
    }
    m_bReady = 0;
    // The first vertex moves away from the second, against the direction in which the curve runs.
    PushAway(m_aVertices[0], m_aVertices[1], length);
    FinishEndEdit();
}

// Walks back from the end, adding up edges until they cover the length, and cuts there. For (0,
// 0), (10, 0), (10, 10) and length 12 the sums are 10 and 20; at the second, t = (20 - 12) / 10 =
// 0.8, and the chain becomes (0, 0), (8, 0).
void CCompoundCurve::TrimEnd(double length) {
    const INT_PTR n = m_aVertices.GetSize();
    // Written as a negation so that a NaN length is refused as well. A length equal to the whole
    // curve is refused too, since nothing would be left.
    if (n < 2 || !(length < GetLength())) {
        return;
    }
    m_bReady = 0;
    double a = 0.0;
    for (INT_PTR i = n - 1; i >= 1; --i) {
        const CDot* start = m_aVertices[i - 1];
        const CDot* end = m_aVertices[i];
        const double edge = Planar(start, end->m_dX, end->m_dY);
        a += edge;
        if (a == length || a > length) {
            // Keep V[0] .. V[i - 1]; a longer run ends inside the edge.
            CDot* cut = nullptr;
            // If the sum meets the length exactly, V[i - 1] is already the new end and no dot is
            // added. The new dot has to be computed before the loop below, which deletes the
            // edge's end.
            if (a > length && edge > 0.0) {
                const double t = (a - length) / edge;
                cut = new CDot(start->m_dX + t * (end->m_dX - start->m_dX),
                               start->m_dY + t * (end->m_dY - start->m_dY), 0.0);
            }
            // The curve owns its dots, so each is deleted before its slot goes. Going from the
            // back keeps the remaining indices valid.
            for (INT_PTR g = n - 1; g >= i; --g) {
                delete m_aVertices[g];
                m_aVertices.RemoveAt(g);
            }
            if (cut != nullptr) {
                m_aVertices.Add(cut);
            }
            break;
        }
    }
    FinishEndEdit();
}

// Returns 1 with the index in m_iPickedVertex, 0 when nothing is near, with the old index kept,
// and -1 with the index set to -1 when an edge was hit but edge picks are not allowed. Vertices
// are tried before edges, so a vertex within tolerance wins over an edge that is nearer.
int CCompoundCurve::PickVertex(double tolerance, bool allowEdgePicks) {
    const int n = static_cast<int>(m_aVertices.GetSize());
    if (n <= 1) {
        return 0;
    }
    const double px = PickPoint().m_dX;
    const double py = PickPoint().m_dY;
    const CBox3D box = GetBoundingRect(false);
    if (px < box.m_dMinX - tolerance || px > box.m_dMaxX + tolerance || py < box.m_dMinY - tolerance ||
        py > box.m_dMaxY + tolerance) {
        return 0;
    }
    // Takes the first vertex within tolerance, not the nearest. At the seam of a closed chain that
    // is index 0, not its repetition at the end.
    for (int i = 0; i < n; ++i) {
        if (Planar(m_aVertices[i], px, py) < tolerance) {
            m_iPickedVertex = i;
            return 1;
        }
    }
    const bool closed = m_bClosed != 0;
    auto edgePick = [&](int vertex) {
        if (!allowEdgePicks) {
            m_iPickedVertex = -1;
            return -1;
        }
        m_iPickedVertex = vertex;
        return 1;
    };
    for (int j = 0; j + 1 < n; ++j) {
        const CDot* b = m_aVertices[j];
        // The last vertex of a closed chain repeats the first, so the vertex before the first
        // is the one before the last.
        const CDot* a = j > 0 ? m_aVertices[j - 1] : (closed && n > 2 ? m_aVertices[n - 2] : b);
        const CDot* c = m_aVertices[j + 1];
        double fx = 0.0;
        double fy = 0.0;
        const double d1 = NearestOnSegment(px, py, b, a, fx, fy);
        const double d2 = NearestOnSegment(px, py, b, c, fx, fy);
        // Equal distances to both edges mean that the corner itself may be the nearest point of
        // each. This catches a pick right at the tolerance, which the strict test above has just
        // missed.
        if (std::fabs(d1 - d2) < kCornerAgreement && std::fabs(d2 - tolerance) < kCornerAgreement) {
            m_iPickedVertex = j;
            return 1;
        }
        if (d2 > d1 && d1 < tolerance) {
            return edgePick(j == 0 ? (closed ? n - 2 : 0) : j);
        }
        // A hit on the edge after V[j] picks the edge's far end. With (0, 0), (10, 0) open, a pick
        // at (5, 0.1) and tolerance 0.5, d1 is about 5 and d2 is 0.1, so vertex 1 is picked.
        if (d1 >= d2 && d2 < tolerance) {
            return edgePick(j + 1);
        }
    }
    return 0;
}

bool CCompoundCurve::MovePickedVertexToPick() {
    const int n = static_cast<int>(m_aVertices.GetSize());
    // This also refuses the -1 that PickVertex stores when it rejects an edge pick.
    if (m_iPickedVertex < 0 || m_iPickedVertex >= n) {
        return false;
    }
    m_bReady = 0;
    m_aVertices[m_iPickedVertex]->SetXYZ(PickPoint().m_dX, PickPoint().m_dY, 0.0);
    // The first and last vertex of a closed chain are separate dots at one place; moving just one
    // of them would open the curve.
    if (m_bClosed != 0 && (m_iPickedVertex == 0 || m_iPickedVertex == n - 1)) {
        m_aVertices[0]->SetXYZ(PickPoint().m_dX, PickPoint().m_dY, 0.0);
        m_aVertices[n - 1]->SetXYZ(PickPoint().m_dX, PickPoint().m_dY, 0.0);
    }
    FinishEndEdit();
    return true;
}

bool CCompoundCurve::DragPickedVertex(double dx, double dy) {
    const int n = static_cast<int>(m_aVertices.GetSize());
    if (m_iPickedVertex < 0 || m_iPickedVertex >= n) {
        return false;
    }
    m_bReady = 0;
    // The offset counts from the drag's origin, not from where the vertex is now, so repeated
    // calls during a drag do not add up.
    const double x = DragOrigin().m_dX + dx;
    const double y = DragOrigin().m_dY + dy;
    m_aVertices[m_iPickedVertex]->SetXYZ(x, y, 0.0);
    // A closed chain stays closed: its first and last vertex are one point.
    if (m_bClosed != 0 && (m_iPickedVertex == 0 || m_iPickedVertex == n - 1)) {
        m_aVertices[0]->SetXYZ(x, y, 0.0);
        m_aVertices[n - 1]->SetXYZ(x, y, 0.0);
    }
    FinishEndEdit();
    return true;
}

// Finds the crossing with the first edge, in chain order, that the segment crosses, not the one
// nearest to the segment's start. x and y are written only when the result is true.
bool CCompoundCurve::IntersectSegment(CEntity* segment, double& x, double& y) {
    if (segment == nullptr) {
        return false;
    }
    const CDot* s0 = segment->GetStartDot();
    const CDot* s1 = segment->GetEndDot();
    if (s0 == nullptr || s1 == nullptr) {
        return false;
    }
    for (INT_PTR i = 0; i + 1 < m_aVertices.GetSize(); ++i) {
        const CDot* a0 = m_aVertices[i];
        const CDot* a1 = m_aVertices[i + 1];
        if (!SegmentsCross(a0->m_dX, a0->m_dY, a1->m_dX, a1->m_dY, s0->m_dX, s0->m_dY, s1->m_dX, s1->m_dY)) {
            continue;
        }
        const double rx = a1->m_dX - a0->m_dX;
        const double ry = a1->m_dY - a0->m_dY;
        const double sx = s1->m_dX - s0->m_dX;
        const double sy = s1->m_dY - s0->m_dY;
        // Solves a0 + t * r = s0 + u * s with cross products. Edge (0, 0) to (10, 0) and segment
        // (4, -2) to (4, 2) give denom = 40, t = 16 / 40 = 0.4 and u = 20 / 40 = 0.5, so the
        // crossing is (4, 0).
        const double denom = rx * sy - ry * sx;
        // Parallel lines have no single crossing, and the divisions below would be by zero.
        if (denom == 0.0) {
            return false;
        }
        const double qx = s0->m_dX - a0->m_dX;
        const double qy = s0->m_dY - a0->m_dY;
        const double t = (qx * sy - qy * sx) / denom;
        const double u = (qx * ry - qy * rx) / denom;
        if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) {
            return false;
        }
        x = a0->m_dX + t * rx;
        y = a0->m_dY + t * ry;
        return true;
    }
    return false;
}

// Splits the area into the part under the outline, which becomes a region in the document and the
// view, and the rest, which becomes the view's remaining area. The return value is 1 on every
// path, so it does not tell whether anything was cut.
int CCompoundCurve::CutRegion(const ClipperLib::Paths& area, CPolyline* outline) {
    if (outline == nullptr) {
        return 1;
    }
    ClipperLib::Path cut;
    for (int i = 0; i < outline->GetCount(); ++i) {
        cut.emplace_back(ToPathUnits(outline->m_pts[i]->m_dX), ToPathUnits(outline->m_pts[i]->m_dY));
    }
    // Clipper closes the path by itself, so a repeated first point is dropped.
    if (cut.size() > 1 && cut.front() == cut.back()) {
        cut.pop_back();
    }
    // The paths stay in the clipper between calls of Execute, so the intersection here and the
    // difference below work on the same input.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(area, ClipperLib::ptSubject, true);
    clipper.AddPath(cut, ClipperLib::ptClip, true);
    ClipperLib::Paths overlap;
    clipper.Execute(ClipperLib::ctIntersection, overlap);
    // The region is made from the first path of the overlap, which needs three points to enclose
    // an area.
    if (!overlap.empty() && overlap.front().size() > 2) {
        const ClipperLib::Path& region = overlap.front();
        if (m_pDoc != nullptr) {
            std::vector<CEntity*> lines;
            for (std::size_t k = 0; k < region.size(); ++k) {
                const ClipperLib::IntPoint& a = region[k];
                // The modulo joins the last point to the first: with four points, k = 3 pairs
                // point 3 with point 0.
                const ClipperLib::IntPoint& b = region[(k + 1) % region.size()];
                lines.push_back(new CLine(
                    static_cast<double>(a.X) / kCurvePathScale, static_cast<double>(a.Y) / kCurvePathScale,
                    static_cast<double>(b.X) / kCurvePathScale, static_cast<double>(b.Y) / kCurvePathScale));
            }
            if (CCompoundCurve* regionCurve =
                    m_pDoc->AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0)) {
                // Region index 0 is drawn with a red letter A, see LetterOf.
                regionCurve->m_bRegion = 1;
                regionCurve->m_iRegion = 0;
                regionCurve->m_bTemporary = 1;
            }
        }
        if (m_pView != nullptr) {
            // Stored in path units as Clipper returned it, while the region's lines above are
            // converted back to mm.
            m_pView->m_cutRegions.push_back(region);
        }
    }
    ClipperLib::Paths rest;
    clipper.Execute(ClipperLib::ctDifference, rest);
    // With both results empty there is nothing to store, and the previous area stays.
    if (m_pView != nullptr && (!rest.empty() || !overlap.empty())) {
        // A cut that takes all that was left leaves nothing, not the old area.
        m_pView->m_remainingArea = rest;
    }
    return 1;
}
