// pravon_params: the record of one phase (phase_state) and what it holds:
// operators and their magnetic and displacement matrices, soft constraints
// and their statistics, and the work of the magnetic structure factors
// (part of pravon_params.h, which includes it).
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio_arrays.h"
#include "pravon_dimensions.h"

namespace pravon_params {

// A symmetry operator of a phase's operator table: the signed number of its
// rotation in the standard table (negative: minus that rotation) and its
// translation.
struct phase_symop_type {
  int num = 0;
  std::array<float, 3> tr{};
};
// A magnetic or displacement matrix of an operator: the matrix, its signed
// number in the standard table (0 when none matches) and its phase Ph.
struct sym_matrix_type {
  crystallographic_symmetry::imat3 m{};
  int num = 0;
  float Ph = 0.0f;
};
// Soft constraints of a phase (their labels are resolved to atom numbers over
// all phases; 0 = not resolved).
struct distance_constraint {
  std::string At1, At2;  // 4 characters
  int ITnum = 0;         // signed rotation number of the operator applied to At2
  std::array<float, 3> T{};
  float DIST = 0.0f, SIGMA = 0.0f;
  std::array<int, 2> atom{};
  float calc = 0.0f;  // the distance of the last cycle
};
struct angle_constraint {
  std::array<std::string, 3> label;  // the angle is taken at the second atom
  std::array<int, 2> ITnum{};        // operators of the second and third atom
  std::array<std::array<float, 3>, 2> T{};
  float angle = 0.0f, sigma = 0.0f;
  std::array<int, 3> atom{};
  float calc = 0.0f;  // the angle of the last cycle
};
struct moment_constraint {
  std::string label;  // 2-character prefix of the atom labels
  float value = 0.0f, sigma = 0.0f;
};
// What the restraints of one kind of a phase left in the last cycle: the mean
// weighted square sum w (t - v)^2 / count, the r.m.s. deviation and the count
// of restraints applied (all 0 when none was).
struct restraint_statistics {
  float mean_weighted = 0.0f, rms = 0.0f;
  int count = 0;
};
enum restraint_kind { distance_restraints = 0, angle_restraints = 1, moment_restraints = 2 };

// Work of the magnetic structure factors, made by their set-up once per cycle
// (see pn_mag.h). Moments are in crystallographic components: along the unit
// vectors of a, b, c, in Bohr magnetons.
// One atom of a commensurate phase: the real and imaginary Fourier components,
// and in the spherical form (negative Jbt) their derivatives with respect to
// the length and the two angles (per degree): dMr(0..2) = d/d(Rm, Rphi,
// Rtheta), dMi(0..2) = d/d(Im, Iphi, Itheta).
struct mag_moment_type {
  std::array<float, 3> Mr{}, Mi{};
  std::array<std::array<float, 3>, 3> dMr{}, dMi{};
};
// One atom of a helical phase: the real and imaginary moment vectors and their
// derivatives: dR(0) = dmR/dMr, dI(0) = dmI/dMi, dR(1..3), dI(1..3) = d/d(Chi,
// Phi, Theta) (per degree).
struct helix_moment_type {
  std::array<float, 3> mR{}, mI{};
  std::array<std::array<float, 3>, 4> dR{}, dI{};
};
// The cone axis of a conical phase: its two angles (radians), the axis as a
// vector of fractional components and its derivatives per degree of Phi and
// Theta.
struct cone_work_type {
  float phi = 0.0f, theta = 0.0f;
  std::array<float, 3> u{}, du_dphi{}, du_dtheta{};
};

// --------------------------------------------------------------- one phase
struct phase_state {
  std::string phase_name;  // 164 characters
  // Command block (stored as written, 132 characters each, 1..20).
  int n_command_lines = 0;
  fortio::one_based<std::string, MAX_COMMAND_LINES> command_lines;
  int layer_axis = 0;   // 1, 2, 3 for LAYER_A, LAYER_B, LAYER_C
  int layer_order = 0;  // the integer after the keyword
  // Phase line. The third field is Mom (|Jbt| 1 or 5) or Ang; Ang is kept by
  // the defaults of a run (the phase reader sets it for every other phase).
  int Nat = 0, Dis = 0, Ang = 0, Mom = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0, Nvk = 0, More = 0;
  float ATZ = 0.0f;
  char nvk_negative = ' ';  // "Y" when Nvk was written negative, else "N"
  // Extension line (More != 0). Mom_ext is the extension line's own Mom.
  int Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Mom_ext = 0, Ter = 0;
  // Distance record (Jdi 3 or 4): Max_dst(dist), the angle limit and "BVS";
  // the bond-valence request: N_cations, N_anions, Tolerance(%), names.
  float Max_dst = 0.0f, Max_ang = 0.0f;
  std::string BVS_flag;  // 3 characters
  int N_cations = 0, N_anions = 0;
  float Tolerance = 0.0f;
  fortio::one_based<std::string, MAX_BVS_IONS> cation_names, anion_names;  // 4 characters
  // Space-group line and the symmetry records.
  std::string spgr_symbol;  // 20 characters (the Hall symbol when symbol_form = 1)
  std::string spgr_remark;  // columns 21-30 of the symbol line
  int symbol_form = 0;      // 0 Hermann-Mauguin, 1 Hall, 2 explicit operators
  int mag_symbol_flag = 0;  // 1: "Mag" after the symbol of a type-10/15 phase
  crystallographic_symmetry::spacegroup_type phase_spacegroup;
  int Nsym = 0;             // operators in phase_symop (at most 48)
  int Cen = 0;              // 1 as listed, 2 completed by the inversion at the origin
  int Laue = 0;             // Laue class number
  int MagMat = 0;           // magnetic matrices per operator; Ireps in the basis-function form
  int N_Bas = 0;            // basis functions per representation
  int DepMat = 0;           // displacement matrices per operator (type 15)
  fortio::one_based<int, NBASIS> coef_im_flag{};  // 1..12: 0 real, 1 imaginary coefficient
  fortio::one_based<phase_symop_type, N_EQ> phase_symop{};                      // 1..48
  fortio::one_based<fortio::one_based<sym_matrix_type, NMAGM>, N_EQ> mag_matrix{};  // [op][1..8]
  fortio::one_based<fortio::one_based<sym_matrix_type, NMAGM>, N_EQ> dep_matrix{};  // [op][1..8]
  fortio::one_based<int, N_EQ + 1> time_reversal{};  // 1..Nsym (+1 for the centre when Cen != 1)
  float sym_factor = 0.0f;  // lattice points x Cen (lattice points alone with MagMat)
  int sym_factor2 = 0;      // its square
  std::vector<std::string> symm_text;  // the text-form symmetry lines, verbatim
  int symm_text_count = 0;
  // Profile models of the phase.
  int Strain_Model = 0, Size_Model = 0, ModS = 0, Num_ScaleFact = 0, Ext_Model = 0;
  std::array<float, 3> size_axis{}, strain_axis{}, shift_axis{};  // platelet/needle, microstrain, shift
  float size_axis_sq = 0.0f, strain_axis_sq = 0.0f, shift_axis_sq = 0.0f;  // metric squared lengths
  fortio::one_based<std::array<int, 5>, MAX_SHIFT_COND> shift_cond{};  // [1..10]: n1..n5
  fortio::one_based<std::array<int, 8>, MAX_SIZE_COND> size_cond{};    // [1..9]: h k l, n1..n5
  std::vector<std::string> further_name;  // 9 characters each, 1..Furth (element 0 unused)
  std::string phase_comment;              // text from "#" on the first pattern's cell line
  // Propagation vectors 1..Nvk (doubled by the symmetry constraints when
  // nvk_negative is "Y"), three coded components each.
  fortio::one_based<std::array<coded_value, 4>, N_EQ> phase_kvectors{};  // [v][1..3]
  int chiral_flag = 0;
  // Atom records: propagation vectors in use (index 0: the (000) vector of a
  // modulated phase) and the multiple-cell transformation (Jdi = +-2).
  fortio::one_based<int, N_EQ> kvec_used{};
  // Per propagation vector 1..48: 1 when some atom of the phase carries a
  // magnetic moment on it (Mag != 0 on vector max(Vek, 1)); such a vector
  // does not enlarge the supercell of a modulated phase.
  fortio::one_based<int, N_EQ> magnetic_k_flag{};
  std::array<std::array<float, 3>, 3> cell_transform{};
  std::array<float, 3> cell_origin{};
  // The phase's crystal cell, stored from its first pattern.
  crystal_types::crystal_cell_type phase_cell;
  int phase_cell_stored = 0;
  // Integrated intensities or flipping ratios of the phase (its .int file or,
  // in a Cry = 4 run, the generated single-crystal list): the number of its
  // reflections, the wavelength (time-of-flight clusters: sin(theta) of the
  // bank), the data kind (0 F^2, 1 F, 2 flipping ratios) and sub-kind (0
  // single crystal, 1 powder or twinned F^2, 2 constant-wavelength clusters,
  // -2 time-of-flight clusters), the orientation matrix (ub_given 1 when the
  // file gave one), the observed-data sums of the observed reflections, all
  // and split into fundamental and satellite reflections, the mean variance
  // and the chi-squared of the last agreement pass. With |Irf| = 4 a data
  // kind below 2 asks the structure factors for |F(h)|^2, not the Friedel mean.
  int n_int_refl = 0, int_data_kind = 0, int_data_subkind = 0;
  float int_lambda = 0.0f;
  int ub_given = 0;
  std::array<std::array<float, 3>, 3> ub_matrix{};
  float int_sum_f = 0.0f, int_sum_f2 = 0.0f, int_sum_f2w = 0.0f;
  float int_sum_f_fund = 0.0f, int_sum_f2_fund = 0.0f, int_sum_f2w_fund = 0.0f;
  float int_sum_f_sat = 0.0f, int_sum_f2_sat = 0.0f, int_sum_f2w_sat = 0.0f;
  int int_nobs = 0, int_nobs_fund = 0, int_nobs_sat = 0;
  float int_mean_variance = 0.0f, int_chi2 = 0.0f;
  // Written by the code treatment: 1 when the phase contributes to no pattern
  // in use, and the layout of its atom block in the control file written
  // back (0 plain, 1 anisotropic or rigid body, 2 imaginary moments, 3
  // form-factor models).
  int phase_inactive = 0, atom_block_kind = 0;
  // Atoms of the phase whose type is a form-factor object (the look-up).
  int n_ff_objects = 0;
  // Set by the run set-up: the occupation factor t_1 = occ M/m of the first
  // atom, which normalises the cell content.
  float occupation_factor = 0.0f;
  // Soft constraints (Dis, Ang, Mom entries).
  std::vector<distance_constraint> dist_constraints;
  std::vector<angle_constraint> angle_constraints;
  std::vector<moment_constraint> moment_constraints;
  // Magnetic phases. Set by the run set-up: per propagation vector 1..Nvk, 1
  // when k is equivalent to -k (every component of 2k an integer) and Nvk was
  // not written negative. The set-up flag of the magnetic structure factors (0: their
  // once-per-cycle set-up runs at the next call; the least-squares cycle and
  // the annealing cost clear it), the cone axis of a conical phase and the
  // moments of a helical phase (atoms 1..Nat of the phase, element 0 unused).
  fortio::one_based<int, N_EQ> k_equiv_minus_k{};
  int phase_cycle_flags = 0;
  cone_work_type cone_work;
  std::vector<helix_moment_type> helix_moment_cache;
  std::array<restraint_statistics, 3> restraint_stats{};  // by restraint_kind
};

}  // namespace pravon_params
