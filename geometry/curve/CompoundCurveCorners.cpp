// Corner rounding of point chains: fillets at the corners that turn by more than a threshold,
// and the softening of the small corners of the curve's own chain.
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Bezier.h"
#include "geometry/entities/Line.h"
#include "geometry/settings/CurveSettings.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSharpLimit = 3.0543261909900763;    // 175 degrees: a near reversal stays sharp
constexpr double kSoftenFloor = 0.08726646259971647;  // 5 degrees: straight enough to leave
constexpr double kSoftenRadius = 20.0;                // radius whose tangent length sets the cut
constexpr double kParallelSine = 1e-9;                // turned lines closer to parallel do not meet

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(double k, Vec a) {
    return {k * a.x, k * a.y};
}
Vec At(const CDot* dot) {
    return {dot->m_dX, dot->m_dY};
}
double Length(Vec a) {
    return std::hypot(a.x, a.y);
}
Vec Unit(Vec a) {
    const double l = Length(a);
    return l > 0.0 ? Vec{a.x / l, a.y / l} : Vec{0.0, 0.0};
}

// Samples of the cubic Bezier from q1 to q2 with the handles h1 and h2 at count evenly spaced
// parameters, both ends included.
void EmitBezier(std::vector<Vec>& out, Vec q1, Vec h1, Vec h2, Vec q2, int count) {
    CBezier bezier;
    bezier.m_ptAnchor[0] = CPoint3D(q1.x, q1.y, 0.0);
    bezier.m_ptHandle[0] = CPoint3D(h1.x, h1.y, 0.0);
    bezier.m_ptHandle[1] = CPoint3D(h2.x, h2.y, 0.0);
    bezier.m_ptAnchor[1] = CPoint3D(q2.x, q2.y, 0.0);
    for (int i = 0; i < count; ++i) {
        const CPoint3D p = bezier.PointAt(static_cast<float>(i) / static_cast<float>(count - 1));
        out.push_back({p.m_dX, p.m_dY});
    }
}

// Replaces the chain's dots by new dots (x, y, 0) at the points.
void Replace(CDotArray& chain, const std::vector<Vec>& points) {
    DeleteDots(chain);
    for (const Vec& p : points) {
        chain.Add(new CDot(p.x, p.y, 0.0));
    }
}

enum class IncomingLimit { HalfSide, WholeSide };

// The fillet pass of RoundPointCorners and RoundCorners; they differ in when the incoming
// set-back is limited and in the removal of repeated points.
void RoundChain(CDotArray& v, bool closed, double r, double thresholdDegrees, int type, IncomingLimit limit,
                bool removeRepeats) {
    const int n = static_cast<int>(v.GetSize());
    if (n < 3) {
        return;
    }
    std::vector<double> len(n, 0.0);
    std::vector<double> ang(n, 0.0);
    for (int j = 0; j + 1 < n; ++j) {
        len[j] = Length(At(v[j + 1]) - At(v[j]));
    }
    for (int j = 0; j + 2 < n; ++j) {
        ang[j] = CCompoundCurve::TurnAngle(v[j], v[j + 1], v[j + 2]);
    }
    int corners = n - 2;
    if (closed) {
        // V[n-1] repeats V[0]; the closing corner turns from V[n-2] through it to V[1].
        len[n - 1] = Length(At(v[1]) - At(v[n - 1]));
        ang[n - 2] = CCompoundCurve::TurnAngle(v[n - 2], v[n - 1], v[1]);
        corners = n - 1;
    }
    const double threshold = thresholdDegrees * kPi / 180.0;
    auto qualifies = [&](int j) {
        const double a = std::fabs(ang[j]);
        if (!(a > threshold && a < kSharpLimit)) {
            return false;
        }
        return type == 2 || (type == 0 && ang[j] < 0.0) || (type == 1 && ang[j] > 0.0);
    };
    std::vector<Vec> out{At(v[0])};
    for (int j = 0; j < corners; ++j) {
        const Vec c = At(v[j + 1]);
        const Vec b = j + 2 < n ? At(v[j + 2]) : At(v[1]);
        const double dn = len[j + 1];
        if (dn < r / 10.0) {
            continue;  // the side leaving the corner is too short to keep its start
        }
        if (!qualifies(j)) {
            out.push_back(c);
            continue;
        }
        const Vec p = out.back();
        const double dp = Length(c - p);
        const Vec u = Unit(c - p);
        const Vec w = Unit(c - b);
        double e1 = r;
        const bool limited = limit == IncomingLimit::HalfSide ? r > dp / 2.0 : r > dp;
        if (limited) {
            e1 = closed && j == 0 && qualifies(corners - 1) ? dp / 2.0 : dp;
        }
        double e2 = r;
        if (r > dn / 2.0) {
            const int next = j + 1 < corners ? j + 1 : (closed ? 0 : -1);
            e2 = next >= 0 && qualifies(next) ? dn / 2.0 : dn;
        }
        const Vec q1 = c - e1 * u;
        const Vec q2 = c - e2 * w;
        const int count = std::max(2, static_cast<int>(360.0 * std::fabs(ang[j]) / (5.0 * kPi) + 2.0));
        EmitBezier(out, q1, q1 + (0.6 * e2) * u, q2 + (0.6 * e2) * w, q2, count);
        if (closed && j == corners - 1) {
            out.front() = out.back();  // the ring starts and ends on the last fillet
        }
    }
    if (!closed) {
        out.push_back(At(v[n - 1]));
    }
    Replace(v, out);
    if (removeRepeats) {
        for (INT_PTR i = v.GetSize() - 1; i > 0; --i) {
            if (CDot::IsEqual(v[i], v[i - 1])) {
                delete v[i];
                v.RemoveAt(i);
            }
        }
    }
}

// The cubic Hermite curve from p0 to p1 with the tangents t0 and t1 at t = 0, 0.1, ..., 1 (the
// basis of HermiteSamples, carried on to the end point so the blend reaches it).
void EmitHermite(std::vector<Vec>& out, Vec p0, Vec p1, Vec t0, Vec t1) {
    for (int i = 0; i <= 10; ++i) {
        const double t = 0.1 * i;
        const double h00 = 2 * t * t * t - 3 * t * t + 1;
        const double h01 = -2 * t * t * t + 3 * t * t;
        const double h10 = t * t * t - 2 * t * t + t;
        const double h11 = t * t * t - t * t;
        out.push_back(h00 * p0 + h01 * p1 + h10 * t0 + h11 * t1);
    }
}

Vec Turned(Vec d, double angle) {
    return {d.x * std::cos(angle) - d.y * std::sin(angle), d.x * std::sin(angle) + d.y * std::cos(angle)};
}

}  // namespace

void CCompoundCurve::RoundPointCorners(CDotArray& chain, double radius, double thresholdDegrees,
                                       int type) const {
    RoundChain(chain, m_bClosed != 0, radius, thresholdDegrees, type, IncomingLimit::HalfSide, true);
}

void CCompoundCurve::RoundCorners(double radius, double thresholdDegrees, int type) {
    if (m_aVertices.GetSize() < 3) {
        return;
    }
    RoundChain(m_aVertices, m_bClosed != 0, radius, thresholdDegrees, type, IncomingLimit::WholeSide, false);
    ChainChanged();
}

void CCompoundCurve::SoftenSmallCorners() {
    CDotArray& v = m_aVertices;
    const int n = static_cast<int>(v.GetSize());
    if (n < 3) {
        return;
    }
    const double large = ReadCurveSettings().m_dLargeAngle * kPi / 180.0;
    auto turn = [&](int j) { return std::fabs(TurnAngle(v[j], v[j + 1], v[j + 2])); };
    auto soft = [&](double theta) { return theta > kSoftenFloor && theta < large; };
    std::vector<Vec> out{At(v[0])};
    for (int j = 0; j + 2 < n; ++j) {
        const Vec c = At(v[j + 1]);
        const double theta = turn(j);
        if (!soft(theta)) {
            out.push_back(c);
            continue;
        }
        const double dp = Length(c - out.back());
        const double dn = Length(At(v[j + 2]) - c);
        const double l = kSoftenRadius * std::tan(theta / 2.0);
        if (l < dp && dn > 2.0 * l) {
            const Vec u = Unit(c - At(v[j]));
            const Vec w = Unit(c - At(v[j + 2]));
            const Vec p1 = c - l * u;
            const Vec p2 = c - l * w;
            double turnBy = (kPi - theta) / 3.0 + 2.0 * kPi / 3.0;
            if (m_bCCW != 0) {
                turnBy = -turnBy;
            }
            const Vec d1 = Turned(c - p1, turnBy);
            const Vec d2 = Turned(c - p2, -turnBy);
            // Parallel turned lines have no crossing (a turn of 108 degrees to the side that P
            // turns away from): the corner point stays as it is.
            Vec m = c;
            const double cross = d1.x * d2.y - d1.y * d2.x;
            if (std::fabs(cross) > kParallelSine * Length(d1) * Length(d2)) {
                CLine first(p1.x, p1.y, p1.x + d1.x, p1.y + d1.y);
                CLine second(p2.x, p2.y, p2.x + d2.x, p2.y + d2.y);
                CDot middle;
                if (first.IntersectLines(&middle, &second) != 0) {
                    m = At(&middle);
                }
            }
            out.push_back(p1);
            out.push_back(m);
            out.push_back(p2);
        } else if (l < dp && j + 3 < n && soft(turn(j + 1))) {
            const Vec t0 = (dp / 60.0) * Unit(c - At(v[j]));
            const Vec t1 = (dp / 60.0) * Unit(At(v[j + 3]) - At(v[j + 2]));
            EmitHermite(out, c, At(v[j + 2]), t0, t1);
            ++j;  // the next corner is part of the blend
        } else {
            out.push_back(c);
        }
    }
    out.push_back(At(v[n - 1]));
    Replace(v, out);
    ChainChanged();
}
