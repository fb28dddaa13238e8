#include "app/CardCommands.h"

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/NewMotionCard.h"
#include "machine/RunFlags.h"
#include "platform/win/ThreadMessages.h"

namespace {

constexpr int kTextStartCutting = 1304;

}  // namespace

CCardCommands::CCardCommands(CNewMotionCard& card) : m_card(card) {}

CCardCommands::~CCardCommands() {
    if (IsJobRunning())
        StopJob();
    WaitForJob();
}

bool CCardCommands::OnCommand(UINT id) {
    if (id == kHomeCommand) {
        m_card.StartHomeAll();
        return true;
    }
    switch (id) {
        case kStartCommand:
            if (!IsJobRunning())
                StartJob();
            else if (g_bCardPaused[0])
                ResumeJob();
            else
                m_card.PauseCutting();
            return true;
        case kStopCommand:
            StopJob();
            return true;
        default:
            return false;
    }
}

bool CCardCommands::IsJobRunning() const {
    return m_thread.Joinable() && !m_thread.Finished();
}

void CCardCommands::WaitForJob() {
    if (m_thread.Joinable())
        m_thread.Join();
}

void CCardCommands::StartJob() {
    WaitForJob();
    WriteLog(GetLangText(kTextStartCutting));
    // The handle slot is taken before the thread exists and given back by the thread itself, so
    // that no reader sees the slot empty while the job runs.
    m_card.m_hCuttingThread = 1;
    CNewMotionCard* card = &m_card;
    m_thread = ruviri::win::Thread([card] {
        g_dwCutThreadId[0] = ruviri::win::CurrentThreadId();
        CuttingThreadProc(nullptr);
        g_dwCutThreadId[0] = 0;
        card->m_hCuttingThread = 0;
    });
}

void CCardCommands::StopJob() {
    m_card.StopCutting();
}

void CCardCommands::ResumeJob() {
    const ruviri::win::ThreadId id = g_dwCutThreadId[0];
    if (id != 0)
        ruviri::win::PostThreadMessage(id, kMsgResume);
}
