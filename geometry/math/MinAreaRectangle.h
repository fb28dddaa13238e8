#pragma once
// The smallest-area enclosing rectangle of a planar point set, found by turning a coordinate
// frame in small angle steps.
#include <vector>

struct PathPoint2D {
    double x = 0.0;
    double y = 0.0;

    PathPoint2D() = default;
    PathPoint2D(double px, double py) : x(px), y(py) {}
};

namespace MinAreaRectangle {

// Two opposite corners and the unit direction of the side that leaves the first corner.
struct Rectangle {
    PathPoint2D first;
    PathPoint2D opposite;
    PathPoint2D direction{1.0, 0.0};
};

// Where the line through the first corner along the direction meets the line through the
// opposite corner along the perpendicular of the direction.
PathPoint2D CornerOnFirstSide(const Rectangle& r);
// Where the line through the opposite corner along the direction meets the line through the
// first corner along the perpendicular.
PathPoint2D CornerOnSecondSide(const Rectangle& r);
// The product of the two side lengths that meet at CornerOnFirstSide.
double Area(const Rectangle& r);

}  // namespace MinAreaRectangle

// Turns a frame from angle 0 in steps of 0.0001 radian up to pi and keeps the frame whose
// axis-aligned extents have the smallest area. An empty point list gives a zero rectangle.
MinAreaRectangle::Rectangle FindMinAreaRectangle(std::vector<PathPoint2D> points);
