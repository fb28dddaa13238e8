/*
 * Builds the names of numbered entries and turns real numbers into int without overflow.
 */
#include "machine/ParameterFileIo.h"

#include <cmath>
#include <limits>

namespace ruviri {

CString NumberedKey(const char* prefix, int number, const char* member) {
    CString key;
    key.Format("%s%d%s", prefix, number, member);
    return key;
}

int TruncateToInt(double value) {
    // Tested first because NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Only values inside the int range get here, where the cast is defined: -2.7 gives -2.
    return static_cast<int>(value);
}

}  // namespace ruviri
