// math_gen: LU decomposition, inverses, determinants, SVD, rank, linear
// dependence and eigenvalue problems on small hand-checked cases.
#include "TSLB_math_gen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace math_gen;

namespace {

// gtest builds a fresh fixture object for each TEST_F and runs SetUp before its body. The error
// flag and message are not members of that object, so without the reset an error raised by one
// test could still be seen by the next.
class Linalg : public ::testing::Test {
 protected:
  void SetUp() override {
    set_epsg_default();
    init_err_mathgen();
  }
};

// Error messages are padded with blanks to a fixed length, so they are cut back before being
// compared. Leading blanks stay, which is why the expected texts start with a space. An empty or
// all-blank string gives npos and comes back empty.
std::string trimmed(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

template <class T>
matrix<T> random_matrix(int m, int n, unsigned seed) {
  // The seed fixes the generator's sequence, so a failing case can be repeated. Values are drawn
  // column by column; swapping the loops would put the same draws in other places and change every
  // matrix built here.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  matrix<T> a(m, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) a(i, j) = static_cast<T>(u(gen));
  return a;
}

}  // namespace

// --------------------------------------------------------------------------
// LU, inverse, determinants
// --------------------------------------------------------------------------

TEST_F(Linalg, LuDecompExchangesRowsOfAPermutation) {
  // The first pivot is zero, so the rows must be exchanged. One exchange makes d equal to -1. indx
  // counts from 1: {2, 2} says that step 1 took row 2 and step 2 kept row 2. The start values all
  // differ from the expected ones, so each output has to be written.
  matrix<float> a{{0, 1}, {1, 0}};
  float d = 0;
  bool singular = true;
  std::vector<int> indx(2, -1);
  lu_decomp(a, d, singular, indx);
  EXPECT_FALSE(singular);
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(indx, (std::vector<int>{2, 2}));
  EXPECT_EQ(a(0, 0), 1.0f);
  EXPECT_EQ(a(0, 1), 0.0f);
  EXPECT_EQ(a(1, 0), 0.0f);
  EXPECT_EQ(a(1, 1), 1.0f);
}

TEST_F(Linalg, LuDecompZeroRowAndZeroPivot) {
  // A row of zeros is detected before any elimination: d is already 1, but the matrix and indx
  // keep their old contents. The filler -7 makes an unwanted write to indx visible.
  matrix<float> a{{1, 2, 3}, {0, 0, 0}, {4, 5, 6}};
  const matrix<float> saved = a;
  float d = 0;
  bool singular = false;
  std::vector<int> indx(3, -7);
  lu_decomp(a, d, singular, indx);
  EXPECT_TRUE(singular);
  EXPECT_EQ(d, 1.0f);
  EXPECT_TRUE(equal_matrix_r(a, saved, 3));
  EXPECT_EQ(indx, (std::vector<int>(3, -7)));

  // No zero row, but the second pivot vanishes.
  matrix<float> b{{1, 1}, {1, 1}};
  // Eliminating with the multiplier 1 leaves 1 - 1*1 = 0 as second pivot. It is replaced by
  // 1.0E-20 so that later divisions stay defined, while singular still reports the case. The
  // multiplier itself stays in b(1, 0).
  lu_decomp(b, d, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(b(1, 1), 1.0E-20f);
  EXPECT_EQ(b(1, 0), 1.0f);
}

TEST_F(Linalg, LuBacksubSolves) {
  // The system is 2x + y = 3 and x + 3y = 5, with solution x = 0.8, y = 1.4.
  matrix<float> a{{2, 1}, {1, 3}};
  float d;
  bool singular;
  std::vector<int> indx(2);
  lu_decomp(a, d, singular, indx);
  ASSERT_FALSE(singular);
  std::vector<float> b{3, 5};
  // The back substitution needs both the factors left in a and the row exchanges in indx from the
  // same lu_decomp call. The right-hand side b is overwritten with the solution.
  lu_backsub(a, indx, b);
  EXPECT_NEAR(b[0], 0.8f, 1e-6f);
  EXPECT_NEAR(b[1], 1.4f, 1e-6f);
}

TEST_F(Linalg, InvertMatrixSeparateAndInPlace) {
  // The determinant is 4*6 - 7*2 = 10, so the inverse is {{6, -7}, {-2, 4}} / 10.
  const matrix<float> a{{4, 7}, {2, 6}};
  matrix<float> b(2, 2);
  bool singular = true;
  std::vector<int> perm(2, 0);
  invert_matrix(a, b, singular, perm);
  EXPECT_FALSE(singular);
  const float expect[2][2] = {{0.6f, -0.7f}, {-0.2f, 0.4f}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(b(i, j), expect[i][j], 1e-6f);
  // Numbering from 1 again: {1, 2} means that no row moved, since 4 is already the larger entry of
  // the first column.
  EXPECT_EQ(perm, (std::vector<int>{1, 2}));

  // Input and output may be the same matrix. The result has to agree with the one written to a
  // separate matrix.
  matrix<float> c = a;
  invert_matrix(c, c, singular);
  EXPECT_FALSE(singular);
  EXPECT_TRUE(equal_matrix_r(b, c, 2));
}

TEST_F(Linalg, InvertMatrixOnALeadingBlockLeavesTheRestAlone) {
  // A 3 x 3 system in the corner of a 5 x 5 column-major array.
  std::vector<float> store(25, 99.0f);
  // The view writes straight into store, and 99 marks every element that the inversion must not
  // reach.
  auto big = mat_view<float>::col_major(store.data(), 5, 5);
  const float m[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) big(i, j) = m[i][j];
  // The block shares the storage of big, so its columns lie 5 elements apart, not 3. Code that
  // assumed tightly packed columns would pick up and overwrite some of the 99s.
  auto blk = big.block(3, 3);
  bool singular = true;
  invert_matrix(blk, blk, singular);
  ASSERT_FALSE(singular);
  const float inv[3][3] = {{0.75f, 0.5f, 0.25f}, {0.5f, 1.0f, 0.5f}, {0.25f, 0.5f, 0.75f}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(big(i, j), inv[i][j], 1e-6f);
  // Outside the 3 x 3 corner 25 - 9 = 16 elements remain, and they are compared exactly because
  // nothing may be computed on them.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (i >= 3 || j >= 3) {
        EXPECT_EQ(big(i, j), 99.0f);
      }
}

TEST_F(Linalg, InvertMatrixJudgesSingularityAtTheMatrixScale) {
  // A well-conditioned matrix inverts in any units; a matrix of dependent
  // rows is singular in any units.
  for (float scale : {1e-30f, 1e-15f, 1.0f, 1e15f, 1e30f}) {
    // The determinant is 10 * scale^2: about 1e-59 at the smallest scale and 1e61 at the largest,
    // both outside the range of a float. A fixed limit on the determinant or on a pivot could
    // therefore not tell these matrices from singular ones.
    matrix<float> a{{4 * scale, 7 * scale}, {2 * scale, 6 * scale}};
    matrix<float> b(2, 2);
    bool singular = true;
    invert_matrix(a, b, singular);
    ASSERT_FALSE(singular) << scale;
    const float want[2][2] = {{0.6f, -0.7f}, {-0.2f, 0.4f}};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) EXPECT_NEAR(b(i, j) * scale, want[i][j], 1e-6f) << scale;
    // The second row is twice the first, so elimination leaves 4*scale - 2*(2*scale) = 0 at every
    // scale.
    matrix<float> z{{scale, 2 * scale}, {2 * scale, 4 * scale}};
    invert_matrix(z, b, singular);
    EXPECT_TRUE(singular) << scale;
    // a zero row: b is the work matrix of the decomposition, here a itself
    matrix<float> r{{0, 0}, {scale, 3 * scale}};
    invert_matrix(r, b, singular);
    EXPECT_TRUE(singular) << scale;
    EXPECT_EQ(b(1, 1), 3 * scale);
  }
  // Both entries are tiny but the matrix is regular, and the expected inverse is simply the
  // reciprocal of each diagonal entry. EXPECT_FLOAT_EQ allows a few units in the last place.
  matrix<float> tiny{{1.0E-16f, 0}, {0, 1.0E-15f}};
  bool singular = true;
  invert_matrix(tiny, tiny, singular);
  EXPECT_FALSE(singular);
  EXPECT_FLOAT_EQ(tiny(0, 0), 1.0E16f);
  EXPECT_FLOAT_EQ(tiny(1, 1), 1.0E15f);
  // With all entries zero there is no scale to judge by, and the matrix still has to be reported
  // as singular.
  matrix<float> zero(3, 3, 0.0f), b(3, 3);
  invert_matrix(zero, b, singular);
  EXPECT_TRUE(singular);
  // Scaling by a power of two is exact: the inverse scales bit for bit.
  const matrix<float> m = random_matrix<float>(4, 4, 11);
  matrix<float> m40(4, 4), inv(4, 4), inv40(4, 4);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) m40(i, j) = std::ldexp(m(i, j), 40);
  invert_matrix(m, inv, singular);
  ASSERT_FALSE(singular);
  invert_matrix(m40, inv40, singular);
  ASSERT_FALSE(singular);
  // Multiplying by 2^40 changes only exponents, so the pivot choices and roundings must be the
  // same in both runs. Exact equality is deliberate: a threshold that does not scale with the
  // matrix could break it.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(inv40(i, j), std::ldexp(inv(i, j), -40));
}

TEST_F(Linalg, DeterminantsRealAndComplex) {
  float det = -5;
  matrix<float> id3{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  determinant_r(id3, 3, det);
  EXPECT_EQ(det, 1.0f);
  determinant(matrix<float>{{0, 1}, {1, 0}}, 2, det);
  EXPECT_FLOAT_EQ(det, -1.0f);
  // Rows 1 and 3 are equal. The result must be exactly 0, not the small remainder that a replaced
  // zero pivot would leave in the product.
  determinant_r(matrix<float>{{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}, 3, det);
  EXPECT_EQ(det, 0.0f);
  // Leading block only: the 2 x 2 corner of a 3 x 3.
  determinant_r(matrix<float>{{2, 1, 9}, {1, 3, 9}, {9, 9, 9}}, 2, det);
  EXPECT_NEAR(det, 5.0f, 2e-6f);

  matrix<complex_sp> c1(1, 1);
  c1(0, 0) = complex_sp(3, 4);
  // The complex version returns a real number, the squared modulus: |3 + 4i|^2 = 9 + 16 = 25.
  determinant_c(c1, 1, det);
  EXPECT_NEAR(det, 25.0f, 1e-5f);
  matrix<complex_sp> c2(2, 2);
  c2(0, 0) = c2(1, 1) = complex_sp(1, 0);
  determinant(c2, 2, det);
  EXPECT_NEAR(det, 1.0f, 1e-6f);
  // |det|^2, not det: [[i, 0], [0, i]] has det -1 and |det|^2 1.
  c2(0, 0) = c2(1, 1) = complex_sp(0, 1);
  determinant_c(c2, 2, det);
  EXPECT_NEAR(det, 1.0f, 1e-6f);
}

TEST_F(Linalg, MatinvInvertsAndReportsASingularMatrix) {
  matrix<float> a{{4, 7}, {2, 6}};
  // matinv overwrites its argument and has no singular output; success or failure is read from the
  // error flag.
  matinv(a, 2);
  EXPECT_FALSE(err_mathgen);
  EXPECT_NEAR(a(0, 0), 0.6f, 1e-6f);
  EXPECT_NEAR(a(0, 1), -0.7f, 1e-6f);
  EXPECT_NEAR(a(1, 0), -0.2f, 1e-6f);
  EXPECT_NEAR(a(1, 1), 0.4f, 1e-6f);

  // Full pivoting with row and column exchanges.
  matrix<float> p{{0, 0, 2}, {0, 3, 0}, {5, 0, 1}};
  // Full pivoting starts from the 5 in the last row, so the exchanges must be undone in the right
  // order at the end. Hand check of the last row: 5 * (-0.1, 0, 0.2) + (0.5, 0, 0) = (0, 0, 1).
  matinv(p, 3);
  const float inv[3][3] = {{-0.1f, 0, 0.2f}, {0, 1.0f / 3, 0}, {0.5f, 0, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(p(i, j), inv[i][j], 1e-6f) << i << j;

  // A singular matrix: no division by zero, finite values, the error pair set.
  for (matrix<float> s : {matrix<float>{{1, 2}, {2, 4}}, matrix<float>(3, 3)}) {
    // The first matrix fails at the second step: after pivot 4, 1 - 2*2/4 = 0 remains. The second
    // is built without values, hence all zeros, and fails at once. The loop works on copies
    // because matinv writes into its argument.
    matinv(s, s.rows());
    EXPECT_TRUE(err_mathgen);
    EXPECT_EQ(trimmed(err_mathgen_mess), " MATINV: singular matrix, the largest remaining pivot is zero");
    for (int i = 0; i < s.rows(); ++i)
      for (int j = 0; j < s.cols(); ++j) EXPECT_TRUE(std::isfinite(s(i, j)));
  }
  // A later good call clears it.
  matrix<float> g{{2}};
  matinv(g, 1);
  EXPECT_FALSE(err_mathgen);
  EXPECT_EQ(g(0, 0), 0.5f);
}

// --------------------------------------------------------------------------
// SVD, rank, linear dependence
// --------------------------------------------------------------------------

TEST_F(Linalg, SvdOneByOneAndShapeError) {
  matrix<double> a{{-2}};
  std::vector<double> w(1);
  matrix<double> v(1, 1);
  // Singular values are never negative, so the sign goes into U, which replaces a: -2 = (-1) * 2 *
  // 1.
  svdcmp_dp(a, w, v);
  EXPECT_FALSE(err_mathgen);
  EXPECT_EQ(a(0, 0), -1.0);
  EXPECT_EQ(w[0], 2.0);
  EXPECT_EQ(v(0, 0), 1.0);

  matrix<float> b{{1, 2}, {3, 4}};
  const matrix<float> saved = b;
  // Two columns need two singular values, so a vector of length 1 is rejected. The fillers 7 and 5
  // and the saved copy show that the check comes before any output is written.
  std::vector<float> wshort(1, 7.0f);
  matrix<float> vs(2, 2, 5.0f);
  svdcmp_sp(b, wshort, vs);
  EXPECT_TRUE(err_mathgen);
  EXPECT_EQ(trimmed(err_mathgen_mess),
            " => Physical dimensions of arguments in SVDcmp_sp are not compatible");
  // The message keeps its fixed length of 150 characters, blanks included.
  EXPECT_EQ(err_mathgen_mess.size(), 150u);
  EXPECT_TRUE(equal_matrix_r(b, saved, 2));
  EXPECT_EQ(wshort[0], 7.0f);
  EXPECT_EQ(vs(1, 1), 5.0f);
}

// Checks A = U * diag(w) * V^T and the orthonormality of the columns of V. The columns of U are
// not tested, because with m < n at most m of the n can be orthonormal. ASSERT_FALSE leaves this
// helper only, so the caller goes on with its next shape.
template <class T>
void check_svd(int m, int n, unsigned seed, double tol) {
  const matrix<T> a0 = random_matrix<T>(m, n, seed);
  // The decomposition overwrites its input with U, so the original a0 is kept for the comparison.
  matrix<T> u = a0;
  std::vector<T> w(static_cast<std::size_t>(n));
  matrix<T> v(n, n);
  init_err_mathgen();
  if constexpr (std::is_same_v<T, float>)
    svdcmp_sp(u, w, v);
  else
    svdcmp_dp(u, w, v);
  ASSERT_FALSE(err_mathgen);
  for (T x : w) EXPECT_GE(x, T(0));
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      // Summing in double keeps the rounding of the check itself well below the float tolerance.
      double s = 0;
      for (int k = 0; k < n; ++k) s += double(u(i, k)) * double(w[k]) * double(v(j, k));
      EXPECT_NEAR(s, double(a0(i, j)), tol) << m << "x" << n << " " << i << "," << j;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k) s += double(v(k, i)) * double(v(k, j));
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, tol);
    }
}

TEST_F(Linalg, SvdReconstructsTallWideAndSquare) {
  check_svd<double>(5, 3, 1u, 1e-12);
  // In the wide case the rank is at most 3, so at least two of the five singular values vanish up
  // to rounding. The product must still give back the matrix.
  check_svd<double>(3, 5, 2u, 1e-12);
  check_svd<double>(6, 6, 3u, 1e-12);
  check_svd<float>(5, 3, 4u, 2e-6);
  check_svd<float>(3, 5, 5u, 2e-6);
  check_svd<float>(4, 4, 6u, 2e-6);
}

TEST_F(Linalg, SvdOfNaNsStopsAtTheTestLimit) {
  // Comparisons with NaN are false, so the convergence test cannot succeed and the iteration limit
  // has to end the loop.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  matrix<double> a{{nan, 1}, {1, nan}};
  std::vector<double> w(2);
  matrix<double> v(2, 2);
  svdcmp_dp(a, w, v);
  EXPECT_TRUE(err_mathgen);
  EXPECT_EQ(trimmed(err_mathgen_mess), " => SVDcmp_dp: convergence not reached !");
  int r = 9;
  // If the decomposition fails, the rank is reported as 0 and the error flag stays set, so a 0 has
  // to be read together with the flag.
  rank_dp(matrix<double>{{nan, 1}, {1, nan}}, 0.5, r);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(err_mathgen);
}

TEST_F(Linalg, RankCountsSingularValuesStrictlyAboveTheTolerance) {
  int r = -1;
  // A zero matrix has rank 0 even at tolerance 0, because the comparison is strict: 0 > 0 is
  // false.
  rank_dp(matrix<double>(3, 4), 0.0, r);
  EXPECT_EQ(r, 0);
  rank_sp(matrix<float>(2, 2), 0.0f, r);
  EXPECT_EQ(r, 0);
  const matrix<double> d{{2, 0}, {0, 1}};
  rank_dp(d, 1.0, r);
  EXPECT_EQ(r, 1);  // the value equal to the tolerance is not counted
  rank_dp(d, 0.999, r);
  EXPECT_EQ(r, 2);
  // Row 2 is twice row 1 and row 3 is independent, so the rank is 2. The tolerance has to lie
  // above the rounding residue left in place of the third singular value.
  rank_sp(matrix<float>{{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}, 1e-5f, r);
  EXPECT_EQ(r, 2);
  EXPECT_FALSE(err_mathgen);
}

TEST_F(Linalg, LinearDependenceRealAndInteger) {
  bool dep = false;
  const matrix<float> id{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The vector length 3 fits both the rows and the columns of B here, and the row case is taken.
  // Three rows plus the vector are four vectors in three dimensions, hence dependent.
  linear_dependentr({1.f, 2.f, 3.f}, 3, id, 3, 3, dep);
  EXPECT_TRUE(dep);  // row case with more vectors than the dimension
  EXPECT_FALSE(err_mathgen);

  const matrix<float> b{{1, 0}, {0, 1}, {0, 0}};  // columns (1,0,0), (0,1,0)
  // Length 3 matches the rows but not the 2 columns, so the vector is tested against the columns
  // of B. (0,0,1) lies outside their plane, while (1,1,0) below is their sum.
  linear_dependentr({0.f, 0.f, 1.f}, 3, b, 3, 2, dep);
  EXPECT_FALSE(dep);
  linear_dependentr({1.f, 1.f, 0.f}, 3, b, 3, 2, dep);
  EXPECT_TRUE(dep);
  const matrix<float> same{{1, 1}, {0, 0}, {0, 0}};
  // The answer concerns the whole set, B's vectors included: (0,0,1) is no multiple of (1,0,0),
  // yet the result is true.
  linear_dependentr({0.f, 0.f, 1.f}, 3, same, 3, 2, dep);
  EXPECT_TRUE(dep);  // B itself has rank 1

  // Row case: two rows of length 3 and a third vector.
  const matrix<int> rows{{1, 0, 0}, {0, 1, 0}};
  // (2,-3,0) is 2 * row 1 - 3 * row 2. The third component 1 in the next call cannot be reached
  // from these rows.
  linear_dependenti({2, -3, 0}, 3, rows, 2, 3, dep);
  EXPECT_TRUE(dep);
  linear_dependenti({2, -3, 1}, 3, rows, 2, 3, dep);
  EXPECT_FALSE(dep);

  // Length 4 fits neither 3 rows nor 2 columns. dep comes back true on such an error, so a caller
  // must look at the flag before relying on it.
  linear_dependentr({1.f, 0.f, 0.f, 0.f}, 4, b, 3, 2, dep);
  EXPECT_TRUE(dep);
  EXPECT_TRUE(err_mathgen);
  EXPECT_EQ(trimmed(err_mathgen_mess),
            " Linear_DependentR: input dimension of vector incompatible with matrix");
  // Three rows are claimed but the matrix has two.
  linear_dependenti({1, 0, 0}, 3, rows, 3, 3, dep);
  EXPECT_TRUE(dep);
  EXPECT_EQ(trimmed(err_mathgen_mess),
            " Linear_DependentI: Error in dimension of input matrix or vector");
  // The stated length 3 exceeds the two elements supplied.
  linear_dependentr({1.f, 0.f}, 3, b, 3, 2, dep);
  EXPECT_TRUE(err_mathgen);
}

TEST_F(Linalg, LinearDependenceComplexCountsComplexMultiples) {
  const complex_sp i1(0, 1);
  matrix<complex_sp> b(2, 1);
  b(0, 0) = 1.0f;
  b(1, 0) = i1;
  bool dep = false;
  // (i, -1) is i times the column (1, i), which a test limited to real factors would miss. In the
  // next call (1, -i) would need the factor 1 for its first component and -1 for its second.
  linear_dependentc({i1, complex_sp(-1, 0)}, 2, b, 2, 1, dep);
  EXPECT_TRUE(dep);
  EXPECT_FALSE(err_mathgen);
  linear_dependentc({complex_sp(1, 0), -i1}, 2, b, 2, 1, dep);
  EXPECT_FALSE(dep);

  // The representation-analysis use: a 144 x 36 work matrix, few rows and
  // columns in use.
  matrix<complex_sp> big(144, 36);
  big(0, 0) = 1.0f;
  big(1, 0) = i1;
  big(2, 1) = complex_sp(2, 1);
  linear_dependentc({complex_sp(3, 0), complex_sp(0, 3), complex_sp(0, 0)}, 3, big, 3, 2, dep);
  EXPECT_TRUE(dep);
  linear_dependentc({complex_sp(3, 0), complex_sp(0, -3), complex_sp(0, 0)}, 3, big, 3, 2, dep);
  EXPECT_FALSE(dep);  // (1, -i, 0) is not a complex multiple of (1, i, 0)
  linear_dependentc({complex_sp(3, 0), complex_sp(0, -3), complex_sp(0, 0)}, 3, big, 2, 3, dep);
  EXPECT_TRUE(dep);  // row case: the used rows (1,0,0) and (i,0,0) of B are dependent
  EXPECT_FALSE(err_mathgen);
  linear_dependentc({complex_sp(3, 0), complex_sp(0, -3), complex_sp(0, 0), complex_sp(1, 1)}, 4,
                    big, 4, 2, dep);
  EXPECT_FALSE(dep);
  // 145 rows are requested from a matrix that has 144.
  linear_dependentc({complex_sp(1, 0)}, 1, big, 145, 2, dep);
  EXPECT_TRUE(err_mathgen);
  EXPECT_EQ(trimmed(err_mathgen_mess),
            " Linear_DependentC: Error in dimension of input matrix or vector");
}

// --------------------------------------------------------------------------
// Eigenvalues
// --------------------------------------------------------------------------

TEST_F(Linalg, DiagonalizeSymmDiagonalNeedsNoRotation) {
  const matrix<float> a{{1, 0, 0}, {0, 3, 0}, {0, 0, 2}};
  // ev is longer than the order 3. The values come back in decreasing order and the places beyond
  // them are set to 0, replacing the filler -1. The columns of z are moved along with their
  // eigenvalues.
  std::vector<float> ev(5, -1.0f);
  matrix<float> z(3, 3);
  diagonalize_symm(a, 3, ev, z.view());
  EXPECT_FALSE(err_mathgen);
  EXPECT_EQ(ev, (std::vector<float>{3, 2, 1, 0, 0}));
  const float expect[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};  // columns (0,1,0) (0,0,1) (1,0,0)
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(z(i, j), expect[i][j]);
  std::vector<float> ev2(3);
  diagonalize_symm(a, 3, ev2);
  EXPECT_EQ(ev2, (std::vector<float>{3, 2, 1}));
}

TEST_F(Linalg, DiagonalizeSymmFullMatrix) {
  // Eigenvalues of [[2,-1,0],[-1,2,-1],[0,-1,2]]: 2+sqrt2, 2, 2-sqrt2.
  const matrix<float> a{{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
  std::vector<float> ev(3);
  matrix<float> z(3, 3);
  diagonalize_symm(a, 3, ev, z.view());
  EXPECT_NEAR(ev[0], 2 + std::sqrt(2.0f), 2e-6f);
  EXPECT_NEAR(ev[1], 2.0f, 2e-6f);
  EXPECT_NEAR(ev[2], 2 - std::sqrt(2.0f), 2e-6f);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Eigenvectors are fixed only up to sign, so they are tested through A z = ev * z instead of
      // against listed numbers.
      float av = 0;
      for (int k = 0; k < 3; ++k) av += a(i, k) * z(k, j);
      EXPECT_NEAR(av, ev[j] * z(i, j), 3e-6f);
    }
}

TEST_F(Linalg, DiagonalizeSymmConvergesAtAnyScale) {
  // Normal matrices come in the units of their parameters: the iteration
  // must converge as far at 1e-10 as at 1.
  const matrix<float> u = random_matrix<float>(6, 6, 5);
  for (float scale : {1e-10f, 1e-5f, 1.0f, 1e10f}) {
    matrix<float> a(6, 6);
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) a(i, j) = scale * (u(i, j) + u(j, i));
    std::vector<float> ev(6);
    matrix<float> z(6, 6);
    diagonalize_symm(a, 6, ev, z.view());
    EXPECT_FALSE(err_mathgen) << scale;
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) {
        double av = 0;
        for (int k = 0; k < 6; ++k) av += static_cast<double>(a(i, k)) * z(k, j);
        // Both sides are divided by scale, so the same tolerance demands the same relative
        // accuracy at 1e-10 and at 1e10.
        EXPECT_NEAR(av / scale, ev[j] * z(i, j) / scale, 1e-5) << scale;
      }
    std::vector<float> ev_only(6);
    // Without z the eigenvalues come from a separate iteration, so they are checked against the
    // run that also gives vectors.
    diagonalize_symm(a, 6, ev_only);
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(ev_only[j] / scale, ev[j] / scale, 1e-5) << scale;
  }
}

TEST_F(Linalg, DiagonalizeHermitian) {
  matrix<complex_sp> a(2, 2);
  a(0, 0) = a(1, 1) = 2.0f;
  a(0, 1) = complex_sp(0, 1);
  a(1, 0) = complex_sp(0, -1);
  std::vector<float> ev(2);
  matrix<complex_sp> z(2, 2);
  // The eigenvalues are 2 + 1 and 2 - 1. For (1, -i) the first row gives 2*1 + i*(-i) = 3.
  diagonalize_herm(a, 2, ev, z.view());
  EXPECT_FALSE(err_mathgen);
  EXPECT_NEAR(ev[0], 3.0f, 2e-6f);
  EXPECT_NEAR(ev[1], 1.0f, 2e-6f);
  // Eigenvector of 3: a unit multiple of (1, -i)/sqrt(2).
  const complex_sp dot = std::conj(z(0, 0)) * complex_sp(1, 0) + std::conj(z(1, 0)) * complex_sp(0, -1);
  // A complex eigenvector has a free phase, which the modulus removes. Its first component is not
  // compared directly for that reason.
  EXPECT_NEAR(std::abs(dot) / std::sqrt(2.0f), 1.0f, 2e-6f);
  EXPECT_NEAR(std::norm(z(0, 0)) + std::norm(z(1, 0)), 1.0f, 2e-6f);
  std::vector<float> ev2(2);
  diagonalize_herm(a, 2, ev2);
  EXPECT_NEAR(ev2[0], 3.0f, 2e-6f);
}

TEST_F(Linalg, DiagonalizeDimensionErrors) {
  const matrix<float> a(2, 3, 1.0f);
  std::vector<float> ev(4, 9.0f);
  matrix<float> z(3, 3, 7.0f);
  // The matrix has 2 rows but order 3 is asked for. All of ev is set to zero, while z keeps its
  // filler.
  diagonalize_symm(a, 3, ev, z.view());
  EXPECT_TRUE(err_mathgen);
  EXPECT_EQ(trimmed(err_mathgen_mess),
            " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
  EXPECT_EQ(ev, (std::vector<float>(4, 0.0f)));
  EXPECT_EQ(z(0, 0), 7.0f);
  const matrix<complex_sp> c(2, 3);
  diagonalize_herm(c, 3, ev);
  EXPECT_EQ(trimmed(err_mathgen_mess),
            " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
}

TEST_F(Linalg, EigsrtAndTqliBuildingBlocks) {
  std::vector<float> d{5, 5};
  matrix<float> v{{1, 2}, {3, 4}};
  // With equal values the exchange turns v into {{2, 1}, {4, 3}}; the checks below depend on the
  // later value winning a tie.
  eigsrt(d, v, 2, 1);  // equal values: the last one is chosen, columns exchange
  EXPECT_EQ(v(0, 0), 2.0f);
  EXPECT_EQ(v(1, 1), 3.0f);
  d = {1, 5};
  eigsrt(d, v, 2, 0);
  EXPECT_EQ(d, (std::vector<float>{5, 1}));
  EXPECT_EQ(v(0, 0), 2.0f);  // option other than 1: v untouched

  std::vector<float> d1{4.5f}, e1{0.0f};
  // Order 1 is the smallest case: there is nothing to rotate and the value must pass through
  // unchanged.
  tqli1(d1, e1, 1);
  EXPECT_EQ(d1[0], 4.5f);

  // A tridiagonal matrix directly: d = (2, 2), off-diagonal 1 -> 3 and 1.
  std::vector<float> dd{2, 2}, ee{0, 1};
  matrix<float> zz{{1, 0}, {0, 1}};
  // The rotations are accumulated in zz, so starting from the identity gives the eigenvectors of
  // the tridiagonal matrix itself. eigsrt then puts the values into the decreasing order that the
  // checks expect.
  tqli2(dd, ee, 2, zz);
  eigsrt(dd, zz, 2, 1);
  EXPECT_NEAR(dd[0], 3.0f, 1e-6f);
  EXPECT_NEAR(dd[1], 1.0f, 1e-6f);
  EXPECT_NEAR(std::fabs(zz(0, 0)), std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(zz(0, 0), zz(1, 0), 1e-6f);
}

TEST_F(Linalg, QlIterationLimitRaisesTheFlagButReturns) {
  // NaN never passes the convergence test: every eigenvalue stops at 40 sweeps.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const matrix<float> a{{1, nan}, {nan, 2}};
  std::vector<float> ev(3, 5.0f);
  // Even after a failed iteration the unused tail of ev is cleared, so ev[2] changes from 5 to 0.
  diagonalize_symm(a, 2, ev);
  EXPECT_TRUE(err_mathgen);
  EXPECT_EQ(trimmed(err_mathgen_mess), " Too many iterations in TQLI1");
  EXPECT_EQ(ev[2], 0.0f);
  matrix<float> z(2, 2);
  // Asking for vectors goes through the other iteration, as the different routine name in the
  // message shows.
  diagonalize_symm(a, 2, ev, z.view());
  EXPECT_EQ(trimmed(err_mathgen_mess), " Too many iterations in TQLI2");
}
