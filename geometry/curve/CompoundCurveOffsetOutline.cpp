// The curve's offset outline, the straight stretch for printing along the contour, and trimming
// another curve to the part between its crossings with this one.
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/math/Vector2D.h"
#include "geometry/polyline/AzClipper.h"
#include "geometry/polyline/DotChain.h"

namespace {

constexpr double kTurnRestartDegrees = 30.0;  // a larger turn ends a straight run
constexpr double kSkippedSegment = 1e-5;      // inset segments shorter than this are passed over
constexpr double kInsetCleaning = 100.0;      // 0.01 mm in path units
constexpr double kInsetMiterLimit = 2.0;
constexpr double kInsetArcTolerance = 0.25;

struct StretchPoint {
    double x = 0.0;
    double y = 0.0;
};

void ClearDots(std::vector<CDot*>& dots) {
    for (CDot* dot : dots) {
        delete dot;
    }
    dots.clear();
}

// The walk along the chain that gathers the first straight run of the length. A restart test
// is either on the size of the turn (the inset outline) or on its signed value (anything else).
class StretchWalk {
public:
    StretchWalk(std::vector<CDot*>& out, double length, bool absoluteTurns)
        : m_out(out), m_length(length), m_absolute(absoluteTurns) {}

    void Begin(const StretchPoint& first) { m_out.push_back(new CDot(first.x, first.y, 0.0)); }

    // One segment; true when the stretch is complete. On the closing segment of the inset
    // outline only a signed turn restarts the run; a restart there, too, begins the stretch
    // again at the segment's start, so the points always form one straight run.
    bool Step(const StretchPoint& a, const StretchPoint& b, bool closing) {
        const CVector2D d(b.x - a.x, b.y - a.y);
        const double l = d.GetLength();
        const double psi = d.GetAngle2X();
        const double change = psi - m_phi;
        const bool turned =
            (m_absolute && !closing) ? std::fabs(change) > kTurnRestartDegrees : change > kTurnRestartDegrees;
        if (!m_restart && turned) {
            m_s = 0.0;
            m_restart = true;
            ClearDots(m_out);
            m_out.push_back(new CDot(a.x, a.y, 0.0));
        }
        m_phi = psi;
        m_s += l;
        if (m_length < m_s) {
            const double along = m_length - (m_s - l);
            const double t = l > 0.0 ? along / l : 0.0;
            m_out.push_back(new CDot(a.x + t * d.m_dX, a.y + t * d.m_dY, 0.0));
            return true;
        }
        if (!m_restart) {
            m_out.push_back(new CDot(a.x, a.y, 0.0));
        }
        m_restart = false;
        return false;
    }

private:
    std::vector<CDot*>& m_out;
    double m_length;
    bool m_absolute;
    double m_s = 0.0;
    double m_phi = 0.0;
    bool m_restart = true;
};

void MakeOrientation(ClipperLib::Path& path, bool counterClockwise) {
    if (!path.empty() && ClipperLib::Orientation(path) != counterClockwise) {
        ClipperLib::ReversePath(path);
    }
}

}  // namespace

void CCompoundCurve::BuildOffsetOutline(double distance) {
    if (m_aVertices.GetSize() == 0) {
        return;
    }
    if (m_pRare) {
        DeleteDots(m_pRare->m_aDotsC);
    }
    auto polyline = std::make_unique<CPolyline>();
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        const CDot* dot = m_aVertices[i];
        polyline->AddVertexXYZ(dot->m_dX, dot->m_dY, dot->m_dZ);
    }
    if (m_bOuter != 0) {
        polyline->MakeCounterClockwise();
    } else {
        polyline->MakeClockwise();
    }
    // The outline of an outer contour lies inside it, that of a hole outside the hole. Clipper 6
    // turns a lone clockwise path round before it offsets (it takes it for an outer outline), so
    // the hole's side comes from the sign of the distance rather than from the orientation.
    std::vector<CPolyline*> input{polyline.get()};
    std::vector<CPolyline*> output;
    const double signedDistance = m_bOuter != 0 ? -distance : distance;
    AzClipper::Offset(input, output, signedDistance, ClipperLibX::jtSquare, 0.0, true);
    if (output.size() == 1 && output.front() != nullptr) {
        const CPolyline* result = output.front();
        CDotArray& outline = OffsetOutline();
        for (int i = 0; i < result->GetCount(); ++i) {
            outline.Add(new CDot(result->m_pts[i]->m_dX, result->m_pts[i]->m_dY, 0.0));
        }
    }
    for (CPolyline* result : output) {
        delete result;
    }
}

void CCompoundCurve::FindPrintStretch(std::vector<CDot*>& out, double length, double inset) {
    bool found = false;
    if (m_bClosed != 0 && m_bOuter != 0 && GetLength() >= length) {
        if (m_pathArea.empty()) {
            return;
        }
        // The print line runs inside the part and outside its holes.
        MakeOrientation(m_pathArea, true);
        ClipperLib::ClipperOffset offset(kInsetMiterLimit, kInsetArcTolerance);
        offset.AddPath(m_pathArea, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        for (CCompoundCurve* hole : m_aHoles) {
            if (hole != nullptr && !hole->m_pathArea.empty()) {
                MakeOrientation(hole->m_pathArea, false);
                offset.AddPath(hole->m_pathArea, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            }
        }
        ClipperLib::Paths result;
        offset.Execute(result, -std::fabs(inset) * kCurvePathScale);
        ClipperLib::CleanPolygons(result, kInsetCleaning);
        if (result.empty()) {
            return;
        }
        std::size_t chosen = 0;
        double best = 0.0;
        for (std::size_t i = 0; i < result.size(); ++i) {
            const double area = ClipperLib::Area(result[i]);
            if (area > best) {
                best = area;
                chosen = i;
            }
        }
        const ClipperLib::Path& path = result[chosen];
        if (path.size() <= 2) {
            return;
        }
        std::vector<StretchPoint> q;
        for (const ClipperLib::IntPoint& p : path) {
            q.push_back(
                {static_cast<double>(p.X) / kCurvePathScale, static_cast<double>(p.Y) / kCurvePathScale});
        }
        StretchWalk walk(out, length, true);
        walk.Begin(q.front());
        for (std::size_t k = 0; k + 1 < q.size() && !found; ++k) {
            if (std::hypot(q[k + 1].x - q[k].x, q[k + 1].y - q[k].y) < kSkippedSegment) {
                continue;
            }
            found = walk.Step(q[k], q[k + 1], false);
        }
        if (!found && std::hypot(q.front().x - q.back().x, q.front().y - q.back().y) >= kSkippedSegment) {
            found = walk.Step(q.back(), q.front(), true);
        }
    } else {
        const INT_PTR m = m_aVertices.GetSize();
        if (m == 0) {
            return;
        }
        auto at = [this](INT_PTR i) { return StretchPoint{m_aVertices[i]->m_dX, m_aVertices[i]->m_dY}; };
        StretchWalk walk(out, length, false);
        walk.Begin(at(0));
        for (INT_PTR k = 0; k + 1 < m && !found; ++k) {
            found = walk.Step(at(k), at(k + 1), false);
        }
    }
    if (!found) {
        ClearDots(out);
    }
}

void CCompoundCurve::TrimBetweenCrossings(CCompoundCurve* other) {
    if (other == nullptr || other == this) {
        return;
    }
    CDotArray& a = m_aVertices;
    CDotArray& b = other->m_aVertices;
    struct Crossing {
        double x, y, u;
        INT_PTR j;
    };
    std::vector<Crossing> crossings;
    for (INT_PTR i = 0; i + 1 < a.GetSize() && crossings.size() < 2; ++i) {
        const CDot* a0 = a[i];
        const CDot* a1 = a[i + 1];
        for (INT_PTR j = 0; j + 1 < b.GetSize() && crossings.size() < 2; ++j) {
            const CDot* b0 = b[j];
            const CDot* b1 = b[j + 1];
            if (!SegmentsCross(a0->m_dX, a0->m_dY, a1->m_dX, a1->m_dY, b0->m_dX, b0->m_dY, b1->m_dX,
                               b1->m_dY)) {
                continue;
            }
            const double rx = a1->m_dX - a0->m_dX;
            const double ry = a1->m_dY - a0->m_dY;
            const double sx = b1->m_dX - b0->m_dX;
            const double sy = b1->m_dY - b0->m_dY;
            const double denom = rx * sy - ry * sx;
            if (denom == 0.0) {
                continue;
            }
            const double qx = b0->m_dX - a0->m_dX;
            const double qy = b0->m_dY - a0->m_dY;
            const double t = (qx * sy - qy * sx) / denom;
            const double u = (qx * ry - qy * rx) / denom;
            if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) {
                crossings.push_back({a0->m_dX + t * rx, a0->m_dY + t * ry, u, j});
            }
        }
    }
    if (crossings.size() < 2) {
        return;
    }
    // The crossings in the order of the other curve, so its kept part keeps its direction (two
    // crossings on one segment as well).
    Crossing first = crossings[0];
    Crossing second = crossings[1];
    if (second.j < first.j || (second.j == first.j && second.u < first.u)) {
        std::swap(first, second);
    }
    other->m_bReady = 0;
    for (INT_PTR g = b.GetSize() - 1; g > second.j; --g) {
        delete b[g];
        b.RemoveAt(g);
    }
    for (INT_PTR g = first.j; g >= 0; --g) {
        delete b[g];
        b.RemoveAt(g);
    }
    b.InsertAt(0, new CDot(first.x, first.y, 0.0));
    b.Add(new CDot(second.x, second.y, 0.0));
    other->ChainChanged();
    other->UpdateDirectionMarks();
    other->GetBoundingRect(true);
    other->m_bReady = 1;
}
