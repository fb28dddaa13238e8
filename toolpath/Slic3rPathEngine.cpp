#include "toolpath/Slic3rPathEngine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "slic3r/Check.h"

namespace {

constexpr const char* kSource = "Slic3rPathEngine";

// A crossing of a polygon edge with a scan line.
struct IntersectionPoint {
    enum Type { Lower = 0, Upper = 1, Both = 2 };

    Slic3r::coord_t x = 0;
    Slic3r::coord_t y = 0;
    Type type = Lower;
    // The polygon vertices passed since the previous crossing of the same polygon.
    Slic3r::Points skipped;
    // The way along the boundary to the next crossing on the right or in the same column; its
    // last point is that crossing.
    Slic3r::Points link;

    Slic3r::Point position() const { return Slic3r::Point(x, y); }
};

using Column = std::map<Slic3r::coord_t, IntersectionPoint>;
using Grid = std::map<Slic3r::coord_t, Column>;

bool StrictlySameSide(Slic3r::coord_t a, Slic3r::coord_t b, Slic3r::coord_t x) {
    return (a > x && b > x) || (a < x && b < x);
}

// Records a crossing unless the grid holds one there already; a second crossing of the other
// kind at the same place makes it a point of both kinds.
bool Record(Grid& grid, const Slic3r::Point& at, IntersectionPoint::Type type, Slic3r::Points* skipped) {
    Column& column = grid[at.x];
    const auto found = column.find(at.y);
    if (found != column.end()) {
        if (found->second.type != type) {
            found->second.type = IntersectionPoint::Both;
        }
        return false;
    }
    IntersectionPoint& point = column[at.y];
    point.x = at.x;
    point.y = at.y;
    point.type = type;
    if (skipped != nullptr) {
        point.skipped = std::move(*skipped);
        skipped->clear();
    }
    return true;
}

IntersectionPoint& At(Grid& grid, const Slic3r::Point& p) {
    return grid[p.x][p.y];
}

// Finds the crossings of one polygon with the scan lines and links each to the next one along
// the boundary.
void AddPolygonCrossings(const Slic3r::Polygon_& polygon, Slic3r::coord_t min_box_x,
                         Slic3r::coord_t line_spacing, Grid& grid) {
    const Slic3r::Points& pts = polygon.points;
    const std::size_t n = pts.size();
    Slic3r::Points skipped_points;
    Slic3r::Points ips;
    const double spacing = static_cast<double>(line_spacing);

    for (std::size_t i = 0; i < n; ++i) {
        const Slic3r::Point& p = pts[i];
        const Slic3r::Point& prev = pts[(i + n - 1) % n];
        const Slic3r::Point& next = pts[(i + 1) % n];

        if (p.x == next.x && (p.x - min_box_x) % line_spacing == 0) {
            // A vertical edge lying on a scan line: both ends are run ends.
            if (p.y == next.y) {
                continue;
            }
            IntersectionPoint::Type p_type = IntersectionPoint::Lower;
            IntersectionPoint::Type n_type = IntersectionPoint::Upper;
            if (p.y > next.y) {
                std::swap(p_type, n_type);
            }
            if (Record(grid, p, p_type, nullptr)) {
                ips.push_back(p);
            }
            if (Record(grid, next, n_type, nullptr)) {
                ips.push_back(next);
            }
            continue;
        }

        const Slic3r::coord_t min_x = std::min(p.x, next.x);
        const Slic3r::coord_t max_x = std::max(p.x, next.x);
        const Slic3r::coord_t min_x2 = static_cast<Slic3r::coord_t>(
            static_cast<double>(min_box_x) +
            std::ceil(static_cast<double>(min_x - min_box_x) / spacing) * spacing);
        Slic3r::Check(min_x2 >= min_x, "min_x2 >= min_x", kSource, __LINE__);
        if (min_x2 > max_x) {
            // No scan line crosses this edge.
            skipped_points.push_back(p);
            skipped_points.push_back(next);
            continue;
        }
        const Slic3r::coord_t max_x2 = static_cast<Slic3r::coord_t>(
            static_cast<double>(min_box_x) +
            std::floor(static_cast<double>(max_x - min_box_x) / spacing) * spacing);
        Slic3r::Check(max_x2 <= max_x, "max_x2 <= max_x", kSource, __LINE__);

        const bool goes_right = next.x > p.x;
        if ((goes_right && p.x < min_x2) || (!goes_right && p.x > max_x2)) {
            skipped_points.push_back(p);
        }
        const Slic3r::Point& after_next = pts[(i + 2) % n];
        const IntersectionPoint::Type type = goes_right ? IntersectionPoint::Lower : IntersectionPoint::Upper;
        const Slic3r::coord_t step = goes_right ? line_spacing : -line_spacing;
        for (Slic3r::coord_t x = goes_right ? min_x2 : max_x2; x >= min_x && x <= max_x; x += step) {
            // A vertex that only touches the scan line makes no crossing.
            if (x == p.x && StrictlySameSide(prev.x, next.x, x)) {
                skipped_points.push_back(p);
                continue;
            }
            if (x == next.x && StrictlySameSide(p.x, after_next.x, x)) {
                skipped_points.push_back(next);
                continue;
            }
            const Slic3r::coord_t y = static_cast<Slic3r::coord_t>(
                static_cast<double>(p.y) + static_cast<double>(next.y - p.y) * static_cast<double>(x - p.x) /
                                               static_cast<double>(next.x - p.x));
            const Slic3r::Point at(x, y);
            if (Record(grid, at, type, &skipped_points)) {
                ips.push_back(at);
            }
        }
        if ((goes_right && next.x > max_x2) || (!goes_right && next.x < min_x2)) {
            skipped_points.push_back(next);
        }
    }

    for (std::size_t i = 0; i < ips.size(); ++i) {
        IntersectionPoint& ip = At(grid, ips[i]);
        IntersectionPoint& nxt = At(grid, ips[(i + 1) % ips.size()]);
        if (i == 0) {
            // The vertices between the polygon's last and first crossings.
            ip.skipped.insert(ip.skipped.begin(), skipped_points.begin(), skipped_points.end());
        }
        if (ip.x <= nxt.x) {
            if (ip.link.empty()) {
                ip.link = nxt.skipped;
                ip.link.push_back(nxt.position());
            }
        } else if (nxt.link.empty()) {
            nxt.link.assign(nxt.skipped.rbegin(), nxt.skipped.rend());
            nxt.link.push_back(ip.position());
        }
    }

    for (const Slic3r::Point& position : ips) {
        Column& column = grid[position.x];
        IntersectionPoint& point = column[position.y];
        point.skipped.clear();
        if (point.type == IntersectionPoint::Both) {
            column.erase(position.y);
        }
    }
}

}  // namespace

void CSlic3rPathEngine::FillExPolygon(const Slic3r::ExPolygon& region, Slic3r::Polylines* out) {
    _fill_single_direction(region, static_cast<float>(m_dAngle), out);
}

void CSlic3rPathEngine::_fill_single_direction(Slic3r::ExPolygon region, float angle,
                                               Slic3r::Polylines* out) {
    region.drop_vertical_neighbours(1);
    // Scan lines are vertical in the rotated frame.
    region.rotate(-static_cast<double>(angle));

    const Slic3r::coord_t line_spacing = static_cast<Slic3r::coord_t>(m_dLineSpacing);
    // A spacing below one unit would divide by zero; an empty contour has nothing to fill.
    if (line_spacing < 1 || region.contour.points.empty()) {
        return;
    }
    const Slic3r::PointBox bounding_box = region.contour.bounds();
    if (m_dLineSpacing > static_cast<double>(bounding_box.max.x - bounding_box.min.x)) {
        return;
    }

    Grid grid;
    AddPolygonCrossings(region.contour, bounding_box.min.x, line_spacing, grid);
    for (const Slic3r::Polygon_& hole : region.holes) {
        AddPolygonCrossings(hole, bounding_box.min.x, line_spacing, grid);
    }

    // Run ends move toward the inside: an upper end down, a lower end up.
    const auto nudged = [this](const Slic3r::Point& point, int s) {
        return Slic3r::Point(point.x, static_cast<Slic3r::coord_t>(static_cast<float>(point.y) +
                                                                   m_fEndOverlap * static_cast<float>(s)));
    };

    const std::size_t first_new = out->size();
    while (!grid.empty()) {
        const auto first_column = grid.begin();
        Column& v = first_column->second;
        if (v.empty()) {
            grid.erase(first_column);
            continue;
        }
        Slic3r::Check(v.size() % 2 == 0, "v.size() % 2 == 0", kSource, __LINE__);

        auto position = v.begin();
        IntersectionPoint p = position->second;
        if (p.type != IntersectionPoint::Lower) {
            grid.erase(first_column);
            continue;
        }
        Slic3r::Polyline_Slic3R polyline;
        polyline.points.push_back(p.position());

        while (true) {
            Column& column = grid[p.x];
            if (p.type == IntersectionPoint::Upper) {
                if (position == column.begin()) {
                    grid.erase(p.x);
                    break;
                }
                --position;
            } else {
                ++position;
                if (position == column.end()) {
                    grid.erase(p.x);
                    break;
                }
            }
            const IntersectionPoint b = position->second;
            if (b.type == p.type) {
                grid.erase(p.x);
                break;
            }
            const int s = b.type == IntersectionPoint::Upper ? 1 : -1;
            polyline.points.push_back(nudged(b.position(), s));
            column.erase(p.y);
            column.erase(position);
            if (column.empty()) {
                grid.erase(p.x);
            }
            if (b.link.empty()) {
                break;
            }
            for (const Slic3r::Point& point : b.link) {
                polyline.points.push_back(nudged(point, s));
            }

            const Slic3r::Point& target = b.link.back();
            const auto target_column = grid.find(target.x);
            if (target_column == grid.end()) {
                break;
            }
            const auto target_entry = target_column->second.find(target.y);
            if (target_entry == target_column->second.end()) {
                // The crossing was used already.
                break;
            }
            p = target_entry->second;
            position = target_entry;
            // On along the same kind further right, or around a hole back into b's own column.
            const bool onward = (p.type == b.type && p.x > b.x) || (p.type != b.type && p.x == b.x);
            if (!onward) {
                grid.erase(p.x);
                break;
            }
        }
        if (polyline.points.size() >= 2) {
            out->push_back(std::move(polyline));
        }
    }

    for (std::size_t i = first_new; i < out->size(); ++i) {
        (*out)[i].rotate(static_cast<double>(angle));
    }
}
