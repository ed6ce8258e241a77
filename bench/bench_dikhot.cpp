// The indexing searches: one run of the console driver per crystal system on
// its test line list (tests/data/dikhot/<pattern>.job, 20 lines of a cctbx
// pattern), the listing and summary written to a scratch folder and the
// window lines dropped. The counter gives the solutions the run reports.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "dikhot_driver.h"
#include "windows_module.h"

namespace {

void index_pattern(benchmark::State& state, const char* pattern) {
  dikhot::job j;
  std::string message;
  if (!dikhot::read_job(std::string(TESS_DATA_DIR) + "/dikhot/" + pattern + ".job", j, message)) {
    state.SkipWithError(message.c_str());
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "bench_dikhot";
  std::filesystem::create_directories(dir);
  const std::string base = (dir / pattern).string();
  windows_module::set_line_sink([](std::string_view) {});
  std::size_t found = 0;
  for (auto _ : state) {
    const dikhot::run_result r = dikhot::run_job(j, base);
    found = r.solutions.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["solutions"] = static_cast<double>(found);
  windows_module::set_line_sink({});
}

BENCHMARK_CAPTURE(index_pattern, cubic_silicon, "silicon")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(index_pattern, tetragonal_rutile, "rutile")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(index_pattern, hexagonal_corundum, "corundum")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(index_pattern, orthorhombic_aragonite, "aragonite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(index_pattern, monoclinic, "monoclinic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(index_pattern, triclinic, "triclinic")->Unit(benchmark::kMillisecond);

}  // namespace
