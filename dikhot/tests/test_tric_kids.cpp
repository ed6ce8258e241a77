// The children of a triclinic box decided together: the children whose lists
// the parent's candidates leave short by one line are exactly those trihkl1
// fails, and nothing is decided where one more line does not reach the limit.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;

using detail::box6;

// The integer images of a box, as the search makes them.
tric_bounds images(const box6& b) {
  tric_bounds t;
  for (std::size_t p = 0; p < 6; ++p) {
    t.lo[p] = static_cast<int>(search_common.q_scale * b.lo[p]);
    t.hi[p] = static_cast<int>(search_common.q_scale * b.hi[p]);
  }
  return t;
}

// The kept children's lists and coincident-lines verdicts at level 2, as the
// last test of their parent left them.
struct kept_record {
  std::vector<std::vector<std::vector<hkl_t>>> lists;
  std::vector<bool> pairs;
};

kept_record record_kept(std::uint64_t bits, int n) {
  kept_record r{std::vector<std::vector<std::vector<hkl_t>>>(static_cast<std::size_t>(n)),
                std::vector<bool>(static_cast<std::size_t>(n))};
  for (int k = 0; k < n; ++k) {
    if (((bits >> k) & 1u) == 0) continue;
    const auto u = static_cast<std::size_t>(k);
    r.pairs[u] = detail::kid_coincident(k, 2, search_common.n_search);
    EXPECT_TRUE(detail::kid_lists(k, 2)) << "child " << k;
    for (int i = 1; i <= jcount.n_fom; ++i) r.lists[u].push_back(baf.lists.list(i, 2));
  }
  return r;
}

// The children kept by a second test of the same parent give what the first
// left (record_kept); counts the kept and failed children.
void compare_kept(std::uint64_t bits, int n, const kept_record& before, const std::string& where, int& kept,
                  int& failed) {
  for (int k = 0; k < n; ++k) {
    if (((bits >> k) & 1u) == 0) {
      ++failed;
      continue;
    }
    ++kept;
    const auto u = static_cast<std::size_t>(k);
    ASSERT_EQ(detail::kid_coincident(k, 2, search_common.n_search), before.pairs[u]) << where << ", child " << k;
    ASSERT_TRUE(detail::kid_lists(k, 2));
    for (int i = 1; i <= jcount.n_fom; ++i)
      ASSERT_EQ(baf.lists.list(i, 2), before.lists[u][static_cast<std::size_t>(i - 1)])
          << where << ", child " << k << ", line " << i;
  }
}

// The triclinic job's lines and the lists trihkl makes for a level-1 box
// about the Niggli form of its cell (the cross terms mirrored about 0 when
// `mirror`, so that their bounds are negative); with a shift, line i keeps
// only its first (i + shift) % 7 candidates; with `twin`, line 3 takes the
// window and the candidates of line 2 (a child with one candidate in one
// has the same one in the other: the coincident-lines test fails it).
box6 parent_box(bool mirror, int shift, bool twin = false) {
  prepare(load_job("triclinic"));
  auto& sc = search_common;
  sc.hmax5 = sc.kmax5 = sc.lmax5 = sc.hmax_n = sc.kmax_n = sc.lmax_n = 8;
  std::array<float, 6> centre{0.002864f, 0.012229f, 0.021316f, 0.003733f, 0.000486f, 0.000639f};
  if (mirror)
    for (std::size_t p = 3; p < 6; ++p) centre[p] = -centre[p];
  box6 b;
  for (std::size_t p = 0; p < 6; ++p) b.lo[p] = centre[p] - 0.00135f, b.hi[p] = centre[p] + 0.00135f;
  trihkl(images(b));
  for (int i = 1; i <= jcount.n_fom && shift >= 0; ++i) {
    auto& v = baf.lists.list(i, 1);
    const auto len = static_cast<std::size_t>((i + shift) % 7);
    if (v.size() > len) v.resize(len);
  }
  if (twin) {
    sc.iq_obs(3) = sc.iq_obs(2), sc.iq_err(3) = sc.iq_err(2);
    baf.lists.list(3, 1) = baf.lists.list(2, 1);
  }
  return b;
}

// Children of b: each coefficient cut at a point of its own (from the
// generator) and one side kept, so that the children differ in every bound.
std::vector<box6> children(const box6& b, int n, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<box6> v;
  for (int k = 0; k < n; ++k) {
    box6 c = b;
    for (std::size_t p = 0; p < 6; ++p) {
      const float cut = b.lo[p] + u(rng) * (b.hi[p] - b.lo[p]);
      ((rng() & 1u) != 0 ? c.lo[p] : c.hi[p]) = cut;
    }
    v.push_back(c);
  }
  return v;
}

// For limits 1..3 with the parent's count one below the limit (decided) and
// two below (not decided), over children in every number 1..64 (lanes of
// four filled or not), lists of every length, and cross terms of either
// sign: each bit says what trihkl1 says, and a decided call leaves the
// lists of the level as they were. A kept child's lists, written at once or
// held as a view of the parent's, are trihkl1's; so are the coincident-lines
// test from the masks and the verdicts on its own children read through the
// view.
TEST(triclinic_kids, ClearBitsAreTheChildrenTrihkl1Fails) {
  listing_capture cap;
  std::mt19937 rng(20261229);
  int failed = 0, kept = 0, undecided = 0, coincident = 0, grand_kept = 0, grand_failed = 0;
  struct parent_case {
    bool mirror;
    int shift;
    bool twin;
  };
  for (const parent_case pc : {parent_case{false, -1, false}, {false, 0, true}, {false, 3, false}, {false, 5, true},
                               {true, -1, true}, {true, 0, false}, {true, 3, true}, {true, 5, false}}) {
    const bool mirror = pc.mirror;
    const int shift = pc.shift;
    const box6 parent = parent_box(mirror, shift, pc.twin);
    for (int limit : {1, 2, 3}) {
      for (int below : {1, 2}) {
        if (limit - below < 0) continue;
        search_common.unindexed_limit = limit;
        baf.n_unindexed(1) = limit - below;
        for (int n : {1, 3, 4, 5, 16, 17, 63, 64}) {
          const auto kids = children(parent, n, rng);
          std::vector<std::vector<hkl_t>> before;
          for (int i = 1; i <= jcount.n_fom; ++i) before.push_back(baf.lists.list(i, 2));
          const std::uint64_t bits = detail::kids_keeping_lines(kids.data(), n, 2);
          for (int i = 1; i <= jcount.n_fom; ++i)
            ASSERT_EQ(baf.lists.list(i, 2), before[static_cast<std::size_t>(i - 1)]);
          const std::uint64_t all = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
          ASSERT_EQ(bits & ~all, 0u);
          ASSERT_EQ(detail::kid_lists_ready(2), below == 1 && bits != 0);
          std::vector<std::vector<std::vector<hkl_t>>> lists_of(static_cast<std::size_t>(n));
          // Per kept child: the coincident-lines verdict on trihkl1's
          // lists, sixteen children of its own and those of them trihkl1
          // keeps at level 3.
          std::vector<bool> pairs_of(static_cast<std::size_t>(n));
          std::vector<std::vector<box6>> grand_of(static_cast<std::size_t>(n));
          std::vector<std::uint64_t> grand_bits_of(static_cast<std::size_t>(n));
          // And for each of those kept: its lists of level 3 and its
          // coincident-lines verdict.
          std::vector<std::vector<std::vector<std::vector<hkl_t>>>> grand_lists_of(static_cast<std::size_t>(n));
          std::vector<std::vector<bool>> grand_pairs_of(static_cast<std::size_t>(n));
          for (int k = 0; k < n; ++k) {
            trihkl1(images(kids[static_cast<std::size_t>(k)]), 2);
            const bool fails = baf.n_unindexed(2) >= limit;
            if (below == 1 && !fails) {
              const auto u = static_cast<std::size_t>(k);
              pairs_of[u] = detail::pair_test(2, search_common.n_search);
              coincident += pairs_of[u] ? 1 : 0;
              grand_of[u] = children(kids[u], 16, rng);
              grand_lists_of[u].resize(16);
              grand_pairs_of[u].resize(16);
              for (int g = 0; g < 16; ++g) {
                trihkl1(images(grand_of[u][static_cast<std::size_t>(g)]), 3);
                if (baf.n_unindexed(3) >= limit) continue;
                grand_bits_of[u] |= std::uint64_t{1} << g;
                for (int i = 1; i <= jcount.n_fom; ++i)
                  grand_lists_of[u][static_cast<std::size_t>(g)].push_back(baf.lists.list(i, 3));
                grand_pairs_of[u][static_cast<std::size_t>(g)] = detail::pair_test(3, search_common.n_search);
              }
              grand_kept += std::popcount(grand_bits_of[u]);
              grand_failed += 16 - std::popcount(grand_bits_of[u]);
            }
            const bool clear = ((bits >> k) & 1u) == 0;
            if (below == 1) {
              ASSERT_EQ(clear, fails) << "mirror " << mirror << ", shift " << shift << ", limit " << limit
                                      << ", child " << k << " of " << n;
              ++(fails ? failed : kept);
            } else {
              ASSERT_FALSE(clear) << "limit " << limit << ", child " << k;
              ++undecided;
            }
            // A kept child's lists read off the children's test are
            // trihkl1's, over lines of every length; any other child
            // is refused and its lists are left alone.
            std::vector<std::vector<hkl_t>> made;
            for (int i = 1; i <= jcount.n_fom; ++i) made.push_back(baf.lists.list(i, 2));
            const int lost = baf.n_unindexed(2);
            for (int i = 1; i <= jcount.n_fom; ++i)
              baf.lists.list(i, 2).assign(static_cast<std::size_t>(i % 3), hkl_t{9, 9, 9});
            baf.n_unindexed(2) = -1;
            const bool read = detail::kid_lists(k, 2);
            ASSERT_EQ(read, below == 1 && !clear) << "child " << k;
            if (!read) continue;
            ASSERT_EQ(baf.n_unindexed(2), lost) << "child " << k;
            for (int i = 1; i <= jcount.n_fom; ++i)
              ASSERT_EQ(baf.lists.list(i, 2), made[static_cast<std::size_t>(i - 1)])
                  << "child " << k << " of " << n << ", line " << i;
            lists_of[static_cast<std::size_t>(k)] = made;
          }
          // The kept children one after the other, as the search reads
          // them (in order, then in a random order, a child twice): what a
          // sibling left in the lists does not change a child's.
          if (below != 1 || bits == 0) continue;
          std::vector<int> order;
          for (int k = 0; k < n; ++k)
            if (((bits >> k) & 1u) != 0) order.push_back(k);
          std::vector<int> shuffled = order;
          std::shuffle(shuffled.begin(), shuffled.end(), rng);
          shuffled.push_back(shuffled.front());
          order.insert(order.end(), shuffled.begin(), shuffled.end());
          for (std::size_t r = 0; r < order.size(); ++r) {
            const int k = order[r];
            const auto u = static_cast<std::size_t>(k);
            if (r % 2 == 0) {
              ASSERT_TRUE(detail::kid_lists(k, 2));
            } else {
              // As a view: the coincident-lines test from the masks, the
              // children's test of level 3 (which reads the lines through
              // the view), the kept children of level 3 as views of this
              // one (their lines written on the way), then the lines of
              // this one not yet written.
              baf.n_unindexed(2) = -1;
              ASSERT_TRUE(detail::kid_view(k, 2));
              ASSERT_EQ(baf.n_unindexed(2), limit - 1);
              ASSERT_EQ(detail::kid_coincident(k, 2, search_common.n_search), pairs_of[u]) << "child " << k;
              ASSERT_EQ(detail::kids_keeping_lines(grand_of[u].data(), 16, 3), grand_bits_of[u])
                  << "child " << k << " of " << n;
              for (int g = 0; g < 16; ++g) {
                if (((grand_bits_of[u] >> g) & 1u) == 0) continue;
                const auto v = static_cast<std::size_t>(g);
                ASSERT_TRUE(detail::kid_view(g, 3));
                ASSERT_EQ(detail::kid_coincident(g, 3, search_common.n_search), grand_pairs_of[u][v])
                    << "child " << k << ", its child " << g;
                detail::kid_lists_written(3);
                for (int i = 1; i <= jcount.n_fom; ++i)
                  ASSERT_EQ(baf.lists.list(i, 3), grand_lists_of[u][v][static_cast<std::size_t>(i - 1)])
                      << "child " << k << ", its child " << g << ", line " << i;
              }
              detail::kid_lists_written(2);
            }
            for (int i = 1; i <= jcount.n_fom; ++i)
              ASSERT_EQ(baf.lists.list(i, 2), lists_of[static_cast<std::size_t>(k)][static_cast<std::size_t>(i - 1)])
                  << "child " << k << " of " << n << " read again, line " << i;
          }
        }
      }
    }
  }
  // Both verdicts are common, at both levels, and some kept children fail
  // the coincident-lines test.
  EXPECT_GT(failed, 500);
  EXPECT_GT(kept, 100);
  EXPECT_GT(undecided, 0);
  EXPECT_GT(coincident, 10);
  EXPECT_GT(grand_kept, 100);
  EXPECT_GT(grand_failed, 100);
}

// Children that share the bounds of some coefficients (those neither halved
// nor tied in the search), told so: the same verdicts, lists and
// coincident-lines verdicts as the test that sums every term child by child,
// for each set of shared coefficients the hypotheses make and a few more
// (cross terms of either sign, lists of every length, 1 to 64 children).
TEST(triclinic_kids, SharedBoundsGiveTheSameChildren) {
  listing_capture cap;
  std::mt19937 rng(20261230);
  int kept = 0, failed = 0;
  for (const bool mirror : {false, true})
    for (const int shift : {-1, 2, 5}) {
      const box6 parent = parent_box(mirror, shift, shift == 2);
      search_common.unindexed_limit = 1;
      baf.n_unindexed(1) = 0;
      for (const unsigned shared : {0x1u, 0x2u, 0x4u, 0x3u, 0xBu, 0x8u, 0x10u, 0x30u, 0x29u, 0xFu}) {
        for (int n : {1, 5, 16, 64}) {
          std::vector<box6> kids = children(parent, n, rng);
          for (box6& c : kids)
            for (std::size_t p = 0; p < 6; ++p)
              if (((shared >> p) & 1u) != 0) c.lo[p] = parent.lo[p], c.hi[p] = parent.hi[p];
          const std::uint64_t plain = detail::kids_keeping_lines(kids.data(), n, 2);
          const kept_record before = record_kept(plain, n);
          const std::uint64_t bits = detail::kids_keeping_lines(kids.data(), n, 2, shared);
          ASSERT_EQ(bits, plain) << "shared " << shared << ", " << n << " children";
          std::ostringstream where;
          where << "shared " << shared;
          ASSERT_NO_FATAL_FAILURE(compare_kept(bits, n, before, where.str(), kept, failed));
        }
      }
    }
  EXPECT_GT(kept, 100);
  EXPECT_GT(failed, 100);
}

// Sixteen or eight children (or the first 13..15 or 5..7 of them) cut from a
// parent as the search halves it: each coefficient's bounds depend on some
// of the bits of the child's number (the two low bits: halved in the inner
// loops; the high ones: halved in the outer loops or tied to those; none:
// fixed; others: tied to coefficients of both). With grids allowed, the same
// verdicts, lists and coincident-lines verdicts as the test child by child,
// for the grids the hypotheses make, for grids no kernel takes, with one
// bound of one child off the grid, and with each bound of each child off it
// in turn.
TEST(triclinic_kids, GridsOfHalvesGiveTheSameChildren) {
  listing_capture cap;
  std::mt19937 rng(20261229);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Bits of the child's number each coefficient's bounds depend on.
  constexpr unsigned in = 0x3, out = 0xC;
  constexpr unsigned out8 = 0x4;  // the high bit of eight children
  const std::array<std::array<unsigned, 6>, 16> layouts{{
      {0, 0, out, out, in, in},
      {0, out, out, out, in, in},
      {0, out, out, in, out, in},
      {out, 0, out, out, in, in},
      {out, out, 0, out, in, in},
      {out, out, out, 0, in, in},
      {out, out, in, out, 0x6, in},
      {out, out, in, out, 0x6, 0x6},
      {0x5, 0, out, out, in, in},
      {0, 0, 0, 0, 0, 0},
      // Bounds that change within a group of four only with the child's
      // bit 1 (two pairs alike): no grid.
      {0, 0, 0xE, out, in, in},
      {out, 0x2, out, 0, in, in},
      {0, out, out, in, 0xE, in},
      {0, 0, out8, 0, in, in},
      {0, 0, out8, 0, 0x6, in},
      {0, 0, in, 0, out8, in},
  }};
  const std::size_t first_of_eight = 13;
  int kept = 0, failed = 0;
  for (const bool mirror : {false, true})
    for (const int shift : {-1, 2, 5}) {
      const box6 parent = parent_box(mirror, shift, shift == 2);
      search_common.unindexed_limit = 1;
      baf.n_unindexed(1) = 0;
      for (std::size_t lay = 0; lay < layouts.size(); ++lay)
        for (int round = 0; round < 12; ++round) {
          // Each coefficient's bounds for every value of its bits.
          std::array<std::array<box6, 16>, 6> cut;
          for (std::size_t p = 0; p < 6; ++p)
            for (auto& c : cut[p]) {
              // Halves of the parent's interval (as the search cuts) or
              // random pieces of it.
              const float lo = parent.lo[p], hi = parent.hi[p], mid = 0.5f * (lo + hi);
              if (round % 2 == 0) {
                const bool upper = (rng() & 1u) != 0;
                c.lo[p] = upper ? mid : lo, c.hi[p] = upper ? hi : mid;
              } else {
                const float a = lo + u(rng) * (hi - lo), b = lo + u(rng) * (hi - lo);
                c.lo[p] = std::min(a, b), c.hi[p] = std::max(a, b);
              }
            }
          const int full = lay < first_of_eight ? 16 : 8;
          const int n = round < 8 ? full : full - 4 + round % 4 + 1;
          std::vector<box6> kids(static_cast<std::size_t>(n));
          for (int k = 0; k < n; ++k)
            for (std::size_t p = 0; p < 6; ++p) {
              const box6& c = cut[p][static_cast<std::size_t>(static_cast<unsigned>(k) & layouts[lay][p])];
              kids[static_cast<std::size_t>(k)].lo[p] = c.lo[p], kids[static_cast<std::size_t>(k)].hi[p] = c.hi[p];
            }
          // One bound of one child off the grid.
          if (round >= 6 && round < 8) {
            box6& c = kids[rng() % static_cast<unsigned>(n)];
            const std::size_t p = rng() % 6;
            ((rng() & 1u) != 0 ? c.lo[p] : c.hi[p]) += 1.0e-4f;
          }
          auto same_children = [&](const std::vector<box6>& b, const std::string& where) {
            // With grids first: the lanes hold the children of the last round.
            const std::uint64_t by_grid = detail::kids_keeping_lines(b.data(), n, 2, 0, true);
            const kept_record before = record_kept(by_grid, n);
            const std::uint64_t bits = detail::kids_keeping_lines(b.data(), n, 2);
            ASSERT_EQ(bits, by_grid) << where;
            ASSERT_NO_FATAL_FAILURE(compare_kept(bits, n, before, where, kept, failed));
          };
          std::ostringstream where;
          where << "layout " << lay << ", round " << round;
          ASSERT_NO_FATAL_FAILURE(same_children(kids, where.str()));
          // Each bound of each child in turn moved well off the grid (by a
          // third of the parent's width), so that a bound the grid's test
          // does not compare changes some verdict.
          if (round == 0 && !mirror)
            for (int k = 0; k < n; ++k)
              for (std::size_t f = 0; f < 12; ++f) {
                std::vector<box6> off = kids;
                const std::size_t p = f % 6;
                (f < 6 ? off[static_cast<std::size_t>(k)].lo[p] : off[static_cast<std::size_t>(k)].hi[p]) +=
                    (parent.hi[p] - parent.lo[p]) / 3.0f;
                ASSERT_NO_FATAL_FAILURE(same_children(off, where.str() + ", child " + std::to_string(k) +
                                                               ", bound " + std::to_string(f)));
              }
        }
    }
  EXPECT_GT(kept, 100);
  EXPECT_GT(failed, 100);
}

// A line whose window only the upper halves of C reach takes the children
// of the lower halves away, whichever line it is, and whether or not it is
// the line asked first (the one that took children away last time).
TEST(triclinic_kids, OneLineTakesAwayTheChildrenItMisses) {
  listing_capture cap;
  const box6 parent = parent_box(false, -1);
  search_common.unindexed_limit = 1;
  baf.n_unindexed(1) = 0;
  // Sixteen children: halves of C, D, E and F.
  std::vector<box6> kids;
  for (int m = 0; m < 16; ++m) {
    box6 c = parent;
    for (std::size_t p = 2; p < 6; ++p) {
      const float mid = 0.5f * (parent.lo[p] + parent.hi[p]);
      ((m >> (p - 2)) & 1 ? c.lo[p] : c.hi[p]) = mid;
    }
    kids.push_back(c);
  }
  const std::uint64_t all = detail::kids_keeping_lines(kids.data(), 16, 2);
  for (int k = 0; k < 16; ++k) {
    trihkl1(images(kids[static_cast<std::size_t>(k)]), 2);
    EXPECT_EQ(((all >> k) & 1u) != 0, baf.n_unindexed(2) == 0) << "child " << k;
  }
  auto& sc = search_common;
  for (int line : {1, jcount.n_fom / 2, jcount.n_fom}) {
    auto& in = baf.lists.list(line, 1);
    const std::vector<hkl_t> saved = in;
    const int q_old = sc.iq_obs(line), e_old = sc.iq_err(line);
    // The line keeps one candidate, 0 0 1 (Q = C), and its window is the
    // point one above the lower halves of C.
    in = {hkl_t{0, 0, 1}};
    sc.iq_obs(line) = images(kids[0]).hi[2] + 1;
    sc.iq_err(line) = 0;
    std::uint64_t want = 0;
    for (int k = 0; k < 16; ++k) {
      const tric_bounds c = images(kids[static_cast<std::size_t>(k)]);
      if (((all >> k) & 1u) != 0 && c.lo[2] <= sc.iq_obs(line) && sc.iq_obs(line) <= c.hi[2])
        want |= std::uint64_t{1} << k;
    }
    ASSERT_NE(want, 0u);
    ASSERT_NE(want, all);
    // Asked twice: first with the hint of the last call, then with this line.
    EXPECT_EQ(detail::kids_keeping_lines(kids.data(), 16, 2), want) << "line " << line;
    EXPECT_EQ(detail::kids_keeping_lines(kids.data(), 16, 2), want) << "line " << line;
    sc.iq_obs(line) = q_old, sc.iq_err(line) = e_old;
    in = saved;
  }
}

// The children of a D step as the search's E and F loops make them, box by
// box: E at parent.lo + je s, the loop left when E_lo >= 0 and E_lo - 1.0E-8
// > sqrt(1.9829607 B_hi C_hi), a step skipped when E_lo < 0 and |E_hi -
// 1.0E-8| > 2 sqrt(B_hi C_hi); E fixed at 0 or tied (as the box has it); F
// the same way, its loop left when (F_lo - 1.0E-8)^2 > 1.9829607 A_hi C_hi.
std::vector<box6> plain_kids(const box6& b, const box6& parent, float s, bool e_halved, bool e_tied,
                             bool f_halved) {
  constexpr float m = 1.0e-8f, g = 1.9829607f;
  std::vector<box6> v;
  for (int je = 0; je <= (e_halved ? 1 : 0); ++je) {
    box6 c = b;
    if (e_halved) {
      c.lo[4] = parent.lo[4] + static_cast<float>(je) * s;
      c.hi[4] = c.lo[4] + s;
      if (c.lo[4] >= 0.0f) {
        if (c.lo[4] - m > std::sqrt(g * c.hi[1] * c.hi[2])) break;
      } else if (std::fabs(c.hi[4] - m) > 2.0f * std::sqrt(c.hi[1] * c.hi[2])) {
        continue;
      }
    } else if (!e_tied) {
      c.lo[4] = c.hi[4] = 0.0f;
    }
    for (int jf = 0; jf <= (f_halved ? 1 : 0); ++jf) {
      c.lo[5] = f_halved ? parent.lo[5] + static_cast<float>(jf) * s : 0.0f;
      c.hi[5] = f_halved ? c.lo[5] + s : 0.0f;
      if ((c.lo[5] - m) * (c.lo[5] - m) > g * c.hi[0] * c.hi[2]) break;
      v.push_back(c);
    }
  }
  return v;
}

// Over parents whose E lies below 0, straddles it or starts at it (at
// either E step), E halved, fixed or tied, F halved or fixed, and D steps
// whose B_hi C_hi and A_hi C_hi cut the E and F steps anywhere: the
// children appended are the plain rule's, bound for bound, after those
// already there, and every count of children a D step can have is met.
TEST(triclinic_kids, CollectedChildrenAreThoseOfTheStepRule) {
  std::mt19937 rng(20261230);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  constexpr float s = 0.001f;  // the children's step: the parent is 2 s wide
  std::array<int, 5> seen{};
  for (const float e_lo : {-0.0043f, -0.002f, -0.001f, -0.0004f, 0.0f, 0.0017f})
    for (const float f_lo : {0.0f, 0.0009f, 0.0031f})
      for (const bool e_halved : {true, false})
        for (const bool e_tied : {false, true})
          for (const bool f_halved : {true, false}) {
            box6 parent;
            for (std::size_t p = 0; p < 4; ++p) parent.lo[p] = 0.001f * static_cast<float>(p + 1);
            parent.lo[4] = e_lo, parent.lo[5] = f_lo;
            for (std::size_t p = 0; p < 6; ++p) parent.hi[p] = parent.lo[p] + 2.0f * s;
            const detail::kid_steps ks = detail::kid_steps_of(parent, s, e_halved, e_tied, f_halved);
            for (int t = 0; t < 40; ++t) {
              // A box of the D step: distinct bounds in A..D (and in E, which
              // only a tied E keeps), B_hi C_hi and A_hi C_hi from 0 to
              // about the squares of the E and F bounds.
              box6 b;
              for (std::size_t p = 0; p < 6; ++p) {
                b.lo[p] = 0.0001f * static_cast<float>(p + 1) + 0.01f * u(rng);
                b.hi[p] = b.lo[p] + 0.0005f + 0.0001f * static_cast<float>(p);
              }
              b.hi[0] = 0.000001f + 0.0006f * u(rng);
              b.hi[1] = 0.000001f + 0.0006f * u(rng);
              b.hi[2] = 0.02f * u(rng) + 0.0001f;
              const std::vector<box6> want = plain_kids(b, parent, s, e_halved, e_tied, f_halved);
              std::array<box6, 64> kids{};
              kids[0].lo.fill(7.0f), kids[1].hi.fill(-7.0f);
              const std::array<box6, 64> before = kids;
              const int start = t % 3;
              const int n = detail::collect_kids(b, ks, kids.data(), start);
              ASSERT_EQ(n - start, static_cast<int>(want.size()))
                  << "E from " << e_lo << ", F from " << f_lo << ", E halved " << e_halved << ", tied " << e_tied
                  << ", F halved " << f_halved << ", box " << t;
              ++seen[want.size()];
              for (int k = 0; k < 64; ++k) {
                const box6& got = kids[static_cast<std::size_t>(k)];
                const box6& ref = k >= start && k < n ? want[static_cast<std::size_t>(k - start)]
                                                      : before[static_cast<std::size_t>(k)];
                for (std::size_t p = 0; p < 6; ++p) {
                  ASSERT_EQ(std::bit_cast<std::uint32_t>(got.lo[p]), std::bit_cast<std::uint32_t>(ref.lo[p]))
                      << "child " << k << ", lower bound " << p << ", E from " << e_lo << ", box " << t;
                  ASSERT_EQ(std::bit_cast<std::uint32_t>(got.hi[p]), std::bit_cast<std::uint32_t>(ref.hi[p]))
                      << "child " << k << ", upper bound " << p << ", E from " << e_lo << ", box " << t;
                }
              }
            }
          }
  // The F halves kept are the same at both E steps: never three children.
  for (const std::size_t c : {0u, 1u, 2u, 4u}) EXPECT_GT(seen[c], 0) << c << " children";
  EXPECT_EQ(seen[3], 0);
}

// The pieces of level-7 boxes that reach their trials: those that keep their
// lines over the lists of the box (every piece asked on its own, in order,
// the pieces of the first parameter outermost), or the box's one piece when
// it has only one; the same whether the box's lists are read through its
// view or written out, with one line or two to spare, for one to three
// parameters cut into pieces.
TEST(triclinic_kids, TrialPiecesAreThoseThatKeepTheirLines) {
  listing_capture cap;
  std::mt19937 rng(20261231);
  constexpr float step = 4.21875e-5f;  // the level-7 width of a piece
  const std::array<std::array<int, 6>, 7> cuts{{{-1, -1, -1, -1, -1, -1},
                                                {0, -1, -1, -1, -1, -1},
                                                {7, -1, -1, -1, -1, -1},
                                                {7, 16, -1, -1, -1, -1},
                                                {-1, -1, -1, 9, -1, -1},
                                                {3, 0, 4, -1, -1, 2},
                                                {-1, 5, -1, -1, 6, -1}}};
  // Each piece of b in order, with the lists as they are written.
  auto plain = [&](const box6& b, const std::array<int, 6>& n) {
    std::vector<box6> pieces{b};
    for (std::size_t p = 0; p < 6; ++p) {
      if (n[p] < 0) continue;
      std::vector<box6> more;
      for (const box6& x : pieces)
        for (int j = 0; j <= n[p]; ++j) {
          box6 y = x;
          y.lo[p] = b.lo[p] + static_cast<float>(j) * step;
          y.hi[p] = y.lo[p] + step;
          more.push_back(y);
        }
      pieces = more;
    }
    if (pieces.size() == 1) return pieces;
    std::vector<box6> left;
    for (const box6& x : pieces)
      if (!detail::lines_lost(images(x), 7)) left.push_back(x);
    return left;
  };
  auto same = [](const std::vector<box6>& x, const std::vector<box6>& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t t = 0; t < x.size(); ++t)
      if (x[t].lo != y[t].lo || x[t].hi != y[t].hi) return false;
    return true;
  };
  const std::array<float, 6> centre{0.002864f, 0.012229f, 0.021316f, 0.003733f, 0.000486f, 0.000639f};
  std::uniform_int_distribution<int> off(-12, 4);
  int boxes = 0, kept = 0, lost = 0, several = 0;
  for (const bool mirror : {false, true})
    for (const int shift : {-1, 3}) {
      parent_box(mirror, shift);
      for (const int limit : {1, 2, 3}) {
        search_common.unindexed_limit = limit;
        detail::drop_kid_view(0);
        for (int i = 1; i <= jcount.n_fom; ++i) baf.lists.list(i, 6) = baf.lists.list(i, 1);
        baf.n_unindexed(6) = limit - 1;
        // Boxes of sixteen pieces' widths about the cell, each bound moved
        // by a few widths.
        std::vector<box6> kids(16);
        for (box6& c : kids)
          for (std::size_t p = 0; p < 6; ++p) {
            const float x = mirror && p >= 3 ? -centre[p] : centre[p];
            c.lo[p] = x + static_cast<float>(off(rng)) * step;
            c.hi[p] = c.lo[p] + 16.0f * step;
          }
        const std::uint64_t bits = detail::kids_keeping_lines(kids.data(), 16, 7);
        for (int k = 0; k < 16; ++k) {
          if (((bits >> k) & 1u) == 0) continue;
          const box6& b = kids[static_cast<std::size_t>(k)];
          for (const int spare : {1, 2}) {
            if (spare > limit) continue;
            ++boxes;
            std::vector<std::vector<box6>> viewed;
            ASSERT_TRUE(detail::kid_view(k, 7));
            baf.n_unindexed(7) = limit - spare;
            for (const auto& n : cuts) {
              viewed.emplace_back();
              detail::trial_pieces(b, n, viewed.back());
            }
            detail::kid_lists_written(7);
            for (std::size_t c = 0; c < cuts.size(); ++c) {
              const std::vector<box6> want = plain(b, cuts[c]);
              std::vector<box6> written;
              detail::trial_pieces(b, cuts[c], written);
              ASSERT_TRUE(same(viewed[c], want)) << "child " << k << ", cuts " << c << ", spare " << spare;
              ASSERT_TRUE(same(written, want)) << "child " << k << ", cuts " << c << ", spare " << spare;
              int pieces = 1;
              for (const int x : cuts[c]) pieces *= x > 0 ? x + 1 : 1;
              if (pieces == 1) continue;
              kept += static_cast<int>(want.size());
              lost += pieces - static_cast<int>(want.size());
              several += want.size() > 1 && want.front().lo[0] != want.back().lo[0];
            }
          }
        }
      }
    }
  EXPECT_GT(boxes, 10);
  EXPECT_GT(kept, 100);
  EXPECT_GT(lost, 100);
  EXPECT_GT(several, 10);
}

}  // namespace
