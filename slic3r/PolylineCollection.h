#pragma once
// Travel order for polyline lists: always the polyline whose free end lies nearest to where the
// previous one ended, reversed when its far end is the nearer one.
#include <vector>

#include "slic3r/Polyline.h"

namespace Slic3r {

enum class Reversal { Allowed, Forbidden };

struct Chaining {
    Point start;
    Point end;  // filled only when reversing is allowed
    unsigned int source_index = 0;
};

class PolylineCollection {
public:
    static Polylines chain_from(const Polylines& polylines, Point start_near, Reversal reversal);
    // Starts at the first polyline's first point; empty when that polyline has no points.
    static Polylines chain(const Polylines& polylines, Reversal reversal);
    // 2i for the start of entry i, 2i + 1 for its end; the earlier candidate wins ties.
    static int nearest_end_index(const std::vector<Chaining>& endpoints, const Point& point,
                                 Reversal reversal);
    // The list must not be empty and its first polyline must have points.
    static Point min_x_point(const Polylines& polylines);
    static void append(Polylines* destination, const Polylines& source);
};

}  // namespace Slic3r
