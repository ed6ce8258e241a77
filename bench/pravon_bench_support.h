// What the refinement program's benchmarks share: a run of one pattern and
// one phase of a space group, and the reflections of a cubic box.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "pravon_init.h"
#include "pravon_params.h"
#include "reflections_mod.h"
#include "spread_positions.h"

namespace pravon_bench {

namespace pp = pravon_params;
namespace cs = crystallographic_symmetry;
inline pp::refinement_state_type& rs = pp::refinement_state;
using rvec3 = std::array<float, 3>;

// Atom at of a made-up structure at the i-th spread position (slots 1-3).
inline void place_atom(pp::atom_state& at, int i) {
  const rvec3 x = spread_positions::position(i);
  for (int k = 0; k < 3; ++k) at.atom_param[static_cast<std::size_t>(k + 1)].value = x[static_cast<std::size_t>(k)];
}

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

// Refines a slot with the next parameter number (counted in next_number).
inline void refine(pp::coded_value& c, float value, int& next_number) {
  c.value = value;
  c.number = ++next_number;
  c.multiplier = 1.0f;
  c.code = 10.0f * static_cast<float>(c.number) + 1.0f;
}

// Phase ph of pattern 1 refined by profile matching (kind jbt): its group and
// cell, the TCH profile (Npr 7) with fixed U V W X Y, its reflections
// generated after the n_refl of the phases before it with made-up |F|^2,
// and the reciprocal-metric coefficients A..F in its cell slots.
inline void profile_matching_phase(int ph, const char* symbol, const std::array<float, 6>& c, int jbt, int& n_refl) {
  namespace ps = pp::prof_slot;
  auto& pat = rs.pattern[1];
  auto& phase = rs.phase[static_cast<std::size_t>(ph)];
  crystal_types::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, phase.phase_cell);
  cs::set_spacegroup(symbol, phase.phase_spacegroup);
  phase.Jbt = jbt;
  auto& q = rs.phase_pattern[static_cast<std::size_t>(ph)][1];
  q.contrib = 1;
  q.Npr = 7;
  q.Irf = 2;
  q.cell_volume = phase.phase_cell.cell_vol;
  const auto& G = phase.phase_cell.GR;
  pp::cellx.metric = {{{G[0][0], 2 * G[0][1], 2 * G[0][2]}, {0, G[1][1], 2 * G[1][2]}, {0, 0, G[2][2]}}};
  pat.work_U = {0, 0.01f, 0.01f};
  pat.work_V = {0, -0.005f, -0.005f};
  pat.work_W = {0, 0.003f, 0.003f};
  pat.work_X = 0.005f;
  pat.work_Y = 0.01f;
  q.prof_param[ps::U].value = 0.01f;
  q.prof_param[ps::V].value = -0.005f;
  q.prof_param[ps::W].value = 0.003f;
  q.prof_param[ps::X].value = 0.005f;
  q.prof_param[ps::Y].value = 0.01f;
  reflections_mod::genera(1, rs.MaxREFLT, ph);
  for (int r = n_refl + 1; r <= n_refl + q.n_refl; ++r) pp::FF(r, 1) = 50.0f + static_cast<float>((r * 37) % 101);
  n_refl += q.n_refl;
  const float A[6] = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
  for (int k = 0; k < 6; ++k) q.prof_param[static_cast<std::size_t>(ps::Cell + k)].value = A[k];
}

}  // namespace pravon_bench
