// The magnetic structure factors of a refinement cycle: calmag on 2000
// satellites of a cubic phase of 20 magnetic atoms in general positions
// summed over 48 operators (P n -3 n, origin choice 1: the inversion off the
// origin, every operator listed) with their magnetic matrices, with every
// atom column refined (x y z Biso Occ, the six moment components, MagPh: 240
// parameters) and without derivatives; calmag_helix on the same phase as a
// helix. The moment set-up runs once per cycle, so each iteration is one
// cycle's worth of reflections after one set-up. Each prints the time per
// reflection x atom x operator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "TSLB_reflct_util.h"
#include "fortio.h"
#include "pn_mag.h"
#include "pnform.h"
#include "pravon_bench_support.h"
#include "pravon_params.h"

namespace {

// The shared set-up: pp, cs, rs, rvec3, reflections, set_run, place_atom.
using namespace pravon_bench;

constexpr int n_reflections = 2000, n_atoms = 20;

void set_phase(bool helix, bool refined) {
  set_run("P n -3 n:1", {12, 12, 12, 90, 90, 90}, n_reflections);
  pp::phase_state& ph = rs.phase[1];
  ph.Jbt = 1;
  ph.Isy = 1;
  ph.Hel = helix ? 2 : 0;
  ph.MagMat = 1;
  for (int s = 1; s <= ph.Nsym; ++s) {
    // An axial vector turns with the proper part of the operator.
    ph.mag_matrix[static_cast<std::size_t>(s)][1].num = std::abs(ph.phase_symop[static_cast<std::size_t>(s)].num);
    ph.mag_matrix[static_cast<std::size_t>(s)][1].Ph = static_cast<float>(0.01 * (s % 7));
  }
  ph.Nvk = 1;
  ph.nvk_negative = 'N';
  ph.phase_kvectors[1][1].value = 0.1f;
  ph.phase_kvectors[1][2].value = 0.2f;
  // <j0> of Fe3+ (International Tables C 4.4.5).
  pp::species_entry& sp = rs.pattern[1].species[1];
  const float j0[] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  for (int k = 0; k < 7; ++k) sp.species_coef[static_cast<std::size_t>(k + 1)] = j0[k];
  rs.pattern[1].n_species = 1;
  ph.Nat = n_atoms;
  int n = 0;
  for (int i = 0; i < n_atoms; ++i) {
    pp::atom_state& at = rs.atom[static_cast<std::size_t>(i + 1)];
    at = pp::atom_state{};
    at.label = fortio::fixlen("Fe" + std::to_string(i + 1), 4);
    at.N_t = 1;
    at.Mag[0] = 1;
    at.mag_ff_entry[1] = 1;
    auto& prm = at.atom_param;
    place_atom(at, i);
    prm[4].value = static_cast<float>(0.4 + 0.02 * i);
    prm[5].value = 1.0f;
    for (int k = 6; k <= 11; ++k) prm[static_cast<std::size_t>(k)].value = static_cast<float>(1.5 * std::sin(0.7 * i + k));
    if (helix) {
      prm[6].value = 3.0f;
      prm[7].value = 2.0f;
      for (int k = 8; k <= 10; ++k) prm[static_cast<std::size_t>(k)].value = static_cast<float>(30.0 * k + 7 * i);
    }
    prm[12].value = static_cast<float>(0.05 * i);
    for (int k = 1; k <= 12 && refined; ++k) {
      if (helix && k == 11) continue;
      prm[static_cast<std::size_t>(k)].number = ++n;
      prm[static_cast<std::size_t>(k)].multiplier = 1.0f;
    }
  }
  rs.n_refined = n;
}

// Satellites h + k of the first reflections h != 0 with |h_i| <= 12 by h^2.
std::vector<rvec3> satellites(int count) {
  std::vector<rvec3> out = reflections(count);
  for (rvec3& v : out) {
    v[0] += 0.1f;
    v[1] += 0.2f;
  }
  return out;
}

void run(benchmark::State& state, bool helix) {
  const bool derivatives = state.range(0) != 0;
  set_phase(helix, derivatives);
  const std::vector<rvec3> h = satellites(n_reflections);
  std::vector<float> s2;
  for (int r = 0; r < n_reflections; ++r) {
    const float s = reflections_utilities::hs(h[static_cast<std::size_t>(r)], rs.phase[1].phase_cell);
    s2.push_back(s * s);
    pp::IHKL(r + 1, 1) = 1;
  }
  const pp::phase_state& ph = rs.phase[1];
  for (auto _ : state) {
    rs.phase[1].phase_cycle_flags = 0;
    double sum = 0;
    for (int r = 0; r < n_reflections; ++r) {
      float f2 = 0;
      if (helix)
        calmag_helix(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h[static_cast<std::size_t>(r)],
                     s2[static_cast<std::size_t>(r)], f2);
      else
        calmag(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h[static_cast<std::size_t>(r)], s2[static_cast<std::size_t>(r)],
               f2);
      sum += f2;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["s_per_refl_atom_op"] =
      benchmark::Counter(static_cast<double>(n_reflections) * n_atoms * ph.Nsym,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(derivatives ? "with derivatives" : "without derivatives");
}

void BM_calmag(benchmark::State& state) { run(state, false); }
void BM_calmag_helix(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_calmag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_calmag_helix)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
