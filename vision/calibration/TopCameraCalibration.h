#pragma once
// The computations behind the top-camera picture dialog and its calibration panel, kept apart
// from the windows: the test grid of the calibration panel, the grid calibration that turns the
// found marks into the zone grid and the whole-image homography, the picture correction with the
// homography and the eight corner offsets, and the small rules of the dialog's frames and files.
#include <array>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"
#include "vision/calibration/CameraCalidGrid.h"

// The picture height constants of the two top cameras, used for the vertical flip of the
// whole-image homography.
constexpr double kTopCameraFlipActiveX = 6000.0;
constexpr double kTopCameraFlipUsb = 1920.0;

// The eight corner offsets in pixels, in the order the machine parameters hold them.
struct TopCameraCornerOffsets {
    int m_iLeftTop_y = 0;
    int m_iLeftTop_x = 0;
    int m_iRightTop_y = 0;
    int m_iRightTop_x = 0;
    int m_iLeftBottom_x = 0;
    int m_iLeftBottom_y = 0;
    int m_iRightBottom_y = 0;
    int m_iRightBottom_x = 0;
};

// The eight corner offsets copied between records that keep them under the same names: the
// machine parameters, the corner offsets dialog and the offsets above.
template <class To, class From>
void CopyCornerOffsets(To& to, const From& from) {
    to.m_iLeftTop_y = from.m_iLeftTop_y;
    to.m_iLeftTop_x = from.m_iLeftTop_x;
    to.m_iRightTop_y = from.m_iRightTop_y;
    to.m_iRightTop_x = from.m_iRightTop_x;
    to.m_iLeftBottom_x = from.m_iLeftBottom_x;
    to.m_iLeftBottom_y = from.m_iLeftBottom_y;
    to.m_iRightBottom_y = from.m_iRightBottom_y;
    to.m_iRightBottom_x = from.m_iRightBottom_x;
}

// The test grid of the calibration panel: lines to cut and the ideal grid points (millimetres).
struct CalibrationGridLine {
    cv::Point2d from, to;
};
struct CalibrationGridPlan {
    int columns = 0;  // C = trunc(W / s) + 1
    int rows = 0;     // R = trunc(H / s) + 1
    std::vector<CalibrationGridLine> vertical, horizontal;
    std::vector<cv::Point2d> dots;  // column by column, increasing y inside a column
};
// False when the grid would have one column or one row (or the spacing is not positive, which
// would make no grid at all); the plan is then left empty.
bool PlanCalibrationGrid(double spacing, double sizeX, double offsetX, double sizeY, double offsetY,
                         CalibrationGridPlan& plan);

// The head the cutter selection allows on a machine type: type 0 head 0 only, type 1 heads 0
// and 1, any other type heads 0 to 2; a head not allowed falls back to 0.
int AllowedCalibrationHead(int machineType, int head);

enum class GridCalibrationResult {
    Success,
    CountMismatch,  // found points and grid points differ in number; both lists kept
    TooFewPoints,   // three points or fewer; both lists kept
    ShapeMismatch,  // columns x rows is not the number of points; both lists kept
};

// The grid calibration: orders the found points (x, then y inside each column run), builds the
// zone grid (each zone's matrix maps its four pixel corners onto its four millimetre corners)
// and the whole-image homography between the points flipped by the constant (x, flip - y) on
// both sides. On success both lists are freed and emptied; on failure nothing changes. The
// message is what the dialog shows ("success!", "failed", or the mismatch text).
GridCalibrationResult RunGridCalibration(std::vector<CPoint3D*>& found, std::vector<CDot*>& gridDots,
                                         int columns, int rows, double flip, CCameraCalidGrid& grid,
                                         std::array<double, 9>& homography, std::string& message);

// The correction of a picture: warped with the homography (size and type kept, linear, zero
// border), the bottom-left width x height part cut out (clipped to the picture) and stretched by
// the corner offsets. An empty picture, or a crop that leaves nothing, gives an empty picture.
cv::Mat CorrectTopCameraImage(const cv::Mat& image, const std::array<double, 9>& homography, double cropWidth,
                              double cropHeight, const TopCameraCornerOffsets& offsets);
// The target corners of the corner stretch for a picture of w x h, in the order (0, 0),
// (w - 1, 0), (w - 1, h - 1), (0, h - 1) of the source corners.
std::array<cv::Point2f, 4> CornerStretchTargets(int width, int height, const TopCameraCornerOffsets& offsets);
// The 3 x 3 perspective matrix of the corner stretch.
cv::Mat CornerStretchMatrix(int width, int height, const TopCameraCornerOffsets& offsets);

// A USB frame turned by the rotation combo's index: 1 a quarter turn clockwise, 2 a half turn,
// 3 a quarter turn counter-clockwise, anything else unchanged.
cv::Mat RotateUsbFrame(const cv::Mat& frame, int rotationIndex);
// True for an empty frame or one whose bytes are all zero.
bool IsAllZeroFrame(const cv::Mat& frame);
// The general image rotation routine: the picture turned by the angle (degrees, modulo 360,
// counter-clockwise unless `clockwise`) about its centre into a picture that holds it whole.
cv::Mat RotateImageByAngle(const cv::Mat& image, double angleDeg, bool clockwise);
// A frame drawn into a control of the given size: scaled keeping its aspect ratio and centred
// on black.
cv::Mat FitFrameIntoSize(const cv::Mat& frame, int width, int height);

// The save name of a picture: ".jpg" appended unless the name ends in "jpg" in any case.
std::string WithJpgExtension(const std::string& name);
