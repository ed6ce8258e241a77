// Pieces shared by the searches and the refinement of the indexing core.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dikhot_blocks.h"
#include "dikhot_core.h"

namespace dikhot::detail {

// Edit descriptors of the rows of a solution's listing block and of its
// summary row.
namespace fmt {
inline constexpr const char* row_first = "(2x,i3,2i4,f10.5,f9.5,f10.5,f9.3,f9.3,f8.3)";
inline constexpr const char* row_shared = "(1x,'*',i3,2i4,f10.5,f9.5,f10.5,f9.3,f9.3,f8.3,1x,'*')";
inline constexpr const char* row_further = "(2x,i3,2i4,11x,f8.5,f10.5,10x,f8.3,f8.3)";
inline constexpr const char* row_unindexed = "(' (',i3,2i4,')',f9.5,2x,'****************',f10.3,9x,f8.3)";
inline constexpr const char* row_unindexed_star = "('*(',i3,2i4,')',f9.5,2x,'****************',f10.3,9x,f8.3,'*')";
inline constexpr const char* summary_row = "(3f8.4,3f8.3,4x,a8,f11.2,5x,f8.4,1x,f10.1,1x,f10.1,2i8)";
inline constexpr const char* merit_m = "(17x,'1.- M(',i3,')  =',f7.1,25x,'(REF. 4)')";
inline constexpr const char* merit_f = "(17x,'2.- F(',i3,')  =',f7.1,'(',f6.4,',',i4,')',12x,'(REF. 5)')";
inline constexpr const char* discrepancy_q = "(46x,'<Q> =',e10.4)";
}  // namespace fmt

// floor(a / d) and ceil(a / d) for d > 0, as the level-1 E gates take them.
// The integer division takes tens of cycles and the gates of a table are
// remade on every D step, so a quotient of |a| < 2^50 comes from a division
// in double: correctly rounded, it cannot cross an integer, so its
// truncation is trunc(a / d) and one step down gives the floor of a negative
// quotient. Larger |a| take the integer division.
inline long long gate_floor_div(long long a, long long d) {
  constexpr long long near = 1LL << 50;
  if (a <= -near || a >= near) return a >= 0 ? a / d : -((-a + d - 1) / d);
  // The steps back and on are counted in, not branched on (the sign of a
  // varies).
  long long q = static_cast<long long>(static_cast<double>(a) / static_cast<double>(d));
  q -= static_cast<long long>(q * d > a);
  q += static_cast<long long>((q + 1) * d <= a);
  return q;
}
inline long long gate_ceil_div(long long a, long long d) { return -gate_floor_div(-a, d); }

// The least F_hi image from which a line of the level-1 line screen may
// have a candidate, from the least of its hkl's products num * (1 / den)
// (num from 1 to 2^41, den from 1 to 64, 1 / den correctly rounded, the
// product too): the ceiling of num / den. The product lies within 2^-11 of
// the ratio (two roundings of at most 2^-53 relative each), and a ratio that
// is not an integer lies at least 1 / den >= 1/64 from one, so the product
// less 2^-7 (rounded: within 2^-12 more) lies strictly between the integer
// below the ratio's ceiling and that ceiling.
inline long long reach_ceiling(double least_product) {
  return static_cast<long long>(std::ceil(least_product - 0x1p-7));
}

// Whether the processor has AVX2 (the triclinic search's four-wide scans and
// tests; plain loops give the same results without it).
extern const bool cpu_has_avx2;

// Thrown by the refinement when a 31st solution arrives; caught at the entry
// of the search, which then returns search_status::solutions_full.
struct solutions_full_stop {};

// trunc(v) held within +-2.0E9 (above every line's integer Q, which the runs
// keep below it); NaN held at the top.
inline int held_int(float v) {
  return !(v < 2.0e9f) ? 2000000000 : v <= -2.0e9f ? -2000000000 : static_cast<int>(v);
}

// trunc(v) held within +-4.0E18, inside every long long; NaN held at the top.
inline long long held_long(float v) {
  return !(v < 4.0e18f) ? 4000000000000000000LL : v <= -4.0e18f ? -4000000000000000000LL : static_cast<long long>(v);
}

// Integer Q of an interval edge: trunc(scale / x^2), held at 2.0E9 for an
// edge so short, or zero, that the quotient leaves the integers.
inline int iq_of(float scale, float x) { return held_int(scale / (x * x)); }

// Line i can be indexed by a reflection whose integer Q lies in [qlo, qhi].
inline bool fits(long long qlo, long long qhi, int i) {
  const auto& sc = search_common;
  const long long q = sc.iq_obs(i), e = sc.iq_err(i);
  return qlo - e <= q && q <= qhi + e;
}

inline void append(int i, int level, int h, int k, int l) {
  baf.lists.list(i, level).push_back(hkl_t{static_cast<std::int16_t>(h), static_cast<std::int16_t>(k),
                                           static_cast<std::int16_t>(l)});
}

// Clears level L of lines 1..n_fom and its unindexed count.
inline void clear_level(int level) {
  baf.n_unindexed(level) = 0;
  for (int i = 1; i <= jcount.n_fom; ++i) baf.lists.list(i, level).clear();
}

// Appends hkl to every line 1..5 it fits.
inline void add_first_phase(long long qlo, long long qhi, int h, int k, int l, int level) {
  for (int i = 1; i <= 5; ++i)
    if (fits(qlo, qhi, i)) append(i, level, h, k, l);
}

// The second phase of a level-1 enumeration for one hkl: lines 6..n_search
// (when line 6 is reachable), then n_fom down to n_search + 1.
inline void add_second_phase(long long qlo, long long qhi, int h, int k, int l, int level) {
  const auto& sc = search_common;
  const int n_fom = jcount.n_fom;
  if (sc.n_search > 5 && sc.iq_obs(6) <= qhi + sc.iq_err(6))
    for (int i = 6; i <= sc.n_search; ++i)
      if (fits(qlo, qhi, i)) append(i, level, h, k, l);
  if (n_fom != sc.n_search)
    for (int i = n_fom; i >= sc.n_search + 1; --i)
      if (fits(qlo, qhi, i)) append(i, level, h, k, l);
}

// The gate of the second phase on the set-aside lines.
inline bool second_phase_gate(long long qhi) {
  const auto& sc = search_common;
  return jcount.n_fom <= sc.n_search || sc.iq_obs(jcount.n_fom) <= qhi + sc.iq_err(jcount.n_fom);
}

// Counts lines 1..5 of level L without a candidate; true when the level
// fails (the count reached unindexed_limit).
inline bool count_first_five(int level) {
  for (int i = 1; i <= 5; ++i)
    if (baf.lists.list(i, level).empty() && ++baf.n_unindexed(level) == search_common.unindexed_limit) return true;
  return false;
}

// Counts lines 6..n_fom of level 1 without a candidate into n_unindexed(1);
// true when the box fails.
inline bool count_lines_from_six() {
  for (int i = 6; i <= jcount.n_fom; ++i)
    if (baf.lists.list(i, 1).empty() && ++baf.n_unindexed(1) >= search_common.unindexed_limit) return true;
  return false;
}

// Retests the candidates of level L-1 with the box of level L: qb(hkl, qlo,
// qhi) gives the integer Q bounds. Lines without candidates at L-1 are not
// counted again. Returns at once when n_unindexed(L) reaches the limit, with
// the line that reached it (0 when none did).
template <class QB>
inline int retest_level(int level, QB&& qb) {
  const int limit = search_common.unindexed_limit;
  baf.n_unindexed(level) = baf.n_unindexed(level - 1);
  for (int i = 1; i <= jcount.n_fom; ++i) {
    auto& out = baf.lists.list(i, level);
    out.clear();
    const auto& in = baf.lists.list(i, level - 1);
    if (in.empty()) continue;
    for (const hkl_t& c : in) {
      long long qlo, qhi;
      qb(c, qlo, qhi);
      if (fits(qlo, qhi, i)) out.push_back(c);
    }
    if (out.empty() && ++baf.n_unindexed(level) == limit) return i;
  }
  return 0;
}

// Pairs of consecutive lines i, i+1 (i = 1..last-1) that both have exactly one
// candidate at level L, the same one, count as one more unindexed line.
// Returns true when the count (from n_unindexed(L)) reaches the limit.
inline bool pair_test(int level, int last) {
  int n = baf.n_unindexed(level);
  const int limit = search_common.unindexed_limit;
  for (int i = 1; i <= last - 1; ++i) {
    const auto& a = baf.lists.list(i, level);
    const auto& b = baf.lists.list(i + 1, level);
    if (a.size() == 1 && b.size() == 1 && a[0] == b[0] && ++n >= limit) return true;
  }
  return false;
}

// trihklb for the search, which then counts lines 6 onwards and asks
// pair_test(1, n_search): a box whose lines 1..5 already hold enough
// coincident pairs to fail that test, with the count of lines without a
// candidate its full lists would give, is left there: false, n_unindexed(1)
// that count (below the limit) and the lists of lines 6 onwards not made.
// True otherwise, the lists and count as trihklb leaves them.
bool trihklb_unless_pairs_fail(const tric_bounds& b);

// " " + 35 blanks + 9 "-", then an empty record: after an accepted candidate.
void write_separator();
// The level counters of a search, to the listing and the window.
void write_level_counters(const std::array<int, 7>& counts);
// Refuses a search that needs more lines than the run has; false when the
// search may run.
bool refuse_short_list(std::string_view search, int needed);

// The quadratic form Q(hkl) = a h^2 + b k^2 + c l^2 + d hk + e kl + f hl of a
// crystal system's reciprocal parameters x (1-based slots as in rec.x_recip;
// angles in degrees), its cosines taken once.
struct q_form {
  float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  q_form() = default;
  q_form(int system, const array1<float, 7>& x);
  float operator()(int h, int k, int l) const {
    const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
    return a * fh * fh + b * fk * fk + c * fl * fl + d * fh * fk + e * fk * fl + f * fh * fl;
  }
};

// hkl of the re-indexing and of the counts of calculated lines, by system:
// fn(h, k, l) for every hkl up to the limits, 000 omitted.
template <class F>
inline void for_each_hkl(int system, int hmax, int kmax, int lmax, F&& fn) {
  // cubic: h >= k >= l >= 0; tetragonal, hexagonal: h >= k >= 0, l >= 0;
  // orthorhombic: all >= 0; monoclinic: l < 0 too when h > 0; triclinic: the
  // half space h > 0, or h = 0 and k > 0, or h = k = 0 and l > 0.
  const bool cub = system == cubic, axial = system == tetragonal || system == hexagonal;
  for (int h = cub ? 1 : 0; h <= hmax; ++h) {
    const int k_lo = (system == triclinic && h > 0) ? -kmax : 0;
    const int k_hi = (cub || axial) ? h : kmax;
    for (int k = k_lo; k <= k_hi; ++k) {
      const bool signed_l = (system == monoclinic && h > 0) || (system == triclinic && (h != 0 || k != 0));
      const int l_hi = cub ? k : lmax;
      for (int l = signed_l ? -lmax : 0; l <= l_hi; ++l)
        if (h != 0 || k != 0 || l != 0) fn(h, k, l);
    }
  }
}

// What the refinement hands to the figures of merit and the listing.
struct solution_state {
  int system = 0, n_par = 0;
  bool review = false;
  int n_play = 0;       // lines in play
  int n_unindexed = 0;  // lines without candidates + pairs sharing one reflection
  array1<bool, max_lines> shared;    // the line shares its one reflection with a neighbour
  array1<hkl_t, max_lines> miss_hkl; // nearest miss of an unindexed line
  array1<float, max_lines> miss_d;   // its 2-theta difference
  array1<float, 7> x;                // refined reciprocal parameters
  array1<float, 6> p;                // direct parameters
  array1<float, 6> sigma;            // their standard deviations
  float zshift = 0;                  // Z, degrees 2-theta
  cell6 conv;                        // conventional or reduced cell
  float conv_volume = 0;             // reduced-cell volume (monoclinic, triclinic)
  bool unrefined = false;            // shown unrefined
  bool restart_cap = false;          // restarts on changed assignments stopped at the cap
};

struct merit_values {
  int n_ind = 0, l_n = 0, n_calc = 0;
  float mean_dq = 0, mean_abs_dtth = 0, mean_dtth = 0, m = 0, f = 0, v = 0;
};

// The figures of merit of a refined solution; with write, also stores the
// cell, writes the listing block and, in the first pass, the summary row and
// the window line.
merit_values evaluate_solution(const solution_state& s, bool write);
void reset_merit_state();
// The L_N the figures of merit take when no line after the first has a
// candidate: that of the previous evaluation (-1: none known, which a
// worker of the triclinic search reports as a stop).
int merit_last_line();
void set_merit_last_line(int l);
// The re-indexing of the refinement: lines first..last get at level 8 every
// hkl up to the limits whose angle with the cell of qf lies within the
// tolerance of the line's angle corrected by zdeg (degrees 2-theta); a line
// left without one gets its nearest miss in s.
void reindex(int system, const q_form& qf, float zdeg, int first, int last, int hmax, int kmax, int lmax, float qmax,
             solution_state& s);

// The triclinic search's level-1 candidates whose Q does not depend on F
// (h l = 0), per line, in the order trihkl found them.
struct mt_block {
  int hl0_valid = -1;  // -1: to be built anew
  // At least the integer image of F_hi over the current level-1 F loop (set
  // before each loop; a box above it is screened the long way).
  long long f_cap = 0;
  std::array<std::vector<hkl_t>, max_lines> hl0;
  mt_block() {
    for (auto& v : hl0) v.reserve(200);
  }
};
extern mt_block mt;

// A box of the six triclinic coefficients A..F.
struct box6 {
  std::array<float, 6> lo{}, hi{};
};
// The F cap (mt.f_cap) of the level-1 F loop over the A..E of b, whose step
// j of F spans j step .. j step + step: at least the integer image of F_hi
// at every step the loop asks (while F_lo <= f_max - 1.0E-8 and (F_lo -
// 1.0E-8)^2 <= 1.9829607 A_hi C_hi). A fixed F (f_fixed, F not stepped) and
// a negative or NaN bound on F^2 leave the cap of f_max alone.
long long f_loop_cap(const box6& b, float step, float f_max, bool f_fixed);
// The E and F intervals of the children of a box of level 2..7 (its
// parent, halved with step `step`), the same at every D step of the level:
// one E step (E fixed at 0, or tied, from the box the loops made) or the two
// halves of the parent's E, each with the bound of its proximity test; one
// F interval (fixed at 0) or the two halves of the parent's F, each with
// (F_lo - 1.0E-8)^2, which ends the children of a D step above 1.9829607
// A_hi C_hi.
struct kid_steps {
  std::array<float, 2> e_lo{}, e_hi{};
  // E_lo - 1.0E-8 for a step with E_lo >= 0 (the E steps end where it is
  // above sqrt(1.9829607 B_hi C_hi)), |E_hi - 1.0E-8| for one with E_lo < 0
  // (the step is left out where it is above 2 sqrt(B_hi C_hi)).
  std::array<float, 2> e_gate{};
  std::array<signed char, 2> e_sign{};  // 1: E_lo >= 0, -1: E_lo < 0, 0: no test
  int n_e = 0;
  bool e_tied = false;      // the E of the box
  bool e_any_up = false;    // some step has e_sign 1
  bool e_any_down = false;  // some step has e_sign -1
  std::array<float, 2> f_lo{}, f_hi{}, f_end{};
  int n_f = 0;
};
kid_steps kid_steps_of(const box6& parent, float step, bool e_halved, bool e_tied, bool f_halved);
// Appends to kids[n..] the children of box b (its A..D, and its E when tied)
// over the E and F steps of ks, in the order the search visits them;
// returns the new count.
int collect_kids(const box6& b, const kid_steps& ks, box6* kids, int n);
// The definiteness test of a level-1 box of the triclinic search: 0 the box
// can hold a positive-definite form, 1 skip this F step, 2 leave the F loop.
int tric_definite(const box6& b);
// Along the level-1 F loop of box b (its A..E; step j of F spans j s ..
// j s + s): true when none of the steps j0..j1 (j0 >= 1) ends the loop,
// neither by the limits on F (F_lo above f_max - 1.0E-8, or (F_lo -
// 1.0E-8)^2 above 1.9829607 A_hi C_hi) nor by the definiteness test
// (tric_definite 2), so that a run of them may be passed over. False when
// that is not known. F grows with the step, and so, as rounded, do F_lo -
// 1.0E-8 and F_hi (F_lo is at least one step above 0), their squares, and
// D_hi F_hi when D_hi > 0 (it falls when D_hi < 0): the limits hold at
// every step when they hold at j1, and the definiteness test can end the
// loop only where F_hi^2 >= 4 A_lo C_lo or D_max^2 > 4 A_lo B_lo (from some
// step on) and D_hi F_hi < 2 A_lo E_lo (from some step on when D_hi <= 0,
// up to some step when D_hi > 0).
bool f_steps_quiet(const box6& b, float step, float f_max, int j0, int j1);
// True when `volume` surely rejects box b, known from two bounds of the
// determinant over the box that cost a few operations; false when it may
// keep it (or the bounds do not apply), and `volume` must decide.
bool volume_surely_out(const box6& b);
// The same against the two levels of a window given: a box whose largest
// value of four times the determinant stays below `need`, or whose smallest
// stays above `stay` (each with the room for rounding), fails it.
bool volume_surely_out(const box6& b, double need, double stay);
// volume_surely_out along one level-1 F loop: the terms of its two bounds
// that do not change with F are worked out once for the loop's A..E box,
// and each box of the loop adds only its F terms (volume_surely_out is this
// for a box's own F bounds).
class f_volume_sure {
 public:
  f_volume_sure() {}  // rejects nothing
  explicit f_volume_sure(const box6& b);  // reads A..E of b
  bool out(float f_lo, float f_hi) const;
  // The same against the levels given (as volume_surely_out(b, need, stay)).
  bool out(float f_lo, float f_hi, double need, double stay) const;

 private:
  bool ok_ = false;  // the tests on A..E pass (read only when ok_)
  float four_ac_;
  double d0_, e0_, hd_, he_, de_, hdhe_, d0he_, e0hd_;
  double k2_, dmem_, aemem_, cdmdm_, b2_;
  double aee_, cdd_, cd2_, ae2_, bb2_;
  double k1_, aee1_, cdd1_, cd21_, ae21_, b21_, b1_, sq1_;
};
// Upper bounds, for the level-1 F loop of one A..E box, of the largest
// determinant that `volume` can compute for a box [F_lo, F_hi] of that loop,
// whichever of its two estimates it takes, and with room for its single-
// precision rounding. The window rejects every box whose largest determinant
// falls below its upper level, so a box (or every box from some F on) whose
// bound lies below that, by more than the rounding, is rejected by `volume`
// too and need not be tested. Works in double on the box's single-precision
// bounds; made once per F loop (step s, F_lo up to f_end).
class f_volume_bound {
 public:
  f_volume_bound() {}  // bounds nothing (and clears nothing else)
  f_volume_bound(const box6& b, float step, float f_end);
  // True when `volume` rejects the box [f_lo, f_hi].
  bool out(float f_lo, float f_hi) const;
  // True when `volume` rejects every box of the loop from F_lo = f_lo on.
  bool out_from(float f_lo) const;

 private:
  // The larger of the two estimates (over 4), the first at F = f2, the
  // second at F_lo = f3 (the first alone where the box's corners decide).
  double bound(double f2, double f3) const;
  // Only ok_ is set by the empty bound (made for every loop of the later
  // levels, where it is never asked); the rest is read only when ok_.
  bool ok_ = false, corners_only_ = false;
  double p_, b2_, k2_, c3_, b1_, s_, k3_, limit_;
  double top2_, top3_;  // where the two estimates are largest in F
};
// The level-1 F steps of one A..E box whose cells are surely too small for
// the volume window: `volume` takes the smallest determinant of such a box
// from its eight corners at A_lo, B_lo, C_lo (all three cross terms inside
// the definite region), and each corner value lies above the window's lower
// level. Along F each corner value is 4 A B C - A E^2 - C D^2 + D E F - B F^2
// at its D and E, concave in F, so when it lies above that level at the F_lo
// of one step and at the F_hi of a later one, it does so for every F between:
// all the steps from the one to the other are rejected, and only their two
// ends need asking, with room for the rounding of the terms up to the
// later one. Made once per F loop (step j of F spans j s .. j s + s, up to
// F_hi = f_end + 2 s at most).
class f_small_cells {
 public:
  f_small_cells() {}  // knows no step (and clears nothing else)
  f_small_cells(const box6& b, float step, float f_end);
  // The last step j of j0..j_last such that `volume` rejects each of the
  // steps j0..j as too small; j0 - 1 when that is not known of step j0.
  int last(int j0, int j_last) const;

 private:
  bool run_ok(float f_lo, float f_hi) const;
  bool above(double f, double f_end) const;
  // Only ok_ is set by the empty bound; the rest is read only when ok_.
  bool ok_ = false;
  float s_, f_top_, four_ac_;
  double k_[4], p_[4], b1_, stay_, room1_, room2_, f_left_, f_right_;
};
// Whether a line keeps a candidate in a box of a later level, asked one
// candidate at a time (the first that fits ends it; such lists are short):
// the bounds of q_bounds, with the box and the line's window held in locals,
// Q_hi worked out only for a candidate whose Q_lo is below the window's top.
class line_probe {
 public:
  explicit line_probe(const tric_bounds& b)
      : a_lo_(b.lo[0]), b_lo_(b.lo[1]), c_lo_(b.lo[2]), d_lo_(b.lo[3]), e_lo_(b.lo[4]), f_lo_(b.lo[5]),
        a_hi_(b.hi[0]), b_hi_(b.hi[1]), c_hi_(b.hi[2]), d_hi_(b.hi[3]), e_hi_(b.hi[4]), f_hi_(b.hi[5]) {}
  // in[0..n-1], the candidates of line i.
  bool any(int i, const hkl_t* in, std::size_t n) const {
    const long long q = search_common.iq_obs(i), e = search_common.iq_err(i);
    const long long top = q + e, bottom = q - e;
    for (std::size_t j = 0; j < n; ++j) {
      const long long h = in[j].h, k = in[j].k, l = in[j].l;
      const long long h2 = h * h, k2 = k * k, l2 = l * l, hk = h * k, kl = k * l, hl = h * l;
      const long long qlo = a_lo_ * h2 + b_lo_ * k2 + c_lo_ * l2 + hk * (hk >= 0 ? d_lo_ : d_hi_) +
                            kl * (kl >= 0 ? e_lo_ : e_hi_) + hl * (hl >= 0 ? f_lo_ : f_hi_);
      if (qlo > top) continue;
      const long long qhi = a_hi_ * h2 + b_hi_ * k2 + c_hi_ * l2 + hk * (hk >= 0 ? d_hi_ : d_lo_) +
                            kl * (kl >= 0 ? e_hi_ : e_lo_) + hl * (hl >= 0 ? f_hi_ : f_lo_);
      if (qhi >= bottom) return true;
    }
    return false;
  }
  bool any(int i, const std::vector<hkl_t>& in) const { return any(i, in.data(), in.size()); }

 private:
  const long long a_lo_, b_lo_, c_lo_, d_lo_, e_lo_, f_lo_, a_hi_, b_hi_, c_hi_, d_hi_, e_hi_, f_hi_;
};

// True when the candidates of level L leave so many lines without a candidate
// fitting the triclinic box b that, with n_unindexed(L), the limit is reached.
bool lines_lost(const tric_bounds& b, int level);
// lines_lost(b, 7) for the trials of the level-7 box being searched, read
// through its view when it has one (its lists are then not written out).
// The lines are asked from the one that last failed a box: the verdict is
// the same in any order.
bool trial_lines_lost(const tric_bounds& b);
// The pieces of level-7 box b (being searched) that keep their lines, in
// the order of their trials: parameter p is cut into pieces 0..n[p] of the
// level-7 width from its lower bound (n[p] < 0: its bounds in b), the pieces
// of the first parameter outermost. A box of one piece gives that piece.
void trial_pieces(const box6& b, const std::array<int, 6>& n, std::vector<box6>& out);
// True when trihklb leaves, in lines 1..5, as many lines without a candidate
// as the limit allows for every level-1 box inside b (b: the A..E images of
// the current F loop, whose first box has had trihkl, and F over a run of
// its steps): every box of the run fails its lines.
bool f_run_lost(const tric_bounds& b);
// How far f_run_lost holds from the F_lo of box b (a box as f_run_lost
// asks): an F_hi image w such that f_run_lost is true for b with any F_hi
// from b's up to w - 1. w lies above b's F_hi exactly when f_run_lost(b).
long long f_run_lost_below(const tric_bounds& b);
// True when box b surely fails trihkl1 at `level` (levels 2..7): the line
// that made the last box of the level fail is asked first, and it has no
// candidate fitting b while one more such line reaches the limit. False
// when that is not known; changes nothing.
bool quick_lost(const tric_bounds& b, int level);
// The children b[0..n-1] (n <= 64) of a box of level - 1 (levels 2..7) that
// may pass trihkl1 at `level` over their integer images (as the search makes
// them: q_scale times each bound, cut toward zero): bit k is clear only when
// the lists of level - 1 leave child k one line more without a candidate than
// n_unindexed(level - 1), and that reaches the limit (the only case it
// decides: otherwise every bit is set). Worked out for all the children
// together, line by line, while any of them is left; the same exact integer
// bounds as trihkl1. What a reader of the lists sees is unchanged (it may
// gather lines of the views of level - 1 and level - 2 into the views' own
// rooms, and writes the view of level - 1 to the lists when it does not
// decide); it keeps, for kid_lists, kid_view and kid_coincident, which
// children each candidate fits.
// Bit p of `shared` tells that every child has the same bounds of
// coefficient p (the test then sums those terms once for all of them).
// With `grids`, eight or sixteen children that form a grid of halves (bounds that
// repeat from one group of four to the next, or stay the same within each)
// are tested with each coefficient's terms summed once per lane or per group.
std::uint64_t kids_keeping_lines(const box6* b, int n, int level, unsigned shared = 0, bool grids = false);
// Whether the last call of kids_keeping_lines at `level` decided (and kept a
// child); it then also found which children each candidate of the lists of
// level - 1 fits.
bool kid_lists_ready(int level);
// For child k that the last decided call at `level` kept: its lists of
// `level` and n_unindexed(level), which are what trihkl1 makes over its
// integer images; false (and nothing changed) for any other child.
bool kid_lists(int k, int level);
// The same lists held as a view of the parent's: n_unindexed(level) is set,
// and each line is gathered into a room of the view's own when the next
// level's children's test first reads it. The view lasts until the next
// kids_keeping_lines, kid_view or kid_lists of the level, trihkl1 at the
// level, or drop_kid_view; readers of the lists in full call
// kid_lists_written first. False (and nothing changed) for a child not kept.
bool kid_view(int k, int level);
// Writes the lines of the view of `level` to the lists, and ends it.
void kid_lists_written(int level);
// Ends the view of `level` (0: of every level) without writing it.
void drop_kid_view(int level);
// pair_test(level, last) on the lists of kept child k (false for any other
// child), from the masks of the last decided call: nothing is written.
bool kid_coincident(int k, int level, int last);

// The memory of the triclinic trials of one call of the search: their
// coefficient sets (which later boxes keep away from) and their direct cells
// (which later trials must not repeat).
class trial_memory {
 public:
  struct entry {
    std::array<float, 6> p{};
    cell6 cell{0, 0, 0, 0, 0, 0};
  };
  // A new call: one dummy set (1000.0 in every coefficient), no trial.
  void begin_call();
  // Stores a trial and its own cell; true when the cell repeats an earlier
  // trial of this call (the trial is then dropped but stays stored).
  bool add(const std::array<float, 6>& p, const cell6& cell);
  // The last trial was rejected by the refinement: it is forgotten.
  void forget_last();
  // The last trial was accepted: its entry takes the refined set and cell.
  void accept_last(const std::array<float, 6>& p, const cell6& cell);
  // A set within 0.005 of the box's lower bounds in all six coefficients.
  bool near(const box6& b) const;
  int stored_count() const { return stored_; }
  int trial_count() const { return trials_; }
  const entry& at(int i) const { return e_[static_cast<std::size_t>(i - 1)]; }

 private:
  std::vector<entry> e_;
  std::vector<float> f_;  // the F of each entry, side by side for near
  int stored_ = 1, trials_ = 0;
};

// The state the refinement and the triclinic search keep between calls.
void reset_refinement_state();
void reset_triclinic_state();

// Volume of a direct cell of the system from p (rec.p_direct layout).
float cell_volume(int system, const array1<float, 6>& p);

}  // namespace dikhot::detail
