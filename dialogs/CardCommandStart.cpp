#include "dialogs/CardCommandStart.h"

#include <algorithm>
#include <memory>

#include "machine/card/NewMotionCard.h"
#include "platform/win/Thread.h"
#include "view/WorkerEntryPoints.h"

namespace ruviri {

void StartCardCommandWorker(CNewMotionCard& card) {
    // Workers that have ended are let go here, so a long session of small jogs keeps no pile of
    // finished threads.
    auto& workers = card.m_workers;
    workers.erase(std::remove_if(workers.begin(), workers.end(),
                                 [](const std::unique_ptr<win::Thread>& worker) {
                                     return worker == nullptr || worker->Finished();
                                 }),
                  workers.end());
    // The process's card runs through the command thread's entry point; a card of its own (a
    // dialog under test) runs its command directly.
    workers.push_back(std::make_unique<win::Thread>([&card] {
        if (&card == g_pMotionCard)
            CardCommandThreadProc(nullptr);
        else
            card.RunPendingCommand();
    }));
}

}  // namespace ruviri
