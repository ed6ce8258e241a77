// Small linear systems with free unknowns: the documented cases, the mended
// ones (planes with every variable, lines from rows without zeros, real
// reduced coefficients) and a sweep of consistent integer systems whose
// parametric solutions must satisfy the equations with the right number of
// free parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "TSLB_math_3D.h"

using namespace math_3d;

namespace {

std::string message() {
  const auto end = err_math3d_mess.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : err_math3d_mess.substr(0, end + 1);
}

// Point of the solution set for the parameter values p(1..3).
rvec3 evaluate(const rvec3& ts, const rvec3& cf, const ivec3& ix, const rvec3& p2, const rvec3& par) {
  rvec3 u{};
  for (int k = 0; k < 3; ++k) {
    u[k] = ts[k] + (ix[k] ? cf[k] * par[ix[k] - 1] : 0.0f) + p2[k] * par[1];
  }
  return u;
}

// Number of free parameters the solution uses.
int dimension(const rvec3& cf, const ivec3& ix, const rvec3& p2) {
  std::set<int> used;
  for (int k = 0; k < 3; ++k) {
    if (ix[k] && cf[k] != 0.0f) used.insert(ix[k]);
    if (p2[k] != 0.0f) used.insert(2);
  }
  return static_cast<int>(used.size());
}

int rank3(const imat3& w) {
  // rank of a small integer matrix by exact elimination in doubles
  double m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = w[i][j];
  int rank = 0;
  for (int c = 0; c < 3 && rank < 3; ++c) {
    int piv = -1;
    for (int r = rank; r < 3; ++r)
      if (std::fabs(m[r][c]) > 1e-9) piv = r;
    if (piv < 0) continue;
    std::swap(m[piv], m[rank]);
    for (int r = 0; r < 3; ++r) {
      if (r == rank) continue;
      const double f = m[r][c] / m[rank][c];
      for (int j = 0; j < 3; ++j) m[r][j] -= f * m[rank][j];
    }
    ++rank;
  }
  return rank;
}

}  // namespace

TEST(Math3dSolvers, OneEquationInTwoVariables) {
  rvec2 ts, cf;
  ivec2 ix;
  resolv_sist_1x2({0, 0}, 1.0e-5f, ts, cf, ix);
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent solution (1x2)");
  EXPECT_EQ(ix, (ivec2{0, 0}));
  resolv_sist_1x2({0, 0}, 0.0f, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix, (ivec2{1, 2}));
  resolv_sist_1x2({2, 0}, 1.0f, ts, cf, ix);
  EXPECT_EQ(ts[0], 0.5f);
  EXPECT_EQ(cf[0], 0.0f);
  EXPECT_EQ(ix, (ivec2{0, 2}));
  resolv_sist_1x2({0, 4}, 1.0f, ts, cf, ix);
  EXPECT_EQ(ix, (ivec2{1, 0}));
  EXPECT_EQ(ts[1], 0.25f);
  resolv_sist_1x2({1, 2}, 4.0f, ts, cf, ix);
  EXPECT_EQ(ix, (ivec2{1, 1}));
  EXPECT_EQ(ts, (rvec2{0.0f, 2.0f}));
  EXPECT_EQ(cf, (rvec2{1.0f, -0.5f}));
}

TEST(Math3dSolvers, OneEquationInThreeVariables) {
  rvec3 ts, cf;
  ivec3 ix;
  resolv_sist_1x3({0, 0, 0}, 0.0f, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix, (ivec3{1, 2, 3}));
  resolv_sist_1x3({0, 0, 0}, 1.0f, ts, cf, ix);
  EXPECT_EQ(message(), "Inconsistent solution (1 x 3)");
  resolv_sist_1x3({2, 0, 0}, 1.0f, ts, cf, ix);
  EXPECT_EQ(ts, (rvec3{0.5f, 0, 0}));
  EXPECT_EQ(cf, (rvec3{0, 1, 1}));
  EXPECT_EQ(ix, (ivec3{0, 2, 3}));
  resolv_sist_1x3({0, 1, 1}, 1.0f, ts, cf, ix);
  EXPECT_EQ(ix, (ivec3{1, 2, 2}));
  EXPECT_EQ(ts, (rvec3{0, 0, 1}));
  EXPECT_EQ(cf, (rvec3{1, 1, -1}));
  resolv_sist_1x3({1, 2, 0}, 4.0f, ts, cf, ix);
  EXPECT_EQ(ix, (ivec3{1, 1, 3}));
  EXPECT_EQ(ts, (rvec3{0, 2, 0}));
  EXPECT_EQ(cf, (rvec3{1, -0.5f, 1}));
  // Every coefficient non-zero: a plane, x and y free, z on both.
  rvec3 p2{9, 9, 9};
  resolv_sist_1x3({1, 2, 4}, 2.0f, ts, cf, ix, &p2);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix, (ivec3{1, 2, 1}));
  EXPECT_EQ(ts, (rvec3{0, 0, 0.5f}));
  EXPECT_EQ(cf, (rvec3{1, 1, -0.25f}));
  EXPECT_EQ(p2, (rvec3{0, 0, -0.5f}));
  // A caller without the second coefficients cannot take that plane.
  resolv_sist_1x3({1, 1, 1}, 0.3f, ts, cf, ix);
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
  EXPECT_EQ(ts, (rvec3{0, 0, 0}));
  EXPECT_EQ(cf, (rvec3{1, 1, 1}));
  EXPECT_EQ(ix, (ivec3{0, 0, 0}));
}

TEST(Math3dSolvers, TwoEquationsInTwoVariables) {
  rvec2 ts, cf;
  ivec2 ix;
  resolv_sist_2x2({{{1, 1}, {2, 2}}}, {1, 5}, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix, (ivec2{1, 1}));
  EXPECT_EQ(ts, (rvec2{0, 1}));
  EXPECT_EQ(cf, (rvec2{1, -1}));
  resolv_sist_2x2({{{2, 1}, {1, -1}}}, {4, -1}, ts, cf, ix);
  EXPECT_FLOAT_EQ(ts[0], 1.0f);
  EXPECT_FLOAT_EQ(ts[1], 2.0f);
  EXPECT_EQ(ix, (ivec2{0, 0}));
  resolv_sist_2x2({{{0, 0}, {0, 0}}}, {0, 2e-5f}, ts, cf, ix);
  EXPECT_EQ(message(), "Inconsistent solution (2x2)");
  resolv_sist_2x2({{{0, 0}, {0, 3}}}, {5, 1.5f}, ts, cf, ix);  // zero row: its side is not looked at
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix, (ivec2{1, 0}));
  EXPECT_EQ(ts[1], 0.5f);
  resolv_sist_2x2({{{0, 2}, {0, 4}}}, {1, 7}, ts, cf, ix);  // one zero column
  EXPECT_EQ(ix, (ivec2{1, 0}));
  EXPECT_EQ(ts[1], 0.5f);
}

TEST(Math3dSolvers, DocumentedThreeVariableCases) {
  rvec3 ts, cf;
  ivec3 ix;
  resolv_sist_3x3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.25f, 0.5f, 0}, ts, cf, ix);
  EXPECT_EQ(ts, (rvec3{0.25f, 0.5f, 0}));
  EXPECT_EQ(cf, (rvec3{0, 0, 0}));
  EXPECT_EQ(ix, (ivec3{0, 0, 0}));
  // threefold axis along [111]
  const float ta = 0.25f, tb = -1.0f / 3.0f, tc = 1.0f / 12.0f;
  resolv_sist_3x3({{{-1, 0, 1}, {1, -1, 0}, {0, 1, -1}}}, {ta, tb, tc}, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix, (ivec3{1, 1, 1}));
  EXPECT_FLOAT_EQ(ts[0], 0.0f);
  EXPECT_FLOAT_EQ(ts[1], -tb);
  EXPECT_FLOAT_EQ(ts[2], ta);
  EXPECT_EQ(cf, (rvec3{1, 1, 1}));
  resolv_sist_3x3({{{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}}, {0, 0, 1}, ts, cf, ix);
  EXPECT_EQ(ix, (ivec3{1, 2, 0}));
  EXPECT_EQ(ts[2], 0.5f);
  resolv_sist_3x3(imat3{}, {0, 0, 1.0e-5f}, ts, cf, ix);
  EXPECT_EQ(message(), "Inconsistent system (3 x 3)");
  resolv_sist_2x3(imat23{}, {1.0e-5f, 0}, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix, (ivec3{1, 2, 3}));
  resolv_sist_2x3(imat23{}, {2.0e-5f, 0}, ts, cf, ix);
  EXPECT_EQ(message(), "Inconsistent solution in (2x3)");
  // multiples: equation 1 kept for both of the first two rows, whatever t2
  resolv_sist_3x3({{{1, 0, -1}, {2, 0, -2}, {0, 1, 0}}}, {0.5f, 123.0f, 0.25f}, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix, (ivec3{1, 0, 1}));
  EXPECT_FLOAT_EQ(ts[1], 0.25f);
  EXPECT_FLOAT_EQ(ts[2], -0.5f);
  EXPECT_FLOAT_EQ(cf[2], 1.0f);
  // a mirror x,y,-z+1/2: W - I = diag(0, 0, -2), -t = (0, 0, -1/2)
  resolv_sist_3x3({{{0, 0, 0}, {0, 0, 0}, {0, 0, -2}}}, {0, 0, -0.5f}, ts, cf, ix);
  EXPECT_EQ(ix, (ivec3{1, 2, 0}));
  EXPECT_EQ(ts[2], 0.25f);
  // twofold axis -x,-y,z: the locus 0,0,z
  resolv_sist_3x3({{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {0, 0, 0}, ts, cf, ix);
  EXPECT_EQ(ix, (ivec3{0, 0, 3}));
  EXPECT_EQ(ts, (rvec3{0, 0, 0}));
}

TEST(Math3dSolvers, RowsWithoutZerosGiveTheirLine) {
  // Two independent equations with every coefficient: a line, not an error.
  rvec3 ts, cf;
  ivec3 ix;
  resolv_sist_2x3({{{1, 2, 3}, {4, 5, 6}}}, {1.0f, 2.0f}, ts, cf, ix);
  EXPECT_FALSE(err_math3d) << message();
  EXPECT_EQ(ix, (ivec3{1, 1, 1}));
  for (float p : {-1.0f, 0.0f, 2.5f}) {
    const rvec3 u = evaluate(ts, cf, ix, {}, {p, 0, 0});
    EXPECT_NEAR(u[0] + 2 * u[1] + 3 * u[2], 1.0f, 1e-5f);
    EXPECT_NEAR(4 * u[0] + 5 * u[1] + 6 * u[2], 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(u[0], p);
  }
  // The same rows through the 3 x 3 solver, with a dependent third row.
  resolv_sist_3x3({{{1, 2, 3}, {4, 5, 6}, {5, 7, 9}}}, {1.0f, 2.0f, 3.0f}, ts, cf, ix);
  EXPECT_FALSE(err_math3d) << message();
  EXPECT_EQ(dimension(cf, ix, {}), 1);
  // Proportional rows with every coefficient: their plane.
  rvec3 p2;
  resolv_sist_2x3({{{1, 1, 2}, {2, 2, 4}}}, {0.5f, 1.0f}, ts, cf, ix, &p2);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(dimension(cf, ix, p2), 2);
}

TEST(Math3dSolvers, ReducedCoefficientsAreRealQuotients) {
  // One zero in each row, at different places: a = (0, 1, 2), b = (1, 0, 2).
  // Truncated quotients (1 div 2 = 0) would lose u2 from the reduced
  // equation.
  rvec3 ts, cf;
  ivec3 ix;
  resolv_sist_2x3({{{0, 1, 2}, {1, 0, 2}}}, {1.0f, 3.0f}, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  for (float p : {-2.0f, 0.0f, 1.5f}) {
    const rvec3 u = evaluate(ts, cf, ix, {}, {p, 0, 0});
    EXPECT_NEAR(u[1] + 2 * u[2], 1.0f, 1e-5f) << p;
    EXPECT_NEAR(u[0] + 2 * u[2], 3.0f, 1e-5f) << p;
  }
  // a = (0, 1, 3) and b = (1, 2, 6): b2 a3 = a2 b3, so u1 is fixed and u2 free.
  resolv_sist_2x3({{{0, 1, 3}, {1, 2, 6}}}, {1.0f, 5.0f}, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(ix[0], 0);
  EXPECT_FLOAT_EQ(ts[0], 3.0f);
  EXPECT_EQ(ix[1], 2);
  for (float p : {-1.0f, 4.0f}) {
    const rvec3 u = evaluate(ts, cf, ix, {}, {0, p, 0});
    EXPECT_NEAR(u[1] + 3 * u[2], 1.0f, 1e-5f);
    EXPECT_NEAR(u[0] + 2 * u[1] + 6 * u[2], 5.0f, 1e-5f);
  }
  // rows in a ratio 2:3 are the same equation
  resolv_sist_3x3({{{2, 4, 6}, {3, 6, 9}, {1, 0, 1}}}, {2.0f, 3.0f, 1.0f}, ts, cf, ix);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(dimension(cf, ix, {}), 1);
}

TEST(Math3dSolvers, ConsistentSystemsAreSolved) {
  // Every consistent system with small integer coefficients: the solution
  // set satisfies the equations and has 3 - rank free parameters.
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> coef(-2, 2), zeros(0, 3);
  std::uniform_int_distribution<int> num(-6, 6);
  int planes = 0, lines = 0, points = 0;
  for (int rep = 0; rep < 4000; ++rep) {
    imat3 w{};
    for (auto& row : w)
      for (auto& e : row) e = coef(gen);
    // thin out to reach the singular cases often
    for (int z = zeros(gen); z > 0; --z) w[coef(gen) + 2 > 2 ? 1 : 0][static_cast<size_t>(std::abs(coef(gen)) % 3)] = 0;
    if (rep % 3 == 0) w[2] = w[rep % 2];  // a repeated row
    if (rep % 5 == 0) w[1] = {2 * w[0][0], 2 * w[0][1], 2 * w[0][2]};
    const rvec3 u0 = {num(gen) / 4.0f, num(gen) / 3.0f, num(gen) / 8.0f};
    rvec3 t{};
    for (int i = 0; i < 3; ++i) t[i] = w[i][0] * u0[0] + w[i][1] * u0[1] + w[i][2] * u0[2];
    rvec3 ts, cf, p2;
    ivec3 ix;
    resolv_sist_3x3(w, t, ts, cf, ix, &p2);
    ASSERT_FALSE(err_math3d) << message() << " rep " << rep;
    const int rk = rank3(w);
    EXPECT_EQ(dimension(cf, ix, p2), 3 - rk) << "rep " << rep;
    (rk == 3 ? points : rk == 2 ? lines : planes)++;
    for (const rvec3 par : {rvec3{0, 0, 0}, rvec3{1.5f, -2, 0.75f}, rvec3{-3, 0.5f, 2}}) {
      const rvec3 u = evaluate(ts, cf, ix, p2, par);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(w[i][0] * u[0] + w[i][1] * u[1] + w[i][2] * u[2], t[i], 2e-4f) << "rep " << rep << " row " << i;
    }
    // the two-equation solver on the first two rows
    resolv_sist_2x3(imat23{w[0], w[1]}, {t[0], t[1]}, ts, cf, ix, &p2);
    ASSERT_FALSE(err_math3d) << message() << " rep " << rep;
    for (const rvec3 par : {rvec3{0, 0, 0}, rvec3{1.5f, -2, 0.75f}}) {
      const rvec3 u = evaluate(ts, cf, ix, p2, par);
      for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(w[i][0] * u[0] + w[i][1] * u[1] + w[i][2] * u[2], t[i], 2e-4f) << "rep " << rep << " row " << i;
    }
  }
  EXPECT_GT(points, 100);
  EXPECT_GT(lines, 100);
  EXPECT_GT(planes, 20);
}
