/*
 * Walks the drawing's two lists, loose items and loops, to collect, measure, move or count its
 * geometry. One visitor template fixes the order and skips null entries; the collecting, box and
 * transform methods each pass it a small lambda. The emptiness test and the count walk the lists
 * themselves.
 */
#include "platform/nestkernel/ImpData.h"

namespace ZavaDivedevuz {

namespace {

// Every item of the drawing, loose items first and then the items of each loop, in order.
template <class Visit>
void ForEachGeomItem(const ImpLineArcItemList& loose, const ImpPolyDataList& loops, const Visit& visit) {
    for (const ImpLineArcItemPtr& item : loose) {
        if (item) {
            if (const GeomItemPtr& geom = item->GetGeomItem()) {
                visit(geom);
            }
        }
    }
    for (const ImpPolyDataPtr& poly : loops) {
        if (poly) {
            for (const GeomItemPtr& item : *poly) {
                if (item) {
                    visit(item);
                }
            }
        }
    }
}

}  // namespace

GeomItemListPtr ImpData::GetAllGeomItems() const {
    GeomItemListPtr all(new GeomItemList);
    // The count includes null entries, so it is an upper bound and the push_back calls below never
    // reallocate.
    all->reserve(GetItemCount());
    ForEachGeomItem(*m_lineArcs, *m_polys, [&all](const GeomItemPtr& item) { all->push_back(item); });
    return all;
}

Rect2D ImpData::GetRectBox() const {
    Rect2D box;
    ForEachGeomItem(*m_lineArcs, *m_polys, [&box](const GeomItemPtr& item) { item->AddToBox(box); });
    return box;
}

void ImpData::Transform(const Matrix2D& matrix) {
    // Items are shared objects changed in place: one that stood in the lists twice would be moved
    // twice.
    ForEachGeomItem(*m_lineArcs, *m_polys, [&matrix](const GeomItemPtr& item) { item->Transform(matrix); });
}

// Repeats the walk because the visitor cannot stop early; this returns at the first non-null item.
bool ImpData::HasGeomItems() const {
    for (const ImpLineArcItemPtr& item : *m_lineArcs) {
        if (item && item->GetGeomItem()) {
            return true;
        }
    }
    for (const ImpPolyDataPtr& poly : *m_polys) {
        if (poly) {
            for (const GeomItemPtr& item : *poly) {
                if (item) {
                    return true;
                }
            }
        }
    }
    return false;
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
