// The background of each cycle: the polynomial, the cosine series and the
// Debye-like terms in closed form, refined interpolated points with their
// leading plateau and trailing node, the additional profiles, and which
// backgrounds are recomputed at all.
#include <gtest/gtest.h>

#include <cmath>

#include "least_squares_support.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;

// Pattern 1 with the given abscissas (unequal steps), BK set to -1.
void points(const std::vector<float>& x) {
  fresh_run_points(1, 1, 16, static_cast<int>(x.size()) + 4);
  pp::pattern_state& pat = rs.pattern[1];
  pat.NPTS = static_cast<int>(x.size());
  pat.const_step = 0;
  pat.Thmin = x.front();
  pat.Thmax = x.back();
  pat.Bkpos = 20.0f;
  for (std::size_t i = 0; i < x.size(); ++i) {
    pp::TXV(static_cast<int>(i + 1), 1) = x[i];
    pp::BK(static_cast<int>(i + 1), 1) = -1.0f;
  }
}
void glb(int k, float v) { rs.pattern[1].pattern_params(k).value = v; }
void model(int nba, int sign, int refined = 0) {
  pp::pattern_state& pat = rs.pattern[1];
  pat.Nba = nba;
  pat.Nba_sign = sign;
  pat.bkg_refined = refined;
  pat.bkg_computed_in_cycle = background_recomputed(1);
}
float bk(int i) { return pp::BK(i, 1); }

class CycleBackground : public pravon_test::scratch_test {};

TEST_F(CycleBackground, WhichBackgroundsAreRecomputed) {
  struct flag_case {
    int nba, sign, refined, expected;
  } cases[] = {{0, 1, 0, 1},  {1, -1, 0, 1}, {3, -1, 0, 1}, {4, -1, 0, 1}, {1, 1, 0, 0},
               {2, -1, 0, 0}, {2, 1, 0, 0},  {5, 1, 1, 1},  {3, 1, 0, 0}};
  for (const auto& c : cases) {
    points({10.0f, 20.0f});
    model(c.nba, c.sign, c.refined);
    EXPECT_EQ(rs.pattern[1].bkg_computed_in_cycle, c.expected) << c.nba << " " << c.sign << " " << c.refined;
    cycle_background(1);
    if (c.expected == 0) {
      EXPECT_EQ(bk(1), -1.0f) << "kept";  // a background that is not recomputed stays
    }
  }
}

TEST_F(CycleBackground, PolynomialAroundBkposWithInverseTerms) {
  points({0.0f, 20.0f, 40.0f, 75.0f});
  rs.pattern[1].Bkpos = 40.0f;
  model(0, 1);
  glb(13, 2.0f);
  glb(15, 1.5f);   // t^2
  glb(21, 0.25f);  // t^8
  glb(22, 10.0f);  // 1/x
  glb(24, -3.0f);  // 1/x^3
  cycle_background(1);
  for (int i = 1; i <= 4; ++i) {
    const double x = pp::TXV(i, 1), t = x / 40.0 - 1.0;
    // The 1/x^n terms have no value at x = 0 and are left out there.
    const double inverse = x == 0.0 ? 0.0 : 10.0 / x - 3.0 / (x * x * x);
    EXPECT_TRUE(near_rel(bk(i), 2.0 + 1.5 * t * t + 0.25 * std::pow(t, 8) + inverse, 1e-6)) << x;
  }
}

TEST_F(CycleBackground, BkposZeroStopsNamingThePattern) {
  points({10.0f, 20.0f});
  rs.pattern[1].Bkpos = 0.0f;
  model(0, 1);
  report_capture cap;
  EXPECT_THROW(cycle_background(1), pravon_inout::program_stop);
  EXPECT_EQ(cap.console.lines(), std::vector<std::string>{
                                     " => Background origin Bkpos = 0 for pattern #  1: the polynomial background needs Bkpos /= 0"});
}

TEST_F(CycleBackground, CosineSeriesInDegreesAndReducedForTimeOfFlight) {
  struct cosine_case {
    int uni;
    double scale;  // u = scale x
  } cases[] = {{0, 1.0}, {1, 180.0 / 20000.0}};
  for (const auto& c : cases) {
    points({0.0f, 7.5f, 60.0f, 20000.0f});
    rs.pattern[1].Uni = c.uni;
    model(4, -1);
    glb(13, 1.0f);
    glb(14, 2.0f);   // cos u
    glb(16, 0.5f);   // cos 3u
    glb(24, -0.2f);  // cos 11u
    cycle_background(1);
    for (int i = 1; i <= 4; ++i) {
      const double u = c.scale * pp::TXV(i, 1) * M_PI / 180.0;
      EXPECT_TRUE(near_rel(bk(i), 1.0 + 2.0 * std::cos(u) + 0.5 * std::cos(3 * u) - 0.2 * std::cos(11 * u), 1e-5, 1e-6))
          << c.uni << " " << pp::TXV(i, 1);
    }
  }
}

TEST_F(CycleBackground, DebyeTermsWithTheirLimits) {
  points({0.0f, 30.0f, 90.0f});
  rs.pattern[1].Uni = 0;
  rs.pattern[1].lambda1 = 1.5406f;
  rs.pattern[1].Bkpos = 50.0f;
  model(1, -1);
  glb(13, 10.0f);
  glb(25, 5.0f);  // A1
  glb(31, 2.0f);  // r1
  glb(26, 3.0f);  // A2 with r2 = 0: sin(a)/a -> 1
  cycle_background(1);
  EXPECT_FLOAT_EQ(bk(1), 10.0f);  // Q = 0 at 2theta = 0: no Debye term
  for (int i = 2; i <= 3; ++i) {
    const double q = 4.0 * M_PI * std::sin(pp::TXV(i, 1) * M_PI / 360.0) / 1.5406;
    EXPECT_TRUE(near_rel(bk(i), 10.0 + 5.0 * std::sin(2.0 * q) / (2.0 * q) + 3.0, 1e-6)) << pp::TXV(i, 1);
  }
}

TEST_F(CycleBackground, DebyeScatteringVectorOfEachUnit) {
  struct q_case {
    int uni;
    float x;
    double q;
  } cases[] = {{1, 10000.0f, 2.0 * M_PI * 5000.0 / 10000.0},  // time of flight: 2 pi C / x
               {2, 30.0f, 2.0 * M_PI * 30.0 / 5000.0},        // energy: 2 pi x / C
               {3, 2.5f, 2.5},
               {4, 25.0f, 25.0 / (4.0 * M_PI)}};
  for (const auto& c : cases) {
    points({c.x, c.x + 1.0f});
    rs.pattern[1].Uni = c.uni;
    rs.pattern[1].Bkpos = 1.0f;
    rs.pattern[1].Dtt1_i = 1000.0f;
    glb(2, 4000.0f);  // the refined part of the d-conversion constant C
    model(1, -1);
    glb(25, 1.0f);
    glb(31, 1.5f);
    cycle_background(1);
    EXPECT_TRUE(near_rel(bk(1), std::sin(1.5 * c.q) / (1.5 * c.q), 1e-5)) << c.uni;
  }
}

TEST_F(CycleBackground, RefinedPointsInterpolateWithPlateauAndTrailingNode) {
  points({10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f});
  pp::pattern_state& pat = rs.pattern[1];
  pat.Nba = 4;
  // Nodes at 11.4 (100), 13 (140), 13.00005 (170, a step closer than 1e-4),
  // 15 (150); the last node lies before Thmax = 18.
  const std::array<float, 4> X = {11.4f, 13.0f, 13.00005f, 15.0f}, V = {100.0f, 140.0f, 170.0f, 150.0f};
  for (int k = 1; k <= 4; ++k) {
    pat.bkg_point_x(k) = X[static_cast<std::size_t>(k - 1)];
    glb(12 + k, V[static_cast<std::size_t>(k - 1)]);
  }
  glb(17, -7.0f);  // the slot after the heights
  model(4, 1, 1);
  cycle_background(1);
  // Points up to the one nearest the first node (11.4 -> point 2) carry its
  // value; point 2 is interpolated again from the first node.
  EXPECT_FLOAT_EQ(bk(1), 100.0f);
  EXPECT_FLOAT_EQ(bk(2), (11.0f - 11.4f) * 25.0f + 100.0f);
  EXPECT_FLOAT_EQ(bk(3), 100.0f + 25.0f * 0.6f);
  // At 13 the node pair closer than 1e-4 has no slope: the value of the
  // first of the two; beyond it the slope to the last node.
  EXPECT_FLOAT_EQ(bk(4), 140.0f);
  EXPECT_NEAR(bk(5), 170.0f - 10.0f * (14.0f - 13.00005f), 1e-3);
  // After the last node the background is flat to Thmax, the point at
  // Thmax included.
  for (int i = 6; i <= 9; ++i) EXPECT_FLOAT_EQ(bk(i), 150.0f);
  EXPECT_EQ(pat.bkg_point_x[5], 18.0f);
  EXPECT_EQ(pat.pattern_params[17].value, -7.0f);  // the trailing node leaves the global slots alone
}

TEST_F(CycleBackground, PointsBeyondALastNodeAfterThmaxKeepTheirBackground) {
  points({10.0f, 11.0f, 12.0f, 13.0f});
  pp::pattern_state& pat = rs.pattern[1];
  pat.Thmin = 9.8f;  // the first node lies before Thmin: no plateau
  pat.Nba = 2;
  pat.bkg_point_x[1] = 9.5f;
  pat.bkg_point_x[2] = 12.5f;
  glb(13, 10.0f);
  glb(14, 40.0f);
  pat.Thmax = 12.0f;  // the last node lies beyond Thmax: no trailing node
  model(2, 1, 1);
  cycle_background(1);
  EXPECT_FLOAT_EQ(bk(1), 15.0f);
  EXPECT_FLOAT_EQ(bk(3), 35.0f);
  EXPECT_FLOAT_EQ(bk(4), -1.0f);
}

TEST_F(CycleBackground, TwoHundredPointsKeepTheFirstProfileCoefficient) {
  std::vector<float> x;
  for (int i = 0; i < 300; ++i) x.push_back(10.0f + 0.1f * static_cast<float>(i));
  points(x);
  pp::pattern_state& pat = rs.pattern[1];
  pat.Nba = 200;
  for (int k = 1; k <= 200; ++k) {
    pat.bkg_point_x(k) = 10.0f + 0.1f * static_cast<float>(k - 1);
    glb(12 + k, static_cast<float>(k));
  }
  glb(213, 0.75f);  // scale of the first additional background profile
  model(200, 1, 1);
  cycle_background(1);
  EXPECT_EQ(pat.pattern_params[213].value, 0.75f);
  EXPECT_FLOAT_EQ(bk(150), 150.0f);
  EXPECT_FLOAT_EQ(bk(300), 200.0f);  // flat after the last node
}

TEST_F(CycleBackground, AdditionalProfilesAreScaledAndAdded) {
  points({10.0f, 20.0f, 30.0f});
  rs.pattern[1].Bkpos = 20.0f;
  rs.pattern[1].MORE = 2;
  rs.pattern[1].n_bkg_profiles = 2;
  pp::allocate_bk_pr(3, 2);
  for (int i = 1; i <= 3; ++i) {
    pp::bk_pr(i, 1, 1) = static_cast<float>(i);
    pp::bk_pr(i, 2, 1) = 100.0f;
  }
  model(0, 1);
  glb(13, 1.0f);
  glb(213, 2.0f);
  glb(214, 0.01f);
  cycle_background(1);
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(bk(i), 1.0f + 2.0f * static_cast<float>(i) + 1.0f);
}

}  // namespace
