// The document jobs that the motion card's run steps call through the card's document link.
#include "app/RuviRIDoc.h"

CCurveGroup* CRuviRIDoc::GetCurrentCurveGroup() {
    return m_pCurPage;
}

// Leaves out null entries and curves whose m_bUsed is not 0. The list is a new one, but the curves
// in it are the document's own objects.
std::vector<CCompoundCurve*> CRuviRIDoc::GetCurrentCurves() {
    std::vector<CCompoundCurve*> curves;
    curves.reserve(static_cast<std::size_t>(m_arrCurves.GetSize()));
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (m_arrCurves[i] != nullptr && m_arrCurves[i]->m_bUsed == 0) {
            curves.push_back(m_arrCurves[i]);
        }
    }
    return curves;
}

int CRuviRIDoc::GetCurveTypeCount() {
    return static_cast<int>(m_arrLayers.size());
}

// An index outside 0 to count - 1, or an empty layer slot, gives an empty name.
CString CRuviRIDoc::GetCurveTypeName(int index) {
    if (index < 0 || index >= GetCurveTypeCount() ||
        m_arrLayers[static_cast<std::size_t>(index)] == nullptr) {
        return CString();
    }
    return m_arrLayers[static_cast<std::size_t>(index)]->m_strName;
}

void CRuviRIDoc::RecognizeInnerOuter(const std::vector<CCompoundCurve*>& curves, bool quick) {
    BuildContourTree(curves, false, quick, false);
}

bool CRuviRIDoc::IsOuterContour(CCompoundCurve* curve) {
    return curve != nullptr && curve->m_bOuter != 0;
}

bool CRuviRIDoc::HasPendingPartRecords() {
    return !m_vecArrayParts.empty() || !m_vecSheetParts.empty();
}

// Returns a copy of the page list, so later additions or removals do not show in it.
std::vector<CCurveGroup*> CRuviRIDoc::GetCurveGroups() {
    return m_arrPages;
}

// One list per active program, so positions count active programs only; one without blocks still
// adds an empty list. The pointers stay owned by m_vecBlocks, and the lock covers only the
// collecting, so they are valid only while the programs keep those blocks.
std::vector<std::vector<PointSegment*>> CRuviRIDoc::GetActiveGCodeBlocks() {
    std::vector<std::vector<PointSegment*>> lists;
    CSemaphoreLock lock(&g_csGCodeLock);
    for (GCodeProgramRecord& program : m_arrGCodePrograms) {
        if (!program.m_bActive)
            continue;
        std::vector<PointSegment*> blocks;
        blocks.reserve(program.m_vecBlocks.size());
        for (const auto& block : program.m_vecBlocks)
            blocks.push_back(block.get());
        lists.push_back(std::move(blocks));
    }
    return lists;
}
