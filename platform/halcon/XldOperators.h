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
// Operation "and": the contours whose feature lies within [min, max], bounds included. Features:
// "area" (the absolute shoelace area of the contour closed by its end points) and "outer_radius" (the
// radius of the smallest circle enclosing its points, OpenCV's minEnclosingCircle).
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
// Each contour cut into straight pieces (mode "lines") or into straight pieces and circular arcs
// (mode "lines_circles"). The break points are found by Ramer–Douglas–Peucker with maxLineDist1 on the
// contour smoothed over smoothCont points (the window of SmoothContoursXld, made odd by adding one);
// each piece of the original points between two break points is split again by Ramer–Douglas–Peucker
// with maxLineDist2 on its original points. Neighbouring pieces share their break point. In mode
// "lines_circles" neighbouring straight pieces are then merged, greedily from the first, into one arc
// while the circle fitted to their points (FitCircleContourXld's geometric fit) keeps every point
// within maxLineDist2; a piece that merges with none stays a line.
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

// --- The edge-contour pipeline: unions, selections, closing and shape fits ---
// The unions join open contours end to end, the nearest pair of ends that passes the operator's tests
// first, until no pair passes (a joined contour is one contour's points followed by the other's, the
// second reversed where needed; the shared end point then appears twice). Closed contours pass through.
// The gap is the distance of the two meeting end points. Angles are in radians, counter-clockwise on
// the screen (from the column axis towards smaller rows).

// Gap at most maxDistAbs and at most maxDistRel times the longer contour's length; the regression lines
// of the two contours differ in angle by at most maxAngle; the joining end of the second lies within
// maxShift of the first's regression line (and the first's middle within maxShift + gap of the
// second's). Modes "attr_keep" and "attr_forget" (no attributes are kept either way).
void UnionCollinearContoursXld(const HObject& contours, HObject* unionContours, const HTuple& maxDistAbs,
                               const HTuple& maxDistRel, const HTuple& maxShift, const HTuple& maxAngle,
                               const HTuple& mode);
// Gap at most maxDist. The tangent at an end is the chord between the points at arc lengths
// fitClippingLength and fitClippingLength + fitLength (at least 1) from that end, the clipping shortened
// on contours too short for it. The two ends' tangents continue each other within maxTangAngle; the
// second end lies within maxDistPerp of the first end's tangent line and overlaps it along the tangent
// by at most maxOverlap. Modes "attr_forget" and "attr_keep" (no attributes are kept either way).
void UnionCotangentialContoursXld(const HObject& contours, HObject* unionContours,
                                  const HTuple& fitClippingLength, const HTuple& fitLength,
                                  const HTuple& maxTangAngle, const HTuple& maxDist,
                                  const HTuple& maxDistPerp, const HTuple& maxOverlap, const HTuple& mode);
// Gap at most maxDist and at most maxArcAngleDiff times the radius; the circles fitted to both contours
// differ in radius by at most maxRadiusDiff and in centre by at most maxCenterDist; the end tangents
// (over 3 px) continue each other within maxTangentAngle plus the angle the gap spans. With
// mergeSmallContours "true" a contour that gives no circle (too short or straight) joins when all its
// points lie within maxRadiusDiff of the other's circle; "false" never joins it. Iterations: the number of
// passes (1 .. 100). maxArcOverlap is checked to be a number and not used.
void UnionCocircularContoursXld(const HObject& contours, HObject* unionContours,
                                const HTuple& maxArcAngleDiff, const HTuple& maxArcOverlap,
                                const HTuple& maxTangentAngle, const HTuple& maxDist,
                                const HTuple& maxRadiusDiff, const HTuple& maxCenterDist,
                                const HTuple& mergeSmallContours, const HTuple& iterations);
// The contours whose feature lies within [min1, max1] (bounds included); min2 and max2 must be numbers
// and are not used. Features: "contour_length" (polygon length); "closed" (a closed contour, or one of
// more than two points whose end points lie at most max1 apart; min1 is not used); "open" (the others);
// "direction" (the angle of the contour's regression line, taken as either of its two opposite angles).
void SelectContoursXld(const HObject& contours, HObject* selected, const HTuple& feature, const HTuple& min1,
                       const HTuple& max1, const HTuple& min2, const HTuple& max2);
// Every open contour of more than two points closed: its first point appended (unless the end already
// lies on it) and the closed flag set. Shorter contours pass unchanged.
void CloseContoursXld(const HObject& contours, HObject* closedContours);
// Per contour, a circle. Algorithm "algebraic": the geometric least-squares fit of all points;
// "atukey": then iterations rounds of Tukey reweighting (weights (1 − (d / c)²)² for |d| < c, else 0,
// c = clippingFactor · median(|d|) / 0.6745, d the radial distance). maxNumPoints must be −1 and
// clippingEndPoints 0. A contour closed or with end points within maxClosureDist gives start 0, end
// 2 pi, "positive"; else start and end are the angles of its end points and the order the direction
// of its sweep. Fewer than three points, collinear points or all weights 0 throw.
void FitCircleContourXld(const HObject& contours, const HTuple& algorithm, const HTuple& maxNumPoints,
                         const HTuple& maxClosureDist, const HTuple& clippingEndPoints,
                         const HTuple& iterations, const HTuple& clippingFactor, HTuple* row, HTuple* column,
                         HTuple* radius, HTuple* startPhi, HTuple* endPhi, HTuple* pointOrder);
// Per contour, a rectangle: started from OpenCV's minAreaRect, then Gauss–Newton on centre, angle and
// half lengths, each point's distance taken to its nearest side. Algorithm "regression": one solve;
// "tukey": then iterations rounds reweighted as in FitCircleContourXld. maxNumPoints must be −1,
// clippingEndPoints 0; maxClosureDist is checked to be a number (every contour is taken as closed).
// length1 ≥ length2, phi the angle of side 1 in (−pi/2, pi/2]; the order tells the sense of the points.
// Fewer than four points or a degenerate rectangle throw.
void FitRectangle2ContourXld(const HObject& contours, const HTuple& algorithm, const HTuple& maxNumPoints,
                             const HTuple& maxClosureDist, const HTuple& clippingEndPoints,
                             const HTuple& iterations, const HTuple& clippingFactor, HTuple* row,
                             HTuple* column, HTuple* phi, HTuple* length1, HTuple* length2,
                             HTuple* pointOrder);
// Per contour, an ellipse. Algorithm "fitzgibbon" only: OpenCV's fitEllipseDirect of the points; then
// up to iterations rounds that leave out the points with Tukey weight 0 (radial distances, clip as in
// FitCircleContourXld) and fit again. radius1 ≥ radius2, phi the angle of radius1 in (−pi/2, pi/2];
// start and end are ellipse parameters (0 and 2 pi for a contour closed within maxClosureDist).
// vossTabSize is checked to be an integer and not used; maxNumPoints must be −1, clippingEndPoints 0.
// Fewer than five points or no ellipse throw.
void FitEllipseContourXld(const HObject& contours, const HTuple& algorithm, const HTuple& maxNumPoints,
                          const HTuple& maxClosureDist, const HTuple& clippingEndPoints,
                          const HTuple& vossTabSize, const HTuple& iterations, const HTuple& clippingFactor,
                          HTuple* row, HTuple* column, HTuple* phi, HTuple* radius1, HTuple* radius2,
                          HTuple* startPhi, HTuple* endPhi, HTuple* pointOrder);
// One contour per element of the tuples (all of one length): the arc from startPhi to endPhi about
// (row, column), points at angle t = (row − r sin t, column + r cos t), running up ("positive") or down
// ("negative") in angle, spaced at most resolution apart (at least 4 steps). A full turn is closed.
void GenCircleContourXld(HObject* contCircle, const HTuple& row, const HTuple& column, const HTuple& radius,
                         const HTuple& startPhi, const HTuple& endPhi, const HTuple& pointOrder,
                         const HTuple& resolution);
// The same for ellipses with radius1 along phi and radius2 a quarter turn on; start and end are
// ellipse parameters; the spacing is measured on the larger radius.
void GenEllipseContourXld(HObject* contEllipse, const HTuple& row, const HTuple& column, const HTuple& phi,
                          const HTuple& radius1, const HTuple& radius2, const HTuple& startPhi,
                          const HTuple& endPhi, const HTuple& pointOrder, const HTuple& resolution);
// Closed rectangles of half lengths length1 along phi and length2 across it: four corners and the
// first repeated.
void GenRectangle2ContourXld(HObject* rectangle, const HTuple& row, const HTuple& column, const HTuple& phi,
                             const HTuple& length1, const HTuple& length2);
// The rows and columns of the points of exactly one contour.
void GetContourXld(const HObject& contour, HTuple* row, HTuple* column);

// Lines of the first channel by Gaussian derivatives of sigma (0.5 .. 50): at every domain pixel the
// Hessian's eigenvalue of largest magnitude and negative ("light": bright lines) or positive ("dark")
// sign gives the line strength (its magnitude) and its eigenvector the direction across the line; the
// line point is the extremum of the profile along that direction (the zero of the first derivative),
// taken when it lies within the pixel. Hysteresis on the strength: points from high, grown 8-connected
// through points of at least low (0 <= low <= high). The points are thinned like Skeleton and linked
// like GenContoursSkeletonXld (split at junctions, loops closed), each at its sub-pixel position.
// extractWidth "true"/"false", lineModel "none", "bar-shaped", "gaussian", "parabolic" and
// completeJunctions "true"/"false" are accepted: the contours carry no width attributes, and the
// centre of a symmetric line needs no model correction; junction gaps are not completed.
void LinesGauss(const HObject& image, HObject* lines, const HTuple& sigma, const HTuple& low,
                const HTuple& high, const HTuple& lightDark, const HTuple& extractWidth,
                const HTuple& lineModel, const HTuple& completeJunctions);

// Ramer–Douglas–Peucker of GenPolygonsXld on a point list: the indices kept, both ends included.
std::vector<std::size_t> RamerIndices(const std::vector<cv::Point2d>& points, double tolerance);

}  // namespace ruviri::halcon
