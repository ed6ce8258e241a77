// One pattern calculation of a least-squares cycle (calc_patterns_2theta) on
// 10^5 points and about 10^3 reflections of three phases (corundum, silicon
// and a tetragonal phase, TCH profiles with axial asymmetry below 40
// degrees), with about 100 refined parameters, on the general path and on
// both fast paths. Printed: the time per point, per reflection evaluated at
// a point, and the share of the normal-matrix update in the calculation.
// tools/time_profile_pyobjcryst.py times python3-pyobjcryst's powder pattern
// of the same size for comparison (it computes the profile without
// derivatives: compare it with job 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "TSLB_Profile_Finger.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fcal1.h"
#include "fcal1_detail.h"
#include "pravon_bench_support.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
namespace ps = pp::prof_slot;
namespace gs = pp::glb_slot;
auto& rs = pp::refinement_state;

struct phase_setup {
  const char* symbol;
  std::array<float, 6> cell;
};
constexpr phase_setup phases[] = {{"R -3 c", {4.7602f, 4.7602f, 12.9933f, 90, 90, 120}},
                                 {"F d -3 m", {5.4309f, 5.4309f, 5.4309f, 90, 90, 90}},
                                 {"P 4/m m m", {3.905f, 3.905f, 4.15f, 90, 90, 90}}};

int n_refined = 0;
void refine(pp::coded_value& c, float value) { pravon_bench::refine(c, value, n_refined); }

// The pattern, its reflection lists and the refined parameters.
void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  pp::deallocate_all();
  rs.MaxPOINT = 100010;
  rs.MaxREFLT = 4000;
  rs.MaxPARAM = 120;
  rs.MaxOVERL = 1024;
  rs.NPATT = 1;
  rs.Nph = 3;
  pp::allocate_arrays();
  prof_finger::init_prof_val();
  auto& pat = rs.pattern[1];
  pat.Uni = 0;
  pat.Job = 0;
  pat.lambda1 = 0.74f;
  pat.Lambda2 = 0.74f;
  pat.Ratio[1] = 1.0f;
  pat.Thmin = 5.0f;
  pat.Step = 0.0014f;
  pat.Thmax = 145.0f;
  pat.Wdt = 8.0f;
  pat.AsyLim = 40.0f;
  pat.Bkpos = 70.0f;
  pat.W_PAT = 1.0f;
  pat.const_step = 1;
  pat.eval_all_points = 1;
  pat.NPTS = static_cast<int>((pat.Thmax - pat.Thmin) / pat.Step + 1.5f);
  for (int i = 1; i <= pat.NPTS; ++i) {
    pp::TXV(i, 1) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    pp::Y(i, 1) = 100.0f;
    pp::VAR(i, 1) = 100.0f;
    pp::BK(i, 1) = 100.0f;
  }
  int n = 0;
  for (int ph = 1; ph <= 3; ++ph) {
    pravon_bench::profile_matching_phase(ph, phases[ph - 1].symbol, phases[ph - 1].cell, -3, n);
  }
  // About 100 refined parameters: 27 per phase and the pattern's own.
  for (int ph = 1; ph <= 3; ++ph) {
    auto& t = rs.phase_pattern[ph][1].prof_param;
    refine(t[ps::Scale], 1.0f);
    for (int s : {ps::U, ps::V, ps::W, ps::X, ps::Y}) refine(t[s], t[s].value);
    refine(t[ps::GauSiz], 0.001f);
    refine(t[ps::LorStr], 0.0f);
    refine(t[ps::Bov], 0.2f);
    for (int s : {ps::Asy1, ps::Asy2, ps::Asy2 + 1, ps::Asy2 + 2}) refine(t[s], 0.02f);
    refine(t[ps::S_L], 0.01f);
    refine(t[ps::D_L], 0.01f);
    for (int k = 0; k < 3; ++k) refine(t[ps::Cell + k], t[ps::Cell + k].value);
    for (int k = 0; k < 4; ++k) refine(t[ps::Strain1 + k], 0.0f);
    for (int k = 0; k < 4; ++k) refine(t[ps::Size1 + k], 0.0f);
  }
  for (int g : {gs::Zero, gs::SyCos, gs::SySin, gs::Lambda}) refine(pat.pattern_params[g], 0.0f);
  for (int k = 0; k < 12; ++k) refine(pat.pattern_params[gs::Bkg + k], k == 0 ? 100.0f : 0.0f);
  rs.n_refined = n_refined;
  assignk(1, pat.NPTS);
}

// Reflections evaluated over the points (the windows of KR).
double reflection_points() {
  const auto& pat = rs.pattern[1];
  double sum = 0.0;
  const std::int64_t m = rs.MaxREFLT;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const std::int64_t c = pp::KR(i, 1);
    if (c == m || c % m == 0) continue;
    sum += static_cast<double>((c / m) % m - c % m + 1);
  }
  return sum;
}

// The normal-matrix update alone: the equations of every point with the
// derivatives of a point under a peak.
double normal_matrix_seconds() {
  const auto& pat = rs.pattern[1];
  const int i0 = pat.NPTS / 3;
  const std::int64_t c = pp::KR(i0, 1), m = rs.MaxREFLT;
  auto& p = rs.pattern[1];
  p.point_first_refl = static_cast<int>(c % m);
  p.point_last_refl = static_cast<int>((c / m) % m);
  summat(i0, 1, pp::TXV(i0, 1));
  std::vector<float> d(pp::DERIV.data(), pp::DERIV.data() + rs.n_refined);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= pat.NPTS; ++i) {
    std::copy(d.begin(), d.end(), pp::DERIV.data());
    profile_calc::finish_point(i, 1, 1.0f);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void calculate(benchmark::State& state) {
  set_up();
  pp::calc_mode_table[1] = static_cast<int>(state.range(0));
  // Job 0 refines (derivatives and normal equations); Job 2 only calculates.
  rs.pattern[1].Job = static_cast<int>(state.range(1));
  const double rp = reflection_points();
  double seconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    int hg = 0, hl = 0;
    calc_patterns_2theta(1, hg, hl);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(pp::VX(1));
  }
  const double per_call = seconds / static_cast<double>(state.iterations());
  const double npts = rs.pattern[1].NPTS;
  int nrefl = 0;
  for (int ph = 1; ph <= 3; ++ph) nrefl += rs.phase_pattern[ph][1].n_refl;
  state.counters["points"] = npts;
  state.counters["reflections"] = nrefl;
  state.counters["refined"] = rs.n_refined;
  state.counters["ns_per_point"] = 1e9 * per_call / npts;
  state.counters["ns_per_refl_point"] = 1e9 * per_call / rp;
  if (rs.pattern[1].Job == 0) state.counters["normal_matrix_share"] = normal_matrix_seconds() / per_call;
}

}  // namespace

// Calculation modes: 0 the general path, 5 the fast path of plain phases,
// 10 the pseudo-Voigt path; Job 0 with derivatives, 2 the values alone.
BENCHMARK(calculate)
    ->Args({0, 0})
    ->Args({5, 0})
    ->Args({10, 0})
    ->Args({0, 2})
    ->ArgNames({"mode", "job"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
