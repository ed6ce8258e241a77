// A constant-wavelength fit as it ends, for the tests of its results: two (or one)
// single-wavelength silicon peaks on two background points, evaluated by the model, the
// observed values off the model by a fixed ripple of one sigma.
#pragma once

#include <cmath>
#include <vector>

#include "peak_fit_state.h"
#include "plot_fixture.h"
#include "pvu_cw_model.h"

namespace cw_fit_test {

class fitted_fixture : public plot_test::plot_fixture {
 protected:
  std::vector<float> x, yobs, ycalc, w;
  void fitted_state(int npeak) {
    namespace fit = cw_peak_fit;
    using plotvue_params::pv;
    pv.eps = 1.0e-6f;
    pv.alpha1 = 1.5406f;
    pv.X_space = 1;
    pv.fit_file_name = "si_cu.xy";
    pv.fichier_reduit = "si_cu.xy";
    pv.num_file_on_screen = 1;
    pv.data_file(1).title = "si_cu.xy";
    fit::n_ba = 2;
    fit::bac_pos[0] = 26.0f;
    fit::bac_pos[1] = 50.0f;
    fit::ain = 26.0f;
    fit::afin = 50.0f;
    fit::jobtyp = 2;
    fit::rla1 = 1.5406f;
    fit::rla2 = 0.0f;
    fit::rla = 1.0f;
    fit::asymmetry_on = false;
    fit::c = {};
    fit::c.icyc = 30;
    fit::c.npvar = 7;
    fit::npeakx = npeak;
    pv.npeak = npeak;
    auto& vs = fit::vs;
    vs = {};
    vs.np = 9 + 2 + 4 * npeak;
    const float globals[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0064f, 0.0f, 0.4f, 0.0f};
    std::copy(std::begin(globals), std::end(globals), vs.pv.begin());
    vs.pv[9] = 100.0f, vs.pv[10] = 80.0f;
    const float peaks[] = {28.44f, 5000.0f, 0.0f, 0.0f, 47.30f, 3000.0f, 0.01f, 0.1f};
    std::copy(std::begin(peaks), std::begin(peaks) + 4 * npeak, vs.pv.begin() + 11);
    for (int j : {6, 8, 10, 11, 12, 13, 16, 17}) vs.code[static_cast<std::size_t>(j - 1)] = 1;
    for (int j = 1; j <= vs.np; ++j) vs.spv[static_cast<std::size_t>(j - 1)] = 0.001f * static_cast<float>(j);
    fit::set_nampar(2, npeak);
    x.clear(), yobs.clear(), ycalc.clear(), w.clear();
    for (int i = 0; i <= 1200; ++i) {
      const float t = 26.0f + 0.02f * static_cast<float>(i);
      float y = 0;
      fit::sum_pv_peaks(i + 1, t, y, {}, {});
      x.push_back(t);
      ycalc.push_back(y);
      yobs.push_back(y + ((i % 3) - 1) * std::sqrt(y));
      w.push_back(1.0f / yobs.back());
    }
  }
};

}  // namespace cw_fit_test
