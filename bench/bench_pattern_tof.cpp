// One time-of-flight pattern calculation of a least-squares cycle
// (calc_patterns_tof) on a bank of 5 x 10^4 points (or 10^5, the size of the
// constant-wavelength pattern of bench_profile_calc) and 10^3 reflections of
// an orthorhombic phase, profile 9 with the Lorentzian switch on (a complex
// exponential integral per point and reflection), with derivatives of 19
// refined parameters and the normal equations, and without derivatives
// (Job 2). Printed: the time per point and per reflection evaluated at a point.
// The orthorhombic list holds the reflections h, +-k, +-l apart (323 d-spacings
// among the 1000): calculate_tof_distinct takes a metric with small
// off-diagonal terms instead, where every reflection has a d-spacing of its
// own (no two with one shape).
// tools/time_tof_against_cw.py times it against bench_profile_calc's pattern
// of as many points, interleaved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "fcal1.h"
#include "fcal3.h"
#include "pravon_bench_support.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
namespace ps = pp::prof_slot;
auto& rs = pp::refinement_state;

constexpr int n_refl = 1000;
int n_points = 0;
bool distinct_shapes = false;
constexpr float t_min = 2000.0f, t_max = 30000.0f;
// Reciprocal metric A B C D E F (1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk).
constexpr std::array<float, 6> metric = {1.0f / 64, 1.0f / 81, 1.0f / 121, 0, 0, 0};
constexpr std::array<float, 6> metric_distinct = {1.0f / 64, 1.0f / 81, 1.0f / 121, 0.0011f, 0.0007f, 0.0013f};

void refine(pp::coded_value& c, float value) { pravon_bench::refine(c, value, rs.n_refined); }

// The bank of `points` points (made again when the count changes).
void set_up(int points, bool distinct) {
  if (n_points == points && distinct_shapes == distinct) return;
  n_points = points;
  distinct_shapes = distinct;
  const std::array<float, 6>& g6 = distinct ? metric_distinct : metric;
  rs.n_refined = 0;
  pp::deallocate_all();
  rs.MaxPOINT = n_points + 10;
  rs.MaxREFLT = 2 * n_refl;
  rs.MaxPARAM = 40;
  rs.MaxOVERL = 1024;
  rs.NPATT = 1;
  rs.Nph = 1;
  pp::allocate_arrays();
  auto& pat = rs.pattern[1];
  auto& phase = rs.phase[1];
  auto& pps = rs.phase_pattern[1][1];
  pat.Uni = 1;
  pat.Npr = pps.Npr = 9;
  pat.Job = 0;
  pat.Thmin = t_min;
  pat.Thmax = t_max;
  pat.Step = (t_max - t_min) / (n_points - 1);
  pat.const_step = 1;
  pat.Wdt = 8.0f;
  pat.W_PAT = 1.0f;
  pat.var_ratio = 1.0f;
  pat.eval_all_points = 1;
  pat.Bkpos = 12000.0f;
  pat.NPTS = n_points;
  // Bank constants: t = Dtt1 d + Dtt2 d^2 + Zero, widths sigma^2 = s2 d^4 +
  // s1 d^2 + s0 and gamma = g2 d^2 + g1 d + g0 (well above the Lorentzian
  // threshold), 2theta of the bank 150 degrees.
  auto& g = pat.pattern_params;
  g[pp::glb_slot::Zero].value = -3.0f;
  g[pp::glb_slot::Dtt1].value = 7000.0f;
  g[pp::glb_slot::Dtt2].value = -2.0f;
  g[pp::glb_slot::Lambda].value = 2.0f * std::sin(75.0f * 3.14159265f / 180.0f);
  pat.total_Dtt1 = 7000.0f;
  pat.total_Dtt2 = -2.0f;
  auto& prm = pps.prof_param;
  for (int i = 0; i < 6; ++i) prm[static_cast<std::size_t>(ps::Cell + i)].value = g6[static_cast<std::size_t>(i)];
  phase.Jbt = 2;
  pps.contrib = 1;
  // The refined parameters: scale, the width and decay terms, the cell and the
  // bank constants, the first background coefficients.
  prm[2].value = 0.4f;
  prm[4].value = 30.0f;
  refine(prm[ps::Scale], 2.5f);
  refine(prm[3], 2.0f);
  refine(prm[5], 5.0f);
  refine(prm[14], 0.05f);
  refine(prm[35], 0.03f);
  refine(prm[36], 0.2f);
  refine(prm[37], 0.004f);
  refine(prm[46], 1.5f);
  refine(prm[47], 4.0f);
  refine(prm[48], 2.0f);
  refine(prm[49], 1.0f);
  for (int i = 0; i < 3; ++i) refine(prm[static_cast<std::size_t>(ps::Cell + i)], g6[static_cast<std::size_t>(i)]);
  refine(g[pp::glb_slot::Zero], -3.0f);
  refine(g[pp::glb_slot::Dtt1], 7000.0f);
  for (int k = 0; k < 3; ++k) refine(g[static_cast<std::size_t>(pp::glb_slot::Bkg + k)], k == 0 ? 100.0f : 0.0f);
  // The n_refl reflections of largest d inside the bank, in increasing time.
  struct hkl_d {
    std::array<int, 3> h;
    float d;
  };
  std::vector<hkl_d> list;
  for (int h = 0; h <= 20; ++h)
    for (int k = -20; k <= 20; ++k)
      for (int l = -20; l <= 20; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        const float q = g6[0] * h * h + g6[1] * k * k + g6[2] * l * l + g6[3] * k * l + g6[4] * h * l + g6[5] * h * k;
        const float d = 1.0f / std::sqrt(q);
        if (7000.0f * d - 2.0f * d * d - 3.0f < t_max - 200.0f) list.push_back({{h, k, l}, d});
      }
  std::sort(list.begin(), list.end(), [](const hkl_d& a, const hkl_d& b) { return a.d > b.d; });
  list.resize(n_refl);
  std::reverse(list.begin(), list.end());
  pps.n_refl = n_refl;
  for (int r = 1; r <= n_refl; ++r) {
    const auto& e = list[static_cast<std::size_t>(r - 1)];
    pp::IREFS(r, 1) = reflections_mod::pack_code(1, 1, e.h[0], e.h[1], e.h[2]);
    pp::refs(r, 3, 1) = 1.0f;
    pp::MLT(r, 1) = 1;
    pp::FF(r, 1) = 50.0f + static_cast<float>((r * 37) % 101);
  }
  for (int i = 1; i <= n_points; ++i) {
    pp::TXV(i, 1) = t_min + static_cast<float>(i - 1) * pat.Step;
    pp::Y(i, 1) = pp::VAR(i, 1) = pp::BK(i, 1) = 100.0f;
    pp::IWW(i, 1) = 1;
  }
  // The reflections set up once, for the windows of the points.
  int hg = 0, hl = 0;
  for (int r = 1; r <= n_refl; ++r) calcul_tof(r, 1, hg, hl);
  assignk(1, n_points);
}

// Reflections evaluated over the points (the windows of KR).
double reflection_points() {
  double sum = 0.0;
  const std::int64_t m = rs.MaxREFLT;
  for (int i = 1; i <= n_points; ++i) {
    const std::int64_t c = pp::KR(i, 1);
    if (c == m || c % m == 0) continue;
    sum += static_cast<double>((c / m) % m - c % m + 1);
  }
  return sum;
}

void calculate(benchmark::State& state, bool distinct) {
  set_up(static_cast<int>(state.range(1)), distinct);
  rs.pattern[1].Job = static_cast<int>(state.range(0));
  const double rp = reflection_points();
  double seconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    int hg = 0, hl = 0;
    calc_patterns_tof(1, hg, hl);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(pp::VX(1));
  }
  const double per_call = seconds / static_cast<double>(state.iterations());
  state.counters["points"] = n_points;
  state.counters["reflections"] = n_refl;
  state.counters["refined"] = rs.n_refined;
  state.counters["refl_points"] = rp;
  state.counters["ns_per_point"] = 1e9 * per_call / n_points;
  state.counters["ns_per_refl_point"] = 1e9 * per_call / rp;
}

void calculate_tof(benchmark::State& state) { calculate(state, false); }
void calculate_tof_distinct(benchmark::State& state) { calculate(state, true); }

}  // namespace

// Job 0 with derivatives and normal equations, Job 2 the values alone; the
// number of points.
BENCHMARK(calculate_tof)
    ->Args({0, 50000})
    ->Args({2, 50000})
    ->Args({0, 100000})
    ->Args({2, 100000})
    ->ArgNames({"job", "points"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(calculate_tof_distinct)
    ->Args({2, 50000})
    ->Args({2, 100000})
    ->ArgNames({"job", "points"})
    ->Unit(benchmark::kMillisecond);
