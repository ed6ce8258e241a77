// The representation-analysis program on its largest bundled job (hematite:
// twelve elements, six irreps, a site of four atoms) and on the hardest case
// of its tables: a general position of I a -3 d, 48 atoms in the primitive
// cell, at k = 0 (three-dimensional irreps, 27 candidates each) and at H (a
// six-dimensional irrep, 108 candidates tested against up to 36 accepted
// vectors of 144 components). Measured: whole runs (reading, irreps,
// listing, analysis, files) in a scratch folder, and the per-site analysis
// alone with its output dropped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "fortio.h"
#include "kovrep_run.h"
#include "mod_kovrep.h"

namespace {

namespace fsys = std::filesystem;

const std::string ia3d_gamma = "TITLE Ia-3d general position\nSPGR I a -3 d\nKVEC 0 0 0 GM\nKOVRE AXIAL\n"
                               "ATOM Fe Fe 0.11 0.23 0.37\n";
const std::string ia3d_h = "TITLE Ia-3d general position at H\nSPGR I a -3 d\nKVEC 0 0 1 H\nKOVRE AXIAL\n"
                           "ATOM Fe Fe 0.11 0.23 0.37\n";

// A scratch folder holding the job <code>.smb.
fsys::path job(const std::string& code, const std::string& text) {
  const fsys::path dir = fsys::temp_directory_path() / "bench_kovrep";
  fsys::create_directories(dir);
  if (text.empty())
    fsys::copy_file(fsys::path(KOVREP_EXAMPLES) / (code + ".smb"), dir / (code + ".smb"),
                    fsys::copy_options::overwrite_existing);
  else
    std::ofstream(dir / (code + ".smb")) << text;
  return dir;
}

class null_buffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void whole_run(benchmark::State& state, const std::string& code, const std::string& text) {
  const fsys::path home = fsys::current_path();
  fsys::current_path(job(code, text));
  for (auto _ : state) {
    fortio::capture_output console;
    if (kovrep::run(std::vector<std::string>{code}) != 0) state.SkipWithError("the run stopped");
  }
  fsys::current_path(home);
}

void site_analysis(benchmark::State& state, const std::string& code, const std::string& text) {
  const fsys::path home = fsys::current_path();
  fsys::current_path(job(code, text));
  const auto run_state = std::make_unique<kovrep::kovrep_state>();
  kovrep::kovrep_state& ks = *run_state;
  {
    fortio::capture_output console;
    if (kovrep::run(ks, std::vector<std::string>{code}) != 0)
      state.SkipWithError("the run stopped");
  }
  fsys::current_path(home);
  null_buffer nb;
  std::ostream drop(&nb);
  fortio::redirect_unit(mod_kovrep::listing_unit, drop);
  fortio::redirect_unit(mod_kovrep::block_unit, drop);
  fortio::capture_output console;
  for (auto _ : state) {
    mod_kovrep::trans(ks, 1);
    mod_kovrep::decomp(ks);
    mod_kovrep::projection_operators(ks, 1);
  }
  fortio::restore_unit(mod_kovrep::block_unit);
  fortio::restore_unit(mod_kovrep::listing_unit);
  state.counters["atoms"] = ks.kov.natoms[0];
}

void BM_run_hematite(benchmark::State& s) { whole_run(s, "hematite", ""); }
void BM_run_ia3d_gamma(benchmark::State& s) { whole_run(s, "ia3d_gamma", ia3d_gamma); }
void BM_run_ia3d_h(benchmark::State& s) { whole_run(s, "ia3d_h", ia3d_h); }
void BM_site_hematite(benchmark::State& s) { site_analysis(s, "hematite", ""); }
void BM_site_ia3d_gamma(benchmark::State& s) { site_analysis(s, "ia3d_gamma", ia3d_gamma); }
void BM_site_ia3d_h(benchmark::State& s) { site_analysis(s, "ia3d_h", ia3d_h); }

BENCHMARK(BM_run_hematite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_run_ia3d_gamma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_run_ia3d_h)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_site_hematite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_site_ia3d_gamma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_site_ia3d_h)->Unit(benchmark::kMillisecond);

}  // namespace
