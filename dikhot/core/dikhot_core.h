// The indexing core: successive-dichotomy searches for every crystal system,
// the refinement of candidate cells, reduced cells and the comparison of
// cells, and the figures of merit M(N) and F(N).
//
// The driver fills the blocks of dikhot_blocks.h, opens the listing on unit
// `search_common.unit_out` and the solution summary on unit 22, and calls the
// searches once per volume shell (cubique over the whole volume range). Each
// search hands the boxes that survive its seven dichotomy levels to `affpar`,
// which refines, checks, judges and writes every solution.
//
// Every search returns a status. `solutions_full` means that a 31st solution
// arrived: the core has written the warning to the listing and the window and
// stopped; the driver runs no further search and writes what it has.
// `too_few_lines` means the search was refused (with a message) because it
// needs more lines than the run has.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>

#include "dikhot_blocks.h"

namespace dikhot {

enum class search_status { done, solutions_full, too_few_lines };

// Lines a search needs: 5, 8 for the triclinic search.
inline constexpr int min_lines_search = 5;
inline constexpr int min_lines_triclinic = 8;
// Restarts on changed line assignments that one refinement allows; at the
// cap the last fit is kept and the listing says so.
inline int max_assignment_restarts = 20;

// ---- searches -------------------------------------------------------------
search_status cubique(float a_low, float a_high, int n_steps);
// isys: -1 tetragonal, +1 hexagonal.
search_status tethex(float a_low, int n_steps_a, int n_steps_c, int isys);
search_status orthor(float a_low, float b_low, float c_low, int n_steps_a, int n_steps_b, int n_steps_c);
// Betas in radians; A = a sin(beta), C = c sin(beta).
search_status monoc1(float a_start, int n_a, int n_b, float c_start, int n_c, float beta_max, float beta_min,
                     float b_start);
// One volume shell [v_low, v_high]; v_high comes back lowered to vol_max.
search_status triclini1(float v_low, float& v_high);

// One search over the current volume domain, repeated with 1, 2, ...
// tolerated unindexed lines when the job optimises on them: every outcome but
// done goes to status; the repetition ends at solutions_full or too_few_lines,
// and vol_high comes down to vol_max after each search.
void search_impurity_loop(search_status& status, const std::function<search_status()>& search);

// ---- lines ----------------------------------------------------------------
// Sets line 2 aside, behind the n_search lines that bound the searches, while
// it is a higher order of line 1 (m = 1) or of a reflection at twice the d of
// line 1 (m = 2, which also sets nkl to 0); n_search drops by one each time.
// False when no line is left.
bool set_aside_orders_of_line1();

// A warning naming the input lines whose position repeats an earlier line's
// (to 1 part in 1.0E5), as "2 = 1"; empty when no line repeats.
std::string repeated_lines_notice(std::span<const float> pos);

// The starting limit (A) on the linear parameters of the monoclinic search,
// 2 / sqrt(Q1 - dQ1) + 0.5: not finite when the error of line 1 reaches its Q.
float linear_search_limit();

// ---- refinement -----------------------------------------------------------
// Refines the candidate in cell_cur (level-7 lists; level 8 for triclinic).
// Leaves fom_m = -1000 when the candidate is rejected. Returns false when the
// solution list is full (the run must stop).
bool affpar(int system, int n_par);
// x_recip -> p_direct (its own inverse); false on an impossible cell.
bool pasaje(int system, int n_par);

// ---- cells ----------------------------------------------------------------
struct cell6 {
  float a = 0, b = 0, c = 0, alpha = 90, beta = 90, gamma = 90;
};
// The reduced cell of (a, b, c, alpha, beta, gamma); the input may be
// re-ordered in place. rv is the reduced cell's volume.
void reduimai(cell6& in, cell6& out, float& rv);
// True when the new cell (2) equals the kept cell (1), allowing for the
// exchange of equal edges.
bool cmp_cel(const cell6& kept, const cell6& cand);
// arc cosine in radians, 0 and pi at the ends within 1.0E-4.
float acosr(float x);

// ---- hkl tests (used by the searches; exposed for the tests) -------------
void cudhkl(int q_hi, int q_lo, int level);
void cudhkl1(int q_hi, int q_lo, int level);
void tedhkl(int q_hi_a, int q_lo_a, int q_hi_c, int q_lo_c, int isys, int level);
void tedhkl1(int q_hi_a, int q_lo_a, int q_hi_c, int q_lo_c, int isys, int level);
void ordhkl(int q_hi_a, int q_lo_a, int q_hi_b, int q_lo_b, int q_hi_c, int q_lo_c, int level);
void ordhkl1(int q_hi_a, int q_lo_a, int q_hi_b, int q_lo_b, int q_hi_c, int q_lo_c, int level);

// The integer and real bounds of one monoclinic box.
struct mono_box {
  int ia_lo, ia_hi, ic_lo, ic_hi, ix_lo, ix_hi, ib_lo, ib_hi, p_lohi, p_hilo;
  float cos_lo, cos_hi, a_lo, a_hi, c_lo, c_hi;
  int p_hihi, p_lolo;
};
mono_box make_mono_box(float a_lo, float a_hi, float b_lo, float b_hi, float c_lo, float c_hi, float beta_lo,
                       float beta_hi);
// The integer range [q_min, q_max] of Q(hkl) over the box.
void mono_q_range(const mono_box& b, int h, int k, int l, long long& q_min, long long& q_max);
void modhkl(const mono_box& b, int level);
void modhkl1(const mono_box& b, int level);

// Triclinic boxes: six lower and six upper bounds in the order A..F.
struct tric_bounds {
  std::array<int, 6> lo{}, hi{};
};
void trihkl(const tric_bounds& b);
void trihklb(const tric_bounds& b);
void trihkl1(const tric_bounds& b, int level);
// The volume test of a coefficient box (sets vmax.box_out).
void volume(float a1, float b1, float c1, float d1, float e1, float f1, float a2, float b2, float c2, float d2,
            float e2, float f2);
// Zone relations of the hk0 zone (appends to iidd).
void relspe();
// The interval of A and B that relspe reads, set by the triclinic search
// (the upper end of A is amaxdd.a_max while that search runs).
struct relspe_inputs {
  float a_lo = 0, b_lo = 0, b_hi = 0, a_mid = 0, b_mid = 0;
};
extern relspe_inputs relspe_in;

// Diagnostic box tests against fixed reference cells.
int test_monoc(float a, float b, float c, float beta, int level);
int test_tric(float a, float b, float c, float d, float e, float f, float unused, int level, int stage);

}  // namespace dikhot
