// The cutter and line attribute commands: F1 to F3 with their path settings, F4, F9, the scoring
// and creasing modes, and the curve name and depth prompts.
#include <cstdlib>
#include <unordered_set>

#include "app/document/DocCommands.h"
#include "app/document/PathParams.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr int kTextCutterNotFitted = 621;
constexpr int kTextAssignHead1 = 51;
constexpr int kTextAssignHead3 = 53;
constexpr int kTextClearCutter = 55;
constexpr int kTextNameLog = 1211;
constexpr int kTextNamePrompt = 1212;
constexpr int kTextDepthLog = 1238;
constexpr int kTextDepthNeedsCustomised = 1239;
constexpr int kTextDepthPrompt = 1240;
constexpr int kTextDepthInvalid = 1241;

// Tool types of a head (m_iCurrentTool).
constexpr int kToolVCut = 1;
constexpr int kToolCreasing = 6;
constexpr int kToolRouter = 7;
constexpr int kToolKissCut = 8;
constexpr int kToolPunch = 10;
constexpr int kToolPen = 11;
constexpr int kToolPlot = 14;
constexpr int kToolCarpet = 15;

constexpr int kF4Cutter = 3;
constexpr double kCreaseStitchTolerance = 0.1;

// The tool type of the head a curve is on; -1 for a curve without a head.
int ToolOfCurve(const MachineParameters& para, const CCompoundCurve* curve) {
    const int head = curve->m_nLayer;
    if (head < 0 || head >= kCutterCount) {
        return -1;
    }
    return para.m_iCurrentTool[head];
}

bool IsFitted(const MachineParameters& para, int cutter) {
    return cutter >= 0 && cutter < kSequencedCutterCount && para.m_bActive[cutter];
}

// The numeric-keypad key held down (1 to 4) on the card, 0 for none or without a card.
int KeypadKeyDown(const CNewMotionCard* card) {
    return card != nullptr ? card->m_nKeypadKeyDown : 0;
}

// The path settings of the head for one curve, from the card's parameters or, without a card, the
// defaults. The customised depth is lowered to the material thickness in the card's parameters
// first. The path tool's settings come from the card; without a card the curve takes none.
void CopyPathSettings(CNewMotionCard* card, CCompoundCurve* curve, int cutter, bool customised) {
    const MachineParameters& para = PathParams(card);
    const int tool = para.m_iCurrentTool[cutter];
    if (customised) {
        LowerTotalDepthToThickness(card);
        curve->m_dSpeed1 =
            para.m_bAllThickness_general != 0 ? para.m_dMaterialThickness : para.m_dTotalDepth_general;
        curve->m_dSpeed2 = para.m_dStepDepth_general;
        curve->m_dSpeed3 = para.m_bEnableLastDepth_general != 0 ? para.m_dLastDepth_general : 0.0;
        // The curve keeps a cutter radius; the setting is a diameter.
        const double diameter = card != nullptr ? card->m_dPathToolDia : 0.0;
        curve->m_dSpeed4 = diameter > 0.0 ? diameter / 2.0 : para.m_dCutterradius;
        curve->m_nCurveCount = card != nullptr ? card->m_nPathCount : 0;
        if (tool == kToolRouter && card != nullptr) {
            curve->m_nCreaseValue = card->m_nPathCreaseValue;
        }
    } else {
        curve->m_dSpeed1 = para.m_dMaterialThickness;
        curve->m_dSpeed2 = para.m_dMaterialThickness;
        curve->m_dSpeed3 = 0.0;
    }
    curve->m_dCutterValue = para.m_dCuttingSpeedX[cutter];
    curve->m_nCurveMode = card != nullptr ? card->m_nPathMode : 0;
}

}  // namespace

void CRuviRIDoc::OnAssignHead1() {
    AssignHead(0);
}

void CRuviRIDoc::OnAssignHead2() {
    AssignHead(1);
}

void CRuviRIDoc::OnAssignHead3() {
    AssignHead(2);
}

void CRuviRIDoc::AssignHead(int cutter) {
    if (cutter < 0 || cutter > 2) {
        return;
    }
    if (!IsFitted(MachineParams(), cutter)) {
        AfxMessageBox(GetLangText(kTextCutterNotFitted));
        return;
    }
    const MachineParameters& para = MachineParams();
    const int tool = para.m_iCurrentTool[cutter];
    const bool ctrlDown = m_pCard != nullptr && m_pCard->m_bCtrlDown != 0;
    if ((ctrlDown || m_bPasswordGiven) && (tool == kToolPunch || tool == kToolKissCut)) {
        AssignSelectionToHeadDepth(cutter);
        return;
    }
    if (tool == kToolCreasing && para.m_dHeightsetpforCrasingTool != 0.0) {
        SplitAtLongSegments();
    }
    if (cutter == 2) {
        LogCommandText(kTextAssignHead3);
    }
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    if (cutter != 2) {
        LogCommandText(kTextAssignHead1 + cutter);
    }
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    // Sized once: a record per curve of a large job, grown by doubling, briefly took the whole
    // list twice over.
    std::vector<CEntity*> objects(curves.begin(), curves.end());
    std::vector<EntityInfo> infos(curves.size());
    for (std::size_t i = 0; i < curves.size(); ++i) {
        curves[i]->m_nAssignCount = 0;
        infos[i].toolIndex = cutter;
    }
    const bool customised = ((para.m_bCustomizedPathParas != 0 || tool == kToolRouter) &&
                             tool != kToolPunch && tool != kToolPen) ||
                            (cutter == 0 && tool == kToolCarpet);
    for (CCompoundCurve* curve : curves) {
        CopyPathSettings(m_pCard, curve, cutter, customised);
    }
    if (tool == kToolVCut && para.m_bClinedAngleMode != 0) {
        for (CCompoundCurve* curve : curves) {
            curve->m_bInclined = 1;
        }
    }
    if (tool == kToolCreasing) {
        MarkCreaseLines(curves);
    }
    if (tool == kToolPlot) {
        const int key = KeypadKeyDown(m_pCard);
        CString name = "LINE";
        if (key >= 1 && key <= 4) {
            name.AppendFormat("%d", key);
        }
        for (CCompoundCurve* curve : curves) {
            curve->m_strLayer = name;
        }
    }
    RecordChange(OBJ_SET_TOOL, std::move(objects), std::move(infos));
    RefreshViews();
}

void CRuviRIDoc::OnAssignF4() {
    if (!IsFitted(MachineParams(), kF4Cutter)) {
        AfxMessageBox(GetLangText(kTextCutterNotFitted));
        return;
    }
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    std::vector<CEntity*> objects(curves.begin(), curves.end());
    std::vector<EntityInfo> infos(curves.size());
    for (EntityInfo& info : infos) {
        info.toolIndex = kF4Cutter;
    }
    RecordChange(OBJ_SET_TOOL, std::move(objects), std::move(infos));
    // The depths are cleared outside the record: an undo brings the cutter back, not the depths.
    for (CCompoundCurve* curve : curves) {
        curve->m_dSpeed1 = 0.0;
        curve->m_dSpeed2 = 0.0;
        curve->m_dSpeed3 = 0.0;
    }
    RefreshViews();
}

void CRuviRIDoc::OnClearCutter() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    LogCommandText(kTextClearCutter);
    std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    if (MachineParams().m_dHeightsetpforCrasingTool != 0.0) {
        std::vector<CCompoundCurve*> crease;
        for (CCompoundCurve* curve : curves) {
            if (curve->m_bUsed == 0 && ToolOfCurve(MachineParams(), curve) == kToolCreasing) {
                crease.push_back(curve);
            }
        }
        if (crease.size() > 1) {
            // The joining frees the curves it consumed and selects what it made; the command goes
            // on with the selected curves that are still in the job, and the joined ones.
            const std::vector<CCompoundCurve*> joined = StitchCurves(crease, kCreaseStitchTolerance);
            std::unordered_set<const CCompoundCurve*> live;
            for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
                live.insert(m_arrCurves[i]);
            }
            std::vector<CCompoundCurve*> kept;
            std::unordered_set<const CCompoundCurve*> seen;
            for (CCompoundCurve* curve : curves) {
                if (live.count(curve) != 0 && seen.insert(curve).second) {
                    kept.push_back(curve);
                }
            }
            for (CCompoundCurve* curve : joined) {
                if (seen.insert(curve).second) {
                    kept.push_back(curve);
                }
            }
            curves = kept;
            m_arrSelKind.RemoveAll();
            m_arrSelIndex.RemoveAll();
            for (CCompoundCurve* curve : curves) {
                m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
                m_arrSelIndex.Add(curve->m_iIndex);
            }
        }
    }
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* curve : curves) {
        curve->m_bRough = 0;
        curve->m_nAuxMode = 0;
        objects.push_back(curve);
        infos.emplace_back().toolIndex = -1;
        curve->m_iLayer = 0;
    }
    RecordChange(OBJ_SET_TOOL, std::move(objects), std::move(infos));
    RefreshViews();
}

void CRuviRIDoc::SetModeOfToolCurves(int tool, int action, int value) {
    // Every selected curve of a head with the tool type joins the record; an empty record is kept
    // all the same.
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (ToolOfCurve(MachineParams(), curve) != tool) {
            continue;
        }
        objects.push_back(curve);
        EntityInfo& info = infos.emplace_back();
        info.clined = value;
        info.crease = value;
    }
    RecordChange(action, std::move(objects), std::move(infos));
    RefreshViews();
}

void CRuviRIDoc::OnClinedOn() {
    SetModeOfToolCurves(kToolVCut, OBJ_SET_CLINED, 1);
}

void CRuviRIDoc::OnClinedOff() {
    SetModeOfToolCurves(kToolVCut, OBJ_SET_CLINED, 0);
}

void CRuviRIDoc::OnCreaseMinus() {
    SetModeOfToolCurves(kToolCreasing, OBJ_SET_CREASE, -1);
}

void CRuviRIDoc::OnCreaseZero() {
    SetModeOfToolCurves(kToolCreasing, OBJ_SET_CREASE, 0);
}

void CRuviRIDoc::OnCreasePlus() {
    SetModeOfToolCurves(kToolCreasing, OBJ_SET_CREASE, 1);
}

// --- Names and depths ------------------------------------------------------------------------

void CRuviRIDoc::OnCurveName() {
    LogCommandText(kTextNameLog);
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    if (curves.empty()) {
        return;
    }
    const PromptAnswer answer =
        PromptForText(GetLangText(kTextNamePrompt), false, curves.front()->m_strLayer);
    if (!answer.accepted) {
        return;
    }
    for (CCompoundCurve* curve : curves) {
        // The layer of the old name takes the curve's settings before the curve leaves it.
        RegisterCurveLayer(curve);
        curve->m_strLayer = answer.text;
    }
    ClearSelection();
}

void CRuviRIDoc::OnModifyDepth() {
    LogCommandText(kTextDepthLog);
    const MachineParameters& para = MachineParams();
    if (para.m_bCustomizedPathParas == 0) {
        AfxMessageBox(GetLangText(kTextDepthNeedsCustomised));
        return;
    }
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    if (curves.empty()) {
        return;
    }
    CString initial;
    initial.Format("%.2f", curves.front()->m_dSpeed1);
    const PromptAnswer answer = PromptForText(GetLangText(kTextDepthPrompt), false, initial);
    if (!answer.accepted) {
        return;
    }
    // Text that is not a number reads as 0 and is refused with the others not above 0.
    double depth = std::atof(answer.text.GetString());
    if (!(depth > 0.0)) {
        AfxMessageBox(GetLangText(kTextDepthInvalid));
        return;
    }
    if (depth > para.m_dMaterialThickness) {
        depth = para.m_dMaterialThickness;
    }
    for (CCompoundCurve* curve : curves) {
        if (curve->m_bUsed != 0 || curve->m_nLayer < 0 || curve->m_nLayer > 2) {
            continue;
        }
        curve->m_dSpeed1 = depth;
        if (curve->m_dSpeed2 > depth) {
            curve->m_dSpeed2 = depth;
        }
        if (curve->m_dSpeed3 > depth) {
            curve->m_dSpeed3 = depth;
        }
    }
}
