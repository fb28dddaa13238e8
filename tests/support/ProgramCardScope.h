#pragma once
// For a test whose code must work on the card it was handed (an application's, a document's): the
// program-wide card is another card for the scope, and the one before comes back at its end. Code
// that reads the program-wide card instead then works on the other card, and the test sees it.
#include "machine/card/NewMotionCard.h"

namespace ruviri::test {

class OtherProgramCard {
public:
    OtherProgramCard() : m_previous(g_pMotionCard) { g_pMotionCard = &m_card; }
    ~OtherProgramCard() { g_pMotionCard = m_previous; }
    OtherProgramCard(const OtherProgramCard&) = delete;
    OtherProgramCard& operator=(const OtherProgramCard&) = delete;

    CNewMotionCard& Card() { return m_card; }

private:
    CNewMotionCard m_card;
    CNewMotionCard* m_previous;
};

}  // namespace ruviri::test
