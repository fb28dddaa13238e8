/*
 * Checks collision of axis-aligned boxes along a move. collide takes a moving box, a displacement
 * and an obstacle, and answers 0 for a clear path, 1 for a hit on the way and 2 for boxes that
 * touch or overlap before the move. Fixed cases pin down edges, corners and bad input, and a
 * random test compares the answers with a sweep made in small steps. Violated preconditions go to
 * a recorder that replaces the library's handler while it lives and keeps the messages in one
 * static list, so tests that compare messages clear it between steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "collide/aabb/algorithm.h"
#include "collide/aabb/box_helper.h"

using aabb::box;
using aabb::make_box;
using aabb::point;

namespace {

// Collects the precondition reports while it lives, so a violated precondition shows in the test
// instead of stopping the program.
class PreconditionRecorder {
public:
    PreconditionRecorder() {
        // The list outlives each recorder, so without this a test would start with the messages of
        // an earlier one.
        Messages().clear();
        m_previous =
            aabb::set_precondition_handler([](const char* message) { Messages().push_back(message); });
    }
    // Puts back the handler that was in force before, so recorders that overlap must be destroyed
    // in reverse order of creation.
    ~PreconditionRecorder() { aabb::set_precondition_handler(m_previous); }
    // A copy would restore the old handler at the end of its own life and cut off a recorder still
    // in use.
    PreconditionRecorder(const PreconditionRecorder&) = delete;
    PreconditionRecorder& operator=(const PreconditionRecorder&) = delete;

    // Static, because the handler lambda captures nothing and has no recorder at hand to write to.
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    aabb::precondition_handler m_previous;
};

// Takes four edges, not a corner and a size: Box(5, 3, 6, 4) is a box of 1 by 1 at (5, 3). Left
// must be less than right and bottom less than top, or make_box reports it.
box Box(double left, double bottom, double right, double top) {
    return make_box(left, bottom, right, top);
}

}  // namespace

TEST(BoxHelperTest, NegativeSizesGiveTheSameEdgesAndCorners) {
    // Position (1, 2) and size (3, 4) span x 1 to 4 and y 2 to 6. The boxes below start from the
    // other corners with one or both sizes negated, so they cover the same area: 4 + (-3) = 1.
    const box plain = make_box(point{1, 2}, point{3, 4});
    const box fromOtherCorners[] = {
        make_box(point{4, 2}, point{-3, 4}),
        make_box(point{1, 6}, point{3, -4}),
        make_box(point{4, 6}, point{-3, -4}),
    };
    for (const box& b : fromOtherCorners) {
        EXPECT_DOUBLE_EQ(aabb::get_left(b), 1.0);
        EXPECT_DOUBLE_EQ(aabb::get_right(b), 4.0);
        EXPECT_DOUBLE_EQ(aabb::get_bottom(b), 2.0);
        EXPECT_DOUBLE_EQ(aabb::get_top(b), 6.0);
        EXPECT_DOUBLE_EQ(aabb::get_top_left(b).x, aabb::get_top_left(plain).x);
        EXPECT_DOUBLE_EQ(aabb::get_top_left(b).y, aabb::get_top_left(plain).y);
        EXPECT_DOUBLE_EQ(aabb::get_bottom_right(b).x, aabb::get_bottom_right(plain).x);
        EXPECT_DOUBLE_EQ(aabb::get_bottom_right(b).y, aabb::get_bottom_right(plain).y);
        // A negative-size moving box collides like its positive twin.
        EXPECT_EQ(aabb::collide(b, {2, 0}, Box(5, 3, 6, 4)), aabb::collide(plain, {2, 0}, Box(5, 3, 6, 4)));
    }
    const box made = Box(1, 2, 4, 6);
    EXPECT_DOUBLE_EQ(made.position.x, 1.0);
    EXPECT_DOUBLE_EQ(made.size.y, 4.0);
}

TEST(BoxCollisionTest, TableOfCases) {
    struct Case {
        const char* name;
        box moving;
        point delta;
        box obstacle;
        int expected;
    };
    // Contact along a piece of an edge counts as a hit even at the very end: in "diagonal into the
    // obstacle" the box ends at x 1 to 2, y 1 to 2 and meets the side at x = 2 from y 1 to 1.5.
    // "corner through corner" ends at the same place but shares just the point (2, 1), which is no
    // hit.
    const Case cases[] = {
        {"shared edge", Box(0, 0, 1, 1), {1, 0}, Box(1, 0, 2, 1), 2},
        {"shared corner", Box(0, 0, 1, 1), {1, 1}, Box(1, 1, 2, 2), 2},
        {"right into the box beside it", Box(0, 0, 1, 1), {2, 0}, Box(2, 0, 3, 1), 1},
        {"right, stopping short", Box(0, 0, 1, 1), {0.5, 0}, Box(2, 0, 3, 1), 0},
        {"up into the box above", Box(0, 0, 1, 1), {0, 3}, Box(0.5, 2, 1.5, 3), 1},
        {"diagonal into the obstacle", Box(0, 0, 1, 1), {1, 1}, Box(2, 0.5, 3, 1.5), 1},
        {"diagonal passing above", Box(0, 0, 1, 1), {1, 1}, Box(2, -1, 3, 0.5), 0},
        {"corner through corner", Box(0, 0, 1, 1), {1, 1}, Box(2, 0, 3, 1), 0},
        {"down-right into the obstacle", Box(0, 0, 1, 1), {1, -1}, Box(1.5, -1.5, 2.5, -0.5), 1},
        {"up-left into the obstacle", Box(0, 0, 1, 1), {-1, 1}, Box(-1.5, 1.5, -0.5, 2.5), 1},
        {"down-left into the obstacle", Box(0, 0, 1, 1), {-1, -1}, Box(-1.5, -1.5, -0.5, -0.5), 1},
        {"obstacle outside the swept box", Box(0, 0, 1, 1), {1, 1}, Box(5, 5, 6, 6), 0},
        {"obstacle behind the move", Box(0, 0, 1, 1), {3, 0}, Box(-3, 0, -2, 1), 0},
    };
    PreconditionRecorder recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aabb::collide(c.moving, c.delta, c.obstacle), c.expected);
    }
    // Horizontal moves are among the cases, and path_blocked requires a vertical part, so collide
    // must settle them without reaching that check.
    EXPECT_TRUE(PreconditionRecorder::Messages().empty());
}

// Boxes include their borders: one common point is enough, while a gap of 0.001 is not bridged by
// any tolerance.
TEST(BoxCollisionTest, IntersectsCountsTouchingEdgesAndCorners) {
    EXPECT_TRUE(aabb::intersects(Box(0, 0, 1, 1), Box(1, 0, 2, 1)));
    EXPECT_TRUE(aabb::intersects(Box(0, 0, 1, 1), Box(1, 1, 2, 2)));
    EXPECT_TRUE(aabb::intersects(Box(0, 0, 4, 4), Box(1, 1, 2, 2)));
    EXPECT_FALSE(aabb::intersects(Box(0, 0, 1, 1), Box(1.001, 0, 2, 1)));
    EXPECT_FALSE(aabb::intersects(Box(0, 0, 1, 1), Box(0, 1.001, 1, 2)));
}

TEST(BoxCollisionTest, SweptBoxAndSlopeComparison) {
    // The swept box bounds the start and the end of the move: x from 0 - 2 to 1, y from 0 to 1 +
    // 3.
    const box swept = aabb::swept_box(Box(0, 0, 1, 1), {-2, 3});
    EXPECT_DOUBLE_EQ(aabb::get_left(swept), -2.0);
    EXPECT_DOUBLE_EQ(aabb::get_right(swept), 1.0);
    EXPECT_DOUBLE_EQ(aabb::get_bottom(swept), 0.0);
    EXPECT_DOUBLE_EQ(aabb::get_top(swept), 4.0);
    // The slope from the first point to the second is compared with that from the first to the
    // third: 0 when the third is flatter (1/2 against 1), 1 when it is steeper (2 against 1), 2
    // when they are equal.
    EXPECT_EQ(aabb::compare_slope({0, 0}, {1, 1}, {2, 1}), 0);
    EXPECT_EQ(aabb::compare_slope({0, 0}, {1, 1}, {1, 2}), 1);
    EXPECT_EQ(aabb::compare_slope({0, 0}, {1, 1}, {2, 2}), 2);
    // |d.x| makes the test symmetric for a point to the left.
    EXPECT_EQ(aabb::compare_slope({0, 0}, {-1, 1}, {-1, 2}), 1);
}

// A violated precondition is reported with its text and answers "no collision".
TEST(BoxCollisionTest, ViolatedPreconditionsReportAndAnswerClear) {
    PreconditionRecorder recorder;
    auto& messages = PreconditionRecorder::Messages();
    EXPECT_FALSE(aabb::path_blocked(Box(0, 0, 1, 1), {1, 0}, Box(2, 0, 3, 1)));
    ASSERT_EQ(messages.size(), 1u);
    // The message is the wording of the condition, so rewording a check in the library changes
    // what is expected here.
    EXPECT_EQ(messages[0], "get_y(delta_position) != 0");
    messages.clear();
    EXPECT_FALSE(aabb::first_side_blocked(Box(0, 0, 1, 1), Box(2, 0, 3, 1), {0, 1}));
    EXPECT_FALSE(aabb::second_side_blocked(Box(0, 0, 1, 1), Box(2, 0, 3, 1), {0, 1}));
    EXPECT_EQ(messages, (std::vector<std::string>{"delta_x != 0", "delta_x != 0"}));
    messages.clear();
    // Just the reports matter here. Equal edges violate the condition too, as bottom 1 and top 1
    // show.
    make_box(2, 0, 1, 1);
    make_box(0, 1, 1, 1);
    EXPECT_EQ(messages, (std::vector<std::string>{"left < right", "bottom < top"}));
    messages.clear();

    // A zero-size box moving along an axis has a flat swept box: reported, answered clear.
    const box flat = make_box(point{0, 0}, point{1, 0});
    // The obstacle lies right on the path, so the 0 comes from the violated precondition and not
    // from a miss.
    EXPECT_EQ(aabb::collide(flat, {3, 0}, Box(2, -1, 3, 1)), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"bottom < top"}));
    messages.clear();
    // Zero-size boxes that meet still overlap; a point moving diagonally is exact.
    const box dot = make_box(point{0, 0}, point{0, 0});
    // Moving this point along x would also give a flat swept box, yet no message is expected: the
    // overlap at the start has to be decided first.
    EXPECT_EQ(aabb::collide(dot, {1, 0}, dot), 2);
    EXPECT_EQ(aabb::collide(dot, {2, 2}, Box(0.5, 0.5, 1.5, 1.5)), 1);
    EXPECT_TRUE(messages.empty());

    // NaN never collides and never crashes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(aabb::collide(make_box(point{nan, 0}, point{1, 1}), {1, 1}, Box(0, 0, 1, 1)), 0);
    EXPECT_EQ(aabb::collide(Box(0, 0, 1, 1), {nan, 1}, Box(2, 0, 3, 1)), 0);
    EXPECT_FALSE(messages.empty());
    messages.clear();
    // A huge displacement.
    EXPECT_EQ(aabb::collide(Box(0, 0, 1, 1), {1e12, 0}, Box(2, 0, 3, 1)), 1);
    // On this diagonal the box meets the obstacle at the corner (2, 1) alone, and the size of the
    // numbers must not turn that into a hit.
    EXPECT_EQ(aabb::collide(Box(0, 0, 1, 1), {1e12, 1e12}, Box(2, 0, 3, 1)), 0);
    EXPECT_TRUE(messages.empty());
}

// collide against a sampled sweep of 1001 positions. The coordinates lie on a half-unit grid and
// the displacements are whole units of at most 10, so every contact of positive duration lasts at
// least 1/200 of the move and some sample falls into it; contacts of no duration (an edge or a
// corner that only grazes, by 1e-9 or less) are where the sampled sweep may differ.
TEST(BoxCollisionTest, AgreesWithSampledSweepOnRandomBoxes) {
    // The seed fixes the engine's sequence, but the standard leaves the distributions to the
    // library, so the cases may differ between toolchains.
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> coordinate(-20, 20);
    std::uniform_int_distribution<int> size(1, 10);
    std::uniform_int_distribution<int> sign(0, 1);
    std::uniform_int_distribution<int> step(-10, 10);
    auto randomBox = [&] {
        // Sizes run from 0.5 to 5 with either sign and are never zero, which keeps flat boxes out
        // of the comparison.
        const double w = size(random) * 0.5 * (sign(random) != 0 ? 1 : -1);
        const double h = size(random) * 0.5 * (sign(random) != 0 ? 1 : -1);
        return make_box(point{coordinate(random) * 0.5, coordinate(random) * 0.5}, point{w, h});
    };
    PreconditionRecorder recorder;
    int compared = 0;
    int touching = 0;
    for (int i = 0; i < 10000; ++i) {
        const box moving = randomBox();
        const box obstacle = randomBox();
        point delta{static_cast<double>(step(random)), static_cast<double>(step(random))};
        if (delta.x == 0.0 && delta.y == 0.0) {
            delta.x = 1.0;
        }
        bool hit = false;
        // Over all samples, the largest value of the smaller overlap: positive when areas
        // overlapped, about 0 for mere touching, negative when a gap remained.
        double deepest = -std::numeric_limits<double>::infinity();
        for (int k = 0; k <= 1000; ++k) {
            const double t = k / 1000.0;
            const box at{{moving.position.x + delta.x * t, moving.position.y + delta.y * t}, moving.size};
            const double overlapX = std::min(aabb::get_right(at), aabb::get_right(obstacle)) -
                                    std::max(aabb::get_left(at), aabb::get_left(obstacle));
            const double overlapY = std::min(aabb::get_top(at), aabb::get_top(obstacle)) -
                                    std::max(aabb::get_bottom(at), aabb::get_bottom(obstacle));
            deepest = std::max(deepest, std::min(overlapX, overlapY));
            // The tolerance absorbs the rounding of delta * t, so exact contact still counts.
            hit = hit || (overlapX >= -1e-12 && overlapY >= -1e-12);
        }
        const int result = aabb::collide(moving, delta, obstacle);
        // The sweep knows just hit or clear, so a start in contact is checked against intersects
        // instead.
        if (result == 2) {
            EXPECT_TRUE(aabb::intersects(moving, obstacle));
            continue;
        }
        if (std::fabs(deepest) <= 1e-9) {
            continue;  // a graze: edge or corner contact only
        }
        ++compared;
        // The result is 0 or 1 here, so the sum counts the hits.
        touching += result;
        EXPECT_EQ(result, hit ? 1 : 0) << "case " << i;
    }
    // Without these bounds the test could pass with nearly every case skipped or without hits.
    EXPECT_GT(compared, 5000);
    EXPECT_GT(touching, 500);
    EXPECT_TRUE(PreconditionRecorder::Messages().empty());
}
