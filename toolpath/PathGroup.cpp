#include "toolpath/PathGroup.h"

CSemaphore g_csPathGroups;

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
