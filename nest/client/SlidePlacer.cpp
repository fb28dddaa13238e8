#include "nest/client/SlidePlacer.h"

#include <algorithm>
#include <limits>

std::optional<NestItem> MakeOutlineItem(const ClipperLib::Path& outline) {
    ClipperLib::Path contour = outline;
    while (contour.size() > 1 && contour.front() == contour.back()) {
        contour.pop_back();
    }
    if (contour.size() < 3) {
        return std::nullopt;
    }
    // Positive Clipper area is counter-clockwise with y up.
    if (ClipperLib::Area(contour) > 0.0) {
        std::reverse(contour.begin(), contour.end());
    }
    contour.push_back(contour.front());
    return NestItem(ClipperLib::Polygon(std::move(contour)));
}

CSlidePlacer::CSlidePlacer() : _BottomLeftPlacer(BinType(10, 10, {5, 5})) {}

double CSlidePlacer::FreeTravelLeft(const NestItem& item, std::vector<NestItem>& obstacles) {
    clearItems();
    ItemGroup packed;
    packed.reserve(obstacles.size());
    for (NestItem& obstacle : obstacles) {
        packed.emplace_back(obstacle);
    }
    preload(packed);
    const double distance = static_cast<double>(availableSpaceLeft(item));
    clearItems();

    // libnest2d starts from the item's distance to the bin's wall at x = 0 and keeps it when
    // nothing lies in the way; that is no contact, not an obstacle 2000 mm or so ahead.
    ClipperLib::cInt leftmost = std::numeric_limits<ClipperLib::cInt>::max();
    for (const ClipperLib::IntPoint& point : item.transformedShape().Contour) {
        leftmost = std::min(leftmost, point.X);
    }
    if (distance < 0.0 || distance >= static_cast<double>(leftmost)) {
        return kNoContactDistance;
    }
    return distance;
}
