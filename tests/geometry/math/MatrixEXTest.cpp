/*
 * Checks inversion and the matrix products on small matrices with known results. Nested vectors of
 * rows become the matrix type through MakeMatrix, go through the operations of CMatrixEX, and are
 * compared by ExpectMatrixNear or by plain element checks. Inverse overwrites the matrix it is
 * given, so a test that needs the original again rebuilds it from its rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/math/MatrixEX.h"

namespace {

using Matrix = CMatrixEX::Matrix;
using Rows = std::vector<std::vector<double>>;

Matrix MakeMatrix(const Rows& rows) {
    Matrix m;
    for (const auto& values : rows) {
        CMatrixEX::Row row;
        for (double v : values) {
            row.Add(v);
        }
        m.Add(row);
    }
    return m;
}

// The tolerance grows with the expected value: 1e-12 allows 1e-12 around 0 but about 1e7 around
// 1e19. A tolerance of 0 asks for exact equality. The size checks come first because the loops
// index both sides by the expected sizes.
void ExpectMatrixNear(const Matrix& actual, const Rows& expected, double tolerance) {
    ASSERT_EQ(actual.GetSize(), static_cast<INT_PTR>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].GetSize(), static_cast<INT_PTR>(expected[i].size()));
        for (std::size_t j = 0; j < expected[i].size(); ++j) {
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance * (1.0 + std::abs(expected[i][j])))
                << "element (" << i << ", " << j << ")";
        }
    }
}

struct InverseCase {
    const char* name;
    Rows matrix;
    Rows inverse;  // empty: singular
};

TEST(MatrixEX, InverseOfKnownMatricesAndSingularOnes) {
    // The two last cases bracket the pivot limit: 1e-19 is still inverted, 1e-21 counts as
    // singular. The two by two case has determinant 4*6 - 7*2 = 10, so its inverse is {6, -7, -2,
    // 4} divided by 10.
    const std::vector<InverseCase> cases = {
        {"one by one", {{4}}, {{0.25}}},
        {"one by one zero", {{0}}, {}},
        {"exchange needs row and column swaps", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
        {"two by two", {{4, 7}, {2, 6}}, {{0.6, -0.7}, {-0.2, 0.4}}},
        {"three by three with pivoting",
         {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}},
         {{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}}},
        {"rank two", {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, {}},
        {"pivot just above the limit", {{1, 0}, {0, 1e-19}}, {{1, 0}, {0, 1e19}}},
        {"pivot just below the limit", {{1, 0}, {0, 1e-21}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m = MakeMatrix(c.matrix);
        const int n = static_cast<int>(c.matrix.size());
        const int result = CMatrixEX::Inverse(m, n);
        if (c.inverse.empty()) {
            // On a return of 0 the content of m is left unchecked, so nothing is promised here
            // about what a refused matrix holds.
            EXPECT_EQ(result, 0);
        } else {
            ASSERT_EQ(result, 1);
            ExpectMatrixNear(m, c.inverse, 1e-12);
        }
    }
}

TEST(MatrixEX, InverseRefusesAMatrixSmallerThanItsOrder) {
    // The second row is one element short here, and the next matrix lacks a whole row; both must
    // give 0 for order 2.
    Matrix m = MakeMatrix({{1, 0}, {0}});
    EXPECT_EQ(CMatrixEX::Inverse(m, 2), 0);
    Matrix tooFewRows = MakeMatrix({{1, 0}});
    EXPECT_EQ(CMatrixEX::Inverse(tooFewRows, 2), 0);
}

TEST(MatrixEX, InverseTimesVectorSolvesTheSystem) {
    // The solution x is chosen first and b is computed from it, so the inverse times b has to give
    // x back. The first row gives 2*1.5 - 2 - 0.25 = 0.75.
    const Rows a = {{2, 1, -1, 0}, {-3, -1, 2, 1}, {-2, 1, 2, 3}, {0, 4, 1, -2}};
    const std::vector<double> x = {1.5, -2, 0.25, 3};
    CArray<double> b;
    for (const auto& row : a) {
        double sum = 0;
        for (std::size_t j = 0; j < row.size(); ++j) {
            sum += row[j] * x[j];
        }
        b.Add(sum);
    }
    Matrix inverse = MakeMatrix(a);
    ASSERT_EQ(CMatrixEX::Inverse(inverse, 4), 1);

    CMatrixEX calculator;  // the operations also work through an instance
    CArray<double> solution;
    calculator.MultiplyVector(inverse, b, 4, 4, solution);
    ASSERT_EQ(solution.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(solution[i], x[i], 1e-12);
    }

    Matrix identity;
    // The left factor is built afresh from the rows, since the copy in inverse no longer holds
    // them.
    EXPECT_EQ(CMatrixEX::Multiply(MakeMatrix(a), inverse, 4, 4, 4, identity), 4);
    ExpectMatrixNear(identity, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1e-12);
}

TEST(MatrixEX, ProductsOfRectangularMatrices) {
    Matrix c = MakeMatrix({{9, 9, 9}});  // resized by the product
    // The first element is 1*7 + 2*9 + 3*11 = 58. Small whole numbers are exact in a double, which
    // is why the comparison below can use tolerance 0.
    EXPECT_EQ(CMatrixEX::Multiply(MakeMatrix({{1, 2, 3}, {4, 5, 6}}), MakeMatrix({{7, 8}, {9, 10}, {11, 12}}),
                                  2, 3, 2, c),
              2);
    ExpectMatrixNear(c, {{58, 64}, {139, 154}}, 0);

    // The output may be the input vector itself.
    CArray<double> v;
    v.Add(1);
    v.Add(2);
    v.Add(3);
    // The input 1, 2, 3 gives 1 + 3 = 4 and 2*2 = 4, and the vector shrinks from three elements to
    // two.
    CMatrixEX::MultiplyVector(MakeMatrix({{1, 0, 1}, {0, 2, 0}}), v, 2, 3, v);
    ASSERT_EQ(v.GetSize(), 2);
    EXPECT_EQ(v[0], 4);
    EXPECT_EQ(v[1], 4);
}

}  // namespace
