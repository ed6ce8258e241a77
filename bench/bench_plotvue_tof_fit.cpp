// The plotting program's time-of-flight profile fit: a whole fit (until convergence, at
// most 20 cycles) of 20 Jorgensen-Von Dreele peaks on a 10^4-point range, 88 refined
// parameters, and one model sweep with derivatives for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "fortio.h"
#include "pvu_lsq.h"
#include "pvu_tof_model.h"

namespace {

namespace td = tof_diffraction;

struct tof_problem {
  std::vector<float> x, y, w, yc;
  optimization_lsq::lsq_parameter_vector_type start;
};

// 20 peaks from 5000 to 15000 microseconds (dtt 7000) on 4 background points; the data are
// the model at the true values with weights 1/y, the fit starts from moved positions and
// scaled intensities.  Free: alpha, beta, Sig-1, eta, the background, and position,
// intensity, variance and alpha shifts of every peak.
tof_problem make_problem() {
  tof_problem p;
  td::reset();
  td::nbac = 4;
  td::dtt = 7000.0f;
  for (int j = 0; j < 4; ++j) td::bac_pos[static_cast<std::size_t>(j)] = 4500.0f + j * 11000.0f / 3.0f;
  auto& vs = td::vs;
  vs.np = td::parameter_count(4, 20);
  const float globals[] = {0.05f, 0.02f, 3.0f, 60.0f, 5.0f, 0.3f};
  for (int i = 0; i < 6; ++i) vs.pv[static_cast<std::size_t>(i)] = globals[i];
  for (int j = 0; j < 4; ++j) vs.pv[static_cast<std::size_t>(6 + j)] = 100.0f - 5.0f * j;
  for (int k = 0; k < 20; ++k) {
    const auto m = static_cast<std::size_t>(10 + 6 * k);
    vs.pv[m] = 5000.0f + 500.0f * k + 25.0f;
    vs.pv[m + 1] = 1.0e5f + 2.0e4f * static_cast<float>(k % 5);
  }
  for (int i : {0, 1, 3, 5}) vs.code[static_cast<std::size_t>(i)] = 1;
  for (int j = 0; j < 4; ++j) vs.code[static_cast<std::size_t>(6 + j)] = 1;
  for (int k = 0; k < 20; ++k)
    for (int l = 0; l < 4; ++l) vs.code[static_cast<std::size_t>(10 + 6 * k + l)] = 1;
  for (int i = 0; i < 10000; ++i) p.x.push_back(4500.0f + 11000.0f * static_cast<float>(i) / 9999.0f);
  p.y.resize(p.x.size());
  p.yc.resize(p.x.size());
  std::vector<float> a;
  for (int i = 0; i < vs.np; ++i)
    if (vs.code[static_cast<std::size_t>(i)] != 0) a.push_back(vs.pv[static_cast<std::size_t>(i)]);
  for (std::size_t i = 0; i < p.x.size(); ++i)
    td::sum_jorgensen_vondreele_peaks(static_cast<int>(i) + 1, p.x[i], p.y[i], a, {});
  for (auto& v : p.y) v = std::round(v);
  for (float v : p.y) p.w.push_back(1.0f / std::max(v, 1.0f));
  for (int k = 0; k < 20; ++k) {
    const auto m = static_cast<std::size_t>(10 + 6 * k);
    vs.pv[m] += 2.0f;
    vs.pv[m + 1] *= 0.9f;
  }
  vs.pv[0] = 0.045f;
  vs.pv[3] = 55.0f;
  p.start = vs;
  return p;
}

void BM_TofFit(benchmark::State& state) {
  static tof_problem p = make_problem();
  static std::ostringstream sink;
  fortio::redirect_unit(97, sink);
  int npvar = 0;
  float chi2 = 0;
  for (auto _ : state) {
    td::vs = p.start;
    td::c = {};
    td::c.icyc = 20;
    td::c.corrmax = 50;
    optimization_lsq::marquardt_fit(td::sum_jorgensen_vondreele_peaks, p.x, p.y, p.w, p.yc,
                                    static_cast<int>(p.x.size()), td::c, td::vs, 97, chi2);
    npvar = td::c.npvar;
    benchmark::DoNotOptimize(chi2);
    sink.str("");
  }
  fortio::restore_unit(97);
  state.counters["parameters"] = npvar;
  state.counters["chi2"] = chi2;
  state.counters["converged"] = td::c.reached ? 1 : 0;
}
BENCHMARK(BM_TofFit)->Unit(benchmark::kMillisecond);

// One sweep of the model with derivatives over the 10^4 points.
void BM_TofModelSweep(benchmark::State& state) {
  static tof_problem p = make_problem();
  td::vs = p.start;
  std::vector<float> a, der;
  for (int i = 0; i < td::vs.np; ++i)
    if (td::vs.code[static_cast<std::size_t>(i)] != 0) a.push_back(td::vs.pv[static_cast<std::size_t>(i)]);
  der.resize(a.size());
  for (auto _ : state) {
    float y = 0;
    for (std::size_t i = 0; i < p.x.size(); ++i)
      td::sum_jorgensen_vondreele_peaks(static_cast<int>(i) + 1, p.x[i], y, a, der);
    benchmark::DoNotOptimize(y);
  }
  state.counters["points"] = static_cast<double>(p.x.size());
}
BENCHMARK(BM_TofModelSweep)->Unit(benchmark::kMillisecond);

}  // namespace
