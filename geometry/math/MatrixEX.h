#pragma once
// Small dense linear algebra for curve fitting: in-place inversion and matrix products over
// matrices held as arrays of row arrays. The class keeps no state; the operations are static so
// they can be called with or without an instance.
#include "platform/mfc/Mfc.h"

class CMatrixEX : public CObject {
public:
    using Row = CArray<double>;
    using Matrix = CArray<Row>;

    CMatrixEX() = default;

    // Replaces the n x n matrix by its inverse (Gauss-Jordan elimination with full pivoting).
    // 0 when the largest remaining pivot is below 1e-20 (the matrix is then partly transformed)
    // or when the matrix has fewer than n rows or a row has fewer than n columns.
    static int Inverse(Matrix& a, int n);
    // y = A x for the m x n matrix A; y gets m elements.
    static void MultiplyVector(const Matrix& a, const CArray<double>& x, int m, int n, CArray<double>& y);
    // C = A B for the m x n matrix A and the n x k matrix B; C gets m rows of k columns.
    // Returns m.
    static int Multiply(const Matrix& a, const Matrix& b, int m, int n, int k, Matrix& c);
};
