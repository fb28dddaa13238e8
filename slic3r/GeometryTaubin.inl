#pragma once
// The circle fit is a template over the point range; included at the end of Geometry.h.
#include <cmath>
#include <limits>

namespace Slic3r::Geometry {

template <class Iterator>
Pointf circle_center_taubin(Iterator begin, Iterator end, std::size_t cycles) {
    Pointf sum;
    double n_flt = 0;
    for (Iterator it = begin; it != end; ++it) {
        sum.x += it->x;
        sum.y += it->y;
        n_flt += 1;
    }
    const Pointf centroid(sum.x / n_flt, sum.y / n_flt);

    double Mxx = 0, Myy = 0, Mxy = 0, Mxz = 0, Myz = 0, Mzz = 0;
    for (Iterator it = begin; it != end; ++it) {
        const double X = it->x - centroid.x;
        const double Y = it->y - centroid.y;
        const double Z = X * X + Y * Y;
        Mxx += X * X;
        Myy += Y * Y;
        Mxy += X * Y;
        Mxz += X * Z;
        Myz += Y * Z;
        Mzz += Z * Z;
    }
    Mxx /= n_flt;
    Myy /= n_flt;
    Mxy /= n_flt;
    Mxz /= n_flt;
    Myz /= n_flt;
    Mzz /= n_flt;

    // Coefficients of the characteristic polynomial, whose root Newton's method finds from 0.
    const double Mz = Mxx + Myy;
    const double Cov_xy = Mxx * Myy - Mxy * Mxy;
    const double C3 = 4 * Mz;
    const double C2 = -3 * Mz * Mz - Mzz;
    const double C1 = Mz * (Mzz - Mz * Mz) + 4 * Mz * Cov_xy - Mxz * Mxz - Myz * Myz;
    const double C0 = Mxz * Mxz * Myy + Myz * Myz * Mxx - 2 * Mxz * Myz * Mxy - Cov_xy * (Mzz - Mz * Mz);
    const double C22 = 2 * C2;
    const double C33 = 3 * C3;

    double xnew = 0;
    double ynew = 1e20;
    for (std::size_t iter = 0; iter < cycles; ++iter) {
        const double yold = ynew;
        ynew = C0 + xnew * (C1 + xnew * (C2 + xnew * C3));
        if (std::abs(ynew) > std::abs(yold)) {
            const double nan = std::numeric_limits<double>::quiet_NaN();
            return Pointf(nan, nan);
        }
        const double Dy = C1 + xnew * (C22 + xnew * C33);
        const double xold = xnew;
        xnew = xold - ynew / Dy;
        const bool last = std::abs((xnew - xold) / xnew) < 1e-12;
        if (xnew < 0) {
            xnew = 0;
        }
        if (last) {
            break;
        }
    }

    const double DET = xnew * xnew - xnew * Mz + Cov_xy;
    Pointf center(Mxz * (Myy - xnew) - Myz * Mxy, Myz * (Mxx - xnew) - Mxz * Mxy);
    center /= DET;
    center /= 2;
    return center + centroid;
}

}  // namespace Slic3r::Geometry
