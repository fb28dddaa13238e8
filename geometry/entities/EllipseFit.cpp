// Ellipse fitting through measured points: the box fit by two least-squares conic fits,
// solved through the pseudo-inverse from a singular value decomposition, and a direct conic fit.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/entities/Ellipse.h"

// Overwrites the centre, both semi-axes, the rotation and the angles in place, so m_pCenter must
// already exist. m_bParamAngles and m_pMidDot are left as they were.
int CEllipse::FitFivePoints(const CDot points[5]) {
    // The fit works on whole millimetres.
    constexpr double kScale = 1.0;
    int xs[5];
    int ys[5];
    for (int i = 0; i < 5; ++i) {
        // The cast truncates toward zero, so 12.9 becomes 12 and -12.9 becomes -12.
        xs[i] = static_cast<int>(points[i].m_dX * kScale);
        ys[i] = static_cast<int>(points[i].m_dY * kScale);
    }
    EllipseBox box;
    FitEllipseBox(xs, ys, 5, &box);
    m_pCenter->SetXYZ(box.m_fCenterX / kScale, box.m_fCenterY / kScale, 0.0);
    m_dMajorRadius = box.m_fWidth / 2.0 / kScale;
    m_dMinorRadius = box.m_fHeight / 2.0 / kScale;
    m_dRotation = box.m_fAngle * std::numbers::pi / 180.0;
    // FitEllipseBox hands back the shorter side as the width, with the angle belonging to that
    // side. The swap restores a >= b, and the quarter turn moves the rotation onto the longer
    // axis. A box of 40 x 100 at 90 degrees gives 20 and 50, which become a = 50, b = 20 and a
    // rotation of pi, the same axis line as 0.
    if (m_dMajorRadius < m_dMinorRadius) {
        std::swap(m_dMajorRadius, m_dMinorRadius);
        m_dRotation += std::numbers::pi / 2.0;
    }
    m_dStartAngle = 0.0;
    m_dEndAngle = 2.0 * std::numbers::pi;
    return 1;
}

// Works in two stages: a general conic yields only the centre, then a conic with no linear terms,
// fitted about that centre, yields the axes and the angle. All three linear systems go through
// SolveLeastSquares, which overwrites the matrix it is given, so each stage builds its own.
void CEllipse::FitEllipseBox(const int* xs, const int* ys, int n, EllipseBox* out) {
    ASSERT(xs != nullptr && ys != nullptr && out != nullptr && n > 0);
    constexpr float kTolerance = 1e-6f;
    // Single precision carries about seven digits and the fit squares the coordinates. Working
    // relative to the mean keeps those squares small for points far from the origin; the mean is
    // added back at the end.
    float mx = 0.0f;
    float my = 0.0f;
    for (int i = 0; i < n; ++i) {
        mx += static_cast<float>(xs[i]);
        my += static_cast<float>(ys[i]);
    }
    mx /= static_cast<float>(n);
    my /= static_cast<float>(n);
    std::vector<float> px(static_cast<size_t>(n));
    std::vector<float> py(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        px[static_cast<size_t>(i)] = static_cast<float>(xs[i]) - mx;
        py[static_cast<size_t>(i)] = static_cast<float>(ys[i]) - my;
    }

    // First fit: the general conic A px^2 + B py^2 + C px py - D px - E py + 10000 = 0.
    std::vector<float> a(static_cast<size_t>(n) * 5);
    std::vector<float> rhs(static_cast<size_t>(n), 10000.0f);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        // One equation per point, with the constant moved to the right-hand side: -A px^2 - B py^2
        // - C px py + D px + E py = 10000. The constant only sets the scale of the coefficients,
        // and that scale cancels when the centre is solved from them.
        float* row = &a[i * 5];
        row[0] = -px[i] * px[i];
        row[1] = -py[i] * py[i];
        row[2] = -px[i] * py[i];
        row[3] = px[i];
        row[4] = py[i];
    }
    float g[5] = {0, 0, 0, 0, 0};
    SolveLeastSquares(a.data(), n, 5, rhs.data(), g, kTolerance);

    // Centre: where the gradient of the conic vanishes.
    float centreMatrix[4] = {2.0f * g[0], g[2], g[2], 2.0f * g[1]};
    // The two partial derivatives set to zero read 2A x + C y = D and C x + 2B y = E, where g
    // holds A, B, C, D, E in that order.
    const float centreRhs[2] = {g[3], g[4]};
    float r[2] = {0.0f, 0.0f};
    SolveLeastSquares(centreMatrix, 2, 2, centreRhs, r, kTolerance);

    // Second fit about the centre: g0 X^2 + g1 Y^2 + g2 XY = 1.
    std::vector<float> b(static_cast<size_t>(n) * 3);
    std::vector<float> ones(static_cast<size_t>(n), 1.0f);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        // r is relative to the mean, as px and py are, so the difference is the offset from the
        // fitted centre.
        const float dx = px[i] - r[0];
        const float dy = py[i] - r[1];
        b[i * 3 + 0] = dx * dx;
        b[i * 3 + 1] = dy * dy;
        b[i * 3 + 2] = dx * dy;
    }
    float h[3] = {0.0f, 0.0f, 0.0f};
    SolveLeastSquares(b.data(), n, 3, ones.data(), h, kTolerance);

    // For a major axis at angle phi, h[2] is proportional to -sin(2 phi) and h[1] - h[0] to cos(2
    // phi), with the same positive factor. The arctangent is therefore -2 phi, and theta comes out
    // as the direction of the major axis.
    const float theta = -0.5f * std::atan2(h[2], h[1] - h[0]);
    float u = std::sin(-2.0f * theta);
    if (std::fabs(u) > std::fabs(h[2]) * kTolerance) {
        // The sine equals h[2] divided by the length of the vector (h[1] - h[0], h[2]), so this
        // quotient recovers that length, which is the difference between the two eigenvalues
        // doubled.
        u = h[2] / u;
    } else {
        u = h[1] - h[0];
    }
    // Half of h[0] + h[1] - u is the smaller eigenvalue, 1/a^2, so the semi-axis is sqrt(2 / ra).
    // With h = {1/2500, 1/400, 0}, u is 0.0021 and ra is 0.0008, giving 50; the plus sign below
    // gives 0.005 and so 20.
    float ra = std::fabs(h[0] + h[1] - u);
    if (ra > kTolerance) {
        ra = std::sqrt(2.0f / ra);
    }
    float rb = std::fabs(h[0] + h[1] + u);
    if (rb > kTolerance) {
        rb = std::sqrt(2.0f / rb);
    }
    out->m_fCenterX = r[0] + mx;
    out->m_fCenterY = r[1] + my;
    out->m_fWidth = 2.0f * ra;
    out->m_fHeight = 2.0f * rb;
    // From here on the width is the shorter side. The angle below is theta plus 90 degrees to
    // match, because theta points along the longer one. FitFivePoints relies on this pairing.
    if (out->m_fWidth > out->m_fHeight) {
        std::swap(out->m_fWidth, out->m_fHeight);
    }
    float angle = 90.0f + theta * 180.0f / 3.1415926f;
    if (angle < -180.0f) {
        angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle -= 360.0f;
    }
    out->m_fAngle = angle;
}

// Destroys both matrix and rhs while eliminating. x is written only in the back substitution, so a
// return of 0 leaves it untouched.
int CEllipse::GaussSolve(double* matrix, double* rhs, double* x, int n) {
    auto at = [&](int row, int col) -> double& { return matrix[static_cast<size_t>(row) * n + col]; };
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row) {
            // Taking the largest remaining entry of the column keeps every factor f at magnitude 1
            // or below, which limits the growth of rounding errors.
            if (std::fabs(at(row, col)) > std::fabs(at(pivot, col))) {
                pivot = row;
            }
        }
        // The threshold is absolute, not relative to the size of the entries. It also guarantees
        // that the divisions by the diagonal, here and in the back substitution, never meet a
        // zero.
        if (std::fabs(at(pivot, col)) < 1e-20) {
            return 0;
        }
        if (pivot != col) {
            for (int k = 0; k < n; ++k) {
                std::swap(at(col, k), at(pivot, k));
            }
            std::swap(rhs[col], rhs[pivot]);
        }
        for (int row = col + 1; row < n; ++row) {
            const double f = at(row, col) / at(col, col);
            for (int k = col; k < n; ++k) {
                at(row, k) -= f * at(col, k);
            }
            rhs[row] -= f * rhs[col];
        }
    }
    // Runs from the last row upwards because each row needs the x values of all later columns.
    for (int row = n - 1; row >= 0; --row) {
        double sum = rhs[row];
        for (int k = row + 1; k < n; ++k) {
            sum -= at(row, k) * x[k];
        }
        x[row] = sum / at(row, row);
    }
    return 1;
}

// Fixes the coefficient of x^2 at 1, leaving five unknowns, and solves them directly in double
// precision. out is written only once every check has passed, so a return of 0 leaves it
// unchanged.
int CEllipse::FitLeastSquares(const int* xs, const int* ys, int n, EllipseConicFit* out) {
    ASSERT(xs != nullptr && ys != nullptr && out != nullptr);
    // Normal equations of x^2 + A xy + B y^2 + C x + D y + E = 0 over the points.
    double normal[25] = {};
    double rhs[5] = {};
    for (int i = 0; i < n; ++i) {
        const double x = xs[i];
        const double y = ys[i];
        const double row[5] = {x * y, y * y, x, y, 1.0};
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                normal[r * 5 + c] += row[r] * row[c];
            }
            // The x^2 term has no unknown, so it moves to the right-hand side with a minus sign.
            rhs[r] -= row[r] * x * x;
        }
    }
    double k[5] = {};
    if (GaussSolve(normal, rhs, k, 5) == 0) {
        return 0;
    }
    const double A = k[0], B = k[1], C = k[2], D = k[3], E = k[4];
    const double det = A * A - 4.0 * B;
    // The negated comparison also rejects a NaN determinant, which a plain det >= 0.0 would let
    // through.
    if (!(det < 0.0)) {
        return 0;  // not an ellipse
    }
    // Solves 2x + A y + C = 0 and A x + 2B y + D = 0, the zero gradient of the conic. The check
    // above has ruled out a zero divisor.
    const double x0 = (2.0 * B * C - A * D) / det;
    const double y0 = (2.0 * D - A * C) / det;
    // About the centre the conic is Q(X, Y) + f0 = 0 with Q of matrix [[1, A/2], [A/2, B]].
    const double f0 = (C * x0 + D * y0) / 2.0 + E;
    // mean - spread and mean + spread are the eigenvalues of Q. The smaller one belongs to the
    // longer axis: x^2 + 4y^2 - 100 = 0 gives mean 2.5 and spread 1.5, so eigenvalues 1 and 4 and
    // semi-axes 10 and 5.
    const double mean = (1.0 + B) / 2.0;
    const double spread = std::sqrt(((1.0 - B) / 2.0) * ((1.0 - B) / 2.0) + A * A / 4.0);
    const double small = mean - spread;
    const double large = mean + spread;
    // f0 must be negative for the conic to have real extent; at zero it shrinks to a single point
    // and above zero no real point satisfies it.
    if (!(small > 0.0) || !(f0 < 0.0)) {
        return 0;
    }
    out->m_dCenterX = x0;
    out->m_dCenterY = y0;
    out->m_dMajor = std::sqrt(-f0 / small);
    out->m_dMinor = std::sqrt(-f0 / large);
    // The arctangent gives the principal axis within 45 degrees of x. When B is below 1 the conic
    // is steeper along that axis, making it the minor one, so 90 degrees are added to reach the
    // major axis.
    double angle = 0.5 * std::atan(A / (1.0 - B)) * 180.0 / 3.1415926;
    if (B < 1.0) {
        angle += 90.0;
    }
    out->m_dAngle = angle;
    return 1;
}

// Supplies the scratch storage for SolveByPseudoInverse. U is a full m x m matrix, so memory grows
// with the square of the number of equations: 1000 points need a million floats for U alone.
int CEllipse::SolveLeastSquares(float* a, int m, int n, const float* rhs, float* x, float tolerance) {
    std::vector<float> pinv(static_cast<size_t>(n) * m);
    std::vector<float> u(static_cast<size_t>(m) * m);
    std::vector<float> v(static_cast<size_t>(n) * n);
    return SolveByPseudoInverse(a, m, n, rhs, x, pinv.data(), u.data(), v.data(), tolerance);
}

// Multiplies the pseudo-inverse by rhs, which holds m values, to give the n values of x. On
// failure x keeps its earlier content. rhs and x must not overlap, since every row reads all of
// rhs after earlier entries of x have been stored.
int CEllipse::SolveByPseudoInverse(float* a, int m, int n, const float* rhs, float* x, float* pinv, float* u,
                                   float* v, float tolerance) {
    const int result = PseudoInverse(a, m, n, pinv, u, v, tolerance);
    if (result < 0) {
        return result;
    }
    for (int i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < m; ++j) {
            sum += pinv[static_cast<size_t>(i) * m + j] * rhs[j];
        }
        x[i] = sum;
    }
    return result;
}

int CEllipse::PseudoInverse(float* a, int m, int n, float* pinv, float* u, float* v, float tolerance) {
    const int result = SingularValueDecomposition(a, m, n, u, v, tolerance);
    if (result < 0) {
        return result;
    }
    const int count = std::min(m, n);
    int k = 0;
    // The singular values arrive sorted, so the first zero marks the rank and everything after it
    // is zero too. Leaving those out avoids a division by zero and gives the solution of least
    // norm when the system is rank deficient.
    while (k < count && a[static_cast<size_t>(k) * n + k] != 0.0f) {
        ++k;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            float sum = 0.0f;
            for (int l = 0; l < k; ++l) {
                sum += v[static_cast<size_t>(i) * n + l] * u[static_cast<size_t>(j) * m + l] /
                       a[static_cast<size_t>(l) * n + l];
            }
            pinv[static_cast<size_t>(i) * m + j] = sum;
        }
    }
    return result;
}

namespace {

float Hypot(float a, float b) {
    return std::hypot(a, b);
}

// Golub-Reinsch on a row-major m x n matrix with m >= n: on return `a`
// holds U (m x n, thin), w the singular values and v (n x n) the right vectors. False when a
// value does not settle within 60 sweeps.
bool ThinSvd(std::vector<float>& a, int m, int n, std::vector<float>& w, std::vector<float>& v,
             float tolerance) {
    // Reduces A to bidiagonal form, builds V and then U from the stored reflections, and finally
    // drives the superdiagonal to zero. w holds the diagonal and e[i] the entry linking w[i - 1]
    // and w[i], so e[0] is always outside the matrix.
    auto A = [&](int i, int j) -> float& { return a[static_cast<size_t>(i) * n + j]; };
    auto V = [&](int i, int j) -> float& { return v[static_cast<size_t>(i) * n + j]; };
    std::vector<float> e(static_cast<size_t>(n), 0.0f);
    w.assign(static_cast<size_t>(n), 0.0f);
    v.assign(static_cast<size_t>(n) * n, 0.0f);

    // Householder reduction to bidiagonal form.
    float g = 0.0f, scale = 0.0f;
    for (int i = 0; i < n; ++i) {
        const int l = i + 1;
        // g and scale still come from the row step of the previous pass, so this stores that
        // superdiagonal entry. They start at zero, which makes e[0] zero.
        e[i] = scale * g;
        g = scale = 0.0f;
        float s = 0.0f;
        for (int k = i; k < m; ++k) {
            scale += std::fabs(A(k, i));
        }
        if (scale != 0.0f) {
            for (int k = i; k < m; ++k) {
                // Dividing by the sum of magnitudes keeps the squares from overflowing or
                // vanishing; the scale is multiplied back in afterwards.
                A(k, i) /= scale;
                s += A(k, i) * A(k, i);
            }
            const float f = A(i, i);
            // Giving g the opposite sign to f makes f - g an addition of magnitudes, so no digits
            // cancel. A column (3, 4) has scale 7 and g = -5/7, so its diagonal entry becomes -5.
            g = -std::copysign(std::sqrt(s), f);
            const float h = f * g - s;
            A(i, i) = f - g;
            for (int j = l; j < n; ++j) {
                float sum = 0.0f;
                for (int k = i; k < m; ++k) {
                    sum += A(k, i) * A(k, j);
                }
                const float factor = sum / h;
                for (int k = i; k < m; ++k) {
                    A(k, j) += factor * A(k, i);
                }
            }
            for (int k = i; k < m; ++k) {
                A(k, i) *= scale;
            }
        }
        w[i] = scale * g;
        g = scale = s = 0.0f;
        if (i != n - 1) {
            for (int k = l; k < n; ++k) {
                scale += std::fabs(A(i, k));
            }
            if (scale != 0.0f) {
                for (int k = l; k < n; ++k) {
                    A(i, k) /= scale;
                    s += A(i, k) * A(i, k);
                }
                const float f = A(i, l);
                g = -std::copysign(std::sqrt(s), f);
                const float h = f * g - s;
                A(i, l) = f - g;
                for (int k = l; k < n; ++k) {
                    // The tail of e serves as scratch here. Each of these slots receives its real
                    // superdiagonal value at the start of a later pass, before anything reads it.
                    e[k] = A(i, k) / h;
                }
                for (int j = l; j < m; ++j) {
                    float sum = 0.0f;
                    for (int k = l; k < n; ++k) {
                        sum += A(j, k) * A(i, k);
                    }
                    for (int k = l; k < n; ++k) {
                        A(j, k) += sum * e[k];
                    }
                }
                for (int k = l; k < n; ++k) {
                    // The reflection vector stays in row i to the right of the diagonal, where the
                    // accumulation of V picks it up; the column vectors stay in A likewise for U.
                    A(i, k) *= scale;
                }
            }
        }
    }

    // Right-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        const int l = i + 1;
        if (i < n - 1) {
            if (g != 0.0f) {
                for (int j = l; j < n; ++j) {
                    // Two separate divisions avoid forming the product A(i, l) * g, which could
                    // underflow.
                    V(j, i) = (A(i, j) / A(i, l)) / g;
                }
                for (int j = l; j < n; ++j) {
                    float sum = 0.0f;
                    for (int k = l; k < n; ++k) {
                        sum += A(i, k) * V(k, j);
                    }
                    for (int k = l; k < n; ++k) {
                        V(k, j) += sum * V(k, i);
                    }
                }
            }
            for (int j = l; j < n; ++j) {
                V(i, j) = V(j, i) = 0.0f;
            }
        }
        V(i, i) = 1.0f;
        g = e[i];
    }

    // Left-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        const int l = i + 1;
        g = w[i];
        // U replaces the reflection vectors in place, so the part of row i right of the diagonal
        // is cleared before the later columns are updated.
        for (int j = l; j < n; ++j) {
            A(i, j) = 0.0f;
        }
        if (g != 0.0f) {
            g = 1.0f / g;
            for (int j = l; j < n; ++j) {
                float sum = 0.0f;
                for (int k = l; k < m; ++k) {
                    sum += A(k, i) * A(k, j);
                }
                const float factor = (sum / A(i, i)) * g;
                for (int k = i; k < m; ++k) {
                    A(k, j) += factor * A(k, i);
                }
            }
            for (int j = i; j < m; ++j) {
                A(j, i) *= g;
            }
        } else {
            // A zero diagonal value means that no reflection was made for this column; with the 1
            // added below it becomes a plain unit vector.
            for (int j = i; j < m; ++j) {
                A(j, i) = 0.0f;
            }
        }
        A(i, i) += 1.0f;
    }

    // Diagonalisation of the bidiagonal form by implicitly shifted QR sweeps.
    for (int k = n - 1; k >= 0; --k) {
        for (int sweep = 1;; ++sweep) {
            bool cancel = true;
            int l = k;
            for (; l >= 0; --l) {
                // Testing l == 0 first ends the search before w[-1] could be read, and it means
                // the loop always leaves through a break.
                if (l == 0 || std::fabs(e[l]) <= tolerance * (std::fabs(w[l - 1]) + std::fabs(w[l]))) {
                    cancel = false;
                    break;
                }
                const float neighbours = std::fabs(e[l - 1]) + std::fabs(e[l]);
                if (std::fabs(w[l - 1]) <= tolerance * neighbours) {
                    w[l - 1] = 0.0f;
                    break;
                }
            }
            if (cancel) {
                // w[l-1] is zero: rotate e[l..k] away.
                const int nm = l - 1;
                float c = 0.0f, s = 1.0f;
                for (int i = l; i <= k; ++i) {
                    const float f = s * e[i];
                    e[i] = c * e[i];
                    // Once the carried value is negligible the rest of the row needs no rotation.
                    // Past this test f is nonzero, so the reciprocal of h below is defined.
                    if (std::fabs(f) <= tolerance * std::fabs(w[i])) {
                        break;
                    }
                    const float gi = w[i];
                    float h = Hypot(f, gi);
                    w[i] = h;
                    h = 1.0f / h;
                    c = gi * h;
                    s = -f * h;
                    for (int j = 0; j < m; ++j) {
                        const float y = A(j, nm);
                        const float z = A(j, i);
                        A(j, nm) = y * c + z * s;
                        A(j, i) = z * c - y * s;
                    }
                }
            }
            float z = w[k];
            // With l equal to k the value is decoupled from its neighbours and final. A negative
            // one is made positive by negating its column of V as well, which leaves the product U
            // S V^T unchanged.
            if (l == k) {
                if (z < 0.0f) {
                    w[k] = -z;
                    for (int j = 0; j < n; ++j) {
                        V(j, k) = -V(j, k);
                    }
                }
                break;
            }
            if (sweep > 60) {
                return false;
            }
            // Shift from the trailing 2 x 2 block.
            float x = w[l];
            const int nm = k - 1;
            float y = w[nm];
            float gg = e[nm];
            float h = e[k];
            // Only blocks with l < k get here, so the search has already found e[k], w[k - 1] and
            // w[l] to be non-negligible, and they can serve as divisors.
            float f = ((y - z) * (y + z) + (gg - h) * (gg + h)) / (2.0f * h * y);
            gg = Hypot(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + std::copysign(gg, f))) - h)) / x;
            float c = 1.0f, s = 1.0f;
            // Chases the unwanted entry down the block: each step rotates two columns of V to
            // remove it on one side of the diagonal, then two columns of U to remove it on the
            // other.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                gg = e[i];
                y = w[i];
                h = s * gg;
                gg = c * gg;
                z = Hypot(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + gg * s;
                gg = gg * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 0; jj < n; ++jj) {
                    const float vx = V(jj, j);
                    const float vz = V(jj, i);
                    V(jj, j) = vx * c + vz * s;
                    V(jj, i) = vz * c - vx * s;
                }
                z = Hypot(f, h);
                w[j] = z;
                if (z != 0.0f) {
                    z = 1.0f / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * gg + s * y;
                x = c * y - s * gg;
                for (int jj = 0; jj < m; ++jj) {
                    const float ay = A(jj, j);
                    const float az = A(jj, i);
                    A(jj, j) = ay * c + az * s;
                    A(jj, i) = az * c - ay * s;
                }
            }
            // The first step of the chase wrote its z into e[l], which lies outside the block, so
            // it is reset. f and x are what remains for the last superdiagonal and diagonal
            // entries.
            e[l] = 0.0f;
            e[k] = f;
            w[k] = x;
        }
    }
    return true;
}

}  // namespace

// Works on a copy, so a, u and v are modified only after ThinSvd has succeeded. A 4 x 5 matrix is
// wide and is decomposed as its 5 x 4 transpose.
int CEllipse::SingularValueDecomposition(float* a, int m, int n, float* u, float* v, float tolerance) {
    ASSERT(a != nullptr && u != nullptr && v != nullptr && m > 0 && n > 0);
    // The thin decomposition needs at least as many rows as columns; a wide matrix is
    // decomposed through its transpose, with the roles of U and V exchanged.
    const bool wide = m < n;
    const int rows = wide ? n : m;
    const int cols = wide ? m : n;
    std::vector<float> work(static_cast<size_t>(rows) * cols);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const float value = a[static_cast<size_t>(i) * n + j];
            if (wide) {
                work[static_cast<size_t>(j) * cols + i] = value;
            } else {
                work[static_cast<size_t>(i) * cols + j] = value;
            }
        }
    }
    std::vector<float> w;
    std::vector<float> right;
    if (!ThinSvd(work, rows, cols, w, right, tolerance)) {
        return -1;
    }
    // Singular values in non-increasing order, with their vectors.
    std::vector<int> order(static_cast<size_t>(cols));
    for (int i = 0; i < cols; ++i) {
        order[static_cast<size_t>(i)] = i;
    }
    // ThinSvd leaves the values in the order in which they settled by position. PseudoInverse
    // stops at the first zero, so it depends on this sorting.
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return w[static_cast<size_t>(x)] > w[static_cast<size_t>(y)]; });

    // U is m x m and V is n x n; columns past the smaller size stay zero (they do not take
    // part in the pseudo-inverse).
    std::fill(u, u + static_cast<size_t>(m) * m, 0.0f);
    std::fill(v, v + static_cast<size_t>(n) * n, 0.0f);
    for (int c = 0; c < cols; ++c) {
        const int source = order[static_cast<size_t>(c)];
        for (int r = 0; r < rows; ++r) {
            const float left = work[static_cast<size_t>(r) * cols + source];
            if (wide) {
                // The transpose satisfies A^T = V S U^T, so for a wide matrix the left vectors of
                // the copy are the right vectors of A, and the other way round.
                v[static_cast<size_t>(r) * n + c] = left;
            } else {
                u[static_cast<size_t>(r) * m + c] = left;
            }
        }
        for (int r = 0; r < cols; ++r) {
            const float rightValue = right[static_cast<size_t>(r) * cols + source];
            if (wide) {
                u[static_cast<size_t>(r) * m + c] = rightValue;
            } else {
                v[static_cast<size_t>(r) * n + c] = rightValue;
            }
        }
    }
    // Clears all of A before writing the diagonal, since the input values are still in it.
    std::fill(a, a + static_cast<size_t>(m) * n, 0.0f);
    for (int c = 0; c < cols; ++c) {
        a[static_cast<size_t>(c) * n + c] = w[static_cast<size_t>(order[static_cast<size_t>(c)])];
    }
    return 1;
}
