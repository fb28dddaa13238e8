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
    switch (id) {
        case kStartCommand:
            // The pause of a running job belongs to the bottom panel.
            if (!IsJobRunning())
                StartJob();
            return true;
        case kStopCommand:
            if (IsJobRunning())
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
    g_bStopRequest = 1;
    const ruviri::win::ThreadId id = g_dwCutThreadId[0];
    if (id != 0)
        ruviri::win::PostThreadMessage(id, kMsgStop);
}
