// Spherical harmonics and spherical Bessel functions against scipy, the
// cubic harmonics by their symmetry and norm, and the Slater-type integral
// against numerical quadrature.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_fixture.h"
#include "TSLB_Profile_Finger.h"
#include "TSLB_spher_harm.h"
#include "fortio.h"

using namespace spherical_harmonics;

namespace {

// Checks the harmonic, Bessel and Slater routines in two ways: against tabulated rows picked by a
// text key, and against closed forms, symmetries and edge values computed on the spot. The table
// is read once, on first use, and shared by the tests, which walk the rows of one key and then
// demand a minimum row count. Directions given in degrees are turned into unit vectors so that the
// angle and vector entry points can be compared. Refused input is followed through the shared
// error flag and message, which stay set until init_err_spher clears them.
const auto& reference() {
  static const auto rows = test_fixture::load_keyed_rows("spher_harm/reference.txt");
  return rows;
}

// Takes the polar angle from +z and the azimuth from +x, both in degrees. The trigonometry runs in
// double and is rounded only at the end, which keeps the length within float rounding of 1;
// real_spher_harm_ucvec returns 0 for a vector of length 2.
void unit_vector(float theta_deg, float phi_deg, float u[3]) {
  const double t = theta_deg * M_PI / 180.0, p = phi_deg * M_PI / 180.0;
  u[0] = static_cast<float>(std::sin(t) * std::cos(p));
  u[1] = static_cast<float>(std::sin(t) * std::sin(p));
  u[2] = static_cast<float>(std::cos(t));
}

// l is the degree, j tells apart the harmonics sharing that degree, as in (6,1) and (6,2).
struct lj_pair {
  int l, j;
};
// Every cubic harmonic of the table.
const lj_pair all_cubic[] = {{0, 1},  {3, 1},  {4, 1},  {6, 1},  {6, 2},  {7, 1},  {8, 1},
                             {9, 1},  {9, 2},  {10, 1}, {10, 2}, {12, 1}, {12, 2}, {14, 1},
                             {16, 1}, {16, 2}, {18, 1}, {18, 2}, {20, 1}, {20, 2}};

}  // namespace

TEST(SpherHarm, AssociatedLegendreMatchesScipy) {
  int n = 0;
  for (auto [it, end] = reference().equal_range("plm"); it != end; ++it, ++n) {
    const auto& r = it->second;
    const float v = plgndr(static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<float>(r[2]));
    // The relative part covers large values, the absolute part keeps a reference at or near zero
    // from demanding exact equality.
    EXPECT_NEAR(v, r[3], 2e-5 * std::fabs(r[3]) + 1e-6) << "l " << r[0] << " m " << r[1];
  }
  // Without this count a missing key would leave the loop empty and the test would pass unchecked.
  EXPECT_GT(n, 8);
  // The minus sign fixes the phase convention: P(1,1) at x = 0.5 is -sqrt(1 - 0.25).
  EXPECT_FLOAT_EQ(plgndr(1, 1, 0.5f), -std::sqrt(0.75f));
  // Arguments outside the domain give 0: here m above l, then a negative m, then x beyond 1.
  EXPECT_EQ(plgndr(2, 3, 0.5f), 0.0f);
  EXPECT_EQ(plgndr(2, -1, 0.5f), 0.0f);
  EXPECT_EQ(plgndr(2, 0, 1.5f), 0.0f);
}

TEST(SpherHarm, RealHarmonicsMatchScipyFromAnglesAndVectors) {
  int n = 0;
  for (auto [it, end] = reference().equal_range("ylm"); it != end; ++it, ++n) {
    const auto& r = it->second;
    // A row holds l, m, p, the two angles in degrees and the expected value.
    const int l = static_cast<int>(r[0]), m = static_cast<int>(r[1]), p = static_cast<int>(r[2]);
    const float th = static_cast<float>(r[3]), ph = static_cast<float>(r[4]);
    const double tol = 3e-5 * std::fabs(r[5]) + 3e-5;
    EXPECT_NEAR(real_spher_harm_ang(l, m, p, th, ph), r[5], tol) << l << " " << m << " " << p;
    float u[3];
    unit_vector(th, ph, u);
    EXPECT_NEAR(real_spher_harm_ucvec(l, m, p, u), r[5], tol) << l << " " << m << " " << p;
  }
  EXPECT_GT(n, 40);
}

TEST(SpherHarm, RealHarmonicEdgeCases) {
  const float pole[3] = {0.0f, 0.0f, 1.0f}, longv[3] = {0.0f, 0.0f, 2.0f};
  EXPECT_NEAR(real_spher_harm_ucvec(0, 0, 1, pole), 0.2820948f, 1e-7f);
  // The length is checked even for l = 0, whose value does not depend on direction.
  EXPECT_EQ(real_spher_harm_ucvec(0, 0, 1, longv), 0.0f);
  EXPECT_NEAR(real_spher_harm_ang(1, 1, 1, 90.0f, 0.0f), -0.4886025f, 1e-7f);
  // p = -1 selects the sin(m phi) partner, which vanishes at phi = 0 and, for m = 0, at every
  // azimuth.
  EXPECT_NEAR(real_spher_harm_ang(1, 1, -1, 90.0f, 0.0f), 0.0f, 1e-12f);
  EXPECT_EQ(real_spher_harm_ang(3, 0, -1, 40.0f, 30.0f), 0.0f);
  // Near the pole the azimuth is taken as 0.
  const float near_pole[3] = {0.0f, 1.0e-6f, -1.0f};
  // With its true azimuth of 90 degrees this vector would give a magnitude near 1.1e-6, far above
  // the tolerance.
  EXPECT_NEAR(real_spher_harm_ucvec(2, 1, -1, near_pole), 0.0f, 1e-12f);
}

TEST(SpherHarm, CubicHarmonicsAreUnitAndCubic) {
  // Gauss-Legendre in cos(theta) (40 points) times 80 azimuths integrates
  // products of harmonics up to degree 40 exactly.
  prof_finger::init_prof_val();
  const int k40 = 3;
  ASSERT_EQ(prof_finger::rule_size[k40], 40);
  std::vector<std::pair<double, double>> ct;  // (cos theta, weight)
  // The tables hold one half of the symmetric rule, so 20 nodes mirrored in sign give the 40
  // points.
  for (int i = 0; i < 20; ++i) {
    const double x = prof_finger::gl_nodes[prof_finger::rule_offset[k40] + i];
    const double w = prof_finger::gl_weights[prof_finger::rule_offset[k40] + i];
    ct.emplace_back(x, w);
    ct.emplace_back(-x, w);
  }
  const int nphi = 80;
  for (const auto c : all_cubic) {
    double norm = 0.0;
    float worst = 0.0f;
    for (const auto& [x, w] : ct) {
      for (int k = 0; k < nphi; ++k) {
        const double ph = 2.0 * M_PI * (k + 0.5) / nphi;
        const double s = std::sqrt(1.0 - x * x);
        const float u[3] = {static_cast<float>(s * std::cos(ph)), static_cast<float>(s * std::sin(ph)),
                            static_cast<float>(x)};
        const float v = cubic_harm_ucvec(c.l, c.j, u);
        // The weights in cos(theta) sum to 2 and the azimuth steps to 2 pi, so the sum covers the
        // full 4 pi of the sphere.
        norm += w * (2.0 * M_PI / nphi) * v * v;
        // threefold axis along [111] and twofold axis along z
        const float u3[3] = {u[2], u[0], u[1]}, u2[3] = {-u[0], -u[1], u[2]};
        // Keeping the largest deviation gives one verdict per harmonic instead of two for each of
        // the 3200 directions.
        worst = std::max({worst, std::fabs(cubic_harm_ucvec(c.l, c.j, u3) - v),
                          std::fabs(cubic_harm_ucvec(c.l, c.j, u2) - v)});
      }
    }
    EXPECT_NEAR(norm, 1.0, 2e-5) << "l " << c.l << " j " << c.j;
    EXPECT_LT(worst, 1e-4f) << "l " << c.l << " j " << c.j;
  }
}

TEST(SpherHarm, CubicHarmonicRanges) {
  const float pole[3] = {0.0f, 0.0f, 1.0f};
  EXPECT_NEAR(cubic_harm_ucvec(4, 1, pole), 0.6464f, 1e-4f);
  // At the pole only the m = 0 term survives: 0.7638 * 0.8463 = 0.6464.
  EXPECT_NEAR(cubic_harm_ucvec(4, 1, pole), std::sqrt(7.0f / 12.0f) * real_spher_harm_ucvec(4, 0, 1, pole), 1e-6f);
  float u[3];
  unit_vector(37.0f, 21.0f, u);
  // These degrees have no entry in the table of cubic harmonics and must give exactly 0.
  for (int l : {-1, 1, 2, 5, 11, 13, 15, 17, 19, 21}) EXPECT_EQ(cubic_harm_ucvec(l, 1, u), 0.0f) << l;
  // The angle form gives 0 at l = 12 where the vector form does not, which is why the comparison
  // below stops at l = 10.
  EXPECT_EQ(cubic_harm_ang(12, 1, 37.0f, 21.0f), 0.0f);
  EXPECT_NE(cubic_harm_ucvec(12, 1, u), 0.0f);
  for (const auto c : all_cubic) {
    if (c.l > 10) continue;
    EXPECT_NEAR(cubic_harm_ang(c.l, c.j, 37.0f, 21.0f), cubic_harm_ucvec(c.l, c.j, u), 2e-5f) << c.l;
  }
  // j other than 1 selects the second harmonic; single ones ignore j.
  EXPECT_EQ(cubic_harm_ucvec(6, 2, u), cubic_harm_ucvec(6, 7, u));
  EXPECT_EQ(cubic_harm_ucvec(8, 1, u), cubic_harm_ucvec(8, 2, u));
}

TEST(SpherHarm, SphericalBesselMatchesScipy) {
  int n = 0;
  for (auto [it, end] = reference().equal_range("sjn"); it != end; ++it, ++n) {
    const auto& r = it->second;
    const int nn = static_cast<int>(r[0]);
    const double x = r[1];
    // The -9 fill is a value no result here can take, so an element left unwritten shows up.
    std::vector<double> jn(nn + 1, -9.0), djn(nn + 1, -9.0);
    int nm = -1;
    sphjn(nn, x, nm, jn, djn);
    EXPECT_EQ(nm, nn);
    for (int k = 0; k <= nn; ++k) {
      EXPECT_NEAR(jn[k], r[2 + k], 1e-12 * std::fabs(r[2 + k]) + 1e-300) << "n " << k << " x " << x;
      // Derivatives follow the nn + 1 function values: for nn = 2 the values sit at 2 to 4 and the
      // derivatives at 5 to 7.
      EXPECT_NEAR(djn[k], r[3 + nn + k], 1e-11 * std::fabs(r[3 + nn + k]) + 1e-300) << "n " << k << " x " << x;
    }
  }
  EXPECT_GT(n, 5);
}

TEST(SpherHarm, SphericalBesselEdgeCases) {
  std::vector<double> jn(6, -9.0), djn(6, -9.0);
  int nm = -1;
  sphjn(5, 0.0, nm, jn, djn);
  EXPECT_EQ(nm, 5);
  EXPECT_EQ(jn, (std::vector<double>{1, 0, 0, 0, 0, 0}));
  // Near zero j_1(x) behaves as x/3, so its slope there is the only nonzero one.
  EXPECT_EQ(djn, (std::vector<double>{0, 1.0 / 3.0, 0, 0, 0, 0}));

  std::vector<double> j2(3, -9.0), d2(3, -9.0);
  sphjn(1, 0.4, nm, j2, d2);
  EXPECT_EQ(nm, 1);
  // With n = 1 only elements 0 and 1 may be written, even though the arrays have room for more.
  EXPECT_EQ(j2[2], -9.0);
  EXPECT_EQ(d2[2], -9.0);

  std::vector<double> big(301, -9.0), dbig(301, -9.0);
  sphjn(300, 1.0, nm, big, dbig);
  // At x = 1 the high orders are too small to compute, so nm reports the highest order reached and
  // the elements above it keep their fill.
  EXPECT_LT(nm, 300);
  EXPECT_EQ(nm, start1(1.0, 200));
  EXPECT_EQ(big[nm + 1], -9.0);
  EXPECT_EQ(dbig[300], -9.0);
  EXPECT_NEAR(big[0], std::sin(1.0), 1e-15);

  // arrays too short for n are refused
  std::vector<double> shortj(3, -9.0), shortd(3, -9.0);
  sphjn(5, 1.0, nm, shortj, shortd);
  EXPECT_TRUE(err_spher);
  // Order 5 needs six elements and three are given; nm still held the previous call's result, so
  // -1 must come from this call.
  EXPECT_EQ(nm, -1);
  EXPECT_EQ(shortj, std::vector<double>(3, -9.0));
  init_err_spher();

  // j_k(-x) = (-1)^k j_k(x)
  std::vector<double> jp(7), dp(7), jm(7), dm(7);
  int nmp, nmm;
  sphjn(6, 3.2, nmp, jp, dp);
  sphjn(6, -3.2, nmm, jm, dm);
  EXPECT_EQ(nmp, nmm);
  for (int k = 0; k <= 6; ++k) {
    EXPECT_NEAR(jm[k], (k % 2 ? -1 : 1) * jp[k], 1e-15) << k;
    // Differentiating flips the parity, so the sign is opposite to that of the function: -1 for k
    // = 0.
    EXPECT_NEAR(dm[k], (k % 2 ? 1 : -1) * dp[k], 1e-15) << k;
  }
}

TEST(SpherHarm, SlaterBesselIntegralMatchesQuadrature) {
  int n = 0;
  for (auto [it, end] = reference().equal_range("slater"); it != end; ++it, ++n) {
    const auto& r = it->second;
    const float v = int_slater_bessel(static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<float>(r[2]),
                                      static_cast<float>(r[3]));
    EXPECT_NEAR(v, r[4], 2e-5 * std::fabs(r[4]) + 1e-9) << "n " << r[0] << " l " << r[1];
  }
  EXPECT_GT(n, 6);
  const float z = 1.3f, k = 0.7f, d = z * z + k * k;
  // Closed form of the integral of r^2 exp(-z r) j_1(k r), about 0.295 here; it also shows that l
  // may exceed n by one.
  EXPECT_NEAR(int_slater_bessel(0, 1, z, k), 2.0f * k / (d * d), 1e-6f);
  EXPECT_EQ(int_slater_bessel(-2, 0, z, k), 0.0f);
  EXPECT_EQ(int_slater_bessel(2, -1, z, k), 0.0f);
  EXPECT_EQ(int_slater_bessel(2, 4, z, k), 0.0f);
  // beyond 12! the factorial no longer fits 32 bits; the value stays finite
  const float big = int_slater_bessel(30, 25, 3.0f, 2.0f);
  EXPECT_TRUE(std::isfinite(big));
  EXPECT_GT(big, 0.0f);
}

TEST(SpherHarm, AllowedCubicHarmonics) {
  // pairs is flat, l and j alternating, so it holds 2 * ncoef numbers.
  struct cs {
    const char* group;
    int ncoef;
    std::vector<int> pairs;
  };
  const cs cases[] = {
      {"23", 11, {0, 1, 3, 1, 4, 1, 6, 1, 6, 2, 7, 1, 8, 1, 9, 1, 9, 2, 10, 1, 10, 2}},
      {"m3", 7, {0, 1, 4, 1, 6, 1, 6, 2, 8, 1, 10, 1, 10, 2}},
      {"432", 6, {0, 1, 4, 1, 6, 1, 8, 1, 9, 2, 10, 1}},
      {"-43m", 8, {0, 1, 3, 1, 4, 1, 6, 1, 7, 1, 8, 1, 9, 1, 10, 1}},
      {"m3m ", 5, {0, 1, 4, 1, 6, 1, 8, 1, 10, 1}},
  };
  for (const auto& c : cases) {
    // 22 elements hold eleven pairs, the longest list, that of group 23.
    std::vector<int32_t> lj(22, -1);
    int32_t ncoef = -1;
    pikout_lj_cubic(c.group, lj, ncoef);
    EXPECT_FALSE(err_spher) << c.group;
    EXPECT_EQ(ncoef, c.ncoef) << c.group;
    EXPECT_EQ(std::vector<int>(lj.begin(), lj.begin() + 2 * ncoef), c.pairs) << c.group;
  }
  std::vector<int32_t> lj(22, -1);
  int32_t ncoef = -7;
  // Group names are case sensitive, while the trailing blank in "m3m " above is accepted.
  pikout_lj_cubic("M3M", lj, ncoef);
  EXPECT_TRUE(err_spher);
  EXPECT_EQ(err_spher_mess.substr(0, 62), " Wrong cubic point group passed to subroutine: pikout_lj_cubic");
  // The message is padded with blanks to 150 characters, hence the comparison of its start only.
  EXPECT_EQ(err_spher_mess.size(), 150u);
  EXPECT_EQ(ncoef, -7);
  EXPECT_EQ(lj[0], -1);
  // an array too short for the list is refused, not overrun
  std::vector<int32_t> small(4, -1);
  pikout_lj_cubic("m3m", small, ncoef);
  EXPECT_TRUE(err_spher);
  // The list for m3m needs ten elements; with four, ncoef keeps the value it had before the call.
  EXPECT_EQ(ncoef, -7);
  init_err_spher();
  EXPECT_FALSE(err_spher);
  EXPECT_EQ(err_spher_mess, std::string(150, ' '));
}

TEST(SpherHarm, ListsTheAllowedCubicHarmonics) {
  std::vector<int32_t> lj(22);
  int32_t ncoef = 0;
  {
    fortio::capture_output out;
    const int32_t unit = 6;
    pikout_lj_cubic("m3m", lj, ncoef, &unit);
    const auto lines = out.lines();
    // Stops the test here on a wrong count, since the checks below index the lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " => Allowed cubic harmonics for point group < Oh, m3m >");
    EXPECT_EQ(lines[1], " => Five coefficients");
    EXPECT_EQ(lines[2], "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)");
    // Drops the text captured so far, so that the next count covers one call only.
    out.clear();
    pikout_lj_cubic("-43m", lj, ncoef, &unit);
    ASSERT_EQ(out.lines().size(), 3u);
    EXPECT_EQ(out.lines()[0], " => Allowed cubic harmonics for point group < Td, -43m >");
    EXPECT_EQ(out.lines()[1], " => Eight coefficients");
    out.clear();
    // no unit, a unit below 1 or a wrong group: nothing printed
    pikout_lj_cubic("23", lj, ncoef);
    const int32_t zero = 0;
    pikout_lj_cubic("23", lj, ncoef, &zero);
    pikout_lj_cubic("m-3m", lj, ncoef, &unit);
    EXPECT_TRUE(out.text().empty());
  }
}
