#include "app/document/CardRelease.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ruviri {

struct CardReleaseSubscription::Entry {
    CardReleaseListener listener;
    // Both under s_listenersMutex: cleared when the subscription ends, and the threads that are
    // inside the listener now (one thread more than once when a listener releases another card).
    bool alive = true;
    std::vector<std::thread::id> callers;
};

namespace {

// Held only to look listeners up, never while one runs: a listener may end subscriptions, or wait
// for a thread that ends one.
std::mutex s_listenersMutex;
std::condition_variable s_callEnded;
std::vector<std::shared_ptr<CardReleaseSubscription::Entry>> s_listeners;

}  // namespace

CardReleaseSubscription::CardReleaseSubscription(CardReleaseListener listener)
    : m_entry(std::make_shared<Entry>()) {
    m_entry->listener = std::move(listener);
    const std::lock_guard<std::mutex> lock(s_listenersMutex);
    s_listeners.push_back(m_entry);
}

CardReleaseSubscription::~CardReleaseSubscription() {
    std::unique_lock<std::mutex> lock(s_listenersMutex);
    m_entry->alive = false;
    std::erase(s_listeners, m_entry);
    // A call on another thread may still use what the listener reaches: it ends first. A call on
    // this thread is the listener ending its own subscription, and goes on after this returns.
    const std::thread::id self = std::this_thread::get_id();
    s_callEnded.wait(lock, [this, self] {
        return std::all_of(m_entry->callers.begin(), m_entry->callers.end(),
                           [self](std::thread::id caller) { return caller == self; });
    });
}

void ReleaseCard(const CNewMotionCard& card) {
    std::vector<std::shared_ptr<CardReleaseSubscription::Entry>> entries;
    {
        const std::lock_guard<std::mutex> lock(s_listenersMutex);
        entries = s_listeners;
    }
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& entry : entries) {
        {
            // One that ended since the copy (an earlier listener ended it) is left out.
            const std::lock_guard<std::mutex> lock(s_listenersMutex);
            if (!entry->alive)
                continue;
            entry->callers.push_back(self);
        }
        struct CallEnd {
            CardReleaseSubscription::Entry& entry;
            std::thread::id self;
            ~CallEnd() {
                {
                    const std::lock_guard<std::mutex> lock(s_listenersMutex);
                    entry.callers.erase(std::find(entry.callers.begin(), entry.callers.end(), self));
                }
                s_callEnded.notify_all();
            }
        } callEnd{*entry, self};
        if (entry->listener)
            entry->listener(card);
    }
}

}  // namespace ruviri
