#pragma once
// A card can end before those that hold it: a main view that had to make its card frees it when
// the view ends. Its owner tells here first, while the card still lives, and every holder that
// listens (documents, the application) lets go of it then.
#include <functional>
#include <memory>

class CNewMotionCard;

namespace ruviri {

using CardReleaseListener = std::function<void(const CNewMotionCard& card)>;

// Listens for as long as it lives. The listener runs on the thread of the owner that tells, with no
// lock held: it may end subscriptions, its own among them, and wait for threads that end some. Once
// ended, a subscription is not called again; one that ends on another thread while its listener
// runs waits until the listener has returned (so a listener never waits for a thread that ends its
// own subscription).
class CardReleaseSubscription {
public:
    explicit CardReleaseSubscription(CardReleaseListener listener);
    ~CardReleaseSubscription();
    CardReleaseSubscription(const CardReleaseSubscription&) = delete;
    CardReleaseSubscription& operator=(const CardReleaseSubscription&) = delete;

    struct Entry;

private:
    std::shared_ptr<Entry> m_entry;
};

// Tells every listener that the card ends now.
void ReleaseCard(const CNewMotionCard& card);

}  // namespace ruviri
