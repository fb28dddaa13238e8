// The bottom panel's feed by length and the move a settings dialog queued, each run by its worker
// on a thread of the card.
#include "base/Log.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/io/CardPoll.h"

int CNewMotionCard::RunPanelOperation(double length, int useGiven) {
    ManualOperationScope manual(*this);
    const bool fed = FeedMaterialByAxis1(length, useGiven != 0);
    // The operator's stop ends the manual operation on the way; the feed itself does not tell.
    std::lock_guard<std::mutex> lock(m_hRunMutex);
    return fed && m_bManualOperation != 0 ? 1 : 0;
}

int CNewMotionCard::RunDialogMove() {
    if (m_iPendingCommand < 0)
        return 0;
    RunPendingCommand();
    return 1;
}
