#pragma once
// The check that runs over a DXF file's group pairs before dxflib reads it. dxflib trusts the
// counts that size its buffers (vertex, knot, control-point and fit-point counts) and reads
// values it cannot parse as undefined numbers, so a damaged or hostile file could make it
// allocate gigabytes or abort. The pre-pass writes a copy for dxflib in which:
// - each such count is no larger than the pairs of its kind that follow in the entity;
// - a drawing entity with a coordinate that is not a finite number is left out (a polyline
//   with its vertices);
// - nothing after "0 EOF" remains, and no line is longer than dxflib's line buffer;
// - the entities that the extraction reads keep only the pairs whose values it takes (their
//   handles, subclass markers, linetypes, linetype scales and line weights go).
// It refuses binary DXF and files whose group codes are not numbers.
#include <cstddef>
#include <functional>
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

// The checked copy of bytes in memory, in copy.
DxfPrepassResult PrepassDxfBytes(const std::string& bytes, std::string& copy);

// A piece of the checked copy that dxflib reads as a file of its own.
using DxfPieceSink = std::function<void(std::string&& piece)>;
// The checked copy handed out in pieces of about pieceBytes as they are made (0: one piece), so
// that each can be read while the rest is checked. A piece ends only between two drawing entities
// of the first ENTITIES section that depend on nothing before them (not inside a polyline's
// vertices, and not after a BLOCK there); each later piece starts with the file's head (what comes
// before its first section other than HEADER, so dxflib reads the same version) and reopens the
// ENTITIES section, and each piece but the last closes it and ends the file. Read in order, the
// pieces give dxflib's creation interface the entities of the whole copy.
DxfPrepassResult PrepassDxfPieces(const std::string& bytes, size_t pieceBytes, const DxfPieceSink& piece);
// The same on the file at path; a file that cannot be opened gives the message and no piece.
DxfPrepassResult PrepassDxfFilePieces(const std::string& path, size_t pieceBytes, const DxfPieceSink& piece);

}  // namespace ZavaDivedevuz
