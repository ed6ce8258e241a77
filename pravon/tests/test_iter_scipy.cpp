// The least-squares cycle against an independent answer: the bundled
// corundum job refined from perturbed values on data that
// tools/make_scipy_refinement.py simulated, against python3-scipy
// optimize.least_squares on the numpy model of the same profile from the
// same start. Refined values and standard deviations (scaled by
// max(1, chi2)) must agree to what single precision allows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "fxtal.h"
#include "job_test_support.h"

namespace {

using namespace job_test;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "least_squares" / "scipy";

struct refined {
  float value = 0.0f, multiplier = 0.0f;
};

// The first coded value of each refined parameter number.
std::map<int, refined> refined_parameters() {
  const auto& rs = pp::refinement_state;
  std::map<int, refined> m;
  auto take = [&](const pp::coded_value& c) {
    if (c.number > 0 && !m.count(c.number)) m[c.number] = {c.value, c.multiplier};
  };
  for (const auto& c : rs.pattern[1].pattern_params) take(c);
  for (const auto& c : rs.phase_pattern[1][1].prof_param) take(c);
  for (int a = 1; a <= 2; ++a)
    for (const auto& c : rs.atom(a).atom_param) take(c);
  return m;
}

class IterScipy : public fixture_job {};

// The two models set the job up alike (the list, and the windows of the
// first cycle on the data file's abscissae) and their profiles agree to about
// 1e-4 of each point, the rounding of single-precision peak positions. The
// refined values then agree to the noise of the single-precision normal
// equations, a few thousandths of sigma, beyond two units in the last place
// of the single-precision value (for the cell, refined through its metric,
// one unit is about 0.004 sigma); the sigma to 1e-3 of themselves, the
// chi-squared to 5e-5 of itself and the points with Bragg contributions
// exactly.
TEST_F(IterScipy, RefinedValuesAndSigmaAgreeWithLeastSquares) {
  set_up(fixtures, "corundum", {{"corundum.dat", "corundum.dat"}});
  if (HasFatalFailure()) return;
  const auto rows = table(fixtures / "corundum.scipy");
  ASSERT_EQ(rows.size(), 15u);
  auto& rs = pp::refinement_state;
  ASSERT_EQ(rs.n_refined, 14);
  rs.NCY = 30;
  rs.Eps = 0.01f;
  int status = 0, n = rs.n_refined;
  {
    fortio::capture_output console{6};
    EXPECT_EQ(iter(status, n), 0);
  }
  EXPECT_EQ(status, 0);
  // The chi-squared and its divisor, the points with Bragg contributions.
  const auto& last = rows.back();
  EXPECT_EQ(rs.pattern[1].points_with_peaks, static_cast<int>(last[1]));
  EXPECT_NEAR(rs.chi2_current, last[2], 5e-5 * last[2]);

  const auto got = refined_parameters();
  for (int k = 1; k <= 14; ++k) {
    const auto& r = rows[static_cast<std::size_t>(k - 1)];
    ASSERT_TRUE(got.count(k)) << k;
    const refined& g = got.at(k);
    double value = g.value, sigma = std::abs(g.multiplier) * std::sqrt(pp::RJAC(k, k));
    // Two units in the last place of the refined single-precision value.
    double ulps = 2.0 * (std::nextafter(g.value, INFINITY) - g.value);
    // The cell is refined through the reciprocal metric: a*^2 = 4 / (3 a^2), c*^2 = 1 / c^2.
    if (k == 8 || k == 9) {
      const double q = k == 8 ? 4.0 / 3.0 : 1.0, da = 0.5 * std::sqrt(q) * std::pow(value, -1.5);
      sigma *= da;
      ulps *= da;
      value = std::sqrt(q / value);
    }
    EXPECT_NEAR(value, r[1], 0.003 * r[2] + ulps) << "parameter " << k;
    EXPECT_NEAR(sigma, r[2], 1e-3 * r[2]) << "parameter " << k;
  }
}

}  // namespace
