// The intensity corrections of a reflection: the fixed factors of the
// geometries, the cylinder absorption against an integral over the section
// (scipy), the Sabine extinction against its exact Laue-case function, the
// normalisation of the March-Dollase function, the telling cases, and every
// derivative against central differences.
#include <fstream>

#include "tof_absorption.h"
#include "reflections_test_support.h"

namespace {

using namespace refl_test;
namespace rm = reflections_mod;
// Multiplies degrees to give radians. The angles handed to the checked routines in degrees stay in
// degrees; only the arguments of sin, cos and exp pass through it.
constexpr double deg = M_PI / 180.0;

// One pattern of X unit uni with one phase of cubic cell a = 4 in group symbol.
void one_reflection_run(int uni, const std::string& symbol = "P -1") {
  start_run(1, 1, 50, 50, 20);
  auto& pat = rs().pattern[1];
  // The tests pair 0 with cw_corr and lpabs, 1 with tof_corr_of and 2 with energy_corr_of; a run
  // built for one kind must be evaluated with its own helper.
  pat.Uni = uni;
  // With Job 1 the expected factor has no polarisation term; the cases that test polarisation set
  // Job to 0 themselves.
  pat.Job = 1;
  pat.lambda1 = 1.5406f;
  // Read when the wavelength index is 2: the same reflection then gives a correction of 0.5
  // instead of 1.
  pat.Ratio[2] = 0.5f;
  // The three helpers below hard-code 1/16 = 1/a^2 for this cell, so a change of the edge must be
  // made there too.
  set_cell(1, 1, {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
  set_group(1, symbol);
  rs().phase_pattern[1][1].Pr3 = 1.0f;  // preferred orientation along c*
}

// The reference lines of the fixture.
struct reference_line {
  std::string kind;
  double a, b, c, d;
};
// Keeps the lines whose first word is kind, in file order. The numbers mean different things by
// kind: muR, theta in degrees and transmission for "cylinder"; x, Laue value and Bragg value for
// "sabine". A file that cannot be opened yields an empty list, not an error.
std::vector<reference_line> references(const std::string& kind) {
  std::ifstream in(data_path("corrections.txt"));
  std::vector<reference_line> out;
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    // Value-initialised, so a blank or short line leaves an empty kind or zeros instead of
    // indeterminate numbers.
    reference_line r{};
    ss >> r.kind >> r.a >> r.b >> r.c;
    if (r.kind == kind) out.push_back(r);
  }
  return out;
}

// Takes 2theta in degrees and derives the consistent set lpabs wants: for 50 it passes sin^2 =
// 0.1786, sin = 0.4226, cos = 0.9063 and 50 itself. The result comes back through the last
// argument and includes the Lorentz factor, which callers divide out.
float lpabs_at(double two_theta) {
  const double t = two_theta * deg / 2.0, s = std::sin(t);
  float r = 0.0f;
  rm::lpabs(1, 1, static_cast<float>(s * s), static_cast<float>(s), static_cast<float>(std::cos(t)),
            static_cast<float>(two_theta), r);
  return r;
}

// The corrections of the reflection h of a 2theta pattern: CORR.
float cw_corr(const rm::rvec3& h, int w = 1, int deriv = 0, float fsq = 1.0f) {
  // 1/d^2 of the cubic cell. For (1 2 3) it is 14/16 = 0.875; a quarter of it, 0.21875, is
  // (sin(theta)/lambda)^2, and multiplying by 1.5406^2 gives sin^2(theta) = 0.519.
  const float ss = 1.0f / 16.0f * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  const float sin2 = ss / 4.0f * 1.5406f * 1.5406f;
  // The result is left in CORR(1, 1) and overwritten by the next call, so the helper reads it back
  // at once. With deriv nonzero the call also changes DERIV.
  rm::corrections(1, w, 1, 1, ss, ss / 4.0f, h, pp::cellx.metric, sin2, fsq, deriv);
  return pp::CORR(1, 1);
}
// The time-of-flight counterpart of cw_corr: no wavelength index and no sin^2(theta), since the
// angle is fixed and comes from the pattern's Lambda slot, which must be set beforehand where
// absorption or extinction is tested.
float tof_corr_of(const rm::rvec3& h, int deriv = 0, float fsq = 1.0f) {
  const float ss = 1.0f / 16.0f * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  rm::correctof(1, 1, 1, ss, ss / 4.0f, h, pp::cellx.metric, fsq, deriv);
  return pp::CORR(1, 1);
}
// Same conventions as tof_corr_of, for runs built with Uni 2.
float energy_corr_of(const rm::rvec3& h, int deriv = 0, float fsq = 1.0f) {
  const float ss = 1.0f / 16.0f * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  rm::correct_en(1, 1, 1, ss, ss / 4.0f, h, pp::cellx.metric, fsq, deriv);
  return pp::CORR(1, 1);
}

// The fixture adds no run state of its own, so a test that needs a pattern and a phase must first
// call start_run or one_reflection_run.
class corrections : public pravon_test::scratch_test {};

// ---------------------------------------------------------- fixed factors
TEST_F(corrections, fixed_factors_of_the_geometries) {
  struct c {
    std::string what;
    std::function<void(pp::pattern_state&)> setup;
    double two_theta;
    // Written in double precision and independently of lpabs, so that a case checks the formula
    // and not just its repeatability.
    std::function<double(double, double)> expected;  // of theta and 2theta (radians)
  };
  // At theta = 20 degrees this is 1 / (2 x 0.1170 x 0.9397) = 4.55.
  auto lorentz = [](double t) { return 1.0 / (2.0 * std::sin(t) * std::sin(t) * std::cos(t)); };
  const std::vector<c> cases = {
      {"neutrons, Bragg-Brentano", [](auto&) {}, 40.0, [&](double t, double) { return lorentz(t); }},
      {"X-rays, monochromator K = 0.8", [](auto& p) { p.Job = 0; p.Cthm = 0.8f; }, 40.0,
       [&](double t, double tt) { return lorentz(t) * (1.0 + 0.8 * std::cos(tt) * std::cos(tt)); }},
      {"X-rays, polarised beam Ilo 3", [](auto& p) { p.Job = 0; p.Ilo = 3; p.Rpolarz = 0.9f; }, 60.0,
       [&](double t, double tt) { return lorentz(t) * (0.1 + 0.9 * std::cos(tt) * std::cos(tt)); }},
      {"Ilo -1: no Lorentz, no polarisation", [](auto& p) { p.Job = 0; p.Ilo = -1; p.Cthm = 0.8f; }, 50.0,
       [](double, double) { return 1.0; }},
      {"Ilo -1 and Ins 4: the beam polarisation still", [](auto& p) { p.Job = 0; p.Ilo = -1; p.Ins = 4; p.Rpolarz = 0.3f; },
       50.0, [](double, double tt) { return 0.7 + 0.3 * std::cos(tt) * std::cos(tt); }},
      {"flat plate in transmission, Ilo 2", [](auto& p) { p.Ilo = 2; p.muR = 0.3f; }, 30.0,
       [&](double t, double) { return lorentz(t) * std::exp(-0.3 / std::cos(t)) / std::cos(t); }},
      {"position-sensitive detector, Ilo 1", [](auto& p) { p.Ilo = 1; p.PSD = 12.0f; }, 50.0,
       [&](double t, double tt) {
         // The sine in the denominator is taken at 2theta - PSD: for 50 and 12 degrees the divisor
         // is 1 + sin 12 / sin 38 = 1.338.
         return lorentz(t) / (1.0 + std::sin(12 * deg) / std::sin(tt - 12 * deg));
       }},
      {"muR below 1e-6: no absorption", [](auto& p) { p.muR = 0.9e-6f; p.Iabscor = 2; }, 30.0,
       [&](double t, double) { return lorentz(t); }},
      {"beam wider than the sample below Sent0", [](auto& p) { p.Job = 0; p.Sent0 = 30.0f; }, 20.0,
       [&](double t, double tt) {
         // Below Sent0 the intensity falls as sin(theta) / sin(Sent0 / 2): at 2theta = 20 it is
         // sin 10 / sin 15 = 0.671. The term in tt is multiplied by 0 and leaves the value
         // unchanged.
         return lorentz(t) * std::sin(t) / std::sin(15 * deg) * (1.0 + 0.0 * tt);
       }},
      {"correction table, extrapolated past its last row",
       [](auto& p) {
         // The last segment continues in a straight line: its slope is (1.3 - 1.2) / 10 = 0.01 per
         // degree, so at 50 the factor is 1.3 + 20 x 0.01 = 1.5. The table is indexed from 1.
         p.Cor = 1;
         p.n_cor = 3;
         p.cor_x[1] = 10.0f, p.cor_c[1] = 1.0f;
         p.cor_x[2] = 20.0f, p.cor_c[2] = 1.2f;
         p.cor_x[3] = 30.0f, p.cor_c[3] = 1.3f;
       },
       50.0, [&](double t, double) { return lorentz(t) * 1.5; }},
      {"correction polynomial", [](auto& p) {
         // The variable of the polynomial is 2theta in degrees here: 1 + 0.01 x 50 = 1.5.
         p.Cor = 2;
         p.cor_mode = 1;
         p.n_cor = 2;
         p.cor_c[1] = 1.0f, p.cor_c[2] = 0.01f;
       },
       50.0, [&](double t, double) { return lorentz(t) * 1.5; }},
  };
  // The run is rebuilt before each setup, so settings such as Job or Ilo do not carry over from
  // one case to the next.
  for (const auto& t : cases) {
    one_reflection_run(0);
    t.setup(rs().pattern[1]);
    const double tt = t.two_theta * deg;
    // Compared as a ratio to make the tolerance relative; 2e-6 leaves room for lpabs returning a
    // float.
    EXPECT_NEAR(lpabs_at(t.two_theta) / t.expected(tt / 2.0, tt), 1.0, 2e-6) << t.what;
  }
}

// Stacked layers: the phases above attenuate, the layer's own thickness limits.
TEST_F(corrections, stacked_layers_attenuate_the_lower_phases) {
  start_run(1, 3, 50, 50, 20);
  auto& pat = rs().pattern[1];
  pat.Uni = 0;
  pat.Job = 0;
  pat.Ilo = 5;
  pat.lambda1 = 1.5406f;
  // Entry 0 is a filler, so the index is the phase number; phase 1 is the top layer.
  const float mu[] = {0.0f, 0.02f, 0.05f, 0.4f};
  for (int ph = 1; ph <= 3; ++ph) rs().phase_pattern[ph][1].Rmua = mu[ph];
  const double t = 25.0 * deg, s = std::sin(t), L = 1.0 / (2.0 * s * s * std::cos(t));
  // Divides the Lorentz factor out, leaving the attenuation alone. The 50 is 2theta and must stay
  // twice the 25 degrees used for t.
  auto factor = [&](int ph) {
    float r = 0.0f;
    rm::lpabs(ph, 1, float(s * s), float(s), float(std::cos(t)), 50.0f, r);
    return r / L;
  };
  // The integral of exp(-2 m z / s) over a layer of unit thickness, divided by s. For m = 0.02 and
  // s = 0.4226 it gives 2.258, close to the limit 1/s = 2.366 of a layer without absorption.
  auto own = [&](double m) { return 0.5 * (1.0 - std::exp(-2.0 * m / s)) / m; };
  EXPECT_NEAR(factor(1), own(0.02), 1e-6);
  // The beam crosses phases 1 and 2 on its way in and out: exp(-2 x 0.07 / 0.4226) = 0.718, times
  // 1.062 for the layer itself, gives 0.762.
  EXPECT_NEAR(factor(3), std::exp(-2.0 * (0.02 + 0.05) / s) * own(0.4), 1e-6);
}

// ------------------------------------------------------ cylinder absorption
// Hewat's formula (mu R up to 1) and the Lobanov-Alte da Veiga formula (up to
// 3 at every angle, beyond at theta >= 15) against the transmission of a
// cylinder integrated over its section; the time-of-flight absorption with
// the bank's coefficients gives the same values.
TEST_F(corrections, cylinder_absorption_equals_the_integral_over_the_section) {
  const auto refs = references("cylinder");
  // Without the count, a missing or truncated fixture would leave the loop with little or nothing
  // to check and the test would still pass.
  ASSERT_EQ(refs.size(), 56u);
  for (const auto& r : refs) {
    const double mur = r.a, theta = r.b * deg, A = r.c, s2 = std::sin(theta) * std::sin(theta);
    const double lorentz = 1.0 / (2.0 * s2 * std::cos(theta));
    for (int kind : {2, 4}) {
      // Kind 2 is Hewat's formula, kind 4 the Lobanov-Alte da Veiga one. At muR 2 and theta 10
      // only kind 4 is compared; at muR 5 and theta 10 neither is, as both are outside their
      // range.
      const bool valid = kind == 2 ? mur <= 1.0 : mur <= 3.0 || r.b >= 15.0;
      if (!valid) continue;
      const double tol = kind == 2 ? 0.015 : 0.02;
      one_reflection_run(0);
      auto& pat = rs().pattern[1];
      pat.muR = static_cast<float>(mur);
      pat.Iabscor = kind;
      // The fixture lists theta while lpabs_at wants 2theta, hence the doubling.
      EXPECT_NEAR(lpabs_at(2.0 * r.b) / lorentz / A, 1.0, tol) << "2theta, kind " << kind << ", muR " << mur << ", theta " << r.b;
      // Time of flight: x = lambda TOF_Abs1 plays muR at the bank's angle.
      one_reflection_run(1);
      auto& tof = rs().pattern[1];
      tof.Iabscor = kind;
      // The Lambda slot holds 2 sin(theta) of the bank, while set_coeff on the next line takes
      // sin(theta) itself; the two must describe the same angle.
      tof.pattern_params[pp::glb_slot::Lambda].value = static_cast<float>(2.0 * std::sin(theta));
      tof_absorption::set_coeff(1, static_cast<float>(std::sin(theta)));
      // d = 2 is the spacing of (0 0 2) for the edge of 4, so it must agree with the reflection
      // passed below. At theta = 30 degrees lambda is 2, and a muR of 1 then needs S_L = 0.5.
      const double d = 2.0, lambda = d * 2.0 * std::sin(theta);
      rs().phase_pattern[1][1].prof_param[ps::S_L].value = static_cast<float>(mur / lambda);
      // There is no Lorentz factor to divide out here: correctof leaves only the absorption in
      // CORR for this setup.
      EXPECT_NEAR(tof_corr_of({0, 0, 2}) / A, 1.0, tol) << "time of flight, kind " << kind << ", muR " << mur;
    }
  }
}

// --------------------------------------------------------------- extinction
// Sabine's factors: Bragg geometry exactly (1 + x)^-1/2; in Laue geometry the
// series and its asymptotic form follow exp(-x)(I0 + I1), closely away from
// x = 1 and within their known 5 % near it.
TEST_F(corrections, sabine_extinction_follows_the_laue_and_bragg_limits) {
  // For this kind a is x, b the Laue-case value and c the Bragg-case value.
  for (const auto& r : references("sabine")) {
    const double x = r.a, el = r.b, eb = r.c;
    for (double sinb : {0.0, 1.0}) {
      one_reflection_run(1);
      auto& pps = rs().phase_pattern[1][1];
      // 2 sin(theta_B): 2 for the Bragg limit, nearly 0 for the Laue limit.
      const double two_sin = sinb > 0.0 ? 2.0 : 1.0e-4;
      // The Laue limit uses 1e-4 and not 0, because lambda is proportional to this value and the
      // structure factor below is divided by its square.
      rs().pattern[1].pattern_params[pp::glb_slot::Lambda].value = static_cast<float>(two_sin);
      const double d = 0.5, lv = d * two_sin / pps.cell_volume;
      pps.prof_param[ps::Extinc].value = 1.0f;
      // Inverts the definition of x so the routine meets the tabulated value. In the Bragg case
      // lambda is 0.5 x 2 = 1; with a volume of 64, x = 1 needs FF = 64^2 = 4096. FF must be
      // stored before the call, since it is read from the reflection list.
      pp::FF(1, 1) = static_cast<float>(x / (lv * lv));  // x = Extinc (lambda/V)^2 FF
      const double E = tof_corr_of({0, 0, 8});  // d = 0.5
      const double expected = sinb > 0.0 ? eb : el;
      // The Bragg form is closed and held to 1e-5. The Laue form is held to 0.15 % up to x = 0.3
      // and from x = 3, and to 5 % between them, where series and asymptotic form meet.
      const double tol = sinb > 0.0 ? 1e-5 : (x <= 0.3 || x >= 3.0 ? 1.5e-3 : 0.05);
      EXPECT_NEAR(E / expected, 1.0, tol) << "x " << x << " sin(theta_B) " << sinb;
    }
  }
}

// ------------------------------------------------------ preferred orientation
// The March-Dollase function is normalised: its mean over the sphere is 1
// (J. Appl. Cryst. 19 (1986) 267), for one axis and for a mixture of two.
TEST_F(corrections, march_dollase_mean_over_the_sphere_is_one) {
  for (float g1 : {0.4f, 0.7f, 1.0f, 1.5f, 3.0f}) {
    for (int nor : {1, 2}) {
      one_reflection_run(0);
      rs().pattern[1].Nor = nor;
      auto& pps = rs().phase_pattern[1][1];
      // Parameters of both models are filled in: Nor 1 takes Pref1 with the single axis, Nor 2 the
      // po_ slots. Only the first fraction is set, as the last axis receives the remainder, 0.7.
      pps.prof_param[ps::Pref1].value = g1;
      pps.n_po_axes = 2;
      pps.po_axis[1] = {0, 0, 1};
      pps.po_axis[2] = {1, 1, 0};
      pps.prof_param[ps::po_mdr(1)].value = g1;
      pps.prof_param[ps::po_mdr(2)].value = 1.0f / g1;
      pps.prof_param[ps::po_fraction(1)].value = 0.3f;
      // Simpson's rule over mu = cos(alpha) with the reflection in the x-z
      // plane (for the second axis also averaged over the azimuth).
      const int n = 400, m = nor == 1 ? 1 : 64;
      double sum = 0.0;
      for (int j = 0; j < m; ++j) {
        const double phi = 2.0 * M_PI * (j + 0.5) / m;
        for (int i = 0; i <= n; ++i) {
          // The max keeps rounding near mu = -1 and 1 from giving the square root a negative
          // argument.
          const double mu = -1.0 + 2.0 * i / n, st = std::sqrt(std::max(0.0, 1.0 - mu * mu));
          const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
          // The length of 10 is arbitrary: the preferred orientation depends on the direction of h
          // alone.
          const rm::rvec3 h{float(10 * st * std::cos(phi)), float(10 * st * std::sin(phi)), float(10 * mu)};
          sum += w * cw_corr(h);
        }
      }
      // The step is 2/n, so Simpson's integral is 2/(3n) times the sum; dividing by the range of
      // mu, 2, leaves 1/(3n).
      EXPECT_NEAR(sum / (3.0 * n) / m, 1.0, 1e-3) << "Nor " << nor << " G1 " << g1;
    }
  }
}

// The telling cases of the preferred orientation and of the run stops.
TEST_F(corrections, preferred_orientation_cases) {
  const rm::rvec3 perpendicular{2, 1, 0}, general{1, 2, 3};
  // A function and not a stored reference, so each use looks up the phase state of the run built
  // last.
  auto pps = [&]() -> pp::phase_pattern_state& { return rs().phase_pattern[1][1]; };
  // Nor 0, h perpendicular to the axis: alpha^2 = (pi/2)^2.
  one_reflection_run(0);
  pps().prof_param[ps::Pref1].value = 0.3f;
  pps().prof_param[ps::Pref2].value = 0.2f;
  // Pref2 is the part without texture: 0.2 + 0.8 exp(0.7402) = 1.877.
  EXPECT_NEAR(cw_corr(perpendicular), 0.2 + 0.8 * std::exp(2.4674013 * 0.3), 1e-5);
  // Nor 1 with G1 = 1: no effect, and no derivative for Pref2.
  one_reflection_run(0);
  rs().pattern[1].Nor = 1;
  rs().n_refined = 1;
  refine(pps().prof_param[ps::Pref2], 0.0f, 1);
  pps().prof_param[ps::Pref1].value = 1.0f;
  EXPECT_NEAR(cw_corr(general, 1, 1, 5.0f), 1.0, 1e-6);
  // Pref2 mixes 1 with the March-Dollase value; at G1 = 1 both are 1, so shifting the weight
  // changes nothing.
  EXPECT_NEAR(pp::DERIV(1), 0.0, 1e-6);
  // Nor 2 with three axes and fractions 0.5, 0.3 (the third given as 0.9):
  // the third weighs 0.2.
  auto single = [&](int k) {
    // Gives the single-axis value for axis k, with G1 = 0.7, 0.9 or 1.1. It rebuilds the run, so
    // the three calls must come before the multi-axial setup, which they would otherwise wipe out.
    one_reflection_run(0);
    rs().pattern[1].Nor = 1;
    const auto axis = std::array<std::array<float, 3>, 4>{{{}, {0, 0, 1}, {1, 0, 0}, {1, 1, 1}}}[k];
    pps().Pr1 = axis[0], pps().Pr2 = axis[1], pps().Pr3 = axis[2];
    pps().prof_param[ps::Pref1].value = 0.5f + 0.2f * k;
    return cw_corr(general);
  };
  const double p1 = single(1), p2 = single(2), p3 = single(3);
  one_reflection_run(0);
  rs().pattern[1].Nor = 2;
  pps().n_po_axes = 3;
  pps().po_axis[1] = {0, 0, 1};
  pps().po_axis[2] = {1, 0, 0};
  pps().po_axis[3] = {1, 1, 1};
  const float fr[] = {0, 0.5f, 0.3f, 0.9f};
  for (int k = 1; k <= 3; ++k) {
    // Must repeat the G1 values used in single, or the weighted sum below would combine different
    // functions.
    pps().prof_param[ps::po_mdr(k)].value = 0.5f + 0.2f * k;
    pps().prof_param[ps::po_fraction(k)].value = fr[k];
  }
  EXPECT_NEAR(cw_corr(general), 0.5 * p1 + 0.3 * p2 + 0.2 * p3, 1e-5);
  // A March-Dollase parameter of 0 and a ring of no steps stay finite: the
  // parameter is taken as 1e-5, the ring as one step.
  for (int nor : {1, 2, 3}) {
    one_reflection_run(0);
    rs().pattern[1].Nor = nor;
    pps().n_po_axes = 1;
    pps().po_axis[1] = {0, 0, 1};
    pps().N_Int_steps = 0;
    pps().prof_param[ps::Pref2].value = 0.5f;
    // Both the Nor 1 parameter and the multi-axial one are zeroed, so whichever slot the model
    // reads is the degenerate one.
    pps().prof_param[ps::Pref1].value = 0.0f;
    pps().prof_param[ps::po_mdr(1)].value = 0.0f;
    pps().prof_param[ps::po_fraction(1)].value = 1.0f;
    const float zero = cw_corr(general);
    EXPECT_TRUE(std::isfinite(zero)) << "Nor " << nor;
    // The same run is evaluated again with the replacement values given explicitly; equality shows
    // which limits were applied, beyond the result being finite.
    pps().prof_param[ps::Pref1].value = 1.0e-5f;
    pps().prof_param[ps::po_mdr(1)].value = 1.0e-5f;
    pps().N_Int_steps = 1;
    EXPECT_FLOAT_EQ(zero, cw_corr(general)) << "Nor " << nor;
  }
  // The second wavelength carries the ratio.
  one_reflection_run(0);
  // With no texture, absorption or extinction set, the other factors are 1 and the ratio is all
  // that remains.
  EXPECT_FLOAT_EQ(cw_corr(general, 2), 0.5f);
}

TEST_F(corrections, models_a_kind_of_data_lacks_stop_the_run) {
  struct c {
    std::string what;
    int uni, nor, deriv;
    // Goes into Pref1. For energy data it decides the outcome: model 5 passes with a value of 0
    // and no derivatives, but stops once derivatives are asked for.
    float g1;
    std::string message;  // empty: no stop
  };
  const std::vector<c> cases = {
      {"time of flight, ring model", 1, 3, 0, 0.0f, " Illegal value of NORI for TOF"},
      {"time of flight, model 4", 1, 4, 0, 0.0f, " Illegal value of NORI"},
      {"2theta, model 5", 0, 5, 0, 0.0f, " Illegal value of NORI"},
      {"energy, multi-axial model", 2, 2, 0, 0.5f, " P.Orient. Model not available"},
      {"energy, model 5 without parameters", 2, 5, 0, 0.0f, ""},
      {"energy, model 5, derivatives", 2, 5, 1, 0.0f, " P.Orient. Model not available"},
      {"energy, model 3 with a parameter", 2, 3, 0, 0.5f, " Illegal value of NORI"},
      {"2theta, negative model, derivatives", 0, -1, 1, 0.0f, " P.Orient. Model not available"},
  };
  for (const auto& t : cases) {
    one_reflection_run(t.uni);
    rs().pattern[1].Nor = t.nor;
    rs().pattern[1].pattern_params[pp::glb_slot::Lambda].value = 1.0f;
    rs().n_refined = 1;
    rs().phase_pattern[1][1].prof_param[ps::Pref1].value = t.g1;
    bool stopped = false;
    const auto lines = run_captured(
        [&] {
          if (t.uni == 0) cw_corr({1, 2, 3}, 1, t.deriv);
          else if (t.uni == 1) tof_corr_of({1, 2, 3}, t.deriv);
          else energy_corr_of({1, 2, 3}, t.deriv);
        },
        &stopped);
    // Checks both directions: a case with a message has to stop, and one without must run through.
    EXPECT_EQ(stopped, !t.message.empty()) << t.what;
    if (!t.message.empty()) {
      ASSERT_FALSE(lines.empty()) << t.what;
      // The message has to be the last line printed, so output after the stop message would also
      // fail the test.
      EXPECT_EQ(lines.back(), " =>" + t.message) << t.what;
    }
  }
}

TEST_F(corrections, time_of_flight_factors) {
  one_reflection_run(1);
  auto& pat = rs().pattern[1];
  pat.pattern_params[pp::glb_slot::Lambda].value = 1.6f;  // 2 sin(theta_B)
  float a = 0.0f, b = 0.0f;
  rm::tof_corr(1, 1.1f, 5000.0f, a);
  rm::tof_corr(1, 2.2f, 10000.0f, b);
  // Doubling d and the time of flight together gives 2^4 = 16, so the factor goes with d^4 and the
  // time adds nothing. The next check fixes the scale: 1.1^4 x 0.8 = 1.171, where 0.8 is half the
  // Lambda slot.
  EXPECT_NEAR(b / a, 16.0, 1e-5);
  EXPECT_NEAR(a, std::pow(1.1, 4) * 0.8, 1e-5);
  // Lobanov-Alte da Veiga at x = 3: the second branch, A = T3.
  pat.Iabscor = 4;
  tof_absorption::set_coeff(1, 0.8f);
  const double d = 2.0, lambda = d * 1.6;
  // Chosen to make x = lambda S_L = 3.2 x 0.9375 = 3, the start of the second branch.
  rs().phase_pattern[1][1].prof_param[ps::S_L].value = static_cast<float>(3.0 / lambda);
  EXPECT_NEAR(tof_corr_of({0, 0, 2}), tof_absorption::pattern_coefficients[1].t[5], 1e-6);
  // No extinction parameter: no extinction and no derivative.
  pat.Iabscor = 0;
  // Absorption is switched off again so that only extinction could move the result from 1; S_L
  // still holds its value from above.
  rs().n_refined = 1;
  refine(rs().phase_pattern[1][1].prof_param[ps::Extinc], 0.0f, 1);
  pp::FF(1, 1) = 1000.0f;
  EXPECT_FLOAT_EQ(tof_corr_of({0, 0, 2}, 1, 3.0f), 1.0f);
  EXPECT_EQ(pp::DERIV(1), 0.0f);
}

// ------------------------------------------------------------- derivatives
struct derivative_case {
  std::string what;
  int uni;
  std::function<void()> setup;
  // Functions returning references, not the references themselves: the list of cases is built
  // before the runs it describes, so the slots are looked up once the run exists.
  std::vector<std::function<pp::coded_value&()>> slots;
  rm::rvec3 h{1, 2, 3};
};

pp::coded_value& prof_slot(int s) { return rs().phase_pattern[1][1].prof_param[s]; }
pp::coded_value& glb_slot(int s) { return rs().pattern[1].pattern_params[s]; }

std::vector<derivative_case> derivative_cases() {
  // Captures nor by value because the setup runs long after this call has returned. It fills the
  // parameters of all the models, and the slots listed with a case pick those to differentiate.
  auto po = [](int nor) {
    return [nor] {
      auto& pps = rs().phase_pattern[1][1];
      rs().pattern[1].Nor = nor;
      pps.n_po_axes = 2;
      pps.N_Int_steps = 7;
      pps.po_axis[1] = {0, 0, 1};
      pps.po_axis[2] = {1, 1, 0};
      pps.prof_param[ps::Pref1].value = 0.8f;
      pps.prof_param[ps::Pref2].value = 0.15f;
      pps.prof_param[ps::po_mdr(1)].value = 0.7f;
      pps.prof_param[ps::po_mdr(2)].value = 1.3f;
      pps.prof_param[ps::po_fraction(1)].value = 0.4f;
      pps.prof_param[ps::Bov].value = 0.6f;
    };
  };
  auto p = [](int s) { return [s]() -> pp::coded_value& { return prof_slot(s); }; };
  auto g = [](int s) { return [s]() -> pp::coded_value& { return glb_slot(s); }; };
  std::vector<derivative_case> c = {
      {"2theta, Nor 0", 0, po(0), {p(ps::Pref1), p(ps::Pref2), p(ps::Bov)}},
      {"2theta, Nor 1", 0, po(1), {p(ps::Pref1), p(ps::Pref2), p(ps::Bov)}},
      {"2theta, Nor 2", 0, po(2), {p(ps::po_mdr(1)), p(ps::po_mdr(2)), p(ps::po_fraction(1))}},
      {"2theta, Nor 3", 0, po(3), {p(ps::po_mdr(1)), p(ps::po_mdr(2)), p(ps::po_fraction(1))}},
      {"2theta, surface roughness", 0,
       [] {
         auto& pat = rs().pattern[1];
         pat.Job = 0;
         pat.MORE = 1;
         glb_slot(pp::glb_slot::P0).value = 0.05f;
         glb_slot(pp::glb_slot::P0 + 1).value = 0.3f;
         glb_slot(pp::glb_slot::Tau).value = 0.2f;
       },
       {g(pp::glb_slot::P0), g(pp::glb_slot::P0 + 1), g(pp::glb_slot::Tau)}},
      {"energy, Nor 0", 2, po(0), {p(ps::Pref1), p(ps::Pref2), p(ps::Bov)}},
      {"energy, Nor 1", 2, po(1), {p(ps::Pref1), p(ps::Pref2), p(ps::Bov)}},
      {"time of flight, Nor 1", 1, po(1), {p(ps::Pref1), p(ps::Pref2), p(ps::Bov)}},
  };
  // Time-of-flight absorption and extinction, each branch.
  struct tof {
    std::string what;
    int kind;
    float abs1, abs2, ext, ff;
  };
  // The values select the branches at d = 4/3 and Lambda = 1.4, where lambda = 1.867. For kind 4,
  // x is 0.6 x 1.867 = 1.12 or 2 x 1.867 = 3.73. For extinction with a volume of 64, x is 0.43 or
  // 5.1. Changing the cell, the reflection or Lambda can move a case to the other branch.
  for (const auto& t : std::vector<tof>{{"absorption 1, closed form", 1, 0.2f, 0.1f, 0, 0},
                                        {"absorption 1, series", 1, 0.0002f, 0.0001f, 0, 0},
                                        {"absorption 2", 2, 0.3f, 0, 0, 0},
                                        {"absorption 3", 3, 0.3f, 0, 0, 0},
                                        {"absorption 4, x < 3", 4, 0.6f, 0, 0, 0},
                                        {"absorption 4, x >= 3", 4, 2.0f, 0, 0, 0},
                                        {"extinction, x < 1", 0, 0, 0, 0.5f, 1000.0f},
                                        {"extinction, x >= 1", 0, 0, 0, 2.0f, 3000.0f}})
    c.push_back({"time of flight, " + t.what, 1,
                 [t] {
                   rs().pattern[1].Iabscor = t.kind;
                   // Half the 1.4 that the test stores in the Lambda slot before calling the
                   // setup; keep the two in step.
                   tof_absorption::set_coeff(1, 0.7f);
                   prof_slot(ps::S_L).value = t.abs1;
                   prof_slot(ps::D_L).value = t.abs2;
                   prof_slot(ps::Extinc).value = t.ext;
                   pp::FF(1, 1) = t.ff;
                 },
                 {p(ps::S_L), p(ps::D_L), p(ps::Extinc)},
                 {0, 0, 3}});
  return c;
}

// Each derivative the corrections add is the slot's multiplier times the
// central difference of the corrected intensity; the incoming derivatives are
// scaled by the factor.
TEST_F(corrections, every_derivative_equals_a_central_difference) {
  for (const auto& c : derivative_cases()) {
    one_reflection_run(c.uni, "P m m m");
    rs().pattern[1].pattern_params[pp::glb_slot::Lambda].value = 1.4f;
    c.setup();
    const int n = static_cast<int>(c.slots.size());
    // One position more than the slots: the last one carries a derivative that exists before the
    // corrections are applied.
    rs().n_refined = n + 1;
    // Unequal multipliers, one of them negative, reveal a multiplier that is dropped or taken from
    // another slot.
    const float mult[] = {1.0f, 0.5f, -2.0f};
    for (int i = 0; i < n; ++i) {
      auto& s = c.slots[static_cast<std::size_t>(i)]();
      refine(s, s.value, i + 1, mult[i]);
    }
    auto intensity = [&](float fsq, int deriv) -> double {
      if (c.uni == 0) cw_corr(c.h, 1, deriv, fsq);
      else if (c.uni == 1) tof_corr_of(c.h, deriv, fsq);
      else energy_corr_of(c.h, deriv, fsq);
      // The 100 stands for |F|^2 and must equal the fsq passed by the callers, since the analytic
      // derivatives are of the corrected intensity and not of CORR alone.
      return 100.0 * pp::CORR(1, 1);
    };
    for (int i = 1; i <= n + 1; ++i) pp::DERIV(i) = 0.0f;
    pp::DERIV(n + 1) = 2.0f;  // a derivative of |F|^2, scaled by the factor
    intensity(100.0f, 1);
    std::vector<float> d(static_cast<std::size_t>(n + 2));
    // The analytic derivatives are saved before the numerical evaluations, which call the same
    // routines again.
    for (int i = 1; i <= n + 1; ++i) d[static_cast<std::size_t>(i)] = pp::DERIV(i);
    // Has to precede the loop below: CORR still belongs to the unshifted parameters here and is
    // overwritten by each difference.
    EXPECT_NEAR(d[static_cast<std::size_t>(n + 1)], 2.0 * pp::CORR(1, 1), 1e-5) << c.what;
    for (int i = 1; i <= n; ++i) {
      auto& s = c.slots[static_cast<std::size_t>(i - 1)]();
      const float keep = s.value;
      const double numeric = central(
          [&](double x) {
            s.value = static_cast<float>(x);
            return intensity(100.0f, 0);
          },
          keep, 1e-3);
      // Restores the slot so that the next parameter is differentiated at the original point.
      s.value = keep;
      const double expected = mult[i - 1] * numeric;
      // The absolute part of the tolerance covers slots the branch does not use, such as D_L with
      // absorption 3, where the expected derivative is 0 and a relative bound would demand exact
      // equality.
      EXPECT_NEAR(d[static_cast<std::size_t>(i)], expected, 2e-3 * std::abs(expected) + 1e-3)
          << c.what << ", slot " << i;
    }
  }
}

// --------------------------------------------------------------- loren
TEST_F(corrections, cluster_lorentz_factor) {
  // cc is cos^2(2theta), obtained from x through cos(2theta) = 1 - 2 sin^2(theta).
  const double t = 20 * deg, x = std::sin(t) * std::sin(t), c = std::cos(t), cc = std::pow(1 - 2 * x, 2);
  // The absorption for muR = 0.2, with 0.04 its square: exp(0.0055 - 0.3418) = 0.714 at theta = 20
  // degrees.
  const double A = std::exp((0.375 * x + 0.0927) * 0.04 - (1.7133 - 0.0368 * x) * 0.2);
  struct k {
    int jtyp;
    float K, P;
    double factor;
  };
  // Type 0 uses K and ignores P, type 2 uses P and ignores K, as 1 - P + P cos^2(2theta), and type
  // 1 ignores both although they are given nonzero values.
  for (const auto& q : {k{0, 0.8f, 0.0f, 1 + 0.8 * cc}, k{2, 0.8f, 0.4f, 0.6 + 0.4 * cc}, k{1, 0.8f, 0.4f, 1.0}}) {
    float r = 0.0f;
    rm::loren(q.jtyp, q.K, q.P, 0.2f, float(x), float(c), r);
    EXPECT_NEAR(r / (A / (2 * x * c) * q.factor), 1.0, 1e-5) << q.jtyp;
  }
}

}  // namespace
