#include "slic3r/Polygon.h"

#include <clipper.hpp>

#include "slic3r/ClipperUtils.h"
#include "slic3r/Polyline.h"

namespace Slic3r {

Polygon_ Polygon_::FromPointfs(const Pointfs& pts) {
    Polygon_ polygon;
    polygon.points.reserve(pts.size());
    for (const Pointf& p : pts) {
        polygon.points.push_back(Point::FromPointf(p));
    }
    return polygon;
}

Lines Polygon_::segments() const {
    Lines lines;
    lines.reserve(points.size());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        lines.emplace_back(points[i], points[i + 1]);
    }
    if (!points.empty()) {
        lines.emplace_back(points.back(), points.front());
    }
    return lines;
}

Polyline_Slic3R Polygon_::to_polyline() const {
    return open_at_first();
}

Polyline_Slic3R Polygon_::open_at_index(std::size_t index) const {
    Polyline_Slic3R polyline;
    if (index >= points.size()) {
        return polyline;
    }
    polyline.points.reserve(points.size() + 1);
    polyline.points.insert(polyline.points.end(), points.begin() + static_cast<std::ptrdiff_t>(index),
                           points.end());
    polyline.points.insert(polyline.points.end(), points.begin(),
                           points.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    return polyline;
}

Polyline_Slic3R Polygon_::open_at_first() const {
    return open_at_index(0);
}

Polyline_Slic3R Polygon_::open_at_vertex(const Point& point) const {
    const int index = index_of(point);
    return index < 0 ? Polyline_Slic3R() : open_at_index(static_cast<std::size_t>(index));
}

Points Polygon_::sample_every(double distance) const {
    return open_at_first().sample_every(distance);
}

double Polygon_::area() const {
    return ClipperLib::Area(MultiPointToClipperPath(*this));
}

bool Polygon_::make_counter_clockwise() {
    if (is_counter_clockwise()) {
        return false;
    }
    reverse();
    return true;
}

bool Polygon_::make_clockwise() {
    if (is_clockwise()) {
        return false;
    }
    reverse();
    return true;
}

bool Polygon_::contains(const Point& point) const {
    bool inside = false;
    const std::size_t n = points.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& pi = points[i];
        const Point& pj = points[j];
        if ((pi.y > point.y) != (pj.y > point.y)) {
            const double xc = static_cast<double>(pj.x - pi.x) * static_cast<double>(point.y - pi.y) /
                                  static_cast<double>(pj.y - pi.y) +
                              static_cast<double>(pi.x);
            if (static_cast<double>(point.x) < xc) {
                inside = !inside;
            }
        }
    }
    return inside;
}

void Polygon_::simplify_in_place(double tolerance) {
    if (points.empty()) {
        return;
    }
    Points ring = points;
    ring.push_back(points.front());
    points = simplify_dp(ring, tolerance);
    points.pop_back();
}

Polygons Polygon_::simplified(double tolerance) const {
    Polygons out;
    simplified(tolerance, &out);
    return out;
}

void Polygon_::simplified(double tolerance, Polygons* out) const {
    if (points.empty()) {
        return;
    }
    Points ring = points;
    ring.push_back(points.front());
    Polygon_ reduced(simplify_dp(ring, tolerance));
    reduced.points.pop_back();
    const Polygons result = SimplifyToPolygons(Polygons{reduced}, CollinearPoints::Drop);
    out->reserve(out->size() + result.size());
    out->insert(out->end(), result.begin(), result.end());
}

void Polygon_::drop_collinear_points() {
    if (points.size() < 3) {
        return;
    }
    Points work;
    work.reserve(points.size() + 2);
    work.push_back(points.back());
    work.insert(work.end(), points.begin(), points.end());
    work.push_back(points.front());
    points.clear();

    std::size_t i = 0;
    while (i + 2 < work.size()) {
        bool moved = false;
        for (std::size_t j = i + 1; j + 1 < work.size(); ++j) {
            if (work[j].distance_to(Line(work[i], work[j + 1])) <= static_cast<double>(kScaledEpsilon)) {
                continue;
            }
            if (i > 0) {
                points.push_back(work[i]);
            }
            i = j;
            moved = true;
            break;
        }
        if (!moved) {
            break;
        }
    }
    points.push_back(work[i]);
}

void Polygon_::drop_vertical_neighbours(coord_t tolerance) {
    if (points.empty()) {
        return;
    }
    points.push_back(points.front());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        while (i + 1 < points.size() && points[i].x == points[i + 1].x &&
               std::abs(points[i + 1].y - points[i].y) <= tolerance) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    points.pop_back();
}

void Polygon_::fan_triangles(Polygons* out) const {
    for (std::size_t k = 2; k < points.size(); ++k) {
        Polygon_ triangle(Points{points[0], points[k - 1], points[k]});
        if (triangle.area() > 0) {
            out->push_back(triangle);
        }
    }
}

Point Polygon_::centroid() const {
    if (points.empty()) {
        return Point();
    }
    const double a = area();
    if (a == 0.0) {
        double sx = 0, sy = 0;
        for (const Point& p : points) {
            sx += static_cast<double>(p.x);
            sy += static_cast<double>(p.y);
        }
        const double n = static_cast<double>(points.size());
        return Point::FromDoubles(sx / n, sy / n);
    }
    const Polyline_Slic3R ring = open_at_first();
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i + 1 < ring.points.size(); ++i) {
        const double x0 = static_cast<double>(ring.points[i].x), y0 = static_cast<double>(ring.points[i].y);
        const double x1 = static_cast<double>(ring.points[i + 1].x),
                     y1 = static_cast<double>(ring.points[i + 1].y);
        const double c = x0 * y1 - x1 * y0;
        sx += (x0 + x1) * c;
        sy += (y0 + y1) * c;
    }
    return Point::FromDoubles(sx / (6 * a), sy / (6 * a));
}

Points Polygon_::concave_vertices(double angle) const {
    Points out;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n && n >= 2; ++i) {
        const Point& prev = points[(i + n - 1) % n];
        const Point& next = points[(i + 1) % n];
        if (points[i].sweep_angle(prev, next) <= kTwoPi - angle + kEpsilon) {
            out.push_back(points[i]);
        }
    }
    return out;
}

Points Polygon_::convex_vertices(double angle) const {
    Points out;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n && n >= 2; ++i) {
        const Point& prev = points[(i + n - 1) % n];
        const Point& next = points[(i + 1) % n];
        if (points[i].sweep_angle(prev, next) >= kTwoPi - angle - kEpsilon) {
            out.push_back(points[i]);
        }
    }
    return out;
}

std::string Polygon_::to_wkt() const {
    return "POLYGON((" + coordinate_text() + "))";
}

}  // namespace Slic3r
