/*
 * Simplifies, offsets and measures chains of dots in the plane. Simplification copies the
 * coordinates into a polyline, works there and refills the list with new dots. The offset shifts
 * each end along the normal of its edge and puts each corner where the shifted edges cross. The
 * remaining functions are independent geometric helpers that keep no state between calls.
 */
#include "geometry/polyline/DotChain.h"

#include <algorithm>
#include <cmath>

#include "geometry/polyline/Polyline.h"

namespace {

// Whether the method's parameters leave anything to simplify.
bool SimplificationApplies(int method, int n, double tolerance, double tolerance2) {
    // Each case asks only for the parameters its method uses; an unknown method number is refused,
    // which leaves the points unsimplified.
    switch (method) {
        case 0:
        case 7:
            return n >= 2;
        case 2:
            return tolerance > 0.0 && n >= 1;
        case 4:
            return tolerance > 0.0 && tolerance2 > 0.0;
        case 5:
            return tolerance > 0.0 && n >= 2;
        case 1:
        case 3:
        case 6:
            return tolerance > 0.0;
        default:
            return false;
    }
}

}  // namespace

bool SimplifyDots(CDotArray& list, int method, int n, double tolerance, double tolerance2) {
    const INT_PTR count = list.GetSize();
    if (count < 2) {
        return false;
    }
    // The polyline engine runs the simplification kit over the x and y of the points.
    CPolyline polyline;
    // Only coordinates go into the polyline, so the dots can be deleted later without affecting
    // it.
    for (INT_PTR i = 0; i < count; ++i) {
        polyline.AddVertexXYZ(list[i]->m_dX, list[i]->m_dY, 0.0);
    }
    // A list of two points skips simplification but is still rebuilt below with z = 0.
    if (count >= 3 && SimplificationApplies(method, n, tolerance, tolerance2)) {
        if (method == 6) {
            // Douglas-Peucker works on the points that a radial-distance pass leaves.
            polyline.Simplify(1, n, tolerance, 0.0);
        }
        polyline.Simplify(method, n, tolerance, tolerance2);
    }
    // Pointers that a caller kept to the old dots are invalid from here on.
    DeleteDots(list);
    for (int i = 0; i < polyline.GetCount(); ++i) {
        const CPoint3D vertex = polyline.GetVertex(i);
        list.Add(new CDot(vertex.m_dX, vertex.m_dY, 0.0));
    }
    return true;
}

void OffsetDotChain(const CDotArray& chain, double distance, CDotArray& output) {
    const INT_PTR n = chain.GetSize();
    if (n < 2) {
        return;
    }
    struct Unit {
        double x;
        double y;
    };
    // Unit direction of edge i, from dot i to dot i + 1, so i must be at most n - 2. Coincident
    // dots give (0, 0).
    auto direction = [&](INT_PTR i) {
        const double dx = chain[i + 1]->m_dX - chain[i]->m_dX;
        const double dy = chain[i + 1]->m_dY - chain[i]->m_dY;
        const double length = std::hypot(dx, dy);
        return length > 0.0 ? Unit{dx / length, dy / length} : Unit{0.0, 0.0};
    };
    auto shifted = [&](const CDot* p, Unit u) {
        return new CDot(p->m_dX - distance * u.y, p->m_dY + distance * u.x, 0.0);
    };
    // The crossing of the two shifted edges at p: p + s (v - u) / (u x v).
    auto mitre = [&](const CDot* p, Unit u, Unit v) {
        // For a left turn at (10, 0) with u = (1, 0), v = (0, 1) and distance 1, c is 1 and the
        // corner lands at (9, 1), one unit left of both edges.
        const double c = u.x * v.y - v.x * u.y;
        if (std::fabs(c) > 1e-20) {
            return new CDot(p->m_dX + distance * (v.x - u.x) / c, p->m_dY + distance * (v.y - u.y) / c, 0.0);
        }
        // Parallel edges have no single crossing; if they run the same way, the plain shift
        // already lies on both.
        if (u.x * v.x + u.y * v.y > 0.0) {
            return shifted(p, u);
        }
        // A reversal, or a neighbouring edge of zero length, has no usable corner, so the dot
        // stays in place.
        return new CDot(p->m_dX, p->m_dY, 0.0);
    };
    const bool closed = CDot::IsEqual(chain[0], chain[n - 1]);
    if (n == 2) {
        const Unit u = direction(0);
        output.Add(shifted(chain[0], u));
        output.Add(shifted(chain[1], u));
        return;
    }
    // output may already hold dots, so the first new one is found by this index and not by 0.
    const INT_PTR firstIndex = output.GetSize();
    output.Add(shifted(chain[0], direction(0)));
    for (INT_PTR i = 1; i < n - 1; ++i) {
        output.Add(mitre(chain[i], direction(i - 1), direction(i)));
    }
    if (closed) {
        // The seam is a corner between the last edge and the first. Its position also replaces the
        // provisional first dot, so that the new chain's ends coincide.
        CDot* last = mitre(chain[n - 1], direction(n - 2), direction(0));
        output[firstIndex]->SetXYZ(last->m_dX, last->m_dY, 0.0);
        output.Add(last);
    } else {
        output.Add(shifted(chain[n - 1], direction(n - 2)));
    }
}

bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    // Each side is a cross product taken in double precision and rounded to single precision;
    // the products of each pair are formed in single precision.
    auto side = [](double ax, double ay, double bx, double by, double px, double py) {
        return static_cast<float>((bx - ax) * (py - ay) - (by - ay) * (px - ax));
    };
    // b1 and b2 tell on which side of the first segment the ends of the second lie; a1 and a2 do
    // the reverse. (0, 0)-(2, 2) and (0, 2)-(2, 0) give 4, -4 and -4, 4, so both products are
    // negative.
    const float b1 = side(x1, y1, x2, y2, x3, y3);
    const float b2 = side(x1, y1, x2, y2, x4, y4);
    const float a1 = side(x3, y3, x4, y4, x1, y1);
    const float a2 = side(x3, y3, x4, y4, x2, y2);
    return b1 * b2 < 0.0f && a1 * a2 < 0.0f;
}

double SineBetween(const CDot* a, const CDot* b, const CDot* c, const CDot* d) {
    const double ux = b->m_dX - a->m_dX;
    const double uy = b->m_dY - a->m_dY;
    const double vx = d->m_dX - c->m_dX;
    const double vy = d->m_dY - c->m_dY;
    const double lu = std::hypot(ux, uy);
    const double lv = std::hypot(vx, vy);
    if (lu < 1e-5 || lv < 1e-5) {
        return 0.0;
    }
    // Positive when the second direction turns left from the first; opposite directions give 0
    // just like equal ones.
    return (ux * vy - vx * uy) / (lu * lv);
}

std::vector<CPoint3D> HermiteSamples(const CPoint3D& p0, const CPoint3D& p1, const CVector2D& t0,
                                     const CVector2D& t1) {
    // Rows by power t^3, t^2, t, 1; columns for P0, P1, T0, T1.
    static constexpr int kBasis[4][4] = {{2, -2, 1, 1}, {-3, 3, -2, -1}, {0, 0, 1, 0}, {1, 0, 0, 0}};
    const double xs[4] = {p0.m_dX, p1.m_dX, t0.m_dX, t1.m_dX};
    const double ys[4] = {p0.m_dY, p1.m_dY, t0.m_dY, t1.m_dY};
    std::vector<CPoint3D> samples;
    for (int i = 0; i < 4; ++i) {
        const double t = 0.1 * i;
        const double powers[4] = {t * t * t, t * t, t, 1.0};
        double x = 0.0;
        double y = 0.0;
        for (int column = 0; column < 4; ++column) {
            // At t = 0.1 the weights are 0.972, 0.028, 0.081 and -0.009; the two point weights add
            // up to 1.
            double weight = 0.0;
            for (int row = 0; row < 4; ++row) {
                weight += powers[row] * kBasis[row][column];
            }
            x += weight * xs[column];
            y += weight * ys[column];
        }
        samples.emplace_back(x, y, 0.0);
    }
    return samples;
}

// The same dot pointers go into target, so both arrays then refer to the same dots. Indexes
// outside source are skipped, yet last is returned unchanged.
int AppendDotRange(const CDotArray& source, CDotArray& target, int first, int last) {
    for (int i = std::max(first, 0); i <= last && i < source.GetSize(); ++i) {
        target.Add(source[i]);
    }
    return last;
}

double NearestOnSegment(double px, double py, const CDot* a, const CDot* b, double& fx, double& fy) {
    const double dx = b->m_dX - a->m_dX;
    const double dy = b->m_dY - a->m_dY;
    const double h = dx * dx + dy * dy;
    // h is a squared length, so 1e-10 stands for 1e-5. For a = (0, 0), b = (10, 0) and the point
    // (13, 4), 1.3 is clamped to 1 and the distance is 5.
    const double t = h > 1e-10 ? std::clamp(((px - a->m_dX) * dx + (py - a->m_dY) * dy) / h, 0.0, 1.0) : 0.0;
    fx = a->m_dX + t * dx;
    fy = a->m_dY + t * dy;
    return std::hypot(px - fx, py - fy);
}

double DistanceToLine(double px, double py, const CDot* a, const CDot* b) {
    const double dx = b->m_dX - a->m_dX;
    const double dy = b->m_dY - a->m_dY;
    const double length = std::hypot(dx, dy);
    if (length <= 0.0) {
        return std::hypot(px - a->m_dX, py - a->m_dY);
    }
    // The cross product divided by the base length is the height: (13, 4) against the line through
    // (0, 0) and (10, 0) gives 40 / 10 = 4, with no clamping to the segment.
    return std::fabs((px - a->m_dX) * dy - (py - a->m_dY) * dx) / length;
}
