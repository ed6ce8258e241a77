// One pattern calculation of a least-squares cycle (calc_patterns_2theta) on
// the pattern of profile_calc_job.h (10^5 points, about 10^3 reflections of
// three phases, about 100 refined parameters): the TCH profile with both
// asymmetry corrections on the general path and on both fast paths, with
// derivatives and without; and without derivatives the TCH profile without
// asymmetry and the plain pseudo-Voigt, at windows of 8 FWHM and of 16 (the
// extent pyobjcryst gives a pseudo-Voigt of eta 0.5). Printed: the time per
// point, per reflection evaluated at a point, and the share of the
// normal-matrix update in the calculation. tools/time_profile_pyobjcryst.py
// times python3-pyobjcryst's pattern of the same points, reflections and
// widths interleaved with ours (the driver time_profile_calc).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "fcal1_detail.h"
#include "profile_calc_job.h"

namespace {

namespace pp = pravon_params;
auto& rs = pp::refinement_state;
using profile_calc_job::shape;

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
  profile_calc_job::select(static_cast<shape>(state.range(2)), static_cast<float>(state.range(3)));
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
// 10 the pseudo-Voigt path; Job 0 with derivatives, 2 the values alone;
// shapes 0 the TCH profile with asymmetry, 1 the TCH profile, 2 the
// pseudo-Voigt; the window in FWHM.
BENCHMARK(calculate)
    ->Args({0, 0, 0, 8})
    ->Args({5, 0, 0, 8})
    ->Args({10, 0, 0, 8})
    ->Args({0, 2, 0, 8})
    ->Args({0, 2, 1, 8})
    ->Args({0, 2, 2, 8})
    ->Args({0, 2, 2, 16})
    ->ArgNames({"mode", "job", "shape", "wdt"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
