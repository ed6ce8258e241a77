// Test support for the calculation core of the refinement program: a run
// state set up directly (no control file), phases from a space-group symbol
// and a cell, atoms, and refined parameters attached to slots.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>
#include <string>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "pravon_init.h"
#include "pravon_params.h"
#include "pravon_test_support.h"

namespace refinement_test {

namespace pp = pravon_params;
inline pp::refinement_state_type& rs = pp::refinement_state;

// A run of npatt patterns and nph phases with the defaults of a run, every
// pattern in use and every phase contributing to every pattern, and the work
// arrays sized for maxparam parameters and maxreflt reflections.
inline void fresh_run(int npatt, int nph, int maxparam = 500, int maxreflt = 64) {
  pravon_test::reset_program_state();
  rs.NPATT = npatt;
  rs.MaxPOINT = 16;
  rs.MaxREFLT = maxreflt;
  rs.MaxPARAM = maxparam;
  rs.MaxOVERL = 8;
  for (int p = 1; p <= pp::NPATT; ++p) {
    rs.pattern[p].Pat_Use = 1;
    rs.pattern[p].W_PAT = 1.0f;
  }
  pravon_init::init_val();
  rs.Aut = rs.Opt = 0;
  rs.codes_treated = 0;
  rs.current_cycle = 0;
  rs.Nph = nph;
  for (int ph = 1; ph <= nph; ++ph) {
    rs.phase[ph].Nat = 0;
    for (int p = 1; p <= npatt; ++p) rs.phase_pattern[ph][p].contrib = 1;
  }
  pp::allocate_arrays();
}

// The phase's space group as the control-file reader leaves it: the
// operator table phase_symop of the group's full list (each operator the
// signed number of its rotation and its translation), centring copies left
// out and, with Cen = 2 (max(1, the centring code)), the inversion-related
// half; m = lattice points x Cen and m^2; its crystal cell and the cell of
// every pattern.
inline void set_phase(int ph, const std::string& symbol, const std::array<float, 6>& cell) {
  namespace cs = crystallographic_symmetry;
  pp::phase_state& phase = rs.phase[ph];
  cs::spacegroup_type g;
  cs::set_spacegroup(symbol, g);
  ASSERT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess;
  phase.phase_spacegroup = g;
  phase.Cen = std::max(1, g.centre_kind);
  std::vector<pp::phase_symop_type> kept;
  for (int i = 0; i < g.multiplicity; ++i) {
    const cs::symop_type& op = g.operators[static_cast<std::size_t>(i)];
    int num = 0;
    cs::searchop(op.rot, g.hexagonal ? 25 : 1, g.hexagonal ? 36 : 24, num);
    ASSERT_NE(num, 0) << symbol;
    bool duplicate = false;
    for (const auto& k : kept) {
      if (k.num != num || g.num_lattice_points < 2) continue;
      for (int c = 0; c < g.num_lattice_points && !duplicate; ++c) {
        float diff = 0;
        for (int j = 0; j < 3; ++j) {
          float t = k.tr[static_cast<std::size_t>(j)] + g.centring_vectors[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)];
          if (t >= 1.0f) t -= 1.0f;
          diff += std::fabs(t - op.tr[static_cast<std::size_t>(j)]);
        }
        duplicate = diff < 1e-4f;
      }
    }
    if (!duplicate) kept.push_back({num, op.tr});
  }
  phase.Nsym = 0;
  for (const auto& k : kept)
    if (phase.Cen != 2 || k.num > 0) phase.phase_symop[static_cast<std::size_t>(++phase.Nsym)] = k;
  phase.sym_factor = static_cast<float>(g.num_lattice_points * (phase.Cen == 2 ? 2 : 1));
  phase.sym_factor2 = static_cast<int>(phase.sym_factor * phase.sym_factor);
  crystal_types::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, phase.phase_cell, "A");
  for (int p = 1; p <= pp::NPATT; ++p)
    for (int k = 0; k < 6; ++k) rs.phase_pattern[ph][p].cell_param[static_cast<std::size_t>(k + 1)] = cell[static_cast<std::size_t>(k)];
}

// Appends an atom to phase ph (the last phase that has atoms, as atoms are
// numbered over the phases in order); returns its number.
inline int add_atom(int ph, const std::string& label, const std::string& typ, const std::array<float, 3>& xyz,
                    float biso, float occ, int n_t = 0) {
  int a = pp::atom_offset(ph) + rs.phase[ph].Nat + 1;
  ++rs.phase[ph].Nat;
  pp::atom_state& at = rs.atom[a];
  at = pp::atom_state{};
  at.label = fortio::fixlen(label, 4);
  at.Typ = fortio::fixlen(typ, 4);
  for (int k = 0; k < 3; ++k) at.atom_param[static_cast<std::size_t>(k + 1)].value = xyz[static_cast<std::size_t>(k)];
  at.atom_param[4].value = biso;
  at.atom_param[5].value = occ;
  at.N_t = n_t;
  return a;
}

// Sets the six beta coefficients of an atom (and N_t 2).
inline void set_betas(int a, const std::array<float, 6>& b) {
  for (int k = 0; k < 6; ++k) rs.atom[a].atom_param[static_cast<std::size_t>(13 + k)].value = b[static_cast<std::size_t>(k)];
  if (rs.atom[a].N_t < 2) rs.atom[a].N_t = 2;
}

// Attaches a slot to refined parameter n with multiplier m, the codes being
// treated; n_refined follows the highest number.
inline void refine(pp::coded_value& slot, int n, float m) {
  slot.number = n;
  slot.multiplier = m;
  slot.code = m;
  rs.codes_treated = 1;
  rs.n_refined = std::max(rs.n_refined, n);
}

// A species of pattern p with four-Gaussian coefficients (a1 b1 ... c) and
// f', f''.
inline void set_species(int p, int s, const std::string& name, const std::array<float, 9>& coef, float fp,
                        float fpp) {
  pp::species_entry& sp = rs.pattern[p].species[static_cast<std::size_t>(s)];
  sp = pp::species_entry{};
  sp.species_name = fortio::fixlen(name, 4);
  for (int k = 0; k < 9; ++k) sp.species_coef[static_cast<std::size_t>(k + 1)] = coef[static_cast<std::size_t>(k)];
  sp.Dfp = fp;
  sp.Dfpp = fpp;
  rs.pattern[p].n_species = std::max(rs.pattern[p].n_species, s);
}

}  // namespace refinement_test
