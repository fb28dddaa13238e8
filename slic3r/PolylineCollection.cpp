#include "slic3r/PolylineCollection.h"

#include <limits>

#include "slic3r/Check.h"

namespace Slic3r {

namespace {

// Takes the candidate when strictly nearer; stops the search at a coincident point.
bool Consider(const Point& from, const Point& candidate, int index, double* best, int* answer) {
    const double dx = static_cast<double>(from.x - candidate.x);
    double d = dx * dx;
    if (d <= *best) {
        const double dy = static_cast<double>(from.y - candidate.y);
        d += dy * dy;
        if (d < *best) {
            *answer = index;
            *best = d;
            if (*best < kEpsilon) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Polylines PolylineCollection::chain_from(const Polylines& polylines, Point start_near, Reversal reversal) {
    std::vector<Chaining> endpoints;
    endpoints.reserve(polylines.size());
    for (std::size_t i = 0; i < polylines.size(); ++i) {
        // An empty polyline has no ends; it keeps the (0, 0) of a new record.
        Chaining entry;
        entry.source_index = static_cast<unsigned int>(i);
        if (polylines[i].points.empty()) {
            endpoints.push_back(entry);
            continue;
        }
        entry.start = polylines[i].points.front();
        if (reversal == Reversal::Allowed) {
            entry.end = polylines[i].end_point();
        }
        endpoints.push_back(entry);
    }

    Polylines result;
    result.reserve(polylines.size());
    while (!endpoints.empty()) {
        const int endpoint_index = nearest_end_index(endpoints, start_near, reversal);
        if (!Check(endpoint_index >= 0 && endpoint_index < static_cast<int>(endpoints.size()) * 2,
                   "endpoint_index >= 0 && endpoint_index < (int)endpoints.size() * 2",
                   "slic3r\\PolylineCollection", 71)) {
            break;
        }
        const std::size_t entry = static_cast<std::size_t>(endpoint_index / 2);
        result.push_back(polylines[endpoints[entry].source_index]);
        if (endpoint_index % 2 == 1) {
            result.back().reverse();
        }
        endpoints.erase(endpoints.begin() + static_cast<std::ptrdiff_t>(entry));
        if (!result.back().points.empty()) {
            start_near = result.back().end_point();
        }
    }
    return result;
}

Polylines PolylineCollection::chain(const Polylines& polylines, Reversal reversal) {
    if (polylines.empty() || polylines.front().points.empty()) {
        return Polylines();
    }
    return chain_from(polylines, polylines.front().points.front(), reversal);
}

int PolylineCollection::nearest_end_index(const std::vector<Chaining>& endpoints, const Point& point,
                                          Reversal reversal) {
    double best = std::numeric_limits<double>::max();
    int answer = 0;
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        const int index = static_cast<int>(2 * i);
        if (Consider(point, endpoints[i].start, index, &best, &answer)) {
            break;
        }
        if (reversal == Reversal::Allowed && Consider(point, endpoints[i].end, index + 1, &best, &answer)) {
            break;
        }
    }
    return answer;
}

Point PolylineCollection::min_x_point(const Polylines& polylines) {
    Point best = polylines.front().min_x_point();
    for (std::size_t i = 1; i < polylines.size(); ++i) {
        if (polylines[i].points.empty()) {
            continue;
        }
        const Point candidate = polylines[i].min_x_point();
        if (candidate.x < best.x) {
            best = candidate;
        }
    }
    return best;
}

void PolylineCollection::append(Polylines* destination, const Polylines& source) {
    destination->insert(destination->end(), source.begin(), source.end());
}

}  // namespace Slic3r
