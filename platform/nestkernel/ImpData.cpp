#include "platform/nestkernel/ImpData.h"

namespace ZavaDivedevuz {

GeomItemListPtr ImpData::GetAllGeomItems() const {
    GeomItemListPtr all(new GeomItemList);
    for (const ImpLineArcItemPtr& item : *m_lineArcs) {
        if (item && item->GetGeomItem()) {
            all->push_back(item->GetGeomItem());
        }
    }
    for (const ImpPolyDataPtr& poly : *m_polys) {
        if (poly) {
            for (const GeomItemPtr& item : *poly) {
                if (item) {
                    all->push_back(item);
                }
            }
        }
    }
    return all;
}

size_t ImpData::GetItemCount() const {
    size_t count = m_lineArcs->size();
    for (const ImpPolyDataPtr& poly : *m_polys) {
        if (poly) {
            count += poly->size();
        }
    }
    return count;
}

}  // namespace ZavaDivedevuz
