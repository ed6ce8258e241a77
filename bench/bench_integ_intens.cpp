// One calculation of integrated intensities in a least-squares cycle
// (calc_integ_intens): 10^4 single-crystal reflections of a P 1 phase of 40
// atoms with 200 refined parameters (x, y, z, B and occupancy of every
// atom), each observation adding its rank-one term to the normal equations;
// with the values alone (calc_integ_intens_nd) for comparison. Printed: the
// time per reflection.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "pravon_bench_support.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
namespace ps = pp::prof_slot;
auto& rs = pp::refinement_state;

constexpr int n_refl = 10000, n_atoms = 40;

void refine(pp::coded_value& c, float value) { pravon_bench::refine(c, value, rs.n_refined); }

// Both benchmark arguments share the state built here. The static flag makes the second call
// return at once, so the arrays are not allocated again and the parameters are not registered
// twice.
void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  pp::deallocate_all();
  // The limits come before allocate_arrays, which sizes the arrays from them. With 40 atoms
  // MaxPARAM is 210, ten above the 200 parameters refined below.
  rs.MaxREFLT = n_refl + 10;
  rs.MaxPOINT = 100;
  rs.MaxPARAM = 5 * n_atoms + 10;
  rs.MaxOVERL = 20;
  rs.NPATT = 1;
  rs.Nph = 1;
  pp::allocate_arrays();
  auto& phase = rs.phase[1];
  crystal_types::set_crystal_cell({9.1f, 10.3f, 11.2f}, {88.0f, 95.0f, 101.0f}, phase.phase_cell);
  phase.spgr_symbol = "P 1";
  crystallographic_symmetry::set_spacegroup("P 1", phase.phase_spacegroup);
  phase.Nat = n_atoms;
  phase.Nsym = 1;
  phase.Cen = 1;
  phase.phase_symop[1].num = 1;
  phase.sym_factor = 1.0f;
  phase.sym_factor2 = 1;
  phase.int_lambda = 0.71f;
  auto& pps = rs.phase_pattern[1][1];
  pps.contrib = 1;
  pps.Irf = 4;
  pps.Rmua = 1.0f;
  pps.cell_volume = phase.phase_cell.cell_vol;
  auto& prm = pps.prof_param;
  prm[ps::Scale].value = 1.0f;
  prm[ps::scale_slot(1)].value = 1.0f;
  const auto& G = phase.phase_cell.GR;
  // Diagonal terms first, then the off-diagonal ones doubled, since a symmetric quadratic form in
  // h, k, l meets each cross term twice: the fourth value multiplies k*l, the fifth h*l, the sixth
  // h*k.
  const std::array<float, 6> abc = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
  for (int i = 0; i < 6; ++i) prm[static_cast<std::size_t>(ps::Cell + i)].value = abc[static_cast<std::size_t>(i)];
  rs.pattern[1].W_PAT = 1.0f;
  // A fixed seed keeps the atom positions the same from run to run with a given C library.
  std::srand(7);
  const auto u = [] { return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); };
  for (int a = 1; a <= n_atoms; ++a) {
    auto& c = rs.atom[static_cast<std::size_t>(a)].atom_param;
    for (int k = 1; k <= 3; ++k) refine(c[static_cast<std::size_t>(k)], u());
    refine(c[4], 0.5f + u());
    refine(c[5], 1.0f);
  }
  // The reflections of a shell of (sin(theta)/lambda)^2, observed with 5 % sigma.
  int n = 0;
  for (int h = 0; h <= 30 && n < n_refl; ++h)
    for (int k = -30; k <= 30 && n < n_refl; ++k)
      for (int l = -30; l <= 30 && n < n_refl; ++l) {
        // Keeps one of each pair hkl and -h-k-l and drops 0 0 0. The layer h = 0 thus gives 1860
        // reflections and each full layer after it 3721, so the count of 10000 is reached within h
        // = 3.
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        // Slots fill downwards from the top of the arrays: the first reflection goes to 10010, the
        // last to 11.
        const int r = rs.MaxREFLT - n;
        ++n;
        pp::IREFS(r, 1) = reflections_mod::pack_code(1, 1, h, k, l);
        // Runs from 100 to 260, so the sigma taken from it below stays above zero.
        const float o = 100.0f + 10.0f * static_cast<float>(n % 17);
        pp::FOBS(r, 1) = o;
        pp::SIGM(r, 1) = 0.05f * o;
        pp::ICOD(r, 1) = 1;
      }
  phase.n_int_refl = n;
  phase.int_nobs = n;
}

void calc_integ(benchmark::State& state) {
  set_up();
  const bool with_derivatives = state.range(0) != 0;
  std::array<float, 17> ratio{};
  for (auto _ : state) {
    if (with_derivatives) {
      // The normal equations are sums over the reflections, so they must start from zero in every
      // iteration; the clearing is part of the measured time.
      pp::VX.fill(0.0f);
      pp::RJAC.fill(0.0f);
      reflections_mod::calc_integ_intens(1, rs.n_refined);
    } else {
      reflections_mod::calc_integ_intens_nd(1, ratio);
    }
    benchmark::DoNotOptimize(pp::VX(1));
  }
  state.counters["reflections"] = rs.phase[1].n_int_refl;
  state.counters["refined"] = rs.n_refined;
  // The inverted rate gives seconds per reflection, whatever the iteration count.
  state.counters["per_reflection"] =
      benchmark::Counter(static_cast<double>(rs.phase[1].n_int_refl), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
  state.SetLabel(with_derivatives ? "derivatives and normal equations" : "values alone");
}

}  // namespace

BENCHMARK(calc_integ)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
