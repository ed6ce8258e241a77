// The plot written as PostScript and as HPGL (the texts only, no file): 80 patterns of
// 5000 points drawn as lines with markers, every point a few formatted lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "plotvue_bench_start.h"
#include "pvu_output.h"

using plotvue_params::pv;

namespace {

void prepare(int patterns, int points) {
  start_plotvue_for_bench(std::max(patterns + 1, 15), points, nullptr);
  peak_patterns_for_bench(patterns, points, 1, 1.0f);
  dessin();
}

void BM_PostScriptPage(benchmark::State& state) {
  prepare(80, 5000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string page = pvu_output::postscript_page();
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1.0e6;
}
BENCHMARK(BM_PostScriptPage)->Unit(benchmark::kMillisecond);

void BM_HpglText(benchmark::State& state) {
  prepare(80, 5000);
  for (auto _ : state) {
    const std::string text = pvu_output::hpgl_text();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_HpglText)->Unit(benchmark::kMillisecond);

}  // namespace
