#pragma once
// XLD operators: contours and polygons are sub-pixel point lists (row, column) with a closed flag; a
// closed contour repeats its first point as its last. Contours that an operator returns in a list are
// ordered by their first point in row-major order (top first, then left). Polygons are contours whose
// points are the polygon's corners; every operator here takes either.
#include "platform/halcon/HObject.h"

namespace ruviri::halcon {

// Mode "border" only: per 8-connected part of each region, its outer boundary along the pixel edges
// (corners at half-pixel coordinates, points only where the boundary turns), closed, starting at the
// top-left corner of the part's first pixel and running clockwise on the screen.
void GenContourRegionXld(const HObject& region, HObject* contours, const HTuple& mode);
// The branches of a skeleton region (as Skeleton gives it) as open contours through pixel centres. A
// pixel with one skeleton neighbour is an end, one with three or more a junction; a branch runs between
// ends and junctions, a junction ending every branch that meets it (the junction is the branch's last
// point; a branch starts at its end that comes first in row-major order). Junction pixels side by side
// are one crossing: no branch runs between them. A loop without ends and junctions is one closed contour.
// Mode "filter" only: branches of fewer than length points are dropped.
void GenContoursSkeletonXld(const HObject& skeleton, HObject* contours, const HTuple& length,
                            const HTuple& mode);
// Each point replaced by its projection on the regression line (total least squares) of the numPoints
// points centred on it; numPoints odd and at least 3. At the ends of an open contour the window shrinks
// to the points available on both sides (the end points stay); on a closed contour it wraps around.
void SmoothContoursXld(const HObject& contours, HObject* smoothed, const HTuple& numPoints);
// Type "ramer" only: Ramer–Douglas–Peucker with tolerance alpha (px), keeping both ends: a point is kept
// when it lies farther than alpha from the line through the ends of its interval, the farthest first.
// Then the clean-up of OpenCV's approxPolyDP, so that an open curve gives the same polygon as there: one
// pass over the kept inner points drops a point that lies between its kept neighbours and within
// alpha / √2 of their chord, when the chord is parallel to neither axis; the point after a dropped one is
// kept untested.
void GenPolygonsXld(const HObject& contours, HObject* polygons, const HTuple& type, const HTuple& alpha);
// The rows and columns of the points of one contour or polygon.
void GetPolygonXld(const HObject& polygon, HTuple* row, HTuple* column);
// Feature "area" only (the absolute shoelace area of the contour closed by its end points), operation
// "and": the contours whose area lies within [min, max], bounds included.
void SelectShapeXld(const HObject& contours, HObject* selected, const HTuple& features,
                    const HTuple& operation, const HTuple& min, const HTuple& max);
// Per contour, the absolute area and the centroid of the polygon closed by its end points (the mean of
// its points when the area is 0).
void AreaCenterXld(const HObject& contours, HTuple* area, HTuple* row, HTuple* column);
// Per contour, the smallest and largest row and column of its points.
void SmallestRectangle1Xld(const HObject& contours, HTuple* row1, HTuple* column1, HTuple* row2,
                           HTuple* column2);
// The crossings of the infinite line through (row1, column1) and (row2, column2) with each segment of the
// contours, in contour order. A crossing at a vertex shared by two segments is counted once; a segment
// lying on the line gives no crossing (the vertex where the contour arrives on the line is counted).
void IntersectionLineContourXld(const HObject& contours, const HTuple& row1, const HTuple& column1,
                                const HTuple& row2, const HTuple& column2, HTuple* row, HTuple* column);
// Mode "lines" only: each contour cut into straight pieces. The break points are found by Ramer–
// Douglas–Peucker with maxLineDist1 on the contour smoothed over smoothCont points (the window of
// SmoothContoursXld, made odd by adding one); each piece of the original points between two break points
// is split again by Ramer–Douglas–Peucker with maxLineDist2 on its original points. Neighbouring pieces
// share their break point.
void SegmentContoursXld(const HObject& contours, HObject* segments, const HTuple& mode,
                        const HTuple& smoothCont, const HTuple& maxLineDist1, const HTuple& maxLineDist2);
// Open contours joined end to end, the pair of nearest ends first, while that gap is at most maxDistAbs
// and at most maxDistRel times the length of the longer of the two contours. Mode "attr_keep" only: the
// points are kept as they are (a joined contour is one contour's points followed by the other's, the
// second reversed where needed). Closed contours are passed through.
void UnionAdjacentContoursXld(const HObject& contours, HObject* unionContours, const HTuple& maxDistAbs,
                              const HTuple& maxDistRel, const HTuple& mode);
// Per contour, a straight line fitted to its points. Algorithm "tukey" only: iteratively reweighted total
// least squares; in every iteration the robust deviation s = median(|distance|) / 0.6745 and the clip
// c = clippingFactor · s give each point the weight (1 − (d / c)²)² for |d| < c, else 0. maxNumPoints
// must be −1 (all points), clippingEndPoints 0 (no end clipping). Begin and end are the first and last
// contour points projected on the line; (nr, nc) is the unit normal, the direction from begin to end
// turned a quarter turn counter-clockwise on the screen, (nr, nc) = (−Δcolumn, Δrow) / length, and dist
// = nr · row + nc · column for every point of the line. Fewer than two points, or all weights 0, throw.
void FitLineContourXld(const HObject& contours, const HTuple& algorithm, const HTuple& maxNumPoints,
                       const HTuple& clippingEndPoints, const HTuple& iterations,
                       const HTuple& clippingFactor, HTuple* rowBegin, HTuple* columnBegin, HTuple* rowEnd,
                       HTuple* columnEnd, HTuple* nr, HTuple* nc, HTuple* dist);
// The Euclidean distances between the point pairs, element by element (tuples of one length).
void DistancePp(const HTuple& row1, const HTuple& column1, const HTuple& row2, const HTuple& column2,
                HTuple* distance);

// Ramer–Douglas–Peucker of GenPolygonsXld on a point list: the indices kept, both ends included.
std::vector<std::size_t> RamerIndices(const std::vector<cv::Point2d>& points, double tolerance);

}  // namespace ruviri::halcon
