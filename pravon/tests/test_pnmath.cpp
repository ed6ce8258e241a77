// pn_math: the geometric helpers as a table, and the Fourier smoothing with
// its transforms against numpy.fft (tools/make_write_out_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pnmath.h"
#include "setup_test_support.h"

namespace {

using setup_test::ref;

void expect_near_all(const std::vector<float>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << "element " << i;
}

TEST(PnMath, GeometricHelpers) {
  EXPECT_TRUE(pn_math::belong(1.0f, 1.0f, 2.0f));
  EXPECT_TRUE(pn_math::belong(2.0f, 1.0f, 2.0f));
  EXPECT_FALSE(pn_math::belong(1.5f, 2.0f, 1.0f));
  const pn_math::rmat3 r = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};  // -y, x-y, z
  pn_math::rvec3 out{};
  pn_math::apsym(r, {0.1f, 0.2f, 0.3f}, out, {0.5f, 0.0f, 0.25f}, 0);
  EXPECT_FLOAT_EQ(out[0], -0.2f);
  EXPECT_FLOAT_EQ(out[1], -0.1f);
  EXPECT_FLOAT_EQ(out[2], 0.3f);
  pn_math::apsym(r, {0.1f, 0.2f, 0.3f}, out, {0.5f, 0.0f, 0.25f}, 2);
  EXPECT_FLOAT_EQ(out[0], 0.8f);
  EXPECT_FLOAT_EQ(out[2], 0.8f);
  pn_math::rvec3 p = {0.5f, 0.25f, 1.0f};
  const pn_math::rmat3 id = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  pn_math::change_setting(id, {0.25f, 0.25f, 0.5f}, p);
  EXPECT_FLOAT_EQ(p[0], 0.25f);
  EXPECT_FLOAT_EQ(p[1], 0.0f);
  EXPECT_FLOAT_EQ(p[2], 0.5f);
  // The transpose is applied: column j of M gives component j.
  pn_math::rvec3 q = {1.0f, 2.0f, 3.0f};
  pn_math::change_setting({{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, {0, 0, 0}, q);
  EXPECT_FLOAT_EQ(q[0], 3.0f);
  EXPECT_FLOAT_EQ(q[1], 1.0f);
  EXPECT_FLOAT_EQ(q[2], 2.0f);
  // A moment along the hexagonal b axis (phi = 120 degrees in the a-c frame
  // of a 120-degree cell) has components (0, rho, 0).
  pn_math::spherx_gam(2.0f, 120.0f, 90.0f, 120.0f, out);
  EXPECT_NEAR(out[0], 0.0f, 1e-5f);
  EXPECT_NEAR(out[1], 2.0f, 1e-5f);
  EXPECT_NEAR(out[2], 0.0f, 1e-5f);
  pn_math::spherx_mat(1.0f, 0.0f, 90.0f, id, {3.0f, 1.0f, 1.0f}, out);
  EXPECT_NEAR(out[0], 3.0f, 1e-6f);
}

TEST(PnMath, TransformsMatchNumpy) {
  const std::vector<double> in = ref("fft_in");
  std::vector<float> x(in.begin(), in.end());
  std::vector<float> a = x;
  pn_math::realft(a, 16, 1);
  expect_near_all(a, ref("realft_forward"), 2e-5);
  pn_math::realft(a, 16, -1);  // back: n/2 times the data
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(a[i], 8.0f * x[i], 2e-4f);
  std::vector<float> b = x;
  pn_math::four1(b, 8, 1);
  expect_near_all(b, ref("four1_plus"), 2e-5);
  std::vector<float> c = x;
  pn_math::four1(c, 8, -1);
  expect_near_all(c, ref("four1_minus"), 2e-5);
  pn_math::four1(c, 8, 1);  // and back: nn times the data
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(c[i], 8.0f * x[i], 2e-4f);
}

TEST(PnMath, SmoothingMatchesNumpy) {
  const std::vector<double> in = ref("smooft_in"), want = ref("smooft_out");
  const int n = static_cast<int>(in[0]);
  const float pts = static_cast<float>(in[1]);
  const int m = static_cast<int>(want[0]);
  std::vector<float> y(static_cast<std::size_t>(m), 0.0f);
  for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(in[static_cast<std::size_t>(2 + i)]);
  pn_math::smooft(y, n, pts, m);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(y[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(1 + i)], 1e-3) << i;
}

class SmoothingLimits : public pravon_test::scratch_test {};

TEST_F(SmoothingLimits, PaddedLength) {
  // n + 2 pts = 16 exactly: m = 16 fits a capacity of 16.
  std::vector<float> y(16, 0.0f);
  for (int i = 0; i < 12; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(i % 3);
  EXPECT_NO_THROW(pn_math::smooft(y, 12, 2.0f, 16));
  // n + 2 pts = 1: still m = 2.
  std::vector<float> one = {5.0f, 0.0f};
  EXPECT_NO_THROW(pn_math::smooft(one, 1, 0.0f, 2));
  EXPECT_NEAR(one[0], 5.0f, 1e-5f);
  // Capacity below the padded length stops the run.
  fortio::capture_output out;
  std::vector<float> z(16, 1.0f);
  EXPECT_THROW(pn_math::smooft(z, 12, 3.0f, 16), pravon_inout::program_stop);
  EXPECT_EQ(out.lines().back(), "=> Too many points for Fourier filtering!");
}

}  // namespace
