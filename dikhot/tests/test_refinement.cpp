// The refinement of candidate cells: least squares against an independent
// weighted linear fit, the figures of merit against de Wolff's M(N) and Smith
// and Snyder's F(N), the zero shift, and the rejections.
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;

struct refine_case {
  std::string name;
  int system = 0, n_par = 0;
  float wavelength = 0, eps = 0;
  int n = 0;
  std::array<float, 6> truth{}, wls{};
  std::array<float, 10> start{};
  float m = 0, f = 0;
  int n_calc = 0;
  std::vector<float> tth;
  std::vector<std::vector<hkl_t>> cands;
};

std::vector<refine_case> load_cases() {
  std::vector<refine_case> v;
  std::ifstream in(data_path("refine_cases.txt"));
  std::string word;
  while (in >> word) {
    if (word[0] == '#') {
      std::getline(in, word);
      continue;
    }
    refine_case c;
    in >> c.name >> c.system >> c.n_par >> word >> c.wavelength >> c.eps >> c.n >> word;
    for (float& x : c.truth) in >> x;
    in >> word;
    for (float& x : c.start) in >> x;
    in >> word;
    for (float& x : c.wls) in >> x;
    int lines = 0;
    in >> word >> c.m >> c.f >> c.n_calc >> word >> lines;
    for (int i = 0; i < lines; ++i) {
      float t;
      int nc;
      in >> t >> nc;
      std::vector<hkl_t> hk(static_cast<std::size_t>(nc));
      for (auto& x : hk) {
        int h, k, l;
        in >> h >> k >> l;
        x = hkl_t{static_cast<std::int16_t>(h), static_cast<std::int16_t>(k), static_cast<std::int16_t>(l)};
      }
      c.tth.push_back(t);
      c.cands.push_back(hk);
    }
    v.push_back(c);
  }
  return v;
}

const refine_case& find_case(const std::string& name) {
  static const std::vector<refine_case> cases = load_cases();
  for (const auto& c : cases)
    if (c.name == name) return c;
  throw std::runtime_error("no case " + name);
}

job job_of(const refine_case& c, float shift = 0) {
  job j;
  j.title = c.name;
  j.wavelength = c.wavelength;
  j.eps = c.eps;
  j.n = c.n;
  for (float t : c.tth) j.tth.push_back(t + shift);
  return j;
}

// The blocks as a search leaves them for the refinement: the lines, the
// candidate lists of the last level (level 8 for the triclinic search), the
// hkl limits of the box and the candidate cell.
void set_candidate(const refine_case& c, float shift = 0) {
  prepare(job_of(c, shift));
  auto& sc = search_common;
  const int level = c.system == triclinic ? 8 : 7;
  for (int i = 1; i <= sc.n_lines; ++i) {
    auto& li = baf.lists.list(i, level);
    li.clear();
    for (std::size_t k = 0; k < c.tth.size(); ++k)
      if (std::fabs(c.tth[k] + shift - sc.tth_obs(i)) < 1.0e-4f) li = c.cands[k];
  }
  baf.n_unindexed(level) = 0;
  auto limit = [&](float edge) { return static_cast<int>(edge * 1.05f / sc.d_obs(sc.n_search)) + 1; };
  sc.hmax_n = sc.hmax_all = limit(c.truth[0]);
  sc.kmax_n = sc.kmax_all = limit(c.truth[1]);
  sc.lmax_n = sc.lmax_all = limit(c.truth[2]);
  for (int s = 1; s <= 10; ++s) sc.cell_cur(s) = c.start[static_cast<std::size_t>(s - 1)];
}

// The refined direct cell in the order a, b, c, alpha, beta, gamma.
std::array<float, 6> refined_cell(int system) {
  const auto& p = rec.p_direct;
  switch (system) {
    case cubic: return {p(1), p(1), p(1), 90, 90, 90};
    case tetragonal: return {p(1), p(1), p(2), 90, 90, 90};
    case hexagonal: return {p(1), p(1), p(2), 90, 90, 120};
    case orthorhombic: return {p(1), p(2), p(3), 90, 90, 90};
    case monoclinic: return {p(1), p(2), p(3), 90, p(4), 90};
    default: return {p(1), p(2), p(3), p(4), p(5), p(6)};
  }
}

class exact_case : public ::testing::TestWithParam<const char*> {};

// Refines the case's candidate; the refined cell, or nothing when the
// candidate was rejected.
std::optional<std::array<float, 6>> refine(const refine_case& c, const listing_capture& cap) {
  set_candidate(c);
  EXPECT_TRUE(affpar(c.system, c.n_par));
  EXPECT_NE(baf.fom_m, -1000.0f) << cap.listing.text();
  if (baf.fom_m == -1000.0f) return std::nullopt;
  return refined_cell(c.system);
}

void expect_cell(const std::array<float, 6>& got, const std::array<float, 6>& want, float tol_angle) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1.0e-4) << "edge " << k;
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(got[k], want[k], tol_angle) << "angle " << k;
}

// From a start cell a few thousandths of an angstrom off, exact lines refine
// back to the generating cell.
TEST_P(exact_case, RefinesThePerturbedCellBack) {
  const refine_case& c = find_case(GetParam());
  listing_capture cap;
  window_recorder win;
  const auto cell = refine(c, cap);
  ASSERT_TRUE(cell);
  expect_cell(*cell, c.truth, 2.0e-3f);
  EXPECT_EQ(jcount.n_solutions, 1);
  EXPECT_EQ(solut.n_kept, 1);
}

INSTANTIATE_TEST_SUITE_P(systems, exact_case,
                         ::testing::Values("silicon_exact", "rutile_exact", "zno_exact", "aragonite_exact",
                                           "monoclinic_exact", "triclinic_exact"));

class noisy_case : public ::testing::TestWithParam<const char*> {};

// Lines with random errors: the refined cell is the weighted linear fit of the
// quadratic form to the single-indexed lines, and the figures of merit are
// de Wolff's M(N) and Smith and Snyder's F(N) of that cell.
TEST_P(noisy_case, EqualsTheWeightedFitAndItsFiguresOfMerit) {
  const refine_case& c = find_case(GetParam());
  listing_capture cap;
  window_recorder win;
  const auto cell = refine(c, cap);
  ASSERT_TRUE(cell);
  expect_cell(*cell, c.wls, 5.0e-3f);
  EXPECT_NEAR(baf.fom_m, c.m, 0.01 * c.m);
  EXPECT_EQ(baf.n_calc, c.n_calc);
  const solution_row row = parse_row(cap.summary.lines().at(0));
  EXPECT_NEAR(row.m, c.m, 0.01 * c.m);
  EXPECT_NEAR(row.f, c.f, 0.01 * c.f);
}

INSTANTIATE_TEST_SUITE_P(systems, noisy_case,
                         ::testing::Values("rutile_noise", "zno_noise", "aragonite_noise", "monoclinic_noise",
                                           "triclinic_noise"));

// Re-indexing with the refined cell: each line's list and, for a line left
// without a reflection, its nearest miss are the same whatever the order of
// the lines (the run already sets the orders of line 1 aside, after the
// others). An impurity among the first lines stays unindexed and is listed
// with its nearest miss; the last line is re-indexed only in the review with
// all lines.
TEST(reindexing, ListsAndMissesDoNotDependOnTheOrderOfTheLines) {
  refine_case c = find_case("triclinic_exact");
  c.tth.insert(c.tth.begin() + 6, 12.6f);
  c.cands.insert(c.cands.begin() + 6, std::vector<hkl_t>{});
  refine_case shuffled = c;
  std::swap(shuffled.tth[3], shuffled.tth[12]);
  std::swap(shuffled.cands[3], shuffled.cands[12]);
  std::swap(shuffled.tth[14], shuffled.tth[16]);
  std::swap(shuffled.cands[14], shuffled.cands[16]);
  struct outcome {
    std::map<float, std::vector<hkl_t>> lists;  // by 2-theta
    std::string miss_row;
  };
  auto run = [](const refine_case& rc) {
    listing_capture cap;
    window_recorder win;
    set_candidate(rc);
    search_common.unindexed_limit = 2;
    EXPECT_TRUE(affpar(rc.system, rc.n_par));
    EXPECT_NE(baf.fom_m, -1000.0f) << cap.listing.text();
    outcome o;
    for (int i = 1; i <= search_common.n_lines; ++i) o.lists[search_common.tth_obs(i)] = baf.lists.list(i, 8);
    std::istringstream in(cap.listing.text());
    for (std::string line; std::getline(in, line);)
      if (line.find("****************") != std::string::npos) o.miss_row = line;
    return o;
  };
  const outcome in_order = run(c), out_of_order = run(shuffled);
  ASSERT_EQ(in_order.lists.size(), c.tth.size());
  EXPECT_TRUE(in_order.lists.at(12.6f).empty());
  EXPECT_FALSE(in_order.lists.at(c.tth.back()).empty());
  EXPECT_EQ(in_order.lists, out_of_order.lists);
  EXPECT_NE(in_order.miss_row.find("12.600"), std::string::npos) << in_order.miss_row;
  EXPECT_EQ(in_order.miss_row, out_of_order.miss_row);
}

// The re-indexing computes the angle only of the hkl whose Q lies near some
// line's window, and Q only where it can be below the limit; every hkl that
// fits is still found. Lines are put on the edges of the windows of
// calculated lines (exactly, and one float unit either side), between
// calculated lines, and on the hkl whose Q is the limit, under several cells
// and zero shifts: the lists and nearest misses must equal those of computing
// every Q and angle.
TEST(reindexing, FindsEveryHklOnTheEdgesOfTheWindows) {
  const refine_case& c = find_case("triclinic_exact");
  prepare(job_of(c));
  auto& sc = search_common;
  const float tol = jcount.tth_tol, hl = sc.half_lambda, rd = sc.rad_to_deg;
  const int n = sc.n_lines;
  const int hmax = 6, kmax = 8, lmax = 16;
  auto angle = [&](float q) { return 2.0f * rd * std::asin(hl * std::sqrt(q)); };
  std::mt19937 gen(2024);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int on_edge = 0, misses = 0, at_limit = 0;
  for (int trial = 0; trial < 30; ++trial) {
    for (int s = 1; s <= 6; ++s) rec.x_recip(s) = c.truth[static_cast<std::size_t>(s - 1)] * (1.0f + 0.02f * u(gen));
    ASSERT_TRUE(pasaje(triclinic, 6));
    array1<float, 7> x;
    for (int s = 1; s <= 6; ++s) x(s) = rec.p_direct(s);
    const detail::q_form qf(triclinic, x);
    const float zdeg = trial % 3 == 0 ? 0.0f : 0.05f * u(gen);
    struct calc {
      float q, tth;
      hkl_t hkl;
    };
    std::vector<calc> every;
    detail::for_each_hkl(triclinic, hmax, kmax, lmax, [&](int h, int k, int l) {
      const float q = qf(h, k, l);
      every.push_back({q, angle(q), hkl_t{static_cast<std::int16_t>(h), static_cast<std::int16_t>(k), static_cast<std::int16_t>(l)}});
    });
    // The limit: the Q of an hkl between 60 and 120 degrees.
    std::vector<std::size_t> middle;
    for (std::size_t i = 0; i < every.size(); ++i)
      if (every[i].tth > 60.0f && every[i].tth < 120.0f) middle.push_back(i);
    ASSERT_FALSE(middle.empty());
    const calc top = every[middle[gen() % middle.size()]];
    const float qmax = top.q;
    std::vector<calc> all;
    for (const calc& a : every)
      if (a.q <= qmax && hl * hl * a.q <= 1.0f && a.q >= 1.0e-6f) all.push_back(a);
    std::vector<float> by_angle;
    for (const calc& a : all)
      if (a.tth > 10.0f) by_angle.push_back(a.tth);
    std::sort(by_angle.begin(), by_angle.end());
    ASSERT_GT(by_angle.size(), 40u);
    std::vector<float> tth{top.tth - zdeg};
    for (int i = 1; i < n; ++i) {
      const auto pick = static_cast<std::size_t>((gen() % (by_angle.size() - 1)));
      const float t = by_angle[pick];
      float line = 0;
      switch (i % 4) {
        case 0: line = t - tol - zdeg; break;
        case 1: line = t + tol - zdeg; break;
        case 2: line = (t + by_angle[pick + 1]) / 2.0f - zdeg; break;
        default: line = t - zdeg; break;
      }
      const int ulps = static_cast<int>(gen() % 3) - 1;
      for (int k = 0; k < std::abs(ulps); ++k) line = std::nextafter(line, ulps > 0 ? 200.0f : 0.0f);
      tth.push_back(line);
    }
    std::sort(tth.begin(), tth.end());
    for (int i = 1; i <= n; ++i) sc.tth_obs(i) = tth[static_cast<std::size_t>(i - 1)];
    detail::solution_state st;
    detail::reindex(triclinic, qf, zdeg, 1, n, hmax, kmax, lmax, qmax, st);
    for (int i = 1; i <= n; ++i) {
      const float o = zdeg + sc.tth_obs(i);
      std::vector<hkl_t> want;
      float md = 89.98f;
      hkl_t mh{};
      for (const calc& a : all) {
        const float d = a.tth - o;
        if (std::fabs(d) <= tol) want.push_back(a.hkl);
        if (std::fabs(std::fabs(d) - tol) <= 2.0e-5f) ++on_edge;
        if (std::fabs(d) < std::fabs(md)) md = d, mh = a.hkl;
      }
      if (std::find(want.begin(), want.end(), top.hkl) != want.end()) ++at_limit;
      EXPECT_EQ(baf.lists.list(i, 8), want) << "trial " << trial << " line " << i;
      if (want.empty()) {
        ++misses;
        EXPECT_EQ(st.miss_d(i), md) << "trial " << trial << " line " << i;
        EXPECT_EQ(st.miss_hkl(i), mh) << "trial " << trial << " line " << i;
      }
    }
  }
  EXPECT_GT(on_edge, 200) << "the fixture puts lines on the windows' edges";
  EXPECT_GE(misses, 20) << "and lines without a candidate";
  EXPECT_GE(at_limit, 30) << "and the hkl at the limit in a list";
}

// The transformation between direct and reciprocal parameters is its own
// inverse in every system.
TEST(pasaje, IsItsOwnInverse) {
  prepare(load_job("rutile"));
  struct cell_case {
    int system, n_par;
    std::array<float, 6> direct;
  };
  const cell_case cases[] = {{cubic, 1, {5.4309f}},
                             {tetragonal, 2, {4.5937f, 2.9587f}},
                             {hexagonal, 2, {3.2498f, 5.2066f}},
                             {orthorhombic, 3, {4.9614f, 7.9671f, 5.7404f}},
                             {monoclinic, 4, {15.587f, 3.798f, 9.1141f, 99.765f}},
                             {triclinic, 6, {6.855f, 9.529f, 18.994f, 79.93f, 87.67f, 89.87f}}};
  for (const auto& cc : cases) {
    for (int s = 1; s <= 6; ++s) rec.x_recip(s) = cc.direct[static_cast<std::size_t>(s - 1)];
    ASSERT_TRUE(pasaje(cc.system, cc.n_par));
    for (int s = 1; s <= 6; ++s) rec.x_recip(s) = rec.p_direct(s);
    ASSERT_TRUE(pasaje(cc.system, cc.n_par));
    for (int s = 1; s <= cc.n_par; ++s)
      EXPECT_NEAR(rec.p_direct(s), cc.direct[static_cast<std::size_t>(s - 1)], 2.0e-4) << cc.system << " slot " << s;
  }
  // A monoclinic angle outside 0..180 and a triclinic triangle of angles that
  // cannot close are impossible cells.
  rec.x_recip(4) = 180.0f;
  EXPECT_FALSE(pasaje(monoclinic, 4));
  rec.x_recip(4) = 60.0f, rec.x_recip(5) = 60.0f, rec.x_recip(6) = 130.0f;
  EXPECT_FALSE(pasaje(triclinic, 6));
}

// The zero shift: refined with the cell when asked for (its last cycle is the
// cell alone), reported in degrees 2-theta, and a candidate whose shift comes
// out above 2 degrees is rejected.
TEST(zero_shift, RefinedWithinTwoDegrees) {
  const refine_case& c = find_case("rutile_exact");
  struct shift_case {
    float shift;
    bool accepted;
  };
  for (const shift_case sc : {shift_case{0.35f, true}, shift_case{1.99f, true}, shift_case{2.01f, false}}) {
    listing_capture cap;
    window_recorder win;
    set_candidate(c, sc.shift);
    jcount.zero_refine = 1;
    jcount.tth_tol = 3.0f;  // the lines stay indexed however far the shift moved them
    ASSERT_TRUE(affpar(c.system, c.n_par));
    EXPECT_EQ(baf.fom_m != -1000.0f, sc.accepted) << sc.shift;
    if (!sc.accepted) continue;
    const solution_row row = parse_row(cap.summary.lines().at(0));
    EXPECT_NEAR(row.zero, -sc.shift, 2.0e-4) << sc.shift;
    EXPECT_NEAR(rec.p_direct(1), c.truth[0], 2.0e-4);
    EXPECT_TRUE(cap.contains("      REFINED ZERO-POINT SHIFT :")) << cap.listing.text();
  }
  // Without the switch there is no shift and no line for it.
  listing_capture cap;
  window_recorder win;
  set_candidate(c);
  ASSERT_TRUE(affpar(c.system, c.n_par));
  EXPECT_FALSE(cap.contains("ZERO-POINT"));
  EXPECT_EQ(parse_row(cap.summary.lines().at(0)).zero, 0.0f);
}

// A cell already kept is not reported again; the same cell found in another
// setting of its edges is the same cell.
TEST(kept_cells, ACellFoundTwiceIsRejected) {
  const refine_case& c = find_case("aragonite_exact");
  listing_capture cap;
  window_recorder win;
  set_candidate(c);
  ASSERT_TRUE(affpar(c.system, c.n_par));
  ASSERT_NE(baf.fom_m, -1000.0f);
  const std::string first = cap.listing.text();
  for (int s = 1; s <= 10; ++s) search_common.cell_cur(s) = c.start[static_cast<std::size_t>(s - 1)];
  for (int i = 1; i <= search_common.n_lines; ++i) baf.lists.list(i, 7) = baf.lists.list(i, 8);
  ASSERT_TRUE(affpar(c.system, c.n_par));
  EXPECT_EQ(baf.fom_m, -1000.0f);
  EXPECT_EQ(cap.listing.text(), first) << "a rejection in the first pass writes nothing";
  EXPECT_EQ(jcount.n_solutions, 1);
}

// The 31st solution: the run stops with the warning, which a rejected 31st
// candidate does not cause, and the solution list keeps its 30.
TEST(solution_limit, OnlyAnAccepted31stSolutionStopsTheRun) {
  const refine_case& c = find_case("rutile_exact");
  for (const bool good : {false, true}) {
    listing_capture cap;
    window_recorder win;
    set_candidate(c);
    jcount.n_solutions = max_solutions;
    if (!good) jcount.fom_min = 1.0e9f;
    EXPECT_EQ(affpar(c.system, c.n_par), !good);
    EXPECT_EQ(baf.fom_m, -1000.0f);
    EXPECT_EQ(jcount.n_solutions, max_solutions);
    EXPECT_EQ(cap.contains("THE NUMBER OF SOLUTIONS FOUND, WITH M(15) .GT.10.00, IS GREATER THAN 30."), good)
        << cap.listing.text();
    EXPECT_EQ(win.contains("THE CALCULATION HAS BEEN STOPPED."), good);
    EXPECT_TRUE(cap.summary.lines().empty());
  }
  // Through a search: the status says the list is full.
  listing_capture cap;
  window_recorder win;
  prepare(load_job("silicon"));
  search_common.vol_low = 0;
  search_common.vol_high = search_common.vol_max;
  jcount.n_solutions = max_solutions;
  EXPECT_EQ(cubique(amaxdd.a_min, 25.0f, static_cast<int>((25.0f - amaxdd.a_min) / 0.4f + 1)),
            search_status::solutions_full);
}

// Restarts on changed assignments stop at their cap, which the listing says.
TEST(restarts, TheCapOnChangedAssignmentsIsWritten) {
  const refine_case& c = find_case("rutile_exact");
  const int saved = max_assignment_restarts;
  for (const int cap_value : {20, 0}) {
    max_assignment_restarts = cap_value;
    listing_capture cap;
    window_recorder win;
    set_candidate(c);
    // One line starts with its reflection as (k, h, l), the same Q: the
    // refined cell re-indexes it as (h, k, l), which changes its assignment.
    int line = 0;
    for (int i = 1; i <= search_common.n_search && line == 0; ++i) {
      const auto& li = baf.lists.list(i, 7);
      if (li.size() == 1 && li[0].h != li[0].k) line = i;
    }
    ASSERT_NE(line, 0);
    auto& li = baf.lists.list(line, 7);
    li[0] = hkl_t{li[0].k, li[0].h, li[0].l};
    ASSERT_TRUE(affpar(c.system, c.n_par));
    EXPECT_NE(baf.fom_m, -1000.0f);
    EXPECT_EQ(cap.contains("RESTARTS: THE LAST FIT IS KEPT"), cap_value == 0) << cap.listing.text();
  }
  max_assignment_restarts = saved;
}

// A first candidate that cannot be refined (no line with a single candidate)
// is shown as it is, marked, and counted as rejected.
TEST(unrefined, TheFirstUnrefinableCandidateIsShown) {
  const refine_case& c = find_case("rutile_exact");
  listing_capture cap;
  window_recorder win;
  set_candidate(c);
  for (int i = 1; i <= search_common.n_lines; ++i) {
    auto& li = baf.lists.list(i, 7);
    li.push_back(hkl_t{9, 9, 9});  // every line has two candidates
  }
  jcount.tth_tol = 10.0f;  // and keeps several on re-indexing
  ASSERT_TRUE(affpar(c.system, c.n_par));
  EXPECT_TRUE(cap.contains("          WARNING ! THE FOLLOWING SOLUTION IS NOT REFINED !")) << cap.listing.text();
  EXPECT_EQ(baf.fom_m, -1000.0f);
  EXPECT_EQ(jcount.n_solutions, 0);
  EXPECT_EQ(cap.summary.lines().size(), 1u);
}

// L_N of an evaluation with no earlier one to fall back on comes from the
// lines read.
TEST(merit, LastIndexedLineWithoutAnEarlierEvaluation) {
  prepare(load_job("rutile"));
  detail::solution_state st;
  st.system = tetragonal;
  st.n_par = 2;
  st.n_play = jcount.n_fom;
  for (int i = 1; i <= search_common.n_lines; ++i) baf.lists.list(i, 8).clear();
  baf.lists.list(1, 8).push_back(hkl_t{1, 1, 0});
  st.n_unindexed = st.n_play - 1;
  st.x(1) = 1.0f / 4.5937f;
  st.x(2) = 1.0f / 2.9587f;
  EXPECT_EQ(detail::evaluate_solution(st, false).l_n, 1);
}

}  // namespace
