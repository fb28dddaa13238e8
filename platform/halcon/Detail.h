#pragma once
// Helpers shared by the operator sources: argument checks and conversions between regions and masks.
#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "platform/halcon/HException.h"
#include "platform/halcon/HObject.h"

namespace ruviri::halcon::detail {

// The images of the object; an object of another kind throws, an empty object gives none.
const std::vector<HImage>& RequireImages(const HObject& object, const char* procName);
const std::vector<HRegion>& RequireRegions(const HObject& object, const char* procName);
const std::vector<HXld>& RequireXlds(const HObject& object, const char* procName);

// A single number / text argument.
double RequireReal(const HTuple& value, const char* procName, const char* what);
Hlong RequireInteger(const HTuple& value, const char* procName, const char* what);
std::string RequireText(const HTuple& value, const char* procName, const char* what);

// The pixels of a mask (nonzero) as a region, the mask's pixel (0, 0) at origin (row, column).
HRegion RegionFromMask(const cv::Mat& mask, cv::Point origin = {0, 0});
// A CV_8UC1 mask of the region's bounding box grown by pad on every side, 255 inside; origin gets
// the (column, row) of the mask's pixel (0, 0).
cv::Mat MaskFromRegion(const HRegion& region, int pad, cv::Point* origin);
// Thins the strokes of a CV_8UC1 mask (0 or 255) to one pixel by Guo and Hall's method, as OpenCV's
// ximgproc thinning with THINNING_GUOHALL does; pixels on the mask's border stay as they are.
void ThinGuoHall(cv::Mat& mask);
// The region clipped to the rectangle of rows 0..height-1 and columns 0..width-1.
HRegion ClipRegion(const HRegion& region, int width, int height);
// A region of the whole rectangle.
HRegion FullRegion(int width, int height);
// Sorts runs and merges those that overlap or touch within a row.
HRegion NormalizedRegion(std::vector<HRun> runs);
// For runs sorted by row, then column, the earliest run of each run's part: runs of neighbouring rows
// belong together where their column spans overlap (4-connectivity) or, with diagonal, also where
// they touch at a corner (8-connectivity).
std::vector<std::size_t> RunPartRoots(const std::vector<HRun>& runs, bool diagonal);
// The 8-connected parts of a region, ordered by their first pixel.
std::vector<HRegion> ConnectedParts(const HRegion& region);

// Joins open contours end to end, the nearest pair of ends (gap at most maxGap) that the test accepts
// first, until no pair is accepted; closed contours and contours without points pass through; the
// result is ordered by first point. The test gets both contours, which of their ends meet (true: the
// last point, false: the first) and the gap.
using JoinTest = std::function<bool(const HXld&, bool, const HXld&, bool, double)>;
std::vector<HXld> JoinContourEnds(const std::vector<HXld>& contours, double maxGap, const JoinTest& accept);
// Contours ordered by their first point, row-major (contours without points last).
void SortXldsByFirstPoint(std::vector<HXld>& xlds);
// The length of the contour's polygon.
double ContourLength(const HXld& xld);
// Twice the signed shoelace area of the points closed by their ends (positive for a turn from the
// column axis to the row axis).
double ShoelaceTwiceOf(const std::vector<cv::Point2d>& points);
// The circle minimising the weighted squared geometric distances (an algebraic fit refined by
// Gauss–Newton); false for fewer than three points, weights that sum to 0 or points on a line.
bool FitCircleWeighted(const std::vector<cv::Point2d>& points, const std::vector<double>& weights,
                       cv::Point2d* centre, double* radius);
// The same fit with every weight 1, without a weight list.
bool FitCircleUnweighted(const std::vector<cv::Point2d>& points, cv::Point2d* centre, double* radius);

// The image channel that single-channel operators read (the first).
inline const cv::Mat& FirstChannel(const HImage& image) {
    return image.channels.front();
}

}  // namespace ruviri::halcon::detail
