// The operator's run control: pause and stop of the running job (or of a manual operation) from
// the user-interface thread. Nothing here touches the card's buffer of a run: the flags are set
// and the owning thread is told through its message queue, and its poll does the rest.
#include <algorithm>

#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/win/ThreadMessages.h"

namespace {

constexpr int kTextStopPressed = 1305;

// The cutting thread of coordinate system 1: its slot is taken before the thread has an id, so
// either counts.
bool CuttingThreadOfCard1Exists(const CNewMotionCard& card) {
    return card.m_hCuttingThread.load() != 0 || g_dwCutThreadId[0].load() != 0;
}

void PostToCuttingThread(unsigned message) {
    const ruviri::win::ThreadId id = g_dwCutThreadId[0];
    if (id != 0)
        ruviri::win::PostThreadMessage(id, message);
}

void PostToManualThread(unsigned message) {
    const ruviri::win::ThreadId id = g_dwManualThreadId;
    if (id != 0)
        ruviri::win::PostThreadMessage(id, message);
}

bool ManualOperationBusy(CNewMotionCard& card) {
    std::lock_guard<std::mutex> lock(card.m_hRunMutex);
    return card.m_bManualOperation != 0;
}

}  // namespace

void CNewMotionCard::PauseCutting() {
    if (ManualOperationBusy(*this)) {
        m_bManualOpStop = 1;
        if (CuttingThreadOfCard1Exists(*this))
            PostToCuttingThread(kMsgPause);
        else
            PostToManualThread(kMsgPause);
        return;
    }
    if (CuttingThreadOfCard1Exists(*this)) {
        g_bCardPaused[0] = 1;
        PostToCuttingThread(kMsgPause);
    }
}

void CNewMotionCard::StopCutting() {
    WriteLog(GetLangText(kTextStopPressed));
    if (ManualOperationBusy(*this)) {
        if (CuttingThreadOfCard1Exists(*this)) {
            // Cleared before the message: a sender waiting for buffer room gives up at once.
            g_bCardRunning[0] = 0;
            PostToCuttingThread(kMsgStop);
        } else {
            PostToManualThread(kMsgStop);
        }
        return;
    }
    if (CuttingThreadOfCard1Exists(*this)) {
        g_bCardRunning[0] = 0;
        PostToCuttingThread(kMsgStop);
        return;
    }
    if (g_bHomingAll) {
        // The flags first: a worker whose axis the stop halts then knows it was stopped.
        g_bStopRequest = 1;
        m_bHomingStopped[0] = 1;
        g_bHomingAll = 0;
        StopCard(1);
    }
}

void CNewMotionCard::ScaleAxisVelocity(int axis, double factor) {
    const short profile = static_cast<short>(axis);
    double velocity = 0.0;
    CardGetVel(1, profile, &velocity);
    CardSetVel(1, profile, velocity * factor);
    CardUpdate(1, 1L << (axis - 1));
}

void CNewMotionCard::StartJobClock() {
    m_llJobPausedMs = 0;
    m_llJobPauseStartMs = 0;
    m_dJobStartTime = JobClockSeconds();
}

void CNewMotionCard::BeginJobPause() {
    if (m_llJobPauseStartMs == 0)
        m_llJobPauseStartMs = JobClockMs();
}

void CNewMotionCard::EndJobPause() {
    const std::int64_t began = m_llJobPauseStartMs.exchange(0);
    if (began != 0)
        m_llJobPausedMs += std::max<std::int64_t>(0, JobClockMs() - began);
}

std::int64_t CNewMotionCard::JobRunSeconds() const {
    std::int64_t paused = m_llJobPausedMs;
    std::int64_t span = 0;
    if (m_bJobRunning) {
        span = JobClockSeconds() - m_dJobStartTime;
        if (const std::int64_t began = m_llJobPauseStartMs; began != 0)
            paused += std::max<std::int64_t>(0, JobClockMs() - began);
    } else if (m_bJobDone) {
        span = m_dJobEndTime - m_dJobStartTime;
    } else {
        return 0;
    }
    // Whole seconds of the job's start and end: a pause counts in whole seconds too, rounded.
    return std::max<std::int64_t>(0, span - (paused + 500) / 1000);
}
