// Candidate hkl lists of the triclinic search: a box of the six coefficients
// of Q(hkl) = A h^2 + B k^2 + C l^2 + D hk + E kl + F hl, as integer images.
#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <cstdlib>
#include <vector>

#include "dikhot_internal.h"

namespace dikhot {

namespace detail {
mt_block mt;
}

namespace {

using detail::fits;
using detail::mt;

// An hkl of the enumerations with the products its Q bounds take.
struct hkl_term {
  std::int32_t h2, k2, l2, hk, kl, hl;
  std::int16_t h, k, l;
};

inline void q_bounds(const tric_bounds& b, const hkl_term& t, long long& qlo, long long& qhi) {
  const long long a_lo = b.lo[0], b_lo = b.lo[1], c_lo = b.lo[2], a_hi = b.hi[0], b_hi = b.hi[1], c_hi = b.hi[2];
  qlo = a_lo * t.h2 + b_lo * t.k2 + c_lo * t.l2;
  qhi = a_hi * t.h2 + b_hi * t.k2 + c_hi * t.l2;
  const long long hk = t.hk, kl = t.kl, hl = t.hl;
  const long long d_lo = b.lo[3], d_hi = b.hi[3], e_lo = b.lo[4], e_hi = b.hi[4], f_lo = b.lo[5], f_hi = b.hi[5];
  qlo += hk * (hk >= 0 ? d_lo : d_hi) + kl * (kl >= 0 ? e_lo : e_hi) + hl * (hl >= 0 ? f_lo : f_hi);
  qhi += hk * (hk >= 0 ? d_hi : d_lo) + kl * (kl >= 0 ? e_hi : e_lo) + hl * (hl >= 0 ? f_hi : f_lo);
}

// The hkl that trihkl and trihklb enumerate, in their order (h outermost,
// then k, then l, each upward), made once for the index ranges of the search.
class hkl_tables {
 public:
  // trihkl: the first phase (|h| + |k| <= 6, |h| + |k| + |l| <= 6) and the
  // second (|h| + |k| + |l| <= 9), and the second's hkl with h l = 0.
  std::vector<hkl_term> first, second, second_hl0;
  // trihklb: the hkl with h l != 0 of its first phase (|h| + |k| <= 6,
  // |h| + |k| + |l| <= 9) and of its second.
  std::vector<hkl_term> first_hl, second_hl;

  // Counts the makings of the tables.
  unsigned long long made_count() const { return made_count_; }

  const hkl_tables& current() {
    const auto& sc = search_common;
    const std::array<int, 6> key{sc.hmax5, sc.kmax5, sc.lmax5, sc.hmax_n, sc.kmax_n, sc.lmax_n};
    if (!made_ || key != key_) make(key);
    return *this;
  }

 private:
  static hkl_term term(int h, int k, int l) {
    return hkl_term{h * h, k * k, l * l, h * k, k * l, h * l, static_cast<std::int16_t>(h), static_cast<std::int16_t>(k),
                    static_cast<std::int16_t>(l)};
  }
  void make(const std::array<int, 6>& key) {
    made_ = true;
    ++made_count_;
    key_ = key;
    first.clear(), second.clear(), second_hl0.clear(), first_hl.clear(), second_hl.clear();
    const int hmax5 = key[0], kmax5 = key[1], lmax5 = key[2], hmax_n = key[3], kmax_n = key[4], lmax_n = key[5];
    for (int h = 0; h <= hmax5; ++h)
      for (int k = h == 0 ? 0 : -kmax5; k <= kmax5; ++k) {
        if (h + std::abs(k) > 6) continue;
        for (int l = (h == 0 && k == 0) ? 0 : -lmax5; l <= lmax5; ++l) {
          const int sum = h + std::abs(k) + std::abs(l);
          if (sum == 0) continue;
          if (sum <= 6) first.push_back(term(h, k, l));
          if (h >= 1 && l != 0 && sum <= 9) first_hl.push_back(term(h, k, l));
        }
      }
    for (int h = 0; h <= hmax_n; ++h)
      for (int k = h == 0 ? 0 : -kmax_n; k <= kmax_n; ++k)
        for (int l = (h == 0 && k == 0) ? 0 : -lmax_n; l <= lmax_n; ++l) {
          const int sum = h + std::abs(k) + std::abs(l);
          if (sum == 0 || sum > 9) continue;
          second.push_back(term(h, k, l));
          (h * l == 0 ? second_hl0 : second_hl).push_back(term(h, k, l));
        }
  }
  bool made_ = false;
  unsigned long long made_count_ = 0;
  std::array<int, 6> key_{};
};

hkl_tables tables;

// The parts of the Q bounds of a table's hkl that A..D give (q_bounds
// without the E and F terms), kept while A..D stay: the level-1 F loops of
// one D step differ only in E.
class ad_parts {
 public:
  struct part {
    long long lo, hi;
  };
  const std::vector<part>& of(const tric_bounds& b, const std::vector<hkl_term>& terms) {
    const key k{b.lo[0], b.lo[1], b.lo[2], b.lo[3], b.hi[0], b.hi[1], b.hi[2], b.hi[3],
                static_cast<long long>(tables.made_count())};
    if (valid_ && k == key_) return parts_;
    valid_ = true;
    key_ = k;
    parts_.clear();
    const long long a_lo = k[0], b_lo = k[1], c_lo = k[2], d_lo = k[3], a_hi = k[4], b_hi = k[5], c_hi = k[6],
                    d_hi = k[7];
    for (const hkl_term& t : terms) {
      const long long hk = t.hk;
      parts_.push_back(part{a_lo * t.h2 + b_lo * t.k2 + c_lo * t.l2 + hk * (hk >= 0 ? d_lo : d_hi),
                            a_hi * t.h2 + b_hi * t.k2 + c_hi * t.l2 + hk * (hk >= 0 ? d_hi : d_lo)});
    }
    return parts_;
  }

 private:
  using key = std::array<long long, 9>;
  bool valid_ = false;
  key key_{};
  std::vector<part> parts_;
};

// q_bounds of a table's hkl from its A..D part.
inline void q_bounds(const tric_bounds& b, const hkl_term& t, const ad_parts::part& p, long long& qlo,
                     long long& qhi) {
  const long long kl = t.kl, hl = t.hl;
  const long long e_lo = b.lo[4], e_hi = b.hi[4], f_lo = b.lo[5], f_hi = b.hi[5];
  qlo = p.lo + kl * (kl >= 0 ? e_lo : e_hi) + hl * (hl >= 0 ? f_lo : f_hi);
  qhi = p.hi + kl * (kl >= 0 ? e_hi : e_lo) + hl * (hl >= 0 ? f_hi : f_lo);
}

// The parts of trihkl's two phases.
ad_parts trihkl_first, trihkl_second;

inline void add(int i, int h, int k, int l, bool hl0_too) {
  detail::append(i, 1, h, k, l);
  if (hl0_too)
    mt.hl0[static_cast<std::size_t>(i - 1)].push_back(
        hkl_t{static_cast<std::int16_t>(h), static_cast<std::int16_t>(k), static_cast<std::int16_t>(l)});
}

// The second phase for one hkl: lines 6..n_search, then n_fom down to
// n_search + 1.
inline void second_phase(long long qlo, long long qhi, int h, int k, int l, bool hl0_too) {
  const auto& sc = search_common;
  if (sc.iq_obs(6) <= qhi + sc.iq_err(6))
    for (int i = 6; i <= sc.n_search; ++i)
      if (fits(qlo, qhi, i)) add(i, h, k, l, hl0_too);
  if (jcount.n_fom != sc.n_search)
    for (int i = jcount.n_fom; i >= sc.n_search + 1; --i)
      if (fits(qlo, qhi, i)) add(i, h, k, l, hl0_too);
}

inline bool second_phase_gates(long long qlo, long long qhi) {
  const auto& sc = search_common;
  return qlo - sc.iq_err(sc.n_search) <= sc.iq_obs(sc.n_search) && detail::second_phase_gate(qhi);
}

inline bool first_phase_gates(long long qlo, long long qhi) {
  const auto& sc = search_common;
  return qlo - sc.iq_err(5) <= sc.iq_obs(5) && sc.iq_obs(1) <= qhi + sc.iq_err(1);
}

// Counts lines 1..5 of level 1 without candidates (up to the limit).
inline bool count_five() {
  for (int i = 1; i <= 5; ++i)
    if (baf.lists.list(i, 1).empty() && ++baf.n_unindexed(1) == search_common.unindexed_limit) return true;
  return false;
}

// Which lines trihklb leaves without a candidate, without building the lists.
// Within one F loop the A..E bounds stay put, so the Q bounds of each hkl
// with h l != 0 are fixed parts plus h l F, and the hkl fits a line, gates
// included, exactly when F_hi >= L and F_lo <= U for two integers L, U of its
// own (every gate and fit is qlo <= x or qhi >= y). A box asks only the lines
// that have no h l = 0 candidate; a line's pairs are made when a box first
// asks it, keeping those that some F of the loop (0 .. mt.f_cap) can meet, in
// increasing L with the running largest U.
class f_loop_screen {
 public:
  // The number of lines first..last that trihklb on b finds no candidate for
  // (lines 1..5: its first phase, lines 6..n_fom: its second), counted up to
  // `enough`, or -1 when the screen cannot tell (F outside 0 .. mt.f_cap).
  int empty_lines(const tric_bounds& b, int first, int last, int enough) {
    const long long f_lo = b.lo[5], f_hi = b.hi[5];
    if (f_lo < 0 || f_lo > f_hi || f_hi > mt.f_cap || jcount.n_fom < 6 || search_common.n_search < 6) return -1;
    if (!current(b)) start(b);
    int empty = 0;
    for (int i = first; i <= last; ++i) {
      const auto u = static_cast<std::size_t>(i - 1);
      if (!mt.hl0[u].empty()) continue;
      if (!made_[u]) make_line(i);
      const auto& l = lines_[u];
      const auto n = std::upper_bound(l.lower.begin(), l.lower.end(), f_hi) - l.lower.begin();
      if ((n == 0 || l.upper_max[static_cast<std::size_t>(n - 1)] < f_lo) && ++empty >= enough) break;
    }
    return empty;
  }

  // trihklb's h l != 0 candidates of box b, appended to its level-1 lists
  // from the kept hkl of both phases (the others meet no gate for any F of
  // the loop), with the count of lines 1..5 between the phases; false when
  // F lies outside the loop's range and the lists are to be made the long way.
  bool append_h_l(const tric_bounds& b) {
    const long long f_lo = b.lo[5], f_hi = b.hi[5];
    if (f_lo < 0 || f_lo > f_hi || f_hi > mt.f_cap || jcount.n_fom < 6 || search_common.n_search < 6) return false;
    if (!current(b)) start(b);
    auto q_of = [&](const cand& c, long long& qlo, long long& qhi) {
      qlo = c.lo + c.hl * (c.hl >= 0 ? f_lo : f_hi);
      qhi = c.hi + c.hl * (c.hl >= 0 ? f_hi : f_lo);
    };
    for (const cand& c : phase(1)) {
      long long qlo, qhi;
      q_of(c, qlo, qhi);
      if (!first_phase_gates(qlo, qhi)) continue;
      for (int i = 1; i <= 5; ++i)
        if (fits(qlo, qhi, i)) detail::append(i, 1, c.h, c.k, c.l);
    }
    if (count_five()) return true;
    for (const cand& c : phase(2)) {
      long long qlo, qhi;
      q_of(c, qlo, qhi);
      if (second_phase_gates(qlo, qhi)) second_phase(qlo, qhi, c.h, c.k, c.l, false);
    }
    return true;
  }

 private:
  struct cand {
    long long lo, hi, hl, gate_lower, gate_upper;
    // The least Q_lo and the largest Q_hi over the loop's F (0 .. f_cap):
    // a condition qlo <= x or qhi >= y that they miss leaves no F.
    long long lo_min, hi_max;
    int h, k, l;
  };
  struct line_pairs {
    std::vector<long long> lower, upper_max;
  };
  static long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  static long long ceil_div(long long a, long long b) { return -floor_div(-a, b); }
  // h l > 0: qlo = lo + hl F_lo, qhi = hi + hl F_hi, so qlo <= v is an upper
  // bound on F_lo and qhi >= v a lower bound on F_hi; h l < 0: qlo = lo + hl
  // F_hi, qhi = hi + hl F_lo, so qhi >= v is the upper bound on F_lo and
  // qlo <= v the lower bound on F_hi.
  static long long upper_of(const cand& c, long long v) {
    return c.hl > 0 ? floor_div(v - c.lo, c.hl) : floor_div(c.hi - v, -c.hl);
  }
  static long long lower_of(const cand& c, long long v) {
    return c.hl > 0 ? ceil_div(v - c.hi, c.hl) : ceil_div(c.lo - v, -c.hl);
  }
  // The bounds on F of qlo <= x (when x is given) and qhi >= y.
  static void meet(const cand& c, const long long* x, const long long* y, long long& lower, long long& upper) {
    if (x) (c.hl > 0 ? upper : lower) = c.hl > 0 ? std::min(upper, upper_of(c, *x)) : std::max(lower, lower_of(c, *x));
    if (y) (c.hl > 0 ? lower : upper) = c.hl > 0 ? std::max(lower, lower_of(c, *y)) : std::min(upper, upper_of(c, *y));
  }
  // The inputs the pairs are made from besides the box: the key's fixed part
  // and then q, e of each line.
  std::array<long long, 9> fixed_key() const {
    const auto& sc = search_common;
    return {sc.hmax5, sc.kmax5, sc.lmax5, sc.hmax_n, sc.kmax_n, sc.lmax_n, sc.n_search, jcount.n_fom, mt.f_cap};
  }
  bool current(const tric_bounds& b) const {
    if (!started_) return false;
    for (std::size_t p = 0; p < 5; ++p)
      if (b.lo[p] != box_.lo[p] || b.hi[p] != box_.hi[p]) return false;
    if (fixed_key() != key_) return false;
    for (int i = 1; i <= jcount.n_fom; ++i)
      if (search_common.iq_obs(i) != lines_key_[static_cast<std::size_t>(2 * i - 2)] ||
          search_common.iq_err(i) != lines_key_[static_cast<std::size_t>(2 * i - 1)])
        return false;
    return true;
  }
  // A new F loop: the fixed parts of the hkl with h l != 0 of each phase, in
  // trihklb's order and bounded by the gates of their phase, are made when a
  // line of the phase is first asked.
  void start(const tric_bounds& b) {
    const auto& sc = search_common;
    const int nf = jcount.n_fom;
    started_ = true;
    box_ = b;
    key_ = fixed_key();
    lines_key_.clear();
    for (int i = 1; i <= nf; ++i) lines_key_.push_back(sc.iq_obs(i)), lines_key_.push_back(sc.iq_err(i));
    made_.assign(static_cast<std::size_t>(nf), false);
    lines_.resize(static_cast<std::size_t>(nf));
    no_f_ = b;
    no_f_.lo[5] = no_f_.hi[5] = 0;
    collected_.fill(false);
  }
  // The candidates of one phase, when a line of it is first asked.
  const std::vector<cand>& phase(int n) {
    const auto& sc = search_common;
    const int ns = sc.n_search, nf = jcount.n_fom;
    auto& out = n == 1 ? first_ : second_;
    if (collected_[static_cast<std::size_t>(n - 1)]) return out;
    collected_[static_cast<std::size_t>(n - 1)] = true;
    // Phase 1: qlo <= q5 + e5 and qhi >= q1 - e1; phase 2: qlo <= q(ns) +
    // e(ns) and, with lines set aside, qhi >= q(n_fom) - e(n_fom).
    const long long x1 = sc.iq_obs(5) + sc.iq_err(5), y1 = sc.iq_obs(1) - sc.iq_err(1);
    const long long x2 = sc.iq_obs(ns) + sc.iq_err(ns), y2 = sc.iq_obs(nf) - sc.iq_err(nf);
    const tric_bounds& no_f = no_f_;
    out.clear();
    const auto& t = tables.current();
    const auto& terms = n == 1 ? t.first_hl : t.second_hl;
    const auto& ad = ad_[static_cast<std::size_t>(n - 1)].of(no_f, terms);
    for (std::size_t j = 0; j < terms.size(); ++j) {
      const hkl_term& term = terms[j];
      cand c{};
      c.h = term.h, c.k = term.k, c.l = term.l;
      q_bounds(no_f, term, ad[j], c.lo, c.hi);
      c.hl = term.hl;
      const long long reach = c.hl * mt.f_cap;
      c.lo_min = c.lo + std::min(reach, 0LL);
      c.hi_max = c.hi + std::max(reach, 0LL);
      if (n == 1 ? c.lo_min > x1 || c.hi_max < y1 : c.lo_min > x2 || (nf > ns && c.hi_max < y2)) continue;
      c.gate_lower = std::numeric_limits<long long>::min();
      c.gate_upper = std::numeric_limits<long long>::max();
      if (n == 1)
        meet(c, &x1, &y1, c.gate_lower, c.gate_upper);
      else
        meet(c, &x2, nf > ns ? &y2 : nullptr, c.gate_lower, c.gate_upper);
      // F_lo is never below 0 nor F_hi above f_cap.
      if (c.gate_upper >= 0 && c.gate_lower <= mt.f_cap) out.push_back(c);
    }
    return out;
  }
  // The pairs (L, U) of line i: qlo <= q + e and qhi >= q - e, with the
  // gates of its phase (lines 6..n_search also qhi >= q6 - e6).
  void make_line(int i) {
    const auto& sc = search_common;
    const auto u = static_cast<std::size_t>(i - 1);
    made_[u] = true;
    pairs_.clear();
    const long long x = sc.iq_obs(i) + sc.iq_err(i), y = sc.iq_obs(i) - sc.iq_err(i);
    const long long y6 = sc.iq_obs(6) - sc.iq_err(6);
    const long long y_all = i >= 6 && i <= sc.n_search ? std::max(y, y6) : y;
    for (const cand& c : phase(i <= 5 ? 1 : 2)) {
      if (c.lo_min > x || c.hi_max < y_all) continue;
      long long lower = c.gate_lower, upper = c.gate_upper;
      meet(c, &x, &y, lower, upper);
      if (i >= 6 && i <= sc.n_search) meet(c, nullptr, &y6, lower, upper);
      if (upper >= 0 && lower <= mt.f_cap) pairs_.emplace_back(lower, upper);
    }
    std::sort(pairs_.begin(), pairs_.end());
    auto& l = lines_[u];
    l.lower.clear(), l.upper_max.clear();
    for (const auto& [lower, upper] : pairs_) {
      l.lower.push_back(lower);
      l.upper_max.push_back(l.upper_max.empty() ? upper : std::max(upper, l.upper_max.back()));
    }
  }
  bool started_ = false;
  tric_bounds box_;
  std::array<long long, 9> key_{};
  std::vector<long long> lines_key_;
  tric_bounds no_f_;
  std::array<bool, 2> collected_{};
  std::vector<cand> first_, second_;
  std::array<ad_parts, 2> ad_;
  std::vector<bool> made_;
  std::vector<std::pair<long long, long long>> pairs_;
  std::vector<line_pairs> lines_;
};

f_loop_screen screen;

}  // namespace

bool detail::f_run_lost(const tric_bounds& b) {
  const int limit = search_common.unindexed_limit;
  return limit >= 1 && mt.hl0_valid == 0 && screen.empty_lines(b, 1, 5, limit) >= limit;
}

namespace {

// A trihkl box that failed on lines 1..5 leaves the h l = 0 candidates of
// lines 6 onwards to be found when a later box of its F loop needs them (the
// same hkl in the same order: their Q does not depend on F).
struct {
  bool pending = false;
  tric_bounds box;
} later_lines;

// The second phase of trihkl for the h l = 0 candidates only, into the h l = 0
// lists of lines 6 onwards.
void hl0_from_six(const tric_bounds& b) {
  const auto& sc = search_common;
  auto add_hl0 = [](int i, int h, int k, int l) {
    mt.hl0[static_cast<std::size_t>(i - 1)].push_back(
        hkl_t{static_cast<std::int16_t>(h), static_cast<std::int16_t>(k), static_cast<std::int16_t>(l)});
  };
  for (const hkl_term& t : tables.current().second_hl0) {
    long long qlo, qhi;
    q_bounds(b, t, qlo, qhi);
    if (!second_phase_gates(qlo, qhi)) continue;
    if (sc.iq_obs(6) <= qhi + sc.iq_err(6))
      for (int i = 6; i <= sc.n_search; ++i)
        if (fits(qlo, qhi, i)) add_hl0(i, t.h, t.k, t.l);
    if (jcount.n_fom != sc.n_search)
      for (int i = jcount.n_fom; i >= sc.n_search + 1; --i)
        if (fits(qlo, qhi, i)) add_hl0(i, t.h, t.k, t.l);
  }
}

}  // namespace

void trihkl(const tric_bounds& b) {
  mt.hl0_valid = 0;
  detail::clear_level(1);
  for (int i = 1; i <= jcount.n_fom; ++i) mt.hl0[static_cast<std::size_t>(i - 1)].clear();
  const auto& t = tables.current();
  const auto& first = trihkl_first.of(b, t.first);
  for (std::size_t j = 0; j < t.first.size(); ++j) {
    const hkl_term& c = t.first[j];
    long long qlo, qhi;
    q_bounds(b, c, first[j], qlo, qhi);
    if (!first_phase_gates(qlo, qhi)) continue;
    for (int i = 1; i <= 5; ++i)
      if (fits(qlo, qhi, i)) add(i, c.h, c.k, c.l, c.hl == 0);
  }
  // A box that fails on lines 1..5 is not read further: lines 6 onwards wait.
  later_lines.pending = count_five();
  if (later_lines.pending) {
    later_lines.box = b;
    return;
  }
  const auto& second = trihkl_second.of(b, t.second);
  for (std::size_t j = 0; j < t.second.size(); ++j) {
    const hkl_term& c = t.second[j];
    long long qlo, qhi;
    q_bounds(b, c, second[j], qlo, qhi);
    if (second_phase_gates(qlo, qhi)) second_phase(qlo, qhi, c.h, c.k, c.l, c.hl == 0);
  }
}

void trihklb(const tric_bounds& b) {
  const auto& sc = search_common;
  // A box that leaves as many of lines 1..5 without a candidate as the limit
  // allows fails here whatever its lists hold: its lists are not read.
  const int limit = sc.unindexed_limit;
  int empty = -1;
  if (limit >= 1) {
    empty = screen.empty_lines(b, 1, 5, limit);
    if (empty >= limit) {
      baf.n_unindexed(1) = limit;
      return;
    }
  }
  if (later_lines.pending) {
    hl0_from_six(later_lines.box);
    later_lines.pending = false;
  }
  // Lines 6 onwards fail the box in the caller's count when, with those of
  // lines 1..5, as many are left without a candidate as the limit allows.
  if (empty >= 0) {
    const int more = screen.empty_lines(b, 6, jcount.n_fom, limit - empty);
    if (more >= 0 && empty + more >= limit) {
      baf.n_unindexed(1) = limit;
      return;
    }
  }
  baf.n_unindexed(1) = 0;
  // The h l = 0 candidates of the box before (the same A..E) first.
  for (int i = 1; i <= jcount.n_fom; ++i) baf.lists.list(i, 1) = mt.hl0[static_cast<std::size_t>(i - 1)];
  if (screen.append_h_l(b)) return;
  const auto& t = tables.current();
  for (const hkl_term& c : t.first_hl) {
    long long qlo, qhi;
    q_bounds(b, c, qlo, qhi);
    if (!first_phase_gates(qlo, qhi)) continue;
    for (int i = 1; i <= 5; ++i)
      if (fits(qlo, qhi, i)) detail::append(i, 1, c.h, c.k, c.l);
  }
  if (count_five()) return;
  for (const hkl_term& c : t.second_hl) {
    long long qlo, qhi;
    q_bounds(b, c, qlo, qhi);
    if (second_phase_gates(qlo, qhi)) second_phase(qlo, qhi, c.h, c.k, c.l, false);
  }
}

namespace {

// The retest of one line against a box of a later level: the candidates of
// `in` that fit line i, appended to `out` in order (at most `stop` of them,
// when only their presence is asked). The bounds are those of q_bounds, with
// the box and the line's window held in locals across the list.
class line_retest {
 public:
  explicit line_retest(const tric_bounds& b)
      : a_lo_(b.lo[0]), b_lo_(b.lo[1]), c_lo_(b.lo[2]), d_lo_(b.lo[3]), e_lo_(b.lo[4]), f_lo_(b.lo[5]),
        a_hi_(b.hi[0]), b_hi_(b.hi[1]), c_hi_(b.hi[2]), d_hi_(b.hi[3]), e_hi_(b.hi[4]), f_hi_(b.hi[5]) {}
  bool fits(const hkl_t& c, long long top, long long bottom) const {
    const long long h = c.h, k = c.k, l = c.l;
    const long long h2 = h * h, k2 = k * k, l2 = l * l, hk = h * k, kl = k * l, hl = h * l;
    const long long qlo = a_lo_ * h2 + b_lo_ * k2 + c_lo_ * l2 + hk * (hk >= 0 ? d_lo_ : d_hi_) +
                          kl * (kl >= 0 ? e_lo_ : e_hi_) + hl * (hl >= 0 ? f_lo_ : f_hi_);
    if (qlo > top) return false;
    const long long qhi = a_hi_ * h2 + b_hi_ * k2 + c_hi_ * l2 + hk * (hk >= 0 ? d_hi_ : d_lo_) +
                          kl * (kl >= 0 ? e_hi_ : e_lo_) + hl * (hl >= 0 ? f_hi_ : f_lo_);
    return qhi >= bottom;
  }
  void filter(int i, const std::vector<hkl_t>& in, std::vector<hkl_t>& out) const {
    const long long q = search_common.iq_obs(i), e = search_common.iq_err(i);
    const long long top = q + e, bottom = q - e;
    for (const hkl_t& c : in)
      if (fits(c, top, bottom)) out.push_back(c);
  }
  bool any(int i, const std::vector<hkl_t>& in) const {
    const long long q = search_common.iq_obs(i), e = search_common.iq_err(i);
    const long long top = q + e, bottom = q - e;
    for (const hkl_t& c : in)
      if (fits(c, top, bottom)) return true;
    return false;
  }

 private:
  const long long a_lo_, b_lo_, c_lo_, d_lo_, e_lo_, f_lo_, a_hi_, b_hi_, c_hi_, d_hi_, e_hi_, f_hi_;
};

}  // namespace

bool detail::lines_lost(const tric_bounds& b, int level) {
  int lost = baf.n_unindexed(level);
  const int limit = search_common.unindexed_limit;
  const line_retest t(b);
  for (int i = 1; i <= jcount.n_fom; ++i) {
    const auto& in = baf.lists.list(i, level);
    if (!in.empty() && !t.any(i, in) && ++lost >= limit) return true;
  }
  return false;
}

void trihkl1(const tric_bounds& b, int level) {
  const line_retest t(b);
  // The line that made the last box of this level fail often makes the next
  // one fail too. When one more line without candidates fails the box, that
  // line is asked first: a box that fails is not read further, one that
  // passes gets its lists in full as before.
  static std::array<int, 9> last_failed{};
  auto& hint = last_failed[static_cast<std::size_t>(level)];
  const int limit = search_common.unindexed_limit;
  if (hint >= 1 && hint <= jcount.n_fom && baf.n_unindexed(level - 1) + 1 == limit) {
    const auto& in = baf.lists.list(hint, level - 1);
    if (!in.empty() && !t.any(hint, in)) {
      baf.lists.list(hint, level).clear();
      baf.n_unindexed(level) = limit;
      return;
    }
  }
  // Every line in order, as detail::retest_level: the box fails at the line
  // that brings the count of lines without candidates to the limit.
  baf.n_unindexed(level) = baf.n_unindexed(level - 1);
  for (int i = 1; i <= jcount.n_fom; ++i) {
    auto& out = baf.lists.list(i, level);
    out.clear();
    const auto& in = baf.lists.list(i, level - 1);
    if (in.empty()) continue;
    t.filter(i, in, out);
    if (out.empty() && ++baf.n_unindexed(level) == limit) {
      hint = i;
      return;
    }
  }
}

}  // namespace dikhot
