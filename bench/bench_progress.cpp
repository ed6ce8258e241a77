// The map loader's progress bar set once per node: 10^6 updates of a bar on the headless
// backend, where a value whose shown percentage is unchanged costs no repaint.  The time
// per call is printed.
#include <benchmark/benchmark.h>

#include "winteracter.h"
#include "winteracter_headless.h"

namespace {

namespace w = winteracter;

void BM_ProgressPerNode(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  w::headless::reset();
  w::dialog_resource loading{112, "Loading...", {{1048, w::field_kind::progress, "", 0, 100}}};
  w::load_dialog(loading);
  w::show_dialog(w::show_mode::semi_modeless);
  for (auto _ : state) {
    w::set_progress_range(1048, 0, 100);
    for (int c = 1; c <= nodes; ++c)
      w::set_progress(1048, static_cast<int>((100LL * c + nodes / 2) / nodes));
    benchmark::DoNotOptimize(w::progress(1048));
  }
  state.SetItemsProcessed(state.iterations() * nodes);
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * nodes,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["lines_per_run"] =
      static_cast<double>(w::headless::transcript().size()) / static_cast<double>(state.iterations());
  w::headless::reset();
}
BENCHMARK(BM_ProgressPerNode)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
