// The shared data blocks of the indexing core.
//
// The driver fills the line data, the constants and the thresholds before the
// first search of a run; the searches, the hkl tests and the refinement then
// meet only through these blocks. Every block is one namespace-scope record;
// the field names are those the searches and the refinement use.
//
// Arrays count from 1, as the searches do: `search_common.d_obs(i)` is line i,
// `baf.n_hkl(i, L)` the number of candidate hkl of line i at level L.
//
// All reals are 32-bit (`float`), all integers 32-bit; every conversion of a
// real to an integer truncates toward zero. Lengths in angstrom, volumes in
// cubic angstrom, angles in degrees unless a field says radians, and
// Q = 1/d^2 in inverse square angstrom.
//
// Capacities: 150 observed lines (the driver hands at most 50 to the
// searches), 8 dichotomy levels (1 to 7 for the searches, 8 for the
// refinement). The candidate lists, the kept cells, the zone relations and the
// stored triclinic trials grow as needed: the documented sizes (200 candidates
// per line and level, 100 kept cells, 150 relations, 100 trials) are reserved
// up front, so that a search allocates only when a list first outgrows them.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

namespace dikhot {

inline constexpr int max_lines = 150;        // observed lines of a run
inline constexpr int max_search_lines = 50;  // lines handed to the searches
inline constexpr int n_levels = 8;           // dichotomy levels 1..7, refinement 8
inline constexpr int max_solutions = 30;     // accepted solutions of one run

// A fixed array indexed from 1.
template <class T, int N>
struct array1 {
  std::array<T, N> v{};
  T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  void fill(const T& x) { v.fill(x); }
  static constexpr int size() { return N; }
};

// One candidate reflection.
struct hkl_t {
  std::int16_t h = 0, k = 0, l = 0;
  friend bool operator==(const hkl_t&, const hkl_t&) = default;
};

// Candidate hkl per line and level. Each list keeps its capacity when it is
// cleared, so the levels of a search reuse the same storage box after box.
class hkl_lists {
 public:
  hkl_lists();
  std::vector<hkl_t>& list(int i, int level) {
    assert(i >= 1 && i <= max_lines && level >= 1 && level <= n_levels);
    return v_[static_cast<std::size_t>(level - 1)][static_cast<std::size_t>(i - 1)];
  }
  const std::vector<hkl_t>& list(int i, int level) const {
    assert(i >= 1 && i <= max_lines && level >= 1 && level <= n_levels);
    return v_[static_cast<std::size_t>(level - 1)][static_cast<std::size_t>(i - 1)];
  }

 private:
  std::array<std::array<std::vector<hkl_t>, max_lines>, n_levels> v_;
};

// Line data, search settings and the current candidate.
struct search_common_block {
  array1<float, max_lines> d_obs;   // d-spacing of line i
  array1<float, max_lines> q_obs;   // Q = 1/d^2
  array1<int, max_lines> iq_obs;    // trunc(q_scale * q_obs(i))
  array1<float, max_lines> tth_obs; // observed 2-theta (degrees)
  array1<float, max_lines> d_err;   // absolute error of d_obs(i)
  array1<float, max_lines> q_err;   // absolute error of q_obs(i)
  array1<int, max_lines> iq_err;    // trunc(q_scale * q_err(i))
  float sum_tth_err = 0;            // the driver's sum of 2-theta errors
  float vol_max = 0;                // largest volume still searched
  float vol_low = 0, vol_high = 0;  // volume shell being scanned
  array1<float, 7> step;            // step of a linear parameter per level
  float q_scale = 1.0e8f;
  float mol_weight_factor = 0;      // the driver's 1.6604317 x molecular weight
  float half_lambda = 0;
  float rad_to_deg = 0, deg_to_rad = 0;
  int n_search = 0;                 // lines that bound the hkl enumeration
  int hmax5 = 0, hmax_n = 0, kmax5 = 0, kmax_n = 0, lmax5 = 0, lmax_n = 0;
  int density_mode = 1;             // 2: each solution prints Z
  int z_units = 0;                  // formula units of the density window
  int hmax_all = 0, kmax_all = 0, lmax_all = 0;
  int unit_in = 7;
  int unit_out = 8;                 // the listing
  int unindexed_limit = 1;          // accepted unindexed lines + 1
  int n_lines = 0;                  // lines read
  array1<float, 10> cell_cur;       // the candidate and what the refinement leaves
};

// Counters and thresholds of the run.
struct jcount_block {
  int n_solutions = 0;    // solutions accepted so far
  float tth_tol = 0;      // 2-theta tolerance for indexing with a refined cell
  int n_fom = 0;          // N of M(N): lines used by the search
  float fom_min = 10;     // lowest M(N) of an accepted solution
  float driver_real = 0;  // used by the driver only
  int zero_refine = 0;    // 1: refine the zero-point shift with the cell
  float q_margin_n = 0;   // the Q interval tth_tol spans at line n_search
  float q_margin_all = 0; // the same at line n_lines
  int not_refined = 0;    // 1 while a solution shown unrefined is written
};

// Candidate hkl lists, one set per level, and the last figures of merit.
struct baf_block {
  array1<int, n_levels> n_unindexed;
  hkl_lists lists;
  int n_calc = 0;
  float fom_m = 0;

  int n_hkl(int i, int level) const { return static_cast<int>(lists.list(i, level).size()); }
  const hkl_t& cand(int i, int c, int level) const { return lists.list(i, level)[static_cast<std::size_t>(c - 1)]; }
  int ih(int i, int c, int level) const { return cand(i, c, level).h; }
  int ik(int i, int c, int level) const { return cand(i, c, level).k; }
  int il(int i, int c, int level) const { return cand(i, c, level).l; }
};

// The cell being refined.
struct rec_block {
  array1<float, 6> p_direct;  // direct parameters from pasaje
  array1<float, 7> x_recip;   // reciprocal parameters being refined (+ zero shift)
  int review_pass = 0;        // 1 during the review with all input lines
};

// Cells already kept, for the comparison of cells.
struct solut_block {
  std::vector<float> sol_a, sol_b, sol_c, sol_alpha, sol_beta, sol_gamma;
  std::vector<int> sol_system;
  int n_kept = 0;
  void clear();
  void add(const std::array<float, 6>& cell, int system);
};

// Tolerances of the comparison of cells.
struct err_block {
  float tol_angle = 0.15f;
  float tol_length = 0.03f;
};

// The cross coefficients of the last accepted triclinic solution.
struct ddeeff_block {
  float d_coef = 0, e_coef = 0, f_coef = 0;
};

struct amaxdd_block {
  float a_max = 0;  // largest edge ("A MAXIMUM"); the triclinic search borrows it
  float a_min = 0;  // smallest first edge
  float b_min = 0;  // smallest second edge
};

struct vpi_block {
  float pi = 0;
};

struct i_optimiz_block {
  int optimize = 0;       // 1: the searches run with 0, 1, ... unindexed lines
  int unindexed_top = 1;  // |accepted unindexed lines| + 1
};

struct nbre_en_block {
  int driver_int = 0;
  int start_time = 0;  // timer reading at the start of the run (1/100 s)
};

struct nkl_block {
  int nkl = 1;  // 0 when the driver has set line 2 aside as an order of line 1
};

// Set by the driver for the monoclinic search.
struct mono_block {
  float a_done = 0, b_done = 0, c_done = 0;  // limits already covered
  int full_range = 1;                        // 0: extension, skip covered boxes
  float a_top = 0;                           // largest admissible a
};

// Inputs and result of the triclinic volume test.
struct vmax_block {
  float v2_high = 0, v2_low = 0, v2_max = 0;
  int box_out = 0;
};

// Zone relations of the triclinic search: intervals of D.
struct iidd_block {
  int d_active = 1;
  float c_max = 0;
  int n_d_cand = 0;
  std::vector<float> d_cand_lo, d_cand_hi, d_cand_cmax;  // 1-based through the accessors below
  float& lo(int r) { return d_cand_lo[static_cast<std::size_t>(r - 1)]; }
  float& hi(int r) { return d_cand_hi[static_cast<std::size_t>(r - 1)]; }
  float& cmax(int r) { return d_cand_cmax[static_cast<std::size_t>(r - 1)]; }
};

extern search_common_block search_common;
extern jcount_block jcount;
extern baf_block baf;
extern rec_block rec;
extern solut_block solut;
extern err_block err;
extern ddeeff_block ddeeff;
extern amaxdd_block amaxdd;
extern vpi_block vpi;
extern i_optimiz_block i_optimiz;
extern nbre_en_block nbre_en;
extern nkl_block nkl;
extern mono_block mono;
extern vmax_block vmax;
extern iidd_block iidd;

// Crystal-system codes and their numbers of refined cell parameters.
enum system_code : int { cubic = 1, tetragonal = 2, hexagonal = 3, orthorhombic = 4, monoclinic = 5, triclinic = 6 };

// The core's state kept between calls (the refinement's count of candidates,
// its saved first-pass state, the triclinic trial memory): cleared for a new
// run. The driver calls it before it fills the blocks.
void reset_run_state();
// reset_run_state, then the constants every search reads (pi, the degree
// factors, the Q scale, the seven dichotomy steps, lambda/2) and the units of
// the job and the listing.
void set_run_constants(float wavelength, int unit_in, int unit_out);

// The processes the triclinic search runs on: the TESS_THREADS environment
// variable when it holds a positive count (1: the search alone), else the
// machine's hardware threads. Any count gives the same results.
int search_threads();
// The time a level-1 search runs alone before it starts its workers, unless
// set otherwise (seconds).
inline constexpr double default_search_start_after = 0.005;
// Sets the count (0: back to the default above) and the time a level-1
// search runs alone before it starts its workers (seconds; tests take 0).
void set_search_threads(int n, double start_after = default_search_start_after);
double search_threads_start_after();
// How long the search waits on workers none of which moved on (seconds)
// before it stops them and runs the rest alone (0: back to the default, 120).
void set_search_stall_limit(double seconds);

// Timer reading in hundredths of a second (for start_time and the elapsed time).
int timer_hundredths();

}  // namespace dikhot
