// The image tracer's edge-contour extraction on one 800 x 600 picture of three bright shapes, beside a
// bare cv::Canny plus cv::findContours on the same picture. The extraction's counter "x_bare" is its
// time per picture divided by the bare version's (run by hand, never by CI).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "vision/recognition/ImageTrace.h"

namespace {

double g_bareSeconds = 0;  // mean time per picture of the bare version, measured first

// A disc, a turned rectangle and an ellipse, grey 220 on 20, anti-aliased.
cv::Mat Picture() {
    cv::Mat big(2400, 3200, CV_8UC1, cv::Scalar(20));
    cv::circle(big, {600, 640}, 400, cv::Scalar(220), cv::FILLED);
    const cv::RotatedRect turned({1720, 700}, {960, 640}, -25);
    cv::Point2f corners[4];
    turned.points(corners);
    std::vector<cv::Point> polygon(corners, corners + 4);
    cv::fillConvexPoly(big, polygon, cv::Scalar(220));
    cv::ellipse(big, {2360, 1760}, {600, 360}, 0, 0, 360, cv::Scalar(220), cv::FILLED);
    cv::Mat small;
    cv::resize(big, small, {800, 600}, 0, 0, cv::INTER_AREA);
    return small;
}

void BareCannyContours(benchmark::State& state) {
    const cv::Mat picture = Picture();
    double total = 0;
    long long count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cv::Mat edges;
        cv::Canny(picture, edges, 20, 40);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
        benchmark::DoNotOptimize(contours.size());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++count;
    }
    g_bareSeconds = total / double(std::max<long long>(1, count));
}
BENCHMARK(BareCannyContours)->Unit(benchmark::kMillisecond);

void ExtractLinesAndCircles(benchmark::State& state) {
    const cv::Mat picture = Picture();
    PictureRecognitionParameters para;
    para.m_dCrop_top = 600;
    para.m_dCrop_width = 800;
    para.m_dCrop_height = 600;
    para.m_thread_value = 60;
    para.m_dalpha = 1.0;
    para.m_dUnionAdjacentContoursXld_MaxDistAbs = 5;
    para.m_bContour_close = true;
    para.m_dSelectContoursXld_maximum_extent = 20;
    CImageTrace trace;
    double total = 0;
    long long count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        trace.ExtractLinesAndCircles(picture, &para, false);
        benchmark::DoNotOptimize(trace.m_vecPolylines.size());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++count;
    }
    if (trace.m_vecPolylines.size() != 3)
        state.SkipWithError("three outlines expected");
    if (g_bareSeconds > 0)
        state.counters["x_bare"] = total / double(std::max<long long>(1, count)) / g_bareSeconds;
}
BENCHMARK(ExtractLinesAndCircles)->Unit(benchmark::kMillisecond);

}  // namespace
