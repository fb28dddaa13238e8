// The turn of an arc from its start angle to its end angle, which the arc senders, the arc's box
// and the G-code run all take: always the way the arc goes, never more than a turn, and a whole
// turn for an arc that ends where it starts.
#include <gtest/gtest.h>

#include <numbers>

#include "machine/card/ArcSweep.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(ArcSweep, GoesTheArcsWayWithinOneTurn) {
    const struct {
        double from, to;
        bool clockwise;
        double sweep;
    } cases[] = {
        {0, kPi / 2, false, kPi / 2},
        {0, kPi / 2, true, 3 * kPi / 2},
        {kPi / 2, 0, false, 3 * kPi / 2},
        {kPi / 2, 0, true, kPi / 2},
        {1, 1, false, 2 * kPi},  // back to the start: a whole turn, not none
        {1, 1, true, 2 * kPi},
        {-kPi, kPi, false, 2 * kPi},  // the two ends of atan2's range
        {-kPi, kPi, true, 2 * kPi},
        {3 * kPi / 4, -3 * kPi / 4, false, kPi / 2},  // across the negative x axis
        {3 * kPi / 4, -3 * kPi / 4, true, 3 * kPi / 2},
        {0, 5 * kPi, false, kPi},  // more than a turn apart
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(card_arcs::SweepBetween(c.from, c.to, c.clockwise), c.sweep, 1e-12)
            << c.from << " to " << c.to << (c.clockwise ? " clockwise" : " counter-clockwise");
    }
}

}  // namespace
