#pragma once
// Starts the card's command worker on the command stored in the card (SetPendingCommand): the
// worker runs RunPendingCommand and clears the busy flag when it ends. The worker belongs to the
// card, which joins it when it goes, so a move may outlive the window that asked for it.
class CNewMotionCard;

namespace ruviri {
void StartCardCommandWorker(CNewMotionCard& card);
}  // namespace ruviri
