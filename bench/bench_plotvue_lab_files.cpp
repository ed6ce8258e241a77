// The plotting program's readers of large laboratory files through the reading dispatcher:
// a 100 000-point XRDML scan (its intensities on one line), a 70-detector HRSPX file of
// 2500 steps (format 53) and a 10^6-line UXD scan.  For the comparison with xylib's
// xyconv: xyconv -t xrdml / uxd on the files this benchmark writes to /tmp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_ini.h"

using plotvue_params::pv;

namespace {

// Spreads the values without random numbers: 7919 and 90000 share no factor, so the results repeat
// only after 90000 indices and stay within 100 to 90099. Index 12 gives 95028 % 90000 + 100 =
// 5128. At five digits or fewer, the default stream format prints them as plain integers.
double count(long long i) { return 100.0 + static_cast<double>((i * 7919LL) % 90000); }

const std::string& xrdml_file() {
  // The static initializer writes the file once per process, at the first call; the stream closes
  // as the lambda returns, so the text is complete before a reader opens it.
  static const std::string name = [] {
    const std::string file = "/tmp/bench_plotvue_100k.xrdml";
    std::ofstream out(file);
    // The end position matches the count: 5.0 + 99999 steps of 0.001 = 104.999.
    out << "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<xrdMeasurement measurementType=\"Scan\">\n<scan>\n"
           "<dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
           "<startPosition>5.0</startPosition>\n<endPosition>104.999</endPosition>\n</positions>\n"
           "<commonCountingTime unit=\"seconds\">1</commonCountingTime>\n<intensities unit=\"counts\">";
    for (int i = 0; i < 100000; ++i) out << (i ? " " : "") << count(i);
    out << "</intensities>\n</dataPoints>\n</scan>\n</xrdMeasurement>\n</xrdMeasurements>\n";
    return file;
  }();
  return name;
}

const std::string& spx_file() {
  static const std::string name = [] {
    const std::string file = "/tmp/bench_plotvue_70x2500.spx";
    std::ofstream out(file);
    for (int l = 0; l < 7; ++l) out << "header " << l << "\n";
    char buf[32];
    for (int k = 0; k < 2500; ++k) {
      // Each step takes eight lines: the step number, 1.0 and seven angles 20 degrees apart, then
      // 70 counts, ten to a line.
      out << k << " 1.0";
      for (int b = 0; b < 7; ++b) {
        std::snprintf(buf, sizeof buf, " %.3f", 5.0 + 20.0 * b + 0.005 * k);
        out << buf;
      }
      out << "\n";
      // The index runs on across steps, so step 1 starts at count(70).
      for (int j = 0; j < 70; ++j) out << " " << count(70LL * k + j) << (j % 10 == 9 ? "\n" : "");
    }
    return file;
  }();
  return name;
}

const std::string& uxd_file() {
  static const std::string name = [] {
    const std::string file = "/tmp/bench_plotvue_1e6.uxd";
    std::ofstream out(file);
    out << "_FILEVERSION=1\n_DRIVE='COUPLED'\n_STEPTIME=1.0\n_STEPSIZE=0.000100\n_START=5.000000\n_2THETA=5.000000\n"
           "_STEPCOUNT=1000000\n_COUNTS\n";
    char buf[32];
    for (int i = 0; i < 1000000; ++i) {
      std::snprintf(buf, sizeof buf, "%10.0f\n", count(i));
      out << buf;
    }
    return file;
  }();
  return name;
}

void prepare(int patterns, int max_points) {
  // The reset comes first because it would wipe the sizes, and the sizes must be set before the
  // arrays are allocated.
  pv = plotvue_params::state_type{};
  pv.MaxCourbes = patterns, pv.MaxPoints = max_points, pv.MaxRefl = 10;
  plotvue_params::allocate_arrays();
  plotvue_params::allocate_sigma_arrays();
  init_param();
  pv.run_Plotvue_by_command_line = true;
}

void read(benchmark::State& state, const std::string& file, int format, int points) {
  for (auto _ : state) {
    // Each pass starts with no pattern counted, so Npat afterwards reflects this read alone.
    pv.Npat = pv.nb_pattern_to_plot = 0;
    pv.file_name = file;
    pv.Num_file_format = format;
    lecture_fichier();
    // Checks the last pattern loaded, so a reader that stops early cannot pass as a fast one.
    if (!pv.Lecture_ok || pv.nombre_de_points(pv.Npat) != points) state.SkipWithError("read failed");
  }
  state.counters["points"] = pv.nombre_de_points(pv.Npat);
  state.counters["patterns"] = pv.Npat;
}

void BM_ReadXrdml100k(benchmark::State& state) {
  const std::string& file = xrdml_file();
  prepare(4, 100000);
  read(state, file, 13, 100000);
}

void BM_ReadSpx70x2500(benchmark::State& state) {
  const std::string& file = spx_file();
  // Room for 75 patterns, since the 70 detectors are read as separate patterns.
  prepare(75, 2500);
  read(state, file, 53, 2500);
}

void BM_ReadUxdMillionLines(benchmark::State& state) {
  const std::string& file = uxd_file();
  prepare(4, 1000000);
  read(state, file, 9, 1000000);
}

}  // namespace

BENCHMARK(BM_ReadXrdml100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSpx70x2500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUxdMillionLines)->Unit(benchmark::kMillisecond);
