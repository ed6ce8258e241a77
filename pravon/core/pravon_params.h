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
//   so a field added to its record takes part in both. Each record has its
//   header (pravon_pattern_record.h, pravon_phase_record.h,
//   pravon_phase_pattern_record.h, pravon_atom_record.h; the maxima, slot
//   names and coded_value in pravon_dimensions.h), which this one includes:
//   a unit that needs only a record's type may include its header alone.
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
#include <cstring>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio_arrays.h"
#include "pravon_atom_record.h"
#include "pravon_dimensions.h"
#include "pravon_pattern_record.h"
#include "pravon_phase_pattern_record.h"
#include "pravon_phase_record.h"
#include "pravon_slots.h"

namespace pravon_params {

// A linear restraint of the closing block (NLI sets).
struct linear_restraint {
  std::string name;  // 8 characters
  int n_coef = 0;    // at most 10
  float value = 0.0f, sigma = 0.0f;
  fortio::one_based<float, MAX_LIN_COEF> coef{};
  fortio::one_based<int, MAX_LIN_COEF> param{};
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
// The large tables below (the basis functions, the correction factors, the
// numerical profile) have no member initialiser: the state is built in
// zero-filled static storage (pravon_params.cpp) or value-initialised, which
// zeroes them without writing pages the run may never use. A state built any
// other way must be value-initialised as well.
//
// A table whose elements zero themselves (complex numbers) is held in
// unbuilt_table, which builds none of them: building the state would
// otherwise write zeros over the whole table before main. Any access that
// may write (not const) marks the table written; clear() zeroes a written
// table only, so a run that never reaches the table never writes its pages.
template <class T>
class unbuilt_table {
 public:
  unbuilt_table() {}
  unbuilt_table(const unbuilt_table& o) : written_(o.written_) { ::new (static_cast<void*>(&u_.value)) T(o.u_.value); }
  unbuilt_table& operator=(const unbuilt_table& o) {
    u_.value = o.u_.value;
    written_ = o.written_;
    return *this;
  }
  ~unbuilt_table() {}

  decltype(auto) operator()(int i) { return table()(i); }
  decltype(auto) operator()(int i) const { return u_.value(i); }
  decltype(auto) operator[](std::size_t i) { return table()[i]; }
  decltype(auto) operator[](std::size_t i) const { return u_.value[i]; }
  decltype(auto) at(std::size_t i) { return table().at(i); }
  decltype(auto) at(std::size_t i) const { return u_.value.at(i); }
  auto begin() { return table().begin(); }
  auto end() { return table().end(); }
  auto begin() const { return u_.value.begin(); }
  auto end() const { return u_.value.end(); }

  bool written() const { return written_; }
  // Every element back to zero (all bytes zero: 0 + 0i), in place, when any
  // may have been written.
  void clear() {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!written_) return;
    std::memset(static_cast<void*>(&u_.value), 0, sizeof(T));
    written_ = false;
  }

 private:
  T& table() {
    written_ = true;
    return u_.value;
  }
  union storage {
    T value;
    storage() {}
    ~storage() {}
  } u_;
  bool written_ = false;
};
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
  fortio::one_based<int, 12> var_real_imag_coef{};  // 1..12: the Var-Real/Imag switch coefficients
  // Single-crystal values (Cry = 4).
  float Polarp = 0.0f, Polarm = 0.0f;
  int itypd = 0;
  float Lambda = 0.0f;
  int ipow = 0, UB_mat = 0;
  std::array<std::array<float, 3>, 3> UB{};
  // Linear restraints 1..NLI.
  fortio::one_based<linear_restraint, N_LINC> lin_restraint{};
  // Set by the phase reader: some phase has soft constraints; some phase has
  // integrated intensities (or Cry = 4); and the switch that the set-up clears
  // when a phase is refined by profile matching with a fixed scale.
  int soft_restraints_present = 0, has_integrated_data = 0, shift_convergence_test = 0;
  int total_irreps = 0;  // irreducible representations of the basis-function phases so far
  // Basis functions: [operator 1..48][representation 1..9, counted over the
  // run][function 1..12], three complex components.
  unbuilt_table<fortio::one_based<fortio::one_based<fortio::one_based<std::array<std::complex<float>, 3>, NBASIS>, NIREPS>, N_EQ>>
      basis_vectors;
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
  fortio::one_based<int, N_SPE> mag_form_index{};

  // Intensity-correction switches (1..100) and a table of 15000 factors.
  std::array<int, 101> correction_table{};
  std::array<float, 15001> factor_table;

  // Numerical profile (profile function 8), read once per run by the set-up:
  // n_pt points (at most NPR) of n_tab tabulated profiles (at most INPR), the
  // tabulation positions, and per point i its offset dx(i) and per profile j
  // the two values a(i, j), b(i, j).
  struct numerical_profile_type {
    int read = 0;  // 1 once read in this run
    int n_pt = 0, n_tab = 0;
    fortio::one_based<float, INPR> position;
    fortio::one_based<float, NPR> dx;
    fortio::one_based<fortio::one_based<float, INPR>, NPR> a, b;
  };
  numerical_profile_type numerical_profile;

  // Slots built when first reached (pravon_slots.h): a run writes the
  // records of the patterns, phases and atoms it uses.
  record_slots<pattern_state, pravon_params::NPATT> pattern;
  record_slots<phase_state, NPHT> phase;
  phase_pattern_table phase_pattern;  // [ph][p]
  record_slots<atom_state, NATS> atom;
};
extern refinement_state_type& refinement_state;  // built before main, never destroyed

// Atoms of all phases are numbered consecutively: the atoms of phase ph are
// atom_offset(ph) + 1 .. atom_offset(ph) + Nat.
int atom_offset(int phase);

// One calculation-mode code per pattern (1..50), filled by the set-up.
extern fortio::one_based<int, NPATT> calc_mode_table;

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
// For a later job of the same program, before its defaults: returns the
// arrays that allocate_arrays sized to the state a fresh allocation leaves
// (numbers zero, names blank; the sizes and memory_total stay), and releases
// the arrays that a run allocates when it needs them (FHASEN, BK_pr,
// MAG_PART), taking their bytes out of memory_total. A job then starts from
// nothing an earlier one left there: no parameter value, limit or observed
// point of another job.
void clear_arrays();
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
