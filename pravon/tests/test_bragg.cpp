// The Bragg intensities and R factors (bragg): an exactly fitted peak,
// coincident peaks sharing the counts in proportion, profile matching
// converging to the generating intensities, the look-back of second-
// wavelength reflections, excluded and empty phases, integrated-intensity
// and magnetic phases; only a phase without a structure model has its
// intensities rescaled.
#include <gtest/gtest.h>

#include <cmath>

#include "frfact.h"
#include "least_squares_support.h"
#include "reflections_mod.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;

constexpr int n_points = 501;  // 15 .. 25 in steps of 0.02

// One pattern of constant-wavelength data with a flat background of 20,
// every point reached by reflections; nph phases; Lorentzian peaks (profile
// 1) four FWHM wide on each side, so that the calculated counts stay above 1
// over the windows of the peaks used here.
void lorentzian_pattern(int nph) {
  fresh_run_points(1, nph, 16, n_points + 8, 64);
  pp::pattern_state& pat = rs.pattern[1];
  pat.Uni = 0;
  pat.NPTS = n_points;
  pat.const_step = 1;
  pat.Thmin = 15.0f;
  pat.Step = 0.02f;
  pat.Thmax = 25.0f;
  pat.Wdt = 4.0f;
  pat.AsyLim = 0.0f;
  for (int i = 1; i <= n_points; ++i) {
    pp::TXV(i, 1) = 15.0f + 0.02f * static_cast<float>(i - 1);
    pp::BK(i, 1) = 20.0f;
    pp::KR(i, 1) = 1 + rs.MaxREFLT;
  }
  for (int ph = 1; ph <= nph; ++ph) {
    rs.phase_pattern[ph][1].Npr = 1;
    rs.phase_pattern[ph][1].prof_param[1].value = 1.0f;  // scale
    rs.phase[ph].Jbt = 0;
  }
}

// Reflection r: multiplicity mult (as the reflection generator sets it) and
// the Lorentz-polarisation factor 0.5 in REFS slot 3.
int n_refl = 0;
void add_reflection(int ph, int w, int h, int k, int l, float pos, float H, float ff, int ihkl = 0, int mult = 6) {
  const int r = ++n_refl;
  pp::IREFS(r, 1) = reflections_mod::pack_code(ph, w, h, k, l);
  pp::IHKL(r, 1) = ihkl;
  pp::MLT(r, 1) = mult;
  pp::refs(r, 1, 1) = H;
  pp::refs(r, 2, 1) = pos;
  pp::refs(r, 3, 1) = 0.5f;
  pp::FF(r, 1) = ff;
  pp::CORR(r, 1) = 1.0f;
  ++rs.phase_pattern[ph][1].n_refl;
}

// The Lorentzian profile of reflection r at x (normalised, as profile 1)
// within its window.
double shape(int r, double x) {
  const double H = pp::refs(r, 1, 1), d = x - pp::refs(r, 2, 1), t = d * d / (H * H);
  return t > 16.0 ? 0.0 : 0.63661975 / (4.0 * t + 1.0) / H;
}
// The rectangle sum of the profile of reflection r over the points.
double profile_sum(int r) {
  double c = 0.0;
  for (int i = 1; i <= n_points; ++i) c += 0.02 * shape(r, pp::TXV(i, 1));
  return c;
}
// The integrated intensity of reflection r per unit of the profile, as the
// pattern calculation has it (scale 1, CORR 1): multiplicity x Lp x |F|^2.
double intensity(int r) { return pp::MLT(r, 1) * pp::refs(r, 3, 1) * pp::FF(r, 1); }
// YC of the current FF: the sum of the reflections' calculated counts.
void model_yc() {
  for (int i = 1; i <= n_points; ++i) {
    double y = 0.0;
    for (int r = 1; r <= n_refl; ++r) y += intensity(r) * shape(r, pp::TXV(i, 1));
    pp::YC(i, 1) = static_cast<float>(y);
  }
}

class Bragg : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    pravon_test::scratch_test::SetUp();
    n_refl = 0;
  }
};

TEST_F(Bragg, ExactlyFittedPeaksGiveNoResidual) {
  lorentzian_pattern(1);
  add_reflection(1, 1, 1, 0, 0, 17.0f, 0.2f, 800.0f);
  add_reflection(1, 1, 1, 1, 0, 21.0f, 0.3f, 300.0f);
  model_yc();
  for (int i = 1; i <= n_points; ++i) pp::Y(i, 1) = pp::BK(i, 1) + pp::YC(i, 1);
  report_capture cap;
  bragg(1);
  EXPECT_NEAR(rs.phase_pattern[1][1].R_Bragg, 0.0f, 1e-4);
  EXPECT_NEAR(rs.phase_pattern[1][1].R_F, 0.0f, 1e-4);
  EXPECT_NEAR(pp::FF(1, 1), 800.0f, 0.01f);
  EXPECT_NEAR(pp::FF(2, 1), 300.0f, 0.01f);
  // The lines with the labels and the factors in G10.3.
  const std::vector<std::string> labels = {"", " => ---------> Pattern#  1", " => Phase:  1", " =>    Bragg R-factor:",
                                           " =>    RF-factor     :"};
  const auto out = cap.out.lines(), console = cap.console.lines();
  ASSERT_EQ(out.size(), labels.size());
  ASSERT_EQ(console.size(), labels.size() - 1);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(out[i].substr(0, labels[i].size()), labels[i]);
    EXPECT_EQ(out[i].size(), i < 3 ? labels[i].size() : labels[i].size() + 10);
    // The screen drops trailing blanks (G10.3 of an exact 0 ends in four).
    if (i > 0) {
      EXPECT_EQ(console[i - 1], out[i].substr(0, out[i].find_last_not_of(' ') + 1));
    }
  }
}

TEST_F(Bragg, CoincidentPeaksShareTheCountsInProportion) {
  lorentzian_pattern(2);
  rs.phase[1].Jbt = rs.phase[2].Jbt = 2;  // extracted intensities
  add_reflection(1, 1, 1, 0, 0, 20.0f, 0.25f, 900.0f, 0, 6);
  add_reflection(2, 1, 2, 0, 0, 20.0f, 0.25f, 300.0f, 0, 12);
  model_yc();
  // The observed counts above background differ from the calculated ones by
  // a factor that varies across the peak.
  for (int i = 1; i <= n_points; ++i)
    pp::Y(i, 1) = pp::BK(i, 1) + pp::YC(i, 1) * static_cast<float>(1.2 + 0.3 * std::tanh(pp::TXV(i, 1) - 20.0));
  bragg(0);
  const double r1 = pp::FF(1, 1) / 900.0, r2 = pp::FF(2, 1) / 300.0;
  EXPECT_NEAR(r1, r2, 1e-5);
  EXPECT_GT(r1, 1.05);
  // The two observed intensities, each with its multiplicity, add up to the
  // observed counts above background in the window (the points within 4 FWHM
  // of the peak).
  double observed = 0.0, io = 0.0;
  for (int i = 1; i <= n_points; ++i) {
    const double d = pp::TXV(i, 1) - 20.0;
    if (d * d / (0.25 * 0.25) <= 16.0) observed += 0.02 * (pp::Y(i, 1) - pp::BK(i, 1));
  }
  for (int r = 1; r <= 2; ++r) io += intensity(r) * profile_sum(r);
  EXPECT_TRUE(near_rel(io, observed, 2e-5));
}

// The Bragg R factor sums the whole intensities of the reflections: a
// reflection of multiplicity 2 observed 20 % strong beside an exactly fitted
// one of multiplicity 12 and the same |F|^2 and width. The phase has a
// structure model: its squared structure factors stay the calculated ones.
TEST_F(Bragg, BraggFactorWeighsReflectionsByTheirMultiplicity) {
  lorentzian_pattern(1);
  add_reflection(1, 1, 1, 0, 0, 17.0f, 0.25f, 500.0f, 0, 2);
  add_reflection(1, 1, 1, 1, 1, 22.0f, 0.25f, 500.0f, 0, 12);
  model_yc();
  for (int i = 1; i <= n_points; ++i)
    pp::Y(i, 1) = pp::BK(i, 1) + pp::YC(i, 1) * (pp::TXV(i, 1) < 19.5f ? 1.2f : 1.0f);
  const double c = profile_sum(1);  // the same for both reflections
  const double i1 = intensity(1) * c, i2 = intensity(2) * c;
  bragg(0);
  EXPECT_TRUE(near_rel(rs.phase_pattern[1][1].R_Bragg, 100.0 * 0.2 * i1 / (1.2 * i1 + i2), 1e-4));
  const double f = std::sqrt(500.0 * c);
  EXPECT_TRUE(near_rel(rs.phase_pattern[1][1].R_F, 100.0 * (std::sqrt(1.2) - 1.0) * f / ((std::sqrt(1.2) + 1.0) * f), 1e-4));
  EXPECT_EQ(pp::FF(1, 1), 500.0f);
  EXPECT_EQ(pp::FF(2, 1), 500.0f);
  // The same phase in profile matching takes the observed intensities.
  rs.phase[1].Jbt = -3;
  bragg(0);
  EXPECT_NEAR(pp::FF(1, 1), 1.2f * 500.0f, 0.05f);
  EXPECT_NEAR(pp::FF(2, 1), 500.0f, 0.05f);
}

TEST_F(Bragg, ProfileMatchingConvergesToTheGeneratingIntensities) {
  lorentzian_pattern(1);
  rs.phase[1].Jbt = 2;
  add_reflection(1, 1, 1, 0, 0, 20.0f, 0.25f, 1000.0f);
  add_reflection(1, 1, 0, 1, 0, 20.3f, 0.25f, 400.0f);
  add_reflection(1, 1, 1, 1, 0, 23.0f, 0.30f, 250.0f);
  model_yc();
  for (int i = 1; i <= n_points; ++i) pp::Y(i, 1) = pp::BK(i, 1) + pp::YC(i, 1);
  for (int r = 1; r <= n_refl; ++r) pp::FF(r, 1) = 500.0f;
  for (int cycle = 0; cycle < 60; ++cycle) {
    model_yc();
    bragg(0);
  }
  EXPECT_TRUE(near_rel(pp::FF(1, 1), 1000.0, 2e-3));
  EXPECT_TRUE(near_rel(pp::FF(2, 1), 400.0, 5e-3));
  EXPECT_TRUE(near_rel(pp::FF(3, 1), 250.0, 1e-4));
}

TEST_F(Bragg, SecondWavelengthReflectionsTakeTheIntensityOfTheirFirst) {
  lorentzian_pattern(1);
  rs.phase[1].Jbt = 2;
  add_reflection(1, 1, 1, 0, 0, 18.0f, 0.25f, 600.0f);
  add_reflection(1, 2, 1, 0, 0, 18.05f, 0.25f, 300.0f);     // lambda 2 of the first
  add_reflection(1, 2, 1, 0, 0, 22.0f, 0.25f, 100.0f, 1);   // same h k l, another vector
  model_yc();
  for (int i = 1; i <= n_points; ++i) pp::Y(i, 1) = pp::BK(i, 1) + 1.5f * pp::YC(i, 1);
  bragg(0);
  EXPECT_EQ(pp::FF(2, 1), pp::FF(1, 1));
  EXPECT_NEAR(pp::FF(3, 1), 150.0f, 0.01f);
  // Not for a profile-matching phase of constant scale (|Jbt| = 3), nor
  // for one refined with its structure, which keeps FF.
  n_refl = 0;
  lorentzian_pattern(1);
  rs.phase[1].Jbt = 3;
  add_reflection(1, 1, 1, 0, 0, 18.0f, 0.25f, 600.0f);
  add_reflection(1, 2, 1, 0, 0, 22.0f, 0.25f, 300.0f);
  model_yc();
  for (int i = 1; i <= n_points; ++i) pp::Y(i, 1) = pp::BK(i, 1) + 1.5f * pp::YC(i, 1);
  bragg(0);
  EXPECT_NEAR(pp::FF(2, 1), 450.0f, 0.01f);
  rs.phase[1].Jbt = 0;
  pp::FF(2, 1) = 300.0f;
  bragg(0);
  EXPECT_EQ(pp::FF(2, 1), 300.0f);
}

TEST_F(Bragg, ExcludedAndOutOfRangePhasesKeepTheirIntensitiesAndGiveZero) {
  lorentzian_pattern(2);
  rs.pattern[1].Nex = 1;
  rs.pattern[1].LowT[1] = 16.5f;
  rs.pattern[1].HighT[1] = 17.5f;
  add_reflection(1, 1, 1, 0, 0, 17.0f, 0.2f, 800.0f);  // in the excluded region
  add_reflection(2, 1, 1, 0, 0, 40.0f, 0.2f, 500.0f);  // beyond the measured range
  model_yc();
  for (int i = 1; i <= n_points; ++i) pp::Y(i, 1) = pp::BK(i, 1) + 3.0f * pp::YC(i, 1);
  bragg(0);
  EXPECT_EQ(pp::FF(1, 1), 800.0f);
  EXPECT_EQ(rs.phase_pattern[1][1].R_Bragg, 0.0f);
  EXPECT_EQ(rs.phase_pattern[1][1].R_F, 0.0f);
  EXPECT_EQ(rs.phase_pattern[2][1].R_Bragg, 0.0f);
  EXPECT_EQ(rs.phase_pattern[2][1].R_F, 0.0f);
}

TEST_F(Bragg, CountsOfCalculatedValueBelowOneDivideByOne) {
  lorentzian_pattern(1);
  rs.phase[1].Jbt = 2;
  add_reflection(1, 1, 1, 0, 0, 20.0f, 0.25f, 0.1f);  // YC below 1 everywhere
  model_yc();
  for (int i = 1; i <= n_points; ++i) pp::Y(i, 1) = pp::BK(i, 1) + pp::YC(i, 1);
  bragg(0);
  // O = sum w YC / 1 = sum w YC: the observed intensity is F sum(w YC), far
  // below the calculated F sum(w).
  double c = 0.0, o = 0.0;
  for (int i = 1; i <= n_points; ++i) {
    const double w = 0.02 * shape(1, pp::TXV(i, 1));
    c += w;
    o += w * pp::YC(i, 1);
  }
  EXPECT_TRUE(near_rel(pp::FF(1, 1), 0.1 * (o / c), 1e-4));
}

TEST_F(Bragg, IntegratedAndMagneticPhases) {
  lorentzian_pattern(3);
  rs.phase_pattern[2][1].Irf = 4;
  rs.phase[3].Jbt = -5;
  add_reflection(1, 1, 1, 0, 0, 17.0f, 0.2f, 800.0f);
  add_reflection(3, 1, 1, 0, 0, 21.0f, 0.2f, 200.0f);
  model_yc();
  for (int i = 1; i <= n_points; ++i) pp::Y(i, 1) = pp::BK(i, 1) + 2.0f * pp::YC(i, 1);
  report_capture cap;
  bragg(1);
  // The integrated phase gets its own agreement block (mode 0), in place of
  // Bragg factors.
  const auto lines = cap.out.lines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[5], " => Phase:  2");
  EXPECT_EQ(lines[6].substr(0, 21), " =>    RF2 -factor : ");
  EXPECT_EQ(lines[10], " => Phase:  3");
  EXPECT_EQ(lines[11].substr(0, 22), " => Magnetic R-factor:");
  EXPECT_NEAR(rs.phase_pattern[3][1].R_Bragg, 100.0f * 0.5f, 1e-3);  // |2I - I| / 2I
}

TEST_F(Bragg, InactivePatternsAndNonContributingPhasesAreSkipped) {
  lorentzian_pattern(2);
  rs.phase_pattern[2][1].contrib = 0;
  add_reflection(1, 1, 1, 0, 0, 17.0f, 0.2f, 800.0f);
  model_yc();
  for (int i = 1; i <= n_points; ++i) pp::Y(i, 1) = pp::BK(i, 1) + pp::YC(i, 1);
  report_capture cap;
  bragg(1);
  EXPECT_EQ(cap.out.lines().size(), 5u);  // pattern heading and phase 1 only
  rs.pattern[1].Pat_Use = 0;
  report_capture none;
  bragg(1);
  EXPECT_TRUE(none.out.lines().empty());
}

}  // namespace
