// Time-of-flight peak shapes against numerical convolutions, and their
// analytic derivatives against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "test_fixture.h"
#include "TSLB_Profile_TOF.h"

using namespace tof_profiles;

namespace {

const auto& reference() {
  static const auto rows = test_fixture::load_keyed_rows("profile_tof/reference.txt");
  return rows;
}

// A switch of the module set for a scope.
struct flag_switch {
  flag_switch(bool& flag, bool on) : flag(flag), saved(flag) { flag = on; }
  ~flag_switch() { flag = saved; }
  flag_switch(const flag_switch&) = delete;
  flag_switch& operator=(const flag_switch&) = delete;
  bool& flag;
  const bool saved;
};

// Whether the shapes take the processor's wide vectors.
struct wide_rows_switch : flag_switch {
  explicit wide_rows_switch(bool wide) : flag_switch(detail::rows_in_avx, wide) {}
};

// The Taylor sums with the processor's fused multiply-adds or the library's.
struct fused_sums_switch : flag_switch {
  explicit fused_sums_switch(bool hw) : flag_switch(detail::sums_in_fma, hw) {}
};

struct lorentz_switch : flag_switch {
  explicit lorentz_switch(bool on) : flag_switch(tof_lorentzian_on, on) {}
};

// Central difference of a float function in double, with a relative step.
double central(const std::function<double(double)>& f, double x, double rel = 1e-3,
               double minstep = 1e-3) {
  const double h = std::max(std::fabs(x) * rel, minstep);
  return (f(x + h) - f(x - h)) / (2.0 * h);
}

void expect_derivative(double analytic, double numeric, double scale, const char* what) {
  EXPECT_NEAR(analytic, numeric, 2e-3 * scale + 1e-3 * std::fabs(numeric)) << what;
}

}  // namespace

TEST(TofErfc, MatchesReferenceInBothPrecisions) {
  int n = 0;
  for (auto [it, end] = reference().equal_range("erfc"); it != end; ++it, ++n) {
    const double x = it->second[0], ref = it->second[1];
    EXPECT_NEAR(derfcc(x), ref, 1.3e-7 * ref + 1e-300) << x;
    EXPECT_NEAR(erfcc(static_cast<float>(x)), ref, 2e-6 * ref + 1e-37) << x;
    EXPECT_NEAR(derfccp(x), -2.0 / std::sqrt(M_PI) * std::exp(-x * x), 1e-12);
    EXPECT_NEAR(erfccp(static_cast<float>(x)), -2.0 / std::sqrt(M_PI) * std::exp(-x * x), 1e-6);
  }
  EXPECT_GT(n, 5);
  EXPECT_NEAR(erfcc(0.0f), 1.0f, 1.2e-7f);
  for (float x : {0.3f, 1.7f, 4.0f}) EXPECT_FLOAT_EQ(erfcc(-x), 2.0f - erfcc(x));
}

// The shapes' exponential against the extended-precision one over the whole
// range of doubles it does not round to 0 or infinity, two points side by
// side (near and far apart, the far one often beyond those ends): within
// 0.56 units in the last place where e^x is normal, within one unit of the
// spacing where it is subnormal, never more than one unit from the library's
// double exponential, and a point alone as it is beside others (four lanes
// and two).
TEST(TofExp, WithinHalfAUnitAndABitOfTheExtendedExponential) {
  for (const bool four : {true, false}) {
    SCOPED_TRACE(four ? "four lanes where the processor has them" : "two lanes");
    const wide_rows_switch sw(four);
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> wide(-760.0, 720.0), near_zero(-1.0, 1.0);
    std::vector<double> x(400001);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = i % 4 < 2 ? near_zero(gen) : wide(gen);
    std::vector<double> e(x.size());
    detail::exp_shapes(x, e);
    double worst = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double got = e[i];
      const long double ref = std::exp(static_cast<long double>(x[i]));
      const double r = static_cast<double>(ref);
      ASSERT_FALSE(std::isnan(got)) << x[i];
      if (r == 0.0 || std::isinf(r)) {
        EXPECT_TRUE(got == r || got == std::numeric_limits<double>::denorm_min()) << std::hexfloat << x[i] << " got " << got;
        continue;
      }
      const bool normal = r >= std::numeric_limits<double>::min();
      const double spacing = normal ? std::nextafter(r, 2.0 * r) - r : std::numeric_limits<double>::denorm_min();
      const double err = static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / spacing);
      if (normal) worst = std::max(worst, err);
      ASSERT_LE(err, normal ? 0.56 : 1.0) << std::hexfloat << x[i] << " got " << got;
      const double lib = std::exp(x[i]);
      ASSERT_LE(std::fabs(got - lib), std::max(spacing, std::nextafter(lib, 2.0 * lib) - lib)) << std::hexfloat << x[i];
      double alone = 0.0;
      detail::exp_shapes(std::span(&x[i], 1), std::span(&alone, 1));
      ASSERT_EQ(alone, got) << std::hexfloat << x[i];
    }
    EXPECT_GT(worst, 0.3);  // the errors were measured, not all zero
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> ends = {0.0, -0.0, -inf, -1.0e300, -746.0, -745.2, inf, 1.0e300, 710.0, 709.79, 709.78, std::nan("")};
    std::vector<double> want = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0, inf, inf, inf, inf, std::exp(709.78)};
    std::vector<double> got(ends.size());
    detail::exp_shapes(ends, got);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << ends[i];
    EXPECT_TRUE(std::isnan(got.back()));
  }
}

TEST(TofExpiE1, MatchesReferenceOnEveryBranch) {
  int n = 0;
  for (auto [it, end] = reference().equal_range("expi"); it != end; ++it, ++n) {
    const auto& r = it->second;
    const std::complex<double> z(r[0], r[1]), ref(r[2], r[3]);
    const std::complex<double> got = expi_e1(z);
    EXPECT_LT(std::abs(got - ref), 1e-9 * std::abs(ref) + 1e-14) << z << " got " << got << " want " << ref;
  }
  EXPECT_GT(n, 10);
  const auto zero = expi_e1({0.0, 0.0});
  EXPECT_EQ(zero.real(), 1.0e300);
  EXPECT_EQ(zero.imag(), 0.0);
}

// Over the whole plane the shapes reach (|z| from 1e-3 to 1e4, up to and on
// both sides of the cut, the edges where the method changes, the corners of
// the lattices' cells, random points): within a few roundings of 40-digit
// values (8 eps of the value; the imaginary part, the Lorentzian tails, to
// 4 eps of itself beyond one eps of the value); against scipy's exp1 to that
// library's accuracy.
TEST(TofExpiE1, WorkingPrecisionOverTheRangeOfTheShapes) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const auto rows = test_fixture::load_keyed_rows("profile_tof/expi_e1.txt");
  int n = 0;
  for (const char* key : {"e1", "e1mp"})
    for (auto [it, end] = rows.equal_range(key); it != end; ++it, ++n) {
      const auto& r = it->second;
      const std::complex<double> z(r[0], r[1]), ref(r[2], r[3]);
      const std::complex<double> got = expi_e1(z);
      const double size = std::abs(ref);
      EXPECT_LE(std::abs(got - ref), 8.0 * eps * size) << z << " got " << got << " want " << ref;
      EXPECT_LE(std::fabs(got.imag() - ref.imag()), 4.0 * eps * std::fabs(ref.imag()) + eps * size)
          << z << " imaginary part " << got.imag() << " want " << ref.imag();
      if (r.size() == 6) {
        const std::complex<double> scipy(r[4], r[5]);
        EXPECT_LE(std::abs(got - scipy), 2e-12 * size) << z << " against scipy " << scipy;
      }
    }
  EXPECT_GT(n, 1400);
}

// The two values of e^z E1 that a shape takes at a point, p = (alfa dt,
// alfa gamma / 2) and q = (-beta dt, beta gamma / 2), are those of the point
// form to the bit: rates and distances drawn so that the two fall on the
// same lattice and on different ones (nodes with different numbers of
// terms), inside |z| = 1/4, beyond the lattices' edges, on and below the axis.
TEST(TofExpiE1, PairsAreThoseOfThePointForm) {
  std::mt19937 gen(65);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto draw = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(gen)); };
  int differ = 0, compared = 0;
  for (int k = 0; k < 200000; ++k) {
    const double alfa = draw(0.005, 3.0), beta = draw(0.005, 3.0);
    const double gamma = (k % 11 == 0 ? -1.0 : k % 13 == 0 ? 0.0 : 1.0) * draw(0.01, 150.0);
    const double dt = (k % 2 ? -1.0 : 1.0) * draw(1e-3, 2000.0);
    const std::complex<double> p(alfa * dt, 0.5 * alfa * gamma), q(-beta * dt, 0.5 * beta * gamma);
    std::complex<double> fp, fq;
    detail::expi_e1_pair(p, q, fp, fq);
    const std::complex<double> wp = expi_e1(p), wq = expi_e1(q);
    differ += std::memcmp(&fp, &wp, sizeof fp) != 0;
    differ += std::memcmp(&fq, &wq, sizeof fq) != 0;
    compared += 2;
  }
  EXPECT_EQ(differ, 0) << "of " << compared;
}

// Rows of e^z E1 are the point form's values to the bit, both parts: rows
// above, on and below the axis and above the lattices, over points in
// increasing and decreasing order and out of order from beyond the lattices'
// left edge to beyond their right one (through the series, both lattices and
// both continued fractions), the origin among them, in 256-bit vectors and in
// SSE2's; and so are the rows and the point form with the library's fused
// multiply-adds instead of the processor's (the values of the processor's
// point form, taken first).
TEST(TofExpiE1, RowsAreThoseOfThePointForm) {
  const bool avx = detail::rows_in_avx, hw = detail::sums_in_fma;
  for (const auto& [wide, fused] : {std::pair{avx, hw}, {false, hw}, {avx, false}, {false, false}}) {
    const wide_rows_switch sw(wide);
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int differ = 0, compared = 0;
    for (const double y : {0.0, -0.0, 0.03, 0.2, 0.7, 1.9, 2.3, 5.0, 39.9, 45.0, -0.7, -6.0}) {
      for (int order = 0; order < 6; ++order) {
        std::vector<double> x;
        if (order < 3) {
          for (int j = 0; j <= 900; ++j) x.push_back(-300.0 + 600.0 * j / 900.0 + 0.3 * unit(gen));
          for (int j = 0; j < 200; ++j) x.push_back(-3.0 + 6.0 * unit(gen));
        } else {
          // Dense and unevenly spaced: up to dozens of points at a node.
          for (int j = 0; j <= 3000; ++j) {
            const double u = -1.0 + 2.0 * j / 3000.0;
            x.push_back(40.0 * u * std::fabs(u) + 5.0);
          }
        }
        x.push_back(0.0);
        if (order % 3 == 0)
          std::sort(x.begin(), x.end());
        else if (order % 3 == 1)
          std::sort(x.begin(), x.end(), std::greater<>());
        else
          std::shuffle(x.begin(), x.end(), gen);
        std::vector<std::complex<double>> got(x.size()), want(x.size());
        for (std::size_t k = 0; k < x.size(); ++k) want[k] = expi_e1({x[k], y});
        const fused_sums_switch fs(fused);
        expi_e1_row(x, y, got);
        for (std::size_t k = 0; k < x.size(); ++k) {
          const std::complex<double> alone = expi_e1({x[k], y});
          differ += std::memcmp(&got[k], &want[k], sizeof want[k]) != 0;
          differ += std::memcmp(&alone, &want[k], sizeof alone) != 0;
          ++compared;
        }
      }
    }
    EXPECT_EQ(differ, 0) << "of " << compared << (wide ? " in 256-bit vectors" : " in SSE2")
                         << (fused ? "" : ", the library's multiply-adds");
  }
}

// The shape with its two values of e^z E1 given (from a row) is the point
// form to the bit, value and every derivative: peaks drawn at random, points
// from far on the rising side to far on the decay.
TEST(TofJorgensenVonDreele, GivenValuesOfE1GiveThePointForm) {
  lorentz_switch on(true);
  std::mt19937 gen(31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto draw = [&](double lo, double hi) { return static_cast<float>(lo * std::pow(hi / lo, unit(gen))); };
  int differ = 0, compared = 0;
  for (int peak = 0; peak < 60; ++peak) {
    const float alfa = draw(0.01, 2.0), beta = draw(0.005, 0.5), gamma = draw(0.2, 150.0);
    const float eta = static_cast<float>(unit(gen));
    const double reach = 60.0 / std::min(alfa, beta) + 12.0 * gamma;
    std::vector<double> xp, xq;
    std::vector<float> dt;
    for (int j = 0; j <= 300; ++j) {
      dt.push_back(static_cast<float>(-reach + 2.0 * reach * j / 300.0));
      xp.push_back(static_cast<double>(alfa) * dt.back());
      xq.push_back(-static_cast<double>(beta) * dt.back());
    }
    std::vector<std::complex<double>> fp(dt.size()), fq(dt.size());
    expi_e1_row(xp, 0.5 * alfa * static_cast<double>(gamma), fp);
    expi_e1_row(xq, 0.5 * beta * static_cast<double>(gamma), fq);
    for (std::size_t j = 0; j < dt.size(); ++j) {
      float v1 = -1.0f, v2 = -2.0f;
      deriv_tof_type d1, d2;
      tof_jorgensen_vondreele(dt[j], alfa, beta, gamma, eta, v1, &d1);
      tof_jorgensen_vondreele(dt[j], alfa, beta, gamma, eta, fp[j], fq[j], v2, &d2);
      differ += std::memcmp(&v1, &v2, sizeof v1) != 0 || std::memcmp(&d1, &d2, sizeof d1) != 0;
      ++compared;
    }
  }
  EXPECT_EQ(differ, 0) << "of " << compared;
}

// So is the shape from all the terms of its point made for a peak at once
// (the Gaussian terms with their derivatives, e^z E1 at p and q): the
// Lorentzian part on and off, in 256-bit vectors and in SSE2's, the points
// crossing the changes of form of e^u erfc(y) (both sides of y = 0, the
// asymptotic series) and a count not a multiple of four.
TEST(TofJorgensenVonDreele, TermsOfAPeakGiveThePointForm) {
  const bool avx = detail::rows_in_avx;
  for (const bool wide : {avx, false}) {
    const wide_rows_switch sw(wide);
    std::mt19937 gen(41);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto draw = [&](double lo, double hi) { return static_cast<float>(lo * std::pow(hi / lo, unit(gen))); };
    int differ = 0, compared = 0;
    for (int peak = 0; peak < 80; ++peak) {
      lorentz_switch sw(peak % 3 != 0);
      const float alfa = draw(0.01, 2.0), beta = draw(0.005, 0.5), gamma = draw(0.2, 150.0);
      const float eta = static_cast<float>(unit(gen));
      const double reach = 60.0 / std::min(alfa, beta) + 12.0 * gamma;
      std::vector<float> dt;
      for (int j = 0; j <= 402; ++j) dt.push_back(static_cast<float>(-reach + 2.0 * reach * j / 402.0));
      dt.push_back(0.0f);
      std::vector<jvd_point_terms> terms(dt.size());
      tof_jorgensen_vondreele_terms(dt, alfa, beta, gamma, terms);
      for (std::size_t j = 0; j < dt.size(); ++j) {
        float v1 = -1.0f, v2 = -2.0f, v3 = -3.0f;
        deriv_tof_type d1, d2;
        tof_jorgensen_vondreele(dt[j], alfa, beta, gamma, eta, v1, &d1);
        tof_jorgensen_vondreele(dt[j], alfa, beta, gamma, eta, terms[j], v2, &d2);
        tof_jorgensen_vondreele(dt[j], alfa, beta, gamma, eta, terms[j], v3);
        differ += std::memcmp(&v1, &v2, sizeof v1) != 0 || std::memcmp(&d1, &d2, sizeof d1) != 0 ||
                  std::memcmp(&v1, &v3, sizeof v1) != 0;
        ++compared;
      }
    }
    EXPECT_EQ(differ, 0) << "of " << compared << (wide ? " in 256-bit vectors" : " in SSE2");
  }
}

// The values of a peak leave out a Gaussian term that cannot change the sum
// of the two: the sums are still those of the point form's terms to the bit,
// over peaks drawn at random with points far into both tails (where one term
// is many orders below the other, and across the change), in both widths.
TEST(TofJorgensenVonDreele, GaussianSumsOfAPeakAreThoseOfThePointForm) {
  lorentz_switch off(false);
  const bool avx = detail::rows_in_avx;
  for (const bool wide : {avx, false}) {
    const wide_rows_switch sw(wide);
    std::mt19937 gen(53);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto draw = [&](double lo, double hi) { return static_cast<float>(lo * std::pow(hi / lo, unit(gen))); };
    int differ = 0, compared = 0, far_apart = 0;
    for (int peak = 0; peak < 120; ++peak) {
      const float alfa = draw(0.01, 2.0), beta = draw(0.005, 0.5), gamma = draw(0.2, 150.0);
      const double reach = 200.0 / std::min(alfa, beta) + 30.0 * gamma;
      std::vector<float> dt;
      for (int j = 0; j <= 2001; ++j) dt.push_back(static_cast<float>(-reach + 2.0 * reach * j / 2001.0));
      std::vector<jvd_point_terms> terms(dt.size());
      tof_jorgensen_vondreele_terms(dt, alfa, beta, gamma, terms);
      std::vector<double> sums(dt.size(), -1.0);
      detail::jorgensen_gauss_sums(dt, alfa, beta, gamma, sums);
      for (std::size_t j = 0; j < dt.size(); ++j) {
        const double want = terms[j].tu + terms[j].tv;
        differ += std::memcmp(&sums[j], &want, sizeof want) != 0;
        far_apart += std::min(terms[j].tu, terms[j].tv) < 0x1p-60 * std::max(terms[j].tu, terms[j].tv);
        ++compared;
      }
    }
    EXPECT_EQ(differ, 0) << "of " << compared << (wide ? " in 256-bit vectors" : " in SSE2");
    EXPECT_GT(far_apart, compared / 4);  // the tails were reached
  }
}

TEST(TofJorgensen, MatchesConvolution) {
  int n = 0;
  for (auto [it, end] = reference().equal_range("jorgensen"); it != end; ++it, ++n) {
    const auto& r = it->second;
    float v = -1.0f;
    tof_jorgensen(r[0], r[1], r[2], r[3], v);
    EXPECT_NEAR(v, r[4], 2e-6 * r[4] + 1e-12) << "dt " << r[0];
  }
  EXPECT_GT(n, 5);
}

TEST(TofJorgensenVonDreele, MatchesConvolution) {
  int n = 0;
  for (auto [it, end] = reference().equal_range("jvd"); it != end; ++it, ++n) {
    const auto& r = it->second;
    lorentz_switch on(r[5] != 0.0);
    float v = -1.0f;
    tof_jorgensen_vondreele(r[0], r[1], r[2], r[3], r[4], v);
    EXPECT_NEAR(v, r[6], 3e-6 * r[6]) << "dt " << r[0] << " lorentz " << r[5];
  }
  EXPECT_GT(n, 8);
}

TEST(TofCarpenter, MatchesConvolution) {
  // The t^2 term of the moderator pulse is a 5 % second difference in the
  // decay rate, so the shape departs from the exact convolution by about two
  // parts in a thousand.
  int n = 0;
  for (auto [it, end] = reference().equal_range("carpenter"); it != end; ++it, ++n) {
    const auto& r = it->second;
    lorentz_switch on(r[8] != 0.0);
    float v = -1.0f;
    tof_carpenter(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], v);
    EXPECT_NEAR(v, r[9], 3e-3 * r[9] + 1e-9) << "dt " << r[0] << " lorentz " << r[8];
  }
  EXPECT_GT(n, 8);
}

TEST(TofJorgensen, DerivativesMatchCentralDifferences) {
  struct cs {
    float dt, a, b, s2;
  };
  for (const cs c : {cs{0.0f, 0.5f, 0.05f, 4.0f}, cs{-3.0f, 0.5f, 0.05f, 4.0f},
                     cs{12.0f, 0.3f, 0.04f, 9.0f}, cs{1.0f, 1.5f, 0.4f, 0.3f}}) {
    deriv_tof_type d;
    float v;
    tof_jorgensen(c.dt, c.a, c.b, c.s2, v, &d);
    auto val = [&](double dt, double a, double b, double s2) {
      float w;
      tof_jorgensen(static_cast<float>(dt), static_cast<float>(a), static_cast<float>(b),
                    static_cast<float>(s2), w);
      return static_cast<double>(w);
    };
    const double scale = v / std::min({c.a * 1.0, c.b * 1.0, 1.0});
    expect_derivative(d.alfa, central([&](double x) { return val(c.dt, x, c.b, c.s2); }, c.a), scale / c.a, "alfa");
    expect_derivative(d.beta, central([&](double x) { return val(c.dt, c.a, x, c.s2); }, c.b, 1e-2, 1e-5), scale / c.b, "beta");
    expect_derivative(d.dt, central([&](double x) { return val(x, c.a, c.b, c.s2); }, c.dt, 1e-3, 5e-3), scale, "dt");
    expect_derivative(d.sigma, central([&](double x) { return val(c.dt, c.a, c.b, x); }, c.s2), scale / c.s2, "sigma2");
    // FWHM derivative from sigma^2 = 0.18033688 H^2
    const double h = std::sqrt(c.s2 / 0.18033688011112042);
    const double dh = central([&](double x) { return val(c.dt, c.a, c.b, 0.18033688011112042 * x * x); }, h);
    expect_derivative(d.gamma, dh, scale / h, "gamma");
  }
}

TEST(TofJorgensen, NegligibleValueZeroesDerivatives) {
  deriv_tof_type d;
  d.eta = 7.0f;
  d.kappa = 8.0f;
  float v = -1.0f;
  tof_jorgensen(-400.0f, 0.5f, 0.05f, 4.0f, v, &d);
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(d.alfa, 0.0f);
  EXPECT_EQ(d.beta, 0.0f);
  EXPECT_EQ(d.dt, 0.0f);
  EXPECT_EQ(d.sigma, 0.0f);
  EXPECT_EQ(d.gamma, 0.0f);
  // fields the shape does not have stay as they were
  EXPECT_EQ(d.eta, 7.0f);
  EXPECT_EQ(d.kappa, 8.0f);
}

TEST(TofJorgensenVonDreele, DerivativesMatchCentralDifferences) {
  struct cs {
    float dt, a, b, h, eta;
  };
  for (bool lor : {false, true}) {
    lorentz_switch on(lor);
    for (const cs c : {cs{0.0f, 0.5f, 0.05f, 5.0f, 0.3f}, cs{-4.0f, 0.5f, 0.05f, 5.0f, 0.6f},
                       cs{15.0f, 0.4f, 0.06f, 3.0f, 0.2f}, cs{2.0f, 0.9f, 0.08f, 2.0f, 0.9f}}) {
      deriv_tof_type d;
      d.kappa = 5.0f;
      float v;
      tof_jorgensen_vondreele(c.dt, c.a, c.b, c.h, c.eta, v, &d);
      auto val = [&](double dt, double a, double b, double h, double eta) {
        float w;
        tof_jorgensen_vondreele(static_cast<float>(dt), static_cast<float>(a), static_cast<float>(b),
                                static_cast<float>(h), static_cast<float>(eta), w);
        return static_cast<double>(w);
      };
      const double scale = v;
      expect_derivative(d.alfa, central([&](double x) { return val(c.dt, x, c.b, c.h, c.eta); }, c.a), scale / c.a, "alfa");
      expect_derivative(d.beta, central([&](double x) { return val(c.dt, c.a, x, c.h, c.eta); }, c.b, 1e-2, 1e-5), scale / c.b, "beta");
      expect_derivative(d.dt, central([&](double x) { return val(x, c.a, c.b, c.h, c.eta); }, c.dt, 1e-3, 5e-3), scale, "dt");
      const double dh = central([&](double x) { return val(c.dt, c.a, c.b, x, c.eta); }, c.h);
      expect_derivative(d.gamma, dh, scale / c.h, "gamma");
      EXPECT_NEAR(d.sigma, d.gamma / (0.36067376022224085 * c.h), 1e-6 * std::fabs(d.sigma));
      const double deta = central([&](double x) { return val(c.dt, c.a, c.b, c.h, x); }, c.eta, 1e-2, 1e-2);
      expect_derivative(d.eta, deta, scale, "eta");
      EXPECT_EQ(d.kappa, 5.0f);
      if (!lor) {
        EXPECT_EQ(d.eta, 0.0f);
        float w1, w2;
        tof_jorgensen_vondreele(c.dt, c.a, c.b, c.h, 0.0f, w1);
        tof_jorgensen_vondreele(c.dt, c.a, c.b, c.h, 1.0f, w2);
        EXPECT_EQ(w1, w2);
      }
    }
  }
}

TEST(TofCarpenter, DerivativesMatchCentralDifferences) {
  struct cs {
    float dt, d, a, b, h, eta, kap, f;
  };
  for (bool lor : {false, true}) {
    lorentz_switch on(lor);
    for (const cs c : {cs{5.0f, 1.5f, 0.3f, 0.03f, 4.0f, 0.3f, 100.0f, 2.0f},
                       cs{-2.0f, 1.5f, 0.3f, 0.03f, 4.0f, 0.5f, 100.0f, 2.0f},
                       cs{25.0f, 2.2f, 0.6f, 0.05f, 2.5f, 0.6f, 40.0f, 1.2f}}) {
      deriv_tof_type d;
      float v;
      tof_carpenter(c.dt, c.d, c.a, c.b, c.h, c.eta, c.kap, c.f, v, &d);
      auto val = [&](double dt, double a, double b, double h, double eta, double kap) {
        float w;
        tof_carpenter(static_cast<float>(dt), c.d, static_cast<float>(a), static_cast<float>(b),
                      static_cast<float>(h), static_cast<float>(eta), static_cast<float>(kap), c.f, w);
        return static_cast<double>(w);
      };
      const double scale = v;
      expect_derivative(d.alfa, central([&](double x) { return val(c.dt, x, c.b, c.h, c.eta, c.kap); }, c.a), scale / c.a, "alfa");
      expect_derivative(d.beta, central([&](double x) { return val(c.dt, c.a, x, c.h, c.eta, c.kap); }, c.b, 1e-2, 1e-5), scale / c.b, "beta");
      expect_derivative(d.dt, central([&](double x) { return val(x, c.a, c.b, c.h, c.eta, c.kap); }, c.dt, 1e-3, 5e-3), scale, "dt");
      expect_derivative(d.gamma, central([&](double x) { return val(c.dt, c.a, c.b, x, c.eta, c.kap); }, c.h), scale / c.h, "gamma");
      expect_derivative(d.kappa, central([&](double x) { return val(c.dt, c.a, c.b, c.h, c.eta, x); }, c.kap, 1e-2), scale / c.kap, "kappa");
      expect_derivative(d.eta, central([&](double x) { return val(c.dt, c.a, c.b, c.h, x, c.kap); }, c.eta, 1e-2, 1e-2), scale, "eta");
      EXPECT_NEAR(d.sigma, d.gamma / (0.36067376022224085 * c.h), 1e-6 * std::fabs(d.sigma) + 1e-12);
    }
  }
}

TEST(TofCarpenter, AsymptoticBranchStaysFinite) {
  // A wide Gaussian makes y = (a sigma^2 - dt)/s pass 27 for the fast decay
  // constants, where erfc(y) itself underflows.
  deriv_tof_type d;
  float v = -1.0f;
  tof_carpenter(10.0f, 1.5f, 0.6f, 0.03f, 150.0f, 0.0f, 100.0f, 2.0f, v, &d);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_GT(v, 0.0f);
  EXPECT_TRUE(std::isfinite(d.alfa) && std::isfinite(d.beta) && std::isfinite(d.gamma));
}

TEST(TofShapes, NoRecordWritesOnlyTheValue) {
  float v1 = -1.0f, v2 = -1.0f;
  deriv_tof_type d;
  tof_jorgensen(1.0f, 0.5f, 0.05f, 4.0f, v1);
  tof_jorgensen(1.0f, 0.5f, 0.05f, 4.0f, v2, &d);
  EXPECT_EQ(v1, v2);
}

TEST(TofShapes, AreasStayOneForWidePeaks) {
  // At alfa*sigma above about 38 the rising side's erfc underflows; its term
  // must come from the asymptotic form, or the peak loses a fifth of its area.
  struct cs {
    float a, b, s2;
  };
  for (const cs c : {cs{0.5f, 0.05f, 4.0f}, cs{2.0f, 0.5f, 400.0f}, cs{3.0f, 0.5f, 900.0f}, cs{0.5f, 2.0f, 400.0f}}) {
    const double sig = std::sqrt(static_cast<double>(c.s2));
    const double lo = -12.0 * sig - 40.0 / c.a, hi = 12.0 * sig + 40.0 / c.b, step = sig / 40.0;
    const int n = static_cast<int>((hi - lo) / step);
    double area_j = 0.0, area_jvd = 0.0;
    const float h = static_cast<float>(sig / std::sqrt(0.18033688011112042));
    lorentz_switch off(false);
    for (int i = 0; i <= n; ++i) {
      const float dt = static_cast<float>(lo + i * step);
      const double wt = (i == 0 || i == n) ? 0.5 : 1.0;
      float v, w;
      tof_jorgensen(dt, c.a, c.b, c.s2, v);
      tof_jorgensen_vondreele(dt, c.a, c.b, h, 0.5f, w);
      area_j += wt * v * step;
      area_jvd += wt * w * step;
    }
    EXPECT_NEAR(area_j, 1.0, 2e-5) << "alfa " << c.a << " sigma2 " << c.s2;
    EXPECT_NEAR(area_jvd, 1.0, 2e-5) << "alfa " << c.a << " sigma2 " << c.s2;
  }
  // the rising term alone, where erfc(y) underflows: derivatives stay those of the value
  deriv_tof_type d;
  float v;
  tof_jorgensen(0.0f, 2.0f, 0.5f, 400.0f, v, &d);
  EXPECT_NEAR(v, 0.0197896f, 2e-7f);
  auto val = [](double s2) {
    float w;
    tof_jorgensen(0.0f, 2.0f, 0.5f, static_cast<float>(s2), w);
    return static_cast<double>(w);
  };
  expect_derivative(d.sigma, central(val, 400.0), v / 400.0, "sigma2");
}

// The values of one peak over many points are those of the point forms, to
// the bit: peaks drawn at random (the Lorentzian part on and off, a negative
// width whose rows lie below the axis), each over points from far on the
// rising side to far on the decay, so that the rows of e^z E1 cross the
// series, the lattice and both continued fractions, with a point at the peak
// (and the Gaussian terms' groups of points straddle each change of form).
TEST(TofShapes, ValuesOfAPeakAreThoseOfThePointForm) {
  // With the processor's vectors and with SSE2's.
  const bool avx = detail::rows_in_avx;
  for (const bool wide : {avx, false}) {
    const wide_rows_switch sw(wide);
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto draw = [&](double lo, double hi) { return static_cast<float>(lo * std::pow(hi / lo, unit(gen))); };
    std::vector<float> dt, got, want;
    int differ = 0, compared = 0;
    for (int peak = 0; peak < 240; ++peak) {
      const bool lorentz = peak % 3 != 0, carpenter = peak % 2 != 0;
      lorentz_switch sw(lorentz);
      const float alfa = draw(0.01, 2.0), beta = carpenter ? alfa * draw(0.05, 0.5) : draw(0.005, 0.5);
      const float gamma = (peak % 17 == 5 ? -1.0f : 1.0f) * draw(0.2, 150.0), eta = static_cast<float>(unit(gen));
      const float d = draw(0.3, 4.0), kappa = draw(0.01, 0.5), f = draw(0.5, 2.0);
      const double reach = 60.0 / std::min(alfa, beta) + 12.0 * std::abs(gamma);
      dt.clear();
      for (int j = 0; j <= 700; ++j) dt.push_back(static_cast<float>(-reach + 2.0 * reach * j / 700.0));
      dt.push_back(0.0f);
      if (peak % 4 < 2) dt.push_back(static_cast<float>(0.5 * reach));  // a count not a multiple of 2 or 4
      got.assign(dt.size(), -1.0f);
      want.assign(dt.size(), -1.0f);
      if (carpenter) {
        tof_carpenter_values(dt, d, alfa, beta, gamma, eta, kappa, f, got);
        for (std::size_t j = 0; j < dt.size(); ++j) tof_carpenter(dt[j], d, alfa, beta, gamma, eta, kappa, f, want[j]);
      } else {
        tof_jorgensen_vondreele_values(dt, alfa, beta, gamma, eta, got);
        for (std::size_t j = 0; j < dt.size(); ++j) tof_jorgensen_vondreele(dt[j], alfa, beta, gamma, eta, want[j]);
      }
      for (std::size_t j = 0; j < dt.size(); ++j) {
        differ += std::memcmp(&got[j], &want[j], sizeof(float)) != 0;
        ++compared;
      }
    }
    EXPECT_EQ(differ, 0) << "of " << compared << (wide ? " in 256-bit vectors" : " in SSE2");
  }
}
