// pravon_params: the whole state of a refinement, which every part of the
// engine reads and writes.
//
// - refinement_state: the fixed part (compile-time bounds). Run-wide fields
//   are its members; the fields of one pattern, of one phase, of one phase in
//   one pattern and of one atom are records (pattern_state, phase_state,
//   phase_pattern_state, atom_state) held in arrays that count from 1
//   (element 0 unused). A Part that reads or sets a field of a pattern adds it
//   to pattern_state, and so on: the defaults of a run (pravon_init) reset
//   every record whole, and removing a pattern or a phase moves records whole,
//   so a field added to its record takes part in both.
// - calc_mode_table: one calculation-mode code per pattern.
// - the 46 dynamic arrays of parameter_arrays, reflection_arrays and
//   pattern_arrays, sized once per program from the four run dimensions.
//   They count from 1 (fortio::allocatable_vector / allocatable_matrix,
//   indices checked), except VALX and SVALX, which are std::vector<float>
//   indexed 0..MaxPARAM. Two-index arrays are (row, pattern) as in the
//   descriptions: TXV(i, p), REFS(r, p)[k - 1] (k = 1..6, see refs()).
//
// Names are those of the descriptions of the fields; a name C++ cannot spell
// takes "_" for each forbidden character (Var-Real/Imag -> Var_Real_Imag).
//
// One field, one name. The descriptions of the calculation core give some
// fields other names; the code uses the name on the right:
//   xl_values, xl_numbers                atom_param(k).value, .number
//   xl_codes (after the treatment)       atom_param(k).multiplier (the code holds it too)
//   N_type                               atom_state::N_t
//   atom_species, mag_species            atom_state::ff_entry(p), mag_ff_entry(p)
//   sc_table                             species_entry::species_coef
//   phase_nops, centric_flag             phase_state::Nsym, Cen
//   fmult, fmult2 (centring_factor_sq)   phase_state::sym_factor, sym_factor2
//   minus_k_flag (kminus_flag)           phase_state::nvk_negative
//   pvk_values, pvk_codes, pvk_numbers   phase_state::phase_kvectors(v)(c)
//   phase_spg                            phase_state::phase_spacegroup
//   phase_crystal_cell                   phase_state::phase_cell (the crystal-cell record)
//   phase_cell (a..gamma per pattern)    phase_pattern_state::cell_param
//   par_values, par_codes, par_numbers   phase_pattern_state::prof_param(k)
//   glb_values, glb_codes, glb_numbers   pattern_state::pattern_params(k)
//   n_points                             pattern_state::NPTS
//   pattern_active                       pattern_state::Pat_Use != 0
//   phase_contributes                    phase_pattern_state::contrib
//   magnetic_k_flag                      phase_state::magnetic_k_flag(v)
//   mag_setup_done                       phase_state::phase_cycle_flags
//   k_equiv_flag                         phase_state::k_equiv_minus_k(v)
//   orth_cr_phase                        phase_state::phase_cell.Orth_Cr_cel
//   mag_matrix_code, mag_matrix_phase    phase_state::mag_matrix(s)(m).num, .Ph
//   time_reversal_sign                   phase_state::time_reversal
//   Ireps                                phase_state::MagMat (Isy = -2)
//   atom_code, atom_mult                 atom_param(k).number, .multiplier
//   laue_number                          phase_state::Laue
//   n_fit_points, n_bragg_points         pattern_state::points_in_range, points_with_peaks
//   nba_sign, bkg_points_refined         pattern_state::Nba_sign, bkg_refined
//   bkg_profiles_mode, bkg_profiles      pattern_state::MORE, BK_pr (bk_pr(i, k, p))
//   chi2_global                          refinement_state::chi2_current
//   bragg_r_factor                       phase_pattern_state::R_Bragg
//   md_axes, md_steps, md_hkl            phase_pattern_state::n_po_axes, N_Int_steps, po_axis
//   n_scale_factors                      phase_state::Num_ScaleFact
//   n_moment_restraints                  phase_state::Mom (its moment_constraints)
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio_arrays.h"

namespace pravon_params {

// ---------------------------------------------------------- compile-time maxima
// (printed under " => Dimensions of fixed arrays in this release of Pravon:")
inline constexpr int NPATT = 50;    // powder diffraction patterns
inline constexpr int NATS = 530;    // atoms (all kind) in the asymmetric unit
inline constexpr int MPAR = 350;    // non-atomic parameters per phase (prof_param slots)
inline constexpr int IEXCL = 30;    // excluded regions
inline constexpr int IBACP = 200;   // background points for interpolation
inline constexpr int NPHT = 16;     // phases
inline constexpr int NMAGM = 8;     // rotation-matrix sets for magnetic structures
inline constexpr int NBASIS = 12;   // basis functions of one atom
inline constexpr int NIREPS = 9;    // irreducible representations combined
inline constexpr int N_EQ = 48;     // user-supplied operators / propagation vectors
inline constexpr int NGL = 222;     // global parameters per pattern
inline constexpr int N_LINC = 30;   // global linear restraints
inline constexpr int NAT_P = 64;    // atomic parameters per atom
inline constexpr int NCONST = 500;  // slack constraints per phase
inline constexpr int N_SPE = 16;    // chemical species
inline constexpr int N_FORM = 60;   // scattering-factor values in a table
inline constexpr int NPR = 150;     // points of a numerical profile
inline constexpr int INPR = 25;     // numerical peak shapes
inline constexpr int NPRC = 150;    // terms of the intensity-correction table
inline constexpr int NSOL = 10;     // solutions kept by the Monte-Carlo search
// Columns of atom_param: 1 x, 2 y, 3 z, 4 Biso, 5 Occ; 6-12 moment values
// (magnetic layouts) or rigid-body values; 13-18 beta11 beta22 beta33 beta12
// beta13 beta23; from 19 on form-factor coefficients or modulation waves in
// groups of 7 (wave w in 19 + 7(w - 1) .. 25 + 7(w - 1)).
inline constexpr int ATOM_COLUMNS = NAT_P;
// Modulation waves one atom can hold in its columns.
inline constexpr int MAX_WAVES = (NAT_P - 18) / 7;
// Limits of the control file's records.
inline constexpr int MAX_COMMAND_LINES = 20;   // command block of a phase
inline constexpr int MAX_SYM_BLOCKS = 24;      // explicit operator blocks of a phase
inline constexpr int MAX_SASH_TERMS = 12;      // index sets of one SASH model
inline constexpr int MAX_PO_AXES = 5;          // preferred-orientation axes
inline constexpr int MAX_BKG_PROFILES = 10;    // additional background profiles
inline constexpr int MAX_SHIFT_COND = 10;      // hkl conditions of the shift model
inline constexpr int MAX_SIZE_COND = 9;        // hkl conditions of the size model
inline constexpr int MAX_LIN_COEF = 10;        // coefficients of one linear restraint
inline constexpr int MAX_SC_POINTS = 59;       // tabulated points of one scattering entry
inline constexpr int MAX_BVS_IONS = 16;        // cation or anion names of the BVS request

// Standard run dimensions (no pravon.dim, or a line of it unreadable).
inline constexpr int std_MaxPOINT = 70000;
inline constexpr int std_MaxREFLT = 20000;
inline constexpr int std_MaxPARAM = 500;
inline constexpr int std_MaxOVERL = 2024;
// Approximate size in bytes of the fixed part: where memory_total starts.
inline constexpr long long fixed_part_bytes = 14145640;

// Slots of prof_param, the phase-and-pattern parameter table of 350 slots.
// Powder phases (time-of-flight names in brackets):
//   1 Scale, 2 Bov, 3-5 U V W (Sig-2 Sig-1 Sig-0), 6-11 the cell a b c alpha
//   beta gamma as read (the reciprocal-metric coefficients Cell_A..Cell_F
//   during the cycles), 12-13 Pref1 Pref2, 14 Asy1 (alph0), 15-16 X Y (Xt Yt),
//   17 Shape1 (Extinc), 18-32 Strain1..Strain15 (the scale line's Str1..Str3
//   are 18-20), 33 LorStr, 34 GauSiz (Z1), 35-37 Asy2 Asy3 Asy4 (beta0 alph1
//   beta1/Kappa), 38-40 Shift1..Shift3, 41-42 S_L D_L or Shp1 Shp2 (TOF_Abs1
//   TOF_Abs2), 43-45 U V W of the second wavelength, 46-50 Ur Vr Wr Etar0 Xr
//   (Gam-2 Gam-1 Gam-0 LStr LSiz), 51-59 Size1..Size9 (Size1 = LorSiz, Z0),
//   60-63 alph0t beta0t alph1t beta1t, 64-84 D2_Shf (6) and D4_Shf (15), or
//   the selective shift parameters Shf1.. from 64, 83+2k / 84+2k MD-r and
//   Fraction of preferred-orientation axis k, 95-97 Zero_ph SyCos_ph
//   SySin_ph, 97+i further parameter i, 98.. three slots per special
//   reflection.
// Integrated-intensity phases (|Irf| = 4 or Cry = 4): the scale factor of
// domain d in scale_slot(d), Ext1..Ext7 in 13-19, x-Lambda/2 in 35, the
// fraction of the second chirality domain in 39.
namespace prof_slot {
inline constexpr int Scale = 1;
inline constexpr int Bov = 2;
inline constexpr int U = 3;
inline constexpr int V = 4;
inline constexpr int W = 5;
inline constexpr int Cell = 6;  // a..gamma as read; A..F of 1/d^2 after the set-up
inline constexpr int Pref1 = 12;
inline constexpr int Pref2 = 13;
inline constexpr int Asy1 = 14;
inline constexpr int X = 15;
inline constexpr int Y = 16;
inline constexpr int Shape1 = 17;
inline constexpr int Extinc = 17;
inline constexpr int Strain1 = 18;
inline constexpr int LorStr = 33;
inline constexpr int GauSiz = 34;
inline constexpr int Asy2 = 35;
inline constexpr int Shift1 = 38;
inline constexpr int S_L = 41;
inline constexpr int D_L = 42;
inline constexpr int U_Lam2 = 43;
inline constexpr int Ur = 46;
inline constexpr int Size1 = 51;
inline constexpr int LorSiz = 51;
inline constexpr int alph0t = 60;
inline constexpr int D2_Shf = 64;
inline constexpr int D4_Shf = 70;
inline constexpr int Shf1 = 64;
inline constexpr int Zero_ph = 95;
inline constexpr int Further = 97;     // further parameter i in Further + i
inline constexpr int SpecialRefl = 98;
inline constexpr int Ext1 = 13;
inline constexpr int x_Lambda_2 = 35;
inline constexpr int Chiral = 39;
// MD-r and Fraction of preferred-orientation axis k = 1..5.
constexpr int po_mdr(int k) { return 83 + 2 * k; }
constexpr int po_fraction(int k) { return 84 + 2 * k; }
// Scale factor of twin domain d = 1..24 of an integrated-intensity phase.
constexpr int scale_slot(int d) {
  return d <= 5 ? d : d == 6 ? 12 : d <= 21 ? d + 13 : d + 14;
}
}  // namespace prof_slot
// Positions of pattern_params (1..222) with a name of their own.
//   1 Zero; 2-3 SyCos SySin (TOF Dtt1 Dtt2, energy StE1 StE2); 4-8 Zerot
//   Dtt1t Dtt2t x-cross Width (TOF, Npr 10); 9 Lambda (TOF 2ThetaBank, energy
//   2sinTh, held as 2 sin(theta)); 10-12 P0 Cp Tau; 13-18 background
//   coefficients 1-6 (Nba = 1: four transformed coefficients in 13-16), or
//   12 + k the height of background point k; 19-24 coefficients 7-12; 25-36
//   two further blocks of six (Nba -1); 213-222 the background profiles.
namespace glb_slot {
inline constexpr int Zero = 1;
inline constexpr int SyCos = 2;
inline constexpr int Dtt1 = 2;
inline constexpr int StE1 = 2;
inline constexpr int SySin = 3;
inline constexpr int Dtt2 = 3;
inline constexpr int StE2 = 3;
inline constexpr int Zerot = 4;
inline constexpr int Wcross = 8;
inline constexpr int Lambda = 9;
inline constexpr int P0 = 10;
inline constexpr int Tau = 12;
inline constexpr int Bkg = 13;           // background coefficient 1 / point k at 12 + k
inline constexpr int BkgProfiles = 213;  // coefficient of background profile j at 212 + j
}  // namespace glb_slot

// A refinable value: as read, with its refinement code as the control file
// gives it, and the refined-parameter number and multiplier the code stands
// for (0 when the value is fixed).
struct coded_value {
  float value = 0.0f;
  float code = 0.0f;
  int number = 0;
  float multiplier = 0.0f;
};

// One additional scattering-factor entry of a pattern (control file, Nsc):
// a name, two reals (Dfp, Dfpp), a kind, and either nine coefficients
// (Nsc > 0: a1 b1 a2 b2 a3 b3 a4 b4 c in species_coef 1..9) or a table of
// sc_npoints (abscissa, value) points (Nsc < 0: sc_abscissa, species_coef).
struct species_entry {
  std::string species_name;  // 4 characters
  float Dfp = 0.0f, Dfpp = 0.0f;
  int kind = 0;              // type of the entry: 0, 1, 2 (from the X-ray table), ...
  std::array<float, N_FORM + 1> species_coef{};  // 1..60
  std::array<float, N_FORM + 1> sc_abscissa{};   // 1..60
  int sc_npoints = 0;
};

// The agreement statistics of one family of points of a pattern: all points
// outside the excluded regions, or those of them that some reflection reaches.
// Sums (chisq1) with D = Y - (YC + BK), the weight 1/VAR and Ynet = Y - BK:
struct agreement_family {
  float sum_abs_diff = 0.0f;         // sum |D|
  float sum_yobs = 0.0f;             // sum Y
  float sum_ycalc = 0.0f;            // sum (YC + BK)
  float sum_w_yobs2 = 0.0f;          // sum Y^2 / VAR
  float sum_w_diff2 = 0.0f;          // S = sum D^2 / VAR (the residual)
  float sum_ynet = 0.0f;             // sum Ynet
  float sum_w_ynet2 = 0.0f;          // sum Ynet^2 / VAR
  float deviance = 0.0f;             // 2 sum [Y ln|Y/(YC + BK)| - D]
  float deviance_correction = 0.0f;  // sum 1/(YC + BK) / 6
  float dw = 0.0f;                   // Durbin-Watson statistic
  // Percent R factors and chi-squared, conventional and with Ynet.
  float rp = 0.0f, rwp = 0.0f, rexp = 0.0f, chi2 = 0.0f;
  float rp_net = 0.0f, rwp_net = 0.0f, rexp_net = 0.0f, chi2_net = 0.0f;
  float dev_star = 0.0f;    // reduced deviance
  float dw_exp = 0.0f;      // expected Durbin-Watson value
  float gof_nsigma = 0.0f;  // (chi2 - 1) in standard deviations
  // Statistics that are undefined for these points and stand at 0, as bits
  // of statistic_bit: for a zero sum in a denominator and for N - P <= 0.
  int zero_sum = 0, no_freedom = 0;
};
enum statistic_bit {
  st_rp = 1 << 0, st_rwp = 1 << 1, st_rp_net = 1 << 2, st_rwp_net = 1 << 3, st_dw = 1 << 4,
  st_rexp = 1 << 5, st_chi2 = 1 << 6, st_rexp_net = 1 << 7, st_chi2_net = 1 << 8,
  st_dev_star = 1 << 9, st_dw_exp = 1 << 10, st_gof = 1 << 11
};
struct pattern_statistics_type {
  agreement_family all, bragg;
  float scor = 0.0f;  // factor of the standard deviations for correlated residuals
};

// ------------------------------------------------------------- one pattern
struct pattern_state {
  // Pattern line(s) of the control file.
  int Job = 0, Npr = 0, Nba = 0, Nba_sign = 0, Nex = 0, Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0;
  int Res = 0, Ste = 0, Uni = 0, Cor = 0, Anm = 0;
  // Output switches.
  int Ipr = 0, Ppl = 0, Ioc = 0, Ls1 = 0, Ls2 = 0, Ls3 = 0, Prf = 0, Ins = 0, Hkl = 0, Fou = 0;
  int Ana = 0;
  int Iabscor = 0;  // absorption-correction kind
  int MORE = 0;     // 1 microabsorption line, 2 background profiles, 3 both
  // Wavelength line.
  float lambda1 = 0.0f, Lambda2 = 0.0f;
  std::array<float, 3> Ratio{};  // 1..2: weights of lambda1 and Lambda2
  int Ratio_neg = 0;             // 1 when the ratio was written negative
  float Bkpos = 0.0f, Wdt = 0.0f, Cthm = 0.0f, muR = 0.0f, AsyLim = 0.0f, Rpolarz = 0.0f;
  // Range line and what the pattern readers fill.
  float Thmin = 0.0f, Step = 0.0f, Thmax = 0.0f, PSD = 0.0f, Sent0 = 0.0f;
  int NPTS = 0;
  int const_step = 0;       // 1: X(i) = Thmin + (i - 1) Step; 0: explicit X in TXV
  float var_ratio = 0.0f;   // mean variance-to-count ratio
  int Numor = 0;            // run number
  float Tsample = 0.0f;     // sample temperature
  float chi2 = 0.0f;        // the pattern's chi-squared (agreement factors)
  // X window of the pattern readers, from the resolution file's TOFRG (each in
  // force only above 1).
  float tof_range_low = 0.0f, tof_range_high = 0.0f;
  // Background: positions of the Nba points (1..200, one more slot for the
  // closing point of the set-up); their heights and codes are pattern_params
  // 13 .. 12 + Nba.
  std::array<float, IBACP + 2> bkg_point_x{};
  int bkg_refined = 0;        // 1 when a point's height has a code above 0.5
  int n_bkg_profiles = 0;     // additional background profiles (0..10)
  float fourier_window = 0.0f;  // Fourier-filtering window (Nba written -2)
  // Excluded regions 1..Nex (low and high limit).
  std::array<float, IEXCL + 1> LowT{}, HighT{};
  // Additional scattering-factor entries 1..|Nsc|, and the (x, value) points
  // that lines with a zero third value add before an entry's coefficient line
  // (Nsc > 0; the list starts again for every entry).
  std::array<species_entry, N_SPE + 1> species{};
  int n_sc_points = 0;
  std::array<std::array<float, 2>, MAX_SC_POINTS + 1> sc_points{};  // 1..59: x, value
  // The 222 global parameters (positions 1..NGL).
  std::array<coded_value, NGL + 1> pattern_params{};
  // Scattering species of the pattern: entries 1..|Nsc| are the control
  // file's, the look-up appends the others (n_species in all, at most N_SPE).
  int n_species = 0;
  // Time of flight and energy: bank angle 2theta in degrees, and the totals
  // of the instrument line's constants with the resolution file's (D1, D2,
  // D1t, D2t of the calculation).
  float bank_angle = 0.0f;
  float total_Dtt1 = 0.0f, total_Dtt2 = 0.0f, total_Dtt1t = 0.0f, total_Dtt2t = 0.0f;
  // Instrumental values of the resolution file (time of flight).
  float Dtt1_i = 0.0f, Dtt2_i = 0.0f, Zero_i = 0.0f, TwoThetaBank = 0.0f;
  float Dtt1t_i = 0.0f, Dtt2t_i = 0.0f, xcross_i = 0.0f, wcross_i = 0.0f;
  float Sig2_i = 0.0f, Sig1_i = 0.0f, Sig0_i = 0.0f;
  float Gamma2_i = 0.0f, Gamma1_i = 0.0f, Gamma0_i = 0.0f;
  float Alpha0_i = 0.0f, Beta0_i = 0.0f, Alpha1_i = 0.0f, Beta1_i = 0.0f;  // Beta1_i: Kappa_i (Npr 13)
  float Alpha0t_i = 0.0f, Beta0t_i = 0.0f, Alpha1t_i = 0.0f, Beta1t_i = 0.0f;
  // Output range at the end of the control file (Rpa = 2 or |Ls2| = 4).
  float v2Th1_TOF1 = 0.0f, v2Th2_TOF2 = 0.0f;
  // Cleared by the control-file reader after the defaults: the per-pattern
  // factor (1.0 for every pattern when Dum = 3) and the background-file flag
  // that the set-up fills.
  float pattern_factor = 0.0f;
  // Intensity-correction table of the pattern's .cor file (Cor != 0): the
  // mode and second integer of a Cor = 2 file, and n_cor rows (1..150) of an
  // abscissa cor_x and a factor or coefficient cor_c.
  int cor_mode = 0, cor_function = 0, n_cor = 0;
  std::array<float, NPRC + 1> cor_x{}, cor_c{};
  // The half-width parameters in force while the reflections of a phase are
  // made, copied by the run set-up from that phase: U, V, W per wavelength
  // (1..2) and X, Y.
  std::array<float, 3> work_U{}, work_V{}, work_W{};
  float work_X = 0.0f, work_Y = 0.0f;
  int bac_file_flag = 0;
  // Set by the least-squares cycle: the background is recomputed at the start
  // of each cycle (refined points, or an analytic model).
  int bkg_computed_in_cycle = 0;
  // The agreement factors of the pattern (chisq1, calc_rfac).
  pattern_statistics_type pattern_statistics;
  // Margin of the excluded regions in the Bragg intensities, in units of a
  // reflection's half-range (0: the regions as given).
  float excl_margin = 0.0f;
  // Kept by the defaults of a run (set by the control-file reader before them).
  int Pat_Use = 0;
  float W_PAT = 0.0f;
  // The pattern calculation of one cycle. Set by the least-squares cycle:
  // every point is summed (a refined background point, Nba 0, or Nba written
  // -1, -3, -4), and the scaled background file (Nba written +1) is refined.
  int eval_all_points = 0, scaled_bkg_file = 0;
  // Counted by the pattern driver: points outside the excluded regions and
  // points that some reflection reaches; the reflection range of the point
  // being summed.
  int points_in_range = 0, points_with_peaks = 0;
  int point_first_refl = 0, point_last_refl = 0;
  // Kept by the summation between points: the interval of the point-by-point
  // background and the last point summed.
  int bkg_interval = 1, bkg_last_point = 0;
};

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
  std::array<std::string, MAX_COMMAND_LINES + 1> command_lines;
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
  std::array<std::string, MAX_BVS_IONS + 1> cation_names, anion_names;  // 4 characters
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
  std::array<int, NBASIS + 1> coef_im_flag{};  // 1..12: 0 real, 1 imaginary coefficient
  std::array<phase_symop_type, N_EQ + 1> phase_symop{};                      // 1..48
  std::array<std::array<sym_matrix_type, NMAGM + 1>, N_EQ + 1> mag_matrix{};  // [op][1..8]
  std::array<std::array<sym_matrix_type, NMAGM + 1>, N_EQ + 1> dep_matrix{};  // [op][1..8]
  std::array<int, N_EQ + 2> time_reversal{};  // 1..Nsym (+1 for the centre when Cen != 1)
  float sym_factor = 0.0f;  // lattice points x Cen (lattice points alone with MagMat)
  int sym_factor2 = 0;      // its square
  std::vector<std::string> symm_text;  // the text-form symmetry lines, verbatim
  int symm_text_count = 0;
  // Profile models of the phase.
  int Strain_Model = 0, Size_Model = 0, ModS = 0, Num_ScaleFact = 0, Ext_Model = 0;
  std::array<float, 3> size_axis{}, strain_axis{}, shift_axis{};  // platelet/needle, microstrain, shift
  float size_axis_sq = 0.0f, strain_axis_sq = 0.0f, shift_axis_sq = 0.0f;  // metric squared lengths
  std::array<std::array<int, 5>, MAX_SHIFT_COND + 1> shift_cond{};  // [1..10]: n1..n5
  std::array<std::array<int, 8>, MAX_SIZE_COND + 1> size_cond{};    // [1..9]: h k l, n1..n5
  std::vector<std::string> further_name;  // 9 characters each, 1..Furth (element 0 unused)
  std::string phase_comment;              // text from "#" on the first pattern's cell line
  // Propagation vectors 1..Nvk (doubled by the symmetry constraints when
  // nvk_negative is "Y"), three coded components each.
  std::array<std::array<coded_value, 4>, N_EQ + 1> phase_kvectors{};  // [v][1..3]
  int chiral_flag = 0;
  // Atom records: propagation vectors in use (index 0: the (000) vector of a
  // modulated phase) and the multiple-cell transformation (Jdi = +-2).
  std::array<int, N_EQ + 1> kvec_used{};
  // Per propagation vector 1..48: 1 when some atom of the phase carries a
  // magnetic moment on it (Mag != 0 on vector max(Vek, 1)); such a vector
  // does not enlarge the supercell of a modulated phase.
  std::array<int, N_EQ + 1> magnetic_k_flag{};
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
  std::array<int, N_EQ + 1> k_equiv_minus_k{};
  int phase_cycle_flags = 0;
  cone_work_type cone_work;
  std::vector<helix_moment_type> helix_moment_cache;
  std::array<restraint_statistics, 3> restraint_stats{};  // by restraint_kind
};

// ----------------------------------------------- one phase in one pattern
struct phase_pattern_state {
  int contrib = 0, Irf = 0, Npr = 0, Jtyp = 0, Nsp_Ref = 0, Ph_Shift = 0;
  float Pr1 = 0.0f, Pr2 = 0.0f, Pr3 = 0.0f, Brind = 0.0f, Rmua = 0.0f, Rmub = 0.0f, Rmuc = 0.0f;
  std::array<coded_value, MPAR + 1> prof_param{};  // slots 1..MPAR
  std::array<float, 7> cell_param{};  // 1..6: a b c alpha beta gamma of the phase in the pattern
  // Agreement factors of the phase in the pattern: Bragg R and R_F (percent).
  float R_Bragg = 0.0f, R_F = 0.0f;
  // Written with each cycle's cell: 1 the volume V, 2 its variance from the
  // variances of a, b and c, 3 the variance of the scale factor.
  std::array<float, 4> phase_volume_terms{};
  // Preferred orientation with several axes (Nor 2 or 3): directions 1..5
  // (their MD-r and Fraction are slots 83+2k, 84+2k) and metric squared lengths.
  int n_po_axes = 0, N_Int_steps = 0;
  std::array<std::array<float, 3>, MAX_PO_AXES + 1> po_axis{};
  std::array<float, MAX_PO_AXES + 1> po_axis_sq{};
  // Single-crystal layout: the four values read after x-Lambda/2, not used.
  std::array<coded_value, 5> sx_unused{};
  // Integrated data: the RF2 factor of the last agreement pass.
  float RF2 = 0.0f;
  // Set by the run set-up: the cell volume of the phase in the pattern, and
  // the command DLIM (d-spacing limit of the reflections, active above 0.001).
  float cell_volume = 0.0f;
  float dlim = 0.0f;
  // Entries of the phase in the pattern's reflection list (its block follows
  // those of the lower-numbered phases).
  int n_refl = 0;
};

// ---------------------------------------------------------------- one atom
struct atom_state {
  std::string label;  // 10 characters (4 in the control file); blank = none
  std::string Typ;    // 4 characters: chemical type or form-factor model keyword
  std::array<coded_value, ATOM_COLUMNS + 1> atom_param{};  // columns 1..64
  int In = 0, Fin = 0;
  int N_t = 0;   // atom type (N_type of the magnetic layouts)
  int Spc = 0;   // species, or the entry of the atom's SASH / form-factor model
  int Nki = 0;   // modulation waves (type-15 phases)
  // The two integers of the atom line and of each wave line: Mag and Vek of
  // magnetic layouts, KIND and DEG of rigid-body atoms (element 0), Dep and
  // Dvek of modulation wave w (element w).
  std::array<int, MAX_WAVES + 1> Mag{}, Vek{};
  std::string atom_comment;  // 80 characters: the first line from its "#" on
  // Scatterer of the atom in each pattern 1..NPATT (the look-up): ff_entry
  // the species (0 the unit scatterer, negative: -species of a form-factor
  // object), mag_ff_entry the magnetic species (negative for an MPOL object).
  std::array<int, NPATT + 1> ff_entry{}, mag_ff_entry{};
  // Set by the run set-up: the site multiplicity (distinct positions of the
  // orbit in the cell) and the covalent radius of the element.
  int site_mult = 0;
  float covalent_radius = 0.0f;
  // The moments of a commensurate magnetic phase (its set-up).
  mag_moment_type mag_moment_cache;
};

// Run-wide form-factor models of the atom records.
struct sash_model_type {
  std::string type;  // "ylmp" or "klj "
  int n_terms = 0;
  std::array<std::array<int, 3>, MAX_SASH_TERMS + 1> index{};  // 1..12 (klj: pairs in 1..2)
  std::array<std::array<float, 3>, 3> local_frame{};
};
struct mag_ff_model_type {
  std::array<int, 7> slater{};  // 1..6: Slater exponents
  float angle = 0.0f;           // rotation to the local frame
  std::array<float, 3> axis{};
  std::array<std::array<float, 3>, 3> local_rotation{};  // built by the set-up
};

// A linear restraint of the closing block (NLI sets).
struct linear_restraint {
  std::string name;  // 8 characters
  int n_coef = 0;    // at most 10
  float value = 0.0f, sigma = 0.0f;
  std::array<float, MAX_LIN_COEF + 1> coef{};
  std::array<int, MAX_LIN_COEF + 1> param{};
  float current = 0.0f;        // its value in the last cycle
  int unnumbered_reported = 0;  // 1 once a term without a parameter number was reported
};

// The special reflections of every phase and pattern: h, k, l and nvk of
// entry j of phase n in pattern p (index 1..4). Created with room for
// max(80, the first count) entries per phase and pattern; grows when a later
// phase or pattern needs more.
class spec_ref_table {
 public:
  bool exists() const { return per_slot_ > 0; }
  int capacity() const { return per_slot_; }
  // Creates the table or lets it grow to at least n entries per phase and
  // pattern, keeping what it holds.
  void reserve(int n);
  void clear();
  int& operator()(int i, int j, int n, int p);
  int operator()(int i, int j, int n, int p) const;

 private:
  std::size_t index(int i, int j, int n, int p) const;
  int per_slot_ = 0;
  std::vector<int> data_;
};

// The current cell of the reflection and correction code: a b c alpha beta
// gamma (1..6) and the reciprocal metric, whose upper triangle holds the
// coefficients of 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk as
// (1,1) A, (2,2) B, (3,3) C, (1,2) F, (1,3) E, (2,3) D (0-based rows).
struct cellx_type {
  std::array<float, 7> cell{};
  std::array<std::array<float, 3>, 3> metric{};
};
extern cellx_type cellx;
// The coefficients A..F of the cell's reciprocal metric, in that upper
// triangle (the lower one zero).
std::array<std::array<float, 3>, 3> metric_coefficients(const crystal_types::crystal_cell_type& cell);

// ------------------------------------------------------------ the fixed part
struct refinement_state_type {
  // Run dimensions.
  int MaxPOINT = std_MaxPOINT, MaxREFLT = std_MaxREFLT, MaxPARAM = std_MaxPARAM,
      MaxOVERL = std_MaxOVERL;
  int arrays_allocated = 0;
  long long memory_total = fixed_part_bytes;

  // Run-wide switches and counts.
  int NPATT = 0;  // the run's number of patterns (at most pravon_params::NPATT)
  int Nph = 0, NCY = 0, n_refined = 0;
  int Cry = 0, Opt = 0, Aut = 0, Mat = 0, Pcr = 0, NLI = 0, Rpa = 0, Sym = 0, Dum = 0, Ias = 0;
  int Sho = 0, Nre = 0;
  float Eps = 0.0f, R_at = 0.0f, R_an = 0.0f, R_pr = 0.0f, R_gl = 0.0f;
  // Monte-Carlo and simulated-annealing values.
  int Nconfg = 0, Nsolu = 0, Num_Ref = 0, Nscalef = 0, ISwap = 0, Var_Real_Imag = 0;
  float T_ini = 0.0f, Anneal = 0.0f, Accept = 0.0f;
  int NumTemps = 0, NumThCyc = 0, InitConf = 0, Seed_Random = 0, NAlgor = 0;
  std::array<int, 13> var_real_imag_coef{};  // 1..12: the Var-Real/Imag switch coefficients
  // Single-crystal values (Cry = 4).
  float Polarp = 0.0f, Polarm = 0.0f;
  int itypd = 0;
  float Lambda = 0.0f;
  int ipow = 0, UB_mat = 0;
  std::array<std::array<float, 3>, 3> UB{};
  // Linear restraints 1..NLI.
  std::array<linear_restraint, N_LINC + 1> lin_restraint{};
  // Set by the phase reader: some phase has soft constraints; some phase has
  // integrated intensities (or Cry = 4); and the switch that the set-up clears
  // when a phase is refined by profile matching with a fixed scale.
  int soft_restraints_present = 0, has_integrated_data = 0, shift_convergence_test = 0;
  int total_irreps = 0;  // irreducible representations of the basis-function phases so far
  // Basis functions: [operator 1..48][representation 1..9, counted over the
  // run][function 1..12], three complex components.
  std::array<std::array<std::array<std::array<std::complex<float>, 3>, NBASIS + 1>, NIREPS + 1>, N_EQ + 1>
      basis_vectors{};
  std::vector<sash_model_type> sash_model;      // entries 1.. (element 0 unused)
  std::vector<mag_ff_model_type> mag_ff_model;  // entries 1.. (element 0 unused)
  spec_ref_table SPEC_REF;
  int single_layout = 0;
  // Flipping ratios: the polarisation of the beam in the two spin states and
  // whether the file gives the nuclear structure factors (run-wide, set by
  // the last flipping-ratio file read).
  float beam_pol_plus = 0.0f, beam_pol_minus = 0.0f;
  int fr_nuclear_given = 0;
  std::string title;           // 80 characters
  float chi2_reference = 0.0f;  // read from the control file's comment line
  float chi2_current = 0.0f;    // current global chi-squared
  int processed_files = 0;      // runs finished so far in sequential mode
  // The refinement codes: 1 while they hold multipliers (after mod_codes), 0
  // while they hold control-file codes. The cycle under way (the cycle sets
  // it; the form-factor objects are set up again when it changes).
  int codes_treated = 0;
  int current_cycle = 0;
  // Written by the least-squares cycle: the estimated condition number of the
  // normal matrix (dp_inv), the sum over patterns of W_PAT times the weighted
  // residual, and the weighted penalty of the linear restraints.
  float condition_number = 0.0f, chi2_weighted_sum = 0.0f, linear_restraint_penalty = 0.0f;
  // Entry of Magnetic_Form of each magnetic species number (shared by the
  // patterns; the look-up).
  std::array<int, N_SPE + 1> mag_form_index{};

  // Intensity-correction switches (1..100) and a table of 15000 factors.
  std::array<int, 101> correction_table{};
  std::array<float, 15001> factor_table{};

  // Numerical profile (profile function 8), read once per run by the set-up:
  // n_pt points (at most NPR) of n_tab tabulated profiles (at most INPR), the
  // tabulation positions, and per point i its offset dx(i) and per profile j
  // the two values a(i, j), b(i, j).
  struct numerical_profile_type {
    int read = 0;  // 1 once read in this run
    int n_pt = 0, n_tab = 0;
    std::array<float, INPR + 1> position{};
    std::array<float, NPR + 1> dx{};
    std::array<std::array<float, INPR + 1>, NPR + 1> a{}, b{};
  };
  numerical_profile_type numerical_profile;

  std::array<pattern_state, pravon_params::NPATT + 1> pattern{};
  std::array<phase_state, NPHT + 1> phase{};
  std::array<std::array<phase_pattern_state, pravon_params::NPATT + 1>, NPHT + 1> phase_pattern{};  // [ph][p]
  std::array<atom_state, NATS + 1> atom{};
};
extern refinement_state_type refinement_state;

// Atoms of all phases are numbered consecutively: the atoms of phase ph are
// atom_offset(ph) + 1 .. atom_offset(ph) + Nat.
int atom_offset(int phase);

// One calculation-mode code per pattern (1..50), filled by the set-up.
extern std::array<int, NPATT + 1> calc_mode_table;

// ------------------------------------------------------------ dynamic arrays
template <class T>
using vec1 = fortio::allocatable_vector<T>;
template <class T>
using mat1 = fortio::allocatable_matrix<T>;

// parameter_arrays (index: refined-parameter number)
extern vec1<std::string> NAMPAR;  // 20 characters each
extern vec1<int> ILI, NUMPAR, JPOUT, IANA;
extern vec1<float> SHF, VLIM1, VLIM2, DERIV, VX, DVX;
extern std::vector<float> VALX, SVALX;  // 0..MaxPARAM
extern mat1<float> RJAC;                // MaxPARAM x MaxPARAM
extern vec1<float> TANN, TANN2, HSS;    // MaxOVERL
extern mat1<float> DERSTO;              // MaxOVERL x MaxPARAM
extern mat1<float> SOLUC;               // MaxPARAM x 10
// reflection_arrays (reflection, pattern)
extern mat1<int> spec_ref, IREFS, MLT, ICOD, IHKL;
extern mat1<float> FF, PHASEN, HALFL, HALFG, GAM, GGI, CCI, SL_I, DL_I, ASFA, BSFA, FOBS, SIGM, CORR;
extern mat1<std::array<float, 6>> REFS;  // six reals per reflection and pattern
// pattern_arrays (point, pattern). TXV has MaxPOINT + 1 rows: the readers put
// one extrapolated X after the last point.
extern mat1<float> TXV, Y, VAR, YC, BK;
extern mat1<int> IWW;
// The reflections reaching each point, first + MaxREFLT x last, in 64 bits so
// that any MaxREFLT fits.
extern mat1<std::int64_t> KR;

// The additional background profiles: BK_pr(i, k, p) for point i, profile k
// and pattern p, allocated by the run set-up for the largest NPTS and
// n_bkg_profiles of the run (bk_pr_extent) and reported like the arrays above.
extern mat1<float> BK_pr;
extern std::array<int, 2> bk_pr_extent;  // points, profiles
float& bk_pr(int i, int k, int p);
void allocate_bk_pr(int points, int profiles);
// The magnetic part of integrated reflection r of pattern p (the squared
// magnetic structure factor, or |M|^2 of a flipping ratio), a column of its
// own beside the reflection arrays: every reader and writer goes through
// magnetic_part. Allocated (MaxREFLT x the pattern extent) when the set-up
// finds integrated data, and reported like the arrays above.
extern mat1<float> MAG_PART;
float& magnetic_part(int r, int p);
void allocate_magnetic_part();

// The work column of the peak-cluster file: FHASEN(n, p) holds the
// reflection number of entry n (an integral real). Allocated (MaxREFLT x the
// pattern extent) by allocate_fhasen when the end of the run needs it, and
// reported like the arrays above.
extern mat1<float> FHASEN;
void allocate_fhasen();

// REFS(r, k, p), k = 1..6.
inline float& refs(int r, int k, int p) { return REFS(r, p).at(static_cast<std::size_t>(k - 1)); }
// The whole intensity factor of powder reflection r of pattern p: REFS
// slot 3 (Lorentz-polarisation and geometric factors) times the
// multiplicity, as the pattern calculation multiplies it in.
inline float intensity_factor(int r, int p) { return refs(r, 3, p) * static_cast<float>(MLT(r, p)); }

// ---------------------------------------------------------------- operations
// Sets the four run dimensions from pravon.dim (the current folder's, else the
// one in the PRAVON folder), or the standard values. A line that is missing or
// holds no positive integer between its "=" and "!" gives that dimension its
// standard value, with the two warning lines of an unreadable file.
void read_dimensions();
// Allocates the 46 arrays in order (per-pattern extent: the run's NPATT, Y at
// least 2), adds each size to memory_total and sets arrays_allocated.
void allocate_arrays();
// For a later job of the same program: re-sizes every per-pattern array whose
// extent is below the run's NPATT (Y: max(NPATT, 2)); the dimensions stay.
void fit_pattern_extent();
// Reports an allocation failure (three message lines), releases every array
// and ends the program without a box.
[[noreturn]] void write_err(std::string_view name, long long memory);
void deallocate_all();
// Releases Y and allocates it again as MaxPOINT x 2 (simulated annealing).
void reallocate_y();
// Moves every per-pattern entry of patterns ip+1..NPATT down by one.
void delete_pattern(int ip);
// Moves every per-phase entry of phases iph+1..Nph down by one.
void delete_phase(int iph);

// Test seam: when set, an allocation whose array name it returns true for
// fails as a lack of memory would.
extern std::function<bool(std::string_view name)> allocation_refused;

}  // namespace pravon_params
