// Sweep triangulation against ear clipping on one polygon with holes, at growing point counts, so that
// the n log n growth of the sweep and the quadratic growth of ear clipping can be compared.
#include <benchmark/benchmark.h>

#include <cmath>

#include "partition/TPPLPartition.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kHoles = 4;

TPPLPoly Ring(int count, double cx, double cy, double radius, double wobble, bool clockwise) {
    TPPLPoly ring;
    ring.Allocate(count);
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * kPi * i / count * (clockwise ? -1.0 : 1.0);
        const double r = radius * (1.0 + wobble * std::sin(13.0 * a));
        ring.At(i) = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    return ring;
}

// A wavy outer ring holding four round holes; the holes take a fifth of the points.
TPPLPolyList PolygonWithHoles(int points) {
    const int holePoints = points / 20;
    TPPLPolyList rings{Ring(points - kHoles * holePoints, 0, 0, 100, 0.1, false)};
    const double centres[kHoles][2] = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
    for (const auto& c : centres) {
        TPPLPoly hole = Ring(holePoints, c[0], c[1], 15, 0.05, true);
        hole.SetHoleFlag(true);
        rings.push_back(hole);
    }
    return rings;
}

void BM_SweepTriangulation(benchmark::State& state) {
    const TPPLPolyList rings = PolygonWithHoles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TPPLPolyList triangles;
        if (!TPPLPartition().TriangulateBySweep(rings, triangles))
            state.SkipWithError("sweep triangulation failed");
        benchmark::DoNotOptimize(triangles);
    }
    state.SetComplexityN(state.range(0));
}

void BM_BridgeHoles(benchmark::State& state) {
    const TPPLPolyList rings = PolygonWithHoles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TPPLPolyList bridged;
        if (!TPPLPartition().BridgeHoles(rings, bridged))
            state.SkipWithError("hole bridging failed");
        benchmark::DoNotOptimize(bridged);
    }
    state.SetComplexityN(state.range(0));
}

// The ear clipping alone, on the ring the bridging made beforehand.
void BM_EarClippingAfterBridging(benchmark::State& state) {
    TPPLPolyList bridged;
    if (!TPPLPartition().BridgeHoles(PolygonWithHoles(static_cast<int>(state.range(0))), bridged)) {
        state.SkipWithError("hole bridging failed");
        return;
    }
    for (auto _ : state) {
        TPPLPolyList triangles;
        if (!TPPLPartition().TriangulateEars(bridged.front(), triangles))
            state.SkipWithError("ear clipping failed");
        benchmark::DoNotOptimize(triangles);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_SweepTriangulation)
    ->RangeMultiplier(2)
    ->Range(625, 10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_BridgeHoles)->RangeMultiplier(2)->Range(625, 10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EarClippingAfterBridging)
    ->RangeMultiplier(2)
    ->Range(625, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

}  // namespace
