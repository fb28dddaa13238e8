/*
 * Builds centre polylines by filtering a Voronoi diagram's edges and then linking the survivors
 * end to end. The build from lines first checks the input, then lets validate_edge accept or
 * reject each finite primary edge and record widths for both of its halves. Accepted halves go
 * into valid_edges, which stays fixed while chains are traced, and into edges, which shrinks as
 * follow_chain consumes them. Validation must finish before tracing starts, because a chain ends
 * or continues according to how many valid edges meet at a vertex.
 */
#include "slic3r/MedialAxis.h"

#include <cmath>
#include <limits>

#include "slic3r/BoostPolygon.h"

namespace Slic3r::Geometry {

namespace {

// Vertices farther out than this are not turned into points.
constexpr double kMaxVertexCoordinate = 46116859019264.0;
// Boundary segments closer than this to facing each other keep long edges between them.
constexpr double kFacingTolerance = kPi / 8;

Point VertexPoint(const MedialAxis::VD::vertex_type* vertex) {
    return Point::FromDoubles(vertex->x(), vertex->y());
}

// The bounds are inclusive, so 2147483647 passes and 2147483648 fails. Ends that coincide fail
// too, and one failing line makes build return before it touches the diagram, the edge sets or the
// output.
bool FitsVoronoiInput(const Line& line) {
    constexpr coord_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr coord_t hi = std::numeric_limits<std::int32_t>::max();
    for (const Point& p : {line.a, line.b}) {
        if (p.x < lo || p.x > hi || p.y < lo || p.y > hi) {
            return false;
        }
    }
    return line.a != line.b;
}

}  // namespace

void MedialAxis::build(ThickPolylines* polylines) {
    for (const Line& line : lines) {
        if (!FitsVoronoiInput(line)) {
            return;
        }
    }
    boost::polygon::construct_voronoi(lines.begin(), lines.end(), &diagram);

    // Each twin pair is judged once, by its first half in diagram order.
    valid_edges.clear();
    std::set<const edge_t*> seen_edges;
    for (const edge_t& edge : diagram.edges()) {
        // An infinite edge lacks a vertex at one end or both, and validate_edge dereferences both,
        // so these must be skipped first.
        if (edge.is_secondary() || edge.is_infinite()) {
            continue;
        }
        if (!seen_edges.insert(&edge).second) {
            continue;
        }
        seen_edges.insert(edge.twin());
        if (validate_edge(&edge)) {
            valid_edges.insert(&edge);
            valid_edges.insert(edge.twin());
        }
    }
    // Both halves are copied, so a chain can be entered from either direction and taking an edge
    // means erasing two entries.
    edges = valid_edges;

    // Each pass takes at least one edge with its twin out of the set, so the loop ends. A chain of
    // three edges yields four points and six widths, two for each segment.
    while (!edges.empty()) {
        const edge_t* edge = *edges.begin();
        ThickPolyline polyline;
        polyline.points.push_back(VertexPoint(edge->vertex0()));
        polyline.points.push_back(VertexPoint(edge->vertex1()));
        polyline.width.push_back(thickness[edge].first);
        polyline.width.push_back(thickness[edge].second);
        edges.erase(edge);
        edges.erase(edge->twin());

        follow_chain(edge, &polyline);

        ThickPolyline rpolyline;
        // Starting from the twin walks away from the first edge's start vertex. The points and
        // widths collected there run backwards, so they are put in front in reverse order, and the
        // free end found by that walk becomes this polyline's first endpoint.
        follow_chain(edge->twin(), &rpolyline);
        polyline.points.insert(polyline.points.begin(), rpolyline.points.rbegin(), rpolyline.points.rend());
        polyline.width.insert(polyline.width.begin(), rpolyline.width.rbegin(), rpolyline.width.rend());
        polyline.endpoints.first = rpolyline.endpoints.second;

        // A ring has no free ends, whatever the two walks reported.
        if (polyline.points.front() == polyline.points.back()) {
            polyline.endpoints = {false, false};
        }
        polylines->push_back(std::move(polyline));
    }
}

void MedialAxis::build(Polylines* polylines) {
    ThickPolylines thick;
    build(&thick);
    for (const ThickPolyline& polyline : thick) {
        polylines->push_back(Polyline_Slic3R(polyline.points));
    }
}

void MedialAxis::follow_chain(const edge_t* edge, ThickPolyline* polyline) {
    while (true) {
        // The valid edges that leave the current edge's end vertex, the way back excluded.
        const edge_t* twin = edge->twin();
        std::vector<const edge_t*> neighbors;
        // The twin starts at the current edge's end vertex, so rotating from it visits the other
        // edges leaving that vertex. Counting must use valid_edges: with the shrinking set, a
        // junction whose branches were already taken would look like a free end or a plain
        // continuation.
        for (const edge_t* neighbor = twin->rot_next(); neighbor != twin; neighbor = neighbor->rot_next()) {
            if (valid_edges.count(neighbor) > 0) {
                neighbors.push_back(neighbor);
            }
        }

        if (neighbors.empty()) {
            // The centre line ends freely here.
            polyline->endpoints.second = true;
            return;
        }
        if (neighbors.size() > 1) {
            // A junction of centre lines.
            return;
        }
        const edge_t* neighbor = neighbors.front();
        if (edges.count(neighbor) == 0) {
            // The chain closed on itself.
            return;
        }
        polyline->points.push_back(VertexPoint(neighbor->vertex1()));
        polyline->width.push_back(thickness[neighbor].first);
        polyline->width.push_back(thickness[neighbor].second);
        edges.erase(neighbor);
        edges.erase(neighbor->twin());
        edge = neighbor;
    }
}

// The edge must be finite. Nothing is recorded on rejection; on acceptance the twin gets the same
// widths swapped, so either half can be read in its own direction.
bool MedialAxis::validate_edge(const edge_t* edge) {
    const auto* v0 = edge->vertex0();
    const auto* v1 = edge->vertex1();
    if (std::abs(v0->x()) > kMaxVertexCoordinate || std::abs(v0->y()) > kMaxVertexCoordinate ||
        std::abs(v1->x()) > kMaxVertexCoordinate || std::abs(v1->y()) > kMaxVertexCoordinate) {
        return false;
    }

    const Line line(VertexPoint(v0), VertexPoint(v1));
    if (expolygon != nullptr) {
        // Rounding can merge both vertices into one point, which is then tested as a point instead
        // of a segment.
        const bool inside = line.a == line.b ? expolygon->contains(line.a) : expolygon->contains(line);
        if (!inside) {
            return false;
        }
    }

    const cell_t* cell_l = edge->cell();
    const cell_t* cell_r = edge->twin()->cell();
    // A point on a Voronoi edge is equally far from the sites of both adjacent cells, so either
    // cell can serve for either end. Twice that distance is the local width.
    const double w0 = cell_r->contains_segment() ? 2 * line.a.distance_to(source_segment(cell_r))
                                                 : 2 * line.a.distance_to(source_endpoint(cell_r));
    const double w1 = cell_l->contains_segment() ? 2 * line.b.distance_to(source_segment(cell_l))
                                                 : 2 * line.b.distance_to(source_endpoint(cell_l));

    // Long edges survive only between boundary segments that nearly face each other.
    if (cell_l->contains_segment() && cell_r->contains_segment()) {
        // Facing walls run in opposite directions, so their headings differ by about pi. Headings
        // 0 and pi leave a gap of 0 and keep a long edge; 0 and pi/2 leave pi/2, above pi/8, and
        // drop it. A difference above pi is folded back first, so 6.1 becomes about 0.18.
        double angle = std::abs(source_segment(cell_r).heading() - source_segment(cell_l).heading());
        if (angle > kPi) {
            angle = kTwoPi - angle;
        }
        if (kPi - angle > kFacingTolerance && line.length() >= min_width) {
            return false;
        }
    }

    // An edge goes only when both ends are out of range on the same side. With limits 2 and 10,
    // widths 1 and 3 pass, as do 8 and 12, while 1 and 1.5 fail.
    if (w0 < min_width && w1 < min_width) {
        return false;
    }
    if (w0 > max_width && w1 > max_width) {
        return false;
    }

    thickness[edge] = {w0, w1};
    thickness[edge->twin()] = {w1, w0};
    return true;
}

const Line& MedialAxis::source_segment(const cell_t* cell) const {
    return lines[cell->source_index()];
}

const Point& MedialAxis::source_endpoint(const cell_t* cell) const {
    const Line& segment = source_segment(cell);
    return cell->source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT ? segment.a
                                                                                          : segment.b;
}

}  // namespace Slic3r::Geometry
