/*
 * Runs offsets, booleans and simplification of the integer geometry through Clipper. Input is
 * copied into Clipper paths, an offsetter or clipper local to the call turns them into paths or a
 * PolyTree, and the result is copied back. Regions with holes are always read from a tree, since
 * its nesting tells contours from holes; flat paths lose that nesting, and
 * ClipperPathsToExPolygons recovers it with one more union. Offsets work on enlarged coordinates,
 * and the optional safety margin of the booleans does the same inside InflateClipperPaths.
 */
#include "slic3r/ClipperUtils.h"

#include <algorithm>

#include "slic3r/Geometry.h"
#include "slic3r/TypedRegion.h"

namespace Slic3r {

namespace {

template <class PointList>
ClipperLib::Path ToPath(const PointList& points) {
    ClipperLib::Path path;
    path.reserve(points.size());
    for (const Point& p : points) {
        path.emplace_back(p.x, p.y);
    }
    return path;
}

Points ToPoints(const ClipperLib::Path& path) {
    Points points;
    points.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        points.emplace_back(p.X, p.Y);
    }
    return points;
}

template <class List>
ClipperLib::Paths ToPaths(const List& list) {
    ClipperLib::Paths paths;
    paths.reserve(list.size());
    for (const auto& item : list) {
        paths.push_back(ToPath(item.points));
    }
    return paths;
}

// One argument serves two settings, as the offsetter reads ArcTolerance for round joins and
// MiterLimit for miter joins. The value is not multiplied by the working scale, so an arc
// tolerance counts in scaled units: at scale 100, a limit of 1000 is 10 of the caller's units.
void SetLimit(ClipperLib::ClipperOffset& offset, ClipperLib::JoinType join_type, double limit) {
    if (join_type == ClipperLib::jtRound) {
        offset.ArcTolerance = limit;
    } else {
        offset.MiterLimit = limit;
    }
}

// Coordinates and delta grow by the same factor, so the offsetter's rounding falls on a finer
// grid. At scale 100 with delta 2.5, an edge at 10 becomes 1000, moves out to 1250 and comes back
// as 12, the half being cut off. The enlarged coordinates must still fit Clipper's range. The
// paths are taken by value because they are scaled in place.
ClipperLib::Paths OffsetScaledPaths(ClipperLib::Paths paths, ClipperLib::EndType end_type, float delta,
                                    double scale, ClipperLib::JoinType join_type, double limit) {
    ScaleClipperPaths(paths, scale);
    ClipperLib::ClipperOffset offset;
    SetLimit(offset, join_type, limit);
    offset.AddPaths(paths, join_type, end_type);
    ClipperLib::Paths result;
    offset.Execute(result, static_cast<double>(delta) * scale);
    ScaleClipperPaths(result, 1.0 / scale);
    return result;
}

// Converts both sides, applies the safety margin and hands them to the clipper.
void AddClosedOperands(ClipperLib::Clipper& clipper, ClipperLib::ClipType clip_type, const Polygons& subject,
                       const Polygons& clip, SafetyOffset safety) {
    ClipperLib::Paths subject_paths = PolygonsToClipperPaths(subject);
    ClipperLib::Paths clip_paths = PolygonsToClipperPaths(clip);
    // Growing one side makes edges that only touch, or nearly touch, overlap clearly, so no
    // slivers remain between them. Two squares 15 units apart grow by 10 each and fuse in a union.
    // The growth is not taken back: the union's outer edges stay 10 units further out.
    if (safety == SafetyOffset::Inflate) {
        InflateClipperPaths(clip_type == ClipperLib::ctUnion ? subject_paths : clip_paths);
    }
    clipper.AddPaths(subject_paths, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip_paths, ClipperLib::ptClip, true);
}

}  // namespace

ClipperLib::Path MultiPointToClipperPath(const MultiPoint& points) {
    return ToPath(points.points);
}

ClipperLib::Paths PolygonsToClipperPaths(const Polygons& polygons) {
    return ToPaths(polygons);
}

ClipperLib::Paths PolylinesToClipperPaths(const Polylines& polylines) {
    return ToPaths(polylines);
}

Polygon_ ClipperPathToPolygon(const ClipperLib::Path& path) {
    return Polygon_(ToPoints(path));
}

Polyline_Slic3R ClipperPathToPolyline(const ClipperLib::Path& path) {
    return Polyline_Slic3R(ToPoints(path));
}

Polygons ClipperPathsToPolygons(const ClipperLib::Paths& paths) {
    Polygons polygons;
    polygons.reserve(paths.size());
    for (const ClipperLib::Path& path : paths) {
        polygons.push_back(ClipperPathToPolygon(path));
    }
    return polygons;
}

Polylines ClipperPathsToPolylines(const ClipperLib::Paths& paths) {
    Polylines polylines;
    polylines.reserve(paths.size());
    for (const ClipperLib::Path& path : paths) {
        polylines.push_back(ClipperPathToPolyline(path));
    }
    return polylines;
}

// The even-odd rule goes by depth and ignores winding: a ring inside another is a hole, and a ring
// inside that hole is solid again. Where two paths overlap, the shared area drops out.
ExPolygons ClipperPathsToExPolygons(const ClipperLib::Paths& paths) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return TreeToExPolygons(tree);
}

// The root of the tree has no contour of its own; its children are the outermost rings.
ExPolygons TreeToExPolygons(const ClipperLib::PolyTree& tree) {
    ExPolygons out;
    for (const ClipperLib::PolyNode* node : tree.Childs) {
        AddOuterNodeToExPolygons(*node, &out);
    }
    return out;
}

// Levels of the tree alternate between solid and hole, so each recursion goes down two. A ring A
// with hole B and an island C inside B gives two regions: A with hole B, then C by itself.
void AddOuterNodeToExPolygons(const ClipperLib::PolyNode& node, ExPolygons* out) {
    ExPolygon region(ClipperPathToPolygon(node.Contour));
    region.holes.reserve(node.Childs.size());
    for (const ClipperLib::PolyNode* hole : node.Childs) {
        region.holes.push_back(ClipperPathToPolygon(hole->Contour));
    }
    out->push_back(std::move(region));
    for (const ClipperLib::PolyNode* hole : node.Childs) {
        for (const ClipperLib::PolyNode* island : hole->Childs) {
            AddOuterNodeToExPolygons(*island, out);
        }
    }
}

// Each contour is followed by its own holes, with windings kept. The list no longer says which
// hole belongs to which contour; operations that need this work it out from winding or nesting.
Polygons ExPolygonsToPolygons(const ExPolygons& expolygons) {
    Polygons polygons;
    polygons.reserve(CountPolygons(expolygons));
    for (const ExPolygon& region : expolygons) {
        polygons.push_back(region.contour);
        polygons.insert(polygons.end(), region.holes.begin(), region.holes.end());
    }
    return polygons;
}

// One contour plus its holes per region: regions with 0 and 3 holes count as 1 + 4 = 5.
std::size_t CountPolygons(const ExPolygons& expolygons) {
    std::size_t count = 0;
    for (const ExPolygon& region : expolygons) {
        count += 1 + region.holes.size();
    }
    return count;
}

// Scaling down can merge neighbouring points: with a factor of 0.01, both 1250 and 1299 become 12.
void ScaleClipperPaths(ClipperLib::Paths& paths, double factor) {
    for (ClipperLib::Path& path : paths) {
        for (ClipperLib::IntPoint& p : path) {
            p.X = static_cast<ClipperLib::cInt>(static_cast<double>(p.X) * factor);
            p.Y = static_cast<ClipperLib::cInt>(static_cast<double>(p.Y) * factor);
        }
    }
}

// The growth of 1000000 at a scale of 100000 comes to 10 units of the caller's grid. The large
// scale also narrows the usable range: Clipper accepts coordinates up to about 4.6e18, so input
// must stay below about 4.6e13. Paths that overlap after growing come back merged.
void InflateClipperPaths(ClipperLib::Paths& paths) {
    ScaleClipperPaths(paths, kSafetyScale);
    ClipperLib::ClipperOffset offset(kSafetyMiterLimit);
    offset.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, kSafetyGrowth);
    paths = std::move(grown);
    ScaleClipperPaths(paths, 1.0 / kSafetyScale);
}

// Holes must be wound opposite to their contours, so that a positive delta narrows them while the
// contours grow.
ClipperLib::Paths OffsetPolygonsToPaths(const Polygons& polygons, float delta, double scale,
                                        ClipperLib::JoinType join_type, double limit) {
    return OffsetScaledPaths(PolygonsToClipperPaths(polygons), ClipperLib::etClosedPolygon, delta, scale,
                             join_type, limit);
}

Polygons OffsetPolygons(const Polygons& polygons, float delta, double scale, ClipperLib::JoinType join_type,
                        double limit) {
    return ClipperPathsToPolygons(OffsetPolygonsToPaths(polygons, delta, scale, join_type, limit));
}

// The offset returns flat rings; the even-odd union then sorts them into contours and holes.
ExPolygons OffsetPolygonsEx(const Polygons& polygons, float delta, double scale,
                            ClipperLib::JoinType join_type, double limit) {
    return ClipperPathsToExPolygons(OffsetPolygonsToPaths(polygons, delta, scale, join_type, limit));
}

ExPolygons OffsetExPolygonsEx(const ExPolygons& expolygons, float delta, double scale,
                              ClipperLib::JoinType join_type, double limit) {
    return OffsetPolygonsEx(ExPolygonsToPolygons(expolygons), delta, scale, join_type, limit);
}

ClipperLib::Paths OffsetPolylinesToPaths(const Polylines& polylines, float delta, double scale,
                                         ClipperLib::JoinType join_type, double limit) {
    return OffsetScaledPaths(PolylinesToClipperPaths(polylines), ClipperLib::etOpenButt, delta, scale,
                             join_type, limit);
}

Polygons OffsetPolylines(const Polylines& polylines, float delta, double scale,
                         ClipperLib::JoinType join_type, double limit) {
    return ClipperPathsToPolygons(OffsetPolylinesToPaths(polylines, delta, scale, join_type, limit));
}

// Both passes stay at the working scale, so the result is rounded back to the caller's grid just
// once. Deltas of opposite sign filter by width: with -5 and then 5, a strip 8 wide vanishes in
// the first pass, while one 20 wide shrinks to 10 and returns to 20.
ClipperLib::Paths Offset2PolygonsToPaths(const Polygons& polygons, float delta1, float delta2, double scale,
                                         ClipperLib::JoinType join_type, double limit) {
    ClipperLib::Paths paths = PolygonsToClipperPaths(polygons);
    ScaleClipperPaths(paths, scale);
    ClipperLib::ClipperOffset offset;
    SetLimit(offset, join_type, limit);
    offset.AddPaths(paths, join_type, ClipperLib::etClosedPolygon);
    ClipperLib::Paths first;
    offset.Execute(first, static_cast<double>(delta1) * scale);
    // Clear drops the input paths but keeps the limits. Without it the second pass would offset
    // the original paths along with the first result.
    offset.Clear();
    offset.AddPaths(first, join_type, ClipperLib::etClosedPolygon);
    ClipperLib::Paths second;
    offset.Execute(second, static_cast<double>(delta2) * scale);
    ScaleClipperPaths(second, 1.0 / scale);
    return second;
}

Polygons Offset2Polygons(const Polygons& polygons, float delta1, float delta2, double scale,
                         ClipperLib::JoinType join_type, double limit) {
    return ClipperPathsToPolygons(Offset2PolygonsToPaths(polygons, delta1, delta2, scale, join_type, limit));
}

ExPolygons Offset2PolygonsEx(const Polygons& polygons, float delta1, float delta2, double scale,
                             ClipperLib::JoinType join_type, double limit) {
    return ClipperPathsToExPolygons(
        Offset2PolygonsToPaths(polygons, delta1, delta2, scale, join_type, limit));
}

// An offset may split the region or shrink it to nothing, so the list can hold several records or
// none.
std::vector<TypedRegion> OffsetSurface(const TypedRegion& surface, float delta, double scale,
                                       ClipperLib::JoinType join_type, double limit) {
    const ExPolygons regions =
        OffsetPolygonsEx(static_cast<Polygons>(surface.region), delta, scale, join_type, limit);
    std::vector<TypedRegion> out;
    out.reserve(regions.size());
    for (const ExPolygon& region : regions) {
        // Copying the whole record first carries over its other fields; only the region is
        // replaced.
        TypedRegion copy = surface;
        copy.region = region;
        out.push_back(std::move(copy));
    }
    return out;
}

ClipperLib::Paths ClipPolygonsToPaths(ClipperLib::ClipType clip_type, const Polygons& subject,
                                      const Polygons& clip, ClipperLib::PolyFillType fill_type,
                                      SafetyOffset safety) {
    ClipperLib::Clipper clipper;
    AddClosedOperands(clipper, clip_type, subject, clip, safety);
    ClipperLib::Paths result;
    clipper.Execute(clip_type, result, fill_type, fill_type);
    return result;
}

void ClipPolygonsToTree(ClipperLib::ClipType clip_type, const Polygons& subject, const Polygons& clip,
                        ClipperLib::PolyTree* tree, ClipperLib::PolyFillType fill_type, SafetyOffset safety) {
    ClipperLib::Clipper clipper;
    AddClosedOperands(clipper, clip_type, subject, clip, safety);
    clipper.Execute(clip_type, *tree, fill_type, fill_type);
}

// The first pass leaves finished rings, and the second works out their nesting. Clipper winds
// holes opposite to contours, so under the non-zero rule a hole counts 1 - 1 = 0 and stays open.
void ClipPolygonsToTreeTwoPass(ClipperLib::ClipType clip_type, const Polygons& subject, const Polygons& clip,
                               ClipperLib::PolyTree* tree, ClipperLib::PolyFillType fill_type,
                               SafetyOffset safety) {
    ClipperLib::Clipper clipper;
    AddClosedOperands(clipper, clip_type, subject, clip, safety);
    ClipperLib::Paths first;
    clipper.Execute(clip_type, first, fill_type, fill_type);
    // Without this the original operands would take part in the union as well.
    clipper.Clear();
    clipper.AddPaths(first, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, *tree, fill_type, fill_type);
}

// Clipper returns open paths only through a tree, which is why there is no variant with flat
// paths. It also accepts them only as subject; the clip has to be closed.
void ClipPolylinesToTree(ClipperLib::ClipType clip_type, const Polylines& subject, const Polygons& clip,
                         ClipperLib::PolyTree* tree, ClipperLib::PolyFillType fill_type,
                         SafetyOffset safety) {
    ClipperLib::Paths clip_paths = PolygonsToClipperPaths(clip);
    if (safety == SafetyOffset::Inflate) {
        InflateClipperPaths(clip_paths);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(PolylinesToClipperPaths(subject), ClipperLib::ptSubject, false);
    clipper.AddPaths(clip_paths, ClipperLib::ptClip, true);
    clipper.Execute(clip_type, *tree, fill_type, fill_type);
}

Polygons ClipPolygons(ClipperLib::ClipType clip_type, const Polygons& subject, const Polygons& clip,
                      SafetyOffset safety) {
    return ClipperPathsToPolygons(
        ClipPolygonsToPaths(clip_type, subject, clip, ClipperLib::pftNonZero, safety));
}

ExPolygons ClipPolygonsEx(ClipperLib::ClipType clip_type, const Polygons& subject, const Polygons& clip,
                          SafetyOffset safety) {
    ClipperLib::PolyTree tree;
    ClipPolygonsToTreeTwoPass(clip_type, subject, clip, &tree, ClipperLib::pftNonZero, safety);
    return TreeToExPolygons(tree);
}

Polylines ClipPolylines(ClipperLib::ClipType clip_type, const Polylines& subject, const Polygons& clip,
                        SafetyOffset safety) {
    ClipperLib::PolyTree tree;
    ClipPolylinesToTree(clip_type, subject, clip, &tree, ClipperLib::pftNonZero, safety);
    ClipperLib::Paths paths;
    // Picks the open paths out of the tree; their order need not follow the subject's.
    ClipperLib::OpenPathsFromPolyTree(tree, paths);
    return ClipperPathsToPolylines(paths);
}

// Cuts each polygon open at its first vertex, clips the outlines as polylines and then rejoins
// pieces that share an end point. An outline can come back as several pieces when the clip
// interrupts it.
Polylines ClipPolygonsAsPolylines(ClipperLib::ClipType clip_type, const Polygons& subject,
                                  const Polygons& clip, SafetyOffset safety) {
    Polylines outlines;
    outlines.reserve(subject.size());
    for (const Polygon_& polygon : subject) {
        outlines.push_back(polygon.open_at_first());
    }
    Polylines pieces = ClipPolylines(clip_type, outlines, clip, safety);
    // The joining below reads the front and back of each piece, so empty ones have to go first.
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [](const Polyline_Slic3R& piece) { return piece.points.empty(); }),
                 pieces.end());

    // Clipping cuts each outline at its first vertex too; pieces that touch are one piece.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            Points& pi = pieces[i].points;
            Points& pj = pieces[j].points;
            // There are four ways for two ends to meet. The shared point is taken once: A B C and
            // C D become A B C D. When two fronts or two backs meet, the second piece is reversed
            // first so that the points run on in one direction.
            if (pi.back() == pj.front()) {
                pi.insert(pi.end(), pj.begin() + 1, pj.end());
            } else if (pi.front() == pj.back()) {
                pi.insert(pi.begin(), pj.begin(), pj.end() - 1);
            } else if (pi.front() == pj.front()) {
                std::reverse(pj.begin(), pj.end());
                pi.insert(pi.begin(), pj.begin(), pj.end() - 1);
            } else if (pi.back() == pj.back()) {
                std::reverse(pj.begin(), pj.end());
                pi.insert(pi.end(), pj.begin() + 1, pj.end());
            } else {
                continue;
            }
            // The joined piece goes, and the next one slides into its index; stepping j back makes
            // the loop look at it. As j starts at i + 1, it cannot drop below zero.
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
            --j;
        }
    }
    return pieces;
}

// Each segment is clipped as its own polyline and may yield no line, one or several. Subtracting a
// square that covers 40 to 60 from a segment running from 0 to 100 leaves 0 to 40 and 60 to 100,
// so results do not pair up with the input by index.
Lines ClipLines(ClipperLib::ClipType clip_type, const Lines& subject, const Polygons& clip,
                SafetyOffset safety) {
    Polylines polylines;
    polylines.reserve(subject.size());
    for (const Line& line : subject) {
        polylines.push_back(line.to_polyline());
    }
    Lines out;
    for (const Polyline_Slic3R& piece : ClipPolylines(clip_type, polylines, clip, safety)) {
        if (!piece.points.empty()) {
            out.push_back(piece.to_line());
        }
    }
    return out;
}

// A boolean with an empty clip, so only the subject counts. Under the non-zero rule, overlapping
// polygons of the same winding fuse.
ExPolygons UnionToExPolygons(const Polygons& polygons, SafetyOffset safety) {
    return ClipPolygonsEx(ClipperLib::ctUnion, polygons, Polygons(), safety);
}

// This union uses the even-odd rule: with safety off, the overlap of two polygons becomes a gap
// instead of being filled.
void UnionToTree(const Polygons& polygons, ClipperLib::PolyTree* tree, SafetyOffset safety) {
    ClipPolygonsToTree(ClipperLib::ctUnion, polygons, Polygons(), tree, ClipperLib::pftEvenOdd, safety);
}

Polygons UnionChained(const Polygons& polygons, SafetyOffset safety) {
    ClipperLib::PolyTree tree;
    UnionToTree(polygons, &tree, safety);
    Polygons out;
    CollectTreeChained(tree.Childs, &out);
    return out;
}

void CollectTreeChained(const ClipperLib::PolyNodes& nodes, Polygons* out) {
    Points first_points;
    first_points.reserve(nodes.size());
    for (const ClipperLib::PolyNode* node : nodes) {
        // An empty contour still gets a placeholder point, so that first_points and nodes match
        // index by index for the ordering.
        first_points.push_back(
            node->Contour.empty() ? Point() : Point(node->Contour.front().X, node->Contour.front().Y));
    }
    std::vector<ClipperLib::PolyNode*> ordered;
    Geometry::order_by_nearest_items(first_points, nodes, &ordered);
    for (const ClipperLib::PolyNode* node : ordered) {
        // Children are written before their parent, so the innermost rings come first at every
        // level.
        CollectTreeChained(node->Childs, out);
        out->push_back(ClipperPathToPolygon(node->Contour));
        // Clipper winds holes the other way round; reversing them gives the rings in the list the
        // same winding as the contours.
        if (node->IsHole()) {
            out->back().reverse();
        }
    }
}

// Both ways unite the polygons under the non-zero rule into strictly simple rings and differ only
// in vertices on straight stretches: of (0,0), (5,0), (10,0), Drop removes the middle one.
Polygons SimplifyToPolygons(const Polygons& polygons, CollinearPoints collinear) {
    ClipperLib::Paths result;
    if (collinear == CollinearPoints::Preserve) {
        ClipperLib::Clipper clipper;
        // This must be set before AddPaths, because Clipper already discards collinear vertices
        // while taking paths in.
        clipper.PreserveCollinear(true);
        clipper.StrictlySimple(true);
        clipper.AddPaths(PolygonsToClipperPaths(polygons), ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } else {
        ClipperLib::SimplifyPolygons(PolygonsToClipperPaths(polygons), result, ClipperLib::pftNonZero);
    }
    return ClipperPathsToPolygons(result);
}

// Drop simplifies to flat rings and finds their nesting with a second union. Preserve cannot go
// that way, as UnionToExPolygons uses a clipper with default settings that would remove the
// collinear vertices again, so it reads the regions straight from the tree of one union.
ExPolygons SimplifyToExPolygons(const Polygons& polygons, CollinearPoints collinear) {
    if (collinear == CollinearPoints::Drop) {
        return UnionToExPolygons(SimplifyToPolygons(polygons, CollinearPoints::Drop), SafetyOffset::Off);
    }
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    clipper.StrictlySimple(true);
    clipper.AddPaths(PolygonsToClipperPaths(polygons), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return TreeToExPolygons(tree);
}

// A polyline that crosses the clip area comes back as several pieces, and one wholly inside it
// disappears.
Polylines DiffPolylines(const Polylines& subject, const Polygons& clip, SafetyOffset safety) {
    return ClipPolylines(ClipperLib::ctDifference, subject, clip, safety);
}

// The result is a flat list in which holes appear as separate polygons of opposite winding;
// ClipPolygonsEx gives regions instead.
Polygons IntersectPolygons(const Polygons& subject, const Polygons& clip, SafetyOffset safety) {
    return ClipPolygons(ClipperLib::ctIntersection, subject, clip, safety);
}

}  // namespace Slic3r
