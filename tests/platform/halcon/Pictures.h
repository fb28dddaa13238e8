#pragma once
// Small synthetic pictures drawn in the tests, and their conversion into operator images.
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/halcon/Halcon.h"

namespace ruviri::halcon::test {

// A one-channel operator image of a grey matrix.
inline HObject ImageOf(const cv::Mat& grey) {
    CV_Assert(grey.type() == CV_8UC1);
    const cv::Mat packed = grey.clone();
    HObject image;
    GenImage1(&image, "byte", packed.cols, packed.rows, packed.data);
    return image;
}

// Draws a disc: every pixel whose centre lies within radius of (row, column).
inline void DrawDisc(cv::Mat& picture, double row, double column, double radius, int value) {
    for (int r = 0; r < picture.rows; ++r)
        for (int c = 0; c < picture.cols; ++c)
            if ((r - row) * (r - row) + (c - column) * (c - column) <= radius * radius)
                picture.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(value);
}

// The region of the dark (< 128) pixels of a grey matrix.
inline HObject DarkRegion(const cv::Mat& grey) {
    HObject region;
    Threshold(ImageOf(grey), &region, 0, 127);
    return region;
}

// The pixels of a one-region object as (row, column) pairs, row-major.
inline std::vector<cv::Point> PixelsOf(const HObject& region) {
    std::vector<cv::Point> pixels;
    for (const HRegion& one : region.Regions())
        for (const HRun& run : one.runs)
            for (int c = run.columnBegin; c <= run.columnEnd; ++c)
                pixels.emplace_back(c, run.row);
    return pixels;
}

inline std::vector<cv::Point2d> PointsOf(const HObject& contour) {
    HTuple rows, columns;
    GetPolygonXld(contour, &rows, &columns);
    std::vector<cv::Point2d> points;
    for (Hlong i = 0; i < rows.Length(); ++i)
        points.emplace_back(columns[i].D(), rows[i].D());
    return points;
}

inline HObject ContourOf(const std::vector<cv::Point2d>& points, bool closed = false) {
    HXld xld;
    xld.points = points;
    xld.closed = closed;
    return HObject::FromXlds({xld});
}

}  // namespace ruviri::halcon::test
