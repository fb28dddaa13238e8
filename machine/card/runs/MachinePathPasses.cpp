// The path passes of the curve and tool-path code as the machine path preparation calls them.
#include "machine/card/runs/MachinePathPasses.h"

#include "geometry/curve/CompoundCurve.h"
#include "geometry/polyline/Polyline.h"
#include "toolpath/ToolPathSet.h"
#include "toolpath/ToolPathSupport.h"

namespace {

// The segment pass: the machine points as the curve's block list, one block per point, with the
// corner marks that the knife's machine points read (the corner pass leaves the same list).
// The new list is made aside and put in place under the block-list lock, while the view may be
// drawing the old one; the old blocks go once nothing can reach them.
void FillBlocksFromMachinePoints(CCompoundCurve& curve) {
    std::vector<PointSegment*> fresh;
    fresh.reserve(curve.Job().m_vecMachinePoints.size());
    for (const PointSegment* point : curve.Job().m_vecMachinePoints)
        fresh.push_back(new PointSegment(*point));
    std::vector<PointSegment*> old;
    {
        const std::lock_guard<std::mutex> lock(CCompoundCurve::BlockListMutex());
        old.swap(curve.m_vecBlocks);
        curve.m_vecBlocks.swap(fresh);
        curve.MarkBlockCorners();
    }
    for (PointSegment* block : old)
        delete block;
}

class CurvePasses final : public CMachinePathPasses {
public:
    // The contour builders: outlines offset by the compensation (an open or uncompensated
    // polyline is its own path), ordered from the start point, then the depth passes.
    bool BuildToolPath(const ToolPathRequest& request, std::vector<PointSegment*>& points) override {
        ToolPathSet set;
        SetBoundaries(set, request.polylines);
        if (request.offsetSet && request.offset != 0.0) {
            BuildContours(set, request.offset, request.singleDepth, request.closed, 0.0);
        }
        if (set.contours.empty()) {
            for (const CPolyline* polyline : request.polylines)
                set.contours.push_back(toolpath_detail::CopyPolyline(*polyline));
        }
        PrepareContourPaths(set, request.contour, request.startPoint, request.singleDepth, request.router,
                            false, request.innerContour, false);
        std::vector<PointSegment*> blocks;
        if (!GeneratePassBlocks(set, request.toolType, blocks, request.depth, request.stepDepth,
                                request.lastDepth, request.lastDepthOn))
            return false;
        points.insert(points.end(), blocks.begin(), blocks.end());
        return true;
    }

    bool SegmentPass(CCompoundCurve& curve) override {
        // A piece of a split curve was cut out of its parent's block list: its blocks are its path.
        if (curve.Job().m_bPiece)
            curve.MarkBlockCorners();
        else
            FillBlocksFromMachinePoints(curve);
        return true;
    }

    bool KnifeMachinePoints(CCompoundCurve& curve, int head) override {
        return curve.BuildMachinePoints(head) != 0;
    }

    void CornerPass(CCompoundCurve& curve) override { FillBlocksFromMachinePoints(curve); }

    void SpeedPass(CCompoundCurve& curve, std::vector<PointSegment*>& points, double speed,
                   double toolValue) override {
        curve.SetArcSpeedFactors(points, speed, toolValue);
    }

    double KissCutPass(CCompoundCurve&, double, double carried, bool, bool) override { return carried; }
    // The curve's block list holds its tool path with the corner marks (the corner pass ran).
    void SplitIntoPieces(CCompoundCurve& curve) override { curve.SplitForAvoidOverCut(); }
    // The carpet loops are made from the block list: the curve's vertices, as its machine points.
    void CarpetPass(CCompoundCurve& curve, double toolSize, bool bothTurns) override {
        FillBlocksFromMachinePoints(curve);
        curve.BuildCarpetCuttingPoints(toolSize, bothTurns);
    }
};

}  // namespace

CMachinePathPasses& CurveMachinePathPasses() {
    static CurvePasses passes;
    return passes;
}
