// The plotting program's calculations on a 100 000-point pattern: the 1-5-10 smoothing
// (3 passes), the Fourier filter (a window of 20 points), the integration of a 10 000-point
// region with its propagated error, and the sum and difference of two patterns on grids
// shifted by a fifth of a step (the difference's partner search is one merge over X).
#include <benchmark/benchmark.h>

#include <cmath>

#include "plotvue_params.h"
#include "pvu_calc.h"

using plotvue_params::pv;

namespace {

constexpr int points = 100000;

// Two loaded patterns: a peak every 500 points on a background, the second on a grid
// shifted by 0.2 of a step with one point in 50 missing.
void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  pv = plotvue_params::state_type{};
  pv.MaxCourbes = 4, pv.MaxPoints = points, pv.MaxRefl = 10;
  plotvue_params::allocate_arrays();
  plotvue_params::allocate_sigma_arrays();
  pv.eps = 1e-6f;
  for (int p = 1; p <= 2; ++p) {
    int n = 0;
    for (int i = 0; i < points; ++i) {
      if (p == 2 && i % 50 == 7) continue;
      ++n;
      const float x = 5.0f + 0.001f * static_cast<float>(i) + (p == 2 ? 0.0002f : 0.0f);
      const float peak = 1000.0f * std::exp(-0.5f * std::pow(std::fmod(x, 0.5f) - 0.25f, 2.0f) / 1e-4f);
      pv.X(n, p) = x;
      pv.Y(n, p) = 100 + peak;
      pv.sigY(n, p) = std::sqrt(pv.Y(n, p));
    }
    pv.nombre_de_points(p) = n;
    pv.trace_pattern(p) = true;
  }
  pv.Npat = 2;
}

void BM_Smoothing3Passes(benchmark::State& state) {
  setup();
  for (auto _ : state) pvu_calc::smoothed_curve(1, 3);
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_FourierFilterWindow20(benchmark::State& state) {
  setup();
  for (auto _ : state) benchmark::DoNotOptimize(pvu_calc::fourier_filtered_curve(1, 20));
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_IntegrationOf10000Points(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    int i1 = 40001, i2 = 50000;
    float l1 = 100, l2 = 100;
    benchmark::DoNotOptimize(pvu_calc::integrate(1, i1, i2, l1, l2, true));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_SumOfTwoPatterns(benchmark::State& state) {
  setup();
  for (auto _ : state) pvu_calc::addition();
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_DifferenceOnShiftedGrids(benchmark::State& state) {
  setup();
  int k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(k = pvu_calc::difference(1, 2));
  state.counters["matched"] = k;
  state.SetItemsProcessed(state.iterations() * points);
}

}  // namespace

BENCHMARK(BM_Smoothing3Passes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourierFilterWindow20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegrationOf10000Points)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumOfTwoPatterns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferenceOnShiftedGrids)->Unit(benchmark::kMillisecond);
