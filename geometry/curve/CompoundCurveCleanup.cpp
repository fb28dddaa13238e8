// The compound curve's toolbox for cleaning point lists: simplification, removal of
// near-duplicate and backtracking points, collapse of short segments and kinks at corners,
// spline smoothing and resampling at a fixed spacing.
#include <cmath>
#include <numbers>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "geometry/polyline/DotChain.h"
#include "geometry/settings/CurveSettings.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Points within this distance in x and in y count as one.
constexpr double kSamePoint = 0.001;

bool SameXY(const CDot* a, const CDot* b) {
    return std::fabs(a->m_dX - b->m_dX) <= kSamePoint && std::fabs(a->m_dY - b->m_dY) <= kSamePoint;
}

double Planar(const CDot* a, const CDot* b) {
    return std::hypot(a->m_dX - b->m_dX, a->m_dY - b->m_dY);
}

// The crossing of the lines a-b and c-d; false when they are parallel or the same line.
bool CrossingOfLines(const CDot* a, const CDot* b, const CDot* c, const CDot* d, double& x, double& y) {
    CPoint3D crossing;
    const int result =
        LineIntersection(&crossing, CPoint3D(a->m_dX, a->m_dY, 0.0), CPoint3D(b->m_dX, b->m_dY, 0.0),
                         CPoint3D(c->m_dX, c->m_dY, 0.0), CPoint3D(d->m_dX, d->m_dY, 0.0));
    if (result != 2) {
        return false;
    }
    x = crossing.m_dX;
    y = crossing.m_dY;
    return true;
}

// The directions of a-b and c-d agree: the cross product of the unit directions is below 1e-5.
bool Parallel(const CDot* a, const CDot* b, const CDot* c, const CDot* d) {
    const double l1 = Planar(a, b);
    const double l2 = Planar(c, d);
    if (l1 <= 0.0 || l2 <= 0.0) {
        return true;
    }
    const double cross =
        ((b->m_dX - a->m_dX) * (d->m_dY - c->m_dY) - (b->m_dY - a->m_dY) * (d->m_dX - c->m_dX)) / (l1 * l2);
    return std::fabs(cross) < 1e-5;
}

void ReplaceDots(CDotArray& list, CDotArray& replacement) {
    DeleteDots(list);
    list.Append(replacement);
    replacement.RemoveAll();
}

}  // namespace

bool CCompoundCurve::SimplifyDots(CDotArray& list, int method, int n, double tolerance, double tolerance2) {
    return ::SimplifyDots(list, method, n, tolerance, tolerance2);
}

// Works in place: a kept dot moves down to its slot in the result, reset as a copy of itself
// would be, and a dropped one is freed. The decisions read the last kept dot and dots at or after
// the current one, none of which an earlier step moved or freed.
void CCompoundCurve::RemoveBacktracks(CDotArray& list) {
    const INT_PTR n = list.GetSize();
    if (n < 2) {
        return;
    }
    CObject** slots = list.GetData();
    auto dots = [slots](INT_PTR i) { return static_cast<CDot*>(slots[i]); };
    const CDot lastBefore = *dots(n - 1);
    INT_PTR count = 0;
    auto keep = [&](CDot* dot) {
        dot->ResetToCopy();
        slots[count++] = dot;
    };
    keep(dots(0));
    const CDot* kept = dots(0);
    for (INT_PTR i = 1; i < n; ++i) {
        CDot* c = dots(i);
        if (SameXY(c, kept)) {
            delete c;
            continue;
        }
        if (i + 1 < n) {
            CDot* d = dots(i + 1);
            if (kept->GetTurn(c, d) == -1) {
                if (Planar(kept, d) > Planar(kept, c)) {
                    delete c;
                    continue;  // c lies on the way from the kept point to d
                }
                // d lies back on the way to c.
                keep(c);
                kept = c;
                delete d;
                ++i;
                continue;
            }
        }
        keep(c);
        kept = c;
    }
    if (count >= 2 && SameXY(&lastBefore, dots(0))) {
        dots(count - 1)->m_dX = dots(0)->m_dX;
        dots(count - 1)->m_dY = dots(0)->m_dY;
    }
    list.SetSize(count);
}

int CCompoundCurve::CollapseShortSegments(CDotArray& list) {
    const CurveSettings settings = ReadCurveSettings();
    return CollapseShortSegmentsWith(list, settings.m_dSmallDis, settings.m_dLargeAngle);
}

int CCompoundCurve::CollapseOwnShortSegments(double length) {
    return CollapseShortSegmentsWith(m_aVertices, length, ReadCurveSettings().m_dLargeAngle);
}

// A segment b-c shorter than the length between two turns of which one reaches the large angle
// is collapsed into one point: the meeting point of the neighbouring segments a-b and c-d, or
// the middle of b-c where the turns nearly cancel or add up to a turn-back.
int CCompoundCurve::CollapseShortSegmentsWith(CDotArray& list, double length, double largeAngleDegrees) {
    if (list.GetSize() < 2) {
        return 0;
    }
    const double largeAngle = largeAngleDegrees * kDegree;
    const bool closed = m_bClosed != 0;
    INT_PTR k = 0;
    while (k < list.GetSize() - 2) {
        const INT_PTR n = list.GetSize();
        if (k == 0 && !closed) {
            ++k;
            continue;
        }
        const INT_PTR previous = k > 0 ? k - 1 : n - 2;
        const CDot* a = list[previous];
        CDot* b = list[k];
        CDot* c = list[k + 1];
        const CDot* d = list[k + 2];
        if (!(Planar(b, c) < length)) {
            ++k;
            continue;
        }
        const double t1 = TurnAngle(a, b, c);
        const double t2 = TurnAngle(b, c, d);
        if (std::fabs(t1) < largeAngle && std::fabs(t2) < largeAngle) {
            ++k;
            continue;
        }
        bool middle = false;
        if (t1 * t2 > 0.0) {
            const double sum = std::fabs(t1 + t2);
            middle = sum > 160.0 * kDegree && sum < 200.0 * kDegree;
        } else {
            middle = std::fabs(std::fabs(t1) - std::fabs(t2)) < 30.0 * kDegree;
        }
        double qx = (b->m_dX + c->m_dX) / 2.0;
        double qy = (b->m_dY + c->m_dY) / 2.0;
        if (!middle) {
            double x = 0.0;
            double y = 0.0;
            if (CrossingOfLines(a, b, c, d, x, y)) {
                qx = x;
                qy = y;
            }
        }
        b->SetXYZ(qx, qy, 0.0);
        delete c;
        list.RemoveAt(k + 1);
    }
    const INT_PTR n = list.GetSize();
    if (closed && n > 2 && !SameXY(list[n - 1], list[0])) {
        list[n - 1]->m_dX = list[0]->m_dX;
        list[n - 1]->m_dY = list[0]->m_dY;
    }
    return 1;
}

int CCompoundCurve::CollapseShortKinks(CDotArray& list) {
    const INT_PTR n = list.GetSize();
    if (n < 2) {
        return 0;
    }
    CDotArray output;
    output.Add(new CDot(*list[0]));
    INT_PTR i = 1;
    while (i < n - 2) {
        const CDot* a = list[i - 1];
        CDot* b = list[i];
        const CDot* c = list[i + 1];
        const CDot* d = list[i + 2];
        const double l1 = Planar(a, b);
        const double l2 = Planar(b, c);
        const double l3 = Planar(c, d);
        if (l2 < 0.001) {
            ++i;  // b and c are one point: b goes
            continue;
        }
        if (l2 < 1.0 && l1 / l2 > 5.0 && l3 / l2 > 5.0) {
            double x = (b->m_dX + c->m_dX) / 2.0;
            double y = (b->m_dY + c->m_dY) / 2.0;
            if (!Parallel(a, b, c, d)) {
                CrossingOfLines(a, b, c, d, x, y);
            }
            b->SetXYZ(x, y, 0.0);
            output.Add(new CDot(*b));
            i += 2;
            continue;
        }
        output.Add(new CDot(*b));
        ++i;
    }
    if (n > 2) {
        output.Add(new CDot(*list[n - 2]));
    }
    // The last point always stays (a two-point list keeps both).
    output.Add(new CDot(*list[n - 1]));
    ReplaceDots(list, output);
    return 1;
}

int CCompoundCurve::SmoothBySpline(double) {
    CKrvCtrlCurve spline;
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        spline.m_vecPicked.emplace_back(m_aVertices[i]->m_dX, m_aVertices[i]->m_dY, 0.0);
    }
    spline.ComputeControlPoints(10);
    // A chain the control curve cannot take (too few or too many points) keeps its vertices.
    if (spline.m_vecCurve.empty()) {
        return 1;
    }
    DeleteDots(m_aVertices);
    for (const CPoint3D& point : spline.m_vecCurve) {
        m_aVertices.Add(new CDot(point.m_dX, point.m_dY, 0.0));
    }
    return 1;
}

std::vector<CDot*>& CCompoundCurve::ResampleDots(std::vector<CDot*>& out, const CDotArray& list,
                                                 double spacing) {
    const INT_PTR n = list.GetSize();
    if (n == 0) {
        return out;
    }
    if (!(spacing > 0.0)) {
        // No spacing to walk by: the points come back as they are.
        for (INT_PTR i = 0; i < n; ++i) {
            out.push_back(new CDot(*list[i]));
        }
        return out;
    }
    out.push_back(new CDot(*list[0]));
    double walked = 0.0;
    for (INT_PTR i = 1; i < n; ++i) {
        const CDot* a = list[i - 1];
        const CDot* b = list[i];
        const double segment = Planar(a, b);
        walked += segment;
        while (walked > spacing) {
            const double at = spacing - (walked - segment);
            const double t = at / segment;
            out.push_back(
                new CDot(a->m_dX + t * (b->m_dX - a->m_dX), a->m_dY + t * (b->m_dY - a->m_dY), 0.0));
            walked = -at + segment;
        }
        if (walked == spacing) {
            out.push_back(new CDot(*b));
            walked = 0.0;
        }
    }
    return out;
}
