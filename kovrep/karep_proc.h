// kovrep module karep_proc: the irreducible representations of the little
// group G_k of a propagation vector by Zak's method of extension and
// induction along a composition series of G_k/T.
//
// Inside the module operators are 4 x 4 integer Seitz matrices whose
// translation column counts 24ths of a lattice period, and phases count 24ths
// of a turn; only the output data are converted to fractions of a turn.
// A complex number is held as a modulus and a phase.
//
// Conventions
// - Operator tables have the slots 0..49 of the construction; a group
//   occupies slots 1..n with the identity in slot 1. Series start lists are
//   indexed from 0 (entry 0 is 1); entry i is the slot where generator i and
//   its cosets begin.
// - Element and representation numbers at the interface count from 1; the
//   output arrays are 0-based in the code: [j][g] is representation j+1 at
//   element g+1, and [r][c] is row r+1, column c+1.
// - A limit of the construction that is exceeded, or a step whose result
//   would be wrong, writes a message to standard output and to the listing
//   and ends the run (kovrep::stop_program) rather than list a wrong
//   representation.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>

#include "TSLB_symmetry.h"
#include "symmetry_var.h"

namespace kovrep {
struct kovrep_state;
}

namespace karep_proc {

inline constexpr int max_dim = 6;          // dimension of a representation
inline constexpr int max_sub_irreps = 12;  // representations of one subgroup
inline constexpr int max_extend_dim = 3;   // largest representation that is extended
inline constexpr int max_group = 48;       // elements of every table
inline constexpr int table_slots = 50;     // slots 0..49
inline constexpr int max_series = 8;       // entries of a series start list

using imat3 = crystallographic_symmetry::imat3;
using rvec3 = crystallographic_symmetry::rvec3;

// A Seitz matrix {R|t}: m[r][c], rows and columns 0..2 the rotation, column 3
// the translation in 24ths, row 3 (0, 0, 0, 1).
struct seitz {
  std::array<std::array<int, 4>, 4> m{};
  static seitz identity();
  static seitz from(const imat3& rot, const std::array<int, 3>& tr24);
  imat3 rot() const;
  // The translation in lattice units (24ths divided by 24).
  rvec3 trans() const;
};

using op_table = std::array<seitz, table_slots>;
using series_list = std::array<int, max_series>;

using irrep_matrix = std::array<std::array<float, max_dim>, max_dim>;

// The module's data of one run; a fresh object is the state of a fresh run.
struct module_data {
  // ------------------------------------------------------------ output data
  std::array<int, symmetry_var::max_irreps> irrep_dim{};
  std::array<float, symmetry_var::max_elements> phase_k{};
  std::array<std::array<irrep_matrix, symmetry_var::max_elements>, symmetry_var::max_irreps>
      irrep_mod{};
  std::array<std::array<irrep_matrix, symmetry_var::max_elements>, symmetry_var::max_irreps>
      irrep_phase{};
  std::array<imat3, symmetry_var::max_elements> gk_rot{};
  std::array<rvec3, symmetry_var::max_elements> gk_trans{};

  // The library's space-group record, set by get_generatorsk and kept after
  // karep (the reader builds the star of k from it).
  crystallographic_symmetry::spacegroup_type spg;
};

// --------------------------------------------------- integer operator layer
// Leading n x n blocks of A(i) and B(j) equal (every caller passes 3).
bool equal(int n, const op_table& a, int i, const op_table& b, int j);
// C(k) = A(i) * B(j); the tables may be one table.
void matmult(const op_table& a, int i, const op_table& b, int j, op_table& c, int k);
// B(j) = A(i)^-1, translation -R^-1 t, not reduced.
void invert(const op_table& a, int i, op_table& b, int j);
// Extends the group in slots 1..nstart-1 of B by the generator A(igen): on
// entry n is the first free slot, on return one past the last element.
void gener(const op_table& a, int igen, op_table& b, int& n, int nstart);
// Closes the group of the ngen generators parked in G at slots 48, 47, ...
void symgen(series_list& series, int ngen, int& order, op_table& g);
// k . (t_A(i) - t_B(j)) in 24ths of a turn, folded into [0, 24).
float expon(const rvec3& k, const op_table& a, int i, const op_table& b, int j);
// Slots 1..n of A into B with each translation component (t + 24) mod 24.
void reduce(const op_table& a, op_table& b, int n);
// Positions (from 1) of every occurrence of c in the text.
void get_ipos(std::string_view text, char c, int& count, std::array<int, 120>& positions);

// ------------------------------------------------------------ matrix routines
using cplx = std::complex<float>;
using cmat3 = std::array<std::array<float, 3>, 3>;

// The stored form of z: modulus and phase in [0, 24).
void decmpl(cplx z, float& modulus, float& phase);

// Conjugation and phase tables of one step: K[q][h] is the position of the
// element with the rotation of g^-(q-1) h g^(q-1), P[q][h] the phase (24ths)
// of the lattice translation between the two (q = 1..3, h = 1..48).
using conj_table = std::array<std::array<int, max_group + 1>, 4>;
using phase_table = std::array<std::array<float, max_group + 1>, 4>;

// The homogeneous system of the intertwining matrix (at most 45 x 9).
struct system_matrix {
  std::array<std::array<cplx, 9>, 45> a{};
};
// Gauss-Jordan reduction of rows x cols in place: rank and the pivot column
// (from 1) of each pivot row.
void gausz(system_matrix& m, int rows, int cols, int& rank, std::array<int, 9>& pivots);
// The first null-space vector, normalised to a unit first row, into rows and
// columns 1..d of m; returns the number of free columns.
int getout(system_matrix& m, int cols, int rank, const std::array<int, 9>& pivots, int d);

struct zak_buffers;
// The intertwining matrix U of representation m (dimension d, buffer cur)
// and its conjugate by g, imposed on the n_gen_h generators of H (series
// entries 1..n_gen_h), in stored form; (r0, c0) the reference position of
// U^p (from 1) and phi_u its phase.
void unitrn(int n_gen_h, int d, const zak_buffers& w, int cur, int m, const series_list& series,
            const conj_table& kt, const phase_table& pt, cmat3& u_mod, cmat3& u_phase, int& r0,
            int& c0, float& phi_u, int p);

// ------------------------------------------------------- groups of the run
// Sets spg from the group text and returns its generators as Seitz matrices
// (generator i in gen(i), i = 1..n_gen).
void get_generatorsk(kovrep::kovrep_state& ks, int unit, std::string_view group_text,
                     int& sg_number, int& n_gen, op_table& gen, bool& error, bool gen_list,
                     std::optional<std::string_view> standard_symbol = std::nullopt);
// G/T in composition-series order, and its coset table on the listing.
void space_group(kovrep::kovrep_state& ks, int unit, std::string_view group_text,
                 series_list& series, int& n_gen, int& order, op_table& g, bool gen_list,
                 std::optional<std::string_view> standard_symbol = std::nullopt);
// The little co-group G_k, its generators and series.
void little_group(int unit, std::string_view lattice_symbol, std::string_view zone_label,
                  const rvec3& k, int order_g, const op_table& g, series_list& series,
                  int& n_gen, int& order_gk, int& n_gen_before, int& inversion_pos,
                  op_table& gk);

// ------------------------------------------------------- the construction
// Builds the space group, G_k and its allowable irreducible representations,
// lists them on the unit and fills the output data.
void karep(kovrep::kovrep_state& ks, int unit, const rvec3& k, std::string_view zone_label,
           std::string_view group_text, bool gen_list,
           std::optional<std::string_view> standard_symbol = std::nullopt);

// Work data of one karep call: two buffers of representations.
struct zak_buffers {
  // [b][j][g][r][c]: buffer b, representation j, element g (0-based).
  std::array<std::array<std::array<irrep_matrix, max_group>, max_sub_irreps>, 2> rep1{}, rep2{};
  std::array<std::array<std::array<float, max_group>, max_sub_irreps>, 2> ch1{}, ch2{};
  std::array<std::array<int, max_sub_irreps>, 2> drep{};
  std::array<int, 2> count{};
};

// Zak's construction along the series of G_k; on return buffer `current`
// (0 or 1) holds the representations of G_k, `order` the order reached.
void zak(const rvec3& k, const series_list& series, int n_gen, int order_gk, int n_gen_before,
         const op_table& gk, zak_buffers& w, int& order, int& current);

}  // namespace karep_proc
