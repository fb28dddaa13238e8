/*
 * Draws object IDs from one process-wide atomic counter and assembles a part's geometry from its
 * outline and ancillary lists.
 */
#include "platform/nestkernel/NestTask.h"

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
    // Appending to a copy keeps the ancillary items out of the part's own outline list.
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

}  // namespace ZavaDivedevuz
