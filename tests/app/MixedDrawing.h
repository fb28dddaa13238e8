#pragma once
// A DXF drawing of every kind of item the import makes curves of: lines alone and chained, arcs,
// a slot, nested circles, bulged polylines, splines and a zig-zag of backtracks and
// near-duplicates. The import's kept results and its coverage check both read it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/nestkernel/DxfTestFiles.h"

namespace app_test {

inline std::string Arc(double cx, double cy, double r, double from, double to,
                       const std::string& layer = "0") {
    using dxftest::Num;
    return dxftest::Text({{0, "ARC"},
                          {8, layer},
                          {10, Num(cx)},
                          {20, Num(cy)},
                          {30, "0"},
                          {40, Num(r)},
                          {50, Num(from)},
                          {51, Num(to)}});
}

inline std::string Circle(double cx, double cy, double r, const std::string& layer = "0") {
    using dxftest::Num;
    return dxftest::Text({{0, "CIRCLE"}, {8, layer}, {10, Num(cx)}, {20, Num(cy)}, {30, "0"}, {40, Num(r)}});
}

// A cubic B-spline through its control points with a clamped uniform knot vector.
inline std::string Spline(const std::vector<std::pair<double, double>>& control, bool closed) {
    using dxftest::Num;
    const int degree = 3;
    const int n = static_cast<int>(control.size());
    dxftest::Pairs p{{0, "SPLINE"},
                     {8, "0"},
                     {70, closed ? "11" : "8"},
                     {71, std::to_string(degree)},
                     {72, std::to_string(n + degree + 1)},
                     {73, std::to_string(n)},
                     {74, "0"}};
    for (int k = 0; k < n + degree + 1; ++k) {
        const int inner = std::clamp(k - degree, 0, n - degree);
        p.push_back({40, Num(static_cast<double>(inner))});
    }
    for (const auto& [x, y] : control) {
        p.push_back({10, Num(x)});
        p.push_back({20, Num(y)});
        p.push_back({30, "0"});
    }
    return dxftest::Text(p);
}

// Lines alone, joined into an open chain and a closed triangle; arcs alone and in a slot; circles
// nested three deep; bulged closed and open polylines, one with a clockwise bulge; an open and a
// closed spline; and a short zig-zag whose backtracks and near-duplicates the clean-up removes.
inline std::string MixedDrawing() {
    using dxftest::Line;
    using dxftest::LwPolyline;
    std::string e;
    e += Line(0, 0, 40, 0) + Line(40, 0, 40, 25) + Line(40, 25, 10, 30);
    e += Line(60, 0, 100, 0, "cut") + Line(100, 0, 80, 30, "cut") + Line(80, 30, 60, 0, "cut");
    e += Line(120, 5, 150, 7);
    e += Arc(20, 60, 12, 10, 170) + Arc(60, 60, 9, 200, 340, "cut");
    e += Line(90, 50, 120, 50) + Arc(120, 60, 10, 270, 90) + Line(120, 70, 90, 70) + Arc(90, 60, 10, 90, 270);
    e += Circle(200, 60, 40) + Circle(200, 60, 25) + Circle(200, 60, 10, "cut");
    e += LwPolyline({{{0, 100, 0}}, {{50, 100, 0.4}}, {{50, 140, 0}}, {{0, 140, -0.3}}}, true);
    e += LwPolyline({{{70, 100, 1}}, {{90, 100, 0}}, {{110, 120, -0.5}}, {{130, 110, 0}}}, false, "cut");
    e += LwPolyline({{{5, 110, 0}}, {{20, 110, 0}}, {{20, 125, 0}}, {{5, 125, 0}}}, true);
    e += Spline({{150, 100}, {170, 140}, {190, 90}, {210, 130}, {230, 100}}, false);
    e += Spline({{250, 100}, {290, 100}, {290, 140}, {250, 140}, {250, 100}}, true);
    e += Line(0, 200, 10, 200) + Line(10, 200, 10.0004, 200.0003) + Line(10.0004, 200.0003, 5, 200) +
         Line(5, 200, 20, 200) + Line(20, 200, 20, 210);
    return dxftest::File(e, std::string(), {{"cut", 1}, {"0", 7}});
}

}  // namespace app_test
