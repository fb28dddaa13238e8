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

// An axis-aligned box. A new box is empty (min above max) until a point is added.
class Rect2D {
public:
    Rect2D() = default;
    // The kernel's order: x from, x to, y from, y to.
    Rect2D(double xMin, double xMax, double yMin, double yMax)
        : m_xMin(xMin), m_yMin(yMin), m_xMax(xMax), m_yMax(yMax) {}

    bool IsEmpty() const { return m_xMin > m_xMax || m_yMin > m_yMax; }
    void AddPoint(double x, double y);
    double GetXMin() const { return m_xMin; }
    double GetYMin() const { return m_yMin; }
    double GetXMax() const { return m_xMax; }
    double GetYMax() const { return m_yMax; }
    void SetXMin(double x) { m_xMin = x; }
    void SetYMin(double y) { m_yMin = y; }
    void SetXMax(double x) { m_xMax = x; }
    void SetYMax(double y) { m_yMax = y; }
    double GetWidth() const { return IsEmpty() ? 0.0 : m_xMax - m_xMin; }
    double GetHeight() const { return IsEmpty() ? 0.0 : m_yMax - m_yMin; }
    double GetCenterPtX() const { return (m_xMin + m_xMax) / 2.0; }
    double GetCenterPtY() const { return (m_yMin + m_yMax) / 2.0; }

private:
    double m_xMin = 1e300;
    double m_yMin = 1e300;
    double m_xMax = -1e300;
    double m_yMax = -1e300;
};

// A plane affine transform: x' = a x + b y + tx, y' = c x + d y + ty. Each setter replaces the
// whole matrix.
class Matrix2D {
public:
    Matrix2D() = default;
    // Rotation by angle radians (counter-clockwise) about (cx, cy).
    void SetRotateByPt(double cx, double cy, double angle);
    // Scale about the origin; sy defaults to sx.
    void SetScale(double sx, double sy = 0.0);
    void SetTransfer(const DoublePair& offset);
    // The full matrix.
    void Set(double a, double b, double c, double d, double tx, double ty);
    DoublePair Apply(const DoublePair& p) const;
    // This matrix applied after other.
    Matrix2D Multiply(const Matrix2D& other) const;
    double Determinant() const { return m_a * m_d - m_b * m_c; }
    // Equal column lengths and orthogonal columns: circles stay circles.
    bool IsSimilarity() const;
    double A() const { return m_a; }
    double B() const { return m_b; }
    double C() const { return m_c; }
    double D() const { return m_d; }
    double TX() const { return m_tx; }
    double TY() const { return m_ty; }

private:
    double m_a = 1.0, m_b = 0.0, m_c = 0.0, m_d = 1.0, m_tx = 0.0, m_ty = 0.0;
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
    // Moves the item in place. An arc keeps its circle: under a matrix that is not a similarity
    // its radius scales by the root of the determinant (the import applies only similarities).
    virtual void Transform(const Matrix2D& matrix) = 0;
    // Grows the box by the item's true extent.
    virtual void AddToBox(Rect2D& box) const = 0;
};

class LineItem : public GeomItem {
public:
    LineItem(const Point2D& start, const Point2D& end) : m_start(start), m_end(end) {}

    int GetType() const override { return kLine; }
    Point2D GetStartPoint() const override { return m_start; }
    Point2D GetEndPoint() const override { return m_end; }
    void Transform(const Matrix2D& matrix) override;
    void AddToBox(Rect2D& box) const override;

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
    // A mirroring matrix (negative determinant) turns the sweep round, so the arc keeps running
    // from the transformed start point to the transformed end point.
    void Transform(const Matrix2D& matrix) override;
    // Start and end points and every axis point that the sweep passes, in either direction.
    void AddToBox(Rect2D& box) const override;

    static constexpr double kCircleTolerance = 1e-9;

private:
    Point2D m_centre;
    double m_dRadius = 0.0;
    double m_dStartAngle = 0.0;
    double m_dSweepAngle = 0.0;
};

using GeomItemPtr = boost::shared_ptr<GeomItem>;

// Items in order; walked with size and at, filled with push_back.
class GeomItemList : public std::vector<GeomItemPtr> {
public:
    // The box of every item by its true extent; empty for an empty list.
    Rect2D GetRectBox() const;
    // Changes the items in place: every list that shares them sees the change.
    void Transform(const Matrix2D& matrix);
};

using GeomItemListPtr = boost::shared_ptr<GeomItemList>;

}  // namespace ZavaDivedevuz
