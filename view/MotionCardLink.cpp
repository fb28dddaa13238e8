/*
 * Holds a card pointer it does not own; parameters come from that card, or from defaults made at
 * first need.
 */
#include "view/MotionCardLink.h"

namespace ruviri {

namespace {
CNewMotionCard* g_pViewCard = nullptr;
}

void SetViewMotionCard(CNewMotionCard* card) {
    g_pViewCard = card;
}

CNewMotionCard* ViewMotionCard() {
    return g_pViewCard;
}

const MachineParameters& ViewMachineParameters() {
    static const MachineParameters defaults;
    return g_pViewCard ? g_pViewCard->m_Para : defaults;
}

}  // namespace ruviri
