// The silicon example's 220 and 311 peaks (45-58 degrees, Cu K-alpha1/K-alpha2, no
// asymmetry) fitted by the hub's optimizer and pseudo-Voigt model, against scipy's
// least_squares(method='lm') on the same model, data, weights 1/y and start values
// (tools/make_plotvue_lsq_reference.py, tests/data/lsq/scipy_si_cu.txt): every refined
// value within its standard deviation, and the deviations alike.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "fortio.h"
#include "plot_fixture.h"
#include "cw_fit_test_support.h"
#include "pvu_cw_fit.h"
#include "pvu_cw_model.h"

namespace {

namespace cw = cw_diffraction_pv;
using plotvue_params::pv;

class CwFitSilicon : public plot_test::plot_fixture {};

std::map<std::string, std::pair<double, double>> scipy_values() {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/lsq/scipy_si_cu.txt");
  std::map<std::string, std::pair<double, double>> m;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('#')) continue;
    std::istringstream s(line);
    std::string name;
    double v = 0, sd = 0;
    if (s >> name >> v >> sd) m[name] = {v, sd};
  }
  return m;
}

TEST_F(CwFitSilicon, AgreesWithScipyWithinTheDeviations) {
  silicon_peaks();
  // The fit state: two background points at the ends, two peaks with their K-alpha2 lines,
  // FWHM = sqrt(W); refined: the background, W, eta0, positions and intensities.
  cw::n_ba = 2;
  cw::bac_pos[0] = 45.0f, cw::bac_pos[1] = 58.0f;
  cw::ain = 45.0f, cw::afin = 58.0f;
  cw::jobtyp = 1;
  cw::rla = 1.544390f / 1.540598f;
  cw::asymmetry_on = false;
  pv.npeak = 2;
  auto& vs = cw::vs;
  vs = {};
  vs.np = 9 + 2 + 8;
  vs.pv[0] = 0.5f;
  const int refined[] = {6, 8, 10, 11, 12, 13, 16, 17};  // 1-based
  const float start[] = {0.006f, 0.3f, 60.0f, 60.0f, 47.30f, 700.0f, 56.12f, 400.0f};
  for (int k = 0; k < 8; ++k) {
    vs.pv[static_cast<std::size_t>(refined[k] - 1)] = start[k];
    vs.code[static_cast<std::size_t>(refined[k] - 1)] = 1;
  }
  cw::set_nampar(2, 2);
  cw::c = {};
  cw::c.icyc = 50;
  cw::c.corrmax = 50;

  const int n = pv.nombre_de_points(1);
  std::vector<float> x, y, s;
  for (int i = 1; i <= n; ++i) {
    x.push_back(pv.X(i, 1));
    y.push_back(pv.Y(i, 1));
    s.push_back(std::sqrt(std::max(pv.Y(i, 1), 1.0f)));
  }
  pvu_cw_fit::fit_points points = pvu_cw_fit::collect_points(x, y, s, cw::ain, cw::afin);
  ASSERT_EQ(points.size(), 651);
  float chi2 = 0;
  const std::string listing = plotvue_test::fit_captured(points, chi2);
  ASSERT_TRUE(cw::c.reached) << listing;

  const auto ref = scipy_values();
  ASSERT_EQ(ref.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    const auto i = static_cast<std::size_t>(refined[k] - 1);
    const std::string name = fortio::trim(vs.nampar[i]);
    ASSERT_TRUE(ref.count(name)) << name;
    const auto [value, sd] = ref.at(name);
    EXPECT_NEAR(vs.pv[i], value, sd) << name;
    EXPECT_NEAR(vs.spv[i], sd, 0.02 * sd) << name;
  }
}

}  // namespace
