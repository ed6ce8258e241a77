// The plotting program's free-format reader (format 1) on a 10^6-line X Y file, through
// the reading dispatcher: one read is open, comment scan, layout choice, every point with
// its σ estimate, and the copy of the pattern.  tools/time_plotvue_format1.py times the
// same read against numpy.loadtxt and xylib's xyconv.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_ini.h"

using plotvue_params::pv;

namespace {

const std::string& million_line_file() {
  static const std::string name = [] {
    const std::string file = "/tmp/bench_plotvue_format1_xy.dat";
    std::ofstream out(file);
    out << "! 10^6 points\n";
    char line[64];
    for (int i = 0; i < 1000000; ++i) {
      std::snprintf(line, sizeof line, "%10.4f %12.2f\n", 5.0 + 0.0001 * i, 100.0 + static_cast<double>((i * 7919LL) % 90000) * 0.37);
      out << line;
    }
    return file;
  }();
  return name;
}

void prepare(int max_points) {
  pv = plotvue_params::state_type{};
  pv.MaxCourbes = 4, pv.MaxPoints = max_points, pv.MaxRefl = 10;
  plotvue_params::allocate_arrays();
  plotvue_params::allocate_sigma_arrays();
  init_param();
  pv.run_Plotvue_by_command_line = true;
}

void BM_ReadMillionLines(benchmark::State& state) {
  const std::string& file = million_line_file();
  prepare(1000000);
  for (auto _ : state) {
    pv.Npat = pv.nb_pattern_to_plot = 0;
    pv.file_name = file;
    pv.Num_file_format = 1;
    lecture_fichier();
    if (!pv.Lecture_ok || pv.nombre_de_points(1) != 1000000) state.SkipWithError("read failed");
  }
  state.counters["points"] = pv.nombre_de_points(1);
}

}  // namespace

BENCHMARK(BM_ReadMillionLines)->Unit(benchmark::kMillisecond);
