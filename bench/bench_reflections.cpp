// The reflection code of the refinement program on realistic sizes: the
// generated list of a large monoclinic cell (about 10^4 entries, per entry),
// the corrections of 10^3 reflections with the ring-averaged preferred
// orientation (48 operators x 20 steps x 5 directions, per reflection), and
// the whole-pattern merge of 20 000 reflections of three phases that the
// reflection assignment repeats in every cycle (per reflection).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
// Global state shared by the benchmarks below, so each one starts with allocate() and sets again
// whatever it depends on.
auto& rs = pp::refinement_state;

// The limits are assigned between the release and the new allocation because allocate_arrays()
// takes no arguments. The longest pattern used here, 5 to 150 degrees in steps of 0.02, has 7251
// points and fits MaxPOINT. Nph is left at 3; the single-phase benchmarks lower it afterwards.
void allocate(int max_refl) {
  pp::deallocate_all();
  rs.MaxREFLT = max_refl;
  rs.MaxPOINT = 8000;
  rs.MaxPARAM = 50;
  rs.MaxOVERL = 50;
  rs.NPATT = 1;
  rs.Nph = 3;
  pp::allocate_arrays();
}

// Fills phase ph from a symbol and a cell given as a, b, c and the three angles. The metric goes
// into the one shared pp::cellx, so the last call decides it for the whole program.
void set_phase(int ph, const char* symbol, std::array<float, 6> c) {
  auto& phase = rs.phase[ph];
  crystal_types::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, phase.phase_cell);
  crystallographic_symmetry::set_spacegroup(symbol, phase.phase_spacegroup);
  auto& G = pp::cellx.metric;
  const auto& GR = phase.phase_cell.GR;
  // Upper triangle with doubled off-diagonal terms: summing over i <= j gives the same quadratic
  // form as the full symmetric matrix, with each cross term taken once.
  G = {{{GR[0][0], 2 * GR[0][1], 2 * GR[0][2]}, {0, GR[1][1], 2 * GR[1][2]}, {0, 0, GR[2][2]}}};
  auto& pps = rs.phase_pattern[ph][1];
  pps.contrib = 1;
  pps.Npr = 7;
  pps.cell_volume = phase.phase_cell.cell_vol;
  pps.prof_param[pp::prof_slot::Scale].value = 1.0f;
  pps.prof_param[pp::prof_slot::W].value = 0.01f;
}

// Writes the abscissae into TXV, so allocate() must have run first.
void two_theta_pattern(float thmin, float thmax) {
  auto& pat = rs.pattern[1];
  pat.Uni = 0;
  pat.Job = 0;
  pat.Cthm = 0.8f;
  pat.lambda1 = 1.5406f;
  pat.Lambda2 = 1.5444f;
  pat.Ratio[2] = 0.5f;
  pat.Thmin = thmin;
  pat.Step = 0.02f;
  pat.Thmax = thmax;
  pat.Wdt = 2.0f;
  pat.const_step = 1;
  // Both ends count, and the extra 0.5 absorbs rounding before truncation: 5 to 95 degrees is 4500
  // steps, hence 4501 points.
  pat.NPTS = static_cast<int>((thmax - thmin) / 0.02f + 1.5f);
  for (int i = 1; i <= pat.NPTS; ++i) pp::TXV(i, 1) = thmin + 0.02f * (i - 1);
  pat.work_U = {0.0f, 0.004f, 0.004f};
  pat.work_V = {0.0f, -0.002f, -0.002f};
  pat.work_W = {0.0f, 0.003f, 0.003f};
  pat.work_Y = 0.05f;
}

void BM_genera_monoclinic(benchmark::State& state) {
  allocate(30000);
  rs.Nph = 1;
  two_theta_pattern(5.0f, 95.0f);
  set_phase(1, "P 21/c", {14.2f, 18.9f, 21.3f, 90.0f, 103.4f, 90.0f});
  for (auto _ : state) {
    // Empties the list so that every iteration generates it from the start.
    rs.phase_pattern[1][1].n_refl = 0;
    reflections_mod::genera(1, rs.MaxREFLT, 1);
    benchmark::DoNotOptimize(pp::REFS(1, 1));
  }
  state.SetItemsProcessed(state.iterations() * rs.phase_pattern[1][1].n_refl);
  state.SetLabel(std::to_string(rs.phase_pattern[1][1].n_refl) + " entries (two wavelengths)");
}
BENCHMARK(BM_genera_monoclinic)->Unit(benchmark::kMillisecond);

void BM_corrections_ring(benchmark::State& state) {
  allocate(2000);
  rs.Nph = 1;
  two_theta_pattern(5.0f, 150.0f);
  set_phase(1, "F m -3 m", {5.43f, 5.43f, 5.43f, 90.0f, 90.0f, 90.0f});
  rs.pattern[1].Nor = 3;
  auto& pps = rs.phase_pattern[1][1];
  pps.n_po_axes = 5;
  pps.N_Int_steps = 20;
  const std::array<std::array<float, 3>, 5> axes{{{0, 0, 1}, {1, 1, 0}, {1, 1, 1}, {1, 2, 0}, {1, 2, 3}}};
  for (int k = 1; k <= 5; ++k) {
    pps.po_axis[k] = axes[static_cast<std::size_t>(k - 1)];
    // Values run from 0.7 to 1.1 over the five axes, and the five equal fractions add up to 1.
    pps.prof_param[pp::prof_slot::po_mdr(k)].value = 0.6f + 0.1f * k;
    pps.prof_param[pp::prof_slot::po_fraction(k)].value = 0.2f;
  }
  // Triples with h >= k >= l >= 0 without 0 0 0, cut at exactly 1000 by the size test in all three
  // loops; the last is 17 7 3. No extinction test is applied, so 1 0 0 is included despite the F
  // lattice.
  std::vector<reflections_mod::rvec3> hs;
  for (int h = 0; hs.size() < 1000; ++h)
    for (int k = 0; k <= h && hs.size() < 1000; ++k)
      for (int l = 0; l <= k && hs.size() < 1000; ++l)
        if (h + k + l > 0) hs.push_back({float(h), float(k), float(l)});
  const float a2 = 5.43f * 5.43f;
  for (auto _ : state) {
    for (const auto& h : hs) {
      // For a cubic cell this is 1/d^2, and a quarter of it is (sin(theta)/lambda)^2: 1 1 1 gives
      // 3/29.48 = 0.102 and 0.025.
      const float ss = (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / a2;
      float fsq = 1.0f;
      reflections_mod::corrections(1, 1, 1, 1, ss, ss / 4.0f, h, pp::cellx.metric, 0.3f, fsq, 0);
      benchmark::DoNotOptimize(fsq);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(hs.size()));
  state.SetLabel("48 operators x 20 steps x 5 directions per reflection");
}
BENCHMARK(BM_corrections_ring)->Unit(benchmark::kMillisecond);

void BM_sort_merge(benchmark::State& state) {
  allocate(20000);
  // Index 0 is a filler so that the phase number indexes directly; the counts add up to the 20000
  // entries allocated.
  const int counts[] = {0, 9000, 6000, 5000};
  // The fixed seed gives the same keys in every run.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(5.0f, 150.0f);
  // Three phases, each block ordered, as the generators leave them.
  std::vector<float> keys;
  for (int ph = 1; ph <= 3; ++ph) {
    rs.phase_pattern[ph][1].n_refl = counts[ph];
    std::vector<float> block(static_cast<std::size_t>(counts[ph]));
    for (float& k : block) k = u(rng);
    std::sort(block.begin(), block.end());
    keys.insert(keys.end(), block.begin(), block.end());
  }
  for (auto _ : state) {
    // The merge works on the shared arrays in place, so the unmerged keys and the identity index
    // are restored before each call, outside the timing. Without this, later iterations would
    // start from already ordered data.
    state.PauseTiming();
    for (int n = 1; n <= 20000; ++n) {
      pp::refs(n, 2, 1) = keys[static_cast<std::size_t>(n - 1)];
      pp::IREFS(n, 1) = n;
    }
    state.ResumeTiming();
    reflections_mod::sort(1, rs.MaxREFLT, 1000);
    benchmark::DoNotOptimize(pp::IREFS(1, 1));
  }
  state.SetItemsProcessed(state.iterations() * 20000);
  state.SetLabel("3 ordered blocks merged, every column moved");
}
BENCHMARK(BM_sort_merge)->Unit(benchmark::kMillisecond);

}  // namespace
