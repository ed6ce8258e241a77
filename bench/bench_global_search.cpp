// The global searches' inner work: one annealing cost (calc_cost: 200
// integrated reflections of a P 4 21 2 phase of 20 atoms, 8 operators; a
// nuclear phase and the same atoms as four rigid groups, set up again at
// every evaluation), and the rigid-body structure factor of a cycle (strmod
// with derivatives on 2000 reflections, three TLS groups of six atoms with
// their angles, origins and 21 TLS elements refined). Each prints the time
// per reflection x atom x operator.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "fsim_anl.h"
#include "reflections_mod.h"
#include "pravon_bench_support.h"
#include "pravon_init.h"
#include "pravon_params.h"
#include "rigid_body.h"

namespace {

// The shared set-up: pp, cs, rs, rvec3, reflections, set_run, place_atom.
using namespace pravon_bench;

// Fills species 1 from o and species 2 from fe, nine coefficients each, stored from index 1 up.
// The order matters, because atoms() refers to the species by these numbers in ff_entry.
void species() {
  rs.pattern[1].Nsc = 2;
  const std::array<float, 9> o = {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f};
  const std::array<float, 9> fe = {11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f, 15.3535f, 2.3045f, 76.8805f, 1.0369f};
  for (int s = 1; s <= 2; ++s) {
    auto& sp = rs.pattern[1].species[static_cast<std::size_t>(s)];
    const auto& c = s == 1 ? o : fe;
    for (int k = 0; k < 9; ++k) sp.species_coef[static_cast<std::size_t>(k + 1)] = c[static_cast<std::size_t>(k)];
  }
}

// nat atoms; as rigid groups of `per_group` atoms (kind 1 or 5) when asked.
void atoms(int nat, int per_group, int kind) {
  rs.phase[1].Nat = nat;
  for (int i = 0; i < nat; ++i) {
    pp::atom_state& at = rs.atom[static_cast<std::size_t>(i + 1)];
    at = pp::atom_state{};
    // Group and place within the group, both counted from 0. With per_group 5, atom i = 7 gets g =
    // 1 and j = 2, hence the label B3; without groups both stay 0 and the label is O.
    const int g = per_group > 0 ? i / per_group : 0, j = per_group > 0 ? i % per_group : 0;
    const std::string tag = per_group > 0 ? std::string(1, char('A' + g)) + std::to_string(j + 1) : "O";
    at.label = fortio::fixlen(tag, 4);
    at.Typ = fortio::fixlen(i % 4 == 0 ? "Fe" : "O", 4);
    at.ff_entry[1] = i % 4 == 0 ? 2 : 1;
    auto& p = at.atom_param;
    place_atom(at, i);
    p[4].value = 0.5f;
    p[5].value = 1.0f;
    if (per_group == 0) continue;
    p[9].value = 1.2f + 0.1f * j;
    p[10].value = 0.3f + 0.4f * j;
    p[11].value = 0.7f * j;
    // Only the first atom of a group carries the kind and the values of the whole group; the
    // others keep the zero-based place j in p[9] to p[11] alone. BM_strmod_tls relies on this when
    // it picks the atoms to refine.
    if (j == 0) {
      p[6].value = static_cast<float>(kind);
      p[7].value = 0.3f * (g + 1);
      p[8].value = 0.5f * g;
      p[15].value = 0.2f;
      p[12].value = 0.2f * (g + 1);
      p[13].value = 0.3f;
      p[14].value = 0.15f * g;
    }
  }
}

void integrated(int nref) {
  rs.phase[1].n_int_refl = nref;
  rs.phase[1].int_lambda = 1.54f;
  rs.phase_pattern[1][1].Irf = 4;
  auto& s = rs.phase_pattern[1][1].prof_param;
  const auto& G = rs.phase[1].phase_cell.GR;
  s[1].value = 1.0f;
  s[6].value = G[0][0];
  s[7].value = G[1][1];
  s[8].value = G[2][2];
  // The off-diagonal terms are doubled because each occurs twice in the symmetric quadratic form
  // in h, k and l.
  s[9].value = 2 * G[1][2];
  s[10].value = 2 * G[0][2];
  s[11].value = 2 * G[0][1];
  const std::vector<rvec3> h = reflections(nref);
  int first = 0, last = 0;
  integrated_range(1, first, last);
  for (int r = first; r <= last; ++r) {
    const rvec3& v = h[static_cast<std::size_t>(r - first)];
    // The three indices are packed in one integer, each shifted by 128 to fill one base-256 digit,
    // so each must lie in -128 to 127. For (1, 0, 2) this gives 65536*129 + 256*128 + 130 =
    // 8487042.
    pp::IREFS(r, 1) = 65536 * (int(v[0]) + 128) + 256 * (int(v[1]) + 128) + (int(v[2]) + 128);
    pp::ICOD(r, 1) = 1;
    pp::FOBS(r, 1) = 100.0f + r % 17;
    pp::SIGM(r, 1) = 1.0f;
  }
}

void BM_calc_cost(benchmark::State& state) {
  const bool rigid = state.range(0) != 0;
  const int nref = 200, nat = 20;
  set_run("P 4 21 2", {9.1f, 9.1f, 7.4f, 90, 90, 90}, 1000);
  rs.MaxPOINT = 8000;
  // The arrays are allocated anew once MaxPOINT is set, and before the species, atoms and
  // reflections are filled in.
  pp::deallocate_all();
  pp::allocate_arrays();
  species();
  rs.phase[1].Jbt = rigid ? 4 : 0;
  atoms(nat, rigid ? 5 : 0, 1);
  integrated(nref);
  int first = 0, last = 0;
  integrated_range(1, first, last);
  // The last reflection is passed before the first, here and in calc_cost. This call stays outside
  // the timed loop.
  set_formfactors(1, 1, 0, last, first, phase_metric(1, 1));
  rs.Cry = 3;
  rs.n_refined = 0;
  for (auto _ : state) {
    // Each evaluation runs under a cycle number of its own, whereas BM_strmod_tls keeps one number
    // throughout.
    ++rs.current_cycle;
    float cost = 0;
    calc_cost(1, 1, 0, last, first, 1000.0f, cost);
    benchmark::DoNotOptimize(cost);
  }
  // The inverted rate is time divided by work: 200 x 20 x 8 = 32000 units per iteration, so an
  // iteration of 3.2 ms reads as 1e-7 s.
  state.counters["s_per_refl_atom_op"] = benchmark::Counter(
      static_cast<double>(nref) * nat * rs.phase[1].Nsym, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(rigid ? "rigid-body phase" : "nuclear phase");
}
BENCHMARK(BM_calc_cost)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_strmod_tls(benchmark::State& state) {
  const int nref = 2000, nat = 18;
  set_run("P 21 21 21", {9.1f, 10.3f, 7.4f, 90, 90, 90}, nref);
  species();
  rs.phase[1].Jbt = 4;
  atoms(nat, 6, 5);
  int n = 0;
  // Numbers the refined parameters consecutively from 1, so n ends as the count that n_refined
  // needs.
  auto refine = [&](pp::coded_value& s) {
    s.number = ++n;
    s.multiplier = 1.0f;
  };
  for (int g = 0; g < 3; ++g) {
    // First atoms of the groups: 1, 7 and 13.
    auto& p = rs.atom[static_cast<std::size_t>(6 * g + 1)].atom_param;
    for (int k : {7, 8, 12, 13, 14, 15}) refine(p[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 21; ++k) {
      // Each group owns 21 consecutive slots: 98 to 118, 119 to 139 and 140 to 160.
      auto& s = rs.phase_pattern[1][1].prof_param[static_cast<std::size_t>(98 + 21 * g + k)];
      s.value = k < 3 ? 0.02f : k < 6 ? 0.002f : k < 12 ? 0.001f : 0.0003f;
      // Element 13 has a value but no parameter number. Each group thus refines 6 + 20 = 26
      // parameters, 78 in all.
      if (k != 13) refine(s);
    }
  }
  rs.n_refined = n;
  rs.Cry = 0;
  const std::vector<rvec3> h = reflections(nref);
  std::vector<float> s2;
  for (const rvec3& v : h) {
    const float s = reflections_utilities::hs(v, rs.phase[1].phase_cell);
    s2.push_back(s * s);
  }
  // Both captures live until the function returns, so they span the whole timed loop.
  fortio::capture_output messages;
  fortio::capture_output listing(7);
  rigid_body::reset_run();
  // Set after reset_run, so that the reset cannot undo it.
  rigid_body::ort_written = 1;
  const pp::phase_state& ph = rs.phase[1];
  rs.current_cycle = 1;
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < nref; ++r) {
      float f2 = 0;
      rigid_body::strmod(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h[static_cast<std::size_t>(r)],
                         s2[static_cast<std::size_t>(r)], f2);
      sum += f2;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["s_per_refl_atom_op"] = benchmark::Counter(
      static_cast<double>(nref) * nat * ph.Nsym, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel("with derivatives");
}
BENCHMARK(BM_strmod_tls)->Unit(benchmark::kMillisecond);

}  // namespace
