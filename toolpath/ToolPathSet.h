#pragma once
// The work record of the tool-path builders and the builders themselves. A caller creates the
// record on its stack, hands it the closed outlines of a part (outer outlines counter-clockwise,
// holes clockwise, last vertex repeating the first), runs one fixed sequence of builders and
// destroys it:
//   infill:   SetBoundaries, BuildContourRings, BuildFillLines, OrderFillLines (or OrderRings),
//             CollectInfillPaths, GeneratePassBlocks;
//   contours: SetBoundaries, BuildContours, PrepareContourPaths, GeneratePassBlocks.
// Lengths are millimetres; integer polygon work is in mm x kToolPathScale.
#include <vector>

#include "geometry/math/Point3D.h"
#include "geometry/records/PointSegment.h"

class CPolyline;

constexpr double kToolPathScale = 10000.0;

struct ToolPathSet {
    std::vector<CPolyline*> boundaries;             // the input outlines; the caller's
    std::vector<CPolyline*> roughContours;          // contours of the roughing passes
    std::vector<CPolyline*> contours;               // the finishing contours, or the innermost rings
    std::vector<CPolyline*> pathCopies;             // copies of the ordered paths for every pass but the last
    std::vector<CPolyline*> paths;                  // the ordered paths of the last pass
    std::vector<std::vector<CPolyline*>> ringSets;  // one list per offset ring
    std::vector<CPolyline*> rings;                  // the rings in cutting order
    std::vector<CPolyline*> fillLines;              // the fill polylines in cutting order
    CPoint3D lastPoint;                             // the point of the last block made

    ToolPathSet() = default;
    ToolPathSet(const ToolPathSet&) = delete;
    ToolPathSet& operator=(const ToolPathSet&) = delete;
    // Frees every polyline the record still holds (each once; never the boundaries).
    ~ToolPathSet();
};

// Work record.

// Deletes what boundaries still holds, then takes the caller's outlines (not owned).
void SetBoundaries(ToolPathSet& set, const std::vector<CPolyline*>& list);
// Deletes the paths and their copies.
void ClearPaths(ToolPathSet& set);
// The rings and fill lines, simplified at 0.02 mm, become the paths (rings first when asked),
// each with an independent copy for the earlier passes.
void CollectInfillPaths(ToolPathSet& set, bool ringsFirst);
void ReverseInfillPaths(ToolPathSet& set);
// A straight move to the point (the caller owns the block): metric and absolute, feed and
// spindle speed 0, vertical-only when only z changes from the last block.
PointSegment* MakeLinearBlock(ToolPathSet& set, const CPoint3D& point, bool rapid, bool finalPass);

// Pocket infill.

// Offset rings inward from the outlines: the first at cutter / 2, then every step; count -1
// until nothing is left, 0 none (the outlines shrunk by 0.01 mm become contours), else exactly
// count rings.
void BuildContourRings(ToolPathSet& set, double cutter, double step, int count);
// Parallel fill lines at the step and angle (radians) inside contours shrunk by step / 2.
void BuildFillLines(ToolPathSet& set, double step, double angle, double overshoot);
// Greedy nearest-neighbour order of the fill lines from the origin, then OrderRings.
void OrderFillLines(ToolPathSet& set, bool keepDirection);
void OrderRings(ToolPathSet& set);

// Contour paths.

// The outlines offset by the tool compensation, and the roughing contours with their allowance.
void BuildContours(ToolPathSet& set, double offset, bool singlePass, bool sameRough, double allowance);
// Inner outlines before the outlines that contain them, parts in bands across the sheet; indices
// receives each entry's former position.
void OrderContoursForCutting(std::vector<CPolyline*>& list, std::vector<int>& indices);
void PrepareContourPaths(ToolPathSet& set, bool keepDirection, const CPoint3D& startPoint, bool singlePass,
                         bool drillSmall, bool ordered, bool reverse, bool chooseStart);

// Depth passes.

// The machining blocks of every path in depth passes into blocks (old blocks deleted). False,
// with a message and blocks unchanged, when the depth exceeds the material thickness.
bool GeneratePassBlocks(ToolPathSet& set, int tool, std::vector<PointSegment*>& blocks, double depth,
                        double step, double lastDepth, bool lastDepthOn);
// The blocks of one pass at height z of path index of list.
void AddPathBlocks(ToolPathSet& set, int tool, double descent, std::vector<CPolyline*>& list,
                   std::vector<PointSegment*>& blocks, double z, bool finalPass, bool rapidStart, int index,
                   bool keepOrder);
// Closed paths run past their closing point by length.
void ExtendClosedPaths(ToolPathSet& set, double length, bool fromPaths);
