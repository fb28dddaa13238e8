#pragma once
// A list of regions handled as one; every operation applies the region's own to the members in
// order, queries stop at the first region that answers true.
#include "slic3r/ExPolygon.h"

namespace Slic3r {

class ExPolygonCollection {
public:
    ExPolygons expolygons;

    ExPolygonCollection() = default;
    explicit ExPolygonCollection(const ExPolygon& expolygon) : expolygons{expolygon} {}

    void append(const ExPolygon& expolygon) { expolygons.push_back(expolygon); }
    void append(const ExPolygons& list) { expolygons.insert(expolygons.end(), list.begin(), list.end()); }

    operator ExPolygons&() { return expolygons; }
    // Each region's contour, then its holes.
    operator Polygons() const;
    operator Points() const;
    Polygons contours() const;
    Polygons holes() const;
    Lines lines() const;

    void scale(double factor);
    void translate(double dx, double dy);
    void rotate(double angle, const Point& center);
    void simplify(double tolerance);
    // The hull of the contour points of all regions (at least three in total).
    Polygon_ convex_hull() const;

    bool contains(const Point& point) const;
    bool contains(const Line& line) const;
    bool contains(const Polyline_Slic3R& polyline) const;
    bool contains_b(const Point& point) const;
    // Holes are not considered: a point inside a hole still counts.
    bool contour_contains(const Point& point) const;
};

}  // namespace Slic3r
