// The retests of the triclinic candidate lists in the boxes of later levels:
// the candidates each line keeps, the line at which a box fails, and the
// verdicts on single lines, each against the rule written out plainly.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"
#include "dikhot_tric_boxes.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;

// The integer Q bounds of hkl over box b and the fit of line i, plainly.
bool plain_fits(const tric_bounds& b, const hkl_t& c, int i) {
  const long long h = c.h, k = c.k, l = c.l;
  const long long sq[3] = {h * h, k * k, l * l}, p[3] = {h * k, k * l, h * l};
  long long qlo = 0, qhi = 0;
  for (std::size_t t = 0; t < 3; ++t) {
    qlo += b.lo[t] * sq[t] + p[t] * (p[t] >= 0 ? b.lo[3 + t] : b.hi[3 + t]);
    qhi += b.hi[t] * sq[t] + p[t] * (p[t] >= 0 ? b.hi[3 + t] : b.lo[3 + t]);
  }
  const long long q = search_common.iq_obs(i), e = search_common.iq_err(i);
  return qlo - e <= q && q <= qhi + e;
}

std::vector<hkl_t> plain_kept(const tric_bounds& b, int i, const std::vector<hkl_t>& in) {
  std::vector<hkl_t> out;
  for (const hkl_t& c : in)
    if (plain_fits(b, c, i)) out.push_back(c);
  return out;
}

// The triclinic job's lines and a level-1 box near the Niggli form of its
// cell, with its lists made by trihkl; with a shift, each line then keeps
// only the first len(i) of its candidates (0 to 9 of them, the lengths taken
// in turn), so that lists of every length, and of every remainder modulo
// four, are asked.
tric_bounds level_one(int limit, int shift = -1) {
  prepare(load_job("triclinic"));
  auto& sc = search_common;
  sc.hmax5 = sc.kmax5 = sc.lmax5 = sc.hmax_n = sc.kmax_n = sc.lmax_n = 8;
  sc.unindexed_limit = limit;
  const std::array<float, 6> centre{0.002864f, 0.012229f, 0.021316f, 0.003733f, 0.000486f, 0.000639f};
  tric_bounds b;
  for (std::size_t p = 0; p < 6; ++p) {
    b.lo[p] = static_cast<int>(sc.q_scale * (centre[p] - 0.00135f));
    b.hi[p] = static_cast<int>(sc.q_scale * (centre[p] + 0.00135f));
  }
  trihkl(b);
  baf.n_unindexed(1) = 0;
  for (int i = 1; i <= jcount.n_fom && shift >= 0; ++i) {
    auto& v = baf.lists.list(i, 1);
    const auto len = static_cast<std::size_t>((i + shift) % 10);
    if (v.size() > len) v.resize(len);
  }
  return b;
}

// The children of a box: halves of every coefficient, chosen by the bits of m.
tric_bounds half(const tric_bounds& b, int m) {
  tric_bounds c = b;
  for (std::size_t p = 0; p < 6; ++p) {
    const int mid = (b.lo[p] + b.hi[p]) / 2;
    ((m >> p) & 1 ? c.lo[p] : c.hi[p]) = mid;
  }
  return c;
}

// With a limit no box reaches, every line of every child (and grandchild)
// keeps the candidates that fit it, in order; the count of lines left
// without candidates grows by those the child empties.
TEST(triclinic_retest, EachLineKeepsWhatFitsItsWindow) {
  listing_capture cap;
  int kept = 0, dropped = 0;
  for (int shift = 0; shift < 10; shift += 3) {
    const tric_bounds parent = level_one(100, shift);
    for (int m = 0; m < 64; m += 5) {
      const tric_bounds child = half(parent, m);
      for (int level : {2, 3}) {
        const tric_bounds b = level == 2 ? child : half(child, 63 - m);
        if (level == 2) baf.n_unindexed(1) = shift % 2;
        trihkl1(b, level);
        int emptied = 0;
        for (int i = 1; i <= jcount.n_fom; ++i) {
          const auto& in = baf.lists.list(i, level - 1);
          const auto want = plain_kept(b, i, in);
          ASSERT_EQ(baf.lists.list(i, level), want) << "shift " << shift << ", child " << m << ", level " << level
                                                    << ", line " << i << ", " << in.size() << " candidates";
          emptied += !in.empty() && want.empty();
          kept += static_cast<int>(want.size());
          dropped += static_cast<int>(in.size() - want.size());
        }
        EXPECT_EQ(baf.n_unindexed(level), baf.n_unindexed(level - 1) + emptied);
      }
    }
  }
  // Both verdicts are common.
  EXPECT_GT(kept, 1000);
  EXPECT_GT(dropped, 1000);
}

// A box fails at the line that brings the count to the limit: the lines up
// to it hold what fits them, and the verdicts on single lines (the one asked
// first and all lines of a level) say what the lists say.
TEST(triclinic_retest, BoxesFailAtTheLineThatReachesTheLimit) {
  listing_capture cap;
  for (int limit : {1, 2, 3}) {
    int failed = 0, passed = 0;
    const tric_bounds parent = level_one(limit);
    for (int m = 0; m < 128; ++m) {
      // Halves and corner quarters of the level-1 box.
      const tric_bounds child = m < 64 ? half(parent, m) : half(half(parent, m), m);
      int count = 0, stop = 0;
      for (int i = 1; i <= jcount.n_fom && stop == 0; ++i) {
        const auto& in = baf.lists.list(i, 1);
        if (!in.empty() && plain_kept(child, i, in).empty() && ++count == limit) stop = i;
      }
      // lines_lost on level 1 counts the same lines for the child.
      EXPECT_EQ(detail::lines_lost(child, 1), stop != 0) << "limit " << limit << ", child " << m;
      const bool quick = detail::quick_lost(child, 2);
      trihkl1(child, 2);
      EXPECT_EQ(baf.n_unindexed(2) >= limit, stop != 0) << "limit " << limit << ", child " << m;
      EXPECT_TRUE(stop != 0 || !quick) << "limit " << limit << ", child " << m;
      const int last = stop != 0 ? stop : jcount.n_fom;
      for (int i = 1; i <= last; ++i)
        ASSERT_EQ(baf.lists.list(i, 2), plain_kept(child, i, baf.lists.list(i, 1)))
            << "limit " << limit << ", child " << m << ", line " << i;
      ++(stop != 0 ? failed : passed);
    }
    EXPECT_GT(failed, 0) << "limit " << limit;
    EXPECT_GT(passed, 0) << "limit " << limit << ", failed " << failed;
  }
}

// Boxes whose Q bounds leave the 32-bit range are still compared exactly: a
// reflection whose Q lies 2^32 above a line's window is not kept (nor seen by
// the verdicts), one whose large terms cancel to the window is.
TEST(triclinic_retest, BoundsBeyondTheIntegerRangeAreComparedExactly) {
  listing_capture cap;
  level_one(100);
  auto& sc = search_common;
  for (int i = 1; i <= jcount.n_fom; ++i) baf.lists.list(i, 1).clear();
  // Q(8 0 0) = 64 A = q + 2^32 and Q(8 1 0) = 64 A + B + 8 D = q.
  const long long q = 64 * 70000000LL - (1LL << 32);
  ASSERT_GT(q, 0);
  sc.iq_obs(1) = static_cast<int>(q);
  sc.iq_err(1) = 1000;
  tric_bounds b;
  b.lo = b.hi = {70000000, 64, 0, -(1 << 29) - 8, 0, 0};
  const std::vector<hkl_t> in{{8, 0, 0}, {8, 1, 0}, {8, 0, 0}, {8, 0, 0}, {8, 0, 0}};
  baf.lists.list(1, 1) = in;
  baf.n_unindexed(1) = 0;
  trihkl1(b, 2);
  EXPECT_EQ(baf.lists.list(1, 2), plain_kept(b, 1, in));
  const std::vector<hkl_t> cancelling{{8, 1, 0}};
  EXPECT_EQ(baf.lists.list(1, 2), cancelling);
  // Without the reflection whose terms cancel the line has no candidate.
  baf.lists.list(1, 1) = {{8, 0, 0}, {8, 0, 0}, {8, 0, 0}, {8, 0, 0}};
  sc.unindexed_limit = 1;
  EXPECT_TRUE(detail::lines_lost(b, 1));
  trihkl1(b, 2);
  EXPECT_EQ(baf.n_unindexed(2), 1);
}

// Random boxes and lists of the tables' reach (|h| + |k| + |l| <= 9), the
// windows of the lines set inside the Q range of one of their candidates, or
// at an end of it or one past it (a fit by 0, a miss by 1): the lists each
// line keeps, the line a box fails at, and the verdicts on the line asked
// first and on all lines agree with the plain rule. The kinds: small bounds, bounds whose Q reaches past
// 2^31 (the 32-bit range), cross terms below zero or across it, and a window
// at the top of the integer range.
TEST(triclinic_retest, RandomBoxesAgreeWithThePlainRule) {
  listing_capture cap;
  level_one(100);
  auto& sc = search_common;
  struct kind {
    const char* name;
    int abc_lo, abc_hi;      // range of A, B, C
    int cross_lo, cross_hi;  // range of D, E, F
    int width;               // largest width of each bound
    bool top_window;         // line 1's window reaches the largest integer
  };
  const kind kinds[] = {
      {"small", 1000000, 30000000, 0, 3000000, 300000, false},
      {"past 2^31", 20000000, 120000000, 0, 60000000, 2000000, false},
      {"near 2^31 / 81", 26000000, 26600000, -1000000, 1000000, 100000, false},
      {"cross terms below zero", 5000000, 90000000, -60000000, -1000, 2000000, false},
      {"cross terms across zero", 5000000, 90000000, -30000000, 30000000, 5000000, false},
      {"window at the top", 20000000, 120000000, -30000000, 30000000, 2000000, true},
  };
  std::mt19937 rng(65), kid_rng(66);
  auto uniform = [&](long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); };
  auto kid_uniform = [&](long long lo, long long hi) {
    return std::uniform_int_distribution<long long>(lo, hi)(kid_rng);
  };
  std::vector<hkl_t> reach;
  for (int h = 0; h <= 8; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = -8; l <= 8; ++l)
        if (std::abs(h) + std::abs(k) + std::abs(l) <= 9 && (h | k | l) != 0)
          reach.push_back(hkl_t{static_cast<std::int16_t>(h), static_cast<std::int16_t>(k), static_cast<std::int16_t>(l)});
  auto q_range = [](const tric_bounds& b, const hkl_t& c, long long& qlo, long long& qhi) {
    const long long h = c.h, k = c.k, l = c.l;
    const long long sq[3] = {h * h, k * k, l * l}, p[3] = {h * k, k * l, h * l};
    qlo = qhi = 0;
    for (std::size_t t = 0; t < 3; ++t) {
      qlo += b.lo[t] * sq[t] + p[t] * (p[t] >= 0 ? b.lo[3 + t] : b.hi[3 + t]);
      qhi += b.hi[t] * sq[t] + p[t] * (p[t] >= 0 ? b.hi[3 + t] : b.lo[3 + t]);
    }
  };
  constexpr long long int_top = std::numeric_limits<int>::max();
  for (const kind& kd : kinds) {
    int kept = 0, dropped = 0, failed = 0, passed = 0, kids_kept = 0, kids_lost = 0;
    for (int round = 0; round < 300; ++round) {
      tric_bounds outer;
      for (std::size_t p = 0; p < 6; ++p) {
        const bool cross = p >= 3;
        outer.lo[p] = static_cast<int>(cross ? uniform(kd.cross_lo, kd.cross_hi) : uniform(kd.abc_lo, kd.abc_hi));
        outer.hi[p] = static_cast<int>(std::min<long long>(outer.lo[p] + uniform(0, kd.width), int_top));
      }
      // The level-1 lists are made for the outer box (and then replaced: the
      // later levels ask how far they reach only when they first need it);
      // the box retested is the outer one, one of its halves, or a box partly
      // outside it.
      sc.unindexed_limit = 100;
      trihkl(outer);
      const long long which = uniform(0, 7);
      tric_bounds b = which == 0 ? outer : half(outer, static_cast<int>(uniform(0, 63)));
      if (which == 1) b.hi[static_cast<std::size_t>(uniform(0, 5))] += 1;
      sc.unindexed_limit = static_cast<int>(uniform(1, 3));
      baf.n_unindexed(1) = static_cast<int>(uniform(0, sc.unindexed_limit - 1));
      for (int i = 1; i <= jcount.n_fom; ++i) {
        auto& v = baf.lists.list(i, 1);
        v.clear();
        const long long len = uniform(0, 9);
        for (long long j = 0; j < len; ++j) v.push_back(reach[static_cast<std::size_t>(uniform(0, static_cast<long long>(reach.size()) - 1))]);
        // The window around a point of the Q range of one candidate (or
        // of a random hkl), held inside the integer range.
        const hkl_t& c = v.empty() ? reach[static_cast<std::size_t>(uniform(0, static_cast<long long>(reach.size()) - 1))]
                                   : v[static_cast<std::size_t>(uniform(0, len - 1))];
        long long qlo, qhi;
        q_range(b, c, qlo, qhi);
        // Mostly inside the range (the candidate fits), else at an end of it
        // or one past it: a fit by 0 or a miss by 1.
        const long long e = uniform(0, 200000);
        const long long ends[] = {qhi + e, qlo - e, qhi + e + 1, qlo - e - 1};
        const long long way = uniform(0, 19);
        const long long at = way < 4 ? ends[way] : uniform(qlo - e, qhi + e);
        sc.iq_err(i) = static_cast<int>(e);
        sc.iq_obs(i) = static_cast<int>(std::clamp(at, 0LL, int_top - e));
      }
      if (kd.top_window) sc.iq_obs(1) = static_cast<int>(int_top - sc.iq_err(1));
      // The plain verdicts: the line that brings the count to the limit.
      int count = baf.n_unindexed(1), stop = 0;
      for (int i = 1; i <= jcount.n_fom && stop == 0; ++i) {
        const auto& in = baf.lists.list(i, 1);
        if (!in.empty() && plain_kept(b, i, in).empty() && ++count == sc.unindexed_limit) stop = i;
      }
      EXPECT_EQ(detail::lines_lost(b, 1), stop != 0) << kd.name << ", round " << round;
      const bool quick = detail::quick_lost(b, 2);
      trihkl1(b, 2);
      ASSERT_EQ(baf.n_unindexed(2) >= sc.unindexed_limit, stop != 0) << kd.name << ", round " << round;
      EXPECT_TRUE(stop != 0 || !quick) << kd.name << ", round " << round;
      // A box failed at once by the line asked first makes no lists.
      const int last = quick ? 0 : stop != 0 ? stop : jcount.n_fom;
      for (int i = 1; i <= last; ++i) {
        const auto& in = baf.lists.list(i, 1);
        const auto want = plain_kept(b, i, in);
        ASSERT_EQ(baf.lists.list(i, 2), want) << kd.name << ", round " << round << ", line " << i;
        kept += static_cast<int>(want.size());
        dropped += static_cast<int>(in.size() - want.size());
      }
      if (!quick && stop == 0) {
        EXPECT_EQ(baf.n_unindexed(2), count) << kd.name << ", round " << round;
      }
      ++(stop != 0 ? failed : passed);
      // The children's test over the same lists, one line from the limit:
      // sixteen children that halve C, D, E and F of the box (a grid) and
      // sixteen cut at random points, their images taken from single
      // precision bounds as the search makes them. A child is kept exactly
      // when every line keeps a candidate for it by the plain rule, and its
      // lists are the plain ones (Q bounds past 2^31 and windows at the top
      // of the integer range included).
      baf.n_unindexed(1) = sc.unindexed_limit - 1;
      // In every other round the windows of all lines but one are widened
      // to the Q range over the box of one of their candidates, so that
      // children are kept too (that one line decides most of them).
      if (round % 2 == 1) {
        const long long tight = kid_uniform(1, jcount.n_fom);
        for (int i = 1; i <= jcount.n_fom; ++i) {
          const auto& in = baf.lists.list(i, 1);
          if (i == tight || in.empty()) continue;
          long long qlo, qhi;
          q_range(b, in[0], qlo, qhi);
          const long long e = std::min((qhi - qlo) / 2 + 1, int_top / 4);
          sc.iq_err(i) = static_cast<int>(e);
          // (The top of a window may pass the largest integer here.)
          sc.iq_obs(i) = static_cast<int>(std::clamp(qlo + (qhi - qlo) / 2, 0LL, int_top));
        }
      }
      detail::box6 fb;
      for (std::size_t p = 0; p < 6; ++p)
        fb.lo[p] = static_cast<float>(b.lo[p]) / sc.q_scale, fb.hi[p] = static_cast<float>(b.hi[p]) / sc.q_scale;
      std::vector<detail::box6> grid = cdef_halves(fb), cut(16, fb);
      for (std::size_t k = 0; k < 16; ++k)
        for (std::size_t p = 2; p < 6; ++p) {
          const float at = fb.lo[p] + static_cast<float>(kid_uniform(0, 1000)) / 1000.0f * (fb.hi[p] - fb.lo[p]);
          (kid_uniform(0, 1) != 0 ? cut[k].lo[p] : cut[k].hi[p]) = at;
        }
      for (const auto* kids : {&grid, &cut}) {
        const std::uint64_t bits = detail::kids_keeping_lines(kids->data(), 16, 2, 0x3, true);
        for (int k = 0; k < 16; ++k) {
          const detail::box6& x = (*kids)[static_cast<std::size_t>(k)];
          const tric_bounds im = images_of(x);
          bool lost = false;
          for (int i = 1; i <= jcount.n_fom; ++i) {
            const auto& in = baf.lists.list(i, 1);
            lost = lost || (!in.empty() && plain_kept(im, i, in).empty());
          }
          ASSERT_EQ(((bits >> k) & 1u) == 0, lost) << kd.name << ", round " << round << ", child " << k;
          kids_lost += lost ? 1 : 0;
          if (lost) continue;
          ASSERT_TRUE(detail::kid_lists(k, 2));
          for (int i = 1; i <= jcount.n_fom; ++i)
            ASSERT_EQ(baf.lists.list(i, 2), plain_kept(im, i, baf.lists.list(i, 1)))
                << kd.name << ", round " << round << ", child " << k << ", line " << i;
          ++kids_kept;
        }
      }
    }
    EXPECT_GT(kids_kept, 0) << kd.name;
    EXPECT_GT(kids_lost, 0) << kd.name;
    // Both verdicts, on the candidates and on the boxes, occur.
    EXPECT_GT(kept, 100) << kd.name;
    EXPECT_GT(dropped, 100) << kd.name;
    EXPECT_GT(failed, 0) << kd.name;
    EXPECT_GT(passed, 0) << kd.name;
  }
}

}  // namespace
