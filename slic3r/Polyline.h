#pragma once
// Open integer chains, and chains that carry the region's width at both ends of each segment.
#include <clipper.hpp>
#include <string>
#include <utility>

#include "slic3r/MultiPoint.h"

namespace Slic3r {

class Polyline_Slic3R : public MultiPoint {
public:
    Polyline_Slic3R() = default;
    explicit Polyline_Slic3R(Points pts) : MultiPoint(std::move(pts)) {}

    Point end_point() const override { return points.back(); }
    // n - 1 lines; none below two points.
    Lines segments() const override;

    Polylines to_polyline_list() const { return Polylines{*this}; }
    Line to_line() const { return Line(points.front(), points.back()); }
    // The first of the points with the smallest x.
    Point min_x_point() const;
    // Shortens by the distance along the chain; trimming more than the length empties it.
    void trim_end(double distance);
    void trim_start(double distance);
    // Moves the end point the distance further along the last segment (at least two points).
    void lengthen_end(double distance);
    void lengthen_start(double distance);
    // The first point and then one point every distance along the chain (distance > 0).
    Points sample_every(double distance) const;
    void simplify(double tolerance);
    // Splits at the chain's point nearest to the given point, which ends the first part and
    // starts the second.
    void split_at_nearest(const Point& point, Polyline_Slic3R* first, Polyline_Slic3R* second) const;
    bool is_straight() const;
    // Drops vertices while the straight line that skips them stays inside the region(s).
    void shortcut_within(const ExPolygon& region);
    void shortcut_within(const ExPolygons& regions);
    Polygons outline(double delta, double scale, ClipperLib::JoinType join_type, double miter_limit) const;

    std::string to_wkt() const;
};

class ThickSegment : public Line {
public:
    double start_width = 0;
    double end_width = 0;

    ThickSegment() = default;
    ThickSegment(const Point& a_, const Point& b_) : Line(a_, b_) {}
};

using ThickSegments = std::vector<ThickSegment>;

class ThickPolyline : public Polyline_Slic3R {
public:
    // Two widths per segment: at its first point, then at its second.
    std::vector<double> width;
    // Whether the chain ends freely at its first and at its last point.
    std::pair<bool, bool> endpoints{false, false};

    ThickPolyline() = default;

    ThickSegments thick_segments() const;
    // Reverses the points and the widths and swaps the end flags.
    void reverse();
};

}  // namespace Slic3r
