#pragma once
// The thresholds of the line extractor (LinesGauss) from the widest line to be found and its
// contrast against the background.
#include "platform/halcon/HTuple.h"

// MaxLineWidth: one number, the widest line in pixels. Contrast: one or two numbers, the line's
// contrast (high) and optionally the lowest contrast still accepted (low, else high / 3). Sigma,
// Low and High receive one number each. A bad input throws HException with one of the messages
// "Wrong number of values of control parameter: N", "Wrong type of control parameter: N" or
// "Wrong value of control parameter: N" (N = 1 for the width, 2 for the contrast); the outputs are
// then left as they were. Lines narrower than sqrt(3) pixels keep sigma at 0.5 and have their
// contrasts scaled down instead.
void ComputeLinesGaussParams(ruviri::halcon::HTuple MaxLineWidth, ruviri::halcon::HTuple Contrast,
                             ruviri::halcon::HTuple* Sigma, ruviri::halcon::HTuple* Low,
                             ruviri::halcon::HTuple* High);
