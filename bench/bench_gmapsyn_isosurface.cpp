// The isosurface mesh of a 64^3 and a 128^3 periodic map (whole cell, step 1,
// one level), reported per cell as ns_per_cell with the vertices kept.
// tools/time_isosurface_skimage.py times skimage's marching cubes on the same
// grids for the side-by-side figure.  Then one drag step of the viewer at the
// full 150000 vertices: the turn of every vertex and the redraw into the view
// bitmap on the headless kit (whose transcript is cleared between steps).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "TSLB_Isosurface.h"
#include "gmapsyn_iso.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "winteracter.h"
#include "winteracter_headless.h"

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

// The viewer with the mesh of the 128^3 map (the full capacity) as its surface.
void full_surface() {
  namespace gp = gmapsyn_parametros;
  winteracter::headless::reset();
  winteracter::main_window_options o;
  o.title = "bench";
  winteracter::open_main_window(o);
  const auto rho = cosine_map(128);
  auto& iso = gp::iso_data;
  iso.iso_mesh.assign(iso_surfaces::mesh_capacity, {});
  const std::vector<float> level{0.4f};
  std::vector<int> counts(1);
  iso.iso_mesh_count = iso_surfaces::calculate_mesh(rho, level, "TT", counts, iso.iso_mesh).kept;
  for (auto& p : iso.iso_mesh)  // a cell of 10 angstrom about its centre
    for (int c = 0; c < 3; ++c) p[c] = 10.0f * (p[c] - 0.5f);
  gp::view_settings.frame_box = {-7.0f, 7.0f, -7.0f, 7.0f};
  menu_plot::plot_settings.plot_mode = 4;
  menu_plot::plot_settings.mouse_button = 1;
  menu_plot::plot_settings.last_pointer = {0.0f, 0.0f};
}

void drag_step(benchmark::State& state) {
  full_surface();
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.05f;
    menu_plot::iso_mousemove(x, 0.02 * x);  // a turn about y and about x, then the redraw
    state.PauseTiming();
    winteracter::headless::clear_transcript();
    state.ResumeTiming();
  }
  state.counters["vertices"] = gmapsyn_parametros::iso_data.iso_mesh_count;
}
BENCHMARK(drag_step)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
