#include "nest/client/PlacementCheck.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>

namespace {

using ClipperLib::Paths;

// The part as one region (outer outlines counter-clockwise, holes clockwise), whatever the
// orientation its contours came in.
Paths Region(const ClipperLib::Paths& contours) {
    Paths region;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(contours, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, region, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return region;
}

// The region grown (shrunk for a negative distance) by the distance with round corners, so that
// two regions grown by d overlap exactly where they lie closer than 2 d.
Paths Offset(const Paths& region, double distance, double tolerance) {
    Paths grown;
    ClipperLib::ClipperOffset offset(2.0, tolerance / 4);
    offset.AddPaths(region, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offset.Execute(grown, distance);
    return grown;
}

Paths Boolean(ClipperLib::ClipType type, const Paths& subject, const Paths& clip) {
    Paths result;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}

// Any area at all: an integer polygon that is not degenerate has at least half a unit squared.
bool HasArea(const Paths& region) {
    double area = 0;
    for (const ClipperLib::Path& path : region)
        area += ClipperLib::Area(path);
    return std::fabs(area) >= 0.5;
}

struct SheetRegions {
    Paths shrunk;  // valid parts less half the tolerance: meet only where they overlap
    Paths grown;   // valid parts grown by half the gap less the tolerance: meet where too close
};

}  // namespace

std::vector<PlacementFault> CheckPlacements(const std::vector<PlacedPart>& parts,
                                            const PlacementRules& rules) {
    assert(rules.tolerance > 0);
    const ClipperLib::IntRect& s = rules.sheet;
    const Paths sheet{{{s.left, s.top}, {s.right, s.top}, {s.right, s.bottom}, {s.left, s.bottom}}};
    const double halfGap = std::max(rules.gap - rules.tolerance, 0.0) / 2;
    std::map<int, SheetRegions> sheets;
    std::vector<PlacementFault> faults;
    faults.reserve(parts.size());
    for (const PlacedPart& part : parts) {
        const Paths region = Region(part.contours);
        const Paths shrunk = Offset(region, -rules.tolerance / 2, rules.tolerance);
        SheetRegions& placed = sheets[part.sheet];
        if (HasArea(Boolean(ClipperLib::ctDifference, shrunk, sheet))) {
            faults.push_back(PlacementFault::kOffSheet);
            continue;
        }
        if (HasArea(Boolean(ClipperLib::ctIntersection, shrunk, placed.shrunk))) {
            faults.push_back(PlacementFault::kOverlap);
            continue;
        }
        const Paths grown = halfGap > 0 ? Offset(region, halfGap, rules.tolerance) : shrunk;
        if (HasArea(Boolean(ClipperLib::ctIntersection, grown, placed.grown))) {
            faults.push_back(PlacementFault::kGap);
            continue;
        }
        placed.shrunk = Boolean(ClipperLib::ctUnion, placed.shrunk, shrunk);
        placed.grown = Boolean(ClipperLib::ctUnion, placed.grown, grown);
        faults.push_back(PlacementFault::kNone);
    }
    return faults;
}
