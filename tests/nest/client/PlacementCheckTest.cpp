/*
 * Checks CheckPlacements with a table of small layouts, written in millimetres and converted to
 * integer outlines at 1000 units per mm. Helper functions build rectangles, an L-shaped bracket,
 * its half-turned copy and a ring with a hole, and each table row lists the parts with the fault
 * expected for each part. One test walks the table, changing just the gap between rows. The order
 * of parts in a row matters, because a part is judged against the valid parts and a refused one no
 * longer counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "nest/client/PlacementCheck.h"

namespace {

constexpr double kUnitsPerMm = 1000.0;

using Outline = std::vector<std::pair<double, double>>;  // mm

// The turn is applied before the shift, so dx and dy place the point that was the outline's
// origin. Negating both coordinates is a half turn, not a mirror, so the direction of the contour
// is kept.
ClipperLib::Path Units(const Outline& outline, double dx, double dy, bool turned = false) {
    ClipperLib::Path path;
    for (auto [x, y] : outline) {
        if (turned) {
            x = -x;
            y = -y;
        }
        path.emplace_back(std::llround((x + dx) * kUnitsPerMm), std::llround((y + dy) * kUnitsPerMm));
    }
    return path;
}

Outline Rect(double w, double h) {
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// An L whose upper right, x 40..120 and y 40..80, is empty. Turned to (165, 85) the copy fills x
// 45..165 and y 5..85, with its own empty corner facing this one. Its bar then starts at y 45
// above the bar ending at 40, its left end at x 45 beside the leg ending at 40, and its leg at x
// 125 beside the end at 120: 5 mm in all three places.
const Outline kBracket{{0, 0}, {120, 0}, {120, 40}, {40, 40}, {40, 80}, {0, 80}};

PlacedPart At(const Outline& outline, double x, double y, int sheet = 0) {
    return {sheet, {Units(outline, x, y)}};
}

// The bracket turned by 180 degrees, its corner (120, 80) moved to (x - 120, y - 80).
PlacedPart Turned(const Outline& outline, double x, double y) {
    return {0, {Units(outline, x, y, true)}};
}

// A 100 mm square with a 60 mm square hole in its middle, both counter-clockwise.
PlacedPart Ring(double x, double y) {
    PlacedPart ring = At(Rect(100, 100), x, y);
    // The hole spans 20..80 of the ring's 0..100, so a 50 mm part at 25 keeps 5 mm to the hole's
    // edge, while a 70 mm part at 15 runs 5 mm into the material.
    ring.contours.push_back(Units(Rect(60, 60), x + 20, y + 20));
    return ring;
}

using F = PlacementFault;

struct Case {
    std::string name;
    double gap;  // mm
    std::vector<PlacedPart> parts;
    // One entry per part, in the order of parts.
    std::vector<F> faults;
};

}  // namespace

TEST(PlacementCheckTest, JudgesEveryPartAgainstTheValidPartsOfItsSheet) {
    const std::vector<Case> cases{
        {"side by side at the gap",
         5,
         {At(Rect(100, 50), 0, 0), At(Rect(100, 50), 105, 0)},
         {F::kNone, F::kNone}},
        {"side by side closer than the gap",
         5,
         {At(Rect(100, 50), 0, 0), At(Rect(100, 50), 104, 0)},
         {F::kNone, F::kGap}},
        {"touching without a gap",
         0,
         {At(Rect(100, 50), 0, 0), At(Rect(100, 50), 100, 0)},
         {F::kNone, F::kNone}},
        {"overlapping by 1 mm",
         5,
         {At(Rect(100, 50), 0, 0), At(Rect(100, 50), 99, 0)},
         {F::kNone, F::kOverlap}},
        {"two brackets in one place",
         5,
         {At(kBracket, 10, 10), At(kBracket, 10, 10)},
         {F::kNone, F::kOverlap}},
        // Their boxes overlap, their outlines keep 5 mm everywhere.
        {"a turned bracket in the other's corner",
         5,
         {At(kBracket, 0, 0), Turned(kBracket, 165, 85)},
         {F::kNone, F::kNone}},
        {"a turned bracket 4 mm from the other",
         5,
         {At(kBracket, 0, 0), Turned(kBracket, 165, 84)},
         {F::kNone, F::kGap}},
        {"a turned bracket over the other's leg",
         5,
         {At(kBracket, 0, 0), Turned(kBracket, 155, 85)},
         {F::kNone, F::kOverlap}},
        {"a part in a ring's hole", 5, {Ring(0, 0), At(Rect(50, 50), 25, 25)}, {F::kNone, F::kNone}},
        {"a part over a ring's hole edge",
         5,
         {Ring(0, 0), At(Rect(70, 70), 15, 15)},
         {F::kNone, F::kOverlap}},
        {"a ring over a part", 5, {At(Rect(50, 50), 25, 25), Ring(0, 0)}, {F::kNone, F::kNone}},
        {"at the sheet's edge and over it",
         5,
         {At(Rect(100, 50), 1100, 750), At(Rect(100, 50), 1100, 751)},
         {F::kNone, F::kOffSheet}},
        {"one place on two sheets",
         5,
         {At(Rect(100, 50), 0, 0, 0), At(Rect(100, 50), 0, 0, 1)},
         {F::kNone, F::kNone}},
        // The second is refused, so the third, which overlaps only the second, is valid.
        {"against the valid parts only",
         0,
         {At(Rect(100, 50), 0, 0), At(Rect(100, 50), 90, 0), At(Rect(100, 50), 150, 0)},
         {F::kNone, F::kOverlap, F::kNone}},
    };
    PlacementRules rules;
    // The sheet is 1200 x 800 mm. A part ending exactly at 1200 and 800 is accepted with a 5 mm
    // gap set, so the gap applies between parts and not to the sheet's edge.
    rules.sheet = {0, 0, std::llround(1200 * kUnitsPerMm), std::llround(800 * kUnitsPerMm)};
    rules.tolerance = 0.01 * kUnitsPerMm;
    for (const Case& c : cases) {
        rules.gap = c.gap * kUnitsPerMm;
        // One fault is reported per part. The part at y 751 ends at 801 and also covers its
        // neighbour, yet off-sheet is expected; likewise a real overlap is expected as overlap
        // rather than as a gap fault.
        EXPECT_EQ(CheckPlacements(c.parts, rules), c.faults) << c.name;
    }
}
