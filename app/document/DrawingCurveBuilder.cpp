// Entity lists and point chains into job curves: the chain, length, area and offset outline of
// the curve, the head's process values, and the curve entered in the job's page. The import, the
// standard shapes and the seal parts build their curves here.
#include <cmath>

#include "app/document/ImportState.h"
#include "app/document/PathParams.h"
#include "app/document/RuviRIDoc.h"
#include "geometry/settings/CurveSettings.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

constexpr int kRouterTool = 7;
constexpr int kVCutTool = 1;

// The head's process values. m_dSpeed1 to m_dSpeed4 are the total, step and last-pass depths
// and the cutter radius; m_dCutterValue is the cutting speed.
void GiveProcessValues(CNewMotionCard* card, CCompoundCurve* curve, int cutter, bool infillStep) {
    if (cutter < 0 || cutter >= kCutterCount) {
        return;
    }
    const MachineParameters& para = PathParams(card);
    const int tool = para.m_iCurrentTool[cutter];
    if (para.m_bCustomizedPathParas != 0 || tool == kRouterTool) {
        LowerTotalDepthToThickness(card);
        curve->m_dSpeed1 =
            para.m_bAllThickness_general != 0 ? para.m_dMaterialThickness : para.m_dTotalDepth_general;
        curve->m_dSpeed2 = infillStep ? para.m_dStepDepth : para.m_dStepDepth_general;
        curve->m_dSpeed3 = para.m_bEnableLastDepth_general != 0 ? para.m_dLastDepth_general : 0.0;
        curve->m_dSpeed4 = para.m_dCutterradius;
    } else {
        curve->m_dSpeed1 = para.m_dMaterialThickness;
        curve->m_dSpeed2 = para.m_dMaterialThickness;
        curve->m_dSpeed3 = 0.0;
    }
    curve->m_dCutterValue = para.m_dCuttingSpeedX[cutter];
    if (tool == kVCutTool && para.m_bClinedAngleMode != 0) {
        curve->m_bInclined = 1;
    }
}

// The curve of the segments (handed over to the curve, which frees them, or with handBack puts them
// there) with its chain, length, area and offset outline; null, with the segments freed or handed
// back, when no chain results.
CCompoundCurve* BuildCurve(std::vector<CEntity*>& segments, double offset, bool circle, double radius,
                           RebuildSource source, std::vector<CEntity*>* handBack = nullptr) {
    auto* curve = new CCompoundCurve;
    curve->m_aSegments.Reserve(static_cast<INT_PTR>(segments.size()));
    for (CEntity* segment : segments) {
        if (segment != nullptr) {
            curve->m_aSegments.Add(segment);
        }
    }
    segments.clear();
    curve->m_bCircle = circle ? 1 : 0;
    curve->m_dRadius = radius;
    curve->Rebuild(0.5, source);
    curve->GetLength();
    curve->GetArea();
    if (std::fabs(offset) > 0.01) {
        curve->BuildOffsetOutline(offset);
    }
    if (handBack != nullptr) {
        for (INT_PTR i = 0; i < curve->m_aSegments.GetSize(); ++i) {
            handBack->push_back(curve->m_aSegments[i]);
        }
        curve->m_aSegments.RemoveAll();
    }
    curve->DeleteSegments();
    if (curve->m_aVertices.GetSize() < 2) {
        delete curve;
        return nullptr;
    }
    // The emptied segment list and the room the chain's clean-up left would stay with the curve for
    // as long as the job holds it.
    curve->m_aSegments.FreeExtra();
    curve->m_aVertices.FreeExtra();
    return curve;
}

}  // namespace

const MachineParameters& PathParams(const CNewMotionCard* card) {
    static const MachineParameters defaults{};
    return card != nullptr ? card->m_Para : defaults;
}

void LowerTotalDepthToThickness(CNewMotionCard* card) {
    if (card == nullptr) {
        return;
    }
    MachineParameters& para = card->m_Para;
    if (para.m_dTotalDepth_general > para.m_dMaterialThickness) {
        para.m_dTotalDepth_general = para.m_dMaterialThickness;
    }
}

CCompoundCurve* CRuviRIDoc::AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset,
                                             bool circle, double radius) {
    return EnterBuiltCurve(BuildCurve(segments, offset, circle, radius, CurrentRebuildSource()), cutter);
}

CCompoundCurve* CRuviRIDoc::BuildSegmentCurve(std::vector<CEntity*>& segments, double offset, bool circle,
                                              double radius, RebuildSource source,
                                              std::vector<CEntity*>* handBack) {
    return BuildCurve(segments, offset, circle, radius, source, handBack);
}

// The chain the lines' discretisation gives: every point in order, each line adding its end to the
// previous line's, as fresh dots.
CCompoundCurve* CRuviRIDoc::BuildPointCurve(const std::vector<std::pair<double, double>>& points) {
    if (points.size() < 2) {
        return nullptr;
    }
    auto* curve = new CCompoundCurve;
    curve->m_aVertices.Reserve(static_cast<INT_PTR>(points.size()));
    for (const auto& [x, y] : points) {
        auto* dot = new CDot;
        dot->m_dX = x;
        dot->m_dY = y;
        curve->m_aVertices.Add(dot);
    }
    if (g_bNoDotCleanup == 0) {
        CCompoundCurve::RemoveBacktracks(curve->m_aVertices);
    }
    // Without segments the rebuild keeps the chain and does the rest as for segments.
    curve->Rebuild(0.5, CurrentRebuildSource());
    curve->GetLength();
    curve->GetArea();
    if (curve->m_aVertices.GetSize() < 2) {
        delete curve;
        return nullptr;
    }
    return curve;
}

CCompoundCurve* CRuviRIDoc::EnterBuiltCurve(CCompoundCurve* curve, int cutter, bool registerLayer) {
    if (curve == nullptr) {
        return nullptr;
    }
    curve->m_iAuxB = 1;  // a curve entered in a page
    curve->m_pDoc = this;
    curve->m_nLayer = cutter;
    GiveProcessValues(m_pCard, curve, cutter, false);
    curve->m_iIndex = AppendCurve(curve);
    if (m_arrPages.empty()) {
        RebuildPages();
    } else {
        AddCurveToCurrentPage(curve);
    }
    if (registerLayer) {
        RegisterCurveLayer(curve);
    }
    return curve;
}

CCompoundCurve* CRuviRIDoc::MakeCompoundCurve(CRuviRIDoc* doc, std::vector<CEntity*> segments, int cutter,
                                              double offset, bool circle, double radius) {
    CCompoundCurve* curve = BuildCurve(segments, offset, circle, radius, CurrentRebuildSource());
    if (curve == nullptr) {
        return nullptr;
    }
    curve->m_iAuxB = 1;
    curve->m_pDoc = doc;
    if (cutter >= 0 && cutter < kCutterCount) {
        curve->m_nLayer = cutter;
    }
    GiveProcessValues(doc != nullptr ? doc->m_pCard : nullptr, curve, cutter, true);
    return curve;
}
