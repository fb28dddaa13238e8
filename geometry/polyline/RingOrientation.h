#pragma once
// The turning sense of a closed ring of vertices, for the polyline and for code that holds its
// vertices as plain coordinates before it makes a polyline of them.

// Whether the closed ring of n vertices (its first vertex repeated at the end) turns
// counter-clockwise with x to the right and y up: the sign of the turn at its lowest vertex (the
// first of equal ones), or, where that vertex does not turn, at the next one that does. False for
// 3 vertices or fewer, and for a ring whose vertices all lie on one line. x(i) and y(i) give
// vertex i's coordinates.
template <class X, class Y>
bool RingTurnsCounterClockwise(int n, const X& x, const Y& y) {
    if (n <= 3) {
        return false;
    }
    int i = 0;
    for (int k = 1; k < n; ++k) {
        if (y(k) < y(i)) {
            i = k;
        }
    }
    // Each vertex is visited at most once.
    for (int visited = 0; visited < n; ++visited) {
        // The ring's ends are one vertex: its turn is between the edge into the last vertex and
        // the edge out of the first.
        const int before = i != 0 && i != n - 1 ? i - 1 : n - 2;
        const int at = i != 0 && i != n - 1 ? i : 0;
        const int after = i != 0 && i != n - 1 ? i + 1 : 1;
        const double ux = x(at) - x(before);
        const double uy = y(at) - y(before);
        const double wx = x(after) - x(at);
        const double wy = y(after) - y(at);
        const double z = ux * wy - uy * wx;
        if (z != 0.0) {
            return z > 0.0;
        }
        if (++i == n) {
            i = 1;
        }
    }
    return false;
}
