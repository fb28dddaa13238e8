// The cutting run: the body of the cutting thread for the plain run. It walks the document's
// pages, the repeat count, the origin copies and the curve types, calls the page run once for
// each combination (or the part run for each part of a part-list job), feeds the material between
// pages and repeats, and ends with the machine type's output sequence and the job's bookkeeping.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CurveGroup.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Time.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextJobFinished = 654;
constexpr int kTextNextCut = 657;
constexpr int kSwitchMs = 10;
constexpr std::uint32_t kFeedSettleMs = 500;
constexpr std::uint32_t kSheetDonePollMs = 100;
constexpr std::uint32_t kArmPollMs = 10;
constexpr double kLeastFeedMm = 1.0;

class CuttingRun {
public:
    CuttingRun(CNewMotionCard& card, int cardNumber, void* context, CuttingJobDescription job)
        : m_card(card),
          m_p(card.m_Para),
          m_cardNumber(cardNumber),
          m_context(context),
          m_job(std::move(job)) {}

    void Run() {
        m_doc = m_card.m_pDoc;
        if (m_doc != nullptr) {
            m_card.UpdatePositions();
            if (m_card.IsBlockedForRun())
                ShowAndLogRunError(kTextBlocked);
            else if (m_card.PlaceJobOnLocatedMarks())
                Body();
            m_card.RestoreJobFromLocatedMarks();
        }
        End();
    }

private:
    static bool Stopped() { return g_bStopRequest != 0; }
    static void Stop() { g_bStopRequest = 1; }
    bool IsType4() const { return m_p.m_iMachineType == 4; }

    void Body() {
        if (m_p.m_bContinue2Cut) {
            // A stop left from an earlier job would end the reset's wait for the window thread
            // before the drawing is back on the first page.
            g_bStopRequest = 0;
            m_doc->ResetRunState();
            m_p.m_bOnlycutOnepage = 0;
        }
        // A job without pages has nothing to cut: the operator is told, as for an empty page. A
        // continued part list needs no pages; a continued cut of pages does.
        if (m_job.pageCount < 1 && (!m_p.m_bContinue2Cut || m_doc->GetPartCount() < 1)) {
            ShowAndLogRunError(kTextNoCurves);
            return;
        }
        g_bStopRequest = 0;
        m_card.StartJobClock();
        m_card.m_bJobRunning = 1;
        m_card.m_bJobDone = 0;
        m_card.m_bShowRepeat = 1;
        m_card.m_iRepeatIndex = 1;
        m_card.m_iRepeatCount = 1;
        if (m_p.m_bDonotFeedMaterial4Small)
            m_card.m_bSmallMaterial = 1;
        if (IsType4()) {
            // A sheet still on the table is not cut over.
            if (!m_p.m_bAutoResetAfterFeed && m_card.IsGeneralInputActive(m_p.m_combo_roller_material_check))
                return;
            if (!m_p.m_bNoPaperFeed && m_card.IsPaperPresent(m_p.m_combo_paper_check_Port))
                m_card.m_hPaperStackThread = ruviri::win::Thread([this] { m_card.FollowPaperStack(); });
        }
        if (m_doc->GetPartCount() > 0)
            PartList();
        else if (m_p.m_bOnlycutOnepage)
            OnePage();
        else
            NestedPages();
        if (!Stopped())
            NormalEnd();
    }

    int RepeatCount() const {
        if (m_card.m_bSmallMaterial)
            return 1;
        return std::max(m_job.repeatCount, 1);
    }

    void SetRepeat(int index, int count) {
        m_card.m_iRepeatIndex = index;
        m_card.m_iRepeatCount = count;
        m_card.m_bLastRepeat = index == count ? 1 : 0;
    }

    // The page once per origin copy, and per enabled curve type when the job cuts type by type.
    void CutCopies() {
        for (int copy = 1; copy <= m_p.m_iExtralOriginSize + 1 && !Stopped(); ++copy) {
            m_card.m_iCurOrigin = copy;
            if (m_p.m_iCurvesByType != 1) {
                m_card.m_iCurveType = -1;
                m_card.m_bLastCurveType = 1;
                CutPage();
                continue;
            }
            std::vector<int> types;
            for (int t = 0; t < m_doc->GetCurveTypeCount(); ++t)
                if (m_doc->IsCurveTypeEnabled(t))
                    types.push_back(t);
            for (std::size_t i = 0; i < types.size() && !Stopped(); ++i) {
                m_card.m_iCurveType = types[i];
                m_card.m_bLastCurveType = i + 1 == types.size() ? 1 : 0;
                CutPage();
            }
        }
    }

    void CutPage() {
        m_card.RunCuttingPage(m_cardNumber, m_context);
        if (IsType4() && m_p.m_bRobotArmPickUp && !Stopped())
            HandOverToRobotArm();
    }

    // The robot arm takes the cut sheet: the head moves out of its way and the run waits for the
    // arm's signal.
    void HandOverToRobotArm() {
        m_card.OutputOnWait(1, m_p.m_combo_table_Port, kSwitchMs);
        m_card.OutputOnWait(1, m_p.m_combo_table_port_rear, kSwitchMs);
        MachineParameters& p = m_card.m_Para;
        const double speed = p.m_dMachiningSpeed[0];
        p.m_dMachiningSpeed[0] = p.m_dSuckPaperFastVel;
        m_card.MoveAxisTo(m_card.GetAxisCardNo(1), 1, p.m_dSunkPaperPos);
        p.m_dMachiningSpeed[0] = speed;
        if (m_card.m_bStopMotion[0]) {
            m_card.StopCard(1);
            Stop();
            return;
        }
        m_card.SetOutputOn(1, p.m_iRotobotArmOutIO);
        while (!Stopped() && !m_card.IsGeneralInputActive(p.m_iRotobotArmInIO))
            Sleep(kArmPollMs);
    }

    // Machine type 4 feeds with the axis feed that keeps the machine's position.
    void Feed(double distance) {
        if (IsType4())
            m_card.FeedByAxisKeepPosition(distance);
        else
            m_card.FeedMaterial(distance, 0);
    }

    void FeedRepeatGap() {
        const double gap = m_p.m_dGapBetweenrepepeatTimes + m_p.m_dMaterialFeedCompensation;
        if (std::abs(gap) > kLeastFeedMm)
            Feed(gap);
        Sleep(kFeedSettleMs);
    }

    // False when the operator does not want the next cut.
    bool AskForNextCut() {
        if (!m_p.m_bTipBetweenContinousCut)
            return true;
        if (AfxMessageBox(GetLangText(kTextNextCut), MB_YESNO | MB_SYSTEMMODAL) == IDYES)
            return true;
        Stop();
        return false;
    }

    static bool HasCurves(const CCurveGroup* page) { return page != nullptr && page->GetCount() > 0; }

    void OnePage() {
        const int repeats = RepeatCount();
        for (int pass = 1; pass <= repeats && !Stopped(); ++pass) {
            SetRepeat(pass, repeats);
            if (!HasCurves(m_doc->GetCurrentCurveGroup()))
                break;
            if (IsType4() && (pass > 1 || m_p.m_bFeedPaperFirst_Small) && !m_card.LoadSheet()) {
                Stop();
                break;
            }
            CutCopies();
            if (Stopped() || pass == repeats || IsType4())
                continue;
            if (!AskForNextCut())
                break;
            FeedRepeatGap();
        }
        if (repeats == 1 && m_p.m_bFeedCurrentLen && !Stopped()) {
            Feed(m_card.m_JobBox.m_dMaxX - m_card.m_JobBox.m_dMinX);
            Sleep(kFeedSettleMs);
        }
    }

    void NestedPages() {
        const int pages = m_job.pageCount;
        const int current = m_job.currentPage;
        const int start = m_p.m_bCutFromCurrentPage && current > 0 ? current : 0;
        int shown = current;
        const int repeats = RepeatCount();
        for (int repeat = 1; repeat <= repeats && !Stopped(); ++repeat) {
            SetRepeat(repeat, repeats);
            for (int page = start; page < pages && !Stopped(); ++page) {
                const bool moved = m_doc->ShowPage(page, shown);
                shown = page;
                // The move had not run when the wait for it ended on a stop: the page is not
                // where the run would read it.
                if (!moved) {
                    Stop();
                    break;
                }
                if (IsType4() && !m_card.LoadSheet()) {
                    Stop();
                    break;
                }
                m_card.m_iCurPage = page;
                if (HasCurves(m_doc->GetPageAt(page)))
                    CutCopies();
                if (Stopped() || page + 1 >= pages)
                    continue;
                if (!AskForNextCut())
                    break;
                // The next page's length, or the length of the page just cut.
                const int fed = m_p.m_bLastPageFeed && !m_p.m_bFeedNestPageLen ? page : page + 1;
                Feed(m_doc->GetPageLength(fed));
                Sleep(kFeedSettleMs);
            }
            m_doc->ShowPage(0, shown);
            shown = 0;
            if (!Stopped() && repeat < repeats)
                FeedRepeatGap();
        }
    }

    void PartList() {
        for (auto& list : m_card.m_arrJobCurves)
            list.clear();
        m_card.CollectJobCurves(true);
        // A part list on a printed sheet is fitted to its marks once, before its first part.
        CNewMotionCard::PageRegistration registration;
        if (!m_card.m_arrJobCurves[3].empty()) {
            if (!m_card.LocatePageMarks() || !m_card.RegisterMarksWithCamera(0, false, false)) {
                Stop();
                return;
            }
            registration.used = true;
        }
        const int count = m_doc->GetPartCount();
        auto cuttable = [&](int index, CardPart& part) {
            return m_doc->GetPart(index, part) && part.enabled && !part.points.empty();
        };
        int last = -1;
        for (int i = 0; i < count; ++i) {
            CardPart part;
            if (cuttable(i, part))
                last = i;
        }
        for (int i = 0; i < count && !Stopped(); ++i) {
            CardPart part;
            if (!cuttable(i, part))
                continue;
            int changed = 0;
            if (!m_card.SelectMillTool(part.toolIndex, part.toolName, changed) || Stopped()) {
                Stop();
                break;
            }
            // A new tool whose length was not measured would cut at the old tool's depth.
            if (changed && !m_card.MeasureMillToolLength(0)) {
                Stop();
                break;
            }
            m_card.m_bLastPart = i == last ? 1 : 0;
            m_card.m_iPartIndex = i;
            m_card.RunPartCut(m_cardNumber, m_context);
        }
        m_card.RaiseHead1();
        if (m_p.m_iMachineType != 3)
            m_card.RaiseHead2();
        m_card.RaiseHead3();
        m_card.ToolOff(m_cardNumber, m_p.m_iSpindlePort, kSwitchMs);
        m_card.EndPageRegistration(registration);
    }

    void NormalEnd() {
        if (IsType4()) {
            while (!m_card.m_bFeedDone && !Stopped())
                Sleep(kSheetDonePollMs);
            m_card.OutputOffWait(1, m_p.m_combo_SunkPaper_Port, kSwitchMs);
            const bool onModule = m_p.m_bisS3 && m_p.m_bisS3_T && !m_p.m_bM83050 && !g_bBypassExtModule;
            for (int port : {m_p.m_combo_table_Port, m_p.m_combo_table_port_rear}) {
                if (onModule)
                    m_card.ExtOutputOffWait(port, kSwitchMs);
                else
                    m_card.OutputOffWait(1, port, kSwitchMs);
            }
        }
        Sleep(300);
        if (m_p.m_bStartFanChuiAfterCut)
            m_card.OutputOnWait(1, m_p.m_iFanchuiCylinderPort, kSwitchMs);
        if (!m_p.m_bAutoStartFanchui)
            m_card.StopSuction();
        Sleep(kFeedSettleMs);
    }

    void End() {
        g_bEarlyCrdStart = 0;
        m_card.m_bSmallMaterial = 0;
        m_card.m_bJobDone = 1;
        const bool stopped = Stopped();
        if (!stopped)
            ruviri::NotifyJobFinished();
        m_card.m_dJobEndTime = JobClockSeconds();
        // The paper stack's follower ends once the job no longer runs.
        m_card.m_bJobRunning = 0;
        if (m_card.m_hPaperStackThread.Joinable())
            m_card.m_hPaperStackThread.Join();
        m_card.m_bShowRepeat = 0;
        SetRepeat(1, 1);
        g_bTryoutRun = 0;
        // The stop has been served: the machine's next operation starts without it.
        g_bStopRequest = 0;
        // A stopped job was not finished: its stop is in the log already.
        if (!stopped)
            WriteLog(GetLangText(kTextJobFinished));
    }

    CNewMotionCard& m_card;
    MachineParameters& m_p;
    int m_cardNumber;
    void* m_context;
    // The job as the start described it: the run reads its pages and repeats from here.
    const CuttingJobDescription m_job;
    CCardDocument* m_doc = nullptr;
};

}  // namespace

int CNewMotionCard::RunCuttingJob(int card, void* parameter) {
    return RunCuttingJob(card, parameter, TakeRunJob());
}

int CNewMotionCard::RunCuttingJob(int card, void* parameter, const CuttingJobDescription& job) {
    CuttingRun run(*this, card, parameter, job);
    run.Run();
    return -1;
}
