// PathGroup::GeneratePaths: a path group's curves as milling passes. The curves are checked
// against the table, marked outer boundary or hole by the document's containment analysis,
// turned into closed polylines (outer boundaries counter-clockwise, holes clockwise) and handed
// to the tool-path builders of toolpath/ToolPathSet.h:
//   contour: SetBoundaries, BuildContours, PrepareContourPaths, GeneratePassBlocks, then the
//            bend slow-down of CCompoundCurve::SetArcSpeedFactors;
//   pocket:  per outer boundary with its holes: SetBoundaries, BuildContourRings, BuildFillLines
//            and OrderFillLines (parallel lines) or OrderRings (concentric rings),
//            ReverseInfillPaths, CollectInfillPaths, GeneratePassBlocks.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "app/document/PointListRoutines.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Progress.h"
#include "geometry/polyline/Polyline.h"
#include "toolpath/PathGroup.h"
#include "toolpath/ToolPathSet.h"

namespace {

constexpr int kOffTableText = 664;
constexpr int kRingLimitText = 2225;
constexpr int kGeneratingText = 2226;

// The builders take every per-tool setting from this tool of the machine's tool table.
constexpr int kMillTool = 7;

void DeletePolylines(std::vector<CPolyline*>& list) {
    for (CPolyline* polyline : list) {
        delete polyline;
    }
    list.clear();
}

// Every curve's box lies within the table 0 to X, 0 to Y; its edges may touch the borders.
bool OnTable(const std::vector<CCompoundCurve*>& curves, const MachineParameters& para) {
    for (CCompoundCurve* curve : curves) {
        const CBox3D box = curve->GetBoundingRect(true);
        if (box.m_dMinX < 0.0 || box.m_dMinY < 0.0 || box.m_dMaxX > para.m_dTableSizeX ||
            box.m_dMaxY > para.m_dTableSizeY) {
            return false;
        }
    }
    return true;
}

}  // namespace

void PathGroup::GeneratePaths(CRuviRIDoc& doc) {
    for (PointSegment* block : m_vecResults) {
        delete block;
    }
    m_vecResults.clear();
    if (m_vecInputCurves.empty()) {
        return;
    }
    const MachineParameters& para = doc.MachineParams();
    if (!OnTable(m_vecInputCurves, para)) {
        AfxMessageBox(GetLangText(kOffTableText).GetString(), MB_OK | MB_SYSTEMMODAL);
        return;
    }
    if (m_iPathType != kPathTypeContour && m_iPathType != kPathTypePocket) {
        m_bGenerated = 1;
        return;
    }
    // A limited ring count below -1 has no meaning (-1 already means "until nothing is left"):
    // refused before the curves are analysed or anything is built.
    if (m_iPathType == kPathTypePocket && m_iScanType == 1 && m_bLimitTimes != 0 && m_iContourLaps < -1) {
        AfxMessageBox(GetLangText(kRingLimitText).GetString(), MB_OK | MB_ICONERROR);
        return;
    }

    const double total = m_dTotalDepth;
    const double step = m_dStepDepth;
    const double last = m_dLastDepth;
    const double width = m_tool.m_dPara1 + 2.0 * m_dCompensation;
    const bool quickContainment = para.m_bRecoInoutPrecisely == 0;

    // The analysis sees only the group's own curves: a hole whose outer curve is not in the group
    // counts as an outer boundary here.
    std::vector<CCompoundCurve*> work = m_vecInputCurves;
    // Not cancellable: a cut-short tree would mill a hole as an outer boundary.
    doc.BuildContourTree(work, false, quickContainment, false, false);

    if (m_iPathType == kPathTypeContour) {
        std::vector<CPolyline*> outlines;
        for (CCompoundCurve* curve : work) {
            if (curve->m_aVertices.GetSize() > 0) {
                outlines.push_back(OrientedCurvePolyline(*curve, curve->m_bOuter == 1));
            }
        }
        if (outlines.empty()) {
            return;
        }
        const bool useLast = last > 0.05;
        double offset = 0.0;
        if (m_iCurrentContourProcess == 0) {
            offset = width / 2.0;
        } else if (m_iCurrentContourProcess == 2) {
            offset = -width / 2.0;
        }
        const bool singlePass =
            !(std::fabs(total - step) > 0.0001 || (useLast && std::fabs(total - last) > 0.01));
        {
            ToolPathSet set;
            SetBoundaries(set, outlines);
            BuildContours(set, offset, singlePass, false, m_dLastDepthDis);
            PrepareContourPaths(set, true, CPoint3D(0.0, 0.0, 0.0), singlePass, true, true,
                                m_bReverseDir != 0, true);
            GeneratePassBlocks(set, kMillTool, m_vecResults, total, step, last, useLast);
        }
        CCompoundCurve speeds;
        speeds.SetArcSpeedFactors(m_vecResults, m_tool.m_dPara2, para.m_dArcSpeed[kMillTool]);
        DeletePolylines(outlines);
        m_bGenerated = 1;
        return;
    }

    double stepOver = width * (1.0 - m_iOverlapRate / 100.0);
    if (std::fabs(stepOver) < 0.001) {
        stepOver = width;
    }
    const double angle = m_dInfillInclination * std::numbers::pi / 180.0;
    const bool useLast = std::fabs(last) > 0.00001;

    std::vector<CCompoundCurve*> outers;
    for (CCompoundCurve* curve : work) {
        if (curve->m_aVertices.GetSize() > 0 && curve->m_bOuter == 1) {
            outers.push_back(curve);
        }
    }
    std::unique_ptr<ruviri::IProgressSink> progress;
    if (outers.size() > 1) {
        progress = ruviri::CreateProgress(nullptr);
        progress->SetWindowText(GetLangText(kGeneratingText).GetString());
        progress->SetRange(0, static_cast<int>(outers.size()));
    }
    std::vector<PointSegment*> blocks;
    for (size_t k = 0; k < outers.size(); ++k) {
        CCompoundCurve* outer = outers[k];
        std::vector<CPolyline*> boundary{OrientedCurvePolyline(*outer, true)};
        for (CCompoundCurve* hole : outer->m_aHoles) {
            if (hole->m_bUsed == 0 && hole->m_aVertices.GetSize() > 0) {
                boundary.push_back(OrientedCurvePolyline(*hole, false));
            }
        }
        {
            ToolPathSet set;
            SetBoundaries(set, boundary);
            if (m_iScanType == 0) {
                BuildContourRings(set, width, stepOver, m_iContourType != 0 ? 1 : 0);
                BuildFillLines(set, stepOver, angle, 0.0);
                OrderFillLines(set, false);
            } else if (m_iScanType == 1) {
                BuildContourRings(set, width, stepOver, m_bLimitTimes != 0 ? m_iContourLaps : -1);
                OrderRings(set);
            }
            if (m_bReverseDir != 0) {
                ReverseInfillPaths(set);
            }
            CollectInfillPaths(set, m_iContourType == 1);
            GeneratePassBlocks(set, kMillTool, blocks, total, step, last, useLast);
        }
        m_vecResults.insert(m_vecResults.end(), blocks.begin(), blocks.end());
        blocks.clear();
        DeletePolylines(boundary);
        if (progress) {
            progress->SetPos(static_cast<int>(k + 1));
        }
    }
    m_bGenerated = 1;
}
