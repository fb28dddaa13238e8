#pragma once
// Counts and sizes read from parameter files are bounded by what a machine can have: a damaged or
// crafted file must not make a load allocate gigabytes or run for minutes.
#include <string>
#include <vector>

#include "machine/parameters/FieldRange.h"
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

// Copies the file as found beside it as "<name>.damaged-<date>-<time>" (a number added when that
// name is taken). Returns the copy's path, empty when there was no file or the copy failed (logged).
std::string KeepDamagedParameterFile(const std::string& path);

// One value of a parameter file outside its range, and the value taken instead.
struct ValueOutOfRange {
    std::string key;
    std::string text;  // as the file holds it
    FieldRange range;
    double taken = 0.0;
};

// "<entry> is outside <range>: <taken> is used", the line that names one such value.
std::string OutOfRangeLine(const std::string& entry, const FieldRange& range, double taken);

// Tells the operator once, in one message and the log, which values of the file lay outside their
// ranges, after keeping the file as found; nothing when there are none.
void TellValuesOutOfRange(const std::string& path, const std::vector<ValueOutOfRange>& values);

}  // namespace ruviri
