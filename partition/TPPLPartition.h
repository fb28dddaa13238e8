#pragma once
// Splitting simple polygons, with or without holes, into triangles, y-monotone pieces or convex pieces.
// The class holds no data: any instance, a temporary included, serves for any call.
// Every procedure returns 1 on success and 0 on failure and appends copies to the caller's list
// without emptying it first.
#include <cstdint>

#include "partition/TPPLPoly.h"

// One corner of a ring kept in an array and linked in a circle (ear clipping, convex partition).
struct RingVertex {
    bool active = true;  // false once clipped off
    bool convex = false;
    bool ear = false;
    PartitionPoint point;
    double angle = 0.0;  // cosine of the corner angle; larger means sharper
    RingVertex* previous = nullptr;
    RingVertex* next = nullptr;
};

class TPPLPartition {
public:
    struct Diagonal {
        int32_t index1 = 0;
        int32_t index2 = 0;
    };

    // Predicates; every comparison is exact.
    static bool IsLeftTurn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3);
    static bool IsRightTurn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3);
    // The closed triangle for a counter-clockwise p1, p2, p3: edges and corners count as inside.
    static bool InTriangle(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                           const PartitionPoint& p);
    // Whether p lies inside the angle that a counter-clockwise ring makes at p2.
    static bool InVertexCone(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                             const PartitionPoint& p);
    // Segments sharing an end point never cross; touching and collinear overlap do.
    static bool SegmentsCross(const PartitionPoint& p11, const PartitionPoint& p12, const PartitionPoint& p21,
                              const PartitionPoint& p22);
    // The sweep order: lower y first, then lower x.
    static bool IsBelow(const PartitionPoint& p1, const PartitionPoint& p2);
    // (0, 0) for the zero vector.
    static PartitionPoint UnitVector(const PartitionPoint& p);
    static double PointDistance(const PartitionPoint& p1, const PartitionPoint& p2);

    // Plane sweep into y-monotone pieces, then a stack walk of each piece. Outer rings counter-clockwise,
    // holes clockwise; holes are told apart by orientation, the hole flag is not read.
    int SplitMonotone(const TPPLPolyList& input, TPPLPolyList& output);
    int TriangulateMonotonePiece(const TPPLPoly& piece, TPPLPolyList& output);
    int TriangulateBySweep(const TPPLPolyList& input, TPPLPolyList& output);
    int TriangulateBySweep(const TPPLPoly& polygon, TPPLPolyList& output);

    // Joins every polygon flagged as a hole to an outer polygon by a double edge.
    int BridgeHoles(const TPPLPolyList& input, TPPLPolyList& output);
    // Clips the sharpest ear first. The list form bridges the holes before.
    int TriangulateEars(const TPPLPoly& polygon, TPPLPolyList& output);
    int TriangulateEars(const TPPLPolyList& input, TPPLPolyList& output);
    // Ear triangulation, then removal of diagonals while both sides stay convex.
    int PartitionConvexByMerge(const TPPLPoly& polygon, TPPLPolyList& output);
    int PartitionConvexByMerge(const TPPLPolyList& input, TPPLPolyList& output);
    // Recomputes the convex, angle and ear fields of one ring entry against the whole array.
    void UpdateRingVertex(RingVertex& vertex, const RingVertex* vertices, int32_t count);

    // Dynamic programming over point pairs, for one counter-clockwise polygon without holes.
    int TriangulateMinWeight(const TPPLPoly& polygon, TPPLPolyList& output);
    int PartitionConvexOptimal(const TPPLPoly& polygon, TPPLPolyList& output);

private:
    struct ConvexSearch;
    static void UpdateRingConvexity(RingVertex& vertex);
    static bool InRingCone(const RingVertex& vertex, const PartitionPoint& p);
    static void RecordCandidate(ConvexSearch& search, int32_t a, int32_t b, int64_t weight, int32_t i,
                                int32_t j);
    static void ExtendChainA(ConvexSearch& search, int32_t i, int32_t j, int32_t k);
    static void ExtendChainB(ConvexSearch& search, int32_t i, int32_t j, int32_t k);
    static int ExtractConvexPieces(ConvexSearch& search, TPPLPolyList& pieces);
};
