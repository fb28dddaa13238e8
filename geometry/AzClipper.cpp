/*
 * Runs boolean operations and offsets on millimetre polylines by converting them to integer
 * polygons and back. For a boolean operation, polygons are added first and Execute then combines
 * them; the height of the last vertex read is kept in m_dZ and given to every result. Offset
 * stands apart: it uses the ClipperLib namespace instead of ClipperLibX, takes its own input list
 * and ignores polygons added before. Results are new polylines appended to the caller's list,
 * which then holds the only pointers to them.
 */
#include "geometry/AzClipper.h"

#include <cmath>

namespace {

// Millimetres to integer units: v x 10000 truncated toward zero (1 unit = 0.1 micrometre).
ClipperLibX::long64 ToUnits(double mm) {
    // 1.23456 mm becomes 12345 units and -1.23456 mm becomes -12345.
    return static_cast<ClipperLibX::long64>(mm * kPolylineClipperScale);
}
double ToMm(ClipperLibX::long64 units) {
    return static_cast<double>(units) / kPolylineClipperScale;
}

// Cleaning distances in integer units.
constexpr double kInputCleaning = 1.415;
// 10 units are 0.001 mm, and the 20 below are 0.002 mm.
constexpr double kOffsetInputCleaning = 10.0;
constexpr double kOffsetResultCleaning = 20.0;
// 0.1 mm squared in units squared: the smallest boolean result kept when small ones are dropped.
constexpr double kSmallestKeptArea = 10000000.0;
// Fixed settings of every offset.
constexpr double kOffsetMiterLimit = 2.0;
// Matters for round joins only; the offset here uses mitred ones.
constexpr double kOffsetArcTolerance = 0.25;
// Tidying of offset results: squared edge length and angle (radians).
constexpr double kShortEdgeTolerance = 1e-16;
// The edge tolerance above is squared, so it stands for a length of 1e-8 mm.
constexpr double kStraightVertexTolerance = 1e-5;

// Appends the points as millimetre vertices at height z, then a copy of the first one.
template <class PointT>
void AppendClosed(const std::vector<PointT>& path, CPolyline* polyline, double z) {
    if (path.empty()) {
        return;
    }
    for (const PointT& p : path) {
        polyline->AdoptVertex(new CPoint3D(ToMm(p.X), ToMm(p.Y), z));
    }
    // Repeating the first point marks the outline as closed: a triangle gets four vertices. The
    // conversions to integer paths leave this last vertex out again.
    polyline->AddVertex(polyline->GetStartPoint());
}

// AppendClosed, then without short edges and straight vertices.
template <class PointT>
void AppendTidied(const std::vector<PointT>& path, CPolyline* polyline, double z) {
    if (path.empty()) {
        return;
    }
    AppendClosed(path, polyline, z);
    polyline->RemoveShortEdges(kShortEdgeTolerance);
    polyline->RemoveDegenerateVertices(kStraightVertexTolerance);
}

}  // namespace

// Expects a closed polyline, whose last vertex repeats the first and is skipped: a square with
// five vertices gives four points. Returns false for null or when the base class refuses the
// cleaned polygon.
bool AzClipper::AddPolygon(CPolyline* polyline, ClipperLibX::PolyType polyType) {
    if (polyline == nullptr) {
        return false;
    }
    ClipperLibX::Polygon polygon;
    for (int i = 0; i + 1 < polyline->GetCount(); ++i) {
        const CPoint3D* vertex = polyline->m_pts[i];
        polygon.emplace_back(ToUnits(vertex->m_dX), ToUnits(vertex->m_dY));
        m_dZ = vertex->m_dZ;
    }
    ClipperLibX::Polygon cleaned;
    ClipperLibX::CleanPolygon(polygon, cleaned, kInputCleaning);
    return ClipperLibX::ClipperBase::AddPolygon(cleaned, polyType);
}

// Stops at the first polyline that is refused; those before it stay added.
bool AzClipper::AddPolygons(std::vector<CPolyline*>& polylines, ClipperLibX::PolyType polyType) {
    for (CPolyline* polyline : polylines) {
        if (!AddPolygon(polyline, polyType)) {
            return false;
        }
    }
    return true;
}

// Appends to solution without clearing it, and leaves it untouched when the operation fails.
bool AzClipper::Execute(ClipperLibX::ClipType clipType, std::vector<CPolyline*>& solution,
                        ClipperLibX::PolyFillType subjFillType, ClipperLibX::PolyFillType clipFillType,
                        bool dropSmall) {
    ClipperLibX::Polygons result;
    if (!ClipperLibX::Clipper::Execute(clipType, result, subjFillType, clipFillType)) {
        return false;
    }
    for (const ClipperLibX::Polygon& polygon : result) {
        ClipperLibX::Polygon cleaned;
        ClipperLibX::CleanPolygon(polygon, cleaned, kInputCleaning);
        // Cleaning can collapse a sliver to fewer than three points, which enclose nothing.
        if (cleaned.size() <= 2) {
            continue;
        }
        // The area is signed by orientation, so holes need the absolute value. A 0.3 mm square has
        // 3000 x 3000 = 9,000,000 units and is dropped; a 0.4 mm square has 16,000,000 and stays.
        if (dropSmall && std::abs(ClipperLibX::Area(cleaned)) < kSmallestKeptArea) {
            continue;
        }
        auto* outline = new CPolyline;
        AppendClosed(cleaned, outline, m_dZ);
        solution.push_back(outline);
    }
    return true;
}

// The join type, limit and fix arguments have no effect: corners are always mitred with the fixed
// limit. The distance is in millimetres, and all results take the height of the first polyline's
// first vertex, or 0 when it is null or empty.
void AzClipper::Offset(std::vector<CPolyline*>& input, std::vector<CPolyline*>& output, double distance,
                       ClipperLibX::JoinType /*joinType*/, double /*limit*/, bool /*autoFix*/) {
    if (input.empty()) {
        return;
    }
    const CPolyline* first = input.front();
    const double z = first != nullptr && first->GetCount() > 0 ? first->m_pts[0]->m_dZ : 0.0;

    // An open polyline gives an empty path, which is offset (to nothing) with the others.
    ClipperLib::Paths paths;
    paths.reserve(input.size());
    for (CPolyline* polyline : input) {
        paths.emplace_back();
        if (polyline != nullptr) {
            MyPoly2HisPoly(polyline, paths.back());
        }
    }
    ClipperLib::ClipperOffset offsetter(kOffsetMiterLimit, kOffsetArcTolerance);
    // All paths go in together, so outlines and holes are offset as one figure.
    offsetter.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    // The distance needs the same scale as the points: 0.5 mm is 5000 units.
    offsetter.Execute(result, distance * kPolylineClipperScale);

    for (ClipperLib::Path& path : result) {
        auto* outline = new CPolyline;
        HisPoly2MyPoly(path, outline, z);
        output.push_back(outline);
    }
}

// Unlike the overload below, this one does not test for closure; the last vertex is dropped in any
// case.
void AzClipper::MyPoly2HisPoly(CPolyline* polyline, std::vector<ClipperLibX::IntPoint>& path) {
    ClipperLibX::Polygon polygon;
    for (int i = 0; i + 1 < polyline->GetCount(); ++i) {
        polygon.emplace_back(ToUnits(polyline->m_pts[i]->m_dX), ToUnits(polyline->m_pts[i]->m_dY));
    }
    ClipperLibX::CleanPolygon(polygon, path, kInputCleaning);
}

void AzClipper::MyPoly2HisPoly(CPolyline* polyline, std::vector<ClipperLib::IntPoint>& path) {
    if (!polyline->IsClosed()) {
        // Leaves the path as it came, which is empty when called from Offset.
        return;
    }
    for (int i = 0; i + 1 < polyline->GetCount(); ++i) {
        path.emplace_back(ToUnits(polyline->m_pts[i]->m_dX), ToUnits(polyline->m_pts[i]->m_dY));
    }
    ClipperLib::CleanPolygon(path, kOffsetInputCleaning);
}

void AzClipper::HisPoly2MyPoly(std::vector<ClipperLibX::IntPoint>& path, CPolyline* polyline, double z) {
    AppendTidied(path, polyline, z);
}

// Cleans the caller's path in place before converting it, so the path itself changes; the overload
// above leaves its path alone.
void AzClipper::HisPoly2MyPoly(std::vector<ClipperLib::IntPoint>& path, CPolyline* polyline, double z) {
    ClipperLib::CleanPolygon(path, kOffsetResultCleaning);
    AppendTidied(path, polyline, z);
}
