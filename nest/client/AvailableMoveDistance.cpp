#include "nest/client/AvailableMoveDistance.h"

#include <algorithm>
#include <optional>

#include "geometry/curve/CompoundCurve.h"
#include "nest/client/SlidePlacer.h"

namespace {

// The items of the group's working outlines; with `apart` set, only those that do not already
// meet it.
std::vector<NestItem> ItemsOf(const std::vector<CCompoundCurve*>& group, const NestItem* apart) {
    std::vector<NestItem> items;
    items.reserve(group.size());
    for (const CCompoundCurve* curve : group) {
        if (curve == nullptr) {
            continue;
        }
        std::optional<NestItem> item = MakeOutlineItem(curve->GetRotatedPath());
        if (!item || (apart != nullptr && libnest2d::shapelike::intersects(item->transformedShape(),
                                                                           apart->transformedShape()))) {
            continue;
        }
        items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace

double GetAvailableMoveDistance(const CCompoundCurve* curve, const std::vector<CCompoundCurve*>& hitGroup,
                                const std::vector<CCompoundCurve*>& overlapGroup) {
    if (curve == nullptr) {
        return 0.0;
    }
    const std::optional<NestItem> item = MakeOutlineItem(curve->GetRotatedPath());
    if (!item) {
        return 0.0;
    }
    CSlidePlacer placer;
    std::vector<NestItem> hits = ItemsOf(hitGroup, nullptr);
    std::vector<NestItem> overlaps = ItemsOf(overlapGroup, &*item);
    return std::min(placer.FreeTravelLeft(*item, hits), placer.FreeTravelLeft(*item, overlaps));
}
