#pragma once
// The nesting filter of the edge contours (CImageTrace::ExtractLinesAndCircles).
#include <vector>

#include "geometry/math/Box3D.h"
#include "machine/parameters/PictureRecognitionParameters.h"

// For every box, how many of the other boxes enclose it (bounds may touch; two equal boxes enclose
// each other). Every ordered pair is tested: quadratic, for the few contours left after the filters.
std::vector<int> CountEnclosingBoxes(const std::vector<CBox3D>& boxes);
// True when a contour enclosed by that many others is left out: with m_bNeedOutMost when no other
// encloses it, with m_bExtractOutMost when m_iOutMostContour or more others do.
bool IsSkippedByNesting(int enclosing, const PictureRecognitionParameters& para);
