/*
 * Queues display lists given up on any thread under a lock until the drawing side takes the whole
 * batch.
 */
#include "geometry/curve/CurveDrawContext.h"

#include <utility>

void CurveDrawContext::ReleaseDisplayList(unsigned int list) {
    if (list == 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_releaseLock);
    m_released.push_back(list);
}

std::vector<unsigned int> CurveDrawContext::TakeReleasedDisplayLists() {
    std::lock_guard<std::mutex> guard(m_releaseLock);
    return std::exchange(m_released, {});
}
