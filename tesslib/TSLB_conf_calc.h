// Tesslib module configuration_calculations: the bond-valence parameter
// table and bond valences.
//
// Conventions of this module
// - Texts have fixed lengths: species and table symbols are std::string of 4
//   characters, blank-filled on the right ("FE+3", "O-2 "); the source texts
//   are 80 characters; err_conf_mess is 150 characters.
// - Module arrays count from 1 as their users index them (BVS_Table(1) is
//   AC+3); a column k of a row's d0, b_par and refnum is element [k - 1].
// - BVS_Table is not kept: it exists from set_bvs_table to
//   deallocate_bvs_table.
// - Not re-entrant: the tables and the error pair are process-wide module
//   data.
#pragma once

#include <array>
#include <string>

#include "TSLB_chem_scatt.h"

namespace configuration_calculations {

// ---------------------------------------------------------------- error pair
extern bool err_conf;
extern std::string err_conf_mess;  // 150 characters, blank-filled
inline constexpr std::size_t err_conf_mess_len = 150;

// Clears err_conf and fills err_conf_mess with blanks.
void init_err_conf();

// ------------------------------------------------- bond-valence parameters
inline constexpr int bvs_species_n = 247;  // rows of BVS_Table
inline constexpr int bvs_anions_n = 14;    // anion columns

// One row: a cation with its charge against the 14 anions of bvs_anions.
// An absent pair is d0 0.0, B 0.37 and source 0.
struct bvs_par_type {
  std::string Symb = std::string(4, ' ');  // "FE+3", "B+3 "
  std::array<float, bvs_anions_n> d0{};     // angstrom, 0.0 = no parameter
  std::array<float, bvs_anions_n> b_par{};  // angstrom
  std::array<int, bvs_anions_n> refnum{};   // index into bvs_references
};

// The table, indices 1..247 while allocated; not allocated at start.
extern scattering_chemical_tables::table_array<bvs_par_type> BVS_Table;

// The anion of each column ("O-2 ", "F-1 ", "CL-1", ...), 4 characters each.
extern const std::array<std::string, bvs_anions_n> bvs_anions;
// Source texts of the pairs, indices 0..32 (0 is "Unknown"), 80 characters.
extern const std::array<std::string, 33> bvs_references;

// Allocates BVS_Table when it is not allocated, then writes its 247 rows.
void set_bvs_table();
// Releases BVS_Table when it is allocated.
void deallocate_bvs_table();

// ----------------------------------------------------------- bond valence
// s = exp((d0 - d) / b0) and its uncertainty ss = s * sd / b0. A b0 that is
// not positive defines no bond valence: s = ss = 0.
void bond_valence(float d0, float b0, float d, float sd, float& s, float& ss);

namespace detail {
struct bvs_par_row {
  char symb[5];
  float d0[bvs_anions_n];
  float b_par[bvs_anions_n];
  int refnum[bvs_anions_n];
};
extern const bvs_par_row bvs_rows[bvs_species_n];
}  // namespace detail

}  // namespace configuration_calculations
