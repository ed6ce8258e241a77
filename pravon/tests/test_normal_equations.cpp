// The normal equations (dp_inv) against numpy inv, solve and cond(A, inf) on
// a table of matrices; the pivot rule and the singular stop; the cell with
// standard deviations (direct, esd, errorp) against cctbx cells and numeric
// propagation (tools/make_least_squares_reference.py).
#include <gtest/gtest.h>

#include <cmath>

#include "fxtal_detail.h"
#include "least_squares_support.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;

class NormalEquations : public pravon_test::scratch_test {};

TEST_F(NormalEquations, InverseSolutionAndConditionAgreeWithLapack) {
  const auto rows = fixture("normal_equations.txt");
  auto [b, e] = rows.equal_range("matrix");
  int cases = 0;
  for (auto it = b; it != e; ++it) {
    const int k = static_cast<int>(it->second[0]), n = static_cast<int>(it->second[1]);
    const bool explicit_matrix = it->second[2] == 0;
    SCOPED_TRACE("case " + std::to_string(k) + ", n = " + std::to_string(n));
    fresh_run(1, 1, std::max(n, 8));
    if (explicit_matrix) {
      for (const auto& r : rows_of(rows, "a", k))
        for (int j = 1; j <= n; ++j) pp::RJAC(static_cast<int>(r[1]), j) = static_cast<float>(r[static_cast<std::size_t>(j + 1)]);
      const auto bv = rows_of(rows, "b", k).at(0);
      for (int i = 1; i <= n; ++i) pp::VX(i) = static_cast<float>(bv[static_cast<std::size_t>(i)]);
    } else {
      // A = M M^T + n I, M(i, j) = ((7 i + 13 j) mod 17) - 8; b(i) = (i mod 5) - 2.
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
          long s = i == j ? n : 0;
          for (int m = 1; m <= n; ++m) s += (((7 * i + 13 * m) % 17) - 8) * (((7 * j + 13 * m) % 17) - 8);
          pp::RJAC(i, j) = static_cast<float>(s);
        }
        pp::VX(i) = static_cast<float>((i % 5) - 2);
      }
    }
    float cond = -1.0f;
    EXPECT_EQ(dp_inv(pp::RJAC, pp::VX, n, cond), 0);
    const double expected_cond = rows_of(rows, "cond", k).at(0)[1];
    EXPECT_TRUE(near_rel(cond, expected_cond, 1e-5));
    // Single-precision results of a double-precision solution: the error
    // grows with the condition of the matrix.
    const double tol = 2e-6 + 1e-15 * expected_cond;
    const auto x = rows_of(rows, "x", k).at(0);
    double xmax = 0.0, imax = 0.0;
    for (int i = 1; i <= n; ++i) xmax = std::max(xmax, std::fabs(x[static_cast<std::size_t>(i)]));
    for (int i = 1; i <= n; ++i) EXPECT_TRUE(near_rel(pp::VX(i), x[static_cast<std::size_t>(i)], tol, tol * xmax)) << "x" << i;
    const auto inv = rows_of(rows, "inv", k);
    for (const auto& r : inv) imax = std::max(imax, std::fabs(r[3]));
    for (const auto& r : inv)
      EXPECT_TRUE(near_rel(pp::RJAC(static_cast<int>(r[1]), static_cast<int>(r[2])), r[3], tol, tol * imax))
          << "inverse(" << r[1] << "," << r[2] << ")";
    ++cases;
  }
  EXPECT_EQ(cases, 7);
}

TEST_F(NormalEquations, OneByOneAndDiagonalCases) {
  fresh_run(1, 1, 8);
  pp::RJAC(1, 1) = 4.0f;
  pp::VX(1) = 2.0f;
  float cond = 0.0f;
  dp_inv(pp::RJAC, pp::VX, 1, cond);
  EXPECT_FLOAT_EQ(pp::RJAC(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(pp::VX(1), 0.5f);
  EXPECT_FLOAT_EQ(cond, 1.0f);
  // A diagonal matrix: b_k / a_kk and the condition max|a| max(1/|a|).
  const std::array<float, 3> d = {2.0f, -8.0f, 0.5f};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) pp::RJAC(i, j) = i == j ? d[static_cast<std::size_t>(i - 1)] : 0.0f;
    pp::VX(i) = static_cast<float>(i);
  }
  dp_inv(pp::RJAC, pp::VX, 3, cond);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(pp::VX(i), static_cast<float>(i) / d[static_cast<std::size_t>(i - 1)]);
    EXPECT_FLOAT_EQ(pp::RJAC(i, i), 1.0f / d[static_cast<std::size_t>(i - 1)]);
  }
  EXPECT_FLOAT_EQ(cond, 8.0f * 2.0f);
}

TEST(PivotRule, LaterCandidateMustBeLargerInSinglePrecision) {
  namespace lsd = least_squares_detail;
  struct rule_case {
    double candidate, current;
    bool replaces;
  } cases[] = {
      {1.0, 1.0, false},             // a tie keeps the earlier row
      {-1.0, 1.0, false},            // magnitudes tie
      {1.0 + 1e-12, 1.0, false},     // larger in double, equal in single precision
      {1.0000003, 1.0, true},        // larger in single precision
      {-3.0, 2.0, true},
      {2.0, -3.0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(lsd::replaces_pivot(c.candidate, c.current), c.replaces) << c.candidate;
}

TEST_F(NormalEquations, SingularMatrixStopsWithItsLines) {
  fresh_run(1, 1, 8);
  // Two equal rows: the second pivot vanishes after the first elimination.
  const float m[3][3] = {{1, 2, 3}, {1, 2, 3}, {0, 1, 5}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) pp::RJAC(i, j) = m[i - 1][j - 1];
  report_capture cap;
  float cond = 0.0f;
  EXPECT_THROW(dp_inv(pp::RJAC, pp::VX, 3, cond), pravon_inout::program_stop);
  EXPECT_EQ(cap.out.lines(), std::vector<std::string>{" ==> Singular matrix!!, fix some parameters!"});
  const auto console = cap.console.lines();
  ASSERT_EQ(console.size(), 2u);
  EXPECT_EQ(console[0], " => Singular matrix!!, fix some parameters!");
  EXPECT_EQ(console[1], " => Singular Matrix!!");
}

// ---------------------------------------------------------------- the cell
// Phase 1 of pattern 1 holds the fixture's coefficients in slots 6-11, each
// refined as its own parameter, and RJAC the covariance.
void set_metric(const std::vector<double>& coef, const std::vector<std::vector<double>>& cov) {
  fresh_run(1, 1, 16);
  auto& slots = rs.phase_pattern[1][1].prof_param;
  for (int i = 0; i < 6; ++i) {
    slots[static_cast<std::size_t>(6 + i)].value = static_cast<float>(coef[static_cast<std::size_t>(i + 1)]);
    refine(slots[static_cast<std::size_t>(6 + i)], i + 1, 1.0f);
  }
  for (const auto& r : cov)
    for (int j = 1; j <= 6; ++j) pp::RJAC(static_cast<int>(r[1]), j) = static_cast<float>(r[static_cast<std::size_t>(j + 1)]);
}

TEST_F(NormalEquations, CellAndDeviationsAgreeWithCctbxAndNumericPropagation) {
  const auto rows = fixture("cells.txt");
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("cell case " + std::to_string(k));
    set_metric(rows_of(rows, "coef", k).at(0), rows_of(rows, "cov", k));
    matrix6 cov{};
    real6 cell{};
    direct(1, cov, cell, 1);
    const auto ref = rows_of(rows, "cell", k).at(0);
    const auto sig = rows_of(rows, "sigma", k).at(0);
    for (std::size_t j = 0; j < 6; ++j) {
      EXPECT_TRUE(near_rel(cell[j], ref[j + 1], 2e-6)) << "cell " << j;
      EXPECT_TRUE(near_rel(cov[j][j], sig[j + 1], 2e-3, 1e-9)) << "sigma " << j;
    }
  }
}

TEST_F(NormalEquations, CubicCellAnglesAreRightWithoutDeviation) {
  const auto rows = fixture("cells.txt");
  set_metric(rows_of(rows, "coef", 4).at(0), rows_of(rows, "cov", 4));
  matrix6 cov{};
  real6 cell{};
  direct(1, cov, cell, 1);
  for (std::size_t j = 3; j < 6; ++j) {
    EXPECT_EQ(cell[j], 90.0f);
    EXPECT_EQ(cov[j][j], 0.0f);
  }
  EXPECT_EQ(cell[0], cell[1]);
  EXPECT_EQ(cell[1], cell[2]);
  EXPECT_EQ(cov[0][0], cov[1][1]);
  EXPECT_EQ(cov[1][1], cov[2][2]);
}

TEST_F(NormalEquations, UnrefinedCoefficientsAndTinyVariancesGiveNoDeviation) {
  const auto rows = fixture("cells.txt");
  // Triclinic metric with only A refined: b, c and the angles between them
  // get no deviation from A through the fixed coefficients.
  set_metric(rows_of(rows, "coef", 1).at(0), rows_of(rows, "cov", 1));
  auto& slots = rs.phase_pattern[1][1].prof_param;
  for (int i = 7; i <= 11; ++i) slots[static_cast<std::size_t>(i)].number = 0;
  matrix6 cov{};
  real6 cell{};
  direct(1, cov, cell, 1);
  EXPECT_GT(cov[0][0], 0.0f);  // a depends on A
  EXPECT_GT(cov[1][1], 0.0f);  // b too, through the inverse metric
  // The angles opposite axes 1-3 take no deviation when the variance of
  // their off-diagonal coefficient (D, E, F) is not above 1e-30.
  EXPECT_EQ(cov[3][3], 0.0f);
  EXPECT_EQ(cov[4][4], 0.0f);
  EXPECT_EQ(cov[5][5], 0.0f);
  EXPECT_NE(cell[3], 90.0f);
}

TEST(Errorp, UpperTriangleStandsForTheWholeFormAndNegativeGivesZero) {
  matrix6 c{};
  c[0][0] = 4.0f;
  c[1][1] = 9.0f;
  c[0][1] = 1.5f;  // the lower triangle is not read
  c[1][0] = 100.0f;
  const real6 d = {1.0f, 2.0f, 0, 0, 0, 0};
  // 4 + 2 * (1 * 1.5 * 2) + 4 * 9 = 46.
  EXPECT_FLOAT_EQ(errorp(c, d, 1.0f), std::sqrt(46.0f));
  EXPECT_FLOAT_EQ(errorp(c, d, 0.25f), std::sqrt(46.0f * 0.25f));
  c[0][1] = -20.0f;
  EXPECT_EQ(errorp(c, d, 1.0f), 0.0f);
}

}  // namespace
