/*
 * Makes a list of sharp corners, then walks it to emit the path, replacing some corners by short
 * chords, and finally picks a direction and closes the path. Every choice draws from the caller's
 * generator in a fixed order, so adding or moving a draw changes the polygons that a given seed
 * yields. SignedArea relies on the repeated first point for the closing edge.
 */
#pragma once
// Random closed polygons for the property checks of the corner treatments: stars and combs, some
// of whose corners are rounded by short chords so that smooth runs occur.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace random_polygons {

using Points = std::vector<std::pair<double, double>>;

// A star or a comb, some of whose corners are rounded by short chords so that smooth runs occur.
inline Points RandomPolygon(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Points corners;
    if (unit(rng) < 0.5) {
        // Gives 3 to 10 spikes, as the cast drops the fraction.
        const int spikes = 3 + static_cast<int>(8 * unit(rng));
        const double inner = 20.0 + 60.0 * unit(rng);
        const double outer = inner + 10.0 + 100.0 * unit(rng);
        for (int k = 0; k < 2 * spikes; ++k) {
            // The jitter is at most 0.15 of a step either way, so neighbouring angles stay at
            // least 0.7 of a step apart and the outline cannot cross itself.
            const double angle = (k + 0.3 * (unit(rng) - 0.5)) * std::numbers::pi / spikes;
            const double r = k % 2 == 0 ? outer : inner;
            corners.emplace_back(200 + r * std::cos(angle), 200 + r * std::sin(angle));
        }
    } else {
        const int teeth = 2 + static_cast<int>(6 * unit(rng));
        const double width = 10.0 + 30.0 * unit(rng);
        const double gap = 5.0 + 30.0 * unit(rng);
        const double depth = 20.0 + 80.0 * unit(rng);
        const double base = 10.0 + 40.0 * unit(rng);
        corners.emplace_back(0.0, 0.0);
        const double total = teeth * width + (teeth - 1) * gap;
        corners.emplace_back(total, 0.0);
        // Runs from the rightmost tooth to the left, which keeps the outline counter-clockwise.
        // With 3 teeth of width 20 and gap 10, total is 80 and the teeth span 80 to 60, 50 to 30
        // and 20 to 0.
        for (int t = teeth - 1; t >= 0; --t) {
            const double right = t * (width + gap) + width;
            const double left = t * (width + gap);
            // Tops rise at least half of depth above base, so they stay clear of the notch floor.
            corners.emplace_back(right, base + depth * (0.5 + 0.5 * unit(rng)));
            corners.emplace_back(left, base + depth * (0.5 + 0.5 * unit(rng)));
            if (t > 0) {
                corners.emplace_back(left, base);
                corners.emplace_back(left - gap, base);
            }
        }
    }
    // Round some corners with chords of a few millimetres.
    Points path;
    const int n = static_cast<int>(corners.size());
    for (int i = 0; i < n; ++i) {
        const auto [px, py] = corners[(i + n - 1) % n];
        const auto [cx, cy] = corners[i];
        const auto [nx, ny] = corners[(i + 1) % n];
        // Corner 0 always stays sharp.
        if (i > 0 && unit(rng) < 0.3) {
            const double r = 2.0 + 4.0 * unit(rng);
            const double l1 = std::hypot(cx - px, cy - py);
            const double l2 = std::hypot(nx - cx, ny - cy);
            // Taking at most a third of each side keeps the roundings at both ends of a side
            // apart: r = 5 with sides 9 and 30 gives t = 3.
            const double t = std::min({r, l1 / 3.0, l2 / 3.0});
            const double ax = cx - t * (cx - px) / l1;
            const double ay = cy - t * (cy - py) / l1;
            const double bx = cx + t * (nx - cx) / l2;
            const double by = cy + t * (ny - cy) / l2;
            const int chords = 8;
            // Nine points give eight chords; k = 0 and k = 8 land on the two sides, and the corner
            // itself is left out.
            for (int k = 0; k <= chords; ++k) {
                const double s = static_cast<double>(k) / chords;
                // Quadratic Bezier through the corner's control point.
                const double x = (1 - s) * (1 - s) * ax + 2 * s * (1 - s) * cx + s * s * bx;
                const double y = (1 - s) * (1 - s) * ay + 2 * s * (1 - s) * cy + s * s * by;
                path.emplace_back(x, y);
            }
        } else {
            path.emplace_back(cx, cy);
        }
    }
    // Reversing before the closing point is added gives clockwise paths too.
    if (unit(rng) < 0.5) {
        std::reverse(path.begin(), path.end());
    }
    path.push_back(path.front());
    return path;
}

// Shoelace sum, positive for counter-clockwise paths. A closed square of side 10 from the origin
// sums to 200 and returns 100; an empty path returns 0.
inline double SignedArea(const Points& path) {
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        area += path[i].first * path[i + 1].second - path[i + 1].first * path[i].second;
    }
    return area / 2.0;
}

}  // namespace random_polygons
