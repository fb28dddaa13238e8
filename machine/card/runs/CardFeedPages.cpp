// The page run across the document's pages: the pages are cut one after another, the operator
// feeds the material forward before every page but the first, and each page is cut once per
// origin copy by the cutter-sequence run.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CurveGroup.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/CuttingJobDescription.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kTextRunAllPages = 1296;
constexpr const char* kFeedPrompt = "feeding the material";
constexpr int kTextCuttingThreadExists = 653;

// While the run owns the machine its thread stands for card 1's cutting thread: the operator's
// pause and stop reach its waits, and no job is started beside it.
class CuttingThreadSlot {
public:
    explicit CuttingThreadSlot(const CNewMotionCard& card) : m_id(ruviri::win::CurrentThreadId()) {
        ruviri::win::ThreadId none = 0;
        m_taken = g_dwCutThreadId[0].compare_exchange_strong(none, m_id);
        m_owned = m_taken || none == m_id;
        // A start that has made its cutting thread but not published its id yet holds card 1 too:
        // the start looks for this run's id after taking its slot, and this run for its slot after
        // publishing its id, so that of two at once at least one gives way.
        if (m_owned && card.m_hCuttingThread.load() != 0) {
            Release();
            m_owned = false;
        }
    }
    // False when another thread runs a job on card 1.
    bool Owned() const { return m_owned; }
    ~CuttingThreadSlot() { Release(); }
    CuttingThreadSlot(const CuttingThreadSlot&) = delete;
    CuttingThreadSlot& operator=(const CuttingThreadSlot&) = delete;

private:
    void Release() {
        ruviri::win::ThreadId mine = m_id;
        if (m_taken)
            g_dwCutThreadId[0].compare_exchange_strong(mine, 0);
        m_taken = false;
    }

    ruviri::win::ThreadId m_id;
    bool m_taken = false;
    bool m_owned = false;
};

// The page run's hold on card 1 from its start until the run has returned, however it ends: the
// thread could not be made, or the run threw. The hold is given back once and the starter told,
// or every later start would be refused beside a run that is no more.
class PageRunClaim {
public:
    PageRunClaim(std::atomic<int>& claims, std::function<void()> ended)
        : m_claims(claims), m_ended(std::move(ended)) {
        ++m_claims;
    }
    ~PageRunClaim() { Release(); }
    PageRunClaim(const PageRunClaim&) = delete;
    PageRunClaim& operator=(const PageRunClaim&) = delete;
    void Release() {
        if (m_released.exchange(true))
            return;
        --m_claims;
        if (m_ended)
            m_ended();
    }

private:
    std::atomic<int>& m_claims;
    std::function<void()> m_ended;
    std::atomic<bool> m_released{false};
};

}  // namespace

void CNewMotionCard::StartPageRun(const CuttingJobDescription& job, std::function<void()> ended) {
    // Claimed here, on the starter's thread: a start pressed before the worker runs is refused.
    const auto claim = std::make_shared<PageRunClaim>(m_iPageRunClaims, std::move(ended));
    try {
        StartWorker([this, job, claim] {
            try {
                RunJobOnSheets(job);
            } catch (const std::exception& error) {
                WriteLog((GetLangText(kTextRunAllPages) + ": " + error.what()).GetString());
            }
            claim->Release();
        });
    } catch (const std::system_error& error) {
        WriteLog((GetLangText(kTextRunAllPages) + ": " + error.what()).GetString());
    }
}

int CNewMotionCard::RunJobOnSheets(void* /*parameter*/) {
    // The pages and the page to start from as the windows showed them when the operator started
    // the run: its starter hands them over, the run reads no window. Taken first, so that a job
    // handed to a run that cannot go is never cut by a later one.
    return RunJobOnSheets(TakeRunJob());
}

int CNewMotionCard::RunJobOnSheets(const CuttingJobDescription& job) {
    CCardDocument* doc = m_pDoc;
    if (doc == nullptr)
        return 0;
    if (job.pageCount < 1) {
        ShowAndLogRunError(kTextNoCurves);
        return 0;
    }
    // Two runs must never stream to one coordinate system.
    const CuttingThreadSlot slot(*this);
    if (!slot.Owned()) {
        ShowAndLogRunError(kTextCuttingThreadExists);
        return 0;
    }
    if (IsBlockedForRun()) {
        ShowAndLogRunError(kTextBlocked);
        return 0;
    }
    WriteLog(GetLangText(kTextRunAllPages));
    // A run that starts is neither stopped nor aborted: a stop of an earlier job must not end it.
    m_bRunIdle = 0;
    m_bRunAborted = 0;
    g_bStopRequest = 0;
    // A page move that had not run when the run's wait for it ended on a stop leaves the document
    // where the run must not read it: the run stops.
    bool moved = true;
    auto ended = [this, &moved] {
        return !moved || g_bCardClosing != 0 || m_bRunIdle != 0 || m_bRunAborted != 0;
    };

    const int selected = job.PageToStartFrom();
    moved = doc->ShowPage(0, -1);
    const int pages = job.pageCount;
    const int start = m_Para.m_bCutFromCurrentPage && selected > 0 && selected < pages ? selected : 0;
    // The page the drawing was last moved to: the moves that were asked for still run on the
    // window thread in order, and the return to the first page goes from there.
    int shown = 0;
    if (moved) {
        moved = doc->ShowPage(start, selected);
        shown = start;
    }
    m_bNextSheetLast = 0;
    for (int i = start; i < pages && !ended(); ++i) {
        if (i > start) {
            AfxMessageBox(kFeedPrompt, MB_OK);
            moved = doc->ShowPage(i, i - 1);
            shown = i;
        }
        if (moved)
            moved = doc->ShowPage(i, -1);
        if (!moved)
            break;
        const CCurveGroup* page = doc->GetPageAt(i);
        if (page == nullptr || page->GetCount() < 1)
            continue;
        for (int copy = 1; copy <= m_Para.m_iExtralOriginSize + 1; ++copy) {
            m_iCurOrigin = copy;
            m_iCurPage = i;
            if (pages == i + 2)
                m_bNextSheetLast = 1;
            RunJobByCutterSequence();
            if (m_bRunAborted)
                m_bRunIdle = 1;
            if (ended())
                break;
        }
        if (pages > 1)
            ruviri::ResetPageSelection();
    }
    if (!moved)
        m_bRunAborted = 1;
    doc->ShowPage(0, shown);
    m_bRunIdle = 1;
    // The stop has been served: the machine's next operation starts without it.
    g_bStopRequest = 0;
    return 1;
}
