// Form-factor models: closed forms and limits of the spherical models, the
// aspherical density against scipy's spherical Bessel functions and the
// library's harmonics, the shaped objects continuous where the plain
// expressions have no value, their set-up once per cycle with the listing
// lines, and the limit of 100 objects.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "TSLB_reflct_util.h"
#include "TSLB_spher_harm.h"
#include "refinement_support.h"
#include "structure_factors_mod.h"
#include "test_fixture.h"

namespace {

using namespace refinement_test;
namespace sf = structure_factors_mod;
using rvec3 = std::array<float, 3>;


class FormFactors : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    pravon_test::scratch_test::SetUp();
    fresh_run(1, 1);
    // In this cell s2 = (h^2 + k^2 + l^2) / 100, so the reflection (1, 2, 2) used below has s2 =
    // 0.09 and Q = 4 pi 0.3.
    set_phase(1, "P 1", {5, 5, 5, 90, 90, 90});
    set_species(1, 1, "o", coef_o, 0.2f, 0.6f);
    rs.n_refined = 1;  // derivatives wanted
  }
  // Adds an atom at the origin with the given model slots and returns its number. The label is the
  // first two letters of the type plus that number, so an ELLI atom added first is "EL1", the name
  // expected in the listing test.
  int model(const std::string& typ, const std::vector<std::pair<int, float>>& slots) {
    const int a = add_atom(1, typ.substr(0, 2) + std::to_string(rs.phase[1].Nat + 1), typ, {0, 0, 0}, 0, 1, 4);
    rs.atom[a].ff_entry[1] = -1;
    for (const auto& [k, v] : slots) rs.atom[a].atom_param(k).value = v;
    return a;
  }
  std::complex<float> g(int atom, const rvec3& h, sf::slot_derivatives* dgr = nullptr,
                        sf::slot_derivatives* dgi = nullptr) {
    const float s2 = refinement_test::s2_of(h);
    // Starting from -9 exposes an output that form_factor leaves unwritten, which a start value of
    // 0 would hide where 0 is expected.
    float gr = -9, gi = -9;
    sf::form_factor(1, 1, -1, atom, s2, h, gr, gi, dgr, dgi);
    return {gr, gi};
  }
  // Four Gaussians and a constant, without the dispersion terms; callers add the species' f' = 0.2
  // and f'' = 0.6 where a model uses them.
  double f0(float s2) {
    const auto& k = coef_o;
    return k[0] * std::exp(-k[1] * s2) + k[2] * std::exp(-k[3] * s2) + k[4] * std::exp(-k[5] * s2) +
           k[6] * std::exp(-k[7] * s2) + k[8];
  }
};

TEST_F(FormFactors, SphericalModelsAndTheirLimits) {
  const rvec3 h = {1, 2, 2};  // s2 = 0.09, Q = 4 pi 0.3
  const double Q = 4 * M_PI * 0.3, fc = f0(0.09f) + 0.2;
  // Normalised to 1 for x -> 0, but 0/0 at x = 0 itself, which is why the zero-radius cases below
  // are written as plain numbers.
  auto sphere = [](double x) { return 3 * (std::sin(x) - x * std::cos(x)) / (x * x * x); };
  // Also tends to 1: the series of the bracket starts with x^5 / 60, all lower powers cancelling.
  auto second = [](double x) { return 60 * (2 * x + x * std::cos(x) - 3 * std::sin(x)) / std::pow(x, 5); };
  struct model_case {
    const char* typ;
    std::vector<std::pair<int, float>> slots;
    std::complex<double> expected;
  };
  // Must equal the radius in slot 19 of the cases with a non-zero radius.
  const double R = 1.3;
  // In SPHS the weight 4 multiplies the real part, while f'' stays 0.6 unscaled. SPHE is real and
  // does not use the species' scattering factor; a kind other than 1 or 2 gives 1, as do MPOL and
  // MULT here.
  const model_case cases[] = {
      {"SPHS", {{19, 1.3f}, {20, 4}}, {fc * 4 * std::sin(Q * R) / (Q * R), 0.6}},
      {"SPHS", {{19, 0}, {20, 4}}, {fc * 4, 0.6}},              // zero radius: the limit
      {"SPHE", {{19, 1.3f}, {20, 5}, {21, 1}}, {5 * sphere(Q * R), 0}},
      {"SPHE", {{19, 1.3f}, {20, 5}, {21, 1.9f}}, {5 * sphere(Q * R), 0}},  // kind truncated to 1
      {"SPHE", {{19, 1.3f}, {20, 5}, {21, 2}}, {5 * second(Q * R), 0}},
      {"SPHE", {{19, 0}, {20, 5}, {21, 1}}, {5, 0}},
      {"SPHE", {{19, 0}, {20, 5}, {21, 2}}, {5, 0}},
      {"SPHE", {{19, 1.3f}, {20, 5}, {21, 3}}, {1, 0}},
      {"ANOM", {{19, 0}, {20, 0}}, {f0(0.09f), 0}},            // the species' f' and f'' not used
      {"ANOM", {{19, -1.25f}, {20, 2.5f}}, {f0(0.09f) - 1.25, 2.5}},
      {"MPOL", {{19, 3}}, {1, 0}},
      {"MULT", {{19, 3}}, {1, 0}},
  };
  // Each case adds a further atom, so the number printed on failure tells apart cases of the same
  // type.
  for (const auto& c : cases) {
    const int a = model(c.typ, c.slots);
    sf::slot_derivatives dgr, dgi;
    const std::complex<float> v = g(a, h, &dgr, &dgi);
    EXPECT_NEAR(v.real(), c.expected.real(), 2e-6 * (1 + std::abs(c.expected))) << c.typ << " " << a;
    EXPECT_NEAR(v.imag(), c.expected.imag(), 2e-6 * (1 + std::abs(c.expected))) << c.typ << " " << a;
  }
  // Near a zero radius the amplitude and its radius derivative are
  // continuous (the limits of the expressions).
  for (const char* typ : {"SPHS", "SPHE"}) {
    const int a0 = model(typ, {{19, 0}, {20, 5}, {21, 2}});
    // Here QR is about 3.8e-4 and the bracket of the second kind about 1e-19, lost in the rounding
    // of its terms near 1e-3. Evaluating the expression directly would give noise, so the limit
    // has to take over.
    const int a1 = model(typ, {{19, 1e-4f}, {20, 5}, {21, 2}});
    sf::slot_derivatives d0, d1, di;
    const float g0 = g(a0, h, &d0, &di).real(), g1 = g(a1, h, &d1, &di).real();
    EXPECT_NEAR(g0, g1, 1e-6 * std::fabs(g0)) << typ;
    // The amplitudes are even functions of the radius, so their slope at zero radius is exactly 0.
    EXPECT_EQ(d0[19], 0.0f) << typ;
    EXPECT_LT(std::fabs(d1[19]), 0.01 * std::fabs(g0)) << typ;
  }
}

TEST_F(FormFactors, AsphericalDensityAgainstScipyBessel) {
  const auto rows = test_fixture::load_keyed_rows("form_factors/spherical_jn.txt");
  // Keyed by the argument x; the two arrays hold j_l(x) and its derivative for l = 0 to 6.
  std::map<double, std::pair<std::array<double, 7>, std::array<double, 7>>> jn;
  for (const auto& [k, v] : rows) {
    jn[v[1]].first[static_cast<std::size_t>(v[0])] = v[2];
    jn[v[1]].second[static_cast<std::size_t>(v[0])] = v[3];
  }
  ASSERT_EQ(jn.size(), 6u);
  // The order of these two calls gives the set numbers used below: 1 for the real harmonics, 2 for
  // the cubic ones.
  add_harmonic_set("ylmp", {{0, 0, 1}, {1, 1, 1}, {2, 1, 0}, {3, 2, 1}, {4, 0, 1}, {5, 3, 0}, {6, 2, 1}});
  add_harmonic_set("klj ", {{0, 1, 0}, {4, 1, 0}, {6, 1, 0}, {6, 2, 0}});

  const rvec3 h = {1, 2, 2};
  const double Q = 4 * M_PI * 0.3, P = 1.3, root4pi = std::sqrt(4 * M_PI);
  // The factor common to all terms. The root of 4 pi cancels Y_00 = 1 / sqrt(4 pi), so an l = 0
  // term with coefficient 1 reduces to f P j_0.
  const std::complex<double> F = std::complex<double>(f0(0.09f) + 0.2, 0.6) * P * root4pi;
  const rvec3 u3 = reflections_utilities::unit_cart_hklr(h, rs.phase[1].phase_cell);
  const float u[3] = {u3[0], u3[1], u3[2]};
  for (int set = 1; set <= 2; ++set) {
    const pp::sash_model_type& sm = rs.sash_model[static_cast<std::size_t>(set)];
    for (const auto& [x, j] : jn) {
      // The radius is chosen as x / Q, so that Q R lands on an argument of the table.
      std::vector<std::pair<int, float>> slots = {{19, static_cast<float>(x / Q)}, {20, static_cast<float>(P)}};
      // The coefficients run from -0.6 for the first term to 1.2 for the seventh; the same formula
      // is repeated in the reference sum and must stay equal to it.
      for (int t = 1; t <= sm.n_terms; ++t) slots.push_back({20 + t, 0.3f * t - 0.9f});
      const int a = model("SASH", slots);
      rs.atom[a].Spc = set;
      std::complex<double> S = 0, D = 0;
      for (int t = 1; t <= sm.n_terms; ++t) {
        const auto& ix = sm.index(t);
        const double Y = set == 1 ? spherical_harmonics::real_spher_harm_ucvec(ix[0], ix[1], ix[2], u)
                                  : spherical_harmonics::cubic_harm_ucvec(ix[0], ix[1], u);
        // The factor i^l sends odd orders to the imaginary part and alternates signs: i for l = 1,
        // -1 for l = 2. Together with the complex scattering factor this mixes both parts of the
        // result.
        const std::complex<double> il = std::pow(std::complex<double>(0, 1), ix[0]);
        const double c = 0.3 * t - 0.9;
        S += il * c * Y * j.first[static_cast<std::size_t>(ix[0])];
        D += il * c * Y * j.second[static_cast<std::size_t>(ix[0])];
      }
      sf::slot_derivatives dgr, dgi;
      const std::complex<float> v = g(a, h, &dgr, &dgi);
      // By the chain rule the derivative of j_l(Q R) with respect to R is Q j_l'(Q R), hence the
      // extra Q.
      const std::complex<double> want = F * S, dwant = Q * F * D;
      // The tolerance scales with |F| rather than the result, because the terms of the sum can
      // cancel.
      EXPECT_NEAR(v.real(), want.real(), 2e-5 * std::abs(F)) << set << " x " << x;
      EXPECT_NEAR(v.imag(), want.imag(), 2e-5 * std::abs(F)) << set << " x " << x;
      EXPECT_NEAR(dgr[19], dwant.real(), 2e-5 * Q * std::abs(F)) << set << " x " << x;
      EXPECT_NEAR(dgi[19], dwant.imag(), 2e-5 * Q * std::abs(F)) << set << " x " << x;
    }
  }
}

// Shaped objects: along the guarded directions (the scattering vector along
// the cylinder axis, in a plane of the box) and at Q -> 0 the amplitude takes
// the limit of its expression, so it is continuous with its neighbourhood.
TEST_F(FormFactors, ObjectsAreContinuousAtTheGuardedDirections) {
  const int cyl = model("CYLI", {{19, 0.8f}, {20, 1.9f}, {21, 1.4f}, {29, 0.4f}, {30, 0.7f}});
  const int box = model("PARA", {{19, 0.7f}, {20, 1.1f}, {21, 0.5f}, {22, 0.3f}, {23, 0.4f}, {24, 0.9f}, {29, 0.6f}, {30, 0.35f}});
  const int ell = model("ELLI", {{19, 1.1f}, {20, 1.6f}, {21, 2.2f}, {22, 1.0f}, {29, 0.5f}, {30, 0.3f}, {31, 0.2f}});
  const int tor = model("TORE", {{19, 1.1f}, {20, 1.6f}});
  struct direction_case {
    const char* what;
    int atom;
    rvec3 h;
  };
  // The object frames are the crystal's (all angles 0): (0 0 l) lies along
  // the cylinder axis (theta_q = 0); (h 0 l) has phi_q = 0.
  const direction_case cases[] = {
      {"cylinder along its axis", cyl, {0, 0, 2}},
      {"cylinder across its axis", cyl, {2, 0, 0}},
      {"box, phi = 0", box, {1, 0, 2}},
      {"box, theta = 0", box, {0, 0, 3}},
      {"box, phi = 90", box, {0, 2, 1}},
      {"ellipsoid along its axis", ell, {0, 0, 2}},
  };
  for (const auto& c : cases) {
    // Objects are stored once set up, so without a reset the second evaluation would reuse the
    // untilted object and the comparison would prove nothing.
    sf::reset_form_objects();
    const float at = g(c.atom, c.h).real();
    // The same object tilted by 1e-4 rad (Th) is practically the same.
    rs.atom[c.atom].atom_param[27].value = 1e-4f;
    sf::reset_form_objects();
    const float near = g(c.atom, c.h).real();
    rs.atom[c.atom].atom_param[27].value = 0;
    EXPECT_NEAR(at, near, 1e-4 * std::fabs(at) + 1e-5) << c.what;
    // Excludes directions where the amplitude is almost zero, since the absolute part of the
    // tolerance could then hide a jump.
    EXPECT_GT(std::fabs(at), 0.05f) << c.what;
  }
  // Closed forms: Q -> 0, and an ellipsoid with axial ratio 1 (spheres).
  const rvec3 zero = {0, 0, 0};
  sf::reset_form_objects();
  // At Q = 0 the amplitude is density times volume: pi * 1.4 * (0.256 + 2.527) = 12.24.
  EXPECT_NEAR(g(cyl, zero).real(), M_PI * 1.4 * (0.4 * 0.8 * 0.8 + 0.7 * 1.9 * 1.9), 1e-5);
  // The slots are half edges, hence the factor 8 in each volume: 1.848 + 0.302 = 2.150.
  EXPECT_NEAR(g(box, zero).real(), 0.6 * 8 * 0.7 * 1.1 * 0.5 + 0.35 * 8 * 0.3 * 0.4 * 0.9, 1e-5);
  const rvec3 h = {1, 2, 2};
  const double Q = 4 * M_PI * 0.3;
  auto E = [&](double R) {
    const double t = Q * R;
    return 3 * (std::sin(t) - t * std::cos(t)) / (t * t * t);
  };
  // With axial ratio 1 the direction of h no longer matters, and each shell contributes density
  // times sphere volume times E.
  const double sphere_sum = 4 * M_PI / 3 *
                            (0.5 * std::pow(1.1, 3) * E(1.1) + 0.3 * std::pow(1.6, 3) * E(1.6) + 0.2 * std::pow(2.2, 3) * E(2.2));
  EXPECT_NEAR(g(ell, h).real(), sphere_sum, 1e-5);
  // TORE reaches the ellipsoids with no axial ratio: no amplitude.
  EXPECT_EQ(g(tor, h).real(), 0.0f);
}

TEST_F(FormFactors, ObjectsSetUpOncePerCycleWithTheirListing) {
  // Slot 26 holds Phi and slot 27 Th, whereas the listing prints Th first: 1.1 from slot 27, then
  // 0.4 from slot 26.
  const int ell = model("ELLI", {{19, 1.1f}, {20, 1.6f}, {21, 2.2f}, {22, 0.6f}, {26, 0.4f}, {27, 1.1f}, {28, 0.3f},
                                 {29, 0.5f}, {30, 0.3f}, {31, 0.2f}});
  const int cyl = model("CYLI", {{19, 0.8f}, {20, 1.9f}, {21, 1.4f}, {26, 0.2f}, {27, 0.9f}, {28, -0.6f}, {29, 0.4f}, {30, 0.7f}});
  const int box = model("PARA", {{19, 0.7f}, {20, 1.1f}, {21, 0.5f}, {22, 0.3f}, {23, 0.4f}, {24, 0.9f}, {26, 0.7f},
                                 {27, 0.5f}, {28, 0.2f}, {29, 0.6f}, {30, 0.35f}});
  for (int a : {ell, cyl, box}) {
    // The negative y fills its whole field, so the expected line shows 0.12500-0.50000 with no
    // blank between the numbers.
    rs.atom[a].atom_param[1].value = 0.125f;
    rs.atom[a].atom_param[2].value = -0.5f;
    rs.atom[a].atom_param[3].value = 0.33333f;
  }
  const rvec3 h = {1, 2, 2};
  rs.current_cycle = 1;
  const std::string header[] = {"", std::string(33, ' ') + "Form factor option", "", std::string(15, ' ') + std::string(52, '='), ""};
  std::vector<std::string> expected;
  auto add_header = [&] { expected.insert(expected.end(), std::begin(header), std::end(header)); };
  add_header();
  expected.insert(expected.end(), {"", " ==> EL1      0.12500-0.50000 0.33333", "       R1= 1.100   R2= 1.600   R3= 2.200   Exc.=  0.600",
                                    "       Th.= 1.100   Phi= 0.400   Chi= 0.300",
                                    "       D.sh1.=   0.500   D.sh2=   0.300   D.sh3=   0.200"});
  add_header();
  expected.insert(expected.end(), {"", " ==> CY2      0.12500-0.50000 0.33333", "       Rint.=  0.800   Rext.=  1.900   Height=  1.400",
                                    "       Th.= 0.900   Phi= 0.200   Chi=-0.600", "       D.Sh1=   0.400   D.sh2=   0.700"});
  add_header();
  expected.insert(expected.end(), {"", " ==> PA3      0.12500-0.50000 0.33333", "       XL1= 0.700   YL1= 1.100   ZL1= 0.500",
                                    "       XL2= 0.300   YL2= 0.400   ZL2= 0.900", "       Th.= 0.500   Phi= 0.700   Chi= 0.200",
                                    "       D.Sh1=   0.600   D.sh2=   0.350"});
  {
    fortio::capture_output listing(7);
    std::vector<float> first;
    // The order of evaluation decides the order of the listing blocks and must match that of the
    // expected text.
    for (int a : {ell, cyl, box}) first.push_back(g(a, h).real());
    // Later evaluations in the same cycle use the stored object, even when a
    // slot has moved: it reaches the object at the next cycle.
    rs.atom[ell].atom_param[19].value = 1.5f;
    EXPECT_EQ(g(ell, h).real(), first[0]);
    // Checked after the repeated call for the ellipsoid, so it also shows that reusing a stored
    // object prints nothing.
    EXPECT_EQ(listing.lines(), expected);
  }
  fortio::capture_output listing(7);
  rs.current_cycle = 2;
  const float moved = g(ell, h).real();
  // A new cycle sets up the object evaluated here and prints its block again: five header lines
  // and five for the ellipsoid.
  EXPECT_EQ(listing.lines().size(), 10u);
  rs.atom[ell].atom_param[19].value = 1.1f;
  rs.current_cycle = 3;
  // Returning the radius to 1.1 in the next cycle must move the amplitude away from its value at
  // 1.5, which shows that the slot was read again.
  EXPECT_NE(g(ell, h).real(), moved);
}

TEST_F(FormFactors, ObjectNumbersStopAt100) {
  // Plain atoms take numbers 1 to 100, so the one shaped object below is atom 101. The limit
  // therefore applies to the atom's number and not to how many objects have been set up.
  for (int i = 1; i <= 100; ++i) add_atom(1, "X" + std::to_string(i), "O", {0, 0, 0}, 0, 1);
  const int a = model("ELLI", {{19, 1}, {22, 1}});
  ASSERT_EQ(a, 101);
  // Two captures keep the console apart from the listing on unit 7; the messages are expected on
  // the console.
  fortio::capture_output console;
  fortio::capture_output listing(7);
  EXPECT_THROW(g(a, {1, 0, 0}), pravon_inout::program_stop);
  EXPECT_EQ(console.lines(), (std::vector<std::string>{" => Number of objects greater than the maximum: 100",
                                                       " => Too many form factors"}));
}

}  // namespace
