// Candidate hkl lists of the triclinic search: a box of the six coefficients
// of Q(hkl) = A h^2 + B k^2 + C l^2 + D hk + E kl + F hl, as integer images.
#include <cstdlib>

#include "dikhot_internal.h"

namespace dikhot {

namespace detail {
mt_block mt;
}

namespace {

using detail::fits;
using detail::mt;

inline void q_bounds(const tric_bounds& b, int h, int k, int l, long long& qlo, long long& qhi) {
  const long long h2 = static_cast<long long>(h) * h, k2 = static_cast<long long>(k) * k, l2 = static_cast<long long>(l) * l;
  qlo = b.lo[0] * h2 + b.lo[1] * k2 + b.lo[2] * l2;
  qhi = b.hi[0] * h2 + b.hi[1] * k2 + b.hi[2] * l2;
  const long long p[3] = {static_cast<long long>(h) * k, static_cast<long long>(k) * l, static_cast<long long>(h) * l};
  for (int t = 0; t < 3; ++t) {
    const long long lo = b.lo[static_cast<std::size_t>(3 + t)], hi = b.hi[static_cast<std::size_t>(3 + t)];
    if (p[t] >= 0) {
      qlo += p[t] * lo;
      qhi += p[t] * hi;
    } else {
      qlo += p[t] * hi;
      qhi += p[t] * lo;
    }
  }
}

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

}  // namespace

void trihkl(const tric_bounds& b) {
  const auto& sc = search_common;
  mt.hl0_valid = 0;
  detail::clear_level(1);
  for (int i = 1; i <= jcount.n_fom; ++i) mt.hl0[static_cast<std::size_t>(i - 1)].clear();
  for (int h = 0; h <= sc.hmax5; ++h)
    for (int k = h == 0 ? 0 : -sc.kmax5; k <= sc.kmax5; ++k) {
      if (h + std::abs(k) > 6) continue;
      for (int l = (h == 0 && k == 0) ? 0 : -sc.lmax5; l <= sc.lmax5; ++l) {
        if ((h == 0 && k == 0 && l == 0) || h + std::abs(k) + std::abs(l) > 6) continue;
        long long qlo, qhi;
        q_bounds(b, h, k, l, qlo, qhi);
        if (!first_phase_gates(qlo, qhi)) continue;
        for (int i = 1; i <= 5; ++i)
          if (fits(qlo, qhi, i)) add(i, h, k, l, h * l == 0);
      }
    }
  count_five();
  for (int h = 0; h <= sc.hmax_n; ++h)
    for (int k = h == 0 ? 0 : -sc.kmax_n; k <= sc.kmax_n; ++k)
      for (int l = (h == 0 && k == 0) ? 0 : -sc.lmax_n; l <= sc.lmax_n; ++l) {
        if ((h == 0 && k == 0 && l == 0) || h + std::abs(k) + std::abs(l) > 9) continue;
        long long qlo, qhi;
        q_bounds(b, h, k, l, qlo, qhi);
        if (second_phase_gates(qlo, qhi)) second_phase(qlo, qhi, h, k, l, h * l == 0);
      }
}

void trihklb(const tric_bounds& b) {
  const auto& sc = search_common;
  baf.n_unindexed(1) = 0;
  // The h l = 0 candidates of the box before (the same A..E) first.
  for (int i = 1; i <= jcount.n_fom; ++i) baf.lists.list(i, 1) = mt.hl0[static_cast<std::size_t>(i - 1)];
  for (int h = 1; h <= sc.hmax5; ++h)
    for (int k = -sc.kmax5; k <= sc.kmax5; ++k) {
      if (h + std::abs(k) > 6) continue;
      for (int l = -sc.lmax5; l <= sc.lmax5; ++l) {
        if (l == 0 || h + std::abs(k) + std::abs(l) > 9) continue;
        long long qlo, qhi;
        q_bounds(b, h, k, l, qlo, qhi);
        if (!first_phase_gates(qlo, qhi)) continue;
        for (int i = 1; i <= 5; ++i)
          if (fits(qlo, qhi, i)) detail::append(i, 1, h, k, l);
      }
    }
  if (count_five()) return;
  for (int h = 1; h <= sc.hmax_n; ++h)
    for (int k = -sc.kmax_n; k <= sc.kmax_n; ++k)
      for (int l = -sc.lmax_n; l <= sc.lmax_n; ++l) {
        if (l == 0 || h + std::abs(k) + std::abs(l) > 9) continue;
        long long qlo, qhi;
        q_bounds(b, h, k, l, qlo, qhi);
        if (second_phase_gates(qlo, qhi)) second_phase(qlo, qhi, h, k, l, false);
      }
}

void trihkl1(const tric_bounds& b, int level) {
  detail::retest_level(level, [&](const hkl_t& c, long long& lo, long long& hi) { q_bounds(b, c.h, c.k, c.l, lo, hi); });
}

}  // namespace dikhot
