// The optimizer's cycle logic and listing on small polynomial fits: fixed parameters, the
// cycle tables, the box rule, a singular matrix, refused sizes, a perfect fit, the last
// trial and signed correlations.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "pvu_lsq.h"

namespace {

namespace lsq = optimization_lsq;

// y = p1 + p2 x + p3 x^2 over the free parameters in order; the fixed ones come from vs.
struct poly {
  lsq::lsq_parameter_vector_type vs;
  bool ignore_p3 = false;  // the model does not depend on p3 (an all-zero derivative)
  void operator()(int, float x, float& y, std::span<const float> a, std::span<float> der) const {
    std::array<float, 3> p{};
    std::array<int, 3> free{-1, -1, -1};
    for (int i = 0, j = 0; i < 3; ++i)
      if (vs.code[static_cast<std::size_t>(i)] != 0) {
        free[static_cast<std::size_t>(i)] = j;
        p[static_cast<std::size_t>(i)] = a[static_cast<std::size_t>(j++)];
      } else {
        p[static_cast<std::size_t>(i)] = vs.pv[static_cast<std::size_t>(i)];
      }
    const float q = ignore_p3 ? 0.0f : p[2];
    y = p[0] + p[1] * x + q * x * x;
    if (der.empty()) return;
    const std::array<float, 3> d{1.0f, x, ignore_p3 ? 0.0f : x * x};
    for (int i = 0; i < 3; ++i)
      if (free[static_cast<std::size_t>(i)] >= 0) der[static_cast<std::size_t>(free[static_cast<std::size_t>(i)])] = d[static_cast<std::size_t>(i)];
  }
};

struct run {
  std::string listing;
  std::vector<std::string> lines;
  float chi2 = 0;
  lsq::lsq_control_type c;
};

// Data: y = 10 + 2 x - 0.05 x^2 at x = 0..19, plus an alternating +-0.5 unless exact.
std::vector<float> xs() {
  std::vector<float> x;
  for (int i = 0; i < 20; ++i) x.push_back(static_cast<float>(i));
  return x;
}
std::vector<float> ys(bool exact) {
  std::vector<float> y;
  for (int i = 0; i < 20; ++i)
    y.push_back(10.0f + 2.0f * i - 0.05f * i * i + (exact ? 0.0f : (i % 2 ? 0.5f : -0.5f)));
  return y;
}

run fit(poly& m, lsq::lsq_control_type c, bool exact = false, int nobs = 20) {
  const auto x = xs();
  const auto y = ys(exact);
  std::vector<float> w(x.size(), 1.0f), yc(x.size());
  run r;
  r.lines.resize(static_cast<std::size_t>(c.icyc + 1));
  std::ostringstream out;
  fortio::redirect_unit(78, out);
  lsq::marquardt_fit(std::cref(m), x, y, w, yc, nobs, c, m.vs, 78, r.chi2, r.lines);
  fortio::restore_unit(78);
  r.listing = out.str();
  r.c = c;
  return r;
}

poly start(float p1, float p2, float p3, std::array<int, 3> codes) {
  poly m;
  m.vs.np = 3;
  m.vs.pv[0] = p1, m.vs.pv[1] = p2, m.vs.pv[2] = p3;
  for (int i = 0; i < 3; ++i) {
    m.vs.code[static_cast<std::size_t>(i)] = codes[static_cast<std::size_t>(i)];
    m.vs.nampar[static_cast<std::size_t>(i)] = "p" + std::to_string(i + 1);
  }
  return m;
}

lsq::lsq_control_type control(int icyc) {
  lsq::lsq_control_type c;
  c.icyc = icyc;
  c.corrmax = 50;
  return c;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(LsqFit, FixedParameterStaysAndCycleTablesFollowTheCycleCount) {
  for (int icyc : {50, 51}) {
    poly m = start(1.0f, 1.0f, -0.05f, {1, 1, 0});
    const run r = fit(m, control(icyc));
    EXPECT_TRUE(r.c.reached);
    EXPECT_EQ(r.c.npvar, 2);
    EXPECT_EQ(m.vs.pv[2], -0.05f);
    EXPECT_EQ(m.vs.spv[2], 0.0f);
    EXPECT_NEAR(m.vs.pv[0], 10.0f, 0.5f);
    const int tables = count(r.listing, "    Name-Par        No.      Old-Value");
    if (icyc == 50) {
      EXPECT_GE(tables, 1);
      // A cycle row: one blank, the 15-character name in A16 (so one more blank before it),
      // the index in I6, five F16.6.
      EXPECT_NE(r.listing.find("\n  p1                  1         1.000000"), std::string::npos) << r.listing;
      EXPECT_EQ(r.listing.find("\n p3  "), std::string::npos);
    } else {
      EXPECT_EQ(tables, 0) << r.listing;
    }
    EXPECT_EQ(r.lines[0].rfind(" => Cycle No.:    1  Chi2 =", 0), 0u) << r.lines[0];
    EXPECT_NE(r.listing.find(" => Marquardt Least Squares Fitting for " + fortio::edit("I3", icyc) + " cycles"),
              std::string::npos);
    EXPECT_NE(r.listing.find(" => Number of observations   :     20\n => Number of free parameters:      2\n"
                             " => Range of variable X      : (      0.0000,     19.0000)\n"),
              std::string::npos);
  }
}

TEST(LsqFit, BoxRuleRestoresLargeMovesButNotTinyStarts) {
  // p1 starts at 9 (a move of several percent), p2 at 0 (never restored).
  poly m = start(9.0f, 0.0f, -0.05f, {1, 1, 0});
  auto c = control(3);
  c.constr = true;
  c.percent = 1.0f;
  const run r = fit(m, c);
  EXPECT_NE(r.listing.find(" => Some parameters have been restored to their initial value \n"
                           "    because of local divergence (change >  1%)\n"
                           "    Look at the above list for parameters having a '*'\n"),
            std::string::npos)
      << r.listing;
  EXPECT_NE(r.listing.find("\n  p1-*                1         9.000000        0.000000        9.000000"),
            std::string::npos)
      << r.listing;
  EXPECT_EQ(r.listing.find("p2-*"), std::string::npos);
  EXPECT_EQ(m.vs.pv[0], 9.0f);
  EXPECT_NEAR(m.vs.pv[1], 2.0f, 0.1f);
}

TEST(LsqFit, SingularMatrixNamesTheParameterAndTheNextFitClearsTheError) {
  poly m = start(1.0f, 1.0f, 0.5f, {1, 1, 1});
  m.ignore_p3 = true;
  const run r = fit(m, control(10));
  EXPECT_FALSE(r.c.reached);
  EXPECT_TRUE(lsq::err_lsq);
  EXPECT_EQ(lsq::err_lsq_mess, " => Singular matrix!!, problem with parameter no.:    3 -> p3");
  EXPECT_EQ(r.lines[0], " => IFAIL /= 0 :   2");
  EXPECT_NE(r.listing.find(" => Marquardt convergence not reached (F-lambda increased too much).\n"), std::string::npos);
  EXPECT_NE(r.listing.find(" =>  Diagonal elements of LSQ-matrix before inversion\n\n"
                           "    p1               (  1,  1)       20.000000\n"),
            std::string::npos)
      << r.listing;
  EXPECT_NE(r.listing.find("\n    p3               (  3,  3)        0.000000\n"),
            std::string::npos)
      << r.listing;
  EXPECT_EQ(m.vs.pv[0], 1.0f);  // the values of the last completed cycle (none)

  poly good = start(1.0f, 1.0f, 0.0f, {1, 1, 1});
  fit(good, control(10));
  EXPECT_FALSE(lsq::err_lsq);
  EXPECT_TRUE(lsq::err_lsq_mess.empty());
}

TEST(LsqFit, RefusesSizesItCannotFit) {
  struct refusal {
    int np, nobs;
    std::array<int, 3> codes;
    const char* message;
  };
  for (const refusal& t : {refusal{3, 2, {1, 1, 0}, " => Not enough observations: 2 for 2 free parameters"},
                           refusal{3, 20, {0, 0, 0}, " => No free parameter to refine"},
                           refusal{501, 20, {1, 1, 0}, " => Too many parameters: 501 (at most 500)"}}) {
    poly m = start(1.0f, 1.0f, 0.0f, t.codes);
    m.vs.np = t.np;
    const run r = fit(m, control(5), false, t.nobs);
    EXPECT_TRUE(lsq::err_lsq);
    EXPECT_EQ(lsq::err_lsq_mess, t.message);
    EXPECT_NE(r.listing.find(t.message), std::string::npos);
    EXPECT_FALSE(r.c.reached);
    EXPECT_EQ(m.vs.pv[0], 1.0f);
  }
}

// Exact data: chi-square falls to zero, where the relative change cannot be formed; the
// fit still ends as converged, with the exact parameters.
TEST(LsqFit, PerfectFitConverges) {
  poly m = start(1.0f, 1.0f, 0.0f, {1, 1, 1});
  const run r = fit(m, control(30), true);
  EXPECT_TRUE(r.c.reached) << r.listing;
  EXPECT_LT(r.chi2, 1.0e-5f);
  EXPECT_NEAR(m.vs.pv[0], 10.0f, 1e-3f);
  EXPECT_NEAR(m.vs.pv[1], 2.0f, 1e-3f);
  EXPECT_NEAR(m.vs.pv[2], -0.05f, 1e-4f);
  EXPECT_FALSE(lsq::err_lsq);
}

// With more than 2000 observations a cycle allows 30 trials.  Here every value sweep but
// the 30th misses the data (at lambda 1e10 its step is tiny); the 30th lowers chi-square
// and is kept like any other, not reported as a failed cycle.
TEST(LsqFit, LastTrialIsAcceptedWhenItLowersChi2) {
  const int n = 2001;
  std::vector<float> x, y, w(n, 1.0f), yc(n);
  for (int i = 0; i < n; ++i) {
    x.push_back(0.01f * i);
    y.push_back(3.0f + 0.5f * x.back());
  }
  int sweeps = 0;
  auto model = [&](int i, float xi, float& v, std::span<const float> a, std::span<float> der) {
    if (der.empty() && i == 1) ++sweeps;
    v = a[0] + a[1] * xi + (der.empty() && sweeps < 30 ? 1000.0f : 0.0f);
    if (!der.empty()) der[0] = 1.0f, der[1] = xi;
  };
  lsq::lsq_control_type c = control(1);
  c.npvar = 2;
  std::array<float, 2> a{1.0f, 1.0f}, sa{};
  float lambda = 1.0e-19f, chi2 = 0;
  int ifail = -1;
  lsq::curfit(model, x, y, w, n, c, a, sa, lambda, yc, chi2, ifail);
  EXPECT_EQ(sweeps, 30);
  EXPECT_EQ(ifail, 0);
  EXPECT_LT(chi2, 100.0f);  // the kept trial's, not a missed one's (about 1e6)
  EXPECT_GT(sa[0], 0.0f);
}

TEST(LsqFit, StrongCorrelationsAreListedWithTheirSign) {
  // The linear and quadratic terms over x = 0..19 are correlated at about -97 %.
  poly m = start(1.0f, 1.0f, 0.0f, {1, 1, 1});
  auto c = control(20);
  c.corrmax = 90;
  const run r = fit(m, c);
  const auto p = r.listing.find("    Correlation:");
  ASSERT_NE(p, std::string::npos) << r.listing;
  const std::string row = r.listing.substr(p, r.listing.find('\n', p) - p);
  EXPECT_EQ(row.substr(20), " > 90% for parameters:                p2 & p3             ") << row;
  EXPECT_LT(std::stoi(row.substr(16, 4)), -90);
  EXPECT_NE(r.listing.find(" => There are   1 values of Correlation > 90%"), std::string::npos);
  EXPECT_NE(r.listing.find("  Final value of Marquardt F-Lambda =            0.000\n"), std::string::npos);

  poly uncorrelated = start(1.0f, 1.0f, 0.0f, {1, 0, 0});
  uncorrelated.vs.code[2] = 1;
  c.corrmax = 99;
  const run q = fit(uncorrelated, c);
  EXPECT_NE(q.listing.find(" => There is no correlations greater than 99% \n"), std::string::npos) << q.listing;
}

}  // namespace
