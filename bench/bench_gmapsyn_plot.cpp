// gmapsyn's viewer on a 64^3 map of 20 levels: one redraw of a section in each mode
// (contour lines, filled contours, 3-D surface), and the animation through the 65 layers of
// the z axis in filled contours, on the headless kit (display lists, no pixels).
#include <benchmark/benchmark.h>

#include <cmath>

#include "TSLB_cryst_types.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "winteracter.h"
#include "winteracter_headless.h"

namespace {

using namespace gmapsyn_parametros;
constexpr int n = 64;

void prepare() {
  winteracter::headless::reset();
  winteracter::main_window_options options;
  options.title = "bench";
  winteracter::open_main_window(options);
  winteracter::set_status_parts({5000, 3000, -1});
  static bool done = false;
  if (!done) {
    done = true;
    crystal_types::set_crystal_cell({10, 10, 10}, {90, 90, 90}, fourier_input.cell);
    fourier_input.grid = {n, n, n};
    gmapsyn_operations::memory_maps();
    for (int k = 1; k <= n; ++k)
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
          map_data.rho(i, j, k) = static_cast<float>(std::cos(6.2831853 * (i - 1) / n) +
                                                     0.5 * std::sin(6.2831853 * ((j - 1) + 2.0 * (k - 1)) / n));
    map_data.map_limits = {0, 1, 0, 1, 0, 1};
    map_data.map_steps = {1.0f / n, 1.0f / n, 1.0f / n};
    gmapsyn_operations::proc_carga();
  }
  menu_plot::plot_settings = {};
  view_settings.layer = {1, 1, 9};
}

void BM_ViewerRedraw(benchmark::State& state) {
  prepare();
  menu_plot::plot_settings.plot_mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    menu_plot::draw_plot_pg();
    state.PauseTiming();
    winteracter::headless::clear_transcript();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ViewerRedraw)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ViewerAnimation65Layers(benchmark::State& state) {
  prepare();
  menu_plot::plot_settings.plot_mode = 2;
  for (auto _ : state) {
    menu_plot::proc_simul();
    state.PauseTiming();
    winteracter::headless::clear_transcript();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ViewerAnimation65Layers)->Unit(benchmark::kMillisecond);

}  // namespace

