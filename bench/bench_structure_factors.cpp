// The structure factor of a refinement cycle: stfac on 5000 reflections of a
// cubic phase of 50 atoms in general positions summed over 48 operators
// (P n -3 n, origin choice 1: the inversion off the origin), with 200 refined
// slots (x, y, z, Biso of every atom) and without derivatives; mod_stfac on a
// modulated phase whose supercell holds N = 6 cells. Each prints the time
// per reflection x atom x operator (x cell). tools/time_structure_factors_cctbx.py
// times cctbx's direct summation of the same structure beside the first two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "look_scatt.h"
#include "pravon_init.h"
#include "pravon_params.h"
#include "pravon_bench_support.h"
#include "structure_factors_mod.h"

namespace {

// The shared set-up: pp, cs, rs, rvec3, reflections, set_run, place_atom.
using namespace pravon_bench;

constexpr int n_reflections = 5000, n_atoms = 50;

void add_atoms(int n, bool refined) {
  static const char* types[] = {"O", "Si", "Fe"};
  rs.phase[1].Nat = n;
  for (int i = 0; i < n; ++i) {
    pp::atom_state& at = rs.atom[static_cast<std::size_t>(i + 1)];
    at.label = fortio::fixlen(std::string(types[i % 3]) + std::to_string(i + 1), 4);
    at.Typ = fortio::fixlen(types[i % 3], 4);
    place_atom(at, i);
    at.atom_param[4].value = static_cast<float>(0.4 + 0.02 * i);
    at.atom_param[5].value = 1.0f;
    for (int k = 1; k <= 4 && refined; ++k) {
      at.atom_param[static_cast<std::size_t>(k)].number = 4 * i + k;
      at.atom_param[static_cast<std::size_t>(k)].multiplier = 1.0f;
    }
  }
  rs.n_refined = refined ? 4 * n : 0;
  fortio::capture_output listing(7);
  look_scatt::lookup(1, 1, n, 0, 3, 0);
  const float fp[] = {0.047f, 0.244f, -1.179f}, fpp[] = {0.032f, 0.330f, 3.204f};
  for (int i = 0; i < 3 && i < n; ++i) {
    pp::species_entry& sp = rs.pattern[1].species[static_cast<std::size_t>(rs.atom[static_cast<std::size_t>(i + 1)].ff_entry[1])];
    sp.Dfp = fp[i];
    sp.Dfpp = fpp[i];
  }
}

float s2_of(const rvec3& h) {
  const float s = reflections_utilities::hs(h, rs.phase[1].phase_cell);
  return s * s;
}

void report(benchmark::State& state, double items, bool derivatives) {
  state.counters["s_per_refl_atom_op"] =
      benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(derivatives ? "with derivatives" : "without derivatives");
}

void BM_stfac(benchmark::State& state) {
  const bool derivatives = state.range(0) != 0;
  set_run("P n -3 n:1", {12, 12, 12, 90, 90, 90}, n_reflections);
  add_atoms(n_atoms, derivatives);
  const std::vector<rvec3> h = reflections(n_reflections);
  std::vector<float> s2;
  for (const rvec3& v : h) s2.push_back(s2_of(v));
  const pp::phase_state& ph = rs.phase[1];
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < n_reflections; ++r) {
      float f2 = 0;
      structure_factors_mod::stfac(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h[static_cast<std::size_t>(r)],
                                   s2[static_cast<std::size_t>(r)], f2);
      sum += f2;
    }
    benchmark::DoNotOptimize(sum);
  }
  report(state, static_cast<double>(n_reflections) * n_atoms * ph.Nsym, derivatives);
}
BENCHMARK(BM_stfac)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A modulated phase: P 1 2 1 with k = (1/2, 1/3, 0) (N = 6), 20 atoms with
// one or two displacement waves, 1000 reflections (satellites of the basic
// ones), waves and coordinates refined.
void BM_mod_stfac(benchmark::State& state) {
  const bool derivatives = state.range(0) != 0;
  const int nat = 20, nref = 1000;
  set_run("P 1 2 1", {5.1f, 6.3f, 7.2f, 90, 96, 90}, nref);
  add_atoms(nat, derivatives);
  pp::phase_state& ph = rs.phase[1];
  ph.Jbt = 15;
  ph.Nvk = 1;
  ph.phase_kvectors[1][1].value = 0.5f;
  ph.phase_kvectors[1][2].value = 1.0f / 3;
  ph.DepMat = 1;
  for (int s = 1; s <= ph.Nsym; ++s) ph.dep_matrix[static_cast<std::size_t>(s)][1].num = ph.phase_symop[static_cast<std::size_t>(s)].num;
  int n = rs.n_refined;
  for (int i = 1; i <= nat; ++i) {
    pp::atom_state& at = rs.atom[static_cast<std::size_t>(i)];
    at.Nki = 1 + i % 2;
    for (int w = 1; w <= at.Nki; ++w) {
      at.Mag[static_cast<std::size_t>(w)] = 1;
      at.Vek[static_cast<std::size_t>(w)] = 1;
      for (int k = 0; k < 7; ++k) {
        pp::coded_value& slot = at.atom_param[static_cast<std::size_t>(19 + 7 * (w - 1) + k)];
        slot.value = static_cast<float>(0.05 * std::sin(1.7 * i + k + w));
        if (derivatives) {
          slot.number = ++n;
          slot.multiplier = 1.0f;
        }
      }
    }
  }
  rs.n_refined = n;
  const std::vector<rvec3> base = reflections(nref);
  std::vector<rvec3> h;
  std::vector<float> s2;
  for (int r = 0; r < nref; ++r) {
    const rvec3& b = base[static_cast<std::size_t>(r)];
    h.push_back(r % 2 ? rvec3{b[0] + 0.5f, b[1] + 1.0f / 3, b[2]} : b);
    s2.push_back(s2_of(h.back()));
  }
  fortio::capture_output listing(7);
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < nref; ++r) {
      float f2 = 0;
      structure_factors_mod::mod_stfac(1, r + 1, 1, ph.Nsym, nat, 0, ph.Cen, h[static_cast<std::size_t>(r)],
                                       s2[static_cast<std::size_t>(r)], f2);
      sum += f2;
    }
    benchmark::DoNotOptimize(sum);
  }
  report(state, static_cast<double>(nref) * nat * ph.Nsym * 6, derivatives);
  state.counters["cells"] = 6;
}
BENCHMARK(BM_mod_stfac)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

