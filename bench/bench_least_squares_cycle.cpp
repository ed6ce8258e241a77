// One full least-squares cycle (iter with NCY = 1) of a powder job of about
// 10^4 points, 10^3 reflections of nine phases and 111 refined parameters,
// and the shares of its parts timed alone on the same state: the pattern
// calculation with its normal-matrix accumulation, the solution (dp_inv) and
// the shift application with its report (outptr), the chi-squared of the
// last cycle (chisq1, with the correlation factor of its residuals) and the
// reflection assignment of the first cycle (assignk). The phases are refined by
// profile matching, so no structure factor enters this cycle (the structure
// factors have their own benchmark, bench_structure_factors).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "TSLB_Profile_Finger.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fcal1.h"
#include "frfact.h"
#include "fortio.h"
#include "fxtal.h"
#include "pravon_bench_support.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "reflections_mod.h"

// Every heap allocation of the program counted, to see what one cycle asks
// for beyond its shift history.
namespace {
std::atomic<long> heap_allocations{0};
}  // namespace

[[gnu::noinline]] void* take(std::size_t n) {
  heap_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void give_back(void* p) noexcept { std::free(p); }

void* operator new(std::size_t n) { return take(n); }
void operator delete(void* p) noexcept { give_back(p); }
void operator delete(void* p, std::size_t) noexcept { give_back(p); }

namespace {

namespace pp = pravon_params;
namespace ps = pp::prof_slot;
namespace gs = pp::glb_slot;
auto& rs = pp::refinement_state;

struct phase_setup {
  const char* symbol;
  std::array<float, 6> cell;
};
constexpr phase_setup phases[] = {{"P 1 21/c 1", {7.1f, 9.3f, 11.2f, 90, 104.0f, 90}},
                                 {"P b c a", {8.4f, 9.1f, 10.3f, 90, 90, 90}},
                                 {"P 4/m m m", {3.905f, 3.905f, 4.15f, 90, 90, 90}},
                                 {"F m -3 m", {8.1f, 8.1f, 8.1f, 90, 90, 90}},
                                 {"P 63/m m c", {5.3f, 5.3f, 8.6f, 90, 90, 120}},
                                 {"I 4/m c m", {6.2f, 6.2f, 7.7f, 90, 90, 90}},
                                 {"R -3 c", {4.7602f, 4.7602f, 12.9933f, 90, 90, 120}},
                                 {"P n m a", {5.5f, 7.7f, 5.4f, 90, 90, 90}},
                                 {"C 1 2/c 1", {9.7f, 8.9f, 5.3f, 90, 105.6f, 90}}};
constexpr int nph = 9;

int n_refined = 0;
void refine(pp::coded_value& c, float value) { pravon_bench::refine(c, value, n_refined); }

void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  pp::deallocate_all();
  rs.MaxPOINT = 10010;
  rs.MaxREFLT = 4000;
  rs.MaxPARAM = 160;
  rs.MaxOVERL = 1024;
  rs.NPATT = 1;
  rs.Nph = nph;
  rs.NCY = 1;
  rs.Eps = 0.1f;
  rs.R_at = rs.R_an = rs.R_pr = rs.R_gl = 1.0f;
  rs.Opt = 1;
  rs.shift_convergence_test = 1;
  pp::allocate_arrays();
  prof_finger::init_prof_val();
  auto& pat = rs.pattern[1];
  pat.Pat_Use = 1;
  pat.Uni = 0;
  pat.lambda1 = pat.Lambda2 = 1.5406f;
  pat.Ratio[1] = 1.0f;
  pat.Thmin = 10.0f;
  pat.Step = 0.01f;
  pat.Thmax = 110.0f;
  pat.Wdt = 8.0f;
  pat.AsyLim = 40.0f;
  pat.Bkpos = 60.0f;
  pat.W_PAT = 1.0f;
  pat.const_step = 1;
  pat.NPTS = static_cast<int>((pat.Thmax - pat.Thmin) / pat.Step + 1.5f);
  for (int i = 1; i <= pat.NPTS; ++i) {
    pp::TXV(i, 1) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    pp::Y(i, 1) = 100.0f + static_cast<float>(i % 17);
    pp::VAR(i, 1) = pp::Y(i, 1);
    pp::BK(i, 1) = 100.0f;
  }
  int n = 0;
  for (int ph = 1; ph <= nph; ++ph) {
    pravon_bench::profile_matching_phase(ph, phases[ph - 1].symbol, phases[ph - 1].cell, 2, n);
    rs.phase[ph].phase_name = phases[ph - 1].symbol;
    rs.phase_pattern[ph][1].prof_param[ps::Scale].value = 1.0f;
  }
  // 111 refined parameters: 12 per phase (the cell through A, B and C) and three
  // of the pattern; more of the profile slots would make the matrix singular
  // (S_L and D_L together, GauSiz beside U and W for this profile).
  for (int ph = 1; ph <= nph; ++ph) {
    auto& t = rs.phase_pattern[ph][1].prof_param;
    for (int s : {ps::U, ps::V, ps::W, ps::X, ps::Y}) refine(t[s], t[s].value);
    for (int s : {ps::Asy1, ps::Asy2}) refine(t[s], 0.02f);
    refine(t[ps::S_L], 0.01f);
    refine(t[ps::Bov], 0.2f);
    for (int k = 0; k < 3; ++k) refine(t[ps::Cell + k], t[ps::Cell + k].value);
  }
  for (int g : {gs::Zero, gs::SyCos, gs::SySin}) refine(pat.pattern_params[g], 0.0f);
  rs.n_refined = n_refined;
  for (int i = 1; i <= n_refined; ++i) pp::NAMPAR(i) = "p" + std::to_string(i);
  assignk(1, pat.NPTS);
  // The listing and summary go to scratch files.
  const auto dir = std::filesystem::temp_directory_path();
  fortio::open(7, (dir / "bench_cycle.out").string(), fortio::file_status::replace);
  fortio::open(8, (dir / "bench_cycle.sum").string(), fortio::file_status::replace);
  fortio::open(6, (dir / "bench_cycle.console").string(), fortio::file_status::replace);
}

double seconds_of(const auto& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Keeps the refined values of the state and the intensities (which the
// extraction of each cycle changes), so that every timing starts from the
// same state.
std::vector<float> values() {
  std::vector<float> v;
  for (int r = 1; r <= rs.MaxREFLT; ++r) v.push_back(pp::FF(r, 1));
  for (int ph = 1; ph <= nph; ++ph)
    for (auto& c : rs.phase_pattern[ph][1].prof_param) v.push_back(c.value);
  for (auto& c : rs.pattern[1].pattern_params) v.push_back(c.value);
  return v;
}
void restore(const std::vector<float>& v) {
  std::size_t i = 0;
  for (int r = 1; r <= rs.MaxREFLT; ++r) pp::FF(r, 1) = v[i++];
  for (int ph = 1; ph <= nph; ++ph)
    for (auto& c : rs.phase_pattern[ph][1].prof_param) c.value = v[i++];
  for (auto& c : rs.pattern[1].pattern_params) c.value = v[i++];
}

void cycle(benchmark::State& state) {
  set_up();
  const std::vector<float> start = values();
  double total = 0.0, assign = 0.0, calc = 0.0, chi2 = 0.0, solve = 0.0, shifts = 0.0;
  long cycle_allocations = 0, calc_allocations = 0;
  for (auto _ : state) {
    restore(start);
    int status = 0, n = rs.n_refined;
    try {
      const long before = heap_allocations.load();
      total += seconds_of([&] { iter(status, n); });
      cycle_allocations += heap_allocations.load() - before;
    } catch (const pravon_inout::program_stop&) {
      fortio::flush(6);
      state.SkipWithError("the cycle stopped: see bench_cycle.console");
      return;
    }
    // The parts alone, on the state the cycle left.
    restore(start);
    const int m = rs.n_refined;
    for (int i = 1; i <= m; ++i) {
      pp::VX(i) = 0.0f;
      for (int j = 1; j <= m; ++j) pp::RJAC(i, j) = 0.0f;
    }
    assign += seconds_of([&] { assignk(1, rs.pattern[1].NPTS); });
    const long before_calc = heap_allocations.load();
    calc += seconds_of([&] {
      int hg = 0, hl = 0;
      calc_patterns_2theta(1, hg, hl);
    });
    calc_allocations += heap_allocations.load() - before_calc;
    chi2 += seconds_of([&] { chisq1(1, 1, 0); });
    for (int i = 1; i <= m; ++i) {
      pp::RJAC(i, i) += 1.0f;  // keep the copy regular whatever the data
      for (int j = i; j <= m; ++j) pp::RJAC(j, i) = pp::RJAC(i, j);
    }
    solve += seconds_of([&] { dp_inv(pp::RJAC, pp::VX, m, rs.condition_number); });
    for (int i = 1; i <= m; ++i) pp::VX(i) *= 1.0e-6f;
    shifts += seconds_of([&] {
      int cycle = 1, code = 0;
      outptr(cycle, code);
    });
  }
  const double it = static_cast<double>(state.iterations());
  int nrefl = 0;
  for (int ph = 1; ph <= nph; ++ph) nrefl += rs.phase_pattern[ph][1].n_refl;
  state.counters["points"] = rs.pattern[1].NPTS;
  state.counters["reflections"] = nrefl;
  state.counters["refined"] = rs.n_refined;
  state.counters["cycle_ms"] = 1e3 * total / it;
  // Heap allocations of one cycle (its messages and report lines included)
  // and of the pattern calculation with its normal-matrix accumulation alone.
  state.counters["cycle_allocations"] = static_cast<double>(cycle_allocations) / it;
  state.counters["calc_allocations"] = static_cast<double>(calc_allocations) / it;
  state.counters["assign_share"] = assign / total;
  state.counters["calc_share"] = calc / total;
  state.counters["chi2_share"] = chi2 / total;
  state.counters["structure_factor_share"] = 0.0;
  state.counters["solution_share"] = solve / total;
  state.counters["shift_share"] = shifts / total;
  // What the parts timed alone leave of the cycle: they take the state the
  // cycle before left, and the cycle's own calculation costs more than the
  // same calculation repeated (the per-reflection set-up of its profiles).
  state.counters["other_share"] = 1.0 - (assign + calc + chi2 + solve + shifts) / total;
}

}  // namespace

BENCHMARK(cycle)->Unit(benchmark::kMillisecond)->Iterations(8);
