// The array pitch of a 200-vertex outline (its outline grown by half the gap and merged, then the
// copies placed by the bottom-left placer with its added modes, five placements in all) beside
// libnest2d's bare bottom-left placement of the same two items, so that the ratio of the two can
// be read off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "nest/client/LibNest2DWrapper.h"
#include "nest/client/SlidePlacer.h"

namespace {

constexpr int kVertices = 200;
constexpr double kNestGap = 2.0;  // mm
constexpr double kUnitsPerMm = 10000.0;

// A gear-like ring about the origin (the turned copy turns about it): radius 50 mm with 10 teeth
// of height 8 mm, so that two copies interlock.
std::unique_ptr<CCompoundCurve> Outline() {
    auto curve = std::make_unique<CCompoundCurve>();
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2 * std::numbers::pi * i / kVertices;
        const double r = 50 + 8 * std::sin(10 * a);
        curve->m_aVertices.Add(new CDot(r * std::cos(a), r * std::sin(a), 0.0));
    }
    curve->m_aVertices.Add(new CDot(*curve->m_aVertices[0]));
    curve->m_bClosed = 1;
    curve->m_bReady = 1;
    curve->GetBoundingRect(true);
    curve->BuildAreaPath();
    return curve;
}

void ArrayPitch(benchmark::State& state) {
    const std::unique_ptr<CCompoundCurve> curve = Outline();
    const CBox3D box = curve->GetBoundingRect(false);
    const bool rotateSecond = state.range(0) != 0;
    double pitch = 0.0;
    for (auto _ : state) {
        LibNest2DWrapper wrapper(kNestGap);
        double cross = 0.0;
        pitch = wrapper.ComputeArrayPitch({curve.get()}, box, cross, false, rotateSecond);
        benchmark::DoNotOptimize(pitch);
        benchmark::DoNotOptimize(cross);
    }
    state.counters["pitch_mm"] = pitch;
}

void BareBottomLeftPlacement(benchmark::State& state) {
    const std::unique_ptr<CCompoundCurve> curve = Outline();
    const CBox3D box = curve->GetBoundingRect(false);
    // The same two items as the pitch places first: the merged, grown outline, in the same bin.
    const std::optional<NestItem> shape =
        MakeOutlineItem(LibNest2DWrapper(kNestGap).MergedOutline({curve.get()}));
    if (!shape) {
        state.SkipWithError("no outline");
        return;
    }
    const auto w = static_cast<ClipperLib::cInt>(std::trunc((box.m_dMaxX - box.m_dMinX) * kUnitsPerMm));
    const auto h = static_cast<ClipperLib::cInt>(std::trunc((box.m_dMaxY - box.m_dMinY) * kUnitsPerMm));
    using Placer = libnest2d::placers::_BottomLeftPlacer<ClipperLib::Polygon>;
    std::size_t packed = 0;
    for (auto _ : state) {
        Placer placer(Placer::BinType(10 * w, 10 * h, {5 * w, 5 * h}));
        NestItem it1 = *shape;
        NestItem it2 = *shape;
        placer.pack(it1);
        placer.pack(it2);
        packed = placer.getItems().size();
        benchmark::DoNotOptimize(packed);
    }
    state.counters["packed"] = static_cast<double>(packed);
}

}  // namespace

// The argument: 1 turns the neighbouring copy by 180 degrees.
BENCHMARK(ArrayPitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBottomLeftPlacement)->Unit(benchmark::kMillisecond);
