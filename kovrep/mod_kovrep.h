// kovrep module mod_kovrep: the input values, the sites with their atoms and
// generating operators, the elements of G_k in standard form with their
// symbols, and the procedures that read the input file and list the little
// group and its representations.
//
// Arrays are 0-based in the code: site i+1 is entry [i], atom j+1 of it
// entry [i][j], element g+1 of G_k entry [g].
#pragma once

#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_propagk.h"
#include "TSLB_symmetry.h"
#include "symmetry_var.h"

namespace kovrep {
struct kovrep_state;
}

namespace mod_kovrep {

using rvec3 = crystallographic_symmetry::rvec3;

inline constexpr int max_sites = 10;
inline constexpr int max_site_atoms = 48;
inline constexpr int max_split = 9;  // G_k orbits of one ATOM line (one-digit suffix)
inline constexpr int line_length = 130;
inline constexpr int listing_unit = 2;
inline constexpr int block_unit = 4;
inline constexpr int input_unit = 1;

// The tolerance of every integer and lattice test of the per-site analysis,
// the same for every site whatever ran before.
inline constexpr float analysis_tolerance = 0.002f;

using imat3 = crystallographic_symmetry::imat3;
using cplx = std::complex<double>;
using elem_atom_table = std::array<std::array<int, max_site_atoms>, symmetry_var::max_elements>;
using site_texts = std::array<std::array<std::string, max_site_atoms>, max_sites>;

// Every atom's text of every site as `length` blanks.
inline site_texts blank_table(std::size_t length) {
  site_texts t;
  for (auto& s : t) s = symmetry_var::blank_texts<max_site_atoms>(length);
  return t;
}

// One ATOM or SUBL line, as read.
struct site_request {
  bool subl = false;
  std::string label;             // 5 characters
  rvec3 x{};                     // ATOM: the position
  std::vector<rvec3> positions;  // SUBL: every position
  bool cell = false;             // the cell option at the ATOM line
};

// The module's data of one run; a fresh object is the state of a fresh run.
struct module_data {
  // --------------------------------------------- input values (text lengths)
  std::string title = std::string(80, ' ');
  std::string spgr_symbol = std::string(20, ' ');
  std::string gen_text = std::string(120, ' ');
  rvec3 kvec{};                                // after snapping
  std::string bz_label = std::string(5, ' ');  // the 2-character label, held in 5
  bool polar = true;                           // false for axial vectors

  // ------------------------------------------------ sites (text lengths 8, 60)
  int nsites = 0;
  std::array<int, max_sites> natoms{};
  std::array<std::array<rvec3, max_site_atoms>, max_sites> site_xyz{};
  site_texts site_label = blank_table(8);
  site_texts site_op_text = blank_table(60);
  site_texts site_op_symbol = blank_table(60);
  // The ATOM and SUBL lines read so far (set up again at each KVEC line), and
  // the lines telling which of them split into orbits of G_k (80 each).
  std::vector<site_request> site_requests;
  std::vector<std::string> split_messages;

  // ------------------ elements of G_k in standard form (text lengths 30, 40, 15)
  using element_texts = std::array<std::string, symmetry_var::max_elements>;
  element_texts gk_symbol = symmetry_var::blank_texts<symmetry_var::max_elements>(30);
  element_texts gk_int_symbol = symmetry_var::blank_texts<symmetry_var::max_elements>(40);
  element_texts gk_seitz = symmetry_var::blank_texts<symmetry_var::max_elements>(15);
  std::array<int, symmetry_var::max_elements> gk_det{};

  // The library's group of k, computed at the KVEC line.
  propagation_vectors::group_k_type group_k;

  // --------------------------------- per-site analysis (the site handled last)
  // [g][j]: atom number (from 1) onto which element g+1 carries atom j+1, the
  // returning lattice vector a with x_p = g(x_j) + a, and its phase k.a in
  // fractions of a turn.
  elem_atom_table site_image{};
  std::array<std::array<rvec3, max_site_atoms>, symmetry_var::max_elements> site_return{};
  std::array<std::array<double, max_site_atoms>, symmetry_var::max_elements> site_phase{};
  // V(g): R_g for polar vectors, det(R_g) R_g for axial vectors; its trace,
  // and the character of the permutation representation.
  std::array<imat3, symmetry_var::max_elements> vector_rep{};
  std::array<double, symmetry_var::max_elements> chi_v{};
  std::array<cplx, symmetry_var::max_elements> chi_p{};
  // Multiplicity of each irrep in GAMMA and in the permutation representation.
  std::array<int, symmetry_var::max_irreps> n_nu{};
  std::array<int, symmetry_var::max_irreps> n_nu_perm{};
};

// Reads the n lines of the input file on unit 1 into keyword entries, then
// takes the entries in order: writes the listing on unit 2, builds G_k and its
// representations at the KVEC entry and the sites. A line that cannot be read
// stops the run at its entry's turn.
void read_sym(kovrep::kovrep_state& ks, int nlines);

// Standard form of the elements of G_k, their listing with the numeric and
// symbolic matrices of the representations, and the characters of the
// corrected matrices.
void write_ireps(kovrep::kovrep_state& ks);

// Seitz symbol (15) and symmetry-element symbol (40) of an element given in
// x,y,z form, from the Kovalev-table text of its rotation.
void seitz_symb(std::string_view op, std::string& seitz, std::string_view kovalev,
                std::string& element);

// The atoms of site `site` (from 1) generated from its first atom x.
void genatoms(kovrep::kovrep_state& ks, bool cell, std::string_view label, const rvec3& x,
              int site);
// The operators of the atoms listed for site `site`; ends the run when they
// are not one orbit of G_k.
void determ_symmops(kovrep::kovrep_state& ks, int site);

// Images, returning vectors and phases of the atoms of site `site` under
// every element of G_k, the vector representation and the characters, with
// their listing; ends the run when an image is no atom of the site.
void trans(kovrep::kovrep_state& ks, int site);
// The first atom p (from 1) of site `site` with x_p - x a lattice vector,
// and that vector a; false when there is none.
bool ret_per(const kovrep::kovrep_state& ks, int site, const rvec3& x, int& p, rvec3& a);
// Multiplicities of the irreps in GAMMA and in the permutation
// representation of the site that trans handled last, with their listing.
void decomp(kovrep::kovrep_state& ks);
// Basis functions of every irrep contained in GAMMA of site `site`: the
// listing section and the blocks of lines for the refinement program.
void projection_operators(const kovrep::kovrep_state& ks, int site);

// ----------------------------------- basis functions of one representation
// N_Bas vectors of 3n complex components, atom by atom (component 3p+c is
// axis c of atom p, from 0).
using basis_vectors = std::vector<std::vector<cplx>>;
// Coefficient letter of basis vector b (from 0), and the names of the real
// constants, r0 ... r9, p0 ... p9, q0 ... q9, s0 ... s9, t0 ... t9.
inline constexpr std::string_view coefficient_letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
inline constexpr int max_constants = 50;
std::string constant_name(int m);  // m from 0
// Brings every vector to a readable form: a rational vector (6 times every
// part an integer) is divided by its smallest part above 0.02, any other by
// its largest integral part when that exceeds 1. The absolute values of the
// parts that are then not integers are the real constants (numbered in
// order of first appearance, equal within 0.001). Integer tests use the
// library tolerance in force.
void scale_basis(basis_vectors& basis, std::vector<double>& constants);

// ------------------------------------ symbolic Fourier-coefficient texts
// The text Sk(atom): the combination of the basis vectors with one
// coefficient letter each on the atom (from 1), in components, with real
// constants named and a phase factor shown when one is recognised.
std::string sk_expression(int atom, const basis_vectors& basis, const std::vector<double>& constants);
// The vector expression "(T1,T2,T3)" of three component texts, with the
// first constant factored out when every component carries it.
std::string common_fact(const std::string& t1, const std::string& t2, const std::string& t3);
// The real and the imaginary expression of one atom joined; a complex
// factor of two constants in front of one vector becomes (r0+i.r1).(A).
std::string phase_fact(const std::string& re, const std::string& im);
// Number of occurrences of the trimmed substring in the trimmed text
// (overlaps counted) and their positions, from 1.
int rep_char(std::string_view text, std::string_view sub, std::vector<int>* positions = nullptr);
// Number of "+" and "-" in the trimmed text and their positions, from 1.
int plus_minus_sep(std::string_view text, std::vector<int>* positions = nullptr);

}  // namespace mod_kovrep
