// The mark recognition's operator sequence on one camera frame, beside a bare OpenCV version doing the
// same work: milliseconds per frame for each (run by hand, never by CI).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Halcon.h"
#include "vision/halcon/MatConversion.h"

namespace {

using namespace ruviri::halcon;

// Compared with grey values after the stretch to 0..255, not with the frame's raw values.
constexpr int kThreshold = 100;
constexpr double kRadius = 30;
// Used as a two-sided tolerance: a value passes from kRatio times the nominal up to the nominal
// divided by kRatio. For radius 30 the area window is about 1837 to 4348 pixels, and the
// anisometry window 0.65 to about 1.54.
constexpr double kRatio = 0.65;

// 1280 × 1024 colour frame: a light, slightly noisy ground, one dark disc of radius 30 and 20 other dark
// blobs (bars, small and large discs, ellipses) that the selection must reject.
cv::Mat Frame() {
    cv::Mat frame(1024, 1280, CV_8UC3);
    cv::randu(frame, cv::Scalar::all(180), cv::Scalar::all(230));
    cv::circle(frame, {640, 500}, 30, cv::Scalar::all(20), cv::FILLED);
    // The fixed seed gives both benchmarks the same blobs; the ground noise comes from OpenCV's
    // own generator.
    std::mt19937 generator(5);
    std::uniform_int_distribution<int> x(60, 1220), y(60, 960), kind(0, 3);
    for (int i = 0; i < 20; ++i) {
        cv::Point centre(x(generator), y(generator));
        // The largest blob reaches 55 from its centre and the mark 30, so a distance of 120 keeps
        // them from merging into one component. Nearer blobs move right by 460, for example from x
        // 640 to 1100.
        if (std::hypot(centre.x - 640, centre.y - 500) < 120)
            centre.x = (centre.x + 400) % 1160 + 60;
        switch (kind(generator)) {
            case 0:
                cv::rectangle(frame, cv::Rect(centre.x - 40, centre.y - 5, 80, 10), cv::Scalar::all(30),
                              cv::FILLED);
                break;
            case 1:
                cv::circle(frame, centre, 8, cv::Scalar::all(30), cv::FILLED);
                break;
            case 2:
                cv::circle(frame, centre, 55, cv::Scalar::all(30), cv::FILLED);
                break;
            default:
                // About 2545 pixels, inside the area window, so only the anisometry of 45 / 18 =
                // 2.5 rejects it; the other kinds fail on area.
                cv::ellipse(frame, centre, {45, 18}, 30, 0, 360, cv::Scalar::all(30), cv::FILLED);
                break;
        }
    }
    return frame;
}

void OperatorSequence(benchmark::State& state) {
    const cv::Mat frame = Frame();
    const double area = 3.14 * kRadius * kRadius;
    for (auto _ : state) {
        HObject image, scaled, region, parts, selected;
        HTuple row, column, radius;
        // Converted inside the loop, so each frame's time includes the conversion.
        image = MatToHObject(frame);
        ScaleImageMax(image, &scaled);
        FastThreshold(scaled, &region, 0, kThreshold, 3);
        Connection(region, &parts);
        SelectShape(parts, &selected, HTuple{"area", "anisometry"}, "and", HTuple{kRatio * area, kRatio},
                    HTuple{area / kRatio, 1 / kRatio});
        SmallestCircle(selected, &row, &column, &radius);
        if (radius.Length() != 1)
            state.SkipWithError("mark not found");
        benchmark::DoNotOptimize(radius);
    }
}
BENCHMARK(OperatorSequence)->Unit(benchmark::kMillisecond);

void BareOpenCv(benchmark::State& state) {
    const cv::Mat frame = Frame();
    const double area = 3.14 * kRadius * kRadius;
    for (auto _ : state) {
        cv::Mat red, scaled, dark, labels, stats, centroids;
        // OpenCV stores colour as blue, green, red, so index 2 is red.
        cv::extractChannel(frame, red, 2);
        double low = 0, high = 0;
        cv::minMaxLoc(red, &low, &high);
        // Maps the darkest value to 0 and the brightest to 255. With 20 and 229 the factor is
        // about 1.22, so blobs at 30 become 12 and ground at 180 becomes 195, on either side of
        // the threshold.
        cv::convertScaleAbs(red, scaled, 255 / (high - low), -low * 255 / (high - low));
        cv::threshold(scaled, dark, kThreshold, 255, cv::THRESH_BINARY_INV);
        const int count = cv::connectedComponentsWithStats(dark, labels, stats, centroids, 8, CV_32S);
        int chosen = -1, found = 0;
        // Label 0 is the background.
        for (int label = 1; label < count; ++label) {
            const int pixels = stats.at<int>(label, cv::CC_STAT_AREA);
            // The cheap area test comes first, so moments are computed only for the few components
            // that pass it.
            if (pixels < kRatio * area || pixels > area / kRatio)
                continue;
            const cv::Rect box(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                               stats.at<int>(label, cv::CC_STAT_WIDTH),
                               stats.at<int>(label, cv::CC_STAT_HEIGHT));
            // Other components can reach into the box, so the mask keeps this label's pixels
            // alone.
            const cv::Mat mask = labels(box) == label;
            const cv::Moments m = cv::moments(mask, true);
            // half + spread and half - spread are the eigenvalues of the second-moment matrix; the
            // root of their quotient is the axis ratio, 1 for a disc.
            const double half = (m.mu20 + m.mu02) / 2;
            const double spread = std::sqrt((m.mu20 - m.mu02) * (m.mu20 - m.mu02) / 4 + m.mu11 * m.mu11);
            const double anisometry = std::sqrt((half + spread) / (half - spread));
            if (anisometry < kRatio || anisometry > 1 / kRatio)
                continue;
            chosen = label;
            ++found;
        }
        if (found != 1)
            state.SkipWithError("mark not found");
        const cv::Rect box(stats.at<int>(chosen, cv::CC_STAT_LEFT), stats.at<int>(chosen, cv::CC_STAT_TOP),
                           stats.at<int>(chosen, cv::CC_STAT_WIDTH),
                           stats.at<int>(chosen, cv::CC_STAT_HEIGHT));
        std::vector<cv::Point> points;
        // The points are relative to the box, which shifts the centre but leaves the radius
        // unchanged.
        cv::findNonZero(labels(box) == chosen, points);
        cv::Point2f centre;
        float radius = 0;
        cv::minEnclosingCircle(points, centre, radius);
        benchmark::DoNotOptimize(radius);
    }
}
BENCHMARK(BareOpenCv)->Unit(benchmark::kMillisecond);

}  // namespace

