#pragma once
// Axis-aligned boxes in millimetres for the collision tests of moved curves: a position and a size,
// where a size may be negative. The edges are always derived from both, so a box built from any
// corner with a signed size has the same edges as the box built from its lower-left corner.
// Plain values, nothing allocated; every function may run on any thread.

namespace aabb {

// A position or a displacement.
struct point {
    double x = 0.0;
    double y = 0.0;
};

inline double get_x(const point& p) {
    return p.x;
}
inline double get_y(const point& p) {
    return p.y;
}
inline point operator+(const point& a, const point& b) {
    return {a.x + b.x, a.y + b.y};
}
inline point operator-(const point& a, const point& b) {
    return {a.x - b.x, a.y - b.y};
}

struct box {
    point position;  // the corner the box was built from
    point size;      // width, height; either may be negative
};

// A violated precondition is reported to this handler with the text of the broken condition
// ("left < right", ...); the function then answers as if the boxes did not meet. The default
// handler stops a debug build with the text and writes it to the log in a release build.
using precondition_handler = void (*)(const char* message);
// Installs a handler (null restores the default) and returns the one installed before.
precondition_handler set_precondition_handler(precondition_handler handler);
// Reports the message when the condition is false; returns the condition.
bool check_precondition(bool condition, const char* message);

// The box from (left, bottom) to (right, top). Requires left < right and bottom < top.
box make_box(double left, double bottom, double right, double top);
// The box with this position and size, taken as they are.
inline box make_box(const point& position, const point& size) {
    return {position, size};
}

inline double get_left(const box& b) {
    return b.size.x < 0.0 ? b.position.x + b.size.x : b.position.x;
}
inline double get_right(const box& b) {
    return b.size.x > 0.0 ? b.position.x + b.size.x : b.position.x;
}
inline double get_bottom(const box& b) {
    return b.size.y < 0.0 ? b.position.y + b.size.y : b.position.y;
}
inline double get_top(const box& b) {
    return b.size.y > 0.0 ? b.position.y + b.size.y : b.position.y;
}

inline point get_bottom_left(const box& b) {
    return {get_left(b), get_bottom(b)};
}
inline point get_bottom_right(const box& b) {
    return {get_right(b), get_bottom(b)};
}
inline point get_top_left(const box& b) {
    return {get_left(b), get_top(b)};
}
inline point get_top_right(const box& b) {
    return {get_right(b), get_top(b)};
}

}  // namespace aabb
