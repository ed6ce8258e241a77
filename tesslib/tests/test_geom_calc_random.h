// Random structures of a given density for the distance searches (tests and
// benchmarks): n atoms of the asymmetric unit at general positions of a
// space group, in a cell whose volume gives every atom of the cell the same
// volume, no two images of the cell closer than a shortest distance (so that
// no image falls on a symmetry element). Placement is checked through bins,
// so a structure of half a million atoms in the cell is made in a second.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_geom_calc.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace geom_test {

struct random_structure {
  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  std::vector<crystal_types::rvec3> images;  // every atom of the cell, in [0, 1)
  bool ok = false;
};

// symbol: the group's Hermann-Mauguin symbol; n atoms of the asymmetric
// unit; volume_per_atom (A^3) of each atom of the cell; ratio: the cell edges'
// proportions; angles (degrees); dmin: the shortest distance between images.
inline random_structure make_random_structure(const char* symbol, int n, float volume_per_atom,
                                              crystal_types::rvec3 ratio, crystal_types::rvec3 angles,
                                              float dmin, unsigned seed) {
  namespace cs = crystallographic_symmetry;
  using crystal_types::rvec3;
  random_structure s;
  cs::set_spacegroup(symbol, s.group);
  if (cs::err_symm) return s;
  const int mult = s.group.multiplicity;
  crystal_types::crystal_cell_type unit;
  crystal_types::set_crystal_cell(ratio, angles, unit);
  const double scale = std::cbrt(static_cast<double>(n) * mult * volume_per_atom / unit.cell_vol);
  const rvec3 abc{static_cast<float>(ratio[0] * scale), static_cast<float>(ratio[1] * scale),
                  static_cast<float>(ratio[2] * scale)};
  crystal_types::set_crystal_cell(abc, angles, s.cell, std::nullopt, rvec3{0.001f, 0.001f, 0.001f},
                                  rvec3{0.01f, 0.01f, 0.01f});

  // Bins at least dmin wide (at least three per axis, so that the 27 bins
  // around a point hold every image closer than dmin exactly once).
  std::array<int, 3> nb{};
  for (int m = 0; m < 3; ++m) nb[m] = std::max(3, static_cast<int>(1.0f / (dmin * s.cell.rcell[m])));
  std::vector<std::vector<int>> bins(static_cast<std::size_t>(nb[0]) * nb[1] * nb[2]);
  auto bin_of = [&](const rvec3& x, int d0, int d1, int d2) {
    const int b0 = (std::min(nb[0] - 1, static_cast<int>(x[0] * nb[0])) + d0 + nb[0]) % nb[0];
    const int b1 = (std::min(nb[1] - 1, static_cast<int>(x[1] * nb[1])) + d1 + nb[1]) % nb[1];
    const int b2 = (std::min(nb[2] - 1, static_cast<int>(x[2] * nb[2])) + d2 + nb[2]) % nb[2];
    return (static_cast<std::size_t>(b0) * nb[1] + b1) * nb[2] + b2;
  };
  auto too_close = [&](const rvec3& a, const rvec3& b) {
    rvec3 d{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    for (float& c : d) c -= std::round(c);
    return geom_calculations::distance_fr({0.0f, 0.0f, 0.0f}, d, s.cell) < dmin;
  };
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  std::vector<rvec3> asym, mine;
  for (int tries = 0; static_cast<int>(asym.size()) < n && tries < 1000 * n; ++tries) {
    const rvec3 x{rnd(), rnd(), rnd()};
    mine.clear();
    bool ok = true;
    for (int j = 0; j < mult && ok; ++j) {
      rvec3 y = cs::applyso(s.group.operators[static_cast<std::size_t>(j)], x);
      for (float& c : y) c -= std::floor(c);
      for (float& c : y) c = c >= 1.0f ? 0.0f : c;
      for (const rvec3& p : mine) ok = ok && !too_close(y, p);
      for (int d0 = -1; d0 <= 1 && ok; ++d0)
        for (int d1 = -1; d1 <= 1 && ok; ++d1)
          for (int d2 = -1; d2 <= 1 && ok; ++d2)
            for (const int q : bins[bin_of(y, d0, d1, d2)])
              if (too_close(y, s.images[static_cast<std::size_t>(q)])) {
                ok = false;
                break;
              }
      mine.push_back(y);
    }
    if (!ok) continue;
    for (const rvec3& y : mine) {
      bins[bin_of(y, 0, 0, 0)].push_back(static_cast<int>(s.images.size()));
      s.images.push_back(y);
    }
    asym.push_back(x);
  }
  if (static_cast<int>(asym.size()) < n) return s;
  atom_module::allocate_atom_list(n, s.atoms);
  for (int i = 1; i <= n; ++i) {
    auto& a = s.atoms.atom(i);
    a.lab = fortio::fixlen("A" + std::to_string(i), 10);
    a.x = asym[static_cast<std::size_t>(i - 1)];
    a.x_std = {0.0005f, 0.0005f, 0.0005f};
  }
  s.ok = true;
  return s;
}

}  // namespace geom_test
