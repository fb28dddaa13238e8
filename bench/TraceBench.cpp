// The image tracer's TraceImage on a 640 x 480 disc and a 2000 x 1500 sheet of 200 discs, beside a
// bare potrace_trace of the same bitmap and a bare cv::findContours of the same thresholded picture.
// Each TraceImage run reports its time over the other two as the counters vs_potrace and
// vs_findContours, measured in the same run: each trace is followed by a bare potrace_trace of its
// own, timed apart, so that both sides see the same load of the machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <opencv2/imgproc.hpp>

#include "tests/vision/TraceTestSupport.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/trace/KRVImageTrace.h"

namespace {

using Clock = std::chrono::steady_clock;

const cv::Mat& Picture(int which) {
    static const cv::Mat disc =
        trace_test::Render(640, 480, {trace_test::ShapeOf(trace_test::CircleOutline(320, 240, 120))}, {});
    static const cv::Mat sheet =
        trace_test::DiscSheet(trace_test::RandomDiscs(2000, 1500, 200, 7), 2000, 1500);
    return which == 0 ? disc : sheet;
}

// The thresholded padded picture that TraceImage hands to potrace.
cv::Mat PaddedBinary(const cv::Mat& picture, int threshold) {
    cv::Mat padded;
    cv::copyMakeBorder(picture, padded, 10, 10, 10, 10, cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
    cv::Mat grey;
    cv::cvtColor(padded, grey, cv::COLOR_BGR2GRAY);
    cv::Mat binary;
    cv::threshold(grey, binary, threshold, 255, cv::THRESH_BINARY);
    return binary;
}

potrace_param_t* Parameters(const PictureRecognitionParameters& para) {
    potrace_param_t* param = potrace_param_default();
    param->alphamax = para.m_dSmoothPara / 100.0 * 1.3334;
    param->opttolerance = para.m_dCurveOptimizationPara / 100.0;
    param->turdsize = para.m_iMinimunPixelThread;
    return param;
}

double FindContoursSeconds(const cv::Mat& dark, int64_t runs) {
    const auto start = Clock::now();
    for (int64_t k = 0; k < runs; ++k) {
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(dark, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
        benchmark::DoNotOptimize(contours.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void TraceImage(benchmark::State& state) {
    const cv::Mat& picture = Picture(static_cast<int>(state.range(0)));
    const PictureRecognitionParameters para = trace_test::AccuracyParameters();
    CImageTrace tracer;
    // potrace's own bitmap of the picture, framed and thresholded as the tracer does it.
    TraceBitmap bitmap;
    BuildTraceBitmap(PaddedBinary(picture, para.m_thread_value), 0, bitmap);
    potrace_param_t* param = Parameters(para);
    int64_t runs = 0;
    double traced = 0.0;
    double bare = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        tracer.TraceImage(&para, &picture);
        benchmark::DoNotOptimize(tracer.m_vecPolylines.data());
        const auto between = Clock::now();
        // The bare side frees its result in its time, as the tracer frees its previous outlines.
        potrace_state_t* result = potrace_trace(param, &bitmap.m_bitmap);
        benchmark::DoNotOptimize(result);
        potrace_state_free(result);
        const auto end = Clock::now();
        const double own = std::chrono::duration<double>(between - start).count();
        traced += own;
        bare += std::chrono::duration<double>(end - between).count();
        state.SetIterationTime(own);
        ++runs;
    }
    potrace_param_free(param);
    state.counters["outlines"] = static_cast<double>(tracer.m_vecPolylines.size());
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    cv::Mat dark;
    cv::threshold(grey, dark, para.m_thread_value, 255, cv::THRESH_BINARY_INV);
    const double contours = FindContoursSeconds(dark, runs);
    state.counters["vs_potrace"] = traced / bare;
    state.counters["vs_findContours"] = traced / contours;
}
BENCHMARK(TraceImage)->Arg(0)->Arg(1)->ArgName("sheet")->UseManualTime()->Unit(benchmark::kMillisecond);

void BarePotrace(benchmark::State& state) {
    const cv::Mat& picture = Picture(static_cast<int>(state.range(0)));
    const PictureRecognitionParameters para = trace_test::AccuracyParameters();
    TraceBitmap bitmap;
    BuildTraceBitmap(PaddedBinary(picture, para.m_thread_value), 0, bitmap);
    potrace_param_t* param = Parameters(para);
    for (auto _ : state) {
        potrace_state_t* result = potrace_trace(param, &bitmap.m_bitmap);
        benchmark::DoNotOptimize(result);
        potrace_state_free(result);
    }
    potrace_param_free(param);
}
BENCHMARK(BarePotrace)->Arg(0)->Arg(1)->ArgName("sheet")->Unit(benchmark::kMillisecond);

void FindContours(benchmark::State& state) {
    const cv::Mat& picture = Picture(static_cast<int>(state.range(0)));
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    cv::Mat dark;
    cv::threshold(grey, dark, 128, 255, cv::THRESH_BINARY_INV);
    for (auto _ : state) {
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(dark, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
        benchmark::DoNotOptimize(contours.data());
    }
}
BENCHMARK(FindContours)->Arg(0)->Arg(1)->ArgName("sheet")->Unit(benchmark::kMillisecond);

}  // namespace
