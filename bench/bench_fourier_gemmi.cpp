// The Fourier program's synthesis against gemmi's (Debian gemmi-dev,
// header-only, with the pocketfft it bundles) on the same reflections and
// grid in the same run: 6,709 unique reflections of random amplitudes and
// phases (P 21 21 21, a = b = c = 40 A, |h|, |k| <= 20, 0 <= l <= 20) on grids
// of 256^3 and 512^3. Ours is four_fft::do_fft (coefficients, their expansion
// over the operators, the transform, the scaled map and its statistics);
// gemmi's is get_f_phi_on_grid (expansion, Friedel mates) and
// transform_f_phi_grid_to_map (half-grid complex-to-real transform). Each
// round runs the two in turn; the closing table prints the medians and their
// ratio (ours / gemmi).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "fortio.h"
#include "four_fft.h"
#include "four_operations.h"
#include "four_parametros.h"
#include "side_by_side.h"
#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"

#if __has_include(<gemmi/fourier.hpp>)
#include <gemmi/fourier.hpp>
#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>
#define TESS_HAVE_GEMMI 1
#endif

namespace {

constexpr int n_reflections = 6709;
constexpr float cell_edge = 40.0f;
const char* const group = "P 21 21 21";

four_parametros::fourier_state fs;

// The reflections in the state on an n^3 grid.
void load_state(int n) {
  four_operations::init_var(fs);
  crystal_types::set_crystal_cell({cell_edge, cell_edge, cell_edge}, {90, 90, 90}, fs.cell);
  crystallographic_symmetry::set_spacegroup(group, fs.spacegroup);
  fs.grid = {n, n, n};
  fs.smin = 0.0f;
  fs.smax = 10.0f;
  std::uint32_t s = 777;
  auto next = [&](int m) {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(m));
  };
  std::map<std::array<int, 3>, bool> seen;
  while (fs.reflections.size() < n_reflections) {
    four_parametros::reflection_type r;
    r.h = {next(41) - 20, next(41) - 20, next(21)};
    if (reflections_utilities::hkl_absent(r.h, fs.spacegroup)) continue;
    // one of each class of equivalents, as a merged list holds them
    std::array<int, 3> key{std::abs(r.h[0]), std::abs(r.h[1]), std::abs(r.h[2])};
    if (!seen.emplace(key, true).second) continue;
    r.fo = 1.0f + static_cast<float>(next(1000));
    r.s = reflections_utilities::hs_i(r.h, fs.cell);
    four_parametros::weight(r) = 1.0f;
    four_parametros::phase(r) = static_cast<float>(next(360));
    fs.reflections.push_back(r);
  }
  fs.nref = static_cast<int>(fs.reflections.size());
}

#ifdef TESS_HAVE_GEMMI
// The reflections of the state as gemmi's map-coefficient source.
struct f_phi_source {
  gemmi::UnitCell cell;
  const gemmi::SpaceGroup* sg = nullptr;
  std::vector<float> rows;  // h, k, l, F, phi (degrees)
  std::size_t size() const { return rows.size(); }
  std::size_t stride() const { return 5; }
  gemmi::Miller get_hkl(std::size_t i) const {
    return {static_cast<int>(rows[i]), static_cast<int>(rows[i + 1]), static_cast<int>(rows[i + 2])};
  }
  float get_f(std::size_t i) const { return rows[i + 3]; }
  double get_phi(std::size_t i) const { return gemmi::rad(rows[i + 4]); }
  const gemmi::SpaceGroup* spacegroup() const { return sg; }
  const gemmi::UnitCell& unit_cell() const { return cell; }
};

f_phi_source source_of_state() {
  f_phi_source src;
  src.cell.set(cell_edge, cell_edge, cell_edge, 90, 90, 90);
  src.sg = gemmi::find_spacegroup_by_name(group);
  for (const auto& r : fs.reflections)
    src.rows.insert(src.rows.end(), {static_cast<float>(r.h[0]), static_cast<float>(r.h[1]),
                                     static_cast<float>(r.h[2]), r.fo, four_parametros::phase(r)});
  return src;
}
#endif

std::map<int, side_by_side::medians> results;

void BM_synthesis(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  load_state(n);
  bool with_peer = false;
  auto ours = [&] {
    four_fft::do_fft(fs);
    benchmark::DoNotOptimize(fs.rho.data());
  };
#ifdef TESS_HAVE_GEMMI
  const f_phi_source src = source_of_state();
  with_peer = src.sg != nullptr;
  auto peer = [&] {
    auto grid = gemmi::get_f_phi_on_grid<float>(src, {n, n, n}, true);
    const gemmi::Grid<float> map = gemmi::transform_f_phi_grid_to_map(std::move(grid));
    benchmark::DoNotOptimize(map.data.data());
  };
#else
  auto peer = [] {};
#endif
  results[n] = side_by_side::run(state, ours, peer, with_peer);
  state.counters["reflections_used"] = fs.reflections_used;
  std::vector<float>().swap(fs.rho);
}

void print_summary() {
  if (results.empty()) return;
  fortio::write_record(6, "");
  fortio::write_record(6, " Map synthesis of 6709 reflections (P 21 21 21) against gemmi's (medians)");
  fortio::write_record(6, "   grid    ours ms   gemmi ms   ratio");
  for (const auto& [n, m] : results) fortio::write(6, "(i7,2f11.1,f8.2)", n, m.ours_ms, m.peer_ms, m.ratio());
}

}  // namespace

BENCHMARK(BM_synthesis)->Arg(256)->Arg(512)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return side_by_side::main(argc, argv, print_summary); }
