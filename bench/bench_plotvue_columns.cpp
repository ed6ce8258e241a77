// The column count of the plotting program's readers (macros::nombre_de_colonnes), which
// runs on every data line: a 10-column line and a 256 000-character XRDML-sized line of
// counts, with the -NaN check.
#include <benchmark/benchmark.h>

#include <string>

#include "macros.h"
#include "plotvue_params.h"

namespace {

std::string counts_line(std::size_t length) {
  std::string line;
  for (int k = 0; line.size() < length; ++k) line += std::to_string(1000 + (k * 7919) % 90000) + " ";
  line.resize(length);
  return line;
}

void columns(benchmark::State& state, const std::string& line) {
  int n = 0;
  for (auto _ : state) {
    macros::nombre_de_colonnes(line, n);
    benchmark::DoNotOptimize(n);
  }
  state.counters["columns"] = n;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_ColumnsOfATenColumnLine(benchmark::State& state) {
  columns(state, "  10.0250   1234.5  35.6  0.0012  7  8.5e-3  -2.25  100  1.5406  3");
}
void BM_ColumnsOfAnXrdmlSizedLine(benchmark::State& state) {
  static const std::string line = counts_line(256000);
  columns(state, line);
}

}  // namespace

BENCHMARK(BM_ColumnsOfATenColumnLine);
BENCHMARK(BM_ColumnsOfAnXrdmlSizedLine);
