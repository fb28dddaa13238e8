#pragma once
// The parts of libnest2d that the nesting bridge uses, with its Clipper geometry. Include this
// header rather than libnest2d's own.
#include <polyclipping/clipper.hpp>

#include <libnest2d/common.hpp>

namespace libnest2d {
// libnest2d compares angles with `!=` and offers only a mixed Degrees/Radians `==`; under C++20's
// rewritten comparisons that comparison is ambiguous. This exact match settles it, with the same
// meaning as the comparison of the two values.
inline bool operator!=(const Radians& a, const Radians& b) {
    return double(a) != double(b);
}
inline bool operator==(const Radians& a, const Radians& b) {
    return double(a) == double(b);
}
}  // namespace libnest2d

#include <libnest2d/backends/clipper/geometries.hpp>
#include <libnest2d/placers/bottomleftplacer.hpp>
