// The constant-wavelength peak model: its analytic derivatives against central
// differences of its values for every parameter (two wavelengths, with and without the
// axial-divergence asymmetry, one wavelength), the names, the windows and the background.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "pvu_cw_model.h"

namespace {

namespace cw = cw_diffraction_pv;

// Two peaks of silicon with Cu K-alpha on three background points.
void set_state(int jobtyp, bool asym) {
  cw::n_ba = 3;
  cw::bac_pos[0] = 26.0f, cw::bac_pos[1] = 29.0f, cw::bac_pos[2] = 34.0f;
  cw::jobtyp = jobtyp;
  cw::rla1 = 1.54056f, cw::rla2 = 1.54439f;
  cw::rla = cw::rla2 / cw::rla1;
  cw::asymmetry_on = asym;
  plotvue_params::pv.npeak = 2;
  auto& vs = cw::vs;
  vs = {};
  vs.np = 9 + 3 + 8;
  const float globals[] = {0.5f, asym ? 0.02f : 0.0f, asym ? 0.015f : 0.0f, 0.02f, -0.015f, 0.012f, 0.01f, 0.4f, 0.004f};
  std::copy(std::begin(globals), std::end(globals), vs.pv.begin());
  vs.pv[9] = 100.0f, vs.pv[10] = 120.0f, vs.pv[11] = 90.0f;
  const float peaks[] = {28.44f, 5000.0f, 0.01f, 0.05f, 32.1f, 2000.0f, -0.005f, -0.1f};
  std::copy(std::begin(peaks), std::end(peaks), vs.pv.begin() + 12);
  for (int i = 0; i < vs.np; ++i) vs.code[static_cast<std::size_t>(i)] = 1;
  cw::set_nampar(3, 2);
}

std::vector<float> free_values() {
  std::vector<float> a;
  for (int i = 0; i < cw::vs.np; ++i)
    if (cw::vs.code[static_cast<std::size_t>(i)] != 0) a.push_back(cw::vs.pv[static_cast<std::size_t>(i)]);
  return a;
}

float value(const std::vector<float>& a, float x) {
  float y = 0;
  cw::sum_pv_peaks(1, x, y, a, {});
  return y;
}

struct model_case {
  const char* name;
  int jobtyp;
  bool asym;
};

class CwModelDerivatives : public ::testing::TestWithParam<model_case> {};

// Central differences around each parameter; the tolerance is 1e-3 of the larger of the two
// values, plus 5e-4 of the largest magnitude the derivative takes over the points (where it
// passes through zero), plus what rounding the model's 32-bit values can do to the quotient.
TEST_P(CwModelDerivatives, EqualCentralDifferences) {
  const model_case mc = GetParam();
  set_state(mc.jobtyp, mc.asym);
  cw::vs.code[7] = 0;  // a fixed parameter among the free ones
  const std::vector<float> a = free_values();
  const auto n = a.size();
  std::vector<float> xs;
  // Inside every 40-width window (whose edges make the values jump).
  for (float x = 28.2f; x < 32.9f; x += 0.0137f) xs.push_back(x);
  std::vector<std::vector<float>> analytic(xs.size(), std::vector<float>(n)), numeric = analytic, noise = analytic;
  // Steps: 1e-3 degrees for the positions (a hundredth of a width: the second position is
  // rounded to 32 bits), 1e-3 of the
  // value otherwise.
  std::vector<bool> position(n, false);
  for (int i = 0, j = 0; i < cw::vs.np; ++i)
    if (cw::vs.code[static_cast<std::size_t>(i)] != 0)
      position[static_cast<std::size_t>(j++)] = cw::vs.nampar[static_cast<std::size_t>(i)].rfind("Bragg_Pos_", 0) == 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    float y = 0;
    cw::sum_pv_peaks(1, xs[i], y, a, analytic[i]);
    EXPECT_FLOAT_EQ(y, value(a, xs[i]));
    for (std::size_t j = 0; j < n; ++j) {
      // S_L and D_L take the wide step of the profile function's own checks.
      const float h = position[j] ? 1e-2f : j == 1 || j == 2 ? 1e-3f : std::max(std::fabs(a[j]) * 1e-3f, 1e-4f);
      double big = 0;
      auto quotient = [&](float step) {
        auto ap = a, am = a;
        ap[j] += step, am[j] -= step;
        const double yp = value(ap, xs[i]), ym = value(am, xs[i]);
        big = std::max({big, std::fabs(yp), std::fabs(ym)});
        return (yp - ym) / (static_cast<double>(ap[j]) - am[j]);
      };
      // Richardson's extrapolation of the quotients at h and h/2 (error of order h^4).
      numeric[i][j] = static_cast<float>((4.0 * quotient(0.5f * h) - quotient(h)) / 3.0);
      // What the rounding of the 32-bit values alone can make of it.
      noise[i][j] = static_cast<float>(3.0 * 1.2e-7 * big / h);
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    float scale = 0;
    for (const auto& d : analytic) scale = std::max(scale, std::fabs(d[j]));
    if (j == 0 && (mc.jobtyp == 2)) {
      EXPECT_EQ(scale, 0.0f) << "R has no effect with one wavelength";
      continue;
    }
    if ((j == 1 || j == 2) && !mc.asym) {
      EXPECT_EQ(scale, 0.0f) << "S_L and D_L without the asymmetry";
      continue;
    }
    EXPECT_GT(scale, 0.0f) << j + 1;
    // With the asymmetry, the values are single-precision quadratures whose weight function
    // loses digits near the peak (1e-4 to 1e-3 of its height, in steps as S_L, D_L and the
    // position move) and whose rule changes with S_L + D_L: central differences of them
    // scatter by several percent.  S_L, D_L and the positions are checked here to 15 % of
    // their largest magnitude, and against the same quadrature in double precision, where
    // they agree to 3e-3, in test_cw_asymmetry.cpp.
    const bool coarse = mc.asym && (j == 1 || j == 2 || position[j]);
    const float relative = coarse ? 0.0f : 1e-3f, floor = coarse ? 0.15f : 5e-4f;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const float an = analytic[i][j], nu = numeric[i][j];
      EXPECT_NEAR(an, nu, relative * std::max(std::fabs(an), std::fabs(nu)) + floor * scale + noise[i][j])
          << mc.name << " free parameter " << j + 1 << " at " << xs[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, CwModelDerivatives,
                         ::testing::Values(model_case{"doublet", 1, false}, model_case{"doublet_asymmetric", 1, true},
                                           model_case{"single", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CwModel, NamesArePaddedAndNumberedWithoutBlanks) {
  set_state(1, false);
  cw::set_nampar(12, 10);
  EXPECT_EQ(cw::vs.nampar[0], "Ka2/Ka1-ratio  ");
  EXPECT_EQ(cw::vs.nampar[8], "X-PV           ");
  EXPECT_EQ(cw::vs.nampar[9], "background_1   ");
  EXPECT_EQ(cw::vs.nampar[20], "background_12  ");
  EXPECT_EQ(cw::vs.nampar[21], "Bragg_Pos_1    ");
  EXPECT_EQ(cw::vs.nampar[21 + 4 * 9 + 3], "Shf_EtaPV_10   ");
  EXPECT_EQ(cw::vs.nampar[21 + 40], std::string(15, ' '));
}

TEST(CwModel, WindowsBackgroundAndSubProfiles) {
  set_state(2, false);
  const auto a = free_values();
  // The background alone far from the peaks: the segment interpolation, and the first
  // segment's line outside the points.
  struct bkg_case {
    float x, expected;
  };
  cw::vs.pv[13] = 0.0f, cw::vs.pv[17] = 0.0f;  // no peak intensity
  const auto flat = free_values();
  for (const bkg_case& t : {bkg_case{26.0f, 100.0f}, bkg_case{27.5f, 110.0f}, bkg_case{31.5f, 105.0f},
                            bkg_case{34.0f, 90.0f}, bkg_case{38.0f, 100.0f + 20.0f * 12.0f / 8.0f}}) {
    EXPECT_NEAR(value(flat, t.x), t.expected, 1e-3f) << t.x;
    EXPECT_NEAR(cw::backa_cwl(t.x), t.expected, 1e-3f) << t.x;
  }
  // A peak contributes within 40 of its widths and nothing beyond.
  set_state(2, false);
  cw::vs.pv[16] = 50.0f;  // the second peak away
  cw::vs.pv[12] = 28.0f;
  const auto one = free_values();
  value(one, 28.0f);
  const float fwhm = cw::fwhm1[0];
  const float inside = 28.0f + 39.0f * fwhm, outside = 28.0f + 41.0f * fwhm;
  EXPECT_GT(value(one, inside) - cw::backa_cwl(inside), 0.0f);
  EXPECT_FLOAT_EQ(value(one, outside), cw::backa_cwl(outside));
  // A negative mixing is raised for the value (a pseudo-Voigt of eta 1e-6).
  cw::vs.pv[15] = -2.0f;
  const auto negative = free_values();
  EXPECT_GT(value(negative, 28.0f + fwhm), cw::backa_cwl(28.0f + fwhm));

  // Sub-profiles: background plus each peak alone within 12.5 of its widths, the
  // background beyond.
  set_state(1, false);
  const auto both = free_values();
  const std::vector<float> x{28.44f, 30.0f, 32.1f};
  value(both, x[0]);
  std::vector<float> sub(x.size() * 2);
  cw::cwl_sub_profile(3, x, 15, sub);
  for (int k = 0; k < 2; ++k) {
    auto alone = both;
    alone[static_cast<std::size_t>(13 + 4 * (1 - k))] = 0.0f;  // the other peak's intensity
    for (std::size_t i = 0; i < x.size(); ++i) {
      const float near = std::fabs(x[i] - (k == 0 ? 28.44f : 32.1f)) < 0.5f ? 1.0f : 0.0f;
      const float expected = near * value(alone, x[i]) + (1.0f - near) * cw::backa_cwl(x[i]);
      EXPECT_NEAR(sub[static_cast<std::size_t>(k) * 3 + i], expected, 1e-4f * expected) << k << " at " << x[i];
    }
  }
  // At most nmax peaks.
  std::vector<float> one_only(x.size() * 2, -1.0f);
  value(both, x[0]);
  cw::cwl_sub_profile(3, x, 1, one_only);
  EXPECT_EQ(one_only[3], -1.0f);
}

}  // namespace
