// Tesslib module atom_module: the atom record and its byte image, growable
// atom lists, the extended atom record and its list, the equivalent
// isotropic displacement of a list and the pair labels of the distance
// listing; the atoms of a unit cell (atoms_cell_type), the expansion of an
// asymmetric unit into the cell and the merging of atoms with density peaks;
// the atom listing and the keyword structure-file (TSF) writer.
//
// Conventions of this module
// - Texts of the records are std::string, blank-padded to their field widths
//   by init_atom_type (lab 10, chem_symb 2, aux_symb 4, utype 4, thtype 5);
//   a text assigned at another length is padded or cut to its width in the
//   byte image. Comparisons of texts ignore trailing blanks.
// - Vectors and tensors are std::array; tensors of displacement values in the
//   order (11, 22, 33, 12, 13, 23).
// - A list's array counts from 1 at the interface: list.atom(i) is atom i,
//   1 <= i <= list.atom.size(); an index outside that range throws
//   std::out_of_range (a caller's fault). natoms is the count in use, set by
//   the caller or by allocate_atom_list, and never above the allocated size
//   for the procedures that loop over a list.
// - Optional arguments: inputs are std::optional (std::nullopt when absent),
//   a cell is a pointer (nullptr when absent).
// - Error pair err_atmd / err_atmd_mess (150 characters, blank-padded),
//   cleared by init_err_atmd. A call whose counts would read or write past
//   an array (natoms above the atoms a list holds, a record sized for fewer
//   atoms than asked, more peaks than given) sets the pair and changes
//   nothing (atom_uequi_list still does the atoms the list holds). Only the
//   1-based accessors of lists and records throw (std::out_of_range, for an
//   index outside their arrays).
// - Printing goes to numbered units of the I/O layer (fortio).
// - Single-threaded: the error pair is module data.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fortio_arrays.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"

namespace atom_module {

// ---------------------------------------------------------------- records
struct atom_type {
  std::string lab = std::string(10, ' ');       // atom label
  std::string chem_symb = std::string(2, ' ');  // chemical symbol
  std::string aux_symb = std::string(4, ' ');   // auxiliary symbol text
  bool active = true;                           // takes part in the cell expansion
  int z = 0;                                    // atomic number
  int mult = 1;                                 // site multiplicity
  std::array<float, 3> x{};                     // fractional coordinates
  std::array<float, 3> x_std{};
  std::array<float, 3> mx{};                    // refinement multipliers
  std::array<int, 3> lx{};                      // refinement codes
  float occ = 0.0f;
  float occ_std = 0.0f;
  float mocc = 0.0f;
  int locc = 0;
  float biso = 0.0f;  // isotropic B, angstrom^2
  float biso_std = 0.0f;
  float mbiso = 0.0f;
  int lbiso = 0;
  std::string utype = "none";    // "none", "beta", "u_ij" or "b_ij"
  std::string thtype = "isotr";  // "isotr" or "aniso"
  std::array<float, 6> u{};      // anisotropic values of the kind utype
  std::array<float, 6> u_std{};
  float ueq = 0.0f;              // equivalent isotropic U, angstrom^2
  std::array<float, 6> mu{};
  std::array<int, 6> lu{};
  float charge = 0.0f;
  float moment = 0.0f;
  std::array<int, 5> ind{};      // work indices of the caller
  int nvar = 0;                  // free variables in use
  std::array<float, 10> varf{};  // free variables
};

// The extended atom: an atom followed by fields no procedure of the library
// reads; they keep their places in the 1352-byte image.
struct matom_type : atom_type {
  int ext_count = 0;                                   // one 32-bit word
  std::array<int, 12> ext_index{};                     // 12 words
  std::array<std::array<float, 3 * 12>, 6> ext_vec{};  // six 3 x 12 reals, by columns
  std::array<std::array<int, 12>, 3> ext_code{};       // three arrays of 12 words
};

// Byte images: little-endian, IEEE single reals, 32-bit integers, logicals as
// 32-bit 1 or 0 (any non-zero word reads as true), texts blank-padded without
// terminator; padding bytes are written as zeros and ignored on reading.
inline constexpr std::size_t atom_image_size = 292;
inline constexpr std::size_t matom_image_size = 1352;
void write_image(const atom_type& atom, std::span<std::uint8_t, atom_image_size> out);
std::array<std::uint8_t, atom_image_size> write_image(const atom_type& atom);
void read_image(std::span<const std::uint8_t, atom_image_size> in, atom_type& atom);
void write_image(const matom_type& atom, std::span<std::uint8_t, matom_image_size> out);
std::array<std::uint8_t, matom_image_size> write_image(const matom_type& atom);
void read_image(std::span<const std::uint8_t, matom_image_size> in, matom_type& atom);

// A growable array that counts from 1 and remembers whether it is allocated
// (an allocated array may be empty).
template <class T>
using atom_array = fortio::allocatable_vector<T>;

struct atom_list_type {
  int natoms = 0;
  atom_array<atom_type> atom;
};

struct matom_list_type {
  int natoms = 0;
  atom_array<matom_type> Atom;
};

// ---------------------------------------------------------------- error pair
extern bool err_atmd;
extern std::string err_atmd_mess;  // 150 characters, blank-padded
inline constexpr std::size_t err_atmd_mess_len = 150;

void init_err_atmd();

// ---------------------------------------------------------------- procedures
// Every field to its default (blank texts, active, multiplicity 1, "none",
// "isotr", zero numbers); the extension of matom_type to zero.
void init_atom_type(atom_type& a);
void init_matom_type(matom_type& a);

// natoms = n; the array (released first when allocated) gets max(n, 0)
// default records.
void allocate_atom_list(int n, atom_list_type& list);
void allocate_matom_list(int n, matom_list_type& list);
// Releases the array when allocated; natoms is left as it is.
void deallocate_atom_list(atom_list_type& list);
void deallocate_matom_list(matom_list_type& list);

// ueq = crystal_types::u_equiv(cell, u) for atoms 1..natoms, u taken as U_ij
// whatever utype says. A natoms above the allocated size sets err_atmd; the
// allocated atoms are still done.
void atom_uequi_list(const crystal_types::crystal_cell_type& cell, atom_list_type& list);

// Pair labels of the distance listing. The base of a label is its part
// before the first "_". wrt_lab: 8 characters, the first label's base (its
// first 4 characters when it has no "_") in positions 1-4 and the second's
// in 5-8, each blank-padded or cut to its half.
std::string wrt_lab(std::string_view nam1, std::string_view nam2);
// True when the bases of the two labels (both must contain "_") begin the
// two halves of the 8-character key, in either order. A comparison that
// would reach past the key's 8 characters does not match.
bool equiv_atm(std::string_view nam1, std::string_view nam2, std::string_view nam_eq);

// ============================================================ atoms in the cell
using rvec3 = std::array<float, 3>;

// A one-index array counting from 1 whose extent is fixed when it is
// allocated, and which remembers whether it is allocated.
template <class T>
using cell_vector = fortio::allocatable_vector<T>;

// A two-index array (i, n), both counting from 1, of fixed extents once
// allocated: rows() atoms by cols() neighbours.
template <class T>
using cell_matrix = fortio::allocatable_matrix<T>;

inline constexpr std::size_t cell_name_len = 10;  // noms
inline constexpr std::size_t cell_dlab_len = 8;   // ddlab, the pair keys of wrt_lab

// The atoms of one cell with room for their neighbours. Atom i is 1..nat;
// neighbour n of atom i is 1..max_neighbours(); the distinct distances are
// 1..ndist of ddist and ddlab. The neighbour fields and ndist are filled by
// the distance calculations of the library (geom_calculations).
struct atoms_cell_type {
  int nat = 0;                             // atoms in the cell
  cell_vector<std::string> noms;           // (nat) names, 10 characters
  cell_vector<rvec3> xyz;                  // (nat) fractional coordinates
  cell_vector<float> charge;               // (nat)
  cell_vector<float> moment;               // (nat)
  cell_vector<std::array<float, 10>> var_free;  // (nat) free variables, as varf
  cell_vector<int> neighb;                 // (nat) neighbours found
  cell_matrix<int> neighb_atom;            // (nat, max_neighbours) atom of each neighbour
  cell_matrix<float> distance;             // (nat, max_neighbours) distance, angstrom
  cell_matrix<rvec3> trans;                // (nat, max_neighbours) translation to each neighbour
  int ndist = 0;                           // distinct distances held in ddist and ddlab
  cell_vector<float> ddist;                // (nat * max_neighbours) distinct distances
  cell_vector<std::string> ddlab;          // (nat * max_neighbours) their pair keys, 8 characters
  // Neighbours per atom the record has room for (the second extent of
  // neighb_atom).
  int max_neighbours() const { return neighb_atom.cols(); }
  // Atoms every per-atom array of the record has room for.
  int atom_capacity() const;
};

// nat = n_asym * mult; the neighbour room per atom is
// nint(0.74048 (0.90909088 dmax)^3), or nat when that is not larger. Every
// array not yet allocated is allocated to those extents; allocated arrays keep
// theirs (deallocate first to change sizes). Then nat is stored, names and
// keys become blanks and every number zero. Refused (record unchanged): a
// product or an extent beyond 32-bit counts, per-atom arrays already
// allocated for fewer than nat atoms, or memory that cannot be had.
void allocate_atoms_cell(int n_asym, int mult, float dmax, atoms_cell_type& ac);
// Releases every allocated array; nat (and ndist) are left as they are.
void deallocate_atoms_cell(atoms_cell_type& ac);

// natoms = nat; atom i gets lab = noms(i), chem_symb = its first two
// characters, x = xyz(i), occ 1, biso 0, mult 1, z 0, varf, charge and moment;
// other fields are left. Refused when the list or the record holds fewer than
// nat atoms.
void atoms_cell_to_list(const atoms_cell_type& ac, atom_list_type& list);
// nat = natoms; noms = lab, xyz = x, var_free = varf (charges and moments are
// not copied). Refused when the record or the list holds fewer than natoms
// atoms.
void atom_list_to_cell(const atom_list_type& list, atoms_cell_type& ac);

// The atoms of the cell generated from the active atoms of a by the group.
// conventional: every operator of the group (1..multiplicity), images equal
// modulo integer translations being one atom; otherwise the operators of the
// primitive cell (the reduced set, and its inverted copies for a centric
// group), images equal modulo the whole lattice (centring vectors included)
// being one atom. Each atom's first copy is the atom itself, x reduced to
// [0, 1); further copies get labels <label>_<k>, active true and mult 1; an
// image that falls on a copy already made adds the atom's occupancy to it.
// The result replaces b (its previous array is dropped).
void atlist1_extencell_atlist2(const crystallographic_symmetry::spacegroup_type& spg,
                               const atom_list_type& a, atom_list_type& b, bool conventional);

// The atoms of the cell (all atoms, active or not) with their multiplicities,
// into ac (allocated beforehand with room for every copy): the operators and
// the comparison of atlist1_extencell_atlist2, the first copy at x as given.
// noms = first 5 characters of the label, "_" and the copy number; a.atom(i)
// .mult = its number of copies; nat = the copies of all atoms. With print on,
// the listing goes to unit lun. Refused (nothing written or printed) when ac
// has no room for every copy.
void multi(int lun, bool print, bool conventional,
           const crystallographic_symmetry::spacegroup_type& spg, atom_list_type& a,
           atoms_cell_type& ac);

// Peaks of a density map: x, y, z (fractional) and the density.
using peak_type = std::array<float, 4>;

// The atoms of a merged with the first np peaks. A peak that some operator of
// the group brings within 0.25 angstrom of an atom (the nearest lattice image
// of the difference) is that atom's peak, the last such peak winning. Result,
// replacing b: the matched atoms with chem_symb = the number of their peak
// (I2), the other atoms, then the peaks that match no atom as atoms
// "Pk_<n>" (n their place in b) with chem_symb "**", x the peak, occ the
// density and mult from get_multip_pos. Refused when np exceeds the peaks
// given.
void merge_atoms_peaks(const crystal_types::crystal_cell_type& cell, const atom_list_type& a,
                       int np, std::span<const peak_type> peaks,
                       const crystallographic_symmetry::spacegroup_type& spg, atom_list_type& b);

// ================================================ listing and structure files
// The atom list for a person: a title, at level 0 or 1 a column header and
// one line per atom, then for anisotropic atoms ("aniso") their tensor in its
// three forms and, with a cell, the principal axes of the displacement
// ellipsoid. level absent: 0; lun absent: 6. The fourth argument is not read.
void write_atom_list(const atom_list_type& list, std::optional<int> level = std::nullopt,
                     std::optional<int> lun = std::nullopt, std::nullptr_t unused = nullptr,
                     const crystal_types::crystal_cell_type* cell = nullptr);
// The keyword structure file: two comment lines, "Cell", "Spgr" (the 20
// characters of the group's Hermann-Mauguin symbol, when it builds the
// group's own operators; otherwise one "Symm" line per operator) and the
// atoms. Every value is written with the digits it needs to read back
// (tensor components to 5e-6 A^2 of U), its uncertainty in units of the
// last one.
void write_tsf(int lun, const crystal_types::crystal_cell_type& cell,
               const crystallographic_symmetry::spacegroup_type& spg, const atom_list_type& list);
// The atom lines of a structure file: a comment line of column titles, one
// "Atom" line per atom (the first 7 characters of the label, followed by a
// blank when they fill the 7 columns) and, for an anisotropic atom of kind "beta", "u_ij" or
// "b_ij", its tensor line ("Beta", "U_ij", "B_ij") with, when the cell is
// given, a comment line of the tensor in the other convention ("!U_ij" for
// beta, "!Beta" for U_ij and B_ij). lun absent: 6.
void write_atoms_tsf(const atom_list_type& list, std::optional<int> lun = std::nullopt,
                     const crystal_types::crystal_cell_type* cell = nullptr);

}  // namespace atom_module
