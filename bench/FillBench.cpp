// The fill engine on a large region with holes, beside a bare Clipper clip of the same scan lines
// by the same region, so that the cost of the engine's linking can be read as a ratio.
#include <benchmark/benchmark.h>

#include <clipper.hpp>
#include <cmath>

#include "slic3r/ClipperUtils.h"
#include "toolpath/Slic3rPathEngine.h"

namespace {

// 10000 units per millimetre, as the pocket infill hands regions to the engine.
constexpr Slic3r::coord_t kUnitsPerMm = 10000;

Slic3r::Polygon_ Circle(double cx, double cy, double radius, int vertices, bool counter_clockwise) {
    Slic3r::Polygon_ circle;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * Slic3r::kPi * i / vertices * (counter_clockwise ? 1 : -1);
        circle.points.push_back(
            Slic3r::Point::FromDoubles(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
    return circle;
}

// A disc of 1 m diameter with a ring of 24 round holes of 60 mm.
Slic3r::ExPolygon LargeRegion() {
    const double r = 500.0 * kUnitsPerMm;
    Slic3r::ExPolygon region(Circle(0, 0, r, 720, true));
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * Slic3r::kPi * i / 24;
        region.holes.push_back(
            Circle(0.6 * r * std::cos(a), 0.6 * r * std::sin(a), 30.0 * kUnitsPerMm, 90, false));
    }
    return region;
}

double SpacingOf(const benchmark::State& state) {
    return static_cast<double>(state.range(0)) * kUnitsPerMm / 10;
}

void BM_FillEngine(benchmark::State& state) {
    const Slic3r::ExPolygon region = LargeRegion();
    CSlic3rPathEngine engine;
    engine.m_dLineSpacing = SpacingOf(state);
    engine.m_dAngle = 0.5;
    for (auto _ : state) {
        Slic3r::Polylines out;
        engine.FillExPolygon(region, &out);
        benchmark::DoNotOptimize(out.data());
    }
}

// The same scan lines in the same rotated frame, clipped by Clipper and left unjoined.
void BM_ClipperScanLines(benchmark::State& state) {
    Slic3r::ExPolygon region = LargeRegion();
    region.rotate(-0.5);
    const Slic3r::coord_t spacing = static_cast<Slic3r::coord_t>(SpacingOf(state));
    const Slic3r::PointBox box = region.contour.bounds();
    ClipperLib::Paths lines;
    for (Slic3r::coord_t x = box.min.x; x <= box.max.x; x += spacing) {
        lines.push_back({ClipperLib::IntPoint(x, box.min.y - 1), ClipperLib::IntPoint(x, box.max.y + 1)});
    }
    const ClipperLib::Paths clip = Slic3r::PolygonsToClipperPaths(static_cast<Slic3r::Polygons>(region));
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(lines, ClipperLib::ptSubject, false);
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        ClipperLib::Paths pieces;
        ClipperLib::OpenPathsFromPolyTree(tree, pieces);
        benchmark::DoNotOptimize(pieces.data());
    }
}

}  // namespace

// Spacing in tenths of a millimetre: 5 mm, 2 mm and 0.5 mm across the 1 m disc.
BENCHMARK(BM_FillEngine)->Arg(50)->Arg(20)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperScanLines)->Arg(50)->Arg(20)->Arg(5)->Unit(benchmark::kMillisecond);
