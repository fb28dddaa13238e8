#pragma once
#include <mutex>

#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/win/ThreadMessages.h"

// The run-message poll of every motion wait: it serves the operator's pause, resume and stop.
//
// 1: go on (no message, a message of the range that is none of these, or a pause that ended with
// resume); 0: the operation was stopped, the caller leaves its loop and reports failure or end.
int PollRunMessages();
// The same poll for the card object that is waiting: it pauses or stops that card. The card's own
// waits call this one; the one without a card serves the process-wide card.
int PollRunMessages(CNewMotionCard& card);
// The second card's twin: always 1.
int PollRunMessagesCard2();
// The poll of the card: PollRunMessages for card 1, the twin for any other.
int PollRunMessagesOf(int card);
// The poll of card number `card` of the card object `owner`.
int PollRunMessagesOf(CNewMotionCard& owner, int card);

// An operation on a worker of its own runs as the card's manual operation: the operator's pause
// and stop (PauseCutting, StopCutting) reach it through the manual thread's messages, which the
// waits of its moves poll.
class ManualOperationScope {
public:
    explicit ManualOperationScope(CNewMotionCard& card) : m_card(card) {
        std::lock_guard<std::mutex> lock(card.m_hRunMutex);
        card.m_bManualOperation = 1;
        g_dwManualThreadId = ruviri::win::CurrentThreadId();
        g_bCardRunning[0] = 1;
    }
    ~ManualOperationScope() {
        std::lock_guard<std::mutex> lock(m_card.m_hRunMutex);
        m_card.m_bManualOperation = 0;
        g_dwManualThreadId = 0;
        g_bCardRunning[0] = 0;
    }
    ManualOperationScope(const ManualOperationScope&) = delete;
    ManualOperationScope& operator=(const ManualOperationScope&) = delete;

private:
    CNewMotionCard& m_card;
};
