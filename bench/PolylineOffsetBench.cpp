// The polyline offset (raw contour by vertex bisectors, loop cutting and its check against Clipper's offset
// of the source) of a 10,000-vertex outline beside Clipper's miter offset of the same outline, inwards and
// outwards, so that the ratio of the two can be read off.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/polyline/Polyline.h"

namespace {

constexpr int kVertices = 10000;

// A wavy ring: radius 100 with 40 waves of amplitude 5, counter-clockwise.
std::vector<std::pair<double, double>> Outline() {
    std::vector<std::pair<double, double>> pts;
    pts.reserve(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2 * std::numbers::pi * i / kVertices;
        const double r = 100 + 5 * std::sin(40 * a);
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

void PolylineOffset(benchmark::State& state) {
    const auto outline = Outline();
    const double distance = static_cast<double>(state.range(0)) / 10.0;
    std::size_t results = 0;
    for (auto _ : state) {
        CPolyline polyline;
        for (const auto& [x, y] : outline) {
            polyline.AddVertexXYZ(x, y, 0.0);
        }
        polyline.AddVertexXYZ(outline.front().first, outline.front().second, 0.0);
        polyline.Offset(distance, 0);
        results = static_cast<std::size_t>(polyline.m_children.GetSize());
        benchmark::DoNotOptimize(results);
    }
    state.counters["loops"] = static_cast<double>(results);
}

void ClipperMiterOffset(benchmark::State& state) {
    const auto outline = Outline();
    const double distance = static_cast<double>(state.range(0)) / 10.0;
    std::size_t results = 0;
    for (auto _ : state) {
        ClipperLib::Path path;
        path.reserve(outline.size());
        for (const auto& [x, y] : outline) {
            path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(x * kPolylineClipperScale)),
                              static_cast<ClipperLib::cInt>(std::llround(y * kPolylineClipperScale)));
        }
        ClipperLib::ClipperOffset offset(100.0);
        offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        offset.Execute(solution, distance * kPolylineClipperScale);
        results = solution.size();
        benchmark::DoNotOptimize(results);
    }
    state.counters["loops"] = static_cast<double>(results);
}

}  // namespace

// The argument is the offset distance in tenths of a millimetre: inwards and outwards by 2, where the
// tighter bends of the waves make edges vanish, and by 0.5, where every edge is kept.
BENCHMARK(PolylineOffset)->Arg(-20)->Arg(20)->Arg(-5)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ClipperMiterOffset)->Arg(-20)->Arg(20)->Arg(-5)->Arg(5)->Unit(benchmark::kMillisecond);
