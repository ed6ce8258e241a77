// The data-reduction program on 10^5 and 4x10^5 observations: the merge walk
// alone (the sorted observations in place, the detailed listing written to a
// stream that drops it) and a whole run (reading, sort, merge, listing,
// intensity file). The data are simulated: an orthorhombic cell (P 21 21 21,
// 12 x 15 x 18 A, Mo K-alpha) with every index of the full sphere to
// d = 0.6 A measured once, then again at random until the count is reached,
// in the ShelX-like layout.
//
// BM_listing_file writes the walk's detailed listing to a file and times it
// beside one write of as many bytes to another file (each file made, written
// and closed in turn). BM_listing_disk does the same with each file flushed
// through to the disk before it is closed (an fsync of ours after its last
// record, of the plain write after its fwrite): the speed of the disk, not of
// the page cache. Its files go to the folder SXREDUX_DISK_DIR (the temporary
// folder when unset).
//
// The merge makes its listing on several threads (TESS_THREADS, see
// sxr_merge.h): the walk and the whole run are timed by the clock, their
// processor time is that of every thread of the process.
//
// With SXREDUX_BENCH_DIR set, the job bench.red of that folder (written by
// tools/time_sxredux_merge.py) is measured too, under the name "file".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "fortio.h"
#include "side_by_side.h"
#include "sxr_merge.h"
#include "sxr_run.h"
#include "sxr_state.h"

namespace {

namespace fsys = std::filesystem;

// The state of the benchmarked run.
sxredux::reduction_state rs;

// Writes the simulated job bench.red / bench.hkl of n observations in dir.
void write_job(const fsys::path& dir, int n) {
  fsys::create_directories(dir);
  std::ofstream(dir / "bench.red") << "simulated orthorhombic data\nFILE  bench.hkl\nCODE  bench\n"
                                      "CELL 12 15 18 90 90 90\nWAVE 0.71073\nSPGR P 21 21 21\nHKL_T 0\n";
  const double a = 12, b = 15, c = 18, smax = 1.0 / 0.6;
  std::vector<std::array<int, 3>> index;
  for (int h = -20; h <= 20; ++h)
    for (int k = -25; k <= 25; ++k)
      for (int l = -30; l <= 30; ++l) {
        const double s = std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (c * c));
        if ((h || k || l) && s <= smax) index.push_back({h, k, l});
      }
  std::mt19937 rng(20050312);
  std::uniform_int_distribution<std::size_t> pick(0, index.size() - 1);
  std::uniform_real_distribution<double> noise(0.9, 1.1);
  std::FILE* f = std::fopen((dir / "bench.hkl").c_str(), "w");
  for (int i = 0; i < n; ++i) {
    const auto& h = index[i < static_cast<int>(index.size()) ? static_cast<std::size_t>(i) : pick(rng)];
    // an intensity that depends only on the class of h
    const double base = 50.0 + std::fmod(std::abs(h[0] * 7919 + h[1] * 104729 + h[2] * 1299709), 5000.0);
    std::fprintf(f, "%4d%4d%4d%8.2f%8.2f\n", h[0], h[1], h[2], base * noise(rng), std::sqrt(base));
  }
  std::fclose(f);
}

// A stream that drops what is written to it.
class null_buffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Runs the job of dir up to the sorted table and the prepared symmetry.
void load(const fsys::path& dir) {
  const fsys::path home = fsys::current_path();
  fsys::current_path(dir);
  fortio::capture_output console;
  const std::vector<std::string> args{"bench"};
  sxredux::setup_run(rs, args);
  sxredux::read_and_sort(rs);
  sxredux::prepare_merge(rs);
  fsys::current_path(home);
}

void merge_walk(benchmark::State& state, const fsys::path& dir) {
  load(dir);
  null_buffer nb;
  std::ostream null_stream(&nb);
  fortio::redirect_unit(sxredux::lun_out, null_stream);
  fortio::capture_output console;
  for (auto _ : state) {
    rs.tot = sxredux::run_totals{};
    sxredux::merge_reflections(rs);
    benchmark::DoNotOptimize(rs.groups.data());
  }
  fortio::restore_unit(sxredux::lun_out);
  sxredux::finish_run();
  state.counters["observations"] = static_cast<double>(rs.obs.size());
  state.counters["groups"] = rs.tot.groups;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rs.obs.size()));
}

void whole_run(benchmark::State& state, const fsys::path& dir) {
  const fsys::path home = fsys::current_path();
  fsys::current_path(dir);
  for (auto _ : state) {
    fortio::capture_output console;
    const std::vector<std::string> args{"bench"};
    if (sxredux::sxredux_main(rs, args) != 0) state.SkipWithError("the run stopped");
  }
  fsys::current_path(home);
  state.counters["observations"] = static_cast<double>(rs.obs.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rs.obs.size()));
}

fsys::path simulated(int n);

// The merge with its listing written to a file of dir, beside one plain write
// of the same bytes to the same folder; with to_disk both reach the disk
// (fsync) before they are closed.
void listing_beside_plain_write(benchmark::State& state, const fsys::path& dir, const std::string& stem, bool to_disk) {
  load(simulated(static_cast<int>(state.range(0))));
  const fsys::path listing = dir / (stem + "listing.out");
  const fsys::path plain = dir / (stem + "plain.out");
  fortio::capture_output console;
  const auto ours = [&] {
    fortio::open(sxredux::lun_out, listing.string(), fortio::file_status::replace);
    rs.tot = sxredux::run_totals{};
    sxredux::merge_reflections(rs);
    if (to_disk && !fortio::sync(sxredux::lun_out)) state.SkipWithError("the listing did not reach the disk");
    fortio::close(sxredux::lun_out);
  };
  ours();
  const std::string bytes(static_cast<std::size_t>(fsys::file_size(listing)), 'x');
  const auto peer = [&] {
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    if (to_disk) {
      std::fflush(f);
      if (::fsync(::fileno(f)) != 0) state.SkipWithError("the plain file did not reach the disk");
    }
    std::fclose(f);
  };
  side_by_side::run(state, ours, peer, true);
  sxredux::finish_run();
  fsys::remove(listing);
  fsys::remove(plain);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_listing_file(benchmark::State& state) {
  listing_beside_plain_write(state, fsys::temp_directory_path(), "bench_sxredux_", false);
}

void BM_listing_disk(benchmark::State& state) {
  const char* where = std::getenv("SXREDUX_DISK_DIR");
  const fsys::path dir = where && *where ? fsys::path(where) : fsys::temp_directory_path();
  listing_beside_plain_write(state, dir, "bench_sxredux_disk_", true);
}

fsys::path simulated(int n) {
  const fsys::path dir = fsys::temp_directory_path() / ("bench_sxredux_" + std::to_string(n));
  if (!fsys::exists(dir / "bench.hkl")) write_job(dir, n);
  return dir;
}

void BM_merge_walk(benchmark::State& state) { merge_walk(state, simulated(static_cast<int>(state.range(0)))); }
void BM_whole_run(benchmark::State& state) { whole_run(state, simulated(static_cast<int>(state.range(0)))); }

BENCHMARK(BM_merge_walk)->Arg(100000)->Arg(400000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_listing_file)->Arg(100000)->Arg(400000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_listing_disk)->Arg(100000)->Arg(400000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_whole_run)->Arg(100000)->Arg(400000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

const bool file_registered = [] {
  const char* dir = std::getenv("SXREDUX_BENCH_DIR");
  if (!dir || !*dir) return false;
  const fsys::path d = fsys::absolute(dir);
  benchmark::RegisterBenchmark("BM_merge_walk/file", [d](benchmark::State& s) { merge_walk(s, d); })
      ->MeasureProcessCPUTime()
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_whole_run/file", [d](benchmark::State& s) { whole_run(s, d); })
      ->MeasureProcessCPUTime()
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
