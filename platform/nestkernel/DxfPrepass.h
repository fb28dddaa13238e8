#pragma once
// The check that runs over a DXF file's group pairs before dxflib reads it. dxflib trusts the
// counts that size its buffers (vertex, knot, control-point and fit-point counts) and reads
// values it cannot parse as undefined numbers, so a damaged or hostile file could make it
// allocate gigabytes or abort. The pre-pass writes a copy for dxflib in which:
// - each such count is no larger than the pairs of its kind that follow in the entity;
// - a drawing entity with a coordinate that is not a finite number is left out (a polyline
//   with its vertices);
// - nothing after "0 EOF" remains, and no line is longer than dxflib's line buffer.
// It refuses binary DXF and files whose group codes are not numbers.
#include <map>
#include <string>

namespace ZavaDivedevuz {

struct DxfPrepassResult {
    bool ok = false;
    // Why the file cannot be read, when not ok.
    std::string message;
    // The drawing entities of kinds the extraction leaves out (TEXT, HATCH, ...), by kind, and
    // the entities dropped for coordinates that are not finite numbers.
    std::map<std::string, int> leftOut;
    int nonFinite = 0;
    // Counts that were lowered to the pairs present.
    int clampedCounts = 0;
};

// Reads the file at path and writes the checked copy to copyPath.
DxfPrepassResult PrepassDxfFile(const std::string& path, const std::string& copyPath);
// The same on bytes in memory; the copy's text goes to copy.
DxfPrepassResult PrepassDxfBytes(const std::string& bytes, std::string& copy);

}  // namespace ZavaDivedevuz
