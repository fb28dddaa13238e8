#include "platform/nestkernel/NestTask.h"

#include <algorithm>
#include <atomic>

namespace ZavaDivedevuz {

namespace {
std::atomic<std::int64_t> g_nextID{1};
}

NPDataBase::NPDataBase() : m_iID(g_nextID.fetch_add(1)) {}

NPDataBase::NPDataBase(const NPDataBase&) : m_iID(g_nextID.fetch_add(1)) {}

GeomItemListPtr Part::GetGeomItems(bool outlineOnly) const {
    if (outlineOnly) {
        return m_pGeomItems;
    }
    GeomItemListPtr all(new GeomItemList(*m_pGeomItems));
    if (m_pAncillaryData) {
        for (const GeomItemListPtr& list : m_pAncillaryData->GetItemLists()) {
            if (list) {
                all->insert(all->end(), list->begin(), list->end());
            }
        }
    }
    return all;
}

NestPartPtr NestPartList::GetNestPartByID(std::int64_t id) const {
    const auto it =
        std::find_if(begin(), end(), [id](const NestPartPtr& p) { return p && p->GetID() == id; });
    return it == end() ? NestPartPtr() : *it;
}

bool NestPartList::DelNestPartByID(std::int64_t id) {
    const auto it =
        std::find_if(begin(), end(), [id](const NestPartPtr& p) { return p && p->GetID() == id; });
    if (it == end()) {
        return false;
    }
    erase(it);
    return true;
}

MatPtr MatList::GetMatByID(std::int64_t id) const {
    const auto it = std::find_if(begin(), end(), [id](const MatPtr& m) { return m && m->GetID() == id; });
    return it == end() ? MatPtr() : *it;
}

bool MatList::DelMatByID(std::int64_t id) {
    const auto it = std::find_if(begin(), end(), [id](const MatPtr& m) { return m && m->GetID() == id; });
    if (it == end()) {
        return false;
    }
    erase(it);
    return true;
}

}  // namespace ZavaDivedevuz
