#include "app/document/CardRelease.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace ruviri {

namespace {

// Recursive: a listener may itself end a holder, which stops listening.
std::recursive_mutex s_listenersMutex;
std::vector<std::pair<int, CardReleaseListener>> s_listeners;
int s_nextListenerId = 1;

}  // namespace

CardReleaseSubscription::CardReleaseSubscription(CardReleaseListener listener) {
    const std::lock_guard<std::recursive_mutex> lock(s_listenersMutex);
    m_id = s_nextListenerId++;
    s_listeners.emplace_back(m_id, std::move(listener));
}

CardReleaseSubscription::~CardReleaseSubscription() {
    const std::lock_guard<std::recursive_mutex> lock(s_listenersMutex);
    std::erase_if(s_listeners, [this](const auto& entry) { return entry.first == m_id; });
}

void ReleaseCard(const CNewMotionCard& card) {
    const std::lock_guard<std::recursive_mutex> lock(s_listenersMutex);
    std::vector<int> ids;
    for (const auto& entry : s_listeners)
        ids.push_back(entry.first);
    // Each listener is looked up again: one that an earlier listener ended is left out.
    for (int id : ids) {
        const auto found = std::find_if(s_listeners.begin(), s_listeners.end(),
                                        [id](const auto& entry) { return entry.first == id; });
        if (found == s_listeners.end())
            continue;
        const CardReleaseListener listener = found->second;
        if (listener)
            listener(card);
    }
}

}  // namespace ruviri
