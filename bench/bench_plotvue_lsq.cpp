// The plotting program's constant-wavelength profile fit: one optimizer cycle (a derivative
// sweep with the normal-matrix accumulation, the inversions and value sweeps of its
// trials) for 50 Kalpha1/Kalpha2 peaks on 10^4 points, 214 refined parameters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_cw_model.h"
#include "pvu_lsq.h"

namespace {

namespace cw = cw_diffraction_pv;

struct cw_problem {
  std::vector<float> x, y, w, yc;
  cw::parameters_type start;
};

// 50 peaks from 20 to 120 degrees on 10 background points; the data are the model at the
// true values, the fit starts from positions and intensities moved a little.
cw_problem make_problem() {
  cw_problem p;
  plotvue_params::pv.npeak = 50;
  cw::n_ba = 10;
  cw::jobtyp = 1;
  cw::rla = 1.54439f / 1.54056f;
  cw::asymmetry_on = false;
  for (int j = 0; j < 10; ++j) cw::bac_pos[static_cast<std::size_t>(j)] = 15.0f + j * 110.0f / 9.0f;
  auto& vs = cw::vs;
  vs = {};
  vs.np = 9 + 10 + 200;
  const float globals[] = {0.5f, 0, 0, 0.02f, -0.015f, 0.012f, 0.0f, 0.4f, 0.001f};
  for (int i = 0; i < 9; ++i) vs.pv[static_cast<std::size_t>(i)] = globals[i];
  for (int j = 0; j < 10; ++j) vs.pv[static_cast<std::size_t>(9 + j)] = 100.0f + 5.0f * j;
  for (int k = 0; k < 50; ++k) {
    const auto m = static_cast<std::size_t>(19 + 4 * k);
    vs.pv[m] = 20.0f + 2.0f * k;
    vs.pv[m + 1] = 1000.0f + 37.0f * (k % 7);
  }
  // U, V, W, eta0, the background heights and the four values of every peak: 214.
  for (int i : {3, 4, 5, 7}) vs.code[static_cast<std::size_t>(i)] = 1;
  for (int i = 9; i < vs.np; ++i) vs.code[static_cast<std::size_t>(i)] = 1;
  for (int i = 0; i < 10000; ++i) p.x.push_back(15.0f + 110.0f * static_cast<float>(i) / 9999.0f);
  p.y.resize(p.x.size());
  p.w.assign(p.x.size(), 1.0f);
  p.yc.resize(p.x.size());
  std::vector<float> a;
  for (int i = 0; i < vs.np; ++i)
    if (vs.code[static_cast<std::size_t>(i)] != 0) a.push_back(vs.pv[static_cast<std::size_t>(i)]);
  for (std::size_t i = 0; i < p.x.size(); ++i) cw::sum_pv_peaks(static_cast<int>(i) + 1, p.x[i], p.y[i], a, {});
  for (auto& v : p.y) v = std::round(v);
  for (int k = 0; k < 50; ++k) {
    const auto m = static_cast<std::size_t>(19 + 4 * k);
    vs.pv[m] += 0.01f;
    vs.pv[m + 1] *= 0.95f;
  }
  p.start = vs;
  return p;
}

void BM_CwFitCycle(benchmark::State& state) {
  static cw_problem p = make_problem();
  static std::ostringstream sink;
  fortio::redirect_unit(97, sink);
  int npvar = 0;
  for (auto _ : state) {
    cw::vs = p.start;
    cw::c = {};
    cw::c.icyc = 1;
    cw::c.corrmax = 50;
    float chi2 = 0;
    optimization_lsq::marquardt_fit(cw::sum_pv_peaks, p.x, p.y, p.w, p.yc, static_cast<int>(p.x.size()), cw::c, cw::vs,
                                    97, chi2);
    npvar = cw::c.npvar;
    benchmark::DoNotOptimize(chi2);
    sink.str("");
  }
  fortio::restore_unit(97);
  state.counters["parameters"] = npvar;
}
BENCHMARK(BM_CwFitCycle)->Unit(benchmark::kMillisecond);

}  // namespace
