// A synthetic single-wavelength pattern of four pseudo-Voigt peaks on a straight
// background fitted by the hub's optimizer and model, against fityk's fits of the same
// data with the same weights (tools/make_plotvue_fityk_reference.py,
// tests/data/lsq/fityk_pv.txt): each peak's width free, and the widths tied to the
// Caglioti expression.  Centres, mixing (fityk's shape turned into the share of the area)
// and FWHM within fityk's errors, areas within the hub's.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "plotvue_params.h"
#include "cw_fit_test_support.h"
#include "pvu_cw_fit.h"
#include "pvu_cw_model.h"

namespace {

namespace cw = cw_diffraction_pv;

struct fityk_peak {
  double center, s_center, area, fwhm, s_fwhm, shape, s_shape;
};

std::vector<fityk_peak> fityk_peaks(const std::string& kind, std::vector<double>* uvw = nullptr) {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/lsq/fityk_pv.txt");
  std::vector<fityk_peak> peaks;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string k;
    s >> k;
    if (k == kind) {
      int n = 0;
      fityk_peak p{};
      s >> n >> p.center >> p.s_center >> p.area >> p.fwhm >> p.s_fwhm >> p.shape >> p.s_shape;
      peaks.push_back(p);
    } else if (uvw && k == kind + "_uvw") {
      for (double v = 0; s >> v;) uvw->push_back(v);
    }
  }
  return peaks;
}

// fityk's shape mixes a Lorentzian and a Gaussian of equal heights; the hub's mixing is
// the Lorentzian's share of the area: eta = s pi / (s pi + (1 - s) sqrt(pi / ln 2)), and
// its error through d eta / d s.
std::pair<double, double> area_mixing(double shape, double s_shape) {
  const double pi = 3.141592653589793, g = std::sqrt(pi / std::log(2.0));
  const double d = shape * pi + (1.0 - shape) * g;
  return {shape * pi / d, pi * g / (d * d) * s_shape};
}

std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }  // 1-based index of vs

class CwFitFityk : public ::testing::TestWithParam<bool> {};

TEST_P(CwFitFityk, AgreesWithFityk) {
  const bool caglioti = GetParam();
  std::vector<double> uvw;
  const auto ref = fityk_peaks(caglioti ? "caglioti" : "free", &uvw);
  ASSERT_EQ(ref.size(), 4u);

  std::vector<float> x, y, s;
  std::ifstream in(std::string(PLOTVUE_DATA) + "/lsq/fityk_pv.xy");
  for (float a, b, c; in >> a >> b >> c;) x.push_back(a), y.push_back(b), s.push_back(c);
  ASSERT_EQ(x.size(), 3001u);

  cw::n_ba = 2;
  cw::bac_pos[0] = 30.0f, cw::bac_pos[1] = 90.0f;
  cw::jobtyp = 2;
  cw::rla = 1.0f;
  cw::asymmetry_on = false;
  plotvue_params::pv.npeak = 4;
  auto& vs = cw::vs;
  vs = {};
  vs.np = 9 + 2 + 16;
  vs.pv[at(10)] = vs.pv[at(11)] = 50.0f;
  vs.code[at(10)] = vs.code[at(11)] = 1;
  if (caglioti) {
    vs.pv[at(4)] = 0.015f, vs.pv[at(5)] = -0.005f, vs.pv[at(6)] = 0.01f;
    vs.code[at(4)] = vs.code[at(5)] = vs.code[at(6)] = 1;
  }
  for (int k = 1; k <= 4; ++k) {
    const int m = 12 + 4 * (k - 1);
    const auto& r = ref[static_cast<std::size_t>(k - 1)];
    vs.pv[at(m)] = static_cast<float>(std::round(r.center) + 0.01);
    vs.pv[at(m + 1)] = static_cast<float>(std::round(r.area / 100) * 100);
    vs.pv[at(m + 2)] = caglioti ? 0.0f : 0.1f;
    vs.pv[at(m + 3)] = 0.5f;
    vs.code[at(m)] = vs.code[at(m + 1)] = vs.code[at(m + 3)] = 1;
    vs.code[at(m + 2)] = caglioti ? 0 : 1;
  }
  cw::set_nampar(2, 4);
  cw::c = {};
  cw::c.icyc = 100;
  cw::c.corrmax = 50;
  auto points = pvu_cw_fit::collect_points(x, y, s, 30.0f, 90.0f);
  float chi2 = 0;
  const std::string listing = plotvue_test::fit_captured(points, chi2);
  ASSERT_TRUE(cw::c.reached) << listing;

  for (int k = 1; k <= 4; ++k) {
    const int m = 12 + 4 * (k - 1);
    const auto& r = ref[static_cast<std::size_t>(k - 1)];
    EXPECT_NEAR(vs.pv[at(m)], r.center, r.s_center) << "centre of peak " << k;
    EXPECT_NEAR(vs.pv[at(m + 1)], r.area, vs.spv[at(m + 1)]) << "area of peak " << k;
    const auto [eta, s_eta] = area_mixing(r.shape, r.s_shape);
    EXPECT_NEAR(vs.pv[at(m + 3)], eta, s_eta) << "mixing of peak " << k;
    if (caglioti) {
      EXPECT_NEAR(cw::fwhm1[static_cast<std::size_t>(k - 1)], r.fwhm, 1e-3 * r.fwhm) << "FWHM of peak " << k;
    } else {
      EXPECT_NEAR(vs.pv[at(m + 2)], r.fwhm, r.s_fwhm) << "FWHM of peak " << k;
    }
  }
  if (caglioti) {
    ASSERT_EQ(uvw.size(), 6u);
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(vs.pv[at(4 + j)], uvw[static_cast<std::size_t>(2 * j)], uvw[static_cast<std::size_t>(2 * j + 1)])
          << "UVW"[j];
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, CwFitFityk, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Caglioti" : "Free"); });

}  // namespace
