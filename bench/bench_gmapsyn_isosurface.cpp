// The isosurface mesh of a 64^3 and a 128^3 periodic map (whole cell, step 1,
// one level), reported per cell as ns_per_cell with the vertices kept.
// tools/time_isosurface_skimage.py times skimage's marching cubes on the same
// grids for the side-by-side figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "TSLB_Isosurface.h"

namespace {

gmapsyn_parametros::real_grid3 cosine_map(int n) {
  gmapsyn_parametros::real_grid3 g;
  g.n = {n, n, n};
  g.v.resize(static_cast<std::size_t>(n) * n * n);
  const double t = 6.283185307179586 / n;
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        g(i, j, k) = static_cast<float>(std::cos(t * (i - 1)) + std::cos(t * (j - 1)) + std::cos(t * (k - 1)) +
                                        0.5 * std::cos(2 * t * (i + j - 2)));
  return g;
}

void mesh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto rho = cosine_map(n);
  std::vector<iso_surfaces::mesh_vertex> vertices(iso_surfaces::mesh_capacity);
  const std::vector<float> level{0.4f};
  std::vector<int> counts(1);
  iso_surfaces::mesh_result r;
  for (auto _ : state) {
    r = iso_surfaces::calculate_mesh(rho, level, "TT", counts, vertices);
    benchmark::DoNotOptimize(vertices.data());
  }
  const double cells = std::pow(n + 3.0, 3);
  state.counters["ns_per_cell"] =
      benchmark::Counter(cells * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["vertices"] = r.kept;
}
BENCHMARK(mesh)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
