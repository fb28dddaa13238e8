/*
 * Inverts square matrices in place and forms matrix products. Inverse checks the size, then for
 * each step picks a pivot, exchanges rows and columns to bring it to the diagonal, and eliminates;
 * the recorded exchanges are undone at the end. The products are collected in a local array and
 * moved to the output last.
 */
#include "geometry/math/MatrixEX.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kSingularPivot = 1e-20;

// Larger matrices pass too; Inverse then works on the leading n x n block alone.
bool HasOrder(const CMatrixEX::Matrix& a, int n) {
    if (n < 0 || a.GetSize() < n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (a[i].GetSize() < n) {
            return false;
        }
    }
    return true;
}

void SwapRows(CMatrixEX::Matrix& a, int n, int r1, int r2) {
    for (int j = 0; j < n; ++j) {
        std::swap(a[r1][j], a[r2][j]);
    }
}

void SwapColumns(CMatrixEX::Matrix& a, int n, int c1, int c2) {
    for (int i = 0; i < n; ++i) {
        std::swap(a[i][c1], a[i][c2]);
    }
}

}  // namespace

int CMatrixEX::Inverse(Matrix& a, int n) {
    if (!HasOrder(a, n)) {
        return 0;
    }
    CArray<int> pivotRow;
    CArray<int> pivotColumn;
    pivotRow.SetSize(n);
    pivotColumn.SetSize(n);

    for (int k = 0; k < n; ++k) {
        // The first element of largest magnitude, row by row, wins.
        double largest = 0.0;
        for (int i = k; i < n; ++i) {
            for (int j = k; j < n; ++j) {
                const double magnitude = std::fabs(a[i][j]);
                if (magnitude > largest) {
                    largest = magnitude;
                    pivotRow[k] = i;
                    pivotColumn[k] = j;
                }
            }
        }
        // When no element beats 0, as in a block of zeros or NaN, the pivot indices for k were not
        // set, so this test must come before their use.
        if (!(largest >= kSingularPivot)) {
            return 0;
        }
        if (pivotRow[k] != k) {
            SwapRows(a, n, k, pivotRow[k]);
        }
        if (pivotColumn[k] != k) {
            SwapColumns(a, n, k, pivotColumn[k]);
        }

        // The reciprocal takes the pivot's place first because the row and column steps below
        // multiply by it.
        a[k][k] = 1.0 / a[k][k];
        for (int j = 0; j < n; ++j) {
            if (j != k) {
                a[k][j] *= a[k][k];
            }
        }
        for (int i = 0; i < n; ++i) {
            if (i == k) {
                continue;
            }
            for (int j = 0; j < n; ++j) {
                if (j != k) {
                    // Uses the scaled pivot row but the old a[i][k], so column k may be rewritten
                    // only in the separate pass that follows.
                    a[i][j] -= a[i][k] * a[k][j];
                }
            }
        }
        for (int i = 0; i < n; ++i) {
            if (i != k) {
                a[i][k] = -a[i][k] * a[k][k];
            }
        }
    }

    // Undo the exchanges in reverse: a row exchange of the input is a column exchange of the
    // inverse, and the other way round.
    for (int k = n - 1; k >= 0; --k) {
        // For {{0, 2}, {4, 0}} the pivot 4 exchanges rows 0 and 1, and elimination leaves {{0.25,
        // 0}, {0, 0.5}}. Exchanging columns 0 and 1 then gives the inverse {{0, 0.25}, {0.5, 0}}.
        if (pivotColumn[k] != k) {
            SwapRows(a, n, k, pivotColumn[k]);
        }
        if (pivotRow[k] != k) {
            SwapColumns(a, n, k, pivotRow[k]);
        }
    }
    return 1;
}

// The caller provides at least m rows of n elements in a and n elements in x.
void CMatrixEX::MultiplyVector(const Matrix& a, const CArray<double>& x, int m, int n, CArray<double>& y) {
    // Built apart so that y may be the same array as x.
    CArray<double> product;
    product.SetSize(m);
    for (int i = 0; i < m; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            sum += a[i][j] * x[j];
        }
        product[i] = sum;
    }
    y = std::move(product);
}

int CMatrixEX::Multiply(const Matrix& a, const Matrix& b, int m, int n, int k, Matrix& c) {
    // Built apart so that C may be the same matrix as A or B.
    Matrix product;
    product.SetSize(m);
    for (int i = 0; i < m; ++i) {
        product[i].SetSize(k);
        for (int j = 0; j < k; ++j) {
            double sum = 0.0;
            for (int l = 0; l < n; ++l) {
                sum += a[i][l] * b[l][j];
            }
            product[i][j] = sum;
        }
    }
    c = std::move(product);
    return m;
}
