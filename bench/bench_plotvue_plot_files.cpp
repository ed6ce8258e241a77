// The plotting program's plot-description file (.pgf) of a large plot, 80 patterns of
// 5000 points (400 000 data lines): its text built, written as a file and read back
// into a reset program (the PostScript page of the same plot: bench_plotvue_outputs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "plotvue_bench_start.h"
#include "pvu_plotfiles.h"
#include "realwin_host.h"

using plotvue_params::pv;

namespace {

plotvue_app::realwin_host host;
constexpr int patterns = 80, points = 5000;

// A started program with room for the plot, its window open, no pattern loaded.
void start() { start_plotvue_for_bench(patterns + 1, points, &host); }

// The plot: 80 peak patterns over their backgrounds, drawn once.
void prepare() {
  start();
  peak_patterns_for_bench(patterns, points, 0, 0.0f);
  for (int p = 1; p <= patterns; ++p) pv.data_file(p).name = "/data/run_" + std::to_string(p) + ".xy";
  dessin();
}

void BM_PgfTextOf80Patterns(benchmark::State& state) {
  prepare();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = pvu_plotfiles::pgf_text().size();
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PgfWrittenAndReadBack(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    prepare();
    save_as_pgf("last");
    start();
    pv.file_name = "last.pgf";
    lecture_fichier_pgf();
    if (!pv.Lecture_ok || pv.Npat != patterns) state.SkipWithError("the plot did not read back");
  }
  std::filesystem::remove("last.pgf");
}

void BM_PgfReadOf80Patterns(benchmark::State& state) {
  prepare();
  save_as_pgf("last");
  for (auto _ : state) {
    state.PauseTiming();
    start();
    pv.file_name = "last.pgf";
    state.ResumeTiming();
    lecture_fichier_pgf();
  }
  std::filesystem::remove("last.pgf");
}

}  // namespace

BENCHMARK(BM_PgfTextOf80Patterns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgfWrittenAndReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgfReadOf80Patterns)->Unit(benchmark::kMillisecond);
