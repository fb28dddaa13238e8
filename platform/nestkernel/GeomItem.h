#pragma once
// The nesting kernel's geometry items: an ordered list of straight and circular-arc items that
// the kernel nests, writes as DXF and draws. Items are held through boost shared pointers; a
// list owns its items. Lengths are millimetres, angles radians, positive counter-clockwise.
#include <boost/shared_ptr.hpp>
#include <vector>

namespace ZavaDivedevuz {

class DoublePair {
public:
    DoublePair() = default;
    DoublePair(double x, double y) : m_x(x), m_y(y) {}

    double X() const { return m_x; }
    double Y() const { return m_y; }
    void SetX(double x) { m_x = x; }
    void SetY(double y) { m_y = y; }
    // Both coordinates within kEqualTolerance.
    bool Equal(const DoublePair& other) const;

    static constexpr double kEqualTolerance = 1e-6;

private:
    double m_x = 0.0;
    double m_y = 0.0;
};

class Point2D : public DoublePair {
public:
    using DoublePair::DoublePair;
};

class GeomItem {
public:
    // The item kinds that GetType reports.
    static constexpr int kLine = 0;
    static constexpr int kArc = 1;

    virtual ~GeomItem() = default;
    virtual int GetType() const = 0;
    virtual Point2D GetStartPoint() const = 0;
    virtual Point2D GetEndPoint() const = 0;
};

class LineItem : public GeomItem {
public:
    LineItem(const Point2D& start, const Point2D& end) : m_start(start), m_end(end) {}

    int GetType() const override { return kLine; }
    Point2D GetStartPoint() const override { return m_start; }
    Point2D GetEndPoint() const override { return m_end; }

private:
    Point2D m_start;
    Point2D m_end;
};

class ArcItem : public GeomItem {
public:
    // A full circle is start angle 0 and sweep 2 pi.
    ArcItem(const Point2D& centre, double radius, double startAngle, double sweepAngle)
        : m_centre(centre), m_dRadius(radius), m_dStartAngle(startAngle), m_dSweepAngle(sweepAngle) {}

    int GetType() const override { return kArc; }
    // The points at the start angle and at start + sweep on the circle.
    Point2D GetStartPoint() const override;
    Point2D GetEndPoint() const override;
    Point2D GetCenterPoint() const { return m_centre; }
    double GetRadius() const { return m_dRadius; }
    double GetStartAngle() const { return m_dStartAngle; }
    double GetSweepAngle() const { return m_dSweepAngle; }
    // The sweep is a whole turn (within kCircleTolerance), in either direction.
    bool IsCircle() const;

    static constexpr double kCircleTolerance = 1e-9;

private:
    Point2D m_centre;
    double m_dRadius = 0.0;
    double m_dStartAngle = 0.0;
    double m_dSweepAngle = 0.0;
};

using GeomItemPtr = boost::shared_ptr<GeomItem>;

// Items in order; walked with size and at, filled with push_back.
class GeomItemList : public std::vector<GeomItemPtr> {};

using GeomItemListPtr = boost::shared_ptr<GeomItemList>;

}  // namespace ZavaDivedevuz
