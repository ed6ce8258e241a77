// The plotting program's automatic searches on a 100 000-point pattern (a peak every 500
// points on a sloping background with deterministic noise): the peak search (doublets
// off) and the background search, files written into the current folder.
#include <benchmark/benchmark.h>

#include <cmath>

#include "plotvue_params.h"
#include "pvu_search.h"

using plotvue_params::pv;

namespace {

constexpr int points = 100000;

void setup() {
  pv = plotvue_params::state_type{};
  pv.MaxCourbes = 4, pv.MaxPoints = points, pv.MaxRefl = 10;
  plotvue_params::allocate_arrays();
  for (int i = 0; i < points; ++i) {
    const float x = 5.0f + 0.001f * static_cast<float>(i);
    const float peak = 1000.0f * std::exp(-0.5f * std::pow(std::fmod(x, 0.5f) - 0.25f, 2.0f) / 1e-4f);
    const float noise = static_cast<float>((i * 7919) % 101) * 0.1f;
    pv.X(i + 1, 1) = x;
    pv.Y(i + 1, 1) = 100.0f + 0.5f * x + peak + noise;
  }
  pv.nombre_de_points(1) = points;
  pv.Npat = 1, pv.num_file_on_screen = 1, pv.X_space = 1;
  pv.data_file(1).name = "bench.xy";
  pv.borne_inf_x = pv.X(1, 1), pv.borne_sup_x = pv.X(points, 1);
  pv.peak_critere = 0.02f, pv.shoulder_critere = 2.0f, pv.background_critere = 0.05f, pv.nb_iter = 3;
  pv.peak_search_jobtyp = 1;
}

void BM_peak_search(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    pv.Npat = 1;
    pv.peak_search = true;
    pv.background_search = false;
    pvu_search::automatic_search({});
    benchmark::DoNotOptimize(pv.npeak);
  }
  state.counters["peaks"] = static_cast<double>(pv.nombre_de_points(2));
}
BENCHMARK(BM_peak_search)->Unit(benchmark::kMillisecond);

void BM_background_search(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    pv.Npat = 1;
    pv.peak_search = false;
    pv.background_search = true;
    pvu_search::automatic_search({});
    benchmark::DoNotOptimize(pv.BG_num);
  }
}
BENCHMARK(BM_background_search)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
