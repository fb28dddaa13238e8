// The document's side of the import clean-up: curves taken out of every list of the job, the
// job's duplicates removed, its selection named, stitched or rebuilt; the curve work itself is
// io/import's.
#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "io/import/ImportCleanup.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

// Walks from the end because RemoveAt moves later entries down; going forwards, the entry after
// each removed one would be skipped. Only the pointers are dropped, and the curves themselves live
// on.
void RemoveFrom(CCompoundCurveArray& list, const std::unordered_set<CCompoundCurve*>& gone) {
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
        if (gone.count(list[i]) != 0) {
            list.RemoveAt(i);
        }
    }
}

// Keeps the order of the entries that stay, and like the array form frees nothing.
void RemoveFrom(std::vector<CCompoundCurve*>& list, const std::unordered_set<CCompoundCurve*>& gone) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](CCompoundCurve* c) { return gone.count(c) != 0; }),
        list.end());
}

}  // namespace

// Takes over the curves and frees them, so the caller's pointers are dead afterwards. The set
// makes a curve listed twice be deleted once. Detaching has to come before the delete, since it
// still writes to the curves and clears the references to them.
void CRuviRIDoc::DiscardCurves(const std::vector<CCompoundCurve*>& curves) {
    const std::unordered_set<CCompoundCurve*> gone(curves.begin(), curves.end());
    if (gone.empty()) {
        return;
    }
    // Freed under the locks, so neither the drawing nor the real-time display holds one meanwhile.
    CSemaphoreLock viewLock(&g_csViewDraw);
    // The view lock is taken before the page lock here and in DetachCurves; keep that order
    // everywhere, or two threads could each wait for the lock the other holds.
    CSemaphoreLock pageLock(&g_csPageData);
    DetachCurves(curves);
    for (CCompoundCurve* curve : gone) {
        delete curve;
    }
}

// Takes the curves out of the job without freeing them: whoever calls this directly owns them
// afterwards. An empty list returns early and so leaves the undo stack and the selection alone.
void CRuviRIDoc::DetachCurves(const std::vector<CCompoundCurve*>& curves) {
    const std::unordered_set<CCompoundCurve*> gone(curves.begin(), curves.end());
    if (gone.empty()) {
        return;
    }
    // An undo command naming one of these curves would act on an object the job no longer holds.
    m_UndoStack.Clear();
    {
        CSemaphoreLock viewLock(&g_csViewDraw);
        CSemaphoreLock pageLock(&g_csPageData);
        for (CCompoundCurve* curve : gone) {
            curve->m_bReady = 0;
        }
        RemoveFrom(m_arrCurves, gone);
        for (CCurveGroup* page : m_arrPages) {
            RemoveFrom(page->m_curves, gone);
        }
        // The cutter lists hold the same pointers as the job list, so each must be cleared too, or
        // it would keep a pointer to a freed curve.
        for (CCompoundCurveArray& list : m_CutterCurveArray) {
            RemoveFrom(list, gone);
        }
        RemoveFrom(m_arrSelObjects, gone);
        RemoveFrom(m_arrArraySource, gone);
        RemoveFrom(m_vecArrayParts, gone);
        RemoveFrom(m_vecSheetParts, gone);
        // The selection names positions, which change with the list.
        m_arrSelKind.RemoveAll();
        m_arrSelIndex.RemoveAll();
        m_DragMove.Clear();
        if (gone.count(m_pEditCurve) != 0) {
            m_pEditCurve = nullptr;
        }
        RemoveFrom(m_arrSelCurvesCopy, gone);
        if (gone.count(m_pStartPointCurve) != 0) {
            m_pStartPointCurve = nullptr;
        }
        if (gone.count(m_pCutCurve) != 0) {
            m_pCutCurve = nullptr;
        }
        // The curves that stay may still name a removed one as parent, hole or container. This
        // runs after the removal from m_arrCurves, so only the remaining curves are visited.
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_arrCurves[i];
            if (gone.count(curve->m_pParent) != 0) {
                curve->m_pParent = nullptr;
            }
            RemoveFrom(curve->m_aHoles, gone);
            if (curve->RareIfMade() != nullptr) {
                RemoveFrom(curve->Containers(), gone);
            }
        }
    }
}

void CRuviRIDoc::RemoveDuplicateCurves() {
    // No curve is kept aside: every repetition and every curve marked deleted goes.
    RemoveImportedDuplicates({});
}

// Curves in kept survive even when they are found to be repetitions or are marked, and their
// m_bReady is left as it was. The others that remain are renumbered and made ready.
void CRuviRIDoc::RemoveImportedDuplicates(const std::unordered_set<CCompoundCurve*>& kept,
                                          bool rebuildLayers) {
    CSemaphoreLock viewLock(&g_csViewDraw);
    const INT_PTR count = m_arrCurves.GetSize();
    std::vector<CCompoundCurve*> curves(static_cast<size_t>(count));
    for (INT_PTR i = 0; i < count; ++i) {
        curves[static_cast<size_t>(i)] = m_arrCurves[i];
    }
    // The result runs parallel to m_arrCurves, so the list must not change until the loop below
    // has read it; that is why the curves are gathered first and discarded together.
    const std::vector<char> same = ImportCleanup::FindDuplicates(curves);
    // An import into an empty job keeps nothing: no lookup per curve then.
    auto isKept = [&kept](CCompoundCurve* curve) { return !kept.empty() && kept.count(curve) != 0; };
    std::vector<CCompoundCurve*> gone;
    for (INT_PTR i = 0; i < count; ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        // With five curves, same = 0,0,1,0,0, curve 4 marked and nothing kept, curves 2 and 4 go;
        // the old 0, 1 and 3 then get the indexes 0, 1 and 2.
        if (!isKept(curve) && (same[static_cast<size_t>(i)] != 0 || curve->m_bUsed != 0)) {
            curve->m_bUsed = 1;
            gone.push_back(curve);
        }
    }
    DiscardCurves(gone);
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_iIndex = static_cast<int>(i);
        if (!isKept(m_arrCurves[i])) {
            m_arrCurves[i]->m_bReady = 1;
        }
    }
    if (rebuildLayers) {
        RebuildLayersAndNotify();
    }
}

CBox3D CRuviRIDoc::GetCurvesExtents(const std::vector<CCompoundCurve*>& curves) {
    return ImportCleanup::Extents(curves);
}

void CRuviRIDoc::LayOutCurveGroups(int groupCount, std::vector<CCompoundCurve*>& curves) {
    ImportCleanup::LayOutGroups(groupCount, curves);
}

void CRuviRIDoc::NameCircles(std::vector<CCompoundCurve*>& curves, bool buildHierarchy) {
    if (m_arrCurves.IsEmpty()) {
        return;
    }
    // An empty list stands for the whole job and is filled in place, so the caller's vector holds
    // every curve afterwards.
    if (curves.empty()) {
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            curves.push_back(m_arrCurves[i]);
        }
    }
    if (buildHierarchy) {
        BuildContourTree(curves, true, true, false);
    }
    ImportCleanup::NameCircles(curves);
}

void CRuviRIDoc::NameSelectedCircles() {
    std::vector<CCompoundCurve*> curves;
    for (INT_PTR i = 0; i < m_arrSelKind.GetSize() && i < m_arrSelIndex.GetSize(); ++i) {
        const int index = m_arrSelIndex[i];
        // Kind and index are parallel arrays. Entries of another kind, or with an index outside
        // the curve list, are skipped, as an index may have outlived a change of the list.
        if (m_arrSelKind[i] == ENTITY_COMPOUND_CURVE && index >= 0 && index < m_arrCurves.GetSize()) {
            curves.push_back(m_arrCurves[index]);
        }
    }
    // An empty selection names nothing rather than every curve of the job.
    if (curves.empty()) {
        return;
    }
    NameCircles(curves, true);
}

// Joins the curves, frees those consumed and leaves the results selected. With fewer than two
// curves it returns an empty list and changes nothing, not even the selection. Afterwards the
// caller must not use its input pointers, since any of them may have been freed.
std::vector<CCompoundCurve*> CRuviRIDoc::StitchCurves(const std::vector<CCompoundCurve*>& curves, double tol,
                                                      bool onlyThese) {
    std::vector<CCompoundCurve*> result;
    if (curves.size() <= 1) {
        return result;
    }
    {
        CSemaphoreLock viewLock(&g_csViewDraw);
        result = ImportCleanup::Stitch(curves, tol);
    }
    std::vector<CCompoundCurve*> gone;
    // Unless onlyThese is set, every marked curve of the job is freed, not just those given here.
    for (INT_PTR i = 0; i < m_arrCurves.GetSize() && !onlyThese; ++i) {
        if (m_arrCurves[i]->m_bUsed != 0) {
            gone.push_back(m_arrCurves[i]);
        }
    }
    // Consumed curves that are in no list of the document are freed here too.
    for (CCompoundCurve* curve : curves) {
        if (curve->m_bUsed != 0 && std::find(gone.begin(), gone.end(), curve) == gone.end()) {
            gone.push_back(curve);
        }
    }
    DiscardCurves(gone);
    RebuildLayersAndNotify();
    SetModifiedFlag();
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        // Renumbering has to come after the discard and before the selection is rebuilt, because
        // the loop below stores m_iIndex as the selected position.
        m_arrCurves[i]->m_iIndex = static_cast<int>(i);
    }
    for (CCompoundCurve* curve : result) {
        curve->m_bSelected = 1;
        m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_arrSelIndex.Add(curve->m_iIndex);
    }
    return result;
}

void CRuviRIDoc::OnStitch() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    const PromptAnswer answer = PromptForText(GetLangText(701));
    if (!answer.accepted || answer.text.IsEmpty()) {
        return;
    }
    const double tol = UnitToMm(std::atof(answer.text.GetString()));
    std::vector<CCompoundCurve*> open;
    for (INT_PTR i = 0; i < m_arrSelKind.GetSize() && i < m_arrSelIndex.GetSize(); ++i) {
        const int index = m_arrSelIndex[i];
        if (m_arrSelKind[i] != ENTITY_COMPOUND_CURVE || index < 0 || index >= m_arrCurves.GetSize()) {
            continue;
        }
        CCompoundCurve* curve = m_arrCurves[index];
        // The closed state is tested afresh before it is read, as only open curves are handed to
        // the stitching.
        curve->TestClosed();
        if (curve->m_bClosed == 0) {
            open.push_back(curve);
        }
    }
    if (open.empty()) {
        return;
    }
    // The old indexes must be saved before the stitching, since both it and the duplicate removal
    // rewrite m_iIndex. RenumberCurves later needs them to translate the ids that curves hold of
    // one another.
    SaveCurveIndexes();
    StitchCurves(open, tol);
    RemoveDuplicateCurves();
    RenumberCurves();
    BuildDocContourTree(false, MachineParams().m_bRecoInoutPrecisely == 0, false);
    // StitchCurves leaves its results selected, so both the flags on the curves and the selection
    // arrays are cleared here.
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_bSelected = 0;
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    RedrawMainView();
}

// Also clears m_bMerged on the job's curves, so that RebuildCurvesFromSegments can mark just its
// own.
void CRuviRIDoc::SaveCurveIndexes() {
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_nOldIndex = m_arrCurves[i]->m_iIndex;
        m_arrCurves[i]->m_bMerged = 0;
    }
}

// Needs SaveCurveIndexes to have run before the list changed. The ids in m_aiBoxLock are old
// indexes and are turned into new positions; an id whose curve is gone is dropped. If curve 1 of 0
// to 3 was removed, ids 1 and 3 become the single id 2. A second run without saving again would
// look up new ids among old indexes.
void CRuviRIDoc::RenumberCurves() {
    const INT_PTR count = m_arrCurves.GetSize();
    for (INT_PTR i = 0; i < count; ++i) {
        m_arrCurves[i]->m_iIndex = static_cast<int>(i);
    }
    for (INT_PTR i = 0; i < count; ++i) {
        CArray<int, int>& ids = m_arrCurves[i]->m_aiBoxLock;
        if (ids.IsEmpty()) {
            continue;
        }
        // Gathered apart, so that ids still to be looked up are not mixed with those already
        // translated.
        CArray<int, int> renumbered;
        for (INT_PTR g = 0; g < ids.GetSize(); ++g) {
            for (INT_PTR j = 0; j < count; ++j) {
                if (m_arrCurves[j]->m_nOldIndex == ids[g]) {
                    renumbered.Add(static_cast<int>(j));
                    break;
                }
            }
        }
        ids.RemoveAll();
        for (INT_PTR g = 0; g < renumbered.GetSize(); ++g) {
            ids.Add(renumbered[g]);
        }
    }
}

void CRuviRIDoc::MergeAndChainLines(std::vector<CLine*>& lines) {
    // Each finished chain comes back through the callback and becomes a curve of this document.
    ImportCleanup::MergeAndChainLines(
        lines, MachineParams().m_bCombineOnlyLine != 0,
        [this](std::vector<CEntity*> chain) { AddCompoundCurve(std::move(chain), -1, 0.0, false, 0.0); });
}

// Breaks the curves into straight segments, discards them and builds new curves from the merged
// lines. The vertices have to be read before the discard frees their curves.
void CRuviRIDoc::RebuildCurvesFromSegments(const std::vector<CCompoundCurve*>& curves) {
    SaveCurveIndexes();
    std::vector<CLine*> lines;
    for (CCompoundCurve* curve : curves) {
        curve->m_bMerged = 1;
        // Four vertices give three lines. A curve with fewer than two gives none, yet is discarded
        // with the rest.
        for (INT_PTR i = 0; i + 1 < curve->m_aVertices.GetSize(); ++i) {
            lines.push_back(new CLine(curve->m_aVertices[i], curve->m_aVertices[i + 1]));
        }
    }
    std::vector<CCompoundCurve*> gone;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (m_arrCurves[i]->m_bMerged != 0) {
            gone.push_back(m_arrCurves[i]);
        }
    }
    for (CCompoundCurve* curve : curves) {
        // Adds given curves that are not in the job's list; those in it were already found by
        // their mark.
        if (std::find(gone.begin(), gone.end(), curve) == gone.end()) {
            gone.push_back(curve);
        }
    }
    DiscardCurves(gone);
    // Taken after the discard, so the positions from first up to last are those added by the
    // chaining: 10 curves less 3 discarded make first 7.
    const INT_PTR first = m_arrCurves.GetSize();
    MergeAndChainLines(lines);
    const INT_PTR last = m_arrCurves.GetSize();
    std::vector<CCompoundCurve*> open;
    for (INT_PTR i = first; i < last; ++i) {
        if (m_arrCurves[i]->m_bClosed == 0) {
            open.push_back(m_arrCurves[i]);
        }
    }
    // Chains that are still open are joined with a tolerance of 0.5. With none or one of them
    // StitchCurves returns at once, and the steps below still run.
    StitchCurves(open, 0.5);
    RemoveDuplicateCurves();
    BuildDocContourTree(false, MachineParams().m_bRecoInoutPrecisely == 0, false);
    RenumberCurves();
}
