// fft_harm: hfft and sfft against FFTW (single precision, run side by side)
// and against numpy fixtures, their refused sizes, and the convolutions
// against closed forms and scipy's Voigt profile.
#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "test_fixture.h"
#include "TSLB_fft.h"

namespace {

using fft_harm::complex_sp;
using cvec = std::vector<complex_sp>;

// The test signal of tools/make_fft_reference.py.
cvec signal(std::size_t n) {
  cvec v(n);
  for (std::size_t p = 0; p < n; ++p) {
    const double x = static_cast<double>(p);
    v[p] = complex_sp(static_cast<float>(std::cos(0.7 * x + 0.1) * (1.0 + static_cast<double>(p % 5) / 7.0)),
                      static_cast<float>(std::sin(1.3 * x) - 0.25));
  }
  return v;
}

double abs_sum(const cvec& v) {
  double s = 0.0;
  for (const auto& c : v) s += std::abs(c);
  return s;
}

// FFTW in single precision on the same data: dims are (Nx, Ny, Nz) with x
// fastest, so FFTW (last index fastest) gets them reversed.
cvec fftw3d(const cvec& in, const std::array<int, 3>& d, int sign) {
  cvec out(in);
  fftwf_plan p = fftwf_plan_dft_3d(d[2], d[1], d[0], reinterpret_cast<fftwf_complex*>(out.data()),
                                   reinterpret_cast<fftwf_complex*>(out.data()), sign, FFTW_ESTIMATE);
  fftwf_execute(p);
  fftwf_destroy_plan(p);
  return out;
}

cvec fftw1d(const cvec& in, int sign) {
  cvec out(in);
  fftwf_plan p = fftwf_plan_dft_1d(static_cast<int>(in.size()), reinterpret_cast<fftwf_complex*>(out.data()),
                                   reinterpret_cast<fftwf_complex*>(out.data()), sign, FFTW_ESTIMATE);
  fftwf_execute(p);
  fftwf_destroy_plan(p);
  return out;
}

void expect_close(const cvec& a, const cvec& b, double tol, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[i])));
  EXPECT_LE(worst, tol) << what;
}

const int sizes[] = {8, 16, 32, 64, 128};

// Uniform noise in [-0.5, 0.5) for both parts: a flat spectrum.
cvec noise(std::size_t n) {
  cvec v(n);
  std::uint32_t s = 12345;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
  };
  for (auto& c : v) c = complex_sp(next(), next());
  return v;
}

// hfft against FFTW on x: forward, inverse, and the inverse undoing the
// forward transform.
void compare_with_fftw(const std::array<int, 3>& d, const cvec& x) {
  const std::size_t n = x.size();
  const double tol = 2.0e-6 * abs_sum(x) / std::sqrt(static_cast<double>(n)) * std::log2(static_cast<double>(n));
  const std::string what = std::to_string(d[0]) + "x" + std::to_string(d[1]) + "x" + std::to_string(d[2]);
  cvec a = x;
  int err = -1;
  fft_harm::hfft(a, d, +1, err);
  EXPECT_EQ(err, 0);
  expect_close(a, fftw3d(x, d, FFTW_BACKWARD), tol, what + " forward");
  cvec b = x;
  fft_harm::hfft(b, d, -2, err);
  cvec ref = fftw3d(x, d, FFTW_FORWARD);
  for (auto& c : ref) c /= static_cast<float>(n);
  expect_close(b, ref, tol / static_cast<double>(n), what + " inverse");
  // The inverse undoes the forward transform.
  fft_harm::hfft(a, d, -1, err);
  expect_close(a, x, 1.0e-5, what + " round trip");
}

TEST(Hfft, MatchesFftwInBothDirectionsForEveryAllowedSizeUpTo128) {
  // Each size on each axis, with the other two axes small, and the cubes.
  std::vector<std::array<int, 3>> shapes;
  for (int n : sizes) {
    shapes.push_back({n, 8, 16});
    shapes.push_back({16, n, 8});
    shapes.push_back({8, 16, n});
    if (n <= 64) shapes.push_back({n, n, n});
  }
  for (const auto& d : shapes)
    compare_with_fftw(d, signal(static_cast<std::size_t>(d[0]) * d[1] * d[2]));
}

TEST(Hfft, MatchesFftwOnLongLines) {
  // Lines too long to be taken many at a time, on each axis, with an odd and
  // an even log2 of the length.
  const std::array<int, 3> shapes[] = {{32768, 8, 8}, {8, 16384, 8}, {8, 8, 32768}};
  for (const auto& d : shapes) compare_with_fftw(d, noise(static_cast<std::size_t>(d[0]) * d[1] * d[2]));
}

TEST(Hfft, MatchesNumpyFixture) {
  const auto rows = test_fixture::load_keyed_rows("fft/numpy_fft.txt");
  const std::array<int, 3> d{8, 16, 32};
  const cvec x = signal(8 * 16 * 32);
  cvec fwd = x, inv = x;
  int err = 0;
  fft_harm::hfft(fwd, d, +1, err);
  fft_harm::hfft(inv, d, -1, err);
  int checked = 0;
  for (const auto& [kind, v] : rows) {
    const cvec* got = kind == "hfft_fwd_8_16_32" ? &fwd : kind == "hfft_inv_8_16_32" ? &inv : nullptr;
    if (!got) continue;
    const complex_sp c = (*got)[static_cast<std::size_t>(v[0])];
    const double scale = kind == "hfft_fwd_8_16_32" ? 1.0 : 1.0 / 4096.0;
    EXPECT_NEAR(c.real(), v[1], 2.0e-3 * scale) << kind << " " << v[0];
    EXPECT_NEAR(c.imag(), v[2], 2.0e-3 * scale) << kind << " " << v[0];
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

TEST(Hfft, SingleDeltaGivesThePlaneWave) {
  const std::array<int, 3> d{8, 8, 8};
  cvec a(512), b(512);
  a[1] = b[1] = complex_sp(1.0f, 0.0f);  // (1, 0, 0)
  int err = 0;
  fft_harm::hfft(a, d, 1, err);
  fft_harm::hfft(b, d, -1, err);
  for (int k3 = 0; k3 < 8; ++k3)
    for (int k2 = 0; k2 < 8; ++k2)
      for (int k1 = 0; k1 < 8; ++k1) {
        const std::size_t p = static_cast<std::size_t>(k1 + 8 * (k2 + 8 * k3));
        const double a1 = 2.0 * M_PI * k1 / 8.0;
        EXPECT_NEAR(a[p].real(), std::cos(a1), 1e-6);
        EXPECT_NEAR(a[p].imag(), std::sin(a1), 1e-6);
        EXPECT_NEAR(b[p].real(), std::cos(a1) / 512.0, 1e-8);
        EXPECT_NEAR(b[p].imag(), -std::sin(a1) / 512.0, 1e-8);
      }
}

TEST(Hfft, RefusesSizesThatAreNoPowerOfTwoFrom8AndLeavesTheDataAlone) {
  struct shape_case {
    std::array<int, 3> d;
    int direction;
    int err;
  };
  const shape_case cases[] = {
      {{4, 8, 8}, 1, 1},  {{8, 12, 8}, -1, 1}, {{8, 8, 0}, 1, 1}, {{8, 8, 6}, 0, 1},
      {{8, 8, 8}, 0, 0},  {{2097152, 8, 8}, 1, 1},
  };
  for (const auto& c : cases) {
    const std::size_t n = static_cast<std::size_t>(std::max(0, c.d[0] <= 128 ? c.d[0] : 1)) * c.d[1] *
                          static_cast<std::size_t>(std::max(0, c.d[2]));
    const cvec x = signal(n);
    cvec a = x;
    int err = -1;
    fft_harm::hfft(a, c.d, c.direction, err);
    EXPECT_EQ(err, c.err) << c.d[0] << " " << c.d[1] << " " << c.d[2];
    EXPECT_EQ(a, x);
  }
  // A span that does not hold Nx*Ny*Nz values is refused too.
  cvec short_array(100);
  int err = 0;
  fft_harm::hfft(short_array, {8, 8, 8}, 1, err);
  EXPECT_EQ(err, 1);
}

// A spectrum filled only near the origin with l >= 0, as a map synthesis
// fills it: the inverse transform skips its empty planes and lines (the
// filled planes named by the caller or found) and still agrees with FFTW,
// and the real parts alone (hfft_real) are bit for bit those of hfft.
TEST(Hfft, SparseSpectraAndTheirRealParts) {
  struct case_t {
    std::array<int, 3> d;
    int reach;  // |h|, |k| <= reach, 0 <= l <= reach
  };
  for (const case_t c : {case_t{{16, 8, 32}, 2}, case_t{{32, 32, 16}, 5}, case_t{{8, 8, 8}, 3}}) {
    const auto [nx, ny, nz] = c.d;
    const std::size_t n = static_cast<std::size_t>(nx) * ny * nz;
    const std::string what = std::to_string(nx) + "x" + std::to_string(ny) + "x" + std::to_string(nz);
    const cvec values = noise(n);
    cvec x(n);
    std::vector<char> filled(static_cast<std::size_t>(nz), 0);
    for (int l = 0; l <= c.reach; ++l)
      for (int k = -c.reach; k <= c.reach; ++k)
        for (int h = -c.reach; h <= c.reach; ++h) {
          const std::size_t p = static_cast<std::size_t>((h + nx) % nx + nx * ((k + ny) % ny + ny * l));
          x[p] = values[p];
          filled[static_cast<std::size_t>(l)] = 1;
        }
    cvec whole = x;
    int err = -1;
    fft_harm::hfft(whole, c.d, -1, err);
    ASSERT_EQ(err, 0) << what;
    cvec ref = fftw3d(x, c.d, FFTW_FORWARD);
    for (auto& v : ref) v /= static_cast<float>(n);
    const double tol = 2.0e-6 * abs_sum(x) / std::sqrt(static_cast<double>(n)) * std::log2(static_cast<double>(n));
    expect_close(whole, ref, tol / static_cast<double>(n), what);
    for (const bool name_them : {true, false}) {
      cvec work = x;
      std::vector<float> re(n, 7.0f);
      fft_harm::hfft_real(work, c.d, re, err, name_them ? std::span<const char>(filled) : std::span<const char>());
      ASSERT_EQ(err, 0) << what;
      for (std::size_t p = 0; p < n; ++p) ASSERT_EQ(re[p], whole[p].real()) << what << " at " << p;
    }
  }
  // Real parts of another size, or flags for other than the Nz planes, are refused.
  cvec a(512);
  std::vector<float> re(511);
  int err = 0;
  fft_harm::hfft_real(a, {8, 8, 8}, re, err);
  EXPECT_EQ(err, 1);
  std::vector<float> re_ok(512);
  const std::vector<char> flags(7, 1);
  fft_harm::hfft_real(a, {8, 8, 8}, re_ok, err, flags);
  EXPECT_EQ(err, 1);
}

TEST(Sfft, MatchesFftwForEveryPowerOfTwoUpTo128) {
  for (int n = 2; n <= 128; n *= 2) {
    const cvec x = signal(static_cast<std::size_t>(n));
    const double tol = 1.0e-6 * abs_sum(x) * std::log2(static_cast<double>(n) + 1.0);
    cvec a = x;
    int err = -1;
    fft_harm::sfft(a, std::nullopt, &err);
    EXPECT_EQ(err, 0);
    expect_close(a, fftw1d(x, FFTW_FORWARD), tol, "sfft " + std::to_string(n));
    cvec b = x;
    fft_harm::sfft(b, "INV", &err);
    cvec ref = fftw1d(x, FFTW_BACKWARD);
    for (auto& c : ref) c /= static_cast<float>(n);
    expect_close(b, ref, tol / n, "sfft INV " + std::to_string(n));
    expect_close(fft_harm::f_fft(x), fftw1d(x, FFTW_FORWARD), tol, "f_fft " + std::to_string(n));
  }
}

TEST(Sfft, MatchesNumpyFixture) {
  const auto rows = test_fixture::load_keyed_rows("fft/numpy_fft.txt");
  const cvec x = signal(64);
  const cvec fwd = fft_harm::f_fft(x), inv = fft_harm::f_fft(x, "INV   ");
  int checked = 0;
  for (const auto& [kind, v] : rows) {
    const cvec* got = kind == "sfft_fwd_64" ? &fwd : kind == "sfft_inv_64" ? &inv : nullptr;
    if (!got) continue;
    const complex_sp c = (*got)[static_cast<std::size_t>(v[0])];
    EXPECT_NEAR(c.real(), v[1], 2e-5) << kind << " " << v[0];
    EXPECT_NEAR(c.imag(), v[2], 2e-5) << kind << " " << v[0];
    ++checked;
  }
  EXPECT_EQ(checked, 20);
}

TEST(Sfft, ModeAndLengthRules) {
  cvec delta(8);
  delta[1] = complex_sp(1.0f, 0.0f);
  cvec a = delta;
  fft_harm::sfft(a);
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(a[static_cast<std::size_t>(k)].real(), std::cos(2 * M_PI * k / 8), 1e-6);
    EXPECT_NEAR(a[static_cast<std::size_t>(k)].imag(), -std::sin(2 * M_PI * k / 8), 1e-6);
  }
  fft_harm::sfft(a, "INV");
  expect_close(a, delta, 1e-6, "INV gives the delta back");
  // Lower-case "inv" is no inverse: the forward transform again.
  cvec b = delta;
  fft_harm::sfft(b, "inv");
  expect_close(b, fft_harm::f_fft(delta), 0.0, "lower-case inv");
  for (std::size_t n : {std::size_t{1}, std::size_t{6}, std::size_t{12}}) {
    const cvec x = signal(n);
    cvec c = x;
    int err = 0;
    fft_harm::sfft(c, std::nullopt, &err);
    EXPECT_EQ(err, 1) << n;
    EXPECT_EQ(c, x);
    fft_harm::sfft(c);  // no error argument: still unchanged
    EXPECT_EQ(c, x);
    EXPECT_EQ(fft_harm::f_fft(x), x);
  }
}

float gaussian(float x, std::span<const float> p) {
  const double s = p[0];
  return static_cast<float>(std::exp(-0.5 * x * x / (s * s)) / (s * std::sqrt(2.0 * M_PI)));
}
float lorentzian(float x, std::span<const float> p) {
  const double g = p[0];
  return static_cast<float>(g / (M_PI * (static_cast<double>(x) * x + g * g)));
}

TEST(Convol, TwoGaussiansGiveTheGaussianOfTheSummedVariances) {
  const std::vector<float> p1{0.1f}, p2{0.15f};
  const fft_harm::sampling_interval iv{1024, -2.0f, 2.0f};
  const std::vector<float> c = fft_harm::convol(gaussian, p1, gaussian, p2, iv);
  ASSERT_EQ(c.size(), 1024u);
  const float step = 4.0f / 1023.0f;
  double area = 0.0;
  for (float v : c) area += v * step;
  EXPECT_NEAR(area, 1.0, 1e-5);
  const std::vector<float> ps{static_cast<float>(std::sqrt(0.1 * 0.1 + 0.15 * 0.15))};
  for (int i = 0; i < 1024; i += 8) {
    const float x = -2.0f + step * static_cast<float>(i);
    EXPECT_NEAR(c[static_cast<std::size_t>(i)], gaussian(x, ps), 2e-3 * gaussian(0.0f, ps)) << x;
  }
  // Any np that is not a power of two gives nothing.
  EXPECT_TRUE(fft_harm::convol(gaussian, p1, gaussian, p2, {1000, -2.0f, 2.0f}).empty());
}

TEST(Convol, GaussianAndLorentzianGiveScipysVoigtProfile) {
  const std::vector<float> pg{0.1f}, pl{0.05f};
  const std::vector<float> c = fft_harm::convol(gaussian, pg, lorentzian, pl, {1024, -5.0f, 5.0f});
  ASSERT_EQ(c.size(), 1024u);
  const auto rows = test_fixture::load_keyed_rows("fft/voigt.txt");
  ASSERT_GT(rows.size(), 40u);
  // convol normalises to unit area on the window, where the profile holds
  // the Lorentzian's share (2/pi) atan(5/gamma) of its area.
  const double window_area = 2.0 / M_PI * std::atan(5.0 / 0.05);
  const double peak = 2.7;  // about the Voigt maximum
  for (const auto& [kind, v] : rows)
    EXPECT_NEAR(c[static_cast<std::size_t>(v[0]) - 1], v[2] / window_area, 2e-3 * peak) << v[1];
}

TEST(ConvolPeaks, PowerOfTwoDirectlyOtherCountsResampled) {
  const std::vector<float> p1{0.1f}, p2{0.2f};
  const std::vector<float> direct = fft_harm::convol_peaks(gaussian, p1, gaussian, p2, 20.0f, 128);
  ASSERT_EQ(direct.size(), 128u);
  const std::vector<float> resampled = fft_harm::convol_peaks(gaussian, p1, gaussian, p2, 20.0f, 100);
  ASSERT_EQ(resampled.size(), 100u);
  EXPECT_EQ(resampled.back(), direct.back());
  EXPECT_EQ(resampled.front(), direct.front());
  // Both sample the same normalised profile of sigma sqrt(0.05) on [-2, 2].
  const std::vector<float> ps{static_cast<float>(std::sqrt(0.05))};
  for (int i = 0; i < 100; ++i) {
    const float x = -2.0f + 4.0f * static_cast<float>(i) / 99.0f;
    EXPECT_NEAR(resampled[static_cast<std::size_t>(i)], gaussian(x, ps), 0.02 * gaussian(0.0f, ps)) << x;
  }
  EXPECT_TRUE(fft_harm::convol_peaks(gaussian, p1, gaussian, p2, 20.0f, 0).empty());
}

}  // namespace
