#pragma once
// The arithmetic of the projector calibration: the grid of crosses that the machine cuts over a
// chosen area of the table, and the fit of the homography from where the crosses were cut (table
// millimetres) to where the operator had to draw them (projector pixels). No windows and no
// document: the projector dialog turns the layout into curves and collects the points.
#include <array>
#include <vector>

namespace projector {

// The side of a cross and the smallest spacing between crosses, in the area's unit.
inline constexpr double kCrossSize = 50.0;
inline constexpr double kSmallestSpacing = 50.0;

struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

// One cross: the lower-left corner of its box (side kCrossSize).
struct CrossPlace {
    double x = 0.0;
    double y = 0.0;
};

struct PatternLayout {
    int columns = 0;
    int rows = 0;
    double pitchX = 0.0;
    double pitchY = 0.0;
    // Column by column; even columns run upwards, odd ones downwards, so that a line through
    // consecutive crosses never jumps back across the area.
    std::vector<CrossPlace> crosses;
};

// Lays out the crosses over the area (width, height) whose lower-left corner is (left, bottom).
// The spacing is raised to kSmallestSpacing first (written back). False, with nothing laid out,
// when the area holds fewer than two crosses in a direction.
bool LayOutPattern(double width, double height, double left, double bottom, double& spacing,
                   PatternLayout& layout);

// The two strokes of a cross: the vertical one, then the horizontal one, each (x0, y0, x1, y1).
std::array<std::array<double, 4>, 2> CrossStrokes(const CrossPlace& place);

// Least-squares homography over all point pairs (no robust method), row-major, that maps each
// source point onto its destination. False, with `homography` unchanged, when there are fewer
// than four pairs, the counts differ, a point is not finite or the points are degenerate.
bool FitHomography(const std::vector<PlanePoint>& source, const std::vector<PlanePoint>& destination,
                   std::array<double, 9>& homography);

// Whether all nine values are finite numbers and the matrix is not all zero.
bool IsUsableHomography(const double matrix[9]);

}  // namespace projector
