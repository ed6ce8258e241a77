// Magnetic form-factor models: the real Gaunt table against quadrature of the
// library's real harmonics, closed forms of DIPO, DISP and MULT, MPOL against
// the tabulated integrals, invariance under a common scale of the
// amplitudes, every model derivative against central differences, and the
// failure paths (no model, zero norm, zero exponent) with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "flipr_mod.h"
#include "flipr_mod_detail.h"
#include "flipr_test_support.h"
#include "fortio.h"
#include "pravon_test_support.h"

namespace {

using namespace refinement_test;
using namespace flipr_test;
namespace fm = flipr_mod;
namespace fd = flipr_mod::detail;

constexpr double pi = 3.14159265358979323846;

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(pi * (i + 0.75) / (n + 0.5)), dp = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = z;
      for (int k = 2; k <= n; ++k) {
        // After this three-term recurrence p1 holds the Legendre polynomial of degree n at z and
        // p0 the one of degree n - 1, the two that the derivative needs. For n = 1 the loop is
        // skipped and the start values already fit.
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      // The divisor vanishes only at the ends of the interval, and the roots lie strictly inside
      // it. The weight below reuses dp from the last step; once that step is under 1e-15, dp still
      // belongs to the stored node.
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-15) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    w[static_cast<std::size_t>(i)] = 2 / ((1 - z * z) * dp * dp);
  }
}

// Integral over the sphere of y(l1 m1) y(l2 m2) y(L M), exact for these
// orders with 16 x 32 points.
double sphere_integral(int l1, int m1, int l2, int m2, int L, int M) {
  std::vector<double> x, w;
  gauss_legendre(16, x, w);
  // The product of the harmonics has degree at most 3 + 3 + 6 = 12. Sixteen Gauss nodes are exact
  // up to degree 31 in the cosine, and 32 equal azimuth steps integrate orders below 32 exactly,
  // so only rounding remains. Larger l would need these counts checked again.
  const int nphi = 32;
  double s = 0;
  for (std::size_t i = 0; i < x.size(); ++i)
    for (int k = 0; k < nphi; ++k) {
      const double phi = 2 * pi * (k + 0.5) / nphi, st = std::sqrt(1 - x[i] * x[i]);
      const rvec3 u = {static_cast<float>(st * std::cos(phi)), static_cast<float>(st * std::sin(phi)),
                       static_cast<float>(x[i])};
      s += w[i] * (2 * pi / nphi) * fd::real_harmonic(l1, m1, u) * fd::real_harmonic(l2, m2, u) *
           fd::real_harmonic(L, M, u);
    }
  return s;
}

// Pairs are visited with m1 <= m2, so the table has to store them in that order: a row the other
// way round is not matched and leaves zero against the quadrature value. Odd L is left out because
// the product of two harmonics of equal l is even under inversion, and L stops at 2 l by the
// triangle rule.
TEST(Gaunt, TableAgreesWithQuadratureAndHoldsEveryCoefficient) {
  // Every listed row, and every pair of a given l that is absent, vanishes
  // by quadrature (float harmonics: 1e-6).
  for (int l = 1; l <= 3; ++l)
    for (int m1 = -l; m1 <= l; ++m1)
      for (int m2 = m1; m2 <= l; ++m2)
        for (int L = 0; L <= 2 * l; L += 2)
          for (int M = -L; M <= L; ++M) {
            double table = 0;
            for (const fd::gaunt_row& g : fd::gaunt_rows)
              if (g.l == l && g.m1 == m1 && g.m2 == m2 && g.L == L && g.M == M) table = g.g;
            EXPECT_NEAR(table, sphere_integral(l, m1, l, m2, L, M), 1e-6)
                << "G(" << l << m1 << ", " << l << m2 << "; " << L << M << ")";
          }
  // The telling rows of l = 2, to 1e-7.
  struct row {
    int m1, m2, L, M;
    double g;
  };
  // The squares cos^2(2 phi) and sin^2(2 phi) contain +cos(4 phi)/2 and -cos(4 phi)/2, so M = 4
  // changes sign between m = 2 and m = -2 while M = 0 does not. The five values for L = 4, M = 0
  // sum to zero within rounding, 2 * 0.0402993 - 2 * 0.1611970 + 0.2417955, because a filled shell
  // is spherical.
  const row examples[] = {{2, 2, 4, 4, 0.2384136},   {-2, -2, 4, 4, -0.2384136}, {2, 2, 4, 0, 0.0402993},
                          {-2, -2, 4, 0, 0.0402993}, {1, 1, 4, 0, -0.1611970},   {-1, -1, 4, 0, -0.1611970},
                          {0, 0, 4, 0, 0.2417955},   {2, 2, 2, 0, -0.1802238},   {-2, -2, 2, 0, -0.1802238}};
  for (const row& e : examples) {
    // The count catches what the comparison alone would miss: without a matching row no value is
    // compared, and a repeated row would be compared twice and pass.
    int found = 0;
    for (const fd::gaunt_row& g : fd::gaunt_rows)
      if (g.l == 2 && g.m1 == e.m1 && g.m2 == e.m2 && g.L == e.L && g.M == e.M) {
        EXPECT_NEAR(g.g, e.g, 1e-7) << e.m1 << " " << e.m2 << " " << e.L << " " << e.M;
        ++found;
      }
    EXPECT_EQ(found, 1) << e.m1 << " " << e.m2 << " " << e.L << " " << e.M;
  }
}

class Models : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    pravon_test::scratch_test::SetUp();
    fresh_run(1, 1);
    set_phase(1, "P 1", {5.3f, 6.1f, 7.4f, 84, 97, 102});
    fm::reset_work();
  }
  float value(int a, float s2, const rvec3& u, float* fi = nullptr) {
    float r = 0, i = 0;
    fm::mag_ffactor(1, a, s2, u, r, i);
    if (fi) *fi = i;
    return r;
  }
};

// All four are unit vectors, for example 0.48^2 + 0.6^2 + 0.64^2 = 1. The last two have three
// non-zero components, so fewer angular terms vanish by symmetry.
const std::vector<rvec3> directions = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0.48f, 0.6f, 0.64f}, {-0.8f, 0.36f, 0.48f}};

TEST_F(Models, DipoleWithOnlyTheAxialAmplitudeHasItsClosedForm) {
  struct radial_case {
    const char* what;
    int n;
    float zeff;
  };
  const radial_case radial[] = {{"Slater r^3", -3, 3.6f}, {"hydrogen-like 3p", 3, 5.2f}, {"hydrogen-like 2p", 2, 4.1f}};
  for (const radial_case& c : radial) {
    // Of the amplitudes at positions 20, 21 and 23 only the last is set. Its value 2.7 does not
    // appear in the expected result, because the orbital is normalised; the occupation 0.83 does.
    const int a = add_model_atom(1, "DIPO", {0.1f, 0.2f, 0.3f}, 1.0f, {{19, 0.83f}, {23, 2.7f}, {25, c.zeff}},
                                 {c.n, 0, 0, 0, 0, 0});
    for (float s2 : {0.0f, 0.04f, 0.21f})
      for (const rvec3& u : directions) {
        std::array<float, 2> j{}, dj{};
        if (c.n < 0)
          fm::irj_slater(-c.n, 2, c.zeff, q_of(s2), j, dj);
        else
          fm::irj_hydrog(c.n, 1, 2, c.zeff, q_of(s2), j, dj);
        // Along the polar axis the bracket times 4 pi reduces to <j0> - 2 <j2>, and at u[2] = 0.8
        // to <j0> - 0.92 <j2>. At s2 = 0 <j2> is zero, and each direction gives 0.2696 * 0.83 =
        // 0.2238.
        const double g = 1 / std::sqrt(20 * pi), y20 = std::sqrt(5 / (16 * pi)) * (3 * u[2] * u[2] - 1);
        const double want = 0.2696 * 4 * pi * 0.83 * (j[0] / (4 * pi) - 2 * g * y20 * j[1]);
        float fi = 1;
        EXPECT_NEAR(value(a, s2, u, &fi), want, 2e-6) << c.what << " s2 " << s2 << " u " << u[0] << " " << u[2];
        EXPECT_EQ(fi, 0.0f);
      }
  }
}

// The parameter rows of the single-orbital and hybrid models (amplitudes
// and phases away from special values) and their amplitude positions.
struct orbital_case {
  const char* what;
  std::string typ;
  // Pairs of parameter position and value. In the orbital rows 19 is the occupation and 20 an
  // amplitude without a phase; from 21 amplitudes and phases in degrees alternate, and the radial
  // parameters come last.
  std::vector<std::pair<int, float>> params;
  // In the orbital rows a negative entry means a Slater function and a positive one a
  // hydrogen-like shell; DISP fills two entries, the others one.
  std::array<int, 6> exponents;
  std::vector<int> amplitudes;
};

// The derivative test recognises phases by their size at even positions. Each phase here is
// therefore beyond 5 in magnitude, the smallest being -6, and the radial parameter at position 28
// of DISP stays below 5. New rows must keep to this.
const std::vector<orbital_case> orbitals = {
    {"DIPO Slater", "DIPO", {{19, 0.9f}, {20, 1.3f}, {21, -0.7f}, {22, 37}, {23, 0.5f}, {24, -115}, {25, 3.9f}},
     {-3, 0, 0, 0, 0, 0}, {20, 21, 23}},
    {"DIPO hydrogen-like", "DIPO", {{19, 1.1f}, {20, 0.4f}, {21, 1.2f}, {22, 200}, {23, -0.9f}, {24, 61}, {25, 6.5f}},
     {3, 0, 0, 0, 0, 0}, {20, 21, 23}},
    {"QUAD Slater", "QUAD",
     {{19, 0.8f}, {20, 1.1f}, {21, 0.6f}, {22, 23}, {23, -0.8f}, {24, 75}, {25, 0.4f}, {26, -140}, {27, 0.9f},
      {28, 310}, {29, 4.3f}},
     {-2, 0, 0, 0, 0, 0}, {20, 21, 23, 25, 27}},
    {"QUAD hydrogen-like", "QUAD",
     {{19, 1.2f}, {20, -0.5f}, {21, 0.7f}, {22, -48}, {23, 1.0f}, {24, 12}, {25, 0.3f}, {26, 95}, {27, 0.6f},
      {28, -200}, {29, 8.1f}},
     {3, 0, 0, 0, 0, 0}, {20, 21, 23, 25, 27}},
    {"HXAP Slater", "HXAP",
     {{19, 0.7f}, {20, 0.9f}, {21, -0.4f}, {22, 33}, {23, 0.6f}, {24, -71}, {25, 0.8f}, {26, 152}, {27, -0.3f},
      {28, 14}, {29, 0.5f}, {30, -99}, {31, 0.7f}, {32, 260}, {33, 4.8f}},
     {-4, 0, 0, 0, 0, 0}, {20, 21, 23, 25, 27, 29, 31}},
    {"HXAP hydrogen-like", "HXAP",
     {{19, 1.0f}, {20, 0.2f}, {21, 0.8f}, {22, -33}, {23, -0.5f}, {24, 81}, {25, 0.6f}, {26, -15}, {27, 0.9f},
      {28, 47}, {29, -0.4f}, {30, 133}, {31, 0.3f}, {32, -6}, {33, 12.0f}},
     {4, 0, 0, 0, 0, 0}, {20, 21, 23, 25, 27, 29, 31}},
    {"DISP Slater", "DISP",
     {{19, 0.9f}, {20, 0.8f}, {21, -0.6f}, {22, 41}, {23, 0.7f}, {24, -63}, {25, 0.5f}, {26, 118}, {27, 3.1f},
      {28, 2.6f}},
     {-2, -2, 0, 0, 0, 0}, {20, 21, 23, 25}},
    {"DISP hydrogen-like", "DISP",
     {{19, 1.1f}, {20, 0.3f}, {21, 0.9f}, {22, -27}, {23, -0.6f}, {24, 84}, {25, 0.8f}, {26, -35}, {27, 4.4f},
      {28, 3.7f}},
     {2, 2, 0, 0, 0, 0}, {20, 21, 23, 25}},
};

// The model divides by the norm, so a common factor t multiplies numerator and denominator by t^2
// and cancels. By Euler's theorem the sum of amplitude times derivative is then zero. The test
// checks this sum first and then compares the values before and after scaling by 2.7.
TEST_F(Models, ACommonScaleOfTheAmplitudesChangesNothing) {
  for (const orbital_case& c : orbitals) {
    const int a = add_model_atom(1, c.typ, {0.1f, 0.2f, 0.3f}, 1.0f, c.params, c.exponents);
    for (int k : c.amplitudes) refine(rs.atom[a].atom_param(k), k, 1.0f);
    for (const rvec3& u : directions) {
      const float s2 = 0.07f;
      float r0 = 0, i0 = 0, r1 = 0, i1 = 0;
      fm::ff_derivatives dr{}, di{};
      fm::mag_ffactor(1, a, s2, u, r0, i0, &dr, &di);
      double dot_r = 0, dot_i = 0, size = 0;
      for (int k : c.amplitudes) {
        const float v = rs.atom[a].atom_param(k).value;
        dot_r += v * dr(k);
        dot_i += v * di(k);
        size += std::fabs(dr(k)) + std::fabs(di(k));
      }
      // Without this the sum rule would also be met by derivatives that are all zero.
      EXPECT_GT(size, 1e-3) << c.what;
      EXPECT_NEAR(dot_r, 0, 1e-5) << c.what;
      EXPECT_NEAR(dot_i, 0, 1e-5) << c.what;
      for (int k : c.amplitudes) rs.atom[a].atom_param(k).value *= 2.7f;
      fm::mag_ffactor(1, a, s2, u, r1, i1);
      for (int k : c.amplitudes) rs.atom[a].atom_param(k).value /= 2.7f;
      EXPECT_NEAR(r1, r0, 1e-6) << c.what;
      EXPECT_NEAR(i1, i0, 1e-6) << c.what;
    }
  }
}

TEST_F(Models, HybridWithoutItsSAmplitudeIsTheDipole) {
  const std::vector<std::pair<int, float>> p = {{19, 0.9f}, {20, 0.8f}, {21, -0.6f}, {22, 41}, {23, 0.7f}, {24, -63}};
  for (int n : {-3, 3}) {
    auto disp = p, dipo = p;
    // Position 25 is the s amplitude. It is zero while its phase 50 and the s exponent 2.5 are
    // not, and neither may leave a trace. The p exponent 4.2 sits at 27 in DISP but at 25 in DIPO.
    disp.insert(disp.end(), {{25, 0.0f}, {26, 50}, {27, 4.2f}, {28, 2.5f}});
    dipo.push_back({25, 4.2f});
    const int h = add_model_atom(1, "DISP", {0.1f, 0.2f, 0.3f}, 1.0f, disp, {n, n, 0, 0, 0, 0});
    const int d = add_model_atom(1, "DIPO", {0.1f, 0.2f, 0.3f}, 1.0f, dipo, {n, 0, 0, 0, 0, 0});
    for (float s2 : {0.0f, 0.05f, 0.3f})
      for (const rvec3& u : directions) {
        float hi = 1;
        EXPECT_NEAR(value(h, s2, u, &hi), value(d, s2, u), 1e-6) << "n " << n << " s2 " << s2;
        EXPECT_NEAR(hi, 0.0f, 1e-7);
      }
  }
}

TEST_F(Models, SphericalMultipoleTermHasItsClosedForm) {
  // Only A(00+) with exponent zeta and power n: 0.2696 4 pi A y00 <j0>, <j0> =
  // zeta^(n+3)/(n+2)! Im[(n+1)!/(zeta - iQ)^(n+2)]/Q. Every other term off.
  for (int n : {0, 2, 4}) {
    const float zeta = 5.3f, pop = 1.7f;
    // A radial exponent of -1 switches its multipole term off. The coefficients of those terms are
    // still set to 0.9, so a term that ignored its switch would shift the result.
    std::vector<std::pair<int, float>> p = {{19, pop}, {20, zeta}, {22, -1}, {26, -1}, {32, -1}, {40, -1}, {50, -1}};
    for (int k = 21; k <= 49; ++k)
      if (k != 22 && k != 26 && k != 32 && k != 40) p.push_back({k, 0.9f});
    const int a = add_model_atom(1, "MULT", {0.1f, 0.2f, 0.3f}, 1.0f, p, {n, 2, 2, 2, 2, 2});
    for (float s2 : {0.0f, 0.03f, 0.12f, 0.4f}) {
      const double q = q_of(s2);
      double j0 = 1;
      // At Q = 0 the expression becomes 0/0 and its limit is 1. For n = 0 the formula below
      // reduces to zeta^4 / (zeta^2 + Q^2)^2, which shows the limit.
      if (q > 0) {
        const std::complex<double> z(zeta, -q);
        j0 = std::pow(zeta, n + 3) / std::tgamma(n + 3) * (std::tgamma(n + 2) / std::pow(z, n + 2)).imag() / q;
      }
      for (const rvec3& u : directions) {
        float fi = 1;
        EXPECT_NEAR(value(a, s2, u, &fi), 0.2696 * 4 * pi * pop / std::sqrt(4 * pi) * j0, 2e-6)
            << "n " << n << " s2 " << s2;
        EXPECT_EQ(fi, 0.0f);
      }
    }
  }
}

TEST_F(Models, RadialExpansionIsTheSumOfTheTabulatedIntegrals) {
  set_magnetic_species(1, 3, "MHO3");
  const int a = add_model_atom(1, "MPOL", {0.1f, 0.2f, 0.3f}, 1.0f, {{19, 1.4f}, {20, -0.6f}, {21, 0.3f}, {22, 0.2f}},
                               {0, 0, 0, 0, 0, 0});
  for (int k = 19; k <= 22; ++k) refine(rs.atom[a].atom_param(k), k, 1.0f);
  for (float s2 : {0.0f, 0.02f, 0.15f, 0.5f}) {
    std::array<float, 4> j{}, dj{};
    fm::irj_itb(1, 3, s2, j, dj);
    float r = 0, i = 1;
    fm::ff_derivatives dr{}, di{};
    fm::mpol_ffactor(1, 3, a, s2, r, i, &dr, &di);
    EXPECT_NEAR(r, 0.2696 * (1.4 * j[0] - 0.6 * j[1] + 0.3 * j[2] + 0.2 * j[3]), 1e-6) << s2;
    EXPECT_EQ(i, 0.0f);
    // The model is linear in its coefficients, so each derivative is the scaled integral itself,
    // whatever the coefficient.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(dr(19 + k), 0.2696 * j[static_cast<std::size_t>(k)], 1e-7);
    if (s2 == 0.0f) {
      EXPECT_NEAR(j[0], 1.0, 2e-3);  // the table's <j0>(0)
    }
  }
}

// Central differences of the model's value at every parameter position.
TEST_F(Models, DerivativesAgreeWithCentralDifferences) {
  std::vector<orbital_case> cases = orbitals;
  for (orbital_case& c : cases) {
    // the radial parameters and the occupation too
    c.amplitudes.clear();
    for (const auto& [k, v] : c.params) c.amplitudes.push_back(k);
  }
  {
    orbital_case m{"MULT", "MULT", {}, {1, 3, 2, 3, 2, 4}, {}};
    const float zed[] = {5.1f, 3.2f, 4.4f, 3.9f, 4.7f, 5.6f};
    const int zpos[] = {20, 22, 26, 32, 40, 50};
    for (int t = 0; t < 6; ++t) m.params.push_back({zpos[t], zed[t]});
    for (int k = 19; k <= 49; ++k)
      if (k != 20 && k != 22 && k != 26 && k != 32 && k != 40) m.params.push_back({k, 0.9f - 0.07f * (k - 19)});
    for (const auto& [k, v] : m.params) m.amplitudes.push_back(k);
    cases.push_back(m);
  }
  for (const orbital_case& c : cases) {
    const int a = add_model_atom(1, c.typ, {0.1f, 0.2f, 0.3f}, 0.8f, c.params, c.exponents);
    auto& prm = rs.atom[a].atom_param;
    for (int k : c.amplitudes) refine(prm[static_cast<std::size_t>(k)], k, 1.0f);
    int moving = 0;  // derivatives that are not trivially zero
    for (const rvec3& u : {directions[2], directions[3]})
      for (float s2 : {0.03f, 0.11f}) {
        float r = 0, i = 0;
        fm::ff_derivatives dr{}, di{};
        fm::mag_ffactor(1, a, s2, u, r, i, &dr, &di);
        for (int k : c.amplitudes) {
          const std::size_t kk = static_cast<std::size_t>(k);
          // phases (in degrees) are the even positions from 22 with values beyond 5
          const bool angle = c.typ != "MULT" && k >= 22 && k % 2 == 0 && std::fabs(prm[kk].value) > 5.0f;
          // A derivative per degree is small, so phases get the larger step. The type is tested as
          // well because MULT has an exponent of 5.6 at the even position 50, which the size rule
          // alone would take for a phase.
          const float step = angle ? 0.05f : 1e-3f;
          const float saved = prm[kk].value;
          float rp = 0, ip = 0, rm = 0, im = 0;
          prm[kk].value = saved + step;
          fm::mag_ffactor(1, a, s2, u, rp, ip);
          // Both shifted values start from saved, and the original is put back by assignment.
          // Undoing the step by arithmetic would not do, because the model may have written a
          // reduced phase back in between.
          prm[kk].value = saved - step;
          fm::mag_ffactor(1, a, s2, u, rm, im);
          prm[kk].value = saved;
          fm::mag_ffactor(1, a, s2, u, r, i);  // phases stored back reduced
          const double nr = (static_cast<double>(rp) - rm) / (2 * step), ni = (static_cast<double>(ip) - im) / (2 * step);
          // Float rounding of about 6e-8 in the difference is divided by twice the step: 3e-5 for
          // a step of 1e-3 and 6e-7 for 0.05. The absolute parts 5e-5 and 2e-6 cover this, and the
          // relative part allows for the error of the difference formula.
          const double tol = 2e-3 * std::max(std::fabs(nr), std::fabs(ni)) + (angle ? 2e-6 : 5e-5);
          EXPECT_NEAR(dr[kk], nr, tol) << c.what << " position " << k << " s2 " << s2;
          EXPECT_NEAR(di[kk], ni, tol) << c.what << " position " << k << " s2 " << s2;
          if (std::fabs(nr) + std::fabs(ni) > 1e-3) ++moving;
        }
      }
    // Four evaluations are made for each position, so DIPO with 7 positions has 28 comparisons and
    // needs at least 8 with a real slope. A model that returned constants could not pass.
    EXPECT_GT(moving, static_cast<int>(c.amplitudes.size())) << c.what;
  }
}

TEST_F(Models, PhasesAreReducedAndStoredBack) {
  const int a = add_model_atom(1, "DIPO", {0.1f, 0.2f, 0.3f}, 1.0f,
                               {{19, 1}, {20, 1}, {21, 0.5f}, {22, 400}, {23, 0.7f}, {24, -725}, {25, 3}}, {-3, 0, 0, 0, 0, 0});
  // This call replaces the angles by their remainders after whole turns, keeping the sign: 400 -
  // 360 = 40 and -725 + 720 = -5. The later call starts from the reduced angles and has to give
  // the same value.
  const float before = value(a, 0.05f, directions[2]);
  EXPECT_FLOAT_EQ(rs.atom[a].atom_param[22].value, 40.0f);
  EXPECT_FLOAT_EQ(rs.atom[a].atom_param[24].value, -5.0f);
  EXPECT_FLOAT_EQ(value(a, 0.05f, directions[2]), before);
}

TEST_F(Models, FailurePathsGiveZeroAndReportOnce) {
  const int octu = add_model_atom(1, "OCTU", {0.1f, 0.2f, 0.3f}, 1.0f, {{19, 1}, {20, 1}}, {-3, 0, 0, 0, 0, 0});
  const int none = add_model_atom(1, "DIPO", {0.1f, 0.2f, 0.3f}, 1.0f, {{19, 1}, {25, 3}}, {-3, 0, 0, 0, 0, 0});
  const int zero_zed = add_model_atom(1, "MULT", {0.1f, 0.2f, 0.3f}, 1.0f,
                                      {{19, 1.5f}, {20, 0.0f}, {22, -1}, {26, -1}, {32, -1}, {40, -1}, {50, -1}},
                                      {2, 0, 0, 0, 0, 0});
  for (int k = 19; k <= 25; ++k) {
    refine(rs.atom[octu].atom_param(k), k, 1.0f);
    refine(rs.atom[none].atom_param(k), k, 1.0f);
    refine(rs.atom[zero_zed].atom_param(k), k, 1.0f);
  }
  fortio::capture_output listing(7);
  for (int cycle = 1; cycle <= 2; ++cycle) {
    // Each atom is evaluated 2 * 3 = 6 times. A new cycle number lets the zero-norm message appear
    // again, while repeated reflections within a cycle do not.
    rs.current_cycle = cycle;
    for (int a : {octu, none, zero_zed})
      for (int reflection = 0; reflection < 3; ++reflection) {
        // The start values 9 and 7 have to be overwritten: a failing model must clear value and
        // derivatives, or a caller could go on with those of the previous reflection.
        float r = 9, i = 9;
        fm::ff_derivatives dr, di;
        dr.fill(7.0f);
        di.fill(7.0f);
        fm::mag_ffactor(1, a, 0.05f + 0.01f * reflection, directions[2], r, i, &dr, &di);
        EXPECT_EQ(r, 0.0f) << a;
        EXPECT_EQ(i, 0.0f) << a;
        for (std::size_t k = 1; k < dr.size(); ++k) {
          EXPECT_EQ(dr[k], 0.0f) << a << " " << k;
          EXPECT_EQ(di[k], 0.0f) << a << " " << k;
        }
      }
  }
  const std::string t = listing.text();
  auto count = [&](const std::string& s) {
    int c = 0;
    for (std::size_t p = t.find(s); p != std::string::npos; p = t.find(s, p + 1)) ++c;
    return c;
  };
  EXPECT_EQ(count("No magnetic form-factor model for the keyword OCTU"), 1) << t;  // once per run
  EXPECT_EQ(count("Zero norm of an orbital, nothing is calculated"), 2) << t;     // once per atom and cycle
  EXPECT_EQ(count("Slater exponent equal to zero"), 1) << t;
}

}  // namespace
