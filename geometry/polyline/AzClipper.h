#pragma once
// The bridge between millimetre polylines and Clipper's integer polygons: booleans over the
// older Clipper interface, offsets over Clipper 6, and the conversions both ways. Polylines
// handed in are read as closed outlines whose last vertex repeats the first; polylines handed
// out are closed the same way. Every polyline and vertex created for a result belongs to the
// caller from the moment it is appended to the caller's vector.
#include <clipper.hpp>
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "platform/clipperx/ClipperLibX.h"

class AzClipper : public ClipperLibX::Clipper {
public:
    AzClipper() = default;
    AzClipper(const AzClipper& other) = default;
    AzClipper& operator=(const AzClipper& other) = default;
    ~AzClipper() override = default;

    // Adds the converted, cleaned outline; false when Clipper refuses it (or for no polyline).
    bool AddPolygon(CPolyline* polyline, ClipperLibX::PolyType polyType);
    // True when every polyline was added; stops at the first refusal.
    bool AddPolygons(std::vector<CPolyline*>& polylines, ClipperLibX::PolyType polyType);
    // Appends the cleaned result outlines (z from the last vertex added) on success; with
    // dropSmall, results below 0.1 mm squared are left out.
    bool Execute(ClipperLibX::ClipType clipType, std::vector<CPolyline*>& solution,
                 ClipperLibX::PolyFillType subjFillType, ClipperLibX::PolyFillType clipFillType,
                 bool dropSmall);

    // Appends the outlines offset by the distance (mm; positive grows outer outlines and shrinks
    // holes) with miter joins and miter limit 2, carrying the z of the first input vertex. The
    // join type, limit and auto-fix arguments are accepted for the callers and change nothing.
    static void Offset(std::vector<CPolyline*>& input, std::vector<CPolyline*>& output, double distance,
                       ClipperLibX::JoinType joinType, double limit, bool autoFix);

    // Replaces the vector by vertices 0 .. n - 2, scaled and cleaned at 1.415 units.
    static void MyPoly2HisPoly(CPolyline* polyline, std::vector<ClipperLibX::IntPoint>& path);
    // Appends vertices 0 .. n - 2 of a closed polyline, scaled, and cleans the vector at 10 units;
    // an open polyline adds nothing.
    static void MyPoly2HisPoly(CPolyline* polyline, std::vector<ClipperLib::IntPoint>& path);
    // Appends the points in millimetres at height z, closes the polyline and removes short edges
    // and straight vertices; nothing for no points.
    static void HisPoly2MyPoly(std::vector<ClipperLibX::IntPoint>& path, CPolyline* polyline, double z);
    // The same after cleaning the path in place at 20 units.
    static void HisPoly2MyPoly(std::vector<ClipperLib::IntPoint>& path, CPolyline* polyline, double z);

private:
    double m_dZ = 0.0;  // z given to the vertices of boolean results
};
