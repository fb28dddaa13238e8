// The cutting queue of a head's remaining jobs, which the operator orders by hand.
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"

namespace {

// The run's mark of a curve it has cut.
constexpr int kRunMarkCut = 3;
// The heads whose jobs can be queued.
constexpr int kQueuedHeads = 3;

}  // namespace

int CRuviRIDoc::QueueHeadRemainingJobs(int head) {
    if (head < 0 || head >= kQueuedHeads)
        return kQueueNoHead;
    CCurveGroup* page = m_pCurPage;
    if (page == nullptr)
        return kQueueNoJob;
    // A queue the last order left behind goes back to the page first, so no curve is lost.
    if (m_listManualOrder.GetSize() > 0)
        AppendManualOrderToPage();
    std::vector<CCompoundCurve*> jobs;
    {
        CSemaphoreLock pageLock(&g_csPageData);
        // Taken out from the last to the first; the queue keeps the page's order. Curves already
        // cut are not queued and so stay on the page, which is what a save stores.
        for (int i = page->GetCount() - 1; i >= 0; --i) {
            CCompoundCurve* curve = page->GetAt(i);
            if (curve == nullptr || curve->m_bUsed != 0 || curve->m_nLayer != head ||
                curve->m_iRunMark == kRunMarkCut)
                continue;
            jobs.insert(jobs.begin(), curve);
            page->RemoveAt(i);
        }
    }
    if (jobs.empty())
        return kQueueNoJob;
    m_listManualOrder.ResetWithMode(0);
    for (CCompoundCurve* curve : jobs) {
        curve->m_bPicked = 0;
        m_listManualOrder.Add(curve);
    }
    m_listManualOrder.Renumber();
    g_iEditMode = kManualOrderViewState;
    if (m_pCard != nullptr)
        m_pCard->m_bManualOrder[head] = 1;
    RefreshViews();
    return static_cast<int>(m_listManualOrder.GetSize());
}
