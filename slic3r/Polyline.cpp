#include "slic3r/Polyline.h"

#include <algorithm>

#include "slic3r/ClipperUtils.h"
#include "slic3r/ExPolygon.h"

namespace Slic3r {

namespace {

// Runs one shortcut pass after another until a pass erases nothing.
template <class Contains>
void ShortcutWithin(Points& points, Contains contains) {
    bool erased = true;
    while (erased) {
        erased = false;
        std::size_t s = 0;
        std::size_t i = s + 2;
        while (i < points.size()) {
            if (contains(Line(points[s], points[i]))) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(s) + 1,
                             points.begin() + static_cast<std::ptrdiff_t>(i));
                erased = true;
            } else {
                ++s;
            }
            i = s + 2;
        }
    }
}

}  // namespace

Lines Polyline_Slic3R::segments() const {
    Lines lines;
    if (points.size() < 2) {
        return lines;
    }
    lines.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        lines.emplace_back(points[i], points[i + 1]);
    }
    return lines;
}

Point Polyline_Slic3R::min_x_point() const {
    return *std::min_element(points.begin(), points.end(),
                             [](const Point& p, const Point& q) { return p.x < q.x; });
}

void Polyline_Slic3R::trim_end(double distance) {
    while (distance > 0) {
        const Point removed = points.back();
        points.pop_back();
        if (points.empty()) {
            return;
        }
        const double len = removed.distance_to(points.back());
        if (distance >= len) {
            distance -= len;
            continue;
        }
        points.push_back(Line(removed, points.back()).point_at_distance(distance));
        return;
    }
}

void Polyline_Slic3R::trim_start(double distance) {
    MultiPoint::reverse();
    trim_end(distance);
    if (points.size() > 1) {
        MultiPoint::reverse();
    }
}

void Polyline_Slic3R::lengthen_end(double distance) {
    const std::size_t n = points.size();
    points[n - 1] = Line(points[n - 1], points[n - 2]).point_at_distance(-distance);
}

void Polyline_Slic3R::lengthen_start(double distance) {
    points[0] = Line(points[0], points[1]).point_at_distance(-distance);
}

Points Polyline_Slic3R::sample_every(double distance) const {
    Points out;
    if (points.empty() || !(distance > 0)) {
        return out;
    }
    out.push_back(points.front());
    double accumulated = 0;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const Line segment(points[k - 1], points[k]);
        const double len = segment.length();
        accumulated += len;
        // Each sample restarts the count at the new point: the segment is treated again with
        // the accumulated length set to minus the part already used.
        while (accumulated > distance) {
            const double take = len - (accumulated - distance);
            out.push_back(segment.point_at_distance(take));
            accumulated = -take + len;
        }
        if (accumulated == distance) {
            out.push_back(points[k]);
            accumulated = 0;
        }
    }
    return out;
}

void Polyline_Slic3R::simplify(double tolerance) {
    points = simplify_dp(points, tolerance);
}

void Polyline_Slic3R::split_at_nearest(const Point& point, Polyline_Slic3R* first,
                                       Polyline_Slic3R* second) const {
    if (points.empty()) {
        return;
    }
    Point best = points.front();
    double min = point.distance_to(best);
    std::size_t index = 0;
    const Lines lines = segments();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Point c = point.closest_point_on(lines[k]);
        const double d = point.distance_to(c);
        if (d < min) {
            best = c;
            min = d;
            index = k;
        }
    }
    first->points.clear();
    second->points.clear();
    for (std::size_t k = 0; k <= index && k < lines.size(); ++k) {
        if (lines[k].a != best) {
            first->points.push_back(lines[k].a);
        }
    }
    first->points.push_back(point);
    second->points.push_back(point);
    for (std::size_t k = index; k < lines.size(); ++k) {
        second->points.push_back(lines[k].b);
    }
}

bool Polyline_Slic3R::is_straight() const {
    if (points.size() < 2) {
        return true;
    }
    const double direction = to_line().undirected_angle();
    for (const Line& segment : segments()) {
        if (!segment.is_parallel_to(direction)) {
            return false;
        }
    }
    return true;
}

void Polyline_Slic3R::shortcut_within(const ExPolygon& region) {
    ShortcutWithin(points, [&](const Line& line) { return region.contains(line); });
}

void Polyline_Slic3R::shortcut_within(const ExPolygons& regions) {
    ShortcutWithin(points, [&](const Line& line) {
        return std::any_of(regions.begin(), regions.end(),
                           [&](const ExPolygon& region) { return region.contains(line); });
    });
}

Polygons Polyline_Slic3R::outline(double delta, double scale, ClipperLib::JoinType join_type,
                                  double miter_limit) const {
    return OffsetPolylines(Polylines{*this}, static_cast<float>(delta), scale, join_type, miter_limit);
}

std::string Polyline_Slic3R::to_wkt() const {
    return "LINESTRING((" + coordinate_text() + "))";
}

ThickSegments ThickPolyline::thick_segments() const {
    ThickSegments out;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        ThickSegment segment(points[i], points[i + 1]);
        segment.start_width = width[2 * i];
        segment.end_width = width[2 * i + 1];
        out.push_back(segment);
    }
    return out;
}

void ThickPolyline::reverse() {
    MultiPoint::reverse();
    std::reverse(width.begin(), width.end());
    std::swap(endpoints.first, endpoints.second);
}

}  // namespace Slic3r
