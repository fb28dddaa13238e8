#pragma once
// The job of a vision-placed cut is cut where the top camera found its marks on the sheet: the
// located marks (machine mm, in the order the template search found them) are paired with the
// job's mark positions, and the job is mapped onto them for the run and put back afterwards.
#include <vector>

#include "geometry/math/Point3D.h"

// For each job mark (drawing mm), the index of the located mark (machine mm) that belongs to it.
// The search gives no order, so the marks are paired by their layout: the pairing whose best
// turn, uniform scale and shift of the job marks onto the located marks leaves the least squared
// distance; among pairings that fit equally well (a symmetric layout of marks) the one that turns
// the job least, as a sheet lies about as it is drawn. More than kMaxPermutedMarks marks are
// paired nearest first after the shift of their centres. Empty when the lists differ in length
// or are empty, or when the best pairing leaves a mark farther than maxResidual mm from its
// located mark (the marks found are not the job's).
std::vector<int> PairLocatedMarks(const std::vector<CPoint3D>& job, const std::vector<CPoint3D>& located,
                                  double maxResidual);

inline constexpr int kMaxPermutedMarks = 7;
// The farthest a mark may lie from its located mark after the best turn, scale and shift: print
// stretch and camera error stay well below it; another layout of marks does not.
inline constexpr double kMarkPairingToleranceMm = 5.0;
