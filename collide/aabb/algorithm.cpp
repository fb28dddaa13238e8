/*
 * Decides whether a box moving in a straight line meets another box, with the cheap tests first.
 * collide looks at the starting position, then at the box swept by the whole move, and only a
 * diagonal move goes on to path_blocked. That last test treats the path as an endless strip, so it
 * means something only for an obstacle that already meets the swept box.
 */
#include "collide/aabb/algorithm.h"

#include <algorithm>
#include <cmath>

namespace aabb {
namespace {

// Both components non-zero, reported with the callers' own wording.
bool diagonal(const point& delta_position, const char* x_message, const char* y_message) {
    // Evaluated apart from the && below, so a displacement of (0, 0) reports both messages.
    const bool x_ok = check_precondition(get_x(delta_position) != 0.0, x_message);
    const bool y_ok = check_precondition(get_y(delta_position) != 0.0, y_message);
    return x_ok && y_ok;
}

// Step 3 of the side tests: the obstacle's corner lies behind the moving corner along x.
bool behind_along_x(const point& a, const point& b, const point& delta_position) {
    return (get_x(delta_position) > 0.0 && get_x(a) > get_x(b)) ||
           (get_x(delta_position) < 0.0 && get_x(a) < get_x(b));
}

bool same_signs(const point& delta_position) {
    // A zero would count as negative here; diagonal has ruled it out before either side test asks.
    return (get_x(delta_position) > 0.0) == (get_y(delta_position) > 0.0);
}

}  // namespace

bool intersects(const box& a, const box& b) {
    return get_left(a) <= get_right(b) && get_right(a) >= get_left(b) && get_bottom(a) <= get_top(b) &&
           get_top(a) >= get_bottom(b);
}

box swept_box(const box& b, const point& delta_position) {
    const box moved{b.position + delta_position, b.size};
    return make_box(std::min(get_left(b), get_left(moved)), std::min(get_bottom(b), get_bottom(moved)),
                    std::max(get_right(b), get_right(moved)), std::max(get_top(b), get_top(moved)));
}

// Compares slopes by cross-multiplying, so nothing is divided. With a = (2, 0), a move of (10, 10)
// and b = (5, 6), d is (3, 6), p = 30 and q = 60: the answer 1 means that b lies above the line a
// travels.
int compare_slope(const point& a, const point& delta_position, const point& b) {
    const point d = b - a;
    const double p = std::fabs(get_x(d)) * get_y(delta_position);
    const double q = std::fabs(get_x(delta_position)) * get_y(d);
    if (p > q) {
        return 0;
    }
    if (q > p) {
        return 1;
    }
    return 2;
}

// Tests the lower edge of the path, whichever way the move points: the obstacle's opposite corner
// must lie above that edge.
bool first_side_blocked(const box& moving, const box& obstacle, const point& delta_position) {
    if (!diagonal(delta_position, "delta_x != 0", "delta_y != 0")) {
        return false;
    }
    const bool same = same_signs(delta_position);
    const point a = same ? get_bottom_right(moving) : get_bottom_left(moving);
    const point b = same ? get_top_left(obstacle) : get_top_right(obstacle);
    // Must come before compare_slope, which drops the sign of d.x and would take a corner behind
    // for one ahead.
    if (behind_along_x(a, b, delta_position)) {
        return true;
    }
    return compare_slope(a, delta_position, b) == 1;
}

// Tests the upper edge, so the obstacle's corner must lie below the line, which is answer 0.
bool second_side_blocked(const box& moving, const box& obstacle, const point& delta_position) {
    if (!diagonal(delta_position, "delta_x != 0", "delta_y != 0")) {
        return false;
    }
    const bool same = same_signs(delta_position);
    const point a = same ? get_top_left(moving) : get_top_right(moving);
    const point b = same ? get_bottom_right(obstacle) : get_bottom_left(obstacle);
    if (behind_along_x(a, b, delta_position)) {
        return true;
    }
    return compare_slope(a, delta_position, b) == 0;
}

bool path_blocked(const box& moving, const point& delta_position, const box& obstacle) {
    if (!diagonal(delta_position, "get_x(delta_position) != 0", "get_y(delta_position) != 0")) {
        return false;
    }
    // A box over 0..2 on both axes moving by (10, 10) passes an obstacle at x 8..9, y 0..1: the
    // first side compares p = 60 with q = 10, gets 0 and ends the test as clear.
    return first_side_blocked(moving, obstacle, delta_position) &&
           second_side_blocked(moving, obstacle, delta_position);
}

int collide(const box& moving, const point& delta_position, const box& obstacle) {
    if (intersects(moving, obstacle)) {
        return kOverlap;
    }
    // The swept box must have a width and a height (the callers widen every box); a degenerate
    // one answers "clear" after the report instead of reaching make_box.
    const box moved{moving.position + delta_position, moving.size};
    const double left = std::min(get_left(moving), get_left(moved));
    const double right = std::max(get_right(moving), get_right(moved));
    const double bottom = std::min(get_bottom(moving), get_bottom(moved));
    const double top = std::max(get_top(moving), get_top(moved));
    const bool wide = check_precondition(left < right, "left < right");
    const bool high = check_precondition(bottom < top, "bottom < top");
    if (!wide || !high) {
        return kClear;
    }
    if (!intersects(obstacle, make_box(left, bottom, right, top))) {
        return kClear;
    }
    // A move along one axis sweeps exactly its box.
    if (get_x(delta_position) == 0.0 || get_y(delta_position) == 0.0) {
        return kTouches;
    }
    return path_blocked(moving, delta_position, obstacle) ? kTouches : kClear;
}

}  // namespace aabb
