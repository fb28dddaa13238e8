#include "geometry/polyline/AzClipper.h"

#include <cmath>

#include "geometry/math/IntegerCoordinate.h"

namespace {

// The largest coordinate Clipper accepts (its "hiRange"); beyond it, it throws.
constexpr ClipperLibX::long64 kClipperRange = 0x3FFFFFFFFFFFFFFFLL;
// The largest offset, in units, that keeps every miter point of an in-range outline below
// the 64-bit limit in Clipper's own rounding (a miter point lies at most 2 x delta out).
constexpr double kLargestOffsetUnits = static_cast<double>(kClipperRange) / 4.0;

// Millimetres to integer units: v x 10000 truncated toward zero (1 unit = 0.1 micrometre).
// NaN, infinities and values past Clipper's range come out clamped to the range (NaN as 0),
// so nothing downstream meets a value Clipper cannot hold.
ClipperLibX::long64 ToUnits(double mm) {
    return ruviri::TruncateClamped(mm * kPolylineClipperScale, -kClipperRange, kClipperRange);
}

// Whether a millimetre coordinate converts without clamping.
bool InClipperRange(double mm) {
    return std::isfinite(mm) && std::fabs(mm * kPolylineClipperScale) < static_cast<double>(kClipperRange);
}

// Whether vertices 0 .. n - 2, the ones converted, all lie within Clipper's range.
bool OutlineInRange(const CPolyline& polyline) {
    for (int i = 0; i + 1 < polyline.GetCount(); ++i) {
        const CPoint3D* vertex = polyline.m_pts[i];
        if (!InClipperRange(vertex->m_dX) || !InClipperRange(vertex->m_dY)) {
            return false;
        }
    }
    return true;
}
double ToMm(ClipperLibX::long64 units) {
    return static_cast<double>(units) / kPolylineClipperScale;
}

// Cleaning distances in integer units.
constexpr double kInputCleaning = 1.415;
constexpr double kOffsetInputCleaning = 10.0;
constexpr double kOffsetResultCleaning = 20.0;
// 0.1 mm squared in units squared: the smallest boolean result kept when small ones are dropped.
constexpr double kSmallestKeptArea = 10000000.0;
// Fixed settings of every offset.
constexpr double kOffsetMiterLimit = 2.0;
constexpr double kOffsetArcTolerance = 0.25;
// Tidying of offset results: squared edge length and angle (radians).
constexpr double kShortEdgeTolerance = 1e-16;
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

bool AzClipper::AddPolygon(CPolyline* polyline, ClipperLibX::PolyType polyType) {
    // An outline Clipper cannot hold is refused as Clipper refuses one, not clamped into a wrong one.
    if (polyline == nullptr || !OutlineInRange(*polyline)) {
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

bool AzClipper::AddPolygons(std::vector<CPolyline*>& polylines, ClipperLibX::PolyType polyType) {
    for (CPolyline* polyline : polylines) {
        if (!AddPolygon(polyline, polyType)) {
            return false;
        }
    }
    return true;
}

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
        if (cleaned.size() <= 2) {
            continue;
        }
        if (dropSmall && std::abs(ClipperLibX::Area(cleaned)) < kSmallestKeptArea) {
            continue;
        }
        auto* outline = new CPolyline;
        AppendClosed(cleaned, outline, m_dZ);
        solution.push_back(outline);
    }
    return true;
}

void AzClipper::Offset(std::vector<CPolyline*>& input, std::vector<CPolyline*>& output, double distance,
                       ClipperLibX::JoinType /*joinType*/, double /*limit*/, bool /*autoFix*/) {
    if (input.empty()) {
        return;
    }
    const CPolyline* first = input.front();
    const double z = first != nullptr && first->GetCount() > 0 ? first->m_pts[0]->m_dZ : 0.0;
    // An outline or a distance outside what Clipper can hold offsets to nothing: the offset
    // reports nothing, and a clamped outline would be a wrong one.
    const double delta = distance * kPolylineClipperScale;
    if (!std::isfinite(delta) || std::fabs(delta) > kLargestOffsetUnits) {
        return;
    }
    for (const CPolyline* polyline : input) {
        if (polyline != nullptr && !OutlineInRange(*polyline)) {
            return;
        }
    }

    // An open polyline gives an empty path, which is offset (to nothing) with the others.
    ClipperLib::Paths paths;
    paths.reserve(input.size());
    for (CPolyline* polyline : input) {
        paths.emplace_back();
        if (polyline != nullptr) {
            MyPoly2HisPoly(polyline, paths.back());
        }
    }
    ClipperLib::Paths result;
    try {
        ClipperLib::ClipperOffset offsetter(kOffsetMiterLimit, kOffsetArcTolerance);
        offsetter.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offsetter.Execute(result, delta);
    } catch (const ClipperLib::clipperException&) {
        // "Coordinate outside allowed range": an offset point left Clipper's range.
        return;
    }

    for (ClipperLib::Path& path : result) {
        auto* outline = new CPolyline;
        HisPoly2MyPoly(path, outline, z);
        output.push_back(outline);
    }
}

void AzClipper::MyPoly2HisPoly(CPolyline* polyline, std::vector<ClipperLibX::IntPoint>& path) {
    ClipperLibX::Polygon polygon;
    for (int i = 0; i + 1 < polyline->GetCount(); ++i) {
        polygon.emplace_back(ToUnits(polyline->m_pts[i]->m_dX), ToUnits(polyline->m_pts[i]->m_dY));
    }
    ClipperLibX::CleanPolygon(polygon, path, kInputCleaning);
}

void AzClipper::MyPoly2HisPoly(CPolyline* polyline, std::vector<ClipperLib::IntPoint>& path) {
    if (!polyline->IsClosed()) {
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

void AzClipper::HisPoly2MyPoly(std::vector<ClipperLib::IntPoint>& path, CPolyline* polyline, double z) {
    ClipperLib::CleanPolygon(path, kOffsetResultCleaning);
    AppendTidied(path, polyline, z);
}
