#pragma once
// The one conversion of a double to an integer coordinate of the polygon libraries. A plain cast
// is undefined for NaN, infinities and values outside the integer type; this one is not.
#include <cmath>
#include <cstdint>
#include <limits>

namespace ruviri {

// value truncated toward zero, clamped to [low, high]; NaN gives 0. The bounds must hold 0.
inline std::int64_t TruncateClamped(double value, std::int64_t low = std::numeric_limits<std::int64_t>::min(),
                                    std::int64_t high = std::numeric_limits<std::int64_t>::max()) {
    if (std::isnan(value)) {
        return 0;
    }
    // Compared as doubles: a bound rounds to the nearest double, and every double strictly
    // inside the rounded bounds converts exactly.
    if (value <= static_cast<double>(low)) {
        return low;
    }
    if (value >= static_cast<double>(high)) {
        return high;
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace ruviri
