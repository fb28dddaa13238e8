#pragma once
// A card can end before those that hold it: a main view that had to make its card frees it when
// the view ends. Its owner tells here first, while the card still lives, and every holder that
// listens (documents, the application) lets go of it then.
#include <functional>

class CNewMotionCard;

namespace ruviri {

using CardReleaseListener = std::function<void(const CNewMotionCard& card)>;

// Listens for as long as it lives. The listener runs on the thread of the owner that tells, and
// a holder that ends meanwhile on another thread waits until it has run.
class CardReleaseSubscription {
public:
    explicit CardReleaseSubscription(CardReleaseListener listener);
    ~CardReleaseSubscription();
    CardReleaseSubscription(const CardReleaseSubscription&) = delete;
    CardReleaseSubscription& operator=(const CardReleaseSubscription&) = delete;

private:
    int m_id;
};

// Tells every listener that the card ends now.
void ReleaseCard(const CNewMotionCard& card);

}  // namespace ruviri
