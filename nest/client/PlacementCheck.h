#pragma once
// Whether a nesting's placements can be cut as placed: every part on its sheet, no two parts of a
// sheet overlapping, and the gap kept between them. Measured on the parts as placed, so a result
// that a placer reports as packed is only counted when its parts really lie apart.
#include <polyclipping/clipper.hpp>

#include <vector>

// One part as placed: its sheet and its outline with its holes (any orientation), in integer
// units of the caller's scale.
struct PlacedPart {
    int sheet = 0;
    ClipperLib::Paths contours;
};

enum class PlacementFault {
    kNone,
    kOffSheet,  // reaches outside the sheet
    kOverlap,   // shares area with a valid part of its sheet
    kGap,       // closer to a valid part of its sheet than the gap
};

struct PlacementRules {
    ClipperLib::IntRect sheet{};  // every sheet's extent
    double gap = 0;               // kept between parts (not to the sheet's edge), units
    double tolerance = 0;         // distances are judged to this, units (> 0)
};

// The fault of each part, in the parts' order. A part is judged against the parts before it on its
// sheet that were judged valid, so the valid parts together are a placement that can be cut; the
// parts of one sheet are merged with Clipper into one region per rule as they are accepted.
std::vector<PlacementFault> CheckPlacements(const std::vector<PlacedPart>& parts,
                                            const PlacementRules& rules);
