// One full least-squares cycle (iter with NCY = 1) of a structural powder
// job read from its control file and set up as a run does: 10^4 points,
// about 10^3 reflections of one P -1 phase of 50 atoms, 150 refined
// parameters (x, y, z and B of 36 atoms, the scale, the zero point, U, V, W
// and Y). Beside the cycle, its parts timed alone on the same state: the
// reflection assignment (cycle 1 orders the reflections of each point), the
// pattern calculation with its normal-matrix accumulation (the structure
// factors included), the structure factors alone (stfac with derivatives on
// every reflection), the chi-squared (chisq1), the solution (dp_inv) and the
// shift application with its report (outptr). Also counted: the heap
// allocations of a cycle. The same for the PbSO4-like job of pbso4_job.h
// (5,251 points, about 260 reflections, 29 refined parameters), which
// tools/time_cycle_pyobjcryst.py times beside pyobjcryst (the driver
// time_cycle).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "TSLB_reflct_util.h"
#include "atom_job_support.h"
#include "fcal1.h"
#include "fortio.h"
#include "frfact.h"
#include "fxtal.h"
#include "heap_count_support.h"
#include "pbso4_job.h"
#include "pravon_init.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "reflections_mod.h"
#include "structure_factors_mod.h"

namespace {

namespace pp = pravon_params;
auto& rs = pp::refinement_state;

atom_job::saved_values start;

struct reflection {
  std::array<float, 3> h;
  float s2;
};
std::vector<reflection> reflections;

// Job 0 the P -1 job of atom_job_support.h, 1 the PbSO4-like job; each set
// up when a benchmark needs it.
void set_up(int job) {
  static int loaded = -1;
  if (loaded == job) return;
  loaded = job;
  // The job's files, listing and summary go to a scratch folder; the
  // console lines to a file there.
  const auto dir = std::filesystem::temp_directory_path() / "bench_least_squares_cycle";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  fortio::close(7);
  fortio::close(8);
  fortio::close(6);
  fortio::open(6, "cycle.console", fortio::file_status::replace);
  pravon_init::init_val();
  pp::deallocate_all();
  if (job == 0) {
    atom_job::job_size size;
    atom_job::set_up("cycle", size);
  } else {
    pbso4_job::set_up("pbso4");
  }
  start.save();
  reflections.clear();
  for (int r = 1; r <= rs.phase_pattern[1][1].n_refl; ++r) {
    const auto c = reflections_mod::unpack_code(pp::IREFS(r, 1));
    const std::array<float, 3> h = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    const float s = reflections_utilities::hs(h, rs.phase[1].phase_cell);
    reflections.push_back({h, s * s});
  }
}

double seconds_of(const auto& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void cycle(benchmark::State& state) {
  set_up(static_cast<int>(state.range(0)));
  double total = 0.0, assign = 0.0, calc = 0.0, sf = 0.0, chi2 = 0.0, solve = 0.0, shifts = 0.0;
  long cycle_allocations = 0;
  const pp::phase_state& ph = rs.phase[1];
  for (auto _ : state) {
    start.restore();
    int status = 0, n = rs.n_refined;
    try {
      cycle_allocations += heap_count::during([&] { total += seconds_of([&] { iter(status, n); }); });
    } catch (const pravon_inout::program_stop&) {
      fortio::flush(6);
      state.SkipWithError("the cycle stopped: see cycle.console");
      return;
    }
    // The parts alone, from the same start.
    start.restore();
    const int m = rs.n_refined;
    for (int i = 1; i <= m; ++i) {
      pp::VX(i) = 0.0f;
      for (int j = 1; j <= m; ++j) pp::RJAC(i, j) = 0.0f;
    }
    assign += seconds_of([&] { assignk(1, rs.pattern[1].NPTS); });
    calc += seconds_of([&] {
      auto& pat = rs.pattern[1];
      pat.points_in_range = pat.points_with_peaks = 0;
      int hg = 0, hl = 0;
      calc_patterns_2theta(1, hg, hl);
    });
    sf += seconds_of([&] {
      for (std::size_t r = 0; r < reflections.size(); ++r) {
        float f2 = 0.0f;
        structure_factors_mod::stfac(1, static_cast<int>(r + 1), 1, ph.Nsym, ph.Nat, 0, ph.Cen, reflections[r].h,
                                     reflections[r].s2, f2);
        benchmark::DoNotOptimize(f2);
      }
    });
    chi2 += seconds_of([&] { chisq1(1, 1, 0); });
    for (int i = 1; i <= m; ++i)
      for (int j = i; j <= m; ++j) pp::RJAC(j, i) = pp::RJAC(i, j);
    solve += seconds_of([&] { dp_inv(pp::RJAC, pp::VX, m, rs.condition_number); });
    shifts += seconds_of([&] {
      int cycle = 1, code = 0;
      outptr(cycle, code);
    });
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["points"] = rs.pattern[1].NPTS;
  state.counters["reflections"] = rs.phase_pattern[1][1].n_refl;
  state.counters["atoms"] = ph.Nat;
  state.counters["refined"] = rs.n_refined;
  state.counters["cycle_ms"] = 1e3 * total / it;
  state.counters["cycle_allocations"] = static_cast<double>(cycle_allocations) / it;
  state.counters["assign_share"] = assign / total;
  // The pattern calculation with its normal-matrix accumulation, structure
  // factors included; the structure factors alone are part of it.
  state.counters["calc_share"] = calc / total;
  state.counters["structure_factor_share"] = sf / total;
  state.counters["chi2_share"] = chi2 / total;
  state.counters["solution_share"] = solve / total;
  state.counters["shift_share"] = shifts / total;
  state.counters["other_share"] = 1.0 - (assign + calc + chi2 + solve + shifts) / total;
}

}  // namespace

BENCHMARK(cycle)->Arg(0)->Arg(1)->ArgName("job")->Unit(benchmark::kMillisecond)->Iterations(5);
