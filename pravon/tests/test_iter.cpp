// The least-squares cycle on a small synthetic powder job (one profile-
// matching phase, four reflections, the pattern computed by the program at
// the generating values): every way out of the cycles, the chi-squared of a
// cycle, the matrix dumps, and the damping rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cycle_test_support.h"
#include "pravon_inout.h"

namespace {

using namespace cycle_test;

class Iter : public ::testing::Test {
 protected:
  void SetUp() override { synthetic_job(); }
  void refine_all() { refine_width_and_zero(); }
  int run() { return run_cycles(); }
};

TEST_F(Iter, ConvergesByShiftsToTheGeneratingValues) {
  refine_all();
  captured c;
  EXPECT_EQ(run(), 0);
  EXPECT_NEAR(slot(1, ps::W).value, true_w, 1e-5);
  EXPECT_NEAR(global(gs::Zero).value, true_zero, 1e-4);
  EXPECT_TRUE(c.listing_has(" =>  Convergence reached at this CYCLE !!!!"));
  EXPECT_TRUE(c.listing_has(" =>  Parameter shifts set to zero"));
  EXPECT_TRUE(c.console_has(" => Normal end, final calculations and writing..."));
  EXPECT_LT(rs().current_cycle, 10 + 1);
  EXPECT_EQ(rs().current_cycle, rs().NCY);
  // The reflection assignment only in cycle 1 (Ias 0).
  EXPECT_EQ(c.console_count(" => Ordering reflections contributing to each point for pattern:"), 1);
  // After the run RJAC holds the variance-covariance matrix, mirrored.
  EXPECT_GT(pp::RJAC(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(pp::RJAC(1, 2), pp::RJAC(2, 1));
}

TEST_F(Iter, ConvergesByChiSquareWhenTheShiftTestIsOff) {
  refine_all();
  rs().shift_convergence_test = 0;
  captured c;
  run();
  EXPECT_TRUE(c.listing_has(" =>  Convergence reached at this CYCLE !!!!"));
  EXPECT_NEAR(global(gs::Zero).value, true_zero, 1e-4);
}

TEST_F(Iter, WithoutRefinedParametersTheShiftTestEndsAfterOneCycle) {
  captured c;
  run();
  EXPECT_EQ(c.console_count(" =>    ===================>>> CYCLE:"), 0);  // the marker has "="
  int cycles = 0;
  for (const auto& l : c.console.lines()) cycles += l.find("===================>>> CYCLE:") != std::string::npos;
  EXPECT_EQ(cycles, 1);
  EXPECT_FALSE(c.console_has(" => Solving L.S. equations..."));
  EXPECT_TRUE(c.listing_has(" =>  Convergence reached at this CYCLE !!!!"));
}

TEST_F(Iter, LastCycleEndsWithoutTheConvergedReport) {
  refine_all();
  rs().NCY = 2;
  rs().Eps = 1.0e-6f;
  captured c;
  run();
  EXPECT_FALSE(c.listing_has(" =>  Convergence reached at this CYCLE !!!!"));
  EXPECT_TRUE(c.listing_has(" => CYCLE No.:    2"));
  EXPECT_GT(c.console_count(" => Conv. not yet reached -> [Max] Shift("), 0);
  // The final report of the last cycle goes to the summary.
  const auto s = c.sum.lines();
  EXPECT_NE(std::find(s.begin(), s.end(), " ==> RESULTS OF REFINEMENT:"), s.end());
}

TEST_F(Iter, PatternSimulationCalculatesOnceAndSolvesNothing) {
  refine_all();
  pat().Job = 2;
  captured c;
  run();
  EXPECT_FALSE(c.console_has(" => Solving L.S. equations..."));
  EXPECT_TRUE(c.out.lines().empty());
  EXPECT_FLOAT_EQ(slot(1, ps::W).value, 0.026f);
}

TEST_F(Iter, SingularMatrixStopsNamingTheParameter) {
  refine_all();
  refine(slot(1, ps::Further + 1), 3);  // a slot that enters nothing
  pp::NAMPAR(3) = "Further1";
  captured c;
  int status = 0, n = 3;
  try {
    iter(status, n);
    FAIL() << "no stop";
  } catch (const pravon_inout::program_stop& stop) {
    EXPECT_EQ(stop.status, 1);
  }
  EXPECT_TRUE(c.listing_has(" ==> Singular matrix!!, problem with parameter no.:    3 ->Further1"));
  EXPECT_TRUE(c.console_has(" => Singular Matrix!!"));
}

TEST_F(Iter, DivergenceStopsWithDum2) {
  refine_all();
  rs().Dum = 2;
  rs().R_gl = 2.6f;  // each cycle overshoots the zero point further
  rs().R_pr = 0.0f;
  rs().Eps = 1.0e-6f;
  captured c;
  try {
    run();
    FAIL() << "no stop";
  } catch (const pravon_inout::program_stop& stop) {
    EXPECT_EQ(stop.status, 1);
  }
  EXPECT_TRUE(c.console_has(" => because of divergence"));
  EXPECT_TRUE(c.console_has(" => STOP because of divergence"));
}

TEST_F(Iter, MatrixDumpsForAnyOrder) {
  refine_all();
  rs().NCY = 1;
  rs().Mat = 3;
  captured c;
  run();
  const auto l = c.out.lines();
  const auto at = std::find(l.begin(), l.end(),
                            " => LSQ matrix and vector before applying restraints and inversion at cycle:    1");
  ASSERT_NE(at, l.end());
  // Rows of two g10.3 and the vector as g14.3.
  EXPECT_EQ((at + 2)->size(), 2u * 10u + 14u);
  rs().Mat = 2;
  captured d;
  run();
  const auto m = d.out.lines();
  EXPECT_NE(std::find(m.begin(), m.end(), " => Diagonal of LSQ matrix before inversion at cycle:    1"), m.end());
}

TEST_F(Iter, FewBraggPointsDivideByOneWithAWarning) {
  refine_all();
  rs().NCY = 1;
  captured c;
  // A pattern whose points are excluded but for two on a peak.
  pat().Nex = 2;
  pat().LowT[1] = 15.0f;
  pat().HighT[1] = 35.89f;
  pat().LowT[2] = 35.93f;
  pat().HighT[2] = 41.0f;
  run();
  EXPECT_LE(pat().points_with_peaks, 2);
  EXPECT_TRUE(c.listing_has("    its term of the global Chi2 is divided by 1"));
}

// Profile and integrated-intensity chi-squared combine as a plain average of
// all terms: the profile's and that of each phase of type 4 (as the last
// agreement pass of its data left it).
TEST_F(Iter, ChiSquareAveragesProfileAndIntegratedData) {
  refine_all();
  rs().NCY = 1;
  rs().Eps = 1.0e-6f;
  {
    captured c;
    run();
  }
  const float profile = rs().chi2_current;
  synthetic_job();
  refine_all();
  rs().NCY = 1;
  rs().Eps = 1.0e-6f;
  rs().Nph = 3;
  rs().has_integrated_data = 1;
  for (int ph : {2, 3}) {
    rs().phase[ph].Jbt = 0;
    rs().phase_pattern[ph][1].Irf = 4;
  }
  rs().phase[2].int_chi2 = 10.0f;
  rs().phase[3].int_chi2 = 4.0f;
  captured c;
  run();
  EXPECT_NEAR(rs().chi2_current, (profile + 10.0f + 4.0f) / 3.0f, 1e-3f * profile);
}

// The damping of oscillating shifts: (shift, stored) -> (shift, stored).
TEST(Damping, HalvesOnlyLargeReversals) {
  struct row {
    float s, p, s_out, p_out;
  } rows[] = {
      {1.0f, 0.0f, 1.0f, 1.0f},      // no history: taken and stored
      {-1.0f, 0.0f, -1.0f, -1.0f},   // a negative first shift is not halved
      {2.0f, 1.0f, 2.0f, 2.0f},      // same sign, however large
      {-0.7f, 1.0f, -0.7f, -0.7f},   // reversal below 0.75 of the stored one
      {-0.75f, 1.0f, -0.375f, 1.0f}, // reversal at 0.75: halved, history kept
      {-2.0f, 1.0f, -1.0f, 1.0f},
      {0.0f, -1.0f, 0.0f, 0.0f},     // zero counts as small
  };
  for (const row& r : rows) {
    float s = r.s, p = r.p;
    damp_shift(s, p);
    EXPECT_FLOAT_EQ(s, r.s_out) << r.s << " " << r.p;
    EXPECT_FLOAT_EQ(p, r.p_out) << r.s << " " << r.p;
  }
}

}  // namespace
