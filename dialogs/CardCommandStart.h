#pragma once
// Starts the card's command worker on the command stored in the card (SetPendingCommand): the
// worker runs RunPendingCommand and clears the busy flag when it ends. The worker belongs to the
// card, which joins it when it goes, so a move may outlive the window that asked for it.
class CNewMotionCard;

namespace ruviri {
void StartCardCommandWorker(CNewMotionCard& card);
// Whether a settings window may move an axis now: while a job runs or the card is busy the
// operator is told so and nothing moves.
bool CanMoveFromWindow(const CNewMotionCard& card);
// Tells the operator how a window's direct move of the axis by distance mm ended: on the status
// line when it was made, in a message box when the card refused it.
void TellAxisMove(bool moved, int axis, double distance);
}  // namespace ruviri
