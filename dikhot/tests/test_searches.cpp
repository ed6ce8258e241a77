// The dichotomy searches: every crystal system finds the cell its lines were
// generated from, the box tests hold what they must, and the limits of the
// lists and of the line count are kept.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"
#include "dikhot_tric_boxes.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;

struct pattern_case {
  const char* job;
  const char* system;
  std::array<float, 6> cell;  // a b c alpha beta gamma (orthorhombic: sorted edges; triclinic: Niggli cell)
  float tol;                  // on the edges (A)
  float zero;                 // the zero shift found (deg. 2-theta)
};

class generating_cell : public ::testing::TestWithParam<pattern_case> {};

// The driver indexes each line list (cctbx, with absences, random errors, a
// zero shift or an impurity line) to its generating cell with M(N) above the
// threshold, all lines but the impurity indexed.
TEST_P(generating_cell, IsFoundWithItsFiguresOfMerit) {
  const pattern_case& pc = GetParam();
  window_recorder win;
  const job j = load_job(pc.job);
  const run_result res = run_job(j, pc.job);
  ASSERT_EQ(res.status, search_status::done) << res.message;
  ASSERT_FALSE(res.solutions.empty()) << pc.job;
  bool found = false;
  for (const auto& s : res.solutions) {
    const solution_row r = parse_row(s);
    if (r.system != pc.system) continue;
    std::array<float, 6> got{r.a, r.b, r.c, r.alpha, r.beta, r.gamma};
    if (std::string(pc.system) == "Orthorh.") std::sort(got.begin(), got.begin() + 3);
    if (std::string(pc.system) == "Tricl.") {
      cell6 in{r.a, r.b, r.c, r.alpha, r.beta, r.gamma}, red;
      float rv = 0;
      reduimai(in, red, rv);
      got = {red.a, red.b, red.c, red.alpha, red.beta, red.gamma};
      EXPECT_NEAR(rv, 1220.5744f, 0.1f);
    }
    bool same = true;
    for (int k = 0; k < 6; ++k) same = same && std::fabs(got[k] - pc.cell[k]) < (k < 3 ? pc.tol : 0.02f);
    if (!same) continue;
    found = true;
    EXPECT_GT(r.m, jcount.fom_min) << s;
    EXPECT_EQ(r.n_ind, j.n - j.impurities) << s;
    EXPECT_NEAR(r.zero, pc.zero, 1.0e-3f) << s;
  }
  EXPECT_TRUE(found) << pc.job << ": " << (res.solutions.empty() ? "" : res.solutions[0]);
}

INSTANTIATE_TEST_SUITE_P(
    patterns, generating_cell,
    ::testing::Values(
        pattern_case{"silicon", "Cubic", {5.4309f, 5.4309f, 5.4309f, 90, 90, 90}, 2e-4f, 0},
        pattern_case{"lab6_zero", "Cubic", {4.15692f, 4.15692f, 4.15692f, 90, 90, 90}, 2e-4f, -0.02f},
        pattern_case{"rutile", "Tetrag.", {4.5937f, 4.5937f, 2.9587f, 90, 90, 90}, 2e-4f, 0},
        pattern_case{"zno", "Hexag.", {3.2498f, 3.2498f, 5.2066f, 90, 90, 120}, 1e-3f, 0},
        pattern_case{"corundum", "Hexag.", {4.7589f, 4.7589f, 12.991f, 90, 90, 120}, 2e-4f, 0},
        pattern_case{"aragonite", "Orthorh.", {4.9614f, 5.7404f, 7.9671f, 90, 90, 90}, 2e-4f, 0},
        pattern_case{"monoclinic", "Monocl.", {15.587f, 3.798f, 9.1141f, 90, 99.765f, 90}, 2e-4f, 0},
        pattern_case{"triclinic", "Tricl.", {6.855f, 9.529f, 18.994f, 79.93f, 87.67f, 89.87f}, 2e-3f, 0}),
    [](const auto& info) { return std::string(info.param.job); });

// A search that needs more lines than the run has (5, and 8 for the
// triclinic search, whose start ranges use line 8) refuses to run, with a
// message, instead of reading lines that hold no data.
TEST(short_line_lists, SearchesRefuseWithAMessage) {
  struct s_case {
    const char* name;
    int needs;
    std::function<search_status()> run;
  };
  const s_case searches[] = {
      {"CUBIC", 5, [] { return cubique(amaxdd.a_min, 25.0f, 60); }},
      {"TETRAGONAL", 5, [] { return tethex(2.5f, 56, 56, -1); }},
      {"HEXAGONAL", 5, [] { return tethex(2.5f, 56, 56, 1); }},
      {"ORTHORHOMBIC", 5, [] { return orthor(amaxdd.a_min, amaxdd.b_min, 2.5f, 20, 20, 20); }},
      {"MONOCLINIC", 5, [] { return monoc1(2.0f, 10, 10, 2.0f, 10, 2.18f, 1.57f, 2.5f); }},
      {"TRICLINIC", 8, [] {
         float vh = 300.0f;
         return triclini1(100.0f, vh);
       }},
  };
  job full = load_job("silicon");
  for (const int n_lines : {4, 7}) {
    job j = full;
    j.tth.resize(static_cast<std::size_t>(n_lines));
    for (const auto& s : searches) {
      listing_capture cap;
      window_recorder win;
      prepare(j);
      search_common.vol_low = 100.0f;
      search_common.vol_high = 300.0f;
      const bool refused = n_lines < s.needs;
      EXPECT_EQ(s.run() == search_status::too_few_lines, refused) << s.name << " " << n_lines;
      const std::string msg = std::string(s.name) + " SEARCH: at least " + std::to_string(s.needs) + " lines are needed";
      EXPECT_EQ(cap.contains(msg), refused) << cap.listing.text();
      EXPECT_EQ(win.contains(msg), refused);
    }
  }
}

// The triclinic search borrows A MAXIMUM for its coefficient range and gives
// it back.
TEST(triclinic_search, RestoresAMaximum) {
  listing_capture cap;
  window_recorder win;
  prepare(load_job("triclinic"));
  amaxdd.a_max = 25.0f;
  float v_high = 20.0f;
  search_common.vol_low = 10.0f;
  search_common.vol_high = v_high;
  EXPECT_EQ(triclini1(10.0f, v_high), search_status::done);
  EXPECT_EQ(amaxdd.a_max, 25.0f);
  EXPECT_TRUE(cap.contains("ITERATION NUMBER AT EACH DICHOTOMY : "));
}

// A line that collects more than 200 candidates at one level keeps them all:
// none is written over another.
TEST(candidate_lists, GrowPastTheirDocumentedSize) {
  listing_capture cap;
  prepare(load_job("triclinic"));
  auto& sc = search_common;
  sc.hmax5 = sc.kmax5 = sc.lmax5 = sc.hmax_n = sc.kmax_n = sc.lmax_n = 8;
  tric_bounds wide;
  const std::array<float, 6> lo{0.0f, 0.0f, 0.0f, -0.03f, -0.03f, -0.03f}, hi{0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f};
  for (std::size_t p = 0; p < 6; ++p) {
    wide.lo[p] = static_cast<int>(sc.q_scale * lo[p]);
    wide.hi[p] = static_cast<int>(sc.q_scale * hi[p]);
  }
  sc.unindexed_limit = 1;
  trihkl(wide);
  const int line = 10;
  ASSERT_GT(baf.n_hkl(line, 1), 200);
  std::set<std::array<int, 3>> seen;
  for (int c = 1; c <= baf.n_hkl(line, 1); ++c) {
    const hkl_t& x = baf.cand(line, c, 1);
    EXPECT_TRUE(seen.insert({x.h, x.k, x.l}).second) << "repeated candidate " << c;
  }
  // Each is a reflection whose Q band over the box meets the line.
  for (const auto& x : seen) {
    const long long h = x[0], k = x[1], l = x[2];
    long long qlo = wide.lo[0] * h * h + wide.lo[1] * k * k + wide.lo[2] * l * l;
    long long qhi = wide.hi[0] * h * h + wide.hi[1] * k * k + wide.hi[2] * l * l;
    const long long p[3] = {h * k, k * l, h * l};
    for (int t = 0; t < 3; ++t) {
      qlo += p[t] * (p[t] >= 0 ? wide.lo[3 + t] : wide.hi[3 + t]);
      qhi += p[t] * (p[t] >= 0 ? wide.hi[3 + t] : wide.lo[3 + t]);
    }
    EXPECT_TRUE(qlo - sc.iq_err(line) <= sc.iq_obs(line) && sc.iq_obs(line) <= qhi + sc.iq_err(line));
  }
}


// Box b with the F bounds lo..hi (images).
tric_bounds with_f(tric_bounds b, long long lo, long long hi) {
  b.lo[5] = static_cast<int>(lo), b.hi[5] = static_cast<int>(hi);
  return b;
}



// Level-1 lists of a run of triclinic boxes (E steps of one D step, then
// another D, then the first box again) and the level-2 retests of halves of
// the last: each box gets the candidates of its own bounds, in enumeration
// order, whatever boxes came before it.
TEST(triclinic_lists, EachBoxOfARunGetsItsOwnCandidates) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  const int nf = jcount.n_fom;
  const float s = 0.0027f;
  auto q_of = tric_q;
  auto fits = tric_fits;
  auto expected = [](const tric_bounds& b) { return tric_plain_lists(b, true); };
  auto box = [](float d_shift, float e_shift) { return tric_box(d_shift, e_shift); };
  const std::vector<tric_bounds> run{box(0, 0), box(0, s), box(0, -s), box(s, 0), box(s, s), box(0, 0)};
  // With the last four lines set aside behind n_search, then all searched.
  const int n_search = search_common.n_search;
  for (int set_aside : {4, 0}) {
    search_common.n_search = n_search - set_aside;
    for (std::size_t n = 0; n < run.size(); ++n) {
      trihkl(run[n]);
      const auto want = expected(run[n]);
      std::size_t held = 0;
      for (int i = 1; i <= nf; ++i) {
        EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)])
            << "set aside " << set_aside << ", box " << n << ", line " << i;
        held += want[static_cast<std::size_t>(i)].size();
      }
      EXPECT_GT(held, static_cast<std::size_t>(2 * nf)) << "set aside " << set_aside << ", box " << n;
    }
  }
  // The halves in E and F of the last box, in the order of the level loops.
  for (int je = 0; je <= 1; ++je)
    for (int jf = 0; jf <= 1; ++jf) {
      tric_bounds child = run.back();
      for (int p : {4, 5}) {
        const int j = p == 4 ? je : jf;
        const int mid = (child.lo[p] + child.hi[p]) / 2;
        (j == 0 ? child.hi[p] : child.lo[p]) = mid;
      }
      trihkl1(child, 2);
      for (int i = 1; i <= nf; ++i) {
        std::vector<hkl_t> kept;
        for (const hkl_t& c : baf.lists.list(i, 1)) {
          long long qlo, qhi;
          q_of(child, c.h, c.k, c.l, qlo, qhi);
          if (fits(qlo, qhi, i)) kept.push_back(c);
        }
        EXPECT_EQ(baf.lists.list(i, 2), kept) << "half " << je << jf << ", line " << i;
      }
    }
}

// The index limits changing between two boxes (the hkl tables made again):
// each box gets the candidates of its rule with the limits of its own call,
// also when the box (or its A..C part, D moving) is the one just asked with
// other limits, so that nothing kept for the box from the tables made before
// is read again (the A..D parts of the Q bounds, and with F over the loop's
// range the E gates).
TEST(triclinic_lists, ListsFollowTheIndexLimitsOfTheirOwnCall) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  const int nf = jcount.n_fom;
  const float s = 0.0027f;
  auto& sc = search_common;
  const long long f_cap = static_cast<long long>(sc.q_scale * 0.0008f);
  detail::mt.f_cap = f_cap;
  struct ask {
    float d_shift;
    int reach;
  };
  // D steps of one C step and the same box again, the limits alternating.
  const ask run[] = {{0, 8}, {s, 5}, {s, 8}, {0, 4}, {0, 6}, {s, 6}, {0, 8}};
  for (const bool in_loop : {false, true})
    for (std::size_t n = 0; n < std::size(run); ++n) {
      const ask& a = run[n];
      sc.hmax5 = sc.kmax5 = sc.lmax5 = sc.hmax_n = sc.kmax_n = sc.lmax_n = a.reach;
      tric_bounds b = tric_box(a.d_shift, 0.0f);
      if (in_loop) b.lo[5] = 0, b.hi[5] = static_cast<int>(f_cap);
      trihkl(b);
      const auto want = tric_plain_lists(b, true, a.reach);
      std::size_t held = 0;
      for (int i = 1; i <= nf; ++i) {
        EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)])
            << (in_loop ? "F over the loop, " : "") << "ask " << n << " (limits " << a.reach << "), line " << i;
        held += want[static_cast<std::size_t>(i)].size();
      }
      EXPECT_GT(held, static_cast<std::size_t>(nf)) << "ask " << n;
    }
}

// A loop's first box that fails on lines 1..5 leaves the h l = 0 candidates
// of lines 6 onwards to the first later box that passes them. Those lists
// follow that loop's own A..E and lines whatever loop made them before: along
// E, across D, A and B, with a line moved, with lines set aside behind
// n_search, and back. The first box is asked with line 3 out of reach of
// every hkl and one line allowed (it fails there), the later one with line 3
// back and every line allowed; lines 6 onwards are compared.
TEST(triclinic_lists, LinesFromSixAfterAFailedFirstBoxFollowTheirLoop) {
  listing_capture cap;
  prepare_triclinic_lists(1);
  auto& sc = search_common;
  const int nf = jcount.n_fom, n_search = sc.n_search;
  const float s = 0.0027f, step = 0.00005f, width = 0.0027f / 8.0f;
  detail::mt.f_cap = static_cast<long long>(sc.q_scale * 16.0f * step);
  // The line moved: onto the q of the next, which has a candidate with l = 0.
  int moved_line = 0;
  {
    const auto all = tric_plain_lists(tric_box(0, 0, step, step, width), true);
    for (int i = 7; i <= nf && moved_line == 0; ++i)
      for (const hkl_t& c : all[static_cast<std::size_t>(i)])
        if (c.h >= 1 && c.l == 0) moved_line = i - 1;
  }
  ASSERT_GE(moved_line, 6);
  const int moved_q = sc.iq_obs(moved_line);
  struct ask {
    float d_shift, e_shift;
    int a_shift, b_shift;  // in images of A and B
    bool moved, set_aside;
  };
  const ask run[] = {{0, 0, 0, 0, false, false},         {0, 0, 0, 0, true, false},
                     {0, 0, 0, 0, true, true},           {0, 0, 0, 0, false, false},
                     {0, width, 0, 0, false, false},     {0, 2 * width, 0, 0, false, false},
                     {s, width, 0, 0, false, false},     {s, width, 20000, 0, false, false},
                     {s, width, 20000, 30000, false, false}, {0, 0, 0, 0, false, false}};
  std::size_t held = 0, changed = 0;
  std::vector<std::vector<hkl_t>> last;
  for (std::size_t n = 0; n < std::size(run); ++n) {
    const ask& a = run[n];
    sc.iq_obs(moved_line) = a.moved ? sc.iq_obs(moved_line + 1) : moved_q;
    sc.n_search = a.set_aside ? n_search - 4 : n_search;
    auto box = [&](float f_lo) {
      tric_bounds b = tric_box(a.d_shift, a.e_shift, f_lo, step, width);
      b.lo[0] += a.a_shift, b.hi[0] += a.a_shift, b.lo[1] += a.b_shift, b.hi[1] += a.b_shift;
      return b;
    };
    const std::string where = "ask " + std::to_string(n);
    const int q3 = sc.iq_obs(3);
    sc.unindexed_limit = 1;
    sc.iq_obs(3) = 1;
    trihkl(box(0.0f));
    sc.iq_obs(3) = q3;
    ASSERT_GE(baf.n_unindexed(1), 1) << where << ": the first box must fail on lines 1..5";
    sc.unindexed_limit = 100;
    const tric_bounds b = box(step);
    trihklb(b);
    ASSERT_LT(baf.n_unindexed(1), 100) << where;
    const auto all = tric_plain_lists(b, true);
    const auto want = later_box_lists(all, tric_plain_lists(b, false));
    std::vector<std::vector<hkl_t>> hl0(static_cast<std::size_t>(nf) + 1);
    for (int i = 6; i <= nf; ++i) {
      const auto u = static_cast<std::size_t>(i);
      hl0[u] = hl0_candidates(all[u]);
      EXPECT_EQ(baf.lists.list(i, 1), want[u]) << where << ", line " << i;
      held += hl0[u].size();
    }
    changed += hl0 != last;
    last = hl0;
  }
  sc.iq_obs(moved_line) = moved_q;
  sc.n_search = n_search;
  // The h l = 0 lists of lines 6 onwards hold candidates and change from ask
  // to ask.
  EXPECT_GT(held, 100u);
  EXPECT_GE(changed, std::size(run) - 2);
}

// The verdict asked of each child of levels 2..7 before its other tests
// rejects only boxes that the retest rejects. Two lines allowed, children of
// half width on a grid around a level-1 box (out to where they lose a line),
// the verdict asked before each retest (so the line that failed the last box
// is the one asked): when the parent already counts a line without
// candidates, children that lose one more are settled by the verdict; when
// it counts none, those children pass and the verdict must keep them too.
TEST(triclinic_lists, QuickVerdictRejectsOnlyWhatTheRetestRejects) {
  listing_capture cap;
  prepare_triclinic_lists(2);
  const float s = 0.0027f;
  trihkl(tric_box(0, 0));
  for (int parent_lost : {1, 0}) {
    baf.n_unindexed(1) = parent_lost;
    int quick = 0, failed = 0, one_short = 0;
    for (int jd = -3; jd <= 3; ++jd)
      for (int je = -3; je <= 3; ++je)
        for (int jf = 0; jf <= 3; ++jf) {
          const float r = 0.5f * s;
          const tric_bounds child = tric_box(r * static_cast<float>(jd), r * static_cast<float>(je),
                                             r * static_cast<float>(jf), 0.5f * s, 0.5f * s);
          const bool q = detail::quick_lost(child, 2);
          trihkl1(child, 2);
          const bool fails = baf.n_unindexed(2) >= 2;
          EXPECT_TRUE(fails || !q) << "parent lost " << parent_lost << ", box " << jd << " " << je << " " << jf;
          quick += q, failed += fails, one_short += !fails && baf.n_unindexed(2) == 1;
        }
    if (parent_lost == 1) {
      EXPECT_GT(quick, failed / 2);
    } else {
      EXPECT_EQ(failed, 0);
      EXPECT_GT(one_short, 0);
    }
  }
}

// Along one F loop (A..E fixed, after trihkl on its first box) trihklb
// either fails a box at once, when its lines leave as many without a
// candidate as the limit allows (the count of lines 6.. included), or makes
// its lists: the h l = 0 candidates of the first box, then its own. Both by
// the rule, on boxes that pass and boxes that fail, F inside the loop's range
// (the screen of the loop) and beyond it (the lists made the long way).
TEST(triclinic_lists, AlongAnFLoopEachBoxFailsOrGetsItsLists) {
  listing_capture cap;
  for (int limit : {1, 2, 3, 4}) {
    prepare_triclinic_lists(limit);
    const int nf = jcount.n_fom;
    const float step = 0.00005f, width = 0.0027f / 32.0f;
    detail::mt.f_cap = static_cast<long long>(search_common.q_scale * 30.0f * step);
    const tric_bounds first = tric_box(0, 0, 0.0f, step, width);
    trihkl(first);
    const auto hl0 = tric_plain_lists(first, true);
    int passed = 0, failed = 0;
    for (int j = 0; j < 40; ++j) {
      const tric_bounds b = tric_box(0, 0, static_cast<float>(j) * step, step, width);
      trihklb(b);
      // The caller's count of lines 6.. (a box that fails in trihklb has
      // reached the limit already).
      if (baf.n_unindexed(1) < limit) detail::count_lines_from_six();
      const auto want = later_box_lists(hl0, tric_plain_lists(b, false));
      int empty = 0;
      for (int i = 1; i <= nf; ++i)
        if (want[static_cast<std::size_t>(i)].empty()) ++empty;
      if (baf.n_unindexed(1) >= limit) {
        EXPECT_GE(empty, limit) << "limit " << limit << ", F step " << j;
        ++failed;
        continue;
      }
      EXPECT_LT(empty, limit) << "limit " << limit << ", F step " << j;
      for (int i = 1; i <= nf; ++i)
        EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)])
            << "limit " << limit << ", F step " << j << ", line " << i;
      ++passed;
    }
    EXPECT_GT(passed, 0) << "limit " << limit;
    EXPECT_GT(failed, 0) << "limit " << limit;
  }
}

// The search's form of trihklb leaves a box at its lines 1..5 exactly when
// their coincident pairs (consecutive lines with one candidate each, the
// same one), counted on top of the box's lines without a candidate, reach
// the limit: the box then fails the coincident-lines test whatever lines 6
// onwards hold. The count it leaves is the box's; any other box gets the
// lists and count of trihklb. Boxes along F loops (F inside the loop's
// range), a line moved onto the one before so that pairs appear (one of
// lines 2..5, or line 6 whose pair with line 5 is not known from lines
// 1..5), every line searched and the last four set aside, limits 1..3.
TEST(triclinic_lists, PairsOfLinesOneToFiveLeaveOnlyBoxesThatFail) {
  listing_capture cap;
  std::mt19937 rng(20261230);
  int early = 0, kept = 0, pairs_after = 0;
  for (const int set_aside : {0, 4})
    for (int limit : {1, 2, 3})
      for (int moved : {0, 2, 4, 6}) {
        prepare_triclinic_lists(limit);
        auto& sc = search_common;
        sc.n_search -= set_aside;
        if (moved != 0) sc.iq_obs(moved) = sc.iq_obs(moved - 1), sc.iq_err(moved) = sc.iq_err(moved - 1);
        const int nf = jcount.n_fom, ns = sc.n_search;
        const float step = 0.0004f, width = 0.0027f / 32.0f;
        detail::mt.f_cap = static_cast<long long>(sc.q_scale * 30.0f * step);
        auto box = [&](int loop, int j, int steps) {
          return tric_box(0.0002f, static_cast<float>(4 * loop) * width, static_cast<float>(j) * step,
                          static_cast<float>(steps) * step, width);
        };
        for (int round = 0; round < 6; ++round) {
          const int loop = round % 3;
          trihkl(box(loop, 0, 1));
          detail::mt.hl0_valid = 0;
          const auto hl0 = tric_plain_lists(box(loop, 0, 1), true);
          for (int ask = 0; ask < 30; ++ask) {
            const int j = static_cast<int>(rng() % 24), steps = 1 + static_cast<int>(rng() % 6);
            const tric_bounds b = box(loop, j, steps);
            // The rule's lists: the h l = 0 candidates of the loop's first
            // box, then the box's own.
            const auto want = later_box_lists(hl0, tric_plain_lists(b, false));
            int empty = 0, pairs_five = 0, pairs = 0;
            for (int i = 1; i <= nf; ++i) {
              const auto u = static_cast<std::size_t>(i);
              empty += want[u].empty();
              if (i >= 2 && i <= ns && want[u].size() == 1 && want[u - 1].size() == 1 && want[u][0] == want[u - 1][0]) {
                ++pairs;
                pairs_five += i <= 5;
              }
            }
            const std::string where = "set aside " + std::to_string(set_aside) + ", limit " + std::to_string(limit) +
                                      ", moved " + std::to_string(moved) + ", round " + std::to_string(round) +
                                      ", F " + std::to_string(j) + " + " + std::to_string(steps);
            const bool on = detail::trihklb_unless_pairs_fail(b);
            if (empty >= limit) {
              EXPECT_TRUE(on) << where;
              EXPECT_GE(baf.n_unindexed(1), limit) << where;
              continue;
            }
            EXPECT_EQ(on, empty + pairs_five < limit) << where;
            if (!on) {
              EXPECT_EQ(baf.n_unindexed(1), empty) << where;
              ++early;
              continue;
            }
            EXPECT_FALSE(detail::count_lines_from_six()) << where;
            EXPECT_EQ(baf.n_unindexed(1), empty) << where;
            for (int i = 1; i <= nf; ++i)
              EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)]) << where << ", line " << i;
            EXPECT_EQ(detail::pair_test(1, ns), empty + pairs >= limit) << where;
            ++kept;
            pairs_after += empty + pairs >= limit;
          }
        }
      }
  EXPECT_GT(early, 20);
  EXPECT_GT(kept, 20);
  EXPECT_GT(pairs_after, 0);
}

// The first box of an F loop (trihkl) fails exactly when its lines 1..5
// leave as many without a candidate as the limit allows, by the rule; the h
// l = 0 lists of lines 1..5 it keeps for the loop are those of the rule
// either way, and a box that passes gets every list of the rule and the
// count of its lines 1..5. Boxes near the generating form and away from it
// in D, E and F, limits 1..3, F inside the loop's range and beyond it; lines
// 3 and 5 as they are, and moved onto the Q of 101 at the box's centre
// (their candidates then have h l != 0, mostly or only).
TEST(triclinic_lists, FirstBoxesFailOnLinesOneToFiveByTheRule) {
  listing_capture cap;
  std::mt19937 rng(20261231);
  int failed = 0, passed = 0;
  for (int limit : {1, 2, 3})
  for (const bool moved : {false, true}) {
    prepare_triclinic_lists(limit);
    const int nf = jcount.n_fom;
    const float width = 0.0027f / 16.0f;
    detail::mt.f_cap = static_cast<long long>(search_common.q_scale * 0.004f);
    for (int ask = 0; ask < 60; ++ask) {
      const float r = width * 0.5f;
      auto shift = [&](int n) { return r * static_cast<float>(static_cast<int>(rng() % (2 * n + 1)) - n); };
      const float f = 0.0001f * static_cast<float>(rng() % 60);
      const tric_bounds b = tric_box(shift(12), shift(12), f, width, width);
      if (moved) {
        long long q = 0;
        for (std::size_t p : {0u, 2u, 5u}) q += b.lo[p] + b.hi[p];
        search_common.iq_obs(3) = search_common.iq_obs(5) = static_cast<int>(q / 2);
      }
      const auto want = tric_plain_lists(b, true);
      int empty_five = 0;
      for (int i = 1; i <= 5; ++i) empty_five += want[static_cast<std::size_t>(i)].empty();
      const std::string where =
          "limit " + std::to_string(limit) + (moved ? ", lines 3, 5 moved" : "") + ", ask " + std::to_string(ask);
      trihkl(b);
      for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(detail::mt.hl0[static_cast<std::size_t>(i - 1)], hl0_candidates(want[static_cast<std::size_t>(i)]))
            << where << ", line " << i;
      if (empty_five >= limit) {
        EXPECT_EQ(baf.n_unindexed(1), limit) << where;
        ++failed;
        continue;
      }
      EXPECT_EQ(baf.n_unindexed(1), empty_five) << where;
      for (int i = 1; i <= nf; ++i)
        EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)]) << where << ", line " << i;
      ++passed;
    }
  }
  EXPECT_GT(failed, 10);
  EXPECT_GT(passed, 10);
}

// The windows of lines 6 onwards are kept from one box to the next while
// the lines stay: a line's error or position changed between two boxes (the
// same box, asked again) gives the lists of the rule with the new window.
TEST(triclinic_lists, ListsFollowTheWindowsOfTheirLines) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  auto& sc = search_common;
  const int nf = jcount.n_fom, line = 9;
  const int q = sc.iq_obs(line), e = sc.iq_err(line);
  const tric_bounds b = tric_box(0, 0, -1.0f, 0.0f, 0.0027f / 16.0f);
  struct window {
    int q, e;
  };
  std::vector<std::vector<hkl_t>> seen;
  for (const window w : {window{q, e}, window{q, 8 * e}, window{q, e}, window{q + 12 * e, e}, window{q, e}}) {
    sc.iq_obs(line) = w.q, sc.iq_err(line) = w.e;
    trihkl(b);
    const auto want = tric_plain_lists(b, true);
    for (int i = 1; i <= nf; ++i)
      EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)]) << "window " << w.q << " +- " << w.e << ", line " << i;
    seen.push_back(want[static_cast<std::size_t>(line)]);
  }
  sc.iq_obs(line) = q, sc.iq_err(line) = e;
  // The wider and the moved window change the line's list.
  EXPECT_NE(seen[1], seen[0]);
  EXPECT_NE(seen[3], seen[0]);
}

// The same along F loops asked in any order, as the search asks them: runs of
// steps (f_run_lost) and boxes of one or more steps (trihklb) at random F,
// upward and back, with another loop's A..E in between and the loop then
// started again. Each run's verdict and each box's lists are those of the
// rule, whatever the boxes before it found. With every line searched and
// with the last four set aside behind n_search (their own gate on Q_hi).
TEST(triclinic_lists, FLoopsAskedInAnyOrderKeepTheRule) {
  listing_capture cap;
  std::mt19937 rng(20261229);
  for (const int set_aside : {0, 4}) {
    for (int limit : {1, 2, 3}) {
      prepare_triclinic_lists(limit);
      search_common.n_search -= set_aside;
      const int nf = jcount.n_fom;
      // Loops whose lines 1..5 lose a line at some F, and whose later lines
      // fail some boxes.
      const float step = 0.0004f, width = 0.0027f / 32.0f;
      detail::mt.f_cap = static_cast<long long>(search_common.q_scale * 30.0f * step);
      auto box = [&](int loop, int j, int steps) {
        return tric_box(0.0002f, static_cast<float>(4 * loop) * width, static_cast<float>(j) * step,
                        static_cast<float>(steps) * step, width);
      };
      // The rule's lists of a box of the loop: the h l = 0 candidates of its
      // first box, then the box's own.
      auto rule = [&](int loop, const tric_bounds& b) {
        return later_box_lists(tric_plain_lists(box(loop, 0, 1), true), tric_plain_lists(b, false));
      };
      int runs_lost = 0, runs_kept = 0, passed = 0, failed = 0;
      for (int round = 0; round < 12; ++round) {
        const int loop = round % 3;
        trihkl(box(loop, 0, 1));
        detail::mt.hl0_valid = 0;
        for (int ask = 0; ask < 40; ++ask) {
          const int j = static_cast<int>(rng() % 36), steps = 1 + static_cast<int>(rng() % 6);
          const tric_bounds b = box(loop, j, steps);
          const auto want = rule(loop, b);
          int empty_five = 0, empty = 0;
          for (int i = 1; i <= nf; ++i) {
            empty += want[static_cast<std::size_t>(i)].empty();
            empty_five += i <= 5 && want[static_cast<std::size_t>(i)].empty();
          }
          const std::string where = "set aside " + std::to_string(set_aside) + ", limit " + std::to_string(limit) +
                                    ", round " + std::to_string(round) + ", F " + std::to_string(j) + " + " +
                                    std::to_string(steps);
          if (rng() % 2 == 0) {
            // A run: lost exactly when its lines 1..5 fail, F within the loop's range.
            const bool lost = detail::f_run_lost(b);
            EXPECT_EQ(lost, b.hi[5] <= detail::mt.f_cap && empty_five >= limit) << where;
            (lost ? runs_lost : runs_kept) += 1;
            continue;
          }
          trihklb(b);
          if (baf.n_unindexed(1) < limit) detail::count_lines_from_six();
          if (baf.n_unindexed(1) >= limit) {
            EXPECT_GE(empty, limit) << where;
            ++failed;
            continue;
          }
          EXPECT_LT(empty, limit) << where;
          EXPECT_EQ(baf.n_unindexed(1), empty) << where;
          for (int i = 1; i <= nf; ++i)
            EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)]) << where << ", line " << i;
          ++passed;
        }
      }
      if (limit == 1) {
        EXPECT_GT(runs_lost, 0);
      }
      EXPECT_GT(runs_kept, 0) << "limit " << limit;
      EXPECT_GT(passed, 0) << "limit " << limit;
      EXPECT_GT(failed, 0) << "limit " << limit;
    }
  }
}

// The F loops of one D step, E rising from loop to loop (by one, several or
// no steps at a time), then falling, then rising again: the first box of each
// loop gets the lists of its rule from trihkl, and later boxes of the loop
// get the h l = 0 candidates of the first and their own from trihklb, with F
// inside the loop's range (the hkl of each phase that E lets meet its gates
// are carried from one loop to the next).
TEST(triclinic_lists, FLoopsOfOneDStepKeepTheRuleAsERises) {
  listing_capture cap;
  const std::vector<int> e_steps{0, 1, 2, 2, 3, 5, 6, 9, 10, 14, 15, 16, 20, 27, 28, 4, 3, 8, 12, 13, 40, 41};
  prepare_triclinic_lists(100);  // every list is made in full
  const int nf = jcount.n_fom;
  const float step = 0.00005f, width = 0.0027f / 8.0f;
  detail::mt.f_cap = static_cast<long long>(search_common.q_scale * 16.0f * step);
  std::size_t held = 0, changed = 0;
  std::vector<std::vector<hkl_t>> last;
  for (const int e : e_steps) {
    const float e_shift = static_cast<float>(e - 20) * 4.0f * width;
    const tric_bounds first = tric_box(0.0002f, e_shift, 0.0f, step, width);
    trihkl(first);
    const auto hl0 = tric_plain_lists(first, true);
    const std::string where = "E step " + std::to_string(e);
    for (int i = 1; i <= nf; ++i) {
      EXPECT_EQ(baf.lists.list(i, 1), hl0[static_cast<std::size_t>(i)]) << where << ", first box, line " << i;
      held += hl0[static_cast<std::size_t>(i)].size();
    }
    changed += hl0 != last;
    last = hl0;
    detail::mt.hl0_valid = 0;
    for (const int j : {3, 11, 1}) {
      const tric_bounds b = tric_box(0.0002f, e_shift, static_cast<float>(j) * step, 2.0f * step, width);
      trihklb(b);
      ASSERT_LT(baf.n_unindexed(1), 100) << where;
      const auto own = tric_plain_lists(b, false);
      const auto want = later_box_lists(hl0, own);
      for (int i = 1; i <= nf; ++i) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_EQ(baf.lists.list(i, 1), want[u]) << where << ", F step " << j << ", line " << i;
        held += own[u].size();
      }
    }
  }
  // The lists hold candidates and change along E.
  EXPECT_GT(held, 1000u);
  EXPECT_GT(changed, e_steps.size() / 2);
}

// F loops whose E stays while what else the screen's kept hkl are made from
// changes from one loop to the next: D, then A, B or C moves (and comes
// back), the window of line 5 (the first phase's gate) or of the last line
// widens and narrows, the loop's F range grows. Each later box of a loop
// gets the lists of the rule for its own A..F and lines, never what a loop
// before it kept.
TEST(triclinic_lists, FLoopsWhoseADOrLinesChangeKeepTheRule) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  auto& sc = search_common;
  const int nf = jcount.n_fom;
  const float step = 0.00005f, width = 0.0027f / 8.0f;
  const long long f_cap = static_cast<long long>(sc.q_scale * 16.0f * step);
  const int e5 = sc.iq_err(5), e_last = sc.iq_err(nf);
  const int w = static_cast<int>(sc.q_scale * width);
  // Each loop: the shift of D (in boxes), of A, B or C (coefficient, boxes),
  // line 5's and the last line's errors added, and F's range (in f_cap).
  struct loop_case {
    int d, abc, abc_by, err5, err_last, cap;
  };
  const std::vector<loop_case> loops{{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1},  {1, 0, 0, 0, 0, 1}, {-2, 0, 0, 0, 0, 1},
                                     {0, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 1},  {0, 1, -1, 0, 0, 1}, {0, 2, 1, 0, 0, 1},
                                     {0, 0, 0, 0, 0, 1}, {0, 0, 0, 4 * w, 0, 1}, {0, 0, 0, 0, 0, 1},  {0, 0, 0, -e5 / 2, 0, 1},
                                     {0, 0, 0, 0, 4 * w, 1}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 3},  {0, 0, 0, 0, 0, 1}};
  std::size_t held = 0, changed = 0;
  std::vector<std::vector<hkl_t>> last;
  for (std::size_t n = 0; n < loops.size(); ++n) {
    const loop_case& c = loops[n];
    sc.iq_err(5) = e5 + c.err5;
    sc.iq_err(nf) = e_last + c.err_last;
    detail::mt.f_cap = f_cap * c.cap;
    auto box = [&](int j, int steps) {
      tric_bounds b = tric_box(0.0002f + static_cast<float>(c.d) * width, 0.0f, static_cast<float>(j) * step,
                               static_cast<float>(steps) * step, width);
      b.lo[c.abc] += c.abc_by * w, b.hi[c.abc] += c.abc_by * w;
      return b;
    };
    const tric_bounds first = box(0, 1);
    trihkl(first);
    const auto hl0 = tric_plain_lists(first, true);
    detail::mt.hl0_valid = 0;
    const std::string where = "loop " + std::to_string(n);
    for (const int j : {3, 11, 1, 30}) {
      const tric_bounds b = box(j, 2);
      trihklb(b);
      ASSERT_LT(baf.n_unindexed(1), 100) << where;
      const auto own = tric_plain_lists(b, false);
      changed += own != last;
      last = own;
      const auto want = later_box_lists(hl0, own);
      for (int i = 1; i <= nf; ++i) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_EQ(baf.lists.list(i, 1), want[u]) << where << ", F step " << j << ", line " << i;
        held += own[u].size();
      }
    }
  }
  sc.iq_err(5) = e5, sc.iq_err(nf) = e_last;
  EXPECT_GT(held, 1000u);
  EXPECT_GT(changed, 3 * loops.size());
}

// First boxes of F loops (trihkl) whose E steps along one D step, with what
// else their lists are made from changed between loops and changed back:
// D, A or C, the windows of line 1 and line 5 (the first phase's gates), of
// line n_search and of the last line with lines set aside (the second
// phase's), the loop's F range and the index limits. Each loop's lists are
// those of the rule for its own box and lines, never what an earlier loop
// left.
TEST(triclinic_lists, FirstBoxesWhoseInputsChangeBetweenLoopsKeepTheRule) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  auto& sc = search_common;
  const int nf = jcount.n_fom, ns = sc.n_search;
  const float step = 0.00005f, width = 0.0027f / 8.0f;
  const long long f_cap = static_cast<long long>(sc.q_scale * 16.0f * step);
  const int e1 = sc.iq_err(1), e5 = sc.iq_err(5);
  const int w = static_cast<int>(sc.q_scale * width);
  // Each loop: the shift of D (in boxes), of A or C (coefficient, boxes),
  // the errors added to lines 1 and 5 and to the second phase's gate line
  // (n_search, or with lines set aside the last),
  // the lines set aside, F's range (in f_cap), the index limit, the F step
  // of the boxes and the E step they start from (below zero from -2 on).
  struct loop_case {
    int d, abc, abc_by, err1, err5, err_gate, set_aside, cap, reach, f_at = 0, e_at = 0;
  };
  const std::vector<loop_case> loops{
      {0, 0, 0, 0, 0, 0, 0, 1, 8},      {0, 0, 0, 0, 0, 0, 0, 1, 8},      {1, 0, 0, 0, 0, 0, 0, 1, 8},
      {0, 0, 0, 0, 0, 0, 0, 1, 8},      {0, 2, 1, 0, 0, 0, 0, 1, 8},      {0, 0, 1, 0, 0, 0, 0, 1, 8},
      {0, 0, 0, 0, 0, 0, 0, 1, 8},      {0, 0, 0, 40 * w, 0, 0, 0, 1, 8}, {0, 0, 0, 0, 0, 0, 0, 1, 8},
      {0, 0, 0, 0, 4 * w, 0, 0, 1, 8},  {0, 0, 0, 0, -e5 / 2, 0, 0, 1, 8}, {0, 0, 0, 0, 0, 0, 0, 1, 8},
      {0, 0, 0, 0, 0, 4 * w, 0, 1, 8},  {0, 0, 0, 0, 0, 0, 0, 1, 8},      {0, 0, 0, 0, 0, 0, 4, 1, 8},
      {0, 0, 0, 0, 0, 4 * w, 4, 1, 8},  {0, 0, 0, 0, 0, 0, 4, 1, 8},      {0, 0, 0, 0, 0, 0, 0, 1, 8},
      {0, 0, 0, 0, 0, 0, 0, 8, 8, 120}, {0, 0, 0, 0, 0, 0, 0, 1, 8},      {0, 0, 0, 0, 0, 0, 0, 1, 5},
      {0, 0, 0, 0, 0, 0, 0, 1, 8},      {0, 0, 0, 0, 0, 0, 0, 1, 8, 0, -4}, {0, 0, 0, 0, 0, 0, 0, 1, 8, 0, -7}};
  std::size_t held = 0, changed = 0, aside = 0;
  std::vector<std::vector<hkl_t>> last;
  for (std::size_t n = 0; n < loops.size(); ++n) {
    const loop_case& c = loops[n];
    sc.n_search = ns - c.set_aside;
    const int gate_line = sc.n_search, gate_last = nf;
    const int keep_gate = sc.iq_err(gate_line), keep_last = sc.iq_err(gate_last);
    sc.iq_err(1) = e1 + c.err1;
    sc.iq_err(5) = e5 + c.err5;
    sc.iq_err(c.set_aside > 0 ? gate_last : gate_line) += c.err_gate;
    sc.hmax5 = sc.kmax5 = sc.lmax5 = sc.hmax_n = sc.kmax_n = sc.lmax_n = c.reach;
    detail::mt.f_cap = f_cap * c.cap;
    const std::string where = "loop " + std::to_string(n);
    // The E steps of the loop's D step, rising, F over one step.
    for (const int e : {0, 1, 3}) {
      // (Boxes of the full level-1 width where lines are set aside: only
      // those reach from line n_search to the last.)
      tric_bounds b = tric_box(0.0002f + static_cast<float>(c.d) * width, static_cast<float>(c.e_at + e) * width,
                               static_cast<float>(c.f_at) * step, step, c.set_aside > 0 ? 8.0f * width : width);
      b.lo[c.abc] += c.abc_by * w, b.hi[c.abc] += c.abc_by * w;
      trihkl(b);
      const auto want = tric_plain_lists(b, true, c.reach);
      ASSERT_LT(baf.n_unindexed(1), 100) << where;
      for (int i = 1; i <= nf; ++i) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_EQ(baf.lists.list(i, 1), want[u]) << where << ", E step " << e << ", line " << i;
        EXPECT_EQ(detail::mt.hl0[u - 1], hl0_candidates(want[u])) << where << ", E step " << e << ", line " << i;
        held += want[u].size();
        aside += i > sc.n_search ? want[u].size() : 0;
      }
      changed += want != last;
      last = want;
    }
    sc.iq_err(gate_line) = keep_gate, sc.iq_err(gate_last) = keep_last;
  }
  sc.n_search = ns, sc.iq_err(1) = e1, sc.iq_err(5) = e5;
  EXPECT_GT(held, 1000u);
  EXPECT_GT(aside, 20u);
  EXPECT_GT(changed, 2 * loops.size());
}

// The F loops of one D step with E rising by one or two images from a loop
// asked afresh, right where the rule's first-box lists change (an hkl joins
// or leaves them as E's bounds pass its gates), with F over the whole loop:
// an hkl whose gate E's upper bound reaches just after the fresh ask joins
// the lists carried on, as the rule says, and one it reached at the fresh
// ask itself stays in them once (not joined a second time).
TEST(triclinic_lists, FLoopsJustPastAFreshAskKeepTheRule) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  const int nf = jcount.n_fom;
  const float width = 0.0027f / 8.0f;
  const long long f_cap = static_cast<long long>(search_common.q_scale * 0.0008f);
  detail::mt.f_cap = f_cap;
  const tric_bounds base = tric_box(0.0002f, 0.0f, 0.0f, 0.0f, width);
  const int w = base.hi[4] - base.lo[4];
  auto at = [&](long long e_lo) {
    tric_bounds b = base;
    b.lo[4] = static_cast<int>(e_lo), b.hi[4] = static_cast<int>(e_lo + w);
    b.lo[5] = 0, b.hi[5] = static_cast<int>(f_cap);
    return b;
  };
  auto rule = [&](long long e_lo) { return tric_plain_lists(at(e_lo), true); };
  auto check = [&](long long e_lo, const std::string& where) {
    trihkl(at(e_lo));
    const auto want = rule(e_lo);
    for (int i = 1; i <= nf; ++i)
      EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)]) << where << ", E " << e_lo << ", line " << i;
  };
  // The images of E_lo where the lists first differ from those one image
  // below.
  const std::vector<long long> turns = turns_of(rule, base.lo[4] - 60LL * w, base.lo[4] + 60LL * w, w / 2);
  ASSERT_GT(turns.size(), 20u);
  for (const long long e : turns)
    for (const long long back : {0, 1, 2}) {
      const std::string where = "turn " + std::to_string(e) + ", asked afresh " + std::to_string(back) + " below";
      trihkl(at(e + 4LL * w));  // so that the next loop comes with E falling
      check(e - back, where);
      check(e, where);
      check(e + 1, where);
    }
}

// Along an F loop the verdict on a run of F steps (lines 1..5, one line
// allowed) turns where the rule's does. Boxes of any integer F bounds: from
// a box that loses a line, F_hi is raised to where the rule first keeps
// every line (the verdict falls as F_hi grows), and the boxes at that F_hi
// and one below are asked, with F_lo at, above and below the first box's.
TEST(triclinic_lists, RunVerdictsTurnWhereTheRuleTurns) {
  listing_capture cap;
  std::mt19937 rng(20261230);
  prepare_triclinic_lists(1);
  const float step = 0.0004f, width = 0.0027f / 32.0f;
  const long long f_cap = static_cast<long long>(search_common.q_scale * 30.0f * step);
  detail::mt.f_cap = f_cap;
  int turns = 0, asked = 0, along = 0;
  for (int loop = 0; loop < 3; ++loop) {
    const tric_bounds first = tric_box(0.0002f, static_cast<float>(4 * loop) * width, 0.0f, step, width);
    trihkl(first);
    detail::mt.hl0_valid = 0;
    const auto hl0 = tric_plain_lists(first, true);
    auto at = [&](long long lo, long long hi) { return with_f(first, lo, hi); };
    auto lost = [&](long long lo, long long hi) {
      const auto own = tric_plain_lists(at(lo, hi), false);
      for (std::size_t i = 1; i <= 5; ++i) {
        bool any = !own[i].empty();
        for (const hkl_t& c : hl0[i]) any = any || c.h * c.l == 0;
        if (!any) return true;
      }
      return false;
    };
    for (int round = 0; round < 40; ++round) {
      const long long a = 2 + static_cast<long long>(rng() % static_cast<unsigned>(f_cap - 2));
      const long long b = a + static_cast<long long>(rng() % static_cast<unsigned>((f_cap - a) / 16 + 1));
      if (!lost(a, b) || lost(a, f_cap)) continue;
      EXPECT_TRUE(detail::f_run_lost(at(a, b))) << "loop " << loop << ", F " << a << " " << b;
      long long kept_from = f_cap, lost_to = b;
      while (kept_from - lost_to > 1) {
        const long long mid = lost_to + (kept_from - lost_to) / 2;
        (lost(a, mid) ? lost_to : kept_from) = mid;
      }
      ++turns;
      auto ask = [&](long long lo, long long hi) {
        if (lo > hi) return;
        EXPECT_EQ(detail::f_run_lost(at(lo, hi)), lost(lo, hi))
            << "loop " << loop << ", first " << a << " " << b << ", asked " << lo << " " << hi;
        ++asked;
      };
      for (const long long lo : {a, a + (kept_from - a) / 2, a - 1, a - 2})
        for (const long long hi : {kept_from - 1, kept_from}) ask(lo, hi);
      // At F_hi one below the turn, the verdict also turns along F_lo (it
      // rises with F_lo): the box just above the turn is asked first in a
      // fresh loop (another loop's box in between), then the one below.
      if (!lost(0, lost_to)) {
        long long keep = 0, lose = a;
        while (lose - keep > 1) {
          const long long mid = keep + (lose - keep) / 2;
          (lost(mid, lost_to) ? lose : keep) = mid;
        }
        detail::f_run_lost(tric_box(0.0002f, static_cast<float>(4 * loop + 64) * width, 0.0f, step, width));
        ask(lose, lost_to), ask(keep, lost_to);
        ++along;
      }
    }
  }
  EXPECT_GT(turns, 10);
  EXPECT_GT(asked, 60);
  EXPECT_GT(along, 5);
}

// How far a run of F steps that fails lines 1..5 reaches from its F_lo
// (f_run_lost_below), against the rule, with one and two lines allowed:
// the reach lies above a box's F_hi exactly when the rule loses the box,
// every F_hi below it loses (its last image and one between are asked),
// and it never passes the loop's range. The first ask of a freshly begun
// loop reaches exactly to where the rule first keeps the lines; then, where
// the rule's verdict at that F_hi turns along F_lo, the box just above the
// turn is asked before the one at it (F_lo falling: what the first ask
// found from its higher F_lo must not answer the second).
TEST(triclinic_lists, RunReachesEndWhereTheRuleTurns) {
  listing_capture cap;
  std::mt19937 rng(20261231);
  const float step = 0.0004f, width = 0.0027f / 32.0f;
  int lost_boxes = 0, kept_boxes = 0, exact = 0, turns = 0;
  for (const int limit : {1, 2}) {
    prepare_triclinic_lists(limit);
    const long long f_cap = static_cast<long long>(search_common.q_scale * 30.0f * step);
    detail::mt.f_cap = f_cap;
    for (int loop = 0; loop < 3; ++loop) {
      const tric_bounds first = tric_box(0.0002f, static_cast<float>(4 * loop) * width, 0.0f, step, width);
      const auto hl0 = tric_plain_lists(first, true);
      auto at = [&](long long lo, long long hi) { return with_f(first, lo, hi); };
      auto lost = [&](long long lo, long long hi) {
        const auto own = tric_plain_lists(at(lo, hi), false);
        int empty = 0;
        for (std::size_t i = 1; i <= 5; ++i) {
          bool any = !own[i].empty();
          for (const hkl_t& c : hl0[i]) any = any || c.h * c.l == 0;
          empty += !any;
        }
        return empty >= limit;
      };
      for (int round = 0; round < 80; ++round) {
        const bool fresh = round % 4 == 0;
        if (fresh) {
          trihkl(first);
          detail::mt.hl0_valid = 0;
        }
        const long long a = static_cast<long long>(rng() % static_cast<unsigned>(f_cap));
        const long long b = a + static_cast<long long>(rng() % static_cast<unsigned>((f_cap - a) / 8 + 1));
        const std::string where = "limit " + std::to_string(limit) + ", loop " + std::to_string(loop) + ", round " +
                                  std::to_string(round) + ", F " + std::to_string(a) + " " + std::to_string(b);
        const long long w = detail::f_run_lost_below(at(a, b));
        const bool box_lost = lost(a, b);
        ASSERT_EQ(w > b, box_lost) << where;
        ASSERT_LE(w, f_cap + 1) << where;
        (box_lost ? lost_boxes : kept_boxes) += 1;
        if (!box_lost) continue;
        EXPECT_TRUE(lost(a, w - 1)) << where << ", reach " << w;
        EXPECT_TRUE(lost(a, b + (w - 1 - b) / 2)) << where << ", reach " << w;
        if (!fresh) continue;
        if (w <= f_cap) {
          EXPECT_FALSE(lost(a, w)) << where << ", reach " << w;
        }
        ++exact;
        // Along F_lo at F_hi = w - 1 (the verdict rises with F_lo).
        const long long top = w - 1;
        if (a == 0 || lost(0, top)) continue;
        long long keep = 0, lose = a;
        while (lose - keep > 1) {
          const long long mid = keep + (lose - keep) / 2;
          (lost(mid, top) ? lose : keep) = mid;
        }
        EXPECT_GT(detail::f_run_lost_below(at(lose, top)), top) << where << ", F_lo " << lose;
        EXPECT_LE(detail::f_run_lost_below(at(keep, top)), top) << where << ", F_lo " << keep;
        ++turns;
      }
    }
  }
  EXPECT_GT(lost_boxes, 100);
  EXPECT_GT(kept_boxes, 100);
  EXPECT_GT(exact, 25);
  EXPECT_GT(turns, 6);
}

// The reach of lines 1..5 along F against each hkl's own threshold, worked
// out from the rule alone: over [F_lo, F] an hkl with h l > 0 has Q_lo fixed
// at its value for F_lo and Q_hi rising by h l per image of F, one with
// h l < 0 the other way round, so it first fits line i (with the gates of
// lines 1..5) at the least F whose exact integer ceiling the rule's bounds
// give, or never; a line with an h l = 0 candidate is never empty. The reach
// of a box is the limit-th largest of those thresholds of its empty lines.
// Every box is asked in a freshly begun loop (its reach is then exact), on
// loops of many D and E, with one and two lines allowed; the verdicts one
// image below and at the reach are asked too, and reaches whose ratio is an
// integer with h l of 2 or more must come up among them. Every third box is
// asked with one of lines 1..5 moved (and put back after), the loop's A..E
// the same: the screen must take the moved line's window.
TEST(triclinic_lists, ReachOfEachLineIsTheLeastThresholdOfItsHkl) {
  listing_capture cap;
  std::mt19937 rng(20261232);
  const float step = 0.0004f, width = 0.0027f / 32.0f;
  // ceil(a / d), d > 0.
  auto ceil_div = [](long long a, long long d) { return a >= 0 ? (a + d - 1) / d : -((-a) / d); };
  constexpr long long never = std::numeric_limits<long long>::max();
  int asked = 0, lost_boxes = 0, capped = 0, integer_edges = 0;
  for (const int limit : {1, 2}) {
    prepare_triclinic_lists(limit);
    auto& sc = search_common;
    const long long f_cap = static_cast<long long>(sc.q_scale * 30.0f * step);
    detail::mt.f_cap = f_cap;
    for (int loop = 0; loop < 48; ++loop) {
      const float d_shift = 0.0002f + static_cast<float>(static_cast<int>(rng() % 9) - 4) * 2.0f * width;
      const float e_shift = static_cast<float>(static_cast<int>(rng() % 41) - 20) * width;
      const tric_bounds first = tric_box(d_shift, e_shift, 0.0f, step, width);
      auto covered_lines = [&] {
        const auto hl0 = tric_plain_lists(first, true);
        std::array<bool, 6> covered{};
        for (std::size_t i = 1; i <= 5; ++i)
          for (const hkl_t& c : hl0[i]) covered[i] = covered[i] || c.h * c.l == 0;
        return covered;
      };
      const std::array<bool, 6> kept_covered = covered_lines();
      for (int round = 0; round < 48; ++round) {
        const int moved = round % 3 == 1 ? 1 + static_cast<int>(rng() % 5) : 0;
        const int by = static_cast<int>(rng() % 40001) - 20000;
        if (moved != 0) sc.iq_obs(moved) += by;
        const std::array<bool, 6> covered = moved != 0 ? covered_lines() : kept_covered;
        const long long a = static_cast<long long>(rng() % static_cast<unsigned>(f_cap));
        const long long b = a + static_cast<long long>(rng() % static_cast<unsigned>((f_cap - a) / 8 + 1));
        // Each line's least threshold from F_lo = a, and whether a ratio
        // that is an integer with h l of 2 or more gives it.
        std::array<long long, 6> turn{};
        std::array<bool, 6> integer{};
        turn.fill(never);
        for_each_own_first_hkl(with_f(first, a, a), [&](int h, int, int l, long long qlo, long long qhi) {
          const long long hl = h * l;
          for (int i = 1; i <= 5; ++i) {
            const long long x = first_window_x(i), y = first_window_y(i);
            long long num, den;
            if (hl > 0) {
              if (qlo > x) continue;
              num = y - qhi, den = hl;
            } else {
              if (qhi < y) continue;
              num = qlo - x, den = -hl;
            }
            const long long f = std::max(a, a + ceil_div(num, den));
            const bool whole = num > 0 && num % den == 0 && den > 1;
            auto& t = turn[static_cast<std::size_t>(i)];
            if (f < t || (f == t && whole)) t = f, integer[static_cast<std::size_t>(i)] = whole;
          }
        });
        auto empty_at = [&](long long hi) {
          int n = 0;
          for (std::size_t i = 1; i <= 5; ++i) n += !covered[i] && turn[i] > hi;
          return n;
        };
        // The limit-th largest threshold of the lines empty over [a, b].
        std::vector<std::pair<long long, bool>> ends;
        for (std::size_t i = 1; i <= 5; ++i)
          if (!covered[i] && turn[i] > b) ends.emplace_back(turn[i], integer[i]);
        std::sort(ends.begin(), ends.end(), std::greater<>());
        const bool box_lost = static_cast<int>(ends.size()) >= limit;
        long long want = b;
        if (box_lost) want = std::min(ends[static_cast<std::size_t>(limit - 1)].first, f_cap + 1);
        const std::string where = "limit " + std::to_string(limit) + ", loop " + std::to_string(loop) + ", F " +
                                  std::to_string(a) + " " + std::to_string(b);
        trihkl(first);
        detail::mt.hl0_valid = 0;
        const long long got = detail::f_run_lost_below(with_f(first, a, b));
        const bool lost_ok = !box_lost || want > f_cap || detail::f_run_lost(with_f(first, a, want - 1));
        const bool turn_ok = !box_lost || want > f_cap ||
                             detail::f_run_lost(with_f(first, a, want)) == (empty_at(want) >= limit);
        if (moved != 0) sc.iq_obs(moved) -= by;
        ASSERT_EQ(got, want) << where << ", line " << moved << " moved by " << by;
        EXPECT_TRUE(lost_ok) << where << ", reach " << want;
        EXPECT_TRUE(turn_ok) << where << ", reach " << want;
        ++asked;
        if (!box_lost) continue;
        ++lost_boxes;
        if (want > f_cap) {
          ++capped;
          continue;
        }
        integer_edges += ends[static_cast<std::size_t>(limit - 1)].second;
      }
    }
  }
  EXPECT_GT(asked, 4000);
  EXPECT_GT(lost_boxes, 1000);
  EXPECT_GT(capped, 20);
  EXPECT_GT(integer_edges, 10);
}

// The ceiling a line's reach takes from the least of its hkl's products
// num * (1 / den) is that of the ratio num / den itself, for every den the
// screen takes (h l up to 64) and num up to 2^41: at integer ratios, one
// either side of them (1 / den above or below: a room for the rounding of
// 1/64 or more takes the one above down), over the whole range.
TEST(triclinic_lists, ReachCeilingsAreThoseOfTheRatios) {
  std::mt19937_64 rng(20261233);
  auto ceil_div = [](long long a, long long d) { return a >= 0 ? (a + d - 1) / d : -((-a) / d); };
  for (long long den = 1; den <= 64; ++den) {
    const double inv = 1.0 / static_cast<double>(den);
    const long long top = ((1LL << 41) - 1) / den;
    for (int round = 0; round < 4000; ++round) {
      // Quotients small and near 2^41 / den as well as spread between.
      const long long q = round < 200   ? round
                          : round < 400 ? top - (round - 200)
                                        : static_cast<long long>(rng() % static_cast<unsigned long long>(top));
      for (const long long off : {-1LL, 0LL, 1LL}) {
        const long long num = q * den + off;
        if (num < 1 || num >= (1LL << 41)) continue;
        ASSERT_EQ(detail::reach_ceiling(static_cast<double>(num) * inv), ceil_div(num, den))
            << "num " << num << ", den " << den;
      }
    }
  }
}

// The reach of lines 1..5 along F of the first box of each loop (freshly
// begun), worked out from the rule alone as in the test above: the limit-th
// largest of the least F at which some hkl meets each line, over the loop's
// kept lines (a line with an h l = 0 candidate is never empty), capped at
// f_cap + 1; b's F_hi itself when the box keeps its lines.
long long rule_reach(const tric_bounds& first, long long a, long long b, int limit, long long f_cap) {
  auto ceil_div = [](long long n, long long d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); };
  const auto hl0 = tric_plain_lists(first, true);
  std::array<long long, 6> turn{};
  turn.fill(std::numeric_limits<long long>::max());
  for (std::size_t i = 1; i <= 5; ++i)
    for (const hkl_t& c : hl0[i])
      if (c.h * c.l == 0) turn[i] = std::numeric_limits<long long>::min();
  for_each_own_first_hkl(with_f(first, a, a), [&](int h, int, int l, long long qlo, long long qhi) {
    const long long hl = h * l;
    for (int i = 1; i <= 5; ++i) {
      const long long x = first_window_x(i), y = first_window_y(i);
      if (hl > 0 ? qlo > x : qhi < y) continue;
      const long long f = std::max(a, a + (hl > 0 ? ceil_div(y - qhi, hl) : ceil_div(qlo - x, -hl)));
      auto& t = turn[static_cast<std::size_t>(i)];
      if (t != std::numeric_limits<long long>::min()) t = std::min(t, f);
    }
  });
  std::vector<long long> ends;
  for (std::size_t i = 1; i <= 5; ++i)
    if (turn[i] > b) ends.push_back(turn[i]);
  std::sort(ends.begin(), ends.end(), std::greater<>());
  if (static_cast<int>(ends.size()) < limit) return b;
  return std::min(ends[static_cast<std::size_t>(limit - 1)], f_cap + 1);
}

// The F loops of one D step with E rising image by image across the points
// where an hkl of lines 1..5 first or last meets their gates for some F of
// the loop (the hkl the screen keeps join or leave as E rises), then falling
// (a fresh ask) and rising again: at each loop's first ask the reach of its
// lines is the rule's, and later asks of the loop fail exactly the boxes
// the rule fails. The kept hkl and what the screen made of them carry from
// loop to loop; a joining or leaving hkl must change them.
TEST(triclinic_lists, ReachesFollowTheKeptHklAsERises) {
  listing_capture cap;
  std::mt19937 rng(20261234);
  const auto& sc = search_common;
  const float step = 0.0004f, width = 0.0027f / 32.0f;
  int turns_seen = 0, asked = 0, lost_boxes = 0;
  std::size_t listed = 0;
  for (const int limit : {1, 2}) {
    prepare_triclinic_lists(limit);
    const long long f_cap = static_cast<long long>(sc.q_scale * 30.0f * step);
    detail::mt.f_cap = f_cap;
    const tric_bounds base = tric_box(0.0002f, 0.0f, 0.0f, step, width);
    const int w = base.hi[4] - base.lo[4];
    auto at = [&](long long e_lo) {
      tric_bounds b = base;
      b.lo[4] = static_cast<int>(e_lo), b.hi[4] = static_cast<int>(e_lo + w);
      return b;
    };
    // The hkl of lines 1..5 with h l != 0 that meet the gates for some F of
    // the loop (0 .. f_cap), E over [e_lo, e_lo + w].
    auto kept = [&](long long e_lo) {
      std::vector<int> out;
      const long long x = static_cast<long long>(sc.iq_obs(5)) + sc.iq_err(5);
      const long long y = static_cast<long long>(sc.iq_obs(1)) - sc.iq_err(1);
      for_each_own_first_hkl(with_f(at(e_lo), 0, f_cap), [&](int h, int k, int l, long long qlo, long long qhi) {
        if (qlo <= x && qhi >= y) out.push_back((h * 32 + k + 16) * 32 + l + 16);
      });
      return out;
    };
    // The images of E_lo where the kept hkl first differ from those one
    // image below.
    const std::vector<long long> turns = turns_of(kept, base.lo[4] - 3000LL * w, base.lo[4] + 300LL * w, 2LL * w);
    ASSERT_GT(turns.size(), 8u) << "limit " << limit;
    turns_seen += static_cast<int>(turns.size());
    // Rising through the turns (one below, at, one above each), then from
    // the middle once more after a fall.
    std::vector<long long> e_seq;
    for (const long long t : turns)
      for (const long long d : {-1LL, 0LL, 1LL}) e_seq.push_back(t + d);
    const std::size_t half = e_seq.size() / 2;
    e_seq.insert(e_seq.end(), e_seq.begin() + static_cast<std::ptrdiff_t>(half), e_seq.end() - 1);
    for (const long long e : e_seq) {
      const tric_bounds first = at(e);
      trihkl(first);
      detail::mt.hl0_valid = 0;
      for (int ask = 0; ask < 4; ++ask) {
        const long long a = static_cast<long long>(rng() % static_cast<unsigned>(f_cap));
        const long long b = a + static_cast<long long>(rng() % static_cast<unsigned>((f_cap - a) / 8 + 1));
        const std::string where =
            "limit " + std::to_string(limit) + ", E " + std::to_string(e) + ", F " + std::to_string(a) + " " +
            std::to_string(b) + ", ask " + std::to_string(ask);
        const long long want = rule_reach(first, a, b, limit, f_cap);
        const long long got = detail::f_run_lost_below(with_f(first, a, b));
        if (ask == 0) {
          ASSERT_EQ(got, want) << where;
        } else {
          ASSERT_EQ(got > b, want > b) << where;
        }
        lost_boxes += want > b;
        ++asked;
      }
      // The lists of lines 1..5 of the box over the loop's whole F range
      // (an hkl that joins at this E meets a gate exactly there).
      const tric_bounds whole = with_f(first, 0, f_cap);
      trihklb(whole);
      const auto lists = later_box_lists(tric_plain_lists(first, true), tric_plain_lists(whole, false));
      int empty = 0;
      for (std::size_t i = 1; i <= 5; ++i) {
        const std::vector<hkl_t>& want = lists[i];
        empty += want.empty();
        if (baf.n_unindexed(1) < limit) {
          EXPECT_EQ(baf.lists.list(static_cast<int>(i), 1), want) << "limit " << limit << ", E " << e << ", line " << i;
        }
        listed += want.size();
      }
      EXPECT_EQ(baf.n_unindexed(1) >= limit, empty >= limit) << "limit " << limit << ", E " << e;
    }
  }
  EXPECT_GT(turns_seen, 20);
  EXPECT_GT(asked, 200);
  EXPECT_GT(lost_boxes, 40);
  EXPECT_GT(listed, 1000u);
}

// An hkl whose Q_lo over the box lies exactly at the top of line 5 (q5 + e5,
// the gate of lines 1..5) or of line n_search (the gate of lines 6 on) fits
// that line, along an F loop as from its first box.
TEST(triclinic_lists, AnHklAtTheTopOfAGateLineIsKept) {
  listing_capture cap;
  prepare_triclinic_lists(100);  // every list is made in full
  auto& sc = search_common;
  const int nf = jcount.n_fom;
  const float step = 0.0004f, width = 0.0027f / 32.0f;
  detail::mt.f_cap = static_cast<long long>(sc.q_scale * 30.0f * step);
  const tric_bounds first = tric_box(0.0002f, 0.0f, 0.0f, step, width);
  int ties = 0;
  for (int line : {5, sc.n_search})
    for (int j = 3; j <= 9; j += 3) {
      const tric_bounds b = tric_box(0.0002f, 0.0f, static_cast<float>(j) * step, step, width);
      // The h l != 0 hkl of the line's phase whose Q_lo lies nearest its top.
      long long best = -1, gap = std::numeric_limits<long long>::max();
      for (int h = 1; h <= 8; ++h)
        for (int k = -8; k <= 8; ++k)
          for (int l = -8; l <= 8; ++l) {
            if (l == 0 || h + std::abs(k) + std::abs(l) > 9 || (line == 5 && h + std::abs(k) > 6)) continue;
            long long qlo, qhi;
            tric_q(b, h, k, l, qlo, qhi);
            const long long top = static_cast<long long>(sc.iq_obs(line)) + sc.iq_err(line);
            if (std::llabs(qlo - top) < gap) gap = std::llabs(qlo - top), best = qlo;
          }
      const int saved = sc.iq_obs(line);
      sc.iq_obs(line) = static_cast<int>(best - sc.iq_err(line));
      trihkl(first);
      trihklb(b);
      const auto want = later_box_lists(tric_plain_lists(first, true), tric_plain_lists(b, false));
      for (int i = 1; i <= nf; ++i)
        EXPECT_EQ(baf.lists.list(i, 1), want[static_cast<std::size_t>(i)])
            << "line " << line << ", F step " << j << ", list " << i;
      for (const hkl_t& c : baf.lists.list(line, 1)) {
        long long qlo, qhi;
        tric_q(b, c.h, c.k, c.l, qlo, qhi);
        ties += c.h * c.l != 0 && qlo == best;
      }
      sc.iq_obs(line) = saved;
    }
  EXPECT_EQ(ties, 6);
}

// The integer Q range of a reflection with h l < 0 over a monoclinic box
// holds the smallest and largest Q of the box, sampled by brute force.
TEST(monoclinic_boxes, QRangeHoldsTheBruteForceExtremes) {
  search_common.q_scale = 1.0e8f;
  const auto lines = read_lines(data_path("mono_q_bounds.txt"));
  int n = 0;
  for (const auto& s : lines) {
    if (s.rfind("box", 0) != 0) continue;
    std::istringstream in(s.substr(4));
    float a_lo, a_hi, b_lo, b_hi, c_lo, c_hi, be_lo, be_hi;
    int h, k, l;
    double q_min, q_max;
    in >> a_lo >> a_hi >> b_lo >> b_hi >> c_lo >> c_hi >> be_lo >> be_hi >> h >> k >> l >> q_min >> q_max;
    const mono_box b = make_mono_box(a_lo, a_hi, b_lo, b_hi, c_lo, c_hi, be_lo, be_hi);
    long long lo, hi;
    mono_q_range(b, h, k, l, lo, hi);
    // Truncations and single precision leave a few parts in 1e6.
    const double slack = 3.0e-6 * q_max + 20.0;
    EXPECT_LE(static_cast<double>(lo), q_min + slack) << s;
    EXPECT_GE(static_cast<double>(hi), q_max - slack) << s;
    ++n;
  }
  EXPECT_EQ(n, 60);
}

// The cross terms of a monoclinic box beyond every int (a beta range past
// 180 deg. gives negative A and C, tiny products a c) are held at +-2e9, as
// Q itself is, not converted out of range.
TEST(monoclinic_boxes, TermsBeyondIntAreHeld) {
  search_common.q_scale = 1.0e8f;
  const float deg = 3.14159265f / 180.0f;
  const mono_box b = make_mono_box(-0.30f, 0.10f, 2.5f, 2.9f, -0.22f, 0.18f, 245.0f * deg, 250.0f * deg);
  for (int v : {b.ix_lo, b.ix_hi, b.p_lohi, b.p_hilo, b.p_hihi, b.p_lolo})
    EXPECT_TRUE(v >= -2000000000 && v <= 2000000000) << v;
  EXPECT_EQ(b.p_hihi, 2000000000);
  EXPECT_EQ(b.ix_lo, -2000000000);
  // Edges of A and C so short that the smallest Q along an edge of the box
  // leaves every long long: held, never negative.
  const mono_box tiny = make_mono_box(1e-20f, 2e-20f, 2.5f, 2.9f, 1e-20f, 2e-20f, 245.0f * deg, 250.0f * deg);
  for (int h = 1; h <= 6; ++h)
    for (int k = 0; k <= 3; ++k)
      for (int l = -6; l <= -1; ++l) {
        long long lo, hi;
        mono_q_range(tiny, h, k, l, lo, hi);
        EXPECT_GE(lo, 0) << h << ' ' << k << ' ' << l;
      }
}

// A box of the six coefficients that holds a positive-definite form whose
// volume lies in the shell passes the volume test and the definiteness test.
TEST(triclinic_boxes, HoldingAFormOfTheShellAreKept) {
  const auto lines = read_lines(data_path("tric_boxes.txt"));
  int n = 0;
  for (const auto& s : lines) {
    if (s.rfind("box", 0) != 0) continue;
    std::istringstream in(s.substr(4));
    int level;
    detail::box6 b;
    std::array<float, 6> form;
    float v, v_low, v_high, v_max;
    in >> level;
    for (float& x : b.lo) in >> x;
    for (float& x : b.hi) in >> x;
    for (float& x : form) in >> x;
    in >> v >> v_low >> v_high >> v_max;
    vmax.v2_low = v_low * v_low;
    vmax.v2_high = v_high * v_high;
    vmax.v2_max = v_max * v_max;
    volume(b.lo[0], b.lo[1], b.lo[2], b.lo[3], b.lo[4], b.lo[5], b.hi[0], b.hi[1], b.hi[2], b.hi[3], b.hi[4], b.hi[5]);
    EXPECT_EQ(vmax.box_out, 0) << s;
    EXPECT_EQ(detail::tric_definite(b), 0) << s;
    ++n;
  }
  EXPECT_EQ(n, 80);
  // A box whose determinant cannot be positive is out.
  volume(0, 0, 0, 0, 0, 0, 1e-9f, 1e-9f, 1e-9f, 0.01f, 0.01f, 0.01f);
  EXPECT_EQ(vmax.box_out, -1);
}

// The volume test, written out as the method states it: the largest
// determinant over the corners and the interior maxima of the edges (or the
// two-value estimates off the definite region), then the three bounds.
int volume_as_stated(const detail::box6& b) {
  auto delta = [](float a, float b, float c, float d, float e, float f) {
    return (4.0f * a * b * c + d * e * f - a * e * e - b * f * f - c * d * d) / 4.0f;
  };
  const float a1 = b.lo[0], b1 = b.lo[1], c1 = b.lo[2], d1 = b.lo[3], e1 = b.lo[4], f1 = b.lo[5];
  const float a2 = b.hi[0], b2 = b.hi[1], c2 = b.hi[2], d2 = b.hi[3], e2 = b.hi[4], f2 = b.hi[5];
  const float em = std::min(std::fabs(e1), std::fabs(e2)), e_big = std::max(std::fabs(e1), std::fabs(e2));
  float dmax = 0, dmin;
  if (f2 * f2 < 4 * a1 * c1 && d2 * d2 < 4 * a1 * b1 && e_big * e_big < 4 * b1 * c1) {
    dmin = delta(a1, b1, c1, d1, e1, f1);
    for (float d : {d1, d2})
      for (float e : {e1, e2})
        for (float f : {f1, f2}) {
          dmax = std::max(dmax, delta(a2, b2, c2, d, e, f));
          dmin = std::min(dmin, delta(a1, b1, c1, d, e, f));
          const float ds = e * f / (2 * c2), es = d * f / (2 * a2), fs = d * e / (2 * b2);
          if (d == d1 && ds >= d1 && ds <= d2) dmax = std::max(dmax, delta(a2, b2, c2, ds, e, f));
          if (e == e1 && es >= e1 && es <= e2) dmax = std::max(dmax, delta(a2, b2, c2, d, es, f));
          if (f == f1 && fs >= f1 && fs <= f2) dmax = std::max(dmax, delta(a2, b2, c2, d, e, fs));
        }
  } else {
    dmax = (f2 * e_big * d2 + 4 * a2 * b2 * c2 - em * em * a1 - f1 * f1 * b1 - d1 * d1 * c1) / 4;
    dmin = (em * d1 * f1 + 4 * a1 * b1 * c1 - e_big * e_big * a2 - f2 * f2 * b2 - d2 * d2 * c2) / 4;
  }
  if (dmax <= 0) return -1;
  dmin = std::max(dmin, 1.0e-7f);
  return 1 / dmax <= vmax.v2_high && 1 / dmin >= vmax.v2_low && std::sqrt(1 / dmax) <= 1.02f * std::sqrt(vmax.v2_max)
             ? 0
             : -1;
}

// A form near a cell of some 10-1000 A^3 and a box of a level's width around
// it (now and then much wider), with the form's volume (100 when it is not
// definite).
struct form_box {
  detail::box6 b;
  float v;
};
form_box random_form_box(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float a = 0.02f + 0.3f * u(rng), bb = 0.02f + 0.3f * u(rng), c = 0.02f + 0.3f * u(rng);
  const float x[6] = {a, bb, c, (2 * u(rng) - 1) * 0.9f * std::sqrt(a * bb), (2 * u(rng) - 1) * 0.9f * std::sqrt(bb * c),
                      (2 * u(rng) - 1) * 0.9f * std::sqrt(a * c)};
  const float w = 0.0027f / static_cast<float>(1 << (n % 7)) * (n % 11 == 0 ? 20.0f : 1.0f);
  form_box f;
  for (int p = 0; p < 6; ++p) f.b.lo[p] = x[p] - w * u(rng), f.b.hi[p] = f.b.lo[p] + w;
  const float det = (4 * a * bb * c + x[3] * x[4] * x[5] - a * x[4] * x[4] - bb * x[5] * x[5] - c * x[3] * x[3]) / 4;
  f.v = det > 0 ? 1 / std::sqrt(det) : 100.0f;
  return f;
}

// A volume window about v, set by set().
struct volume_window {
  float lo, hi, mx;
  volume_window(std::mt19937& rng, float v) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    lo = v * (0.5f + u(rng)), hi = lo * (1.0f + u(rng)), mx = hi * (0.8f + 0.4f * u(rng));
  }
  void set() const { vmax.v2_low = lo * lo, vmax.v2_high = hi * hi, vmax.v2_max = mx * mx; }
};

// Bisects a window bound between a value at which keeps() holds and one at
// which it does not, down to the two neighbouring floats where it turns;
// returns them (keeping, dropping).
template <class Keeps>
std::pair<float, float> turning_floats(float& bound, float keep, float drop, Keeps keeps) {
  std::uint32_t k = std::bit_cast<std::uint32_t>(keep), d = std::bit_cast<std::uint32_t>(drop);
  while ((k > d ? k - d : d - k) > 1) {
    const std::uint32_t mid = k / 2 + d / 2 + (k & d & 1u);
    bound = std::bit_cast<float>(mid);
    (keeps() ? k : d) = mid;
  }
  return {std::bit_cast<float>(k), std::bit_cast<float>(d)};
}

void volume_of(const detail::box6& b) {
  volume(b.lo[0], b.lo[1], b.lo[2], b.lo[3], b.lo[4], b.lo[5], b.hi[0], b.hi[1], b.hi[2], b.hi[3], b.hi[4], b.hi[5]);
}

// The volume test decides every box as the method states it, also when a
// bound of the window sits one float either side of where a box's decision
// turns (the test may stop at the first corner that settles the decision).
TEST(triclinic_boxes, VolumeDecisionIsTheStatedOne) {
  std::mt19937 rng(2024);
  int kept = 0, out = 0, edges = 0;
  auto check = [&](const detail::box6& b) {
    const int want = volume_as_stated(b);
    volume_of(b);
    (want == 0 ? kept : out) += 1;
    return vmax.box_out == want;
  };
  // The box checked at both floats where one bound turns its decision.
  auto edge = [&](float& bound, float keep, float drop, const detail::box6& b) {
    const auto [k, d] = turning_floats(bound, keep, drop, [&] { return volume_as_stated(b) == 0; });
    ++edges;
    bound = k;
    const bool at_keep = check(b);
    bound = d;
    return at_keep && check(b);
  };
  for (int n = 0; n < 20000; ++n) {
    const form_box f = random_form_box(rng, n);
    const detail::box6& b = f.b;
    for (int k = 0; k < 3; ++k) {  // windows about the form's volume
      volume_window(rng, f.v).set();
      ASSERT_TRUE(check(b)) << n;
    }
    auto open = [] { vmax.v2_low = 1.0e-30f, vmax.v2_high = 1.0e30f, vmax.v2_max = 1.0e30f; };
    open();
    if (volume_as_stated(b) != 0) continue;  // no cell in the box at all
    ASSERT_TRUE(edge(vmax.v2_high, 1.0e30f, 1.0e-30f, b)) << n << " upper bound";
    open();
    ASSERT_TRUE(edge(vmax.v2_low, 1.0e-30f, 1.0e30f, b)) << n << " lower bound";
    open();
    ASSERT_TRUE(edge(vmax.v2_max, 1.0e30f, 1.0e-30f, b)) << n << " vol_max";
  }
  EXPECT_GT(kept, 20000);
  EXPECT_GT(out, 20000);
  EXPECT_GT(edges, 10000);
}

// The cheap rejection ahead of the volume test never drops a box the test
// keeps: boxes of every level's width about forms of 10-1000 A^3, in windows
// about the form's volume and with each bound of the window one float either
// side of where the test's decision turns (there the rejection has the least
// room). It settles most of the boxes the test drops, or it would not pay.
TEST(triclinic_boxes, VolumeScreenDropsOnlyWhatTheTestDrops) {
  std::mt19937 rng(7);
  long long dropped = 0, screened = 0;
  auto agree = [&](const detail::box6& b) {
    const bool sure = detail::volume_surely_out(b);
    volume_of(b);
    if (vmax.box_out != 0) ++dropped, screened += sure;
    return !sure || vmax.box_out != 0;
  };
  // Both floats where one bound turns the test's decision on b must agree.
  auto turn = [&](float& bound, float keep, float drop, const detail::box6& b) {
    const auto [k, d] = turning_floats(bound, keep, drop, [&] {
      volume_of(b);
      return vmax.box_out == 0;
    });
    bound = k;
    const bool at_keep = agree(b);
    bound = d;
    return at_keep && agree(b);
  };
  for (int n = 0; n < 20000; ++n) {
    const form_box f = random_form_box(rng, n);
    const detail::box6& b = f.b;
    for (int k = 0; k < 3; ++k) {
      volume_window(rng, f.v).set();
      ASSERT_TRUE(agree(b)) << n;
    }
    const volume_window window(rng, f.v);
    window.set();
    ASSERT_TRUE(turn(vmax.v2_high, 1.0e30f, 1.0e-30f, b)) << n << " upper bound";
    window.set();
    ASSERT_TRUE(turn(vmax.v2_low, 1.0e-30f, 1.0e30f, b)) << n << " lower bound";
    window.set();
    ASSERT_TRUE(turn(vmax.v2_max, 1.0e30f, 1.0e-30f, b)) << n << " vol_max";
  }
  EXPECT_GT(dropped, 20000);
  EXPECT_GT(screened, dropped / 2);
}

// The F-loop form of the volume screen gives the screen's verdict on every
// box of the loop, also with a level of the window one double either side of
// where the screen's verdict turns (so that a last bit of either bound
// decides): boxes of A..E about forms of every shape (now and then of zero
// width in one coefficient), each with F steps of the loop's width on
// either side of 0, F steps of zero width and inverted ones.
TEST(triclinic_boxes, FLoopVolumeScreenGivesTheScreensVerdict) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Doubles in their order as 64-bit integers, and back.
  auto ord = [](double x) {
    const auto i = std::bit_cast<std::int64_t>(x);
    return i >= 0 ? i : -(i & std::numeric_limits<std::int64_t>::max());
  };
  auto from_ord = [](std::int64_t i) {
    return std::bit_cast<double>(i >= 0 ? i : (-i) | std::numeric_limits<std::int64_t>::min());
  };
  long long turns = 0;
  // The two neighbouring doubles where the screen's verdict on b turns as
  // one level moves from `keep` to `drop` (the other level given), and the
  // F-loop form's verdicts there.
  auto turn = [&](const detail::f_volume_sure& sure, const detail::box6& b, bool need_moves) {
    auto at = [&](double x, auto screen) { return need_moves ? screen(x, inf) : screen(-inf, x); };
    auto screen = [&](double need, double stay) { return detail::volume_surely_out(b, need, stay); };
    auto form = [&](double need, double stay) { return sure.out(b.lo[5], b.hi[5], need, stay); };
    std::int64_t k = ord(need_moves ? -1.0e30 : 1.0e30), d = ord(need_moves ? 1.0e30 : -1.0e30);
    if (!at(from_ord(d), screen)) return at(from_ord(d), form) == false;
    ++turns;
    // (The ends are ~2^63 apart: the gap and the middle in unsigned.)
    for (;;) {
      const std::uint64_t low = static_cast<std::uint64_t>(std::min(k, d)), gap = static_cast<std::uint64_t>(std::max(k, d)) - low;
      if (gap <= 1) break;
      const auto mid = static_cast<std::int64_t>(low + gap / 2);
      (at(from_ord(mid), screen) ? d : k) = mid;
    }
    return !at(from_ord(k), form) && at(from_ord(d), form);
  };
  for (int n = 0; n < 6000; ++n) {
    form_box f = random_form_box(rng, n);
    detail::box6& b = f.b;
    if (n % 9 == 0) b.hi[n % 5] = b.lo[n % 5];
    const detail::f_volume_sure sure(b);
    const float w = b.hi[5] - b.lo[5], f_mid = b.lo[5];
    for (int k = 0; k < 6; ++k) {
      const float f_lo = k < 4 ? f_mid + static_cast<float>(static_cast<int>(u(rng) * 40.0f) - 20) * w
                               : (k == 4 ? 0.0f : 1.0f) * f_mid;
      b.lo[5] = f_lo, b.hi[5] = k == 4 ? f_lo : f_lo + w;
      if (k == 5) std::swap(b.lo[5], b.hi[5]);
      // Also as the loop asks it, in the window's levels.
      volume_window(rng, f.v).set();
      ASSERT_EQ(sure.out(b.lo[5], b.hi[5]), detail::volume_surely_out(b)) << n << " " << k;
      ASSERT_TRUE(turn(sure, b, true)) << n << " " << k << " upper level";
      ASSERT_TRUE(turn(sure, b, false)) << n << " " << k << " lower level";
    }
  }
  EXPECT_GT(turns, 20000);
}

// A run of level-1 F steps is passed over only when no step of it ends the
// F loop, asked step by step: the limits on F, or the definiteness test's
// "leave". Boxes of A..E about forms of many shapes, a third of them where
// that test leaves the loop before the limits do (D near its most negative,
// E positive, C small beside A and B); runs anywhere along the loop.
TEST(triclinic_boxes, PassedOverFStepsNeverEndTheLoop) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  constexpr float step = 0.0027f, margin = 1.0e-8f, metric = 1.9829607f;
  int quiet = 0, by_limits = 0, by_leave = 0;
  for (int n = 0; n < 30000; ++n) {
    detail::box6 b;
    if (n % 3 == 0) {
      const float a = 0.01f + 0.04f * u(rng), bb = 0.01f + 0.04f * u(rng), c = 0.002f + 0.004f * u(rng);
      b.lo = {a, bb, c, -(0.8f + 0.2f * u(rng)) * std::sqrt(metric * a * bb),
              (0.3f + 0.7f * u(rng)) * std::sqrt(metric * bb * c), 0};
    } else {
      const float scale = n % 3 == 1 ? 0.01f : 0.05f;
      const float a = 0.0001f + scale * u(rng), bb = 0.0001f + scale * u(rng), c = 0.0001f + 2.0f * scale * u(rng);
      b.lo = {a, bb, c, (2 * u(rng) - 1) * std::sqrt(metric * a * bb), (2 * u(rng) - 1) * std::sqrt(metric * bb * c), 0};
    }
    for (int p = 0; p < 5; ++p) b.hi[p] = b.lo[p] + step;
    const float f_max = std::sqrt(metric * b.hi[0] * b.hi[2]) * (0.5f + u(rng));
    const int n_steps = static_cast<int>(f_max / step) + 2;
    const int j0 = 1 + static_cast<int>(u(rng) * static_cast<float>(n_steps));
    const int j1 = j0 + static_cast<int>(u(rng) * 40.0f);
    bool limits = false, leave = false;
    for (int j = j0; j <= j1 && !limits && !leave; ++j) {
      detail::box6 x = b;
      x.lo[5] = 0.0f + static_cast<float>(j) * step;
      x.hi[5] = x.lo[5] + step;
      const float flo = x.lo[5];
      limits = flo > f_max - margin || (flo - margin) * (flo - margin) > metric * x.hi[0] * x.hi[2];
      leave = !limits && detail::tric_definite(x) == 2;
    }
    const bool passed_over = detail::f_steps_quiet(b, step, f_max, j0, j1);
    ASSERT_FALSE(passed_over && (limits || leave)) << n;
    quiet += passed_over, by_limits += limits, by_leave += leave;
  }
  // The fixture reaches both ends, and most runs that end neither way are
  // known to.
  EXPECT_GT(by_leave, 100);
  EXPECT_GT(by_limits, 1000);
  EXPECT_GT(quiet, (30000 - by_limits - by_leave) / 2);
}

// The F cap of a level-1 loop lies at or above the integer image of F_hi at
// every step the loop asks (the screen and trihkl answer a box above it the
// long way), and where the bound on F^2 ends the loop before F_max it
// follows that end, at most two steps (and room for rounding) above the
// last step asked (else the screen keeps hkl no step of the loop can bring
// to a line). Boxes of many shapes and steps, F_max above and below the
// bound, and a fixed F, a negative or NaN bound, which keep the cap of
// F_max.
TEST(triclinic_boxes, FLoopCapHoldsEveryStepTheLoopAsks) {
  std::mt19937 rng(19);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  constexpr float margin = 1.0e-8f, metric = 1.9829607f;
  const float q = search_common.q_scale;
  auto image = [q](float x) { return static_cast<long long>(static_cast<int>(q * x)); };
  auto f_max_cap = [q](float f_max, float step) {
    return static_cast<long long>(static_cast<double>(q) * (f_max + 2.0 * step) + 2.0);
  };
  int by_bound = 0, by_f_max = 0;
  for (int n = 0; n < 20000; ++n) {
    const float step = 0.0027f / static_cast<float>(1 << (n % 6));
    const float scale = n % 3 == 0 ? 0.001f : n % 3 == 1 ? 0.01f : 0.1f;
    detail::box6 b;
    b.lo = {0.0001f + scale * u(rng), 0.0001f + scale * u(rng), 0.0001f + scale * u(rng), 0, 0, 0};
    for (int p = 0; p < 5; ++p) b.hi[p] = b.lo[p] + step;
    const float bound = std::sqrt(metric * b.hi[0] * b.hi[2]);
    const float f_max = bound * (0.5f + u(rng));
    const long long cap = detail::f_loop_cap(b, step, f_max, false);
    // The steps the loop asks, as it asks them.
    long long top = -1;
    int j = 0;
    for (;; ++j) {
      const float flo = 0.0f + static_cast<float>(j) * step;
      if (flo > f_max - margin || (flo - margin) * (flo - margin) > metric * b.hi[0] * b.hi[2]) break;
      top = std::max(top, image(flo + step));
    }
    ASSERT_GE(cap, top) << n << ", " << j << " steps";
    ASSERT_LE(cap, f_max_cap(f_max, step)) << n;
    if (f_max < bound) {
      ++by_f_max;
      continue;
    }
    ++by_bound;
    ASSERT_GE(j, 1) << n;
    ASSERT_LE(cap, top + image(2.0f * step) + top / 50000 + 16) << n << ", " << j << " steps";
    EXPECT_EQ(detail::f_loop_cap(b, step, f_max, true), f_max_cap(f_max, step)) << n;
  }
  EXPECT_GT(by_bound, 5000);
  EXPECT_GT(by_f_max, 5000);
  detail::box6 b;
  b.lo = {0.01f, 0.01f, -0.02f, 0, 0, 0};
  b.hi = {0.0127f, 0.0127f, -0.0173f, 0, 0, 0};
  EXPECT_EQ(detail::f_loop_cap(b, 0.0027f, 0.05f, false), f_max_cap(0.05f, 0.0027f));
  b.hi[2] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(detail::f_loop_cap(b, 0.0027f, 0.05f, false), f_max_cap(0.05f, 0.0027f));
}

// The level-1 A..E box of a form: one step from its lower corner (false
// where A, B or C is not positive).
bool level1_ae_box(const form_box& f, float step, detail::box6& b) {
  b = f.b;
  for (int p = 0; p < 5; ++p) b.hi[p] = b.lo[p] + step;
  return b.lo[0] > 0 && b.lo[1] > 0 && b.lo[2] > 0;
}

// Step j of the F loop of a level-1 box.
detail::box6 f_step_of(const detail::box6& b, int j, float step) {
  detail::box6 x = b;
  x.lo[5] = 0.0f + static_cast<float>(j) * step;
  x.hi[5] = x.lo[5] + step;
  return x;
}

// The steps of a level-1 F loop passed over as too small for the volume
// window are each rejected by the volume test, from every step the loop may
// ask from: level-1 A..E boxes about forms of many shapes, along their whole
// F loop, in windows about the form's volume, in windows open above (where
// every step the test rejects is too small) and with the window's lower
// bound one float either side of where the test's decision turns on a step
// of the loop (there the bound has the least room).
TEST(triclinic_boxes, SmallCellRunsHoldOnlyRejectedSteps) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  constexpr float step = 0.0027f, metric = 1.9829607f;
  long long rejected_open = 0, covered_open = 0, edges = 0;
  for (int n = 0; n < 4000; ++n) {
    form_box f = random_form_box(rng, n);
    detail::box6 b;
    if (!level1_ae_box(f, step, b)) continue;
    const float f_end = std::sqrt(metric * b.hi[0] * b.hi[2]);
    const int last = static_cast<int>(f_end / step);
    auto at = [&](int j) { return f_step_of(b, j, step); };
    // Asks the volume test of every step, then the bound from every step:
    // it may reach no step the test keeps.
    auto agree = [&](long long* rejected, long long* covered) {
      const detail::f_small_cells small(b, step, f_end);
      std::vector<int> next_kept(static_cast<std::size_t>(last) + 2, last + 1);
      for (int j = last; j >= 0; --j) {
        volume_of(at(j));
        next_kept[static_cast<std::size_t>(j)] = vmax.box_out == 0 ? j : next_kept[static_cast<std::size_t>(j) + 1];
      }
      for (int j0 = 0; j0 <= last; ++j0) {
        const int end = small.last(j0, last);
        if (end >= next_kept[static_cast<std::size_t>(j0)] || end < j0 - 1 || end > last) return false;
        if (rejected && (j0 == 0 || next_kept[static_cast<std::size_t>(j0) - 1] == j0 - 1)) {
          // A run of rejected steps from the loop's start or a kept step.
          *rejected += next_kept[static_cast<std::size_t>(j0)] - j0;
          *covered += end - j0 + 1;
        }
      }
      return true;
    };
    for (int k = 0; k < 3; ++k) {
      volume_window(rng, f.v).set();
      ASSERT_TRUE(agree(nullptr, nullptr)) << n;
    }
    const volume_window w(rng, f.v);
    vmax.v2_low = w.lo * w.lo, vmax.v2_high = 1.0e20f, vmax.v2_max = 1.0e20f;
    ASSERT_TRUE(agree(&rejected_open, &covered_open)) << n << " open above";
    // The lower bound where the decision on one step turns.
    w.set();
    const detail::box6 x = at(static_cast<int>(u(rng) * static_cast<float>(last + 1)));
    const auto [keep, drop] = turning_floats(vmax.v2_low, 1.0e-30f, 1.0e30f, [&] {
      volume_of(x);
      return vmax.box_out == 0;
    });
    volume_of(x);
    if (keep == 1.0e-30f || drop == 1.0e30f) continue;
    ++edges;
    vmax.v2_low = keep;
    ASSERT_TRUE(agree(nullptr, nullptr)) << n << " keeping";
    vmax.v2_low = drop;
    ASSERT_TRUE(agree(nullptr, nullptr)) << n << " dropping";
  }
  // The fixture turns the step's decision often, and the bound passes over
  // most of the steps the test rejects when only their size rejects them.
  EXPECT_GT(edges, 1000);
  EXPECT_GT(rejected_open, 20000);
  EXPECT_GT(covered_open, rejected_open * 3 / 4);
}

// The bounds of the largest determinant along a level-1 F loop reject only
// boxes the volume test rejects: a step they drop alone, and every step
// from one where they end the loop. Level-1 A..E boxes about forms of many
// shapes (now and then D or E outside the definite region, where the test
// estimates the determinant from two values), along the steps the loop
// asks, in windows about the form's volume and with the window's upper
// bound and VOLmax each one float either side of where the test's decision
// turns on a step.
TEST(triclinic_boxes, LargeCellBoundsDropOnlyRejectedSteps) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  constexpr float step = 0.0027f, margin = 1.0e-8f, metric = 1.9829607f;
  long long tail = 0, ended = 0, edges = 0;
  for (int n = 0; n < 4000; ++n) {
    form_box f = random_form_box(rng, n);
    detail::box6 b;
    if (!level1_ae_box(f, step, b)) continue;
    // D or E across the edge of the definite region at A_lo, B_lo, C_lo.
    if (n % 5 == 0) b.lo[3] = 2.0f * std::sqrt(b.lo[0] * b.lo[1]) - step * u(rng), b.hi[3] = b.lo[3] + step;
    if (n % 5 == 1) b.lo[4] = -2.0f * std::sqrt(b.lo[1] * b.lo[2]) - step * u(rng), b.hi[4] = b.lo[4] + step;
    const float f_max = std::sqrt(metric * b.hi[0] * b.hi[2]) * (0.7f + 0.6f * u(rng));
    auto at = [&](int j) { return f_step_of(b, j, step); };
    // The steps the loop asks, as it ends them by the limits on F.
    int last = -1;
    for (int j = 0;; ++j) {
      const float flo = at(j).lo[5];
      if (flo > f_max - margin || (flo - margin) * (flo - margin) > metric * b.hi[0] * b.hi[2]) break;
      last = j;
    }
    if (last < 0) continue;
    auto agree = [&](bool count) {
      const detail::f_volume_bound bound(b, step, f_max);
      std::vector<bool> kept(static_cast<std::size_t>(last) + 1);
      int last_kept = -1;
      for (int j = 0; j <= last; ++j) {
        volume_of(at(j));
        kept[static_cast<std::size_t>(j)] = vmax.box_out == 0;
        if (vmax.box_out == 0) last_kept = j;
      }
      int from = last + 1;
      for (int j = last; j >= 0; --j) {
        const detail::box6 x = at(j);
        if (bound.out(x.lo[5], x.hi[5]) && kept[static_cast<std::size_t>(j)]) return false;
        if (bound.out_from(x.lo[5])) from = j;
      }
      if (from <= last_kept) return false;
      if (count && last_kept >= 0) tail += last - last_kept, ended += last + 1 - from;
      return true;
    };
    for (int k = 0; k < 3; ++k) {
      volume_window(rng, f.v).set();
      ASSERT_TRUE(agree(true)) << n;
    }
    // The upper bound and VOLmax where the decision on one step turns.
    const detail::box6 x = at(static_cast<int>(u(rng) * static_cast<float>(last + 1)));
    const volume_window w(rng, f.v);
    for (float* bound : {&vmax.v2_high, &vmax.v2_max}) {
      w.set();
      const auto [keep, drop] = turning_floats(*bound, 1.0e20f, 1.0e-20f, [&] {
        volume_of(x);
        return vmax.box_out == 0;
      });
      if (keep == 1.0e20f || drop == 1.0e-20f) continue;
      ++edges;
      *bound = keep;
      ASSERT_TRUE(agree(false)) << n << " keeping";
      *bound = drop;
      ASSERT_TRUE(agree(false)) << n << " dropping";
    }
  }
  // The fixture turns the decisions often, and the loop ends early at most
  // of the steps rejected after the last kept one.
  EXPECT_GT(edges, 1500);
  EXPECT_GT(tail, 20000);
  EXPECT_GT(ended, tail * 3 / 4);
}

// The repeat test of the triclinic trials compares with the cells of the
// trials of the current call: a trial dropped as a repeat keeps its own cell,
// so a cell kept by an earlier call cannot drop a new trial.
TEST(triclinic_trials, RepeatsAreJudgedOnTheCurrentTrials) {
  detail::trial_memory mem;
  const std::array<float, 6> p{0.01f, 0.01f, 0.01f, 0, 0, 0};
  const cell6 x1{10, 11, 12, 90, 95, 100}, x2{7, 8, 9, 80, 85, 88}, y{15, 16, 17, 70, 75, 80};
  mem.begin_call();  // a first shell: two accepted trials
  EXPECT_FALSE(mem.add(p, x1));
  mem.accept_last(p, x1);
  EXPECT_FALSE(mem.add(p, x2));
  mem.accept_last(p, x2);
  mem.begin_call();  // the next shell
  EXPECT_FALSE(mem.add(p, y));
  mem.accept_last(p, y);
  cell6 y_again = y;
  y_again.a += 0.05f;
  EXPECT_TRUE(mem.add(p, y_again));  // a repeat of y, dropped but kept
  EXPECT_EQ(mem.stored_count(), 2);
  EXPECT_FALSE(mem.add(p, x2)) << "x2 belongs to the previous shell";
  // A rejected trial is forgotten; the dummy set comes back when it was the
  // only one.
  mem.forget_last();
  EXPECT_EQ(mem.stored_count(), 2);
  mem.begin_call();
  EXPECT_FALSE(mem.add(p, y));
  mem.forget_last();
  EXPECT_EQ(mem.at(1).p[0], 1000.0f);
  EXPECT_EQ(mem.trial_count(), 0);
}

// Boxes near a stored set are skipped: within 0.005 of its coefficients in
// all six, whichever the memory holds after each change (the refined set of
// an accepted trial, a repeat kept, a rejected trial forgotten).
TEST(triclinic_trials, BoxesNearTheStoredSetsFollowTheMemory) {
  detail::trial_memory mem;
  auto box_at = [](const std::array<float, 6>& p, int k = -1, float off = 0) {
    detail::box6 b;
    for (std::size_t j = 0; j < 6; ++j) b.lo[j] = p[j] + 0.001f, b.hi[j] = b.lo[j] + 0.0027f;
    if (k >= 0) b.lo[static_cast<std::size_t>(k)] = p[static_cast<std::size_t>(k)] + off;
    return b;
  };
  const std::array<float, 6> dummy{1000, 1000, 1000, 1000, 1000, 1000};
  const std::array<float, 6> p1{0.02f, 0.03f, 0.04f, 0.001f, -0.002f, 0.003f};
  const std::array<float, 6> refined{0.02f, 0.03f, 0.04f, 0.001f, -0.002f, 0.012f};
  const std::array<float, 6> p2{0.05f, 0.06f, 0.07f, 0.004f, 0.005f, 0.006f};
  const cell6 c1{5, 6, 7, 80, 85, 95}, c2{8, 9, 10, 70, 75, 100};
  mem.begin_call();
  EXPECT_TRUE(mem.near(box_at(dummy)));
  EXPECT_FALSE(mem.add(p1, c1));
  EXPECT_TRUE(mem.near(box_at(p1)));
  EXPECT_FALSE(mem.near(box_at(dummy))) << "the first trial takes the dummy's place";
  mem.accept_last(refined, c1);
  EXPECT_TRUE(mem.near(box_at(refined)));
  EXPECT_FALSE(mem.near(box_at(p1))) << "the trial's own set is replaced by the refined one";
  EXPECT_FALSE(mem.add(p2, c2));
  EXPECT_TRUE(mem.near(box_at(p2)));
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(mem.near(box_at(p2, k, -0.0049f))) << k;
    EXPECT_FALSE(mem.near(box_at(p2, k, 0.0051f))) << k;
  }
  mem.forget_last();
  EXPECT_FALSE(mem.near(box_at(p2)));
  EXPECT_TRUE(mem.near(box_at(refined)));
  mem.begin_call();
  EXPECT_FALSE(mem.near(box_at(refined)));
  EXPECT_TRUE(mem.near(box_at(dummy)));
}

// The level tests: a line fails its level only where no candidate of the
// level above fits, and the lists keep the order of the level above.
TEST(dichotomy_levels, RetestKeepsOrderAndCountsLosses) {
  listing_capture cap;
  prepare(load_job("silicon"));
  auto& sc = search_common;
  sc.hmax5 = sc.hmax_n = 8;
  sc.unindexed_limit = 3;
  const float a1 = 5.2f, a2 = 5.6f;
  cudhkl(detail::iq_of(sc.q_scale, a1), detail::iq_of(sc.q_scale, a2), 1);
  ASSERT_LT(baf.n_unindexed(1), 3);
  for (int i = 1; i <= jcount.n_fom; ++i) ASSERT_GT(baf.n_hkl(i, 1), 0) << i;
  cudhkl1(detail::iq_of(sc.q_scale, 5.4f), detail::iq_of(sc.q_scale, 5.45f), 2);
  EXPECT_EQ(baf.n_unindexed(2), 0);
  for (int i = 1; i <= jcount.n_fom; ++i) {
    std::vector<hkl_t> kept;
    for (const auto& c : baf.lists.list(i, 1))
      if (std::find(baf.lists.list(i, 2).begin(), baf.lists.list(i, 2).end(), c) != baf.lists.list(i, 2).end())
        kept.push_back(c);
    EXPECT_EQ(kept, baf.lists.list(i, 2)) << "line " << i;
  }
  // A half far from the cell loses lines; the level ends at the limit.
  cudhkl1(detail::iq_of(sc.q_scale, 5.2f), detail::iq_of(sc.q_scale, 5.25f), 2);
  EXPECT_EQ(baf.n_unindexed(2), 3);
}

// Zone relations: a pair of lines mirrored about a line at Q(h, k, 0) of the
// A and B midpoints gives an interval of D; without such a line nothing is
// recorded.
TEST(zone_relations, PairsMirroredAboutAZoneLine) {
  listing_capture cap;
  prepare(load_job("triclinic"));
  auto& sc = search_common;
  const float q[8] = {0.010f, 0.020f, 0.030f, 0.050f, 0.0505f, 0.062f, 0.075f, 0.090f};
  for (int i = 1; i <= 8; ++i) {
    sc.q_obs(i) = q[i - 1];
    sc.q_err(i) = 2.0e-4f;
  }
  sc.n_search = 8;
  sc.hmax_n = sc.kmax_n = 8;
  struct r_case {
    float a_mid, b_mid;
    bool found;
  };
  for (const r_case rc : {r_case{0.0299f / 2.0f, 0.0299f / 2.0f, true}, r_case{0.001f, 0.001f, false}}) {
    iidd.n_d_cand = 0;
    iidd.d_cand_lo.clear(), iidd.d_cand_hi.clear(), iidd.d_cand_cmax.clear();
    iidd.d_active = 1;
    amaxdd.a_max = rc.a_mid;
    relspe_in = relspe_inputs{rc.a_mid, rc.b_mid, rc.b_mid, rc.a_mid, rc.b_mid};
    relspe();
    EXPECT_EQ(iidd.n_d_cand > 0, rc.found);
    EXPECT_EQ(iidd.d_active, rc.found ? 0 : 1);
    if (!rc.found) continue;
    // Lines 1 and 4 about line 3 (Q0 = 0.0299): D = (0.050 - 0.010)/2 within
    // the line errors.
    bool pair14 = false;
    for (int r = 1; r <= iidd.n_d_cand; ++r)
      pair14 = pair14 || (std::fabs(iidd.lo(r) - (0.020f - 2.0e-4f)) < 1.0e-6f &&
                          std::fabs(iidd.hi(r) - (0.020f + 2.0e-4f)) < 1.0e-6f);
    EXPECT_TRUE(pair14);
  }
}

// In an extension of the monoclinic search, the boxes wholly inside the limits
// already covered are not tested again.
TEST(monoclinic_search, ExtensionSkipsCoveredBoxes) {
  for (const int full : {1, 0}) {
    listing_capture cap;
    window_recorder win;
    prepare(load_job("monoclinic"));
    auto& sc = search_common;
    sc.vol_low = 500.0f;
    sc.vol_high = 600.0f;
    const float be_min = 90.0f * sc.deg_to_rad, be_max = 125.0f * sc.deg_to_rad;
    mono.full_range = full;
    mono.a_done = mono.b_done = mono.c_done = 30.0f;
    mono.a_top = 20.0f;
    const float a_start = amaxdd.b_min * std::sin(be_max);
    EXPECT_EQ(monoc1(a_start, 40, 40, 2.0f, 40, be_max, be_min, 2.5f), search_status::done);
    EXPECT_EQ(!cap.summary.lines().empty(), full == 1);
    EXPECT_EQ(cap.contains("                   0       0       0       0       0       0       0"), full == 0)
        << cap.listing.text();
  }
}

// The diagnostic box tests find their reference cells in the boxes that hold
// them.
TEST(diagnostic_boxes, HoldTheReferenceCells) {
  search_common.deg_to_rad = 4.0f * std::atan(1.0f) / 180.0f;
  const float rb = 99.765f * search_common.deg_to_rad;
  const float a = 15.587f * std::sin(rb), c = 9.1141f * std::sin(rb);
  EXPECT_EQ(test_monoc(a - 0.1f, 3.7f, c - 0.1f, rb - 0.01f, 1), 1);
  EXPECT_EQ(test_monoc(a - 0.1f, 3.7f, c - 0.1f, rb - 0.01f, 4), 0);
  const float ref[6] = {0.0028640381f, 0.012229272f, 0.021316409f, 0.0037327264f, 0.00048585085f, 0.00063896232f};
  EXPECT_EQ(test_tric(ref[0] - 1e-4f, ref[1] - 1e-4f, ref[2] - 1e-4f, ref[3] - 1e-4f, ref[4] - 1e-4f, ref[5] - 1e-4f, 0, 1, 0), 1);
  // Stage 1 looks at A only: a box off in F still holds the reference then.
  EXPECT_EQ(test_tric(ref[0] - 1e-4f, ref[1] - 1e-4f, ref[2] - 1e-4f, ref[3] - 1e-4f, ref[4] - 1e-4f, ref[5] + 1e-3f, 0, 1, 1), 1);
  EXPECT_EQ(test_tric(ref[0] - 1e-4f, ref[1] - 1e-4f, ref[2] - 1e-4f, ref[3] - 1e-4f, ref[4] - 1e-4f, ref[5] + 1e-3f, 0, 1, 6), 0);
}

}  // namespace

namespace {

// Each solution reaches the summary and the listing on disk as it is found,
// so that a run stopped (or killed) later keeps it: when the window shows a
// cell, the .ucp read back from disk already holds its row and the .ind its
// figures of merit.
TEST(solutions, AreWrittenThroughAsTheyAreFound) {
  const job j = load_job("silicon");
  std::vector<std::size_t> rows_seen;
  bool listing_had_merit = true;
  auto old = windows_module::set_line_sink([&](std::string_view line) {
    if (line.find("CELL VOLUME") == std::string_view::npos) return;
    rows_seen.push_back(read_lines("flushed.ucp").size());
    const auto ind = read_lines("flushed.ind");
    listing_had_merit = listing_had_merit && std::any_of(ind.begin(), ind.end(), [](const std::string& l) {
                          return l.find("FIGURES OF MERIT") != std::string::npos;
                        });
  });
  const run_result res = run_job(j, "flushed");
  windows_module::set_line_sink(old);
  ASSERT_EQ(res.status, search_status::done) << res.message;
  ASSERT_FALSE(rows_seen.empty());
  // Six header lines, then one row per solution so far.
  for (std::size_t k = 0; k < rows_seen.size(); ++k) EXPECT_EQ(rows_seen[k], 7 + k);
  EXPECT_TRUE(listing_had_merit);
}

// An interval edge so short that scale / x^2 leaves the integers (found by
// the whole-job fuzz target: an edge of 0.125 A gives 6.4E9) is held above
// every line's integer Q instead of overflowing.
TEST(integer_q, ShortEdgesStayAboveEveryLine) {
  EXPECT_EQ(detail::iq_of(1.0e8f, 10.0f), 1000000);
  for (const float x : {0.125f, 1.0e-6f, 0.0f, -0.0f})
    EXPECT_EQ(detail::iq_of(1.0e8f, x), 2000000000) << x;
}

// A list with every line written twice is said to repeat, in the listing and
// the window, naming the first repeats.
TEST(line_lists, RepeatedLinesAreSaid) {
  job j = load_job("silicon");
  std::vector<float> doubled;
  for (float t : j.tth) doubled.insert(doubled.end(), {t, t});
  j.tth = doubled;
  window_recorder win;
  run_job(j, "doubled");
  const std::string notice = " WARNING : 22 lines repeat an earlier line (2 = 1, 4 = 3, 6 = 5, 8 = 7, ...): give each line once !";
  EXPECT_TRUE(win.contains(notice));
  const auto ind = read_lines("doubled.ind");
  EXPECT_NE(std::find(ind.begin(), ind.end(), notice), ind.end());
  window_recorder clean;
  run_job(load_job("silicon"), "single");
  EXPECT_FALSE(clean.contains("repeat"));
}

}  // namespace

// The level-1 E gates' quotients (a division in double below 2^50) are the
// exact floor and ceiling: quotients of either sign, exact multiples and their
// neighbours, the edges of the double range and beyond, small and large
// divisors, and random pairs.
TEST(triclinic_lists, GateQuotientsAreTheExactFloorAndCeiling) {
  const auto floor_of = [](long long a, long long d) {
    const long long q = a / d;
    return a % d != 0 && a < 0 ? q - 1 : q;
  };
  const auto ceil_of = [](long long a, long long d) {
    const long long q = a / d;
    return a % d != 0 && a > 0 ? q + 1 : q;
  };
  const long long edge = 1LL << 50;
  std::vector<long long> divisors{1, 2, 3, 7, 10, 1000, (1LL << 20) + 1, (1LL << 40) - 3, 1LL << 52, (1LL << 53) + 1};
  std::vector<long long> numerators{0, 1, -1, edge - 1, -(edge - 1), edge, -edge, edge + 1, -(edge + 1), 1LL << 60};
  std::mt19937_64 rng(20261229);
  for (int r = 0; r < 2000; ++r) {
    const long long d = static_cast<long long>(rng() % 4000) + 1;
    const long long k = static_cast<long long>(rng() % static_cast<unsigned long long>(edge / d));
    for (const long long a : {k * d, k * d - 1, k * d + 1, -k * d, -k * d - 1, -k * d + 1})
      ASSERT_EQ(detail::gate_floor_div(a, d), floor_of(a, d)) << a << " / " << d;
    divisors.push_back(d);
    numerators.push_back(static_cast<long long>(rng() % static_cast<unsigned long long>(2 * edge)) - edge);
  }
  for (const long long d : divisors)
    for (const long long n : numerators)
      for (const long long a : {n, n - d, n + d, n - 1}) {
        ASSERT_EQ(detail::gate_floor_div(a, d), floor_of(a, d)) << a << " / " << d;
        ASSERT_EQ(detail::gate_ceil_div(a, d), ceil_of(a, d)) << a << " / " << d;
      }
}
