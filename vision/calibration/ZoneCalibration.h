#pragma once
// The zone calibration of the large-format vision dialog, kept apart from its window: the two
// point orderings, the quadrilateral test, the zone lookup and the mapping of a picture point
// (pixels of the 6000 x 4000 picture, y upward) to machine millimetres, the computation of the
// zones from the found marks, and the rectangle of the perspective-corrected preview.
#include <array>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"
#include "vision/calibration/CameraCalidGrid.h"

// The height of the top camera's still, for the vertical flip of the global perspective matrix.
constexpr double kTopCameraPictureHeight = 4000.0;

// Orderings for a standard sort: by ascending x, respectively ascending y.
bool ComparePointX(const CPoint3D& a, const CPoint3D& b);
bool ComparePointY(const CPoint3D& a, const CPoint3D& b);
bool ComparePointX(const CPoint3D* a, const CPoint3D* b);
bool ComparePointY(const CPoint3D* a, const CPoint3D* b);

// True when (x, y) lies strictly inside the quadrilateral c0..c3 (either winding); the edge
// values then stay 0. Otherwise each ei is minus the cross value of edge ci -> ci+1, truncated:
// for corners given leftdown, leftup, rightup, rightdown a negative value means the point lies
// beyond that edge. A point on an edge is outside.
bool IsPointInQuad(int x, int y, const cv::Point2f& c0, const cv::Point2f& c1, const cv::Point2f& c2,
                   const cv::Point2f& c3, int& e0, int& e1, int& e2, int& e3);

// The zone (i column, j row) that holds the picture point: a first guess from the grid's start
// and size, then a walk to neighbouring zones by the edge values, at most one step per zone. A
// point outside the grid ends in the nearest border zone. False only when the grid holds no zone
// (i and j are then 0).
bool FindZoneCell(const CCameraCalidGrid& grid, double x, double y, int& i, int& j);

// The machine point of a picture point through the homography of its zone. False, with the
// point (0, 0, 0), when the grid has no zone, the zone has no homography or |w| is below 1e-20:
// such a point must not be used to place a cut.
bool PixelToMachine(const CCameraCalidGrid& grid, CPoint3D& point, double x, double y);

enum class ZoneCalibrationResult {
    Success,
    CountMismatch,  // "failed,number is not matching" and "find %d, input %d"
    TooFewPoints,   // "failed": three points or fewer
    ShapeMismatch,  // "failed": nx or ny below 2, nx x ny not the point count, or marks degenerate
    FoldedZone,     // "failed," and the text naming the zone whose mapping folds (a bow tie)
};

// The language text of a zone whose mapping folds: its column and row, counted from 1.
constexpr int kZoneFoldsText = 9910;

// The zone computation: found points F (picture, y upward) and input points I (machine
// millimetres, column by column) on a grid of nx columns of ny marks. On success the grid and the
// global matrix (picture (x, 4000 - y) to machine (X, 4000 - Y)) are replaced and both lists
// freed and emptied; on failure nothing changes. A grid with a zone whose marks are degenerate
// (three on a line, or no usable homography) is refused, and so is one with a zone whose mapping
// folds: its picture or machine quadrilateral is a bow tie, or its homography's Jacobian changes
// sign inside it (the marks paired out of turn). `message` is what the dialog shows;
// `detail` the second line of a count mismatch, else empty.
ZoneCalibrationResult ComputeZoneCalibration(std::vector<CPoint3D*>& found, std::vector<CDot*>& input, int nx,
                                             int ny, CCameraCalidGrid& grid,
                                             std::array<double, 9>& perspective, std::string& message,
                                             std::string& detail);

// The rounding of a table extent to a whole hundred: trunc((v + 50) / 100) x 100.
int RoundTableExtent(double value);
// The table area of the warped picture (x 0, y = rows - Y, width X, height Y with the rounded
// extents), cut to the picture; empty when nothing is left.
cv::Rect AdjustPreviewRect(double tableX, double tableY, const cv::Size& picture);
// The perspective-corrected preview: a copy of the picture warped with the matrix (same size and
// type, linear, border 0) and cut to the table area. An empty picture gives an empty one.
cv::Mat AdjustPreviewImage(const cv::Mat& picture, const std::array<double, 9>& perspective, double tableX,
                           double tableY);
