// One redraw of the windowed refinement program's live plot on the headless
// kit: a pattern of 70 000 points (the standard MaxPOINT) with its
// reflection marks, recorded into the plot window as after a cycle.
#include <benchmark/benchmark.h>

#include "pn_wplot_params.h"
#include "pravon_hooks.h"
#include "realwin.h"
#include "realwin_headless.h"
#include "win_plot_job.h"

namespace {

void BM_LivePlotRedraw(benchmark::State& state) {
  realwin::headless::reset();
  const int points = static_cast<int>(state.range(0));
  win_plot_job::make_two_patterns(points);
  pravon_params::refinement_state.NPATT = 1;
  int cycle = 0;
  for (auto _ : state) {
    plot_patterns(++cycle % 10 + 1);
    benchmark::ClobberMemory();
  }
  const std::string dump = realwin::headless::dump(pn_wplot_params::plot_state.plot_window);
  state.counters["points"] = points;
  state.counters["recorded_ops"] = static_cast<double>(std::count(dump.begin(), dump.end(), '\n'));
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_LivePlotRedraw)->Arg(70000)->Unit(benchmark::kMillisecond);

}  // namespace
