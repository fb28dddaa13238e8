/*
 * Frees a group's motion blocks and numbers groups from 1 through an atomic counter, so concurrent
 * calls get different identities.
 */
#include "toolpath/PathGroup.h"

#include <atomic>

CSemaphore g_csPathGroups;

std::uint64_t PathGroup::NextIdentity() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void PathGroup::ClearResults() {
    for (PointSegment* block : m_vecResults) {
        delete block;
    }
    m_vecResults.clear();
    for (PointSegment* block : m_vecSecondResults) {
        delete block;
    }
    m_vecSecondResults.clear();
}
