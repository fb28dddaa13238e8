// Milliseconds to render one frame of the simulated cameras, so that the simulation's share of
// a frame's time can be judged. Built with the benchmarks, run by hand.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/camsim/PixelFormat.h"
#include "platform/camsim/Renderer.h"
#include "platform/camsim/Scene.h"

namespace {

using namespace ruviri::camsim;

// A sheet with 20 marks and a QR code under the head camera.
Scene HeadScene() {
    Scene scene;
    const int sheet = scene.AddSheet({0, 0}, {80, 60});
    for (int i = 0; i < 20; ++i)
        scene.AddMark(static_cast<MarkShape>(i % 3), {8.0 + (i % 5) * 14, 8.0 + (i / 5) * 12}, 3,
                      {20, 20, 20}, sheet);
    std::string message;
    scene.AddQrCode("RUVIRI-BENCH-0001", {0, 0}, 0.5, 10, -1, message);
    return scene;
}

// 200 items over the table under the top camera.
Scene TopScene() {
    Scene scene;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(100, 1900), y(100, 1100);
    scene.AddSheet({1000, 600}, {1600, 900}, 0.5);
    for (int i = 0; i < 199; ++i) {
        const cv::Point2d p{x(rng), y(rng)};
        if (i % 4 == 3)
            scene.AddLine({p, p + cv::Point2d(60, 0), p + cv::Point2d(60, 40)}, 1.0);
        else
            scene.AddMark(static_cast<MarkShape>(i % 3), p, 12, {30, 30, 30});
    }
    return scene;
}

void Frame(benchmark::State& state, const Scene& scene, const PixelMap& map, std::uint32_t format) {
    for (auto _ : state) {
        cv::Mat picture = RenderReflectance(scene, map);
        ApplyExposure(picture, Exposure{});
        benchmark::DoNotOptimize(EncodePixels(picture, format));
    }
}

void BM_HeadCamera1280x1024(benchmark::State& state) {
    const Scene scene = HeadScene();
    HeadCameraModel model;
    Frame(state, scene, *model.View({40, 30, 0}), kPixelRgb8);
}

void BM_TopCamera(benchmark::State& state) {
    const Scene scene = TopScene();
    TopCameraModel model;
    model.k1 = -0.05;
    Frame(state, scene, *model.View({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}),
          kPixelBgr8);
}

BENCHMARK(BM_HeadCamera1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopCamera)->Args({1920, 1080})->Args({6000, 4000})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The three stages of a head camera frame apart.
void BM_HeadStages(benchmark::State& state) {
    const Scene scene = HeadScene();
    HeadCameraModel model;
    const auto map = model.View({40, 30, 0});
    cv::Mat picture = RenderReflectance(scene, *map);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(RenderReflectance(scene, *map));
        } else if (state.range(0) == 1) {
            cv::Mat copy = picture.clone();
            ApplyExposure(copy, Exposure{});
        } else {
            benchmark::DoNotOptimize(EncodePixels(picture, static_cast<std::uint32_t>(state.range(1))));
        }
    }
}
BENCHMARK(BM_HeadStages)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, kPixelRgb8})
    ->Args({2, kPixelMono8})
    ->Args({2, kPixelBayerRG8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
