#include "serial/core/ProjectorCalibration.h"

#include <cmath>
#include <utility>
#include <opencv2/calib3d.hpp>

#include "machine/measure/PointMeasure.h"

namespace projector {

bool LayOutPattern(double width, double height, double left, double bottom, double& spacing,
                   PatternLayout& layout) {
    if (!(spacing >= kSmallestSpacing))
        spacing = kSmallestSpacing;
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(spacing))
        return false;
    // Counted in doubles first: a huge area must not overflow the int counts.
    const double columns = std::floor(width / spacing) + 1.0;
    const double rows = std::floor(height / spacing) + 1.0;
    // A layout beyond a few thousand crosses is a typing error, not a table.
    constexpr double kMostCrossesPerSide = 1000.0;
    if (!(columns >= 2.0) || !(rows >= 2.0) || columns > kMostCrossesPerSide || rows > kMostCrossesPerSide)
        return false;
    layout = PatternLayout{};
    layout.columns = static_cast<int>(columns);
    layout.rows = static_cast<int>(rows);
    layout.pitchX = (width - kCrossSize) / (layout.columns - 1);
    layout.pitchY = (height - kCrossSize) / (layout.rows - 1);
    for (int i = 0; i < layout.columns; ++i) {
        for (int j = 0; j < layout.rows; ++j) {
            const int row = i % 2 == 0 ? j : layout.rows - 1 - j;
            layout.crosses.push_back({left + i * layout.pitchX, bottom + row * layout.pitchY});
        }
    }
    return true;
}

std::array<std::array<double, 4>, 2> CrossStrokes(const CrossPlace& place) {
    const double half = kCrossSize / 2.0;
    return {{{place.x + half, place.y, place.x + half, place.y + kCrossSize},
             {place.x, place.y + half, place.x + kCrossSize, place.y + half}}};
}

bool IsUsableHomography(const double matrix[9]) {
    bool anyNonZero = false;
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(matrix[i]))
            return false;
        anyNonZero = anyNonZero || matrix[i] != 0.0;
    }
    return anyNonZero;
}

bool FitHomography(const std::vector<PlanePoint>& source, const std::vector<PlanePoint>& destination,
                   std::array<double, 9>& homography) {
    if (source.size() != destination.size() || source.size() < 4)
        return false;
    std::vector<cv::Point2f> from;
    std::vector<cv::Point2f> to;
    std::vector<std::pair<double, double>> sourcePairs;
    std::vector<std::pair<double, double>> destinationPairs;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (!std::isfinite(source[i].x) || !std::isfinite(source[i].y) || !std::isfinite(destination[i].x) ||
            !std::isfinite(destination[i].y))
            return false;
        from.emplace_back(static_cast<float>(source[i].x), static_cast<float>(source[i].y));
        to.emplace_back(static_cast<float>(destination[i].x), static_cast<float>(destination[i].y));
        sourcePairs.emplace_back(source[i].x, source[i].y);
        destinationPairs.emplace_back(destination[i].x, destination[i].y);
    }
    // Crosses moved onto one line leave the map open: a least-squares fit would still give a finite
    // matrix that folds the projection onto that line.
    if (IsHomographyUndetermined(sourcePairs, destinationPairs))
        return false;
    cv::Mat fitted;
    try {
        // Method 0: every point counts (no outliers are expected of hand-placed crosses); the
        // threshold, iterations and confidence only matter to the robust methods.
        fitted = cv::findHomography(from, to, 0, 3.0, cv::noArray(), 2000, 0.995);
    } catch (const cv::Exception&) {
        return false;
    }
    if (fitted.empty() || fitted.rows != 3 || fitted.cols != 3)
        return false;
    std::array<double, 9> values{};
    for (int i = 0; i < 9; ++i)
        values[i] = fitted.at<double>(i / 3, i % 3);
    if (!IsUsableHomography(values.data()))
        return false;
    homography = values;
    return true;
}

}  // namespace projector
