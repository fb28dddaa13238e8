#include "geometry/entities/LWPolyLine.h"

#include <GL/gl.h>

#include <cmath>

#include "geometry/entities/Arc.h"
#include "geometry/entities/Line.h"

IMPLEMENT_SERIAL(CLWPolyLine, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kStraightBulge = 1e-20;
// Bulged segments are sampled as arcs at this step (mm).
constexpr double kBulgeArcStep = 1.0;

// Adds the start point of a straight segment: a point that continues the line through the last
// two points replaces the last one, and a repeated first point is dropped.
void AddStraightPoint(CDotArray& points, CDot* c) {
    const INT_PTR count = points.GetSize();
    if (count == 1 && CDot::IsEqual(points[0], c)) {
        delete c;
        return;
    }
    if (count >= 2 && !CDot::IsEqual(points[count - 1], c)) {
        const CLine last(points[count - 2], points[count - 1]);
        if (last.IsCollinear(c->m_dX, c->m_dY)) {
            delete points[count - 1];
            points.RemoveAt(count - 1);
        }
    }
    points.Add(c);
}

// Appends the points of the segment from `from` to `to`: its start point when straight, the
// whole arc when bulged.
void AddSegment(CDotArray& points, CDot* from, CDot* to) {
    auto addStraight = [&] {
        CDot* c = new CDot(*from);
        c->SetBulge(from->GetBulge());
        AddStraightPoint(points, c);
    };
    const double b = std::fabs(from->GetBulge());
    if (b < kStraightBulge) {
        addStraight();
        return;
    }
    CDot p(*from);
    CDot q(*to);
    const double d = p.DistanceTo(&q);
    const double radius = d * b / 4.0 + d / (4.0 * b);
    CArc arc;
    // A bulged segment of no length (a closing vertex that repeats the first) has no arc; it
    // keeps its point as a straight one would, so a closed polyline still ends where it starts.
    if (arc.SetByEndsRadiusDir(&p, &q, radius, from->GetBulge() < 0.0 ? 1 : 0) == 0) {
        addStraight();
        return;
    }
    CDotArray run;
    arc.Discretize(kBulgeArcStep, &run);
    for (INT_PTR i = 0; i < run.GetSize(); ++i) {
        points.Add(run[i]);
    }
    run.RemoveAll();
}

}  // namespace

CLWPolyLine::CLWPolyLine() {
    m_nType = 4;
    m_nOrientation = 1;
}

CLWPolyLine::~CLWPolyLine() {
    for (CDot* vertex : m_Vertices) {
        delete vertex;
    }
    m_Vertices.clear();
    m_Values.RemoveAll();
    m_Arcs.RemoveAll();
    m_Dots.RemoveAll();
}

void CLWPolyLine::ExpandBulges() {
    std::vector<CDot*>& v = m_Vertices;
    std::erase(v, nullptr);
    if (v.empty()) {
        return;
    }
    for (std::size_t i = v.size() - 1; i >= 1; --i) {
        if (CDot::IsEqual(v[i], v[i - 1])) {
            delete v[i];
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The dot's copy leaves the bulge behind, so the closing vertex is straight.
    if (m_bClosed == 1 && !CDot::IsEqual(v.front(), v.back())) {
        v.push_back(new CDot(*v.front()));
    }
    m_bClosed = CDot::IsEqual(v.front(), v.back()) ? 1 : 0;
    if (v.size() < 2) {
        return;
    }

    std::vector<CDot*> work;
    work.swap(v);
    CDotArray points;
    const std::size_t n = work.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        AddSegment(points, work[i], work[i + 1]);
    }
    if (m_bClosed == 1) {
        AddSegment(points, work[n - 1], work[0]);
    } else if (points.IsEmpty() || !CDot::IsEqual(points[points.GetSize() - 1], work[n - 1])) {
        points.Add(new CDot(*work[n - 1]));
    }
    for (CDot* dot : work) {
        delete dot;
    }

    // Without consecutive duplicates.
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        if (i + 1 == points.GetSize() || !CDot::IsEqual(points[i], points[i + 1])) {
            v.push_back(new CDot(*points[i]));
        }
    }
    DeleteDots(points);

    delete m_pStartDot;
    delete m_pEndDot;
    m_pStartDot = new CDot(*v.front());
    m_pEndDot = new CDot(*v.back());
    m_bClosed = CDot::IsEqual(m_pStartDot, m_pEndDot) ? 1 : 0;
}

void CLWPolyLine::Serialize(CArchive&) {}

CDot* CLWPolyLine::GetStartDot() {
    return m_pStartDot;
}

CDot* CLWPolyLine::GetEndDot() {
    return m_pEndDot;
}

void CLWPolyLine::BuildPointArray() {
    DeleteDots(m_Points);
}

void CLWPolyLine::Draw(int renderMode) {
    if (m_bHidden != 0) {
        return;
    }
    CEntity::Draw(renderMode);
    DrawPointStrip(renderMode);
}

void CLWPolyLine::Move(double dx, double dy, double dz) {
    for (INT_PTR i = 0; i < m_Dots.GetSize(); ++i) {
        m_Dots[i]->Move(dx, dy, 0.0);
    }
    for (INT_PTR i = 0; i < m_Arcs.GetSize(); ++i) {
        m_Arcs[i]->Move(dx, dy, 0.0);
    }
    MoveBoxAndPoints(dx, dy, dz);
}

void CLWPolyLine::Scale(CDot*, double) {
    BuildPointArray();
}
