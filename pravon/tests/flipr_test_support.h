// Test support for the magnetic form-factor models, flipping ratios and
// spin-density maps: model atoms with their parameter rows, exponents and
// local frame, magnetic species from the library's tables, and the direction
// of a reflection in an atom's local frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "flipr_mod.h"
#include "refinement_support.h"

namespace flipr_test {

namespace pp = pravon_params;
using refinement_test::rs;
using rvec3 = std::array<float, 3>;

// A model atom of phase ph: its keyword, position, site occupancy, the
// parameters at the given positions, the six exponent integers and the
// rotation of its local frame (angle in degrees about an axis in crystal
// components, built as the set-up builds it); returns its number.
inline int add_model_atom(int ph, const std::string& typ, const rvec3& xyz, float occ,
                          const std::vector<std::pair<int, float>>& params, const std::array<int, 6>& exponents,
                          float angle = 0.0f, const rvec3& axis = {0, 0, 1}) {
  const int a = refinement_test::add_atom(ph, typ.substr(0, 2) + std::to_string(rs.phase[ph].Nat + 1), typ, xyz, 0.0f,
                                          occ, 4);
  for (const auto& [k, v] : params) rs.atom[a].atom_param[static_cast<std::size_t>(k)].value = v;
  pp::mag_ff_model_type m;
  for (int i = 0; i < 6; ++i) m.slater[static_cast<std::size_t>(i + 1)] = exponents[static_cast<std::size_t>(i)];
  m.angle = angle;
  m.axis = axis;
  m.local_rotation = crystal_types::rot_matrix(axis, -angle, &rs.phase[ph].phase_cell);
  rs.mag_ff_model.push_back(m);
  rs.atom[a].Spc = static_cast<int>(rs.mag_ff_model.size()) - 1;
  rs.atom[a].ff_entry[1] = -1;  // a model atom, its nuclear amplitude in species 1
  return a;
}

// Species s of pattern p as the look-up fills a magnetic ion: <j0> in 1-7,
// <j2> 8-14, <j4> 15-21, <j6> 22-28 from the library's tables.
inline void set_magnetic_species(int p, int s, const std::string& symbol) {
  namespace sct = scattering_chemical_tables;
  sct::set_magnetic_form();
  int e = 0;
  for (int i = 1; i <= sct::magnetic_form_entries && e == 0; ++i)
    if (sct::Magnetic_Form(i).symb == symbol) e = i;
  ASSERT_NE(e, 0) << symbol;
  pp::species_entry& sp = rs.pattern[p].species[static_cast<std::size_t>(s)];
  sp.species_name = symbol;
  auto copy = [&](const sct::magnetic_form_type& row, int first) {
    for (int k = 0; k < 7; ++k) sp.species_coef[static_cast<std::size_t>(first + k)] = row.coef[static_cast<std::size_t>(k)];
  };
  copy(sct::Magnetic_Form(e), 1);
  if (e <= sct::magnetic_j2_entries) {
    copy(sct::Magnetic_j2(e), 8);
    copy(sct::Magnetic_j4(e), 15);
  }
  if (e >= 58 && e - 57 <= sct::magnetic_j6_entries) copy(sct::Magnetic_j6(e - 57), 22);
  rs.pattern[p].n_species = std::max(rs.pattern[p].n_species, s);
}

// The unit vector of the reciprocal vector h (crystal components) in the
// Cartesian frame of the phase's cell, turned into the local frame of atom a.
inline rvec3 local_direction(int ph, int a, const rvec3& h) {
  const rvec3 c = reflections_utilities::unit_cart_hklr(h, rs.phase[ph].phase_cell);
  const auto& L = rs.mag_ff_model[static_cast<std::size_t>(rs.atom[a].Spc)].local_rotation;
  double v[3], n = 0;
  for (int i = 0; i < 3; ++i) {
    v[i] = L[i][0] * c[0] + L[i][1] * c[1] + L[i][2] * c[2];
    n += v[i] * v[i];
  }
  n = std::sqrt(n);
  return {static_cast<float>(v[0] / n), static_cast<float>(v[1] / n), static_cast<float>(v[2] / n)};
}

// Q = 4 pi sqrt(s2).
inline float q_of(float s2) { return 4.0f * 3.14159265f * std::sqrt(s2); }

}  // namespace flipr_test
