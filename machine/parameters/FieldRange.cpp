#include "machine/parameters/FieldRange.h"

#include <cstdio>

namespace ruviri {

namespace {
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
}  // namespace

std::string FieldRange::Text() const {
    return Number(low) + (lowExcluded ? " < x <= " : " <= x <= ") + Number(high);
}

}  // namespace ruviri
