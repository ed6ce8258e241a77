// The intrinsic profile components of a peak fit: the Voigt integral breadth against the
// exact one of scipy (tests/data/pf/voigt_breadths.txt, tools/make_plotvue_voigt_breadths.py),
// and apparent sizes that follow Scherrer's formula for a known Lorentzian size broadening.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_pf_files.h"
#include "pvu_resolution.h"
#include "pvu_search.h"

using plotvue_params::pv;
namespace pf = pvu_pf_files;

namespace {

constexpr double pi = std::numbers::pi;

TEST(pf_microstructure, VoigtBreadthFollowsTheExactVoigt) {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/pf/voigt_breadths.txt");
  std::string line;
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    double bg = 0, bl = 0, exact = 0;
    std::istringstream(line) >> bg >> bl >> exact;
    float beta = 0;
    pvu_resolution::calcul_beta(static_cast<float>(bg), static_cast<float>(bl), beta);
    // de Keijser's approximation is good to about one percent.
    EXPECT_NEAR(beta, exact, 1e-2 * exact) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 9);
}

class pf_scherrer : public plotvue_test::scratch_test {};

// Sample broadening of crystallites of 400 angstroms, purely Lorentzian (with a trace of
// Gaussian), over a constant instrument given as a width table (IRESO 4) or by the
// formulas of IRESO 1 (HG = sqrt(W), HL = Z) and -2 (the fit's width sqrt(W), no
// Lorentzian part); the observed pseudo-Voigt of each peak is the
// Thompson-Cox-Hastings combination of the summed widths, split again as the fit does.
class pf_scherrer_kinds : public pf_scherrer, public ::testing::WithParamInterface<int> {};

TEST_P(pf_scherrer_kinds, ApparentSizeIsScherrersFromTheLorentzianBreadth) {
  pv.eps = 1.0e-6f;
  pv.alpha1 = 1.5406f;
  pv.IRESO = GetParam();
  pv.npts_IRF = 3;
  for (auto* a : {&pv.X_IRESO_4, &pv.HG_IRESO_4, &pv.HL_IRESO_4}) a->allocate(100);
  for (int i = 1; i <= 3; ++i) {
    pv.X_IRESO_4(i) = 20.0f * static_cast<float>(i) + 10.0f;
    pv.HG_IRESO_4(i) = 0.05f;
    pv.HL_IRESO_4(i) = 0.02f;
  }
  pv.my_U = pv.my_V = pv.my_X = pv.my_Y = 0.0f;
  pv.my_W = 0.05f * 0.05f;
  pv.my_Z = pv.IRESO == -2 ? 0.0f : 0.02f;
  const double instrument_hg = 0.05, instrument_hl = pv.IRESO == -2 ? 0.0 : 0.02;
  const double size = 400.0;
  std::vector<pf::peak_result> peaks;
  for (float two_theta : {35.0f, 50.0f, 65.0f}) {
    const double theta = two_theta * pi / 360.0;
    const double beta_rad = pv.alpha1 / (size * std::cos(theta));  // Scherrer, K = 1
    const double hl_sample = (beta_rad * 180.0 / pi) * 2.0 / pi;    // Lorentzian FWHM, degrees
    const double hg = std::hypot(instrument_hg, 0.002), hl = instrument_hl + hl_sample;
    const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                  4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                              0.2);
    const double q = hl / h;
    const double eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
    pf::peak_result p;
    p.position = two_theta;
    p.fwhm = static_cast<float>(h);
    p.eta = static_cast<float>(eta);
    p.voigtian = true;
    const auto w = pvu_search::tch_decomposition(p.fwhm, p.eta);
    p.hg = w.hg;
    p.hl = w.hl;
    peaks.push_back(p);
  }
  cw_peak_fit::npeakx = 3;
  const auto lines = pf::ipc_lines(peaks, pf::loaded_instrumental_widths);
  ASSERT_EQ(lines.size(), 7u);
  for (int k = 0; k < 3; ++k) {
    std::istringstream s(lines[static_cast<std::size_t>(k)]);
    std::vector<double> v(19);
    for (auto& x : v) s >> x;
    EXPECT_NEAR(v[17], size, 0.01 * size) << lines[static_cast<std::size_t>(k)];
    EXPECT_NEAR(v[6], instrument_hl, 1e-4);  // the instrument's Lorentzian width
  }
  EXPECT_NE(lines[4].find("Average apparent size"), std::string::npos);
  EXPECT_NEAR(std::stod(lines[4].substr(65, 9)), size, 0.01 * size) << lines[4];
}

INSTANTIATE_TEST_SUITE_P(Resolutions, pf_scherrer_kinds, ::testing::Values(4, 1, -2),
                         [](const auto& info) {
                           return std::string(info.param == 4 ? "table" : info.param == 1 ? "formulas" : "fit_width");
                         });

}  // namespace
