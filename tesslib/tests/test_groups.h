// Test helper: complete space-group records built from the settings table
// and the Hall-symbol reader, filled field by field as the space-group
// builder fills them (reduced set, the inversion block for a centric group,
// then the centring blocks; texts of every operator; the table's number,
// symbols, setting code and Laue class). Test-only: the library's own
// builder from symbols and numbers stands where this is used once it exists.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace test_groups {

namespace cs = crystallographic_symmetry;

inline constexpr const char* laue_symbols[16] = {"-1",   "2/m",   "mmm",  "4/m",  "4/mmm", "-3 R",
                                                 "-3m R", "-3",   "-3m1", "-31m", "6/m",   "6/mmm",
                                                 "m-3",  "m-3m",  "m3",   "m3m"};
inline constexpr const char* system_names[7] = {"Triclinic",  "Monoclinic", "Orthorhombic",
                                                "Tetragonal", "Rhombohedral", "Hexagonal",
                                                "Cubic"};

// True when one of the operators 2..n has a first or second rotation column
// whose absolute values sum to more than 1.
inline bool is_hexa(int n, const cs::spacegroup_type& g) {
  for (int i = 1; i < n; ++i)
    for (int c = 0; c < 2; ++c) {
      const cs::imat3& r = g.operators[i].rot;
      if (std::abs(r[0][c]) + std::abs(r[1][c]) + std::abs(r[2][c]) > 1) return true;
    }
  return false;
}

// The record of a Hall symbol, without the fields that come from the table.
// ok is false when the reader refused the symbol.
inline cs::spacegroup_type from_hall(std::string_view hall, bool* ok = nullptr) {
  cs::spacegroup_type g;
  int system = 0, centre = 1, lattice = 0, n = 0, ngen = 0;
  std::vector<cs::imat3> rot(48);
  std::vector<cs::rvec3> tr(48);
  std::string symbol(2, ' ');
  cs::rvec3 at{};
  cs::init_err_symm();
  cs::get_so_from_hall(system, centre, lattice, n, rot, tr, symbol, at, ngen, hall);
  if (ok) *ok = !cs::err_symm && n >= 1;
  if (cs::err_symm || n < 1) return g;
  g.hall_symbol = fortio::fixlen(hall, 16);
  g.crystal_system = fortio::fixlen(system >= 1 && system <= 7 ? system_names[system - 1] : "", 12);
  g.lattice_letter = cs::lattice_char;
  g.lattice_symbol = fortio::fixlen(symbol, 2);
  g.num_lattice_points = cs::lattice_count;
  g.centring_vectors = cs::lattice_vectors;
  g.centring_text = fortio::fixlen(cs::centring_text_of(lattice), 51);
  g.centre_kind = centre;
  g.centre_coords = at;
  g.num_reduced_ops = n;
  g.num_generators = std::max(ngen, 0);
  for (int i = 0; i < n; ++i) g.operators[i] = {rot[i], tr[i]};
  int m = n;
  if (centre == 0 || centre == 2) {
    for (int i = 0; i < n; ++i) {
      cs::symop_type op;
      cs::rvec3 t;
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) op.rot[a][b] = -rot[i][a][b];
        t[a] = (centre == 0 ? 2.0f * at[a] : 0.0f) - tr[i][a];
      }
      op.tr = math_gen::modulo_lat(t);
      g.operators[m++] = op;
    }
  }
  const int m0 = m;
  for (int k = 1; k < std::min(g.num_lattice_points, 4); ++k)
    for (int i = 0; i < m0; ++i) {
      cs::symop_type op = g.operators[i];
      cs::rvec3 t;
      for (int a = 0; a < 3; ++a) t[a] = g.centring_vectors[k][a] + op.tr[a];
      op.tr = math_gen::modulo_lat(t);
      g.operators[m++] = op;
    }
  g.multiplicity = (centre == 1 ? 1 : 2) * n * g.num_lattice_points;
  g.hexagonal = is_hexa(n, g);
  for (int i = 0; i < std::min(g.multiplicity, 192); ++i) {
    std::string text(40, ' ');
    cs::get_symsymbi(g.operators[i].rot, g.operators[i].tr, text);
    g.operator_texts[i] = fortio::fixlen(text, 40);
  }
  return g;
}

// The record of entry i (1..612) of the settings table.
inline cs::spacegroup_type from_table(int entry, bool* ok = nullptr) {
  symmetry_tables::set_spgr_info();
  const symmetry_tables::spgr_info_type& e = symmetry_tables::Spgr_Info(entry);
  cs::spacegroup_type g = from_hall(e.sg_hall, ok);
  g.number = e.sg_number;
  g.hm_symbol = fortio::fixlen(e.sg_hm, 20);
  g.laue_class = fortio::fixlen(
      e.laue_index >= 1 && e.laue_index <= 16 ? laue_symbols[e.laue_index - 1] : "", 5);
  g.setting_choice = fortio::fixlen(e.setting_code, 5);
  g.setting_type = fortio::fixlen("Generated from Hall symbol", 80);
  for (int k = 0; k < 3; ++k) {
    g.asym_unit[0][k] = static_cast<float>(e.asu_limits[k]) * (1.0f / 24.0f);
    g.asym_unit[1][k] = static_cast<float>(e.asu_limits[3 + k]) * (1.0f / 24.0f);
  }
  return g;
}

// The first table entry whose Hermann-Mauguin symbol (upper case, as the
// table writes it) is hm; 0 when none.
inline int entry_of(std::string_view hm) {
  symmetry_tables::set_spgr_info();
  for (int i = 1; i <= symmetry_tables::Spgr_Info.size(); ++i)
    if (fortio::equal(symmetry_tables::Spgr_Info(i).sg_hm, hm)) return i;
  return 0;
}

inline cs::spacegroup_type from_symbol(std::string_view hm, bool* ok = nullptr) {
  const int i = entry_of(hm);
  if (i == 0) {
    if (ok) *ok = false;
    return cs::spacegroup_type{};
  }
  return from_table(i, ok);
}

}  // namespace test_groups
