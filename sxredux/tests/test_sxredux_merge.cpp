// The merge of equivalent observations: the bundled quartz job against
// cctbx's merge_equivalents() and numpy sums of the program's formulas, and
// the rules of the walk (window, Friedel law, dubious mark, absences, one
// group per observation, the group sigma, satellites).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sxr_merge.h"
#include "sxr_state.h"
#include "sxredux_test_util.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"

namespace {

using sxredux_test::rs;
using sxredux_test::has;
using sxredux_test::run_job;
using sxredux_test::scratch;
using sxredux_test::coll5_line;
using key3 = std::array<int, 3>;

// The largest of the equivalents of h and their opposites.
key3 representative(const key3& h) {
  std::array<key3, 192> list{};
  int mul = 0;
  reflections_utilities::hkl_equiv_listi(h, rs.sg, true, mul, list);
  return *std::max_element(list.begin(), list.begin() + mul);
}

// The rotations of the equivalence test: the reduced set and, for a centric
// group, its images through the centre.
int ru_rotations(const crystallographic_symmetry::spacegroup_type& sg) {
  return sg.centre_kind == 0 || sg.centre_kind == 2 ? 2 * sg.num_reduced_ops : sg.num_reduced_ops;
}

void copy_example(const std::string& code) {
  const std::filesystem::path dir =
      std::filesystem::path(TESS_DATA_DIR).parent_path().parent_path() / "examples" / "sxredux";
  for (const char* ext : {".red", ".hkl"}) std::filesystem::copy_file(dir / (code + ext), code + ext);
}

TEST(Merge, QuartzGroupsAndStatisticsMatchCctbxAndTheFormulas) {
  scratch dir("quartz");
  copy_example("quartz");
  const auto r = sxredux_test::run({"quartz"});
  ASSERT_EQ(r.status, 0) << r.console;
  std::map<key3, std::vector<double>> want;
  std::vector<double> totals;
  for (const auto& [kind, v] : test_fixture::load_keyed_rows("sxredux/merge_quartz.txt")) {
    if (kind == "group") want[{int(v[0]), int(v[1]), int(v[2])}] = {v[3], v[4], v[5]};
    if (kind == "totals") totals = v;
  }
  ASSERT_EQ(totals.size(), 7u);
  ASSERT_EQ(rs.groups.size(), want.size());
  for (const sxredux::merged_group& g : rs.groups) {
    const key3 h = representative(sxredux::nint(rs.obs[static_cast<std::size_t>(g.first - 1)].h));
    ASSERT_TRUE(want.count(h)) << h[0] << " " << h[1] << " " << h[2];
    const std::vector<double>& w = want[h];
    EXPECT_NEAR(g.mean, w[0], 2e-6 * w[0]) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(g.sigma, w[1], 2e-6 * w[1]) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_EQ(g.count, static_cast<int>(w[2]));
  }
  const sxredux::run_totals& t = rs.tot;
  EXPECT_EQ(static_cast<int>(rs.obs.size()), static_cast<int>(totals[0]));
  EXPECT_EQ(t.groups, static_cast<int>(totals[1]));
  EXPECT_EQ(t.with_equivalents, static_cast<int>(totals[2]));
  EXPECT_EQ(t.absences, static_cast<int>(totals[3]));
  EXPECT_NEAR(t.r_int, totals[4], 1e-5 * totals[4]);
  EXPECT_NEAR(t.r_w, totals[5], 1e-5 * totals[5]);
  EXPECT_NEAR(t.avg_sigma, totals[6], 1e-5 * totals[6]);
  // The same numbers in the listing and on the console.
  const std::string report = fortio::write_str("(a,f6.2)", " => R-internal for equivalent reflections (%): ", t.r_int);
  EXPECT_TRUE(has(r.console, report + "\n"));
  EXPECT_TRUE(has(test_fixture::read_file("quartz.out"), report + "\n"));
}

// Three observations in layout 4 (the first angle is the sort key).
std::string three(const std::string& a, const std::string& b, const std::string& c) { return a + b + c; }

TEST(Merge, WindowFriedelLawAndGroupsOfOne) {
  scratch dir("window");
  const struct {
    const char* keywords;
    double key2;  // sort key of the second observation (the first is at 20)
    int h2[3];
    int groups;
  } cases[] = {
      {"SPGR P -1\n", 20.3, {-1, -2, -3}, 2},  // equivalents 0.3 degrees apart merge
      {"SPGR P -1\n", 20.5, {-1, -2, -3}, 3},  // 0.5 degrees apart they do not
      {"SPGR P 1\n", 20.1, {-1, -2, -3}, 2},   // Friedel pairs merge by default
      {"SPGR P 1\nNFRDL\n", 20.1, {-1, -2, -3}, 3},
      {"SPGR P -1\nNFRDL\n", 20.1, {-1, -2, -3}, 2},  // a centric group relates them anyway
      {"SPGR P 2/m\n", 20.1, {-1, 2, -3}, 2},
      {"SPGR P 2/m\n", 20.1, {1, 3, 2}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keywords) + std::to_string(c.key2));
    const auto r = run_job(std::string("HKL_T 4\n") + c.keywords,
                           three(coll5_line(1, 1, 2, 3, 100, 10, 20.0),
                                 coll5_line(2, c.h2[0], c.h2[1], c.h2[2], 110, 10, c.key2),
                                 coll5_line(3, 5, 0, 0, 50, 5, 40.0)));
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(static_cast<int>(rs.groups.size()), c.groups);
  }
  // A group of one is its observation.
  const sxredux::merged_group& last = rs.groups.back();
  EXPECT_EQ(last.count, 1);
  EXPECT_FLOAT_EQ(last.mean, 50.0f);
  EXPECT_FLOAT_EQ(last.sigma, 5.0f);
}

TEST(Merge, GroupSigmaIsTheLargerOfTheScatterAndTheMembersMeanSigma) {
  scratch dir("sigma");
  // 100 and 102 (sigma 10 each): scatter 1, members' mean sigma 10; the
  // observation between them (sigma 50) is no member and does not count.
  const auto r = run_job("HKL_T 4\nSPGR P -1\n", three(coll5_line(1, 1, 2, 3, 100, 10, 20.0),
                                                        coll5_line(2, 3, 0, 0, 500, 50, 20.1),
                                                        coll5_line(3, -1, -2, -3, 102, 10, 20.2)));
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(rs.groups.size(), 2u);
  const sxredux::merged_group& g = rs.groups[0];
  EXPECT_EQ(g.count, 2);
  EXPECT_EQ(g.first, 1);
  EXPECT_EQ(g.last, 3);
  EXPECT_FLOAT_EQ(g.mean, 101.0f);
  EXPECT_FLOAT_EQ(g.sigma, 10.0f);
  // Far apart values: the scatter wins. 100 (sigma 1) and 200 (sigma 2):
  // weights 0.8 and 0.2, mean 120, scatter sqrt(0.8*400 + 0.2*6400) = 40.
  run_job("HKL_T 4\nSPGR P -1\n", three(coll5_line(1, 1, 2, 3, 100, 1, 20.0), coll5_line(2, -1, -2, -3, 200, 2, 20.1),
                                        coll5_line(3, 3, 0, 0, 50, 5, 30.0)));
  EXPECT_FLOAT_EQ(rs.groups[0].mean, 120.0f);
  EXPECT_FLOAT_EQ(rs.groups[0].sigma, 40.0f);
}

TEST(Merge, DubiousMarkAtTheWarnThreshold) {
  scratch dir("dubious");
  const struct {
    double second;
    const char* warn;
    bool dubious;
  } cases[] = {{140, "", false}, {200, "", true}, {200, "WARN 0.4\n", false}, {140, "WARN 0.1\n", true}};
  for (const auto& c : cases) {
    const auto r = run_job(std::string("HKL_T 4\nSPGR P -1\n") + c.warn,
                           three(coll5_line(1, 1, 2, 3, 100, 10, 20.0), coll5_line(2, -1, -2, -3, c.second, 10, 20.1),
                                 coll5_line(3, 3, 0, 0, 50, 5, 30.0)));
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(rs.groups[0].dubious, c.dubious) << c.second << " " << c.warn;
    const auto lines = sxredux_test::summary_lines("job.out");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].size() >= 22 && lines[0].substr(lines[0].size() - 22) == " <- Dubious reflection", c.dubious);
    const auto intensity = test_fixture::file_lines("job.int");
    EXPECT_EQ(intensity[3].substr(77), std::string(sxredux::dubious_text(c.dubious)));
  }
}

TEST(Merge, AbsencesGoToTheRejectFileAndNoGroupStopsTheRun) {
  scratch dir("absences");
  auto r = run_job("HKL_T 4\nSPGR P 1 21 1\n", three(coll5_line(7, 0, 1, 0, 3, 1, 10.0), coll5_line(8, 0, 2, 0, 80, 8, 20.0),
                                                     coll5_line(9, 0, -3, 0, 2, 1, 30.0)));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(rs.tot.absences, 2);
  EXPECT_EQ(rs.groups.size(), 1u);
  EXPECT_EQ(test_fixture::file_lines("job.rej"),
            (std::vector<std::string>{"   0   1   0       3.000       1.000   10.00    0.00    0.00    0.00           7",
                                      "   0  -3   0       2.000       1.000   30.00    0.00    0.00    0.00           9"}));
  r = run_job("HKL_T 4\nSPGR P 1 21 1\n", three(coll5_line(7, 0, 1, 0, 3, 1, 10.0), coll5_line(8, 0, 3, 0, 80, 8, 20.0),
                                                coll5_line(9, 0, -3, 0, 2, 1, 30.0)));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " => No reflection left to merge: every observation is a systematic absence!\n"));
}

TEST(Merge, AnObservationJoinsOneGroupOnly) {
  scratch dir("single_join");
  // SXD layout: equivalents share the sort key, the wavelength window decides.
  // 1.00 and 1.15 are too far apart to merge; 1.08 is near both and joins the
  // first group only.
  std::string lines = "(3i5,2f12.2,i5,4f10.5)\nline after the format\n";
  const double lambdas[] = {1.00, 1.15, 1.08};
  const int idx[3][3] = {{1, 2, 3}, {-1, -2, -3}, {1, 2, 3}};
  for (int n = 0; n < 3; ++n)
    lines += fortio::write_str("(3i5,2f12.2,i5,4f10.5)", idx[n][0], idx[n][1], idx[n][2], 100.0 + 10 * n, 10.0, 1,
                               lambdas[n], 30.0, 1.0, 1.0) +
             "\n";
  const auto r = run_job("CELL 5 5 5 90 90 90\nHKL_T 7\nSPGR P -1\n", lines);
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(rs.groups.size(), 2u);
  EXPECT_EQ(rs.groups[0].count + rs.groups[1].count, 3);
  EXPECT_EQ(rs.groups[0].count, 2);
  EXPECT_EQ(rs.tot.with_equivalents, 2);
  EXPECT_TRUE(has(r.console, " => Number of obs. with equival.  reflections:      2\n"));
  // 1.0 and 1.2 never merge.
  std::string far = "(3i5,2f12.2,i5,4f10.5)\nline after the format\n";
  for (double lam : {1.0, 1.2, 1.2})
    far += fortio::write_str("(3i5,2f12.2,i5,4f10.5)", 1, 2, 3, 100.0, 10.0, 1, lam, 30.0, 1.0, 1.0) + "\n";
  run_job("CELL 5 5 5 90 90 90\nHKL_T 7\nSPGR P -1\n", far);
  EXPECT_EQ(rs.groups.size(), 2u);
}

TEST(Merge, SatellitesTakeTheArmOfTheStarAndItsFundamental) {
  scratch dir("satellites");
  // Layout 5 (real indices, no cell); k = (0.5, 0, 0) in P -1 is its own
  // opposite: a star of one arm.
  const std::string lines = "     1  1.50  0.00  0.00     100  10   10.00    0.00    0.00    0.00\n"
                            "     2 -1.50  0.00  0.00     110  10   10.10    0.00    0.00    0.00\n"
                            "     3  0.30  0.00  0.00      50   5   20.00    0.00    0.00    0.00\n"
                            "     4  0.50  1.00  0.00      70   7   30.00    0.00    0.00    0.00\n";
  const auto r = run_job("HKL_T 5\nSPGR P -1\nKVEC 0.5 0 0\n", lines);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(has(r.console, " => hkl indices will be treated as real numbers \n"));
  ASSERT_EQ(rs.gk.num_arms, 1);
  ASSERT_EQ(rs.groups.size(), 3u);
  EXPECT_EQ(rs.groups[0].count, 2);  // 1.5 0 0 and -1.5 0 0: arm 1, fundamentals 1 0 0 and -2 0 0
  EXPECT_EQ(rs.groups[0].arm, 1);
  EXPECT_EQ(rs.groups[0].fund, (sxredux::ivec3{1, 0, 0}));
  EXPECT_EQ(rs.groups[1].arm, 0);    // 0.3 0 0 fits no arm: its nearest integers
  EXPECT_EQ(rs.groups[1].fund, (sxredux::ivec3{0, 0, 0}));
  EXPECT_EQ(rs.groups[2].fund, (sxredux::ivec3{0, 1, 0}));
  sxredux::ivec3 f{};
  EXPECT_EQ(sxredux::arm_of(rs, {2.5f, -1.0f, 3.0f}, f), 1);
  EXPECT_EQ(f, (sxredux::ivec3{2, -1, 3}));
}

// Without a space group nothing can be merged: a missing, empty or refused
// symbol stops the run, in the console and the listing, with the symbol and
// what is wrong with it.
TEST(Merge, AMissingOrRefusedSpaceGroupStopsTheRun) {
  scratch dir("bad_group");
  const std::string obs = three(coll5_line(1, 1, 2, 3, 100, 10, 20.0), coll5_line(2, -1, -2, -3, 110, 10, 20.1),
                                coll5_line(3, 5, 0, 0, 50, 5, 40.0));
  const struct {
    const char* keywords;
    const char* message;
  } cases[] = {
      {"HKL_T 4\nSPGR X 99 q\n", " => Error in the space group X 99 q: IBRAVL is Equal Zero: \"X 99 Q\""},
      {"HKL_T 4\nSPGR P 1000000 2 1\n",
       " => Error in the space group P 1000000 2 1: Wrong character \"0\" in Hall symbol: P 1000000 2 1"},
      {"HKL_T 4\n", " => No space group given: the control file needs an SPGR line (symbol or number)!"},
  };
  for (const auto& c : cases) {
    const auto r = run_job(c.keywords, obs);
    EXPECT_EQ(r.status, 1) << c.keywords;
    EXPECT_TRUE(has(r.console, c.message)) << r.console;
    EXPECT_TRUE(has(test_fixture::read_file("job.out"), c.message));
  }
  const auto r = run_job("HKL_T 4\nSPGR\n", obs);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " => No space-group symbol after SPGR in line 5 of the control file!")) << r.console;
}

// An observation given as I = 0, sigma = 0 keeps the layout's small values
// but the run says how many there are: their weight outweighs the rest.
TEST(Merge, ZeroObservationsAreCounted) {
  scratch dir("zero_obs");
  const auto r = run_job("HKL_T 4\nSPGR P -1\n", three(coll5_line(1, 1, 2, 3, 100, 10, 20.0),
                                                           coll5_line(2, -1, -2, -3, 0, 0, 20.1),
                                                           coll5_line(3, 5, 0, 0, 0, 0, 40.0)));
  ASSERT_EQ(r.status, 0) << r.console;
  const char* warning = " => Warning: 2 observation(s) with I = 0 and sigma = 0 were given the layout's small";
  EXPECT_TRUE(has(r.console, warning)) << r.console;
  EXPECT_TRUE(has(test_fixture::read_file("job.out"), warning));
  const auto clean = run_job("HKL_T 4\nSPGR P -1\n", three(coll5_line(1, 1, 2, 3, 100, 10, 20.0),
                                                             coll5_line(2, -1, -2, -3, 90, 9, 20.1),
                                                             coll5_line(3, 5, 0, 0, 50, 5, 40.0)));
  EXPECT_FALSE(has(clean.console, "I = 0 and sigma = 0"));
}

// The walk's groups on generated data in groups of several systems, against
// the rule itself: an observation in no group that is not absent starts one,
// and every later observation in no group, within the key window (and the
// wavelength window of the SXD layout) and equivalent to it, joins it. The
// equivalents of each index are spread over keys within and beyond the
// window. The same data with one index off a whole number by less than the
// tolerance of the equivalence test give the same groups and listing.
TEST(Merge, GroupsFollowTheRuleOfTheWalk) {
  namespace cs = crystallographic_symmetry;
  const struct {
    const char* group;
    bool friedel;
    int layout;
  } cases[] = {{"P 21 21 21", true, 4}, {"P 21 21 21", false, 4}, {"P -3 1 m", true, 4}, {"R 3 c", false, 4},
               {"F m -3 m", true, 4},   {"P 1 21/c 1", false, 7},  {"P 6 2 2", true, 7},  {"P 1", false, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + (c.friedel ? "" : " NFRDL"));
    cs::spacegroup_type sg;
    cs::set_spacegroup(c.group, sg);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> index(-5, 5), op(0, ru_rotations(sg) - 1), copies(1, 5);
    std::uniform_real_distribution<double> jitter(0.0, 0.7), lam(1.0, 1.25);
    std::vector<sxredux::observation> obs;
    for (int r = 0; r < 150; ++r) {
      const key3 h{index(rng), index(rng), index(rng)};
      if (h == key3{0, 0, 0}) continue;
      const double base = 10.0 + 3.0 * std::sqrt(double(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
      for (int n = copies(rng); n > 0; --n) {
        key3 k = reflections_utilities::hr_i(h, sg.operators[static_cast<std::size_t>(op(rng))].rot);
        if (c.friedel && rng() % 2) k = {-k[0], -k[1], -k[2]};
        sxredux::observation o;
        o.h = sxredux::to_real(k);
        o.inten = static_cast<float>(100.0 + 50.0 * jitter(rng));
        o.sigma = static_cast<float>(2.0 + jitter(rng));
        o.key = static_cast<float>(base + jitter(rng));
        o.lambda = static_cast<float>(lam(rng));
        o.numor = static_cast<int>(obs.size()) + 1;
        obs.push_back(o);
      }
    }
    std::stable_sort(obs.begin(), obs.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    const int n = static_cast<int>(obs.size());

    // The rule, observation by observation.
    struct group {
      int first, last, count;
      bool operator==(const group&) const = default;
    };
    std::vector<group> want;
    std::vector<int> owner(static_cast<std::size_t>(n) + 1, 0);
    for (int p = 1; p <= n; ++p) {
      const sxredux::observation& op_ = obs[static_cast<std::size_t>(p - 1)];
      if (owner[static_cast<std::size_t>(p)] || reflections_utilities::hkl_absentr(op_.h, sg)) continue;
      group g{p, p, 1};
      for (int q = p + 1; q <= n; ++q) {
        const sxredux::observation& oq = obs[static_cast<std::size_t>(q - 1)];
        if (owner[static_cast<std::size_t>(q)] || std::fabs(op_.key - oq.key) > sxredux::key_window) continue;
        if (c.layout == 7 && !(std::fabs(op_.lambda - oq.lambda) <= sxredux::lambda_window)) continue;
        if (!reflections_utilities::hkl_equivr(op_.h, oq.h, sg, c.friedel)) continue;
        owner[static_cast<std::size_t>(q)] = p;
        g.last = q;
        ++g.count;
      }
      want.push_back(g);
    }

    const auto merge = [&](const std::vector<sxredux::observation>& data, std::string& listing) {
      sxredux::reset_state(rs);
      rs.sg = sg;
      rs.set.friedel = c.friedel;
      rs.set.layout = c.layout;
      rs.obs = data;
      std::ostringstream out, rej;
      fortio::redirect_unit(sxredux::lun_out, out);
      fortio::redirect_unit(sxredux::lun_rej, rej);
      {
        fortio::capture_output console;
        sxredux::merge_reflections(rs);
      }
      fortio::restore_unit(sxredux::lun_rej);
      fortio::restore_unit(sxredux::lun_out);
      listing = out.str() + rej.str();
      std::vector<group> got;
      for (const sxredux::merged_group& g : rs.groups) got.push_back({g.first, g.last, g.count});
      return got;
    };
    std::string whole, nearly;
    EXPECT_TRUE(merge(obs, whole) == want);
    std::vector<sxredux::observation> off = obs;
    off[static_cast<std::size_t>(n / 2)].h[1] += 3e-5f;
    EXPECT_TRUE(merge(off, nearly) == want);
    EXPECT_EQ(whole, nearly);
    EXPECT_GT(want.size(), 20u);
    EXPECT_LT(want.size(), obs.size());
  }
}

// nint rounds half away from zero as lround does: every half and its
// neighbours, random floats of every size, and the ends of the range.
TEST(Merge, NintRoundsAsLround) {
  const auto check = [](float x) {
    const long want = std::lround(x);
    ASSERT_EQ(sxredux::nint(x), static_cast<int>(want)) << x;
  };
  for (int k = -4000; k <= 4000; ++k) {
    const float half = static_cast<float>(k) + 0.5f;
    for (float x : {half, std::nextafter(half, -1e9f), std::nextafter(half, 1e9f), static_cast<float>(k)}) check(x);
  }
  std::mt19937 gen(65);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t u = bits(gen);
    float x;
    std::memcpy(&x, &u, sizeof x);
    if (std::isfinite(x) && std::fabs(x) < 2147483520.0f) check(x);
  }
  for (float x : {0.0f, -0.0f, 0.49999997f, -0.49999997f, 8388607.5f, -8388607.5f, 2147483392.0f, -2147483392.0f})
    check(x);
  EXPECT_EQ(sxredux::nint(2147483520.0f), std::numeric_limits<int>::max());
  EXPECT_EQ(sxredux::nint(-3.0e9f), std::numeric_limits<int>::min());
  EXPECT_EQ(sxredux::nint(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace

namespace {

// The files and the console of a whole run of job.red on the given count of
// threads.
struct job_outputs {
  int status = 0;
  std::string console, out, intensities, rejects;
  bool operator==(const job_outputs&) const = default;
};
job_outputs run_on_threads(int threads) {
  sxredux::set_listing_threads(threads);
  const sxredux_test::run_result r = sxredux_test::run({"job"});
  sxredux::set_listing_threads(0);
  return {r.status, r.console, sxredux_test::read_file("job.out"), sxredux_test::read_file("job.int"),
          sxredux_test::read_file("job.rej")};
}

}  // namespace

// The listing is made in ranges of groups on several threads and written
// each at its place: on any count of threads a run writes the same bytes
// (listing with the report after it, intensity and reject files, console)
// as on one. Jobs of a few thousand
// observations, so that the ranges outnumber the texts they go through:
// integral indices with absences and repeats (P 1 21/c 1), satellites of a
// star of two arms (real indices, P 1 2/m 1), and a job whose observations
// are all absent (the run stops after the walk).
TEST(Merge, TheListingIsTheSameOnAnyCountOfThreads) {
  scratch dir("threads");
  std::mt19937 rng(65);
  std::uniform_int_distribution<int> index(-9, 9);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::string integral, satellites, absent;
  for (int i = 0; i < 6000; ++i) {
    const int h = index(rng), k = index(rng), l = index(rng);
    const double key = 5.0 + 0.1 * std::sqrt(double(h * h + k * k + l * l)) + 0.05 * u(rng);
    integral += coll5_line(i + 1, h, k, l, 50.0 + 900.0 * u(rng) - (i % 97 == 0 ? 1000.0 : 0.0), 1.0 + u(rng), key);
    absent += coll5_line(i + 1, 0, 2 * index(rng) + 1, 0, 10.0 + u(rng), 1.0, 5.0 + 0.1 * u(rng));
  }
  for (int i = 0; i < 3000; ++i) {
    const double k0 = i % 3 == 0 ? 0.0 : i % 3 == 1 ? 0.25 : -0.25;
    const double h = index(rng) + k0, k = index(rng) % 4, l = index(rng) % 4;
    satellites += fortio::write_str("(i6,3f6.2,f8.0,f4.0,4f8.2)", i + 1, h, k, l, 100.0 + 50.0 * u(rng), 3.0,
                                    10.0 + 0.02 * std::fabs(h) + 0.01 * u(rng), 0.0, 0.0, 0.0) +
                  "\n";
  }
  struct job {
    const char* name;
    std::string keywords, lines;
    int status;
  };
  const std::vector<job> jobs{{"integral", "HKL_T 4\nSPGR P 1 21/c 1\n", integral, 0},
                              {"satellites", "HKL_T 5\nSPGR P 1 2/m 1\nKVEC 0.25 0 0\n", satellites, 0},
                              {"all absent", "HKL_T 4\nSPGR P 1 21 1\n", absent, 1}};
  for (const job& j : jobs) {
    SCOPED_TRACE(j.name);
    sxredux_test::write_file("job.red", std::string("test job\nFILE  job.hkl\nCODE  job\n") + j.keywords);
    sxredux_test::write_file("job.hkl", j.lines);
    const job_outputs one = run_on_threads(1);
    ASSERT_EQ(one.status, j.status) << one.console;
    EXPECT_GT(one.out.size() + one.rejects.size(), 100000u);
    const auto sums = [] {
      const sxredux::run_totals& t = rs.tot;
      return std::vector<double>{double(t.groups), double(t.absences), double(t.with_equivalents), t.sum_a, t.sum_b,
                                 t.sum_c, t.sum_e, t.sum_group_sigma, t.r_int, t.r_w, t.avg_sigma};
    };
    const std::vector<double> walked = sums();
    for (int threads : {2, 4, 7}) {
      SCOPED_TRACE(threads);
      EXPECT_TRUE(run_on_threads(threads) == one);
      EXPECT_EQ(sums(), walked);
    }
    // The pieces of the listing out of their order: made before the one
    // whose length gives their place, and written before the first.
    sxredux::set_range_hold(15);
    const job_outputs held = run_on_threads(4);
    sxredux::set_range_hold(0);
    EXPECT_TRUE(held == one);
    EXPECT_EQ(sums(), walked);
    // Threads that cannot be started (no resources) leave their work to the
    // others or to the calling thread: no walk, a walk but no maker, fewer
    // makers than asked.
    for (int starts : {0, 1, 2, 3}) {
      SCOPED_TRACE(starts);
      sxredux::set_thread_start_limit(starts);
      const job_outputs limited = run_on_threads(4);
      sxredux::set_thread_start_limit(-1);
      EXPECT_TRUE(limited == one);
      EXPECT_EQ(sums(), walked);
    }
  }
}

// The classes of a long job are formed in slices that the merge's threads
// take as they come, and joined: on any count of threads that could be
// started, the same bytes as on one.
TEST(Merge, TheClassesOfALongJobWithoutThreadsToSpare) {
  scratch dir("class_threads");
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> index(-12, 12);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::string lines;
  for (int i = 0; i < 24000; ++i) {
    const int h = index(rng), k = index(rng), l = index(rng);
    const double key = 5.0 + 0.1 * std::sqrt(double(h * h + k * k + l * l)) + 0.05 * u(rng);
    lines += coll5_line(i + 1, h, k, l, 50.0 + 900.0 * u(rng), 1.0 + u(rng), key);
  }
  sxredux_test::write_file("job.red", "test job\nFILE  job.hkl\nCODE  job\nHKL_T 4\nSPGR P 1 21/c 1\n");
  sxredux_test::write_file("job.hkl", lines);
  const job_outputs one = run_on_threads(1);
  ASSERT_EQ(one.status, 0) << one.console;
  for (int starts : {-1, 0, 1, 2}) {
    SCOPED_TRACE(starts);
    sxredux::set_thread_start_limit(starts);
    const job_outputs limited = run_on_threads(4);
    sxredux::set_thread_start_limit(-1);
    EXPECT_TRUE(limited == one);
  }
  // Helping threads held off while they hold slices: the walk's thread
  // works those slices too, and the slower of the two gives nothing.
  sxredux::set_slice_hold(30);
  const job_outputs held = run_on_threads(4);
  sxredux::set_slice_hold(0);
  EXPECT_TRUE(held == one);
}
