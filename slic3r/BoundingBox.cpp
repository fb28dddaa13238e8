/*
 * Builds and changes axis-aligned boxes in the plane and in space. Growth by a point, a list or a
 * box ends in the merge that takes a box, which is where the defined flag decides between adopting
 * the other corners and widening the present ones. The constructors that take lists start
 * undefined and merge item by item, so the first point sets both corners.
 */
#include "slic3r/BoundingBox.h"

#include <algorithm>
#include <cmath>

#include "slic3r/Line.h"
#include "slic3r/Polygon.h"

namespace Slic3r {

namespace {

// Integer division: corners at x = -4 and x = 1 sum to -3 and give a center of -1.
Point Halved(const Point& sum) {
    return Point(sum.x / 2, sum.y / 2);
}
Pointf Halved(const Pointf& sum) {
    return Pointf(sum.x / 2, sum.y / 2);
}

}  // namespace

template <class PointT>
PlanarBox<PointT>::PlanarBox(const std::vector<PointT>& points) {
    for (const PointT& p : points) {
        merge(p);
    }
}

template <class PointT>
void PlanarBox<PointT>::merge(const PointT& point) {
    merge(PlanarBox(point, point));
}

// An empty list leaves the box as it is.
template <class PointT>
void PlanarBox<PointT>::merge(const std::vector<PointT>& points) {
    if (!points.empty()) {
        merge(PlanarBox(points));
    }
}

template <class PointT>
void PlanarBox<PointT>::merge(const PlanarBox& other) {
    if (!other.defined) {
        return;
    }
    // The corners of an undefined box are only placeholders at zero. Taking min and max against
    // them would pull the origin into the box, so the other corners are copied instead.
    if (!defined) {
        min = other.min;
        max = other.max;
        defined = true;
        return;
    }
    min.x = std::min(min.x, other.min.x);
    min.y = std::min(min.y, other.min.y);
    max.x = std::max(max.x, other.max.x);
    max.y = std::max(max.y, other.max.y);
}

// Both corners move, so width and height change by twice the distance. An undefined box stays
// undefined, and a later merge overwrites its corners.
template <class PointT>
void PlanarBox<PointT>::offset(double distance) {
    min.translate(-distance, -distance);
    max.translate(distance, distance);
}

template <class PointT>
void PlanarBox<PointT>::scale(double factor) {
    min.scale(factor);
    max.scale(factor);
}

template <class PointT>
void PlanarBox<PointT>::translate(double dx, double dy) {
    min.translate(dx, dy);
    max.translate(dx, dy);
}

template <class PointT>
PointT PlanarBox<PointT>::size() const {
    return PointT(max.x - min.x, max.y - min.y);
}

template <class PointT>
PointT PlanarBox<PointT>::center() const {
    return Halved(PointT(min.x + max.x, min.y + max.y));
}

// Half the diagonal: a 6 by 8 box gives 5. The differences become double before squaring, because
// their squares could overflow the integer type.
template <class PointT>
double PlanarBox<PointT>::radius() const {
    const double dx = static_cast<double>(max.x - min.x);
    const double dy = static_cast<double>(max.y - min.y);
    return 0.5 * std::sqrt(dx * dx + dy * dy);
}

template <class PointT>
bool PlanarBox<PointT>::contains(const PointT& point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
}

// The header declares these two instantiations extern, so their code is generated here; another
// point type needs its own line.
template class PlanarBox<Point>;
template class PlanarBox<Pointf>;

PointBox::PointBox(const Lines& lines) {
    for (const Line& line : lines) {
        merge(line.a);
        merge(line.b);
    }
}

PointBox PointBox::rotated(double angle) const {
    PointBox out;
    // Each of the four corners can become an extreme after turning, so the two stored ones are not
    // enough. The loop variable is a copy, which leaves this box unchanged.
    for (Point corner : {min, max, Point(min.x, max.y), Point(max.x, min.y)}) {
        corner.rotate(angle);
        out.merge(corner);
    }
    return out;
}

PointBox PointBox::rotated(double angle, const Point& center) const {
    PointBox out;
    for (Point corner : {min, max, Point(min.x, max.y), Point(max.x, min.y)}) {
        corner.rotate(angle, center);
        out.merge(corner);
    }
    return out;
}

// Counter-clockwise with y pointing up, starting at min; the closing edge is implied.
Polygon_ PointBox::polygon() const {
    return Polygon_(Points{min, Point(max.x, min.y), max, Point(min.x, max.y)});
}

Pointf3Box::Pointf3Box(const std::vector<Pointf3>& points) {
    for (const Pointf3& p : points) {
        merge(p);
    }
}

void Pointf3Box::merge(const Pointf3& point) {
    merge(Pointf3Box(point, point));
}

void Pointf3Box::merge(const std::vector<Pointf3>& points) {
    if (!points.empty()) {
        merge(Pointf3Box(points));
    }
}

void Pointf3Box::merge(const Pointf3Box& other) {
    if (!other.defined) {
        return;
    }
    // As in the plane, the first defined box replaces the zero corners.
    if (!defined) {
        min = other.min;
        max = other.max;
        defined = true;
        return;
    }
    min = Pointf3(std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z));
    max = Pointf3(std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z));
}

void Pointf3Box::offset(double distance) {
    min.translate(-distance, -distance, -distance);
    max.translate(distance, distance, distance);
}

void Pointf3Box::scale(double factor) {
    min.scale(factor);
    max.scale(factor);
}

void Pointf3Box::translate(double dx, double dy, double dz) {
    min.translate(dx, dy, dz);
    max.translate(dx, dy, dz);
}

Pointf3 Pointf3Box::size() const {
    return Pointf3(max.x - min.x, max.y - min.y, max.z - min.z);
}

Pointf3 Pointf3Box::center() const {
    return Pointf3((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2);
}

// Half the space diagonal: sides of 2, 3 and 6 give 3.5.
double Pointf3Box::radius() const {
    return 0.5 * min.distance_to(max);
}

}  // namespace Slic3r
