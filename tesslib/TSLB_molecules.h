// Tesslib module molecular_crystals: rigid molecules in fractional,
// Cartesian, spherical or Z-matrix coordinates and crystals made of free
// atoms and molecules. The records, the rotation of a molecule from its
// orientation angles, the twelve coordinate conversions, the Z-matrix
// coordinates of one atom, connectivity and standard orientation, the
// Z-matrix atom ordering, the readers of MOLE/MOLEX blocks and free atoms,
// molecules to atom lists, empirical formulas and the listings.
//
// Sources: TSLB_molecules.cpp (records, single-atom Z-matrix geometry,
// ordering, connectivity, orientation), TSLB_molecules_convert.cpp (the
// conversions), TSLB_molecules_read.cpp (readers), TSLB_molecules_lists.cpp
// (atom lists and empirical formulas), TSLB_molecules_write.cpp (listings).
//
// Conventions of this module
// - Reals are float, integers int, flags bool. One-letter fields are char;
//   other fixed-length texts are std::string blank-padded to their widths
//   (Molecule_Name 80, TLS_Kind 3, AtName 6, AtSymb 4).
// - Vectors are std::array; a 3x3 matrix is rmat3 with m[i][j] the element
//   (i+1, j+1). A vector is multiplied as matrix x column.
// - Per-atom arrays are std::vector, empty while not allocated; atom i
//   (1-based, as files and Conn name it) is element i-1. Every atom number
//   stored in the records (Conn, the positions of fix_order) counts from 1,
//   0 meaning none. Assigning a molecule copies all its arrays.
// - The crystal's free atoms and molecules are 1-based growable arrays
//   (atom_module::atom_array): Atm(i), Mol(k).
// - Optional record arguments are pointers (nullptr when absent); optional
//   numbers and texts are std::optional (std::nullopt when absent). An
//   optional output molecule that is the input itself counts as absent.
// - Error pair err_molec / err_molec_mess (256 characters, blank-padded),
//   cleared by init_err_molec. The readers and fix_order clear it on entry;
//   the other procedures only set it, so callers clear it beforehand and test
//   err_molec after each call.
// - A procedure that hands its result to an optional output molecule empties
//   that molecule's per-atom arrays (and sets its N_Atoms to 0) on entry, so
//   it holds nothing after a failure.
// - Single-threaded: the error pair is module data.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"

namespace molecular_crystals {

using rvec3 = std::array<float, 3>;
using rvec6 = std::array<float, 6>;
using ivec3 = std::array<int, 3>;
using ivec6 = std::array<int, 6>;
using rmat3 = std::array<std::array<float, 3>, 3>;
using imat3 = std::array<std::array<int, 3>, 3>;

// ---------------------------------------------------------------- records
struct molecule_type {
  std::string Molecule_Name = std::string(80, ' ');
  int N_Atoms = 0;
  bool Placed = false;      // has a position and an orientation in a crystal
  bool Euler_Set = false;   // Euler_Matrix holds the rotation of Orientation
  bool Conn_Given = false;  // Conn is complete and names earlier atoms only
  // 'E' Euler angles (alpha, beta, gamma), 'P' polar angles (phi, theta,
  // chi); 'T' is accepted as polar as well; blank while not placed.
  char Rotation_Kind = ' ';
  char Coordinates_Type = ' ';  // 'F', 'C', 'S' or 'Z'
  std::string TLS_Kind = "   ";  // 'T', 'L', 'S' in positions 1, 2, 3 when given
  rvec3 Centre{};  // fractional position of the origin of the molecule frame
  rvec3 mCentre{};
  ivec3 lCentre{};
  rvec3 Orientation{};  // degrees
  rvec3 mOrientation{};
  ivec3 lOrientation{};
  rvec6 T_Tensor{};  // T11, T22, T33, T12, T13, T23
  rvec6 mT_Tensor{};
  ivec6 lT_Tensor{};
  rvec6 L_Tensor{};  // L11, L22, L33, L12, L13, L23
  rvec6 mL_Tensor{};
  ivec6 lL_Tensor{};
  rmat3 S_Tensor{};  // S(i, j) = S_Tensor[i-1][j-1]
  rmat3 mS_Tensor{};
  imat3 lS_Tensor{};
  rmat3 Euler_Matrix{};  // molecule frame -> crystal Cartesian frame

  // Per-atom arrays, N_Atoms entries each once allocated.
  std::vector<std::string> AtName;  // 6 characters
  std::vector<std::string> AtSymb;  // 4 characters
  std::vector<int> AtZ;
  std::vector<std::array<int, 2>> Ptr;
  std::vector<rvec3> I_coor;  // coordinates of the kind Coordinates_Type
  std::vector<rvec3> mI_Coor;
  std::vector<ivec3> lI_coor;
  std::vector<float> biso;
  std::vector<float> mbiso;
  std::vector<int> lbiso;
  std::vector<float> occ;
  std::vector<float> mocc;
  std::vector<int> locc;
  std::vector<int> Nb;
  std::vector<std::array<int, 10>> INb;
  std::vector<std::array<int, 10>> Tb;
  std::vector<ivec3> Conn;  // distance, angle and torsion partners (0 none)
};

struct molecular_crystal_type {
  int N_Free = 0;  // free atoms, Atm(1..N_Free)
  int N_Mol = 0;   // molecules, Mol(1..N_Mol)
  crystal_types::crystal_cell_type Cell;
  crystallographic_symmetry::spacegroup_type SpG;
  atom_module::atom_array<atom_module::atom_type> Atm;
  atom_module::atom_array<molecule_type> Mol;
};

// ---------------------------------------------------------------- error pair
extern bool err_molec;
extern std::string err_molec_mess;  // 256 characters, blank-padded
inline constexpr std::size_t err_molec_mess_len = 256;

void init_err_molec();

// ------------------------------------------------------- records (basics)
// Releases the per-atom arrays and resets the fixed part (blank texts, zero
// numbers and matrices, false flags). With N >= 1 the molecule gets N atoms:
// blank labels and symbols, zero numbers.
void init_molecule(molecule_type& Molecule, std::optional<int> N = std::nullopt);

// Rz(phi) Ry(theta) Rz(chi), angles in degrees; Kind 'E' takes Euler angles
// (phi + 90, theta, chi - 90), any other letter polar angles as given.
void set_euler_matrix(char Kind, float Phi, float Theta, float Chi, rmat3& Matrix);

// ------------------------------------------ Z-matrix coordinates of one atom
// Z = (distance i-j, angle i-j-k, torsion i-j-k-l) in degrees; the torsion is
// positive when (Xi - Xj).((Xk - Xj) x (Xl - Xk)) > 0 (the opposite of the
// IUPAC sign), in (-180, 180]. Angles come from atan2 in double precision, so
// that the inverse below gives Xi back to 1e-6 A even for angles and
// torsions near 0 and 180 degrees. Coincident atoms give an angle of 0 and
// collinear ones a torsion of 0.
void get_z_from_cartesian(rvec3& Z, const rvec3& Xi, const rvec3& Xj, const rvec3& Xk,
                          const rvec3& Xl);
// The inverse: X from Z and the positions of the distance, angle and torsion
// partners. A reference frame that cannot be built (Xk = Xj, or Xj, Xk, Xl
// on one line) is completed by an arbitrary perpendicular axis, so that the
// result is finite and keeps the distance and the angle.
void get_cartesian_from_z(const rvec3& Z, rvec3& X, const rvec3& Xj, const rvec3& Xk,
                          const rvec3& Xl);

// ---------------------------------------------- ordering and orientation
// Brings atoms N1, N2, N3 (defaults 1, 2, 3) to positions 1, 2, 3, the other
// atoms keeping their order; with Conn_Given the references of every atom
// follow the moves. Clears the error state on entry.
void fix_order(molecule_type& Molecule, molecule_type* NewMolecule = nullptr,
               std::optional<int> N1 = std::nullopt, std::optional<int> N2 = std::nullopt,
               std::optional<int> N3 = std::nullopt);

// Bonds (Dmin <= d <= Dmax, defaults 0.6 and 3.0, never H-H) and the Z-matrix
// references of every atom, in Conn; reorders the atoms in place when an atom
// has no bonded earlier atom. A molecule with an atom bonded to nothing is
// refused unchanged. The first reference atom is the nearest earlier bonded
// one; the second and third are the nearest candidates (in the bond-valence
// front end's build: the lowest-numbered ones, without distances).
void create_connectivity_cartesian(molecule_type& Molecule, std::optional<float> Dmin = std::nullopt,
                                   std::optional<float> Dmax = std::nullopt);

// Moves the molecule into the frame of atoms N1 (origin), N2 (+x) and N3 (xy
// plane, +y side); Matrix receives the frame axes as columns.
void fix_orient_cartesian(molecule_type& Molecule, molecule_type* NewMolecule = nullptr,
                          std::optional<int> N1 = std::nullopt, std::optional<int> N2 = std::nullopt,
                          std::optional<int> N3 = std::nullopt, rmat3* Matrix = nullptr);

// -------------------------------------------------------- conversions
// For a placed molecule f = Orth_Cr_cel (Euler_Matrix x) + Centre.
void cartesian_to_fractional(molecule_type& Molecule, const crystal_types::crystal_cell_type& Cell,
                             molecule_type* NewMolecule = nullptr);
void cartesian_to_spherical(molecule_type& Molecule, molecule_type* NewMolecule = nullptr);
// Builds the connectivity on its own copy when Conn_Given is false; the input
// molecule is never changed unless it receives the result.
void cartesian_to_zmatrix(molecule_type& Molecule, molecule_type* NewMolecule = nullptr,
                          const crystal_types::crystal_cell_type* Cell = nullptr,
                          std::optional<float> Dmin = std::nullopt,
                          std::optional<float> Dmax = std::nullopt);
void fractional_to_cartesian(molecule_type& Molecule, const crystal_types::crystal_cell_type& Cell,
                             molecule_type* NewMolecule = nullptr);
void fractional_to_spherical(molecule_type& Molecule, const crystal_types::crystal_cell_type& Cell,
                             molecule_type* NewMolecule = nullptr);
void fractional_to_zmatrix(molecule_type& Molecule, const crystal_types::crystal_cell_type& Cell,
                           molecule_type* NewMolecule = nullptr);
void spherical_to_cartesian(molecule_type& Molecule, molecule_type* NewMolecule = nullptr);
void spherical_to_fractional(molecule_type& Molecule, const crystal_types::crystal_cell_type& Cell,
                             molecule_type* NewMolecule = nullptr);
void spherical_to_zmatrix(molecule_type& Molecule, molecule_type* NewMolecule = nullptr,
                          const crystal_types::crystal_cell_type* Cell = nullptr);
void zmatrix_to_cartesian(molecule_type& Molecule, molecule_type* NewMolecule = nullptr);
void zmatrix_to_fractional(molecule_type& Molecule, const crystal_types::crystal_cell_type& Cell,
                           molecule_type* NewMolecule = nullptr);
void zmatrix_to_spherical(molecule_type& Molecule, molecule_type* NewMolecule = nullptr);

// -------------------------------------------------------------- readers
// A MOLE/MOLEX block from Lines(N_Ini..N_End) (1-based); N_Ini returns the
// last line examined (N_End + 1 when the lines ran out).
void read_molecule_in_var(std::span<const std::string> Lines, int& N_Ini, int N_End,
                          molecule_type& Molecule);
// The same block from an open unit of the I/O layer.
void read_molecule_in_file(int Lun, molecule_type& Molecule);
// An ATOM count line and the free-atom lines after it from an open unit.
// Atm grows to hold the atoms read; N_Atoms_Read is the count of the ATOM
// line (a count below 1 is returned as read), lowered to the number of atom
// lines actually stored when the file ends before them.
void read_free_atoms(int Lun, atom_module::atom_array<atom_module::atom_type>& Atm,
                     int& N_Atoms_Read);

// ----------------------------------------------------------- atom lists
// The atoms of a molecule in the coordinate kind Kind ('F' when absent; its
// first non-blank character counts). Molecule is not changed.
void molec_to_atomlist(const molecule_type& Molecule, atom_module::atom_list_type& Atm,
                       std::optional<std::string_view> Kind = std::nullopt,
                       const crystal_types::crystal_cell_type* Cell = nullptr);
// The free atoms, then the atoms of every placed molecule, in fractional
// coordinates.
void molcrys_to_atomlist(const molecular_crystal_type& Molcrys, atom_module::atom_list_type& Atm);

// ----------------------------------------------------- empirical formulas
// Formula keeps the length it has on entry (an empty text receives the whole
// formula). The element table is left loaded or not, as the caller had it.
void empiric_formula_fatom(const atom_module::atom_list_type& Atm, std::string& Formula,
                           float* Form_Weight = nullptr);
void empiric_formula_molec(const molecule_type& Molecule, std::string& Formula,
                           float* Form_Weight = nullptr);
void empiric_formula_molcrys(const molecular_crystal_type& Molcrys, std::string& Formula,
                             float* Form_Weight = nullptr);
#ifdef TSLB_GVALENZO_BUILD
// The bond-valence front end's build only: the formula of one molecule as
// empiric_formula_molec gives it, but "No atoms in the the molecule" for a
// molecule without atoms and "No atoms in the the molecule were found" when
// no symbol is in the element table (weight 0 in both); the element table is
// freed at the end even when the caller had built it.
void formula_molecule(const molecule_type& Molecule, std::string& Formula, float* Form_Weight = nullptr);
#endif

// ------------------------------------------------------------- listings
// On unit Lun (6, standard output, when absent).
void write_molecule(const molecule_type& Molecule, std::optional<int> Lun = std::nullopt);
void write_free_atoms(const atom_module::atom_array<atom_module::atom_type>& Atm, int N,
                      std::optional<int> Lun = std::nullopt);
// The cell, the space group, the free atoms and every molecule.
void write_molecular_crystal(const molecular_crystal_type& Molcrys,
                             std::optional<int> Lun = std::nullopt);

// ------------------------------------------------ shared by the sources
namespace detail {
// Sets the error pair with the text, blank-padded or cut to 256 characters.
void set_error(std::string_view text);
// Fixed text followed by the context without its trailing blanks.
void set_error(std::string_view text, std::string_view context);
// The number of atoms whose entries exist in every per-atom array.
int atom_count(const molecule_type& m);
// Sets N_Atoms to n and every per-atom array to n entries: those kept keep
// their values, new ones are blank or zero as init_molecule makes them.
void resize_atoms(molecule_type& m, std::size_t n);
// A deep copy whose per-atom arrays all have N_Atoms entries (missing ones
// blank or zero), so that the procedures can index them freely.
molecule_type sized_copy(const molecule_type& m);
// Empties the per-atom arrays of an output molecule (N_Atoms 0).
void discard_atoms(molecule_type& m);
// The rotation of a placed molecule: Euler_Matrix when set, else built.
rmat3 rotation_of(const molecule_type& m);
// Polar angles (degrees) of a rotation matrix, the inverse of the polar form
// of set_euler_matrix.
rvec3 polar_angles(const rmat3& m);
// create_connectivity_cartesian, the second and third reference atoms
// chosen by distance (nearest_references) or by lowest number.
void connectivity_cartesian(molecule_type& Molecule, std::optional<float> Dmin, std::optional<float> Dmax,
                            bool nearest_references);

// Double-precision vector arithmetic of the conversions.
using dvec3 = std::array<double, 3>;
inline dvec3 dv(const rvec3& a) { return {a[0], a[1], a[2]}; }
inline dvec3 sub(const dvec3& a, const dvec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double dot(const dvec3& a, const dvec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double norm(const dvec3& a) { return std::sqrt(dot(a, a)); }
inline dvec3 cross(const dvec3& a, const dvec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The angle between two vectors in degrees, [0, 180], by atan2: exact to the
// last float digit near 0 and 180 degrees, where an arccosine of the rounded
// cosine loses up to 1e-2 degree. 0 when either vector vanishes.
inline double angle_deg(const dvec3& a, const dvec3& b) {
  return std::atan2(norm(cross(a, b)), dot(a, b)) * 57.29577951308232;
}
}  // namespace detail

}  // namespace molecular_crystals
