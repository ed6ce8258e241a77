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
  for (int p = 1; p <= patterns; ++p) {
    for (int i = 1; i <= points; ++i) {
      const float x = 10.0f + 110.0f * static_cast<float>(i - 1) / static_cast<float>(points - 1);
      pv.X(i, p) = x;
      pv.Y(i, p) = 100.0f + 20.0f * p + 5000.0f * std::exp(-std::pow(std::fmod(x, 7.3f) - 3.6f, 2.0f) * 20.0f);
    }
    pv.nombre_de_points(p) = points;
    pv.trace_pattern(p) = true;
    pv.pattern(p) = pv.set_pattern(p) = {255 + 40 * p, 1, 1.0f, 1, 1};
  }
  pv.Npat = pv.nb_pattern_to_plot = patterns;
  pv.Lecture_ok = true;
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
