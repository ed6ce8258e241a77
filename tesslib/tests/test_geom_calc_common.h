// Shared helpers of the geom_calculations tests: cells, small hand-made
// space groups and atom lists.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_geom_calc.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace geom_test {

namespace cs = crystallographic_symmetry;
using geom_calculations::rvec3;

// The frame code selects the Cartesian setting of the axes. Lengths and angles get no
// uncertainties here; tests that need them call set_crystal_cell directly.
inline crystal_types::crystal_cell_type make_cell(rvec3 abc, rvec3 ang, const char* frame = "C") {
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell(abc, ang, cell, std::string_view(frame));
  return cell;
}

// A group built by hand: the reduced set from x,y,z texts, then (centre_kind
// 0 or 2) the reduced set composed with the inversion through centre, then
// both again shifted by each further centring vector.
inline cs::spacegroup_type make_group(const std::vector<std::string>& reduced, int centre_kind,
                                      rvec3 centre = {0.0f, 0.0f, 0.0f},
                                      const std::vector<rvec3>& centring = {},
                                      const char* lattice = "P") {
  cs::spacegroup_type g;
  std::vector<cs::symop_type> ops;
  for (const auto& t : reduced) {
    cs::symop_type op;
    cs::read_xsym(t, 1, op.rot, &op.tr);
    ops.push_back(op);
  }
  // The count is taken before the loop, because the loop appends to ops; testing against
  // ops.size() would never end.
  const std::size_t n = ops.size();
  if (centre_kind != 1) {
    for (std::size_t i = 0; i < n; ++i) {
      cs::symop_type op;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) op.rot[r][c] = -ops[i].rot[r][c];
        // Inversion through c takes Rx + t to 2c - Rx - t. The identity with c = (1/4, 0, 0)
        // becomes -x+1/2,-y,-z.
        op.tr[r] = 2.0f * centre[r] - ops[i].tr[r];
      }
      ops.push_back(op);
    }
  }
  // Again a fixed count, so that each centring vector is applied to the unshifted operators and
  // not to those already shifted. One reduced operator with inversion and one centring vector
  // gives 4.
  const std::size_t base = ops.size();
  for (const rvec3& c : centring)
    for (std::size_t i = 0; i < base; ++i) {
      cs::symop_type op = ops[i];
      // Translations are not brought back into [0, 1).
      for (int r = 0; r < 3; ++r) op.tr[r] += c[r];
      ops.push_back(op);
    }
  g.number = 0;
  g.lattice_letter = lattice;
  g.num_lattice_points = 1 + static_cast<int>(centring.size());
  g.centring_vectors[0] = {0.0f, 0.0f, 0.0f};
  // Slot 0 holds the zero vector, so centring must list only the additional ones.
  for (std::size_t k = 0; k < centring.size(); ++k) g.centring_vectors[k + 1] = centring[k];
  g.centre_kind = centre_kind;
  g.centre_coords = centre;
  g.num_reduced_ops = static_cast<int>(n);
  g.multiplicity = static_cast<int>(ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    g.operators[i] = ops[i];
    std::string text;
    // The texts are generated from the final matrices, so derived operators have one too and text
    // and matrix cannot disagree.
    cs::get_symsymbi(ops[i].rot, ops[i].tr, text);
    g.operator_texts[i] = text;
  }
  return g;
}

inline cs::spacegroup_type group_p1() { return make_group({"x,y,z"}, 1); }
inline cs::spacegroup_type group_pm1() { return make_group({"x,y,z"}, 2); }

// Uncertainties default to zero, so a list may give just label and position.
struct atom_in {
  std::string label;
  rvec3 x;
  rvec3 sx{0.0f, 0.0f, 0.0f};
};

// Allocation must come first, as it sizes the list. Atoms are numbered from 1 there, hence the
// shift by one, and labels are set to a fixed width of 10 characters.
inline atom_module::atom_list_type make_atoms(const std::vector<atom_in>& in) {
  atom_module::atom_list_type list;
  atom_module::allocate_atom_list(static_cast<int>(in.size()), list);
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto& a = list.atom(static_cast<int>(i) + 1);
    a.lab = fortio::fixlen(in[i].label, 10);
    a.x = in[i].x;
    a.x_std = in[i].sx;
  }
  return list;
}

}  // namespace geom_test
