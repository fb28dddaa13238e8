// The commands that change which curves the job holds or how its compound curves relate:
// combine, discretise, invert, inside/outside, group, ungroup and pair.
#include <algorithm>
#include <unordered_set>

#include "app/document/DocCommands.h"
#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"

namespace {

constexpr int kTextInOut = 38;
constexpr int kTextGroup = 40;
constexpr int kTextUngroup = 41;
// Open ends of newly combined curves closer than this join (mm).
constexpr double kCombineJoinTolerance = 0.5;
constexpr int kPairCutter = 3;

void NumberLines(CLineArray& lines) {
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        lines[i]->m_iIndex = static_cast<int>(i);
    }
}

}  // namespace

void CRuviRIDoc::OnCombine() {
    // The selected live lines leave the line list; the chaining consumes them.
    std::vector<CLine*> work;
    std::unordered_set<CLine*> taken;
    const INT_PTR count = std::min(m_arrSelKind.GetSize(), m_arrSelIndex.GetSize());
    for (INT_PTR i = 0; i < count; ++i) {
        if (m_arrSelKind[i] != ENTITY_LINE) {
            continue;
        }
        auto* line = static_cast<CLine*>(GetEntityByKind(ENTITY_LINE, m_arrSelIndex[i]));
        if (line == nullptr || line->m_bUsed != 0 || line->m_bMerged != 0 || !taken.insert(line).second) {
            continue;
        }
        work.push_back(line);
    }
    if (work.empty()) {
        return;
    }
    for (INT_PTR i = m_arrLines.GetSize() - 1; i >= 0; --i) {
        if (taken.count(m_arrLines[i]) != 0) {
            m_arrLines.RemoveAt(i);
        }
    }
    // The lines' positions change: the selection names them no more.
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    SaveCurveIndexes();
    const INT_PTR firstNew = m_arrCurves.GetSize();
    MergeAndChainLines(work);
    std::vector<CCompoundCurve*> open;
    for (INT_PTR i = firstNew; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        curve->TestClosed();
        if (curve->m_bClosed == 0) {
            open.push_back(curve);
        }
    }
    if (!open.empty()) {
        StitchCurves(open, kCombineJoinTolerance);
    }
    // Removing the equal curves frees them; it empties the undo history first.
    RemoveDuplicateCurves();
    RenumberCurves();
    BuildDocContourTree(false, MachineParams().m_bRecoInoutPrecisely == 0, false);
    NumberLines(m_arrLines);
    // The joining selects what it made; the command leaves no selection behind.
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_bSelected = 0;
        m_arrCurves[i]->m_bCurveSelected = 0;
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    RefreshViews();
}

void CRuviRIDoc::OnDiscretize() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    // A selection without compound curves leaves the job, its pages and the selection alone.
    std::vector<CCompoundCurve*> replaced;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_bUsed == 0 && curve->m_aVertices.GetSize() >= 2) {
            replaced.push_back(curve);
        }
    }
    if (replaced.empty()) {
        return;
    }
    // Each side becomes a curve of the job of its own, on the page and with the cutting settings
    // of the curve it comes from. The command hides the curves it replaces and shows the new
    // ones; its undo does the opposite, so nothing is destroyed.
    const bool noPages = m_arrPages.empty();
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    std::vector<CCompoundCurve*> made;
    for (CCompoundCurve* curve : replaced) {
        CCurveGroup* page = PageOfCurve(m_arrPages, curve);
        for (INT_PTR v = 0; v + 1 < curve->m_aVertices.GetSize(); ++v) {
            const CDot* from = curve->m_aVertices[v];
            const CDot* to = curve->m_aVertices[v + 1];
            std::vector<CEntity*> side = {new CLine(from->m_dX, from->m_dY, to->m_dX, to->m_dY)};
            CCompoundCurve* piece = BuildSegmentCurve(side, 0.0, false, 0.0, CurrentRebuildSource());
            if (piece == nullptr) {
                continue;  // a side of no length
            }
            piece->m_pDoc = this;
            piece->m_iAuxB = 1;
            piece->m_nLayer = -1;
            if (curve->m_nLayer >= 0) {
                CopyCuttingSettings(*curve, *piece);
            }
            piece->m_iIndex = AppendCurve(piece);
            if (page != nullptr) {
                page->m_curves.Add(piece);
            } else if (!noPages) {
                AddCurveToCurrentPage(piece);
            }
            RegisterCurveLayer(piece);
            made.push_back(piece);
        }
        objects.push_back(curve);
        infos.emplace_back().deleted = true;
        curve->m_bSelected = 0;
        curve->m_bCurveSelected = 0;
    }
    if (noPages) {
        RebuildPages();
    }
    for (CCompoundCurve* piece : made) {
        piece->m_bUsed = 1;
        objects.push_back(piece);
        infos.emplace_back().deleted = false;
    }
    RecordChange(OBJ_SET_DELETED, std::move(objects), std::move(infos));
    // The new curves are the selection.
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (CCompoundCurve* piece : made) {
        piece->m_bSelected = 1;
        piece->m_bCurveSelected = 1;
        m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_arrSelIndex.Add(piece->m_iIndex);
    }
    RefreshViews();
}

void CRuviRIDoc::OnInvert() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        curve->Reverse();
    }
    ClearSelection();
    RefreshViews();
}

void CRuviRIDoc::OnInOutReverse() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    LogCommandText(kTextInOut);
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        objects.push_back(curve);
        infos.emplace_back().inOut = curve->m_bOuter != 0 ? 0 : 1;
    }
    RecordChange(OBJ_SET_INOUT, std::move(objects), std::move(infos));
    RefreshViews();
}

void CRuviRIDoc::OnGroup() {
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    if (curves.size() < 2) {
        return;
    }
    LogCommandText(kTextGroup);
    GroupSelectedCurves(curves);
    g_nEditKind = 14;
    RefreshViews();
}

void CRuviRIDoc::OnUngroup() {
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    if (curves.empty()) {
        return;
    }
    LogCommandText(kTextUngroup);
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* curve : curves) {
        curve->GetBoundingRect(true);
        objects.push_back(curve);
        EntityInfo& info = infos.emplace_back();
        for (INT_PTR i = 0; i < curve->m_aiBoxLock.GetSize(); ++i) {
            info.groupMembers.push_back(curve->m_aiBoxLock[i]);
        }
    }
    RecordChange(OBJ_UNGROUP, std::move(objects), std::move(infos));
    for (CCompoundCurve* curve : curves) {
        curve->GetBoundingRect(true);
    }
    g_nEditKind = 15;
    RefreshViews();
}

void CRuviRIDoc::OnPair() {
    if (m_arrSelKind.GetSize() != 2) {
        RefuseCommand(GetLangText(kChooseTwoCurves).GetString());
        return;
    }
    const std::vector<CCompoundCurve*> pair = GetSelectedCurves();
    if (pair.size() != 2) {
        RefuseCommand(GetLangText(kChooseCompoundCurve).GetString());
        return;
    }
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (m_arrCurves[i]->m_nLayer == kPairCutter) {
            m_arrCurves[i]->m_nLayer = 0;
        }
    }
    m_vecPairMarks.clear();
    for (CCompoundCurve* curve : pair) {
        curve->m_nLayer = kPairCutter;
        curve->m_bInclined = 0;
        curve->m_nCreaseMode = 0;
        const CBox3D box = curve->GetBoundingRect(false);
        m_vecPairMarks.emplace_back((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0,
                                    0.0);
    }
    RefreshViews();
}
