// The background terms of the summation (their limits included), the
// weights of scheme 1, a zero scale factor and a phase kind without a
// structure factor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fcal1_detail.h"
#include "profile_test_support.h"

namespace {

using namespace profile_test;

class Sums : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    start(1);
    grid(10.0f, 0.1f, 30.0f);
    pat().Wdt = 4.0f;
    pat().Job = 0;
    pat().lambda1 = 1.5f;
    pat().Bkpos = 20.0f;
    pat().eval_all_points = 1;
    rs().phase_pattern[1][1].Npr = 5;
    cell(1, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
    slot(1, ps::W).value = 0.04f;
    slot(1, ps::Shape1).value = 0.4f;
    entry(1, 1, 1, 1, 0, 0, 6, 100.0f, 1.0f, 17.24f);
    ASSERT_TRUE(fortio::open(7, "job.out", fortio::file_status::replace).ok());
  }
  // DERIV of point i after one calculation.
  std::vector<float> deriv_at(int i) {
    cycle(false);
    return derivatives()[static_cast<std::size_t>(i - 1)];
  }
};

// The Debye-like terms A sin(u)/u, u = Q R: at R = 0 their derivatives are
// the limits (1 for A, 0 for R), near it those of the expression.
TEST_F(Sums, DebyeTermsAtAndNearZeroDistance) {
  pat().Nba = 1;
  pat().Nba_sign = -1;
  refine(global(25), 1);
  refine(global(31), 2);
  global(25).value = 50.0f;
  assignk(1, pat().NPTS);
  for (float R : {0.0f, 1.0e-5f, 2.0f}) {
    global(31).value = R;
    const auto d = deriv_at(51);
    const double x = pp::TXV(51, 1), Q = 4.0 * 3.14159265358979 * std::sin(x * 3.14159265358979 / 360.0) / 1.5;
    const double u = Q * R;
    const double sinc = u == 0.0 ? 1.0 : std::sin(u) / u;
    const double dsinc = u == 0.0 ? 0.0 : (u * std::cos(u) - std::sin(u)) / (u * u);
    EXPECT_NEAR(d[0], sinc, 1e-6) << R;
    EXPECT_NEAR(d[1], 50.0 * Q * dsinc, 1e-5 + 1e-5 * std::abs(50.0 * Q * dsinc)) << R;
    EXPECT_TRUE(std::isfinite(d[1]));
  }
}

// An excluded region whose bound lies far past an end of the pattern (a
// bound of 1e30 or infinity) reaches that end; one without a number is empty.
TEST_F(Sums, ExcludedRegionsFarPastTheEnds) {
  const float inf = std::numeric_limits<float>::infinity();
  const int n = pat().NPTS;
  struct {
    float low, high;
    std::array<int, 2> points;
  } cases[] = {
      {25.0f, 1.0e30f, {151, n}},
      {25.0f, inf, {151, n}},
      {-1.0e30f, 12.0f, {1, 21}},
      {-inf, 12.0f, {1, 21}},
  };
  for (const auto& c : cases) EXPECT_EQ(profile_calc::excluded_points(1, n, c.low, c.high), c.points) << c.low << " " << c.high;
  const auto none = profile_calc::excluded_points(1, n, std::nanf(""), std::nanf(""));
  EXPECT_GT(none[0], none[1]);
}

// A background read from a file and scaled: at the last point the slope is
// the one to the point before it, not to a point that does not exist.
TEST_F(Sums, ScaledFileBackgroundAtTheLastPoint) {
  auto& p = pat();
  p.Nba = 1;
  p.Nba_sign = 1;
  p.eval_all_points = 0;
  p.scaled_bkg_file = 1;
  for (int i = 1; i <= p.NPTS; ++i) pp::BK(i, 1) = 100.0f + 2.0f * static_cast<float>(i);
  pp::BK(p.NPTS + 1, 1) = 1.0e6f;  // beyond the pattern
  global(gs::Bkg).value = 1.5f;
  global(gs::Bkg + 1).value = 3.0f;
  for (int k = 0; k < 4; ++k) refine(global(gs::Bkg + k), k + 1);
  assignk(1, p.NPTS);
  const auto d = deriv_at(p.NPTS);
  // backa = 1.5 BK((1 + c3) x + c4) + 3: slope 1.5 x 2 per step of 0.1.
  EXPECT_NEAR(d[0], pp::BK(p.NPTS, 1), 1e-3);
  EXPECT_NEAR(d[1], 1.0, 1e-6);
  EXPECT_NEAR(d[2], 30.0 * 30.0, 1e-2);
  EXPECT_NEAR(d[3], 30.0, 1e-3);
}

// Weights from the calculated intensity (Iwg 1): a point with none keeps a
// finite variance, and the normal equations stay finite.
TEST_F(Sums, CalculatedWeightsWithoutIntensity) {
  auto& p = pat();
  p.Iwg = 1;
  p.var_ratio = 1.5f;
  refine(slot(1, ps::Scale), 1);
  for (int i = 1; i <= p.NPTS; ++i) pp::IWW(i, 1) = 1;
  assignk(1, p.NPTS);
  cycle(false);
  EXPECT_GT(pp::VAR(1, 1), 0.0f);
  EXPECT_NEAR(pp::VAR(1, 1), 1.5f * 1.0e-3f, 1e-9);
  EXPECT_TRUE(std::isfinite(pp::VX(1)));
  EXPECT_TRUE(std::isfinite(pp::RJAC(1, 1)));
  EXPECT_NEAR(pp::VAR(point_of_x(17.24f), 1), 1.5f * pp::YC(point_of_x(17.24f), 1), 1e-3f);
}

// A zero scale factor still has its derivative, the profile without it.
TEST_F(Sums, ZeroScaleHasItsDerivative) {
  slot(1, ps::Scale).value = 0.0f;
  refine(slot(1, ps::Scale), 1);
  assignk(1, pat().NPTS);
  const int i = point_of_x(17.3f);
  const auto d = deriv_at(i);
  slot(1, ps::Scale).value = 1.0f;
  cycle(false);
  EXPECT_GT(d[0], 0.0f);
  EXPECT_NEAR(d[0], pp::YC(i, 1), 1e-4f * pp::YC(i, 1));
}

// A phase kind without a structure factor contributes nothing; it does not
// inherit the |F|^2 of the reflection before it.
TEST_F(Sums, KindWithoutStructureFactorGivesZero) {
  start(2);
  grid(10.0f, 0.1f, 30.0f);
  pat().Wdt = 4.0f;
  pat().Job = 2;
  pat().lambda1 = 1.5f;
  for (int ph = 1; ph <= 2; ++ph) {
    rs().phase_pattern[ph][1].Npr = 5;
    cell(ph, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
    slot(ph, ps::W).value = 0.04f;
  }
  rs().phase[2].Jbt = 7;
  entry(1, 1, 1, 1, 0, 0, 6, 100.0f, 1.0f, 17.24f);
  entry(2, 2, 1, 1, 1, 0, 12, 55.0f, 1.0f, 24.45f);
  cycle(true);
  EXPECT_EQ(pp::FF(1, 1), 100.0f);
  EXPECT_EQ(pp::FF(2, 1), 0.0f);
  EXPECT_EQ(pp::YC(point_of_x(24.45f), 1), 0.0f);
}

}  // namespace
