// Clipper's miter offset of a closed vertex list, whole and from its trimmed raw contour. The trimmed
// form builds the raw contour point for point as Clipper's offset does (the same normals, the same
// rounding, the same joins), so that both unions see the same contour but for the cut detours.
#include "geometry/polyline/PolylineOffsetReference.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/polyline/PolylineRecords.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;

// A miter limit above the sharpest corner of the closed vertex list, so that every corner of
// the reference keeps its miter point as the bisector offset does.
double MiterLimitFor(const CPolyline::CPointArray& pts) {
    const INT_PTR n = pts.GetSize() - 1;  // the last vertex repeats the first
    double sharpest = std::numbers::pi;
    for (INT_PTR i = 0; i < n; ++i) {
        const CVector3D u = pts[(i + n - 1) % n]->VectorFrom(*pts[i]);
        const CVector3D v = pts[(i + 1) % n]->VectorFrom(*pts[i]);
        const double lengths = std::sqrt(u.GetMod2() * v.GetMod2());
        if (lengths > 0.0) {
            sharpest = std::min(sharpest, std::acos(std::clamp(u.Dot(v) / lengths, -1.0, 1.0)));
        }
    }
    constexpr double kLargest = 1e6;
    const double s = std::sin(sharpest / 2.0);
    return s > 1.0 / kLargest ? std::min(1.0 / s + 1.0, kLargest) : kLargest;
}

// The closed vertex list on Clipper's grid (without the repeated last vertex), or nothing when a
// vertex lies beyond its range.
std::optional<Path> GridPath(const CPolyline::CPointArray& pts) {
    const INT_PTR n = pts.GetSize();
    Path source;
    source.reserve(static_cast<std::size_t>(std::max<INT_PTR>(n, 0)));
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        if (!(std::fabs(pts[i]->m_dX) < 1e9 && std::fabs(pts[i]->m_dY) < 1e9)) {
            return std::nullopt;
        }
        source.emplace_back(static_cast<cInt>(std::llround(pts[i]->m_dX * kPolylineClipperScale)),
                            static_cast<cInt>(std::llround(pts[i]->m_dY * kPolylineClipperScale)));
    }
    return source;
}

// Clipper's rounding to its grid: halves away from zero.
cInt ToGrid(double value) {
    return static_cast<cInt>(value < 0.0 ? value - 0.5 : value + 0.5);
}

struct Direction {
    double x = 0.0;
    double y = 0.0;
};

// The unit normal to the right of a -> b, as Clipper's offset takes it (none for equal points).
Direction UnitNormal(const IntPoint& a, const IntPoint& b) {
    if (a.X == b.X && a.Y == b.Y) {
        return {};
    }
    double dx = static_cast<double>(b.X - a.X);
    double dy = static_cast<double>(b.Y - a.Y);
    const double f = 1.0 / std::sqrt(dx * dx + dy * dy);
    dx *= f;
    dy *= f;
    return {dy, -dx};
}

IntPoint Moved(const IntPoint& p, const Direction& n, double delta) {
    return IntPoint(ToGrid(static_cast<double>(p.X) + n.x * delta),
                    ToGrid(static_cast<double>(p.Y) + n.y * delta));
}

// Clipper's raw offset contour of a closed path with positive area, by delta (grid units), with
// miter joins, and the places of its detours through a source vertex.
struct RawContour {
    Path points;
    struct Detour {
        std::size_t at;  // the detour's first point; the source vertex and the last follow
        std::size_t vertex;
        bool previousNormal;  // the first point lies on the previous edge's offset line
    };
    std::vector<Detour> detours;
};

RawContour ClipperRawContour(const Path& source, const std::vector<Direction>& normals, double delta,
                             double miterLimit) {
    const double limit = miterLimit > 2.0 ? 2.0 / (miterLimit * miterLimit) : 0.5;
    const std::size_t len = source.size();
    RawContour raw;
    raw.points.reserve(len + len / 2);
    std::size_t k = len - 1;
    for (std::size_t j = 0; j < len; ++j) {
        const Direction& nk = normals[k];
        const Direction& nj = normals[j];
        const IntPoint& p = source[j];
        double sinA = nk.x * nj.y - nj.x * nk.y;
        if (std::fabs(sinA * delta) < 1.0) {
            const double cosA = nk.x * nj.x + nj.y * nk.y;
            if (cosA > 0.0) {
                // Nearly straight on: one point, and the earlier normal stays the reference.
                raw.points.push_back(Moved(p, nk, delta));
                continue;
            }
        } else if (sinA > 1.0) {
            sinA = 1.0;
        } else if (sinA < -1.0) {
            sinA = -1.0;
        }
        if (sinA * delta < 0.0) {
            raw.detours.push_back({raw.points.size(), j, k == (j + len - 1) % len});
            raw.points.push_back(Moved(p, nk, delta));
            raw.points.push_back(p);
            raw.points.push_back(Moved(p, nj, delta));
        } else {
            const double r = 1.0 + (nj.x * nk.x + nj.y * nk.y);
            if (r >= limit) {
                const double q = delta / r;
                raw.points.emplace_back(ToGrid(static_cast<double>(p.X) + (nk.x + nj.x) * q),
                                        ToGrid(static_cast<double>(p.Y) + (nk.y + nj.y) * q));
            } else {
                const double dx = std::tan(std::atan2(sinA, nk.x * nj.x + nk.y * nj.y) / 4.0);
                raw.points.emplace_back(ToGrid(static_cast<double>(p.X) + delta * (nk.x - nk.y * dx)),
                                        ToGrid(static_cast<double>(p.Y) + delta * (nk.y + nk.x * dx)));
                raw.points.emplace_back(ToGrid(static_cast<double>(p.X) + delta * (nj.x + nj.y * dx)),
                                        ToGrid(static_cast<double>(p.Y) + delta * (nj.y - nj.x * dx)));
            }
        }
        k = j;
    }
    return raw;
}

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Whether x lies in the convex quadrilateral c (in order, either orientation) or within slack grid
// units outside it.
bool InQuad(double x, double y, const IntPoint (&c)[4], double slack) {
    double orientation = 0.0;
    for (int i = 0; i < 4; ++i) {
        const IntPoint& a = c[i];
        const IntPoint& b = c[(i + 1) % 4];
        const IntPoint& e = c[(i + 2) % 4];
        orientation += Cross(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y),
                             static_cast<double>(e.X - b.X), static_cast<double>(e.Y - b.Y));
    }
    if (orientation == 0.0) {
        return false;
    }
    const double sign = orientation > 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < 4; ++i) {
        const IntPoint& a = c[i];
        const IntPoint& b = c[(i + 1) % 4];
        const double ex = static_cast<double>(b.X - a.X);
        const double ey = static_cast<double>(b.Y - a.Y);
        const double length = std::hypot(ex, ey);
        if (length == 0.0) {
            return false;
        }
        const double side = sign * Cross(ex, ey, x - static_cast<double>(a.X), y - static_cast<double>(a.Y));
        if (side < -slack * length) {
            return false;
        }
    }
    return true;
}

// Whether the closed vertex list crosses itself.
bool CrossesItself(const CPolyline::CPointArray& pts) {
    CPolyline::CPointArray copy;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        copy.Add(new CPoint3D(*pts[i]));
    }
    CPolyline::CIstPtArray crossings;
    CPolyline::FindSelfIntersections(copy, crossings);
    const bool crosses = crossings.GetSize() > 0;
    for (INT_PTR i = 0; i < crossings.GetSize(); ++i) {
        delete crossings[i];
    }
    for (INT_PTR i = 0; i < copy.GetSize(); ++i) {
        delete copy[i];
    }
    return crosses;
}

}  // namespace

std::optional<PolylineClipperPaths> ReferenceMiterOffset(const CPolyline::CPointArray& pts,
                                                         double signedOffset) {
    const std::optional<Path> source = GridPath(pts);
    if (!source) {
        return std::nullopt;
    }
    ClipperLib::Paths solution;
    try {
        ClipperLib::ClipperOffset offset(MiterLimitFor(pts));
        offset.AddPath(*source, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offset.Execute(solution, signedOffset * kPolylineClipperScale);
    } catch (const ClipperLib::clipperException&) {
        return std::nullopt;
    }
    return solution;
}

std::optional<TrimmedMiterOffset> TrimmedReferenceMiterOffset(const CPolyline::CPointArray& pts,
                                                              double signedOffset) {
    const std::optional<Path> grid = GridPath(pts);
    // Offsets below a grid unit are left to the whole offset.
    const double delta = signedOffset * kPolylineClipperScale;
    if (!grid || grid->empty() || !(std::fabs(delta) >= 1.0)) {
        return std::nullopt;
    }
    // The source as Clipper's offset takes it: repeated points dropped and turned to positive area,
    // so that a positive delta grows it.
    Path source;
    source.reserve(grid->size());
    std::size_t last = grid->size() - 1;
    while (last > 0 && (*grid)[last] == (*grid)[0]) {
        --last;
    }
    for (std::size_t i = 0; i <= last; ++i) {
        if (source.empty() || !(source.back() == (*grid)[i])) {
            source.push_back((*grid)[i]);
        }
    }
    if (source.size() < 3 || CrossesItself(pts)) {
        return std::nullopt;
    }
    if (ClipperLib::Area(source) < 0.0) {
        std::reverse(source.begin(), source.end());
    }
    const std::size_t len = source.size();
    std::vector<Direction> normals(len);
    for (std::size_t j = 0; j < len; ++j) {
        normals[j] = UnitNormal(source[j], source[(j + 1) % len]);
    }
    const RawContour raw = ClipperRawContour(source, normals, delta, MiterLimitFor(pts));
    const Path& q = raw.points;
    const std::size_t count = q.size();
    if (count < 3) {
        return std::nullopt;
    }

    // Each detour A -> P -> B at source vertex P is cut at the crossing X of the segments S -> A and
    // B -> E that meet it, when X lies on both and the loop X, A, P, B lies within both edges'
    // offset bands (P's edges' quadrilaterals to their offset points).
    std::vector<char> cut(count, 0);
    double slivers = 0.0;  // grid units squared
    std::vector<IntPoint> crossing(count);
    for (const RawContour::Detour& detour : raw.detours) {
        if (!detour.previousNormal) {
            continue;
        }
        const std::size_t at = detour.at;
        const IntPoint& s = q[(at + count - 1) % count];
        const IntPoint& a = q[at];
        const IntPoint& p = q[at + 1];
        const IntPoint& b = q[at + 2];
        const IntPoint& e = q[(at + 3) % count];
        const double rx = static_cast<double>(a.X - s.X), ry = static_cast<double>(a.Y - s.Y);
        const double tx = static_cast<double>(e.X - b.X), ty = static_cast<double>(e.Y - b.Y);
        const double denominator = Cross(rx, ry, tx, ty);
        if (denominator == 0.0) {
            continue;
        }
        const double bsx = static_cast<double>(b.X - s.X), bsy = static_cast<double>(b.Y - s.Y);
        const double t = Cross(bsx, bsy, tx, ty) / denominator;
        const double u = Cross(bsx, bsy, rx, ry) / denominator;
        if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)) {
            continue;
        }
        const double x = static_cast<double>(s.X) + t * rx;
        const double y = static_cast<double>(s.Y) + t * ry;
        const std::size_t j = detour.vertex;
        const std::size_t before = (j + len - 1) % len;
        const std::size_t after = (j + 1) % len;
        const IntPoint bandBefore[4] = {source[before], p, a, Moved(source[before], normals[before], delta)};
        const IntPoint bandAfter[4] = {p, source[after], Moved(source[after], normals[j], delta), b};
        const double ax = static_cast<double>(a.X), ay = static_cast<double>(a.Y);
        const double bx = static_cast<double>(b.X), by = static_cast<double>(b.Y);
        // The crossing lies on the line S -> A, which may run a grid unit beside the band's side where
        // S is a miter point; A and B are corners of the bands and lie in the other band or not.
        constexpr double kCornerSlack = 1e-6;
        if (InQuad(x, y, bandBefore, 1.0) && InQuad(x, y, bandAfter, 1.0) &&
            InQuad(ax, ay, bandAfter, kCornerSlack) && InQuad(bx, by, bandBefore, kCornerSlack)) {
            cut[at] = 1;
            crossing[at] = IntPoint(ToGrid(x), ToGrid(y));
            // Rounding the crossing moves the contour within a triangle of height 0.71 units on each
            // segment met, and the unit beside the band lies along the loop's sides from X; nearly
            // straight joins nearby leave slivers of at most a unit along the same segments.
            slivers += 1.71 * (std::hypot(x - static_cast<double>(s.X), y - static_cast<double>(s.Y)) +
                               std::hypot(static_cast<double>(e.X) - x, static_cast<double>(e.Y) - y)) +
                       std::hypot(ax - x, ay - y) + std::hypot(bx - x, by - y);
        }
    }

    Path trimmed;
    trimmed.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (cut[i]) {
            trimmed.push_back(crossing[i]);
            i += 2;
        } else {
            trimmed.push_back(q[i]);
        }
    }
    TrimmedMiterOffset result;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPath(trimmed, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, result.loops, ClipperLib::pftPositive, ClipperLib::pftPositive);
    } catch (const ClipperLib::clipperException&) {
        return std::nullopt;
    }
    // Each union rounds the crossings it finds to the grid, which moves its loops' outlines by up to
    // 0.71 units; a band of three units along them covers both.
    double outline = 0.0;
    for (const Path& loop : result.loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const IntPoint& a = loop[i];
            const IntPoint& b = loop[(i + 1) % loop.size()];
            outline += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
        }
    }
    result.areaMargin = (slivers + 3.0 * outline) / (kPolylineClipperScale * kPolylineClipperScale);
    return result;
}
