// Time per frame of the camera window (run by hand, never by CI): the single-mark recognition on
// the turned 1024 x 1280 colour frame (beside the vision operators' bare OpenCV sequence, built
// into this program from bench/HalconMarkBench.cpp), the dark-area edge point beside a bare
// OpenCV sequence, and the window's whole frame pass on the simulated 60 fps head camera in
// real time, with the frames per second it keeps.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <random>

#include "machine/card/NewMotionCard.h"
#include "platform/camsim/Simulation.h"
#include "vision/calibration/CameraData.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "vision/camera/FramePipeline.h"
#include "vision/halcon/ShapeTemplate.h"

namespace {

// The raw 1280 x 1024 head camera frame: a light, slightly noisy ground, one dark disc of radius 30
// and 20 other dark blobs that the selection must reject; turned as the capture thread turns it.
cv::Mat TurnedMarkFrame() {
    cv::Mat frame(1024, 1280, CV_8UC3);
    cv::randu(frame, cv::Scalar::all(180), cv::Scalar::all(230));
    cv::circle(frame, {640, 500}, 30, cv::Scalar::all(20), cv::FILLED);
    std::mt19937 generator(5);
    std::uniform_int_distribution<int> x(60, 1220), y(60, 960), kind(0, 3);
    for (int i = 0; i < 20; ++i) {
        cv::Point centre(x(generator), y(generator));
        if (std::hypot(centre.x - 640, centre.y - 500) < 120)
            centre.x = (centre.x + 400) % 1160 + 60;
        const int k = kind(generator);
        if (k == 0)
            cv::rectangle(frame, cv::Rect(centre.x - 40, centre.y - 5, 80, 10), cv::Scalar::all(30),
                          cv::FILLED);
        else if (k == 1)
            cv::circle(frame, centre, 8, cv::Scalar::all(30), cv::FILLED);
        else if (k == 2)
            cv::circle(frame, centre, 55, cv::Scalar::all(30), cv::FILLED);
        else
            cv::ellipse(frame, centre, {45, 18}, 30, 0, 360, cv::Scalar::all(30), cv::FILLED);
    }
    return RotateImage(frame, 90, false);
}

void FindSingleMarkTurnedFrame(benchmark::State& state) {
    const cv::Mat frame = TurnedMarkFrame();
    for (auto _ : state) {
        double x = 0, y = 0, radius = 0;
        if (!CShapeTemplate::FindSingleMark(frame, 30, 100, x, y, radius, 0.65, 0, false))
            state.SkipWithError("mark not found");
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(FindSingleMarkTurnedFrame)->Unit(benchmark::kMillisecond);

// The turned frame with a dark sheet over its left 40 %, its edge slightly slanted.
cv::Mat EdgeFrame() {
    cv::Mat frame(1281, 1025, CV_8UC3);
    cv::randu(frame, cv::Scalar::all(190), cv::Scalar::all(230));
    const std::vector<cv::Point> dark = {{0, 0}, {400, 0}, {430, 1280}, {0, 1280}};
    cv::fillPoly(frame, std::vector<std::vector<cv::Point>>{dark}, cv::Scalar::all(25), cv::LINE_AA);
    return frame;
}

void FindDarkAreaEdgePoint(benchmark::State& state) {
    const cv::Mat frame = EdgeFrame();
    for (auto _ : state) {
        double x = 0, y = 0;
        if (!CShapeTemplate::FindDarkAreaEdgePoint(frame, 100, x, y, false, 0))
            state.SkipWithError("edge not found");
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(FindDarkAreaEdgePoint)->Unit(benchmark::kMillisecond);

// The same work with bare OpenCV: grey, dark pixels, outer contours, the large ones, the crossings
// of the middle row of the leftmost.
void BareOpenCvDarkAreaEdge(benchmark::State& state) {
    const cv::Mat frame = EdgeFrame();
    for (auto _ : state) {
        cv::Mat grey, dark;
        cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
        cv::threshold(grey, dark, 100, 255, cv::THRESH_BINARY_INV);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(dark, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        const double minimum = frame.cols * frame.rows / 10.0;
        const std::vector<cv::Point>* chosen = nullptr;
        double leftmost = 1e300;
        for (const auto& c : contours) {
            if (cv::contourArea(c) < minimum)
                continue;
            const cv::Moments m = cv::moments(c);
            if (m.m00 > 0 && m.m10 / m.m00 < leftmost) {
                leftmost = m.m10 / m.m00;
                chosen = &c;
            }
        }
        if (chosen == nullptr) {
            state.SkipWithError("edge not found");
            continue;
        }
        const cv::Rect box = cv::boundingRect(*chosen);
        const double row = box.y + box.height / 2.0;
        std::vector<double> crossings;
        for (std::size_t i = 0; i < chosen->size(); ++i) {
            const cv::Point a = (*chosen)[i], b = (*chosen)[(i + 1) % chosen->size()];
            if ((a.y - row) * (b.y - row) <= 0 && a.y != b.y)
                crossings.push_back(a.x + (row - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        benchmark::DoNotOptimize(crossings);
    }
}
BENCHMARK(BareOpenCvDarkAreaEdge)->Unit(benchmark::kMillisecond);

// The window's whole pass (grab, convert, turn, recognise, fit for display) on the simulated
// 1280 x 1024 colour head camera at 60 fps in real time: each iteration is one frame, so the
// iteration rate is the frames per second kept.
void GrabAndProcessFrameRealTime(benchmark::State& state) {
    using namespace ruviri::camsim;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("camera_frame_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "KRVParameters");
    ::setenv("RUVIRI_HOME", folder.c_str(), 1);
    CameraData record;
    record.SetDefaults();
    for (int shape = 0; shape < 3; ++shape) {
        record.m_dradiusForLocaitionPt[shape] = 30;
        record.m_iThreadsholdValue[shape] = 100;
    }
    record.matchDegree = 0.65;
    record.m_dExposureEdit = 3000;
    record.m_dGainEdit = 10;
    record.m_dFrameRateEdit = 60;
    record.Save(CameraParaFilePath());

    Simulation::Instance().Reset();
    Scene scene;
    scene.tableColor = {230, 230, 230};
    scene.AddMark(MarkShape::Circle, {101, 200}, 3.0, {20, 20, 20});
    Simulation::Instance().SetScene(scene);
    Simulation::Instance().SetFixedPose({100, 200, 0});
    DeviceConfig config = DeviceConfig::Colour();
    config.maxFrameRate = 60;
    Simulation::Instance().AddDevice(config);
    {
        // The window's card: a machine of type 0 on the simulated card, its axes standing still.
        CNewMotionCard card;
        card.m_Para.m_iMachineType = 0;
        card.m_Para.m_bisSmallMachineNewCamera = 0;
        CDialogCamera dialog(card);
        dialog.ApplyExposure();
        dialog.ApplyGain();
        dialog.ApplyFrameRate();
        int found = 0;
        for (auto _ : state) {
            dialog.GrabAndProcessFrame();
            QApplication::processEvents();
            found += dialog.m_bMarkFound ? 1 : 0;
        }
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["found"] = found;
    }
    Simulation::Instance().Reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(GrabAndProcessFrameRealTime)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ruviri::camsim::SetLogSink([](const std::string&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
