// The material model of the simulated table: rectangles, and areas inside closed outlines.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gts/SimMachine.h"

namespace ruviri::gts {

namespace {

// Even-odd test of one outline: a ray from the point toward +x crosses its edges.
bool InsideOutline(const Outline& outline, double x, double y) {
    bool inside = false;
    const std::size_t n = outline.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const OutlinePoint& a = outline[i];
        const OutlinePoint& b = outline[j];
        // The two strict comparisons count an edge only when its ends lie on different sides of
        // the ray, so a corner at exactly y is not counted twice. Horizontal edges drop out too,
        // which keeps the divisor away from zero.
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

}  // namespace

// The bounding box rejects first, so it must enclose all outlines. Each outline containing the
// point then flips the result: inside a square and also inside a hole within it gives two flips,
// hence not covered.
bool Material::Covers(double x, double y) const {
    if (x < minX || x > maxX || y < minY || y > maxY)
        return false;
    if (outlines.empty())
        return true;
    bool inside = false;
    for (const Outline& outline : outlines)
        if (outline.size() >= 3 && InsideOutline(outline, x, y))
            inside = !inside;
    return inside;
}

Material OutlineMaterial(std::vector<Outline> outlines, double thickness) {
    Material material;
    material.thickness = thickness;
    bool first = true;
    for (const Outline& outline : outlines)
        for (const OutlinePoint& p : outline) {
            // The first point seeds the box; otherwise the default bounds would be merged into it.
            if (first) {
                material.minX = material.maxX = p.x;
                material.minY = material.maxY = p.y;
                first = false;
            }
            material.minX = std::min(material.minX, p.x);
            material.maxX = std::max(material.maxX, p.x);
            material.minY = std::min(material.minY, p.y);
            material.maxY = std::max(material.maxY, p.y);
        }
    // Moved only now, because the loops above still read the outlines.
    material.outlines = std::move(outlines);
    return material;
}

// The corners lie on the ellipse, so the polygon is inscribed and slightly smaller. Rotation is in
// radians.
Outline EllipseOutline(double cx, double cy, double a, double b, double rotation, int corners) {
    Outline outline;
    corners = std::max(corners, 3);
    outline.reserve(static_cast<std::size_t>(corners));
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    for (int i = 0; i < corners; ++i) {
        const double t = 2.0 * std::numbers::pi * i / corners;
        const double u = a * std::cos(t);
        const double v = b * std::sin(t);
        outline.push_back({cx + u * c - v * s, cy + u * s + v * c});
    }
    return outline;
}

// Turns about the corner (x, y), not the centre: w = 4, h = 2 at the origin with a quarter turn
// gives (0,0), (0,4), (-2,4), (-2,0).
Outline TurnedRectangleOutline(double x, double y, double w, double h, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    auto at = [&](double u, double v) { return OutlinePoint{x + u * c - v * s, y + u * s + v * c}; };
    return {at(0, 0), at(w, 0), at(w, h), at(0, h)};
}

}  // namespace ruviri::gts
