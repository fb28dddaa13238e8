// The operator's start of a job: the one operation that puts a job on the machine. It runs on the
// user-interface thread and returns at once; the job itself runs on the cutting thread. Before the
// thread starts, the checks that keep a second job off a busy or unhomed machine refuse with a
// message, and a paused job is only told to go on.
#include <chrono>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/CuttingJobDescription.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextNoMarkCurve = 456;
constexpr int kTextAxisNotHomed = 652;
constexpr int kTextCuttingThreadExists = 653;
constexpr int kTextJobOutsideTable = 664;
constexpr int kTextXYMoving = 878;
constexpr int kTextStartCutting = 1304;
constexpr int kTextNoTopCameraDialog = 2720;

constexpr int kEditModeManualOrder = 8;
constexpr int kDualBeamMachine = 3;
constexpr int kBothBeamsContour = 3;
constexpr int kNoTool = -1;

// What a check of one coordinate system decided: go on with the next step, or end the start with
// the answer.
enum class Check { GoOn, Refused, Answered };

// Refuses the start with the text: the operator is told (shown system-modal and logged), and the
// caller keeps the reason.
Check Refuse(JobStartRefusal& refusal, int text) {
    refusal.text = text;
    refusal.shown = GetLangText(text);
    ShowAndLogRunError(text);
    return Check::Refused;
}

// Tool types without a tangential axis: plot, router, pen, kiss-cut and no tool.
bool HasNoTangentialAxis(int tool) {
    return tool == 14 || tool == 7 || tool == 11 || tool == 8 || tool == kNoTool;
}

// Whether a start needs axis index i (axis i + 1) homed. Axes 1, 2 and 7 are always needed, a
// head's lift axis only with a tool on the head, its rotary axis only for a tool that turns.
bool AxisNeeded(const MachineParameters& p, int index) {
    switch (index) {
        case 2:
            return p.m_iCurrentTool[0] != kNoTool;
        case 3:
            return !HasNoTangentialAxis(p.m_iCurrentTool[0]);
        case 4:
            return p.m_iCurrentTool[1] != kNoTool;
        case 5:
            return !HasNoTangentialAxis(p.m_iCurrentTool[1]);
        default:
            return true;
    }
}

// Coordinate system c (0 or 1): a running job answers 1 (a paused one is told to resume), a
// cutting thread that no longer runs the job refuses with 653, moving X or Y with 878.
// A page run holds card 1 from its start until it returns, and its thread stands for the card's
// cutting thread meanwhile.
bool PageRunHoldsCard1(const CNewMotionCard& card) {
    return card.PageRunClaimed() || g_dwCutThreadId[0].load() != 0;
}

// The cutting thread of system c + 1 exists, or for system 1 a page run holds the card.
bool SystemTaken(const CNewMotionCard& card, int c) {
    return card.HasCuttingThread(c + 1) || (c == 0 && PageRunHoldsCard1(card));
}

Check CheckCoordinateSystem(const CNewMotionCard& card, int c, JobStartRefusal& refusal) {
    // A pause asked for between two motions of the job (its run flag down meanwhile) is still the
    // job's pause: its thread takes it with its next poll, and the resume after it. Only a cutting
    // thread's: a pause flag left while a page run waits between its pages is no job's pause.
    const bool pausedJob = g_bCardPaused[c] && card.HasCuttingThread(c + 1);
    if (g_bCardRunning[c] || pausedJob) {
        if (g_bCardPaused[c]) {
            const ruviri::win::ThreadId id = g_dwCutThreadId[c];
            if (id != 0)
                ruviri::win::PostThreadMessage(id, c == 0 ? kMsgResume : kMsgResumeCard2);
        }
        return Check::Answered;
    }
    if (SystemTaken(card, c))
        return Refuse(refusal, kTextCuttingThreadExists);
    // The idle query names the head, yet it always tests X and Y of card 1.
    long idle = 0;
    AxesXYIdle(1, &idle);
    if ((idle & 1) == 0)
        return Refuse(refusal, kTextXYMoving);
    return Check::GoOn;
}

// The operator left the manual cutting order with curves still unordered: they go to the end of
// the current page in the order they had, so that none is lost and the order chosen so far holds.
// The view leaves the mode.
void EndManualOrder(CCardDocument* doc, int editMode) {
    if (editMode != kEditModeManualOrder)
        return;
    if (doc != nullptr)
        doc->AppendManualOrderToPage();
    ruviri::SetEditMode(0);
}

// Raises the heads before the job; a raise asks for its head index whether the head has a lift
// axis, and the third and fourth raises ask again for heads 1 and 2 (their second lift axes).
void RaiseHeads(CNewMotionCard& card) {
    struct Raise {
        int queriedHead;
        bool (CNewMotionCard::*raise)();
    };
    static constexpr Raise kRaises[] = {{0, &CNewMotionCard::RaiseHead1},
                                        {1, &CNewMotionCard::RaiseHead2},
                                        {2, &CNewMotionCard::RaiseHead3},
                                        {0, &CNewMotionCard::RaiseHead3},
                                        {1, &CNewMotionCard::RaiseHead4}};
    for (const Raise& r : kRaises)
        if (card.HeadUsesLiftAxis(r.queriedHead))
            (card.*r.raise)();
}

void ClearTraces(CNewMotionCard& card) {
    std::lock_guard<std::mutex> lock(card.m_hProfileTraceMutex);
    g_vecEncoderTrace.clear();
    g_vecProfileTrace.clear();
}

// The top-camera location before the first cut: the centres of the page's mark curves become the
// document's mark points and the dialog takes over. Refused (0) or handed over (0); GoOn once the
// location was done.
Check LocateWithTopCamera(CNewMotionCard& card, JobStartRefusal& refusal) {
    if (!card.m_Para.m_bStartTopCameraLocation || card.m_bTopCameraLocated)
        return Check::GoOn;
    CCardDocument* doc = card.m_pDoc;
    CCurveGroup* page = doc != nullptr ? doc->GetCurrentCurveGroup() : nullptr;
    if (page == nullptr)
        return Check::Refused;
    std::vector<CPoint3D> marks;
    for (int i = 0; i < page->GetCount(); ++i) {
        CCompoundCurve* curve = page->GetAt(i);
        if (curve == nullptr || curve->m_bMark == 0)
            continue;
        const CPoint3D centre = curve->GetBoundingRect(false).GetCenterPoint();
        marks.emplace_back(centre.m_dX, centre.m_dY, 0.0);
    }
    doc->SetMarkPoints(marks);
    if (marks.empty())
        return Refuse(refusal, kTextNoMarkCurve);
    if (!ruviri::HasTopCameraDialog())
        return Refuse(refusal, kTextNoTopCameraDialog);
    ruviri::ShowTopCameraDialog();
    return Check::Refused;
}

// The job's extents on the table as its page run will check them: a job that lies outside the
// table is refused (with the run's own message) before a thread is started for it. A frame trace,
// a part list and a continued cut work out their extents in the run itself.
Check CheckJobOnTheTable(CNewMotionCard& card, JobStartRefusal& refusal) {
    if (g_bFrameTraceRequest || card.m_pDoc == nullptr || card.m_pDoc->GetPartCount() > 0 ||
        card.m_Para.m_bContinue2Cut)
        return Check::GoOn;
    bool traced = false;
    card.ComputeJobExtents(traced);
    if (card.CheckJobExtents())
        return Check::GoOn;
    refusal.text = kTextJobOutsideTable;
    refusal.shown = card.JobOutsideTableMessage();
    return Check::Refused;
}

}  // namespace

bool CNewMotionCard::HasCuttingThread(int crd) const {
    const int c = crd == 2 ? 1 : 0;
    const ruviri::win::Thread& thread = g_hCutThread[c];
    const bool running = thread.Joinable() && !thread.Finished();
    return running || (c == 0 && m_hCuttingThread.load() != 0);
}

bool CNewMotionCard::IsJobRunningUnpaused() const {
    return HasCuttingThread(1) && g_bCardPaused[0] == 0;
}

void CNewMotionCard::WaitForCuttingThread() {
    for (ruviri::win::Thread& thread : g_hCutThread)
        thread.Join();
}

void CNewMotionCard::WaitForJobSnapshot() {
    m_hSnapshotThread.Join();
}

void CNewMotionCard::HandJobToRun(const CuttingJobDescription& job) {
    std::lock_guard<std::mutex> lock(m_HandedJobMutex);
    m_HandedJob = job;
}

CuttingJobDescription CNewMotionCard::TakeRunJob() {
    {
        std::lock_guard<std::mutex> lock(m_HandedJobMutex);
        if (m_HandedJob) {
            CuttingJobDescription job = std::move(*m_HandedJob);
            m_HandedJob.reset();
            return job;
        }
    }
    // The windows are asked on their own thread when the operator starts, never from a run's
    // thread: a run started without a job has nothing to cut, and says so.
    return {};
}

int CNewMotionCard::StartCutting() {
    return StartJob(ruviri::DescribeCuttingJob(m_pDoc)).answer;
}

JobStartResult CNewMotionCard::StartJob(const CuttingJobDescription& job) {
    const MachineParameters& p = m_Para;
    JobStartResult result;
    // A check that does not let the job go on ends the start: 1 for a job that runs already.
    auto end = [&result](Check check) {
        result.answer = check == Check::Answered ? 1 : 0;
        return result;
    };
    const bool bothBeams = p.m_iContourType == kBothBeamsContour;
    const bool firstBeamChecked = !(bothBeams && (p.m_iMachineType != kDualBeamMachine || !m_bCardPair[0]));
    // Beside a page run the start is refused before it changes anything: the run reads the
    // document and drives the machine meanwhile. Only a page that the run is cutting is answered,
    // as a job that runs, by the check of coordinate system 1.
    const bool pageRunRefuses = PageRunClaimed() && !(firstBeamChecked && g_bCardRunning[0]);
    // The snapshot is written even when a later step refuses; the start does not wait for it.
    if (!pageRunRefuses && !p.m_bNotSaveMachineFile && !p.m_bContinue2Cut && m_pDoc != nullptr) {
        CCardDocument* doc = m_pDoc;
        m_hSnapshotThread = ruviri::win::Thread([doc] { doc->WriteJobSnapshot(); });
    }
    WriteLog(GetLangText(kTextStartCutting));
    if (pageRunRefuses)
        return end(Refuse(result.refusal, kTextCuttingThreadExists));
    EndManualOrder(m_pDoc, job.editMode);

    if (firstBeamChecked) {
        if (const Check check = CheckCoordinateSystem(*this, 0, result.refusal); check != Check::GoOn)
            return end(check);
    } else if (SystemTaken(*this, 0)) {
        // The thread of coordinate system 1 is started below whatever the beams: never a second one.
        return end(Refuse(result.refusal, kTextCuttingThreadExists));
    }
    if (bothBeams && m_bCardPair[1]) {
        if (const Check check = CheckCoordinateSystem(*this, 1, result.refusal); check != Check::GoOn)
            return end(check);
    }

    for (int i = 0; i < 7; ++i) {
        if (AxisNeeded(p, i) && m_bAxisHomed[i] != 1)
            return end(Refuse(result.refusal, kTextAxisNotHomed));
    }
    // What the run would refuse is refused here, so that the answer says whether the job runs.
    if (IsBlockedForRun())
        return end(Refuse(result.refusal, kTextBlocked));
    if (CheckJobOnTheTable(*this, result.refusal) != Check::GoOn)
        return end(Check::Refused);

    // The slot is taken before the machine is touched and before the thread exists, and given back
    // by the thread itself, so that no reader sees it empty while the job runs. A page run that
    // took card 1 on another thread since the checks above keeps it, and this start changes
    // nothing: the run looks for this slot after taking the card.
    m_hCuttingThread = 1;
    if (PageRunHoldsCard1(*this)) {
        m_hCuttingThread = 0;
        return end(Refuse(result.refusal, kTextCuttingThreadExists));
    }
    RaiseHeads(*this);
    ClearTraces(*this);
    // The location hands the job to the vision dialog and ends this start: the slot is free for
    // the dialog's own start.
    if (p.m_bStartTopCameraLocation && !m_bTopCameraLocated)
        m_hCuttingThread = 0;
    if (LocateWithTopCamera(*this, result.refusal) != Check::GoOn) {
        m_hCuttingThread = 0;
        return end(Check::Refused);
    }
    TakeLocatedMarks();

    g_bStoppedByNo = 0;
    m_bCrdStarted[0] = 0;
    g_bBufferedIoRun = job.gcodeProgram ? 1 : 0;
    // The body waits until its id is published: the run and the run control find the thread by
    // that id.
    std::promise<void> published;
    std::shared_future<void> go = published.get_future().share();
    // The run cuts the job as it was when the operator pressed start: the thread is given it here,
    // so that no other start's job can take its place.
    g_hCutThread[0] = ruviri::win::Thread([this, go, job] {
        // In clock steps, not blocked on the future: the card's clock must not run on between
        // the publication and the moment the system gets round to waking this thread.
        while (go.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            Sleep(1);
        CuttingThreadProc(*this, nullptr, job);
        // A thread that has ended feeds and pauses nothing.
        g_bCardRunning[0] = 0;
        g_bCardPaused[0] = 0;
        g_dwCutThreadId[0] = 0;
        m_hCuttingThread = 0;
    });
    g_dwCutThreadId[0] = g_hCutThread[0].Id();
    published.set_value();
    result.answer = 1;
    return result;
}
