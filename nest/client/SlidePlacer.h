#pragma once
// Our bottom-left placer over libnest2d's geometry, and the conversion of integer outlines into
// its items. Outlines are ClipperLib paths in outline units (mm x 10000). libnest2d measures the
// free travel of an item toward -x against the items it has packed; the queries here pack the
// obstacles they are given, ask, and forget them again, so one placer serves any number of
// queries.
#include <optional>
#include <vector>

#include "nest/client/Libnest2d.h"

using NestItem = libnest2d::_Item<ClipperLib::Polygon>;

// The free travel that stands for "no contact", in outline units.
constexpr double kNoContactDistance = 99999999.0;

// The item of a closed outline: closed by repeating its first point and turned clockwise, the
// orientation libnest2d's Clipper geometry expects. None for fewer than three distinct points.
std::optional<NestItem> MakeOutlineItem(const ClipperLib::Path& outline);

class CSlidePlacer : public libnest2d::placers::_BottomLeftPlacer<ClipperLib::Polygon> {
public:
    // On a bin of 10 x 10 units centred at (5, 5): the bin's wall at x = 0 lies far behind every
    // working outline, which is shifted by +20,000,000 units along x.
    CSlidePlacer();

    // How far the item can travel toward -x before it meets one of the obstacles, in outline
    // units; kNoContactDistance when none lies in its way or the placer's answer is negative.
    // Obstacles whose outline already meets the item's are passed over by libnest2d itself.
    double FreeTravelLeft(const NestItem& item, std::vector<NestItem>& obstacles);
};
