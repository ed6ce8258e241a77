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
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// Columns of atom_param (x, y, z, Biso, Occ, moments, betas, form factors, ...).
inline constexpr int ATOM_COLUMNS = 128;

// Standard run dimensions (no pravon.dim, or a line of it unreadable).
inline constexpr int std_MaxPOINT = 70000;
inline constexpr int std_MaxREFLT = 20000;
inline constexpr int std_MaxPARAM = 500;
inline constexpr int std_MaxOVERL = 2024;
// Approximate size in bytes of the fixed part: where memory_total starts.
inline constexpr long long fixed_part_bytes = 14145640;

// Slots of prof_param that the defaults set (the numbering of all 350 slots
// is that of the phase-and-pattern parameter table).
namespace prof_slot {
inline constexpr int Scale = 1;
inline constexpr int Bov = 2;
inline constexpr int U = 3;
inline constexpr int V = 4;
inline constexpr int W = 5;
inline constexpr int X = 15;
}  // namespace prof_slot
// Positions of pattern_params with a name of their own.
namespace glb_slot {
inline constexpr int Zero = 1;
inline constexpr int Wcross = 8;
inline constexpr int Lambda = 9;
inline constexpr int Tau = 12;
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

// ------------------------------------------------------------- one pattern
struct pattern_state {
  // Pattern line(s) of the control file.
  int Job = 0, Npr = 0, Nba = 0, Nba_sign = 0, Nex = 0, Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0;
  int Res = 0, Ste = 0, Uni = 0, Cor = 0, Anm = 0;
  // Output switches.
  int Ipr = 0, Ppl = 0, Ioc = 0, Ls1 = 0, Ls2 = 0, Ls3 = 0, Prf = 0, Ins = 0, Hkl = 0, Fou = 0;
  int Ana = 0;
  int Iabscor = 0;  // absorption-correction kind
  int MORE = 0;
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
  // X window of the pattern readers, from the resolution file's TOFRG (each in
  // force only above 1).
  float tof_range_low = 0.0f, tof_range_high = 0.0f;
  int bkg_refined = 0;
  // The 222 global parameters (positions 1..NGL).
  std::array<coded_value, NGL + 1> pattern_params{};
  // Kept by the defaults of a run (set by the control-file reader before them).
  int Pat_Use = 0;
  float W_PAT = 0.0f;
};

// --------------------------------------------------------------- one phase
struct phase_state {
  int Nat = 0, Dis = 0, Mom = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0, Nvk = 0, More = 0;
  float ATZ = 0.0f;
  int n_command_lines = 0;
  float Max_dst = 0.0f;  // Max_dst(dist)
  // Kept by the defaults of a run (set by the phase reader for every
  // non-magnetic phase).
  float Ang = 0.0f;
};

// ----------------------------------------------- one phase in one pattern
struct phase_pattern_state {
  int contrib = 0, Irf = 0, Npr = 0, Jtyp = 0, Nsp_Ref = 0, Ph_Shift = 0;
  std::array<coded_value, MPAR + 1> prof_param{};  // slots 1..MPAR
};

// ---------------------------------------------------------------- one atom
struct atom_state {
  std::string label;  // 10 characters; blank = none
  std::string Typ;    // 4 characters
  std::array<coded_value, ATOM_COLUMNS + 1> atom_param{};  // columns 1..128
};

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
  // Single-crystal values.
  float Polarp = 0.0f, Polarm = 0.0f;
  int itypd = 0;
  int single_layout = 0;
  std::string title;           // 80 characters
  float chi2_reference = 0.0f;  // read from the control file's comment line
  float chi2_current = 0.0f;    // current global chi-squared
  int processed_files = 0;      // runs finished so far in sequential mode

  // Intensity-correction switches (1..100) and a table of 15000 factors.
  std::array<int, 101> correction_table{};
  std::array<float, 15001> factor_table{};

  std::array<pattern_state, pravon_params::NPATT + 1> pattern{};
  std::array<phase_state, NPHT + 1> phase{};
  std::array<std::array<phase_pattern_state, pravon_params::NPATT + 1>, NPHT + 1> phase_pattern{};  // [ph][p]
  std::array<atom_state, NATS + 1> atom{};
};
extern refinement_state_type refinement_state;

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
extern mat1<int> KR, IWW;

// REFS(r, k, p), k = 1..6.
inline float& refs(int r, int k, int p) { return REFS(r, p).at(static_cast<std::size_t>(k - 1)); }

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
