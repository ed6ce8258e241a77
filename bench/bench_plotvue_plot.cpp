// One redraw of the plotting program's main window (dessin: extrema, graduations, the
// recording of every pattern, frame and texts), alone and rendered offscreen to a
// 1280 x 1024 PNG through the Qt renderer: a 100 000-point pattern, and 80 patterns of
// 5000 points with 20 excluded regions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "plotvue_bench_start.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_ini.h"
#include "qt/realwin_qt.h"
#include "realwin.h"
#include "realwin_headless.h"
#include "realwin_host.h"
#include "menu_module.h"

using plotvue_params::pv;

namespace {

plotvue_app::realwin_host host;

// A started program with room for the patterns, its window open, patterns of n points
// (a peak pattern over a background).
void prepare(int patterns, int points, int regions) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  start_plotvue_for_bench(std::max(patterns + 1, 15), points, &host);
  peak_patterns_for_bench(patterns, points, 0, 0.0f);
  pv.nombre_de_regions_exclues = regions;
  for (int k = 1; k <= regions; ++k) pv.ALOW(k) = 10.0f + 5.0f * k, pv.AHIGH(k) = pv.ALOW(k) + 1.0f;
}

void redraw(benchmark::State& state, int patterns, int points, int regions, bool render) {
  prepare(patterns, points, regions);
  for (auto _ : state) {
    dessin();
    if (render) realwin::qt::save_png(realwin::main_window(), "bench_plot.png", 1280, 1024);
  }
  state.counters["points"] = static_cast<double>(patterns) * points;
}

void BM_RedrawOf100000Points(benchmark::State& state) { redraw(state, 1, 100000, 0, false); }
void BM_RedrawOf100000PointsRendered(benchmark::State& state) { redraw(state, 1, 100000, 0, true); }
void BM_RedrawOf80Patterns20Regions(benchmark::State& state) { redraw(state, 80, 5000, 20, false); }
void BM_RedrawOf80Patterns20RegionsRendered(benchmark::State& state) { redraw(state, 80, 5000, 20, true); }

}  // namespace

BENCHMARK(BM_RedrawOf100000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawOf100000PointsRendered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawOf80Patterns20Regions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawOf80Patterns20RegionsRendered)->Unit(benchmark::kMillisecond);
