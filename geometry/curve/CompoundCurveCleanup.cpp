// The compound curve's toolbox for cleaning point lists: simplification, removal of
// near-duplicate and backtracking points, collapse of short segments and kinks at corners,
// spline smoothing and resampling at a fixed spacing.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

// From the dot at `from` on, no two neighbouring dots at one place and no three neighbouring dots
// on one line: the backtrack removal then keeps every dot in its place.
bool WithoutRuns(const CDotArray& list, INT_PTR from) {
    const INT_PTR n = list.GetSize();
    // Every dot of every chain passes here: the indices stay inside the list by the loop's bounds.
    CObject* const* data = list.GetData();
    auto dot = [data](INT_PTR i) { return static_cast<const CDot*>(data[i]); };
    for (INT_PTR i = from; i + 1 < n; ++i) {
        if (SameXY(dot(i), dot(i + 1)) || (i + 2 < n && dot(i)->GetTurn(dot(i + 1), dot(i + 2)) == -1)) {
            return false;
        }
    }
    return true;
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

// A run of dots on one line covers the stretch between its two outermost dots, whatever way it
// zig-zags along it. The run is replaced by the shortest way over that stretch from its first dot
// to its last: the dots on the way go, and so do the turns whose legs lie on others; the turns
// that the way needs stay, so a backtrack that leaves the line elsewhere keeps its tip (without it
// the chain would run a cut straight from the tip to the next dot, one the drawing does not
// have). At the end of an open chain the way may end at either outermost dot.
//
// Kept dots are the list's own, reset as a copy of themselves would be; dropped ones are freed.
bool CCompoundCurve::RemoveBacktracks(CDotArray& list) {
    const INT_PTR n = list.GetSize();
    if (n < 2) {
        return true;
    }
    const CDot lastBefore = *list[n - 1];
    const bool closed = SameXY(&lastBefore, list[0]);
    // Most chains (an arc's chords, a polygon's corners) have neither: every dot stays where it is,
    // and the way below would only copy them into lists of its own and back.
    if (WithoutRuns(list, 0)) {
        for (INT_PTR i = 0; i < n; ++i) {
            list[i]->ResetToCopy();
        }
        if (closed) {
            list[n - 1]->m_dX = list[0]->m_dX;
            list[n - 1]->m_dY = list[0]->m_dY;
            // The moved end may have made a run with the dots before it.
            return WithoutRuns(list, std::max<INT_PTR>(0, n - 3));
        }
        return true;
    }
    std::vector<CDot*> dots;
    dots.reserve(static_cast<size_t>(n));
    dots.push_back(list[0]);
    for (INT_PTR i = 1; i < n; ++i) {
        if (SameXY(list[i], dots.back())) {
            delete list[i];
        } else {
            dots.push_back(list[i]);
        }
    }
    const size_t m = dots.size();
    std::vector<char> used(m, 0);
    std::vector<CDot*> out;
    out.reserve(m);
    size_t last = 0;
    // A dot once; a way that passes a dot twice gets a copy the second time.
    auto emit = [&](size_t index) {
        if (!out.empty() && (index == last || SameXY(dots[index], out.back()))) {
            return;
        }
        if (used[index] != 0) {
            out.push_back(new CDot(*dots[index]));
        } else {
            used[index] = 1;
            out.push_back(dots[index]);
        }
        last = index;
    };
    emit(0);
    size_t a = 0;
    while (a + 1 < m) {
        // The run a..b: every dot on the line of its first leg.
        size_t b = a + 1;
        while (b + 1 < m && dots[a]->GetTurn(dots[a + 1], dots[b + 1]) == -1) {
            ++b;
        }
        if (b == a + 1) {
            emit(b);
            a = b;
            continue;
        }
        const double dx = dots[a + 1]->m_dX - dots[a]->m_dX;
        const double dy = dots[a + 1]->m_dY - dots[a]->m_dY;
        auto along = [&](size_t k) {
            return (dots[k]->m_dX - dots[a]->m_dX) * dx + (dots[k]->m_dY - dots[a]->m_dY) * dy;
        };
        size_t low = a;
        size_t high = a;
        for (size_t k = a + 1; k <= b; ++k) {
            if (along(k) < along(low)) {
                low = k;
            }
            if (along(k) > along(high)) {
                high = k;
            }
        }
        const double start = along(a);
        const double end = along(b);
        if (b + 1 == m && !closed) {
            // The chain ends here: to the nearer outermost dot, then to the other.
            const bool lowFirst = start - along(low) <= along(high) - start;
            emit(lowFirst ? low : high);
            emit(lowFirst ? high : low);
        } else {
            const double viaLow = (start - along(low)) + (along(high) - along(low)) + (along(high) - end);
            const double viaHigh = (along(high) - start) + (along(high) - along(low)) + (end - along(low));
            const bool lowFirst = viaLow <= viaHigh;
            emit(lowFirst ? low : high);
            emit(lowFirst ? high : low);
            emit(b);
        }
        a = b;
    }
    for (size_t k = 0; k < m; ++k) {
        if (used[k] == 0) {
            delete dots[k];
        }
    }
    for (CDot* dot : out) {
        dot->ResetToCopy();
    }
    if (out.size() >= 2 && closed) {
        out.back()->m_dX = out.front()->m_dX;
        out.back()->m_dY = out.front()->m_dY;
    }
    list.RemoveAll();
    for (CDot* dot : out) {
        list.Add(dot);
    }
    return false;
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
