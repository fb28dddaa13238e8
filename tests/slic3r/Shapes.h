#pragma once
// Small integer shapes shared by the geometry and fill tests.
#include "slic3r/Polygon.h"

namespace slic3r_test {

// Counter-clockwise (y up), starting at the lower left corner.
inline Slic3r::Polygon_ Square(Slic3r::coord_t x0, Slic3r::coord_t y0, Slic3r::coord_t side) {
    using Slic3r::Point;
    return Slic3r::Polygon_(Slic3r::Points{Point(x0, y0), Point(x0 + side, y0), Point(x0 + side, y0 + side),
                                           Point(x0, y0 + side)});
}

// Clockwise, as holes run, starting at the lower left corner.
inline Slic3r::Polygon_ ClockwiseSquare(Slic3r::coord_t x0, Slic3r::coord_t y0, Slic3r::coord_t side) {
    using Slic3r::Point;
    return Slic3r::Polygon_(Slic3r::Points{Point(x0, y0), Point(x0, y0 + side), Point(x0 + side, y0 + side),
                                           Point(x0 + side, y0)});
}

}  // namespace slic3r_test
