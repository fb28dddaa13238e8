#pragma once
// Axis-aligned boxes of integer, planar double and spatial double points.
#include "slic3r/Point.h"

namespace Slic3r {

// Boxes of points with x and y; an empty box has both corners at zero and is not defined.
template <class PointT>
class PlanarBox {
public:
    PointT min;
    PointT max;
    bool defined = false;

    PlanarBox() = default;
    PlanarBox(const PointT& min_, const PointT& max_) : min(min_), max(max_), defined(true) {}
    // The list must not be empty.
    explicit PlanarBox(const std::vector<PointT>& points);

    void merge(const PointT& point);
    void merge(const std::vector<PointT>& points);
    void merge(const PlanarBox& other);
    void offset(double distance);
    void scale(double factor);
    void translate(double dx, double dy);
    PointT size() const;
    // The integer box halves with truncation toward zero.
    PointT center() const;
    double radius() const;
    bool contains(const PointT& point) const;
};

class PointBox : public PlanarBox<Point> {
public:
    using PlanarBox<Point>::PlanarBox;
    PointBox() = default;
    PointBox(const PlanarBox<Point>& box) : PlanarBox<Point>(box) {}
    // The box of all the lines' end points.
    explicit PointBox(const Lines& lines);

    PointBox rotated(double angle) const;
    PointBox rotated(double angle, const Point& center) const;
    Polygon_ polygon() const;
};

class PointfBox : public PlanarBox<Pointf> {
public:
    using PlanarBox<Pointf>::PlanarBox;
    PointfBox() = default;
    PointfBox(const PlanarBox<Pointf>& box) : PlanarBox<Pointf>(box) {}
};

class Pointf3Box {
public:
    Pointf3 min;
    Pointf3 max;
    bool defined = false;

    Pointf3Box() = default;
    Pointf3Box(const Pointf3& min_, const Pointf3& max_) : min(min_), max(max_), defined(true) {}
    explicit Pointf3Box(const std::vector<Pointf3>& points);

    void merge(const Pointf3& point);
    void merge(const std::vector<Pointf3>& points);
    void merge(const Pointf3Box& other);
    void offset(double distance);
    void scale(double factor);
    void translate(double dx, double dy, double dz);
    Pointf3 size() const;
    Pointf3 center() const;
    double radius() const;
};

extern template class PlanarBox<Point>;
extern template class PlanarBox<Pointf>;

}  // namespace Slic3r
