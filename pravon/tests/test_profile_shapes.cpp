// The peak shapes of the pattern calculation: unit area and FWHM, the
// log-slope P, the Pearson VII constants against scipy's Gamma and digamma
// functions, the asymmetry functions, the numerical profile and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "profile_test_support.h"

namespace {

using namespace profile_test;

class Shapes : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    start(1);
    ASSERT_TRUE(fortio::open(7, "job.out", fortio::file_status::replace).ok());
    prfx = profile_record{};
    prfx.phase = 1;
  }
  // Omega of the shape at delta from a peak of FWHM H (right FWHM hr).
  float omega(int code, float delta, float H, float hr = 0.0f) {
    prfx.delta = delta;
    prfx.fwhm = H;
    prfx.fwhm_right = hr;
    const float side = code == 11 && delta > 0.0f ? hr : H;
    return profil(1, code, (delta / side) * (delta / side), 0.0f);
  }
  void shape(int code, float s, float s_right = 0.0f) {
    shape_value[1][1] = s;
    shape_right[1][1] = s_right;
    if (code == 6) prsvii(1);
  }
};

struct shape_case {
  int code;
  float s, s_right, H, hr;
  const char* name;
};
std::ostream& operator<<(std::ostream& o, const shape_case& c) { return o << c.name; }

class ShapeCases : public Shapes, public ::testing::WithParamInterface<shape_case> {};

// The area by quadrature over the whole line (delta = H/2 tan u) is 1 and the
// profile is half its peak value H/2 from the peak on either side (the split
// pseudo-Voigt: H/2 to the left, hr/2 to the right).
TEST_P(ShapeCases, UnitAreaAndHalfWidth) {
  const shape_case& c = GetParam();
  shape(c.code, c.s, c.s_right);
  if (c.code == 4) {
    prfx.pv3_w1 = 0.2f;
    prfx.pv3_w2 = 0.3f;
    prfx.pv3_sep = 0.4f;
  }
  const int n = 40000;
  const double pi = 3.14159265358979;
  double area = 0.0;
  for (int k = 1; k < n; ++k) {
    const double u = -pi / 2 + pi * k / n, w = (k % 2 == 0 ? 2.0 : 4.0) / 3.0;
    const double delta = 0.5 * c.H * std::tan(u);
    area += w * omega(c.code, static_cast<float>(delta), c.H, c.hr) * 0.5 * c.H / (std::cos(u) * std::cos(u));
  }
  area *= pi / n;
  EXPECT_NEAR(area, 1.0, 2e-4);
  if (c.code == 4) return;  // three peaks: no single half width
  const float peak = omega(c.code, 0.0f, c.H, c.hr);
  EXPECT_NEAR(omega(c.code, -0.5f * c.H, c.H, c.hr), 0.5f * peak, 2e-5 * peak);
  EXPECT_NEAR(omega(c.code, 0.5f * (c.code == 11 ? c.hr : c.H), c.H, c.hr), 0.5f * peak, 2e-5 * peak);
}

// P is -d ln(Omega)/dt, the factor every width and position derivative
// uses (for the Pearson VII as well: cm/u, not m times that).
TEST_P(ShapeCases, LogSlopeIsTheDerivativeOfTheLogarithm) {
  const shape_case& c = GetParam();
  if (c.code == 4) return;  // three peaks: P is the slope of the sum of the three, not in t of the centre
  shape(c.code, c.s, c.s_right);
  for (float x : {-1.3f, -0.4f, 0.2f, 0.7f, 2.5f}) {
    const float delta = x * c.H;
    const float side = c.code == 11 && delta > 0.0f ? c.hr : c.H;
    const double t = (delta / side) * (delta / side), h = 1e-3 * t;
    prfx.delta = delta;
    prfx.fwhm = c.H;
    prfx.fwhm_right = c.hr;
    const double up = profil(1, c.code, static_cast<float>(t + h), 0.0f);
    const double down = profil(1, c.code, static_cast<float>(t - h), 0.0f);
    profil(1, c.code, static_cast<float>(t), 0.0f);
    EXPECT_NEAR(prfx.log_slope, -(std::log(up) - std::log(down)) / (2 * h), 2e-3 * std::abs(prfx.log_slope) + 1e-4)
        << "delta/H " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ShapeCases,
    ::testing::Values(shape_case{0, 0, 0, 0.3f, 0, "gaussian"}, shape_case{1, 0, 0, 0.3f, 0, "lorentzian"},
                      shape_case{2, 0, 0, 0.2f, 0, "modified_lorentzian"},
                      shape_case{3, 0, 0, 0.2f, 0, "intermediate_lorentzian"},
                      shape_case{4, 0.4f, 0, 0.25f, 0, "three_pseudo_voigts"},
                      shape_case{5, 0.35f, 0, 0.25f, 0, "pseudo_voigt"},
                      shape_case{6, 1.5f, 0, 0.25f, 0, "pearson_vii_1_5"},
                      shape_case{6, 4.3f, 0, 0.25f, 0, "pearson_vii_4_3"},
                      shape_case{11, 0.3f, 0.7f, 0.2f, 0.35f, "split_pseudo_voigt"}),
    [](const ::testing::TestParamInfo<shape_case>& info) { return std::string(info.param.name); });

// The Pearson VII tables and constants against scipy (tools/
// make_pearson_vii_reference.py): R = Gamma(f)/Gamma(f - 1/2) and its
// derivative from the digamma function.
TEST_F(Shapes, PearsonViiTablesAndConstants) {
  const auto& R = pearson_vii_R();
  const auto& dR = pearson_vii_dR();
  int rows = 0, ms = 0;
  for (const std::string& line : pravon_test::file_lines(std::string(TESS_DATA_DIR) + "/pravon/profile/pearson_vii.txt")) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "T") {
      double f = 0, r = 0, d = 0;
      in >> f >> r >> d;
      ++rows;
      EXPECT_NEAR(R[rows], r, 1e-10 * r) << "f " << f;
      EXPECT_NEAR(dR[rows], d, 1e-9 * std::abs(d)) << "f " << f;
    } else if (tag == "M") {
      double m = 0, C = 0, K0 = 0;
      in >> m >> C >> K0;
      ++ms;
      shape(6, static_cast<float>(m));
      EXPECT_NEAR(pearson_vii[1][1].C, C, 2e-6 * C) << "m " << m;
      EXPECT_NEAR(pearson_vii[1][1].K0, K0, 2e-5 + 1e-4 * std::abs(K0)) << "m " << m;
    }
  }
  EXPECT_EQ(rows, 51);
  EXPECT_GT(ms, 5);
  // The end values of the tables.
  EXPECT_NEAR(R[1], 0.156535, 5e-7);
  EXPECT_NEAR(R[51], 0.939207, 5e-7);
  EXPECT_NEAR(dR[1], 1.390576, 1e-4);
}

TEST_F(Shapes, PearsonViiStopsBelowMOf0_6) {
  shape(6, 0.6f);  // accepted
  EXPECT_GT(pearson_vii[1][1].C, 0.0f);
  shape_value[1][1] = 0.59f;
  bool stopped = false;
  const auto lines = refl_test::run_captured([&] { prsvii(1); }, &stopped);
  EXPECT_TRUE(stopped);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " => Pearson VII M-value unacceptable!");
  fortio::close(7);
  const auto out = pravon_test::file_lines("job.out");
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[2], " => Unacceptable M value in calculating Pearson VII function  0.59");
}

TEST_F(Shapes, AsymmetryFunctions) {
  for (float z : {-2.0f, -0.5f, 0.0f, 0.3f, 1.0f, 2.7f}) {
    float fa = 0, fb = 0;
    fabzp(z, fa, fb);
    const double a = 2.0 * z * std::exp(-double(z) * z);
    EXPECT_NEAR(fa, a, 1e-6);
    EXPECT_NEAR(fb, (4.0 * z * z - 3.0) * a, 1e-5);
  }
}

TEST_F(Shapes, EdgeCases) {
  // Gaussian at the peak.
  omega(0, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(omega(0, 0.0f, 1.0f), 0.93943727f);
  EXPECT_FLOAT_EQ(prfx.log_slope, 2.7725887f);
  // Split pseudo-Voigt at delta = 0: the left side's eta.
  shape(11, 0.2f, 0.9f);
  omega(11, 0.0f, 0.3f, 0.5f);
  EXPECT_NEAR(prfx.log_slope, 0.8f * 2.7725887f + 4.0f * 0.2f, 1e-5);
  // Three pseudo-Voigts: the shape derivatives are those of the sum times H.
  shape(4, 0.4f);
  prfx.pv3_w1 = 0.2f;
  prfx.pv3_w2 = 0.3f;
  prfx.pv3_sep = 0.1f;
  const float H = 0.25f, delta = 0.07f;
  const auto sum = [&] { return omega(4, delta, H) * H; };
  float f1 = 0, f2 = 0, f3 = 0, f4 = 0;
  omega(4, delta, H);
  dpr4(1, 1, f1);
  dpr4(1, 2, f2);
  dpr4(1, 3, f3);
  dpr4(1, 4, f4);
  const auto numeric = [&](float& v, float h) {
    const float keep = v;
    v = keep + h;
    const double up = sum();
    v = keep - h;
    const double down = sum();
    v = keep;
    return (up - down) / (2 * h);
  };
  EXPECT_NEAR(f1, numeric(shape_value[1][1], 1e-3f), 1e-3);
  EXPECT_NEAR(f2, numeric(prfx.pv3_w1, 1e-3f), 1e-3);
  EXPECT_NEAR(f3, numeric(prfx.pv3_w2, 1e-3f), 1e-3);
  EXPECT_NEAR(f4, numeric(prfx.pv3_sep, 1e-4f), 2e-3 * std::abs(f4) + 1e-3);
  // An unknown profile code stops the run.
  bool stopped = false;
  const auto lines = refl_test::run_captured([&] { profil(1, 14, 0.0f, 0.0f); }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(lines.back(), " => Illegal profile function request");
}

// The numerical profile: linear between the tabulated offsets, 0 outside
// them, interpolated between tabulated positions, and beyond the last
// position the last column alone.
TEST_F(Shapes, NumericalProfile) {
  auto& np = rs().numerical_profile;
  np.n_pt = 5;
  np.n_tab = 2;
  np.position[1] = 20.0f;
  np.position[2] = 60.0f;
  const float dx[6] = {0, -2, -1, 0, 1, 2};
  const float a1[6] = {0, 0.0f, 0.2f, 1.0f, 0.2f, 0.0f}, a2[6] = {0, 0.0f, 0.4f, 0.8f, 0.4f, 0.0f};
  for (int i = 1; i <= 5; ++i) {
    np.dx[i] = dx[i];
    np.a[i][1] = a1[i];
    np.a[i][2] = a2[i];
  }
  const float H = 0.5f;
  const auto at = [&](float v, float pos) {
    prfx.delta = v * H;
    prfx.fwhm = H;
    return profil(1, 8, v * v, pos);
  };
  EXPECT_NEAR(at(-0.5f, 20.0f), 0.6f / H, 1e-6);                       // first column
  EXPECT_NEAR(at(-0.5f, 40.0f), 0.5f * (0.6f + 0.6f) / H, 1e-6);        // midway between the columns
  EXPECT_NEAR(at(0.5f, 80.0f), 0.6f / H, 1e-6);                         // beyond: the last column alone
  EXPECT_NEAR(at(0.5f, 80.0f) * H, 0.5f * (0.4f + 0.8f), 1e-6);
  EXPECT_NEAR(prfx.log_slope, -((0.4f - 0.8f) * 0.5f / 0.5f) / 0.6f, 1e-5);
  EXPECT_EQ(at(-2.5f, 40.0f), 0.0f);
  EXPECT_EQ(prfx.log_slope, 0.0f);
  EXPECT_EQ(at(2.5f, 40.0f), 0.0f);
}

}  // namespace
