#pragma once
// Fills one region with holes with parallel fill lines at a fixed spacing and angle, joined end
// to end into zig-zag polylines whose connecting pieces follow the region's own boundary.
#include "slic3r/ExPolygon.h"
#include "slic3r/Polyline.h"

class CSlic3rPathEngine {
public:
    // Distance between neighbouring fill lines, in the region's units; at least 1.
    double m_dLineSpacing = 0;
    // Fill angle in radians: the lines run perpendicular to (cos, sin) of it, so angle 0 gives
    // lines parallel to the y axis stepping in +x.
    double m_dAngle = 0;
    // Nudge of the run ends toward the inside of the region.
    float m_fEndOverlap;

    CSlic3rPathEngine() : m_fEndOverlap(0.3f) {}

    // Appends the fill polylines of the region to out; polylines already there stay as they are.
    // The contour must run counter-clockwise and the holes clockwise (y up); the region itself is
    // not changed.
    void FillExPolygon(const Slic3r::ExPolygon& region, Slic3r::Polylines* out);

private:
    void _fill_single_direction(Slic3r::ExPolygon region, float angle, Slic3r::Polylines* out);
};
