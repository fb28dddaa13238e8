#pragma once
// Closed point chains that the kernel builds from chained line and arc items: a polygon keeps its
// vertices in chain order (the closing edge from the last vertex back to the first is implied).
#include <memory>
#include <vector>

#include "platform/nestkernel/GeomItem.h"

namespace ZavaDivedevuz {

// One edge of a polygon, from vertex i to vertex i + 1 (the last edge closes the chain).
class LineSeg2D {
public:
    LineSeg2D(const Point2D& start, const Point2D& end) : m_start(start), m_end(end) {}
    const Point2D& GetStartPt() const { return m_start; }
    const Point2D& GetEndPt() const { return m_end; }
    double GetLength() const;
    // The unit direction, (0, 0) for a zero-length edge.
    DoublePair GetDirection() const;

private:
    Point2D m_start;
    Point2D m_end;
};

class Polygon2D {
public:
    Polygon2D() = default;
    explicit Polygon2D(std::vector<Point2D> points) : m_points(std::move(points)) {}

    const std::vector<Point2D>& GetPointList() const { return m_points; }
    void AddPoint(const Point2D& point) { m_points.push_back(point); }
    // The edges in chain order; as many as there are points (none below two points).
    std::vector<LineSeg2D> GetLineList() const;
    Rect2D GetBoundaryRect() const;
    // Shoelace area: positive counter-clockwise.
    double GetSignedArea() const;
    double GetArea() const;

private:
    std::vector<Point2D> m_points;
};
using Polygon2DPtr = std::shared_ptr<Polygon2D>;
// The sheet dialog reads a polygon sheet's box through this name.
using Path2D = Polygon2D;

class Poly2DList : public std::vector<Polygon2DPtr> {
public:
    // Index of the polygon of largest area (the first of equal ones), -1 for an empty list.
    int GetMaxAreaPolyIndex() const;
    // The polygon of largest area, or null.
    Polygon2DPtr GetMaxAreaPoly() const;
    // Removes that very polygon (by identity); false when it is not in the list.
    bool RemovePoly(const Polygon2DPtr& polygon);
};
using Poly2DListPtr = std::shared_ptr<Poly2DList>;

}  // namespace ZavaDivedevuz
