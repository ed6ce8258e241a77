// Candidate hkl lists of the triclinic search: a box of the six coefficients
// of Q(hkl) = A h^2 + B k^2 + C l^2 + D hk + E kl + F hl, as integer images.
#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <span>
#include <utility>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <immintrin.h>
#include <vector>

#include "dikhot_internal.h"

namespace dikhot {

namespace detail {
mt_block mt;

const bool cpu_has_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
}  // namespace detail

namespace {

using detail::fits;
using detail::mt;

// Whether two small keys are equal, worked out inline: std::array's == calls
// the library's memcmp, whose call costs more than these few compares (they
// are asked on every box of the level-1 loops).
template <typename T, std::size_t N>
inline bool same_key(const std::array<T, N>& a, const std::array<T, N>& b) {
  T d = 0;
  for (std::size_t t = 0; t < N; ++t) d |= a[t] ^ b[t];
  return d == 0;
}
// The same for a key just made on the stack from single values, element by
// element, leaving at the first that differs: same_key's compare of two or
// four elements at once would wait for those stores to reach memory instead
// of taking them as they go (the keys of the level-1 lists and screen, asked
// on every loop or box).
template <typename T, std::size_t N>
inline bool same_new_key(const std::array<T, N>& made, const std::array<T, N>& kept) {
  for (std::size_t t = 0; t < N; ++t)
    if (made[t] != kept[t]) return false;
  return true;
}

// An hkl of the enumerations with the products its Q bounds take.
struct hkl_term {
  std::int32_t h2, k2, l2, hk, kl, hl;
  std::int16_t h, k, l;
};

inline hkl_term term_of(int h, int k, int l) {
  return hkl_term{h * h, k * k, l * l, h * k, k * l, h * l, static_cast<std::int16_t>(h), static_cast<std::int16_t>(k),
                  static_cast<std::int16_t>(l)};
}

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

  // second_hl0 holds first the hkl with h = 0 (Q from B, C, E alone), then
  // from hl0_l0 on those with h >= 1, l = 0 (Q from A, B, D alone).
  std::size_t hl0_l0 = 0;

  // The hkl from..to - 1 of second_hl0 (of the tables made) whose Q_lo over
  // box b is at most x, in order.
  std::span<const std::uint32_t> hl0_low_enough(const tric_bounds& b, long long x, std::size_t from, std::size_t to) {
    const long long w[7] = {b.lo[0], b.lo[1], b.lo[2], b.lo[3], b.hi[3], b.lo[4], b.hi[4]};
    const std::size_t n = to;
    std::size_t m = 0, j = from;
    if (detail::cpu_has_avx2) j = hl0_low_avx2(w, x, from, to, m);
    for (; j < n; ++j) {
      long long q = 0;
      for (std::size_t u = 0; u < 7; ++u) q += hl0_parts_[u][j] * w[u];
      hl0_room_[m] = static_cast<std::uint32_t>(j);
      m += q <= x;
    }
    return {hl0_room_.data(), m};
  }

  // Counts the makings of the tables.
  unsigned long long made_count() const { return made_count_; }
  // The pairs (h^2 + k^2 + l^2, |hk| + |kl| + |hl|) of the hkl of the tables
  // last made that no other pair exceeds in both.
  const std::vector<std::pair<long long, long long>>& reach() const { return reach_; }
  // The largest of each sum (of the tables last made: those of the lists;
  // beyond every box before the first).
  long long reach_sq() const { return reach_sq_; }
  long long reach_cross() const { return reach_cross_; }

  const hkl_tables& current() {
    const auto& sc = search_common;
    const std::array<int, 6> key{sc.hmax5, sc.kmax5, sc.lmax5, sc.hmax_n, sc.kmax_n, sc.lmax_n};
    if (!made_ || !same_new_key(key, key_)) make(key);
    return *this;
  }

 private:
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
          if (sum <= 6) first.push_back(term_of(h, k, l));
          if (h >= 1 && l != 0 && sum <= 9) first_hl.push_back(term_of(h, k, l));
        }
      }
    for (int h = 0; h <= hmax_n; ++h)
      for (int k = h == 0 ? 0 : -kmax_n; k <= kmax_n; ++k)
        for (int l = (h == 0 && k == 0) ? 0 : -lmax_n; l <= lmax_n; ++l) {
          const int sum = h + std::abs(k) + std::abs(l);
          if (sum == 0 || sum > 9) continue;
          second.push_back(term_of(h, k, l));
          (h * l == 0 ? second_hl0 : second_hl).push_back(term_of(h, k, l));
        }
    hl0_l0 = 0;
    while (hl0_l0 < second_hl0.size() && second_hl0[hl0_l0].h == 0) ++hl0_l0;
    for (auto& v : hl0_parts_) v.clear();
    for (const hkl_term& t : second_hl0) {
      const long long f[7] = {t.h2, t.k2, t.l2, std::max(t.hk, 0), std::min(t.hk, 0), std::max(t.kl, 0), std::min(t.kl, 0)};
      for (std::size_t u = 0; u < 7; ++u) hl0_parts_[u].push_back(f[u]);
    }
    hl0_room_.resize(second_hl0.size());
    reach_.clear();
    for (const auto* v : {&first, &second, &first_hl, &second_hl})
      for (const hkl_term& t : *v) {
        const long long sq = t.h2 + t.k2 + t.l2, cross = std::abs(t.hk) + std::abs(t.kl) + std::abs(t.hl);
        bool covered = false;
        for (const auto& [s, c] : reach_) covered = covered || (s >= sq && c >= cross);
        if (covered) continue;
        std::erase_if(reach_, [&](const auto& r) { return r.first <= sq && r.second <= cross; });
        reach_.emplace_back(sq, cross);
      }
    reach_sq_ = reach_cross_ = 0;
    for (const auto& [sq, cross] : reach_) reach_sq_ = std::max(reach_sq_, sq), reach_cross_ = std::max(reach_cross_, cross);
  }
  // Four at a time (the factors and bounds are 32-bit integers: each product
  // is one signed 32 x 32 bit multiply); the first index not asked.
  [[gnu::target("avx2")]] std::size_t hl0_low_avx2(const long long* w, long long x, std::size_t from, std::size_t to,
                                                   std::size_t& m) {
    const std::size_t n = to;
    __m256i wv[7];
    for (std::size_t u = 0; u < 7; ++u) wv[u] = _mm256_set1_epi64x(w[u]);
    const __m256i top = _mm256_set1_epi64x(x);
    std::size_t j = from;
    for (; j + 4 <= n; j += 4) {
      __m256i q = _mm256_setzero_si256();
      for (std::size_t u = 0; u < 7; ++u)
        q = _mm256_add_epi64(
            q, _mm256_mul_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(hl0_parts_[u].data() + j)), wv[u]));
      for (unsigned bits = ~static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(q, top)))) & 15u;
           bits != 0; bits &= bits - 1)
        hl0_room_[m++] = static_cast<std::uint32_t>(j + static_cast<std::size_t>(__builtin_ctz(bits)));
    }
    return j;
  }
  // The factors of Q_lo of second_hl0's hkl (h l = 0: no F term) side by
  // side: h^2, k^2, l^2, then hk and kl split by sign, so that Q_lo is their
  // sum of products with A_lo, B_lo, C_lo, D_lo, D_hi, E_lo, E_hi.
  std::array<std::vector<long long>, 7> hl0_parts_;
  std::vector<std::uint32_t> hl0_room_;
  bool made_ = false;
  unsigned long long made_count_ = 0;
  std::array<int, 6> key_{};
  std::vector<std::pair<long long, long long>> reach_;
  long long reach_sq_ = 1LL << 40, reach_cross_ = 1LL << 40;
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
    if (valid_ && same_new_key(k, key_)) return parts_;
    // The A..C part stays along the D steps of one C step: only the D term
    // is added anew.
    const abc_key ka{k[0], k[1], k[2], k[4], k[5], k[6], k[8]};
    if (!valid_ || !same_new_key(ka, abc_key_)) {
      abc_key_ = ka;
      const long long a_lo = k[0], b_lo = k[1], c_lo = k[2], a_hi = k[4], b_hi = k[5], c_hi = k[6];
      abc_.resize(terms.size());
      for (std::size_t j = 0; j < terms.size(); ++j) {
        const hkl_term& t = terms[j];
        abc_[j] = part{a_lo * t.h2 + b_lo * t.k2 + c_lo * t.l2, a_hi * t.h2 + b_hi * t.k2 + c_hi * t.l2};
      }
    }
    valid_ = true;
    key_ = k;
    const long long d_lo = k[3], d_hi = k[7];
    parts_.resize(terms.size());
    for (std::size_t j = 0; j < terms.size(); ++j) {
      const long long hk = terms[j].hk;
      parts_[j] = part{abc_[j].lo + hk * (hk >= 0 ? d_lo : d_hi), abc_[j].hi + hk * (hk >= 0 ? d_hi : d_lo)};
    }
    return parts_;
  }
  // The parts last made.
  const std::vector<part>& parts() const { return parts_; }

 private:
  using key = std::array<long long, 9>;
  using abc_key = std::array<long long, 7>;
  bool valid_ = false;
  key key_{};
  abc_key abc_key_{};
  std::vector<part> parts_, abc_;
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
// Lines 6..n_search for the second phase: top(i) the highest window top
// q + e of lines 6..i, bottom(i) the lowest window bottom q - e of lines
// i..n_search. An hkl with Q bounds [qlo, qhi] fits no line before the first
// whose top reaches qlo, nor from the first whose bottom lies above qhi on
// (both rise with i). Made at the start of each list making.
// With AVX2 the lines 6..n_search (up to 64 of them) are asked all at once
// instead, four at a time: up and down hold q + e and q - e of line 6 + u at
// u, padded to whole groups of four with windows no hkl meets.
struct {
  std::array<long long, max_lines + 1> top, bottom;
  alignas(32) std::array<long long, max_lines + 4> up, down;
  int n = 0, groups = 0;
  bool masked = false;
  // The windows of lines 6..n they were made from (made once: -1).
  int made_n = -1;
  std::array<int, max_lines> made_q, made_e;
  void make() {
    const auto& sc = search_common;
    // The lines change only between searches: the windows are kept while
    // they stay.
    const auto seen = static_cast<std::size_t>(std::clamp(sc.n_search - 5, 0, max_lines - 5));
    const auto q = sc.iq_obs.v.begin() + 5, e = sc.iq_err.v.begin() + 5;
    if (made_n == sc.n_search && std::equal(q, q + static_cast<std::ptrdiff_t>(seen), made_q.begin()) &&
        std::equal(e, e + static_cast<std::ptrdiff_t>(seen), made_e.begin()))
      return;
    made_n = sc.n_search;
    std::copy(q, q + static_cast<std::ptrdiff_t>(seen), made_q.begin());
    std::copy(e, e + static_cast<std::ptrdiff_t>(seen), made_e.begin());
    n = sc.n_search;
    masked = false;
    if (n < 6) return;
    masked = detail::cpu_has_avx2 && n - 5 <= 64;
    groups = (n - 5 + 3) / 4;
    for (int u = 0; u < 4 * groups; ++u) {
      const int i = 6 + u;
      const auto v = static_cast<std::size_t>(u);
      up[v] = i <= n ? static_cast<long long>(sc.iq_obs(i)) + sc.iq_err(i) : std::numeric_limits<long long>::min();
      down[v] = i <= n ? static_cast<long long>(sc.iq_obs(i)) - sc.iq_err(i) : std::numeric_limits<long long>::max();
    }
    for (int i = 6; i <= n; ++i) {
      const long long u = static_cast<long long>(sc.iq_obs(i)) + sc.iq_err(i);
      top[static_cast<std::size_t>(i)] = i == 6 ? u : std::max(u, top[static_cast<std::size_t>(i - 1)]);
    }
    for (int i = n; i >= 6; --i) {
      const long long d = static_cast<long long>(sc.iq_obs(i)) - sc.iq_err(i);
      bottom[static_cast<std::size_t>(i)] = i == n ? d : std::min(d, bottom[static_cast<std::size_t>(i + 1)]);
    }
  }
  // The lines from..to - 1 of 6..n that an hkl with these bounds may fit.
  // Both rise with i, so the lines below each end are counted (no branch
  // to mispredict, unlike a bisection of these few lines).
  void span(long long qlo, long long qhi, int& from, int& to) const {
    int below = 6, reached = 6;
    for (int i = 6; i <= n; ++i) {
      below += top[static_cast<std::size_t>(i)] < qlo;
      reached += bottom[static_cast<std::size_t>(i)] <= qhi;
    }
    from = below;
    to = std::max(below, reached);
  }
  // The lines 6..n that an hkl with these bounds fits (fits(qlo, qhi, i)),
  // as bit i - 6 (masked only). qlo - 1 and qhi + 1 stay in range: the
  // bounds are sums of a few products of 32-bit integers.
  [[gnu::target("avx2")]] std::uint64_t fit_mask(long long qlo, long long qhi) const {
    const __m256i below = _mm256_set1_epi64x(qlo - 1), above = _mm256_set1_epi64x(qhi + 1);
    std::uint64_t m = 0;
    for (int g = 0; g < groups; ++g) {
      const auto v = static_cast<std::size_t>(4 * g);
      const __m256i u = _mm256_load_si256(reinterpret_cast<const __m256i*>(up.data() + v));
      const __m256i d = _mm256_load_si256(reinterpret_cast<const __m256i*>(down.data() + v));
      const __m256i meet = _mm256_and_si256(_mm256_cmpgt_epi64(u, below), _mm256_cmpgt_epi64(above, d));
      m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(meet)))) << v;
    }
    return m;
  }
} lines_six;

inline void second_phase(long long qlo, long long qhi, int h, int k, int l, bool hl0_too) {
  const auto& sc = search_common;
  if (lines_six.n >= 6 && sc.iq_obs(6) <= qhi + sc.iq_err(6)) {
    if (lines_six.masked) {
      for (std::uint64_t m = lines_six.fit_mask(qlo, qhi); m != 0; m &= m - 1)
        add(6 + std::countr_zero(m), h, k, l, hl0_too);
    } else {
      int from, to;
      lines_six.span(qlo, qhi, from, to);
      for (int i = from; i < to; ++i)
        if (fits(qlo, qhi, i)) add(i, h, k, l, hl0_too);
    }
  }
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

// The gates of the two phases of the level-1 enumerations as qlo <= x and
// qhi >= y: phase 1, qlo <= q5 + e5 and qhi >= q1 - e1; phase 2, qlo <=
// q(ns) + e(ns) and, with lines set aside, qhi >= q(n_fom) - e(n_fom) (else
// no gate on qhi: the least integer).
long long gate_x(int n) {
  const auto& sc = search_common;
  const int i = n == 1 ? 5 : sc.n_search;
  return static_cast<long long>(sc.iq_obs(i)) + sc.iq_err(i);
}
long long gate_y(int n) {
  const auto& sc = search_common;
  if (n == 1) return static_cast<long long>(sc.iq_obs(1)) - sc.iq_err(1);
  if (jcount.n_fom > sc.n_search) return static_cast<long long>(sc.iq_obs(jcount.n_fom)) - sc.iq_err(jcount.n_fom);
  return std::numeric_limits<long long>::min();
}

// Which hkl of a table meet a phase's gates for some F of the loop (0 ..
// f_cap) when E spans [E_lo, E_hi]: over that F range Q_lo is least and
// Q_hi largest at one end, so the hkl is kept when A..D part + E term +
// min(h l f_cap, 0) <= x and A..D part + E term + max(h l f_cap, 0) >= y.
// The E term of Q_lo is k l E_lo (k l >= 0) or k l E_hi, that of Q_hi the
// other, so these come to E_lo <= upper and E_hi >= lower, two integers per
// hkl kept while A..D, f_cap and the gates stay (the F loops of one D step
// differ only in E).
class e_gates {
 public:
  // Makes the gates (kept while their inputs stay); open() asks them.
  void of(const tric_bounds& b, const std::vector<hkl_term>& terms,
                              const std::vector<ad_parts::part>& ad, long long x, long long y) {
    const key k{b.lo[0], b.lo[1], b.lo[2], b.lo[3], b.hi[0], b.hi[1], b.hi[2], b.hi[3],
                static_cast<long long>(tables.made_count()), mt.f_cap, x, y};
    if (valid_ && same_new_key(k, key_)) return;
    valid_ = true;
    key_ = k;
    asked_ = pooled_ = false;
    const std::size_t n = terms.size();
    upper_.resize(n);
    lower_.resize(n);
    constexpr long long none = std::numeric_limits<long long>::min(), all = std::numeric_limits<long long>::max();
    // y = the least integer: no gate on Q_hi.
    const bool y_gate = y != none;
    for (std::size_t j = 0; j < n; ++j) {
      const long long kl = terms[j].kl, reach = terms[j].hl * mt.f_cap;
      // The E term must be at most a in Q_lo and at least c in Q_hi.
      const long long a = x - ad[j].lo - std::min(reach, 0LL), c = y_gate ? y - ad[j].hi - std::max(reach, 0LL) : 0;
      if (kl > 0) {
        upper_[j] = detail::gate_floor_div(a, kl);
        lower_[j] = y_gate ? detail::gate_ceil_div(c, kl) : none;
      } else if (kl < 0) {
        upper_[j] = y_gate ? detail::gate_floor_div(-c, -kl) : all;
        lower_[j] = detail::gate_ceil_div(-a, -kl);
      } else {
        upper_[j] = a >= 0 && c <= 0 ? all : none;
        lower_[j] = none;
      }
    }
  }
  // The terms of the gates last made that E over [e_lo, e_hi] meets (e_lo <=
  // upper and e_hi >= lower), in order. The E steps of one D step come with
  // both bounds rising: then the terms open last time are kept unless e_lo
  // has passed their upper gate, and those whose lower gate e_hi has just
  // reached join them (a term closed by e_lo stays closed). Otherwise every
  // term is asked.
  std::span<const std::uint32_t> open(long long e_lo, long long e_hi) {
    const std::size_t n = upper_.size();
    if (open_.size() < n) open_.resize(n);
    std::size_t m;
    ++asks_;
    carried_ = asked_ && e_lo >= asked_lo_ && e_hi >= asked_hi_;
    if (carried_) {
      m = open_on(e_lo, e_hi);
    } else {
      m = detail::cpu_has_avx2 ? open_avx2(e_lo, e_hi) : open_plain(e_lo, e_hi, 0, 0);
      pooled_ = false;
      least_upper_ = least_upper(m);
    }
    asked_ = true;
    asked_lo_ = e_lo, asked_hi_ = e_hi;
    n_open_ = m;
    return {open_.data(), m};
  }
  // The asks so far (each open() is one), and whether the last carried on
  // from the one before (then the gates are the same, and the terms open
  // before that are still open keep their order), and if so whether it
  // changed which terms are open.
  unsigned long long asks() const { return asks_; }
  bool carried() const { return carried_; }
  bool changed() const { return changed_; }

 private:
  // The open terms from j on, after m of them, written to open_; their count.
  std::size_t open_plain(long long e_lo, long long e_hi, std::size_t j, std::size_t m) {
    for (const std::size_t n = upper_.size(); j < n; ++j) {
      open_[m] = static_cast<std::uint32_t>(j);
      m += e_lo <= upper_[j] && e_hi >= lower_[j];
    }
    return m;
  }
  // Four terms at a time (e_lo - 1 and e_hi + 1 stay in range: E's bounds are
  // images of the int range).
  [[gnu::target("avx2")]] std::size_t open_avx2(long long e_lo, long long e_hi) {
    const std::size_t n = upper_.size();
    const __m256i below = _mm256_set1_epi64x(e_lo - 1), above = _mm256_set1_epi64x(e_hi + 1);
    std::size_t j = 0, m = 0;
    for (; j + 4 <= n; j += 4) {
      const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper_.data() + j));
      const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower_.data() + j));
      const __m256i meet = _mm256_and_si256(_mm256_cmpgt_epi64(u, below), _mm256_cmpgt_epi64(above, l));
      for (unsigned bits = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(meet))); bits != 0;
           bits &= bits - 1)
        open_[m++] = static_cast<std::uint32_t>(j + static_cast<std::size_t>(__builtin_ctz(bits)));
    }
    return open_plain(e_lo, e_hi, j, m);
  }
  // open() after the last ask [asked_lo_, asked_hi_], whose n_open_ terms
  // open_ holds, with e_lo and e_hi no lower.
  std::size_t open_on(long long e_lo, long long e_hi) {
    const std::size_t n = upper_.size();
    if (!pooled_) {
      // After a full ask: only the terms it did not reach (lower gate above
      // asked_hi_) can join while E rises, and of those only the ones e_lo
      // has not passed (upper gate from asked_lo_ on). They wait in a pool,
      // in order, with the least of their lower gates (few of them ever
      // join: E rises in small steps).
      pooled_ = true;
      if (pool_.size() < n) pool_.resize(n);
      constexpr long long top = std::numeric_limits<long long>::max();
      std::size_t w = 0;
      long long least = top;
      for (std::size_t j = 0; j < n; ++j) {
        const bool waits = lower_[j] > asked_hi_ && upper_[j] >= asked_lo_;
        pool_[w] = static_cast<std::uint32_t>(j);
        w += waits;
        least = std::min(least, waits ? lower_[j] : top);
      }
      n_pool_ = w;
      least_lower_ = least;
    }
    // The open terms stay open while e_lo has not passed the least of their
    // upper gates (E rises in small steps: mostly none closes).
    std::size_t m = n_open_;
    if (e_lo > least_upper_) {
      m = 0;
      for (std::size_t t = 0; t < n_open_; ++t) {
        const std::uint32_t j = open_[t];
        open_[m] = j;
        m += e_lo <= upper_[j];
      }
      least_upper_ = least_upper(m);
    }
    if (added_.size() < n) added_.resize(n);
    // The terms of the pool whose lower gate e_hi has reached leave it, and
    // those of them that e_lo has not passed join, in order.
    std::size_t a = 0;
    if (e_hi >= least_lower_) {
      constexpr long long top = std::numeric_limits<long long>::max();
      std::size_t w = 0;
      long long least = top;
      for (std::size_t t = 0; t < n_pool_; ++t) {
        const std::uint32_t j = pool_[t];
        const bool reached = lower_[j] <= e_hi;
        added_[a] = j;
        a += reached && e_lo <= upper_[j];
        pool_[w] = j;
        w += !reached;
        least = std::min(least, reached ? top : lower_[j]);
      }
      n_pool_ = w;
      least_lower_ = least;
    }
    changed_ = m != n_open_ || a != 0;
    if (a == 0) return m;
    for (std::size_t t = 0; t < a; ++t) least_upper_ = std::min(least_upper_, upper_[added_[t]]);
    if (merged_.size() < n) merged_.resize(n);
    std::merge(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(m), added_.begin(),
               added_.begin() + static_cast<std::ptrdiff_t>(a), merged_.begin());
    open_.swap(merged_);
    return m + a;
  }
  // The least upper gate of the first m terms of open_ (the top when none).
  long long least_upper(std::size_t m) const {
    long long least = std::numeric_limits<long long>::max();
    for (std::size_t t = 0; t < m; ++t) least = std::min(least, upper_[open_[t]]);
    return least;
  }
  using key = std::array<long long, 12>;
  bool valid_ = false;
  key key_{};
  std::vector<long long> upper_, lower_;
  std::vector<std::uint32_t> open_;
  // The least upper gate of the terms open_ holds.
  long long least_upper_ = 0;
  unsigned long long asks_ = 0;
  bool carried_ = false, changed_ = true;
  // The last ask and what open_ holds for it; since the last full ask (when
  // pooled_), the n_pool_ terms of pool_ that may join by lower gate, and
  // the least of their lower gates (the top when none).
  bool asked_ = false, pooled_ = false;
  long long asked_lo_ = 0, asked_hi_ = 0, least_lower_ = 0;
  std::size_t n_open_ = 0, n_pool_ = 0;
  std::vector<std::uint32_t> pool_, added_, merged_;
};

// Which lines trihklb leaves without a candidate, without building the lists.
// Within one F loop the A..E bounds stay put, so the Q bounds of each hkl
// with h l != 0 are fixed parts plus h l F. Every gate of a phase and every
// fit is qlo <= x or qhi >= y, so for line i they come to qlo <= X(i) and
// qhi >= Y(i) with X the least of its x and Y the largest of its y. A box
// asks only the lines that have no h l = 0 candidate, each against the kept
// hkl of its phase (those that some F of the loop, 0 .. mt.f_cap, can bring
// to the gates), those with h l > 0 and those with h l < 0 apart, starting
// with the hkl that last met the line.
class f_loop_screen {
 public:
  // The number of lines first..last that trihklb on b finds no candidate for
  // (lines 1..5: its first phase, lines 6..n_fom: its second), counted up to
  // `enough`, or -1 when the screen cannot tell (F outside 0 .. mt.f_cap).
  // The count does not depend on the order the lines are asked in: the line
  // found empty last time is asked first.
  int empty_lines(const tric_bounds& b, int first, int last, int enough) {
    return ready(b) ? count_empty(b, first, last, enough) : -1;
  }
  // Readies the screen for box b: false when F lies outside the loop's range
  // (the screen cannot tell; the lists are to be made the long way).
  bool ready(const tric_bounds& b) {
    const long long f_lo = b.lo[5], f_hi = b.hi[5];
    if (f_lo < 0 || f_lo > f_hi || f_hi > mt.f_cap || jcount.n_fom < 6 || search_common.n_search < 6) return false;
    if (!current(b)) start(b);
    return true;
  }
  // empty_lines for the box the screen was last readied for (ready(b) true).
  int count_empty(const tric_bounds& b, int first, int last, int enough) {
    const long long f_lo = b.lo[5], f_hi = b.hi[5];
    // The box whose lines lost_below has just counted (trihklb asks the box
    // the F loop's run test asked): their count, held at `enough` as below
    // (one line at least).
    if (counted_.valid && counted_.f_lo == f_lo && counted_.f_hi == f_hi && counted_.first == first &&
        counted_.last == last)
      return std::min(counted_.empty, std::max(enough, 1));
    int empty = 0;
    auto& hint = hint_[first <= 5 ? 0 : 1];
    const int asked = hint;
    if (asked >= first && asked <= last && mt.hl0[static_cast<std::size_t>(asked - 1)].empty() &&
        line_empty(asked, f_lo, f_hi) && ++empty >= enough)
      return empty;
    // A line with an h l = 0 candidate has one in every box of the loop:
    // only the others are asked, in order.
    if (!bare_made_) make_bare();
    const int* from = bare_.data();
    const int* const end = from + n_bare_;
    while (from != end && *from < first) ++from;
    for (; from != end && *from <= last; ++from) {
      const int i = *from;
      if (i == asked) continue;
      if (line_empty(i, f_lo, f_hi)) {
        hint = i;
        if (++empty >= enough) break;
      }
    }
    return empty;
  }
  // For box b (ready(b) true): an F_hi image w such that every box [F_lo, F]
  // of the loop with F_lo = b's and F below w leaves at least `limit` of
  // lines first..last without a candidate (count_empty reaches `limit`);
  // at most F_hi + 1 of b when b itself does not, and at most mt.f_cap + 1
  // (the screen tells nothing beyond the loop's range).
  long long lost_below(const tric_bounds& b, int first, int last, int limit) {
    const long long f_lo = b.lo[5], f_hi = b.hi[5];
    if (limit < 1) return f_hi;
    if (!bare_made_) make_bare();
    // The limit-th largest reach of the lines found empty (lines 1..5: at
    // most a few).
    std::array<long long, max_lines> ends;
    std::size_t m = 0;
    for (std::size_t t = 0; t < n_bare_; ++t) {
      const int i = bare_[t];
      if (i < first) continue;
      if (i > last) break;
      if (line_empty(i, f_lo, f_hi)) ends[m++] = empty_to_[static_cast<std::size_t>(i - 1)].end();
    }
    counted_ = counted{true, f_lo, f_hi, first, last, static_cast<int>(m)};
    if (m < static_cast<std::size_t>(limit)) return f_hi;
    std::nth_element(ends.begin(), ends.begin() + (limit - 1), ends.begin() + static_cast<std::ptrdiff_t>(m),
                     std::greater<>());
    return std::min(ends[static_cast<std::size_t>(limit - 1)], mt.f_cap + 1);
  }
  // The h l = 0 lists have changed (trihkl's lines 6 onwards made later).
  void hl0_changed() { bare_made_ = false, counted_.valid = false; }
  // trihkl has begun a loop: the lines' windows and the fixed inputs are
  // read again when the screen is next readied (they change only between
  // loops, and the h l = 0 lists the screen leans on are those of trihkl).
  void loop_begun() { started_ = false, counted_.valid = false; }

  // trihklb's h l != 0 candidates of box b (ready(b) true) of phase n (1:
  // lines 1..5, 2: lines 6 onwards), appended to its level-1 lists from the
  // kept hkl of the phase (the others meet no gate for any F of the loop).
  void append_h_l(const tric_bounds& b, int n) {
    const long long f_lo = b.lo[5], f_hi = b.hi[5];
    if (n == 1) {
      for (const cand& c : phase(1)) {
        const long long qlo = c.q_lo(f_lo, f_hi), qhi = c.q_hi(f_lo, f_hi);
        if (!first_phase_gates(qlo, qhi)) continue;
        for (int i = 1; i <= 5; ++i)
          if (fits(qlo, qhi, i)) detail::append(i, 1, c.h, c.k, c.l);
      }
      return;
    }
    for (const cand& c : phase(2)) {
      const long long qlo = c.q_lo(f_lo, f_hi), qhi = c.q_hi(f_lo, f_hi);
      if (second_phase_gates(qlo, qhi)) second_phase(qlo, qhi, c.h, c.k, c.l, false);
    }
  }

 private:
  // An hkl with h l != 0: its Q bounds without the F term (lo, hi), and h l
  // split by sign, so that qlo = lo + up F_lo + down F_hi and qhi = hi + up
  // F_hi + down F_lo.
  struct cand {
    long long lo, hi, up, down;
    int h, k, l;
    long long q_lo(long long f_lo, long long f_hi) const { return lo + up * f_lo + down * f_hi; }
    long long q_hi(long long f_lo, long long f_hi) const { return hi + up * f_hi + down * f_lo; }
  };
  // The inputs the kept hkl are made from besides the box and the lines'
  // q, e (read anew for each loop trihkl begins).
  std::array<long long, 9> fixed_key() const {
    const auto& sc = search_common;
    return {sc.hmax5, sc.kmax5, sc.lmax5, sc.hmax_n, sc.kmax_n, sc.lmax_n, sc.n_search, jcount.n_fom, mt.f_cap};
  }
  bool current(const tric_bounds& b) const {
    if (!started_) return false;
    for (std::size_t p = 0; p < 5; ++p)
      if (b.lo[p] != box_.lo[p] || b.hi[p] != box_.hi[p]) return false;
    return same_new_key(fixed_key(), key_);
  }
  // The lines 1..n_fom without an h l = 0 candidate, in order.
  void make_bare() {
    bare_made_ = true;
    std::size_t m = 0;
    const int nf = std::min(jcount.n_fom, max_lines);
    for (int i = 1; i <= nf; ++i) {
      bare_[m] = i;
      m += mt.hl0[static_cast<std::size_t>(i - 1)].empty();
    }
    n_bare_ = m;
  }
  // A new F loop: the hkl of each phase are kept when a line of the phase
  // is first asked; each line's X and Y (its window with the gates of its
  // phase, lines 6..n_search also qhi >= q6 - e6).
  void start(const tric_bounds& b) {
    const auto& sc = search_common;
    const int nf = jcount.n_fom;
    // The A..D parts and the E gates of the phases are made again only in
    // a loop whose A..D differ from the loop before, or whose lines or
    // fixed inputs do (the loops of one D step differ only in E).
    bool same_ad = started_once_;
    for (std::size_t p = 0; p < 4; ++p) same_ad = same_ad && b.lo[p] == box_.lo[p] && b.hi[p] == box_.hi[p];
    started_ = started_once_ = true;
    box_ = b;
    key_ = fixed_key();
    bare_made_ = false;
    counted_.valid = false;
    no_f_ = b;
    no_f_.lo[5] = no_f_.hi[5] = 0;
    collected_.fill(false);
    opened_made_.fill(false);
    laned_.fill(false);
    probed_.fill(false);
    ++gen_;
    // The lines' X and Y are made again only when the lines or the counts
    // have changed since the last loop (the hkl each line met last is only
    // where its scan begins).
    if (lines_.same(key_)) {
      ad_gen_ += !same_ad;
      return;
    }
    ++ad_gen_;
    lines_.take(key_);
    x_.resize(static_cast<std::size_t>(nf));
    y_.resize(static_cast<std::size_t>(nf));
    lane_line_.resize(static_cast<std::size_t>(nf));
    last_.assign(static_cast<std::size_t>(nf), 0);
    empty_to_.assign(static_cast<std::size_t>(nf), empty_reach{});
    const long long y6 = static_cast<long long>(sc.iq_obs(6)) - sc.iq_err(6);
    for (int i = 1; i <= nf; ++i) {
      const long long q = sc.iq_obs(i), e = sc.iq_err(i);
      const int n = i <= 5 ? 1 : 2;
      const auto u = static_cast<std::size_t>(i - 1);
      x_[u] = std::min(q + e, gate_x(n));
      y_[u] = std::max(q - e, gate_y(n));
      if (i >= 6 && i <= sc.n_search) y_[u] = std::max(y_[u], y6);
      lane_line_[u] = std::abs(x_[u]) <= lane_reach && std::abs(y_[u]) <= lane_reach;
    }
  }
  // The hkl of phase n that E lets meet the phase's gates for some F of the
  // loop (indices into the phase's table, in order), and their A..D parts:
  // asked once per loop.
  struct opened_terms {
    const std::vector<hkl_term>* terms = nullptr;
    const std::vector<ad_parts::part>* ad = nullptr;
    std::span<const std::uint32_t> open;
  };
  const opened_terms& opened(int n) {
    const auto u = static_cast<std::size_t>(n - 1);
    opened_terms& o = opened_[u];
    if (opened_made_[u]) return o;
    opened_made_[u] = true;
    const auto& t = tables.current();
    const auto& terms = n == 1 ? t.first_hl : t.second_hl;
    // Their inputs (A..D, the tables, f_cap and the gates of the phase's
    // lines) are those of their last making while the generation and the
    // tables stay: both would return at once.
    if (made_gen_[u] != ad_gen_ || made_tables_[u] != tables.made_count()) {
      made_gen_[u] = ad_gen_;
      made_tables_[u] = tables.made_count();
      e_gates_[u].of(no_f_, terms, ad_[u].of(no_f_, terms), gate_x(n), gate_y(n));
    }
    o.terms = &terms;
    o.ad = &ad_[u].parts();
    o.open = e_gates_[u].open(no_f_.lo[4], no_f_.hi[4]);
    return o;
  }
  // The candidates of one phase, when a line of it is first asked.
  const std::vector<cand>& phase(int n) {
    auto& out = n == 1 ? first_ : second_;
    if (collected_[static_cast<std::size_t>(n - 1)]) return out;
    collected_[static_cast<std::size_t>(n - 1)] = true;
    const opened_terms& o = opened(n);
    const auto& terms = *o.terms;
    const auto& ad = *o.ad;
    // q_bounds with F = 0: the A..D part and the E term.
    const long long e_lo = no_f_.lo[4], e_hi = no_f_.hi[4];
    out.resize(o.open.size());
    cand* c = out.data();
    for (const std::uint32_t j : o.open) {
      const hkl_term& term = terms[j];
      const long long kl = term.kl, hl = term.hl;
      const long long lo = ad[j].lo + kl * (kl >= 0 ? e_lo : e_hi), hi = ad[j].hi + kl * (kl >= 0 ? e_hi : e_lo);
      *c++ = cand{lo, hi, std::max(hl, 0LL), std::min(hl, 0LL), term.h, term.k, term.l};
    }
    return out;
  }
  // The kept hkl of a phase for the line screen, those with h l > 0 first
  // (Q_lo = lo + h l F_lo, Q_hi = hi + h l F_hi), then those with h l < 0
  // (Q_lo = lo + h l F_hi, Q_hi = hi + h l F_lo); h l is never 0 (h >= 1,
  // l != 0). The screen asks them this way where it cannot use the lanes
  // below.
  struct probe {
    long long lo, hi, hl;
  };
  struct probes {
    std::vector<probe> all;
    std::size_t n_up = 0;
  };
  const probes& probes_of(int n) {
    auto& out = probes_[static_cast<std::size_t>(n - 1)];
    if (probed_[static_cast<std::size_t>(n - 1)]) return out;
    probed_[static_cast<std::size_t>(n - 1)] = true;
    const std::vector<cand>& cs = phase(n);
    out.all.clear();
    for (const cand& c : cs)
      if (c.up > 0) out.all.push_back(probe{c.lo, c.hi, c.up});
    out.n_up = out.all.size();
    for (const cand& c : cs)
      if (c.up == 0) out.all.push_back(probe{c.lo, c.hi, c.down});
    return out;
  }
  // The same hkl as lanes of doubles, four to a group, in the order of the
  // kept hkl, each in one form for both signs of h l: it meets a line of
  // window X = x, Y = y over [F_lo, F_hi] when p + s F_lo <= X (its first
  // test) and q + s F_hi >= Y. With h l > 0 that is p = lo, q = hi, s = h l;
  // with h l < 0, p = -hi, q = -lo, s = -h l and X = -y, Y = -x (the lanes
  // whose `down` has its sign bit set). The ratio of its reach is then
  // (Y - q) / s. The groups are padded with lanes that meet no line and
  // take no part in a reach (p far above every X, q far below every Y,
  // s = 0). `ok` tells that every |lo|, |hi| is at most lane_reach and every
  // |h l| at most lane_hl (see lanes_verdict).
  // Lane t is the kept hkl term[t] (the t-th of the phase's open terms).
  // Its p and q are p0 + cl E_lo + ch E_hi and q0 + ch E_lo + cl E_hi: with
  // h l > 0, p0, q0 = the A..D part's lo, hi and cl, ch = k l split by sign
  // (k l if above 0, else 0; k l if below 0, else 0); with h l < 0, p0, q0 =
  // -hi, -lo and cl, ch = the negated parts the other way round. These stay
  // while the A..D parts and the kept hkl do: the loops of one D step, E
  // rising, make only p and q again, and the lanes of the hkl kept or
  // joined since the loop before.
  struct lanes {
    bool ok = false;
    std::size_t groups = 0;
    std::vector<double> p, q, s, inv, down;
    std::vector<double> p0, q0, cl, ch;
    std::vector<std::uint32_t> term;
    std::size_t n = 0;           // the lanes of hkl (the rest pad the last group)
    unsigned long long ask = 0;  // the ask of the phase's gates they were made for (0: none)
    bool wide = false;           // a lane made since the last fresh making left the range
  };
  static constexpr long long lane_reach = 1LL << 40, lane_hl = 64;
  // What the lanes take from each hkl of a phase's table: cl, ch and s, 1 / s
  // and the sign of h l as the lanes hold them, and how large the A..D part
  // may be for p and q to stay within lane_reach whatever E (an int); made
  // again with the tables.
  struct lane_terms {
    unsigned long long made = 0;  // tables.made_count() + 1 of the tables they are of (0: none)
    std::vector<double> cl, ch, s, inv, down;
    std::vector<long long> room;
    std::vector<char> up;
  };
  const lane_terms& lane_terms_of(int n, const std::vector<hkl_term>& terms) {
    lane_terms& t = lane_terms_[static_cast<std::size_t>(n - 1)];
    if (t.made == tables.made_count() + 1) return t;
    t.made = tables.made_count() + 1;
    const std::size_t m = terms.size();
    t.cl.resize(m), t.ch.resize(m), t.s.resize(m), t.inv.resize(m), t.down.resize(m), t.room.resize(m), t.up.resize(m);
    for (std::size_t j = 0; j < m; ++j) {
      const long long kl = terms[j].kl, hl = terms[j].hl, a = hl < 0 ? -hl : hl;
      const long long kp = std::max(kl, 0LL), kn = std::min(kl, 0LL);
      t.up[j] = hl > 0;
      t.cl[j] = static_cast<double>(hl > 0 ? kp : -kn);
      t.ch[j] = static_cast<double>(hl > 0 ? kn : -kp);
      t.down[j] = hl > 0 ? 1.0 : -1.0;
      // h l of 0 or beyond lane_hl: s = 0 (checked when the lanes are made).
      t.s[j] = a >= 1 && a <= lane_hl ? static_cast<double>(a) : 0.0;
      t.inv[j] = a >= 1 && a <= lane_hl ? 1.0 / static_cast<double>(a) : 0.0;
      // |E| is at most 2^31.
      t.room[j] = lane_reach - (kl < 0 ? -kl : kl) * (1LL << 31);
    }
    return t;
  }
  const lanes& lanes_of(int n) {
    const auto u = static_cast<std::size_t>(n - 1);
    lanes& out = lanes_[u];
    if (laned_[u]) return out;
    laned_[u] = true;
    const opened_terms& o = opened(n);
    const e_gates& gates = e_gates_[u];
    if (!detail::cpu_has_avx2) {
      out.ok = false;
      return out;
    }
    const std::size_t m = o.open.size();
    // The lanes kept from the gates' ask before this one (E rising, the same
    // A..D parts) up to the first open hkl that is not theirs.
    std::size_t from = 0;
    if (out.ask != 0 && out.ask + 1 == gates.asks() && gates.carried()) {
      if (!gates.changed()) {
        from = m;
      } else {
        const std::size_t both = std::min(m, out.n);
        while (from < both && out.term[from] == o.open[from]) ++from;
      }
    }
    out.ask = gates.asks();
    if (from == 0) out.wide = false;
    out.groups = (m + 3) / 4;
    out.n = m;
    const std::size_t room = 4 * out.groups;
    if (out.p.size() < room) {
      for (auto* v : {&out.p, &out.q, &out.s, &out.inv, &out.down, &out.p0, &out.q0, &out.cl, &out.ch})
        v->resize(room + 64);
      out.term.resize(room + 64);
    }
    if (from < m) {
      const auto& ad = *o.ad;
      const lane_terms& lt = lane_terms_of(n, *o.terms);
      // Set when a part leaves the lanes' range, or an s is 0 (h l is 0 or
      // beyond lane_hl).
      bool wide = false;
      for (std::size_t t = from; t < m; ++t) {
        const std::uint32_t j = o.open[t];
        const long long lo = ad[j].lo, hi = ad[j].hi, r = lt.room[j];
        wide = wide || lo < -r || lo > r || hi < -r || hi > r || !(lt.s[j] >= 1.0);
        const bool up = lt.up[j] != 0;
        out.term[t] = j;
        out.p0[t] = static_cast<double>(up ? lo : -hi);
        out.q0[t] = static_cast<double>(up ? hi : -lo);
        out.cl[t] = lt.cl[j], out.ch[t] = lt.ch[j];
        out.s[t] = lt.s[j];
        out.inv[t] = lt.inv[j];
        out.down[t] = lt.down[j];
      }
      out.wide = out.wide || wide;
    }
    for (std::size_t t = m; t < room; ++t) {
      out.p0[t] = 1.0e300, out.q0[t] = -1.0e300, out.cl[t] = 0.0, out.ch[t] = 0.0;
      out.s[t] = 0.0, out.inv[t] = 0.0, out.down[t] = 1.0;
      out.term[t] = 0;
    }
    out.ok = !out.wide;
    lanes_at(out, no_f_.lo[4], no_f_.hi[4]);
    return out;
  }
  // The p and q of every lane for E over [e_lo, e_hi]: q_bounds with F = 0,
  // as phase() makes them. Exact: every term is an integer below 2^53 in
  // size (the A..D parts and k l E are sums of products of ints with
  // indices of a few units), and so is every sum. The pads stay where they
  // are (their cl and ch are 0).
  [[gnu::target("avx2")]] static void lanes_at(lanes& ls, long long e_lo, long long e_hi) {
    const __m256d lo = _mm256_set1_pd(static_cast<double>(e_lo)), hi = _mm256_set1_pd(static_cast<double>(e_hi));
    for (std::size_t g = 0; g < ls.groups; ++g) {
      const std::size_t at = 4 * g;
      const __m256d cl = _mm256_loadu_pd(ls.cl.data() + at), ch = _mm256_loadu_pd(ls.ch.data() + at);
      const __m256d p = _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(ls.p0.data() + at), _mm256_mul_pd(cl, lo)),
                                      _mm256_mul_pd(ch, hi));
      const __m256d q = _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(ls.q0.data() + at), _mm256_mul_pd(ch, lo)),
                                      _mm256_mul_pd(cl, hi));
      _mm256_storeu_pd(ls.p.data() + at, p);
      _mm256_storeu_pd(ls.q.data() + at, q);
    }
  }
  // line_empty's verdict worked out four kept hkl at a time, the groups from
  // g0 on and round to it: the index of a lane that meets the line over
  // [f_lo, f_hi] (x, y: its window), or none (4 groups) with the end of
  // the line's reach from f_lo in `end` (empty_reach::end of reach_from).
  // Exact: p, q, x and y are integers of at most 2^40 in size, s at most 64
  // and F an int, so every sum and product the tests make is an exact
  // integer below 2^42, and the tests are those of first_meeting. The reach
  // is the least ratio num / den of reach_from over the hkl whose first test
  // holds, rounded up: num (1 to 2^41: the line was found empty) times
  // 1 / den lies within 2^-11 of the ratio, so the least of those products
  // lies within 2^-11 of the least ratio, and detail::reach_ceiling gives
  // that ratio's ceiling from it. When no hkl's first test holds the line
  // is empty whatever F_hi (end at the top).
  [[gnu::target("avx2")]] static std::size_t lanes_verdict(const lanes& ls, long long x, long long y, long long f_lo,
                                                          long long f_hi, std::size_t g0, long long& end) {
    const __m256d vx = _mm256_set1_pd(static_cast<double>(x)), vy = _mm256_set1_pd(static_cast<double>(y));
    const __m256d nx = _mm256_set1_pd(-static_cast<double>(x)), ny = _mm256_set1_pd(-static_cast<double>(y));
    const __m256d lo_f = _mm256_set1_pd(static_cast<double>(f_lo)), hi_f = _mm256_set1_pd(static_cast<double>(f_hi));
    const __m256d none = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    __m256d least = none;
    const std::size_t groups = ls.groups;
    for (std::size_t k = 0, g = g0; k < groups; ++k, g = g + 1 == groups ? 0 : g + 1) {
      const std::size_t at = 4 * g;
      const __m256d down = _mm256_loadu_pd(ls.down.data() + at), s = _mm256_loadu_pd(ls.s.data() + at);
      const __m256d q = _mm256_loadu_pd(ls.q.data() + at);
      const __m256d big_x = _mm256_blendv_pd(vx, ny, down), big_y = _mm256_blendv_pd(vy, nx, down);
      const __m256d first = _mm256_cmp_pd(_mm256_add_pd(_mm256_loadu_pd(ls.p.data() + at), _mm256_mul_pd(s, lo_f)),
                                          big_x, _CMP_LE_OQ);
      const __m256d second = _mm256_cmp_pd(_mm256_add_pd(q, _mm256_mul_pd(s, hi_f)), big_y, _CMP_GE_OQ);
      const int meet = _mm256_movemask_pd(_mm256_and_pd(first, second));
      if (meet != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(meet)));
      const __m256d ratio = _mm256_mul_pd(_mm256_sub_pd(big_y, q), _mm256_loadu_pd(ls.inv.data() + at));
      least = _mm256_min_pd(least, _mm256_blendv_pd(none, ratio, first));
    }
    const __m128d two = _mm_min_pd(_mm256_castpd256_pd128(least), _mm256_extractf128_pd(least, 1));
    const double m = _mm_cvtsd_f64(_mm_min_sd(two, _mm_unpackhi_pd(two, two)));
    end = m == std::numeric_limits<double>::infinity() ? std::numeric_limits<long long>::max() : detail::reach_ceiling(m);
    return 4 * groups;
  }
  // True when no kept hkl of line i's phase meets it for F in f_lo..f_hi
  // (the line has no h l = 0 candidate). A line found empty keeps how far
  // F_hi may then grow with it still empty, and a later box of the loop
  // inside that reach is answered without a scan.
  bool line_empty(int i, long long f_lo, long long f_hi) {
    const auto u = static_cast<std::size_t>(i - 1);
    empty_reach& r = empty_to_[u];
    if (r.gen == gen_ && r.holds(f_lo, f_hi)) return true;
    const int phase_n = i <= 5 ? 1 : 2;
    const long long x = x_[u], y = y_[u];
    if (lane_line_[u]) {
      const lanes& ls = lanes_of(phase_n);
      if (ls.ok) {
        // From the group of the hkl that last met the line on, round to it.
        const std::size_t g0 = last_[u] / 4 < ls.groups ? last_[u] / 4 : 0;
        long long end = 0;
        const std::size_t j = lanes_verdict(ls, x, y, f_lo, f_hi, g0, end);
        if (j < 4 * ls.groups) return last_[u] = j, false;
        r.gen = gen_, r.from = f_lo, r.to = end;
        return true;
      }
    }
    const probes& ps = probes_of(phase_n);
    const probe* const p = ps.all.data();
    const std::size_t up = ps.n_up, n = ps.all.size();
    // From the hkl that last met the line on, round to it: the h l > 0
    // ones take F_lo in Q_lo and F_hi in Q_hi, the others the other way.
    const std::size_t from = last_[u] < n ? last_[u] : 0;
    std::size_t j;
    if (from < up) {
      if ((j = first_meeting(p, from, up, x, y, f_lo, f_hi)) < up ||
          (j = first_meeting(p, up, n, x, y, f_hi, f_lo)) < n || (j = first_meeting(p, 0, from, x, y, f_lo, f_hi)) < from)
        return last_[u] = j, false;
    } else {
      if ((j = first_meeting(p, from, n, x, y, f_hi, f_lo)) < n || (j = first_meeting(p, 0, up, x, y, f_lo, f_hi)) < up ||
          (j = first_meeting(p, up, from, x, y, f_hi, f_lo)) < from)
        return last_[u] = j, false;
    }
    r = reach_from(ps, x, y, f_lo);
    r.gen = gen_;
    return true;
  }
  // The F_hi up to which a line stays empty from some F_lo on. A probe meets
  // the line over [F_lo, F_hi] when both of its tests hold: with h l > 0,
  // lo + h l F_lo <= x (fails from some F_lo on) and h l F_hi >= y - hi;
  // with h l < 0, hi + h l F_lo >= y (the same) and -h l F_hi >= lo - x.
  // So from a given F_lo on (where the first test of fewer probes holds)
  // the line is empty while F_hi den < num, num / den the least of the
  // ratios (y - hi) / (h l) and (lo - x) / (-h l) of the probes whose first
  // test holds at that F_lo; den = 0 (num 1) when no probe's does, and the
  // line is empty whatever F_hi. Exact integers: the ratios are compared
  // by cross products (|num| below 2^41, den at most 20).
  // The reach is kept as the least F_hi from which the line may not be
  // empty, the least ratio's ceiling `to` (held at the top when den = 0):
  // for an integer F_hi, F_hi den < num exactly when F_hi < to.
  struct empty_reach {
    unsigned long long gen = 0;  // the loop it was found in (gen_)
    long long from = std::numeric_limits<long long>::max(), to = 0;
    bool holds(long long f_lo, long long f_hi) const { return f_lo >= from && f_hi < to; }
    // The least F_hi from which the line may not be empty (held at the top).
    long long end() const { return to; }
  };
  // The reach of a line from F_lo = f on, asked after a scan that found it
  // empty from f (so every num taken is above 0).
  static empty_reach reach_from(const probes& ps, long long x, long long y, long long f) {
    long long num = 1, den = 0;
    const probe* const p = ps.all.data();
    const std::size_t up = ps.n_up, n = ps.all.size();
    auto take = [&num, &den](bool first_test, long long num_j, long long den_j) {
      if (first_test && num_j * den < num * den_j) num = num_j, den = den_j;
    };
    for (std::size_t j = 0; j < up; ++j) take(p[j].lo + p[j].hl * f <= x, y - p[j].hi, p[j].hl);
    for (std::size_t j = up; j < n; ++j) take(p[j].hi + p[j].hl * f >= y, p[j].lo - x, -p[j].hl);
    empty_reach r;
    r.from = f;
    r.to = den == 0 ? std::numeric_limits<long long>::max() : (num + den - 1) / den;
    return r;
  }
  // The first of probes j..end - 1 with lo + hl f_q <= x and
  // hi + hl f_r >= y, or end. Both tests are made at once, as the sign of
  // (x - Q_lo) | (Q_hi - y) (both differences lie far inside the range), so
  // that the loop branches only on a hit: the first test alone would branch
  // either way, and mostly unpredictably.
  static std::size_t first_meeting(const probe* p, std::size_t j, std::size_t end, long long x, long long y,
                                   long long f_q, long long f_r) {
    for (; j < end; ++j)
      if (((x - (p[j].lo + p[j].hl * f_q)) | (p[j].hi + p[j].hl * f_r - y)) >= 0) break;
    return j;
  }
  bool started_ = false, started_once_ = false;
  tric_bounds box_;
  // Counts the changes of the A..D parts' and E gates' inputs between
  // loops (A..D, the lines, the fixed inputs), and the count and tables
  // each phase's were last made for (0: none).
  unsigned long long ad_gen_ = 1;
  std::array<unsigned long long, 2> made_gen_{}, made_tables_{};
  std::array<long long, 9> key_{};
  bool bare_made_ = false;
  std::array<int, max_lines> bare_{};
  std::size_t n_bare_ = 0;
  tric_bounds no_f_;
  std::array<bool, 2> collected_{};
  std::vector<cand> first_, second_;
  std::array<ad_parts, 2> ad_;
  std::array<e_gates, 2> e_gates_;
  std::vector<long long> x_, y_;
  std::vector<char> lane_line_;  // x and y within lane_reach
  std::array<bool, 2> opened_made_{}, laned_{}, probed_{};
  std::array<opened_terms, 2> opened_;
  std::array<lanes, 2> lanes_;
  std::array<lane_terms, 2> lane_terms_;
  std::array<probes, 2> probes_;
  // Counts the loops started: a line's reach holds only in its own loop.
  unsigned long long gen_ = 0;
  // The lines' q and e and the fixed inputs the windows X, Y were made from.
  class window_inputs {
   public:
    bool same(const std::array<long long, 9>& key) const {
      const auto& sc = search_common;
      const auto n = static_cast<std::ptrdiff_t>(q_.size());
      return taken_ && same_new_key(key, key_) && std::equal(q_.begin(), q_.end(), sc.iq_obs.v.begin()) &&
             std::equal(e_.begin(), e_.begin() + n, sc.iq_err.v.begin());
    }
    void take(const std::array<long long, 9>& key) {
      const auto& sc = search_common;
      taken_ = true;
      key_ = key;
      const auto n = static_cast<std::ptrdiff_t>(std::clamp(jcount.n_fom, 0, max_lines));
      q_.assign(sc.iq_obs.v.begin(), sc.iq_obs.v.begin() + n);
      e_.assign(sc.iq_err.v.begin(), sc.iq_err.v.begin() + n);
    }

   private:
    bool taken_ = false;
    std::array<long long, 9> key_{};
    std::vector<int> q_, e_;
  } lines_;
  std::vector<std::size_t> last_;
  std::vector<empty_reach> empty_to_;
  std::array<int, 2> hint_{};
  // The lines first..last of the loop's box [f_lo, f_hi] that lost_below
  // last counted, and how many were empty (valid until the loop or its
  // h l = 0 lists change).
  struct counted {
    bool valid = false;
    long long f_lo = 0, f_hi = 0;
    int first = 0, last = 0, empty = 0;
  } counted_;
};

f_loop_screen screen;

}  // namespace

bool detail::f_run_lost(const tric_bounds& b) {
  const int limit = search_common.unindexed_limit;
  return limit >= 1 && mt.hl0_valid == 0 && screen.empty_lines(b, 1, 5, limit) >= limit;
}

long long detail::f_run_lost_below(const tric_bounds& b) {
  const int limit = search_common.unindexed_limit;
  if (limit < 1 || mt.hl0_valid != 0 || !screen.ready(b)) return b.hi[5];
  return screen.lost_below(b, 1, 5, limit);
}

namespace {

// The lines above this one have empty h l = 0 lists (the lines trihkl and
// hl0_from_six may have written).
int hl0_top = max_lines;

// A trihkl box that failed on lines 1..5 leaves the h l = 0 candidates of
// lines 6 onwards to be found when a later box of its F loop needs them (the
// same hkl in the same order: their Q does not depend on F).
struct {
  bool pending = false;
  tric_bounds box;
} later_lines;

// The second phase of trihkl for the h l = 0 candidates from..to - 1 of the
// tables' second_hl0 over box b, appended to lists[i - 1] of lines 6 onwards.
void hl0_second(const tric_bounds& b, std::size_t from, std::size_t to, std::vector<hkl_t>* lists) {
  const auto& sc = search_common;
  const auto& tb = tables.current();
  auto add_hl0 = [&](int i, const hkl_term& t) { lists[i - 1].push_back(hkl_t{t.h, t.k, t.l}); };
  // Only the hkl whose Q_lo meets the phase's gate on Q_lo are asked.
  const long long x = static_cast<long long>(sc.iq_obs(sc.n_search)) + sc.iq_err(sc.n_search);
  lines_six.make();
  for (const std::uint32_t j : tables.hl0_low_enough(b, x, from, to)) {
    const hkl_term& t = tb.second_hl0[j];
    long long qlo, qhi;
    q_bounds(b, t, qlo, qhi);
    if (!second_phase_gates(qlo, qhi)) continue;
    if (lines_six.masked && sc.iq_obs(6) <= qhi + sc.iq_err(6)) {
      for (std::uint64_t m = lines_six.fit_mask(qlo, qhi); m != 0; m &= m - 1) add_hl0(6 + std::countr_zero(m), t);
    } else if (sc.iq_obs(6) <= qhi + sc.iq_err(6)) {
      for (int i = 6; i <= sc.n_search; ++i)
        if (fits(qlo, qhi, i)) add_hl0(i, t);
    }
    if (jcount.n_fom != sc.n_search)
      for (int i = jcount.n_fom; i >= sc.n_search + 1; --i)
        if (fits(qlo, qhi, i)) add_hl0(i, t);
  }
}

// What the h l = 0 candidates of lines 6 onwards are made from besides the
// bounds of the box: the tables, the line counts and the lines' q and e.
class hl0_inputs {
 public:
  // True when they are those last taken.
  bool same() const {
    const auto& sc = search_common;
    const std::array<long long, 3> k{static_cast<long long>(tables.made_count()), sc.n_search, jcount.n_fom};
    const auto n = static_cast<std::ptrdiff_t>(q_.size());
    return taken_ && same_new_key(k, key_) && std::equal(q_.begin(), q_.end(), sc.iq_obs.v.begin()) &&
           std::equal(e_.begin(), e_.begin() + n, sc.iq_err.v.begin());
  }
  void take() {
    const auto& sc = search_common;
    taken_ = true;
    key_ = {static_cast<long long>(tables.made_count()), sc.n_search, jcount.n_fom};
    const auto n = static_cast<std::ptrdiff_t>(std::clamp(jcount.n_fom, 0, max_lines));
    q_.assign(sc.iq_obs.v.begin(), sc.iq_obs.v.begin() + n);
    e_.assign(sc.iq_err.v.begin(), sc.iq_err.v.begin() + n);
  }

 private:
  bool taken_ = false;
  std::array<long long, 3> key_{};
  std::vector<int> q_, e_;
};

// The h l = 0 candidates of lines 1..n_fom from hkl from..to - 1 of
// second_hl0 over one box, side by side: those of line i are all[at[i - 1]]
// up to all[at[i]].
struct hl0_part {
  std::vector<hkl_t> all;
  std::vector<std::uint32_t> at;
  void make(const tric_bounds& b, std::size_t from, std::size_t to, std::vector<std::vector<hkl_t>>& room) {
    const auto n = static_cast<std::size_t>(std::clamp(jcount.n_fom, 0, max_lines));
    if (room.size() < n) room.resize(n);
    for (auto& v : room) v.clear();
    hl0_second(b, from, to, room.data());
    all.clear();
    at.assign(1, 0);
    for (std::size_t u = 0; u < n; ++u) {
      all.insert(all.end(), room[u].begin(), room[u].end());
      at.push_back(static_cast<std::uint32_t>(all.size()));
    }
  }
  // Appends them to lists[0 ..].
  void append_to(std::vector<hkl_t>* lists) const {
    for (std::size_t u = 0; u + 1 < at.size(); ++u)
      if (at[u] != at[u + 1]) lists[u].insert(lists[u].end(), all.begin() + at[u], all.begin() + at[u + 1]);
  }
};

// The h l = 0 candidates of lines 6 onwards come from the hkl with h = 0,
// whose Q takes only B, C and E, and from those with h >= 1, l = 0, whose Q
// takes only A, B and D: the second part is kept for the last A, B, D (it
// stays along the E steps of one D step).
class hl0_l0_kept {
 public:
  // The l = 0 part for box b (the tables made).
  const hl0_part& of(const tric_bounds& b) {
    const std::array<long long, 6> abd{b.lo[0], b.hi[0], b.lo[1], b.hi[1], b.lo[3], b.hi[3]};
    if (!inputs_.same()) {
      inputs_.take();
      valid_ = false;
    }
    if (!valid_ || !same_new_key(abd, abd_)) {
      valid_ = true;
      abd_ = abd;
      part_.make(b, tables.hl0_l0, tables.second_hl0.size(), room_);
    }
    return part_;
  }

 private:
  hl0_inputs inputs_;
  bool valid_ = false;
  std::array<long long, 6> abd_{};
  hl0_part part_;
  std::vector<std::vector<hkl_t>> room_;
} hl0_l0;

// The second phase of trihkl for the h l = 0 candidates only, into the h l = 0
// lists of lines 6 onwards (those with h = 0, then those with l = 0, as the
// tables give them).
void hl0_from_six(const tric_bounds& b) {
  hl0_top = std::max(hl0_top, jcount.n_fom);
  const auto& tb = tables.current();
  hl0_second(b, 0, tb.hl0_l0, mt.hl0.data());
  hl0_l0.of(b).append_to(mt.hl0.data());
  screen.hl0_changed();
}

// The hkl of trihkl's two phases that can meet their gates in the F loop.
e_gates trihkl_first_gates, trihkl_second_gates;

// How far the Q bounds of the candidates of the level-1 lists reach over the
// box the lists were made for: the largest magnitude of Q_lo and Q_hi of any
// of them. Q_lo and Q_hi over a box inside that one are values of the form at
// points of it, so they lie between that box's bounds; the lists of the later
// levels hold only candidates of the level-1 lists. Asked when a later level
// first needs it after the lists are made (trihkl and trihklb make them).
class first_lists_reach {
 public:
  void made(const tric_bounds& b) {
    stale_ = true;
    box_ = b;
  }
  // True when every candidate of the level-1 lists keeps its Q bounds over
  // b within the 32-bit range, b lying inside the box of the lists.
  bool covers(const tric_bounds& b) {
    if (stale_) find();
    if (!valid_) return false;
    for (std::size_t p = 0; p < 6; ++p)
      if (b.lo[p] < box_.lo[p] || b.hi[p] > box_.hi[p] || b.lo[p] > b.hi[p]) return false;
    return true;
  }

 private:
  void find() {
    stale_ = false;
    long long reach = 0;
    for (int i = 1; i <= jcount.n_fom; ++i)
      for (const hkl_t& c : baf.lists.list(i, 1)) {
        long long qlo, qhi;
        q_bounds(box_, term_of(c.h, c.k, c.l), qlo, qhi);
        reach = std::max({reach, qlo < 0 ? -qlo : qlo, qhi < 0 ? -qhi : qhi});
      }
    valid_ = reach <= std::numeric_limits<int>::max();
  }
  bool stale_ = false, valid_ = false;
  tric_bounds box_;
};

first_lists_reach first_reach;

}  // namespace

void trihkl(const tric_bounds& b) {
  screen.loop_begun();
  mt.hl0_valid = 0;
  // Most first boxes fail on lines 1..5: the lists of lines 6 onwards are
  // cleared when they are made (nothing reads them before), and only the h
  // l = 0 lists that may hold candidates are cleared.
  baf.n_unindexed(1) = 0;
  for (int i = 1; i <= std::min(5, jcount.n_fom); ++i) baf.lists.list(i, 1).clear();
  first_reach.made(b);
  for (int i = 1; i <= hl0_top; ++i) mt.hl0[static_cast<std::size_t>(i - 1)].clear();
  hl0_top = 5;
  const auto& t = tables.current();
  const auto& first = trihkl_first.of(b, t.first);
  // With F inside the loop's range an hkl that meets no gate for any F of
  // the loop is passed over.
  const bool in_loop = b.lo[5] >= 0 && b.lo[5] <= b.hi[5] && b.hi[5] <= mt.f_cap;
  const long long e_lo = b.lo[4], e_hi = b.hi[4];
  // The windows of lines 1..5 (fits: qlo <= q + e and qhi >= q - e) and the
  // phase's gates, held here: the lines a term fits are found without a
  // branch on each.
  const auto& sc = search_common;
  long long up[5], down[5];
  for (int i = 1; i <= 5; ++i) {
    up[i - 1] = static_cast<long long>(sc.iq_obs(i)) + sc.iq_err(i);
    down[i - 1] = static_cast<long long>(sc.iq_obs(i)) - sc.iq_err(i);
  }
  const long long gate_lo = up[4], gate_hi = down[0];
  auto first_term = [&](std::size_t j) {
    const hkl_term& c = t.first[j];
    long long qlo, qhi;
    q_bounds(b, c, first[j], qlo, qhi);
    if (qlo > gate_lo || qhi < gate_hi) return;  // first_phase_gates
    unsigned m = 0;
    for (unsigned u = 0; u < 5; ++u) m |= static_cast<unsigned>((qlo <= up[u]) & (qhi >= down[u])) << u;
    for (; m != 0; m &= m - 1) add(1 + std::countr_zero(m), c.h, c.k, c.l, c.hl == 0);
  };
  if (in_loop) {
    trihkl_first_gates.of(b, t.first, first, gate_x(1), gate_y(1));
    for (const std::uint32_t j : trihkl_first_gates.open(e_lo, e_hi)) first_term(j);
  } else {
    for (std::size_t j = 0; j < t.first.size(); ++j) first_term(j);
  }
  // A box that fails on lines 1..5 is not read further: lines 6 onwards wait.
  later_lines.pending = count_five();
  if (later_lines.pending) {
    later_lines.box = b;
    return;
  }
  for (int i = 6; i <= jcount.n_fom; ++i) baf.lists.list(i, 1).clear();
  hl0_top = std::max(hl0_top, jcount.n_fom);
  lines_six.make();
  const auto& second = trihkl_second.of(b, t.second);
  auto second_term = [&](std::size_t j) {
    const hkl_term& c = t.second[j];
    long long qlo, qhi;
    q_bounds(b, c, second[j], qlo, qhi);
    if (second_phase_gates(qlo, qhi)) second_phase(qlo, qhi, c.h, c.k, c.l, c.hl == 0);
  };
  if (in_loop) {
    trihkl_second_gates.of(b, t.second, second, gate_x(2), gate_y(2));
    for (const std::uint32_t j : trihkl_second_gates.open(e_lo, e_hi)) second_term(j);
  } else {
    for (std::size_t j = 0; j < t.second.size(); ++j) second_term(j);
  }
}

namespace {

// Pairs of consecutive lines among 1..5 whose level-1 lists hold one
// candidate each, the same one, counted from n (as pair_test counts them):
// true when the count reaches the limit.
bool pairs_of_five_fail(int n) {
  const int limit = search_common.unindexed_limit;
  for (int i = 1; i <= 4; ++i) {
    const auto& x = baf.lists.list(i, 1);
    const auto& y = baf.lists.list(i + 1, 1);
    if (x.size() == 1 && y.size() == 1 && x[0] == y[0] && ++n >= limit) return true;
  }
  return false;
}

// trihklb; with pairs_first, false for a box that the coincident pairs of
// its lines 1..5 fail (see trihklb_unless_pairs_fail).
bool trihklb_lists(const tric_bounds& b, bool pairs_first) {
  const auto& sc = search_common;
  // A box that leaves as many of lines 1..5 without a candidate as the limit
  // allows fails here whatever its lists hold: its lists are not read.
  const int limit = sc.unindexed_limit;
  // The line screen and the lists from the F loop's kept hkl serve boxes
  // whose F lies in the loop's range.
  const bool screened = screen.ready(b);
  int empty = -1;
  if (limit >= 1 && screened) {
    empty = screen.count_empty(b, 1, 5, limit);
    if (empty >= limit) {
      baf.n_unindexed(1) = limit;
      return true;
    }
  }
  if (later_lines.pending) {
    hl0_from_six(later_lines.box);
    later_lines.pending = false;
  }
  // Lines 6 onwards fail the box in the caller's count when, with those of
  // lines 1..5, as many are left without a candidate as the limit allows.
  int more = 0;
  if (empty >= 0) {
    more = screen.count_empty(b, 6, jcount.n_fom, limit - empty);
    if (empty + more >= limit) {
      baf.n_unindexed(1) = limit;
      return true;
    }
  }
  baf.n_unindexed(1) = 0;
  first_reach.made(b);
  // The h l = 0 candidates of the box before (the same A..E) first.
  auto hl0_of = [](int from, int to) {
    for (int i = from; i <= to; ++i) baf.lists.list(i, 1) = mt.hl0[static_cast<std::size_t>(i - 1)];
  };
  if (screened) {
    // Lines 1..5 are complete after the first phase. Their coincident pairs
    // with the count of lines without a candidate (the screen's, exact below
    // the limit) may already fail the box: pair_test counts every pair of
    // lines 1..n_search from that count, and n_search is at least 6 here.
    hl0_of(1, 5);
    screen.append_h_l(b, 1);
    if (count_five()) return true;
    if (pairs_first && empty >= 0 && pairs_of_five_fail(empty + more)) {
      baf.n_unindexed(1) = empty + more;
      return false;
    }
    hl0_of(6, jcount.n_fom);
    lines_six.make();
    screen.append_h_l(b, 2);
    return true;
  }
  lines_six.make();
  hl0_of(1, jcount.n_fom);
  const auto& t = tables.current();
  for (const hkl_term& c : t.first_hl) {
    long long qlo, qhi;
    q_bounds(b, c, qlo, qhi);
    if (!first_phase_gates(qlo, qhi)) continue;
    for (int i = 1; i <= 5; ++i)
      if (fits(qlo, qhi, i)) detail::append(i, 1, c.h, c.k, c.l);
  }
  if (count_five()) return true;
  for (const hkl_term& c : t.second_hl) {
    long long qlo, qhi;
    q_bounds(b, c, qlo, qhi);
    if (second_phase_gates(qlo, qhi)) second_phase(qlo, qhi, c.h, c.k, c.l, false);
  }
  return true;
}

}  // namespace

void trihklb(const tric_bounds& b) { trihklb_lists(b, false); }

bool detail::trihklb_unless_pairs_fail(const tric_bounds& b) { return trihklb_lists(b, true); }

namespace {

typedef double v2d __attribute__((vector_size(16)));
typedef long long v2l __attribute__((vector_size(16)));

// The retest of lines against a box of a later level, two candidates at a
// time in double precision (the bounds' integers, their products with the
// indices and their sums stay far below 2^53: every value is the exact
// integer). With p = hk, kl, hl: Q_lo = the sum of the index products with
// the lower bounds + the sum of min(p, 0) times the widths of D, E, F, and
// Q_hi = the sum with the upper bounds - the same sum; that is q_bounds (a
// cross term takes its lower bound in Q_lo when p >= 0, its upper one when
// p < 0, and the other way round in Q_hi).
class line_retest {
 public:
  explicit line_retest(const tric_bounds& b) {
    for (std::size_t t = 0; t < 6; ++t) {
      lo_[t] = v2d{} + static_cast<double>(b.lo[t]);
      hi_[t] = v2d{} + static_cast<double>(b.hi[t]);
    }
    for (std::size_t t = 0; t < 3; ++t) w_[t] = hi_[t + 3] - lo_[t + 3];
  }
  // Whether candidates x and y fit [bottom, top] (-1 where they do).
  v2l fits(const hkl_t& x, const hkl_t& y, v2d top, v2d bottom) const {
    const v2d h = {static_cast<double>(x.h), static_cast<double>(y.h)};
    const v2d k = {static_cast<double>(x.k), static_cast<double>(y.k)};
    const v2d l = {static_cast<double>(x.l), static_cast<double>(y.l)};
    const v2d hk = h * k, kl = k * l, hl = h * l, zero{};
    const v2d neg = (hk < zero ? hk : zero) * w_[0] + (kl < zero ? kl : zero) * w_[1] + (hl < zero ? hl : zero) * w_[2];
    const v2d qlo = h * h * lo_[0] + k * k * lo_[1] + l * l * lo_[2] + hk * lo_[3] + kl * lo_[4] + hl * lo_[5] + neg;
    const v2d qhi = h * h * hi_[0] + k * k * hi_[1] + l * l * hi_[2] + hk * hi_[3] + kl * hi_[4] + hl * hi_[5] - neg;
    return (qlo <= top) & (qhi >= bottom);
  }
  // The candidates of `in` that fit line i, appended to `out` in order.
  void filter(int i, const std::vector<hkl_t>& in, std::vector<hkl_t>& out) const {
    v2d top, bottom;
    window(i, top, bottom);
    const std::size_t n = in.size();
    std::size_t j = 0;
    for (; j + 1 < n; j += 2) {
      const v2l f = fits(in[j], in[j + 1], top, bottom);
      if (f[0]) out.push_back(in[j]);
      if (f[1]) out.push_back(in[j + 1]);
    }
    if (j < n && fits(in[j], in[j], top, bottom)[0]) out.push_back(in[j]);
  }

 private:
  static void window(int i, v2d& top, v2d& bottom) {
    const double q = search_common.iq_obs(i), e = search_common.iq_err(i);
    top = v2d{} + (q + e);
    bottom = v2d{} + (q - e);
  }
  std::array<v2d, 6> lo_, hi_;
  std::array<v2d, 3> w_;
};

// The retest of lines 1..n_fom of `level` from the lists of level - 1, as
// detail::retest_level: the number of lines left without candidates goes
// from that of level - 1 into n_unindexed(level); returns the line that
// brought it to the limit (the lists of the lines after it are not made), or
// 0 when none did.
int retest_double(const tric_bounds& b, int level, int limit) {
  const line_retest t(b);
  baf.n_unindexed(level) = baf.n_unindexed(level - 1);
  for (int i = 1; i <= jcount.n_fom; ++i) {
    auto& out = baf.lists.list(i, level);
    out.clear();
    const auto& in = baf.lists.list(i, level - 1);
    if (in.empty()) continue;
    t.filter(i, in, out);
    if (out.empty() && ++baf.n_unindexed(level) == limit) return i;
  }
  return 0;
}

// Room for the kept candidates of the lines before they become their lists.
std::vector<hkl_t> kept_room;

hkl_t* room_for(std::size_t n) {
  if (kept_room.size() < n) kept_room.resize(n);
  return kept_room.data();
}

using detail::line_probe;

// The same retest four candidates at a time in 32-bit integers, for a box
// that keeps the Q bounds of every candidate of the lists inside their range.
// Q_lo and Q_hi are values of the form at a corner of the box, so that they
// lie within (h^2 + k^2 + l^2) M + (|hk| + |kl| + |hl|) N, with M the largest
// magnitude of A, B, C in the box and N that of D, E, F; the candidates come
// from hkl_tables, whose pairs of these two sums it keeps. Products and sums
// that wrap on the way still end on the exact value, which is all that is
// compared.
bool fits_int32(const tric_bounds& b) {
  // The largest magnitude over [lo, hi] is the larger of hi and -lo.
  auto big = [&](std::size_t t) { return std::max(static_cast<long long>(b.hi[t]), -static_cast<long long>(b.lo[t])); };
  const long long m = std::max({big(0), big(1), big(2)}), n = std::max({big(3), big(4), big(5)});
  constexpr long long range = std::numeric_limits<int>::max();
  if (tables.reach_sq() * m + tables.reach_cross() * n < range) return true;
  for (const auto& [sq, cross] : tables.reach())
    if (sq * m + cross * n >= range) return false;
  return !tables.reach().empty();
}

// Which of four candidates miss [bottom, top] over the box whose bounds u
// holds (lo 0..5, hi 0..5, widths of D, E, F): bit t for candidate t. hk16
// holds their h in its low four 16-bit lanes and their k in its high four,
// l16 their l in its low four.
[[gnu::target("sse4.1"), gnu::always_inline]] inline unsigned miss_bits_int(const __m128i* u, __m128i top,
                                                                           __m128i bottom, __m128i hk16,
                                                                           __m128i l16) {
  const __m128i h = _mm_cvtepi16_epi32(hk16), k = _mm_cvtepi16_epi32(_mm_srli_si128(hk16, 8));
  const __m128i l = _mm_cvtepi16_epi32(l16), zero = _mm_setzero_si128();
  const __m128i hk = _mm_mullo_epi32(h, k), kl = _mm_mullo_epi32(k, l), hl = _mm_mullo_epi32(h, l);
  const __m128i h2 = _mm_mullo_epi32(h, h), k2 = _mm_mullo_epi32(k, k), l2 = _mm_mullo_epi32(l, l);
  const __m128i neg = _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(_mm_min_epi32(hk, zero), u[12]),
                                                  _mm_mullo_epi32(_mm_min_epi32(kl, zero), u[13])),
                                    _mm_mullo_epi32(_mm_min_epi32(hl, zero), u[14]));
  const __m128i slo = _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(h2, u[0]), _mm_mullo_epi32(k2, u[1])),
                                                  _mm_add_epi32(_mm_mullo_epi32(l2, u[2]), _mm_mullo_epi32(hk, u[3]))),
                                    _mm_add_epi32(_mm_mullo_epi32(kl, u[4]), _mm_mullo_epi32(hl, u[5])));
  const __m128i shi = _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(h2, u[6]), _mm_mullo_epi32(k2, u[7])),
                                                  _mm_add_epi32(_mm_mullo_epi32(l2, u[8]), _mm_mullo_epi32(hk, u[9]))),
                                    _mm_add_epi32(_mm_mullo_epi32(kl, u[10]), _mm_mullo_epi32(hl, u[11])));
  const __m128i qlo = _mm_add_epi32(slo, neg), qhi = _mm_sub_epi32(shi, neg);
  const __m128i miss = _mm_or_si128(_mm_cmpgt_epi32(qlo, top), _mm_cmpgt_epi32(bottom, qhi));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(miss)));
}

// miss_bits_int of the four candidates from c (they lie at bytes 0, 6, 12
// and 18: the first 16 bytes and the 16 from byte 8 hold them all).
[[gnu::target("sse4.1"), gnu::always_inline]] inline unsigned miss_bits_int(const __m128i* u, __m128i top,
                                                                           __m128i bottom, const hkl_t* c) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(c) + 8));
  const __m128i hk16 =
      _mm_or_si128(_mm_shuffle_epi8(x, _mm_setr_epi8(0, 1, 6, 7, 12, 13, -1, -1, 2, 3, 8, 9, 14, 15, -1, -1)),
                   _mm_shuffle_epi8(y, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 10, 11, -1, -1, -1, -1, -1, -1, 12, 13)));
  const __m128i l16 =
      _mm_or_si128(_mm_shuffle_epi8(x, _mm_setr_epi8(4, 5, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
                   _mm_shuffle_epi8(y, _mm_setr_epi8(-1, -1, -1, -1, 8, 9, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1)));
  return miss_bits_int(u, top, bottom, hk16, l16);
}

// miss_bits_int of the one to three candidates of a short list (lanes beyond
// hold 0 0 0), gathered one by one.
[[gnu::target("sse4.1"), gnu::always_inline]] inline unsigned miss_bits_short(const __m128i* u, __m128i top,
                                                                             __m128i bottom, const hkl_t* c,
                                                                             std::size_t n) {
  const std::int16_t h1 = n > 1 ? c[1].h : 0, k1 = n > 1 ? c[1].k : 0, l1 = n > 1 ? c[1].l : 0;
  const std::int16_t h2 = n > 2 ? c[2].h : 0, k2 = n > 2 ? c[2].k : 0, l2 = n > 2 ? c[2].l : 0;
  return miss_bits_int(u, top, bottom, _mm_setr_epi16(c[0].h, h1, h2, 0, c[0].k, k1, k2, 0),
                       _mm_setr_epi16(c[0].l, l1, l2, 0, 0, 0, 0, 0));
}

const bool retest_in_int = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1") != 0;
}();

bool use_int(const tric_bounds& b) { return retest_in_int && (fits_int32(b) || first_reach.covers(b)); }

[[gnu::target("sse4.1")]] int retest_int(const tric_bounds& b, int level, int limit) {
  __m128i u[15];
  for (std::size_t t = 0; t < 6; ++t) u[t] = _mm_set1_epi32(b.lo[t]), u[t + 6] = _mm_set1_epi32(b.hi[t]);
  for (std::size_t t = 0; t < 3; ++t) u[t + 12] = _mm_set1_epi32(b.hi[t + 3] - b.lo[t + 3]);
  int& lost = baf.n_unindexed(level);
  lost = baf.n_unindexed(level - 1);
  constexpr long long int_top = std::numeric_limits<int>::max();
  for (int i = 1; i <= jcount.n_fom; ++i) {
    auto& out = baf.lists.list(i, level);
    out.clear();
    const auto& in = baf.lists.list(i, level - 1);
    const std::size_t n = in.size();
    if (n == 0) continue;
    const hkl_t* c = in.data();
    const long long q = search_common.iq_obs(i), e = search_common.iq_err(i);
    // Every Q bound lies below 2^31 - 1, so a window that reaches beyond
    // takes the largest integer for its top (and its bottom).
    const __m128i top = _mm_set1_epi32(static_cast<int>(std::min(q + e, int_top)));
    const __m128i bottom = _mm_set1_epi32(static_cast<int>(std::clamp(q - e, -int_top, int_top)));
    if (n < 4) {
      const unsigned miss = miss_bits_short(u, top, bottom, c, n);
      for (std::size_t j = 0; j < n; ++j)
        if (((miss >> j) & 1u) == 0) out.push_back(c[j]);
    } else {
      hkl_t* const room = room_for(n);
      std::size_t m = 0, j = 0;
      for (; j + 4 <= n; j += 4) {
        const unsigned keep = ~miss_bits_int(u, top, bottom, c + j);
        room[m] = c[j];
        m += keep & 1u;
        room[m] = c[j + 1];
        m += (keep >> 1) & 1u;
        room[m] = c[j + 2];
        m += (keep >> 2) & 1u;
        room[m] = c[j + 3];
        m += (keep >> 3) & 1u;
      }
      if (j < n) {
        // The last one to three from the last four of the list.
        const unsigned keep = ~miss_bits_int(u, top, bottom, c + (n - 4)) >> (4 - (n - j));
        for (std::size_t t = 0; j + t < n; ++t) {
          room[m] = c[j + t];
          m += (keep >> t) & 1u;
        }
      }
      for (std::size_t t = 0; t < m; ++t) out.push_back(room[t]);
    }
    if (out.empty() && ++lost == limit) return i;
  }
  return 0;
}




}  // namespace

bool detail::lines_lost(const tric_bounds& b, int level) {
  int lost = baf.n_unindexed(level);
  const int limit = search_common.unindexed_limit;
  const line_probe t(b);
  for (int i = 1; i <= jcount.n_fom; ++i) {
    const auto& in = baf.lists.list(i, level);
    if (!in.empty() && !t.any(i, in) && ++lost >= limit) return true;
  }
  return false;
}

namespace {
// The line that made the last box of each level fail.
std::array<int, 9> last_failed{};

// The box that quick_lost last found not surely failing, with its level and
// the line it asked: trihkl1 on that box does not ask again (the search asks
// quick_lost of a child before its other tests, and trihkl1 then follows
// with the same lists; were they changed, the retest in full still gives the
// verdict).
struct {
  bool valid = false;
  tric_bounds box;
  int level = 0, hint = 0;
  bool same(const tric_bounds& b, int lv, int h) const {
    return valid && level == lv && hint == h && same_key(box.lo, b.lo) && same_key(box.hi, b.hi);
  }
} not_lost;
}  // namespace

bool detail::quick_lost(const tric_bounds& b, int level) {
  const int hint = last_failed[static_cast<std::size_t>(level)];
  not_lost.valid = false;
  if (hint < 1 || hint > jcount.n_fom || baf.n_unindexed(level - 1) + 1 != search_common.unindexed_limit) return false;
  const auto& in = baf.lists.list(hint, level - 1);
  const bool lost = !in.empty() && !line_probe(b).any(hint, in);
  if (!lost) not_lost = {true, b, level, hint};
  return lost;
}

void trihkl1(const tric_bounds& b, int level) {
  // The line that made the last box of this level fail often makes the next
  // one fail too. When one more line without candidates fails the box, that
  // line is asked first: a box that fails is not read further, one that
  // passes gets its lists in full as before.
  auto& hint = last_failed[static_cast<std::size_t>(level)];
  const int limit = search_common.unindexed_limit;
  // The lists of level - 1 in full; those of level are made here.
  detail::kid_lists_written(level - 1);
  detail::drop_kid_view(level);
  if (!not_lost.same(b, level, hint) && detail::quick_lost(b, level)) {
    baf.lists.list(hint, level).clear();
    baf.n_unindexed(level) = limit;
    return;
  }
  not_lost.valid = false;
  // Every line in order, as detail::retest_level: the box fails at the line
  // that brings the count of lines without candidates to the limit.
  const int failed = use_int(b) ? retest_int(b, level, limit) : retest_double(b, level, limit);
  if (failed != 0) hint = failed;
}

}  // namespace dikhot
