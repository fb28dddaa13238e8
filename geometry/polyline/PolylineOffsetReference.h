#pragma once
// Clipper's miter offset of a closed vertex list: the reference that the polyline offset's loops are
// checked against, whole, or from a raw contour trimmed of the detours that its union cuts off anyway.
#include <polyclipping/clipper.hpp>

#include <optional>

#include "geometry/polyline/Polyline.h"

// Clipper's miter offset of the closed vertex list (the last vertex repeats the first) by the signed
// distance (to the left of its direction when negative for a counter-clockwise list), with a miter
// limit above the list's sharpest corner so that every corner keeps its miter point; nothing when the
// vertices or the miter points lie beyond Clipper's integer range.
std::optional<PolylineClipperPaths> ReferenceMiterOffset(const CPolyline::CPointArray& pts,
                                                         double signedOffset);

// The loops of ReferenceMiterOffset at a fraction of its cost, and how far their areas may differ
// from that offset's.
struct TrimmedMiterOffset {
    PolylineClipperPaths loops;
    // A bound (mm2) on the difference between the area of any loop here and that of its loop in
    // ReferenceMiterOffset, from the rounding of points to Clipper's integer grid.
    double areaMargin = 0.0;
};

// Clipper's raw offset contour runs, at every vertex where the offset lines of its two edges cross,
// out along the first edge's normal to the vertex and back along the second's: a small loop around
// the overlap of the two edges' offset bands, which the union then cuts off. Cutting those loops at
// the crossing before the union leaves every point's inclusion unchanged (the raw contour winds at
// most -1 around the overlap of two inward bands, and at least 2 around that of two outward ones),
// and the union of the nearly simple contour left is many times faster. Loops are cut only where the
// crossing lies within both offset segments and the overlap within both bands. Holds for an outline
// that does not cross itself; nothing for one that does, or where ReferenceMiterOffset gives nothing.
std::optional<TrimmedMiterOffset> TrimmedReferenceMiterOffset(const CPolyline::CPointArray& pts,
                                                              double signedOffset);
