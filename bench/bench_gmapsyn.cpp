// gmapsyn's extended grid: a 128^3 map resampled on a shifted window (three
// interval lookups and a trilinear interpolation per node) and copied on the
// whole-cell path; the time per node is reported as ns_per_node.
// tools/time_gmapsyn_resample_scipy.py times scipy's map_coordinates on the
// same grid and window for the side-by-side figure.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "winteracter_headless.h"

namespace {

using namespace gmapsyn_parametros;
constexpr int n = 128;

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  fourier_input.grid = {n, n, n};
  gmapsyn_operations::memory_maps();
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        map_data.rho(i, j, k) = static_cast<float>(std::cos(6.2831853 * (i - 1) / n) +
                                                   0.5 * std::sin(6.2831853 * ((j - 1) + 2.0 * (k - 1)) / n));
}

void resample(benchmark::State& state, std::array<float, 6> limits) {
  prepare();
  map_data.map_limits = limits;
  map_data.map_steps = {1.0f / n, 1.0f / n, 1.0f / n};
  for (auto _ : state) {
    state.PauseTiming();
    winteracter::headless::reset();
    state.ResumeTiming();
    gmapsyn_operations::proc_carga();
    benchmark::DoNotOptimize(map_data.rhonew.v.data());
  }
  const double nodes = static_cast<double>(n + 1) * (n + 1) * (n + 1);
  state.counters["ns_per_node"] =
      benchmark::Counter(nodes * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GmapsynShiftedWindow(benchmark::State& state) { resample(state, {-0.3f, 0.7f, 0.25f, 1.25f, 1.4f, 2.4f}); }
void BM_GmapsynCopyPath(benchmark::State& state) { resample(state, {0, 1, 0, 1, 0, 1}); }

BENCHMARK(BM_GmapsynShiftedWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GmapsynCopyPath)->Unit(benchmark::kMillisecond);

}  // namespace
