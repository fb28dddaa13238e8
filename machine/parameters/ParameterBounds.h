#pragma once
// Counts and sizes read from parameter files are bounded by what a machine can have: a damaged or
// crafted file must not make a load allocate gigabytes or run for minutes.
#include "platform/mfc/String.h"

namespace ruviri {

// Template names in one list of the recognition parameters.
inline constexpr int kMaxTemplateNames = 1000;
// Grid points of a height map along one axis, and in all: each point is probed one after the other
// (10000 points take hours), and the file's lookups grow with the square of the points.
inline constexpr int kMaxHeightMapPoints = 1000;
inline constexpr int kMaxHeightMapGridPoints = 10000;
// Copies of a seal part along one axis of the table.
inline constexpr int kMaxSealPartCopies = 1000;
// The number that code teeth write on a curve: a tooth of ten each ten, so a thousand teeth.
inline constexpr int kMaxCodeTeethNumber = 10000;

// Whether value is at most bound. When it is not, the operator is told (a message box and a log
// line naming the file, the key, the value and the bound) that the value is not used. A negative
// count is left to the reader, which reads it as none.
bool CountWithinBound(const CString& path, const char* key, long long value, int bound);

}  // namespace ruviri
