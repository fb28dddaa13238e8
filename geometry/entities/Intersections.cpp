// Intersections that need more than one kind of curve entity: the line with arcs and
// ellipses, the arc with arcs and ellipses, and the entity-interface intersection near an end.
// Only x and y take part.
//
// A computed crossing lands on a circle only to rounding, so candidates are tested against
// an arc with CArc::IsIntersectionOn (radius within 1e-9 x max(1, R)) rather than with the
// arc's exact IsPointOn.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "geometry/entities/Arc.h"
#include "geometry/entities/Ellipse.h"
#include "geometry/entities/Line.h"

namespace {

constexpr double kTiny = 1e-20;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double RadiusTolerance(double radius) {
    return 1e-9 * std::max(1.0, radius);
}

// Writes the intersection of an entity-interface call into x and y.
int WriteXY(int found, const CDot& point, double* x, double* y) {
    if (found == 0) {
        return 0;
    }
    *x = point.m_dX;
    *y = point.m_dY;
    return 1;
}

// The window and refinement search along the samples of an ellipse for a crossing with
// another curve near the reference point. crossChord intersects the chord between two samples
// with the other curve and reports 1 when the crossing lies on the chord; out receives it.
int RefineAlongEllipse(const CEllipse& sampled, CDot* reference, CDot* out,
                       const std::function<int(CLine& chord)>& crossChord) {
    if (reference == nullptr || out == nullptr) {
        return 0;
    }
    const double half = g_dPickTolerance;
    const double rx = reference->m_dX;
    const double ry = reference->m_dY;
    auto inWindow = [&](double x, double y) {
        return std::fabs(x - rx) <= half && std::fabs(y - ry) <= half;
    };

    CArray<double, double> xs;
    CArray<double, double> ys;
    sampled.SampleXY(5.0 * std::numbers::pi / 180.0, sampled.m_dStartAngle, sampled.m_dEndAngle, xs, ys);
    // Each refinement narrows the bracket tenfold; the bound only guards against non-finite input.
    for (int round = 0; round < 64; ++round) {
        bool bracketed = false;
        double startAngle = 0.0;
        double endAngle = 0.0;
        for (INT_PTR i = 0; i + 1 < xs.GetSize(); ++i) {
            const double x1 = xs[i], y1 = ys[i], x2 = xs[i + 1], y2 = ys[i + 1];
            if (!inWindow(x1, y1) && !inWindow(x2, y2)) {
                continue;
            }
            CLine chord(x1, y1, x2, y2);
            if (crossChord(chord) == 0) {
                continue;
            }
            bracketed = true;
            startAngle = sampled.m_pCenter->GetAngle(x1, y1, 1) - sampled.m_dRotation;
            endAngle = sampled.m_pCenter->GetAngle(x2, y2, 1) - sampled.m_dRotation;
            if (std::hypot(x2 - x1, y2 - y1) < 0.002) {
                return 1;
            }
            break;
        }
        if (!bracketed) {
            return 0;
        }
        if (startAngle > endAngle) {
            endAngle += kTwoPi;
        }
        sampled.SampleXY((endAngle - startAngle) / 10.0, startAngle, endAngle, xs, ys);
    }
    return 0;
}

// Runs the call that fits the other entity's type code: 1 line, 2 arc, 3 ellipse; 0 for a
// null entity or any other code.
template <class OnLine, class OnArc, class OnEllipse>
int DispatchOnType(CEntity* other, OnLine onLine, OnArc onArc, OnEllipse onEllipse) {
    if (other == nullptr) {
        return 0;
    }
    switch (other->GetType()) {
        case 1:
            if (auto* line = dynamic_cast<CLine*>(other)) {
                return onLine(line);
            }
            return 0;
        case 2:
            if (auto* arc = dynamic_cast<CArc*>(other)) {
                return onArc(arc);
            }
            return 0;
        case 3:
            if (auto* ellipse = dynamic_cast<CEllipse*>(other)) {
                return onEllipse(ellipse);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

int CLine::IntersectEntity(CDot* reference, CDot* out, CEntity* other) {
    return DispatchOnType(
        other, [&](CLine* line) { return IntersectLine(reference, out, line); },
        [&](CArc* arc) { return IntersectArc(reference, out, arc); },
        [&](CEllipse* ellipse) { return IntersectEllipse(reference, out, ellipse); });
}

namespace {

// The crossings of a line with an arc's circle that lie on both (steps shared by
// CLine::IntersectArc and CLine::IntersectArcAll). count 0: none; 1: first only (the tangent
// point or the single one); 2: first and second.
struct LineArcCrossings {
    int count = 0;
    bool tangent = false;
    CDot first;
    CDot second;
};

LineArcCrossings CrossLineWithArc(CLine& line, CArc* arc) {
    LineArcCrossings result;
    if (arc == nullptr) {
        return result;
    }
    const CDot* centre = arc->m_pCenter;
    const double r = arc->m_dRadius;
    CDot* start = line.m_pStartDot;
    CDot* end = line.m_pEndDot;
    // A segment wholly inside the circle cannot meet it.
    if (start->DistanceTo(centre) < r && end->DistanceTo(centre) < r) {
        return result;
    }
    double fx = 0.0;
    double fy = 0.0;
    const double q = line.GetPerpendicularFoot(centre->m_dX, centre->m_dY, &fx, &fy, 1);
    if (q > r + RadiusTolerance(r)) {
        return result;
    }
    if (q >= r - kTiny) {
        // Tangent (a distance just above the radius by rounding counts as touching).
        if (arc->IsIntersectionOn(fx, fy) != 0) {
            result.first.SetXYZ(fx, fy, 0.0);
            result.count = 1;
            result.tangent = true;
        }
        return result;
    }
    const double dx = end->m_dX - start->m_dX;
    const double dy = end->m_dY - start->m_dY;
    const double length = std::hypot(dx, dy);
    if (length < kTiny) {
        return result;
    }
    const double w = std::sqrt(r * r - q * q);
    const CDot p1(fx + w * dx / length, fy + w * dy / length, 0.0);
    const CDot p2(fx - w * dx / length, fy - w * dy / length, 0.0);
    const bool p1On = line.IsPointOn(p1.m_dX, p1.m_dY) != 0 && arc->IsIntersectionOn(p1.m_dX, p1.m_dY) != 0;
    const bool p2On = line.IsPointOn(p2.m_dX, p2.m_dY) != 0 && arc->IsIntersectionOn(p2.m_dX, p2.m_dY) != 0;
    if (p1On && p2On) {
        result.first.CopyFrom(&p1);
        result.second.CopyFrom(&p2);
        result.count = 2;
    } else if (p1On || p2On) {
        result.first.CopyFrom(p1On ? &p1 : &p2);
        result.count = 1;
    }
    return result;
}

}  // namespace

int CLine::IntersectArc(CDot*, CDot* out, CArc* arc) {
    const LineArcCrossings crossings = CrossLineWithArc(*this, arc);
    if (crossings.count == 0) {
        return 0;
    }
    const CDot* chosen = &crossings.first;
    if (crossings.count == 2 &&
        m_pStartDot->DistanceTo(&crossings.first) >= m_pStartDot->DistanceTo(&crossings.second)) {
        chosen = &crossings.second;
    }
    out->SetXYZ(chosen->m_dX, chosen->m_dY, 0.0);
    return 1;
}

int CLine::IntersectArcAll(CDot* out1, CDot* out2, CArc* arc, int* count) {
    *count = 0;
    const LineArcCrossings crossings = CrossLineWithArc(*this, arc);
    if (crossings.count == 0) {
        return 0;
    }
    out1->SetXYZ(crossings.first.m_dX, crossings.first.m_dY, 0.0);
    if (!crossings.tangent) {
        const CDot& second = crossings.count == 2 ? crossings.second : crossings.first;
        out2->SetXYZ(second.m_dX, second.m_dY, 0.0);
    }
    *count = crossings.count;
    return 1;
}

int CLine::IntersectEllipse(CDot* reference, CDot* out, CEllipse* ellipse) {
    if (ellipse == nullptr) {
        return 0;
    }
    const double a = ellipse->m_dMajorRadius;
    const double b = ellipse->m_dMinorRadius;
    if (a < kTiny || b < kTiny) {
        return 0;
    }
    const double cx = ellipse->m_pCenter->m_dX;
    const double cy = ellipse->m_pCenter->m_dY;
    const double phi = ellipse->m_dRotation;
    // The line in the ellipse's own frame, where the ellipse is x^2/a^2 + y^2/b^2 = 1.
    CLine local(this);
    local.Move(-cx, -cy, 0.0);
    local.RotateAbout(0.0, 0.0, -phi);
    const double x1 = local.m_pStartDot->m_dX, y1 = local.m_pStartDot->m_dY;
    const double x2 = local.m_pEndDot->m_dX, y2 = local.m_pEndDot->m_dY;

    CDot points[2];
    int count = 0;
    if (std::fabs(x1 - x2) < kTiny) {
        if (std::fabs(x1) - a > kTiny) {
            return 0;
        }
        if (std::fabs(x1 - a) < kTiny) {
            points[count++].SetXYZ(x1, 0.0, 0.0);
        } else {
            const double y = b * std::sqrt(std::max(0.0, 1.0 - x1 * x1 / (a * a)));
            points[count++].SetXYZ(x1, y, 0.0);
            points[count++].SetXYZ(x1, -y, 0.0);
        }
    } else {
        const double k = (y1 - y2) / (x1 - x2);
        const double b2 = b * b;
        const double a2 = a * a;
        const double d =
            2.0 * b2 * k * x1 * y1 - b2 * y1 * y1 + b2 * b2 - b2 * k * k * x1 * x1 + a2 * k * k * b2;
        const double denominator = b2 + a2 * k * k;
        if (std::fabs(d) < kTiny) {
            const double x = a2 * k * (k * x1 - y1) / denominator;
            points[count++].SetXYZ(x, k * (x - x1) + y1, 0.0);
        } else if (d < -kTiny) {
            return 0;
        } else {
            for (const double sign : {1.0, -1.0}) {
                const double x = (a2 * k * (k * x1 - y1) + sign * a * std::sqrt(d)) / denominator;
                points[count++].SetXYZ(x, k * (x - x1) + y1, 0.0);
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        points[i].RotateAbout(0.0, 0.0, phi);
        points[i].Move(cx, cy, 0.0);
    }
    const CDot* chosen = &points[0];
    if (count == 2) {
        const CDot* target = reference != nullptr ? reference : m_pStartDot;
        chosen = points[0].DistanceTo(target) < points[1].DistanceTo(target) ? &points[0] : &points[1];
    }
    out->SetXYZ(chosen->m_dX, chosen->m_dY, 0.0);
    return IsPointOn(chosen->m_dX, chosen->m_dY);
}

int CLine::Intersect(CEntity* other, int whichEnd, double* x, double* y) {
    if (other == nullptr) {
        return 0;
    }
    CDot crossing;
    return WriteXY(IntersectEntity(whichEnd != 0 ? m_pEndDot : m_pStartDot, &crossing, other), crossing, x,
                   y);
}

int CArc::IntersectEntity(CDot* reference, CDot* out, CEntity* other) {
    return DispatchOnType(
        other, [&](CLine* line) { return line->IntersectArc(reference, out, this); },
        [&](CArc* arc) { return IntersectArc(reference, out, arc); },
        [&](CEllipse* ellipse) { return IntersectEllipse(reference, out, ellipse); });
}

int CArc::IntersectArc(CDot* reference, CDot* out, CArc* other) {
    if (other == nullptr || other == this) {
        return 0;
    }
    const CDot* c1 = m_pCenter;
    const CDot* c2 = other->m_pCenter;
    const double d = c1->DistanceTo(c2);
    const double r1 = m_dRadius;
    const double r2 = other->m_dRadius;
    const double tolerance = RadiusTolerance(std::max(r1, r2));
    if (d >= r1 + r2 + tolerance || d <= std::fabs(r1 - r2) - tolerance || d < kTiny) {
        return 0;
    }
    const double ux = c2->m_dX - c1->m_dX;
    const double uy = c2->m_dY - c1->m_dY;
    if (std::fabs(d - (r1 + r2)) <= kTiny || d > r1 + r2) {
        // Touching from outside (a distance just above the sum by rounding included).
        const double x = c1->m_dX + r1 * ux / (r1 + r2);
        const double y = c1->m_dY + r1 * uy / (r1 + r2);
        if (IsIntersectionOn(x, y) == 0 || other->IsIntersectionOn(x, y) == 0) {
            return 0;
        }
        out->SetXYZ(x, y, 0.0);
        return 1;
    }
    const double along = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
    // Circles touching from inside give 0 in exact arithmetic; rounding may make it negative.
    const double h = std::sqrt(std::max(0.0, r1 * r1 - along * along));
    const double px = c1->m_dX + along * ux / d;
    const double py = c1->m_dY + along * uy / d;
    const CDot first(px - h * uy / d, py + h * ux / d, 0.0);
    const CDot second(px + h * uy / d, py - h * ux / d, 0.0);
    const bool firstOn =
        IsIntersectionOn(first.m_dX, first.m_dY) != 0 && other->IsIntersectionOn(first.m_dX, first.m_dY) != 0;
    const bool distinct =
        std::fabs(first.m_dX - second.m_dX) > kTiny || std::fabs(first.m_dY - second.m_dY) > kTiny;
    const bool secondOn = distinct && IsIntersectionOn(second.m_dX, second.m_dY) != 0 &&
                          other->IsIntersectionOn(second.m_dX, second.m_dY) != 0;
    // Of two the one nearer to the reference point, the second on a tie.
    const CDot* target = reference != nullptr ? reference : GetStartDot();
    const CDot* chosen = ChooseCandidate(
        &first, firstOn, &second, secondOn,
        [&](const CDot* a, const CDot* b) { return a->DistanceTo(target) < b->DistanceTo(target) ? a : b; });
    if (chosen == nullptr) {
        return 0;
    }
    out->SetXYZ(chosen->m_dX, chosen->m_dY, 0.0);
    return 1;
}

int CArc::IntersectEllipse(CDot* reference, CDot* out, CEllipse* ellipse) {
    if (ellipse == nullptr) {
        return 0;
    }
    return RefineAlongEllipse(*ellipse, reference, out, [&](CLine& chord) {
        return (chord.IntersectArc(reference, out, this) != 0 && chord.IsPointOn(out->m_dX, out->m_dY) != 0)
                   ? 1
                   : 0;
    });
}

int CArc::Intersect(CEntity* other, int whichEnd, double* x, double* y) {
    if (other == nullptr) {
        return 0;
    }
    CDot crossing;
    return WriteXY(IntersectEntity(whichEnd != 0 ? GetEndDot() : GetStartDot(), &crossing, other), crossing,
                   x, y);
}

int CEllipse::IntersectEntity(CDot* reference, CDot* out, CEntity* other) {
    return DispatchOnType(
        other, [&](CLine* line) { return line->IntersectEllipse(reference, out, this); },
        [&](CArc* arc) { return arc->IntersectEllipse(reference, out, this); },
        [&](CEllipse* ellipse) { return IntersectEllipse(reference, out, ellipse); });
}

int CEllipse::IntersectEllipse(CDot* reference, CDot* out, CEllipse* other) {
    if (other == nullptr) {
        return 0;
    }
    return RefineAlongEllipse(*other, reference, out, [&](CLine& chord) {
        return (chord.IntersectEllipse(reference, out, this) != 0 &&
                chord.IsPointOn(out->m_dX, out->m_dY) != 0)
                   ? 1
                   : 0;
    });
}
