// The machine path preparation of a job: every curve of the per-head lists gets its machine
// points by its head's tool type, is marked ready as soon as they exist, and raises the
// first-path-ready flag so that the cutting run may start while later curves are prepared.
#include <cmath>
#include <memory>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/polyline/Polyline.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/runs/MachinePathPasses.h"

namespace {

constexpr int kVCutTool = 1;
constexpr int kCreasingTool = 6;
constexpr int kRouterTool = 7;
constexpr int kKissCutTool = 8;
constexpr int kPunchTool = 10;
constexpr int kPenTool = 11;
constexpr int kPlotTool = 14;
constexpr int kCarpetTool = 15;

bool IsOffsetTool(int tool) {
    return tool == kRouterTool || tool == kKissCutTool || tool == kPenTool;
}

int ToolDataIndex(int tool) {
    return tool >= 0 && tool < kToolCount ? tool : 0;
}

// The curve's compensation side (its contour process): 0 none, 1 on the path, 2 the other side.
int CompensationSide(const CCompoundCurve& curve) {
    return curve.m_iPathParam2;
}

// The tool diameter; the curve keeps the cutter radius.
double ToolDiameter(const CCompoundCurve& curve) {
    return 2.0 * curve.m_dSpeed4;
}

// Half the diameter outwards; inwards for compensation side 2, or for a set side on an inner
// contour. An inward offset takes the inner bleed in place of the diameter's half when enabled.
double CompensationOffset(const MachineParameters& p, const CCompoundCurve& curve, double diameter) {
    const int side = CompensationSide(curve);
    const bool inwards = side == 2 || (side != 0 && curve.m_bOuter == 0);
    if (!inwards)
        return diameter / 2.0;
    return p.m_bEnableInnerChuxueValue ? p.m_dInnerChuxueValue - diameter / 2.0 : -diameter / 2.0;
}

// One pass: each pass takes the total depth, and a last pass, when taken, does too.
bool IsSingleDepth(const ToolPathRequest& r) {
    return !(std::fabs(r.depth - r.stepDepth) > 0.0001 ||
             (r.lastDepthOn && std::fabs(r.depth - r.lastDepth) > 0.01));
}

// The curve's own three depths (total, each pass, last pass) with the last pass taken when it
// is more than a trace.
void SetCurveDepths(ToolPathRequest& request, const CCompoundCurve& curve) {
    request.depth = curve.m_dSpeed1;
    request.stepDepth = curve.m_dSpeed2;
    request.lastDepth = curve.m_dSpeed3;
    request.lastDepthOn = curve.m_dSpeed3 > 0.05;
    request.singleDepth = IsSingleDepth(request);
}

std::unique_ptr<CPolyline> PolylineOf(const CCompoundCurve& curve) {
    auto polyline = std::make_unique<CPolyline>();
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i) {
        const CDot* dot = curve.m_aVertices[i];
        polyline->AddVertexXYZ(dot->m_dX, dot->m_dY, dot->m_dZ);
    }
    return polyline;
}

void AddVerticesAsMachinePoints(CCompoundCurve& curve) {
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i) {
        const CDot* dot = curve.m_aVertices[i];
        curve.Job().m_vecMachinePoints.push_back(
            new PointSegment(CPoint3D(dot->m_dX, dot->m_dY, dot->m_dZ), 1));
    }
}

// One preparation: the card's settings and flags, the passes and the list being prepared.
class PathPreparation {
public:
    PathPreparation(CNewMotionCard& card, CMachinePathPasses& passes)
        : m_card(card), m_p(card.m_Para), m_passes(passes) {}

    // False when a stop was seen or a curve's knife points were not made.
    bool PrepareList(int list) {
        m_head = CNewMotionCard::JobListHead(list);
        m_tool = m_p.m_iCurrentTool[m_head];
        m_bleed = m_p.m_bEnableChuxueValue ? m_p.m_dChuxueValue : 0.0;
        std::vector<CCompoundCurve*>& curves = m_card.m_arrJobCurves[list];
        if (m_tool == kRouterTool && m_p.m_bRouterParameterCusomized) {
            PrepareRouterTogether(curves);
            return true;
        }
        double carried = 0.0;
        for (std::size_t i = 0; i < curves.size(); ++i) {
            if (g_bStopRequest)
                return false;
            CCompoundCurve& curve = *curves[i];
            if (m_tool == kCarpetTool) {
                if (PrepareCarpet(curve))
                    continue;
            } else if (!PrepareCurve(curve, i == 0, i + 1 == curves.size(), carried)) {
                continue;
            }
            const bool knifeLater = m_p.m_bAvoidOverCut && m_tool != kVCutTool;
            if (knifeLater || curve.Job().m_bPrecomputed || IsOffsetTool(m_tool))
                continue;
            if (!MakeKnifePoints(curve))
                return false;
        }
        if (m_p.m_bAvoidOverCut && m_tool != kVCutTool)
            return SplitAndMakeKnifePoints(curves);
        return true;
    }

    bool AnyReady() const { return m_anyReady; }

private:
    void MarkReady(CCompoundCurve& curve) {
        curve.Job().m_bPathReady = 1;
        m_card.m_bFirstPathReady = 1;
        m_anyReady = true;
    }

    bool MakeKnifePoints(CCompoundCurve& curve) {
        if (!m_passes.SegmentPass(curve) || !m_passes.KnifeMachinePoints(curve, m_head))
            return false;
        MarkReady(curve);
        return true;
    }

    // One tool path for all the router's curves, in the first curve's machine points.
    void PrepareRouterTogether(std::vector<CCompoundCurve*>& curves) {
        if (m_card.m_pDoc != nullptr)
            m_card.m_pDoc->RecognizeInnerOuter(curves, !m_p.m_bRecoInoutPrecisely);
        std::vector<std::unique_ptr<CPolyline>> polylines;
        for (CCompoundCurve* curve : curves) {
            curve->Job().m_iState = 0;
            curve->Job().ClearMachinePoints();
            if (curve->m_aVertices.GetSize() == 0)
                continue;
            polylines.push_back(PolylineOf(*curve));
            if (curve->m_bOuter != 0)
                polylines.back()->MakeCounterClockwise();
            else
                polylines.back()->MakeClockwise();
        }
        if (polylines.empty())
            return;
        CCompoundCurve& first = *curves.front();
        const CurveJobState& job = first.GetJob();
        const double diameter = 2.0 * m_bleed + ToolDiameter(first);
        ToolPathRequest request;
        for (const auto& polyline : polylines)
            request.polylines.push_back(polyline.get());
        request.offsetSet = true;
        request.offset = CompensationOffset(m_p, first, diameter);
        SetCurveDepths(request, first);
        request.closed = true;
        request.contour = ContourTest(first);
        request.router = true;
        request.innerContour = job.m_bInnerContour != 0;
        request.toolType = kRouterTool;
        // A refused build (its depth above the material) leaves the curve without points.
        m_passes.BuildToolPath(request, first.Job().m_vecMachinePoints);
        m_passes.SpeedPass(first, first.Job().m_vecMachinePoints, m_p.m_dCuttingSpeedX[m_head],
                           m_p.m_dArcSpeed[kRouterTool]);
        first.Job().m_bPathBuilt = 1;
        MarkReady(first);
    }

    // True when the carpet pass made the curve ready (nothing more to do for it).
    bool PrepareCarpet(CCompoundCurve& curve) {
        CurveJobState& job = curve.Job();
        job.ClearMachinePoints();
        AddVerticesAsMachinePoints(curve);
        if (curve.m_bCarpetCorners || curve.m_bCarpetBothTurns) {
            // The loops' size is the carpet blade's radius of the infill data.
            m_passes.CarpetPass(curve, m_p.m_dCutterradius,
                                curve.m_bCarpetBothTurns && CompensationSide(curve) == 1);
            MarkReady(curve);
            return true;
        }
        m_passes.CornerPass(curve);
        job.m_bPathBuilt = 1;
        return false;
    }

    bool ContourTest(CCompoundCurve& curve) const {
        CCompoundCurve* tested = &curve;
        if (m_p.m_bInProfileUseOutprofile && curve.Job().m_pOutline != nullptr)
            tested = curve.Job().m_pOutline;
        const bool outer =
            m_card.m_pDoc != nullptr ? m_card.m_pDoc->IsOuterContour(tested) : tested->m_bOuter != 0;
        return curve.Job().m_bInnerContour ? !outer : outer;
    }

    // False when the curve was left as it is (a kept path, no vertices).
    bool PrepareCurve(CCompoundCurve& curve, bool first, bool last, double& carried) {
        CurveJobState& job = curve.Job();
        if (job.m_bPrecomputed && !job.m_bRebuildPrecomputed) {
            MarkReady(curve);
            return false;
        }
        job.ClearMachinePoints();
        if (curve.m_aVertices.GetSize() == 0)
            return false;
        const bool router = m_tool == kRouterTool;
        std::unique_ptr<CPolyline> polyline = PolylineOf(curve);
        polyline->MakeCounterClockwise();
        if (router && job.m_bPathOption)
            polyline->m_nPathMark = 1;

        ToolPathRequest request;
        double diameter = 2.0 * m_bleed;
        if (router && CompensationSide(curve) != 1)
            diameter += ToolDiameter(curve);
        if (router) {
            SetCurveDepths(request, curve);
        } else {
            // Every other tool cuts through the material in one pass.
            request.depth = m_p.m_dMaterialThickness;
            request.stepDepth = m_p.m_dMaterialThickness;
            request.lastDepth = 0.0;
            request.lastDepthOn = false;
            request.singleDepth = true;
        }
        const CPoint3D start = polyline->GetStartPoint();
        const CPoint3D end = polyline->GetEndPoint();
        request.offsetSet = std::hypot(start.m_dX - end.m_dX, start.m_dY - end.m_dY) < 1e-20;
        request.offset = request.offsetSet ? CompensationOffset(m_p, curve, diameter) : 0.0;
        request.closed = request.offsetSet;
        request.contour = ContourTest(curve);
        request.startPoint = start;
        request.router = router;
        request.innerContour = job.m_bInnerContour != 0;
        request.toolType = m_tool;
        request.polylines.push_back(polyline.get());

        // A router path computed before and asked to be rebuilt gets the new points appended.
        if (router && job.m_bPrecomputed && job.m_bRebuildPrecomputed) {
            std::vector<PointSegment*> scratch;
            m_passes.BuildToolPath(request, scratch);
            job.m_vecMachinePoints.insert(job.m_vecMachinePoints.end(), scratch.begin(), scratch.end());
        } else {
            m_passes.BuildToolPath(request, job.m_vecMachinePoints);
        }
        if (!IsOffsetTool(m_tool))
            m_passes.CornerPass(curve);
        else
            m_passes.SpeedPass(curve, job.m_vecMachinePoints, m_p.m_dCuttingSpeedX[m_head],
                               m_p.m_dArcSpeed[ToolDataIndex(m_tool)]);
        if (m_tool == kKissCutTool)
            carried = m_passes.KissCutPass(curve, m_p.m_MaximalCutterDepthX[m_head], carried, first, last);
        job.m_bPathBuilt = 1;
        if (IsOffsetTool(m_tool))
            MarkReady(curve);
        return true;
    }

    // Knife curves split where an overcut is to be avoided; the list then holds the pieces.
    bool SplitAndMakeKnifePoints(std::vector<CCompoundCurve*>& curves) {
        const bool split = m_tool != kCreasingTool && m_tool != kKissCutTool && m_tool != kVCutTool &&
                           m_tool != kRouterTool && m_tool != kPunchTool && m_tool != kPenTool;
        std::vector<CCompoundCurve*> result;
        for (CCompoundCurve* curve : curves) {
            if (split)
                m_passes.SplitIntoPieces(*curve);
            if (curve->SubCurves().empty()) {
                result.push_back(curve);
                continue;
            }
            for (CCompoundCurve* piece : curve->SubCurves()) {
                piece->Job().m_bPiece = 1;
                result.push_back(piece);
            }
        }
        curves = std::move(result);
        for (CCompoundCurve* curve : curves) {
            if (g_bStopRequest)
                return false;
            if (curve->Job().m_bPrecomputed)
                continue;
            if (!MakeKnifePoints(*curve))
                return false;
        }
        m_card.m_bFirstPathReady = 1;
        return true;
    }

    CNewMotionCard& m_card;
    MachineParameters& m_p;
    CMachinePathPasses& m_passes;
    int m_head = 0;
    int m_tool = 0;
    double m_bleed = 0.0;
    bool m_anyReady = false;
};

}  // namespace

bool CNewMotionCard::PrepareMachinePaths() {
    MachineParameters& p = m_Para;
    CMachinePathPasses& passes = m_pPathPasses != nullptr ? *m_pPathPasses : CurveMachinePathPasses();
    m_bPathsComplete = 0;
    m_bPreparationEnded = 0;
    PathPreparation preparation(*this, passes);
    bool plotSeen = false;
    for (int list : {0, 1, 2, 5}) {
        if (m_arrJobCurves[list].empty())
            continue;
        const int tool = p.m_iCurrentTool[JobListHead(list)];
        if (tool == kPlotTool) {
            plotSeen = true;
            continue;
        }
        // Each list runs with the overcut value cleared (when overcuts are avoided) and the smooth
        // start off except on a router; both are put back after the list, whatever its end.
        double& overcut = p.m_dOverCutDis[ToolDataIndex(tool)];
        const double savedOvercut = overcut;
        const int savedSmoothStart = p.m_bEnableSmoothStart;
        if (p.m_bAvoidOverCut)
            overcut = 0.0;
        if (tool != kRouterTool)
            p.m_bEnableSmoothStart = 0;
        const bool prepared = preparation.PrepareList(list);
        overcut = savedOvercut;
        p.m_bEnableSmoothStart = savedSmoothStart;
        if (!prepared) {
            m_bPreparationEnded = 1;
            return false;
        }
    }
    if (!preparation.AnyReady() && plotSeen)
        m_bFirstPathReady = 1;
    m_bPathsComplete = 1;
    m_bPreparationEnded = 1;
    return true;
}
