// Unique reflections to d = 0.5 A against a plain enumeration with gemmi
// (Debian gemmi-dev, header-only) on the same cells in the same run: F d -3 m
// (a = 10 A), P 21/c and P -1. Ours are hkl_gen (generation order, with
// multiplicities) and hkl_uni_reflect (sorted by sin(theta)/lambda); gemmi's
// are for_all_reflections (its ReciprocalAsu and
// GroupOps::is_systematically_absent over the index box) keeping each
// reflection with its 1/d^2, and the same sorted by 1/d^2. The two sides run
// in turn, each timed alone; the counters and the closing table give the
// medians and their ratios (ours / gemmi) and the counts of both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "side_by_side.h"

#if __has_include(<gemmi/reciproc.hpp>)
#include <gemmi/reciproc.hpp>
#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>
#define TESS_HAVE_GEMMI 1
#endif

namespace {

namespace ru = reflections_utilities;
namespace cs = crystallographic_symmetry;

constexpr float smax = 1.0f;  // d = 0.5 A

struct cell_case {
  const char* name;
  const char* symbol;
  crystal_types::rvec3 abc, ang;
};
const cell_case cases[] = {
    {"Fd-3m", "F d -3 m", {10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}},
    {"P21/c", "P 1 21/c 1", {10.0f, 12.0f, 14.0f}, {90.0f, 105.0f, 90.0f}},
    {"P-1", "P -1", {8.0f, 9.0f, 10.0f}, {80.0f, 85.0f, 95.0f}},
};

struct input {
  crystal_types::crystal_cell_type cell;
  cs::spacegroup_type group;
  std::vector<ru::reflect_type> out;
#ifdef TESS_HAVE_GEMMI
  gemmi::UnitCell gcell;
  const gemmi::SpaceGroup* gsg = nullptr;
#endif
};

const input& input_of(int c) {
  static std::map<int, input> made;
  auto it = made.find(c);
  if (it == made.end()) {
    input in;
    crystal_types::set_crystal_cell(cases[c].abc, cases[c].ang, in.cell);
    cs::set_spacegroup(cases[c].symbol, in.group);
    in.out.resize(static_cast<std::size_t>(ru::get_maxnumref(smax, in.cell.cell_vol, 0.0f, 1)) + 16);
#ifdef TESS_HAVE_GEMMI
    const auto& a = cases[c];
    in.gcell.set(a.abc[0], a.abc[1], a.abc[2], a.ang[0], a.ang[1], a.ang[2]);
    in.gsg = gemmi::find_spacegroup_by_ops(gemmi::symops_from_hall(fortio::trim(in.group.hall_symbol).c_str()));
#endif
    it = made.emplace(c, std::move(in)).first;
  }
  return it->second;
}

struct result {
  double ours_ms = 0.0, gemmi_ms = 0.0;
  int ours_n = 0, gemmi_n = 0;
};
std::map<std::pair<int, bool>, result> results;  // (cell, sorted)

void BM_reflections(benchmark::State& state, int c, bool sorted) {
  input& in = const_cast<input&>(input_of(c));
  int n = 0;
  auto ours = [&] {
    if (sorted)
      ru::hkl_uni_reflect(in.cell, in.group, true, 0.0f, smax, 's', n, in.out);
    else
      ru::hkl_gen(in.cell, in.group, true, 0.0f, smax, n, in.out);
  };
#ifdef TESS_HAVE_GEMMI
  std::vector<std::pair<double, gemmi::Miller>> gout;
  auto peer = [&] {
    gout.clear();
    gemmi::for_all_reflections([&](const gemmi::Miller& h) { gout.emplace_back(in.gcell.calculate_1_d2(h), h); },
                               in.gcell, in.gsg, 0.5 * (1.0 - 1.0e-6));
    if (sorted)
      std::sort(gout.begin(), gout.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  };
#endif
#ifdef TESS_HAVE_GEMMI
  const bool with_peer = true;
#else
  auto peer = [] {};
  const bool with_peer = false;
#endif
  const side_by_side::medians m = side_by_side::run(state, ours, peer, with_peer);
  result& r = results[{c, sorted}];
  r.ours_ms = m.ours_ms;
  r.gemmi_ms = m.peer_ms;
  r.ours_n = n;
  state.counters["reflections"] = n;
#ifdef TESS_HAVE_GEMMI
  r.gemmi_n = static_cast<int>(gout.size());
  state.counters["gemmi_reflections"] = r.gemmi_n;
#endif
}

void print_summary() {
  if (results.empty()) return;
  fortio::write_record(6, "");
  fortio::write_record(6, " Unique reflections to d = 0.5 A against gemmi's plain enumeration (medians)");
  fortio::write_record(6, " cell    list              ours   gemmi   ours ms  gemmi ms   ratio");
  for (const auto& [key, r] : results)
    fortio::write(6, "(1x,a6,2x,a16,2i8,2f10.3,f8.2)", cases[key.first].name,
                  key.second ? "hkl_uni_reflect" : "hkl_gen", r.ours_n, r.gemmi_n, r.ours_ms, r.gemmi_ms,
                  r.gemmi_ms > 0.0 ? r.ours_ms / r.gemmi_ms : 0.0);
}

}  // namespace

BENCHMARK_CAPTURE(BM_reflections, fd3m_gen, 0, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_reflections, fd3m_uni, 0, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_reflections, p21c_gen, 1, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_reflections, p21c_uni, 1, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_reflections, pm1_gen, 2, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_reflections, pm1_uni, 2, true)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return side_by_side::main(argc, argv, print_summary); }
