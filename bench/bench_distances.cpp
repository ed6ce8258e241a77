// The distance search at the end of a refinement: calc_dist_angle (and the
// variant with standard uncertainties) on structures of a few hundred atoms
// in the cell. Items are candidate images (atoms^2 x operators x centring
// vectors, before the lattice translations); the counters give the atoms in
// the cell and the neighbours found.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_geom_calc.h"
#include "TSLB_symmetry.h"

namespace {

namespace gc = geom_calculations;
namespace cs = crystallographic_symmetry;

struct structure {
  crystal_types::crystal_cell_type cell;
  cs::spacegroup_type group;
  atom_module::atom_list_type atoms;
  int in_cell = 0;
};

// n atoms of the asymmetric unit at pseudo-random places, no two images
// closer than dmin (a structure with the density of a mineral or a
// molecular crystal).
structure build(const char* symbol, crystal_types::rvec3 abc, crystal_types::rvec3 ang, int n, float dmin) {
  structure s;
  crystal_types::set_crystal_cell(abc, ang, s.cell, std::nullopt, crystal_types::rvec3{0.001f, 0.001f, 0.001f},
                                  crystal_types::rvec3{0.01f, 0.01f, 0.01f});
  cs::set_spacegroup(symbol, s.group);
  unsigned seed = 2024u;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  std::vector<crystal_types::rvec3> placed;  // every image in the cell
  std::vector<crystal_types::rvec3> asym;
  while (static_cast<int>(asym.size()) < n) {
    const crystal_types::rvec3 x{rnd(), rnd(), rnd()};
    std::vector<crystal_types::rvec3> images;
    bool ok = true;
    for (int j = 0; j < s.group.multiplicity && ok; ++j) {
      crystal_types::rvec3 y = cs::applyso(s.group.operators[static_cast<std::size_t>(j)], x);
      for (float& c : y) c -= std::floor(c);
      for (const auto& p : images) {
        crystal_types::rvec3 d{y[0] - p[0], y[1] - p[1], y[2] - p[2]};
        for (float& c : d) c -= std::round(c);
        if (gc::distance_fr({0, 0, 0}, d, s.cell) < dmin) ok = false;
      }
      for (const auto& p : placed) {
        crystal_types::rvec3 d{y[0] - p[0], y[1] - p[1], y[2] - p[2]};
        for (float& c : d) c -= std::round(c);
        if (gc::distance_fr({0, 0, 0}, d, s.cell) < dmin) ok = false;
      }
      images.push_back(y);
    }
    if (!ok) continue;
    placed.insert(placed.end(), images.begin(), images.end());
    asym.push_back(x);
  }
  atom_module::allocate_atom_list(n, s.atoms);
  for (int i = 1; i <= n; ++i) {
    auto& a = s.atoms.atom(i);
    a.lab = "A" + std::to_string(i);
    a.lab.resize(10, ' ');
    a.x = asym[static_cast<std::size_t>(i - 1)];
    a.x_std = {0.0005f, 0.0005f, 0.0005f};
  }
  s.in_cell = static_cast<int>(placed.size());
  return s;
}

const structure& monoclinic() {
  // P 21/c, 64 atoms in the asymmetric unit, 256 in the cell.
  static const structure s = build("P 1 21/c 1", {14.2f, 16.5f, 18.1f}, {90.0f, 104.6f, 90.0f}, 64, 1.8f);
  return s;
}

const structure& cubic() {
  // I a -3 d, 4 atoms at general positions: 384 in the cell.
  static const structure s = build("I a -3 d", {16.4f, 16.4f, 16.4f}, {90.0f, 90.0f, 90.0f}, 4, 1.8f);
  return s;
}

int found_neighbours() {
  int n = 0;
  for (int i = 1; i <= gc::coord_info.Num_Atoms; ++i) n += gc::coord_info.Coord_Num(i);
  return n;
}

void report(benchmark::State& state, const structure& s, int ops, int centring) {
  const auto na = static_cast<int64_t>(s.atoms.natoms);
  state.SetItemsProcessed(state.iterations() * na * na * ops * centring);
  state.counters["atoms_in_cell"] = s.in_cell;
  state.counters["neighbours"] = found_neighbours();
}

void BM_calc_dist_angle(benchmark::State& state, const structure& (*which)()) {
  const structure& s = which();
  const float dmax = static_cast<float>(state.range(0)) / 10.0f;
  for (auto _ : state) {
    gc::calc_dist_angle(dmax, 0.0f, s.cell, s.group, s.atoms);
    benchmark::DoNotOptimize(gc::coord_info.Coord_Num(1));
  }
  const int ops = s.group.centre_kind == 1 ? s.group.num_reduced_ops : 2 * s.group.num_reduced_ops;
  report(state, s, ops, s.group.num_lattice_points);
}

void BM_calc_dist_angle_sigma(benchmark::State& state, const structure& (*which)()) {
  const structure& s = which();
  const float dmax = static_cast<float>(state.range(0)) / 10.0f;
  for (auto _ : state) {
    gc::calc_dist_angle_sigma(dmax, 0.0f, s.cell, s.group, s.atoms);
    benchmark::DoNotOptimize(gc::coord_info.S_Dist(1, 1));
  }
  report(state, s, s.group.multiplicity, 1);
}

}  // namespace

// dmax in tenths of an angstrom: bond distances (3.2) and a wide shell (6.0).
BENCHMARK_CAPTURE(BM_calc_dist_angle, p21c_256_atoms, monoclinic)->Arg(32)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_calc_dist_angle, ia3d_384_atoms, cubic)->Arg(32)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_calc_dist_angle_sigma, p21c_256_atoms, monoclinic)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_calc_dist_angle_sigma, ia3d_384_atoms, cubic)->Arg(32)->Unit(benchmark::kMillisecond);
