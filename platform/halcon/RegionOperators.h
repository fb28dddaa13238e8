#pragma once
// Region operators. Regions are pixel sets; connected components are 8-connected, and regions that an
// operator returns in a list are ordered by their first pixel in row-major order (top row first, then
// the leftmost column). An empty input list gives empty outputs; an empty region (no pixels) counts as
// an object but yields no components, no circle and no skeleton.
#include "platform/halcon/HObject.h"

namespace ruviri::halcon {

// The rectangle of rows row1..row2 and columns column1..column2, inclusive (values rounded to the
// nearest integer); an empty region when row2 < row1 or column2 < column1.
void gen_rectangle1(HObject* rectangle, const HTuple& row1, const HTuple& column1, const HTuple& row2,
                    const HTuple& column2);
// The filled polygon through the points (rows[i], columns[i]), taken in order and closed from the last
// back to the first: every pixel whose centre lies inside or on the outline. Values are rounded to the
// nearest integer; rows and columns of different length, or fewer than one point, throw.
void gen_region_polygon_filled(HObject* region, const HTuple& rows, const HTuple& columns);
// The outline of the region's largest 8-connected part as a polygon through border pixel centres,
// simplified so that no border pixel lies farther than tolerance (>= 0) from it (Douglas–Peucker),
// running from its top-left pixel and closed: the first point is repeated as the last. An empty
// region gives empty tuples; anything but exactly one region throws.
void GetRegionPolygon(const HObject& region, const HTuple& tolerance, HTuple* rows, HTuple* columns);
// One region per image: the pixels of its domain with minGray ≤ grey ≤ maxGray, on the first channel
// (red, for a colour image: a colour mark is thresholded on its red channel).
void Threshold(const HObject& image, HObject* region, const HTuple& minGray, const HTuple& maxGray);
// The same pixel set as Threshold. minSize is a speed device of other implementations that this one
// does not need: any number is accepted and has no effect.
void FastThreshold(const HObject& image, HObject* region, const HTuple& minGray, const HTuple& maxGray,
                   const HTuple& minSize);
// The 8-connected components of every region, each list ordered by first pixel, lists one after another.
void Connection(const HObject& region, HObject* connected);
// A one-pixel-wide, 8-connected skeleton of each region: Guo–Hall thinning, then every remaining
// "staircase" pixel (one with two perpendicular 4-neighbours in the skeleton) removed where that keeps
// the skeleton 8-connected, leaves no hole and is not an end pixel.
void Skeleton(const HObject& region, HObject* skeleton);
// Type "inner" only: the region's pixels that have a 4-neighbour outside the region.
void Boundary(const HObject& region, HObject* border, const HTuple& boundaryType);
// Per region, the smallest circle enclosing its pixel centres; its radius is given plus 0.5, so that a
// single pixel has radius 0.5 and a disc drawn with radius r answers about r. Empty regions give nothing.
void SmallestCircle(const HObject& region, HTuple* row, HTuple* column, HTuple* radius);
// Per region, its pixel count and the mean row and column of its pixels (0, 0, 0 for an empty region).
void area_center(const HObject& region, HTuple* area, HTuple* row, HTuple* column);
// The regions whose every feature lies within [min, max] (bounds included); operation "and" only.
// Features (one min and one max per feature):
//  "area"          pixel count;
//  "anisometry"    Ra / Rb of the ellipse with the region's second central moments of its pixel centres
//                  (≥ 1; 1 for a single pixel, +infinity for pixels on one line);
//  "outer_radius"  the radius of SmallestCircle;
//  "inner_radius"  the largest Euclidean distance from a region pixel centre to the centre of the nearest
//                  pixel outside the region, minus 0.5 (exact distance transform);
//  "contlength"    the length of the closed chain through the outer border pixel centres of each connected
//                  part (axis steps 1, diagonal steps √2), summed over the parts.
void SelectShape(const HObject& region, HObject* selected, const HTuple& features, const HTuple& operation,
                 const HTuple& min, const HTuple& max);

// Morphology and set operations. Regions may reach outside any image (negative rows and columns);
// ReduceDomain clips them to the image.
// Per region, every pixel whose centre lies within radius (> 0, at most 511) of a pixel centre of the
// region (exact Euclidean distances).
void DilationCircle(const HObject& region, HObject* dilated, const HTuple& radius);
// Per region, the pixels farther than radius from every pixel centre outside the region (the pixels
// whose disc of that radius lies in the region);
// a region thinner than the disc becomes empty (it stays in the list as an empty region).
void ErosionCircle(const HObject& region, HObject* eroded, const HTuple& radius);
// Per region, the region with its holes filled: every background pixel that is not 4-connected to the
// outside of the region's bounding box joins the region.
void FillUp(const HObject& region, HObject* filled);
// Per region of region1, its pixels that lie in none of the regions of region2.
void Difference(const HObject& region1, const HObject& region2, HObject* difference);
// All regions as one region (their union); an empty list gives an empty object.
void Union1(const HObject& region, HObject* unionRegion);

// The feature values of SelectShape for one region (for callers and tests that need the numbers).
double RegionFeature(const HRegion& region, const std::string& feature);

}  // namespace ruviri::halcon
