#include "geometry/math/BSpline.h"

#include <cmath>
#include <vector>

int FindSpan(int n, int p, double u, const double* U) {
    if (n < p) {
        return n;  // fewer than p + 1 control points: no span to search
    }
    // Guarding both ends keeps the search bracketed by U[low] <= u < U[high], so it always ends;
    // a sampler that overshoots the last knot by rounding lands in the last span.
    if (std::fabs(u - U[n + 1]) <= 1e-13 || u >= U[n + 1]) {
        return n;
    }
    if (u < U[p]) {
        return p;
    }
    int low = p;
    int high = n + 1;
    int mid = (low + high) / 2;
    while (u < U[mid] || u >= U[mid + 1]) {
        if (u < U[mid]) {
            high = mid;
        } else {
            low = mid;
        }
        mid = (low + high) / 2;
    }
    return mid;
}

void BasisFuns(int i, double u, int p, const double* U, double* N) {
    std::vector<double> left(static_cast<std::size_t>(p + 1));
    std::vector<double> right(static_cast<std::size_t>(p + 1));
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[i + 1 - j];
        right[j] = U[i + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

void CurvePoint(int n, int p, const double* U, const cv::Point3f* P, double u, cv::Point2f* C) {
    const int span = FindSpan(n, p, u, U);
    std::vector<double> N(static_cast<std::size_t>(p + 1));
    BasisFuns(span, u, p, U, N.data());
    cv::Point3f Cw(0.0f, 0.0f, 0.0f);
    for (int j = 0; j <= p; ++j) {
        Cw = Cw + N[j] * P[span - p + j];
    }
    *C = cv::Point2f(Cw.x, Cw.y);
}
