// kovrep module mod_kovrep: the input values, the sites with their atoms and
// generating operators, the elements of G_k in standard form with their
// symbols, and the procedures that read the input file and list the little
// group and its representations.
//
// Arrays are 0-based in the code: site i+1 is entry [i], atom j+1 of it
// entry [i][j], element g+1 of G_k entry [g].
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "TSLB_propagk.h"
#include "TSLB_symmetry.h"
#include "symmetry_var.h"

namespace mod_kovrep {

using rvec3 = crystallographic_symmetry::rvec3;

inline constexpr int max_sites = 10;
inline constexpr int max_site_atoms = 48;
inline constexpr int max_split = 9;  // G_k orbits of one ATOM line (one-digit suffix)
inline constexpr int line_length = 130;
inline constexpr int listing_unit = 2;
inline constexpr int block_unit = 4;
inline constexpr int input_unit = 1;

// ------------------------------------------------------------- input values
extern std::string title;        // 80
extern std::string spgr_symbol;  // 20
extern std::string gen_text;     // 120
extern rvec3 kvec;               // after snapping
extern std::string bz_label;     // the 2-character label, held in 5
extern bool polar;               // false for axial vectors

// ----------------------------------------------------------------- sites
extern int nsites;
extern std::array<int, max_sites> natoms;
extern std::array<std::array<rvec3, max_site_atoms>, max_sites> site_xyz;
extern std::array<std::array<std::string, max_site_atoms>, max_sites> site_label;      // 8
extern std::array<std::array<std::string, max_site_atoms>, max_sites> site_op_text;    // 60
extern std::array<std::array<std::string, max_site_atoms>, max_sites> site_op_symbol;  // 60

// ------------------------------------------ elements of G_k in standard form
extern std::array<std::string, symmetry_var::max_elements> gk_symbol;      // 30
extern std::array<std::string, symmetry_var::max_elements> gk_int_symbol;  // 40
extern std::array<std::string, symmetry_var::max_elements> gk_seitz;       // 15
extern std::array<int, symmetry_var::max_elements> gk_det;

// The library's group of k, computed at the KVEC line.
extern propagation_vectors::group_k_type group_k;

// Back to the state of a fresh run.
void reset();

// Reads the n lines of the input file on unit 1, writes the listing on unit
// 2, builds G_k and its representations at the KVEC line and the sites.
void read_sym(int nlines);

// Standard form of the elements of G_k, their listing with the numeric and
// symbolic matrices of the representations, and the characters of the
// corrected matrices.
void write_ireps();

// Seitz symbol (15) and symmetry-element symbol (40) of an element given in
// x,y,z form, from the Kovalev-table text of its rotation.
void seitz_symb(std::string_view op, std::string& seitz, std::string_view kovalev,
                std::string& element);

// The atoms of site `site` (from 1) generated from its first atom x.
void genatoms(bool cell, std::string_view label, const rvec3& x, int site);
// The operators of the atoms listed for site `site`; ends the run when they
// are not one orbit of G_k.
void determ_symmops(int site);

}  // namespace mod_kovrep
