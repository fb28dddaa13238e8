#pragma once
// Numbers read from outside files reach integer fields only through these clamps, so a value
// such as 1e308 or NaN can never overflow a conversion.
#include <cmath>
#include <cstdint>
#include <limits>

namespace ruviri::io {

template <typename Int>
Int ClampTo(double value) {
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (value >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);  // truncates toward zero
}

inline int ClampToInt(double value) {
    return ClampTo<int>(value);
}

inline int ClampToInt(long long value) {
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace ruviri::io
