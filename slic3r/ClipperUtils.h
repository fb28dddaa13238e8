#pragma once
// The integer geometry meets Clipper: conversions both ways, offsets and booleans whose results
// come back as polygons, polylines or regions with holes. Slic3r points and Clipper points carry
// the same 64-bit values; polygons are implicitly closed on both sides.
#include <clipper.hpp>

#include "slic3r/ExPolygon.h"
#include "slic3r/Polygon.h"
#include "slic3r/Polyline.h"

namespace Slic3r {

class TypedRegion;

// Whether a boolean first grows one side by the safety margin (InflateClipperPaths).
enum class SafetyOffset { Off, Inflate };
// Whether simplification keeps vertices on straight stretches.
enum class CollinearPoints { Drop, Preserve };

// The working scale, growth and miter limit of the safety margin: 10 units of the caller's grid.
constexpr double kSafetyScale = 100000.0;
constexpr double kSafetyGrowth = 1000000.0;
constexpr double kSafetyMiterLimit = 2.0;

ClipperLib::Path MultiPointToClipperPath(const MultiPoint& points);
ClipperLib::Paths PolygonsToClipperPaths(const Polygons& polygons);
ClipperLib::Paths PolylinesToClipperPaths(const Polylines& polylines);
Polygon_ ClipperPathToPolygon(const ClipperLib::Path& path);
Polyline_Slic3R ClipperPathToPolyline(const ClipperLib::Path& path);
Polygons ClipperPathsToPolygons(const ClipperLib::Paths& paths);
Polylines ClipperPathsToPolylines(const ClipperLib::Paths& paths);
// An even-odd union of the paths, as regions.
ExPolygons ClipperPathsToExPolygons(const ClipperLib::Paths& paths);
ExPolygons TreeToExPolygons(const ClipperLib::PolyTree& tree);
// The node as a region with its children as holes; islands inside the holes follow it.
void AddOuterNodeToExPolygons(const ClipperLib::PolyNode& node, ExPolygons* out);
Polygons ExPolygonsToPolygons(const ExPolygons& expolygons);
std::size_t CountPolygons(const ExPolygons& expolygons);

// Every coordinate times the factor, truncated toward zero, in place.
void ScaleClipperPaths(ClipperLib::Paths& paths, double factor);
// Grows every closed path by 10 units (miter joins), in place; the number and order of paths may
// change.
void InflateClipperPaths(ClipperLib::Paths& paths);

// Offsets: the input is scaled by the working scale, offset by delta x scale and scaled back.
// The limit is the arc tolerance for round joins and the miter limit otherwise.
ClipperLib::Paths OffsetPolygonsToPaths(const Polygons& polygons, float delta, double scale,
                                        ClipperLib::JoinType join_type, double limit);
Polygons OffsetPolygons(const Polygons& polygons, float delta, double scale, ClipperLib::JoinType join_type,
                        double limit);
ExPolygons OffsetPolygonsEx(const Polygons& polygons, float delta, double scale,
                            ClipperLib::JoinType join_type, double limit);
ExPolygons OffsetExPolygonsEx(const ExPolygons& expolygons, float delta, double scale,
                              ClipperLib::JoinType join_type, double limit);
// Open input, butt ends.
ClipperLib::Paths OffsetPolylinesToPaths(const Polylines& polylines, float delta, double scale,
                                         ClipperLib::JoinType join_type, double limit);
Polygons OffsetPolylines(const Polylines& polylines, float delta, double scale,
                         ClipperLib::JoinType join_type, double limit);
// Offset by delta1, then the result by delta2, with one offset object.
ClipperLib::Paths Offset2PolygonsToPaths(const Polygons& polygons, float delta1, float delta2, double scale,
                                         ClipperLib::JoinType join_type, double limit);
Polygons Offset2Polygons(const Polygons& polygons, float delta1, float delta2, double scale,
                         ClipperLib::JoinType join_type, double limit);
ExPolygons Offset2PolygonsEx(const Polygons& polygons, float delta1, float delta2, double scale,
                             ClipperLib::JoinType join_type, double limit);
// One copy of the record per resulting region, kinds kept.
std::vector<TypedRegion> OffsetSurface(const TypedRegion& surface, float delta, double scale,
                                       ClipperLib::JoinType join_type, double limit);

// Booleans. With the safety margin a union grows its subject, every other operation its clip.
ClipperLib::Paths ClipPolygonsToPaths(ClipperLib::ClipType clip_type, const Polygons& subject,
                                      const Polygons& clip, ClipperLib::PolyFillType fill_type,
                                      SafetyOffset safety);
void ClipPolygonsToTree(ClipperLib::ClipType clip_type, const Polygons& subject, const Polygons& clip,
                        ClipperLib::PolyTree* tree, ClipperLib::PolyFillType fill_type, SafetyOffset safety);
// Clips into paths, then unites those paths into the tree.
void ClipPolygonsToTreeTwoPass(ClipperLib::ClipType clip_type, const Polygons& subject, const Polygons& clip,
                               ClipperLib::PolyTree* tree, ClipperLib::PolyFillType fill_type,
                               SafetyOffset safety);
// Open subject paths; the safety margin always grows the clip.
void ClipPolylinesToTree(ClipperLib::ClipType clip_type, const Polylines& subject, const Polygons& clip,
                         ClipperLib::PolyTree* tree, ClipperLib::PolyFillType fill_type, SafetyOffset safety);

// These use the non-zero fill rule.
Polygons ClipPolygons(ClipperLib::ClipType clip_type, const Polygons& subject, const Polygons& clip,
                      SafetyOffset safety);
ExPolygons ClipPolygonsEx(ClipperLib::ClipType clip_type, const Polygons& subject, const Polygons& clip,
                          SafetyOffset safety);
Polylines ClipPolylines(ClipperLib::ClipType clip_type, const Polylines& subject, const Polygons& clip,
                        SafetyOffset safety);
// The polygons' outlines clipped as polylines, pieces that touch joined again.
Polylines ClipPolygonsAsPolylines(ClipperLib::ClipType clip_type, const Polygons& subject,
                                  const Polygons& clip, SafetyOffset safety);
Lines ClipLines(ClipperLib::ClipType clip_type, const Lines& subject, const Polygons& clip,
                SafetyOffset safety);

ExPolygons UnionToExPolygons(const Polygons& polygons, SafetyOffset safety);
void UnionToTree(const Polygons& polygons, ClipperLib::PolyTree* tree, SafetyOffset safety);
// The union's rings, each region's inner rings before it, regions in nearest-neighbour order.
Polygons UnionChained(const Polygons& polygons, SafetyOffset safety);
void CollectTreeChained(const ClipperLib::PolyNodes& nodes, Polygons* out);

Polygons SimplifyToPolygons(const Polygons& polygons, CollinearPoints collinear);
ExPolygons SimplifyToExPolygons(const Polygons& polygons, CollinearPoints collinear);

// The parts of the polylines outside the clip polygons.
Polylines DiffPolylines(const Polylines& subject, const Polygons& clip, SafetyOffset safety);
// The common area of the two polygon sets.
Polygons IntersectPolygons(const Polygons& subject, const Polygons& clip, SafetyOffset safety);

}  // namespace Slic3r
