#pragma once
// Forward declarations and list types of the integer geometry.
#include <cstdint>
#include <vector>

namespace Slic3r {

// Coordinates are signed 64-bit integers in whatever unit the caller chose.
using coord_t = std::int64_t;

// The library's scale between a double and a coordinate; callers scale before building points.
constexpr double kScalingFactor = 1.0;
// The fixed tolerance of angle, determinant and nearest-point tests (unscaled).
constexpr double kEpsilon = 1e-4;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

class Point;
class Pointf;
class Pointf3;
class Line;
class MultiPoint;
class Polygon_;
class Polyline_Slic3R;
class ThickPolyline;
class ExPolygon;
class PointBox;

using Points = std::vector<Point>;
using PointPtrs = std::vector<Point*>;
using PointConstPtrs = std::vector<const Point*>;
using Pointfs = std::vector<Pointf>;
using Lines = std::vector<Line>;
using Polygons = std::vector<Polygon_>;
using Polylines = std::vector<Polyline_Slic3R>;
using ThickPolylines = std::vector<ThickPolyline>;
using ExPolygons = std::vector<ExPolygon>;

}  // namespace Slic3r
