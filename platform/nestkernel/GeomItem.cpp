/*
 * Implements the plane geometry under the nesting kernel: matrices move lines and arcs in place,
 * and boxes grow point by point to enclose them. A list passes each call on to its items, which
 * answer through the GeomItem interface. Arcs store centre, radius, start angle and signed sweep,
 * so their end points are computed on demand and a mirror shows up as a change of the sweep's
 * sign.
 */
#include "platform/nestkernel/GeomItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ZavaDivedevuz {

// Compares each axis on its own, so this is not a distance test. It is not transitive either: x
// values 0, 0.6e-6 and 1.2e-6 match as neighbours, but the first and last differ.
bool DoublePair::Equal(const DoublePair& other) const {
    return std::fabs(m_x - other.m_x) <= kEqualTolerance && std::fabs(m_y - other.m_y) <= kEqualTolerance;
}

Point2D ArcItem::GetStartPoint() const {
    return Point2D(m_centre.X() + m_dRadius * std::cos(m_dStartAngle),
                   m_centre.Y() + m_dRadius * std::sin(m_dStartAngle));
}

Point2D ArcItem::GetEndPoint() const {
    const double end = m_dStartAngle + m_dSweepAngle;
    return Point2D(m_centre.X() + m_dRadius * std::cos(end), m_centre.Y() + m_dRadius * std::sin(end));
}

bool ArcItem::IsCircle() const {
    return std::fabs(std::fabs(m_dSweepAngle) - 2.0 * std::numbers::pi) <= kCircleTolerance;
}

// An empty box needs no special case: its minimum is 1e300 and its maximum -1e300, so the first
// point replaces both.
void Rect2D::AddPoint(double x, double y) {
    m_xMin = std::min(m_xMin, x);
    m_yMin = std::min(m_yMin, y);
    m_xMax = std::max(m_xMax, x);
    m_yMax = std::max(m_yMax, y);
}

// The last two terms shift the result so that (cx, cy) stays fixed. A quarter turn about (1, 0)
// gives a shift of (1, -1), which maps (1, 0) to itself and (2, 0) to (1, 1).
void Matrix2D::SetRotateByPt(double cx, double cy, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Set(c, -s, s, c, cx - c * cx + s * cy, cy - s * cx - c * cy);
}

void Matrix2D::SetScale(double sx, double sy) {
    Set(sx, 0.0, 0.0, sy == 0.0 ? sx : sy, 0.0, 0.0);
}

void Matrix2D::SetTransfer(const DoublePair& offset) {
    Set(1.0, 0.0, 0.0, 1.0, offset.X(), offset.Y());
}

void Matrix2D::Set(double a, double b, double c, double d, double tx, double ty) {
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_tx = tx;
    m_ty = ty;
}

DoublePair Matrix2D::Apply(const DoublePair& p) const {
    return DoublePair(m_a * p.X() + m_b * p.Y() + m_tx, m_c * p.X() + m_d * p.Y() + m_ty);
}

// The argument acts first. Scale 2 multiplied by a shift of (1, 0) sends the origin to (2, 0); the
// other order sends it to (1, 0).
Matrix2D Matrix2D::Multiply(const Matrix2D& o) const {
    Matrix2D r;
    r.Set(m_a * o.m_a + m_b * o.m_c, m_a * o.m_b + m_b * o.m_d, m_c * o.m_a + m_d * o.m_c,
          m_c * o.m_b + m_d * o.m_d, m_a * o.m_tx + m_b * o.m_ty + m_tx, m_c * o.m_tx + m_d * o.m_ty + m_ty);
    return r;
}

bool Matrix2D::IsSimilarity() const {
    const double lenX = std::hypot(m_a, m_c);
    const double lenY = std::hypot(m_b, m_d);
    const double dot = m_a * m_b + m_c * m_d;
    const double scale = std::max(lenX, lenY);
    // The dot product is a product of two lengths, so its tolerance grows with the square of the
    // scale. Mirrors pass, and a zero matrix fails.
    return scale > 0.0 && std::fabs(lenX - lenY) <= 1e-9 * scale && std::fabs(dot) <= 1e-9 * scale * scale;
}

void LineItem::Transform(const Matrix2D& matrix) {
    const DoublePair s = matrix.Apply(m_start);
    const DoublePair e = matrix.Apply(m_end);
    m_start = Point2D(s.X(), s.Y());
    m_end = Point2D(e.X(), e.Y());
}

void LineItem::AddToBox(Rect2D& box) const {
    box.AddPoint(m_start.X(), m_start.Y());
    box.AddPoint(m_end.X(), m_end.Y());
}

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double NormaliseAngle(double a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0.0) {
        a += kTwoPi;
    }
    // Adding a whole turn to a tiny negative angle can round to exactly 2 pi, which must become 0
    // to stay in range.
    return a >= kTwoPi ? 0.0 : a;
}
}  // namespace

void ArcItem::Transform(const Matrix2D& matrix) {
    const bool circle = IsCircle();
    const DoublePair c = matrix.Apply(m_centre);
    // The direction of the start radius after the matrix (its linear part only).
    const double ux = std::cos(m_dStartAngle);
    const double uy = std::sin(m_dStartAngle);
    const double tx = matrix.A() * ux + matrix.B() * uy;
    const double ty = matrix.C() * ux + matrix.D() * uy;
    const double det = matrix.Determinant();
    m_centre = Point2D(c.X(), c.Y());
    // The determinant is the area factor, so its root is the length factor: doubling both axes
    // gives 4, and the radius doubles.
    m_dRadius *= std::sqrt(std::fabs(det));
    if (circle) {
        // A full circle keeps start 0 and a sweep of a whole turn in its own direction.
        m_dStartAngle = 0.0;
        if (det < 0.0) {
            m_dSweepAngle = -m_dSweepAngle;
        }
        return;
    }
    m_dStartAngle = NormaliseAngle(std::atan2(ty, tx));
    // Mirroring y turns start 30 and sweep 60 degrees into start 330 and sweep -60, which ends at
    // 270, the image of 90.
    if (det < 0.0) {
        m_dSweepAngle = -m_dSweepAngle;
    }
}

void ArcItem::AddToBox(Rect2D& box) const {
    const Point2D s = GetStartPoint();
    const Point2D e = GetEndPoint();
    box.AddPoint(s.X(), s.Y());
    box.AddPoint(e.X(), e.Y());
    // The sweep as a counter-clockwise run from lo to lo + |sweep|.
    const double lo = m_dSweepAngle >= 0.0 ? m_dStartAngle : m_dStartAngle + m_dSweepAngle;
    const double span = std::fabs(m_dSweepAngle);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double axis = quarter * std::numbers::pi / 2.0;
        // Measures how far past lo each axis direction lies, in [0, 2 pi). For lo 30 and span 90
        // degrees, the axis at 90 gives 60 and is added, while the one at 0 gives 330 and is not.
        // The small slack below keeps an axis point at the very end of the sweep.
        double rel = std::fmod(axis - lo, kTwoPi);
        if (rel < 0.0) {
            rel += kTwoPi;
        }
        if (rel <= span + 1e-12) {
            box.AddPoint(m_centre.X() + m_dRadius * std::cos(axis),
                         m_centre.Y() + m_dRadius * std::sin(axis));
        }
    }
}

Rect2D GeomItemList::GetRectBox() const {
    Rect2D box;
    for (const GeomItemPtr& item : *this) {
        if (item) {
            item->AddToBox(box);
        }
    }
    return box;
}

// An item held twice in the list is transformed twice.
void GeomItemList::Transform(const Matrix2D& matrix) {
    for (const GeomItemPtr& item : *this) {
        if (item) {
            item->Transform(matrix);
        }
    }
}

}  // namespace ZavaDivedevuz
