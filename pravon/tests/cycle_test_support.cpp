// Test support of the least-squares cycle: the bodies.
#include "cycle_test_support.h"

namespace cycle_test {

// The job is set at known values first, one computing cycle then fills YC, and YC plus BK is
// stored as the observed pattern. A refinement from shifted values therefore has a known answer to
// return to.
void synthetic_job() {
  start(1, 40, 1200, 10, 40);
  auto& r = rs();
  auto& p = pat();
  p.Pat_Use = 1;
  p.lambda1 = p.Lambda2 = 1.5406f;
  p.Wdt = 8.0f;
  p.Bkpos = 50.0f;
  p.Uni = 0;
  grid(20.0f, 0.02f, 40.0f);
  r.phase_pattern[1][1].Npr = 5;
  r.phase[1].Jbt = 2;
  cell(1, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  // The last number agrees with the Bragg angle 2theta for a = 5 and wavelength 1.5406: for 1 0 0,
  // 2 asin(1.5406 / 10) = 17.7 degrees.
  entry(1, 1, 1, 1, 0, 0, 6, 100.0f, 1.0f, 17.7f);
  entry(2, 1, 1, 1, 1, 0, 12, 80.0f, 1.0f, 25.2f);
  entry(3, 1, 1, 1, 1, 1, 8, 60.0f, 1.0f, 31.0f);
  entry(4, 1, 1, 2, 0, 0, 6, 40.0f, 1.0f, 35.9f);
  global(gs::Bkg).value = 10.0f;
  slot(1, ps::Scale).value = 2.0f;
  slot(1, ps::W).value = true_w;
  slot(1, ps::Shape1).value = 0.5f;
  global(gs::Zero).value = true_zero;
  r.NCY = 10;
  r.Eps = 0.1f;
  r.R_at = r.R_an = r.R_pr = r.R_gl = 1.0f;
  r.shift_convergence_test = 1;
  r.Opt = 1;
  r.Ias = 0;
  for (int i = 1; i <= p.NPTS; ++i) pp::IWW(i, 1) = 1;
  polynomial_background();
  cycle(true);
  for (int i = 1; i <= p.NPTS; ++i) {
    pp::Y(i, 1) = pp::YC(i, 1) + pp::BK(i, 1);
    // The floor of 1 keeps a point near zero from getting a zero or negative variance: 0.3 counts
    // give 1, 250 give 250.
    pp::VAR(i, 1) = std::max(pp::Y(i, 1), 1.0f);
  }
}

// Call it after synthetic_job, which would otherwise put the generating W and zero back.
void refine_width_and_zero() {
  refine(slot(1, ps::W), 1);
  refine(global(gs::Zero), 2);
  pp::NAMPAR(1) = "W-Cagl_ph1_pat1";
  pp::NAMPAR(2) = "Zero_pat1";
  slot(1, ps::W).value = 0.026f;
  global(gs::Zero).value = 0.0f;
}

int run_cycles() {
  int status = 0, n = rs().n_refined;
  // A nonzero return is recorded as a test failure, but the status still reaches the caller.
  EXPECT_EQ(iter(status, n), 0);
  return status;
}

}  // namespace cycle_test
