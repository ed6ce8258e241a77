// Boxes of the triclinic job's search, the blocks the tests of its level-1
// lists start from, and the rule those lists follow written out plainly.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"

namespace dikhot_test {

using dikhot::hkl_t;
using dikhot::jcount;
using dikhot::search_common;
using dikhot::tric_bounds;

// The Niggli form of the triclinic job's generating cell: A..F of 1/d^2, per A^2.
inline constexpr std::array<float, 6> tric_centre{0.002864f, 0.012229f, 0.021316f, 0.003733f, 0.000486f, 0.000639f};

// A box of the triclinic job's search near tric_centre, s wide in A..E, D
// moved by d_shift and E by e_shift, F from f_lo over f_width.
inline dikhot::tric_bounds tric_box_at(float d_shift, float e_shift, float f_lo, float f_width, float s) {
  dikhot::tric_bounds b;
  for (std::size_t p = 0; p < 6; ++p) {
    float lo = tric_centre[p] - 0.5f * s, hi = lo + s;
    if (p == 3) lo += d_shift, hi += d_shift;
    if (p == 4) lo += e_shift, hi += e_shift;
    if (p == 5) lo = f_lo, hi = f_lo + f_width;
    b.lo[p] = static_cast<int>(dikhot::search_common.q_scale * lo);
    b.hi[p] = static_cast<int>(dikhot::search_common.q_scale * hi);
  }
  return b;
}

// The same box, s wide in each coefficient (a level-1 box by default); F
// from f_lo over f_width when f_lo is given (not negative).
inline dikhot::tric_bounds tric_box(float d_shift, float e_shift, float f_lo = -1.0f, float f_width = 0.0f,
                                    float s = 0.0027f) {
  if (f_lo < 0.0f) f_lo = tric_centre[5] - 0.5f * s, f_width = s;
  return tric_box_at(d_shift, e_shift, f_lo, f_width, s);
}

// The blocks of the triclinic job with indices up to 8 in every phase and
// the given limit of lines without a candidate.
inline void prepare_triclinic_lists(int unindexed_limit) {
  prepare(load_job("triclinic"));
  auto& sc = dikhot::search_common;
  sc.hmax5 = sc.kmax5 = sc.lmax5 = sc.hmax_n = sc.kmax_n = sc.lmax_n = 8;
  sc.unindexed_limit = unindexed_limit;
}

// The triclinic candidate rule written out plainly: the integer Q bounds of
// hkl over a box and the fit of line i.
inline void tric_q(const tric_bounds& b, int h, int k, int l, long long& qlo, long long& qhi) {
  const long long sq[3] = {1LL * h * h, 1LL * k * k, 1LL * l * l}, p[3] = {1LL * h * k, 1LL * k * l, 1LL * h * l};
  qlo = qhi = 0;
  for (int t = 0; t < 3; ++t) {
    qlo += b.lo[t] * sq[t] + p[t] * (p[t] >= 0 ? b.lo[3 + t] : b.hi[3 + t]);
    qhi += b.hi[t] * sq[t] + p[t] * (p[t] >= 0 ? b.hi[3 + t] : b.lo[3 + t]);
  }
}

inline bool tric_fits(long long qlo, long long qhi, int i) {
  const auto& sc = search_common;
  return qlo - sc.iq_err(i) <= sc.iq_obs(i) && sc.iq_obs(i) <= qhi + sc.iq_err(i);
}

// The level-1 lists of box b by their rule, per line 1..n_fom. trihkl (all):
// lines 1..5 from the hkl with |h|+|k| <= 6 and |h|+|k|+|l| <= 6, lines 6..
// from those with |h|+|k|+|l| <= 9; trihklb's own part (not all): only the
// hkl with h >= 1 and l != 0, |h|+|k|+|l| <= 9 in both phases. Each index
// at most `reach` in size (the search's six index limits set to it).
inline std::vector<std::vector<hkl_t>> tric_plain_lists(const tric_bounds& b, bool all, int reach = 8) {
  const auto& sc = search_common;
  const int nf = jcount.n_fom, ns = sc.n_search;
  std::vector<std::vector<hkl_t>> out(static_cast<std::size_t>(nf) + 1);
  for (int phase = 1; phase <= 2; ++phase)
    for (int h = 0; h <= reach; ++h)
      for (int k = h == 0 ? 0 : -reach; k <= reach; ++k)
        for (int l = (h == 0 && k == 0) ? 0 : -reach; l <= reach; ++l) {
          const int sum = h + std::abs(k) + std::abs(l);
          if (sum == 0 || sum > (phase == 1 && all ? 6 : 9) || (phase == 1 && h + std::abs(k) > 6)) continue;
          if (!all && (h == 0 || l == 0)) continue;
          long long qlo, qhi;
          tric_q(b, h, k, l, qlo, qhi);
          const hkl_t c{static_cast<std::int16_t>(h), static_cast<std::int16_t>(k), static_cast<std::int16_t>(l)};
          if (phase == 1) {
            if (qlo - sc.iq_err(5) <= sc.iq_obs(5) && sc.iq_obs(1) <= qhi + sc.iq_err(1))
              for (int i = 1; i <= 5; ++i)
                if (tric_fits(qlo, qhi, i)) out[static_cast<std::size_t>(i)].push_back(c);
          } else if (qlo - sc.iq_err(ns) <= sc.iq_obs(ns) && (nf <= ns || sc.iq_obs(nf) <= qhi + sc.iq_err(nf))) {
            for (int i = 6; i <= std::min(ns, nf); ++i)
              if (sc.iq_obs(6) <= qhi + sc.iq_err(6) && tric_fits(qlo, qhi, i)) out[static_cast<std::size_t>(i)].push_back(c);
            for (int i = nf; i >= ns + 1; --i)
              if (tric_fits(qlo, qhi, i)) out[static_cast<std::size_t>(i)].push_back(c);
          }
        }
  return out;
}

// The h l = 0 candidates of a line's list, in its order.
inline std::vector<hkl_t> hl0_candidates(const std::vector<hkl_t>& line) {
  std::vector<hkl_t> out;
  for (const hkl_t& c : line)
    if (c.h * c.l == 0) out.push_back(c);
  return out;
}

// The lists of a later box of an F loop: each line's h l = 0 candidates of
// the loop's first box (`first`: its tric_plain_lists, all), then the box's
// own (`own`: its tric_plain_lists, not all).
inline std::vector<std::vector<hkl_t>> later_box_lists(const std::vector<std::vector<hkl_t>>& first,
                                                       const std::vector<std::vector<hkl_t>>& own) {
  std::vector<std::vector<hkl_t>> out(own.size());
  for (std::size_t u = 1; u < own.size(); ++u) {
    out[u] = hl0_candidates(first[u]);
    out[u].insert(out[u].end(), own[u].begin(), own[u].end());
  }
  return out;
}

// The hkl that trihklb's own first phase screens (h >= 1, l != 0,
// |h|+|k| <= 6, |h|+|k|+|l| <= 9), each with its integer Q bounds over b:
// fn(h, k, l, qlo, qhi).
template <class Fn>
void for_each_own_first_hkl(const tric_bounds& b, Fn fn) {
  for (int h = 1; h <= 8; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = -8; l <= 8; ++l) {
        if (l == 0 || h + std::abs(k) + std::abs(l) > 9 || h + std::abs(k) > 6) continue;
        long long qlo, qhi;
        tric_q(b, h, k, l, qlo, qhi);
        fn(h, k, l, qlo, qhi);
      }
}

// Line i's window (1..5) met with the first phase's gates: an hkl meets line
// i with Q over [y, x] only.
inline long long first_window_x(int i) {
  const auto& sc = search_common;
  return std::min<long long>(sc.iq_obs(5) + sc.iq_err(5), sc.iq_obs(i) + sc.iq_err(i));
}
inline long long first_window_y(int i) {
  const auto& sc = search_common;
  return std::max<long long>(sc.iq_obs(1) - sc.iq_err(1), sc.iq_obs(i) - sc.iq_err(i));
}

// The search's integer images of a box of floats: trunc(q_scale * bound).
inline tric_bounds images_of(const dikhot::detail::box6& b) {
  tric_bounds t;
  for (std::size_t p = 0; p < 6; ++p) {
    t.lo[p] = static_cast<int>(search_common.q_scale * b.lo[p]);
    t.hi[p] = static_cast<int>(search_common.q_scale * b.hi[p]);
  }
  return t;
}

// The sixteen children of a box that halve C, D, E and F, in the order of
// the children's grid: bit 5 - p of child k takes the upper half of
// coefficient p.
inline std::vector<dikhot::detail::box6> cdef_halves(const dikhot::detail::box6& parent) {
  std::vector<dikhot::detail::box6> kids(16, parent);
  for (std::size_t k = 0; k < 16; ++k)
    for (std::size_t p = 2; p < 6; ++p) {
      const float mid = 0.5f * (parent.lo[p] + parent.hi[p]);
      ((k >> (5 - p)) & 1u ? kids[k].lo[p] : kids[k].hi[p]) = mid;
    }
  return kids;
}

// The images x in (from, to] where `of(x)` first differs from `of(x - 1)`,
// found by bisection between steps of `stride` whose values differ (a turn
// closer than a stride to another is found only if the values differ there).
template <class Of>
std::vector<long long> turns_of(Of of, long long from, long long to, long long stride) {
  std::vector<long long> turns;
  auto before = of(from);
  for (long long e = from + stride; e <= to; e += stride) {
    auto now = of(e);
    if (now != before) {
      long long same = e - stride, differs = e;
      while (differs - same > 1) {
        const long long mid = same + (differs - same) / 2;
        (of(mid) == before ? same : differs) = mid;
      }
      turns.push_back(differs);
    }
    before = std::move(now);
  }
  return turns;
}

}  // namespace dikhot_test
