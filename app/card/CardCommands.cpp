/*
 * Turns panel commands into calls on the motion card and turns the card's state back into status
 * texts. Nothing here is told of a change: PollStatus compares the card's present phase with the
 * one seen at the last poll, so it must be called again and again. The commands leave notes for it
 * in members (a stop asked, a home-all asked, a refusal text), which are read and written without
 * a lock, so commands and polls belong on one thread.
 */
#include "app/card/CardCommands.h"

#include <utility>

#include "base/CommandNumbers.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "machine/card/CuttingJobDescription.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"

namespace {

// Entries of the language table; the one for a failed homing is a format that takes the worker's
// name.
constexpr int kTextHomingStarted = 3173;
constexpr int kTextHomingDone = 1206;
constexpr int kTextHomingFailed = 3174;
constexpr int kTextJobRunning = 3175;
constexpr int kTextJobPaused = 3176;
constexpr int kTextJobFinished = 3177;
constexpr int kTextJobStopped = 3178;

const char* WorkerName(CNewMotionCard::HomeAllWorker worker) {
    switch (worker) {
        case CNewMotionCard::HomeAllWorker::X:
            return "X";
        case CNewMotionCard::HomeAllWorker::Y:
            return "Y";
        case CNewMotionCard::HomeAllWorker::Head1:
            return "Z1";
        case CNewMotionCard::HomeAllWorker::Head2:
            return "Z2";
        case CNewMotionCard::HomeAllWorker::Head3:
            return "Z3";
        case CNewMotionCard::HomeAllWorker::Park:
            return "X/Y";
    }
    return "?";
}

std::string Text(int id) {
    return GetLangText(id).GetString();
}

}  // namespace

CCardCommands::CCardCommands(CNewMotionCard& card) : m_card(card) {}

CCardCommands::~CCardCommands() {
    // The stop must come before the wait, which would otherwise last until the job ended by
    // itself.
    if (IsJobRunning())
        m_card.StopCutting();
    WaitForJob();
}

UINT CCardCommands::HeadAssignmentFor(UINT id) {
    switch (id) {
        case IDC_HEAD1:
            return ID_ASSIGN_HEAD1;
        case IDC_HEAD2:
            return ID_ASSIGN_HEAD2;
        case IDC_HEAD3:
            return ID_ASSIGN_HEAD3;
        case IDC_HEAD4:
            return ID_ASSIGN_HEAD4;
        default:
            return 0;
    }
}

bool CCardCommands::OnCommand(UINT id) {
    // A head key counts as handled even while no sender is set; it then has no effect.
    if (const UINT assignment = HeadAssignmentFor(id); assignment != 0) {
        if (m_sendToMainWindow)
            m_sendToMainWindow(assignment);
        return true;
    }
    switch (id) {
        case IDC_START_PAUSE:
            // A paused job fails this test and so goes to the start, which resumes it.
            if (m_card.IsJobRunningUnpaused())
                m_card.PauseCutting();
            else
                StartAndKeepTheRefusal();
            return true;
        case IDC_STOP:
            // Lets the poll that finds the job ended say stopped instead of finished.
            m_bStopAsked = true;
            m_card.StopCutting();
            return true;
        case IDC_RETURN_TO_ORIGIN:
            // The results of this home-all's workers follow the ones there are now.
            m_iFirstHomeResult = m_card.HomeAllWorkerResults().size();
            // A home-all may start and end between two polls of the status: it is reported then.
            m_bHomeAsked = m_card.StartHomeAll() >= 0;
            return true;
        default:
            return false;
    }
}

int CCardCommands::Start() {
    return StartAndKeepTheRefusal();
}

int CCardCommands::StartAndKeepTheRefusal() {
    // A refused start says why in a message box; the status line shows the same text afterwards.
    const JobStartResult result = m_card.StartJob(ruviri::DescribeCuttingJob(m_card.m_pDoc));
    if (result.answer == 0 && !result.refusal.shown.IsEmpty())
        m_strRefusal = result.refusal.shown.GetString();
    return result.answer;
}

std::string CCardCommands::PollStatus() {
    // A refusal goes out first and once. The phase is not looked at in this call, so a change that
    // came meanwhile is reported by the next poll.
    if (!m_strRefusal.empty())
        return std::exchange(m_strRefusal, std::string());
    Phase now = Phase::Idle;
    // Homing takes precedence over a cutting thread that exists at the same time.
    if (m_card.HomeAllWorkersRunning())
        now = Phase::Homing;
    else if (IsJobRunning())
        now = g_bCardPaused[0] != 0 ? Phase::Paused : Phase::Running;
    // A stopped job whose thread is still ending keeps what it showed: a stop in a pause clears
    // the paused flag before the thread ends, and the job does not run again meanwhile.
    if (now == Phase::Running && m_phase == Phase::Paused && (m_bStopAsked || g_bStopRequest != 0))
        now = Phase::Paused;
    if (now == m_phase) {
        if (now == Phase::Idle && m_bHomeAsked) {
            m_bHomeAsked = false;
            return HomeAllResultText();
        }
        return {};
    }
    const Phase before = m_phase;
    m_phase = now;
    // A stop pressed while idle leaves its note set; without this reset the next job would be
    // reported as stopped after running to its end. Resuming from a pause does not come here with
    // Idle, so it keeps the note.
    if (before == Phase::Idle && (now == Phase::Running || now == Phase::Paused))
        m_bStopAsked = false;
    switch (now) {
        case Phase::Homing:
            return Text(kTextHomingStarted);
        case Phase::Running:
            return Text(kTextJobRunning);
        case Phase::Paused:
            return Text(kTextJobPaused);
        case Phase::Idle:
            break;
    }
    if (before == Phase::Homing) {
        // Otherwise the next idle poll would report the same home-all again.
        m_bHomeAsked = false;
        return HomeAllResultText();
    }
    // The card's own stop flag counts too, for a stop that did not come through OnCommand.
    return Text(m_bStopAsked || g_bStopRequest != 0 ? kTextJobStopped : kTextJobFinished);
}

std::string CCardCommands::HomeAllResultText() {
    const std::vector<CNewMotionCard::HomeAllWorkerResult> results = m_card.HomeAllWorkerResults();
    // Earlier home-alls' results stay in the list: with 6 there before the start, the search
    // begins at index 6. A result of 1 is success.
    for (std::size_t i = m_iFirstHomeResult; i < results.size(); ++i)
        if (results[i].result != 1) {
            return ruviri::FormatLangText(kTextHomingFailed, WorkerName(results[i].worker)).GetString();
        }
    return Text(kTextHomingDone);
}

bool CCardCommands::IsJobRunning() const {
    // Stays true during a pause, as PollStatus needs to tell Paused from Idle.
    return m_card.HasCuttingThread(1);
}

void CCardCommands::WaitForJob() {
    m_card.WaitForCuttingThread();
    // The snapshot a start wrote reads the document's curves as well.
    m_card.WaitForJobSnapshot();
}
