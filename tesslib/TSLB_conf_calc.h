// Tesslib module configuration_calculations: the bond-valence parameter
// table, bond-valence configurations and their species, bond valences, the
// bond-valence sums with their report, and the cost functions.
//
// Conventions of this module
// - Texts have fixed lengths: species and table symbols are std::string of 4
//   characters, blank-filled on the right ("FE+3", "O-2 "); the source texts
//   are 80 characters; err_conf_mess is 150 characters.
// - Module arrays count from 1 as their users index them (BVS_Table(1) is
//   AC+3); a column k of a row's d0, b_par and refnum is element [k - 1].
// - BVS_Table is not kept: it exists from set_bvs_table to
//   deallocate_bvs_table.
// - The arrays of a configuration count from 1 (atom_module::atom_array):
//   Species(k), Radius(k), Atom(i); so do Table_d0(i, j) and its kin. An
//   index outside an array throws std::out_of_range (a caller's fault); the
//   procedures check the indices they take from the records.
// - Optional arguments are std::optional (std::nullopt when absent); the
//   selector of cost_bvs and cost_bvs_with, of which only the presence
//   matters, is a bool (true = present).
// - Failures set err_conf / err_conf_mess and return; nothing is printed.
// - Not re-entrant: the tables and the error pair are process-wide module
//   data.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_chem_scatt.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio_arrays.h"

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

// ------------------------------------------------------------ configurations
// The largest number of species (cations and anions) of a configuration.
inline constexpr int max_species = 50;

// One bond-valence configuration: the atoms of the asymmetric unit and their
// distinct species, cations first, then anions, each group in ascending
// order of the 4-character texts.
struct atoms_conf_list_type {
  int Natoms = 0;     // atoms (the asymmetric unit)
  int N_Spec = 0;     // N_Cations + N_Anions
  int N_Anions = 0;
  int N_Cations = 0;
  float Tol = 20.0f;       // percent added to the sum of two radii
  float Totatoms = 0.0f;   // atoms in the conventional cell
  atom_module::atom_array<std::string> Species;  // 1..N_Spec, "FE+3", "O-2 "
  atom_module::atom_array<float> Radius;         // 1..N_Spec, angstrom
  atom_module::atom_array<atom_module::atom_type> Atom;  // 1..Natoms
};

// Effective radius (angstrom) of anion k of bvs_anions, element [k - 1].
extern const std::array<float, bvs_anions_n> bvs_anion_radii;

// A square module table indexed (1..n, 1..n), not allocated at start; an
// index outside it throws std::out_of_range.
template <class T>
class species_table : public fortio::allocatable_matrix<T> {
 public:
  int size() const { return this->rows(); }
  // Allocates n x n elements, every one equal to fill.
  void allocate(int n, T fill) { fortio::allocatable_matrix<T>::allocate(n, n, fill); }
};

// Parameters of the species pairs of the configuration last passed to
// set_table_d0_b: d0 (angstrom), B (angstrom) and the source index.
extern species_table<float> Table_d0;
extern species_table<float> Table_b;
extern species_table<int> Table_ref;

// Natoms = n, no species, Tol 20, Totatoms 0; Atom holds at least n atoms
// (grown when it holds fewer, kept when it holds more) and atoms 1..n get
// the defaults of atom_module::init_atom_type. Species and Radius are kept.
void allocate_atoms_conf_list(int n, atoms_conf_list_type& a);
// Releases Atom; the counts become 0.
void deallocate_atoms_conf_list(atoms_conf_list_type& a);

// Normalises the occupancies (into Atom(i).varf[0] and its uncertainty
// varf[1]; with the general multiplicity mulg the first atom gets 1), counts
// the atoms of the cell into Totatoms, collects, sorts and sizes the species
// and writes each atom's species index into Atom(i).ind[0]. tol, when given,
// becomes Tol. Does nothing when Natoms is 0.
void species_on_list(atoms_conf_list_type& a, std::optional<int> mulg = std::nullopt,
                     std::optional<float> tol = std::nullopt);

// Fills Table_d0, Table_b and Table_ref (N_Spec x N_Spec) from BVS_Table for
// every cation-anion pair of the configuration; other pairs are 0.0, 0.37, 0.
void set_table_d0_b(const atoms_conf_list_type& a);

// ----------------------------------------------------------- bond valence
// s = exp((d0 - d) / b0) and its uncertainty ss = s * sd / b0. A b0 that is
// not positive defines no bond valence: s = ss = 0.
void bond_valence(float d0, float b0, float d, float sd, float& s, float& ss);

// ------------------------------------------------- sums and cost functions
// The sums read the coordination table of the same atoms, in the same order,
// through this view: for atom i (1..Natoms of the configuration) its number of
// neighbours and, for neighbour j, the configuration index of the neighbour,
// the distance (angstrom) and its uncertainty. The entry points that read the
// coordination table of geom_calculations (coord_info) pass it through a
// view of this kind.
class coordination_view {
 public:
  virtual ~coordination_view() = default;
  virtual int num_atoms() const = 0;  // atoms the table describes
  virtual int max_coord() const = 0;  // neighbours it can hold per atom
  virtual int coord_num(int i) const = 0;
  virtual int n_cooatm(int i, int j) const = 0;
  virtual float dist(int i, int j) const = 0;
  virtual float s_dist(int i, int j) const = 0;
};

// Bond-valence sums, coordination figures, distortions and the global
// instability indices of a configuration prepared by species_on_list and
// set_table_d0_b. With a report unit the report goes to it; the summary file
// (file_code + "_sum.bvs", or "summary.bvs") is written anew in every case.
// Parameter lines ("FE+3 O-2 1.759 0.37") replace the parameters of the pairs
// they name; a line without B gets the conventional B = 0.37, said in the
// report. lines is used only when n_lines is given too (its first n_lines
// texts). Clears the error pair first.
void calc_bvs_with(const coordination_view& coord, const atoms_conf_list_type& a,
                   std::optional<int> unit = std::nullopt,
                   std::optional<int> n_lines = std::nullopt,
                   std::optional<std::span<const std::string>> lines = std::nullopt,
                   std::optional<std::string_view> file_code = std::nullopt);

// The normalised GII(a) of the configuration (GII(c) when selector is set),
// with bond valences weighted by the partner's occupancy only.
void cost_bvs_with(const coordination_view& coord, const atoms_conf_list_type& a, float& gii,
                   bool selector = false);
// The normalised GII(a) as cost_bvs, and the sum of q(i) q(k) / d over the
// same-sign neighbours of every atom.
void cost_bvs_coulombrep_with(const coordination_view& coord, const atoms_conf_list_type& a,
                              float& gii, float& repulsion);

// The same over the coordination table of geom_calculations (coord_info),
// filled by geom_calculations::calc_dist_angle_sigma for the atoms of the
// configuration, in the same order. A table that describes fewer atoms than
// the configuration is refused: calc_bvs sets the error pair, the cost
// functions give 0.
void calc_bvs(const atoms_conf_list_type& a, std::optional<int> unit = std::nullopt,
              std::optional<int> n_lines = std::nullopt,
              std::optional<std::span<const std::string>> lines = std::nullopt,
              std::optional<std::string_view> file_code = std::nullopt);
void cost_bvs(const atoms_conf_list_type& a, float& gii, bool selector = false);
void cost_bvs_coulombrep(const atoms_conf_list_type& a, float& gii, float& repulsion);

// ------------------------------------------------------ bond-valence run
// The steps of one bond-valence run over a structure read from a file, as
// the refinement program's end-of-run and the console bond-valence program
// make them: the distance search with standard uncertainties, the species
// (species_on_list with the tolerance), their parameters (set_table_d0_b)
// and the sums (calc_bvs), whose summary goes to code + "_sum.bvs".
struct bond_valence_job {
  float dmax = 3.2f;        // distance limit (angstrom)
  float dangl = 0.0f;       // angle limit; 0: no angles
  float tolerance = 20.0f;  // per cent added to the sum of two radii
  bool listing = false;     // distances (and angles) on the report unit
  std::optional<int> restraints_unit;  // "TSLB_Restraints.tpcr" on this unit
  bool sums = true;         // species and bond-valence sums
  std::vector<std::string> parameters;  // "FE+3 O-2 1.759 0.37" lines
  std::string code;         // of the summary file
};
enum class bond_valence_step { species, distances, sums };

// Runs the job, writing the listing and the report on unit (when given).
// Each failing step is handed to report with the module's message: a failure
// of the species ends the run at once (nothing else is computed); one of the
// distance search is reported and the sums are still computed. True when no
// step failed.
bool run_bond_valence(const bond_valence_job& job, const crystal_types::crystal_cell_type& cell,
                      const crystallographic_symmetry::spacegroup_type& spg,
                      const atom_module::atom_list_type& atoms, std::optional<int> unit,
                      const std::function<void(bond_valence_step, std::string_view)>& report);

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
