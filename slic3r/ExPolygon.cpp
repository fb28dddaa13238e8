/*
 * Gives a region made of one contour and its holes the operations of a single shape. Edits run on
 * the contour and then on the holes, so the rings stay in one frame, while queries combine the
 * answers of the separate rings. The conversion to Polygons is the bridge to the clipping code:
 * polyline containment and simplification both start from it. The medial axis and the
 * triangulation hand the rings to separate builders and append what those produce.
 */
#include "slic3r/ExPolygon.h"

#include <algorithm>

#include "partition/TPPLPartition.h"
#include "slic3r/ClipperUtils.h"
#include "slic3r/MedialAxis.h"

namespace Slic3r {

ExPolygon::operator Polygons() const {
    Polygons polygons;
    polygons.reserve(holes.size() + 1);
    polygons.push_back(contour);
    polygons.insert(polygons.end(), holes.begin(), holes.end());
    return polygons;
}

Lines ExPolygon::lines() const {
    Lines out = contour.segments();
    for (const Polygon_& hole : holes) {
        const Lines hole_lines = hole.segments();
        out.insert(out.end(), hole_lines.begin(), hole_lines.end());
    }
    return out;
}

Points ExPolygon::vertices() const {
    Points out = contour.points;
    for (const Polygon_& hole : holes) {
        out.insert(out.end(), hole.points.begin(), hole.points.end());
    }
    return out;
}

void ExPolygon::scale(double factor) {
    contour.scale(factor);
    for (Polygon_& hole : holes) {
        hole.scale(factor);
    }
}

void ExPolygon::translate(double dx, double dy) {
    contour.translate(dx, dy);
    for (Polygon_& hole : holes) {
        hole.translate(dx, dy);
    }
}

void ExPolygon::rotate(double angle) {
    contour.rotate(angle);
    for (Polygon_& hole : holes) {
        hole.rotate(angle);
    }
}

void ExPolygon::rotate(double angle, const Point& center) {
    contour.rotate(angle, center);
    for (Polygon_& hole : holes) {
        hole.rotate(angle, center);
    }
}

void ExPolygon::drop_vertical_neighbours(coord_t tolerance) {
    contour.drop_vertical_neighbours(tolerance);
    for (Polygon_& hole : holes) {
        hole.drop_vertical_neighbours(tolerance);
    }
}

void ExPolygon::drop_collinear_points() {
    contour.drop_collinear_points();
    for (Polygon_& hole : holes) {
        hole.drop_collinear_points();
    }
}

PointBox ExPolygon::contour_box() const {
    return contour.bounds();
}

// The sum is signed, so holes have to be wound clockwise to be subtracted. A 10 x 10 contour gives
// 100 and a clockwise 2 x 2 hole gives -4, which makes 96; wound the other way, the hole would
// raise the total to 104.
double ExPolygon::area() const {
    double total = contour.area();
    for (const Polygon_& hole : holes) {
        total += hole.area();
    }
    return total;
}

// Winding is part of validity because area() relies on its sign. A region without holes passes on
// its contour alone, as all_of is true for an empty list. Whether the holes lie inside the contour
// is not tested here.
bool ExPolygon::is_valid() const {
    if (!contour.is_valid() || !contour.is_counter_clockwise()) {
        return false;
    }
    return std::all_of(holes.begin(), holes.end(),
                       [](const Polygon_& hole) { return hole.is_valid() && hole.is_clockwise(); });
}

// How a point exactly on an edge is judged is left to Polygon_::contains, for the contour and the
// holes alike. Use contains_b where edges must count.
bool ExPolygon::contains(const Point& point) const {
    if (!contour.contains(point)) {
        return false;
    }
    return std::none_of(holes.begin(), holes.end(),
                        [&](const Polygon_& hole) { return hole.contains(point); });
}

bool ExPolygon::contains(const Line& line) const {
    return contains(Polyline_Slic3R(Points{line.a, line.b}));
}

// Cuts the region away from the polyline and asks whether anything is left. Testing the vertices
// alone would miss a segment that has both ends inside but crosses a hole or a notch.
bool ExPolygon::contains(const Polyline_Slic3R& polyline) const {
    return ClipPolylines(ClipperLib::ctDifference, Polylines{polyline}, static_cast<Polygons>(*this),
                         SafetyOffset::Off)
        .empty();
}

bool ExPolygon::on_boundary(const Point& point) const {
    if (contour.on_boundary(point)) {
        return true;
    }
    return std::any_of(holes.begin(), holes.end(),
                       [&](const Polygon_& hole) { return hole.on_boundary(point); });
}

// The edge of a hole counts as well, since on_boundary looks at the holes too.
bool ExPolygon::contains_b(const Point& point) const {
    return contains(point) || on_boundary(point);
}

Polygons ExPolygon::simplified_polygons(double tolerance) const {
    Polygons out;
    simplified_polygons(tolerance, &out);
    return out;
}

// Each ring is thinned on its own, which can leave rings touching or crossing, so the reduced
// rings go through one joint clean-up at the end. What the caller already has in out is kept.
void ExPolygon::simplified_polygons(double tolerance, Polygons* out) const {
    Polygons reduced;
    reduced.reserve(holes.size() + 1);
    for (const Polygon_& polygon : static_cast<Polygons>(*this)) {
        if (polygon.points.empty()) {
            continue;
        }
        Points ring = polygon.points;
        // Douglas-Peucker treats its input as an open path and keeps both ends. Repeating the
        // first point brings the closing segment into the reduction: a square's 4 points go in as
        // 5.
        ring.push_back(polygon.points.front());
        Polygon_ simple(MultiPoint::simplify_dp(ring, tolerance));
        // Takes the repeated first point off again, because a Polygon_ closes itself.
        simple.points.pop_back();
        reduced.push_back(std::move(simple));
    }
    const Polygons result = SimplifyToPolygons(reduced, CollinearPoints::Drop);
    out->insert(out->end(), result.begin(), result.end());
}

// The union sorts the loose rings back into contours with their holes. One region can come back as
// several, or as none if its rings vanish.
ExPolygons ExPolygon::simplified(double tolerance) const {
    return UnionToExPolygons(simplified_polygons(tolerance), SafetyOffset::Off);
}

void ExPolygon::simplified(double tolerance, ExPolygons* out) const {
    const ExPolygons result = simplified(tolerance);
    out->insert(out->end(), result.begin(), result.end());
}

void ExPolygon::medial_axis(double max_width, double min_width, ThickPolylines* out) const {
    // The builder receives the region by pointer, and its lines have to be filled before build()
    // runs.
    Geometry::MedialAxis builder(max_width, min_width, this);
    // Repeated points would give zero-length sites, which the Voronoi builder cannot take.
    for (const Line& line : lines()) {
        if (line.a != line.b) {
            builder.lines.push_back(line);
        }
    }
    builder.build(out);
}

bool ExPolygon::triangulate(Polygons* out) const {
    TPPLPolyList rings;
    const auto add_ring = [&rings](const Polygon_& ring, bool hole) {
        TPPLPoly poly;
        poly.Allocate(static_cast<std::int32_t>(ring.points.size()));
        for (std::size_t i = 0; i < ring.points.size(); ++i) {
            poly.At(static_cast<std::int32_t>(i)) = {static_cast<double>(ring.points[i].x),
                                                     static_cast<double>(ring.points[i].y)};
        }
        // The flag is how the partitioner tells a hole from an outer ring.
        poly.SetHoleFlag(hole);
        rings.push_back(std::move(poly));
    };
    add_ring(contour, false);
    for (const Polygon_& hole : holes) {
        add_ring(hole, true);
    }
    TPPLPolyList triangles;
    // The result goes to a local list first, so a failed sweep leaves out untouched.
    if (!TPPLPartition().TriangulateBySweep(rings, triangles)) {
        return false;
    }
    for (const TPPLPoly& triangle : triangles) {
        Polygon_ polygon;
        for (std::int32_t i = 0; i < triangle.GetCount(); ++i) {
            polygon.points.push_back(Point::FromPointf(Pointf(triangle.At(i).x, triangle.At(i).y)));
        }
        out->push_back(std::move(polygon));
    }
    return true;
}

}  // namespace Slic3r
