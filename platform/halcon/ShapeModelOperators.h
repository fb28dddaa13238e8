#pragma once
// Shape-based matching: a template is described by its edge points (position and gradient direction)
// on an image pyramid, and found again wherever the image's gradient directions agree with them, at
// any position and rotation. Written from the published description of edge-direction matching over
// an image pyramid. Angles are radians, positive turning counter-clockwise on the screen; positions
// are (row, column) with pixel centres at integers.
//
// The model. Each pyramid level is the level below reduced by the mean of 2 × 2 pixels (level 0 is
// the image). On every level the image is smoothed with the size-5 binomial kernel of GaussFilter and
// differentiated with the 3 × 3 Sobel operator divided by 4, so that a grey-value ramp of slope s has
// amplitude 2s and a smoothed step of height h an amplitude of about h / 2. Model points are the pixels
// of the (reduced) domain whose amplitude is at least Contrast and is a maximum along the gradient
// (non-maximum suppression over the two neighbours in the gradient's quantised direction). Each point
// keeps its offset from the domain's centre of gravity (area_center of the domain) and its unit
// gradient direction. "auto" rules:
//  - Contrast: the larger of 10 and 60 % of the 90th percentile of the amplitude inside the domain on
//    level 0; MinContrast: Contrast / 2;
//  - NumLevels: a level is added while that level keeps at least 32 model points and the shorter side
//    of the domain's bounding box, reduced to that level, is at least 16 px; at most 6 levels;
//  - AngleStep: atan(1 / R), R the largest distance of a level-0 point from the centre; each level
//    above uses twice the step of the level below.
//
// The score of a pose ("use_polarity"): the mean over the model points of the dot product of the
// point's (rotated) direction with the image gradient at the transformed point divided by its
// amplitude; a point whose image amplitude is below MinContrast, or that falls outside the image,
// counts 0. Scores lie in −1 .. 1.
//
// The search. On the top level every position and angle step is scored; local maxima of the best score
// over the angles that reach 0.8 × MinScore are candidates (at most 2000, the best first). Each
// candidate is tracked down the levels by trying ±2 px and ±1 angle step of the level above around it
// (±2 steps of the level; ±4 on the level below the top, whose coarse points leave the angle least
// certain); it must keep 0.8 × MinScore on the way and reach MinScore on level 0. Greediness g drops a
// candidate while its points are summed once the partial sum s_j of the first j of n points (in a fixed
// pseudo-random order) falls below (1 − g)(MinScore − 1 + j / n) + g · MinScore · j / n: safe at 0 (the
// remaining points could not lift the score to MinScore), greedy at 1. Sub-pixel refinement: "none" keeps the
// grid pose, "interpolation" fits parabolas through the scores of the neighbouring positions and angles,
// "least_squares" runs Gauss–Newton steps that minimise the distances along the points' directions to
// the image's sub-pixel edges (the amplitude maximum along the gradient). The score reported is the
// definition above at the final pose, the image gradient interpolated bilinearly. Matches are sorted by
// score; of two matches whose rotated bounding rectangles (of the model points) overlap by more than
// MaxOverlap of the smaller one, the lower-scored is dropped.
#include "platform/halcon/HObject.h"

namespace ruviri::halcon {

// A model from the image's first channel inside its domain. numLevels "auto" or 1 .. 6, angleStep
// "auto" or a value > 0, optimization "auto" (or "none"), metric "use_polarity", contrast and
// minContrast "auto" or a grey-value amplitude. A domain without model points throws; a level that
// keeps fewer than 4 points ends the pyramid. The angle range is kept with the model
// (get_shape_model_params); find_shape_model searches the range it is given. The handle is an integer
// from 0.
void create_shape_model(const HObject& templateImage, const HTuple& numLevels, const HTuple& angleStart,
                        const HTuple& angleExtent, const HTuple& angleStep, const HTuple& optimization,
                        const HTuple& metric, const HTuple& contrast, const HTuple& minContrast,
                        HTuple* modelId);
// The matches of the model in the image (first channel, whole image). angleExtent may be negative:
// the range then runs from angleStart + angleExtent to angleStart. minScore in 0 .. 1, numMatches 0 for
// all, maxOverlap 0 .. 1, subPixel "none", "interpolation" or "least_squares", numLevels 0 for the
// model's (fewer levels are allowed), greediness 0 .. 1. Each match is (row, column) of the template
// region's centre of gravity moved by the model's origin (turned with the match), the angle of the
// turn from the template, and its score.
void find_shape_model(const HObject& image, const HTuple& modelId, const HTuple& angleStart,
                      const HTuple& angleExtent, const HTuple& minScore, const HTuple& numMatches,
                      const HTuple& maxOverlap, const HTuple& subPixel, const HTuple& numLevels,
                      const HTuple& greediness, HTuple* row, HTuple* column, HTuple* angle, HTuple* score);
// A binary file of ours: the marker "RUVIRI-SHM", a 32-bit version (2; 1 without the origin, read
// with the origin 0, 0), then the model, little-endian.
// A file without the marker (another library's model), of another version or cut short is refused
// with HException; nothing is registered then.
void write_shape_model(const HTuple& modelId, const HTuple& fileName);
void read_shape_model(const HTuple& fileName, HTuple* modelId);
// Frees the handle; an unknown or cleared handle throws. A handle is never given out again, so a
// stale copy of a cleared handle cannot reach another model.
void clear_shape_model(const HTuple& modelId);
// The point the matches report, as an offset (rows, columns) from the template region's centre of
// gravity; 0, 0 when the model is made. Kept in the model's file.
void set_shape_model_origin(const HTuple& modelId, const HTuple& row, const HTuple& column);
void get_shape_model_origin(const HTuple& modelId, HTuple* row, HTuple* column);
// Number of levels and the angle range of a model (for tests and dialogs).
void get_shape_model_params(const HTuple& modelId, HTuple* numLevels, HTuple* angleStart, HTuple* angleExtent,
                            HTuple* angleStep, HTuple* contrast, HTuple* minContrast);

// The rigid transform that turns by angle2 − angle1 about (row1, column1) and moves that point to
// (row2, column2), as six values (a, b, c, d, e, f): row' = a·row + b·column + c, column' = d·row +
// e·column + f, with [[a, b], [d, e]] = [[cos, −sin], [sin, cos]].
void vector_angle_to_rigid(const HTuple& row1, const HTuple& column1, const HTuple& angle1,
                           const HTuple& row2, const HTuple& column2, const HTuple& angle2, HTuple* homMat2D);
// The points transformed element by element (rows and columns of one length).
void affine_trans_point_2d(const HTuple& homMat2D, const HTuple& px, const HTuple& py, HTuple* qx,
                           HTuple* qy);

// Filter "canny" only: sub-pixel edges of the first channel. Gradients by derivative-of-Gaussian
// filters of sigma alpha, scaled so that an ideal step of height h has amplitude h; non-maximum
// suppression along the gradient; hysteresis (pixels from high, grown 8-connected through pixels of at
// least low); the edge pixels thinned like Skeleton and linked into contours like GenContoursSkeletonXld
// (split at junctions; closed loops stay closed); each point moved along the gradient to the vertex of
// the parabola through the amplitudes at −1, 0, +1 px. alpha > 0, 0 ≤ low ≤ high.
void EdgesSubPix(const HObject& image, HObject* edges, const HTuple& filter, const HTuple& alpha,
                 const HTuple& low, const HTuple& high);

}  // namespace ruviri::halcon
