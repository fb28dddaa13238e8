// The document jobs that the motion card's run steps call through the card's document link.
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/document/WindowThreadCalls.h"
#include "base/CommandNumbers.h"
#include "base/SemaphoreLock.h"
#include "machine/card/RunFlags.h"
#include "platform/win/ThreadMessages.h"
#include "toolpath/PathGroup.h"

namespace {

// A stopped run no longer waits for the window thread, which may be waiting for the run to end:
// stopped by the flag, by the card's close, or by a stop message still waiting in the run's queue
// for its next poll.
bool RunStopped() {
    ruviri::win::ThreadMessage message;
    return g_bStopRequest != 0 || g_bCardClosing != 0 ||
           ruviri::win::PeekThreadMessage(message, kMsgStop, kMsgStop, false);
}

}  // namespace

CCurveGroup* CRuviRIDoc::GetCurrentCurveGroup() {
    return m_pCurPage;
}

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

CString CRuviRIDoc::GetCurveTypeName(int index) {
    if (index < 0 || index >= GetCurveTypeCount() ||
        m_arrLayers[static_cast<std::size_t>(index)] == nullptr) {
        return CString();
    }
    return m_arrLayers[static_cast<std::size_t>(index)]->m_strName;
}

void CRuviRIDoc::RecognizeInnerOuter(const std::vector<CCompoundCurve*>& curves, bool quick) {
    // The run's cut order: no cancel of the operator's (one left from another operation) stops it.
    BuildContourTree(curves, false, quick, false, false);
}

bool CRuviRIDoc::IsOuterContour(CCompoundCurve* curve) {
    return curve != nullptr && curve->m_bOuter != 0;
}

bool CRuviRIDoc::HasPendingPartRecords() {
    return !m_vecArrayParts.empty() || !m_vecSheetParts.empty();
}

std::vector<CCurveGroup*> CRuviRIDoc::GetCurveGroups() {
    return m_arrPages;
}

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

int CRuviRIDoc::GetPageCount() {
    return static_cast<int>(m_arrPages.size());
}

int CRuviRIDoc::GetCurrentPageIndex() {
    return m_pCurPage != nullptr ? m_nCurPage : -1;
}

CCurveGroup* CRuviRIDoc::GetPageAt(int index) {
    return GetPage(index);
}

double CRuviRIDoc::GetPageLength(int index) {
    const CCurveGroup* page = GetPage(index);
    return page != nullptr ? page->m_dExtent : 0.0;
}

bool CRuviRIDoc::ShowPage(int page, int from) {
    // The run shows its pages one by one and the first again at its end: the panels' page lists
    // follow, or they would name the page cut last.
    auto tellPanels = [this] {
        if (IMainWindowLink* frame = GetMainWindowLink())
            frame->CurrentPageChanged(m_nCurPage);
    };
    if (page == from) {
        ruviri::OnUiThread(m_pWindowCalls.get(), tellPanels);
        return true;
    }
    // The run calls from its own thread while the views draw the document on the window thread:
    // the page change moves the drawing there, where the pages are read too, and the run waits for
    // it, as it cuts the page where the move put it.
    return ruviri::OnUiThreadAndWait(
        m_pWindowCalls.get(),
        [this, page, from, tellPanels] {
            if (GetPage(page) != nullptr)
                SetCurrentPage(page, from);
            tellPanels();
        },
        RunStopped);
}

bool CRuviRIDoc::IsCurveTypeEnabled(int index) {
    if (index < 0 || index >= GetCurveTypeCount())
        return false;
    const LayerRecord* layer = m_arrLayers[static_cast<std::size_t>(index)];
    return layer != nullptr && layer->m_nInUse != 0;
}

// The parts of a part-list job are the document's milling steps: each step's generated passes
// cut with its tool, at the tool's speed; a step without generated passes is not enabled.
int CRuviRIDoc::GetPartCount() {
    CSemaphoreLock lock(&g_csPathGroups);
    return static_cast<int>(m_dequePathGroups.size());
}

bool CRuviRIDoc::GetPart(int index, CardPart& part) {
    CSemaphoreLock lock(&g_csPathGroups);
    if (index < 0 || index >= static_cast<int>(m_dequePathGroups.size()))
        return false;
    const PathGroup& group = m_dequePathGroups[static_cast<std::size_t>(index)];
    part.points = group.m_vecResults;
    part.speed = group.m_tool.m_dPara2;
    part.toolIndex = group.m_tool.m_iType;
    part.toolName = group.m_tool.m_strName;
    part.enabled = group.m_bGenerated != 0;
    return true;
}

void CRuviRIDoc::ResetRunState() {
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (m_arrCurves[i] != nullptr)
            m_arrCurves[i]->m_iRunMark = -1;
    }
    // The drawing moves back to the first page on the window thread, as for ShowPage.
    if (!m_arrPages.empty() && GetCurrentPageIndex() != 0)
        ruviri::OnUiThreadAndWait(
            m_pWindowCalls.get(), [this] { SetCurrentPage(0, GetCurrentPageIndex()); }, RunStopped);
}
