/*
 * Gives plain coordinate structs value semantics: CPoint, CSize and CRect derive from POINT, SIZE
 * and RECT without adding data, so they convert to and from them freely. CRect's moving, growing
 * and combining operators rest on OffsetRect, InflateRect, IntersectRect and UnionRect. Sides are
 * not put in order by the constructors, so a rectangle can have a negative width or height until
 * NormalizeRect is called; such a rectangle counts as empty. Nothing checks coordinate arithmetic
 * for overflow.
 */
#pragma once
// CPoint, CSize and CRect: integer window coordinates, y growing downwards, as in MFC.
// A rectangle holds the points with left <= x < right and top <= y < bottom.
#include <algorithm>

#include "platform/mfc/Types.h"

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

class CPoint;

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE size) : SIZE(size) {}
    inline CSize(POINT point);

    void SetSize(int x, int y) {
        cx = x;
        cy = y;
    }
    bool operator==(SIZE other) const { return cx == other.cx && cy == other.cy; }
    bool operator!=(SIZE other) const { return !(*this == other); }
    void operator+=(SIZE other) {
        cx += other.cx;
        cy += other.cy;
    }
    void operator-=(SIZE other) {
        cx -= other.cx;
        cy -= other.cy;
    }
    CSize operator+(SIZE other) const { return CSize(cx + other.cx, cy + other.cy); }
    CSize operator-(SIZE other) const { return CSize(cx - other.cx, cy - other.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT point) : POINT(point) {}
    CPoint(SIZE size) : POINT{size.cx, size.cy} {}

    void SetPoint(int initX, int initY) {
        x = initX;
        y = initY;
    }
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }

    bool operator==(POINT other) const { return x == other.x && y == other.y; }
    bool operator!=(POINT other) const { return !(*this == other); }
    void operator+=(SIZE size) { Offset(size); }
    void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) { Offset(point); }
    void operator-=(POINT point) { Offset(-point.x, -point.y); }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    // The difference of two points is a distance and so a CSize, whereas subtracting a SIZE from a
    // point gives another point.
    CSize operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

inline CSize::CSize(POINT point) : SIZE{point.x, point.y} {}

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}
    // The pointer is read at once and not kept; it must not be null.
    CRect(LPCRECT rect) : RECT(*rect) {}
    // The far corner is the origin plus the size and lies just outside: point (10, 20) with size
    // (5, 5) gives right 15 and bottom 25, and the last column inside is 14.
    CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds towards zero: sides 0 and 5 give 2, sides -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // The pointer refers to this object itself, so a function that takes an LPRECT changes the
    // rectangle in place.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // A rectangle with swapped sides is empty here too, whatever area it spans. IsRectNull is
    // narrower: {5, 5, 5, 5} is empty but not null.
    BOOL IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // For {0, 0, 10, 10} the point (9, 9) is inside and (10, 5) is outside, so rectangles that
    // share an edge never both claim a point. With swapped sides no point is inside.
    BOOL PtInRect(POINT point) const {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    BOOL EqualRect(LPCRECT rect) const {
        return left == rect->left && top == rect->top && right == rect->right && bottom == rect->bottom;
    }

    void SetRect(int l, int t, int r, int b) { *static_cast<RECT*>(this) = RECT{l, t, r, b}; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT rect) { *static_cast<RECT*>(this) = *rect; }
    void InflateRect(int x, int y) { InflateRect(x, y, x, y); }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // Each amount moves its own side outwards, so InflateRect(2, 3) widens by 4 and heightens by
    // 6. Negative amounts shrink, which is how DeflateRect works; shrinking too far leaves the
    // sides swapped.
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int x, int y) {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    void MoveToX(int x) {
        // The right side must be set first, because Width() still needs the old left. Moving left
        // 10, right 30 to x = 5 gives right 20 + 5 = 25, then left 5; in the other order the width
        // would come out as 25.
        right = Width() + x;
        left = x;
    }
    void MoveToY(int y) {
        bottom = Height() + y;
        top = y;
    }
    void MoveToXY(int x, int y) {
        MoveToX(x);
        MoveToY(y);
    }
    // Rectangles built from two arbitrary corners need this before PtInRect, IntersectRect or
    // UnionRect, which treat swapped sides as empty.
    void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // The overlap of two rectangles; empty (all 0) and FALSE when they do not overlap.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) {
        // The result is built apart from this object because a or b may be this object, as in
        // operator&=. {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}; rectangles that only
        // touch give a zero width or height and count as not overlapping.
        const CRect result(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                           std::min(a->bottom, b->bottom));
        if (result.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = result;
        return TRUE;
    }
    // The smallest rectangle holding both; empty rectangles are left out.
    BOOL UnionRect(LPCRECT a, LPCRECT b) {
        // Copies keep the inputs intact for the tests even when a or b is this object, as in
        // operator|=.
        const CRect first(a), second(b);
        if (first.IsRectEmpty()) {
            *this = second;
        } else if (second.IsRectEmpty()) {
            *this = first;
        } else {
            // All four arguments are computed before SetRect stores any side, so reading through a
            // and b is still correct when one is this object. {0, 0, 10, 10} and {20, 20, 30, 30}
            // give {0, 0, 30, 30}, including the gap between them.
            SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom));
        }
        // Reached with an empty result only when both inputs were empty; the sides are then
        // cleared to 0.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        return TRUE;
    }

    bool operator==(const RECT& rect) const { return EqualRect(&rect); }
    bool operator!=(const RECT& rect) const { return !EqualRect(&rect); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator+=(SIZE size) { OffsetRect(size); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator&=(const RECT& rect) { IntersectRect(this, &rect); }
    void operator|=(const RECT& rect) { UnionRect(this, &rect); }
    CRect operator+(POINT point) const {
        CRect rect(*this);
        rect.OffsetRect(point);
        return rect;
    }
    CRect operator-(POINT point) const {
        CRect rect(*this);
        rect.OffsetRect(-point.x, -point.y);
        return rect;
    }
    CRect operator&(const RECT& other) const {
        CRect rect;
        rect.IntersectRect(this, &other);
        return rect;
    }
    CRect operator|(const RECT& other) const {
        CRect rect;
        rect.UnionRect(this, &other);
        return rect;
    }
};
