#pragma once
// Evaluation of non-rational B-spline curves from a degree p, a knot vector U of n + p + 2
// non-decreasing doubles and n + 1 control points. Points are OpenCV's single-precision types,
// so sums of control points carry single-precision rounding.
#include <opencv2/core.hpp>

// The index i of the knot span holding u, U[i] <= u < U[i + 1]. The end of the range (u within
// 1e-13 of U[n + 1]) and anything beyond it belong to the last span n; a u below U[p] gives p.
int FindSpan(int n, int p, double u, const double* U);

// N[0..p]: the p + 1 basis functions of degree p that are non-zero on span i, at u.
void BasisFuns(int i, double u, int p, const double* U, double* N);

// The curve point at u; the control points' z is accumulated but not returned.
void CurvePoint(int n, int p, const double* U, const cv::Point3f* P, double u, cv::Point2f* C);
