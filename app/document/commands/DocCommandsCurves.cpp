// The commands that change which curves the job holds or how its compound curves relate:
// combine, discretise, invert, inside/outside, group, ungroup and pair.
#include <algorithm>
#include <unordered_set>

#include "app/document/DocCommands.h"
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
    const std::vector<CCompoundCurve*> replaced = GetSelectedCurves();
    if (replaced.empty()) {
        return;
    }
    SaveCurveIndexes();
    std::vector<int> newLines;
    for (CCompoundCurve* curve : replaced) {
        curve->m_bMerged = 1;
        for (INT_PTR v = 0; v + 1 < curve->m_aVertices.GetSize(); ++v) {
            auto* line = new CLine(curve->m_aVertices[v], curve->m_aVertices[v + 1]);
            line->m_iIndex = static_cast<int>(m_arrLines.Add(line));
            line->m_bSelected = 1;
            line->BuildPointArray();
            newLines.push_back(line->m_iIndex);
        }
    }
    // The curves are destroyed: their removal empties the undo history, which may name them, and
    // the selection, which is refilled with the new lines.
    DiscardCurves(replaced);
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (int index : newLines) {
        m_arrSelKind.Add(ENTITY_LINE);
        m_arrSelIndex.Add(index);
    }
    RenumberCurves();
    RebuildPages();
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
