// Edges of the triclinic search that the other tests leave open: the volume
// screen next to forms with large cross terms, hkl whose Q bound lies
// exactly on an edge of a line's window (in an F loop's first box and in
// the children gathered into one group of lanes), the h l = 0 candidates of
// lines 6 onwards when the lines' errors change, a tied coefficient down to
// the children, and the scratch folder the indexing tests run in.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"
#include "dikhot_tric_boxes.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;
namespace fs = std::filesystem;

// ---- the volume screen ----------------------------------------------------

// Four times the determinant of the form, in double.
double det4(double a, double b, double c, double d, double e, double f) {
  return 4.0 * a * b * c + d * e * f - a * e * e - b * f * f - c * d * d;
}

// A box of the given width about a random form whose cross terms come close
// to the ends of the definite region, with the box inside the region where
// the screen applies (its corners decide `volume`).
bool strong_cross_box(std::mt19937& rng, float w, detail::box6& b) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float a = 0.02f + 0.3f * u(rng), bb = 0.02f + 0.3f * u(rng), c = 0.02f + 0.3f * u(rng);
  auto cross = [&](float x, float y) { return (2.0f * u(rng) - 1.0f) * 1.9f * std::sqrt(x * y); };
  const float x[6] = {a, bb, c, cross(a, bb), cross(bb, c), cross(a, c)};
  for (std::size_t p = 0; p < 6; ++p) b.lo[p] = x[p] - w * u(rng), b.hi[p] = b.lo[p] + w;
  const float e_big = std::max(std::fabs(b.lo[4]), std::fabs(b.hi[4]));
  return b.lo[0] > 0.0f && b.lo[1] > 0.0f && b.lo[2] > 0.0f && b.hi[3] * b.hi[3] < 4.0f * b.lo[0] * b.lo[1] &&
         e_big * e_big < 4.0f * b.lo[1] * b.lo[2] && b.hi[5] * b.hi[5] < 4.0f * b.lo[0] * b.lo[2];
}

// The screen's two bounds hold the determinant at every corner of the box:
// with the level to reach set exactly at the largest corner value (A, B, C
// at their upper bounds), or the level to stay under set exactly at the
// smallest (at their lower bounds), it never rejects. Forms whose cross
// terms are large next to the box's half widths are where the products of
// two and three offsets (F0 u v, D0 v w, E0 u w, u v w) outgrow what the
// bounds give away elsewhere (the squares of the offsets, the room for
// rounding): a bound without them passes under a corner.
TEST(triclinic_review, VolumeScreenHoldsEveryCornerOfStrongCrossForms) {
  std::mt19937 rng(20261230);
  constexpr double open = std::numeric_limits<double>::infinity();
  int boxes = 0, tight_up = 0, tight_down = 0;
  for (int n = 0; n < 60000; ++n) {
    const float w = 0.0027f * std::ldexp(1.0f, n % 9 - 4);  // from 1/16 to 16 level-1 steps
    detail::box6 b;
    if (!strong_cross_box(rng, w, b)) continue;
    double top = -open, bottom = open;
    for (int k = 0; k < 8; ++k) {
      const double d = k & 1 ? b.hi[3] : b.lo[3], e = k & 2 ? b.hi[4] : b.lo[4], f = k & 4 ? b.hi[5] : b.lo[5];
      top = std::max(top, det4(b.hi[0], b.hi[1], b.hi[2], d, e, f));
      bottom = std::min(bottom, det4(b.lo[0], b.lo[1], b.lo[2], d, e, f));
    }
    ++boxes;
    ASSERT_FALSE(detail::volume_surely_out(b, top, open)) << "box " << n << ": the largest corner value is " << top;
    ASSERT_FALSE(detail::volume_surely_out(b, -open, bottom)) << "box " << n << ": the smallest corner value is "
                                                              << bottom;
    // The screen does reject just past each corner value (else it would
    // tell nothing here).
    tight_up += detail::volume_surely_out(b, top + 0.1 * std::fabs(top) + 1.0e-6, open);
    tight_down += detail::volume_surely_out(b, -open, bottom - 0.1 * std::fabs(bottom) - 1.0e-6);
  }
  EXPECT_GT(boxes, 10000);
  EXPECT_GT(tight_up, boxes / 4);
  EXPECT_GT(tight_down, boxes / 4);
}

// The volume decision on boxes whose largest determinant is the interior
// maximum of an edge: one of D, E, F spans the point where the determinant
// at A2, B2, C2 peaks along it (E F / 2C, D F / 2A, D E / 2B), the others
// are narrow. With the upper bound of the window one float either side of
// where the decision turns, that value alone decides, so it must be the
// determinant at that point as the stated rule forms it: the point's
// coordinate as (x y) / (2 z), the determinant in its written order.
TEST(triclinic_review, VolumeDecisionTurnsOnTheInteriorMaximaOfTheEdges) {
  auto delta = [](float a, float b, float c, float d, float e, float f) {
    return (4.0f * a * b * c + d * e * f - a * e * e - b * f * f - c * d * d) / 4.0f;
  };
  // The largest determinant by the rule (inside the definite region), and
  // whether an edge's interior maximum gives it.
  auto stated_max = [&](const detail::box6& x, bool& interior) {
    const float a2 = x.hi[0], b2 = x.hi[1], c2 = x.hi[2];
    float dmax = 0.0f;
    interior = false;
    auto take = [&](float v, bool inner) {
      if (v > dmax) dmax = v, interior = inner;
    };
    for (float d : {x.lo[3], x.hi[3]})
      for (float e : {x.lo[4], x.hi[4]})
        for (float f : {x.lo[5], x.hi[5]}) {
          take(delta(a2, b2, c2, d, e, f), false);
          const float ds = e * f / (2.0f * c2), es = d * f / (2.0f * a2), fs = d * e / (2.0f * b2);
          if (d == x.lo[3] && ds >= x.lo[3] && ds <= x.hi[3]) take(delta(a2, b2, c2, ds, e, f), true);
          if (e == x.lo[4] && es >= x.lo[4] && es <= x.hi[4]) take(delta(a2, b2, c2, d, es, f), true);
          if (f == x.lo[5] && fs >= x.lo[5] && fs <= x.hi[5]) take(delta(a2, b2, c2, d, e, fs), true);
        }
    return dmax;
  };
  std::mt19937 rng(20261230);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const vmax_block saved = vmax;
  int boxes = 0;
  for (int n = 0; n < 30000; ++n) {
    const float a = 0.02f + 0.3f * u(rng), bb = 0.02f + 0.3f * u(rng), c = 0.02f + 0.3f * u(rng);
    float x[6] = {a, bb, c, (2 * u(rng) - 1) * 0.9f * std::sqrt(a * bb), (2 * u(rng) - 1) * 0.9f * std::sqrt(bb * c),
                  (2 * u(rng) - 1) * 0.9f * std::sqrt(a * c)};
    const int wide = 3 + n % 3;
    const float narrow = 1.0e-4f * u(rng), span = 0.3f * u(rng) * std::sqrt(x[(wide + 1) % 3] * x[(wide + 2) % 3]);
    detail::box6 b;
    for (std::size_t p = 0; p < 6; ++p) b.lo[p] = x[p] - narrow * u(rng), b.hi[p] = b.lo[p] + narrow;
    // The peak along the wide coordinate at the A2, B2, C2 corners.
    const float peak = wide == 3   ? b.lo[4] * b.lo[5] / (2.0f * b.hi[2])
                       : wide == 4 ? b.lo[3] * b.lo[5] / (2.0f * b.hi[0])
                                   : b.lo[3] * b.lo[4] / (2.0f * b.hi[1]);
    const auto w = static_cast<std::size_t>(wide);
    b.lo[w] = peak - span * u(rng), b.hi[w] = peak + span * u(rng);
    const float e_big = std::max(std::fabs(b.lo[4]), std::fabs(b.hi[4]));
    if (!(b.hi[5] * b.hi[5] < 4.0f * b.lo[0] * b.lo[2] && b.hi[3] * b.hi[3] < 4.0f * b.lo[0] * b.lo[1] &&
          e_big * e_big < 4.0f * b.lo[1] * b.lo[2]))
      continue;
    bool interior = false;
    const float dmax = stated_max(b, interior);
    if (!interior || !(dmax > 0.0f)) continue;
    ++boxes;
    // The window open but for its upper bound, which keeps the box up to
    // the float where 1 / dmax exceeds it.
    vmax.v2_low = 1.0e-30f, vmax.v2_max = 1.0e30f;
    const float turn = 1.0f / dmax;
    for (const float high : {turn, std::nextafter(turn, 0.0f)}) {
      vmax.v2_high = high;
      volume(b.lo[0], b.lo[1], b.lo[2], b.lo[3], b.lo[4], b.lo[5], b.hi[0], b.hi[1], b.hi[2], b.hi[3], b.hi[4],
             b.hi[5]);
      ASSERT_EQ(vmax.box_out, high == turn ? 0 : -1) << "box " << n << ", coordinate " << wide << ", largest " << dmax;
    }
  }
  vmax = saved;
  EXPECT_GT(boxes, 5000);
}

// ---- the level-1 lists ------------------------------------------------------

// The gates of the candidate rule's phase 1 (lines 1..5) and phase 2 (lines
// 6 on), as tric_plain_lists applies them.
bool rule_gates(int phase, long long qlo, long long qhi) {
  const auto& sc = search_common;
  const int nf = jcount.n_fom, ns = sc.n_search;
  if (phase == 1) return qlo - sc.iq_err(5) <= sc.iq_obs(5) && sc.iq_obs(1) <= qhi + sc.iq_err(1);
  return qlo - sc.iq_err(ns) <= sc.iq_obs(ns) && (nf <= ns || sc.iq_obs(nf) <= qhi + sc.iq_err(nf));
}

// The hkl of a phase, in enumeration order: phase 1 |h|+|k| <= 6 and
// |h|+|k|+|l| <= 6, phase 2 |h|+|k|+|l| <= 9, each index at most 8.
template <class Visit>
void rule_hkl(int phase, Visit&& visit) {
  for (int h = 0; h <= 8; ++h)
    for (int k = h == 0 ? 0 : -8; k <= 8; ++k)
      for (int l = (h == 0 && k == 0) ? 0 : -8; l <= 8; ++l) {
        const int sum = h + std::abs(k) + std::abs(l);
        if (sum == 0 || sum > (phase == 1 ? 6 : 9) || (phase == 1 && h + std::abs(k) > 6)) continue;
        visit(h, k, l);
      }
}

// An F loop's first box, made in full, keeps the hkl whose Q bound lies
// exactly on an edge of a line's window: Q_lo at the top q + e, Q_hi at the
// bottom q - e, for each of lines 1..5 (the bottom of line 1 and the top of
// line 5 are also the gates of their phase), for lines 6 and n_search, and
// for the first and last of the lines set aside behind n_search. The line
// is moved onto the bound of the hkl of its phase nearest to that edge;
// the box inside the loop's range (the hkl asked through the E gates) and
// outside it (all asked).
TEST(triclinic_review, FirstBoxKeepsHklOnTheEdgesOfTheLines) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  auto& sc = search_common;
  const int nf = jcount.n_fom, n_search = sc.n_search;
  const float step = 0.0004f, width = 0.0027f / 32.0f;
  detail::mt.f_cap = static_cast<long long>(sc.q_scale * 30.0f * step);
  int cases = 0, ties = 0;
  for (const int set_aside : {0, 4}) {
    sc.n_search = n_search - set_aside;
    const int ns = sc.n_search;
    std::vector<int> lines{1, 2, 3, 4, 5, 6, ns};
    if (set_aside > 0) lines.insert(lines.end(), {ns + 1, nf});
    for (const bool in_loop : {true, false}) {
      const tric_bounds b = in_loop ? tric_box_at(0.0002f, 0.0f, 0.0f, step, width)
                                    : tric_box_at(0.0002f, 0.0f, -0.0005f, 0.0027f, 0.0027f);
      for (const int line : lines)
        for (const bool top : {true, false}) {
          const int phase = line <= 5 ? 1 : 2, q = sc.iq_obs(line), e = sc.iq_err(line);
          const long long edge = top ? static_cast<long long>(q) + e : static_cast<long long>(q) - e;
          long long best = 0, gap = std::numeric_limits<long long>::max();
          rule_hkl(phase, [&](int h, int k, int l) {
            long long qlo, qhi;
            tric_q(b, h, k, l, qlo, qhi);
            const long long at = top ? qlo : qhi;
            if (rule_gates(phase, qlo, qhi) && std::llabs(at - edge) < gap) gap = std::llabs(at - edge), best = at;
          });
          // (A narrow box has no hkl of the second phase when lines are set
          // aside: none spans from line n_search to the last.)
          if (gap == std::numeric_limits<long long>::max()) continue;
          sc.iq_obs(line) = static_cast<int>(top ? best - e : best + e);
          const std::string where = "set aside " + std::to_string(set_aside) + (in_loop ? ", in" : ", out of") +
                                    " the loop, line " + std::to_string(line) + (top ? " top" : " bottom");
          trihkl(b);
          const auto want = tric_plain_lists(b, true);
          for (int i = 1; i <= nf; ++i)
            EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)]) << where << ", list " << i;
          ++cases;
          for (const hkl_t& c : want[static_cast<std::size_t>(line)]) {
            long long qlo, qhi;
            tric_q(b, c.h, c.k, c.l, qlo, qhi);
            if ((top ? qlo : qhi) == best) {
              ++ties;
              break;
            }
          }
          sc.iq_obs(line) = q;
        }
    }
  }
  sc.n_search = n_search;
  // The hkl on the edge is a candidate of its line.
  EXPECT_GE(cases, 2 * (7 + 7 + 9));
  EXPECT_EQ(ties, cases);
}

// The h l = 0 candidates of lines 6 onwards that a loop's first box leaves
// for later (it fails on lines 1..5) follow the lines' errors, those with
// l = 0 too (kept along the E steps of one D step): two E steps of one D
// step, asked again after the errors of lines 6 onwards are widened, set
// back, widened more and set back. The first box fails with line 3 out of reach of
// every hkl and one line allowed; the second box of its loop, every line
// allowed, gets the h l = 0 candidates of the errors in force, then its
// own.
TEST(triclinic_review, LinesFromSixFollowTheErrorsOfTheLines) {
  listing_capture cap;
  prepare_triclinic_lists(1);
  auto& sc = search_common;
  const int nf = jcount.n_fom;
  const float step = 0.0004f, width = 0.0027f / 32.0f;
  detail::mt.f_cap = static_cast<long long>(sc.q_scale * 30.0f * step);
  std::vector<int> errors(static_cast<std::size_t>(nf) + 1);
  for (int i = 1; i <= nf; ++i) errors[static_cast<std::size_t>(i)] = sc.iq_err(i);
  std::size_t changed = 0, held = 0;
  std::vector<std::vector<hkl_t>> last;
  for (const int times : {1, 4, 1, 8, 1}) {
    for (int i = 6; i <= nf; ++i) sc.iq_err(i) = times * errors[static_cast<std::size_t>(i)];
    for (const float e_shift : {0.0f, width}) {
      const std::string where = "errors x" + std::to_string(times) + ", E step " + (e_shift == 0.0f ? "1" : "2");
      const int q3 = sc.iq_obs(3);
      sc.unindexed_limit = 1;
      sc.iq_obs(3) = 1;
      trihkl(tric_box_at(0.0002f, e_shift, 0.0f, step, width));
      sc.iq_obs(3) = q3;
      ASSERT_GE(baf.n_unindexed(1), 1) << where << ": the first box must fail on lines 1..5";
      sc.unindexed_limit = 100;
      const tric_bounds b = tric_box_at(0.0002f, e_shift, step, step, width);
      trihklb(b);
      ASSERT_LT(baf.n_unindexed(1), 100) << where;
      auto want = tric_plain_lists(b, true);
      std::vector<std::vector<hkl_t>> hl0(want.size());
      for (int i = 6; i <= nf; ++i) {
        auto& w = want[static_cast<std::size_t>(i)];
        std::stable_partition(w.begin(), w.end(), [](const hkl_t& c) { return c.h * c.l == 0; });
        EXPECT_EQ(baf.lists.list(i, 1), w) << where << ", line " << i;
        hl0[static_cast<std::size_t>(i)] = hl0_candidates(w);
        held += hl0[static_cast<std::size_t>(i)].size();
      }
      if (e_shift == 0.0f) changed += hl0 != last, last = hl0;
    }
  }
  for (int i = 1; i <= nf; ++i) sc.iq_err(i) = errors[static_cast<std::size_t>(i)];
  // The h l = 0 lists hold candidates and change with the errors.
  EXPECT_GT(held, 50u);
  EXPECT_EQ(changed, 5u);
}

// First boxes of F loops whose A..D keep their lower bounds while an upper
// one moves (a box cut short or widened on one side), and back: each loop's
// lists are the rule's for its own box, never the parts or gates the loop
// before left (they are made from both bounds).
TEST(triclinic_review, FirstBoxesWhoseUpperBoundsAloneChangeGetTheirOwnLists) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  const int nf = jcount.n_fom;
  const float step = 0.00005f, width = 0.0027f / 8.0f;
  detail::mt.f_cap = static_cast<long long>(search_common.q_scale * 16.0f * step);
  const int w = static_cast<int>(search_common.q_scale * width);
  std::size_t held = 0, changed = 0;
  std::vector<std::vector<hkl_t>> last;
  // The coefficient whose upper bound moves (-1: none) and by how much.
  const std::pair<int, int> loops[] = {{-1, 0}, {0, w},     {-1, 0}, {1, w / 2}, {-1, 0}, {2, w},     {-1, 0},
                                       {3, w},  {-1, 0},    {3, -w / 2}, {-1, 0}, {0, 8 * w}, {-1, 0}, {1, 8 * w},
                                       {-1, 0}, {2, 8 * w}, {-1, 0}, {3, 8 * w}, {-1, 0}};
  for (const auto& [coefficient, by] : loops) {
    for (const int e : {0, 1}) {
      tric_bounds b = tric_box(0.0002f, static_cast<float>(e) * width, 0.0f, step, width);
      if (coefficient >= 0) b.hi[static_cast<std::size_t>(coefficient)] += by;
      trihkl(b);
      const auto want = tric_plain_lists(b, true);
      const std::string where = "upper bound of " + std::to_string(coefficient) + " moved by " + std::to_string(by) +
                                ", E step " + std::to_string(e);
      ASSERT_LT(baf.n_unindexed(1), 100) << where;
      for (int i = 1; i <= nf; ++i) {
        EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)]) << where << ", line " << i;
        held += want[static_cast<std::size_t>(i)].size();
      }
      changed += want != last;
      last = want;
    }
  }
  EXPECT_GT(held, 500u);
  EXPECT_GE(changed, 10u);
}

// The h l = 0 candidates of lines 6 onwards that a failed first box leaves
// for later are asked only where their Q_lo meets the gate of line
// n_search; for h = 0 that Q_lo takes E's upper bound when k l < 0. With
// the top of line n_search moved onto the Q_lo of such an hkl (the one
// nearest to it), the second box of the loop has it in that line, and
// lines 6 onwards are the rule's.
TEST(triclinic_review, LinesFromSixKeepHZeroHklWhoseELowersQLoToTheGate) {
  listing_capture cap;
  prepare_triclinic_lists(1);
  auto& sc = search_common;
  const int nf = jcount.n_fom, ns = sc.n_search;
  const float step = 0.0004f, width = 0.0027f / 32.0f;
  detail::mt.f_cap = static_cast<long long>(sc.q_scale * 30.0f * step);
  const tric_bounds first = tric_box_at(0.0002f, 0.0f, 0.0f, step, width);
  const tric_bounds b = tric_box_at(0.0002f, 0.0f, step, step, width);
  ASSERT_GT(b.hi[4], 0);
  const int q = sc.iq_obs(ns), e = sc.iq_err(ns);
  const long long top = static_cast<long long>(q) + e;
  long long best = 0, gap = std::numeric_limits<long long>::max();
  hkl_t chosen{};
  for (int k = 1; k <= 8; ++k)
    for (int l = -8; l <= -1; ++l) {
      if (k - l > 9) continue;
      long long qlo, qhi;
      tric_q(b, 0, k, l, qlo, qhi);
      if (std::llabs(qlo - top) < gap)
        gap = std::llabs(qlo - top), best = qlo,
        chosen = hkl_t{0, static_cast<std::int16_t>(k), static_cast<std::int16_t>(l)};
    }
  sc.iq_obs(ns) = static_cast<int>(best - e);
  const int q3 = sc.iq_obs(3);
  sc.iq_obs(3) = 1;  // out of every hkl's reach: the first box fails on lines 1..5
  trihkl(first);
  sc.iq_obs(3) = q3;
  ASSERT_GE(baf.n_unindexed(1), 1);
  sc.unindexed_limit = 100;
  trihklb(b);
  auto want = tric_plain_lists(b, true);
  for (int i = 6; i <= nf; ++i) {
    auto& w = want[static_cast<std::size_t>(i)];
    std::stable_partition(w.begin(), w.end(), [](const hkl_t& c) { return c.h * c.l == 0; });
    EXPECT_EQ(baf.lists.list(i, 1), w) << "line " << i;
  }
  const auto& at_gate = want[static_cast<std::size_t>(ns)];
  EXPECT_NE(std::find(at_gate.begin(), at_gate.end(), chosen), at_gate.end());
  sc.iq_obs(ns) = q;
}

// First boxes whose search keeps only lines 1..6 or 1..7 (the rest set
// aside): line 6 is then the first and the last (or next to last) line of
// the second phase's own lines, in and outside the loop's range.
TEST(triclinic_review, FirstBoxesWithSixOrSevenLinesSearchedGetTheRulesLists) {
  listing_capture cap;
  prepare_triclinic_lists(100);
  auto& sc = search_common;
  const int nf = jcount.n_fom, ns = sc.n_search;
  const float step = 0.0004f;
  detail::mt.f_cap = static_cast<long long>(sc.q_scale * 30.0f * step);
  std::size_t six = 0;
  for (const int searched : {6, 7})
    for (const bool in_loop : {true, false}) {
      sc.n_search = searched;
      // (Wide boxes: the hkl of the second phase reach from line n_search
      // to the last line.)
      const tric_bounds b = in_loop ? tric_box_at(0.0002f, 0.0f, 0.0f, step, 0.0027f)
                                    : tric_box_at(0.0002f, 0.0f, -0.0005f, 0.0027f, 0.0027f);
      trihkl(b);
      const auto want = tric_plain_lists(b, true);
      for (int i = 1; i <= nf; ++i)
        EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)])
            << searched << " lines searched, " << (in_loop ? "in" : "out of") << " the loop, line " << i;
      six += want[6].size();
    }
  sc.n_search = ns;
  EXPECT_GT(six, 4u);
}

// ---- the children of levels 2..7 --------------------------------------------

// Once four children at most are left, the rest of the lines are asked of
// them gathered into one group of lanes; there too a candidate whose Q
// bound over a child lies exactly on an edge of a line's window (Q_lo at
// q + e, Q_hi at q - e) fits the line. Sixteen children, twelve far from
// the parent's lists (they fail at the first line asked) and four small
// ones about the cell's form; for each line in turn, moved so that one
// candidate's bound over one of the four lies on the edge, each child's
// verdict, coincident-lines verdict and lists are trihkl1's.
TEST(triclinic_review, GatheredChildrenKeepCandidatesOnTheEdgesOfTheLines) {
  listing_capture cap;
  prepare_triclinic_lists(1);
  auto& sc = search_common;
  const int nf = jcount.n_fom;
  const std::array<float, 6> centre{0.002864f, 0.012229f, 0.021316f, 0.003733f, 0.000486f, 0.000639f};
  detail::box6 parent;
  for (std::size_t p = 0; p < 6; ++p) parent.lo[p] = centre[p] - 0.00135f, parent.hi[p] = centre[p] + 0.00135f;
  trihkl(images_of(parent));
  baf.n_unindexed(1) = 0;  // one line more fails a child: the children are decided together
  const int near[4] = {1, 6, 11, 12};
  std::vector<detail::box6> kids(16);
  for (int k = 0; k < 16; ++k) {
    detail::box6& c = kids[static_cast<std::size_t>(k)];
    const int g = static_cast<int>(std::find(near, near + 4, k) - near);
    for (std::size_t p = 0; p < 6; ++p) {
      const float w = 0.0027f / 64.0f, at = centre[p] + (g < 4 ? static_cast<float>(g - 2) * 0.3f * w : 0.02f);
      c.lo[p] = at - 0.5f * w, c.hi[p] = at + 0.5f * w;
    }
  }
  int cases = 0, near_kept = 0;
  for (int i = 1; i <= nf; ++i)
    for (const bool top : {true, false}) {
      const int g = near[(i + (top ? 0 : 2)) % 4];
      const tric_bounds im = images_of(kids[static_cast<std::size_t>(g)]);
      const auto& cands = baf.lists.list(i, 1);
      if (cands.empty()) continue;
      const hkl_t c = cands[cands.size() / 2];
      long long qlo, qhi;
      tric_q(im, c.h, c.k, c.l, qlo, qhi);
      const int q = sc.iq_obs(i), e = sc.iq_err(i);
      sc.iq_obs(i) = static_cast<int>(top ? qlo - e : qhi + e);
      const std::string where = "line " + std::to_string(i) + (top ? " top" : " bottom") + ", child " + std::to_string(g);
      const std::uint64_t bits = detail::kids_keeping_lines(kids.data(), 16, 2);
      ASSERT_TRUE(detail::kid_lists_ready(2) || bits == 0) << where;
      ++cases;
      for (int k = 0; k < 16; ++k) {
        trihkl1(images_of(kids[static_cast<std::size_t>(k)]), 2);
        const bool fails = baf.n_unindexed(2) >= sc.unindexed_limit;
        ASSERT_EQ(((bits >> k) & 1u) == 0, fails) << where << ": child " << k;
        if (fails) continue;
        near_kept += k == g;
        const bool pairs = detail::pair_test(2, sc.n_search);
        std::vector<std::vector<hkl_t>> made;
        for (int j = 1; j <= nf; ++j) made.push_back(baf.lists.list(j, 2));
        EXPECT_EQ(detail::kid_coincident(k, 2, sc.n_search), pairs) << where << ": child " << k;
        ASSERT_TRUE(detail::kid_lists(k, 2));
        for (int j = 1; j <= nf; ++j)
          EXPECT_EQ(baf.lists.list(j, 2), made[static_cast<std::size_t>(j - 1)]) << where << ": child " << k << ", line " << j;
      }
      sc.iq_obs(i) = q;
    }
  EXPECT_GE(cases, 2 * nf - 2);
  // The child with the candidate on the edge is kept in most cases (its
  // other lines have candidates).
  EXPECT_GE(near_kept, cases / 2);
}

// A line whose window passes the top of the integer range (q + e beyond
// 2^31 - 1, as the sum of two ints) keeps every candidate whose Q_hi over a
// child reaches its bottom, in every kernel of the children's test: the
// children one by one, with A and B shared, and as a grid. Sixteen children
// halve C, D, E and F of a box about the cell's form; each line in turn
// gets a window from a child's edge (half of the children reach it) to
// past the integer range, and each child's verdict is trihkl1's.
TEST(triclinic_review, ChildrenKeepCandidatesOfWindowsPastTheIntegerRange) {
  listing_capture cap;
  prepare_triclinic_lists(1);
  auto& sc = search_common;
  const int nf = jcount.n_fom;
  constexpr int int_top = std::numeric_limits<int>::max();
  detail::box6 parent;
  for (std::size_t p = 0; p < 6; ++p) parent.lo[p] = tric_centre[p] - 0.00135f, parent.hi[p] = tric_centre[p] + 0.00135f;
  trihkl(images_of(parent));
  baf.n_unindexed(1) = 0;  // one line more fails a child
  const std::vector<detail::box6> kids = cdef_halves(parent);
  struct kind {
    const char* name;
    unsigned shared;
    bool grids;
  };
  const kind kinds[] = {{"one by one", 0, false}, {"A, B shared", 0x3, false}, {"grid", 0x3, true}};
  for (const kind& kd : kinds) {
    int kept = 0, lost = 0;
    for (int i = 1; i <= nf; ++i) {
      // The bottom: the median over the children of the largest Q_hi of a
      // candidate over each (a child on the edge fits).
      std::vector<long long> reach;
      for (const detail::box6& x : kids) {
        long long most = 0;
        for (const hkl_t& c : baf.lists.list(i, 1)) {
          long long qlo, qhi;
          tric_q(images_of(x), c.h, c.k, c.l, qlo, qhi);
          most = std::max(most, qhi);
        }
        reach.push_back(most);
      }
      std::nth_element(reach.begin(), reach.begin() + 8, reach.end());
      const int q = sc.iq_obs(i), e = sc.iq_err(i);
      sc.iq_obs(i) = int_top - 10;
      sc.iq_err(i) = static_cast<int>(int_top - 10 - reach[8]);
      const std::uint64_t bits = detail::kids_keeping_lines(kids.data(), 16, 2, kd.shared, kd.grids);
      for (int k = 0; k < 16; ++k) {
        trihkl1(images_of(kids[static_cast<std::size_t>(k)]), 2);
        const bool fails = baf.n_unindexed(2) >= sc.unindexed_limit;
        ASSERT_EQ(((bits >> k) & 1u) == 0, fails) << kd.name << ", line " << i << ": child " << k;
        ++(fails ? lost : kept);
      }
      sc.iq_obs(i) = q, sc.iq_err(i) = e;
    }
    EXPECT_GT(kept, 0) << kd.name;
    EXPECT_GT(lost, 0) << kd.name;
  }
}

// ---- a tied coefficient down to the children ------------------------------

// The hypothesis with D fixed and B tied to A (B's interval made from A's and
// the tolerance of the two lines it is tied through) takes the lines of a
// C-centred monoclinic cell, searched as triclinic between 182 and 184 A^3,
// down to level 3, where the children of the two halves of A hold different
// B; no other test searches this tie down to the children. The search's
// per-level counts, pinned: a B read from the other half of A, or a tie's
// tolerance cut, changes them.
TEST(triclinic_review, ATieSearchedDownToTheChildrenKeepsItsCounts) {
  job j = load_job("speed/monoclinic_c");
  j.systems = {false, false, false, false, false, true};
  j.vol_min = 182.0f, j.vol_max = 184.0f;
  set_search_threads(2);
  const run_result res = run_job(j, "tied_layout");
  set_search_threads(0);
  ASSERT_EQ(res.status, search_status::done) << res.message;
  const auto listing = read_lines("tied_layout.ind");
  std::vector<std::string> counts;
  for (std::size_t n = 0; n + 1 < listing.size(); ++n)
    if (listing[n].find("ITERATION NUMBER AT EACH DICHOTOMY") != std::string::npos) counts.push_back(listing[n + 1]);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0], "    49506   89265  152931       0       0       0       0       0");
}

// ---- the scratch folder ----------------------------------------------------

// A test program runs in a fresh folder of its own under the temporary
// folder, where the runs write their listings and summaries, not in the
// folder it was started from (a worktree's top, or the build tree).
TEST(indexing_tests, RunInAScratchFolderOfTheirOwn) {
  std::error_code ec;
  const fs::path here = fs::current_path();
  ASSERT_FALSE(test_scratch->dir().empty());
  EXPECT_TRUE(fs::equivalent(here, test_scratch->dir(), ec)) << here;
  EXPECT_TRUE(fs::equivalent(here.parent_path(), fs::temp_directory_path(), ec)) << here;
  EXPECT_EQ(here.filename().string().rfind("dikhot_tests_", 0), 0u) << here;
  const run_result res = run_job(load_job("silicon"), "silicon");
  EXPECT_EQ(res.status, search_status::done) << res.message;
  EXPECT_TRUE(fs::exists(here / "silicon.ind"));
  EXPECT_TRUE(fs::exists(here / "silicon.ucp"));
}

// The folder goes with everything in it when the tests end, and the folder
// the program was in comes back.
TEST(indexing_tests, ScratchFolderIsRemovedAtTheEnd) {
  const fs::path before = fs::current_path();
  scratch_folder inner;
  inner.SetUp();
  ASSERT_FALSE(HasFatalFailure());
  const fs::path made = inner.dir();
  EXPECT_NE(made, before);
  EXPECT_EQ(fs::current_path(), made);
  fs::create_directories("workers");
  std::ofstream("workers/run.ind") << "listing\n";
  std::ofstream("run.ucp") << "summary\n";
  inner.TearDown();
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
