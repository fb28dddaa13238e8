/*
 * Lets a list of regions be edited and queried as one shape. The conversions and getters flatten
 * the regions into new lists of rings, points or segments, so changing those results does not
 * affect the collection. Containment queries ask the regions one at a time and never merge them,
 * which matters for shapes that span two regions. Only simplify() replaces the region list itself;
 * the other edits work on the regions in place.
 */
#include "slic3r/ExPolygonCollection.h"

#include <algorithm>

#include "slic3r/Geometry.h"

namespace Slic3r {

ExPolygonCollection::operator Polygons() const {
    Polygons out;
    for (const ExPolygon& region : expolygons) {
        out.push_back(region.contour);
        out.insert(out.end(), region.holes.begin(), region.holes.end());
    }
    return out;
}

// Goes through the Polygons conversion, so the points come out ring by ring in that order, hole
// points included.
ExPolygonCollection::operator Points() const {
    Points out;
    for (const Polygon_& polygon : static_cast<Polygons>(*this)) {
        out.insert(out.end(), polygon.points.begin(), polygon.points.end());
    }
    return out;
}

Polygons ExPolygonCollection::contours() const {
    Polygons out;
    out.reserve(expolygons.size());
    for (const ExPolygon& region : expolygons) {
        out.push_back(region.contour);
    }
    return out;
}

Polygons ExPolygonCollection::holes() const {
    Polygons out;
    for (const ExPolygon& region : expolygons) {
        out.insert(out.end(), region.holes.begin(), region.holes.end());
    }
    return out;
}

Lines ExPolygonCollection::lines() const {
    Lines out;
    for (const ExPolygon& region : expolygons) {
        const Lines region_lines = region.lines();
        out.insert(out.end(), region_lines.begin(), region_lines.end());
    }
    return out;
}

void ExPolygonCollection::scale(double factor) {
    for (ExPolygon& region : expolygons) {
        region.scale(factor);
    }
}

void ExPolygonCollection::translate(double dx, double dy) {
    for (ExPolygon& region : expolygons) {
        region.translate(dx, dy);
    }
}

void ExPolygonCollection::rotate(double angle, const Point& center) {
    for (ExPolygon& region : expolygons) {
        region.rotate(angle, center);
    }
}

// The results gather in a separate list because the loop is still reading expolygons. A region can
// turn into several or disappear, so indices and references into the old list do not hold
// afterwards.
void ExPolygonCollection::simplify(double tolerance) {
    ExPolygons simplified;
    for (const ExPolygon& region : expolygons) {
        region.simplified(tolerance, &simplified);
    }
    expolygons = std::move(simplified);
}

// Hole points are left out: holes lie within their contour and cannot push the hull outwards.
Polygon_ ExPolygonCollection::convex_hull() const {
    Points points;
    for (const ExPolygon& region : expolygons) {
        points.insert(points.end(), region.contour.points.begin(), region.contour.points.end());
    }
    return Geometry::convex_hull(std::move(points));
}

// A point in the hole of one region still counts when another region, such as an island in that
// hole, contains it. An empty collection contains nothing.
bool ExPolygonCollection::contains(const Point& point) const {
    return std::any_of(expolygons.begin(), expolygons.end(),
                       [&](const ExPolygon& region) { return region.contains(point); });
}

// One region has to hold the whole line. With regions covering x 0 to 10 and 10 to 20, a line from
// x 5 to 15 gives false, because each region leaves half of it uncovered.
bool ExPolygonCollection::contains(const Line& line) const {
    return std::any_of(expolygons.begin(), expolygons.end(),
                       [&](const ExPolygon& region) { return region.contains(line); });
}

// As with lines, a polyline that passes from one region into a touching one is not contained.
bool ExPolygonCollection::contains(const Polyline_Slic3R& polyline) const {
    return std::any_of(expolygons.begin(), expolygons.end(),
                       [&](const ExPolygon& region) { return region.contains(polyline); });
}

bool ExPolygonCollection::contains_b(const Point& point) const {
    return std::any_of(expolygons.begin(), expolygons.end(),
                       [&](const ExPolygon& region) { return region.contains_b(point); });
}

bool ExPolygonCollection::contour_contains(const Point& point) const {
    return std::any_of(expolygons.begin(), expolygons.end(),
                       [&](const ExPolygon& region) { return region.contour.contains(point); });
}

}  // namespace Slic3r
