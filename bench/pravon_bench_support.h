// What the refinement program's benchmarks share: a run of one pattern and
// one phase of a space group, and the reflections of a cubic box.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "TSLB_symmetry.h"
#include "pravon_init.h"
#include "pravon_params.h"

namespace pravon_bench {

namespace pp = pravon_params;
namespace cs = crystallographic_symmetry;
inline pp::refinement_state_type& rs = pp::refinement_state;
using rvec3 = std::array<float, 3>;

inline double frac(double x) { return x - std::floor(x); }

// The run: one pattern, one phase of the group with its operator table (with
// Cen 2 the inversion-related half left out) and its cell.
inline void set_run(const char* symbol, const std::array<float, 6>& cell, int maxreflt) {
  rs.NPATT = 1;
  rs.MaxPOINT = 16;
  rs.MaxREFLT = maxreflt;
  rs.MaxPARAM = 500;
  rs.MaxOVERL = 8;
  rs.pattern[1].Pat_Use = 1;
  pravon_init::init_val();
  pp::deallocate_all();
  pp::allocate_arrays();
  rs.Nph = 1;
  pp::phase_state& ph = rs.phase[1];
  cs::set_spacegroup(symbol, ph.phase_spacegroup);
  const cs::spacegroup_type& g = ph.phase_spacegroup;
  ph.Cen = std::max(1, g.centre_kind);
  ph.Nsym = 0;
  for (int i = 0; i < g.multiplicity; ++i) {  // primitive groups: no centring copies
    int num = 0;
    cs::searchop(g.operators[static_cast<std::size_t>(i)].rot, 1, 24, num);
    if (ph.Cen == 2 && num < 0) continue;
    ph.phase_symop[static_cast<std::size_t>(++ph.Nsym)] = {num, g.operators[static_cast<std::size_t>(i)].tr};
  }
  ph.sym_factor = static_cast<float>(ph.Cen);
  ph.sym_factor2 = ph.Cen * ph.Cen;
  crystal_types::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.phase_cell, "A");
  for (int k = 0; k < 6; ++k) rs.phase_pattern[1][1].cell_param[static_cast<std::size_t>(k + 1)] = cell[static_cast<std::size_t>(k)];
}

// The first count reflections h != 0 with |h_i| <= 12 by h^2 + k^2 + l^2.
inline std::vector<rvec3> reflections(int count) {
  std::vector<std::array<int, 3>> h;
  for (int a = -12; a <= 12; ++a)
    for (int b = -12; b <= 12; ++b)
      for (int c = -12; c <= 12; ++c)
        if (a != 0 || b != 0 || c != 0) h.push_back({a, b, c});
  std::stable_sort(h.begin(), h.end(), [](const auto& x, const auto& y) {
    return x[0] * x[0] + x[1] * x[1] + x[2] * x[2] < y[0] * y[0] + y[1] * y[1] + y[2] * y[2];
  });
  std::vector<rvec3> out;
  for (int i = 0; i < count; ++i)
    out.push_back({static_cast<float>(h[static_cast<std::size_t>(i)][0]), static_cast<float>(h[static_cast<std::size_t>(i)][1]),
                   static_cast<float>(h[static_cast<std::size_t>(i)][2])});
  return out;
}

}  // namespace pravon_bench
