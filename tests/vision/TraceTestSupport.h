#pragma once
// Synthetic pictures and outline measures for the tracer's tests and benchmark: dark shapes on
// white, drawn anti-aliased in 8-bit BGR, and the symmetric Hausdorff distance between a traced
// outline and the true one. Outline coordinates are picture pixels with y up and pixel corners on
// whole numbers: OpenCV's pixel centre (c, r) is (c + 0.5, height - r - 0.5).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "machine/parameters/PictureRecognitionParameters.h"

namespace trace_test {

struct Pt {
    double x;
    double y;
};
using Outline = std::vector<Pt>;  // closed: the last point connects to the first
using Shape = std::vector<std::pair<double, double>>;

inline cv::Mat White(int w, int h) {
    return cv::Mat(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
}

// Renders dark outlines, then light ones over them, anti-aliased by supersampling: each shape is
// filled sharply on a grid 'factor' times finer and the grid is averaged down, so every pixel's
// grey value is its covered area.
inline cv::Mat Render(int w, int h, const std::vector<std::vector<std::pair<double, double>>>& dark,
                      const std::vector<std::vector<std::pair<double, double>>>& light, int factor = 4) {
    constexpr int kShift = 4;
    cv::Mat fine(h * factor, w * factor, CV_8UC1, cv::Scalar(255));
    auto fill = [&](const std::vector<std::pair<double, double>>& outline, int value) {
        std::vector<cv::Point> points;
        for (const auto& [x, y] : outline) {
            // Fine pixel centre (c, r) lies at corner coordinates ((c + 0.5) / factor, ...).
            points.emplace_back(static_cast<int>(std::lround((x * factor - 0.5) * (1 << kShift))),
                                static_cast<int>(std::lround(((h - y) * factor - 0.5) * (1 << kShift))));
        }
        cv::fillPoly(fine, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(value), cv::LINE_8,
                     kShift);
    };
    for (const auto& o : dark) {
        fill(o, 0);
    }
    for (const auto& o : light) {
        fill(o, 255);
    }
    cv::Mat grey;
    cv::resize(fine, grey, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    cv::Mat bgr;
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

// A circle as a fine polygon, for drawing and for sampling.
inline Outline CircleOutline(double cx, double cy, double r, int n = 2048) {
    Outline out;
    for (int k = 0; k < n; ++k) {
        const double t = 2.0 * std::numbers::pi * k / n;
        out.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return out;
}

inline Outline RotatedRectangle(double cx, double cy, double w, double h, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    Outline out;
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{
             {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}}) {
        out.push_back({cx + u * std::cos(a) - v * std::sin(a), cy + u * std::sin(a) + v * std::cos(a)});
    }
    return out;
}

inline Outline Star(double cx, double cy, double outer, double inner) {
    Outline out;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 == 0 ? outer : inner;
        const double t = std::numbers::pi / 2 + k * std::numbers::pi / 5;
        out.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return out;
}

// The outline's points every 'step' along its edges.
inline std::vector<Pt> Sample(const Outline& outline, double step) {
    std::vector<Pt> out;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Pt& a = outline[i];
        const Pt& b = outline[(i + 1) % outline.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / n;
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

inline double SegmentDistance(const Pt& p, const Pt& a, const Pt& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline double DistanceToOutline(const Pt& p, const Outline& outline) {
    double best = 1e300;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        best = std::min(best, SegmentDistance(p, outline[i], outline[(i + 1) % outline.size()]));
    }
    return best;
}

// Symmetric Hausdorff distance: the traced outline's vertices against the true outline, and the
// true outline sampled every 0.1 pixel against the traced one.
inline double Hausdorff(const Outline& traced, const Outline& truth) {
    double worst = 0.0;
    for (const Pt& p : traced) {
        worst = std::max(worst, DistanceToOutline(p, truth));
    }
    for (const Pt& p : Sample(truth, 0.1)) {
        worst = std::max(worst, DistanceToOutline(p, traced));
    }
    return worst;
}

inline Outline FromPolyline(const CPolyline& polyline) {
    Outline out;
    for (INT_PTR i = 0; i < polyline.m_pts.GetSize(); ++i) {
        out.push_back({polyline.m_pts[i]->m_dX, polyline.m_pts[i]->m_dY});
    }
    return out;
}

inline double SignedArea(const Outline& outline) {
    double a = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Pt& p = outline[i];
        const Pt& q = outline[(i + 1) % outline.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

inline Pt Centroid(const Outline& outline) {
    Pt c{0, 0};
    for (const Pt& p : outline) {
        c.x += p.x;
        c.y += p.y;
    }
    return {c.x / static_cast<double>(outline.size()), c.y / static_cast<double>(outline.size())};
}

// The outlines of the dark shapes by OpenCV's contour finder on the same thresholded picture,
// through the centres of the boundary pixels.
inline std::vector<Outline> ContoursOf(const cv::Mat& bgr, int threshold) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::Mat dark;
    cv::threshold(grey, dark, threshold, 255, cv::THRESH_BINARY_INV);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(dark, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    std::vector<Outline> out;
    for (const auto& contour : contours) {
        Outline o;
        for (const cv::Point& p : contour) {
            o.push_back({p.x + 0.5, bgr.rows - p.y - 0.5});
        }
        out.push_back(o);
    }
    return out;
}

// Discs that keep 6 pixels from each other and from the border.
struct Disc {
    double cx;
    double cy;
    double r;
};
inline std::vector<Disc> RandomDiscs(int w, int h, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> radius(10.0, 45.0);
    std::vector<Disc> discs;
    int attempts = 0;
    while (static_cast<int>(discs.size()) < count && attempts++ < 100000) {
        const double r = radius(random);
        std::uniform_real_distribution<double> x(r + 6, w - r - 6);
        std::uniform_real_distribution<double> y(r + 6, h - r - 6);
        const Disc d{x(random), y(random), r};
        bool apart = true;
        for (const Disc& o : discs) {
            apart = apart && std::hypot(o.cx - d.cx, o.cy - d.cy) > o.r + d.r + 6;
        }
        if (apart) {
            discs.push_back(d);
        }
    }
    return discs;
}

inline Shape ShapeOf(const Outline& outline) {
    Shape out;
    for (const Pt& p : outline) {
        out.emplace_back(p.x, p.y);
    }
    return out;
}

inline cv::Mat DiscSheet(const std::vector<Disc>& discs, int w, int h) {
    std::vector<Shape> dark;
    for (const Disc& d : discs) {
        dark.push_back(ShapeOf(CircleOutline(d.cx, d.cy, d.r, 512)));
    }
    return Render(w, h, dark, {});
}

// The recognition values of the accuracy measurements.
inline PictureRecognitionParameters AccuracyParameters() {
    PictureRecognitionParameters para;
    para.m_thread_value = 128;
    para.m_iMinimunPixelThread = 2;
    para.m_dSmoothPara = 75;
    para.m_dCurveOptimizationPara = 20;
    para.m_dBezierSample = 50;
    return para;
}

}  // namespace trace_test
