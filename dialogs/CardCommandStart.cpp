#include "dialogs/CardCommandStart.h"

#include <algorithm>
#include <memory>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/Thread.h"
#include "view/WorkerEntryPoints.h"

namespace ruviri {

namespace {
constexpr int kTextAxisMoved = 9731;
constexpr int kTextAxisMoveRefused = 9732;
constexpr int kTextMachineBusy = 9733;
}  // namespace

bool CanMoveFromWindow(const CNewMotionCard& card) {
    if (card.m_bJobRunning != 0 || !card.IsReady()) {
        AfxMessageBox(GetLangText(kTextMachineBusy), MB_OK);
        return false;
    }
    return true;
}

void TellAxisMove(bool moved, int axis, double distance) {
    if (moved)
        ShowStatusLine(FormatLangText(kTextAxisMoved, axis, distance).GetString());
    else
        AfxMessageBox(FormatLangText(kTextAxisMoveRefused, axis), MB_OK);
}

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
