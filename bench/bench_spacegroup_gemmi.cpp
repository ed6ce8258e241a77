// The operators of the 530 Hall settings, ours against gemmi's, on the same
// Hall symbols in the same run: ours are get_so_from_hall and the expansion
// of the reduced list by the inversion and the centring vectors (the
// complete list set_spacegroup keeps); gemmi's are generators_from_hall and
// add_missing_elements, expanded by its centring vectors the same way.
// BM_operators_ratio times both interleaved and reports ours / gemmi.
// Without gemmi's headers (Debian gemmi-dev) only ours is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "TSLB_symmetry.h"
#include "standard_settings.h"

#if __has_include(<gemmi/symmetry.hpp>)
#include <gemmi/symmetry.hpp>
#define TESS_HAVE_GEMMI 1
#endif

namespace {

namespace cs = crystallographic_symmetry;
using bench_settings::standard_halls;

// t reduced into [0, 1) (t lies within one cell edge of it).
float reduced(float t) {
  if (t >= 1.0f) return t - 1.0f;
  if (t < 0.0f) return t + 1.0f;
  return t;
}

// The complete operator list of a Hall symbol, as set_spacegroup expands it.
int our_operators(const std::string& hall, std::vector<cs::symop_type>& out) {
  static std::array<cs::imat3, cs::max_reduced_ops> rot;
  static std::array<cs::rvec3, cs::max_reduced_ops> tr;
  int sys = 0, centre = 1, lat = 0, n = 0, ngen = 0;
  std::string symbol(2, ' ');
  cs::rvec3 at{};
  cs::get_so_from_hall(sys, centre, lat, n, rot, tr, symbol, at, ngen, hall);
  out.clear();
  for (int k = 0; k < cs::lattice_count; ++k) {
    const cs::rvec3& L = cs::lattice_vectors[static_cast<std::size_t>(k)];
    for (int i = 0; i < n; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      cs::symop_type op{rot[ui], {tr[ui][0] + L[0], tr[ui][1] + L[1], tr[ui][2] + L[2]}};
      for (float& t : op.tr) t = reduced(t);
      out.push_back(op);
      if (centre == 1) continue;
      cs::symop_type inv;
      for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = 0; b < 3; ++b) inv.rot[a][b] = -rot[ui][a][b];
        inv.tr[a] = (centre == 0 ? 2.0f * at[a] : 0.0f) - tr[ui][a] + L[a];
        inv.tr[a] = reduced(reduced(inv.tr[a]));
      }
      out.push_back(inv);
    }
  }
  return static_cast<int>(out.size());
}

#ifdef TESS_HAVE_GEMMI
int gemmi_operators(const std::string& hall, std::vector<gemmi::Op>& out) {
  gemmi::GroupOps g = gemmi::generators_from_hall(hall.c_str());
  g.add_missing_elements();
  out.clear();
  for (const gemmi::Op::Tran& c : g.cen_ops)
    for (const gemmi::Op& op : g.sym_ops) out.push_back(op.add_centering(c));
  return static_cast<int>(out.size());
}
#endif

const std::vector<std::string>& halls() {
  static const std::vector<std::string> h = standard_halls();
  return h;
}

void BM_operators_ours(benchmark::State& state) {
  std::vector<cs::symop_type> ops;
  long total = 0;
  for (auto _ : state)
    for (const std::string& h : halls()) total += our_operators(h, ops);
  benchmark::DoNotOptimize(total);
  state.SetLabel(std::to_string(halls().size()) + " Hall settings per iteration");
}
BENCHMARK(BM_operators_ours)->Unit(benchmark::kMillisecond);

#ifdef TESS_HAVE_GEMMI
void BM_operators_gemmi(benchmark::State& state) {
  std::vector<gemmi::Op> ops;
  long total = 0;
  for (auto _ : state)
    for (const std::string& h : halls()) total += gemmi_operators(h, ops);
  benchmark::DoNotOptimize(total);
  state.SetLabel(std::to_string(halls().size()) + " Hall settings per iteration");
}
BENCHMARK(BM_operators_gemmi)->Unit(benchmark::kMillisecond);

// Both in every iteration, one after the other; the counters are the mean
// times of one pass over the 530 settings and their ratio.
void BM_operators_ratio(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  std::vector<cs::symop_type> ours;
  std::vector<gemmi::Op> theirs;
  double t_ours = 0.0, t_gemmi = 0.0;
  long checked = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    for (const std::string& h : halls()) checked += our_operators(h, ours);
    const auto t1 = clock::now();
    for (const std::string& h : halls()) checked -= gemmi_operators(h, theirs);
    const auto t2 = clock::now();
    t_ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
    t_gemmi += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  // The same number of operators on both sides.
  if (checked != 0) state.SkipWithError("the two sides give different operator counts");
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = t_ours / n;
  state.counters["gemmi_ms"] = t_gemmi / n;
  state.counters["ratio"] = t_ours / t_gemmi;
}
BENCHMARK(BM_operators_ratio)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
