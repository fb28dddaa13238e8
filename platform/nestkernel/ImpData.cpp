#include "platform/nestkernel/ImpData.h"

#include <utility>

namespace ZavaDivedevuz {

GeomItemListPtr ImpData::GetAllGeomItems() const {
    GeomItemListPtr all(new GeomItemList);
    all->reserve(GetItemCount());
    for (const ImpLineArcItemPtr& item : *m_lineArcs) {
        if (item) {
            if (GeomItemPtr geom = item->GetGeomItem()) {
                all->push_back(std::move(geom));
            }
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

Rect2D ImpData::GetRectBox() const {
    Rect2D box;
    for (const ImpLineArcItemPtr& item : *m_lineArcs) {
        if (item) {
            if (const GeomItemPtr geom = item->GetGeomItem()) {
                geom->AddToBox(box);
            }
        }
    }
    for (const ImpPolyDataPtr& poly : *m_polys) {
        if (poly) {
            for (const GeomItemPtr& item : *poly) {
                if (item) {
                    item->AddToBox(box);
                }
            }
        }
    }
    return box;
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
