// Flipping ratios and spin-density maps of a polarised-neutron refinement:
// flipr on 1000 reflections of a cubic phase (P n -3 n, origin choice 1:
// every one of the 48 operators listed) with 4 aspherical atoms of one model
// (MULT: 27 populations and 6 exponents; HXAP: 7 amplitudes, 6 phases and
// Zeff, hydrogen-like), every model coefficient and the scale refined, with
// Shelx-like extinction; densmap of the same phase on 61^3 points with 4
// atoms (two DIPO, a MULT, an HXAP) spread by the 48 operators. flipr prints
// the time per reflection x atom x operator, densmap per grid point.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "flipr_mod.h"
#include "fortio.h"
#include "magdens_mod.h"
#include "pravon_bench_support.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace {

// The shared set-up: pp, cs, rs, rvec3, reflections, set_run, place_atom.
using namespace pravon_bench;

constexpr int n_reflections = 1000, n_atoms = 4;

// Atom i of the phase with the model keyword and its parameters, the
// exponent integers and a local frame turned about an axis of its own.
void model_atom(int i, const std::string& typ, const std::vector<float>& params, const std::array<int, 6>& exponents,
                bool refined, int& n) {
  pp::atom_state& at = rs.atom[static_cast<std::size_t>(i)];
  at = pp::atom_state{};
  at.label = fortio::fixlen(typ.substr(0, 2) + std::to_string(i), 4);
  at.Typ = fortio::fixlen(typ, 4);
  at.N_t = 4;
  at.ff_entry[1] = -1;
  auto& prm = at.atom_param;
  place_atom(at, i);
  prm[4].value = 0.3f;
  prm[5].value = 1.0f;
  for (std::size_t k = 0; k < params.size(); ++k) {
    prm[19 + k].value = params[k];
    if (refined) {
      prm[19 + k].number = ++n;
      prm[19 + k].multiplier = 1.0f;
    }
  }
  pp::mag_ff_model_type m;
  for (int k = 0; k < 6; ++k) m.slater[static_cast<std::size_t>(k + 1)] = exponents[static_cast<std::size_t>(k)];
  m.angle = 17.0f * i;
  m.axis = {1.0f, static_cast<float>(i), 0.5f};
  m.local_rotation = crystal_types::rot_matrix(m.axis, -m.angle, &rs.phase[1].phase_cell);
  rs.mag_ff_model.push_back(m);
  at.Spc = static_cast<int>(rs.mag_ff_model.size()) - 1;
}

std::vector<float> mult_params() {
  std::vector<float> p(32);
  for (int k = 0; k < 31; ++k) p[static_cast<std::size_t>(k)] = static_cast<float>(0.6 - 0.03 * k);
  for (int k : {20, 22, 26, 32, 40, 50}) p[static_cast<std::size_t>(k - 19)] = 3.5f + 0.1f * static_cast<float>(k % 7);
  return p;
}

const std::vector<float> hxap_params = {1.0f, 0.2f, 0.8f, -33, -0.5f, 81, 0.6f, -15, 0.9f, 47, -0.4f, 133, 0.3f, -6, 12.0f};
const std::vector<float> dipo_params = {1.9f, 1.3f, -0.7f, 37, 0.5f, -115, 3.9f};

void set_phase(const std::string& model, bool refined) {
  set_run("P n -3 n:1", {12.2f, 12.2f, 12.2f, 90, 90, 90}, n_reflections);
  pp::species_entry& sp = rs.pattern[1].species[1];
  sp.Dfp = 0.954f;
  rs.pattern[1].n_species = 1;
  rs.mag_ff_model.assign(1, pp::mag_ff_model_type{});
  int n = 0;
  rs.phase[1].Nat = n_atoms;
  for (int i = 1; i <= n_atoms; ++i) {
    if (model == "MULT") model_atom(i, "MULT", mult_params(), {2, 3, 2, 3, 2, 4}, refined, n);
    else if (model == "HXAP") model_atom(i, "HXAP", hxap_params, {4, 0, 0, 0, 0, 0}, refined, n);
    else if (i <= 2) model_atom(i, "DIPO", dipo_params, {-3, 0, 0, 0, 0, 0}, refined, n);
    else if (i == 3) model_atom(i, "MULT", mult_params(), {2, 3, 2, 3, 2, 4}, refined, n);
    else model_atom(i, "HXAP", hxap_params, {-4, 0, 0, 0, 0, 0}, refined, n);
  }
  pp::coded_value& scale = rs.phase_pattern[1][1].prof_param[static_cast<std::size_t>(pp::prof_slot::scale_slot(1))];
  scale.value = 1.2f;
  if (refined) {
    scale.number = ++n;
    scale.multiplier = 1.0f;
  }
  rs.phase[1].Ext_Model = 1;
  rs.phase[1].int_lambda = 0.84f;
  rs.phase_pattern[1][1].prof_param[static_cast<std::size_t>(pp::prof_slot::Ext1)].value = 50.0f;
  rs.beam_pol_plus = 0.93f;
  rs.beam_pol_minus = 0.9f;
  rs.n_refined = n;
  flipr_mod::reset_work();
}

void run_flipr(benchmark::State& state, const std::string& model) {
  set_phase(model, true);
  const std::vector<rvec3> h = reflections(n_reflections);
  std::vector<float> s2;
  for (int r = 0; r < n_reflections; ++r) {
    const float s = reflections_utilities::hs(h[static_cast<std::size_t>(r)], rs.phase[1].phase_cell);
    s2.push_back(s * s);
    pp::GAM(r + 1, 1) = 0.7f;
    pp::ICOD(r + 1, 1) = 1;
  }
  const pp::phase_state& ph = rs.phase[1];
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < n_reflections; ++r) {
      float v = 0;
      flipr_mod::flipr(1, r + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h[static_cast<std::size_t>(r)],
                       s2[static_cast<std::size_t>(r)], v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["s_per_refl_atom_op"] =
      benchmark::Counter(static_cast<double>(n_reflections) * n_atoms * ph.Nsym,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(model + " atoms, derivatives on");
}

void BM_flipr_mult(benchmark::State& state) { run_flipr(state, "MULT"); }
void BM_flipr_hxap(benchmark::State& state) { run_flipr(state, "HXAP"); }
BENCHMARK(BM_flipr_mult)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_flipr_hxap)->Unit(benchmark::kMillisecond);

void BM_densmap(benchmark::State& state) {
  set_phase("mixed", false);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tess_bench_densmap";
  std::filesystem::create_directories(dir);
  pravon_inout::job_code = (dir / "bench").string();
  const magdens_mod::grid3 n = magdens_mod::default_divisions(1);
  for (auto _ : state) magdens_mod::densmap(1, 0, n_atoms);
  std::filesystem::remove_all(dir);
  state.counters["s_per_point"] = benchmark::Counter(static_cast<double>(n[0]) * n[1] * n[2],
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.SetLabel(std::to_string(n[0]) + "x" + std::to_string(n[1]) + "x" + std::to_string(n[2]) + " points, " +
                 std::to_string(rs.phase[1].phase_spacegroup.multiplicity) + " operators");
}
BENCHMARK(BM_densmap)->Unit(benchmark::kMillisecond);

}  // namespace
