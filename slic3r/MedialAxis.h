#pragma once
// Centre lines of the thin parts of a region, from the Voronoi diagram of its boundary segments.
#include <boost/polygon/voronoi.hpp>
#include <map>
#include <set>
#include <utility>

#include "slic3r/ExPolygon.h"
#include "slic3r/Line.h"
#include "slic3r/Polyline.h"

namespace Slic3r::Geometry {

class MedialAxis {
public:
    using VD = boost::polygon::voronoi_diagram<double>;
    using edge_t = VD::edge_type;
    using cell_t = VD::cell_type;

    // The boundary segments; the diagram's cells refer to them by index, so they must not
    // change once built.
    Lines lines;
    const ExPolygon* expolygon = nullptr;  // not owned; null skips the containment test
    double max_width = 0;
    double min_width = 0;

    MedialAxis(double max_width_, double min_width_, const ExPolygon* expolygon_)
        : expolygon(expolygon_), max_width(max_width_), min_width(min_width_) {}

    // Appends the centre lines, each with the region's width at both ends of every segment.
    // Builds nothing when a segment is of zero length or lies beyond the 32-bit range that the
    // Voronoi builder takes.
    void build(ThickPolylines* polylines);
    // The same, points only.
    void build(Polylines* polylines);

    // The acceptance test of an edge; an accepted edge's widths are recorded for it and its twin.
    bool validate_edge(const edge_t* edge);
    // Extends the polyline from the edge's end vertex along the valid edges not yet used.
    void follow_chain(const edge_t* edge, ThickPolyline* polyline);
    const Line& source_segment(const cell_t* cell) const;
    // For a point cell: the end of its source segment that the cell stands for.
    const Point& source_endpoint(const cell_t* cell) const;

private:
    VD diagram;
    std::set<const edge_t*> edges;        // valid edges not yet taken into a polyline
    std::set<const edge_t*> valid_edges;  // both halves of every accepted edge
    // Widths at the edge's start and end vertex, in the edge's own direction.
    std::map<const edge_t*, std::pair<double, double>> thickness;
};

}  // namespace Slic3r::Geometry
