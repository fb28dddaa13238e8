#include "machine/parameters/FieldRange.h"

#include <cstdio>

namespace ruviri {

namespace {
// Whole up to fifteen digits, so that an operator reads "3600000", not "3.6e+06".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}
}  // namespace

std::string FieldRange::Text() const {
    return Number(low) + (lowExcluded ? " < x <= " : " <= x <= ") + Number(high);
}

}  // namespace ruviri
