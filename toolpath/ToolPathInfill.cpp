// Pocket infill: concentric rings that follow the outline inwards, and parallel fill lines in
// what the last ring leaves.
#include <cmath>
#include <vector>

#include "geometry/polyline/AzClipper.h"
#include "geometry/polyline/Polyline.h"
#include "slic3r/ExPolygon.h"
#include "slic3r/Point.h"
#include "toolpath/Slic3rPathEngine.h"
#include "toolpath/ToolPathSet.h"
#include "toolpath/ToolPathSupport.h"

using toolpath_detail::CopyPolyline;
using toolpath_detail::DeletePolylines;

namespace {

// With no rings the fill stays this far inside the outlines (mm).
constexpr double kNoRingInset = 0.01;

// Offsets with the builders' join type; AzClipper always mitres, so the type is only passed on.
std::vector<CPolyline*> OffsetOutlines(std::vector<CPolyline*>& input, double distance) {
    std::vector<CPolyline*> output;
    AzClipper::Offset(input, output, distance, static_cast<ClipperLibX::JoinType>(0), 0.0, true);
    return output;
}

// contours becomes its own copy of the ring set, so that the ring set can move on into the
// paths without the working boundary losing its outlines.
void SetContours(ToolPathSet& set, const std::vector<CPolyline*>& polylines) {
    DeletePolylines(set.contours);
    for (const CPolyline* polyline : polylines) {
        set.contours.push_back(CopyPolyline(*polyline));
    }
}

Slic3r::Point WholeMillimetres(const CPoint3D& p) {
    return Slic3r::Point::FromDoubles(p.m_dX, p.m_dY);
}

Slic3r::Polygon_ ToScaledPolygon(const CPolyline& polyline) {
    Slic3r::Points points;
    for (INT_PTR i = 0; i + 1 < polyline.m_pts.GetSize(); ++i) {
        points.push_back(Slic3r::Point::FromDoubles(polyline.m_pts[i]->m_dX * kToolPathScale,
                                                    polyline.m_pts[i]->m_dY * kToolPathScale));
    }
    return Slic3r::Polygon_(std::move(points));
}

// Greedy nearest neighbour from the origin over candidate points; pointsPerItem is 2 (first and
// last vertex, the far end reversing the item) or 1. Returns the items in cutting order.
std::vector<CPolyline*> OrderByNearest(std::vector<CPolyline*> items, Slic3r::Points candidates,
                                       int pointsPerItem, bool allowReverse) {
    std::vector<CPolyline*> ordered;
    Slic3r::Point current(0, 0);
    while (!items.empty() && !candidates.empty()) {
        const int index = current.index_of_nearest(candidates);
        if (index < 0) {
            break;
        }
        const int item = index / pointsPerItem;
        CPolyline* polyline = items[item];
        if (allowReverse && pointsPerItem == 2 && index % 2 == 1) {
            polyline->Reverse();
        }
        ordered.push_back(polyline);
        items.erase(items.begin() + item);
        candidates.erase(candidates.begin() + item * pointsPerItem,
                         candidates.begin() + (item + 1) * pointsPerItem);
        if (polyline->GetCount() > 0) {
            current = WholeMillimetres(*polyline->m_pts[polyline->GetCount() - 1]);
        }
    }
    return ordered;
}

}  // namespace

void BuildContourRings(ToolPathSet& set, double cutter, double step, int count) {
    for (std::vector<CPolyline*>& ringSet : set.ringSets) {
        DeletePolylines(ringSet);
    }
    set.ringSets.clear();
    if (count < -1) {
        return;
    }
    const double first = -cutter / 2.0;
    const double later = -step;

    if (count == -1) {
        while (true) {
            std::vector<CPolyline*> result = set.ringSets.empty() ? OffsetOutlines(set.boundaries, first)
                                                                  : OffsetOutlines(set.contours, later);
            if (result.empty()) {
                break;
            }
            set.ringSets.push_back(result);
            SetContours(set, result);
            // A step that does not shrink the rings would repeat them for ever.
            if (!(step > 0.0)) {
                break;
            }
        }
        return;
    }
    if (count == 0) {
        std::vector<CPolyline*> result = OffsetOutlines(set.boundaries, -kNoRingInset);
        DeletePolylines(set.contours);
        set.contours = result;
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::vector<CPolyline*> result =
            i == 0 ? OffsetOutlines(set.boundaries, first) : OffsetOutlines(set.contours, later);
        set.ringSets.push_back(result);
        SetContours(set, result);
    }
}

void BuildFillLines(ToolPathSet& set, double step, double angle, double /*overshoot*/) {
    if (set.contours.empty()) {
        return;
    }
    std::vector<CPolyline*> shrunk = OffsetOutlines(set.contours, -step / 2.0);

    // Regions: every counter-clockwise outline with the holes that lie inside it. A hole inside
    // no outline is filled as a region of its own.
    struct Region {
        CPolyline* contour;
        std::vector<CPolyline*> holes;
    };
    std::vector<Region> regions;
    for (CPolyline* polyline : shrunk) {
        if (polyline->IsCounterClockwise()) {
            regions.push_back({polyline, {}});
        }
    }
    const std::size_t outerCount = regions.size();
    for (CPolyline* polyline : shrunk) {
        if (polyline->IsCounterClockwise() || polyline->GetCount() == 0) {
            continue;
        }
        bool taken = false;
        for (std::size_t r = 0; r < outerCount && !taken; ++r) {
            if (regions[r].contour->ContainsPoint(*polyline->m_pts[0])) {
                regions[r].holes.push_back(polyline);
                taken = true;
            }
        }
        if (!taken) {
            regions.push_back({polyline, {}});
        }
    }

    CSlic3rPathEngine engine;
    engine.m_dLineSpacing = step * kToolPathScale;
    engine.m_dAngle = angle;
    for (const Region& region : regions) {
        Slic3r::Polygons holes;
        for (const CPolyline* hole : region.holes) {
            holes.push_back(ToScaledPolygon(*hole));
        }
        const Slic3r::ExPolygon area(ToScaledPolygon(*region.contour), std::move(holes));
        Slic3r::Polylines lines;
        engine.FillExPolygon(area, &lines);
        for (const Slic3r::Polyline_Slic3R& line : lines) {
            auto* polyline = new CPolyline();
            for (const Slic3r::Point& p : line.points) {
                polyline->AddVertexXYZ(static_cast<double>(p.x) / kToolPathScale,
                                       static_cast<double>(p.y) / kToolPathScale, 0.0);
            }
            set.fillLines.push_back(polyline);
        }
    }
    DeletePolylines(shrunk);
}

void OrderFillLines(ToolPathSet& set, bool keepDirection) {
    Slic3r::Points candidates;
    for (const CPolyline* line : set.fillLines) {
        const int n = line->GetCount();
        const CPoint3D firstVertex = n > 0 ? *line->m_pts[0] : CPoint3D();
        const CPoint3D lastVertex = n > 0 ? *line->m_pts[n - 1] : CPoint3D();
        candidates.push_back(WholeMillimetres(firstVertex));
        candidates.push_back(WholeMillimetres(keepDirection ? firstVertex : lastVertex));
    }
    std::vector<CPolyline*> items = std::move(set.fillLines);
    set.fillLines = OrderByNearest(std::move(items), std::move(candidates), 2, !keepDirection);
    OrderRings(set);
}

void OrderRings(ToolPathSet& set) {
    std::vector<CPolyline*> items;
    Slic3r::Points candidates;
    for (const std::vector<CPolyline*>& ringSet : set.ringSets) {
        for (CPolyline* ring : ringSet) {
            items.push_back(ring);
            candidates.push_back(WholeMillimetres(ring->GetCount() > 0 ? *ring->m_pts[0] : CPoint3D()));
        }
    }
    set.ringSets.clear();
    set.rings.clear();
    set.rings = OrderByNearest(std::move(items), std::move(candidates), 1, false);
}
