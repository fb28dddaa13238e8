#pragma once
// A loaded G-code program as drawing geometry, handed over to the job like any other import.
#include <vector>

#include "geometry/records/PointSegment.h"
#include "io/import/ImportTarget.h"

// The program's blocks (read from the second on, each brought to millimetres) become the job's
// curves: cutting moves at height 0 as lines, cutting arcs as runs of 2-degree chords, each plunge
// to height 0 starting a new curve; then placed, cleaned and given their contour hierarchy as the
// machine's import options ask. A program without a cut at height 0 is reported, naming the file.
int ConvertGCodeProgram(const std::vector<PointSegment*>& blocks, const CString& fileName,
                        IImportTarget& target);
