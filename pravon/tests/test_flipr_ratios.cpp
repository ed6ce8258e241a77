// Flipping ratios: the closed forms (no magnetic atom, full polarisation,
// no magnetic interaction vector, an unknown scale number, a vanishing I-),
// the Shelx-like extinction factor, and every derivative (scale, Ext1..Ext6,
// model coefficients; multipliers other than +-1) against central
// differences over the four extinction models, an acentric and a centric
// group.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "derivative_harness.h"
#include "flipr_mod.h"
#include "flipr_test_support.h"
#include "fortio.h"
#include "pravon_test_support.h"

namespace {

using namespace refinement_test;
using namespace flipr_test;
namespace fm = flipr_mod;
namespace dh = derivative_harness;
using cplx = std::complex<double>;

constexpr double two_pi = 6.283185307179586;

// Reflection numbers start at 1, so reflection r is hkl[r - 1]. crystal() fills one record per
// entry, and the tests convert with i + 1.
const std::vector<rvec3> hkl = {{1, 2, 3}, {2, -1, 1}, {0, 3, 2}, {3, 1, -2}, {-1, 1, 4}};

// Returns a reference into the global run state, so a value or refinement code written through it
// takes effect at the next evaluation. It must be fetched again after fresh_run.
pp::coded_value& scale_slot(int d = 1) {
  return rs.phase_pattern[1][1].prof_param(pp::prof_slot::scale_slot(d));
}
// The extinction slots are consecutive and e counts from 1: ext_slot(1) is Ext1 itself and
// ext_slot(6) lies five slots further on.
pp::coded_value& ext_slot(int e) {
  return rs.phase_pattern[1][1].prof_param(pp::prof_slot::Ext1 + e - 1);
}

// Phase 1 of a single-crystal flipping-ratio pattern: a nuclear O atom and
// the reflections' q^2, domain 1 and extinction records.
void crystal(const std::string& group) {
  fresh_run(1, 1);
  set_phase(1, group, {5.3f, 6.1f, 7.4f, 90, 97, 90});
  set_species(1, 1, "fe", coef_fe, 0.954f, 0.0f);
  set_species(1, 2, "o", coef_o, 0.5803f, 0.0f);
  const int o = add_atom(1, "O1", "O", {0.12f, 0.31f, 0.77f}, 0.4f, 0.9f);
  // Entry 2 is the species "o" set just above; atom O1 becomes atom 1, so the first atom a test
  // adds is atom 2.
  rs.atom[o].ff_entry[1] = 2;
  // The two polarisations differ on purpose: exchanging them between I+ and I- would change the
  // ratio.
  rs.beam_pol_plus = 0.93f;
  rs.beam_pol_minus = 0.88f;
  rs.phase[1].int_lambda = 0.84f;
  scale_slot().value = 1.3f;
  for (int r = 1; r <= static_cast<int>(hkl.size()); ++r) {
    // q^2 runs from 0.63 for r = 1 to 0.95 for r = 5. It stays strictly between 0 and 1, so the
    // spin-flip factor q^2 (1 - q^2) does not vanish.
    pp::GAM(r, 1) = 0.55f + 0.08f * r;
    pp::ICOD(r, 1) = 1;
    // The Qr, A and B of the Becker-Coppens expression; the extinction test repeats 0.9, 0.4 and
    // 0.12 as literals, so both places must change together.
    pp::refs(r, 1, 1) = 0.9f;
    pp::refs(r, 2, 1) = 0.4f;
    pp::refs(r, 3, 1) = 0.12f;
  }
  // Some tests build several crystals in turn, so the module's work state is reset with each new
  // one.
  fm::reset_work();
}

// A DIPO atom with Slater radial function (its nuclear amplitude that of Fe).
int dipo_atom(const rvec3& xyz = {0.23f, 0.41f, 0.18f}) {
  return add_model_atom(1, "DIPO", xyz, 0.8f,
                        {{19, 1.9f}, {20, 1.3f}, {21, -0.7f}, {22, 37}, {23, 0.5f}, {24, -115}, {25, 3.9f}},
                        {-3, 0, 0, 0, 0, 0}, 30.0f, {1, 1, 0});
}

// Evaluates the ratio of reflection r, where h must be the indices belonging to r. Besides
// returning the ratio, the call leaves F_N in GGI and CCI and the scaled F_M' in ASFA and BSFA,
// which several tests read straight afterwards.
double ratio(int r, const rvec3& h) {
  float v = 0;
  const pp::phase_state& ph = rs.phase[1];
  fm::flipr(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2_of(h), v);
  return v;
}

TEST(FlippingRatio, ClosedForms) {
  // No magnetic atom: 1 whatever the polarisation and q^2.
  crystal("P 21 21 21");
  add_atom(1, "Fe1", "Fe", {0.3f, 0.1f, 0.6f}, 0.2f, 1.0f);
  rs.atom[2].ff_entry[1] = 1;
  // The comparison is exact: without F_M' the numerator and the denominator are the same number,
  // so no rounding can separate them.
  for (std::size_t r = 0; r < hkl.size(); ++r) EXPECT_EQ(ratio(static_cast<int>(r + 1), hkl[r]), 1.0) << r;

  // P 1, full polarisation, q^2 = 1: |F_N + F_M'|^2 / |F_N - F_M'|^2, with F_N
  // and F_M' summed here from the atoms; q^2 = 0 gives 1.
  crystal("P 1");
  const int a = dipo_atom();
  rs.atom[a].atom_param[4].value = 0.6f;  // Biso
  // With P = 1 and q^2 = 1 the cross term 2 P q^2 X completes the square: |F_N|^2 + |F_M'|^2 +- 2X
  // = |F_N +- F_M'|^2. For real F_N = 2 and F_M' = 1 this gives 9 / 1.
  rs.beam_pol_plus = rs.beam_pol_minus = 1.0f;
  const pp::atom_state& o = rs.atom[1];
  const pp::atom_state& m = rs.atom[a];
  for (std::size_t i = 0; i < hkl.size(); ++i) {
    const int r = static_cast<int>(i + 1);
    const rvec3& h = hkl[i];
    const float s2 = s2_of(h);
    // Contribution of one atom without its scattering amplitude: temperature factor times
    // occupancy times phase. One term per atom is enough because P 1 has no further symmetry
    // operators.
    auto wave = [&](const pp::atom_state& at) {
      // For O1 and h = (1, 2, 3) the sum is 0.12 + 0.62 + 2.31 = 3.05 turns, a phase of 18
      // degrees.
      const double arg = two_pi * (h[0] * at.atom_param[1].value + h[1] * at.atom_param[2].value + h[2] * at.atom_param[3].value);
      return std::exp(-static_cast<double>(at.atom_param[4].value) * s2) * static_cast<double>(at.atom_param[5].value) *
             cplx(std::cos(arg), std::sin(arg));
    };
    float fr = 0, fi = 0;
    fm::mag_ffactor(1, a, s2, local_direction(1, a, h), fr, fi);
    const cplx fn = 0.5803 * wave(o) + 0.954 * wave(m);
    // The 1.3 is the scale value from crystal(). It multiplies the magnetic part alone, and ASFA
    // and BSFA are compared below with this already scaled amplitude.
    const cplx fmag = 1.3 * cplx(fr, fi) * wave(m);
    pp::GAM(r, 1) = 1.0f;
    // The tolerance is relative to the expected ratio, which can become large where F_N and F_M'
    // nearly cancel.
    EXPECT_NEAR(ratio(r, h), std::norm(fn + fmag) / std::norm(fn - fmag), 2e-5 * std::norm(fn + fmag) / std::norm(fn - fmag));
    EXPECT_NEAR(pp::GGI(r, 1), fn.real(), 1e-5);
    EXPECT_NEAR(pp::CCI(r, 1), fn.imag(), 1e-5);
    EXPECT_NEAR(pp::ASFA(r, 1), fmag.real(), 1e-6);
    EXPECT_NEAR(pp::BSFA(r, 1), fmag.imag(), 1e-6);
    // The magnetic atom is still present here, but q^2 = 0 removes the cross term, so both
    // intensities reduce to |F_N|^2.
    pp::GAM(r, 1) = 0.0f;
    EXPECT_EQ(ratio(r, h), 1.0);
  }

  // An extinction model whose factors are all 1 keeps the spin-flip term
  // q^2 (1 - q^2) |F_M'|^2 in both intensities, which the model-0 form lacks.
  crystal("P -1");
  dipo_atom();
  rs.phase[1].Ext_Model = 1;
  // Ext1 = 0 makes y = (1 + 0)^(-1/2) = 1 for all three intensities, while a non-zero Ext_Model
  // still selects the form with the spin-flip term.
  ext_slot(1).value = 0.0f;
  rs.pattern[1].Fou = 1;
  for (std::size_t i = 0; i < hkl.size(); ++i) {
    const int r = static_cast<int>(i + 1);
    const double R = ratio(r, hkl[i]);
    const cplx fn(pp::GGI(r, 1), pp::CCI(r, 1)), fmag(pp::ASFA(r, 1), pp::BSFA(r, 1));
    const double q2 = pp::GAM(r, 1), x = fn.real() * fmag.real() + fn.imag() * fmag.imag();
    // For r = 1 the factor q^2 (1 - q^2) is 0.63 * 0.37 = 0.2331. The term enters numerator and
    // denominator with the same sign, so it pulls the ratio towards 1.
    const double base = std::norm(fn) + q2 * std::norm(fmag), flip = q2 * (1 - q2) * std::norm(fmag);
    EXPECT_NEAR(R, (base + 2 * 0.93 * q2 * x + flip) / (base - 2 * 0.88 * q2 * x + flip), 1e-5 * R);
    EXPECT_EQ(fn.imag(), 0.0);  // centric: real structure factors, phase 0 or pi
    // The stored phase is in radians and follows the sign of the magnetic amplitude, not that of
    // the nuclear one.
    EXPECT_EQ(pp::PHASEN(r, 1), fmag.real() < 0 ? 3.1415927f : 0.0f);
  }
}

TEST(FlippingRatio, ScaleNumberBeyondSixIsZeroAndWarnsOncePerRunAndPhase) {
  crystal("P 21 21 21");
  dipo_atom();
  // Replaces the scale number 1 given by crystal(). With 7 the scale counts as zero, so F_M'
  // vanishes and the ratio is exactly 1 in spite of the DIPO atom.
  for (int r = 1; r <= static_cast<int>(hkl.size()); ++r) pp::ICOD(r, 1) = 7;
  refine(scale_slot(), 1, 1.0f);
  fortio::capture_output out;
  // Three cycles over five reflections make fifteen evaluations that meet the bad number, yet the
  // text may hold the warning once.
  for (int cycle = 1; cycle <= 3; ++cycle) {
    rs.current_cycle = cycle;
    for (std::size_t i = 0; i < hkl.size(); ++i) EXPECT_EQ(ratio(static_cast<int>(i + 1), hkl[i]), 1.0);
  }
  const std::string t = out.text();
  const std::string w = "Integer identifying scale factor larger than 6. A zero is assumed.";
  const std::size_t first = t.find(w);
  EXPECT_NE(first, std::string::npos) << t;
  EXPECT_EQ(t.find(w, first + 1), std::string::npos) << t;
}

TEST(FlippingRatio, VanishingIMinusIsReportedOnceAndGivesNoDerivatives) {
  // An MPOL atom alone whose magnetic amplitude equals its nuclear one, fully
  // polarised beam, q^2 = 1: F_N = F_M' and I- = 0.
  crystal("P 1");
  // Drops the O atom placed by crystal(), whose nuclear amplitude would spoil F_N = F_M'.
  rs.phase[1].Nat = 0;
  // The nuclear amplitude 0.2696 has to match the magnetic one that the atom gets from coefficient
  // 1, <j0> = 1 and scale 1. Changing any of these values alone makes I- non-zero and the test
  // loses its subject.
  set_species(1, 1, "fe", coef_fe, 0.2696f, 0.0f);
  pp::species_entry& sp = rs.pattern[1].species[3];
  sp.species_name = "MFE3";
  sp.species_coef.fill(0.0f);
  sp.species_coef[1] = 1.0f;  // <j0> = 1 at every Q
  rs.pattern[1].n_species = 3;
  const int a = add_model_atom(1, "MPOL", {0.21f, 0.37f, 0.44f}, 1.0f, {{19, 1.0f}}, {0, 0, 0, 0, 0, 0});
  rs.atom[a].mag_ff_entry[1] = -3;
  scale_slot().value = 1.0f;
  rs.beam_pol_plus = rs.beam_pol_minus = 1.0f;
  // Both the scale and the magnetic coefficient are refined, so there are two derivatives that the
  // vanishing I- has to suppress.
  refine(scale_slot(), 1, 1.0f);
  refine(rs.atom[a].atom_param[19], 2, 1.0f);
  fortio::capture_output out(7);  // on the listing: no message box per reflection
  for (int cycle = 1; cycle <= 2; ++cycle)
    for (std::size_t i = 0; i < 2; ++i) {
      const int r = static_cast<int>(i + 1);
      pp::GAM(r, 1) = 1.0f;
      // Cleared before the call so that the zeros checked below belong to this reflection and not
      // to an earlier one.
      pp::DERIV(1) = pp::DERIV(2) = 0.0f;
      EXPECT_EQ(ratio(r, hkl[i]), 1.0);
      EXPECT_EQ(pp::DERIV(1), 0.0f);
      EXPECT_EQ(pp::DERIV(2), 0.0f);
    }
  const std::string t = out.text();
  // The report is per reflection: two cycles evaluate both reflections twice, and each pair of
  // indices must appear in the text exactly once.
  for (const char* h : {"(1 2 3)", "(2 -1 1)"}) {
    const std::string w = std::string("I- = 0 for the flipping ratio of reflection ") + h;
    const std::size_t first = t.find(w);
    EXPECT_NE(first, std::string::npos) << t;
    EXPECT_EQ(t.find(w, first + 1), std::string::npos) << t;
  }
}

TEST(FlippingRatio, ExtinctionFactorsOfTheSpinStates) {
  // The factors of the intensities Q+- = |F_N|^2 + q^2 |F_M'|^2 +- 2 q^2 X and
  // Q0 = q^2 (1 - q^2) |F_M'|^2, with S = lambda / sin 2theta:
  // 1: y = (1 + 0.001 lambda^3 / sin 2theta Q Ext1)^(-1/2);
  // 2, 3: Becker & Coppens (1974), x = (2/3) Q Qr m u, m = 1.5 Ext1 / S,
  //   u = (1 + m^2 / (2 Ext2^2))^(-1/2) (Gaussian) or (1 + m / (1.5 Ext2))^(-1)
  //   (Lorentzian), y = (1 + 2x + A x^2 / (1 + B x))^(-1/2), with the
  //   reflection's Qr, A, B (0.9, 0.4, 0.12).
  for (int model = 1; model <= 3; ++model) {
    crystal("P 21 21 21");
    dipo_atom();
    rs.phase[1].Ext_Model = model;
    // Model 1 needs a large Ext1 because its expression carries 0.001 lambda^3: 0.001 * 0.5927 *
    // 800 = 0.474 before the factor Q / sin 2theta.
    const double e1 = model == 1 ? 800.0 : 0.6, e2 = 0.35;
    ext_slot(1).value = static_cast<float>(e1);
    ext_slot(2).value = static_cast<float>(e2);
    for (std::size_t i = 0; i < hkl.size(); ++i) {
      const int r = static_cast<int>(i + 1);
      const float s2 = s2_of(hkl[i]);
      // Called for its side effect: it stores F_N and F_M', which are then handed to correct_fr
      // directly.
      ratio(r, hkl[i]);
      const cplx fn(pp::GGI(r, 1), pp::CCI(r, 1)), fmag(pp::ASFA(r, 1), pp::BSFA(r, 1));
      float yp = 0, ym = 0, y0 = 0;
      std::array<float, 6> dyp{}, dym{}, dy0{}, dyf{};
      fm::correct_fr(1, r, 1, hkl[i], s2, fn.real(), fn.imag(), fmag.real(), fmag.imag(), yp, ym, y0, dyp, dym, dy0, dyf);
      // s2 is (sin theta / lambda)^2, hence sin theta = lambda sqrt(s2); lambda repeats the value
      // stored by crystal().
      const double q2 = pp::GAM(r, 1), lambda = 0.84, sin_2theta = std::sin(2 * std::asin(lambda * std::sqrt(s2)));
      const double x = fn.real() * fmag.real() + fn.imag() * fmag.imag();
      const double base = std::norm(fn) + q2 * std::norm(fmag);
      auto y_of = [&](double Q) {
        if (model == 1) return 1 / std::sqrt(1 + 0.001 * lambda * lambda * lambda / sin_2theta * Q * e1);
        const double m = 1.5 * e1 / (lambda / sin_2theta);
        // With sin 2theta = 0.5, m = 0.9 * 0.5 / 0.84 = 0.536, which gives u = 0.679 for the
        // Gaussian and 0.495 for the Lorentzian form.
        const double u = model == 2 ? 1 / std::sqrt(1 + m * m / (2 * e2 * e2)) : 1 / (1 + m / (1.5 * e2));
        const double t = 2.0 / 3.0 * Q * 0.9 * m * u;
        return 1 / std::sqrt(1 + 2 * t + 0.4 * t * t / (1 + 0.12 * t));
      };
      EXPECT_NEAR(yp, y_of(base + 2 * q2 * x), 1e-6) << model;
      EXPECT_NEAR(ym, y_of(base - 2 * q2 * x), 1e-6) << model;
      EXPECT_NEAR(y0, y_of(q2 * (1 - q2) * std::norm(fmag)), 1e-6) << model;
      // Makes sure extinction is noticeable; with factors close to 1 the three comparisons above
      // would say little.
      EXPECT_LT(yp, 0.999f) << model;
    }
  }
  // Indices 0 0 0 and powder data: no extinction.
  float yp = 0, ym = 0, y0 = 0;
  std::array<float, 6> dyp{}, dym{}, dy0{}, dyf{};
  // At s2 = 0, sin 2theta is 0 and S = lambda / sin 2theta has no value, so this reflection needs
  // its own branch. Model 3 is still set from the last pass of the loop.
  fm::correct_fr(1, 1, 1, {0, 0, 0}, 0.0f, 2, 0, 1, 0, yp, ym, y0, dyp, dym, dy0, dyf);
  EXPECT_EQ(yp, 1.0f);
  rs.phase[1].int_data_subkind = 2;
  fm::correct_fr(1, 1, 1, hkl[0], s2_of(hkl[0]), 2, 0, 1, 0, yp, ym, y0, dyp, dym, dy0, dyf);
  EXPECT_EQ(yp * ym * y0, 1.0f);
}

// ---------------------------------------------------------------- derivatives
struct refined {
  // The slot is a function rather than a reference because the case table is built at program
  // start, before any setup has filled the run state.
  std::function<pp::coded_value&()> slot;
  float multiplier;
  // For a parameter with several slots the test takes the step of the first one.
  double step;
};

struct deriv_case {
  const char* what;
  std::function<void()> setup;
  std::vector<std::vector<refined>> parameters;  // the slots of each parameter
};

void PrintTo(const deriv_case& c, std::ostream* os) { *os << c.what; }

// The indices are captured by value since the returned function outlives this call; the atom is
// looked up when the function runs.
std::function<pp::coded_value&()> atom_slot(int a, int k) {
  return [a, k]() -> pp::coded_value& { return rs.atom[a].atom_param(k); };
}
std::function<pp::coded_value&()> ext(int e) {
  return [e]() -> pp::coded_value& { return ext_slot(e); };
}
std::function<pp::coded_value&()> scale() {
  return []() -> pp::coded_value& { return scale_slot(); };
}

// Atoms 2 DIPO, 3 MULT, 4 MPOL, 5 HXAP (hydrogen-like) with the O atom 1.
void model_atoms(const std::string& group, int ext_model) {
  // The order of the calls fixes the atom numbers 2 to 5 that model_parameters refers to.
  crystal(group);
  dipo_atom();
  std::vector<std::pair<int, float>> mult = {{20, 5.1f}, {22, 3.2f}, {26, 4.4f}, {32, 3.9f}, {40, 4.7f}, {50, 5.6f}};
  // Fills the slots not listed above with values falling from 0.5 at slot 19 to -0.4 at slot 49.
  // The excluded numbers must match the explicit list, or a slot would be given twice.
  for (int k = 19; k <= 49; ++k)
    if (k != 20 && k != 22 && k != 26 && k != 32 && k != 40) mult.push_back({k, 0.5f - 0.03f * (k - 19)});
  add_model_atom(1, "MULT", {0.61f, 0.07f, 0.35f}, 0.9f, mult, {2, 3, 2, 3, 2, 4}, -40.0f, {0, 1, 1});
  set_magnetic_species(1, 3, "MFE3");
  const int p = add_model_atom(1, "MPOL", {0.44f, 0.72f, 0.91f}, 1.0f, {{19, 1.4f}, {20, -0.3f}, {21, 0.2f}, {22, 0.1f}},
                               {0, 0, 0, 0, 0, 0});
  rs.atom[p].mag_ff_entry[1] = -3;
  add_model_atom(1, "HXAP", {0.83f, 0.55f, 0.62f}, 0.7f,
                 {{19, 1.0f}, {20, 0.2f}, {21, 0.8f}, {22, -33}, {23, -0.5f}, {24, 81}, {25, 0.6f}, {26, -15},
                  {27, 0.9f}, {28, 47}, {29, -0.4f}, {30, 133}, {31, 0.3f}, {32, -6}, {33, 12.0f}},
                 {4, 0, 0, 0, 0, 0}, 75.0f, {1, 0, 1});
  rs.phase[1].Ext_Model = ext_model;
  const float e[] = {40.0f, 25.0f, 0, 0, 0, 0};
  const float aniso[] = {900.0f, 700.0f, 500.0f, 150.0f, -90.0f, 60.0f};
  for (int k = 1; k <= 6; ++k) ext_slot(k).value = ext_model == 4 ? aniso[k - 1] : e[k - 1];
  // Models 2 and 3 replace the first two values, since 40 and 25 suit the Shelx-like form with its
  // factor 0.001.
  if (ext_model == 2 || ext_model == 3) {
    ext_slot(1).value = 0.6f;
    ext_slot(2).value = 0.35f;
  }
}

// The position in the list is the parameter number. For parameter 2 the derivative must combine
// 0.5 times that of the DIPO slot and -1.5 times that of the HXAP slot. The table has to precede
// cases, which copies it during start-up.
const std::vector<std::vector<refined>> model_parameters = {
    {{scale(), 1.5f, 1e-3}},
    {{atom_slot(2, 19), 0.5f, 1e-3}, {atom_slot(5, 19), -1.5f, 1e-3}},  // a constrained pair
    {{atom_slot(2, 20), 2.0f, 1e-3}}, {{atom_slot(2, 22), -1.5f, 0.05}}, {{atom_slot(2, 23), 0.5f, 1e-3}},
    {{atom_slot(2, 25), 1.5f, 1e-3}},
    {{atom_slot(3, 19), 2.0f, 1e-3}}, {{atom_slot(3, 20), -0.5f, 1e-3}}, {{atom_slot(3, 24), 1.5f, 1e-3}},
    {{atom_slot(3, 29), -2.0f, 1e-3}}, {{atom_slot(3, 40), 0.5f, 1e-3}}, {{atom_slot(3, 45), 1.5f, 1e-3}},
    {{atom_slot(4, 19), 1.5f, 1e-3}}, {{atom_slot(4, 20), -0.5f, 1e-3}},
    {{atom_slot(5, 21), 0.5f, 1e-3}}, {{atom_slot(5, 26), 2.0f, 0.05}}, {{atom_slot(5, 33), -1.5f, 1e-2}},
};

// Works on a copy of base, so the shared table stays unchanged. Additions are numbered after its
// 17 parameters: Ext1 becomes parameter 18.
std::vector<std::vector<refined>> with(std::vector<std::vector<refined>> base, const std::vector<std::vector<refined>>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

const deriv_case cases[] = {
    {"no extinction acentric", [] { model_atoms("P 21 21 21", 0); }, model_parameters},
    {"no extinction centric", [] { model_atoms("P -1", 0); }, model_parameters},
    {"Shelx-like isotropic", [] { model_atoms("P 21 21 21", 1); },
     with(model_parameters, {{{ext(1), 1.5f, 0.05}}})},
    {"Becker-Coppens Gaussian", [] { model_atoms("P 21 21 21", 2); },
     with(model_parameters, {{{ext(1), 1.5f, 1e-3}}, {{ext(2), -0.5f, 1e-3}}})},
    {"Becker-Coppens Lorentzian centric", [] { model_atoms("P -1", 3); },
     with(model_parameters, {{{ext(1), 0.5f, 1e-3}}, {{ext(2), 2.0f, 1e-3}}})},
    {"Shelx-like anisotropic", [] { model_atoms("P 21 21 21", 4); },
     with(model_parameters, {{{ext(1), 1.5f, 0.5}}, {{ext(2), -0.5f, 0.5}}, {{ext(3), 2.0f, 0.5}},
                             {{ext(4), 0.5f, 0.5}, {ext(5), 1.5f, 0.5}}, {{ext(6), -1.5f, 0.5}}})},
};

// WithParamInterface adds the parameter to an existing fixture, which keeps the set-up of
// scratch_test.
class Derivatives : public pravon_test::scratch_test, public ::testing::WithParamInterface<deriv_case> {};

TEST_P(Derivatives, AgreeWithCentralDifferences) {
  const deriv_case& c = GetParam();
  c.setup();
  int n = 0;
  for (const auto& group : c.parameters) {
    ++n;
    // All slots of a group receive the same parameter number, each with its own multiplier. This
    // must follow setup, which creates the atoms the slots point to.
    for (const refined& m : group) refine(m.slot(), n, m.multiplier);
  }
  auto quantity = [&] {
    double sum = 0;
    for (std::size_t i = 0; i < hkl.size(); ++i) sum += ratio(static_cast<int>(i + 1), hkl[i]);
    return sum;
  };
  fortio::capture_output listing(7);
  // Without a magnetic part each ratio is 1 and the sum is 5; the derivatives would then be zero
  // and agree trivially.
  EXPECT_GT(std::fabs(quantity() - static_cast<double>(hkl.size())), 0.05);  // the magnetic part matters
  for (int k = 1; k <= n; ++k) {
    const double step = c.parameters[static_cast<std::size_t>(k - 1)][0].step;
    const dh::comparison cmp = dh::compare(quantity, k, step);
    // The absolute tolerance allows for single-precision rounding divided by the step: a sum near
    // 5 with step 1e-3 gives about 1.5e-3, with step 0.5 about 1.3e-5.
    EXPECT_TRUE(dh::agrees(cmp, 3e-3, 3e-7 * std::fabs(cmp.value) / step + 1e-5));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Derivatives, ::testing::ValuesIn(cases), pravon_test::case_name());

}  // namespace
