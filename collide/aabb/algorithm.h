#pragma once
// Does an axis-aligned box that moves in a straight line touch another box on the way? The
// collision-avoiding move of curves asks this for every pair of a moving curve and an obstacle.
// Pure functions of their arguments. Boxes that only touch along an edge or at a corner intersect.
#include "collide/aabb/box_helper.h"

namespace aabb {

// What collide finds.
enum collide_result : int {
    kClear = 0,    // the moving box stays clear of the obstacle during the whole move
    kTouches = 1,  // it touches the obstacle during the move
    kOverlap = 2,  // the boxes overlap already before the move
};

bool intersects(const box& a, const box& b);

// The smallest box that holds the box before and after the move.
box swept_box(const box& b, const point& delta_position);

// With d = b - a: 0 when |d.x| * delta.y > |delta.x| * d.y, 1 when smaller, 2 when equal.
int compare_slope(const point& a, const point& delta_position, const point& b);

// The two corner tests of a diagonal move, one for each side of the moving box's path: whether
// the obstacle lies past the leading corner on that side. Both require delta.x != 0 and
// delta.y != 0.
bool first_side_blocked(const box& moving, const box& obstacle, const point& delta_position);
bool second_side_blocked(const box& moving, const box& obstacle, const point& delta_position);
// Both sides blocked. A corner that slides exactly through the matching obstacle corner passes
// clear. Requires both displacement components non-zero.
bool path_blocked(const box& moving, const point& delta_position, const box& obstacle);

// kClear, kTouches or kOverlap (above).
int collide(const box& moving, const point& delta_position, const box& obstacle);

}  // namespace aabb
