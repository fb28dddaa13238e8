// The pocket infill builders (offset rings, then fill lines) on a 100 x 100 mm part with 50 round
// holes, beside bare Clipper offsets of the same outlines at the same distances, so that the
// builders' own cost can be read as a ratio.
#include <benchmark/benchmark.h>

#include <clipper.hpp>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "toolpath/ToolPathSet.h"

namespace {

constexpr double kCutter = 2.0;
constexpr double kStep = 1.6;
constexpr int kHoleVertices = 48;

// The part: a 100 mm square (counter-clockwise) with 10 x 5 holes of 3 mm radius (clockwise).
std::vector<CPolyline*> PartOutlines() {
    std::vector<CPolyline*> outlines;
    auto* square = new CPolyline();
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}, {0.0, 0.0}}) {
        square->AddVertexXYZ(x, y, 0.0);
    }
    outlines.push_back(square);
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 10; ++col) {
            auto* hole = new CPolyline();
            const double cx = 7.0 + 9.5 * col;
            const double cy = 12.0 + 19.0 * row;
            for (int k = 0; k <= kHoleVertices; ++k) {
                const double a = -2.0 * std::numbers::pi * (k % kHoleVertices) / kHoleVertices;
                hole->AddVertexXYZ(cx + 3.0 * std::cos(a), cy + 3.0 * std::sin(a), 0.0);
            }
            outlines.push_back(hole);
        }
    }
    return outlines;
}

void BM_InfillBuilders(benchmark::State& state) {
    std::vector<CPolyline*> outlines = PartOutlines();
    for (auto _ : state) {
        ToolPathSet set;
        SetBoundaries(set, outlines);
        BuildContourRings(set, kCutter, kStep, -1);
        BuildFillLines(set, kStep, 0.5, 0.0);
        benchmark::DoNotOptimize(set.fillLines.data());
        set.boundaries.clear();  // the outlines are the benchmark's
    }
    for (CPolyline* p : outlines) {
        delete p;
    }
}

// The same offsets with Clipper alone: cutter / 2, then the step until nothing is left, then the
// half-step inset of the fill region.
void BM_ClipperOffsets(benchmark::State& state) {
    std::vector<CPolyline*> outlines = PartOutlines();
    ClipperLib::Paths input;
    for (CPolyline* outline : outlines) {
        ClipperLib::Path path;
        for (int k = 0; k + 1 < outline->GetCount(); ++k) {
            path.emplace_back(std::llround(outline->GetVertex(k).m_dX * kToolPathScale),
                              std::llround(outline->GetVertex(k).m_dY * kToolPathScale));
        }
        input.push_back(path);
        delete outline;
    }
    for (auto _ : state) {
        ClipperLib::Paths current = input;
        double distance = kCutter / 2.0;
        ClipperLib::Paths last;
        while (true) {
            ClipperLib::ClipperOffset offset(2.0, 0.25 * kToolPathScale);
            offset.AddPaths(current, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths result;
            offset.Execute(result, -distance * kToolPathScale);
            if (result.empty()) {
                break;
            }
            last = current = result;
            distance = kStep;
        }
        ClipperLib::ClipperOffset inset(2.0, 0.25 * kToolPathScale);
        inset.AddPaths(last, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths fillRegion;
        inset.Execute(fillRegion, -kStep / 2.0 * kToolPathScale);
        benchmark::DoNotOptimize(fillRegion.data());
    }
}

BENCHMARK(BM_InfillBuilders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsets)->Unit(benchmark::kMillisecond);

}  // namespace
